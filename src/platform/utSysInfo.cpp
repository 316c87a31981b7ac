/*
 * Asks the operating system for the installed memory and the kernel version, and turns both into
 * display text. The Windows, macOS and Unix branches are picked at compile time, and a memory
 * query that fails gives 0 instead of an error. OsVersion fills a TOsVersion that OsVersionText
 * then formats; the functions share no state, so their order does not matter.
 */
#include "utSysInfo.h"

#include <QRegularExpression>
#include <QSysInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_MACOS)
#include <sys/sysctl.h>
#include <sys/types.h>
#else
#include <unistd.h>
#endif

namespace SysInfo {

qint64 PhysicalMemoryKB() {
#if defined(Q_OS_WIN)
    MEMORYSTATUSEX status;
    // GlobalMemoryStatusEx fails unless dwLength holds the structure's size beforehand.
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status))
        return qint64(status.ullTotalPhys / 1024);
    return 0;
#elif defined(Q_OS_MACOS)
    int64_t bytes = 0;
    size_t size = sizeof(bytes);
    if (sysctlbyname("hw.memsize", &bytes, &size, nullptr, 0) == 0)
        return bytes / 1024;
    return 0;
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Both factors are widened to 64 bits first: 4194304 pages of 4096 bytes are 17179869184
    // bytes, too much for a 32-bit long, and give 16777216 KB.
    return qint64(pages) * qint64(pageSize) / 1024;
#endif
}

QString FormatMemoryKB(qint64 kilobytes) {
    QString digits = QString::number(kilobytes);
    QString grouped;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    // A comma goes in wherever a multiple of three digits is left: for 16384000 that is before
    // index 2 (6 left) and index 5 (3 left), giving 16,384,000.
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits.at(i);
    }
    // "#,###" writes nothing at all for zero.
    if (kilobytes == 0)
        grouped.clear();
    return (negative ? QStringLiteral("-") : QString()) + grouped + QStringLiteral(" KB");
}

TOsVersion OsVersion() {
    TOsVersion v;
    const QString kernel = QSysInfo::kernelVersion();
    // Only the leading number is required: "5.15.0-91-generic" gives 5, 15 and 0, and a missing
    // part captures empty text, which toInt turns into 0.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?")).match(kernel);
    if (m.hasMatch()) {
        v.Major = m.captured(1).toInt();
        v.Minor = m.captured(2).toInt();
        v.Build = m.captured(3).toInt() & 0xFFFF;
    }
    const QString type = QSysInfo::kernelType();
    if (type == QLatin1String("winnt")) {
        v.Name = QStringLiteral("Windows NT");
    } else if (type == QLatin1String("linux")) {
        v.Name = QStringLiteral("Linux");
    } else if (type == QLatin1String("darwin")) {
        v.Name = QStringLiteral("Darwin");
    } else if (!type.isEmpty()) {
        v.Name = type.left(1).toUpper() + type.mid(1);
    } else {
        v.Name = QStringLiteral("Unknown");
        v.Known = false;
    }
    v.Extra = QSysInfo::prettyProductName();
    if (v.Extra == QLatin1String("Unknown"))
        v.Extra.clear();
    return v;
}

QString OsVersionText(const TOsVersion& v) {
    if (!v.Known)
        return QStringLiteral("%1 %2.%3").arg(v.Name).arg(v.Major).arg(v.Minor);
    if (!v.Extra.isEmpty())
        return QStringLiteral("%1 %2.%3(Build %4:%5)")
            .arg(v.Name)
            .arg(v.Major)
            .arg(v.Minor)
            .arg(v.Build)
            .arg(v.Extra);
    return QStringLiteral("%1 %2.%3(Build %4)").arg(v.Name).arg(v.Major).arg(v.Minor).arg(v.Build);
}

} // namespace SysInfo
