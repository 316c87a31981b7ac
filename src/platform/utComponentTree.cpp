/*
 * Implements the value and component tree: building values, reading them leniently, comparing them
 * and converting extended floats to and from their ten bytes. A value is a Kind tag plus the field
 * that kind uses, so the tag has to be checked before a field means anything. The From functions
 * set both together, and the To functions return a default or an empty result when the kind does
 * not fit. Strings get their kind from how they encode in GBK, a choice the text writer relies on
 * as well. Equality covers the kind too, so it compares representation and not just meaning.
 */
#include "utComponentTree.h"

#include "platform/utGbk.h"

#include <cmath>
#include <cstring>
#include <limits>

QString StreamValueKindName(TStreamValueKind kind) {
    // Indexed by the numeric value of the enum, so the order here has to follow the enum's. Values
    // outside the table come out as text such as "kind 40".
    static const char* const names[kStreamValueKindCount] = {
        "Null",     "List", "Int8",    "Int16", "Int32",      "Extended", "String",     "Ident",
        "False",    "True", "Binary",  "Set",   "LString",    "Nil",      "Collection", "Single",
        "Currency", "Date", "WString", "Int64", "Utf8String", "Double"};
    const int index = int(kind);
    if (index < 0 || index >= kStreamValueKindCount)
        return QStringLiteral("kind %1").arg(index);
    return QString::fromLatin1(names[index]);
}

// The extended format: value = mantissa * 2^(exponent - 16383 - 63), the mantissa's top
// bit being the explicit integer bit; exponent 0 holds the denormals, 0x7FFF infinities
// and NaNs. Going through frexpl/ldexpl keeps this exact wherever long double has at
// least 64 mantissa bits and independent of the byte order of the machine.
long double ExtendedToLongDouble(const TExtendedBytes& b) {
    quint64 mantissa = 0;
    // Byte 7 holds the most significant mantissa bits, so going down from it assembles the
    // little-endian number. Bytes 8 and 9 hold the exponent, with the sign in the top bit of byte
    // 9.
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | b[size_t(i)];
    const bool negative = (b[9] & 0x80) != 0;
    const int exponent = ((b[9] & 0x7F) << 8) | b[8];
    long double value;
    if (exponent == 0x7FFF) {
        // The shift drops the explicit integer bit, so an infinity is recognised with or without
        // it. Any other mantissa bit means NaN, whose payload is not kept.
        if ((mantissa << 1) == 0)
            value = std::numeric_limits<long double>::infinity();
        else
            value = std::numeric_limits<long double>::quiet_NaN();
    } else if (exponent == 0) {
        // Denormals use the scale of exponent 1, not 0, so they continue evenly below the smallest
        // normal number.
        value = std::ldexp(static_cast<long double>(mantissa), -16382 - 63);
    } else {
        // For 1.0 the mantissa is 2^63 and the exponent 16383, which gives 2^63 * 2^-63 = 1.
        value = std::ldexp(static_cast<long double>(mantissa), exponent - 16383 - 63);
    }
    return negative ? -value : value;
}

// The reverse of ExtendedToLongDouble. Zero matches none of the branches and keeps mantissa and
// exponent at 0, but its sign is still stored, so -0.0 survives. Every NaN gets the same quiet
// mantissa.
TExtendedBytes LongDoubleToExtended(long double value) {
    TExtendedBytes b{};
    const bool negative = std::signbit(value);
    quint64 mantissa = 0;
    int exponent = 0;
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (value != 0) {
        const long double magnitude = std::fabs(value);
        int e = 0;
        const long double m = std::frexp(magnitude, &e); // magnitude = m * 2^e, m in [0.5, 1)
        // frexp yields a fraction below 1 where the format expects 1.x, so the bias is 16382
        // instead of 16383. For 1.0, m is 0.5 and e is 1, giving 16383, and m * 2^64 gives the
        // mantissa 2^63.
        int biased = e + 16382;
        if (biased >= 0x7FFF) {
            exponent = 0x7FFF; // beyond the format: infinity
            mantissa = 0x8000000000000000ULL;
        } else if (biased <= 0) {
            // Denormal: mantissa = magnitude * 2^(16382 + 63), rounded by the conversion.
            mantissa = static_cast<quint64>(std::ldexp(magnitude, 16382 + 63));
            exponent = 0;
        } else {
            const long double scaled = std::ldexp(m, 64);
            if (scaled >= 18446744073709551615.0L) {
                mantissa = 0x8000000000000000ULL;
                ++biased;
            } else {
                mantissa = static_cast<quint64>(scaled);
            }
            exponent = biased;
        }
    }
    // Shifting the bytes out fixes the stored order whatever the machine's own order is.
    for (int i = 0; i < 8; ++i)
        b[size_t(i)] = quint8(mantissa >> (8 * i));
    b[8] = quint8(exponent & 0xFF);
    b[9] = quint8(((exponent >> 8) & 0x7F) | (negative ? 0x80 : 0));
    return b;
}

