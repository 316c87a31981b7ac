/*
 * Loads an INI file into an ordered list of sections and lines, answers lookups, and writes the
 * list back with as little change as possible. The constructor fixes the encoding and cuts the
 * bytes into lines, and Parse turns them into FSections, on which the reading and writing methods
 * work. Each parsed line keeps its original bytes beside the decoded text; Bytes copies those out
 * and encodes only what was written anew. Changes stay in memory, marked by FChanged, until
 * UpdateFile succeeds.
 */
#include "utIniFile.h"

#include "utGbk.h"

#include <QFile>
#include <QSaveFile>

// A missing or unreadable file gives an empty object and no error. Without a file name the object
// lives in memory only, as UpdateFile refuses to write it.
TIniFile::TIniFile(const QString& fileName) : FFileName(fileName) {
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The mark is cut off so that it does not hide a "[" at the start of the first line;
        // FUtf8Bom makes Bytes put it back.
        FUtf8 = FUtf8Bom = true;
        bytes.remove(0, 3);
    } else {
        // Decided once for the whole file, since a single line may be plain ASCII and tell
        // nothing.
        FUtf8 = Gbk::LooksUtf8(bytes);
    }
    QList<QPair<QByteArray, QByteArray>> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        // Splitting before decoding works because a line feed byte is never part of a multi-byte
        // character in UTF-8 or GB18030.
        qsizetype at = bytes.indexOf('\n', from);
        if (at < 0) {
            // The end is empty but not null: empty means the file had no line feed here, null
            // means the line never came from a file.
            lines.append({bytes.mid(from), QByteArray("")});
            break;
        }
        QByteArray line = bytes.mid(from, at - from);
        QByteArray end("\n");
        // The end is kept for each line, so a file with mixed line ends stays mixed.
        if (line.endsWith('\r')) {
            line.chop(1);
            end = "\r\n";
        }
        lines.append({line, end});
        from = at + 1;
    }
    Parse(lines);
}

QString TIniFile::DecodeLine(const QByteArray& bytes) const {
    return FUtf8 ? QString::fromUtf8(bytes) : Gbk::Decode(bytes);
}

// Goes by the same flag as DecodeLine, so a rewritten line matches the encoding of the lines
// around it.
QByteArray TIniFile::EncodeLine(const QString& text) const {
    return FUtf8 ? text.toUtf8() : Gbk::Encode(text);
}

void TIniFile::SetText(const QString& text) {
    QString normalized = text;
    // Pairs go first; replacing single carriage returns first would turn each "\r\n" into two line
    // feeds.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QList<QPair<QByteArray, QByteArray>> lines;
    const QStringList parts = normalized.split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size(); ++i) {
        // A text that ends with a line feed splits into one empty part too many, which is not a
        // line.
        if (i == parts.size() - 1 && parts.at(i).isEmpty())
            break;
        // Encoded here and decoded again in Parse, so that text and file content go through the
        // same parser.
        lines.append({EncodeLine(parts.at(i)), QByteArrayLiteral("\r\n")});
    }
    Parse(lines);
}

