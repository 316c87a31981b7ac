// The work set: pages and their working copies, validation, saving, ordering.

#include "data/utDocLoaders.h"
#include "data/utFileUtils.h"
#include "data/utImpDocFiles.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

// A stored location's folder part, accepted only when every level of it is a plain
// name below the report-data folder.
bool IsPlainFolder(const QString& folder) {
    if (folder.isEmpty())
        return true;
    QString local = folder;
    local.replace(u'\\', u'/');
    const QStringList parts = local.split(u'/');
    return std::all_of(parts.begin(), parts.end(),
                       [](const QString& p) { return ImpDocFiles::IsPlainName(p); });
}

} // namespace

// ---- working copies --------------------------------------------------------------

QString TImpDocWorkSet::WorkingCopyPath(const TImpDocPage* page) const {
    if (!page || !ImpDocFiles::IsPlainName(page->ImpDocFileName))
        return QString();
    return FWorkFolder + u'/' + page->ImpDocFileName;
}

int TImpDocWorkSet::FetchWorkingCopy(TImpDocPage* page) {
    // Pages of a document server are not fetched by this client.
    if (!page || page->ImpDocSaveType != 0 || !ImpDocFiles::IsPlainName(page->ImpDocFileName))
        return 0;
    if (QFileInfo(WorkingCopyPath(page)).isFile())
        return 1;
    const QString folder = ImpDocFiles::FolderOfLocation(page->ImpDocStorageLoc);
    if (FRecFolder.isEmpty() || !IsPlainFolder(folder))
        return 0;
    const QString source = folder.isEmpty() ? FRecFolder : FRecFolder + u'/' + StoredToLocal(folder);
    return CopyIntoFolder(source, FWorkFolder, page->ImpDocFileName) ? 1 : 0;
}

void TImpDocWorkSet::DeleteWorkingCopy(const TImpDocPage* page) {
    if (page && ImpDocFiles::IsPlainName(page->ImpDocFileName))
        DeleteFileIn(FWorkFolder, page->ImpDocFileName);
}

QString TImpDocWorkSet::PageText(const TImpDocPage* page) {
    return page ? ImpDocFiles::WithoutPrefix(page->ImpDocFileName, page->ImpDocPrefix) : QString();
}

QStringList TImpDocWorkSet::PageTexts(const TImpDoc* doc) const {
    QStringList texts;
    if (doc)
        for (const TImpDocPagePtr& page : doc->Pages)
            texts << PageText(page.get());
    return texts;
}

QStringList TImpDocWorkSet::FetchPages(const TImpDoc* doc) {
    QStringList failed;
    if (doc)
        for (const TImpDocPagePtr& page : doc->Pages)
            if (FetchWorkingCopy(page.get()) == 0)
                failed << page->ImpDocFileName;
    return failed;
}

QString TImpDocWorkSet::FetchFailureText(const QStringList& names) {
    return QStringLiteral("获取以下文件失败：\n\r") + names.join(QStringLiteral(",\n\r"));
}

TImpDocPage* TImpDocWorkSet::ShowPage(int n, bool* fetched) {
    if (fetched)
        *fetched = false;
    TImpDoc* doc = FCurrent;
    if (!doc || doc->Pages.isEmpty()) {
        if (doc)
            doc->CurPage = 0;
        return nullptr;
    }
    if (n < 1 || n > doc->Pages.size())
        n = 1;
    doc->CurPage = n;
    TImpDocPage* page = doc->Pages.at(n - 1).get();
    const bool ok = FetchWorkingCopy(page) == 1;
    if (fetched)
        *fetched = ok;
    return page;
}

TImpDocPage* TImpDocWorkSet::CurrentPage() const {
    return FCurrent ? FCurrent->CurrentPage() : nullptr;
}

// ---- adding and removing pages -----------------------------------------------------

bool TImpDocWorkSet::LocatePageRow(int impDocNum, int impDocPage) {
    return FPages->Locate(QStringLiteral("RecID;ImpDocNum;ImpDocPage"), {FRecID, impDocNum, impDocPage});
}

int TImpDocWorkSet::NextPageNumber(const TImpDoc* doc) const {
    if (!doc)
        return 1;
    CheckOpen();
    int highest = 0;
    for (const TImpDocPagePtr& page : doc->Pages)
        highest = qMax(highest, page->ImpDocPage);
    // A removed stored page keeps its row (and its file) until the save: its number
    // stays taken, or a new page would get the same key and file name.
    for (const TImpDocPagePtr& page : FRemovedPages)
        if (page->ImpDocNum == doc->ImpDocNum)
            highest = qMax(highest, page->ImpDocPage);
    const int numColumn = FPages->FieldByName(QStringLiteral("ImpDocNum")).Index();
    const int pageColumn = FPages->FieldByName(QStringLiteral("ImpDocPage")).Index();
    for (int row = 0; row < FPages->RecordCount(); ++row)
        if (FPages->ValueAt(row, numColumn).toInt() == doc->ImpDocNum)
            highest = qMax(highest, FPages->ValueAt(row, pageColumn).toInt());
    return highest + 1;
}

