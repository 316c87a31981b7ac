#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Column types of Access (Jet) tables as the file stores them, and the declared type
// each becomes in an imported SQLite database. The declared types are ones the data
// layer reads back into column metadata (see data/utFieldType.h) and that give SQLite
// the storage affinity the values need: text stays text (a memo holding "007" must not
// turn into the number 7), integers are integers, blobs are blobs.
enum class TJetType {
    Bool = 0x01,
    Byte = 0x02,
    Int = 0x03,     // 16 bit
    LongInt = 0x04, // 32 bit
    Money = 0x05,   // currency: 64 bit integer of ten-thousandths
    Float = 0x06,   // single
    Double = 0x07,
    DateTime = 0x08, // days since 1899-12-30 as a double
    Binary = 0x09,   // short binary (up to 255 bytes)
    Text = 0x0a,
    Ole = 0x0b, // OLE object / long binary
    Memo = 0x0c,
    RepId = 0x0f,   // replication id (GUID)
    Numeric = 0x10, // decimal with precision and scale
    Complex = 0x12  // attachment or multi-value reference (Access 2007 and later)
};

struct TJetColumn {
    QString Name;
    int Type = 0;      // a TJetType value; unknown codes are kept as they are
    int Size = 0;      // bytes as the file declares them (text in Jet 4: two per character)
    int Precision = 0; // numeric only
    int Scale = 0;     // numeric only
    bool AutoNumber = false;
};

struct TJetIndex {
    QString Name;
    QList<int> Columns; // positions in the table's column list
    QList<bool> Descending;
    bool Unique = false;
    bool Primary = false;
};

struct TJetTable {
    QString Name;
    QList<TJetColumn> Columns;
    QList<TJetIndex> Indexes; // primary key and plain indexes; relationship indexes are left out
    qint64 RowCount = 0;      // as the table definition records it
};

// The number of characters a text column holds: Jet 3 files count bytes of their
// code page, Jet 4 and later files store two bytes per character.
int JetTextLength(int declaredBytes, bool jet3);

// The declared SQLite type of a column, e.g. "VARCHAR(50)", "CURRENCY", "LONGTEXT".
// Text keeps the length the configuration tools gave it (characters), as the program
// has always measured its text limits against that number.
QString JetDeclaredType(const TJetColumn& column, bool jet3);

// Name of a Jet type for messages ("Text", "Memo", …; "type 0x13" for unknown codes).
QString JetTypeName(int type);

// A Jet date-time (days since 1899-12-30; before that date the whole days count
// backwards while the fraction still counts forward from midnight) in the storage
// form of the data layer, "yyyy-MM-dd HH:mm:ss" (".zzz" when there are milliseconds).
// A value no calendar date can hold comes back as the number itself, so nothing is lost.
QVariant JetDateTimeValue(double days);

// A single-precision value as the double the user typed: the shortest decimal that
// reads back as the same single (1.1f gives 1.1, not 1.100000023841858).
double JetSingleToDouble(float value);
