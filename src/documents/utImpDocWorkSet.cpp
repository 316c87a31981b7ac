// The work set: opening, the document objects and rows, edits of documents.
// Pages, saving and ordering are in utImpDocWorkSetPages.cpp.

#include "utImpDocWorkSet.h"

#include "data/utAppState.h"
#include "data/utDocLoaders.h"
#include "data/utFileUtils.h"
#include "data/utImpDocFiles.h"
#include "documents/utImpDocRecovery.h"
#include "platform/qxError.h"
#include "platform/utGbk.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// A column the table lacks reads as empty text instead of raising, so callers need no check of
// their own.
QString Text(const TDataSet& d, const char* column) {
    TDataField* f = d.FindField(QString::fromLatin1(column));
    return f ? f->AsString() : QString();
}

// The fallback stands in only for a column that does not exist; a column that is there but null
// goes through AsInteger. BuildDocuments uses this to give documents the user's own PartID when
// the table has no such column.
int Integer(const TDataSet& d, const char* column, int missing = 0) {
    TDataField* f = d.FindField(QString::fromLatin1(column));
    return f ? f->AsInteger() : missing;
}

// Posts the row being edited or appended; a value the column refuses leaves the data
// set as it was and reaches the caller.
template <typename Fill>
void PostRow(TDataSet& d, bool append, Fill fill) {
    if (append)
        d.Append();
    else
        d.Edit();
    // Append or Edit has already put the data set into an editing state, so a throw from fill or
    // Post must be undone by Cancel before it travels on. Otherwise the half-filled row would
    // still be open when the next method moves the cursor.
    try {
        fill();
        d.Post();
    } catch (...) {
        d.Cancel();
        throw;
    }
}

} // namespace

// Checks the length in GBK bytes, not characters: a Chinese character takes two bytes there, so a
// text field of size 10 holds five of them. Null values, other field types and fields of size 0
// skip the check. Inside PostRow the throw cancels the whole row.
void TImpDocWorkSet::SetFieldValue(TDataField& field, const QVariant& value) {
    if (field.IsTextField() && field.Size() > 0 && !value.isNull() &&
        Gbk::ByteLength(value.toString()) > field.Size())
        throw EQxError(QStringLiteral("%1 的内容超过了 %2 字节：%3")
                           .arg(field.FieldName())
                           .arg(field.Size())
                           .arg(value.toString()));
    field.SetValue(value);
}

// FDocs and FPages are first filled by LoadData, so this throws for a work set whose Open or
// OpenRelated has not got that far.
void TImpDocWorkSet::CheckOpen() const {
    if (!FDocs || !FPages)
        throw EQxError(QStringLiteral("案卷的要件没有打开"));
}

// Only takes over the case's identity and prepares a working folder; no document is read until
// Open or OpenRelated. Throws when neither a recoverable folder nor a private one can be made.
TImpDocWorkSet::TImpDocWorkSet(const TRecItem& item, int userId) {
    FRecID = item.RecID;
    // The documents read their own copy of the business.
    FBizID = item.DocBizID > 0 ? item.DocBizID : item.BizID;
    FUserID = userId;
    FDispName = item.DispName;
    FRightsMask = item.Rights;
    try {
        // A negative setting counts as 0, which means no limit.
        FMaxFileSizeMB = qMax(0, ReadSysOption7());
    } catch (const std::exception&) {
        // Without a readable option there is no limit.
        FMaxFileSizeMB = 0;
    }
    // Every work set copies pages into a folder of its own: all cases are RecID 1, so
    // page file names repeat from case to case, and a shared folder would show (and,
    // after an image edit, store) a leftover copy of another case's page under the
    // same name.
    const QString base = ImpDocJournal::BaseFolder();
    if (!base.isEmpty()) {
        // mkdir fails for a name that already exists, so success proves that the folder is new and
        // belongs to this set alone. After five failures the private folder below takes over.
        for (int attempt = 0; attempt < 5 && FWorkFolder.isEmpty(); ++attempt) {
            const QString name = QUuid::createUuid().toString(QUuid::Id128).left(16);
            if (QDir(base).mkdir(name)) {
                FWorkFolder = base + u'/' + name;
                FOwnWorkFolder = true;
                FLock = ImpDocJournal::Lock(FWorkFolder);
            }
        }
    }
    // FOwnWorkFolder stays false on this path. Journal then writes nothing, and Close leaves the
    // folder's removal to QTemporaryDir.
    if (FWorkFolder.isEmpty()) {
        // Still private, but gone with the work set: these pages cannot be recovered.
        FPrivateFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ImpDoc-XXXXXX"));
        if (!FPrivateFolder->isValid())
            throw EQxError(QStringLiteral("没有可用的临时文件夹：%1").arg(FPrivateFolder->errorString()));
        FWorkFolder = FPrivateFolder->path();
    }
}

