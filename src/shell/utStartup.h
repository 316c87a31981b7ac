#pragma once

#include <QString>

// The program's entry: a single instance, the data module, the main window on
// the program folder, then the new-case command and the message loop.
// Expects the QApplication to exist. Returns the process exit code.
int RunReportData(const QString& programDir);
