/*
 * Reads and writes component trees in a binary form: a four-byte signature, then a component with
 * optional flags, class name, name, properties and nested children, with zero bytes ending the
 * lists. The parser works directly on the reader's position, so the next root starts where the
 * last one stopped, and it reports damage by throwing EQxError. The writer mirrors the parser
 * branch by branch, so a change to one side needs the same change in the other. The functions at
 * the end handle whole files, telling binary from text and choosing the text's encoding.
 */
#include "utComponentStream.h"

#include "platform/qxError.h"
#include "platform/utGbk.h"

#include <cstring>
#include <limits>

// Parses one root of the binary form. Every read checks the remaining length first;
// lengths and counts from the stream are only trusted after that check, so damaged
// input ends in an EQxError and never in a read outside the data or a huge allocation.
class TBinaryComponentParser {
public:
    // Takes the data pointer and size once and keeps the position in the reader. The reader must
    // outlive the parser, and its data must not change while parsing goes on.
    explicit TBinaryComponentParser(TComponentStreamReader& reader)
        : R(reader), P(reinterpret_cast<const quint8*>(reader.FData.constData())), Size(reader.FData.size()) {
    }

    // When set, a child that fails after its own properties were read is still added to its parent
    // before the error travels on.
    bool Tolerant = false;

    void ReadRoot(TStreamComponent& root, bool& hasRoot) {
        hasRoot = false;
        // The limit is held against the whole data, not against what is left after the position.
        if (Size > R.FLimits.MaxBytes)
            Fail(QStringLiteral("stream larger than %1 bytes").arg(R.FLimits.MaxBytes));
        Need(4);
        // The position moves on after the match, so the error names the byte where the signature
        // was expected.
        if (std::memcmp(P + R.FPos, ComponentStream::kSignature, 4) != 0)
            Fail(QStringLiteral("no stream signature"));
        R.FPos += 4;
        ReadComponent(root, 1, hasRoot);
    }

private:
    TComponentStreamReader& R;
    const quint8* P;
    qsizetype Size;
    // Counts components, properties, values, set names and collection items together: a component
    // with one integer property costs 3. Each root gets a new parser, so the count starts again at
    // zero.
    qsizetype Elements = 0;

    [[noreturn]] void Fail(const QString& what) const {
        throw EQxError(QStringLiteral("component stream, byte %1: %2").arg(R.FPos).arg(what));
    }
    // Subtracting instead of adding n to the position keeps a huge n from overflowing. The
    // position stays between 0 and Size, so the difference is not negative, and n = 0 passes even
    // at the end.
    void Need(qsizetype n) const {
        if (n < 0 || n > Size - R.FPos)
            Fail(QStringLiteral("stream ends too early"));
    }
    void Count() {
        if (++Elements > R.FLimits.MaxElements)
            Fail(QStringLiteral("more than %1 elements").arg(R.FLimits.MaxElements));
    }
    // The root is level 1, and a depth equal to the limit is still accepted.
    void CheckDepth(int depth) const {
        if (depth > R.FLimits.MaxDepth)
            Fail(QStringLiteral("nested deeper than %1 levels").arg(R.FLimits.MaxDepth));
    }
    quint8 Peek() const {
        Need(1);
        return P[R.FPos];
    }
    quint8 U8() {
        Need(1);
        return P[R.FPos++];
    }
    // Little-endian: the bytes 34 12 are taken from the last to the first, giving 0x12 and then
    // 0x1234.
    quint64 Unsigned(int bytes) {
        Need(bytes);
        quint64 v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | P[R.FPos + i];
        R.FPos += bytes;
        return v;
    }
    QByteArray Bytes(qsizetype n) {
        Need(n);
        QByteArray b(reinterpret_cast<const char*>(P + R.FPos), n);
        R.FPos += n;
        return b;
    }
    // One length byte, then up to 255 bytes. A single byte of 0x80 or above sends the whole string
    // through the GBK decoder.
    QString ShortString() {
        const quint8 length = U8();
        const QByteArray bytes = Bytes(length);
        bool ascii = true;
        for (char c : bytes)
            if (quint8(c) >= 0x80)
                ascii = false;
        return ascii ? QString::fromLatin1(bytes) : Gbk::Decode(bytes);
    }
    // The casts restore the sign: the byte FF is 255 as read and -1 as qint8.
    qint64 TypedInteger() {
        const quint8 kind = U8();
        switch (TStreamValueKind(kind)) {
        case TStreamValueKind::Int8:
            return qint8(Unsigned(1));
        case TStreamValueKind::Int16:
            return qint16(Unsigned(2));
        case TStreamValueKind::Int32:
            return qint32(Unsigned(4));
        default:
            // Back onto the kind byte, so that the error names its position and not the byte after
            // it.
            --R.FPos;
            Fail(QStringLiteral("integer expected, found value kind %1").arg(kind));
        }
    }