TImpDocWorkSet::~TImpDocWorkSet() {
    // Harmless after an explicit Close, because FClosed makes the second call return at once.
    Close();
}

void TImpDocWorkSet::SetGroupFilter(TImpDocGroupFilter filter, const QString& groupGuid) {
    FGroupFilter = filter;
    // The GUID is kept only for the GroupRecord filter, since AddDocument stamps any non-empty
    // FGroupGUID on new documents. Under the other filters a leftover value would put them into
    // the wrong group.
    FGroupGUID = filter == TImpDocGroupFilter::GroupRecord ? groupGuid : QString();
}

QString TImpDocWorkSet::OpenResultMessage(int result) {
    switch (result) {
    case kOpenNoPath:
        return QStringLiteral("未定义要件的存储路径，请与系统管理员联系！");
    case kOpenNoFolder:
        return QStringLiteral("定义的要件存储路径不存在，请与系统管理员联系！");
    default:
        // kOpenReady and unknown codes give an empty text, so there is nothing to show.
        return QString();
    }
}

// Empty as long as OpenFolders has not accepted both parts of the path.
QString TImpDocWorkSet::DocFolder() const {
    if (FRecFolder.isEmpty() || FDocFolderName.isEmpty())
        return QString();
    return FRecFolder + u'/' + FDocFolderName;
}

// The folders are checked before anything is cleared, so a failed open keeps the documents and
// rows already in memory. After that the order is fixed: Build appends to the lists, so they must
// be empty, and it reads the rows that LoadData has loaded and filtered.
int TImpDocWorkSet::Open() {
    const int folders = OpenFolders();
    if (folders != kOpenReady)
        return folders;
    ClearContent();
    LoadData();
    Build();
    FModified = false;
    Notify(kMsgDocumentsOpened);
    return kOpenReady;
}

// Narrows the work set to one document. It is looked for by number, then by name and type, then by
// name alone; if a name was given and nothing matches, the document is created and saved. For
// number 7, name A and type 3 with no row 7, an A of type 3 wins over an A of type 5.
int TImpDocWorkSet::OpenRelated(int impDocNum, int impDocID, const QString& name) {
    // Must be set before OpenFolders, which derives FRights from it.
    FRelated = true;
    FRelatedDocNum = 0;
    const int folders = OpenFolders();
    if (folders != kOpenReady)
        return folders;
    ClearContent();
    SetGroupFilter(TImpDocGroupFilter::None);
    LoadData();
    FDocs->ApplyFilter(QString()); // every document, to find the one asked for
    auto find = [&](const std::function<bool(TDataSet&)>& match) {
        TDataSet& d = *FDocs;
        for (d.First(); !d.Eof(); d.Next())
            if (match(d))
                return Integer(d, "ImpDocNum");
        // 0 means not found; numbers handed out by NextDocumentNumber for a case without documents
        // start at 1.
        return 0;
    };
    int number = impDocNum > 0 ? find([&](TDataSet& d) { return Integer(d, "ImpDocNum") == impDocNum; }) : 0;
    if (number == 0 && !name.isEmpty())
        number = find([&](TDataSet& d) {
            // A negative type id matches every type.
            return (impDocID < 0 || Integer(d, "ImpDocID") == impDocID) && Text(d, "ImpDocName") == name;
        });
    // A document of that name under another type is the same document: names are
    // unique within the case.
    if (number == 0 && !name.isEmpty())
        number = find([&](TDataSet& d) { return Text(d, "ImpDocName") == name; });
    if (number == 0 && !name.isEmpty()) {
        // The documents must be built before one is added, because AddDocument looks for a number
        // already in use among the built documents.
        Build();
        number = NextDocumentNumber();
        // A type id of -1, meaning any type in the search, is stored as 0.
        AddDocument(name, number, QString(), 1, qMax(0, impDocID));
        if (!Save()) {
            ClearContent();
            return kOpenNoPath;
        }
        // Build runs once more below and only appends; without this the documents and rows would
        // appear twice.
        ClearContent();
    }
    // The filter reads this number, so it has to be set before ApplyGroupFilter narrows the rows
    // and Build turns them into objects.
    FRelatedDocNum = number;
    ApplyGroupFilter();
    Build();
    FModified = false;
    return kOpenReady;
}

