/*
 * Turns a field value into the text shown or printed for it, under a display format whose meaning
 * depends on the field's type. The type code is first reduced to a group, and each group reads the
 * format its own way: a "%s" template or edit mask for text, a number pattern for numbers, a
 * "true;false" pair for booleans, a date pattern for dates and times. A value that does not fit
 * its group is shown as its own text. Separately, the preset lists offer sample captions with
 * ready formats that the same formatting code understands. One process-wide pointer selects the
 * formatter object in use, with a built-in default behind it.
 */
#include "printing/qxDisplayFormat.h"

#include "platform/utEditMask.h"

#include <QDateTime>
#include <QTime>

#include <atomic>
#include <cmath>

namespace {

enum TGroup { NoGroup, TextGroup, NumberGroup, BooleanGroup, DateGroup, TimeGroup, DateTimeGroup };

// Groups decide how the format is read; a type code outside these cases ends up as empty text,
// whatever the value.
TGroup GroupOf(int dataType) {
    switch (dataType) {
    case QxFieldType::String:
    case QxFieldType::Memo:
    case QxFieldType::WideString:
        return TextGroup;
    case QxFieldType::Integer:
    case QxFieldType::Float:
    case QxFieldType::Currency:
    case QxFieldType::BCD:
        return NumberGroup;
    case QxFieldType::Boolean:
        return BooleanGroup;
    case QxFieldType::Date:
        return DateGroup;
    case QxFieldType::Time:
        return TimeGroup;
    case QxFieldType::DateTime:
        return DateTimeGroup;
    default:
        return NoGroup;
    }
}

// The value's own text, as the data layer would show it without a format.
QString ValueText(const QVariant& value) {
    // QVariant would write booleans in lower case, so the capitalised words are given here.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

// Goes by the stored type, so a string of digits does not count as numeric; ToDateTime therefore
// never takes "39805" as a day number.
bool IsNumeric(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Date-time values arrive as Qt date types, as the stored texts of the database
// ("2008-12-23", "2008-12-23 10:30:00", ISO with "T") or as day numbers counted from
// 1899-12-30 (the older files' date-time scale).
bool ToDateTime(const QVariant& value, QDate& date, QTime& time) {
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        date = dt.date();
        time = dt.time();
        return dt.isValid();
    }
    case QMetaType::QDate:
        date = value.toDate();
        time = QTime(0, 0);
        return date.isValid();
    case QMetaType::QTime:
        // A lone time leaves the date invalid, which is how FormatWith can tell that no day was
        // given.
        date = QDate();
        time = value.toTime();
        return time.isValid();
    default:
        break;
    }
    if (IsNumeric(value)) {
        const double days = value.toDouble();
        // Rejects NaN and infinities, and keeps the day count small enough for the integer cast
        // and the date arithmetic below.
        if (!std::isfinite(days) || std::fabs(days) > 3e6)
            return false;
        // The whole part picks the day and the rest the time: 39805.4375 gives 2008-12-23 and
        // 0.4375 * 86400000 = 37800000 ms, which is 10:30.
        const double whole = std::floor(days);
        qint64 msecs = qRound64((days - whole) * 86400000.0);
        // A fraction just under one can round up to a full day. QTime would wrap that to midnight
        // of the same day, so it is held at 23:59:59.999.
        if (msecs >= 86400000)
            msecs = 86400000 - 1;
        date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
        time = QTime(0, 0).addMSecs(static_cast<int>(msecs));
        return date.isValid();
    }
    const QString text = value.toString().trimmed();
    static const char* const dateTimeFormats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                                  "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss.zzz",
                                                  "yyyy-MM-ddTHH:mm:ss"};
    // Parsing must match the whole text, so a date without a time fails every format here and is
    // left to the date-only attempt below.
    for (const char* format : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid()) {
            date = dt.date();
            time = dt.time();
            return true;
        }
    }
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) {
        date = d;
        time = QTime(0, 0);
        return true;
    }
    for (const char* format : {"HH:mm:ss", "HH:mm"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid()) {
            date = QDate();
            time = t;
            return true;
        }
    }
    return false;
}

void Add(QStringList& list, const QString& caption, const QString& format) {
    list.append(caption + TqxDisplayFormat::EntrySeparator + format);
}

