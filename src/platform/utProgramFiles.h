#pragma once

#include <QString>

// Where the program finds its files. The program folder holds what ships: the
// executable, the configuration database, the ini files' first contents, plug-ins,
// receipt templates, the help picture and the field-selection files.
//
// Portable: the program folder can be written (a copied folder, the build's own), and
// every file is read and written there, beside the executable.
// Installed: the program folder belongs to the system and cannot be written. The files
// the program writes live in the user's configuration folder, each seeded from the
// program folder's copy the first time it is asked for; the files it only reads come
// from the program folder unless the user's configuration or data folder has its own
// copy; the configuration database is a per-user copy in the data folder.
//
// A folder alone converts to a portable resolver, so code that is handed a folder (tests,
// tools) works as it always did.
class TProgramFiles {
public:
    enum class TMode { Portable, Installed };

    TProgramFiles() = default;
    // Portable on programDir.
    TProgramFiles(const QString& programDir); // NOLINT(google-explicit-constructor)
    // Installed on programDir with the user's folders given.
    TProgramFiles(const QString& programDir, const QString& configDir, const QString& dataDir);
    // The start-up decision: portable when a file can be made in programDir and its
    // permissions grant someone write access, installed otherwise, with the user's folders of QStandardPaths
    // (the application's configuration and data locations).
    static TProgramFiles Detect(const QString& programDir);

    TMode Mode() const { return FMode; }
    bool Installed() const { return FMode == TMode::Installed; }
    // The folders, each with a trailing '/' (empty when not set). The user's folders
    // are empty in portable mode.
    QString ProgramDir() const { return FProgramDir; }
    QString ConfigDir() const { return FConfigDir; }
    QString DataDir() const { return FDataDir; }

    // A file the program only reads: the user's own copy (configuration folder, then
    // data folder) when there is one, else the program folder's.
    QString ReadFile(const QString& name) const;
    // The folder ReadFile finds name in, with a trailing '/'.
    QString ReadFolder(const QString& name) const;
    // A file the program reads and writes (the ini files): in installed mode the user's
    // copy in the configuration folder, made from the program folder's copy when the
    // user has none yet (false in *seeded when that copy could not be made: the file
    // then starts empty).
    QString SettingsFile(const QString& name, bool* seeded = nullptr) const;
    // Where a file of the user's data lies (the per-user configuration database): the
    // data folder in installed mode, the program folder in portable mode. Nothing is
    // copied here.
    QString DataFile(const QString& name) const;
    // The configuration database as shipped in the program folder.
    QString ShippedFile(const QString& name) const { return FProgramDir + name; }

private:
    QString FProgramDir;
    QString FConfigDir;
    QString FDataDir;
    TMode FMode = TMode::Portable;
};
