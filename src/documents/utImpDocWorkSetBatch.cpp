// The work set: batch import of page files named by the batch rule.

#include "data/utDocLoaders.h"
#include "data/utFileUtils.h"
#include "data/utImpDocFiles.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// A picked file matched to its document, held while the questions are asked, so that nothing is
// copied before the user has agreed. Doc is borrowed from the work set; Page is the number read
// from the file name, which the page finally stored may not keep.
struct TPendingPage {
    QString Path;
    QString FileName;
    TImpDoc* Doc = nullptr;
    int Page = 1;
};

using TPageKey = QPair<int, int>; // ImpDocNum, ImpDocPage

} // namespace

void TImpDocWorkSet::AppendDocumentRow(const TImpDoc* doc) {
    TImpDocRow row;
    row.ImpDocNum = doc->ImpDocNum;
    row.ImpDocID = doc->ImpDocID;
    row.Name = doc->ImpDocName;
    row.AppendDes = doc->AppendDes;
    row.Count = doc->ImpDocCount;
    row.Ticked = true;
    row.Enabled = true;
    FRows << row;
    RenumberSequences();
}

// Works in two phases. Up to the check for equal page numbers only documents are created, and
// abort() can take them back. After it the files are copied and their page rows appended; from
// there a file that fails is reported and the others go on.
bool TImpDocWorkSet::ImportBatch(const QStringList& paths) {
    CheckOpen();
    if (paths.isEmpty())
        return false;
    // These three values are what abort() restores, so they are read before the first document is
    // created.
    const bool wasModified = FModified;
    const int maxDocNum = FMaxImpDocNum;
    const int rowCount = int(FRows.size());

    // The configured types name the documents the batch creates.
    QHash<QString, int> typeIds;
    {
        TDataSetPtr types = LoadCaseDocTypes(FBizID, FRecID);
        TDataField& id = types->FieldByName(QStringLiteral("ImpDocID"));
        TDataField& name = types->FieldByName(QStringLiteral("ImpDocName"));
        for (types->First(); !types->Eof(); types->Next())
            typeIds.insert(name.AsString(), id.AsInteger()); // the last of equal names wins
    }

    // Taken before the loop creates documents, so it holds just those whose present pages count
    // when numbers are moved.
    const QList<TImpDoc*> existing = Documents();
    QList<TImpDoc*> created;
    QString rejected;
    QStringList failed;
    QList<TPendingPage> pending;
    // Widened before multiplying so that a large limit cannot overflow int. A limit of 5 gives
    // 5000000 bytes, and a file of exactly that size still passes.
    const qint64 limit = qint64(FMaxFileSizeMB) * 1000000; // decimal megabytes
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString fileName = info.fileName();
        if (FMaxFileSizeMB > 0 && info.size() > limit) {
            rejected += u' ' + fileName;
            continue;
        }
        const ImpDocFiles::TBatchName parsed = ImpDocFiles::ParseBatchName(fileName);
        TImpDoc* doc = nullptr;
        // The list is asked for again with each file, so a document created for an earlier file is
        // found here and several files of one name share it.
        for (TImpDoc* d : Documents())
            if (d->ImpDocName == parsed.DocumentName) {
                doc = d;
                break;
            }
        if (!doc) {
            // This call already raises the maximum; the catch below takes the number back so that
            // a refused name leaves no gap.
            const int number = NextDocumentNumber();
            try {
                // A name that is no configured type yields 0, which makes a free document.
                doc = AddDocument(parsed.DocumentName, number, QString(), 1,
                                  typeIds.value(parsed.DocumentName));
            } catch (const EQxError&) {
                // A name longer than its column: the file is left out like an oversized one.
                FMaxImpDocNum = number - 1;
                rejected += u' ' + fileName;
                continue;
            }
            created << doc;
        }
        pending << TPendingPage{path, fileName, doc, parsed.Page};
    }

    // Undoes the first phase and returns false, so callers can return its result directly. It is
    // valid only until pages are appended: it removes documents and rows but no copied files.
    auto abort = [&] {
        for (TImpDoc* doc : std::as_const(created))
            DeleteDocument(doc->ImpDocNum);
        while (FRows.size() > rowCount)
            FRows.removeLast();
        FMaxImpDocNum = maxDocNum;
        // Put back last, since the batch's own additions and deletions must not count as unsaved
        // changes.
        FModified = wasModified;
        return false;
    };
    if (pending.isEmpty()) {
        if (!rejected.isEmpty())
            Prompter().Message(TMsgKind::Warning,
                               QStringLiteral("要件文件名 ") + rejected +
                                   QStringLiteral(" 不符合命名规则或文件过大，系统将忽略这些文件。"),
                               TMsgButtons::Ok);
        return abort();
    }

    // The page numbers each document has now, from its rows (pending ones included).
    QSet<TPageKey> taken;
    // Last page number per document before the batch. Created documents have no entry and read as
    // 0.
    QHash<int, int> highest;
    {
        const int numColumn = FPages->FieldByName(QStringLiteral("ImpDocNum")).Index();
        const int pageColumn = FPages->FieldByName(QStringLiteral("ImpDocPage")).Index();
        for (int row = 0; row < FPages->RecordCount(); ++row)
            taken.insert({FPages->ValueAt(row, numColumn).toInt(), FPages->ValueAt(row, pageColumn).toInt()});
    }
    for (TImpDoc* doc : existing)
        highest.insert(doc->ImpDocNum, NextPageNumber(doc) - 1);

    if (!rejected.isEmpty() &&
        Prompter().Message(TMsgKind::Warning,
                           QStringLiteral("要件文件名 ") + rejected +
                               QStringLiteral(" 不符合命名规则或文件过大，如果继续增加要件，") +
                               QStringLiteral("系统将忽略这些文件。继续吗？"),
                           TMsgButtons::YesNo) != TMsgResult::Yes)
        return abort();

    QString colliding;
    for (const TPendingPage& p : std::as_const(pending))
        if (taken.contains({p.Doc->ImpDocNum, p.Page}))
            colliding += QStringLiteral("  ") + p.FileName;
    if (!colliding.isEmpty() &&
        Prompter().Message(TMsgKind::Warning,
                           QStringLiteral("要件文件名 ") + colliding +
                               QStringLiteral(" 中的要件页号已存在于同名要件中, ") +
                               QStringLiteral("系统保存后的内部页号将与显示页号不同，是否继续添加？"),
                           TMsgButtons::YesNo) != TMsgResult::Yes)
        return abort();

    {
        // Compares the numbers as parsed, before any is moved. Once this passes, two files of one
        // document can clash only through moving.
        QSet<TPageKey> seen;
        for (const TPendingPage& p : std::as_const(pending)) {
            if (seen.contains({p.Doc->ImpDocNum, p.Page})) {
                Prompter().Message(TMsgKind::Warning,
                                   QStringLiteral("要件下存在相同页号的要件页,无法批量添加要件页！"),
                                   TMsgButtons::Ok);
                return abort();
            }
            seen.insert({p.Doc->ImpDocNum, p.Page});
        }
    }

    // The pages, in the order picked. A number the document has already moves behind
    // its pages; should that number be taken too (by another file of this batch), the
    // page gets the document's next free number.
    QHash<int, int> used; // highest number given per document, rows included
    for (const TPageKey& key : std::as_const(taken))
        used[key.first] = qMax(used.value(key.first), key.second);
    // Numbers of files still to come count as well, so the highest plus one is free for the whole
    // batch.
    for (const TPendingPage& p : std::as_const(pending))
        used[p.Doc->ImpDocNum] = qMax(used.value(p.Doc->ImpDocNum), p.Page);
    // Numbers that need no move are reserved before the loop, so a moved page cannot take one from
    // a file later in the list.
    QSet<TPageKey> assigned;
    for (const TPendingPage& p : std::as_const(pending))
        if (!taken.contains({p.Doc->ImpDocNum, p.Page}))
            assigned.insert({p.Doc->ImpDocNum, p.Page});
    for (const TPendingPage& p : std::as_const(pending)) {
        const int num = p.Doc->ImpDocNum;
        int page = p.Page;
        if (taken.contains({num, page})) {
            // With pages 1 to 3 present and files for pages 2 and 5, page 2 moves to 2 + 3 = 5.
            // That is reserved for the other file, so it becomes 5 + 1 = 6. Without the second
            // file it would stay 5.
            page += highest.value(num);
            if (taken.contains({num, page}) || assigned.contains({num, page}))
                page = used.value(num) + 1;
            assigned.insert({num, page});
            used[num] = qMax(used.value(num), page);
        }
        // Built from the final number, so a moved page cannot overwrite the working copy of the
        // page that holds its parsed number.
        const QString name = ImpDocFiles::PageFileName(FRecID, num, page, p.FileName);
        const QString copy = FWorkFolder + u'/' + name;
        if (!ImpDocFiles::IsPlainName(name) || !CopyFileAs(p.Path, copy)) {
            failed << QDir::toNativeSeparators(p.Path);
            continue;
        }
        try {
            AppendPage(p.Doc, name, page);
        } catch (const EQxError&) {
            // AppendPage cancelled its row, so the copy would be left without a page.
            QFile::remove(copy);
            failed << QDir::toNativeSeparators(p.Path);
        }
    }
    // The rows are added before the save because a failed save returns without a rebuild, and the
    // new documents must still show in the list.
    for (TImpDoc* doc : std::as_const(created))
        AppendDocumentRow(doc);
    if (!failed.isEmpty())
        Prompter().Message(TMsgKind::Warning,
                           QStringLiteral("以下文件添加失败:\n\r") + failed.join(QStringLiteral("\n\r")),
                           TMsgButtons::Ok);

    // Committed at once; when the save does not complete, the pages stay pending so
    // that the next save stores them (a reload would forget them).
    if (!Save())
        return false;
    // Frees every document and row; pointers taken before this call, including those in pending
    // and created, are dead afterwards.
    Rebuild(true);
    return true;
}
