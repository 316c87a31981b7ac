/*
 * Reads and writes the document tables of a case, taking case data through OpenRec and
 * configuration through OpenMain. LoadRecDocuments delivers the documents, the pages and a content
 * list built from the pages; after editing, the first two go back through SaveRecDocuments, which
 * also brings the sheets into line. The two ordering functions share one path: build a sort list,
 * let the registered dialog rearrange it, and save it under the same key columns. The folder
 * functions derive their paths from the currently open report-data file.
 */
#include "utDocLoaders.h"
#include "data/utImpDocFiles.h"

#include "platform/qxError.h"
#include "utAppState.h"
#include "utDataAccess.h"
#include "utDocSync.h"
#include "utSortUtils.h"
#include "utSqlite.h"

#include <QFileInfo>

TDocFolder SplitDocFolder() {
    TDocFolder folder;
    const QString file = AppState().CurrentRecFile;
    if (file.isEmpty())
        return folder;
    folder.Root = QFileInfo(file).absolutePath();
    folder.FolderName = u'/' + QFileInfo(DocFolderOf(file)).fileName();
    return folder;
}

TDocFolderPath DocFolderPath() {
    TDocFolderPath result;
    const TDocFolder folder = SplitDocFolder();
    if (folder.Root.isEmpty())
        return result;
    // Drops the leading slash that SplitDocFolder puts there: Root "D:/cases" and "/2009-001" give
    // FolderName "2009-001" and Path "D:/cases/2009-001".
    result.FolderName = folder.FolderName.mid(1);
    result.Path = folder.Root + u'/' + result.FolderName;
    return result;
}

TRecDocuments LoadRecDocuments(int recId) {
    TRecDocuments docs;
    docs.Docs = OpenRec(
        QStringLiteral("Select * from toRecImpDoc where RecID = ? order by DisplayOrder,ImpDocNum"), {recId});
    docs.Pages = OpenRec(
        QStringLiteral(
            "Select * from toRecImpDocPage where RecID = ? order by ImpDocNum,DisplayOrder,ImpDocPage"),
        {recId});
    // The condition 1 = 0 matches no row, so this query only supplies the columns. The aliases
    // give them the names under which the loop below fills them.
    docs.Contents = OpenRec(QStringLiteral(
        "Select a.ImpDocContentID, a.ImpDocStorageLoc as ImpDocStorageLoc, a.ImpDocStorageLoc as "
        "ImpDocPrefix, "
        "a.ImpDocStorageLoc as ImpDocFileName, a.ImpDocStorageLoc as MD5, a.ImpDocContentID as RefCount from "
        "toRecImpDocPage a where 1 = 0 "));
    // The contents live in memory only: they map a content id to its file.
    docs.Contents->MakeInMemory();
    TDataSet& contents = *docs.Contents;
    TDataSet& pages = *docs.Pages;
    TSuspendEvents quiet(contents);
    TDataField& id = pages.FieldByName(QStringLiteral("ImpDocContentID"));
    TDataField& loc = pages.FieldByName(QStringLiteral("ImpDocStorageLoc"));
    // The loop moves the cursor of pages, and id and loc read from whichever page is current. Each
    // page adds one content row with a RefCount of 1; DeleteGroupDocuments relies on that count.
    for (pages.First(); !pages.Eof(); pages.Next()) {
        const QString location = loc.AsString();
        const QString fileName = ImpDocFiles::FileNameOfLocation(location);
        contents.Append();
        contents.FieldByName(QStringLiteral("ImpDocContentID")).SetValue(id.Value());
        contents.FieldByName(QStringLiteral("ImpDocStorageLoc")).SetValue(location);
        contents.FieldByName(QStringLiteral("ImpDocPrefix")).SetValue(ImpDocFiles::PrefixOf(fileName));
        contents.FieldByName(QStringLiteral("ImpDocFileName")).SetValue(fileName);
        contents.FieldByName(QStringLiteral("MD5")).SetValue(QString());
        contents.FieldByName(QStringLiteral("RefCount")).SetValue(1);
        contents.Post();
    }
    // Turns the rows just appended into the unchanged starting state, so they don't count as
    // pending inserts.
    contents.AcceptChanges();
    contents.First();
    pages.First();
    return docs;
}