int TImpDocWorkSet::OpenFolders() {
    FRecFile = AppState().CurrentRecFile;
    // The || binds tighter than the ?:, so either a related open or the right's bit gives 3. With
    // 3, Build also lists the types the case lacks, and the MayDelete methods protect other users'
    // documents and pages.
    FRights = FRelated || TestBit(FRightsMask, TRecItem::kRightDocLevel) ? 3 : 1;
    const TDocFolder folder = SplitDocFolder();
    FRecFolder = folder.Root;
    // Drops the first character of the folder name; DocFolder puts its own slash between the two
    // parts.
    FDocFolderName = folder.FolderName.mid(1);
    // A name like "." (from a file "..mdb") would put the pages beside the files.
    if (FRecFolder.isEmpty() || !ImpDocFiles::IsPlainName(FDocFolderName)) {
        // Both parts are cleared so that DocFolder gives an empty text and not a path nobody
        // accepted.
        FRecFolder.clear();
        FDocFolderName.clear();
        return kOpenNoPath;
    }
    const QString docFolder = DocFolder();
    // An existing file under this name is reported like a folder that cannot be made.
    if (!QFileInfo(docFolder).isDir()) {
        // That one level only: a missing report-data folder is not made up here.
        if (QFileInfo::exists(docFolder) || !QDir(FRecFolder).mkdir(FDocFolderName))
            return kOpenNoFolder;
    }
    return kOpenReady;
}

// Replaces the data sets, so changes not yet saved in the old ones are gone. The objects and rows
// still show the old data until ClearContent and Build have run.
void TImpDocWorkSet::LoadData() {
    TRecDocuments loaded = LoadRecDocuments(FRecID);
    FDocs = loaded.Docs;
    FPages = loaded.Pages;
    FContents = loaded.Contents;
    // Pages held by a document server are never fetched by this client.
    FServerContents = TDataSet::CreateInMemory(FContents->FieldDefs());
    ApplyGroupFilter();
    // Asked for the case and not counted from FDocs, whose rows have just been filtered. With no
    // maximum to be had it is 0, and the first new document gets number 1.
    FMaxImpDocNum = MaxDocNum(FRecID).value_or(0);
}

void TImpDocWorkSet::ApplyGroupFilter() {
    // A related open ignores the group filter and shows its one document, whatever group that
    // belongs to.
    if (FRelated) {
        FDocs->ApplyFilter(QStringLiteral("ImpDocNum = %1").arg(FRelatedDocNum));
        FDocs->First();
        return;
    }
    switch (FGroupFilter) {
    case TImpDocGroupFilter::None:
        FDocs->ApplyFilter(QString());
        break;
    case TImpDocGroupFilter::Ordinary:
        FDocs->ApplyFilter(QStringLiteral("RecordGUID = null"));
        break;
    case TImpDocGroupFilter::GroupRecord: {
        // The GUID comes from the case file: its quotes are doubled so that it stays
        // one text in the filter.
        QString guid = FGroupGUID;
        guid.replace(QStringLiteral("'"), QStringLiteral("''"));
        FDocs->ApplyFilter(QStringLiteral("RecordGUID='") + guid + u'\'');
        break;
    }
    }
    FDocs->First();
}

// Empties the objects and rows but leaves the data sets alone. FCurrent points into FDocuments and
// so must be reset as well. With FNewPages empty, the closing Journal call removes the journal
// file.
void TImpDocWorkSet::ClearContent() {
    FCurrent = nullptr;
    FRows.clear();
    FLoadedPages.clear();
    FNewPages.clear();
    FRemovedPages.clear();
    FDocuments.clear();
    Journal();
}

// While at least one batch lives, Journal only notes that a write is due. A loop adding 20 pages
// inside a batch thus writes the journal once, not 20 times.
TImpDocWorkSet::TJournalBatch::TJournalBatch(TImpDocWorkSet* set) : FSet(set) {
    ++FSet->FJournalHeld;
}

TImpDocWorkSet::TJournalBatch::~TJournalBatch() {
    // Batches may nest: leaving the inner one takes the count from 2 to 1 and writes nothing;
    // leaving the outer one reaches 0 and writes, if a call was held back.
    if (--FSet->FJournalHeld == 0 && FSet->FJournalDue) {
        FSet->FJournalDue = false;
        FSet->Journal();
    }
}

