/*
 * Checks the component stream reader and writer in both forms, binary and text, by comparing exact
 * bytes, exact text or the wording of the error. Expected binaries are put together by hand with
 * TBytes, so a mistake shared by reader and writer cannot cancel itself out. Good input goes
 * binary to values to text and back, and must end as the same bytes. Bad input must throw EQxError
 * with a message that holds the reason given in the data row. The tests share only constant
 * helpers, so they do not depend on running in a given order.
 */
#include "platform/qxError.h"
#include "platform/utComponentStream.h"
#include "platform/utGbk.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <cmath>
#include <cstring>
#include <functional>

// Data columns and QFETCH carry these types inside QVariant, which needs the metatype declaration.
// The macro specialises a Qt template, so it must stay at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(TStreamValue)
Q_DECLARE_METATYPE(TStreamComponent)

namespace {

// Assembles binary streams byte by byte, independent of the writer under test.
class TBytes {
public:
    // Keeps only the low eight bits. U16 relies on this and so do rows that pass values above 127,
    // such as 0xFE for the signed byte -2.
    TBytes& U8(int v) {
        B.append(char(quint8(v)));
        return *this;
    }
    // The low byte goes first: 0x8000 becomes 00 80. U32 and U64 are built from this call, so the
    // whole stream is little-endian whatever the host's byte order.
    TBytes& U16(quint16 v) { return U8(v & 0xFF).U8(v >> 8); }
    TBytes& U32(quint32 v) { return U16(quint16(v & 0xFFFF)).U16(quint16(v >> 16)); }
    TBytes& U64(quint64 v) { return U32(quint32(v)).U32(quint32(v >> 32)); }
    TBytes& Raw(const QByteArray& bytes) {
        B.append(bytes);
        return *this;
    }
    // The length is one byte, so the argument must stay within 255 bytes. A longer one would get a
    // wrapped length: 300 would be written as 44, followed by all 300 bytes.
    TBytes& Short(const QByteArray& bytes) { return U8(int(bytes.size())).Raw(bytes); }
    // Writes the eight bytes of the bit pattern. The copy through memcpy avoids reading a double
    // through an integer pointer, which the language does not allow.
    TBytes& Double(double d) {
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        return U64(bits);
    }
    QByteArray B;
};

// A root TX named X with one property P holding the given value bytes.
QByteArray OneValueStream(const QByteArray& valueBytes) {
    // The first zero closes the property list and the second closes the empty child list. Both are
    // needed, because a component without them counts as cut off.
    return TBytes().Raw("TPF0").Short("TX").Short("X").Short("P").Raw(valueBytes).U8(0).U8(0).B;
}

// Gives a readable form of a value for failure messages by writing it as the property of a
// throwaway component.
QString Describe(const TStreamValue& v) {
    TStreamComponent c;
    c.ClassName = QStringLiteral("TX");
    c.Properties.push_back({QStringLiteral("P"), v});
    try {
        // Some values have no text form, such as a NaN. The exception is caught so that the
        // message still names the kind, and a failed comparison is not hidden behind a second
        // error.
        return StreamValueKindName(v.Kind) + QLatin1Char(' ') + ComponentStream::WriteText(c);
    } catch (const EQxError& e) {
        return StreamValueKindName(v.Kind) + QLatin1Char(' ') + e.Message();
    }
}

// Two characters but four bytes, so length prefixes built from it count encoded bytes and not
// characters.
const QByteArray kGbkChinese("\xD6\xD0\xCE\xC4"); // 中文 in GBK

QString CorpusPath(const QString& name) {
    // The directory macro has to expand to a string literal, because it is joined with the next
    // literal at compile time.
    return QStringLiteral(QX_TEST_DATA_DIR "/component_stream/") + name;
}

// A stream of every value kind assembled by hand, with two levels of children and the
// object flags; the reference for binary → text → binary.
QByteArray HandMadeStream() {
    // The order and number of properties matter to handMadeStreamReadsAsDesigned, which expects 22
    // of them. The value tags used here run from 0 to 21 without a gap, so a new kind needs a line
    // here and a new count there.
    TBytes b;
    b.Raw("TPF0").Short("TForm").Short("Form1");
    b.Short("Nul").U8(0);
    // Tag 1 opens the list, 2 5 is the byte integer 5, 6 "a" is a short string, and the zero
    // closes the list. Inside a list a zero is the end mark, while as a property value it stands
    // for null.
    b.Short("Lst").U8(1).U8(2).U8(5).U8(6).Short("a").U8(0);
    b.Short("I8").U8(2).U8(0xFE);
    b.Short("I16").U8(3).U16(0x8000);
    b.Short("I32").U8(4).U32(0x7FFFFFFF);
    b.Short("I64").U8(19).U64(0x0102030405060708ULL);
    // Ten bytes: a 64-bit mantissa with its integer bit stored, then sign and exponent. The
    // mantissa C000... is binary 1.1 and the exponent 0x3FFF is the bias itself, which gives 1.5
    // times 2 to the power 0.
    b.Short("Ext").U8(5).U64(0xC000000000000000ULL).U16(0x3FFF);
    b.Short("Str").U8(6).Short(kGbkChinese);
    b.Short("Idt").U8(7).Short("alClient");
    b.Short("F").U8(8);
    b.Short("T").U8(9);
    b.Short("Bin").U8(10).U32(3).U8(1).U8(2).U8(3);
    b.Short("Set").U8(11).Short("akLeft").Short("akTop").U8(0);
    // The length here is four bytes, so 300 characters fit where a short string would stop at 255.
    // The name differs from "Lst" only in case, so a lookup that ignores case cannot tell the two
    // apart.
    b.Short("LSt").U8(12).U32(300).Raw(QByteArray(300, 'x'));
    b.Short("Nl").U8(13);
    b.Short("Col").U8(14);
    // An item without an index starts directly with the list mark 1. Its properties follow as name
    // and value, and a zero ends the item.
    b.U8(1).Short("FieldName").U8(6).Short("DKBH").U8(0);
    // An item with an index puts an integer value before the mark: 2 3 is index 3, then 1 opens
    // the properties, of which Width is 80.
    b.U8(2).U8(3).U8(1).Short("Width").U8(2).U8(80).U8(0);
    // Closes the collection itself, after the zero that closed its last item.
    b.U8(0);
    b.Short("Sgl").U8(15).U32(0x3FC00000);
    // Currency is a whole number of ten-thousandths, so 125000 is read back as 12.5.
    b.Short("Cur").U8(16).U64(125000);
    b.Short("Dat").U8(17).Double(45000.5);
    // The count is in 16-bit units, not bytes: 2 units take up 4 bytes. The UTF-8 string on the
    // next line counts bytes instead, 6 for the same two characters.
    b.Short("WSt").U8(18).U32(2).U16(0x4E2D).U16(0x6587);
    b.Short("U8s").U8(20).U32(6).Raw("\xE4\xB8\xAD\xE6\x96\x87");
    b.Short("Dbl").U8(21).Double(3.25);
    b.U8(0);                                                      // end of properties
    // A byte with high half F comes before the class name and carries the flags in its low half: 1
    // is inherited, 2 is child position, 4 is inline. With 2 set, an integer value follows, here 2
    // 4 for position 4.
    b.U8(0xF3).U8(2).U8(4).Short("TPanel").Short("Panel1").U8(0); // inherited, child position 4
    b.Short("TLabel").Short("Label1").Short("Caption").U8(6).Short(kGbkChinese).U8(0).U8(0);
    b.U8(0);                                          // end of Panel1's children
    // An empty name still needs its length byte. Leaving it out would make the next zero be taken
    // for the name.
    b.U8(0xF4).Short("TFrame").Short("").U8(0).U8(0); // inline, no name
    b.U8(0);                                          // end of Form1's children
    // A second root follows directly, with its own signature and no separator. The truncation test
    // looks for this signature to find where the first root ends.
    b.Raw("TPF0").Short("TDCScripter").Short("DCScripter1").U8(0).U8(0);
    return b.B;
}

} // namespace

