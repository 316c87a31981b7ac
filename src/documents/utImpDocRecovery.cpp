/*
 * Keeps a JSON journal of unsaved pages next to their files and offers those pages again later.
 * Each work folder under the base folder has a journal and a lock file; a lock that can be taken
 * means no living owner is left. The TImpDocRecovery constructor collects and locks the folders of
 * one case, and Offer asks the user. Restore then copies the pages into a new work set and saves
 * it, while Discard deletes the folders. After a restore they are deleted only once the save has
 * succeeded.
 */
#include "utImpDocRecovery.h"

#include "data/utAppState.h"
#include "data/utImpDocFiles.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// The same file whatever way its path was written.
QString SameFile(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist; the cleaned absolute path still
    // gives something to compare then.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

// ---- the journal ----------------------------------------------------------------------

QString ImpDocJournal::JournalName() {
    return QStringLiteral("journal.json");
}

QString ImpDocJournal::LockName() {
    return QStringLiteral("owner.lock");
}

bool ImpDocJournal::Write(const QString& folder, const QString& recFile, int recId,
                          const QList<TImpDocJournalPage>& pages) {
    const QString path = folder + u'/' + JournalName();
    // No pages means no journal: the file is removed, and one that is already absent counts as
    // success.
    if (pages.isEmpty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    QJsonArray list;
    for (const TImpDocJournalPage& p : pages)
        list.append(QJsonObject{{QStringLiteral("ImpDocNum"), p.ImpDocNum},
                                {QStringLiteral("ImpDocID"), p.ImpDocID},
                                {QStringLiteral("ImpDocName"), p.ImpDocName},
                                {QStringLiteral("RecordGUID"), p.RecordGUID},
                                {QStringLiteral("FileName"), p.FileName}});
    const QJsonObject root{{QStringLiteral("RecFile"), SameFile(recFile)},
                           {QStringLiteral("RecID"), recId},
                           {QStringLiteral("Pages"), list}};
    // Replaced in one step: a process killed while writing leaves the previous journal.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write needs no check here, because commit also fails after an earlier write
    // error.
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    return file.commit();
}

bool ImpDocJournal::Read(const QString& folder, QString* recFile, int* recId,
                         QList<TImpDocJournalPage>* pages) {
    QFile file(folder + u'/' + JournalName());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most 1 MiB is read; a journal cut short there no longer parses and counts as unreadable.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(1 << 20));
    if (!doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    *recFile = root.value(QStringLiteral("RecFile")).toString();
    *recId = root.value(QStringLiteral("RecID")).toInt();
    pages->clear();
    for (const QJsonValue& v : root.value(QStringLiteral("Pages")).toArray()) {
        const QJsonObject o = v.toObject();
        TImpDocJournalPage p;
        p.ImpDocNum = o.value(QStringLiteral("ImpDocNum")).toInt();
        p.ImpDocID = o.value(QStringLiteral("ImpDocID")).toInt();
        p.ImpDocName = o.value(QStringLiteral("ImpDocName")).toString();
        p.RecordGUID = o.value(QStringLiteral("RecordGUID")).toString();
        p.FileName = o.value(QStringLiteral("FileName")).toString();
        // A journal is outside input: its names stay inside the folder.
        if (ImpDocFiles::IsPlainName(p.FileName))
            *pages << p;
    }
    // A journal that names no case file cannot be matched to a case. The output parameters have
    // been overwritten by now even when this returns false.
    return !recFile->isEmpty();
}

// Creates the folder on first use and returns its path. An empty result means it cannot be used,
// and the recovery constructor then finds nothing.
QString ImpDocJournal::BaseFolder() {
#ifdef Q_OS_UNIX
    // The temporary folder is shared by every account on the machine.
    const uint owner = ::getuid();
    const QString path = QDir::tempPath() + QStringLiteral("/ImpDoc-") + QString::number(owner);
#else
    // The temporary folder is the user's own.
    const QString path = QDir::tempPath() + QStringLiteral("/ImpDoc");
#endif
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QDir().mkdir(path, own); // an existing folder is checked below like a new one
    const QFileInfo info(path);
    // A symbolic link is refused even when it leads to a folder, because the owner and permissions
    // read below would be those of its target.
    if (info.isSymLink() || !info.isDir())
        return QString();
#ifdef Q_OS_UNIX
    if (info.ownerId() != owner)
        return QString();
    // A folder of ours that others may enter (made by an older version) is closed.
    if ((info.permissions() & ~(own | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser)) &&
        !QFile::setPermissions(path, own))
        return QString();
#endif
    return path;
}

// The caller owns the folder for as long as it keeps the returned object; destroying a QLockFile
// releases the lock.
std::unique_ptr<QLockFile> ImpDocJournal::Lock(const QString& folder) {
    auto lock = std::make_unique<QLockFile>(folder + u'/' + LockName());
    // Only a dead owner makes a lock stale, however long a window stays open.
    lock->setStaleLockTime(0);
    // A wait of 0 ms makes a folder in use return null at once instead of blocking the caller.
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

// ---- recovery -----------------------------------------------------------------------------

TImpDocRecovery::TImpDocRecovery(const QString& recFile, int recId) {
    if (recFile.isEmpty())
        return;
    const QString file = SameFile(recFile);
    const QString baseFolder = ImpDocJournal::BaseFolder();
    if (baseFolder.isEmpty())
        return;
    const QDir base(baseFolder);
    // Sorting by name gives the folders, and so the restored pages, a fixed order.
    const QStringList folders = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : folders) {
        const QString path = base.filePath(name);
        QString journalFile;
        int journalRec = 0;
        QList<TImpDocJournalPage> pages;
        // Matching comes before locking, so the folders of other cases are not locked even
        // briefly.
        if (!ImpDocJournal::Read(path, &journalFile, &journalRec, &pages) || journalRec != recId ||
            SameFile(journalFile) != file)
            continue;
        // A folder whose owner still runs is that window's business.
        std::unique_ptr<QLockFile> lock = ImpDocJournal::Lock(path);
        if (!lock)
            continue;
        TFolder folder;
        folder.Path = path;
        folder.Lock = std::move(lock);
        // Entries whose file is gone are dropped, but the folder is kept even without pages so
        // that Discard can clear it away.
        for (const TImpDocJournalPage& page : std::as_const(pages))
            if (QFileInfo(path + u'/' + page.FileName).isFile())
                folder.Pages << page;
        FFolders.push_back(std::move(folder));
    }
}

// Folders not discarded stay on disk with their journals. Only the locks are released, so a later
// run can offer the pages again.
TImpDocRecovery::~TImpDocRecovery() = default;

int TImpDocRecovery::PageCount() const {
    int count = 0;
    for (const TFolder& f : FFolders)
        count += int(f.Pages.size());
    return count;
}

QList<TImpDocJournalPage> TImpDocRecovery::Pages() const {
    QList<TImpDocJournalPage> pages;
    for (const TFolder& f : FFolders)
        pages += f.Pages;
    return pages;
}

void TImpDocRecovery::Discard() {
    for (TFolder& f : FFolders) {
        // The lock file lies inside the folder, and on Windows an open file would keep the folder
        // from being removed, so it is released first.
        f.Lock->unlock();
        f.Lock.reset();
        QDir(f.Path).removeRecursively();
    }
    FFolders.clear();
}

// Returns the number of pages restored, or -1 when the work set cannot be opened or saved. An
// EQxError passes through to Offer.
int TImpDocRecovery::Restore(const TRecItem& item, int userId) {
    if (PageCount() == 0) {
        Discard();
        return 0;
    }
    TRecItem full = item;
    // Only this copy of the record carries full rights; the caller's item keeps its own.
    full.Rights = TRecItem::kAllRights;
    TImpDocWorkSet set(full, userId);
    if (set.Open() != TImpDocWorkSet::kOpenReady)
        return -1;
    int restored = 0;
    for (const TFolder& f : FFolders) {
        for (const TImpDocJournalPage& page : f.Pages) {
            // The document by its number when it still has that name, else by name;
            // a document that was never saved is made again.
            TImpDoc* doc = set.FindDocument(page.ImpDocNum);
            // The number may belong to another document by now: if page data says 3 is "A" but
            // document 3 is "B", the search by name below decides.
            if (doc && doc->ImpDocName != page.ImpDocName)
                doc = nullptr;
            // The loop runs to the end, so among several documents of the same name the last one
            // is taken.
            if (!doc)
                for (TImpDoc* d : set.Documents())
                    if (d->ImpDocName == page.ImpDocName)
                        doc = d;
            if (!doc) {
                // Set before the number is requested and the document added, so that both happen
                // under the page's own group record, or under no filter when RecordGUID is empty.
                set.SetGroupFilter(page.RecordGUID.isEmpty() ? TImpDocGroupFilter::None
                                                             : TImpDocGroupFilter::GroupRecord,
                                   page.RecordGUID);
                doc = set.AddDocument(page.ImpDocName, set.NextDocumentNumber(), QString(), 1, page.ImpDocID);
            }
            // The page keeps the name of what it was made from; a scanned page takes
            // the "S" name of its new number.
            const QString prefix = ImpDocFiles::PrefixOf(page.FileName);
            // A name with fewer than three underscores has no prefix and is kept whole.
            QString source = ImpDocFiles::WithoutPrefix(page.FileName, prefix);
            static const QRegularExpression scanned(QStringLiteral("^S\\d+\\.jpg$"));
            // For example "R5_2_7_S7.jpg" leaves "S7.jpg", which becomes "S9.jpg" when the next
            // page number is 9; "R5_2_7_a.jpg" keeps "a.jpg".
            if (scanned.match(source).hasMatch())
                source = ImpDocFiles::ScanSourceName(set.NextPageNumber(doc));
            const QString name = set.NewPageFileName(doc, source);
            // The page is added and counted only once its file lies in the work folder.
            if (!QFile::copy(f.Path + u'/' + page.FileName, set.WorkFolder() + u'/' + name))
                continue;
            set.AddPageFile(doc, name);
            ++restored;
        }
    }
    if (!set.Save())
        return -1;
    Discard();
    return restored;
}

// Returns the pages restored, 0 when there was nothing to offer or the user declined, and -1 on
// failure. The local recovery object holds the folder locks while the question is open, so no
// other window can take the same folders meanwhile.
int TImpDocRecovery::Offer(const TRecItem& item, int userId) {
    TImpDocRecovery recovery(AppState().CurrentRecFile, item.RecID);
    const int count = recovery.PageCount();
    if (recovery.FFolders.empty())
        return 0;
    if (count == 0) {
        // Journals whose pages are gone: nothing to offer.
        recovery.Discard();
        return 0;
    }
    const TMsgResult answer = Prompter().Message(
        TMsgKind::Confirmation, QStringLiteral("发现上次未保存的要件页 %1 页，是否恢复？").arg(count),
        TMsgButtons::YesNo);
    // Any answer but Yes deletes the pages for good, so the question does not come back for them.
    if (answer != TMsgResult::Yes) {
        recovery.Discard();
        return 0;
    }
    try {
        return recovery.Restore(item, userId);
    } catch (const EQxError& e) {
        // An exception leaves Restore before its final Discard, so the journals remain for another
        // attempt.
        Prompter().Message(TMsgKind::Error, e.Message(), TMsgButtons::Ok);
        return -1;
    }
}
