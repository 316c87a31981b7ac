// Random archive bytes through the package reader: open, plan and unpack into a
// scratch folder. Whatever the bytes, nothing may be written outside the target
// folder, and a refused or damaged archive leaves nothing behind in it.

#include "package/utPackage.h"
#include "platform/qxError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {
QStringList Contents(const QString& dir) {
    QStringList list;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        list << it.next();
    return list;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir scratch;
    const QString zipFile = scratch.filePath(QStringLiteral("in.zip"));
    const QString target = scratch.filePath(QStringLiteral("target"));
    {
        QFile f(zipFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QDir().mkpath(target);
    bool unpacked = false;
    try {
        TPackageReader reader(zipFile);
        reader.HasPackageComment();
        // A small cap keeps every run short; the checks are the same at any size.
        reader.SetMaxUnpackSize(qint64(8) << 20);
        for (TPackageEntry& entry : reader.Plan(target)) {
            if (!entry.Target.startsWith(target + QLatin1Char('/')))
                __builtin_trap();
            entry.Extract = true;
        }
        for (const QString& file : reader.Extract())
            if (!file.startsWith(target + QLatin1Char('/')))
                __builtin_trap();
        unpacked = true;
    } catch (const EQxError&) {
        // A package refused with its message is the expected answer to most inputs.
    }
    // Nothing beside the archive and the target folder; nothing in it after a refusal.
    for (const QString& path : Contents(scratch.path()))
        if (path != zipFile && path != target && !path.startsWith(target + QLatin1Char('/')))
            __builtin_trap();
    if (!unpacked && !Contents(target).isEmpty())
        __builtin_trap();
    QDir(target).removeRecursively();
    return 0;
}
