#pragma once

// CopyFileAs and FolderWritable live one layer down, where the program's own files
// are resolved as well.
#include "platform/utLocalFiles.h"

#include <QList>
#include <QString>
#include <QStringList>

// Folder and file helpers of the data layer. Paths in memory use '/'; locations
// stored in the databases keep the backslash form (folder\file).

// Moves a folder. A plain rename when possible; across file systems the folder is
// copied to a temporary sibling of the target, renamed into place and only then is
// the source deleted, so a failure half way leaves the source complete. When the
// target folder exists already its files are replaced by the source's (the caller
// asked whether to overwrite). True when the target holds everything.
bool MoveFolder(const QString& source, const QString& target);
// The fallback of MoveFolder when a rename is not possible: copy, then delete the
// source. Used directly where a rename must not be tried.
bool CopyThenDeleteFolder(const QString& source, const QString& target);
// Copies a folder that does not exist at target yet: the copy is made under a
// temporary sibling and renamed into place, so target is either missing or complete.
// The source is left as it is.
bool CopyFolder(const QString& source, const QString& target);
// Deletes a folder and everything in it (no recycle bin). False when it did not
// exist or could not be deleted completely.
bool DeleteFolder(const QString& path);
// Copies sourceDir/fileName to targetDir/fileName as CopyFileAs does. The copy is written under a temporary
// name and renamed at the end, so a failed copy leaves the old target file as it was.
bool CopyIntoFolder(const QString& sourceDir, const QString& targetDir, const QString& fileName);
// Deletes dir/fileName when it exists; true when it was deleted.
bool DeleteFileIn(const QString& dir, const QString& fileName);
// A file name made of a text shown to the clerk (a caption, a sheet's name): every
// character no file system takes (\ / : * ? " < > | and control characters) becomes "_",
// blanks at either end go, and at most maxLength characters stay (no limit when
// negative); fallback when nothing is left.
QString FileNameFromText(const QString& text, const QString& fallback, int maxLength = -1);

// "folder\file" as stored to "folder/file", and back.
QString StoredToLocal(const QString& stored);
QString LocalToStored(const QString& local);

// Replaces a set of files as one unit with a database write. Stage copies each new
// content beside its target under a temporary name (slow work, before any
// transaction); Install, run just before the commit, renames every staged file over
// its target, keeping the content it replaces under a backup name; Rollback (a
// failure before or at the commit) puts every replaced content back and removes the
// staged copies; Finish (after the commit) drops the backups. A target name never
// disappears on the way: a rename over it swaps the content at once, so a process
// killed at any moment leaves each target complete, old or new. An object that goes
// away without Finish rolls back.
class TFileReplacement {
public:
    TFileReplacement() = default;
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // Copies source beside target; link asks for a hard link where the file system
    // allows one (the caller drops the source afterwards and never writes it in place).
    // The staged copy's path (the caller may still change it before Install), empty
    // when the copy could not be made.
    QString Stage(const QString& source, const QString& target, bool link = false);
    // Puts every staged file in place, in staging order; on a failure undoes what it
    // did and throws EQxError naming the file.
    void Install();
    void Rollback();
    void Finish();
    bool IsEmpty() const { return FItems.isEmpty(); }
    // The targets staged so far.
    QStringList Targets() const;

private:
    struct TItem {
        QString Target;
        QString Staged;
        QString Backup; // the replaced content while installed; empty when target was new
        bool Installed = false;
    };
    QList<TItem> FItems;
};