// Runs under Qt Test, which calls the private slots as tests. A slot whose name ends in _data
// fills the table for the slot of the same name and runs before it, so the two must be renamed
// together.
class TestComponentStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEveryValueKind_data();
    void readsEveryValueKind();
    void handMadeStreamReadsAsDesigned();
    void roundTripsAreExact_data();
    void roundTripsAreExact();
    void malformedBinaryFails_data();
    void malformedBinaryFails();
    void everyTruncationFailsCleanly();
    void limitsBoundTheWork();
    void tolerantReadKeepsWhatCameBefore();
    void sequenceResumesAtNextSignature();
    void textForms_data();
    void textForms();
    void malformedTextFails_data();
    void malformedTextFails();
    void writerRefusesWhatItCannotStore_data();
    void writerRefusesWhatItCannotStore();
    void textFilesInGbkAndUtf8();
};

// Each row pairs the raw bytes of one value, tag first, with the value expected from them. The
// bytes hold no property name or end marks of the component, since OneValueStream adds those.
void TestComponentStream::readsEveryValueKind_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TStreamValue>("expected");

    TStreamValue list = TStreamValue::OfKind(TStreamValueKind::List);
    list.Items = {TStreamValue::FromInt(5), TStreamValue::FromString(QStringLiteral("a"))};
    TStreamValue collection = TStreamValue::OfKind(TStreamValueKind::Collection);
    TStreamCollectionItem plain;
    plain.Properties.push_back(
        {QStringLiteral("FieldName"), TStreamValue::FromString(QStringLiteral("DKBH"))});
    TStreamCollectionItem indexed;
    indexed.HasIndex = true;
    // 300 does not fit in one byte, so the index is stored as a 16-bit integer: tag 3, then 2C 01.
    indexed.Index = 300;
    collection.CollectionItems = {plain, indexed};
    // The smallest 16-bit number, which checks that 0x8000 is read with its sign and not as 32768.
    TStreamValue int16 = TStreamValue::OfKind(TStreamValueKind::Int16);
    int16.Int = -32768;
    TStreamValue int32 = TStreamValue::OfKind(TStreamValueKind::Int32);
    int32.Int = 0x7FFFFFFF;
    // Lies below the 32-bit minimum of -2147483648, so a reader that kept only the low half would
    // return another number.
    TStreamValue int64 = TStreamValue::OfKind(TStreamValueKind::Int64);
    int64.Int = -5000000000LL;
    TStreamValue lstring =
        TStreamValue::FromString(QString(300, QLatin1Char('x')), TStreamValueKind::LString);

    QTest::newRow("null") << TBytes().U8(0).B << TStreamValue();
    QTest::newRow("list") << TBytes().U8(1).U8(2).U8(5).U8(6).Short("a").U8(0).B << list;
    QTest::newRow("int8") << TBytes().U8(2).U8(0xFE).B << TStreamValue::FromInt(-2);
    QTest::newRow("int16") << TBytes().U8(3).U16(0x8000).B << int16;
    QTest::newRow("int32") << TBytes().U8(4).U32(0x7FFFFFFF).B << int32;
    QTest::newRow("int64") << TBytes().U8(19).U64(quint64(-5000000000LL)).B << int64;
    QTest::newRow("extended 1.5") << TBytes().U8(5).U64(0xC000000000000000ULL).U16(0x3FFF).B
                                  << TStreamValue::FromExtended(1.5L);
    // The word 0xBFFB is the sign bit plus exponent 0x3FFB, four below the bias. The mantissa is
    // about 1.6, and 1.6 / 16 is 0.1, so the value is -0.1.
    QTest::newRow("extended -0.1") << TBytes().U8(5).U64(0xCCCCCCCCCCCCCCCDULL).U16(0xBFFB).B
                                   << TStreamValue::FromExtended(-0.1L);
    QTest::newRow("string GBK") << TBytes().U8(6).Short(kGbkChinese).B
                                << TStreamValue::FromString(QStringLiteral("中文"));
    QTest::newRow("ident") << TBytes().U8(7).Short("alClient").B
                           << TStreamValue::FromIdent(QStringLiteral("alClient"));
    QTest::newRow("false") << TBytes().U8(8).B << TStreamValue::FromBool(false);
    QTest::newRow("true") << TBytes().U8(9).B << TStreamValue::FromBool(true);
    QTest::newRow("binary") << TBytes().U8(10).U32(3).U8(1).U8(2).U8(3).B
                            << TStreamValue::FromBinary(QByteArray("\x01\x02\x03", 3));
    QTest::newRow("binary empty") << TBytes().U8(10).U32(0).B << TStreamValue::FromBinary(QByteArray());
    QTest::newRow("set") << TBytes().U8(11).Short("akLeft").Short("akTop").U8(0).B
                         << TStreamValue::FromSet({QStringLiteral("akLeft"), QStringLiteral("akTop")});
    QTest::newRow("set empty") << TBytes().U8(11).U8(0).B << TStreamValue::FromSet({});
    QTest::newRow("long string") << TBytes().U8(12).U32(300).Raw(QByteArray(300, 'x')).B << lstring;
    // Four bytes would fit a short string, but the kind must survive the trip through text, or the
    // bytes written back would carry tag 6 and not 12.
    QTest::newRow("long string GBK") << TBytes().U8(12).U32(4).Raw(kGbkChinese).B
                                     << TStreamValue::FromString(QStringLiteral("中文"),
                                                                 TStreamValueKind::LString);
    QTest::newRow("nil") << TBytes().U8(13).B << TStreamValue::OfKind(TStreamValueKind::Nil);
    QTest::newRow("collection") << TBytes()
                                       .U8(14)
                                       .U8(1)
                                       .Short("FieldName")
                                       .U8(6)
                                       .Short("DKBH")
                                       .U8(0)
                                       .U8(3)
                                       .U16(300)
                                       .U8(1)
                                       .U8(0)
                                       .U8(0)
                                       .B
                                << collection;
    QTest::newRow("single") << TBytes().U8(15).U32(0x3FC00000).B << TStreamValue::FromSingle(1.5f);
    QTest::newRow("currency") << TBytes().U8(16).U64(125000).B << TStreamValue::FromCurrency(125000);
    QTest::newRow("date") << TBytes().U8(17).Double(45000.5).B << TStreamValue::FromDate(45000.5);
    QTest::newRow("wide string") << TBytes().U8(18).U32(2).U16(0x4E2D).U16(0x6587).B
                                 << TStreamValue::FromString(QStringLiteral("中文"),
                                                             TStreamValueKind::WString);
    // Half of a surrogate pair is not valid text and has no UTF-8 encoding, yet the stream may
    // hold it. It must come back as the same 16-bit unit.
    QTest::newRow("wide lone surrogate")
        << TBytes().U8(18).U32(1).U16(0xD800).B
        << TStreamValue::FromString(QString(QChar(0xD800)), TStreamValueKind::WString);
    QTest::newRow("wide string starting with a control character")
        << TBytes().U8(18).U32(2).U16(9).U16(0x41).B
        << TStreamValue::FromString(QStringLiteral("\tA"), TStreamValueKind::WString);
    QTest::newRow("utf8 string") << TBytes().U8(20).U32(6).Raw("\xE4\xB8\xAD\xE6\x96\x87").B
                                 << TStreamValue::FromString(QStringLiteral("中文"),
                                                             TStreamValueKind::Utf8String);
    QTest::newRow("double") << TBytes().U8(21).Double(3.25).B << TStreamValue::FromDouble(3.25);
}