QString TImpDocWorkSet::NewPageFileName(const TImpDoc* doc, const QString& sourceName) const {
    return ImpDocFiles::PageFileName(FRecID, doc ? doc->ImpDocNum : 0, NextPageNumber(doc), sourceName);
}

void TImpDocWorkSet::AddPagesFromFiles(TImpDoc* doc, const QStringList& paths) {
    if (!doc)
        return;
    QStringList rejected;
    QStringList failed;
    const qint64 limit = qint64(FMaxFileSizeMB) * 1000000; // decimal megabytes
    std::optional<TJournalBatch> batch(this);
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (FMaxFileSizeMB > 0 && info.size() > limit) {
            rejected << QDir::toNativeSeparators(path);
            continue;
        }
        const QString name = NewPageFileName(doc, info.fileName());
        const QString copy = FWorkFolder + u'/' + name;
        if (!ImpDocFiles::IsPlainName(name) || !CopyFileAs(path, copy)) {
            failed << QDir::toNativeSeparators(path);
            continue;
        }
        try {
            AddPageFile(doc, name);
        } catch (const EQxError&) {
            // The row refused the page (a location too long for its column).
            QFile::remove(copy);
            failed << QDir::toNativeSeparators(path);
        }
    }
    // Written before the clerk is told anything.
    batch.reset();
    if (!rejected.isEmpty())
        Prompter().Message(TMsgKind::Information,
                           QStringLiteral("文件：") + ImpDocFiles::CommaText(rejected) + u'\r' +
                               QStringLiteral("文件大小超出系统规定的最大值:") +
                               QString::number(FMaxFileSizeMB) + QStringLiteral("M, 不能添加到系统中。"),
                           TMsgButtons::Ok);
    if (!failed.isEmpty())
        Prompter().Message(TMsgKind::Warning,
                           QStringLiteral("以下文件添加失败:\n\r") + failed.join(QStringLiteral("\n\r")),
                           TMsgButtons::Ok);
}

TImpDocPage* TImpDocWorkSet::AddPageFile(TImpDoc* doc, const QString& fileName) {
    if (!doc)
        return nullptr;
    TImpDocPage* page = AppendPage(doc, fileName, NextPageNumber(doc));
    doc->CurPage = int(doc->Pages.size());
    return page;
}

TImpDocPage* TImpDocWorkSet::AppendPage(TImpDoc* doc, const QString& fileName, int number) {
    if (!ImpDocFiles::IsPlainName(fileName))
        throw EQxError(QStringLiteral("页文件名不合法：%1").arg(fileName));
    auto page = std::make_shared<TImpDocPage>();
    page->ImpDocNum = doc->ImpDocNum;
    page->ImpDocPage = number;
    page->ImpDocFileName = fileName;
    page->ImpDocSaveType = 0;
    page->ImpDocStorageLoc = FDocFolderName + u'\\' + fileName;
    page->ImpDocPrefix = ImpDocFiles::PagePrefix(FRecID, doc->ImpDocNum, number);
    page->RefCount = 1;
    page->ImpDocContentID = 0;
    page->PartID = FUserID;

    // After the pages were reordered the rows carry DisplayOrder; a new page without
    // one would sort first at the next load, so it gets the next position.
    TDataSet& p = *FPages;
    const int numColumn = p.FieldByName(QStringLiteral("ImpDocNum")).Index();
    const int orderColumn = p.FieldByName(QStringLiteral("DisplayOrder")).Index();
    int order = -1;
    for (int row = 0; row < p.RecordCount(); ++row) {
        const QVariant value = p.ValueAt(row, orderColumn);
        if (p.ValueAt(row, numColumn).toInt() == doc->ImpDocNum && !value.isNull())
            order = qMax(order, value.toInt() + 1);
    }

    p.Append();
    try {
        p.FieldByName(QStringLiteral("RecID")).SetValue(FRecID);
        p.FieldByName(QStringLiteral("ImpDocNum")).SetValue(doc->ImpDocNum);
        p.FieldByName(QStringLiteral("ImpDocPage")).SetValue(number);
        p.FieldByName(QStringLiteral("ImpDocSaveType")).SetValue(0);
        SetFieldValue(p.FieldByName(QStringLiteral("ImpDocStorageLoc")), page->ImpDocStorageLoc);
        p.FieldByName(QStringLiteral("ImpDocContentID")).SetValue(0);
        if (order >= 0)
            p.FieldByName(QStringLiteral("DisplayOrder")).SetValue(order);
        if (TDataField* part = p.FindField(QStringLiteral("PartID")))
            part->SetValue(FUserID);
        p.Post();
    } catch (...) {
        p.Cancel();
        throw;
    }
    FNewPages << page;
    doc->Pages << page;
    FModified = true;
    Journal();
    return page.get();
}

