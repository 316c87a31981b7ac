#pragma once

#include <QString>

// The program's entry: a single instance, the data module, the main window on
// the program folder, then the new-case command and the message loop.
// Expects the QApplication to exist. Returns the process exit code. lockFolder holds
// the single-instance lock (the temporary folder when empty). openFile: a report-data
// file to open instead of the new-case command (the desktop's open action).
int RunReportData(const QString& programDir, const QString& lockFolder = QString(),
                  const QString& openFile = QString());