void TIniFile::Parse(const QList<QPair<QByteArray, QByteArray>>& lines) {
    FSections.clear();
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray& bytes = lines.at(i).first;
        const QString raw = DecodeLine(bytes);
        const QString trimmed = raw.trimmed();
        if (i == lines.size() - 1 && trimmed.isEmpty() && lines.at(i).second.isEmpty())
            break; // nothing after the final line feed
        // The bracket must close the trimmed line, so "[a] ; note" is no header and is kept as an
        // ordinary line.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            TSection section;
            section.Name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            section.HeaderBytes = bytes.isNull() ? QByteArray("") : bytes;
            section.HeaderEnd = lines.at(i).second;
            FSections.append(section);
            continue;
        }
        // Lines before the first header go into a section with a null name, which Bytes writes
        // without a header and FindSection never returns.
        if (FSections.isEmpty())
            FSections.append({QString(), {}, {}, {}});
        TLine line;
        line.Raw = raw;
        line.Bytes = bytes.isNull() ? QByteArray("") : bytes;
        line.End = lines.at(i).second;
        const int eq = raw.indexOf(QLatin1Char('='));
        // Comments and lines without a usable "=" get an empty Key and live on in Raw and Bytes
        // only. The first "=" divides: "a=b=c" has the key "a" and the value "b=c".
        if (!trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#')) && eq > 0) {
            line.Key = raw.left(eq).trimmed();
            line.Value = raw.mid(eq + 1).trimmed();
            // Values may be quoted to keep leading or trailing blanks.
            if (line.Value.size() >= 2 &&
                ((line.Value.startsWith(QLatin1Char('"')) && line.Value.endsWith(QLatin1Char('"'))) ||
                 (line.Value.startsWith(QLatin1Char('\'')) && line.Value.endsWith(QLatin1Char('\'')))))
                line.Value = line.Value.mid(1, line.Value.size() - 2);
        }
        FSections.last().Lines.append(line);
    }
}

// Built from the parsed parts, unlike Bytes: blanks around "=" and quotes around a value are gone,
// and each line ends in "\r\n".
QString TIniFile::Text() const {
    QString out;
    for (const TSection& section : FSections) {
        if (!section.Name.isNull())
            out += QLatin1Char('[') + section.Name + QStringLiteral("]\r\n");
        for (const TLine& line : section.Lines) {
            if (line.Key.isEmpty())
                out += line.Raw + QStringLiteral("\r\n");
            else
                out += line.Key + QLatin1Char('=') + line.Value + QStringLiteral("\r\n");
        }
    }
    return out;
}

QByteArray TIniFile::Bytes() const {
    QByteArray out;
    // A line that has no end of its own (the last line of the file) gets one when
    // something follows it.
    auto append = [&out](const QByteArray& bytes, const QByteArray& end) {
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += "\r\n";
        out += bytes;
        out += end.isNull() ? QByteArray("\r\n") : end;
    };
    for (const TSection& section : FSections) {
        if (!section.Name.isNull()) {
            // Null for a section that WriteString has added; its header is then composed from the
            // name.
            if (!section.HeaderBytes.isNull())
                append(section.HeaderBytes, section.HeaderEnd);
            else
                append(EncodeLine(QLatin1Char('[') + section.Name + QLatin1Char(']')),
                       QByteArrayLiteral("\r\n"));
        }
        for (const TLine& line : section.Lines) {
            // Null Bytes mark a line written anew. A changed line still has its old End, so a last
            // line without a line feed stays without one.
            if (!line.Bytes.isNull())
                append(line.Bytes, line.End);
            else if (line.Key.isEmpty())
                append(EncodeLine(line.Raw), QByteArrayLiteral("\r\n"));
            else
                append(EncodeLine(line.Key + QLatin1Char('=') + line.Value),
                       line.End.isNull() ? QByteArrayLiteral("\r\n") : line.End);
        }
    }
    // Added last, because append takes a non-empty out without a final line feed for an unfinished
    // line and would put "\r\n" after the mark.
    if (FUtf8Bom)
        out.prepend("\xEF\xBB\xBF");
    return out;
}

// With duplicate names the first section wins. The pointer leads into FSections and must not be
// used after sections are added or removed.
TIniFile::TSection* TIniFile::FindSection(const QString& name) {
    for (TSection& section : FSections)
        if (!section.Name.isNull() && section.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    return nullptr;
}

const TIniFile::TSection* TIniFile::FindSection(const QString& name) const {
    return const_cast<TIniFile*>(this)->FindSection(name);
}

// A key with an empty value returns that empty text; the default is only for a missing section or
// key.
QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    if (const TSection* s = FindSection(section))
        for (const TLine& line : s->Lines)
            if (!line.Key.isEmpty() && line.Key.compare(key, Qt::CaseInsensitive) == 0)
                return line.Value;
    return defaultValue;
}

