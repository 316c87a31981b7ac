#pragma once

#include "platform/qxServices.h"

#include <QString>
#include <optional>

// What the case window needs from the report-data file handling of the main
// program: giving a new file its final name on the first save, deleting a new file
// that was never saved, saving a case under a new name. The shell installs it at
// start-up (TService<ICaseFiles>).
class ICaseFiles {
public:
    virtual ~ICaseFiles() = default;
    // name: the file name without directory (updated); isNew is cleared on success.
    // Returns the chosen path (empty when the file was not new), or nothing when the
    // clerk cancelled or the file could not be moved (the clerk was told).
    virtual std::optional<QString> SaveNewRecFile(QString& name, bool& isNew) = 0;
    virtual void DiscardNewRecFile(const QString& name, bool isNew) = 0;
    // "另存为" of a case that has its file: copies the file as last saved and its
    // document folder under a name the clerk chooses and continues on the copy.
    // Returns the new path, or nothing when cancelled or failed (the clerk was told).
    virtual std::optional<QString> SaveRecFileAs(const QString& currentFile) = 0;
};
