/*
 * Keeps the sheets' document fields and the tables toRecImpDoc and toRecImpDocPage in agreement,
 * in either direction. Which sheet fields belong to which document is read from the configuration
 * table vcInField: single fields are tied to a document type by its id, while detail tables list
 * documents by name. Both directions work through the check fields first and the detail tables
 * second, adding what is missing, copying the remaining columns and finally deleting what has no
 * counterpart. DeleteGroupDocuments instead removes the documents of a group record through the
 * data sets of LoadRecDocuments and saves them, which updates the sheets as well.
 */
#include "utDocSync.h"

#include "platform/qxError.h"
#include "utDataAccess.h"
#include "utDocLoaders.h"
#include "utFileUtils.h"
#include "utSqlite.h"

#include <QDir>

namespace {

// Names from the configuration, checked against the report-data file and quoted.
class TRecNames {
public:
    explicit TRecNames(sqlite3* db) : FDb(db) {}
    // Table and column names can't be bound as SQL parameters, so they are inserted into the
    // statement text. Each configured name has to pass through here first, which trims it, checks
    // it against the database and quotes it.
    QString Table(const QString& name) const {
        return Sql::QuoteName(Sql::CheckedTable(FDb, name.trimmed(), false));
    }
    QString Column(const QString& table, const QString& column) const {
        // The column check needs the plain table name, so this can't reuse Table(), whose result
        // is already quoted.
        const QString real = Sql::CheckedTable(FDb, table.trimmed(), false);
        return Sql::QuoteName(Sql::CheckedColumn(FDb, real, column.trimmed()));
    }

private:
    sqlite3* FDb;
};

// Returns the first column of the first row, or 0 when the query gives no row.
qint64 Count(sqlite3* db, const QString& sql, const QVariantList& params) {
    TSqlStatement q(db, sql);
    q.BindAll(params);
    return q.Step() ? q.Value(0).toLongLong() : 0;
}

void Run(sqlite3* db, const QString& sql, const QVariantList& params) {
    TSqlStatement q(db, sql);
    q.BindAll(params);
    q.Run();
}

// The number is taken over the whole table, not per case: 1 when it is empty, 8 when the highest
// is 7. Because Max without GROUP BY always gives one row, the insert works on an empty table too.
// Bind RecID, ImpDocID and ImpDocName in that order.
const QString kInsertDocument = QStringLiteral(" insert into toRecImpDoc(RecID, ImpDocNum, ImpDocID, "
                                               "ImpDocName)  select ?, ifnull(Max(ImpDocNum), 0) + 1, "
                                               " ?, ? from toRecImpDoc ");

} // namespace