void TImpDocWorkSet::ForgetPage(const TImpDocPagePtr& page) {
    FNewPages.removeAll(page);
    if (LocatePageRow(page->ImpDocNum, page->ImpDocPage))
        FPages->Delete();
    Journal();
}

void TImpDocWorkSet::DeleteCurrentPage(TImpDoc* doc) {
    if (!doc || !doc->CurrentPage())
        return;
    const int index = doc->CurPage - 1;
    const int count = int(doc->Pages.size());
    const int next = count == 1 ? 0 : (index == count - 1 ? doc->CurPage - 1 : doc->CurPage);
    const TImpDocPagePtr page = doc->Pages.at(index);
    if (FLoadedPages.contains(page)) {
        // Stored: its row and file go at the save (see DeleteDocument).
        FNewPages.removeAll(page);
        if (!FRemovedPages.contains(page))
            FRemovedPages << page;
    } else {
        ForgetPage(page);
    }
    DeleteWorkingCopy(page.get());
    doc->Pages.removeAt(index);
    doc->CurPage = next;
    FModified = true;
    Journal();
}

void TImpDocWorkSet::PageEdited(TImpDocPage* page) {
    if (!page)
        return;
    bool listed = false;
    for (const TImpDocPagePtr& p : std::as_const(FNewPages))
        listed = listed || p.get() == page;
    if (!listed) {
        for (const auto& doc : FDocuments)
            for (const TImpDocPagePtr& p : std::as_const(doc->Pages))
                if (p.get() == page) {
                    FNewPages << p;
                    listed = true;
                }
    }
    FModified = true;
    Journal();
}

// ---- validation and saving ---------------------------------------------------------

bool TImpDocWorkSet::Validate() {
    QStringList names;
    for (const auto& doc : FDocuments) {
        if (doc->ImpDocName.trimmed().isEmpty()) {
            Prompter().Message(TMsgKind::Information, QStringLiteral("要件名称不能为空！"), TMsgButtons::Ok);
            return true;
        }
        names << doc->ImpDocName;
    }
    // Exact order and comparison: names that differ only in case or in a trailing
    // blank are different names.
    std::sort(names.begin(), names.end());
    for (int i = 1; i < names.size(); ++i) {
        if (names.at(i) == names.at(i - 1)) {
            Prompter().Message(TMsgKind::Information,
                               QStringLiteral("要件名称\"") + names.at(i) +
                                   QStringLiteral("\"有重复，请修正！"),
                               TMsgButtons::Ok);
            return true;
        }
    }
    return false;
}

