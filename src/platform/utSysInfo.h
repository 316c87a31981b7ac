#pragma once

#include <QString>

// Facts about the machine shown in the About box.
namespace SysInfo {

// Installed physical memory in kilobytes; 0 when the system does not tell.
qint64 PhysicalMemoryKB();
// "#,### KB": thousands separated by commas.
QString FormatMemoryKB(qint64 kilobytes);

struct TOsVersion {
    QString Name; // "Windows NT", "Linux", …
    int Major = 0;
    int Minor = 0;
    int Build = 0;
    QString Extra;     // the service-pack text on Windows, the distribution's name elsewhere
    bool Known = true; // false: an unknown platform
};
TOsVersion OsVersion();
// "%s %d.%d", "%s %d.%d(Build %d:%s)" or "%s %d.%d(Build %d)".
QString OsVersionText(const TOsVersion& version);

} // namespace SysInfo
