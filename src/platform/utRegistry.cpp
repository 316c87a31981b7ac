/*
 * Reads and writes named values under registry-like key paths through QSettings. Each method has
 * Open turn the path into a settings store and a group, has Key join the group and the name, and
 * drops the store when it returns. Objects therefore hold nothing but their scope; the state they
 * share is the test root, which sends all access to ini files under one folder while it is set.
 */
#include "utRegistry.h"

#include <QDir>
#include <QSettings>
#include <memory>

namespace {
// Shared by all TRegistry objects; empty means the platform's own store. As each call opens its
// store anew, a change takes effect with the next call.
QString GTestRoot;

// Settings already stands for the organisation and application, so Group holds just the rest of
// the path. It is a pointer because a QSettings object cannot be copied or moved.
struct TLocation {
    std::unique_ptr<QSettings> Settings;
    QString Group;
};

// "Software\Org\App\Rest\Of\Key" → settings of (Org, App) and the group "Rest/Of/Key".
TLocation Open(TRegistry::TScope scope, const QString& keyPath) {
    // Both kinds of slash separate parts, and doubled, leading or trailing ones are dropped.
    QStringList parts = QString(keyPath)
                            .replace(QLatin1Char('/'), QLatin1Char('\\'))
                            .split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    // Missing parts get defaults: "Software\Org" keeps Org and takes the default application, and
    // an empty path takes both defaults.
    const QString org = parts.isEmpty() ? QStringLiteral("Norvalis") : parts.takeFirst();
    const QString app = parts.isEmpty() ? QStringLiteral("QX700") : parts.takeFirst();
    TLocation location;
    location.Group = parts.join(QLatin1Char('/'));
    // Tested before the platform branches, so a test never reaches the real store. With the root
    // "/tmp/t", the user's "Software\Org\App\Rest" lies in "/tmp/t/HKCU/Org/App.ini" under the
    // group "Rest".
    if (!GTestRoot.isEmpty()) {
        const QString hive =
            scope == TRegistry::CurrentUser ? QStringLiteral("HKCU") : QStringLiteral("HKLM");
        location.Settings = std::make_unique<QSettings>(
            QDir(GTestRoot).filePath(hive + QLatin1Char('/') + org + QLatin1Char('/') + app +
                                     QStringLiteral(".ini")),
            QSettings::IniFormat);
        return location;
    }
#ifdef Q_OS_WIN
    const QString hive = scope == TRegistry::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER")
                                                         : QStringLiteral("HKEY_LOCAL_MACHINE");
    location.Settings = std::make_unique<QSettings>(
        hive + QStringLiteral("\\Software\\") + org + QLatin1Char('\\') + app, QSettings::NativeFormat);
#else
    // Opened by scope and names, so the fallbacks of QSettings apply: a value the user's file
    // lacks may come from a system-wide one.
    location.Settings = std::make_unique<QSettings>(
        QSettings::IniFormat, scope == TRegistry::CurrentUser ? QSettings::UserScope : QSettings::SystemScope,
        org, app);
#endif
    return location;
}

QString Key(const TLocation& location, const QString& name) {
    return location.Group.isEmpty() ? name : location.Group + QLatin1Char('/') + name;
}
} // namespace

TRegistry::TRegistry(TScope scope) : FScope(scope) {}

void TRegistry::SetRootForTests(const QString& folder) {
    GTestRoot = folder;
}

QString TRegistry::RootForTests() {
    return GTestRoot;
}

// A key counts as existing when it holds at least one value or subkey; an empty one cannot be told
// from a missing one.
bool TRegistry::KeyExists(const QString& keyPath) const {
    TLocation location = Open(FScope, keyPath);
    if (location.Group.isEmpty())
        return !location.Settings->allKeys().isEmpty();
    // No endGroup is needed, as the settings object ends with this call.
    location.Settings->beginGroup(location.Group);
    return !location.Settings->childKeys().isEmpty() || !location.Settings->childGroups().isEmpty();
}

bool TRegistry::ValueExists(const QString& keyPath, const QString& name) const {
    TLocation location = Open(FScope, keyPath);
    return location.Settings->contains(Key(location, name));
}

QString TRegistry::ReadString(const QString& keyPath, const QString& name,
                              const QString& defaultValue) const {
    TLocation location = Open(FScope, keyPath);
    return location.Settings->value(Key(location, name), defaultValue).toString();
}

int TRegistry::ReadInteger(const QString& keyPath, const QString& name, int defaultValue) const {
    TLocation location = Open(FScope, keyPath);
    bool ok = false;
    // A missing value fails the conversion just as unreadable text does, so both give the default:
    // "42" gives 42 and "12a" the default.
    const int value = location.Settings->value(Key(location, name)).toInt(&ok);
    return ok ? value : defaultValue;
}

bool TRegistry::ReadBool(const QString& keyPath, const QString& name, bool defaultValue) const {
    TLocation location = Open(FScope, keyPath);
    const QVariant value = location.Settings->value(Key(location, name));
    // Only a missing value gives the default. A stored blank text is false, like "0" and "false"
    // in any letter case; other text is true, "2" and "no" included.
    if (!value.isValid())
        return defaultValue;
    const QString text = value.toString().trimmed().toLower();
    return !(text == QLatin1String("0") || text == QLatin1String("false") || text.isEmpty());
}

void TRegistry::WriteString(const QString& keyPath, const QString& name, const QString& value) {
    TLocation location = Open(FScope, keyPath);
    location.Settings->setValue(Key(location, name), value);
    // Writes the change out before the store is dropped, so the next call, which opens its own,
    // finds it.
    location.Settings->sync();
}

void TRegistry::WriteInteger(const QString& keyPath, const QString& name, int value) {
    TLocation location = Open(FScope, keyPath);
    location.Settings->setValue(Key(location, name), value);
    location.Settings->sync();
}

void TRegistry::WriteBool(const QString& keyPath, const QString& name, bool value) {
    // Stored as 1 or 0, which ReadBool and ReadInteger both understand.
    WriteInteger(keyPath, name, value ? 1 : 0);
}

void TRegistry::DeleteValue(const QString& keyPath, const QString& name) {
    TLocation location = Open(FScope, keyPath);
    // QSettings removes what lies below the name too, so a subkey of the same name goes with the
    // value.
    location.Settings->remove(Key(location, name));
    location.Settings->sync();
}
