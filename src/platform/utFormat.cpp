/*
 * Holds two fixed sets of format settings and writes doubles as text in general, fixed and
 * currency form. The number routines first deal with non-finite values, then convert to TDecimal
 * and assemble the text from its digits, so rounding happens in decimal. FormatCurrency builds on
 * FloatToStrFixed for the amount and adds only the symbol and the sign. The routines keep no state
 * of their own; separators and symbol placement come from the settings passed in.
 */
#include "platform/utFormat.h"

#include "platform/utDecimal.h"

#include <cmath>

// ---------------------------------------------------------------------------------
// Settings

const TFormatSettings& TFormatSettings::Program() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Initialisation of a local static is thread-safe.
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.DecimalSeparator = u'.';
        s.ThousandSeparator = u',';
        s.DateSeparator = u'-';
        s.TimeSeparator = u':';
        s.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
        s.LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
        s.ShortTimeFormat = QStringLiteral("HH:mm");
        s.LongTimeFormat = QStringLiteral("HH:mm:ss");
        s.TimeAMString = QStringLiteral("上午");
        s.TimePMString = QStringLiteral("下午");
        s.LongMonthNames = QStringList{"一月", "二月", "三月", "四月", "五月",   "六月",
                                       "七月", "八月", "九月", "十月", "十一月", "十二月"};
        s.ShortMonthNames = s.LongMonthNames;
        s.ShortDayNames = QStringList{"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
        s.LongDayNames = QStringList{"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
        s.CurrencyString = QStringLiteral("\u00A5");
        s.CurrencyFormat = 0;
        // Puts the minus between symbol and amount: -1234.5 with two decimals reads "¥-1,234.50",
        // where the US settings below give "($1,234.50)".
        s.NegCurrFormat = 2;
        s.CurrencyDecimals = 2;
        return s;
    }();
    return settings;
}

