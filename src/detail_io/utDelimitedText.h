#pragma once

#include <QString>
#include <QStringList>

// Delimited text as the survey programs write it: one row per line, columns ended by
// any one of a set of separator characters.
namespace DelimitedText {

// Splits a line: every separator character ends a column, each column is trimmed of
// blanks, empty columns between two separators count, and the text after the last
// separator is the last column ("a,,b" gives three columns, "a," two).
QStringList Split(const QString& line, const QString& separators);

// The column count the settings dialog checks column numbers against: the number of
// separator characters in the line, plus one when the text after the last of them is
// not blank.
int ColumnCount(const QString& line, const QString& separators);

// The lines of a file's text: line ends "\r\n", "\n" or "\r"; a line end at the very
// end of the text does not start another line.
QStringList Lines(const QString& text);

} // namespace DelimitedText

// A delimited text file read whole: its lines and the encoding they were read in.
struct TTextFile {
    QStringList Lines;
    bool Utf8 = false;
    // Reads the file: UTF-8 (with or without a byte-order mark) when its bytes are
    // UTF-8, else GBK. False with Error set when it cannot be read.
    bool Load(const QString& path);
    QString Error;
    // "UTF-8" or "GBK".
    QString EncodingName() const;
};
