/*
 * Moves the settings between the fields and two sections of an ini file, Package and Help. Load
 * gives a field its default when the file lacks the key; Save writes the fields into a freshly
 * read copy of the file, so lines that are not settings stay as they are. A caller that works with
 * the expanded image path compacts it again before Save, or the file gets the full folder in place
 * of ".".
 */
#include "utIniOptions.h"

#include "utIniFile.h"

#include <QDir>

void TIniOptions::Load(const QString& iniFile) {
    if (iniFile.isEmpty())
        return;
    const TIniFile ini(iniFile);
    AutoOpen = ini.ReadInteger(QStringLiteral("Package"), QStringLiteral("AutoOpen"), 0);
    AutoDel = ini.ReadInteger(QStringLiteral("Package"), QStringLiteral("AutoDel"), 0);
    AutoName = ini.ReadInteger(QStringLiteral("Package"), QStringLiteral("AutoName"), 0);
    ImagePath = ini.ReadString(QStringLiteral("Help"), QStringLiteral("ImagePath"), QStringLiteral("."));
    ImageName =
        ini.ReadString(QStringLiteral("Help"), QStringLiteral("ImageName"), QStringLiteral("help.jpg"));
    ImageDisp = ini.ReadInteger(QStringLiteral("Help"), QStringLiteral("ImageDisp"), 1);
    MaxUnpackMB = ini.ReadInteger(QStringLiteral("Package"), QStringLiteral("MaxUnpackMB"), 4096);
}

bool TIniOptions::Save(const QString& iniFile, QString* error) const {
    if (iniFile.isEmpty())
        return true;
    // Reads the file as it stands now, because Changed is judged against this content. MaxUnpackMB
    // is not among the writes, so its line is kept.
    TIniFile ini(iniFile);
    ini.WriteInteger(QStringLiteral("Package"), QStringLiteral("AutoOpen"), AutoOpen);
    ini.WriteInteger(QStringLiteral("Package"), QStringLiteral("AutoDel"), AutoDel);
    ini.WriteInteger(QStringLiteral("Package"), QStringLiteral("AutoName"), AutoName);
    ini.WriteString(QStringLiteral("Help"), QStringLiteral("ImagePath"), ImagePath);
    ini.WriteString(QStringLiteral("Help"), QStringLiteral("ImageName"), ImageName);
    ini.WriteInteger(QStringLiteral("Help"), QStringLiteral("ImageDisp"), ImageDisp);
    if (!ini.Changed())
        return true;
    if (ini.UpdateFile())
        return true;
    if (error)
        *error = ini.ErrorString();
    return false;
}

void TIniOptions::ExpandImagePath(const QString& programDir) {
    if (ImagePath == QLatin1String("."))
        ImagePath = programDir;
}

void TIniOptions::CompactImagePath(const QString& programDir) {
    // cleanPath makes "/opt/qx/" and "/opt/qx" equal. Without the empty test, an empty ImagePath
    // and an empty programDir would match and turn into ".".
    if (QDir::cleanPath(ImagePath) == QDir::cleanPath(programDir) && !programDir.isEmpty())
        ImagePath = QStringLiteral(".");
}

QString TIniOptions::HelpImageFile() const {
    if (ImagePath.isEmpty() && ImageName.isEmpty())
        return QString();
    // No slash may be put before the name here: "/help.jpg" would point at the root folder.
    if (ImagePath.isEmpty())
        return ImageName;
    QString path = ImagePath;
    // "C:\Pics" and "help.jpg" give "C:/Pics/help.jpg".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + ImageName;
}