void TImpDocWorkSet::Journal() {
    // A private temporary folder is not offered for recovery, and after Close the folder is being
    // removed, so in both cases there is nothing to keep.
    if (!FOwnWorkFolder || FClosed)
        return;
    if (FJournalHeld > 0) {
        FJournalDue = true;
        return;
    }
    QList<TImpDocJournalPage> pages;
    // FNewPages also holds stored pages that were edited, so the journal names those working
    // copies too.
    for (const TImpDocPagePtr& page : std::as_const(FNewPages)) {
        const TImpDoc* doc = FindDocument(page->ImpDocNum);
        // A page whose document is no longer in the list has no name or type to be restored under,
        // so it is left out.
        if (!doc)
            continue;
        TImpDocJournalPage p;
        p.ImpDocNum = doc->ImpDocNum;
        p.ImpDocID = doc->ImpDocID;
        p.ImpDocName = doc->ImpDocName;
        p.RecordGUID = RecordGUIDOf(doc);
        p.FileName = page->ImpDocFileName;
        pages << p;
    }
    // A journal that cannot be written costs only the offer after a crash; the work
    // itself goes on.
    ImpDocJournal::Write(FWorkFolder, FRecFile, FRecID, pages);
}

// Moves the current row of FDocs to the document. Journal calls this for each page, so code
// walking through FDocs must not expect its position to survive a Journal call.
QString TImpDocWorkSet::RecordGUIDOf(const TImpDoc* doc) {
    if (!doc || !FDocs || !LocateDocRow(doc->ImpDocNum))
        return QString();
    TDataField* guid = FDocs->FindField(QStringLiteral("RecordGUID"));
    return guid && !guid->IsNull() ? guid->AsString() : QString();
}

// BuildDocuments comes first: the absent types are found by comparing with FDocuments, and the
// pages are attached to those same objects.
void TImpDocWorkSet::Build() {
    BuildDocuments();
    if (FRights != 1)
        BuildAbsentTypeRows();
    BuildPages();
}

// Reads only the rows that pass the current filter, so documents of other groups get neither an
// object nor a row.
void TImpDocWorkSet::BuildDocuments() {
    TDataSet& d = *FDocs;
    int position = 0;
    for (d.First(); !d.Eof(); d.Next()) {
        auto doc = std::make_unique<TImpDoc>();
        doc->ImpDocNum = Integer(d, "ImpDocNum");
        doc->ImpDocID = Integer(d, "ImpDocID");
        doc->ImpDocName = Text(d, "ImpDocName");
        doc->ImpDocDescription = Text(d, "ImpDocDescription");
        doc->ImpDocCount = Integer(d, "ImpDocCount");
        doc->AppendDes = Text(d, "AppendDes");
        doc->PartID = Integer(d, "PartID", FUserID);
        TImpDocRow row;
        row.ImpDocNum = doc->ImpDocNum;
        row.ImpDocID = doc->ImpDocID;
        row.Name = doc->ImpDocName;
        row.Description = doc->ImpDocDescription;
        row.AppendDes = doc->AppendDes;
        row.Count = doc->ImpDocCount;
        row.Ticked = true;
        row.Enabled = true;
        // Counts from 1, while the stored DisplayOrder counts from 0.
        row.Sequence = ++position;
        FRows << row;
        FDocuments.push_back(std::move(doc));
    }
    d.First();
}

// Adds an unticked row for each type of the business that has no document here. Only the filtered
// documents are compared, so a type present just in another group is still offered in this one.
void TImpDocWorkSet::BuildAbsentTypeRows() {
    TDataSetPtr types = LoadCaseDocTypes(FBizID, FRecID);
    TDataSet& t = *types;
    for (t.First(); !t.Eof(); t.Next()) {
        const int id = Integer(t, "ImpDocID");
        bool present = false;
        for (const auto& doc : FDocuments)
            present = present || doc->ImpDocID == id;
        if (present)
            continue;
        TImpDocRow row;
        row.ImpDocID = id;
        row.Name = Text(t, "ImpDocName");
        row.Description = Text(t, "ImpDocDescription");
        row.AppendDes = Text(t, "AppendDes");
        const int count = Integer(t, "DefaultCount");
        // A default count of 0, or a missing column, becomes 1, the lowest count SetCount accepts.
        row.Count = count == 0 ? 1 : count;
        FRows << row;
    }
}