// Tells whether the text survives as plain one-byte and two-byte GBK. The optional outBytes is
// filled before the checks, so it holds bytes even when the result is false; use them only after a
// true result.
bool EncodesAsGbk(const QString& text, QByteArray* outBytes) {
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Pure ASCII has the same bytes in GBK, so the encoder and the checks are skipped. Empty text
    // goes this way too and counts as encodable.
    if (ascii) {
        if (outBytes)
            *outBytes = text.toLatin1();
        return true;
    }
    const QByteArray bytes = Gbk::Encode(text);
    if (outBytes)
        *outBytes = bytes;
    // GB18030 writes characters outside GBK as four bytes whose second byte is a digit.
    for (qsizetype i = 0; i < bytes.size();) {
        const quint8 c = quint8(bytes.at(i));
        if (c < 0x80) {
            ++i;
            continue;
        }
        // A lead byte at the very end has no partner, so the sequence is incomplete.
        if (i + 1 >= bytes.size())
            return false;
        const quint8 next = quint8(bytes.at(i + 1));
        // Two-byte GBK characters have a second byte of 0x40 or more, so a digit there can only
        // mean the four-byte form.
        if (next >= 0x30 && next <= 0x39)
            return false;
        i += 2;
    }
    // The scan checks just the shape of the bytes. Decoding again also catches a character the
    // encoder replaced by something else.
    return Gbk::Decode(bytes) == text;
}

TStreamValueKind CanonicalStringKind(const QString& text) {
    QByteArray bytes;
    if (!EncodesAsGbk(text, &bytes))
        return TStreamValueKind::WString;
    // The limit counts encoded bytes, not characters: 127 Chinese characters of two bytes make 254
    // and stay a String, 128 make 256 and become an LString.
    return bytes.size() <= 255 ? TStreamValueKind::String : TStreamValueKind::LString;
}

TStreamValue TStreamValue::OfKind(TStreamValueKind kind) {
    TStreamValue v;
    v.Kind = kind;
    return v;
}

// Picks the narrowest kind that holds the value: 127 is Int8, 128 is Int16, 40000 is Int32 and
// 3000000000 is Int64. Since equality compares kinds, a 5 stored as Int16 differs from FromInt(5).
TStreamValue TStreamValue::FromInt(qint64 value) {
    TStreamValue v;
    if (value >= -128 && value <= 127)
        v.Kind = TStreamValueKind::Int8;
    else if (value >= -32768 && value <= 32767)
        v.Kind = TStreamValueKind::Int16;
    else if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
        v.Kind = TStreamValueKind::Int32;
    else
        v.Kind = TStreamValueKind::Int64;
    v.Int = value;
    return v;
}

TStreamValue TStreamValue::FromString(const QString& text) {
    return FromString(text, CanonicalStringKind(text));
}

// Stores the kind as given, without checking that the text fits it.
TStreamValue TStreamValue::FromString(const QString& text, TStreamValueKind kind) {
    TStreamValue v;
    v.Kind = kind;
    v.Text = text;
    return v;
}

// The spelling is not checked here; a bad identifier is noticed when the text writer throws on it.
TStreamValue TStreamValue::FromIdent(const QString& ident) {
    return FromString(ident, TStreamValueKind::Ident);
}

TStreamValue TStreamValue::FromBool(bool value) {
    return OfKind(value ? TStreamValueKind::True : TStreamValueKind::False);
}

TStreamValue TStreamValue::FromBinary(const QByteArray& bytes) {
    TStreamValue v = OfKind(TStreamValueKind::Binary);
    v.Bytes = bytes;
    return v;
}

TStreamValue TStreamValue::FromSet(const QStringList& names) {
    TStreamValue v = OfKind(TStreamValueKind::Set);
    v.Names = names;
    return v;
}

// Each line gets its own canonical kind, so one list can mix String, LString and WString.
TStreamValue TStreamValue::FromStrings(const QStringList& lines) {
    TStreamValue v = OfKind(TStreamValueKind::List);
    for (const QString& line : lines)
        v.Items.push_back(FromString(line));
    return v;
}

TStreamValue TStreamValue::FromExtended(long double value) {
    TStreamValue v = OfKind(TStreamValueKind::Extended);
    v.Extended = LongDoubleToExtended(value);
    return v;
}

TStreamValue TStreamValue::FromDouble(double value) {
    TStreamValue v = OfKind(TStreamValueKind::Double);
    v.Real = value;
    return v;
}

TStreamValue TStreamValue::FromSingle(float value) {
    TStreamValue v = OfKind(TStreamValueKind::Single);
    v.Single = value;
    return v;
}

TStreamValue TStreamValue::FromDate(double value) {
    TStreamValue v = OfKind(TStreamValueKind::Date);
    v.Real = value;
    return v;
}

// Takes the amount already scaled: 12500 stands for 1.25. It shares the Int field with the integer
// kinds.
TStreamValue TStreamValue::FromCurrency(qint64 tenThousandths) {
    TStreamValue v = OfKind(TStreamValueKind::Currency);
    v.Int = tenThousandths;
    return v;
}

bool TStreamValue::IsInteger() const {
    return Kind == TStreamValueKind::Int8 || Kind == TStreamValueKind::Int16 ||
           Kind == TStreamValueKind::Int32 || Kind == TStreamValueKind::Int64;
}