// Reads one value, compares it, and then writes it back by two routes, directly and by way of
// text. Comparing whole streams also reveals a change of kind that leaves the number or text the
// same.
void TestComponentStream::readsEveryValueKind() {
    QFETCH(QByteArray, bytes);
    QFETCH(TStreamValue, expected);
    const QByteArray stream = OneValueStream(bytes);
    const std::vector<TStreamComponent> roots = ComponentStream::ReadBinary(stream);
    // QCOMPARE leaves the function when it fails, so the indexing below is reached only with
    // exactly one root and one property.
    QCOMPARE(int(roots.size()), 1);
    QCOMPARE(int(roots[0].Properties.size()), 1);
    const TStreamValue& actual = roots[0].Properties[0].Value;
    QVERIFY2(actual == expected, qPrintable(Describe(actual) + QStringLiteral(" <> ") + Describe(expected)));
    // The writer gives back the very bytes, and the text form carries the value there and back.
    QCOMPARE(ComponentStream::WriteBinary(roots), stream);
    const QString text = ComponentStream::WriteText(roots);
    QCOMPARE(ComponentStream::WriteBinary(ComponentStream::ReadText(text)), stream);
}

// Pins the meaning of the hand-made stream. The round-trip test could pass on a consistent
// misreading, while this one checks names, flags and values against what the bytes were built to
// say.
void TestComponentStream::handMadeStreamReadsAsDesigned() {
    const std::vector<TStreamComponent> roots = ComponentStream::ReadBinary(HandMadeStream());
    QCOMPARE(int(roots.size()), 2);
    const TStreamComponent& form = roots[0];
    QCOMPARE(form.ClassName, QStringLiteral("TForm"));
    QCOMPARE(form.Name, QStringLiteral("Form1"));
    QCOMPARE(int(form.Properties.size()), 22);
    QCOMPARE(form.Property(QStringLiteral("str"))->ToString(), QStringLiteral("中文")); // names without case
    QCOMPARE(form.Property(QStringLiteral("Ext"))->ToDouble(), 1.5);
    QCOMPARE(form.Property(QStringLiteral("Cur"))->ToDouble(), 12.5);
    QCOMPARE(int(form.Children.size()), 2);
    const TStreamComponent& panel = form.Children[0];
    // Comes from the byte 0xF3: only the low half, 3, is kept as flags, without the F that marks
    // it.
    QCOMPARE(panel.Flags, quint8(sofInherited | sofChildPos));
    QCOMPARE(panel.ChildPos, qint64(4));
    QCOMPARE(panel.Children[0].Property(QStringLiteral("Caption"))->ToString(), QStringLiteral("中文"));
    QCOMPARE(form.Children[1].Flags, quint8(sofInline));
    QVERIFY(form.Children[1].Name.isEmpty());
    QCOMPARE(roots[1].ClassName, QStringLiteral("TDCScripter"));
}

