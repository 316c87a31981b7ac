// The reader of the component text form (format described in
// utComponentStream.h).
#include "utComponentStream.h"
#include "utComponentTextSyntax.h"

#include "platform/qxError.h"
#include "platform/utGbk.h"

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

namespace {

using namespace ComponentTextSyntax;

// ---------------------------------------------------------------------------- reading

enum class TTok { End, Ident, Integer, Float, String, Symbol };

// The one token of lookahead. Next replaces it whole, so the suffix, prefix or number of an
// earlier token can't leak into a later one, and callers must copy what they need before they move
// on.
struct TToken {
    TTok Type = TTok::End;
    QString Text; // identifier, string content
    // Set for punctuation tokens; IsSymbol checks Type first, so the null character kept here by
    // other kinds never matches.
    QChar Symbol;
    qint64 Int = 0;
    QChar Suffix;   // float kind suffix, lower case; null for Extended
    // Kept as text because the target type is not known until the suffix is looked at: a Currency
    // must stay exact, and a float is rounded straight to its own precision.
    QString Number; // float literal without its suffix
    QChar Prefix;   // string kind prefix
    // Line on which the token starts, used by Fail when no other line is given.
    int Line = 1;
};

// Recursive-descent parser with the lexer built in. Tok holds the token under examination and Pos
// stands just behind it in the text. Roots calls Object, which calls itself for children and
// Property for the rest; Property calls Value, which recurses for lists and collections. A parsing
// method expects Tok on the first token of its construct and returns with Tok on the token after
// it.
class TTextParser {
public:
    TTextParser(const QString& text, const TStreamLimits& limits) : S(text), Limits(limits) {
        if (S.size() > Limits.MaxBytes)
            throw EQxError(QStringLiteral("component text larger than %1 characters").arg(Limits.MaxBytes));
        // Loads the first token; the parsing methods look at Tok before they advance, so this has
        // to come before Roots. It may already throw, for example on an unexpected first
        // character.
        Next();
    }

    // Reads components until the text ends. Anything other than an object keyword between two
    // roots is refused by Object, and a text of nothing but white space is an error rather than an
    // empty result.
    std::vector<TStreamComponent> Roots() {
        std::vector<TStreamComponent> roots;
        while (Tok.Type != TTok::End)
            roots.push_back(Object(1));
        if (roots.empty())
            Fail(QStringLiteral("no component"));
        return roots;
    }

private:
    // A reference, not a copy: the text must outlive the parser.
    const QString& S;
    TStreamLimits Limits;
    qsizetype Pos = 0;
    // Current line of the lexer. SkipSpace and BinaryValue advance it, the two places that step
    // over a line feed.
    int Line = 1;
    TToken Tok;
    // Running total for the whole text, never reset between roots.
    qsizetype Elements = 0;

    [[noreturn]] void Fail(const QString& what, int line = 0) const {
        throw EQxError(QStringLiteral("component text, line %1: %2").arg(line ? line : Tok.Line).arg(what));
    }
    // Called for components, properties, values, set elements and collection items. "Left = 8"
    // therefore costs two, one for the property and one for its value.
    void Count() {
        if (++Elements > Limits.MaxElements)
            Fail(QStringLiteral("more than %1 elements").arg(Limits.MaxElements));
    }
    // Bounds the recursion and with it the use of the call stack. A root is at depth 1, its
    // children and property values at 2, and the entries of a list held by such a property at 3.
    void CheckDepth(int depth) const {
        if (depth > Limits.MaxDepth)
            Fail(QStringLiteral("nested deeper than %1 levels").arg(Limits.MaxDepth));
    }
    // Gives a null character past the end, which matches no quote, digit or symbol, so lookahead
    // such as At(Pos + 2) needs no bounds check of its own.
    QChar At(qsizetype i) const { return i < S.size() ? S.at(i) : QChar(); }