// The sheet decides here: documents are created, filled and deleted to match what it holds for the
// case. A sheet without a row in tcBizInSheet gets business type 0.
void SyncDocumentsFromSheet(int inSheetId, int recId) {
    sqlite3* rec = Sql::Handle(RecDb());
    const TRecNames names(rec);
    TDataSetPtr biz =
        OpenMain(QStringLiteral(" select BizID from tcBizInSheet where InSheetID = ? "), {inSheetId});
    biz->First();
    const int bizId = biz->IsEmpty() ? 0 : biz->Field(0)->AsInteger();
    const QString docName = Sql::QuoteName(QStringLiteral("ImpDocName"));

    TSqlTransaction tx(rec);
    // Check fields: the document exists exactly when the box is ticked.
    TDataSetPtr checks = OpenMain(
        QStringLiteral(" select a.InFieldName, a.InSheetPhyName, a.InFieldTypeIntInfo, b.ImpDocName "
                       " from vcInField a, tcImpDocType b  where a.InfieldTypeID = ? and a.InSheetID = ? "
                       " and a.SeniorInFieldID is null  and a.InFieldTypeIntInfo = b.ImpDocID and "
                       "b.BizID = ? "),
        {160, inSheetId, bizId});
    for (checks->First(); !checks->Eof(); checks->Next()) {
        const QString table = names.Table(checks->FieldByName(QStringLiteral("InSheetPhyName")).AsString());
        const QString field = names.Column(checks->FieldByName(QStringLiteral("InSheetPhyName")).AsString(),
                                           checks->FieldByName(QStringLiteral("InFieldName")).AsString());
        const int impDocId = checks->FieldByName(QStringLiteral("InFieldTypeIntInfo")).AsInteger();
        const QString impDocName = checks->FieldByName(QStringLiteral("ImpDocName")).AsString();
        // Counts the case's rows in which the field is 1, so a single ticked row is enough; 0 and
        // NULL both count as not ticked.
        const bool checked =
            Count(rec,
                  QStringLiteral("select count(%1) as ACount from %2 where %1 = 1 and RecID = ? ")
                      .arg(field, table),
                  {recId}) > 0;
        const bool present =
            Count(rec,
                  QStringLiteral("select count(ImpDocID) as ACount from toRecImpDoc where  RecID = ? "
                                 "and ImpDocID = ? "),
                  {recId, impDocId}) > 0;
        // Only a difference leads to a write. Ticked with the document present leaves the document
        // and its number alone, and unticked without one does nothing.
        if (checked && !present)
            Run(rec, kInsertDocument, {recId, impDocId, impDocName});
        else if (!checked && present)
            Run(rec, QStringLiteral("delete from toRecImpDoc where RecID = ? and ImpDocID = ? "),
                {recId, impDocId});
        // An unticked type has no document left that could receive the fields below.
        if (!checked)
            continue;
        TDataSetPtr props = OpenMain(
            QStringLiteral(" select InFieldName, InSheetPhyName, InFieldTypeCharInfo from vcInField "
                           " where InfieldTypeID = ? and InSheetID = ?   and seniorInFieldID is null and "
                           "InFieldTypeIntInfo = ? "),
            {161, inSheetId, impDocId});
        for (props->First(); !props->Eof(); props->Next()) {
            const QString phy = props->FieldByName(QStringLiteral("InSheetPhyName")).AsString();
            const QString source = names.Table(phy);
            const QString sourceField =
                names.Column(phy, props->FieldByName(QStringLiteral("InFieldName")).AsString());
            // InFieldTypeCharInfo names the toRecImpDoc column that the sheet field feeds, so it
            // is checked against that table and not against the sheet's.
            const QString docColumn =
                names.Column(QStringLiteral("toRecImpDoc"),
                             props->FieldByName(QStringLiteral("InFieldTypeCharInfo")).AsString());
            // The column after SET stands without the alias because SQL doesn't allow a qualified
            // name there. When the sheet table has no row for the case, the join matches nothing
            // and the document keeps its values.
            Run(rec,
                QStringLiteral(" update toRecImpDoc as a set %1 = b.%2 from %3 as b where a.RecID = b.RecID "
                               " and a.RecID = ? and a.ImpDocID = ? ")
                    .arg(docColumn, sourceField, source),
                {recId, impDocId});
        }
    }

    // Document-list detail tables: one document per named row.
    TDataSetPtr lists =
        OpenMain(QStringLiteral(" select InFieldName, InSheetPhyName, InFieldTypeCharInfo from "
                                "vcInField  where InfieldTypeID = ? and InSheetID = ?   and "
                                "seniorInFieldID is not null and InFieldTypeCharInfo = 'ImpDocName'"),
                 {161, inSheetId});
    for (lists->First(); !lists->Eof(); lists->Next()) {
        const QString phy = lists->FieldByName(QStringLiteral("InSheetPhyName")).AsString();
        const QString table = names.Table(phy);
        const QString field = names.Column(phy, lists->FieldByName(QStringLiteral("InFieldName")).AsString());
        TSqlStatement rows(rec, QStringLiteral(" select %1 from %2 where RecID  = ? ").arg(field, table));
        rows.Bind(1, recId);
        // The names are collected first, so the select has run to its end before the inserts and
        // updates below start.
        QStringList named;
        while (rows.Step()) {
            const QString name = rows.Value(0).toString();
            // A row without a name names no document.
            if (!name.trimmed().isEmpty())
                named << name;
        }
        for (const QString& name : named) {
            TDataSetPtr type =
                OpenMain(QStringLiteral(" select ImpDocID from tcImpDocType  where BizID = ? and "
                                        "ImpDocName = ? "),
                         {bizId, name});
            type->First();
            // A name unknown to tcImpDocType still gets its document, with ImpDocID 0; in this
            // part documents are recognised by name.
            const int impDocId = type->IsEmpty() ? 0 : type->Field(0)->AsInteger();
            // Checked again for each name, so a repeated name finds the document made for its
            // first row: "A", "A", "B" lead to two documents.
            if (Count(rec,
                      QStringLiteral(
                          "select count(*) as ACount from toRecImpDoc  where RecID = ? and ImpDocName = ?"),
                      {recId, name}) == 0)
                Run(rec, kInsertDocument, {recId, impDocId, name});
        }
        // The sheet name is compared without regard to case. A NULL InFieldTypeCharInfo makes the
        // NOT condition NULL, so such fields drop out and a column name is present for each field
        // read here.
        TDataSetPtr others =
            OpenMain(QStringLiteral(" select InFieldName, InFieldTypeCharInfo from vcInField   where "
                                    "InfieldTypeID = ? and InSheetID = ?   and InSheetPhyName = ? "
                                    "collate nocase and not (InFieldTypeCharInfo = 'ImpDocName')"),
                     {161, inSheetId, phy});
        for (others->First(); !others->Eof(); others->Next()) {
            const QString sourceField =
                names.Column(phy, others->FieldByName(QStringLiteral("InFieldName")).AsString());
            const QString docColumn =
                names.Column(QStringLiteral("toRecImpDoc"),
                             others->FieldByName(QStringLiteral("InFieldTypeCharInfo")).AsString());
            // Runs after the inserts, so documents just created are filled as well. Row and
            // document are paired by name, as no number links them.
            Run(rec,
                QStringLiteral(
                    " update toRecImpDoc as a set %1 = b.%2 from %3 as b  where a.RecID = b.RecID and "
                    "a.%4 = b.%5 and a.RecID = ? ")
                    .arg(docColumn, sourceField, table, docName, field),
                {recId});
        }
        // The "is not null" is essential: a single NULL in the list would keep NOT IN from ever
        // being true, and nothing would be deleted. If the detail table has no named row for the
        // case, the list is empty and all its documents go.
        Run(rec,
            QStringLiteral(
                "  delete from toRecImpDoc where ImpDocName not in   (select %1  from %2 where RecID = ? and "
                "%1 is not null) and RecID = ? ")
                .arg(field, table),
            {recId, recId});
        // Has to follow the delete above, since it finds orphaned pages by the document numbers
        // that are left.
        Run(rec,
            QStringLiteral(
                "  delete from toRecImpDocPage where ImpDocNum not in   (select ImpDocNum from toRecImpDoc "
                "where RecID = ? ) and RecID = ? "),
            {recId, recId});
    }
    tx.Commit();
}

