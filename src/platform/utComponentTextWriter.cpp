// The canonical writer of the component text form (format described in
// utComponentStream.h).
#include "utComponentStream.h"
#include "utComponentTextSyntax.h"

#include "platform/qxError.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

using namespace ComponentTextSyntax;

// Leaves through an exception, so the text gathered so far is lost with the local writer in
// WriteText and no partial result reaches the caller.
[[noreturn]] void WriteFail(const QString& what) {
    throw EQxError(QStringLiteral("component text: %1").arg(what));
}

// Decides which code points may stand literally between quotes. Below 128 the answer is fixed;
// above that the Unicode category decides, so invisible or unassigned characters end up as visible
// numbers, for example U+00AD as #173.
bool PrintableInQuotes(char32_t cp) {
    if (cp < 32 || cp == 127)
        return false;
    if (cp < 128)
        return true;
    switch (QChar::category(cp)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

// One piece of a string: quoted runs of printable characters, #n for the rest.
QString QuoteChunk(const QString& s) {
    if (s.isEmpty())
        return QStringLiteral("''");
    // A quote is opened or closed just where printability changes. The text it's followed by a
    // line feed becomes 'it''s'#10: the inner quote is doubled, the run is closed, then the code
    // follows.
    QString out;
    bool inQuotes = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t cp = s.at(i).unicode();
        qsizetype units = 1;
        // A valid surrogate pair is judged and written as one code point. A lone surrogate stays a
        // single unit, falls into the surrogate category and is written as its number.
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
            units = 2;
        }
        if (PrintableInQuotes(cp)) {
            if (!inQuotes) {
                out += QLatin1Char('\'');
                inQuotes = true;
            }
            if (cp == U'\'')
                out += QLatin1String("''");
            else
                out += s.mid(i, units);
        } else {
            if (inQuotes) {
                out += QLatin1Char('\'');
                inQuotes = false;
            }
            out += QLatin1Char('#') + QString::number(quint32(cp));
        }
        // The loop adds one itself, so only the second half of a pair is skipped here.
        i += units - 1;
    }
    if (inQuotes)
        out += QLatin1Char('\'');
    return out;
}