void TestComponentStream::roundTripsAreExact_data() {
    QTest::addColumn<QString>("corpus");
    QTest::newRow("every kind as text") << "every_kind.txt";
    QTest::newRow("every kind as hand-made binary") << "";
}

void TestComponentStream::roundTripsAreExact() {
    QFETCH(QString, corpus);
    // A row without a file name uses the hand-made stream and stops here, so the count of kinds
    // below applies to the corpus file only.
    if (corpus.isEmpty()) {
        // binary → text → binary
        const QByteArray binary = HandMadeStream();
        const QString text = ComponentStream::WriteText(ComponentStream::ReadBinary(binary));
        QCOMPARE(ComponentStream::WriteBinary(ComponentStream::ReadText(text)), binary);
        return;
    }
    QFile file(CorpusPath(corpus));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so line ends arrive as stored. The comparison below is
    // exact, so the file must be laid out just as WriteText lays it out, including indents, number
    // forms and line ends.
    const QString text = QString::fromUtf8(file.readAll());
    // text → binary → text
    const QByteArray binary = ComponentStream::WriteBinary(ComponentStream::ReadText(text));
    const QString back = ComponentStream::WriteText(ComponentStream::ReadBinary(binary));
    QCOMPARE(back, text);
    // and binary → text → binary
    QCOMPARE(ComponentStream::WriteBinary(ComponentStream::ReadText(back)), binary);

    // The corpus really holds every value kind.
    QSet<int> kinds;
    // Held in std::function so that the lambda can call itself by name. It goes down into list
    // items and the properties of collection items, since a kind may occur only inside another
    // value.
    std::function<void(const TStreamValue&)> visit = [&](const TStreamValue& v) {
        kinds.insert(int(v.Kind));
        for (const TStreamValue& item : v.Items)
            visit(item);
        for (const TStreamCollectionItem& item : v.CollectionItems)
            for (const TStreamProperty& p : item.Properties)
                visit(p.Value);
    };
    std::function<void(const TStreamComponent&)> walk = [&](const TStreamComponent& c) {
        for (const TStreamProperty& p : c.Properties)
            visit(p.Value);
        for (const TStreamComponent& child : c.Children)
            walk(child);
    };
    for (const TStreamComponent& root : ComponentStream::ReadBinary(binary))
        walk(root);
    // Counts distinct kinds, so a kind added to the library fails here until the corpus file has
    // an example of it.
    QCOMPARE(int(kinds.size()), kStreamValueKindCount);
}

