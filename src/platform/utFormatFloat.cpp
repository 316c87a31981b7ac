// Number patterns of the formatting routines (see utFormat.h for the pattern language).

#include "platform/utDecimal.h"
#include "platform/utFormat.h"

#include <cmath>

namespace Fmt {

namespace {

// SectionDecimals and PatternDecimals both apply this limit, so the number of decimals reported
// and the number written stay in step.
constexpr int MaxDecimals = 1000;
// Limits only the zero padding of the exponent; a longer exponent is still written in full.
constexpr int MaxExponentDigits = 4;

// One section of a number pattern, taken apart.
struct TSection {
    enum TKind { Literal, IntDigit, Point, FracDigit, Exponent };
    struct TItem {
        TKind Kind = Literal;
        QString Text;   // literal text; for Exponent the letter ("E" or "e")
        QChar Sign;     // Exponent: '+' (always signed) or '-' (sign when negative)
        int Digits = 0; // Exponent: least digits of the exponent
    };
    // In pattern order, as Render writes them. The counters below are complete only after the
    // whole section is parsed, and Render needs them before it writes the first digit.
    QList<TItem> Items;
    bool Thousands = false;
    bool Scientific = false;
    int IntCount = 0;      // digit placeholders before the point
    // "#,##0" has IntCount 4 and FirstIntZero 3, so 4 - 3 = 1 digit must be written. -1 means
    // there is no "0".
    int FirstIntZero = -1; // index of the first "0" among them
    int FracCount = 0;     // digit placeholders after the point
    // "0.0##" has FracCount 3 and LastFracZero 0, so one decimal always stays and two may be
    // dropped.
    int LastFracZero = -1; // index of the last "0" among them

    bool HasDigits() const { return IntCount + FracCount > 0; }
};

// A ";" inside quotes does not split. The quotes stay in the text because ParseSection still has
// to tell literals from placeholders. The result has at least one entry, which is empty for an
// empty pattern.
QStringList SplitSections(const QString& pattern) {
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    sections.append(current);
    return sections;
}

TSection ParseSection(const QString& text, const TFormatSettings& settings) {
    TSection section;
    bool afterPoint = false;
    // Neighbouring literal characters are joined into one item, so "abc" is not kept as three.
    auto literal = [&section](const QString& s) {
        if (!section.Items.isEmpty() && section.Items.last().Kind == TSection::Literal)
            section.Items.last().Text += s;
        else
            section.Items.append(TSection::TItem{TSection::Literal, s, QChar(), 0});
    };
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            const int end = text.indexOf(c, i + 1);
            const int stop = end < 0 ? n : end;
            literal(text.mid(i + 1, stop - i - 1));
            // Stands on the closing quote, which the loop's own step then passes.
            i = stop;
        } else if (c == u'0' || c == u'#') {
            if (!afterPoint) {
                // Only the first "0" is recorded, since each placeholder after it must also write
                // a digit: "0##" turns 7 into "007".
                if (c == u'0' && section.FirstIntZero < 0)
                    section.FirstIntZero = section.IntCount;
                ++section.IntCount;
                section.Items.append(TSection::TItem{TSection::IntDigit, QString(), QChar(), 0});
            } else {
                // Overwritten by each further "0", so the last one counts: "0.0#0" keeps all three
                // decimals.
                if (c == u'0')
                    section.LastFracZero = section.FracCount;
                ++section.FracCount;
                section.Items.append(TSection::TItem{TSection::FracDigit, QString(), QChar(), 0});
            }
        } else if (c == u'.' && !afterPoint && !section.Scientific) {
            // Only the first point divides the number. A later one, or one behind the exponent,
            // ends up as literal text.
            afterPoint = true;
            section.Items.append(TSection::TItem{TSection::Point, QString(), QChar(), 0});
        } else if (c == u',') {
            // The comma writes nothing where it stands; anywhere outside quotes it turns on
            // grouping for the whole section.
            section.Thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < n &&
                   (text.at(i + 1) == u'+' || text.at(i + 1) == u'-') && !section.Scientific &&
                   section.HasDigits()) {
            // Needs a digit placeholder before it and a sign after it, so an "E" in ordinary text
            // stays a literal.
            section.Scientific = true;
            TSection::TItem item{TSection::Exponent, QString(c), text.at(i + 1), 0};
            i += 2;
            while (i < n && text.at(i) == u'0') {
                ++item.Digits;
                ++i;
            }
            // The inner loop has stopped one past the last zero; without this step back the outer
            // loop would skip that character.
            --i;
            item.Digits = qBound(1, item.Digits, MaxExponentDigits);
            section.Items.append(item);
        } else if (c == u'$') {
            literal(settings.CurrencyString);
        } else {
            literal(QString(c));
        }
    }
    return section;
}