std::atomic<const TqxDisplayFormat*> RegisteredClass{nullptr};

} // namespace

QString TqxDisplayFormat::Format(const QString& displayFormat, int dataType, const QVariant& value) const {
    return FormatWith(displayFormat, dataType, value, TFormatSettings::Program());
}

QString TqxDisplayFormat::FormatWith(const QString& displayFormat, int dataType, const QVariant& value,
                                     const TFormatSettings& settings) const {
    // Tested before the type, so a null boolean gives empty text rather than the "false" half of
    // its format.
    if (value.isNull())
        return QString();
    const TGroup group = GroupOf(dataType);
    if (group == NoGroup)
        return QString();

    if (group == TextGroup) {
        const QString text = ValueText(value);
        // A "%s" makes the format a plain template and bypasses the edit mask: "No. %s" with "17"
        // gives "No. 17". Each "%s" is replaced.
        if (displayFormat.contains(QLatin1String("%s"))) {
            QString out = displayFormat;
            return out.replace(QLatin1String("%s"), text);
        }
        if (displayFormat.isEmpty())
            return text;
        return TEditMask(displayFormat, settings).FormatText(text);
    }

    if (group == NumberGroup) {
        bool ok = false;
        // Numeric strings convert too, so "12.5" stored as text is still formatted as a number.
        const double number = value.toDouble(&ok);
        if (!ok)
            return ValueText(value); // not a number: shown as it is rather than as 0
        // This name and the next stand for whole conversions and must match exactly; they are
        // tested before the format is treated as a number pattern.
        if (displayFormat == QStringLiteral("人民币大写"))
            return MoneyText(number);
        if (displayFormat == QStringLiteral("数值大写"))
            return NumeralText(number);
        // A "$" asks for an amount of money written by the system's own currency rules
        // (symbol, its place, the negative form "¥-1,234.40"), with the decimals of the
        // first section; the pattern's own negative section ("($#,0.00)") is not used.
        if (displayFormat.contains(u'$'))
            return Fmt::FormatCurrency(number, Fmt::PatternDecimals(displayFormat.section(u';', 0, 0)),
                                       settings);
        if (!displayFormat.isEmpty())
            return Fmt::FormatFloat(displayFormat, number, settings);
        // Only reached with an empty format: currency fields then take the decimals of the
        // settings, other numbers the general form.
        if (dataType == QxFieldType::Currency)
            return Fmt::FormatCurrency(number, settings.CurrencyDecimals, settings);
        return Fmt::FloatToStrGeneral(number, settings);
    }

    if (group == BooleanGroup) {
        // Booleans of SQLite files come back as 0 and 1; they are booleans all the same.
        const bool isBoolean = value.typeId() == QMetaType::Bool || IsNumeric(value);
        if (displayFormat.isEmpty() || !isBoolean)
            return ValueText(value);
        const bool truth = value.typeId() == QMetaType::Bool ? value.toBool() : value.toDouble() != 0;
        const int separator = displayFormat.indexOf(u';');
        // Without a semicolon the whole format is the text for true, and false shows nothing.
        if (separator < 0)
            return truth ? displayFormat : QString();
        // The split is at the first semicolon: "Yes;No" gives "No" for false, and ";Not OK" gives
        // an empty text for true.
        return truth ? displayFormat.left(separator) : displayFormat.mid(separator + 1);
    }

    QDate date;
    QTime time;
    if (!ToDateTime(value, date, time))
        return ValueText(value);
    // "pdddd" is handled here and not by the pattern formatter. A value holding only a time has no
    // day, so day zero of the numeric scale stands in.
    if ((group == DateGroup || group == DateTimeGroup) && displayFormat == QLatin1String("pdddd"))
        return ChineseDate(date.isValid() ? date : QDate(1899, 12, 30));
    QString pattern = displayFormat;
    if (pattern.isEmpty()) {
        if (group == DateGroup)
            pattern = settings.ShortDateFormat;
        else if (group == TimeGroup)
            pattern = settings.LongTimeFormat;
        else
            pattern = QStringLiteral("c");
    }
    // The date can still be invalid here, when the value was a time alone.
    return Fmt::FormatDateTime(pattern, date, time, settings);
}