bool TStreamValue::IsString() const {
    return Kind == TStreamValueKind::String || Kind == TStreamValueKind::LString ||
           Kind == TStreamValueKind::WString || Kind == TStreamValueKind::Utf8String;
}

bool TStreamValue::IsFloat() const {
    return Kind == TStreamValueKind::Extended || Kind == TStreamValueKind::Single ||
           Kind == TStreamValueKind::Double || Kind == TStreamValueKind::Date ||
           Kind == TStreamValueKind::Currency;
}

// Floats and Currency are not rounded to an integer; they give the default, as does any other
// non-integer kind.
qint64 TStreamValue::ToInt(qint64 defaultValue) const {
    if (IsInteger())
        return Int;
    return defaultValue;
}

double TStreamValue::ToDouble(double defaultValue) const {
    switch (Kind) {
    case TStreamValueKind::Int8:
    case TStreamValueKind::Int16:
    case TStreamValueKind::Int32:
    case TStreamValueKind::Int64:
        // A double has 53 mantissa bits, so large Int64 values may be rounded.
        return double(Int);
    case TStreamValueKind::Extended:
        return double(ExtendedToLongDouble(Extended));
    case TStreamValueKind::Single:
        return double(Single);
    case TStreamValueKind::Double:
    case TStreamValueKind::Date:
        return Real;
    case TStreamValueKind::Currency:
        return double(Int) / 10000.0;
    default:
        return defaultValue;
    }
}

bool TStreamValue::ToBool(bool defaultValue) const {
    if (Kind == TStreamValueKind::True)
        return true;
    if (Kind == TStreamValueKind::False)
        return false;
    return defaultValue;
}

QString TStreamValue::ToString() const {
    if (IsString() || Kind == TStreamValueKind::Ident)
        return Text;
    return QString();
}

// List items that are not strings are left out, so positions in the result may differ from those
// in Items. A single string counts as a list of one line.
QStringList TStreamValue::ToStrings() const {
    QStringList lines;
    if (Kind == TStreamValueKind::List) {
        for (const TStreamValue& item : Items)
            if (item.IsString())
                lines.append(item.Text);
    } else if (IsString()) {
        lines.append(Text);
    }
    return lines;
}

bool TStreamValue::operator==(const TStreamValue& o) const {
    if (Kind != o.Kind)
        return false;
    switch (Kind) {
    case TStreamValueKind::Int8:
    case TStreamValueKind::Int16:
    case TStreamValueKind::Int32:
    case TStreamValueKind::Int64:
    case TStreamValueKind::Currency:
        return Int == o.Int;
    case TStreamValueKind::Extended:
        return Extended == o.Extended;
    case TStreamValueKind::Single:
        // Compares bits, not numbers: a NaN equals an identical NaN, while 0.0 and -0.0 differ.
        // With the usual == a tree holding a NaN would not equal its own copy.
        return std::memcmp(&Single, &o.Single, sizeof Single) == 0;
    case TStreamValueKind::Double:
    case TStreamValueKind::Date:
        return std::memcmp(&Real, &o.Real, sizeof Real) == 0;
    case TStreamValueKind::String:
    case TStreamValueKind::LString:
    case TStreamValueKind::WString:
    case TStreamValueKind::Utf8String:
    case TStreamValueKind::Ident:
        return Text == o.Text;
    case TStreamValueKind::Binary:
        return Bytes == o.Bytes;
    case TStreamValueKind::Set:
        return Names == o.Names;
    case TStreamValueKind::List:
        return Items == o.Items;
    case TStreamValueKind::Collection:
        return CollectionItems == o.CollectionItems;
    // Null, Nil, True and False end up here; they carry no data, so equal kinds are enough.
    default:
        return true;
    }
}

bool TStreamCollectionItem::operator==(const TStreamCollectionItem& o) const {
    // Index has no meaning without HasIndex, so a leftover value in it does not make two items
    // differ.
    return HasIndex == o.HasIndex && (!HasIndex || Index == o.Index) && Properties == o.Properties;
}

// Returns the first property whose full name matches, ignoring case, or null if there is none. The
// pointer refers into Properties, so do not keep it across changes to that container.
const TStreamValue* TStreamCollectionItem::Property(const QString& name) const {
    for (const TStreamProperty& p : Properties)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p.Value;
    return nullptr;
}

// Looks at this component's own properties and not at its children; the pointer is bound to
// Properties in the same way.
const TStreamValue* TStreamComponent::Property(const QString& name) const {
    for (const TStreamProperty& p : Properties)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p.Value;
    return nullptr;
}

bool TStreamComponent::operator==(const TStreamComponent& o) const {
    // Flags are compared first, so testing sofChildPos on one side covers both; without it
    // ChildPos is ignored. Names must match in case here, unlike in Property, and the children are
    // compared recursively.
    return ClassName == o.ClassName && Name == o.Name && Flags == o.Flags &&
           (!(Flags & sofChildPos) || ChildPos == o.ChildPos) && Properties == o.Properties &&
           Children == o.Children;
}
