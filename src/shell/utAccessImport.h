#pragma once

#include <QString>

// Case files of the earlier Access-based program are imported into the program's own
// format on the way in: asked first, written beside the original under a new name
// (the original and its document folder stay as they are), with a copy of the
// document folder under the new file's name. The reading runs in a child process
// (dbutil/utMdbImportRunner.h) with the wait window showing its progress.

// The name the import of an Access file gets: "<name>_导入.mdb" beside it, numbered
// when that file or its document folder exists already.
QString ImportedCaseFileName(const QString& accessFile);

// Asks "将Access格式的电子报件文件导入为新格式？" and imports on Yes. Returns the new
// file, or an empty string when the clerk declined or the import failed (the reason
// was shown; nothing was left behind).
QString ImportAccessCaseFile(const QString& accessFile);