    // Reads the kind byte and then the content that kind calls for. Nested values go through here
    // again with a greater depth, so the depth limit also bounds the recursion on the stack.
    TStreamValue Value(int depth) {
        CheckDepth(depth);
        Count();
        const qsizetype start = R.FPos;
        const quint8 kindByte = U8();
        if (kindByte >= kStreamValueKindCount) {
            R.FPos = start;
            Fail(QStringLiteral("unknown value kind %1").arg(kindByte));
        }
        TStreamValue v;
        v.Kind = TStreamValueKind(kindByte);
        switch (v.Kind) {
        // These kinds have no content; the kind byte itself is the value.
        case TStreamValueKind::Null:
        case TStreamValueKind::False:
        case TStreamValueKind::True:
        case TStreamValueKind::Nil:
            break;
        case TStreamValueKind::List:
            while (Peek() != 0)
                v.Items.push_back(Value(depth + 1));
            ++R.FPos;
            break;
        case TStreamValueKind::Int8:
            v.Int = qint8(Unsigned(1));
            break;
        case TStreamValueKind::Int16:
            v.Int = qint16(Unsigned(2));
            break;
        case TStreamValueKind::Int32:
            v.Int = qint32(Unsigned(4));
            break;
        case TStreamValueKind::Int64:
        // Both are kept as the raw 64-bit integer; no scaling is applied to a currency value here.
        case TStreamValueKind::Currency:
            v.Int = qint64(Unsigned(8));
            break;
        // The ten bytes are kept as they stand, so writing them back gives the same bytes with no
        // rounding through a double.
        case TStreamValueKind::Extended:
            Need(10);
            std::memcpy(v.Extended.data(), P + R.FPos, 10);
            R.FPos += 10;
            break;
        // The bits are put together as an integer first and then copied, which makes the result
        // independent of the machine's byte order.
        case TStreamValueKind::Single: {
            const quint32 bits = quint32(Unsigned(4));
            std::memcpy(&v.Single, &bits, 4);
            break;
        }
        case TStreamValueKind::Double:
        case TStreamValueKind::Date: {
            const quint64 bits = Unsigned(8);
            std::memcpy(&v.Real, &bits, 8);
            break;
        }
        case TStreamValueKind::String:
        case TStreamValueKind::Ident:
            v.Text = ShortString();
            break;
        case TStreamValueKind::LString:
            v.Text = Gbk::Decode(Bytes(Length()));
            break;
        case TStreamValueKind::Utf8String:
            v.Text = QString::fromUtf8(Bytes(Length()));
            break;
        case TStreamValueKind::WString: {
            const quint32 units = quint32(Unsigned(4));
            // The count is in 16-bit units, so it is held against half the bytes left: with 10
            // bytes left 5 units pass and 6 fail. The check must come before the resize, or a
            // damaged count could ask for gigabytes.
            if (qsizetype(units) > (Size - R.FPos) / 2)
                Fail(QStringLiteral("wide string longer than the stream"));
            v.Text.resize(qsizetype(units));
            // Low byte first: 2D 4E becomes the unit 0x4E2D.
            for (quint32 i = 0; i < units; ++i)
                v.Text[qsizetype(i)] = QChar(char16_t(P[R.FPos + 2 * i] | (P[R.FPos + 2 * i + 1] << 8)));
            R.FPos += qsizetype(units) * 2;
            break;
        }
        case TStreamValueKind::Binary:
            v.Bytes = Bytes(Length());
            break;
        case TStreamValueKind::Set:
            // A zero here is the length byte of an empty name, which is how a set ends.
            while (Peek() != 0) {
                Count();
                v.Names.append(ShortString());
            }
            ++R.FPos;
            break;
        case TStreamValueKind::Collection:
            while (Peek() != 0) {
                Count();
                TStreamCollectionItem item;
                const quint8 next = Peek();
                // An item may start with an integer, its index; otherwise it starts directly with
                // the List kind byte that opens its properties.
                if (next == quint8(TStreamValueKind::Int8) || next == quint8(TStreamValueKind::Int16) ||
                    next == quint8(TStreamValueKind::Int32)) {
                    item.HasIndex = true;
                    item.Index = TypedInteger();
                }
                if (U8() != quint8(TStreamValueKind::List)) {
                    --R.FPos;
                    Fail(QStringLiteral("collection item expected"));
                }
                // A zero in place of a name's length byte ends the item's properties; another zero
                // in place of an item ends the collection.
                while (Peek() != 0)
                    item.Properties.push_back(Property(depth + 1));
                ++R.FPos;
                v.CollectionItems.push_back(std::move(item));
            }
            ++R.FPos;
            break;
        }
        return v;
    }