// Decimals the section writes before trailing "#" zeros are dropped.
int SectionDecimals(const TSection& section) {
    return qMin(section.FracCount, MaxDecimals);
}

// The rounded absolute value of a section is zero: such a value is written as zero,
// never as "-0.00".
bool RoundsToZero(double value, const TSection& section) {
    // A fixed section asks about the rounded value: 0.004 is zero in "0.00". A scientific section
    // moves the point instead, so there 0.004 is still 4E-3 and only a true zero counts.
    TDecimal d = TDecimal::FromDouble(value);
    if (section.Scientific)
        return d.IsZero();
    d.RoundTo(SectionDecimals(section));
    return d.IsZero();
}

QString Render(const TSection& section, double absValue, bool minus, const TFormatSettings& settings) {
    // Without placeholders just the literal text is written; neither the number nor its sign
    // appears.
    if (!section.HasDigits()) {
        QString out;
        for (const TSection::TItem& item : section.Items)
            out += item.Text;
        return out;
    }

    QByteArray whole;    // integer digits to write
    QByteArray fraction; // fraction digits to write
    int exponent = 0;
    TDecimal d = TDecimal::FromDouble(absValue);
    if (section.Scientific) {
        // One digit before the point, the section's decimals after it.
        if (!d.IsZero()) {
            // Exp counts the digits before the point: 1234 has Exp 4, thus exponent 3, and setting
            // Exp to 1 makes it 1.234. Rounding must come after that, so that the decimals are
            // those of the mantissa.
            exponent = d.Exp - 1;
            d.Exp = 1;
            d.RoundTo(SectionDecimals(section));
            if (d.Exp > 1) { // 9.99 rounded up to 10.0
                d.Exp = 1;
                ++exponent;
            }
        }
        whole = d.IntegerDigits();
        if (whole.isEmpty())
            whole = "0";
    } else {
        // Rounded before the digits are split, so that a carry reaches the integer part: 9.996 in
        // "0.00" becomes 10 and 00.
        d.RoundTo(SectionDecimals(section));
        whole = d.IntegerDigits();
    }
    const int mandatoryInt = section.FirstIntZero < 0 ? 0 : section.IntCount - section.FirstIntZero;
    if (whole.size() < mandatoryInt)
        whole.prepend(QByteArray(mandatoryInt - whole.size(), '0'));
    fraction = d.FractionDigits(SectionDecimals(section));
    // Trailing zeros go as far as the "#" placeholders allow.
    int shownFraction = fraction.size();
    // 1.5 in "0.0##" starts as "500" and stops at "5". With no "0" after the point all decimals
    // may go, so 2 in "0.##" gives "2".
    while (shownFraction > section.LastFracZero + 1 && fraction.at(shownFraction - 1) == '0')
        --shownFraction;

    QString out;
    // The minus goes before the first item, literals included: -5 in "'x'0" gives "-x5".
    if (minus)
        out += u'-';
    auto writeDigit = [&](int fromRight) {
        out += QChar::fromLatin1(whole.at(whole.size() - 1 - fromRight));
        // fromRight is 0 for the units, so in 1234567 a separator follows the 1 (6) and the 4 (3).
        // Padding zeros are grouped like other digits.
        if (section.Thousands && fromRight > 0 && fromRight % 3 == 0)
            out += settings.ThousandSeparator;
    };
    auto writeLeading = [&](int fromRightLimit) {
        // Digits that have no placeholder of their own go with the first one.
        for (int r = whole.size() - 1; r >= fromRightLimit; --r)
            writeDigit(r);
    };

    int intIndex = 0;
    int fracIndex = 0;
    // Without integer placeholders the section has fraction ones, and these always come after a
    // Point item, so the integer part is sure to be written there.
    bool integerWritten = section.IntCount > 0;
    for (const TSection::TItem& item : section.Items) {
        switch (item.Kind) {
        case TSection::Literal:
            out += item.Text;
            break;
        case TSection::IntDigit: {
            // 12345 in "#0": the first placeholder has fromRight 1, so writeLeading(2) writes 123,
            // then the two placeholders write 4 and 5.
            const int fromRight = section.IntCount - 1 - intIndex;
            if (intIndex == 0)
                writeLeading(fromRight + 1);
            // A placeholder to the left of the number's first digit writes nothing, so 7 in "###"
            // is just "7".
            if (fromRight < whole.size())
                writeDigit(fromRight);
            ++intIndex;
            break;
        }
        case TSection::Point:
            // Without integer placeholders (".00") the integer part still goes in front.
            if (!integerWritten) {
                writeLeading(0);
                integerWritten = true;
            }
            // No separator is left hanging when all decimals were dropped.
            if (shownFraction > 0)
                out += settings.DecimalSeparator;
            break;
        case TSection::FracDigit:
            if (fracIndex < shownFraction)
                out += QChar::fromLatin1(fraction.at(fracIndex));
            ++fracIndex;
            break;
        case TSection::Exponent: {
            out += item.Text;
            // 1234 is "1.2E+03" in "0.0E+00" and "1.2E03" in "0.0E-00".
            if (exponent < 0)
                out += u'-';
            else if (item.Sign == u'+')
                out += u'+';
            QString digits = QString::number(std::abs(exponent));
            if (digits.size() < item.Digits)
                digits.prepend(QString(item.Digits - digits.size(), u'0'));
            out += digits;
            break;
        }
        }
    }
    return out;
}

} // namespace

