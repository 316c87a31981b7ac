#pragma once

#include <QString>
#include <functional>

// What the case window needs from the report-data file handling of the main
// program: giving a new file its final name on the first save, and deleting a new
// file that was never saved. The program registers both at start.
struct TCaseFileHooks {
    // name: the file name without directory (updated); isNew is cleared on success.
    // Returns the chosen path, or kUnsavedMark when the user cancelled.
    std::function<QString(QString& name, bool& isNew)> SaveNewRecFile;
    std::function<void(const QString& name, bool isNew)> DiscardNewRecFile;
};

TCaseFileHooks& CaseFileHooks();

// What SaveNewRecFile answers when the user cancelled the save dialog.
inline const QString kUnsavedMark = QStringLiteral("#S#X#B#.#W#L#");