    void SkipSpace() {
        while (Pos < S.size()) {
            const QChar c = S.at(Pos);
            // Lines are counted by the line feed, so CR LF counts once.
            if (c == QLatin1Char('\n'))
                ++Line;
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
                c == QLatin1Char('\n') || c == QChar(0xFEFF))
                ++Pos;
            else
                break;
        }
    }

    // Quoted parts and #n characters glued together make one string token.
    QString StringBody() {
        QString out;
        // Alternates between quoted parts and # codes until some other character follows, so
        // 'a'#13'b' is one string of three characters. A space ends it; separate parts have to be
        // joined with '+', which StringValue does.
        for (;;) {
            const QChar c = At(Pos);
            if (c == QLatin1Char('\'')) {
                ++Pos;
                for (;;) {
                    if (Pos >= S.size())
                        Fail(QStringLiteral("string not closed"));
                    const QChar d = S.at(Pos);
                    // A string may not run over a line break, so a forgotten quote is reported on
                    // its own line instead of swallowing the lines below.
                    if (d == QLatin1Char('\n') || d == QLatin1Char('\r'))
                        Fail(QStringLiteral("string not closed on its line"));
                    ++Pos;
                    if (d == QLatin1Char('\'')) {
                        // A doubled quote stands for one quote in the content: 'it''s' gives it's.
                        // A single one closes this part.
                        if (At(Pos) == QLatin1Char('\'')) {
                            out.append(d);
                            ++Pos;
                            continue;
                        }
                        break;
                    }
                    out.append(d);
                }
            } else if (c == QLatin1Char('#')) {
                ++Pos;
                quint32 code = 0;
                bool hex = false;
                if (At(Pos) == QLatin1Char('$')) {
                    hex = true;
                    ++Pos;
                }
                const qsizetype start = Pos;
                while (Pos < S.size()) {
                    const QChar d = S.at(Pos);
                    const int digit =
                        hex ? HexDigit(d)
                            : (d >= QLatin1Char('0') && d <= QLatin1Char('9') ? d.unicode() - '0' : -1);
                    if (digit < 0)
                        break;
                    code = code * (hex ? 16 : 10) + quint32(digit);
                    // Tested after each digit, while code is still small enough that the next
                    // multiplication by 16 or 10 fits in 32 bits.
                    if (code > 0x10FFFF)
                        Fail(QStringLiteral("character code out of range"));
                    ++Pos;
                }
                if (Pos == start)
                    Fail(QStringLiteral("character code expected after #"));
                // A code beyond 16 bits becomes a surrogate pair: #128512 is stored as D83D DE00.
                // Smaller codes go in as one unit unchanged, so a pair written as two codes,
                // #55357#56832, gives the same text.
                if (code > 0xFFFF) {
                    const char32_t cp = code;
                    out.append(QString::fromUcs4(&cp, 1));
                } else {
                    out.append(QChar(char16_t(code)));
                }
            } else {
                break;
            }
        }
        return out;
    }