    // Checks the length against the remaining data before the caller allocates a buffer of that
    // size.
    qsizetype Length() {
        const quint32 length = quint32(Unsigned(4));
        if (qsizetype(length) > Size - R.FPos)
            Fail(QStringLiteral("length %1 beyond the end of the stream").arg(length));
        return qsizetype(length);
    }

    // The value gets the property's own depth; the caller has already added the level.
    TStreamProperty Property(int depth) {
        Count();
        TStreamProperty p;
        p.Name = ShortString();
        p.Value = Value(depth);
        return p;
    }

    // propertiesRead turns true once the component's header and properties are in; a
    // failure after that (in a child) leaves the component usable in tolerant mode.
    void ReadComponent(TStreamComponent& c, int depth, bool& propertiesRead) {
        CheckDepth(depth);
        Count();
        const quint8 first = Peek();
        // The first byte is either a flag byte, F0 to FF, or the length of the class name. F1
        // gives the flags 1, while 05 is left unread and starts a class name of five bytes.
        if ((first & 0xF0) == 0xF0) {
            ++R.FPos;
            c.Flags = first & 0x0F;
            if (c.Flags & sofChildPos)
                c.ChildPos = TypedInteger();
        }
        c.ClassName = ShortString();
        if (c.ClassName.isEmpty())
            Fail(QStringLiteral("component without a class name"));
        c.Name = ShortString();
        while (Peek() != 0)
            c.Properties.push_back(Property(depth + 1));
        ++R.FPos;
        // Set before the children are read, since from here on the component is complete apart
        // from them.
        propertiesRead = true;
        while (Peek() != 0) {
            TStreamComponent child;
            bool childRead = false;
            try {
                ReadComponent(child, depth + 1, childRead);
            } catch (const EQxError&) {
                // The error is thrown on after the child is kept, so in turn every ancestor keeps
                // its unfinished branch. Siblings after the damaged child are not read.
                if (Tolerant && childRead)
                    c.Children.push_back(std::move(child));
                throw;
            }
            c.Children.push_back(std::move(child));
        }
        ++R.FPos;
    }
};

TComponentStreamReader::TComponentStreamReader(const QByteArray& data, const TStreamLimits& limits)
    : FData(data), FLimits(limits) {}

// Clamps instead of failing: -5 becomes 0, and a position past the end becomes the end, where
// AtEnd holds.
void TComponentStreamReader::Seek(qsizetype position) {
    FPos = qBound(qsizetype(0), position, FData.size());
}

TStreamComponent TComponentStreamReader::ReadRoot() {
    TBinaryComponentParser parser(*this);
    TStreamComponent root;
    bool hasRoot = false;
    parser.ReadRoot(root, hasRoot);
    return root;
}