// The documents decide here, for all sheets of the business type and not just one. It reads
// toRecImpDoc from the file, so changes still pending in a data set are not seen.
void SyncSheetFromDocuments(int bizId, int recId) {
    sqlite3* rec = Sql::Handle(RecDb());
    const TRecNames names(rec);
    // SaveRecDocuments calls this while its own transaction on the same database is open, so this
    // one then runs nested inside it.
    TSqlTransaction tx(rec);
    TDataSetPtr checks = OpenMain(
        QStringLiteral(
            " select a.InFieldName, a.InSheetPhyName , a.InFieldTypeIntInfo, b.ImpDocName from vcInField a, "
            "tcImpDocType b  where a.InfieldTypeID = 160  and a.SeniorInFieldID is null  and "
            "a.InFieldTypeIntInfo = b.ImpDocID and b.BizID = ? and a.InSheetID in (Select InSheetID from "
            "tcBizInsheet where BizID = ?)"),
        {bizId, bizId});
    for (checks->First(); !checks->Eof(); checks->Next()) {
        const QString phy = checks->FieldByName(QStringLiteral("InSheetPhyName")).AsString();
        const QString table = names.Table(phy);
        const QString field =
            names.Column(phy, checks->FieldByName(QStringLiteral("InFieldName")).AsString());
        const int impDocId = checks->FieldByName(QStringLiteral("InFieldTypeIntInfo")).AsInteger();
        // The report-data file holds one case: the document is looked for without RecID.
        const bool present =
            Count(rec, QStringLiteral(" select count(*) as ACount from toRecImpDoc where ImpDocID = ?"),
                  {impDocId}) > 0;
        // Written for present and absent documents alike, so a box is also cleared when its
        // document is gone. This updates existing rows only; a sheet table without a row for the
        // case stays empty.
        Run(rec, QStringLiteral(" update %1 set %2 = ? where RecID = ?").arg(table, field),
            {present ? 1 : 0, recId});
        // With no document there is nothing to copy, and the fields tied to it keep what they
        // hold.
        if (!present)
            continue;
        TDataSetPtr props =
            OpenMain(QStringLiteral(" select InFieldName, InSheetPhyName , InFieldTypeCharInfo  from "
                                    "vcInField  where InfieldTypeID = 161 and seniorInFieldID is null "
                                    " and InFieldTypeIntInfo = ? and InSheetID in (Select InSheetID "
                                    "from tcBizInsheet where BizID = ?)"),
                     {impDocId, bizId});
        for (props->First(); !props->Eof(); props->Next()) {
            const QString target = props->FieldByName(QStringLiteral("InSheetPhyName")).AsString();
            const QString targetTable = names.Table(target);
            const QString targetField =
                names.Column(target, props->FieldByName(QStringLiteral("InFieldName")).AsString());
            const QString docColumn =
                names.Column(QStringLiteral("toRecImpDoc"),
                             props->FieldByName(QStringLiteral("InFieldTypeCharInfo")).AsString());
            // The reverse of the copy in SyncDocumentsFromSheet: the sheet table is the target and
            // toRecImpDoc the source. The parameters follow the order in the text, document type
            // before case.
            Run(rec,
                QStringLiteral(
                    " update %1 as a set %2 = b.%3 from toRecImpDoc as b where a.RecID = b.RecID and "
                    "b.ImpDocID = ? and a.RecID = ? ")
                    .arg(targetTable, targetField, docColumn),
                {impDocId, recId});
        }
    }

    TDataSetPtr lists = OpenMain(
        QStringLiteral(
            " select InFieldName, InSheetPhyName, InFieldTypeCharInfo  from vcInField where InfieldTypeID = "
            "161  and seniorInFieldID is not null and InFieldTypeCharInfo = 'ImpDocName'  and InSheetID in "
            "(Select InSheetID from tcBizInsheet where BizID = ?)"),
        {bizId});
    for (lists->First(); !lists->Eof(); lists->Next()) {
        const QString phy = lists->FieldByName(QStringLiteral("InSheetPhyName")).AsString();
        const QString table = names.Table(phy);
        const QString field = names.Column(phy, lists->FieldByName(QStringLiteral("InFieldName")).AsString());
        TSqlStatement docs(rec, QStringLiteral(" select ImpDocName from toRecImpDoc where RecID = ?"));
        docs.Bind(1, recId);
        QStringList docNames;
        while (docs.Step())
            docNames << docs.Value(0).toString();
        for (const QString& name : docNames) {
            // Adds a row only for a document the table doesn't name yet; existing rows keep their
            // DetailNum1. New rows continue the numbering of the case: after rows 1 to 3, two
            // missing names get 4 and 5, and in a table without rows the first gets 1.
            if (Count(rec,
                      QStringLiteral(" select count(*) as ACount from %1 where RecID = ? and %2 = ?")
                          .arg(table, field),
                      {recId, name}) == 0)
                Run(rec,
                    QStringLiteral(
                        " insert into %1 (RecID, DetailNum1, %2 )  select ?, ifnull(max(DetailNum1), 0) + "
                        "1, ?  from %1 where RecID = ? ")
                        .arg(table, field),
                    {recId, name, recId});
        }
        TDataSetPtr others =
            OpenMain(QStringLiteral(" select InFieldName, InFieldTypeCharInfo   from vcInField   where "
                                    "InfieldTypeID = 161   and InSheetPhyName = ? collate nocase  and "
                                    "not (InFieldTypeCharInfo = 'ImpDocName')"),
                     {phy});
        for (others->First(); !others->Eof(); others->Next()) {
            const QString targetField =
                names.Column(phy, others->FieldByName(QStringLiteral("InFieldName")).AsString());
            const QString docColumn =
                names.Column(QStringLiteral("toRecImpDoc"),
                             others->FieldByName(QStringLiteral("InFieldTypeCharInfo")).AsString());
            // Has to come after the inserts, so that new rows, which hold only case, number and
            // name, receive their other columns too.
            Run(rec,
                QStringLiteral(
                    " update %1 as a set %2  = b.%3 from toRecImpDoc as b  where a.RecID = b.RecID and "
                    "b.ImpDocName = a.%4  and a.RecID = ?")
                    .arg(table, targetField, docColumn, field),
                {recId});
        }
        // A case without documents gives an empty list, and all its rows are deleted. Otherwise a
        // row whose name is NULL stays, because NULL NOT IN a filled list is not true.
        Run(rec,
            QStringLiteral(
                " delete from %1 where %2 not in  (select ImpdocName from toRecImpDoc where RecID = ?) and "
                "RecID = ? ")
                .arg(table, field),
            {recId, recId});
    }
    tx.Commit();
}

