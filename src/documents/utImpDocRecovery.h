#pragma once

#include "data/utRecData.h"

#include <QList>
#include <QString>
#include <memory>

class QLockFile;

// Pages that were scanned, added or edited but not saved live only in a work set's
// working folder. Each work set keeps a small journal there naming those pages and
// holds a lock file while its process lives; a clean close removes the folder. When
// the program died, the next documents window of the case finds the folders whose
// owner is gone and offers their pages back.

// One unsaved page as the journal names it.
struct TImpDocJournalPage {
    int ImpDocNum = 0;
    int ImpDocID = 0;
    QString ImpDocName;
    QString RecordGUID;
    QString FileName; // the working copy's name in the folder
};

namespace ImpDocJournal {

// The folder the working folders live in: one per user, below the temporary folder,
// made by this user and closed to everyone else, so that no other account can plant
// a folder, a journal or a page there or read a case's pages. Empty when no such
// folder can be had (then a work set keeps its pages in a temporary folder of its
// own, which nothing recovers).
QString BaseFolder();

// File names inside a working folder.
QString JournalName();
QString LockName();
// Writes the journal of a working folder (replacing it in one step); no pages removes
// it. False when it could not be written.
bool Write(const QString& folder, const QString& recFile, int recId, const QList<TImpDocJournalPage>& pages);
// The case a journal belongs to and its pages; false when there is no readable one.
bool Read(const QString& folder, QString* recFile, int* recId, QList<TImpDocJournalPage>* pages);
// The lock that tells a working folder's owner is alive. Nullptr when it cannot be
// taken.
std::unique_ptr<QLockFile> Lock(const QString& folder);

} // namespace ImpDocJournal

// The unsaved pages of one case left behind by processes that ended without saving.
// The folders found are locked while the object lives, so no other window takes them.
class TImpDocRecovery {
public:
    // Looks in the working folders below BaseFolder().
    TImpDocRecovery(const QString& recFile, int recId);
    ~TImpDocRecovery();
    TImpDocRecovery(const TImpDocRecovery&) = delete;
    TImpDocRecovery& operator=(const TImpDocRecovery&) = delete;

    // The pages whose working copies are still there, in journal order.
    int PageCount() const;
    QList<TImpDocJournalPage> Pages() const;
    // Adds the pages as new pages of their documents (a document missing from the
    // case is made again with its name and type) and saves them; the folders go.
    // The pages restored; -1 when they could not be saved (the folders stay for the
    // next time, and the clerk was told why).
    int Restore(const TRecItem& item, int userId);
    // Deletes the folders and their pages.
    void Discard();

    // "发现上次未保存的要件页 N 页，是否恢复？" for the case of the current report-data
    // file: Yes restores, No discards. The pages restored.
    static int Offer(const TRecItem& item, int userId);

private:
    struct TFolder {
        QString Path;
        std::unique_ptr<QLockFile> Lock;
        QList<TImpDocJournalPage> Pages;
    };
    std::vector<TFolder> FFolders;
};