void SaveRecDocuments(TDataSet& docs, TDataSet& pages, int bizId, int recId,
                      const std::function<void()>& beforeCommit) {
    // One transaction: a page row never lands without its document, and the sheets'
    // document fields never disagree with the documents that reached the file.
    auto keep = [](TDataSet& d) {
        // ApplyRecordsets takes shared pointers, but the caller owns these data sets. The empty
        // deleter wraps them without taking ownership; a normal shared_ptr would destroy them when
        // the list goes.
        return std::shared_ptr<TDataSet>(&d, [](TDataSet*) {});
    };
    // SyncSheetFromDocuments reads toRecImpDoc back with SQL, so it has to run once the rows are
    // written and not before. The lambda may capture by reference because it is used within this
    // call.
    ApplyRecordsets({keep(docs), keep(pages)}, RecDb(), [&] {
        SyncSheetFromDocuments(bizId, recId);
        if (beforeCommit)
            beforeCommit();
    });
}

std::optional<int> MaxDocNum(int recId) {
    TDataSetPtr rows = OpenRec(
        QStringLiteral("select max(ImpDocNum) as MaxImpDocNum from toRecImpDoc where RecID=?"), {recId});
    rows->First();
    // max() without GROUP BY returns one row even when nothing matches, holding NULL; the null
    // test is therefore what recognises a case without documents.
    if (rows->IsEmpty() || rows->Field(0)->IsNull())
        return std::nullopt;
    return rows->Field(0)->AsInteger();
}

// Content ids are numbered across the whole file, not per case: a highest id of 41 gives 42.
// Nothing is reserved, so a second call before a page is saved returns the same number.
int NextContentID() {
    TDataSetPtr rows = OpenRec(QStringLiteral("Select max(ImpDocContentID) from toRecImpDocPage"));
    rows->First();
    if (rows->IsEmpty() || rows->Field(0)->IsNull())
        return 1;
    return int(rows->Field(0)->AsLargeInt()) + 1;
}

int ReadSysOption7() {
    TDataSetPtr rows = OpenMain(QStringLiteral("Select IntOption from tcSysInfoOption where OptionID = 7 "));
    rows->First();
    if (rows->IsEmpty() || rows->Field(0)->IsNull())
        return 0;
    return rows->Field(0)->AsInteger();
}

TDataSetPtr LoadBizDocTypes(int bizId, const QString& bizAlias) {
    TDataSetPtr group =
        OpenMain(QStringLiteral("select ifnull(impdocgroupid, -1) as impdocgroupid  from tcbizalias "
                                " where bizid = ? and bizaliasname = ?"),
                 {bizId, bizAlias});
    group->First();
    // A missing alias and an alias without a group both end up as -1, the first here and the
    // second through ifnull, and both get the unrestricted list below.
    const int groupId = group->IsEmpty() ? -1 : group->Field(0)->AsInteger();
    if (groupId == -1)
        return OpenMain(
            QStringLiteral(" select * from tcImpDocType a    where a.BizID = ? order by a.DisplayOrder"),
            {bizId});
    return OpenMain(
        QStringLiteral(" select * from tcImpDocType a    where a.BizID = ?     and a.impdocid in (select "
                       "b.impdocid                          from tcimpdocgroupdetail b                   "
                       "      where b.impdocgroupid = ? )  order by a.DisplayOrder "),
        {bizId, groupId});
}

TDataSetPtr LoadCaseDocTypes(int bizId, int recId) {
    TDataSetPtr pub = OpenRec(QStringLiteral(" select BizAliasName from toRecPub where RecID = ? "), {recId});
    pub->First();
    const QString alias = pub->IsEmpty() ? QString() : pub->Field(0)->AsString();
    return LoadBizDocTypes(bizId, alias);
}