void TImpDocWorkSet::BuildPages() {
    TDataSet& p = *FPages;
    for (p.First(); !p.Eof(); p.Next()) {
        TImpDoc* doc = FindDocument(Integer(p, "ImpDocNum"));
        // FPages is not narrowed by the group filter; pages of documents outside it are skipped
        // here.
        if (!doc)
            continue;
        auto page = std::make_shared<TImpDocPage>();
        page->ImpDocNum = doc->ImpDocNum;
        page->ImpDocPage = Integer(p, "ImpDocPage");
        page->ImpDocContentID = Integer(p, "ImpDocContentID");
        page->ImpDocSaveType = Integer(p, "ImpDocSaveType");
        page->PartID = Integer(p, "PartID", FUserID);
        // The content rows are made from these very locations, one per page row; the
        // page's own row is read so that rows sharing a content id (0 from other
        // tools) still find their own files.
        page->ImpDocStorageLoc = Text(p, "ImpDocStorageLoc");
        page->ImpDocFileName = ImpDocFiles::FileNameOfLocation(page->ImpDocStorageLoc);
        page->ImpDocPrefix = ImpDocFiles::PrefixOf(page->ImpDocFileName);
        // The prefix is put in front only when the name does not contain it yet, so it is not
        // doubled.
        if (!page->ImpDocPrefix.isEmpty() && !page->ImpDocFileName.contains(page->ImpDocPrefix))
            page->ImpDocFileName = page->ImpDocPrefix + page->ImpDocFileName;
        page->RefCount = 1;
        doc->Pages << page;
    }
    p.First();
    // These are the same shared pointers as in the documents. DeleteDocument compares them to tell
    // a stored page, whose file must go at the next save, from one that was only added.
    for (const auto& doc : FDocuments)
        FLoadedPages += doc->Pages;
}

// With reload false the data sets in memory are reused, and pending changes in them would stay
// while FModified says there are none. Callers therefore discard such changes first, as
// ChangeGroup does.
void TImpDocWorkSet::Rebuild(bool reload) {
    CheckOpen();
    ClearContent();
    if (reload)
        LoadData();
    else
        ApplyGroupFilter();
    Build();
    FModified = false;
}

void TImpDocWorkSet::ChangeGroup(TImpDocGroupFilter filter, const QString& groupGuid) {
    CheckOpen();
    if (FModified)
        DiscardChanges();
    SetGroupFilter(filter, groupGuid);
    Rebuild(false);
}

// Takes back the data sets and the page lists only. The document objects and FRows keep their
// edited values until a rebuild, which ChangeGroup does right afterwards.
void TImpDocWorkSet::DiscardChanges() {
    // New pages would otherwise leave rows without files; edited pages are fetched
    // again from their stored files.
    for (const TImpDocPagePtr& page : FNewPages)
        DeleteWorkingCopy(page.get());
    FDocs->CancelUpdates();
    FPages->CancelUpdates();
    FNewPages.clear();
    FRemovedPages.clear();
    FModified = false;
    Journal();
}

void TImpDocWorkSet::Close() {
    if (FClosed)
        return;
    // Set before any cleaning up, so that a later Journal call cannot write into the folder being
    // removed.
    FClosed = true;
    for (const TImpDocPagePtr& page : FLoadedPages)
        DeleteWorkingCopy(page.get());
    for (const TImpDocPagePtr& page : FNewPages)
        DeleteWorkingCopy(page.get());
    // The folder is this set's own: whatever is left there (a scan that never became
    // a page) goes with it.
    if (FOwnWorkFolder) {
        // The journal goes with the folder: a clean close leaves nothing to offer.
        FLock.reset();
        // The lock is released first because its file lies in this folder, and Windows does not
        // delete a file that is still open.
        QDir(FWorkFolder).removeRecursively();
    }
}

void TImpDocWorkSet::Notify(int message) {
    // Without a registered notifier the message is simply dropped.
    if (IImpDocCaseNotifier* notifier = TService<IImpDocCaseNotifier>::Get())
        notifier->Notify(message, FRecID);
}

// ---- documents ---------------------------------------------------------------

QList<TImpDoc*> TImpDocWorkSet::Documents() const {
    // The pointers are borrowed. They survive the adding of documents but not DeleteDocument for
    // that document, nor ClearContent, which each open and rebuild runs.
    QList<TImpDoc*> list;
    for (const auto& doc : FDocuments)
        list << doc.get();
    return list;
}

TImpDoc* TImpDocWorkSet::FindDocument(int impDocNum) const {
    for (const auto& doc : FDocuments)
        if (doc->ImpDocNum == impDocNum)
            return doc.get();
    return nullptr;
}