// A save is one unit: the rows of the documents and pages, the sheets' document
// fields and the page files either all change or none does.
// - The new and edited pages' files are first copied into the document folder under
//   temporary names. A copy that fails stops the save before anything was written.
// - The rows and the synchronisation of the sheets run in one transaction; just
//   before it commits, the copies are renamed over their page files, the replaced
//   contents kept aside. A failure anywhere rolls the transaction back and puts the
//   old files back, so the file and the folder are as before the save, and the work
//   set keeps its new and removed pages and its working copies for another try.
//   A page file's name never goes missing on the way, so a page row always names a
//   complete file, whenever the program may be stopped.
// - The files of removed pages are deleted only after the commit, and never while
//   another page row still names them.
bool TImpDocWorkSet::Save() {
    if (FRecFolder.isEmpty() || FDocFolderName.isEmpty() || !FDocs) {
        Prompter().Message(TMsgKind::Error, QStringLiteral("系统未定义保存要件路径，无法保存！"),
                           TMsgButtons::Ok);
        return false;
    }
    if (Validate())
        return false;

    const QString docFolder = DocFolder();
    TFileReplacement files;
    {
        QStringList failed;
        for (const TImpDocPagePtr& page : std::as_const(FNewPages)) {
            const QString& name = page->ImpDocFileName;
            if (!ImpDocFiles::IsPlainName(name) ||
                files.Stage(FWorkFolder + u'/' + name, docFolder + u'/' + name).isEmpty())
                failed << name;
        }
        if (!failed.isEmpty()) {
            files.Rollback();
            QString text = QStringLiteral("以下文件保存失败:\n\r");
            for (const QString& name : std::as_const(failed))
                text += name + QStringLiteral("\n\r");
            Prompter().Message(TMsgKind::Warning, text, TMsgButtons::Ok);
            return false;
        }
    }

    try {
        // Removed pages: their rows go with this save.
        for (const TImpDocPagePtr& page : std::as_const(FRemovedPages))
            if (LocatePageRow(page->ImpDocNum, page->ImpDocPage))
                FPages->Delete();

        // New and edited pages get new content ids.
        if (!FNewPages.isEmpty()) {
            const int first = NextContentID();
            for (int i = 0; i < FNewPages.size(); ++i) {
                TImpDocPage* page = FNewPages.at(i).get();
                page->ImpDocContentID = first + i;
                if (LocatePageRow(page->ImpDocNum, page->ImpDocPage)) {
                    TDataField& id = FPages->FieldByName(QStringLiteral("ImpDocContentID"));
                    FPages->Edit();
                    try {
                        id.SetValue(page->ImpDocContentID);
                        FPages->Post();
                    } catch (...) {
                        FPages->Cancel();
                        throw;
                    }
                }
            }
        }

        // Page counts of the documents.
        QHash<int, int> counts;
        const int numColumn = FPages->FieldByName(QStringLiteral("ImpDocNum")).Index();
        for (int row = 0; row < FPages->RecordCount(); ++row)
            ++counts[FPages->ValueAt(row, numColumn).toInt()];
        TDataSet& d = *FDocs;
        TDataField& num = d.FieldByName(QStringLiteral("ImpDocNum"));
        TDataField& pages = d.FieldByName(QStringLiteral("ImpDocPages"));
        for (d.First(); !d.Eof(); d.Next()) {
            const int count = counts.value(num.AsInteger());
            if (!pages.IsNull() && pages.AsInteger() == count)
                continue;
            d.Edit();
            try {
                pages.SetValue(count);
                d.Post();
            } catch (...) {
                d.Cancel();
                throw;
            }
        }

        SaveRecDocuments(*FDocs, *FPages, FBizID, FRecID, [&] { files.Install(); });
    } catch (const std::exception& e) {
        files.Rollback();
        const QString reason = dynamic_cast<const EQxError*>(&e) ? static_cast<const EQxError&>(e).Message()
                                                                 : QString::fromLocal8Bit(e.what());
        Prompter().Message(TMsgKind::Error,
                           QStringLiteral("要件保存失败，报件文件和要件目录都保持保存前的状态，"
                                          "排除原因后可以重新保存。\n原因：") +
                               reason,
                           TMsgButtons::Ok);
        return false;
    }
    files.Finish();

    // The rows are written: now the removed pages' files may go.
    {
        QSet<QString> named;
        const int locColumn = FPages->FieldByName(QStringLiteral("ImpDocStorageLoc")).Index();
        for (int row = 0; row < FPages->RecordCount(); ++row)
            named << ImpDocFiles::FileNameOfLocation(FPages->ValueAt(row, locColumn).toString());
        for (const TImpDocPagePtr& page : std::as_const(FRemovedPages)) {
            const QString& name = page->ImpDocFileName;
            if (page->ImpDocSaveType != 0 || !ImpDocFiles::IsPlainName(name) || named.contains(name))
                continue;
            DeleteFileIn(docFolder, name);
        }
    }

    // The record sets again, as the file now holds them.
    {
        TRecDocuments loaded = LoadRecDocuments(FRecID);
        FDocs = loaded.Docs;
        FPages = loaded.Pages;
        FContents = loaded.Contents;
        ApplyGroupFilter();
    }

    FLoadedPages.clear();
    for (const auto& doc : FDocuments)
        FLoadedPages += doc->Pages;
    FRemovedPages.clear();
    FNewPages.clear();
    FModified = false;
    Journal();
    Notify(kMsgDocumentsSaved);
    return true;
}

// ---- ordering ----------------------------------------------------------------------

bool TImpDocWorkSet::SaveFirst() {
    if (!FModified)
        return true;
    if (Prompter().Message(TMsgKind::Information, QStringLiteral("要件内容发生改变，是否存盘？"),
                           TMsgButtons::YesNo) != TMsgResult::Yes)
        return false;
    // The reorder reloads everything from the file: it goes on only when everything
    // reached it, or unsaved pages would be forgotten.
    return Save();
}

bool TImpDocWorkSet::ReorderDocuments() {
    CheckOpen();
    if (!SaveFirst())
        return false;
    if (!EditDocumentOrder(FRecID, FGroupGUID))
        return false;
    Rebuild(true);
    return true;
}

bool TImpDocWorkSet::ReorderPages(TImpDoc* doc) {
    if (!doc) {
        Prompter().Message(TMsgKind::Warning, QStringLiteral("您没有选择任何要件！"), TMsgButtons::Ok);
        return false;
    }
    const int number = doc->ImpDocNum;
    if (!SaveFirst())
        return false;
    if (!EditPageOrder(FRecID, number))
        return false;
    Rebuild(true);
    SetCurrentDocument(FindDocument(number));
    return true;
}