const TFormatSettings& TFormatSettings::EnglishUS() {
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.DecimalSeparator = u'.';
        s.ThousandSeparator = u',';
        s.DateSeparator = u'/';
        s.TimeSeparator = u':';
        s.ShortDateFormat = QStringLiteral("M/d/yyyy");
        s.LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
        s.ShortTimeFormat = QStringLiteral("h:mm AMPM");
        s.LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
        s.TimeAMString = QStringLiteral("AM");
        s.TimePMString = QStringLiteral("PM");
        s.ShortMonthNames =
            QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        s.LongMonthNames = QStringList{"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
        s.ShortDayNames = QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        s.LongDayNames =
            QStringList{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        s.CurrencyString = QStringLiteral("$");
        s.CurrencyFormat = 0;
        s.NegCurrFormat = 0;
        s.CurrencyDecimals = 2;
        return s;
    }();
    return settings;
}

namespace Fmt {

namespace {

// Longest run of decimals we write; beyond the 15 significant digits of a double
// they are zeros anyway, this only bounds the work for absurd patterns.
constexpr int MaxDecimals = 1000;

QString NonFiniteText(double value) {
    // NaN has to be tested first: it compares false with 0 and would otherwise come out as "INF".
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Expects bare digits: a sign would be counted as a digit, and "-123" would become "-,123".
// Callers add the sign afterwards.
QString GroupThousands(const QString& digits, QChar separator) {
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (int i = 0; i < digits.size(); ++i) {
        out += digits.at(i);
        // Digits still to come after this one. A separator goes in when that count is a multiple
        // of three, and the test for more than zero keeps one from trailing: "1234567" gets them
        // after the 1 and the 4.
        const int fromRight = digits.size() - 1 - i;
        if (fromRight > 0 && fromRight % 3 == 0)
            out += separator;
    }
    return out;
}

} // namespace

QString FloatToStrGeneral(double value, const TFormatSettings& settings) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const TDecimal d = TDecimal::FromDouble(value);
    if (d.IsZero())
        return QStringLiteral("0");
    QString out;
    if (d.Negative)
        out += u'-';
    // Exp counts from in front of the first digit, one more than the scientific exponent. So 10^15
    // has Exp 16 and is written "1E15", while 0.00001 has Exp -4 and is still written out in full.
    if (d.Exp > 15 || d.Exp < -4) {
        out += QChar::fromLatin1(d.Digits.at(0));
        if (d.Digits.size() > 1)
            out += settings.DecimalSeparator + QString::fromLatin1(d.Digits.mid(1));
        const int exponent = d.Exp - 1;
        out += u'E';
        out += QString::number(exponent);
        return out;
    }
    const QByteArray whole = d.IntegerDigits();
    out += whole.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(whole);
    // Digits has no trailing zeros, so this is exactly the number of decimals needed: 2.675 has
    // four digits and Exp 1, giving three. For 1500 it is negative and no separator is written.
    const int fractionCount = int(d.Digits.size()) - d.Exp;
    if (fractionCount > 0)
        out += settings.DecimalSeparator + QString::fromLatin1(d.FractionDigits(fractionCount));
    return out;
}

QString FloatToStrFixed(double value, int decimals, bool thousands, const TFormatSettings& settings) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    decimals = qBound(0, decimals, MaxDecimals);
    // Rounding comes before the integer part is read, because it can lengthen it: 999.995 to two
    // decimals becomes 1000.00, and grouping must see the fourth digit.
    TDecimal d = TDecimal::FromDouble(value);
    d.RoundTo(decimals);
    QString whole = QString::fromLatin1(d.IntegerDigits());
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString out;
    // RoundTo can reach zero and leave Negative set; the second test makes -0.004 with two
    // decimals "0.00" and not "-0.00".
    if (d.Negative && !d.IsZero())
        out += u'-';
    out += thousands ? GroupThousands(whole, settings.ThousandSeparator) : whole;
    if (decimals > 0)
        out += settings.DecimalSeparator + QString::fromLatin1(d.FractionDigits(decimals));
    return out;
}

// The number of decimals is the caller's argument; the CurrencyDecimals setting is not consulted
// here.
QString FormatCurrency(double value, int decimals, const TFormatSettings& settings) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    QString amount = FloatToStrFixed(std::fabs(value), decimals, true, settings);
    const QString& sym = settings.CurrencyString;
    // The amount was formatted without its sign, so the sign is decided separately. The value is
    // rounded with the same bounds as in FloatToStrFixed, so an amount that shows as zero, such as
    // -0.004 with two decimals, takes the positive layout.
    TDecimal d = TDecimal::FromDouble(value);
    d.RoundTo(qBound(0, decimals, MaxDecimals));
    if (!d.Negative || d.IsZero()) {
        switch (settings.CurrencyFormat) {
        case 1:
            return amount + sym;
        case 2:
            return sym + u' ' + amount;
        case 3:
            return amount + u' ' + sym;
        default:
            return sym + amount;
        }
    }
    // Numbers outside 1 to 15, like 0 itself, fall to the default and give the parenthesised form
    // "($1)".
    switch (settings.NegCurrFormat) {
    case 1:
        return u'-' + sym + amount;
    case 2:
        return sym + u'-' + amount;
    case 3:
        return sym + amount + u'-';
    case 4:
        return u'(' + amount + sym + u')';
    case 5:
        return u'-' + amount + sym;
    case 6:
        return amount + u'-' + sym;
    case 7:
        return amount + sym + u'-';
    case 8:
        return u'-' + amount + u' ' + sym;
    case 9:
        return u'-' + sym + u' ' + amount;
    case 10:
        return amount + u' ' + sym + u'-';
    case 11:
        return sym + u' ' + amount + u'-';
    case 12:
        return sym + u' ' + u'-' + amount;
    case 13:
        return amount + u'-' + u' ' + sym;
    case 14:
        return QStringLiteral("(") + sym + u' ' + amount + u')';
    case 15:
        return u'(' + amount + u' ' + sym + u')';
    default:
        return u'(' + sym + amount + u')';
    }
}

} // namespace Fmt
