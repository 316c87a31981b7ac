/*
 * Turns the bytes of a text file into lines, and a line into columns. Load reads the whole file,
 * decodes it as UTF-8 or GBK and cuts the text with Lines; Split and ColumnCount then work on one
 * line with the same set of separator characters. They treat a blank end after the last separator
 * differently, so their counts can differ for one line.
 */
#include "utDelimitedText.h"

#include "platform/utGbk.h"

#include <QDir>
#include <QFile>

namespace DelimitedText {

// An empty line gives no columns, while a line of blanks gives one empty column.
QStringList Split(const QString& line, const QString& separators) {
    QStringList columns;
    qsizetype from = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (separators.contains(line.at(i))) {
            columns << line.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    // The text after the last separator (empty after a separator at the very end).
    if (from < line.size() || !columns.isEmpty() || !line.isEmpty())
        columns << line.mid(from).trimmed();
    return columns;
}

// With "a,b, " the blank rest is not counted: the result is 2, where Split gives 3 columns.
int ColumnCount(const QString& line, const QString& separators) {
    int count = 0;
    qsizetype last = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (separators.contains(line.at(i))) {
            ++count;
            last = i;
        }
    }
    if (!line.mid(last + 1).trimmed().isEmpty())
        ++count;
    return count;
}

QStringList Lines(const QString& text) {
    QStringList lines;
    qsizetype from = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        lines << text.mid(from, i - from);
        // CR LF is one line end; without this step an empty line would follow each line.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        from = i + 1;
    }
    if (from < n)
        lines << text.mid(from);
    return lines;
}

} // namespace DelimitedText

bool TTextFile::Load(const QString& path) {
    Lines.clear();
    Error.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("不能读取文件%1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Error = QStringLiteral("不能读取文件%1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    Lines = DelimitedText::Lines(Gbk::DecodeText(bytes, &Utf8));
    return true;
}

QString TTextFile::EncodingName() const {
    return Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("GBK");
}
