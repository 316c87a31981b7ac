#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Ini file reader and writer. Sections and keys keep their file order, names are
// matched without regard to letter case, and files written in GBK (the older tools)
// or UTF-8 are both read: a file is taken as UTF-8 when it has a byte-order mark or
// its non-ASCII bytes are (all but a stray few) valid UTF-8, else as GBK. A file is
// written back in the encoding it was read in, and every line the program did not
// change goes back byte for byte as it was (bytes that are invalid in the encoding
// included); a new file is written in GB18030 (GBK-compatible).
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
    // The file's bytes as UpdateFile writes them.
    QByteArray Bytes() const;
    bool IsUtf8() const { return FUtf8; }

private:
    struct TLine {
        QString Key; // empty for comments and blank lines
        QString Value;
        QString Raw;
        QByteArray Bytes; // the line as read, without its line end; null for a new or changed line
        QByteArray End;   // its line end as read ("\r\n", "\n" or none for the last line)
    };
    QString DecodeLine(const QByteArray& bytes) const;
    QByteArray EncodeLine(const QString& text) const;
    void Parse(const QList<QPair<QByteArray, QByteArray>>& lines);
    struct TSection {
        QString Name;
        QList<TLine> Lines;
        QByteArray HeaderBytes; // the header line as read; null for a new section
        QByteArray HeaderEnd;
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