// T stays the value's own type because the shortest digits depend on it: the float 0.1 gives 0.1,
// but widened to double first it would give 0.10000000149011612. Infinities and NaNs throw.
template <typename T>
QString ShortestFloat(T value, const char* what) {
    if (!std::isfinite(value))
        WriteFail(QStringLiteral("%1 that is not a finite number").arg(QLatin1String(what)));
    char buffer[128];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (r.ec != std::errc())
        WriteFail(QStringLiteral("cannot write a %1").arg(QLatin1String(what)));
    QString text = QString::fromLatin1(buffer, r.ptr - buffer);
    // Keeps whole numbers apart from integers: 3 becomes 3.0. Text with an exponent, such as
    // 1e+20, is already distinct and stays as it is.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

// The value counts ten-thousandths, and integer arithmetic keeps it exact: 10500 splits into 1 and
// 0500, loses its trailing zeros and becomes 1.05c, while -5000 becomes -0.5c. A whole amount has
// no decimal point, so zero is 0c.
QString CurrencyText(qint64 value) {
    const bool negative = value < 0;
    // Negating after the cast to unsigned also works for the smallest qint64, whose magnitude does
    // not fit in a signed one.
    const quint64 magnitude = negative ? 0 - quint64(value) : quint64(value);
    QString text = QString::number(magnitude / 10000);
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return (negative ? QStringLiteral("-") : QString()) + text + QLatin1Char('c');
}

// Walks a component tree depth first and appends its text to Out. Component and Property write
// whole lines, with indentation and line end; Value writes just the value, starting in the middle
// of a line, so its callers supply what surrounds it. Value and Property call each other for
// collections, and Value calls itself for lists. The indent passed down is that of the line that
// owns the value.
class TTextWriter {
public:
    QString Out;

    void Component(const TStreamComponent& c, const QString& indent) {
        if (!IsIdentifier(c.ClassName, false))
            WriteFail(QStringLiteral("class name is not an identifier: %1").arg(c.ClassName));
        if (!c.Name.isEmpty() && !IsIdentifier(c.Name, false))
            WriteFail(QStringLiteral("component name is not an identifier: %1").arg(c.Name));
        // Unknown flag bits would vanish silently in the text, and one keyword cannot express
        // inherited and inline together, so both cases throw instead of losing data.
        if ((c.Flags & ~quint8(sofInherited | sofChildPos | sofInline)) != 0 ||
            ((c.Flags & sofInherited) && (c.Flags & sofInline)))
            WriteFail(QStringLiteral("object flags %1 have no text form").arg(c.Flags));
        Out += indent;
        Out += (c.Flags & sofInherited) ? QLatin1String("inherited ")
               : (c.Flags & sofInline)  ? QLatin1String("inline ")
                                        : QLatin1String("object ");
        if (!c.Name.isEmpty())
            Out += c.Name + QLatin1String(": ");
        Out += c.ClassName;
        if (c.Flags & sofChildPos)
            Out += QStringLiteral(" [%1]").arg(c.ChildPos);
        Out += QLatin1Char('\n');
        const QString inner = indent + QLatin1String("  ");
        // Properties come before child components, both one level deeper than the header line; the
        // closing end returns to the header's indent.
        for (const TStreamProperty& p : c.Properties)
            Property(p, inner);
        for (const TStreamComponent& child : c.Children)
            Component(child, inner);
        Out += indent + QLatin1String("end\n");
    }

private:
    void Property(const TStreamProperty& p, const QString& indent) {
        if (!IsIdentifier(p.Name, true))
            WriteFail(QStringLiteral("property name is not an identifier: %1").arg(p.Name));
        // Words that open or close blocks cannot name a property in the text form.
        if (IsOneOf(p.Name.section(QLatin1Char('.'), 0, 0), {"object", "inherited", "inline", "end"}))
            WriteFail(QStringLiteral("property name has no text form: %1").arg(p.Name));
        Out += indent + p.Name + QLatin1String(" = ");
        Value(p.Value, indent);
        Out += QLatin1Char('\n');
    }

    void StringValue(const TStreamValue& v, const QString& indent) {
        // A prefix letter appears only when the kind differs from what CanonicalStringKind picks
        // for this text. So 'abc' stands for a String, and the same text held as WString becomes
        // W'abc'. The default branch serves Utf8String, which is never the canonical choice and so
        // is always marked.
        if (v.Kind != CanonicalStringKind(v.Text)) {
            switch (v.Kind) {
            case TStreamValueKind::String:
                Out += QLatin1Char('S');
                break;
            case TStreamValueKind::LString:
                Out += QLatin1Char('L');
                break;
            case TStreamValueKind::WString:
                Out += QLatin1Char('W');
                break;
            default:
                Out += QLatin1Char('U');
                break;
            }
        }
        // Long strings are cut into pieces of 64 characters, one per line, joined by '+'.
        constexpr qsizetype kPiece = 64;
        const QString& s = v.Text;
        qsizetype at = 0;
        bool first = true;
        // The body runs at least once, so an empty string still yields '' from QuoteChunk.
        do {
            qsizetype n = qMin(kPiece, s.size() - at);
            // Moves the cut one unit back when it would fall inside a surrogate pair, making a
            // piece of 63. Split halves would each reach QuoteChunk as lone surrogates and be
            // written as two numbers.
            if (n > 0 && at + n < s.size() && s.at(at + n - 1).isHighSurrogate() &&
                s.at(at + n).isLowSurrogate())
                --n;
            if (n == 0 && at < s.size())
                n = qMin(qsizetype(2), s.size() - at);
            if (!first)
                Out += QLatin1String(" +\n") + indent + QLatin1String("  ");
            Out += QuoteChunk(s.mid(at, n));
            at += n;
            first = false;
        } while (at < s.size());
    }

    void Value(const TStreamValue& v, const QString& indent) {
        const QString inner = indent + QLatin1String("  ");
        switch (v.Kind) {
        case TStreamValueKind::Null:
            Out += QLatin1String("Null");
            break;
        case TStreamValueKind::Nil:
            Out += QLatin1String("nil");
            break;
        case TStreamValueKind::False:
            Out += QLatin1String("False");
            break;
        case TStreamValueKind::True:
            Out += QLatin1String("True");
            break;
        // The width is not written, so 5 looks the same whether it was held as Int8 or Int32.
        case TStreamValueKind::Int8:
        case TStreamValueKind::Int16:
        case TStreamValueKind::Int32:
        case TStreamValueKind::Int64:
            Out += QString::number(v.Int);
            break;
        case TStreamValueKind::Extended: {
            const long double value = ExtendedToLongDouble(v.Extended);
#if LDBL_MANT_DIG >= 64
            // Converts the value back and demands the same ten bytes, because the decimal text
            // cannot carry an unusual encoding. Exponent 16383 with mantissa 0x4000000000000000
            // means 0.5, but comes back with exponent 16382 and the top bit set, so it throws.
            // Non-finite values skip this test and are refused by ShortestFloat. The test needs a
            // long double that holds all 64 mantissa bits.
            if (std::isfinite(value) && LongDoubleToExtended(value) != v.Extended)
                WriteFail(QStringLiteral("extended value with an irregular bit pattern"));
#endif
            Out += ShortestFloat(value, "extended value");
            break;
        }
        case TStreamValueKind::Single:
            // The suffix tells the float kinds apart: s for Single, r for Double, d for Date, c
            // for Currency and none for Extended.
            Out += ShortestFloat(v.Single, "single value") + QLatin1Char('s');
            break;
        case TStreamValueKind::Double:
            Out += ShortestFloat(v.Real, "double value") + QLatin1Char('r');
            break;
        case TStreamValueKind::Date:
            Out += ShortestFloat(v.Real, "date value") + QLatin1Char('d');
            break;
        case TStreamValueKind::Currency:
            Out += CurrencyText(v.Int);
            break;
        case TStreamValueKind::String:
        case TStreamValueKind::LString:
        case TStreamValueKind::WString:
        case TStreamValueKind::Utf8String:
            StringValue(v, indent);
            break;
        case TStreamValueKind::Ident:
            // These words are what the constant kinds above write, so an identifier spelled like
            // one could not be told from the constant. As with property names, just the first
            // dotted part counts and case is ignored.
            if (!IsIdentifier(v.Text, true) ||
                IsOneOf(v.Text.section(QLatin1Char('.'), 0, 0), {"True", "False", "nil", "Null"}))
                WriteFail(QStringLiteral("identifier value has no text form: %1").arg(v.Text));
            Out += v.Text;
            break;
        case TStreamValueKind::Set:
            Out += QLatin1Char('[');
            for (qsizetype i = 0; i < v.Names.size(); ++i) {
                if (!IsIdentifier(v.Names.at(i), true))
                    WriteFail(QStringLiteral("set element is not an identifier: %1").arg(v.Names.at(i)));
                if (i)
                    Out += QLatin1String(", ");
                Out += v.Names.at(i);
            }
            Out += QLatin1Char(']');
            break;
        case TStreamValueKind::Binary: {
            Out += QLatin1Char('{');
            const QByteArray hex = v.Bytes.toHex().toUpper();
            // Steps through hex digits, not bytes: 64 digits are 32 bytes a line. The closing
            // brace follows the last digit directly, and empty data gives {}.
            for (qsizetype at = 0; at < hex.size(); at += 64)
                Out += QLatin1Char('\n') + inner + QString::fromLatin1(hex.mid(at, 64));
            Out += QLatin1Char('}');
            break;
        }
        case TStreamValueKind::List:
            Out += QLatin1Char('(');
            // Each item starts on its own line and gets that deeper indent, so nested lists and
            // continued strings step further in.
            for (const TStreamValue& item : v.Items) {
                Out += QLatin1Char('\n') + inner;
                Value(item, inner);
            }
            Out += QLatin1Char(')');
            break;
        case TStreamValueKind::Collection:
            Out += QLatin1Char('<');
            for (const TStreamCollectionItem& item : v.CollectionItems) {
                Out += QLatin1Char('\n') + inner + QLatin1String("item");
                if (item.HasIndex)
                    Out += QStringLiteral(" [%1]").arg(item.Index);
                Out += QLatin1Char('\n');
                // Item properties sit one level below the item line, and end lines up with item.
                for (const TStreamProperty& p : item.Properties)
                    Property(p, inner + QLatin1String("  "));
                Out += inner + QLatin1String("end");
            }
            Out += QLatin1Char('>');
            break;
        }
    }
};

} // namespace

namespace ComponentStream {

QString WriteText(const TStreamComponent& root) {
    TTextWriter writer;
    writer.Component(root, QString());
    return writer.Out;
}

// Roots follow one another without a separator beyond the line end after each end; an empty vector
// gives an empty string. One refused root throws away the text of all of them.
QString WriteText(const std::vector<TStreamComponent>& roots) {
    TTextWriter writer;
    for (const TStreamComponent& root : roots)
        writer.Component(root, QString());
    return writer.Out;
}

} // namespace ComponentStream
