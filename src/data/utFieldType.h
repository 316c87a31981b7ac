#pragma once

#include <QString>
#include <QVariant>

// Kinds of data-set columns. Text sizes are counted in bytes of the GBK code page
// (a Chinese character counts two), as the configuration tools declare them.
enum class TFieldKind {
    Unknown,    // no declared type (an expression); settled from the first value read
    String,     // text of fixed code-page width
    WideString, // Unicode text with a size (VARCHAR(n), CHAR(n), TEXT(n))
    Memo,       // text without a size (MEMO, TEXT, LONGTEXT)
    Integer,    // 8, 16 or 32 bit integer (Size 1, 2 or 4)
    LargeInt,   // 64 bit integer
    Float,      // binary floating point
    Bcd,        // NUMERIC/DECIMAL with precision and scale (held as a double)
    Boolean,
    Date,
    Time,
    DateTime,
    Blob
};

// What a declared column type says about a column.
struct TFieldType {
    TFieldKind Kind = TFieldKind::Unknown;
    int Size = 0;      // text: bytes; integer: bytes of the integer; blob: declared size or 0
    int Precision = 0; // numeric digits (Bcd)
    int Scale = 0;     // decimal places (Bcd)
    bool FixedChar = false;

    // Parses a declared type such as "VARCHAR(100)", "NUMERIC(14,2)", "DATETIME",
    // "LONGBINARY". An empty or unknown text gives TFieldKind::Unknown.
    static TFieldType FromDeclared(const QString& declared);
};

QString FieldKindName(TFieldKind kind);
bool IsTextKind(TFieldKind kind);
bool IsNumericKind(TFieldKind kind);
bool IsDateKind(TFieldKind kind);

// Dates are stored in SQLite as ISO text: DATETIME columns "yyyy-MM-dd HH:mm:ss"
// (".zzz" appended when there are milliseconds), DATE columns "yyyy-MM-dd", TIME
// columns "HH:mm:ss". Text in these forms (also with a "T" between date and time, or
// without seconds) is read back; anything else stays as it was read.
QString DateTimeToStorage(const QDateTime& value);
QString DateToStorage(const QDate& value);
QString TimeToStorage(const QTime& value);
bool ParseStoredDateTime(const QString& text, QDate& date, QTime& time, bool& hasTime);

// Converts a value to the column kind: numbers from text, dates from text, and so on.
// Returns false (and leaves out untouched) when the value cannot be taken; an empty
// text becomes null for every kind except the text kinds.
bool ConvertToKind(const QVariant& value, TFieldKind kind, QVariant& out);

// True when two stored values are the same (null equals only null).
bool SameValue(const QVariant& a, const QVariant& b);

// Orders two values of one column: null first, numbers by value, text without regard
// to letter case, dates in time order. Returns <0, 0 or >0.
int CompareValues(const QVariant& a, const QVariant& b);