// "0x1F" and "$1F" both give 31. Empty text, trailing letters as in "12ab" and numbers too large
// for an int give the default.
int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const QString text = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else
        value = text.toInt(&ok);
    return ok ? value : defaultValue;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    TSection* s = FindSection(section);
    if (!s) {
        // A null name is turned into an empty one, since null is the mark of the lines without a
        // header.
        FSections.append({section.isNull() ? QStringLiteral("") : section, {}, {}, {}});
        // Taken after the append, which may move the sections in memory.
        s = &FSections.last();
    }
    for (TLine& line : s->Lines) {
        if (!line.Key.isEmpty() && line.Key.compare(key, Qt::CaseInsensitive) == 0) {
            // Writing the same value again keeps the original bytes and does not count as a
            // change.
            if (line.Value != value) {
                line.Value = value;
                line.Bytes = QByteArray(); // written anew in the file's encoding
                FChanged = true;
            }
            return;
        }
    }
    FChanged = true;
    // New keys go after the last key of the section, before trailing blank lines.
    int at = int(s->Lines.size());
    // A comment line is not blank and stops the walk, so the new key goes below it.
    while (at > 0 && s->Lines.at(at - 1).Key.isEmpty() && s->Lines.at(at - 1).Raw.trimmed().isEmpty())
        --at;
    // With both byte arrays null, Bytes composes the line and ends it with "\r\n".
    s->Lines.insert(at, TLine{key, value, QString(), QByteArray(), QByteArray()});
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

bool TIniFile::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

// A missing section gives an empty key list and therefore false.
bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return ReadSection(section).contains(key, Qt::CaseInsensitive);
}

// In file order, with duplicate names repeated; lines before the first header are not represented.
QStringList TIniFile::ReadSections() const {
    QStringList names;
    for (const TSection& section : FSections)
        if (!section.Name.isNull())
            names << section.Name;
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const {
    QStringList keys;
    if (const TSection* s = FindSection(section))
        for (const TLine& line : s->Lines)
            if (!line.Key.isEmpty())
                keys << line.Key;
    return keys;
}

// Takes the section's comments and blank lines along. Only the first of several sections with the
// same name goes.
void TIniFile::EraseSection(const QString& section) {
    for (int i = 0; i < FSections.size(); ++i) {
        if (!FSections.at(i).Name.isNull() &&
            FSections.at(i).Name.compare(section, Qt::CaseInsensitive) == 0) {
            FSections.removeAt(i);
            FChanged = true;
            return;
        }
    }
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
    if (TSection* s = FindSection(section)) {
        for (int i = 0; i < s->Lines.size(); ++i) {
            if (!s->Lines.at(i).Key.isEmpty() && s->Lines.at(i).Key.compare(key, Qt::CaseInsensitive) == 0) {
                // Only the first match is removed; a duplicate further down then becomes the one
                // ReadString finds.
                s->Lines.removeAt(i);
                FChanged = true;
                return;
            }
        }
    }
}

void TIniFile::Clear() {
    // An earlier unsaved change stays marked, while clearing an empty object is no change.
    FChanged = FChanged || !FSections.isEmpty();
    FSections.clear();
}

bool TIniFile::UpdateFile() {
    // Cleared first, so the error text belongs to the latest call.
    FError.clear();
    if (FFileName.isEmpty()) {
        FError = QStringLiteral("no file name");
        return false;
    }
    const QByteArray bytes = Bytes();
    // Written to a temporary file and renamed, so a full disk never leaves half a file.
    QSaveFile file(FFileName);
    // The order matters: commit() puts the new file in place and is reached only after a complete
    // write, so a failure before it leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        FError = file.errorString();
        return false;
    }
    // Reset only after success, so a failed save still counts as unsaved.
    FChanged = false;
    return true;
}
