#include "utMru.h"

#include "platform/utRegistry.h"

#include <QFileInfo>

const QString kRecentFileKey = QStringLiteral("Software\\Norvalis\\QX700\\ReportData\\RecentFile");

namespace {
QString MruName(int n) {
    return QStringLiteral("MRU%1").arg(n);
}
} // namespace

QStringList LoadMru() {
    QStringList list;
    TRegistry registry;
    if (!registry.KeyExists(kRecentFileKey)) {
        for (int n = 1; n <= 9; ++n)
            registry.WriteString(kRecentFileKey, MruName(n), QString());
        return list;
    }
    for (int n = 1; n <= 9; ++n) {
        const QString path = registry.ReadString(kRecentFileKey, MruName(n));
        if (!path.isEmpty() && QFileInfo::exists(path))
            list << path;
    }
    return list;
}

void PushMru(const QString& path) {
    TRegistry registry;
    if (registry.ReadString(kRecentFileKey, MruName(1)) == path)
        return;
    int moves = 8;
    for (int k = 2; k <= 9; ++k) {
        if (registry.ReadString(kRecentFileKey, MruName(k)) == path) {
            moves = k - 1;
            break;
        }
    }
    for (int n = moves; n >= 1; --n) {
        const QString value = registry.ReadString(kRecentFileKey, MruName(n));
        if (!value.isEmpty())
            registry.WriteString(kRecentFileKey, MruName(n + 1), value);
    }
    registry.WriteString(kRecentFileKey, MruName(1), path);
}
