#pragma once

#include <QByteArray>

// A finite double as decimal digits: value = ±0.Digits × 10^Exp, with no leading or
// trailing zeros in Digits (empty for zero). The formatting routines round and cut
// on this form, so 2.675 rounds to 2.68 as a clerk expects, not to 2.67 as the
// binary value 2.67499999… would.
struct TDecimal {
    QByteArray Digits;
    int Exp = 0;
    bool Negative = false;

    // The value with at most `precision` significant digits (1 to 17).
    static TDecimal FromDouble(double value, int precision = 15);

    bool IsZero() const { return Digits.isEmpty(); }
    // Rounds half away from zero to the given number of decimals (may be negative to
    // round to tens, hundreds, …).
    void RoundTo(int decimals);
    // Digits before the decimal point, without leading zeros; empty below 1.
    QByteArray IntegerDigits() const;
    // The first `count` digits after the decimal point, zero-padded.
    QByteArray FractionDigits(int count) const;
};
