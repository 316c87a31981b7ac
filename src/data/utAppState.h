#pragma once

#include "platform/utProgramFiles.h"

#include <QString>

// Process-wide state of the running program. The main window sets it up at start
// and clears it on the way out; the other parts read and write the fields named
// for them.
struct TAppState {
    QString ProgramDir; // folder of the program (configuration, ini files), with trailing '/'
    // How the main window resolved the program's files at start-up (see Files()).
    TProgramFiles Paths;
    bool ConfigDbPresent = false;
    QString CurrentRecFile;  // report-data file of the open case window; empty when none
    QString CurrentBizAlias; // business name or alias of the open case
    int SessionUserID = 1;
    QString SessionUserName = QStringLiteral("系统录入员");

    // The resolver of the program's files: the start-up one while it belongs to
    // ProgramDir, else ProgramDir as a portable program folder (code and tests that
    // only name a folder).
    TProgramFiles Files() const;
};

TAppState& AppState();

// The document folder of a report-data file: beside the file, named by the file
// name without its last four characters ("案卷.mdb" -> "案卷").
QString DocFolderOf(const QString& recFile);
