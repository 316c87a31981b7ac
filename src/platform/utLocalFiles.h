#pragma once

#include <QString>

// The two file operations the lowest layer needs as well as the data layer: a copy
// that replaces its target in one step, and the probe whether a folder takes new files.

// Copies a file to target, creating its folder and replacing an existing file. The
// copy is written under a temporary name beside the target and renamed at the end, so
// the target is either the old file or the complete new one; the copy is made
// writable (a read-only source must not give a copy that cannot be edited or deleted).
bool CopyFileAs(const QString& source, const QString& target);
// Whether a file can be made in the folder (probed with a temporary file, so that
// attributes and mounts count as well as permissions).
bool FolderWritable(const QString& folder);