// A selector of -1 makes number the detailnum1 of one group row; with any other selector it is the
// GroupSeniorID, which can cover several rows.
void DeleteGroupDocuments(int bizId, int recId, int groupId, int number, int selector) {
    sqlite3* rec = Sql::Handle(RecDb());
    // Each business type has its own group table: type 5 uses toBiz5GroupInfo.
    const QString groupTable =
        Sql::QuoteName(Sql::CheckedTable(rec, QStringLiteral("toBiz%1GroupInfo").arg(bizId), false));
    const QString which =
        selector == -1 ? QStringLiteral("a.detailnum1 = ?") : QStringLiteral("a.GroupSeniorID = ?");
    // Group rows and documents are linked by their record GUID. Documents with a NULL GUID never
    // match the comparison, so those outside a group are not touched.
    TSqlStatement q(rec,
                    QStringLiteral("select b.impdocnum   from %1 a, torecimpdoc b  where a.RecID = ?    and "
                                   "a.GroupID = ?    and %2    and b.recid = a.recid    and b.recordguid = "
                                   "a.recordguid")
                        .arg(groupTable, which));
    q.BindAll({recId, groupId, number});
    QList<int> docNums;
    while (q.Step())
        docNums << q.Value(0).toInt();
    // Without a matching document nothing is loaded or saved, and the sheets are not synchronised
    // either.
    if (docNums.isEmpty())
        return;
    TRecDocuments docs = LoadRecDocuments(recId);
    TDataSet& pages = *docs.Pages;
    TDataSet& contents = *docs.Contents;
    const TDocFolderPath folder = DocFolderPath();
    QStringList unusedFiles;
    for (int num : docNums) {
        // Each document number needs a fresh scan from the start, because the previous one left
        // the cursor at the end.
        pages.First();
        while (!pages.Eof()) {
            if (pages.FieldByName(QStringLiteral("ImpDocNum")).AsInteger() != num) {
                pages.Next();
                continue;
            }
            const QVariant contentId = pages.FieldByName(QStringLiteral("ImpDocContentID")).Value();
            if (contents.Locate(QStringLiteral("ImpDocContentID"), contentId)) {
                TDataField& refs = contents.FieldByName(QStringLiteral("RefCount"));
                // A count of 1 or less means that this page was the last user, so the file is
                // noted for deletion and the row goes. A count of 3 would become 2 and the file
                // would stay. The content rows exist only in memory and serve just this
                // bookkeeping.
                if (refs.AsInteger() <= 1) {
                    unusedFiles << contents.FieldByName(QStringLiteral("ImpDocFileName")).AsString();
                    contents.Delete();
                } else {
                    contents.Edit();
                    refs.SetValue(refs.AsInteger() - 1);
                    contents.Post();
                }
            }
            pages.Delete(); // the next page becomes current
        }
        if (docs.Docs->Locate(QStringLiteral("RecID;ImpDocNum"), {recId, num}))
            docs.Docs->Delete();
    }
    // Writes the deletions and, through SyncSheetFromDocuments, clears the check boxes and detail
    // rows of the removed documents. If it throws, the file loop below is not reached.
    SaveRecDocuments(*docs.Docs, pages, bizId, recId);
    // Files go only after the rows are gone, so a failed save loses no page.
    if (!folder.Path.isEmpty())
        for (const QString& file : unusedFiles)
            if (!file.isEmpty())
                DeleteFileIn(folder.Path, file);
}
