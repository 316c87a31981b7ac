#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// Stored layouts (sheet layouts, report layouts) are component streams: a tree of
// components, each with a class name, a name, typed property values in stream order
// and child components. These types hold one such tree as read from a stream, without
// knowing anything about the classes; the form builder gives it meaning.

// Value kinds, numbered as the binary form stores them.
enum class TStreamValueKind : quint8 {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18,
    Int64 = 19,
    Utf8String = 20,
    Double = 21,
};
constexpr int kStreamValueKindCount = 22;

// Name of a kind for messages ("Int16", "WString", ...).
QString StreamValueKindName(TStreamValueKind kind);

// The 80-bit extended float exactly as stored (little-endian: 64-bit mantissa with an
// explicit integer bit, then sign and 15-bit exponent).
using TExtendedBytes = std::array<quint8, 10>;
long double ExtendedToLongDouble(const TExtendedBytes& bytes);
TExtendedBytes LongDoubleToExtended(long double value);

struct TStreamProperty;
struct TStreamCollectionItem;

// One typed value. Only the members of its kind are meaningful.
class TStreamValue {
public:
    TStreamValueKind Kind = TStreamValueKind::Null;
    qint64 Int = 0;                  // Int8…Int64; Currency as its stored count of 1/10000
    double Real = 0;                 // Double, Date
    float Single = 0;                // Single
    TExtendedBytes Extended{};       // Extended
    QString Text;                    // String, LString, WString, Utf8String, Ident
    QByteArray Bytes;                // Binary
    QStringList Names;               // Set
    std::vector<TStreamValue> Items; // List
    std::vector<TStreamCollectionItem> CollectionItems; // Collection

    // Integers get the narrowest kind that holds them, as the stream writers do.
    static TStreamValue FromInt(qint64 value);
    // Strings get the kind a text layout gives them: a short GBK string, a long GBK
    // string when the GBK form exceeds 255 bytes, a wide string when GBK cannot hold it.
    static TStreamValue FromString(const QString& text);
    static TStreamValue FromString(const QString& text, TStreamValueKind kind);
    static TStreamValue FromIdent(const QString& ident);
    static TStreamValue FromBool(bool value);
    static TStreamValue FromBinary(const QByteArray& bytes);
    static TStreamValue FromSet(const QStringList& names);
    static TStreamValue FromStrings(const QStringList& lines); // a list of strings
    static TStreamValue FromExtended(long double value);
    static TStreamValue FromDouble(double value);
    static TStreamValue FromSingle(float value);
    static TStreamValue FromDate(double value);
    static TStreamValue FromCurrency(qint64 tenThousandths);
    static TStreamValue OfKind(TStreamValueKind kind);

    bool IsInteger() const;
    bool IsString() const; // any of the four string kinds
    bool IsFloat() const;  // Extended, Single, Double, Date, Currency
    bool IsBool() const { return Kind == TStreamValueKind::True || Kind == TStreamValueKind::False; }

    // Conversions for readers of layouts; a value of another kind gives the default.
    qint64 ToInt(qint64 defaultValue = 0) const;
    double ToDouble(double defaultValue = 0) const; // integers, floats, currency
    bool ToBool(bool defaultValue = false) const;
    QString ToString() const;      // strings and identifiers
    QStringList ToStrings() const; // a list of strings (Lines, Items)

    bool operator==(const TStreamValue& other) const;
    bool operator!=(const TStreamValue& other) const { return !(*this == other); }
};

struct TStreamProperty {
    QString Name; // dotted for nested objects: "Font.Name", "Picture.Data"
    TStreamValue Value;
    bool operator==(const TStreamProperty& other) const { return Name == other.Name && Value == other.Value; }
};

struct TStreamCollectionItem {
    bool HasIndex = false; // an item may carry its order as an integer
    qint64 Index = 0;
    std::vector<TStreamProperty> Properties;
    bool operator==(const TStreamCollectionItem& other) const;
    const TStreamValue* Property(const QString& name) const;
};

// Object flags of the binary form's prefix byte.
enum TStreamObjectFlag : quint8 {
    sofInherited = 1,
    sofChildPos = 2,
    sofInline = 4,
};

struct TStreamComponent {
    QString ClassName;
    QString Name;
    quint8 Flags = 0;    // TStreamObjectFlag bits
    qint64 ChildPos = 0; // meaningful with sofChildPos
    std::vector<TStreamProperty> Properties;
    std::vector<TStreamComponent> Children;

    // The value of a property by name (names compare without regard to case, as the
    // streaming system does), or null.
    const TStreamValue* Property(const QString& name) const;
    bool operator==(const TStreamComponent& other) const;
    bool operator!=(const TStreamComponent& other) const { return !(*this == other); }
};

// True when the text can be stored as GBK bytes (every character has a one- or
// two-byte code). outBytes receives the encoded form.
bool EncodesAsGbk(const QString& text, QByteArray* outBytes = nullptr);

// The string kind a text layout gives a string (see TStreamValue::FromString).
TStreamValueKind CanonicalStringKind(const QString& text);
