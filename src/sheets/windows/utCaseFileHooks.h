#pragma once

#include <QString>
#include <functional>

// What the case window needs from the report-data file handling of the main
// program: giving a new file its final name on the first save, deleting a new file
// that was never saved, saving a case under a new name. The program registers them
// at start.
struct TCaseFileHooks {
    // name: the file name without directory (updated); isNew is cleared on success.
    // Returns the chosen path, or kUnsavedMark when the user cancelled.
    std::function<QString(QString& name, bool& isNew)> SaveNewRecFile;
    std::function<void(const QString& name, bool isNew)> DiscardNewRecFile;
    // "另存为" of a case that has its file: copies the file as last saved and its
    // document folder under a name the clerk chooses and continues on the copy.
    // Returns the new path, or kUnsavedMark when cancelled or failed (the clerk was told).
    std::function<QString(const QString& currentFile)> SaveRecFileAs;
};

TCaseFileHooks& CaseFileHooks();

// What SaveNewRecFile answers when the user cancelled the save dialog.
inline const QString kUnsavedMark = QStringLiteral("#S#X#B#.#W#L#");