// The number is used up even if no document follows. With a maximum of 7 this gives 8, and
// deleting document 8 still makes the next one 9 until the data is loaded again.
int TImpDocWorkSet::NextDocumentNumber() {
    return ++FMaxImpDocNum;
}

// On success the found row becomes the current one, which the callers then edit, read or delete.
bool TImpDocWorkSet::LocateDocRow(int impDocNum) {
    return FDocs->Locate(QStringLiteral("ImpDocNum"), impDocNum);
}

// Posts the row first and creates the object afterwards, so a refused value leaves FDocuments and
// FModified unchanged. No entry in FRows is made; AddFreeDocumentRow and TickRow see to that.
TImpDoc* TImpDocWorkSet::AddDocument(const QString& name, int impDocNum, const QString& appendDes,
                                     int impDocCount, int impDocID) {
    CheckOpen();
    if (FindDocument(impDocNum))
        throw EQxError(QStringLiteral("要件编号 %1 已经存在").arg(impDocNum));
    TDataSet& d = *FDocs;
    // Read before the append, so the new row is not counted: with three rows ordered 0 to 2 it
    // gets 3.
    const int order = d.RecordCount(); // new documents sort last
    PostRow(d, true, [&] {
        d.FieldByName(QStringLiteral("RecID")).SetValue(FRecID);
        d.FieldByName(QStringLiteral("ImpDocNum")).SetValue(impDocNum);
        d.FieldByName(QStringLiteral("ImpDocID")).SetValue(impDocID);
        SetFieldValue(d.FieldByName(QStringLiteral("ImpDocName")), name);
        d.FieldByName(QStringLiteral("ImpDocCount")).SetValue(impDocCount);
        SetFieldValue(d.FieldByName(QStringLiteral("AppendDes")), appendDes);
        d.FieldByName(QStringLiteral("ImpDocPages")).SetValue(0);
        d.FieldByName(QStringLiteral("DisplayOrder")).SetValue(order);
        if (TDataField* part = d.FindField(QStringLiteral("PartID")))
            part->SetValue(FUserID);
        // Keeps the new document inside the group being shown; without the GUID it would vanish at
        // the next filtering.
        if (!FGroupGUID.isEmpty())
            d.FieldByName(QStringLiteral("RecordGUID")).SetValue(FGroupGUID);
    });
    auto doc = std::make_unique<TImpDoc>();
    doc->ImpDocNum = impDocNum;
    doc->ImpDocID = impDocID;
    doc->ImpDocName = name;
    doc->AppendDes = appendDes;
    doc->ImpDocCount = impDocCount;
    doc->PartID = FUserID;
    TImpDoc* result = doc.get();
    FDocuments.push_back(std::move(doc));
    // The caller may pass a number of its own, so the maximum is raised to keep NextDocumentNumber
    // from giving it out again.
    FMaxImpDocNum = qMax(FMaxImpDocNum, impDocNum);
    FModified = true;
    return result;
}

bool TImpDocWorkSet::DeleteDocument(int impDocNum) {
    TImpDoc* doc = FindDocument(impDocNum);
    if (!doc)
        return false;
    // Going backwards keeps the index valid even if forgetting a page shortens this list.
    for (int i = int(doc->Pages.size()) - 1; i >= 0; --i) {
        // A copy of the shared pointer, not a reference, keeps the page alive for
        // DeleteWorkingCopy after the lists have let go of it.
        const TImpDocPagePtr page = doc->Pages.at(i);
        if (FLoadedPages.contains(page)) {
            // Stored: the row and the file go at the next save. An edited stored page
            // leaves the new list but keeps its row, or the save would not find the
            // row and would leave its file behind.
            FNewPages.removeAll(page);
            if (!FRemovedPages.contains(page))
                FRemovedPages << page;
        } else {
            ForgetPage(page);
        }
        DeleteWorkingCopy(page.get());
    }
    doc->Pages.clear();
    doc->CurPage = 0;
    if (LocateDocRow(impDocNum))
        FDocs->Delete();
    // The row stays in the list as an unticked one with its name and count, so TickRow can make
    // the document again. It must be looked up while still ticked, since RowOfDocument passes over
    // unticked rows.
    const int row = RowOfDocument(impDocNum);
    if (row >= 0) {
        TImpDocRow& r = FRows[row];
        r.ImpDocNum = 0;
        r.Ticked = false;
        r.Enabled = false;
        r.Sequence = 0;
    }
    // Must happen before the erase, which frees the object and would leave FCurrent dangling.
    if (FCurrent == doc)
        FCurrent = nullptr;
    for (auto it = FDocuments.begin(); it != FDocuments.end(); ++it) {
        if (it->get() == doc) {
            FDocuments.erase(it);
            break;
        }
    }
    FModified = true;
    // Takes the deleted pages out of the journal, so that they are not offered back after a crash.
    Journal();
    return true;
}