// Turns an EQxError into text. With hasRoot false the result is an empty component; with hasRoot
// true and a text in error it is the part of the tree read before the damage. The position stays
// near the failure.
TStreamComponent TComponentStreamReader::ReadRootTolerant(bool& hasRoot, QString& error) {
    error.clear();
    hasRoot = false;
    TBinaryComponentParser parser(*this);
    parser.Tolerant = true;
    TStreamComponent root;
    try {
        parser.ReadRoot(root, hasRoot);
    } catch (const EQxError& e) {
        error = e.Message();
        if (!hasRoot)
            return TStreamComponent();
    }
    return root;
}

// Leaves the position on the signature itself, ready for ReadRoot, or at the end when there is
// none. A signature exactly at from counts, so a search past a damaged root has to start after
// that root's own signature.
bool TComponentStreamReader::SkipToSignature(qsizetype from) {
    from = qBound(qsizetype(0), from, FData.size());
    const qsizetype at = FData.indexOf(QByteArrayView(ComponentStream::kSignature, 4), from);
    if (at < 0) {
        FPos = FData.size();
        return false;
    }
    FPos = at;
    return true;
}

namespace {

// Writes the binary form; refuses trees the form cannot hold instead of cutting them.
class TBinaryWriter {
public:
    QByteArray Out;

    void Root(const TStreamComponent& c) {
        Out.append(ComponentStream::kSignature, 4);
        Component(c, 1);
    }

private:
    [[noreturn]] static void Fail(const QString& what) {
        throw EQxError(QStringLiteral("component stream: %1").arg(what));
    }

    static void CheckDepth(int depth) {
        // The writer uses the default limit, so a reader given a lower one may still refuse the
        // result.
        if (depth > TStreamLimits().MaxDepth)
            Fail(QStringLiteral("nested deeper than %1 levels").arg(TStreamLimits().MaxDepth));
    }

    void U8(quint8 v) { Out.append(char(v)); }
    // Lowest byte first, the counterpart of the parser's Unsigned: 0x1234 in two bytes gives 34
    // 12.
    void Unsigned(quint64 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            Out.append(char(quint8(v >> (8 * i))));
    }
    void Length(qsizetype n) {
        if (n > qsizetype(std::numeric_limits<qint32>::max()))
            Fail(QStringLiteral("value too long"));
        Unsigned(quint64(n), 4);
    }
    void ShortString(const QString& s, const char* what) {
        const QByteArray bytes = Gbk::Encode(s);
        // The limit applies to the encoded bytes, not the characters: 128 Chinese characters of
        // two bytes each make 256 and are refused.
        if (bytes.size() > 255)
            Fail(QStringLiteral("%1 longer than 255 bytes: %2").arg(QLatin1String(what), s.left(40)));
        U8(quint8(bytes.size()));
        Out.append(bytes);
    }
    // Picks the narrowest of the three kinds that holds the number: 127 goes out as Int8, 200 as
    // Int16 and 40000 as Int32.
    void TypedInteger(qint64 v) {
        if (v >= -128 && v <= 127) {
            U8(quint8(TStreamValueKind::Int8));
            Unsigned(quint64(v), 1);
        } else if (v >= -32768 && v <= 32767) {
            U8(quint8(TStreamValueKind::Int16));
            Unsigned(quint64(v), 2);
        } else if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
            U8(quint8(TStreamValueKind::Int32));
            Unsigned(quint64(v), 4);
        } else {
            Fail(QStringLiteral("child position or item index out of range: %1").arg(v));
        }
    }
    // A value keeps the kind it was given: 200 marked as Int8 is refused, not cut to a byte or
    // moved to a wider kind.
    static void CheckRange(const TStreamValue& v, qint64 low, qint64 high) {
        if (v.Int < low || v.Int > high)
            Fail(QStringLiteral("%1 does not fit a value of kind %2")
                     .arg(v.Int)
                     .arg(StreamValueKindName(v.Kind)));
    }

