#pragma once

#include <QString>
#include <QStringList>

// Registry values of the program, kept under the same key paths on every platform:
// the real registry on Windows, settings files in the user's (or the system's)
// configuration folder elsewhere. Key paths are written the registry way,
// "Software\Norvalis\QX700\ReportData\RecentFile".
class TRegistry {
public:
    enum TScope { CurrentUser, LocalMachine };

    explicit TRegistry(TScope scope = CurrentUser);

    bool KeyExists(const QString& keyPath) const;
    bool ValueExists(const QString& keyPath, const QString& name) const;
    QString ReadString(const QString& keyPath, const QString& name,
                       const QString& defaultValue = QString()) const;
    int ReadInteger(const QString& keyPath, const QString& name, int defaultValue) const;
    bool ReadBool(const QString& keyPath, const QString& name, bool defaultValue) const;
    void WriteString(const QString& keyPath, const QString& name, const QString& value);
    void WriteInteger(const QString& keyPath, const QString& name, int value);
    void WriteBool(const QString& keyPath, const QString& name, bool value);
    void DeleteValue(const QString& keyPath, const QString& name);

    // Sends every scope to settings files below the folder instead (tests); an empty
    // folder restores the real locations.
    static void SetRootForTests(const QString& folder);
    static QString RootForTests();

private:
    TScope FScope;
};