// Replaces the caller's list. Each entry joins a sample caption and its format with
// EntrySeparator, so a reader has to split it there.
void TqxDisplayFormat::DisplayFormats(int dataType, QStringList& list) const {
    list.clear();
    switch (dataType) {
    case QxFieldType::String:
    case QxFieldType::WideString:
        Add(list, "Phone", "!\\(999\\)\\ 000\\-0000;0; ");
        Add(list, "Extension", "!99999;0; ");
        Add(list, "Social Security", "000\\-00\\-0000;0; ");
        Add(list, "Short Zip Code", "00000;0; ");
        Add(list, "Long Zip Code", "00000\\-9999;0; ");
        Add(list, "Date", "!99/99/00;0; ");
        Add(list, "Long Time", "!90:00:00\\ >LL;0; ");
        Add(list, "Short Time", "!90:00;0; ");
        break;
    case QxFieldType::Integer:
    case QxFieldType::Float:
    case QxFieldType::BCD:
        Add(list, "-1,234", "#,0;-#,0");
        Add(list, "-1,234.40", "#,0.00;-#,0.00");
        Add(list, "(1,234.40)", "#,0.00;(#,0.00)");
        // Formats with "$" use only the decimals of their first section, so this entry and the
        // next produce the same text.
        Add(list, "($1,234.40)", "$#,0.00;($#,0.00)");
        Add(list, "-$1,234.40", "$#,0.00;-$#,0.00");
        Add(list, "-$1,234", "$#,0;-$#,0");
        Add(list, "($1,234)", "$#,0;($#,0)");
        Add(list, "-1234.4 %", "0 %");
        Add(list, "-1234.40 %", "0.00 %");
        Add(list, "一仟贰佰叁拾肆元整", "人民币大写");
        Add(list, "一仟贰佰叁拾肆", "数值大写");
        break;
    case QxFieldType::Boolean:
        Add(list, "Yes", "Yes;No");
        Add(list, "Y", "Y;N");
        Add(list, "True", "True;False");
        Add(list, "T", "T;F");
        Add(list, "OK", "OK;");
        Add(list, "Done", "Done;");
        // The caption is the text for true, which is empty in these two formats.
        Add(list, "", ";Not OK");
        Add(list, "", ";Not Done");
        break;
    // Date-time fields get these two combined formats first and then, by falling through, the
    // whole date list.
    case QxFieldType::DateTime:
        Add(list, "3/4/95 1:30:55 PM", "m/d/yy h:nn:ss AM/PM");
        Add(list, "3/4/95 13:30:55", "m/d/yy h:nn:ss");
        [[fallthrough]];
    case QxFieldType::Date:
        Add(list, "3/4/95", "m/d/yy");
        Add(list, "03/04/95", "mm/dd/yy");
        Add(list, "03/04/1995", "mm/dd/yyyy");
        Add(list, "4-Mar-95", "d-mmm-yy");
        Add(list, "04-Mar-95", "dd-mmm-yy");
        Add(list, "March 4, 1995", "mmmm d, yyyy");
        Add(list, "3/4", "m/d");
        Add(list, "Mar-95", "mmm-yy");
        Add(list, "March-95", "mmmm-yy");
        Add(list, "三月", "mmm");
        Add(list, "三月星期一", "mmmdddd");
        Add(list, "三月星期一", "mmmdddd");
        Add(list, "1995年3月4日", "dddddd");
        Add(list, "1995年3月", "yyyymmm");
        Add(list, "一九九九年三月四日", "pdddd");
        break;
    case QxFieldType::Time:
        Add(list, "1:30 PM", "h:nn AM/PM");
        Add(list, "13:30", "h:nn");
        Add(list, "1:30:55 PM", "h:nn:ss AM/PM");
        Add(list, "13:30:55", "h:nn:ss");
        break;
    // Types without presets, Memo and Currency among them, get an empty list.
    default:
        break;
    }
}

// The default object is built on first use and serves while nothing, or null, is registered.
const TqxDisplayFormat& DisplayFormatClass() {
    static const TqxDisplayFormat defaultClass;
    const TqxDisplayFormat* registered = RegisteredClass.load();
    return registered ? *registered : defaultClass;
}

// Keeps the bare pointer without taking ownership: the object must outlive its registration and
// any reference already handed out. Passing null brings the default back.
void RegisterDisplayFormatClass(const TqxDisplayFormat* displayFormat) {
    RegisteredClass.store(displayFormat);
}