    void Value(const TStreamValue& v, int depth) {
        CheckDepth(depth);
        const int kind = int(v.Kind);
        // An enum variable can hold a number outside its named values, which the reader would
        // reject as unknown.
        if (kind < 0 || kind >= kStreamValueKindCount)
            Fail(QStringLiteral("unknown value kind %1").arg(kind));
        U8(quint8(kind));
        switch (v.Kind) {
        case TStreamValueKind::Null:
        case TStreamValueKind::False:
        case TStreamValueKind::True:
        case TStreamValueKind::Nil:
            break;
        case TStreamValueKind::List:
            for (const TStreamValue& item : v.Items) {
                // The null kind is the byte that ends a list.
                if (item.Kind == TStreamValueKind::Null)
                    Fail(QStringLiteral("a list cannot hold a null value"));
                Value(item, depth + 1);
            }
            U8(0);
            break;
        case TStreamValueKind::Int8:
            CheckRange(v, -128, 127);
            Unsigned(quint64(v.Int), 1);
            break;
        case TStreamValueKind::Int16:
            CheckRange(v, -32768, 32767);
            Unsigned(quint64(v.Int), 2);
            break;
        case TStreamValueKind::Int32:
            CheckRange(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
            Unsigned(quint64(v.Int), 4);
            break;
        case TStreamValueKind::Int64:
        case TStreamValueKind::Currency:
            Unsigned(quint64(v.Int), 8);
            break;
        case TStreamValueKind::Extended:
            Out.append(reinterpret_cast<const char*>(v.Extended.data()), 10);
            break;
        case TStreamValueKind::Single: {
            quint32 bits;
            std::memcpy(&bits, &v.Single, 4);
            Unsigned(bits, 4);
            break;
        }
        case TStreamValueKind::Double:
        case TStreamValueKind::Date: {
            quint64 bits;
            std::memcpy(&bits, &v.Real, 8);
            Unsigned(bits, 8);
            break;
        }
        case TStreamValueKind::String:
            ShortString(v.Text, "short string");
            break;
        case TStreamValueKind::Ident:
            ShortString(v.Text, "identifier");
            break;
        case TStreamValueKind::LString: {
            const QByteArray bytes = Gbk::Encode(v.Text);
            Length(bytes.size());
            Out.append(bytes);
            break;
        }
        case TStreamValueKind::Utf8String: {
            const QByteArray bytes = v.Text.toUtf8();
            Length(bytes.size());
            Out.append(bytes);
            break;
        }
        case TStreamValueKind::WString:
            // The length counts 16-bit units, not bytes, as the parser expects for this kind.
            Length(v.Text.size());
            for (QChar c : v.Text)
                Unsigned(c.unicode(), 2);
            break;
        case TStreamValueKind::Binary:
            Length(v.Bytes.size());
            Out.append(v.Bytes);
            break;
        case TStreamValueKind::Set:
            for (const QString& name : v.Names) {
                // An empty name would be written as a lone zero byte and end the set early.
                if (name.isEmpty())
                    Fail(QStringLiteral("empty set element"));
                ShortString(name, "set element");
            }
            U8(0);
            break;
        case TStreamValueKind::Collection:
            for (const TStreamCollectionItem& item : v.CollectionItems) {
                if (item.HasIndex)
                    TypedInteger(item.Index);
                U8(quint8(TStreamValueKind::List));
                for (const TStreamProperty& p : item.Properties)
                    Property(p, depth + 1);
                U8(0);
            }
            U8(0);
            break;
        }
    }

    void Property(const TStreamProperty& p, int depth) {
        // An empty name would start with the zero byte that ends the property list, and the rest
        // would be misread.
        if (p.Name.isEmpty())
            Fail(QStringLiteral("property without a name"));
        ShortString(p.Name, "property name");
        Value(p.Value, depth);
    }

    void Component(const TStreamComponent& c, int depth) {
        CheckDepth(depth);
        if (c.ClassName.isEmpty())
            Fail(QStringLiteral("component without a class name"));
        // The upper four bits of the byte are taken by the F0 marker, so the flags have just the
        // lower four.
        if (c.Flags & 0xF0)
            Fail(QStringLiteral("object flags out of range: %1").arg(c.Flags));
        // A class name of 240 bytes or more would read as the flag byte: such a name
        // gets the flag byte (with no flags) in front of it.
        if (c.Flags != 0 || Gbk::Encode(c.ClassName).size() >= 0xF0) {
            U8(quint8(0xF0 | c.Flags));
            // Written under its flag alone, because the parser looks for a position nowhere else.
            if (c.Flags & sofChildPos)
                TypedInteger(c.ChildPos);
        }
        ShortString(c.ClassName, "class name");
        ShortString(c.Name, "component name");
        for (const TStreamProperty& p : c.Properties)
            Property(p, depth + 1);
        U8(0);
        for (const TStreamComponent& child : c.Children)
            Component(child, depth + 1);
        U8(0);
    }
};

// Gives an integer the kind that FromInt picks for its number and leaves the number itself alone.
// Lists and collection items are searched for integers inside them; other kinds stay as they are.
void NormalizeValue(TStreamValue& v) {
    if (v.IsInteger()) {
        v.Kind = TStreamValue::FromInt(v.Int).Kind;
    } else if (v.Kind == TStreamValueKind::List) {
        for (TStreamValue& item : v.Items)
            NormalizeValue(item);
    } else if (v.Kind == TStreamValueKind::Collection) {
        for (TStreamCollectionItem& item : v.CollectionItems)
            for (TStreamProperty& p : item.Properties)
                NormalizeValue(p.Value);
    }
}

} // namespace