// Each reason is a part of the expected message, so rewording an error in the library means
// changing it here too. The rows tell apart inputs that would all fail in some way but must fail
// for the right cause.
void TestComponentStream::malformedBinaryFails_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // Stops right after the property name, so the next byte appended is read as the tag of the
    // value.
    const QByteArray head = TBytes().Raw("TPF0").Short("TX").Short("X").Short("P").B;

    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("no signature") << TBytes().Raw("TPF1").Short("TX").Short("X").U8(0).U8(0).B << "signature";
    QTest::newRow("class name cut") << TBytes().Raw("TPF0").U8(10).Raw("TPan").B << "ends too early";
    QTest::newRow("empty class name") << TBytes().Raw("TPF0").U8(0).Short("X").U8(0).U8(0).B << "class name";
    // 22 is the first number after the highest tag in use, 21, which makes this the boundary case.
    // A new kind with this tag would need another number here.
    QTest::newRow("unknown value kind") << TBytes().Raw(head).U8(22).U8(0).U8(0).B << "unknown value kind 22";
    QTest::newRow("value kind 255") << TBytes().Raw(head).U8(255).U8(0).U8(0).B << "unknown value kind 255";
    QTest::newRow("long string beyond end")
        << TBytes().Raw(head).U8(12).U32(1000).Raw("abc").B << "beyond the end";
    // Read as a signed 32-bit number this length would be -1 and could slip past a check for "too
    // long". It has to be compared with the bytes left before anything is allocated.
    QTest::newRow("binary length absurd")
        << TBytes().Raw(head).U8(10).U32(0xFFFFFFFF).Raw("abc").B << "beyond the end";
    QTest::newRow("utf8 length absurd") << TBytes().Raw(head).U8(20).U32(0x7FFFFFFF).B << "beyond the end";
    // Twice this count is 0xFFFFFFFE bytes, which overflows a signed 32-bit product. The check
    // must hold on the count of units, not on a wrapped byte size.
    QTest::newRow("wide count absurd")
        << TBytes().Raw(head).U8(18).U32(0x7FFFFFFF).U16(0x41).B << "longer than the stream";
    // Two units need four bytes and only three are there, so the half unit at the end must not be
    // rounded away.
    QTest::newRow("wide odd byte") << TBytes().Raw(head).U8(18).U32(2).U16(0x41).U8(0x42).B
                                   << "longer than the stream";
    QTest::newRow("short string beyond end")
        << TBytes().Raw(head).U8(6).U8(200).Raw("abc").B << "ends too early";
    QTest::newRow("list not closed") << TBytes().Raw(head).U8(1).U8(2).U8(1).B << "ends too early";
    QTest::newRow("set not closed") << TBytes().Raw(head).U8(11).Short("a").B << "ends too early";
    QTest::newRow("collection item without list")
        << TBytes().Raw(head).U8(14).U8(6).Short("x").U8(0).U8(0).B << "collection item expected";
    // The index itself is a valid byte integer, 2 1. The failure comes from the 9 after it, where
    // the mark 1 has to stand.
    QTest::newRow("item index of wrong kind")
        << TBytes().Raw(head).U8(14).U8(2).U8(1).U8(9).U8(0).B << "collection item expected";
    QTest::newRow("child position not an integer")
        << TBytes().Raw("TPF0").U8(0xF2).U8(6).Short("x").B << "integer expected";
    QTest::newRow("extended cut") << TBytes().Raw(head).U8(5).U32(0).B << "ends too early";
    QTest::newRow("properties not closed") << TBytes().Raw(head).U8(2).U8(1).B << "ends too early";
    // The single zero closes the properties, and the stream ends where the child list should be
    // closed.
    QTest::newRow("children not closed") << TBytes().Raw(head).U8(2).U8(1).U8(0).B << "ends too early";
    QTest::newRow("child not closed")
        << TBytes().Raw(head).U8(2).U8(1).U8(0).Short("TY").Short("Y").U8(0).B << "ends too early";

    // None of the 200 lists is closed, so the expected message shows that the depth check strikes
    // before the reader runs out of bytes. Without such a limit, input this cheap could exhaust
    // the stack of a recursive reader.
    TBytes deepList;
    deepList.Raw(head);
    for (int i = 0; i < 200; ++i)
        deepList.U8(1);
    QTest::newRow("lists nested 200 deep") << deepList.B << "nested deeper";
    // After each name a zero ends the properties, so the next class name is read as a child of the
    // component before it.
    TBytes deepComponents;
    deepComponents.Raw("TPF0");
    for (int i = 0; i < 200; ++i)
        deepComponents.Short("TPanel").Short("P").U8(0);
    QTest::newRow("components nested 200 deep") << deepComponents.B << "nested deeper";
    // Each round opens a collection, an item and a property named C, whose value is the collection
    // of the next round.
    TBytes deepCollections;
    deepCollections.Raw(head);
    for (int i = 0; i < 200; ++i)
        deepCollections.U8(14).U8(1).Short("C");
    QTest::newRow("collections nested 200 deep") << deepCollections.B << "nested deeper";
}

void TestComponentStream::malformedBinaryFails() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    try {
        ComponentStream::ReadBinary(bytes);
        // Reached only if the read returned. An exception of another type is not caught here and
        // fails the test through Qt, so only EQxError counts as a proper refusal.
        QFAIL("no error");
    } catch (const EQxError& e) {
        QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
    }
}

// Cuts the hand-made stream at each length from 0 to one byte short of the whole, which puts a cut
// inside each kind of value, name, flag and end mark it contains.
void TestComponentStream::everyTruncationFailsCleanly() {
    const QByteArray whole = HandMadeStream();
    // The search starts at 4 to step over the signature at the very beginning.
    const qsizetype firstRootEnd = whole.indexOf("TPF0", 4);
    for (qsizetype n = 0; n < whole.size(); ++n) {
        if (n == firstRootEnd)
            continue; // a whole first root is a complete stream
        const QByteArray cut = whole.left(n);
        bool failed = false;
        try {
            ComponentStream::ReadBinary(cut);
        } catch (const EQxError&) {
            failed = true;
        }
        QVERIFY2(failed, qPrintable(QStringLiteral("read %1 bytes without an error").arg(n)));
    }
}

