/*
 * Joins a file name to the program, configuration or data folder, depending on the mode that the
 * constructor or Detect fixed. WithSlash ends each folder with a slash, so the lookups only put
 * strings together. SettingsFile is the lookup that also writes: it makes the configuration folder
 * and the user's first copy.
 */
#include "utProgramFiles.h"

#include "utLocalFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// An empty folder stays empty: a lone slash would mean the root folder, and ReadFolder skips a
// folder by its being empty.
QString WithSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}
} // namespace

TProgramFiles::TProgramFiles(const QString& programDir) : FProgramDir(WithSlash(programDir)) {}

TProgramFiles::TProgramFiles(const QString& programDir, const QString& configDir, const QString& dataDir)
    : FProgramDir(WithSlash(programDir)), FConfigDir(WithSlash(configDir)), FDataDir(WithSlash(dataDir)),
      FMode(TMode::Installed) {}

TProgramFiles TProgramFiles::Detect(const QString& programDir) {
    // Root may write anywhere: a folder that grants nobody write access (the package
    // sets an installation up so) is an installation for root as well.
    const QFileDevice::Permissions write =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // The cheap permission test comes first, so a folder without write bits is not probed at all.
    if ((QFileInfo(programDir).permissions() & write) && FolderWritable(programDir))
        return TProgramFiles(programDir);
    return TProgramFiles(QDir(programDir).absolutePath(),
                         QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString TProgramFiles::ReadFolder(const QString& name) const {
    if (Installed())
        for (const QString& own : {FConfigDir, FDataDir})
            if (!own.isEmpty() && QFileInfo::exists(own + name))
                return own;
    return FProgramDir;
}

QString TProgramFiles::ReadFile(const QString& name) const {
    return ReadFolder(name) + name;
}

QString TProgramFiles::SettingsFile(const QString& name, bool* seeded) const {
    if (seeded)
        *seeded = true;
    if (!Installed())
        return FProgramDir + name;
    const QString own = FConfigDir + name;
    QDir().mkpath(FConfigDir);
    const QString shipped = FProgramDir + name;
    // Only a failed copy counts as not seeded. When the program folder has no such file either,
    // *seeded stays true and the path returned names a file that does not exist yet.
    if (!QFileInfo::exists(own) && QFileInfo::exists(shipped) && !CopyFileAs(shipped, own) && seeded)
        *seeded = false;
    return own;
}

QString TProgramFiles::DataFile(const QString& name) const {
    return (Installed() ? FDataDir : FProgramDir) + name;
}
