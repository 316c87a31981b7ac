/*
 * Maps the type text of a column declaration to a kind with sizes, and converts and compares
 * values by these kinds. FromDeclared turns the text into a TFieldType, and ConvertToKind takes
 * that kind and brings a QVariant into the matching form, using the number helpers or
 * ParseStoredDateTime when the value is text. The three storage functions write the text forms
 * that ParseStoredDateTime reads back. CompareValues relies on ConvertToKind to set dates against
 * text, and SameValue relies on CompareValues when two types differ. The functions keep no
 * changing state between calls.
 */
#include "utFieldType.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// Compares exactly, letter case included, so the caller must pass a word already in the case of
// the list; FromDeclared upper-cases it first.
bool In(const QString& word, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (word == QLatin1String(n))
            return true;
    return false;
}

// Reads exactly count ASCII digits from position from. ok is set to false on a short text or
// another character and never set to true, so the caller starts with true and must test it before
// using the returned 0.
int Digits(const QString& s, int from, int count, bool& ok) {
    int value = 0;
    if (from + count > s.size()) {
        ok = false;
        return 0;
    }
    for (int i = from; i < from + count; ++i) {
        const QChar c = s.at(i);
        if (c < u'0' || c > u'9') {
            ok = false;
            return 0;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Accepts "HH:mm", "HH:mm:ss" and "HH:mm:ss" with a fraction, starting at pos and running to the
// end of the text. Hours, minutes and seconds need two digits each, so "9:30" is refused.
bool ParseTimePart(const QString& s, int pos, QTime& time) {
    bool ok = true;
    const int h = Digits(s, pos, 2, ok);
    if (!ok || pos + 2 >= s.size() || s.at(pos + 2) != u':')
        return false;
    const int m = Digits(s, pos + 3, 2, ok);
    if (!ok)
        return false;
    int sec = 0;
    int ms = 0;
    int end = pos + 5;
    if (end < s.size() && s.at(end) == u':') {
        sec = Digits(s, end + 1, 2, ok);
        if (!ok)
            return false;
        // Steps over the colon and the two digits of the seconds, so end stands on the point of a
        // fraction or at the end of the text.
        end += 3;
        if (end < s.size() && s.at(end) == u'.') {
            int digits = 0;
            int frac = 0;
            int i = end + 1;
            while (i < s.size() && s.at(i).isDigit()) {
                // Digits after the third are read but dropped: ".1239" gives 123 ms, cut off and
                // not rounded.
                if (digits < 3) {
                    frac = frac * 10 + (s.at(i).unicode() - '0');
                    ++digits;
                }
                ++i;
            }
            if (digits == 0)
                return false;
            // The fraction is a decimal part, so short ones are filled up on the right: ".5" is 5,
            // then 50, then 500 ms.
            while (digits < 3) {
                frac *= 10;
                ++digits;
            }
            ms = frac;
            end = i;
        }
    }
    // Text left over after the time makes the whole value invalid, so "10:30 pm" is not taken as
    // 10:30.
    if (end != s.size())
        return false;
    // QTime does the range check: "24:00" or "10:60" passes the digit tests above but gives an
    // invalid time.
    time = QTime(h, m, sec, ms);
    return time.isValid();
}

} // namespace

// Splits the declaration into a type word and up to two numbers, then looks the word up in lists.
// "NUMERIC(14,2)" gives the word NUMERIC with n1 = 14 and n2 = 2, so Bcd with Precision 14 and
// Scale 2. A word found in no list, or brackets holding anything but numbers as in "VARCHAR(MAX)",
// leaves the default Unknown.
TFieldType TFieldType::FromDeclared(const QString& declared) {
    static const QRegularExpression re(QStringLiteral(
        "^\\s*([A-Za-z_][A-Za-z0-9_ ]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"));
    TFieldType t;
    const auto m = re.match(declared);
    if (!m.hasMatch())
        return t;
    // Inner runs of blanks shrink to one, so "double   precision" meets the list entry "DOUBLE
    // PRECISION".
    const QString word = m.captured(1).toUpper().simplified();
    // A missing number converts to 0, the same as a written 0, so the presence of brackets is kept
    // apart for the defaults below.
    const bool hasSize = !m.captured(2).isEmpty();
    const int n1 = m.captured(2).toInt();
    const int n2 = m.captured(3).toInt();

    if (In(word, {"VARCHAR", "NVARCHAR", "VARCHAR2", "NVARCHAR2", "CHARACTER VARYING", "VARYING CHARACTER",
                  "NATIONAL VARCHAR", "STRING", "ALPHANUMERIC"})) {
        t.Kind = TFieldKind::WideString;
        t.Size = hasSize ? n1 : 255;
    } else if (In(word, {"CHAR", "NCHAR", "CHARACTER", "NATIONAL CHAR", "NATIONAL CHARACTER"})) {
        t.Kind = TFieldKind::WideString;
        t.Size = hasSize ? n1 : 1;
        t.FixedChar = true;
    } else if (word == QLatin1String("TEXT")) {
        // Jet reads TEXT(n) as a sized text column and a bare TEXT as a memo.
        t.Kind = hasSize ? TFieldKind::WideString : TFieldKind::Memo;
        t.Size = hasSize ? n1 : 0;
    } else if (In(word, {"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT", "CLOB", "NCLOB", "LONG VARCHAR",
                         "MEDIUMTEXT", "HYPERLINK"})) {
        t.Kind = TFieldKind::Memo;
    } else if (In(word, {"INTEGER", "INT", "LONG", "INTEGER4", "INT4", "MEDIUMINT", "COUNTER",
                         "AUTOINCREMENT", "IDENTITY"})) {
        t.Kind = TFieldKind::Integer;
        // The Size of an integer follows from the word alone; a number in brackets is ignored, so
        // "INT(11)" also has Size 4.
        t.Size = 4;
    } else if (In(word, {"SMALLINT", "SHORT", "INTEGER2", "INT2"})) {
        t.Kind = TFieldKind::Integer;
        t.Size = 2;
    } else if (In(word, {"TINYINT", "BYTE", "INTEGER1"})) {
        t.Kind = TFieldKind::Integer;
        t.Size = 1;
    } else if (In(word, {"BIGINT", "INT8", "INTEGER8", "UNSIGNED BIG INT"})) {
        t.Kind = TFieldKind::LargeInt;
        t.Size = 8;
    } else if (In(word, {"REAL", "FLOAT", "DOUBLE", "DOUBLE PRECISION", "FLOAT8", "FLOAT4", "SINGLE",
                         "IEEEDOUBLE", "IEEESINGLE", "NUMBER"})) {
        // NUMBER stands among the floating-point words but becomes Bcd once it has a precision:
        // "NUMBER(10,2)" is Bcd with 10 and 2, "NUMBER(10)" has Scale 0, and a bare "NUMBER" is
        // Float.
        if (word == QLatin1String("NUMBER") && hasSize) {
            t.Kind = TFieldKind::Bcd;
            t.Precision = n1;
            t.Scale = n2;
        } else {
            t.Kind = TFieldKind::Float;
            t.Size = 8;
        }
    } else if (In(word, {"NUMERIC", "DECIMAL", "DEC"})) {
        t.Kind = TFieldKind::Bcd;
        // "DECIMAL(14)" gives Precision 14 and Scale 0, because the missing second number reads as
        // 0; only a bare word takes the default of 18 digits.
        t.Precision = hasSize ? n1 : 18;
        t.Scale = hasSize ? n2 : 0;
    } else if (In(word, {"MONEY", "CURRENCY"})) {
        t.Kind = TFieldKind::Bcd;
        t.Precision = 19;
        t.Scale = 4;
    } else if (In(word, {"BIT", "BOOLEAN", "BOOL", "YESNO", "LOGICAL", "LOGICAL1"})) {
        t.Kind = TFieldKind::Boolean;
        t.Size = 2;
    } else if (In(word, {"DATETIME", "TIMESTAMP", "SMALLDATETIME"})) {
        t.Kind = TFieldKind::DateTime;
    } else if (word == QLatin1String("DATE")) {
        t.Kind = TFieldKind::Date;
    } else if (word == QLatin1String("TIME")) {
        t.Kind = TFieldKind::Time;
    } else if (In(word, {"LONGBINARY", "BLOB", "IMAGE", "GENERAL", "OLEOBJECT", "BINARY", "VARBINARY",
                         "BYTEA", "LONG RAW", "RAW"})) {
        t.Kind = TFieldKind::Blob;
        t.Size = hasSize ? n1 : 0;
    } else if (In(word, {"GUID", "UNIQUEIDENTIFIER"})) {
        t.Kind = TFieldKind::WideString;
        t.Size = 38;
    }
    return t;
}

QString FieldKindName(TFieldKind kind) {
    // There is no default label, so a compiler can warn when a new kind has no name here. The
    // empty string below is for values outside the enumeration.
    switch (kind) {
    case TFieldKind::Unknown:
        return QStringLiteral("Unknown");
    case TFieldKind::String:
        return QStringLiteral("String");
    case TFieldKind::WideString:
        return QStringLiteral("WideString");
    case TFieldKind::Memo:
        return QStringLiteral("Memo");
    case TFieldKind::Integer:
        return QStringLiteral("Integer");
    case TFieldKind::LargeInt:
        return QStringLiteral("LargeInt");
    case TFieldKind::Float:
        return QStringLiteral("Float");
    case TFieldKind::Bcd:
        return QStringLiteral("BCD");
    case TFieldKind::Boolean:
        return QStringLiteral("Boolean");
    case TFieldKind::Date:
        return QStringLiteral("Date");
    case TFieldKind::Time:
        return QStringLiteral("Time");
    case TFieldKind::DateTime:
        return QStringLiteral("DateTime");
    case TFieldKind::Blob:
        return QStringLiteral("Blob");
    }
    return QString();
}

// Unknown, Boolean and Blob belong to none of the three groups tested here and in the next two
// functions, so callers must handle them separately.
bool IsTextKind(TFieldKind kind) {
    return kind == TFieldKind::String || kind == TFieldKind::WideString || kind == TFieldKind::Memo;
}

bool IsNumericKind(TFieldKind kind) {
    return kind == TFieldKind::Integer || kind == TFieldKind::LargeInt || kind == TFieldKind::Float ||
           kind == TFieldKind::Bcd;
}

// Time counts as a date kind although it carries no date.
bool IsDateKind(TFieldKind kind) {
    return kind == TFieldKind::Date || kind == TFieldKind::Time || kind == TFieldKind::DateTime;
}

// The parts are zero-padded and run from the largest to the smallest, so for four-digit years the
// stored text also sorts in time order: "10:00:00" comes before "10:00:00.500", and that before
// "10:00:01".
QString DateTimeToStorage(const QDateTime& value) {
    const QTime t = value.time();
    return value.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
           t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

QString DateToStorage(const QDate& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd"));
}

QString TimeToStorage(const QTime& value) {
    return value.toString(value.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

// Tells a lone time from a date by the colon in third place. On false the outputs may already be
// partly filled, for example a valid date followed by a bad time, so use them only after true.
// hasTime separates a date alone from one with an explicit midnight.
bool ParseStoredDateTime(const QString& input, QDate& date, QTime& time, bool& hasTime) {
    const QString s = input.trimmed();
    hasTime = false;
    time = QTime(0, 0);
    if (s.size() >= 5 && s.at(2) == u':') {
        // A time of day alone.
        date = QDate();
        if (!ParseTimePart(s, 0, time))
            return false;
        // The date stays null here; ConvertToKind uses that to refuse a lone time for Date and
        // DateTime columns.
        hasTime = true;
        return true;
    }
    bool ok = true;
    const int y = Digits(s, 0, 4, ok);
    // Eight characters is the shortest date, "2024-1-5"; the test also makes the access to
    // position 4 below valid.
    if (!ok || s.size() < 8)
        return false;
    const QChar sep = s.at(4);
    if (sep != u'-' && sep != u'/')
        return false;
    // Month and day may have one or two digits ("2024-1-5").
    int pos = 5;
    // Reads one or two digits at pos and moves pos past them. A third digit is left standing: in
    // "2024-1-123" the day becomes 12 and the 3 is then refused because it is no separator.
    auto number = [&](int& out) {
        int digits = 0;
        out = 0;
        while (pos < s.size() && s.at(pos).isDigit() && digits < 2) {
            out = out * 10 + (s.at(pos).unicode() - '0');
            ++pos;
            ++digits;
        }
        return digits > 0;
    };
    int mo = 0;
    int d = 0;
    // Both separators must be the same, so "2024-01/05" is refused.
    if (!number(mo) || pos >= s.size() || s.at(pos) != sep)
        return false;
    ++pos;
    if (!number(d))
        return false;
    // QDate checks the calendar, so "2024-02-30" fails here although its digits are well formed.
    date = QDate(y, mo, d);
    if (!date.isValid())
        return false;
    if (pos == s.size())
        return true;
    if (s.at(pos) != u' ' && s.at(pos) != u'T')
        return false;
    ++pos;
    while (pos < s.size() && s.at(pos) == u' ')
        ++pos;
    if (!ParseTimePart(s, pos, time))
        return false;
    hasTime = true;
    return true;
}

namespace {

// Takes a value only if it is a whole number within 64 bits; nothing is rounded. out may be
// overwritten even when the result is false, so pass a local variable.
bool ToInt64(const QVariant& value, qint64& out) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        out = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        out = value.toLongLong();
        return true;
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = value.toULongLong();
        // An unsigned value above the signed maximum would turn negative in the cast, so it is
        // refused.
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return false;
        out = qint64(u);
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The limit lies just below 2^63 (about 9.22e18), since casting a double outside the range
        // of qint64 is undefined. 12.0 is taken, 12.5 is not.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.2e18)
            return false;
        out = qint64(d);
        return true;
    }
    default: {
        bool ok = false;
        const QString text = value.toString().trimmed();
        // Integer parsing comes first because a double cannot hold all integers above 2^53
        // exactly. The second try through double lets "12.0" and "1e3" pass as 12 and 1000.
        out = text.toLongLong(&ok);
        if (ok)
            return true;
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 9.2e18) {
            out = qint64(d);
            return true;
        }
        return false;
    }
    }
}

bool ToDouble(const QVariant& value, double& out) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        out = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        out = value.toDouble();
        return true;
    // Types not listed above go through their text, so a number stored as text is taken and a date
    // is refused.
    default: {
        bool ok = false;
        out = value.toString().trimmed().toDouble(&ok);
        return ok;
    }
    }
}