    // Reads a number from its first digit or '$'; Next has already consumed a minus sign and
    // passes it as negative. Sets Type and either Int, or Number and Suffix, in Tok.
    void Number(bool negative) {
        const qsizetype start = Pos;
        if (At(Pos) == QLatin1Char('$')) {
            ++Pos;
            quint64 v = 0;
            const qsizetype digits = Pos;
            while (Pos < S.size()) {
                const int digit = HexDigit(S.at(Pos));
                if (digit < 0)
                    break;
                // If the top four bits are in use, the next shift would lose them. Leading zeros
                // do not count towards this limit.
                if (v >> 60)
                    Fail(QStringLiteral("hexadecimal number too large"));
                v = (v << 4) | quint64(digit);
                ++Pos;
            }
            if (Pos == digits)
                Fail(QStringLiteral("hexadecimal digits expected"));
            Tok.Type = TTok::Integer;
            // "$FFFFFFFF" is how colours and masks are written: read it as the 32-bit
            // pattern it names when it fits in 32 bits.
            Tok.Int = (Pos - digits <= 8 && v <= 0xFFFFFFFFULL) ? qint64(qint32(quint32(v))) : qint64(v);
            if (negative)
                Tok.Int = -Tok.Int;
            return;
        }
        // isDigit also accepts the digits of other scripts, hence the additional test for ASCII.
        while (At(Pos).isDigit() && At(Pos).unicode() < 128)
            ++Pos;
        bool isFloat = false;
        // A point belongs to the number only when a digit follows; otherwise it is left to become
        // a symbol token.
        if (At(Pos) == QLatin1Char('.') && At(Pos + 1).unicode() < 128 && At(Pos + 1).isDigit()) {
            isFloat = true;
            ++Pos;
            while (At(Pos).isDigit() && At(Pos).unicode() < 128)
                ++Pos;
        }
        // The exponent is taken only when a digit follows, directly or after a sign. The step of
        // two passes "e5" or "e-", and the loop reads the remaining digits.
        if ((At(Pos) == QLatin1Char('e') || At(Pos) == QLatin1Char('E')) &&
            ((At(Pos + 1).unicode() < 128 && At(Pos + 1).isDigit()) ||
             ((At(Pos + 1) == QLatin1Char('+') || At(Pos + 1) == QLatin1Char('-')) &&
              At(Pos + 2).unicode() < 128 && At(Pos + 2).isDigit()))) {
            isFloat = true;
            Pos += 2;
            while (At(Pos).isDigit() && At(Pos).unicode() < 128)
                ++Pos;
        }
        // The sign is put back before conversion so that -9223372036854775808 is accepted,
        // although its magnitude alone would not fit.
        const QString literal = (negative ? QStringLiteral("-") : QString()) + S.mid(start, Pos - start);
        const QChar suffix = At(Pos).toLower();
        // A suffix makes the number a float even without a point: 12c is the Currency 12. It has
        // to be the last letter, so 5sec is no Single and falls through to the error below.
        if ((suffix == QLatin1Char('s') || suffix == QLatin1Char('c') || suffix == QLatin1Char('d') ||
             suffix == QLatin1Char('r')) &&
            !IsIdentPart(At(Pos + 1))) {
            ++Pos;
            Tok.Type = TTok::Float;
            Tok.Suffix = suffix;
            Tok.Number = literal;
            return;
        }
        // Without this, "8px" would be split into the integer 8 and the identifier px.
        if (IsIdentPart(At(Pos)))
            Fail(QStringLiteral("malformed number"));
        if (isFloat) {
            Tok.Type = TTok::Float;
            Tok.Suffix = QChar();
            Tok.Number = literal;
            return;
        }
        bool ok = false;
        Tok.Int = literal.toLongLong(&ok);
        if (!ok)
            Fail(QStringLiteral("integer out of range: %1").arg(literal));
        Tok.Type = TTok::Integer;
    }

