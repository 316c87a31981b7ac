#pragma once

#include <QString>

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
// Copies a file to target, creating its folder and replacing an existing file. The
// copy is written under a temporary name beside the target and renamed at the end, so
// the target is either the old file or the complete new one; the copy is made
// writable (a read-only source must not give a copy that cannot be edited or deleted).
bool CopyFileAs(const QString& source, const QString& target);
// Copies sourceDir/fileName to targetDir/fileName as CopyFileAs does. The copy is written under a temporary
// name and renamed at the end, so a failed copy leaves the old target file as it was.
bool CopyIntoFolder(const QString& sourceDir, const QString& targetDir, const QString& fileName);
// Deletes dir/fileName when it exists; true when it was deleted.
bool DeleteFileIn(const QString& dir, const QString& fileName);

// "folder\file" as stored to "folder/file", and back.
QString StoredToLocal(const QString& stored);
QString LocalToStored(const QString& local);