void TestComponentStream::limitsBoundTheWork() {
    // Many small values stop at the element limit instead of growing without end.
    TBytes b;
    // One property holds a list, which the loop fills with 5000 byte integers of two bytes each.
    b.Raw("TPF0").Short("TX").Short("X").Short("P").U8(1);
    for (int i = 0; i < 5000; ++i)
        b.U8(2).U8(1);
    // The three zeros close the list, the properties and the children, in this order.
    b.U8(0).U8(0).U8(0);
    TStreamLimits limits;
    limits.MaxElements = 1000;
    QVERIFY_THROWS_EXCEPTION(EQxError, ComponentStream::ReadBinary(b.B, limits));
    // The same bytes pass with the default limits, so the failure above came from MaxElements and
    // not from a badly built stream.
    QCOMPARE(int(ComponentStream::ReadBinary(b.B).at(0).Properties.at(0).Value.Items.size()), 5000);
    // Back to the defaults first. With MaxElements still at 1000 the next read would fail anyway
    // and say nothing about MaxBytes.
    limits = TStreamLimits();
    limits.MaxBytes = 100;
    QVERIFY_THROWS_EXCEPTION(EQxError, ComponentStream::ReadBinary(b.B, limits));
    QVERIFY_THROWS_EXCEPTION(EQxError, ComponentStream::ReadText(QString(200, QLatin1Char(' ')), limits));
}

// A failing child costs only itself and what comes after it, while the root and the children
// already complete are returned along with the error. Both results can therefore be set at once,
// and a caller has to look at each.
void TestComponentStream::tolerantReadKeepsWhatCameBefore() {
    // Root with a good child and a second child whose property has an unknown kind.
    const QByteArray bytes = TBytes()
                                 .Raw("TPF0")
                                 .Short("TPanel")
                                 .Short("Host")
                                 .Short("Tag")
                                 .U8(2)
                                 .U8(7)
                                 .U8(0)
                                 .Short("TLabel")
                                 .Short("Good")
                                 .U8(0)
                                 .U8(0)
                                 .Short("TLabel")
                                 .Short("Bad")
                                 .Short("Caption")
                                 .U8(99)
                                 .B;
    TComponentStreamReader reader(bytes);
    bool hasRoot = false;
    QString error;
    const TStreamComponent root = reader.ReadRootTolerant(hasRoot, error);
    QVERIFY(hasRoot);
    QVERIFY(error.contains(QStringLiteral("unknown value kind 99")));
    QCOMPARE(root.Name, QStringLiteral("Host"));
    // The failed child is left out entirely, although its class and name had been read before the
    // bad value.
    QCOMPARE(int(root.Children.size()), 1);
    QCOMPARE(root.Children[0].Name, QStringLiteral("Good"));

    // A root that fails in its own properties gives nothing.
    TComponentStreamReader broken(TBytes().Raw("TPF0").Short("TX").Short("X").Short("P").U8(99).B);
    // hasRoot is still true from the first read, so the check after this shows that the call
    // clears it itself.
    broken.ReadRootTolerant(hasRoot, error);
    QVERIFY(!hasRoot);
    QVERIFY(!error.isEmpty());
}

// Shows the loop a caller needs to read many roots when some are damaged: remember the start,
// read, and on an error search for the next signature.
void TestComponentStream::sequenceResumesAtNextSignature() {
    const QByteArray good = TBytes().Raw("TPF0").Short("TLabel").Short("A").U8(0).U8(0).B;
    const QByteArray bad = TBytes().Raw("TPF0").Short("TLabel").Short("B").Short("P").U8(77).B;
    const QByteArray stream = good + bad + good;
    TComponentStreamReader reader(stream);
    QStringList names;
    int errors = 0;
    while (!reader.AtEnd()) {
        // Taken before the read, because a failed read leaves the reader somewhere inside the
        // damaged root.
        const qsizetype start = reader.Position();
        bool hasRoot = false;
        QString error;
        const TStreamComponent root = reader.ReadRootTolerant(hasRoot, error);
        if (hasRoot)
            names << root.Name;
        if (!error.isEmpty()) {
            ++errors;
            // Stepping over the four signature bytes keeps the search from finding the same root
            // again and looping for ever. Here the damaged root starts at 15, the search starts at
            // 19 and the next signature is at 31.
            reader.SkipToSignature(start + 4);
        }
    }
    // The middle root fails in its own properties, so it adds an error but no name.
    QCOMPARE(names, QStringList({QStringLiteral("A"), QStringLiteral("A")}));
    QCOMPARE(errors, 1);
}