// Only text and byte arrays can be blank; a number 0 or false is a value and must not become null.
bool IsBlankText(const QVariant& value) {
    const int id = value.metaType().id();
    return (id == QMetaType::QString || id == QMetaType::QByteArray) && value.toString().trimmed().isEmpty();
}

} // namespace

// Null is null for every kind and counts as success. The helpers work on local variables and out
// is assigned only once a conversion has succeeded, so a caller may keep its old value in out
// after false.
bool ConvertToKind(const QVariant& value, TFieldKind kind, QVariant& out) {
    if (!value.isValid() || value.isNull()) {
        out = QVariant();
        return true;
    }
    switch (kind) {
    case TFieldKind::Unknown:
        out = value;
        return true;
    case TFieldKind::String:
    case TFieldKind::WideString:
    case TFieldKind::Memo: {
        const int id = value.metaType().id();
        // Dates are written in the storage form rather than by QVariant's own conversion, so text
        // made here can be read back by ParseStoredDateTime.
        if (id == QMetaType::QDateTime)
            out = DateTimeToStorage(value.toDateTime());
        else if (id == QMetaType::QDate)
            out = DateToStorage(value.toDate());
        else if (id == QMetaType::QTime)
            out = TimeToStorage(value.toTime());
        else if (id == QMetaType::QByteArray)
            out = QString::fromUtf8(value.toByteArray());
        else
            out = value.toString();
        return true;
    }
    case TFieldKind::Integer:
    case TFieldKind::LargeInt: {
        if (IsBlankText(value)) {
            out = QVariant();
            return true;
        }
        qint64 v = 0;
        if (!ToInt64(value, v))
            return false;
        // A value beyond 32 bits is widened, not refused: 3000000000 comes out as qlonglong even
        // for Integer. Callers must therefore accept both types for this kind.
        if (kind == TFieldKind::Integer && v >= std::numeric_limits<int>::min() &&
            v <= std::numeric_limits<int>::max())
            out = int(v);
        else
            out = qlonglong(v);
        return true;
    }
    case TFieldKind::Float:
    case TFieldKind::Bcd: {
        if (IsBlankText(value)) {
            out = QVariant();
            return true;
        }
        double d = 0;
        if (!ToDouble(value, d))
            return false;
        out = d;
        return true;
    }
    case TFieldKind::Boolean: {
        if (IsBlankText(value)) {
            out = QVariant();
            return true;
        }
        const int id = value.metaType().id();
        if (id == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("是")) {
                out = true;
                return true;
            }
            if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("否")) {
                out = false;
                return true;
            }
        }
        // Text that is none of the words above must be a number, and any number other than 0 is
        // true: "0" gives false, "-1" gives true, "maybe" is refused.
        double d = 0;
        if (!ToDouble(value, d))
            return false;
        out = d != 0;
        return true;
    }
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime: {
        const int id = value.metaType().id();
        // The date starts out null and the time at midnight. A source without a date is therefore
        // refused for Date and DateTime, while a date without a time becomes midnight for Time and
        // DateTime.
        QDate date;
        QTime time(0, 0);
        bool hasTime = false;
        if (id == QMetaType::QDateTime) {
            date = value.toDateTime().date();
            time = value.toDateTime().time();
        } else if (id == QMetaType::QDate) {
            date = value.toDate();
        } else if (id == QMetaType::QTime) {
            time = value.toTime();
        } else {
            if (IsBlankText(value)) {
                out = QVariant();
                return true;
            }
            if (!ParseStoredDateTime(value.toString(), date, time, hasTime))
                return false;
        }
        // The part the column does not hold is dropped: "2024-01-05 10:30" becomes 2024-01-05 for
        // Date and 10:30 for Time.
        if (kind == TFieldKind::Date) {
            if (!date.isValid())
                return false;
            out = date;
        } else if (kind == TFieldKind::Time) {
            if (!time.isValid())
                return false;
            out = time;
        } else {
            if (!date.isValid())
                return false;
            out = QDateTime(date, time.isValid() ? time : QTime(0, 0));
        }
        return true;
    }
    case TFieldKind::Blob:
        // Text becomes UTF-8 bytes, matching the fromUtf8 in the text branch, so text survives the
        // way into a blob and back.
        if (value.metaType().id() == QMetaType::QString)
            out = value.toString().toUtf8();
        else
            out = value.toByteArray();
        return true;
    }
    return false;
}

