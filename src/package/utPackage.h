#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Data packages: a zip archive holding a report-data file at its root and its
// document folder under the folder's name, marked by a fixed archive comment. The
// package is what a filing unit hands over and what the upload sends, so packages
// also arrive from outside: reading one treats every entry as hostile.

// The archive comment that marks a data package, compared byte for byte.
inline constexpr char kPackageComment[] = "ZelkoReportData";
inline constexpr int kPackageCommentLength = 15;
// The default cap on what one package may unpack to.
inline constexpr qint64 kDefaultMaxUnpackSize = qint64(4) << 30;

// Called as work goes on with the bytes of file data handled so far and the total;
// it may be called from the thread the work runs in.
using TPackageProgress = std::function<void(qint64 done, qint64 total)>;

// The files a package of the report-data file is made of, in the order they are
// stored: the file itself, then its document folder's files (all levels).
struct TPackageSource {
    QString Path; // file on disk
    QString Name; // stored name, '/' between folders
    qint64 Size = 0;
};
QList<TPackageSource> PackageSources(const QString& recFile);

// Packs the report-data file and its document folder into zipFile (deflate, or
// stored for page formats that are compressed already) with the package comment.
// The archive is written under a temporary name beside zipFile and renamed over it
// at the end, so zipFile is never half written: after a failure it is as before.
// Throws EQxError with a text for the user.
void PackPackage(const QString& recFile, const QString& zipFile, const TPackageProgress& progress = {});
// Packs the files as listed (PackageSources), the same way. A file that cannot be
// read to its end, or whose length is no longer the listed one (another program
// changed it meanwhile), fails the whole package: no entry is ever stored short.
void PackSources(const QList<TPackageSource>& sources, const QString& zipFile,
                 const TPackageProgress& progress = {});

// True when the file is a zip archive whose comment is exactly the package comment.
// A file that cannot be read as a zip archive is no package.
bool IsDataPackage(const QString& zipFile);

// The stored name as a relative path with '/' separators, or an empty text when the
// name must not be written anywhere: absolute, with a drive or a ':' stream, with a
// ".." part (in either separator form), with control characters. "." and empty
// parts are dropped; a name that ends in a separator keeps one '/' at its end.
QString SafeEntryPath(const QString& name);

// One entry of a package laid out under a target folder.
struct TPackageEntry {
    int Index = -1; // entry number in the archive
    QString Name;   // relative path, '/' between folders
    QString Target; // where it goes
    qint64 Size = 0;
    bool IsDir = false;
    // The target exists already: on disk, or from an earlier entry of the same name.
    bool Exists = false;
    // Cleared by the caller to leave the entry out (the clerk declined to overwrite).
    bool Extract = true;
};

// Reads a package. Opening checks the archive's structure; Plan checks every entry
// before anything is written and refuses the whole package on the first entry that
// could write outside the target folder, is a link, is encrypted, or declares a size
// or a compression ratio no genuine package has. Extract writes every chosen file
// under a temporary name first and puts them in place only when all are complete,
// so a damaged package leaves nothing of the run behind.
class TPackageReader {
public:
    // Throws EQxError when the file cannot be opened as a zip archive.
    explicit TPackageReader(const QString& zipFile);
    ~TPackageReader();
    TPackageReader(const TPackageReader&) = delete;
    TPackageReader& operator=(const TPackageReader&) = delete;

    bool HasPackageComment() const;
    int EntryCount() const;

    // The largest total of unpacked bytes accepted (kDefaultMaxUnpackSize unless set).
    void SetMaxUnpackSize(qint64 bytes) { FMaxSize = bytes; }

    // Lays the entries out under targetDir; throws EQxError naming the refused entry.
    QList<TPackageEntry>& Plan(const QString& targetDir);
    QList<TPackageEntry>& Entries() { return FEntries; }

    // Writes the planned entries whose Extract is set; returns the files written, in
    // entry order. Throws EQxError; nothing of this run is left behind then.
    QStringList Extract(const TPackageProgress& progress = {});

private:
    struct TState;
    std::unique_ptr<TState> F;
    QList<TPackageEntry> FEntries;
    qint64 FMaxSize = kDefaultMaxUnpackSize;
};

// Unpacks zipFile into targetDir in one call: overwrite is asked for each entry
// whose target exists (false leaves that entry out). Returns the files written.
QStringList UnpackPackage(const QString& zipFile, const QString& targetDir,
                          const std::function<bool(const TPackageEntry&)>& overwrite,
                          const TPackageProgress& progress = {},
                          qint64 maxUnpackSize = kDefaultMaxUnpackSize);
