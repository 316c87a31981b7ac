#include "utIniFile.h"

#include "utGbk.h"

#include <QFile>
#include <QSaveFile>

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName) {
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        FUtf8 = FUtf8Bom = true;
        bytes.remove(0, 3);
    } else {
        // Pure ASCII reads the same either way; any other byte decides by validity.
        bool ascii = true;
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
        }
        FUtf8 = !ascii && Gbk::IsValidUtf8(bytes);
    }
    SetText(FUtf8 ? QString::fromUtf8(bytes) : Gbk::Decode(bytes));
}

void TIniFile::SetText(const QString& text) {
    FSections.clear();
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalized.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& raw = lines.at(i);
        const QString trimmed = raw.trimmed();
        if (i == lines.size() - 1 && trimmed.isEmpty())
            break; // the final line feed
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            FSections.append({trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        if (FSections.isEmpty())
            FSections.append({QString(), {}});
        TLine line;
        line.Raw = raw;
        const int eq = raw.indexOf(QLatin1Char('='));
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

TIniFile::TSection* TIniFile::FindSection(const QString& name) {
    for (TSection& section : FSections)
        if (!section.Name.isNull() && section.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    return nullptr;
}

const TIniFile::TSection* TIniFile::FindSection(const QString& name) const {
    return const_cast<TIniFile*>(this)->FindSection(name);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    if (const TSection* s = FindSection(section))
        for (const TLine& line : s->Lines)
            if (!line.Key.isEmpty() && line.Key.compare(key, Qt::CaseInsensitive) == 0)
                return line.Value;
    return defaultValue;
}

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
        FSections.append({section.isNull() ? QStringLiteral("") : section, {}});
        s = &FSections.last();
    }
    for (TLine& line : s->Lines) {
        if (!line.Key.isEmpty() && line.Key.compare(key, Qt::CaseInsensitive) == 0) {
            if (line.Value != value) {
                line.Value = value;
                FChanged = true;
            }
            return;
        }
    }
    FChanged = true;
    // New keys go after the last key of the section, before trailing blank lines.
    int at = int(s->Lines.size());
    while (at > 0 && s->Lines.at(at - 1).Key.isEmpty() && s->Lines.at(at - 1).Raw.trimmed().isEmpty())
        --at;
    s->Lines.insert(at, TLine{key, value, QString()});
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

bool TIniFile::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return ReadSection(section).contains(key, Qt::CaseInsensitive);
}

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
                s->Lines.removeAt(i);
                FChanged = true;
                return;
            }
        }
    }
}

void TIniFile::Clear() {
    FChanged = FChanged || !FSections.isEmpty();
    FSections.clear();
}

bool TIniFile::UpdateFile() {
    FError.clear();
    if (FFileName.isEmpty()) {
        FError = QStringLiteral("no file name");
        return false;
    }
    const QString text = Text();
    QByteArray bytes = FUtf8 ? text.toUtf8() : Gbk::Encode(text);
    if (FUtf8Bom)
        bytes.prepend("\xEF\xBB\xBF");
    // Written to a temporary file and renamed, so a full disk never leaves half a file.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        FError = file.errorString();
        return false;
    }
    FChanged = false;
    return true;
}