// Stricter than CompareValues: two texts that differ only in letter case compare as 0 there but
// are not the same here.
bool SameValue(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    if (a.metaType() == b.metaType())
        return a == b;
    // Values of different types must agree in order and in text. The integer 5 and the double 5.0
    // both print "5" and are the same; the integer 5 and the text "5.0" are equal in number but
    // not in text.
    return CompareValues(a, b) == 0 && a.toString() == b.toString();
}

// The branches run from the most exact comparison to the most general: nulls, numbers, dates,
// times, bytes, number against text, and plain text last. A branch that cannot decide falls
// through to the next ones, so their order matters.
int CompareValues(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.metaType().id();
    const int tb = b.metaType().id();
    auto numeric = [](int t) {
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double ||
               t == QMetaType::Bool || t == QMetaType::UInt || t == QMetaType::ULongLong ||
               t == QMetaType::Float;
    };
    if (numeric(ta) && numeric(tb)) {
        // Signed integers are compared as integers, since two large neighbours above 2^53 could
        // become equal as doubles. Other mixes of numbers go through double.
        if ((ta == QMetaType::Int || ta == QMetaType::LongLong) &&
            (tb == QMetaType::Int || tb == QMetaType::LongLong)) {
            const qint64 x = a.toLongLong();
            const qint64 y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // One date is enough to enter here; the other side may be text. A date alone counts as
    // midnight, so the date 2024-01-05 equals the text "2024-01-05 00:00:00". If either side
    // cannot be converted, the later branches decide.
    if (ta == QMetaType::QDateTime || ta == QMetaType::QDate || tb == QMetaType::QDateTime ||
        tb == QMetaType::QDate) {
        QVariant x;
        QVariant y;
        if (ConvertToKind(a, TFieldKind::DateTime, x) && ConvertToKind(b, TFieldKind::DateTime, y)) {
            const QDateTime dx = x.toDateTime();
            const QDateTime dy = y.toDateTime();
            return dx < dy ? -1 : (dx > dy ? 1 : 0);
        }
    }
    if (ta == QMetaType::QTime && tb == QMetaType::QTime) {
        const QTime x = a.toTime();
        const QTime y = b.toTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray) {
        const QByteArray x = a.toByteArray();
        const QByteArray y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (numeric(ta) || numeric(tb)) {
        // A number against text: compare as numbers when the text is one.
        bool ok = false;
        // y is the text side and x the number side, whichever argument each came from. For a =
        // "10" and b = 9, y is 10 and x is 9, so r is -1; a is the text, so the sign is turned and
        // the result 1 says that a is greater.
        const double y = (numeric(ta) ? b : a).toString().trimmed().toDouble(&ok);
        if (ok) {
            const double x = (numeric(ta) ? a : b).toDouble();
            const int r = x < y ? -1 : (x > y ? 1 : 0);
            return numeric(ta) ? r : -r;
        }
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}
