// The Chinese conversions of display formats: money and numerals in upper-case
// Chinese numerals, and dates in Chinese numerals.

#include "platform/utDecimal.h"
#include "printing/qxDisplayFormat.h"

#include <cmath>

namespace {

const QString MoneyDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// Units of the money text, from 10^11 down to the fen.
const QString MoneyUnits = QStringLiteral("仟佰拾亿仟佰拾万仟佰拾元角分");
const int MoneyYuan = 11;
const int MoneyWan = 7;
const int MoneyYi = 3;
// Units of the numeral text by position from the ones (none for the ones).
const QString NumeralUnits[16] = {"",   "拾", "佰", "仟", "万", "拾", "佰", "仟",
                                  "亿", "拾", "佰", "仟", "万", "拾", "佰", "仟"};
const QString DateDigits = QStringLiteral("○一二三四五六七八九");

QChar MoneyDigit(char digit) {
    return MoneyDigits.at(digit - '0');
}

} // namespace

QString TqxDisplayFormat::MoneyText(double value) {
    if (value == 0)
        return QString();
    if (!std::isfinite(value))
        return Fmt::FloatToStrGeneral(value);
    // The amount in yuan with two decimals; each digit takes the unit that its place
    // has, the first one counted back from the fen.
    const QString amount = Fmt::FloatToStrFixed(std::fabs(value), 2, false);
    // The unit table reaches to the hundred-billions; larger amounts are written as
    // the plain number rather than with units that do not exist.
    if (amount.size() > 15)
        return Fmt::FloatToStrGeneral(value);
    if (amount == QLatin1String("0.00"))
        return QString(); // a fraction of a fen is nothing to write
    QByteArray digits = amount.toLatin1();
    digits.replace(".", "");
    const int start = 15 - int(amount.size());
    auto digitAt = [&](int unit) {
        return unit >= start ? digits.at(unit - start) : '0';
    };

    QString text;
    for (int k = 0; k < digits.size(); ++k) {
        const int unit = start + k;
        const char digit = digits.at(k);
        if (digit != '0') {
            text += MoneyDigit(digit);
            text += MoneyUnits.at(unit);
            continue;
        }
        if (!text.endsWith(u'零'))
            text += u'零';
        bool writeUnit = unit == MoneyYi || unit == MoneyWan || unit == MoneyYuan;
        // A wan group of nothing but zeros has no wan to name: 100000000 is 壹亿元整,
        // not 壹亿万元整.
        if (unit == MoneyWan && digitAt(4) == '0' && digitAt(5) == '0' && digitAt(6) == '0')
            writeUnit = false;
        if (writeUnit) {
            text.chop(1);
            text += MoneyUnits.at(unit);
            text += u'零';
        }
    }
    if (text.endsWith(u'零'))
        text.chop(1);
    if (text.startsWith(u'零'))
        text.remove(0, 1);
    if (!text.endsWith(u'分') && !text.endsWith(u'角'))
        text += u'整';
    if (text.startsWith(u'元'))
        text.remove(0, 2);
    if (value < 0)
        text.prepend(u'负');
    return text;
}

QString TqxDisplayFormat::NumeralText(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return Fmt::FloatToStrGeneral(value);
    const TDecimal d = TDecimal::FromDouble(value);
    const QByteArray whole = d.IntegerDigits();
    if (whole.size() > 15) // rounded up to 10^15
        return Fmt::FloatToStrGeneral(value);
    const int fractionCount = int(d.Digits.size()) - d.Exp;
    const QByteArray fraction = fractionCount > 0 ? d.FractionDigits(fractionCount) : QByteArray();

    QString text;
    if (d.Negative && !d.IsZero())
        text += u'负';
    if (whole.isEmpty()) {
        text += u'零';
    } else {
        const int length = int(whole.size());
        auto digitAt = [&](int position) {
            return position < length ? whole.at(length - 1 - position) : '0';
        };
        auto groupIsZero = [&](int lowest) {
            for (int p = lowest; p < lowest + 4; ++p)
                if (digitAt(p) != '0')
                    return false;
            return true;
        };
        bool inRun = false;
        for (int position = length - 1; position >= 0; --position) {
            const char digit = digitAt(position);
            if (digit != '0') {
                text += MoneyDigit(digit);
                text += NumeralUnits[position];
                inRun = false;
                continue;
            }
            // Zeros close with the unit of a group (亿, 万) or at the ones; a wan group
            // of nothing but zeros has no wan to name (100000000 is 壹亿, not 壹亿万).
            bool closes = position == 0 || position == 8 || position == 4 || position == 12;
            if ((position == 4 || position == 12) && groupIsZero(position))
                closes = false;
            if (!inRun) {
                if (closes) {
                    text += NumeralUnits[position];
                } else {
                    text += u'零';
                    inRun = true;
                }
            } else if (closes) {
                text.chop(1); // the pending 零
                text += NumeralUnits[position];
                inRun = false;
            }
        }
    }
    if (!fraction.isEmpty()) {
        text += u'点';
        for (const char digit : fraction)
            text += MoneyDigit(digit);
    }
    return text;
}

QString TqxDisplayFormat::ChineseDate(const QDate& date) {
    if (!date.isValid())
        return QString();
    auto digitsOf = [](int number) -> QString {
        QString out;
        for (const QChar c : QString::number(number))
            out += c.isDigit() ? DateDigits.at(c.digitValue()) : c;
        return out;
    };
    auto monthDay = [&](int number, bool day) -> QString {
        if (number == 10)
            return QStringLiteral("十");
        if (day && number == 20)
            return QStringLiteral("二十");
        if (day && number == 30)
            return QStringLiteral("三十");
        const QString s = digitsOf(number);
        if (s.size() != 2)
            return s;
        if (s.at(0) == u'一')
            return QStringLiteral("十") + s.at(1);
        return s.at(0) + QStringLiteral("十") + s.at(1);
    };
    return digitsOf(date.year()) + u'年' + monthDay(date.month(), false) + u'月' +
           monthDay(date.day(), true) + u'日';
}
