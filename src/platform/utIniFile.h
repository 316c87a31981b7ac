#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Ini file reader and writer. Sections and keys keep their file order, names are
// matched without regard to letter case, and files written in GBK (the older tools)
// or UTF-8 are both read. A file is written back in the encoding it was read in;
// a new file is written in GB18030 (GBK-compatible).
class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const; // key names in file order
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);
    void Clear();

    // Whether a write, delete or erase changed the content since the file was read
    // (a value written as it already stood is no change).
    bool Changed() const { return FChanged; }
    // Writes the file under a temporary name and renames it over the old one, so a
    // failure never leaves half a file; false (with the reason in ErrorString) when
    // it cannot be written.
    bool UpdateFile();
    const QString& ErrorString() const { return FError; }

    // Parses ini text; exposed for tests.
    void SetText(const QString& text);
    QString Text() const;

private:
    struct TLine {
        QString Key; // empty for comments and blank lines
        QString Value;
        QString Raw;
    };
    struct TSection {
        QString Name;
        QList<TLine> Lines;
    };
    TSection* FindSection(const QString& name);
    const TSection* FindSection(const QString& name) const;

    QString FFileName;
    QList<TSection> FSections; // the first may be nameless: lines before any section header
    bool FUtf8 = false;
    bool FUtf8Bom = false;
    QString FError;
    bool FChanged = false;
};
