/*
 * Turns the type codes and raw numbers of an Access file into declared types, names and values for
 * the SQLite side. Two functions map a type code, one to SQL and one to wording for messages, and
 * two convert date-times and single-precision numbers. They share no state and can be called in
 * any order. A code outside the enum falls through the switches to the final return, so it gets an
 * answer rather than an error.
 */
#include "utJetTypes.h"

#include "data/utFieldType.h"

#include <QDateTime>
#include <charconv>
#include <cmath>
#include <cstdlib>

// A Jet 3 size of 50 bytes gives 50 characters, and a later file's 100 bytes also give 50. A size
// of zero or less becomes 255, and qMax keeps a size of 1 from being halved to 0.
int JetTextLength(int declaredBytes, bool jet3) {
    if (declaredBytes <= 0)
        return 255;
    return jet3 ? declaredBytes : qMax(1, declaredBytes / 2);
}

QString JetDeclaredType(const TJetColumn& column, bool jet3) {
    switch (TJetType(column.Type)) {
    case TJetType::Bool:
        return QStringLiteral("BIT");
    case TJetType::Byte:
        return QStringLiteral("TINYINT");
    case TJetType::Int:
        return QStringLiteral("SMALLINT");
    case TJetType::LongInt:
    // The row holds just a 32-bit number for such a column, so it is declared like a long integer.
    case TJetType::Complex:
        return QStringLiteral("INTEGER");
    case TJetType::Money:
        return QStringLiteral("CURRENCY");
    case TJetType::Float:
        return QStringLiteral("REAL");
    case TJetType::Double:
        return QStringLiteral("DOUBLE");
    case TJetType::DateTime:
        return QStringLiteral("DATETIME");
    case TJetType::Binary:
        return QStringLiteral("VARBINARY(%1)").arg(column.Size > 0 ? column.Size : 255);
    case TJetType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(JetTextLength(column.Size, jet3));
    case TJetType::Ole:
        return QStringLiteral("LONGBINARY");
    case TJetType::Memo:
        return QStringLiteral("LONGTEXT");
    case TJetType::RepId:
        return QStringLiteral("GUID");
    case TJetType::Numeric:
        // A precision of 0 is replaced by 18 and a negative scale by 0, so precision 0 with scale
        // 2 gives NUMERIC(18,2).
        return QStringLiteral("NUMERIC(%1,%2)")
            .arg(column.Precision > 0 ? column.Precision : 18)
            .arg(qMax(0, column.Scale));
    }
    // Nothing the file format defines today; the values still come across as the
    // library reads them, and the column keeps no affinity so that none is altered.
    return QStringLiteral("BLOB");
}

QString JetTypeName(int type) {
    switch (TJetType(type)) {
    case TJetType::Bool:
        return QStringLiteral("Yes/No");
    case TJetType::Byte:
        return QStringLiteral("Byte");
    case TJetType::Int:
        return QStringLiteral("Integer");
    case TJetType::LongInt:
        return QStringLiteral("Long Integer");
    case TJetType::Money:
        return QStringLiteral("Currency");
    case TJetType::Float:
        return QStringLiteral("Single");
    case TJetType::Double:
        return QStringLiteral("Double");
    case TJetType::DateTime:
        return QStringLiteral("Date/Time");
    case TJetType::Binary:
        return QStringLiteral("Binary");
    case TJetType::Text:
        return QStringLiteral("Text");
    case TJetType::Ole:
        return QStringLiteral("OLE Object");
    case TJetType::Memo:
        return QStringLiteral("Memo");
    case TJetType::RepId:
        return QStringLiteral("Replication ID");
    case TJetType::Numeric:
        return QStringLiteral("Decimal");
    case TJetType::Complex:
        return QStringLiteral("Attachment");
    }
    return QStringLiteral("type 0x%1").arg(type, 2, 16, QLatin1Char('0'));
}

// The day and the time of day are split first because the fraction runs forward even for negative
// values: -1.25 is day -1 plus 0.25, which is 1899-12-29 06:00, while plain addition would give
// 1899-12-28 18:00.
QVariant JetDateTimeValue(double days) {
    // QDate reaches far beyond Access's own range (years 100 to 9999); anything outside
    // a few million days is damage and is kept as the bare number.
    if (!std::isfinite(days) || std::fabs(days) > 4.0e6)
        return days;
    double whole = std::trunc(days);
    qint64 msecs = std::llround(std::fabs(days - whole) * 86400000.0);
    // Rounding can fill the whole day: a fraction of 0.999999999 becomes 86400000 ms, which QTime
    // cannot hold. It is carried to midnight of the next day, and adding 1 is right for negative
    // days too.
    if (msecs >= 86400000) {
        msecs -= 86400000;
        whole += 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(msecs));
    if (!date.isValid() || !time.isValid())
        return days;
    return DateTimeToStorage(QDateTime(date, time, Qt::UTC));
}

// Goes through decimal text instead of widening the bits. Infinities and NaN are passed on
// directly, as is the plain widened value should the formatting fail.
double JetSingleToDouble(float value) {
    if (!std::isfinite(value))
        return double(value);
    char buffer[64];
    // Without a precision argument to_chars writes the shortest text that restores the float. It
    // adds no terminating zero, which strtod needs; such text is far shorter than 64 characters,
    // so there is room for one.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc())
        return double(value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}