    // Moves Tok to the next token. At the end of the text Tok stays of type End, however often
    // this is called.
    void Next() {
        SkipSpace();
        Tok = TToken();
        // Set before anything is scanned, so an error raised inside the token already names the
        // right line.
        Tok.Line = Line;
        if (Pos >= S.size())
            return;
        const QChar c = S.at(Pos);
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            Tok.Type = TTok::String;
            Tok.Text = StringBody();
            return;
        }
        // Has to come before the identifier test, since these letters also start identifiers. The
        // letter is a prefix only in upper case and directly before a quote or #; otherwise it is
        // read as part of a name.
        if ((c == QLatin1Char('S') || c == QLatin1Char('L') || c == QLatin1Char('W') ||
             c == QLatin1Char('U')) &&
            (At(Pos + 1) == QLatin1Char('\'') || At(Pos + 1) == QLatin1Char('#'))) {
            ++Pos;
            Tok.Type = TTok::String;
            Tok.Prefix = c;
            Tok.Text = StringBody();
            return;
        }
        if (IsIdentStart(c)) {
            const qsizetype start = Pos;
            while (Pos < S.size() && IsIdentPart(S.at(Pos)))
                ++Pos;
            Tok.Type = TTok::Ident;
            Tok.Text = S.mid(start, Pos - start);
            return;
        }
        if (c.unicode() < 128 && c.isDigit()) {
            Number(false);
            return;
        }
        if (c == QLatin1Char('$')) {
            Number(false);
            return;
        }
        // A minus is accepted only directly before a digit or '$'; alone or before a space it is
        // an unexpected character.
        if (c == QLatin1Char('-') &&
            ((At(Pos + 1).unicode() < 128 && At(Pos + 1).isDigit()) || At(Pos + 1) == QLatin1Char('$'))) {
            ++Pos;
            Number(true);
            return;
        }
        if (QStringLiteral("=:[](){}<>,+.").contains(c)) {
            ++Pos;
            Tok.Type = TTok::Symbol;
            Tok.Symbol = c;
            return;
        }
        Fail(QStringLiteral("unexpected character '%1'").arg(c));
    }

    bool IsSymbol(char c) const { return Tok.Type == TTok::Symbol && Tok.Symbol == QLatin1Char(c); }
    // Keywords are ordinary identifiers to the lexer and are compared without regard to case, so
    // "END" closes a component too.
    bool IsWord(const char* word) const {
        return Tok.Type == TTok::Ident && Tok.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    // Checks the symbol and scans the token behind it. It can't be used for '{', because the
    // hexadecimal digits that follow are not tokens.
    void Expect(char c) {
        if (!IsSymbol(c))
            Fail(QStringLiteral("'%1' expected").arg(QLatin1Char(c)));
        Next();
    }
    // With dotted set, joins the parts of a name such as Lines.Strings, which arrives as three
    // tokens. White space around the points is skipped by the lexer and does not get into the
    // name.
    QString Identifier(bool dotted, const char* what) {
        if (Tok.Type != TTok::Ident)
            Fail(QStringLiteral("%1 expected").arg(QLatin1String(what)));
        QString name = Tok.Text;
        Next();
        while (dotted && IsSymbol('.')) {
            Next();
            if (Tok.Type != TTok::Ident)
                Fail(QStringLiteral("identifier expected after '.'"));
            name += QLatin1Char('.') + Tok.Text;
            Next();
        }
        return name;
    }
    // Accepts the 32-bit range although the token holds 64 bits; used for child positions and item
    // indexes.
    qint64 SignedInteger(const char* what) {
        if (Tok.Type != TTok::Integer)
            Fail(QStringLiteral("%1 expected").arg(QLatin1String(what)));
        const qint64 v = Tok.Int;
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            Fail(QStringLiteral("%1 out of range").arg(QLatin1String(what)));
        Next();
        return v;
    }

    bool AtObjectKeyword() const { return IsWord("object") || IsWord("inherited") || IsWord("inline"); }

    TStreamComponent Object(int depth) {
        CheckDepth(depth);
        Count();
        TStreamComponent c;
        if (IsWord("inherited"))
            c.Flags |= sofInherited;
        else if (IsWord("inline"))
            c.Flags |= sofInline;
        else if (!IsWord("object"))
            Fail(QStringLiteral("'object' expected"));
        Next();
        // Whether the first identifier is the name or the class is known only once the next token
        // is seen: a colon makes it the name, otherwise it is the class and Name stays empty.
        const QString first = Identifier(false, "component name or class");
        if (IsSymbol(':')) {
            Next();
            c.Name = first;
            c.ClassName = Identifier(false, "class name");
        } else {
            c.ClassName = first;
        }
        if (IsSymbol('[')) {
            Next();
            c.Flags |= sofChildPos;
            c.ChildPos = SignedInteger("child position");
            Expect(']');
        }
        // Properties and children may be mixed in the text. They go into separate lists, so the
        // order within each list is kept but not how the two were interleaved.
        for (;;) {
            if (Tok.Type == TTok::End)
                Fail(QStringLiteral("'end' of %1 missing").arg(c.Name.isEmpty() ? c.ClassName : c.Name));
            if (IsWord("end")) {
                Next();
                break;
            }
            // Tested before Property, so a property can't be called object, inherited or inline.
            if (AtObjectKeyword()) {
                c.Children.push_back(Object(depth + 1));
                continue;
            }
            c.Properties.push_back(Property(depth + 1));
        }
        return c;
    }

    TStreamProperty Property(int depth) {
        Count();
        TStreamProperty p;
        p.Name = Identifier(true, "property name");
        Expect('=');
        p.Value = Value(depth);
        return p;
    }

    // Shortest decimal forms of subnormal numbers are valid literals, but from_chars
    // reports them as out of range; strtold and friends read them, given the decimal
    // point of the C library's current locale.
    template <typename T>
    T ParseFloat(const QString& text) {
        const QByteArray literal = text.toLatin1();
        T value = 0;
        const auto r = std::from_chars(literal.constData(), literal.constData() + literal.size(), value);
        // The whole literal must be consumed; a partial match is not accepted as a value.
        if (r.ec == std::errc() && r.ptr == literal.constData() + literal.size())
            return value;
        if (r.ec != std::errc::result_out_of_range)
            Fail(QStringLiteral("bad floating-point value %1").arg(text));
        QByteArray local = literal;
        const char* point = std::localeconv()->decimal_point;
        // strtold expects the locale's decimal point: where that is a comma, 1.5 has to be passed
        // as 1,5 or reading would stop after the 1.
        local.replace('.', QByteArray(point && *point ? point : "."));
        char* end = nullptr;
        long double wide = std::strtold(local.constData(), &end);
        // Separates overflow from underflow, which from_chars reports alike. 1e39 as a Single
        // exceeds the largest float and is refused; a value that is merely tiny goes on.
        if (end != local.constData() + local.size() || std::isinf(wide) ||
            std::fabs(wide) > static_cast<long double>(std::numeric_limits<T>::max()))
            Fail(QStringLiteral("floating-point value out of range: %1").arg(text));
        if constexpr (std::is_same_v<T, long double>)
            return wide;
        else if constexpr (std::is_same_v<T, double>)
            return std::strtod(local.constData(), nullptr);
        else
            return std::strtof(local.constData(), nullptr);
    }

    TStreamValue FloatValue() {
        const QChar suffix = Tok.Suffix;
        TStreamValue v;
        if (suffix == QLatin1Char('c')) {
            v = TStreamValue::OfKind(TStreamValueKind::Currency);
            // Int holds the amount in ten-thousandths.
            v.Int = CurrencyFromText(Tok.Number);
        } else if (suffix == QLatin1Char('s')) {
            v = TStreamValue::FromSingle(ParseFloat<float>(Tok.Number));
        } else if (suffix == QLatin1Char('r')) {
            v = TStreamValue::FromDouble(ParseFloat<double>(Tok.Number));
        } else if (suffix == QLatin1Char('d')) {
            v = TStreamValue::FromDate(ParseFloat<double>(Tok.Number));
        } else {
            v = TStreamValue::FromExtended(ParseFloat<long double>(Tok.Number));
        }
        // Advances after the conversion, because the branches above read Tok.Number and their
        // errors name this token's line.
        Next();
        return v;
    }

    // "12.5" → 125000: exact, at most four decimals.
    qint64 CurrencyFromText(const QString& text) {
        QString digits = text;
        bool negative = false;
        if (digits.startsWith(QLatin1Char('-'))) {
            negative = true;
            digits.remove(0, 1);
        }
        // The digit loop below relies on this check, as it takes every remaining character for a
        // decimal digit.
        if (digits.contains(QLatin1Char('e'), Qt::CaseInsensitive))
            Fail(QStringLiteral("currency written with an exponent: %1").arg(text));
        QString whole = digits;
        QString fraction;
        const qsizetype dot = digits.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            whole = digits.left(dot);
            fraction = digits.mid(dot + 1);
        }
        if (fraction.size() > 4)
            Fail(QStringLiteral("currency with more than four decimals: %1").arg(text));
        // Padding to four places scales the amount by 10000: for "-12.5" the loop reads "12" and
        // "5000", giving 125000, and the result is -125000.
        fraction = fraction.leftJustified(4, QLatin1Char('0'));
        quint64 magnitude = 0;
        for (QChar c : whole + fraction) {
            const quint64 digit = quint64(c.unicode() - '0');
            // Tests before multiplying that the new magnitude stays within 2^63, one more than the
            // largest qint64, so that the lowest negative amount can still be read.
            if (magnitude > (quint64(std::numeric_limits<qint64>::max()) + 1 - digit) / 10)
                Fail(QStringLiteral("currency out of range: %1").arg(text));
            magnitude = magnitude * 10 + digit;
        }
        if (!negative && magnitude > quint64(std::numeric_limits<qint64>::max()))
            Fail(QStringLiteral("currency out of range: %1").arg(text));
        // Negated as an unsigned number, since 2^63 has no positive qint64 counterpart.
        return negative ? qint64(0 - magnitude) : qint64(magnitude);
    }

    // Joins the parts linked by '+' and picks the kind from the complete text, so the way a long
    // string is split does not affect it. A prefix on the first part overrides that choice; later
    // parts may not carry one.
    TStreamValue StringValue() {
        const QChar prefix = Tok.Prefix;
        const int line = Tok.Line;
        QString text = Tok.Text;
        Next();
        while (IsSymbol('+')) {
            Next();
            if (Tok.Type != TTok::String || !Tok.Prefix.isNull())
                Fail(QStringLiteral("string expected after '+'"));
            text += Tok.Text;
            Next();
        }
        TStreamValueKind kind = CanonicalStringKind(text);
        if (prefix == QLatin1Char('S')) {
            kind = TStreamValueKind::String;
            // The limit is on encoded bytes, not characters: 128 Chinese characters take 256 bytes
            // in GBK and are refused. The saved line is passed because Tok already stands behind
            // the string.
            if (Gbk::Encode(text).size() > 255)
                Fail(QStringLiteral("short string longer than 255 bytes"), line);
        } else if (prefix == QLatin1Char('L')) {
            kind = TStreamValueKind::LString;
        } else if (prefix == QLatin1Char('W')) {
            kind = TStreamValueKind::WString;
        } else if (prefix == QLatin1Char('U')) {
            kind = TStreamValueKind::Utf8String;
        }
        return TStreamValue::FromString(text, kind);
    }

    TStreamValue Value(int depth) {
        CheckDepth(depth);
        Count();
        switch (Tok.Type) {
        case TTok::Integer: {
            const TStreamValue v = TStreamValue::FromInt(Tok.Int);
            Next();
            return v;
        }
        case TTok::Float:
            return FloatValue();
        case TTok::String:
            return StringValue();
        case TTok::Ident: {
            // These four words are values of their own kind; other identifiers, dotted ones
            // included, become Ident values. The kind is worked out before Next, which overwrites
            // the word.
            if (IsWord("True") || IsWord("False") || IsWord("nil") || IsWord("Null")) {
                const TStreamValueKind kind = IsWord("True")    ? TStreamValueKind::True
                                              : IsWord("False") ? TStreamValueKind::False
                                              : IsWord("nil")   ? TStreamValueKind::Nil
                                                                : TStreamValueKind::Null;
                Next();
                return TStreamValue::OfKind(kind);
            }
            return TStreamValue::FromIdent(Identifier(true, "identifier"));
        }
        case TTok::Symbol:
            break;
        case TTok::End:
            Fail(QStringLiteral("value expected"));
        }
        if (IsSymbol('[')) {
            Next();
            TStreamValue v = TStreamValue::OfKind(TStreamValueKind::Set);
            // Handles "[]" apart, because the loop demands an element first and again after each
            // comma; "[akLeft,]" is an error.
            if (!IsSymbol(']')) {
                for (;;) {
                    Count();
                    v.Names.append(Identifier(true, "set element"));
                    if (IsSymbol(']'))
                        break;
                    Expect(',');
                }
            }
            Next();
            return v;
        }
        if (IsSymbol('(')) {
            Next();
            TStreamValue v = TStreamValue::OfKind(TStreamValueKind::List);
            // Entries follow one another without commas: ('a' 'b') is a list of two strings, ('a'
            // + 'b') a list of one.
            while (!IsSymbol(')')) {
                if (Tok.Type == TTok::End)
                    Fail(QStringLiteral("')' missing"));
                v.Items.push_back(Value(depth + 1));
            }
            Next();
            return v;
        }
        // Called with Tok still on '{', before Next could try to split the raw digits into tokens.
        if (IsSymbol('{'))
            return BinaryValue();
        if (IsSymbol('<')) {
            Next();
            TStreamValue v = TStreamValue::OfKind(TStreamValueKind::Collection);
            while (!IsSymbol('>')) {
                Count();
                if (!IsWord("item"))
                    Fail(QStringLiteral("'item' expected"));
                Next();
                TStreamCollectionItem item;
                // HasIndex keeps an item without an index distinct from one written as [0].
                if (IsSymbol('[')) {
                    Next();
                    item.HasIndex = true;
                    item.Index = SignedInteger("item index");
                    Expect(']');
                }
                while (!IsWord("end")) {
                    if (Tok.Type == TTok::End)
                        Fail(QStringLiteral("'end' of collection item missing"));
                    // The item adds no level of its own: its property values are one level below
                    // the collection.
                    item.Properties.push_back(Property(depth + 1));
                }
                Next();
                v.CollectionItems.push_back(std::move(item));
            }
            Next();
            return v;
        }
        // Reached for symbols that can't start a value, such as ')' or '='.
        Fail(QStringLiteral("value expected, found '%1'").arg(Tok.Symbol));
    }

    // The lexer has stopped right after '{': hexadecimal digits (spaces and line breaks
    // between them allowed) up to '}'.
    TStreamValue BinaryValue() {
        QByteArray bytes;
        // The first digit of an unfinished byte, or -1 when none is pending. It survives white
        // space and line breaks, so a byte may be split across two lines.
        int high = -1;
        for (;;) {
            if (Pos >= S.size())
                Fail(QStringLiteral("'}' missing"));
            const QChar c = S.at(Pos++);
            if (c == QLatin1Char('}'))
                break;
            if (c == QLatin1Char('\n')) {
                // SkipSpace does not run inside the braces, so line feeds are counted here to keep
                // later error lines right.
                ++Line;
                continue;
            }
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r'))
                continue;
            const int digit = HexDigit(c);
            if (digit < 0)
                Fail(QStringLiteral("hexadecimal digit expected in binary data"), Line);
            if (high < 0) {
                high = digit;
            } else {
                bytes.append(char((high << 4) | digit));
                high = -1;
            }
        }
        if (high >= 0)
            Fail(QStringLiteral("odd number of hexadecimal digits"), Line);
        // Returns to normal tokens behind the closing brace.
        Next();
        return TStreamValue::FromBinary(bytes);
    }
};

} // namespace

namespace ComponentStream {

std::vector<TStreamComponent> ReadText(const QString& text, const TStreamLimits& limits) {
    TTextParser parser(text, limits);
    return parser.Roots();
}

} // namespace ComponentStream