void TestComponentStream::textForms_data() {
    QTest::addColumn<QString>("literal");
    QTest::addColumn<TStreamValue>("expected");
    TStreamValue int64 = TStreamValue::OfKind(TStreamValueKind::Int64);
    // Written as a subtraction because 9223372036854775808 does not fit in a long long, and the
    // minus sign is applied only after the number is read.
    int64.Int = -9223372036854775807LL - 1;
    QTest::newRow("glued string") << "'a'#13#10'b' + 'c'"
                                  << TStreamValue::FromString(QStringLiteral("a\r\nbc"));
    QTest::newRow("hex char") << "#$4E2D'x'" << TStreamValue::FromString(QStringLiteral("中x"));
    // 131072 is 0x20000, which takes two 16-bit units in a QString, so the reader must produce a
    // surrogate pair from one code.
    QTest::newRow("char beyond BMP") << "#131072" << TStreamValue::FromString(QStringLiteral("𠀀"));
    QTest::newRow("doubled quote") << "'It''s'" << TStreamValue::FromString(QStringLiteral("It's"));
    // 128 characters of two bytes each make 256, one over the short limit. With 127 the text would
    // need 254 bytes and still fit.
    QTest::newRow("string over 255 GBK bytes is long")
        << QStringLiteral("'%1'").arg(QString(128, QChar(0x4E2D)))
        << TStreamValue::FromString(QString(128, QChar(0x4E2D)), TStreamValueKind::LString);
    // The character has no GBK code, so a literal without a prefix becomes a wide string. The S
    // prefix two rows below overrides this choice and keeps the short kind.
    QTest::newRow("non-GBK is wide") << "'☃'"
                                     << TStreamValue::FromString(QStringLiteral("☃"),
                                                                 TStreamValueKind::WString);
    QTest::newRow("prefix before a character code")
        << "W#65'b'" << TStreamValue::FromString(QStringLiteral("Ab"), TStreamValueKind::WString);
    QTest::newRow("short prefix") << "S'☃'"
                                  << TStreamValue::FromString(QStringLiteral("☃"), TStreamValueKind::String);
    QTest::newRow("hex colour") << "$00FFE0C0" << TStreamValue::FromInt(0x00FFE0C0);
    // The hexadecimal digits are taken as a signed 32-bit pattern: 0xFF00000F is 4278190095, and
    // less 4294967296 that is -16777201.
    QTest::newRow("hex system colour") << "$FF00000F" << TStreamValue::FromInt(-16777201);
    // The digits alone are one above the largest 64-bit number, so the sign has to be considered
    // before the range is checked.
    QTest::newRow("int64 minimum") << "-9223372036854775808" << int64;
    // A number with a fraction or exponent and no suffix is extended. In the rows below, s, r, d
    // and c choose single, double, date and currency.
    QTest::newRow("extended exponent") << "2.5E3" << TStreamValue::FromExtended(2500.0L);
    QTest::newRow("single") << "-0.5s" << TStreamValue::FromSingle(-0.5f);
    QTest::newRow("double") << "1e-3r" << TStreamValue::FromDouble(0.001);
    QTest::newRow("date") << "45000d" << TStreamValue::FromDate(45000.0);
    // Scaled by 10000 without a detour that could lose digits: -12.34 is stored as -123400.
    QTest::newRow("currency") << "-12.34c" << TStreamValue::FromCurrency(-123400);
    QTest::newRow("true any case") << "TRUE" << TStreamValue::FromBool(true);
    QTest::newRow("dotted ident") << "Form1 . DataSource1"
                                  << TStreamValue::FromIdent(QStringLiteral("Form1.DataSource1"));
    QTest::newRow("binary with spaces")
        << "{ 0a 0B\n 0c }" << TStreamValue::FromBinary(QByteArray("\x0A\x0B\x0C"));
}

void TestComponentStream::textForms() {
    QFETCH(QString, literal);
    QFETCH(TStreamValue, expected);
    // Wraps the literal in the smallest complete object, so a row needs to hold only the value.
    const auto roots =
        ComponentStream::ReadText(QStringLiteral("object X: TX\n  P = %1\nend\n").arg(literal));
    const TStreamValue& actual = roots.at(0).Properties.at(0).Value;
    QVERIFY2(actual == expected, qPrintable(Describe(actual) + QStringLiteral(" <> ") + Describe(expected)));
}

// Where a reason starts with a line number, the row also checks that lines are counted correctly,
// including across line breaks inside a value.
void TestComponentStream::malformedTextFails_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << ""
                           << "line 1: no component";
    QTest::newRow("no object") << "P = 1"
                               << "'object' expected";
    QTest::newRow("end missing") << "object A: TX\n  P = 1\n"
                                 << "line 3: 'end' of A missing";
    QTest::newRow("string open") << "object A: TX\n  P = 'abc\nend"
                                 << "line 2: string not closed";
    QTest::newRow("equals missing") << "object A: TX\n  P 1\nend"
                                    << "'=' expected";
    QTest::newRow("bad hex digit") << "object A: TX\n  P = {\n 0G}\nend"
                                   << "line 3: hexadecimal digit";
    QTest::newRow("odd hex") << "object A: TX\n  P = {ABC}\nend"
                             << "odd number";
    QTest::newRow("list open") << "object A: TX\n  P = (1 2"
                               << "')' missing";
    QTest::newRow("item without end") << "object A: TX\n  P = <item\n X = 1"
                                      << "'end' of collection item";
    QTest::newRow("set comma") << "object A: TX\n  P = [a b]\nend"
                               << "',' expected";
    // One above the largest signed 64-bit number. It must be refused, not wrapped to a negative
    // one.
    QTest::newRow("integer too big") << "object A: TX\n  P = 9223372036854775808\nend"
                                     << "out of range";
    // Currency holds four decimals. A fifth is an error, since rounding it would change the value
    // without notice.
    QTest::newRow("currency decimals") << "object A: TX\n  P = 1.23456c\nend"
                                       << "four decimals";
    QTest::newRow("extended overflow") << "object A: TX\n  P = 1e99999\nend"
                                       << "out of range";
    // 200 characters make 400 bytes in GBK. Without the prefix the literal would turn into a long
    // string, but S demands the short kind, so it has to fail.
    QTest::newRow("short prefix too long")
        << QStringLiteral("object A: TX\n  P = S'%1'\nend").arg(QString(200, QChar(0x4E2D))) << "255 bytes";
    QTest::newRow("stray character") << "object A: TX\n  P = 1 ?\nend"
                                     << "unexpected character";
    // The brackets are left open, so the depth limit must answer before the end of the text does
    // with "')' missing".
    QString deep = QStringLiteral("object A: TX\n  P = ");
    for (int i = 0; i < 100; ++i)
        deep += QLatin1Char('(');
    QTest::newRow("nesting") << deep << "nested deeper";
}

