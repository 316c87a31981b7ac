#pragma once

#include <QString>

// The user's settings kept in ReportData.Ini: packing behaviour and the help picture.
class TIniOptions {
public:
    int AutoOpen = 0;                        // > 0: open the report-data file after unpacking
    int AutoDel = 0;                         // > 0: delete the report-data file and its folder after packing
    int AutoName = 0;                        // > 0: a package takes the report-data file's name
    QString ImagePath = QStringLiteral("."); // folder of the help picture; "." = program folder
    QString ImageName = QStringLiteral("help.jpg");
    int ImageDisp = 1; // 1: show the help picture in the main window
    // The most a data package may unpack to, in MB. Read only: an administrator's
    // limit for packages from outside, never written back by the program.
    int MaxUnpackMB = 4096;

    // Both do nothing when no file is given. Save writes the file only when a value
    // differs from what it holds; false (with the reason in error) when it cannot be
    // written.
    void Load(const QString& iniFile);
    bool Save(const QString& iniFile, QString* error = nullptr) const;

    // "." in the settings stands for the program folder; these convert between
    // the stored and the working form.
    void ExpandImagePath(const QString& programDir);
    void CompactImagePath(const QString& programDir);
    // Folder + file name of the help picture.
    QString HelpImageFile() const;
};