// Numbers the ticked rows from 0 in list order: ticked, unticked, ticked gives 0 and 1 to the
// first and third.
void TImpDocWorkSet::RenumberDisplayOrder() {
    int order = 0;
    for (const TImpDocRow& row : std::as_const(FRows)) {
        if (!row.Ticked)
            continue;
        const int value = order++;
        if (!LocateDocRow(row.ImpDocNum))
            continue;
        TDataField& field = FDocs->FieldByName(QStringLiteral("DisplayOrder"));
        // Rows that already have the right value are not posted, so they do not become pending
        // changes.
        if (!field.IsNull() && field.AsInteger() == value)
            continue;
        PostRow(*FDocs, false, [&] { field.SetValue(value); });
    }
}

// Under rights 3 a document of another user is refused, while a PartID of 0 or less belongs to
// nobody. For user 5, PartID 5 and 0 pass and 7 does not. DeleteDocument and UntickRow do not ask
// this, so callers have to ask first.
bool TImpDocWorkSet::MayDeleteDocument(const TImpDoc* doc) const {
    return doc && !(FRights == 3 && doc->PartID > 0 && doc->PartID != FUserID);
}

bool TImpDocWorkSet::MayDeletePage(const TImpDocPage* page) const {
    return page && !(FRights == 3 && page->PartID > 0 && page->PartID != FUserID);
}

// Throws before anything has changed if the row is missing or refuses the value. The setters
// therefore call it first and update the object and its row only afterwards, which keeps all three
// alike.
void TImpDocWorkSet::WriteDocField(TImpDoc* doc, const QString& column, const QVariant& value) {
    if (!LocateDocRow(doc->ImpDocNum))
        throw EQxError(QStringLiteral("找不到要件 %1 的记录").arg(doc->ImpDocNum));
    TDataSet& d = *FDocs;
    PostRow(d, false, [&] { SetFieldValue(d.FieldByName(column), value); });
    FModified = true;
}

void TImpDocWorkSet::SetName(TImpDoc* doc, const QString& value) {
    if (!doc || doc->ImpDocName == value)
        return;
    WriteDocField(doc, QStringLiteral("ImpDocName"), value);
    doc->ImpDocName = value;
    const int row = RowOfDocument(doc->ImpDocNum);
    if (row >= 0)
        FRows[row].Name = value;
}

void TImpDocWorkSet::SetDescription(TImpDoc* doc, const QString& value) {
    if (!doc || doc->ImpDocDescription == value)
        return;
    WriteDocField(doc, QStringLiteral("ImpDocDescription"), value);
    doc->ImpDocDescription = value;
    const int row = RowOfDocument(doc->ImpDocNum);
    if (row >= 0)
        FRows[row].Description = value;
}

// Counts run from 1 to 100, both included; anything else changes nothing and gives false. An
// unchanged count still gives true.
bool TImpDocWorkSet::SetCount(TImpDoc* doc, int value) {
    if (!doc || value < 1 || value > 100)
        return false;
    if (doc->ImpDocCount != value) {
        WriteDocField(doc, QStringLiteral("ImpDocCount"), value);
        doc->ImpDocCount = value;
    }
    const int row = RowOfDocument(doc->ImpDocNum);
    if (row >= 0)
        FRows[row].Count = value;
    return true;
}

void TImpDocWorkSet::SetAppendDes(TImpDoc* doc, const QString& value) {
    if (!doc || doc->AppendDes == value)
        return;
    WriteDocField(doc, QStringLiteral("AppendDes"), value);
    doc->AppendDes = value;
    const int row = RowOfDocument(doc->ImpDocNum);
    if (row >= 0)
        FRows[row].AppendDes = value;
}

// ---- rows ----------------------------------------------------------------------

int TImpDocWorkSet::RowOfDocument(int impDocNum) const {
    // Unticked rows stand for no document and are passed over.
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows.at(i).Ticked && FRows.at(i).ImpDocNum == impDocNum)
            return i;
    return -1;
}