void TestComponentStream::malformedTextFails() {
    QFETCH(QString, text);
    QFETCH(QString, reason);
    try {
        ComponentStream::ReadText(text);
        QFAIL("no error");
    } catch (const EQxError& e) {
        QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
    }
}

// The binary column selects the writer under test, since some values can be stored in one form and
// not in the other.
void TestComponentStream::writerRefusesWhatItCannotStore_data() {
    QTest::addColumn<TStreamComponent>("component");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QString>("reason");
    auto with = [](const QString& name, const TStreamValue& v) {
        TStreamComponent c;
        c.ClassName = QStringLiteral("TX");
        c.Properties.push_back({name, v});
        return c;
    };
    // Kind and number are set separately to get a pair that disagrees: 300 lies outside -128 to
    // 127. Cutting it to one byte would store 44.
    TStreamValue narrow = TStreamValue::OfKind(TStreamValueKind::Int8);
    narrow.Int = 300;
    QTest::newRow("int8 out of range") << with(QStringLiteral("P"), narrow) << true << "does not fit";
    // Only 200 characters, but 400 bytes once encoded, so the limit has to be checked after
    // encoding.
    QTest::newRow("name over 255 bytes")
        << with(QString(200, QChar(0x4E2D)), TStreamValue::FromInt(1)) << true << "longer than 255";
    // The kind is given explicitly, so the writer must refuse the text and not switch to the long
    // kind on its own.
    QTest::newRow("short string over 255")
        << with(QStringLiteral("P"),
                TStreamValue::FromString(QString(300, QLatin1Char('x')), TStreamValueKind::String))
        << true << "longer than 255";
    QTest::newRow("no class") << TStreamComponent() << true << "class name";
    // As binary a NaN is just eight bytes, but the text form has no literal for it.
    QTest::newRow("nan as text") << with(QStringLiteral("P"), TStreamValue::FromDouble(std::nan(""))) << false
                                 << "not a finite number";
    QTest::newRow("property name not identifier")
        << with(QStringLiteral("Font Name"), TStreamValue::FromInt(1)) << false << "not an identifier";
    // Keywords are matched without case, so on reading, the first part of this name would be taken
    // for the 'end' that closes the object.
    QTest::newRow("property named end")
        << with(QStringLiteral("End.X"), TStreamValue::FromInt(1)) << false << "no text form";
    // Written as plain text this identifier would be read back as the nil value, a different kind.
    QTest::newRow("ident named like a keyword")
        << with(QStringLiteral("P"), TStreamValue::FromIdent(QStringLiteral("nil"))) << false
        << "no text form";
    TStreamValue unnormal = TStreamValue::OfKind(TStreamValueKind::Extended);
    // Stored low byte first, so the 0x40 is the top byte of the mantissa, where 1.5 has 0xC0.
    // Decimal text gives back only the normal form, so the exact bytes would be lost.
    unnormal.Extended = {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F}; // integer bit clear
    QTest::newRow("unnormal extended") << with(QStringLiteral("P"), unnormal) << false << "irregular";
}

void TestComponentStream::writerRefusesWhatItCannotStore() {
    QFETCH(TStreamComponent, component);
    QFETCH(bool, binary);
    QFETCH(QString, reason);
    try {
        if (binary)
            ComponentStream::WriteBinary(component);
        else
            ComponentStream::WriteText(component);
        QFAIL("no error");
    } catch (const EQxError& e) {
        QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
    }
}

void TestComponentStream::textFilesInGbkAndUtf8() {
    const QString text = QStringLiteral("object L: TLabel\n  Caption = '申请人'\nend\n");
    const QByteArray gbk = Gbk::Encode(text);
    // Makes sure that the two encodings really differ for this text. With ASCII only they would be
    // the same bytes, and the decoding checks below would prove nothing.
    QVERIFY(gbk != text.toUtf8());
    QCOMPARE(ComponentStream::DecodeTextFile(gbk), text);
    QCOMPARE(ComponentStream::DecodeTextFile(text.toUtf8()), text);
    // The byte order mark must be dropped and not handed on as a first character.
    QCOMPARE(ComponentStream::DecodeTextFile("\xEF\xBB\xBF" + text.toUtf8()), text);
    // ToBinary compiles text and passes binary through after checking it.
    const QByteArray binary = ComponentStream::ToBinary(gbk);
    QVERIFY(ComponentStream::IsBinary(binary));
    QCOMPARE(ComponentStream::ToBinary(binary), binary);
    // Short strings are stored in GBK whatever the encoding of the text file was.
    QVERIFY(binary.contains(Gbk::Encode(QStringLiteral("申请人"))));
    // The missing byte is the zero that closes the child list, so binary input is parsed to the
    // end before it is passed through.
    QVERIFY_THROWS_EXCEPTION(EQxError, ComponentStream::ToBinary(binary.left(binary.size() - 1)));
}

// Supplies a main function with a core application object, so the tests run without a display. The
// moc output is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestComponentStream)
#include "tst_component_stream.moc"
