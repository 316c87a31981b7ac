/*
 * Turns a finite double into decimal digits and does the rounding and cutting there, away from
 * binary fractions. FromDouble builds the value, RoundTo changes it in place, and the two digit
 * getters then read its parts. Round before reading, since a carry can move the decimal point.
 */
#include "platform/utDecimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

TDecimal TDecimal::FromDouble(double value, int precision) {
    TDecimal d;
    if (!std::isfinite(value) || value == 0)
        return d;
    d.Negative = value < 0;
    precision = precision < 1 ? 1 : (precision > 17 ? 17 : precision);
    char buffer[64];
    // "d.ddddde±XX": one digit, the point, precision-1 digits, the exponent.
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
    const char* p = buffer;
    d.Digits.append(*p++);
    if (*p == '.')
        ++p;
    while (*p >= '0' && *p <= '9')
        d.Digits.append(*p++);
    // printf leaves one digit before the point while Digits starts after it, hence the extra 1:
    // 0.05 prints with exponent -02 and becomes Digits "5", Exp -1.
    if (*p == 'e' || *p == 'E')
        d.Exp = std::atoi(p + 1) + 1;
    while (!d.Digits.isEmpty() && d.Digits.endsWith('0'))
        d.Digits.chop(1);
    if (d.Digits.isEmpty())
        d.Exp = 0;
    return d;
}

void TDecimal::RoundTo(int decimals) {
    if (Digits.isEmpty())
        return;
    // Digits that stay: those before the point plus `decimals` after it.
    const long long keepLong = static_cast<long long>(Exp) + decimals;
    if (keepLong >= Digits.size())
        return;
    // The value is under a tenth of the rounding unit, so it becomes zero; Negative stays as it
    // was.
    if (keepLong < 0) {
        Digits.clear();
        Exp = 0;
        return;
    }
    const int keep = static_cast<int>(keepLong);
    const bool up = Digits.at(keep) >= '5';
    Digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && Digits.at(i) == '9') {
            Digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            Digits[i] = static_cast<char>(Digits.at(i) + 1);
        } else {
            // The carry ran off the front: 9.99 to one decimal turns "99" into "100" with Exp 2,
            // and 0.6 to no decimals keeps no digit and becomes 1.
            Digits.prepend('1');
            ++Exp;
        }
    }
    while (!Digits.isEmpty() && Digits.endsWith('0'))
        Digits.chop(1);
    if (Digits.isEmpty())
        Exp = 0;
}

QByteArray TDecimal::IntegerDigits() const {
    if (Digits.isEmpty() || Exp <= 0)
        return {};
    QByteArray out = Digits.left(Exp);
    if (out.size() < Exp)
        out.append(QByteArray(Exp - out.size(), '0'));
    return out;
}

QByteArray TDecimal::FractionDigits(int count) const {
    QByteArray out(count > 0 ? count : 0, '0');
    for (int i = 0; i < count; ++i) {
        // A negative index is a zero between the point and the first digit: 0.05 gives "05" for
        // two places.
        const long long index = static_cast<long long>(Exp) + i;
        if (index >= 0 && index < Digits.size())
            out[i] = Digits.at(static_cast<int>(index));
        else if (index >= Digits.size())
            break;
    }
    return out;
}