TDataSetPtr LoadRecHeader(int recId) {
    TDataSetPtr pub = OpenRec(QStringLiteral("select AcceptNo from toRecPub where RecID = ?"), {recId});
    pub->First();
    // An acceptance number made only of blanks counts as none, so the display number becomes the
    // subtitle.
    const bool hasAcceptNo = !pub->IsEmpty() && !pub->Field(0)->AsString().trimmed().isEmpty();
    const QString subtitle = hasAcceptNo ? QStringLiteral(" , c.AcceptNo as \"要件列表小标题\" ")
                                         : QStringLiteral(" , a.RecDispNum as \"要件列表小标题\" ");
    // %1 receives one of the two fixed column expressions above, while the case id is bound. The
    // tables are inner joined, so a case without a toRecPub row yields an empty result.
    return OpenRec(
        QStringLiteral("select a.*, b.BizName %1 from toRec a, tcBiz b, toRecPub c where a.BizID = b.BizID "
                       "and a.RecID = c.RecID and a.RecID = ?")
            .arg(subtitle),
        {recId});
}

namespace {

// The dialog is looked up as a registered service. It works on the caller's list, which is then
// handed to TSortUtils::Save.
bool RunOrderDialog(const QString& caption, const QString& column, QList<TSortItem>& items) {
    TOrderDialog* dialog = TService<TOrderDialog>::Get();
    if (!dialog)
        throw EQxError(QStringLiteral("排序窗口没有注册"));
    return dialog->Execute(caption, column, items);
}

} // namespace

bool EditDocumentOrder(int recId, const QString& recordGuid) {
    QString sql =
        QStringLiteral(" SELECT RECID,IMPDOCNAME, IMPDOCNUM, DISPLAYORDER FROM TORECIMPDOC  WHERE RECID = ?");
    QVariantList params{recId};
    // Documents outside any group record have a NULL RecordGUID. An equality test never matches
    // NULL in SQL, so this case needs its own condition and binds no second parameter.
    if (recordGuid.isEmpty()) {
        sql += QStringLiteral(" and RecordGUID is null ORDER BY DISPLAYORDER ,IMPDOCNUM ");
    } else {
        sql += QStringLiteral(" and RecordGUID=? ORDER BY DISPLAYORDER ,IMPDOCNUM ");
        params << recordGuid;
    }
    QList<TSortItem> items =
        TSortUtils::Prepare(sql, params, QStringLiteral("recid,impdocnum"), QStringLiteral("impdocname"));
    if (!RunOrderDialog(QStringLiteral("调整要件排序"), QStringLiteral("要件名称"), items))
        return false;
    TSortUtils::Save(QStringLiteral("torecimpdoc"), QStringLiteral("displayorder"),
                     QStringLiteral("recid,impdocnum"), items);
    return true;
}

bool EditPageOrder(int recId, int impDocNum) {
    // The source file name: what follows the page number after "<RecID>_<Doc>_".
    const QString marker = QStringLiteral("%1_%2_").arg(recId).arg(impDocNum);
    // For case 12, document 3, the marker is "12_3_". A location ending in "12_3_5_scan.jpg" is
    // first cut to "5_scan.jpg", and the query then cuts behind the next "_" to show "scan.jpg".
    // ?1 occurs several times but is bound once, which is why the parameters are numbered.
    const QString rest = QStringLiteral("substr(impdocstorageloc, instr(impdocstorageloc, ?1) + length(?1))");
    const QString sql = QStringLiteral("select recid,impdocnum, substr(%1, instr(%1, '_') + 1) as filename, "
                                       "impdocpage, displayorder from torecimpdocpage where recid = ?2 and "
                                       "impdocnum = ?3 order by displayorder, impdocpage")
                            .arg(rest);
    QList<TSortItem> items =
        TSortUtils::Prepare(sql, {marker, recId, impDocNum}, QStringLiteral("recid,impdocnum,impdocpage"),
                            QStringLiteral("filename"));
    if (!RunOrderDialog(QStringLiteral("调整要件页排序"), QStringLiteral("要件页名称"), items))
        return false;
    // The key columns must be the ones given to Prepare, since they tell which page each item of
    // the list stands for.
    TSortUtils::Save(QStringLiteral("torecimpdocpage"), QStringLiteral("displayorder"),
                     QStringLiteral("recid,impdocnum,impdocpage"), items);
    return true;
}