namespace ComponentStream {

bool IsBinary(QByteArrayView data) {
    return data.size() >= 4 && std::memcmp(data.data(), kSignature, 4) == 0;
}

std::vector<TStreamComponent> ReadBinary(QByteArrayView data, const TStreamLimits& limits) {
    // The reader lives only here: it may look at the caller's bytes without a copy.
    TComponentStreamReader reader(QByteArray::fromRawData(data.data(), data.size()), limits);
    std::vector<TStreamComponent> roots;
    // Empty input is an error here, not a list without roots.
    if (reader.AtEnd())
        throw EQxError(QStringLiteral("component stream: empty"));
    // What follows a root must be another root with its own signature, so stray bytes at the end
    // make the whole read fail.
    while (!reader.AtEnd())
        roots.push_back(reader.ReadRoot());
    return roots;
}

QByteArray WriteBinary(const TStreamComponent& root) {
    TBinaryWriter writer;
    writer.Root(root);
    return writer.Out;
}

// Roots are written back to back, each with its signature. An empty list gives empty bytes, which
// ReadBinary refuses.
QByteArray WriteBinary(const std::vector<TStreamComponent>& roots) {
    TBinaryWriter writer;
    for (const TStreamComponent& root : roots)
        writer.Root(root);
    return writer.Out;
}

// Tries the byte order marks first, then valid UTF-8, and takes GBK as the fallback. GBK must come
// last: UTF-8 bytes often decode as GBK into wrong characters, whereas GBK text seldom passes for
// valid UTF-8.
QString DecodeTextFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xFE) {
        QString text;
        // Starts behind the two-byte mark; an odd last byte has no partner and is left out.
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
            text.append(QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
        return text;
    }
    if (bytes.size() >= 2 && quint8(bytes[0]) == 0xFE && quint8(bytes[1]) == 0xFF) {
        QString text;
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
            text.append(QChar(char16_t((quint8(bytes[i]) << 8) | quint8(bytes[i + 1]))));
        return text;
    }
    if (Gbk::IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return Gbk::Decode(bytes);
}

QByteArray ToBinary(const QByteArray& fileContent) {
    if (IsBinary(fileContent)) {
        // Parsed just for the check, which throws on damaged data; the result is dropped and the
        // bytes are returned exactly as they came.
        ReadBinary(fileContent);
        return fileContent;
    }
    const std::vector<TStreamComponent> roots = ReadText(DecodeTextFile(fileContent));
    return WriteBinary(roots);
}

// Covers the component's own properties, then its children in the same way down the tree, changing
// it in place.
void NormalizeIntegers(TStreamComponent& root) {
    for (TStreamProperty& p : root.Properties)
        NormalizeValue(p.Value);
    for (TStreamComponent& child : root.Children)
        NormalizeIntegers(child);
}

} // namespace ComponentStream