// Looks at the first section only and skips quoted text: "0.00#;(0.0)" gives 3.
int PatternDecimals(const QString& pattern) {
    const QString first = SplitSections(pattern).value(0);
    int count = 0;
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : first) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'.') {
            afterPoint = true;
        } else if (afterPoint && (c == u'0' || c == u'#')) {
            ++count;
        }
    }
    return qMin(count, MaxDecimals);
}

QString FormatFloat(const QString& pattern, double value, const TFormatSettings& settings) {
    if (!std::isfinite(value))
        return FloatToStrGeneral(value, settings);
    const QStringList texts = SplitSections(pattern);
    QList<TSection> sections;
    // Sections are for positive, negative and zero values in that order; a fourth or later one is
    // ignored.
    for (int i = 0; i < qMin(3, int(texts.size())); ++i)
        sections.append(ParseSection(texts.at(i), settings));
    auto usable = [&](int index) {
        return index < texts.size() && !texts.at(index).isEmpty();
    };
    if (!usable(0) && !usable(1) && !usable(2))
        return FloatToStrGeneral(value, settings);

    int chosen = 0;
    bool minus = false;
    if (value < 0) {
        // A negative section brings its own sign, so -5 in "0.00;(0.00)" gives "(5.00)". Only the
        // first section used in its place gets a minus.
        chosen = usable(1) ? 1 : 0;
        minus = chosen == 0;
        // Must come before the test for zero below, so that -0.001 in "0.00" moves on to the zero
        // section and loses its minus.
        if (RoundsToZero(-value, sections.at(chosen))) {
            value = 0;
            minus = false;
        }
    }
    if (value == 0)
        chosen = usable(2) ? 2 : 0;
    // Reached with an empty first section, as for 5 in ";(0)".
    if (!usable(chosen))
        return FloatToStrGeneral(value, settings);
    return Render(sections.at(chosen), std::fabs(value), minus, settings);
}

} // namespace Fmt