int TImpDocWorkSet::AddFreeDocumentRow() {
    const int number = NextDocumentNumber();
    TImpDoc* doc = AddDocument(QStringLiteral("新增要件") + QString::number(number), number, QString(), 1, 0);
    TImpDocRow row;
    row.ImpDocNum = number;
    row.Name = doc->ImpDocName;
    row.Count = 1;
    row.Ticked = true;
    row.Enabled = true;
    // AddDocument has already added the document, so the size is its position: with three
    // documents before, it gets 4.
    row.Sequence = int(FDocuments.size());
    FRows << row;
    SetCurrentDocument(doc);
    return int(FRows.size()) - 1;
}

TImpDoc* TImpDocWorkSet::TickRow(int row) {
    if (row < 0 || row >= FRows.size())
        return nullptr;
    // Ticking a ticked row again returns its document and does not make a second one.
    if (FRows.at(row).Ticked)
        return FindDocument(FRows.at(row).ImpDocNum);
    const TImpDocRow values = FRows.at(row);
    const int number = NextDocumentNumber();
    TImpDoc* doc = AddDocument(values.Name, number, values.AppendDes, values.Count, values.ImpDocID);
    TImpDocRow& r = FRows[row];
    r.ImpDocNum = number;
    r.Ticked = true;
    r.Enabled = true;
    // The new document comes last in sequence even when its row stands in the middle, matching the
    // DisplayOrder it got from AddDocument.
    r.Sequence = int(FDocuments.size());
    SetCurrentDocument(doc);
    return doc;
}

// DeleteDocument has to run first: it unticks the row, so both renumberings pass over it and close
// the gap. The selection is dropped even if another document was current.
bool TImpDocWorkSet::UntickRow(int row) {
    if (row < 0 || row >= FRows.size() || !FRows.at(row).Ticked)
        return false;
    if (!DeleteDocument(FRows.at(row).ImpDocNum))
        return false;
    RenumberDisplayOrder();
    RenumberSequences();
    FCurrent = nullptr;
    return true;
}

void TImpDocWorkSet::RenumberSequences() {
    int sequence = 0;
    for (TImpDocRow& row : FRows)
        row.Sequence = row.Ticked ? ++sequence : 0;
}

// A ticked row's name goes through SetName into the data set. An unticked one has no record yet,
// so the name waits in the row until TickRow hands it to AddDocument.
void TImpDocWorkSet::SetRowName(int row, const QString& value) {
    if (row < 0 || row >= FRows.size())
        return;
    if (FRows.at(row).Ticked)
        SetName(FindDocument(FRows.at(row).ImpDocNum), value);
    else
        FRows[row].Name = value;
}

void TImpDocWorkSet::SetRowDescription(int row, const QString& value) {
    if (row < 0 || row >= FRows.size())
        return;
    if (FRows.at(row).Ticked)
        SetDescription(FindDocument(FRows.at(row).ImpDocNum), value);
    else
        FRows[row].Description = value;
}

bool TImpDocWorkSet::SetRowCount(int row, int value) {
    // Unticked rows obey the same range, because TickRow passes their count on without checking
    // it.
    if (row < 0 || row >= FRows.size() || value < 1 || value > 100)
        return false;
    if (FRows.at(row).Ticked)
        return SetCount(FindDocument(FRows.at(row).ImpDocNum), value);
    FRows[row].Count = value;
    return true;
}

void TImpDocWorkSet::SetRowAppendDes(int row, const QString& value) {
    if (row < 0 || row >= FRows.size())
        return;
    if (FRows.at(row).Ticked)
        SetAppendDes(FindDocument(FRows.at(row).ImpDocNum), value);
    else
        FRows[row].AppendDes = value;
}

// ---- current document ----------------------------------------------------------

void TImpDocWorkSet::SelectRow(int row) {
    if (row < 0 || row >= FRows.size() || !FRows.at(row).Ticked) {
        FCurrent = nullptr;
        return;
    }
    SetCurrentDocument(FindDocument(FRows.at(row).ImpDocNum));
}

void TImpDocWorkSet::SetCurrentDocument(TImpDoc* doc) {
    // Selecting the current document again keeps the page being viewed; only a change goes back to
    // the first page. CurPage counts from 1, and 0 means there are no pages.
    if (doc == FCurrent)
        return;
    FCurrent = doc;
    if (doc)
        doc->CurPage = doc->Pages.isEmpty() ? 0 : 1;
}

// Gives -1 when no document is current, or when the current one has no ticked row.
int TImpDocWorkSet::CurrentRow() const {
    return FCurrent ? RowOfDocument(FCurrent->ImpDocNum) : -1;
}
