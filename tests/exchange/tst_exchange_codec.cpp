// The exchange's messages and documents without a network: request envelopes as the
// service reads them, answers and faults, the service description, the result
// documents and check reports, and the upload's small texts.

#include "exchange/client/utExchangeDocs.h"
#include "exchange/client/utExchangeError.h"
#include "exchange/client/utPackageUpload.h"
#include "exchange/client/utSoapCodec.h"
#include "exchange/client/utWsdl.h"
#include "exchange/client/utXmlTree.h"

#include <QTest>

namespace {
// The tests build and read their envelopes with this namespace, and
// operationTableHasTheServicesOrder fixes how a SOAP action is made from it.
const QString kNs = QStringLiteral("http://www.landfiling.example/DataExchangeWS");

// The result refers to the entry that FindExchangeOperation found, not to a copy. The name has to
// be in the operation table; Q_ASSERT checks that in builds that keep asserts.
const TExchangeOperation& Op(const char* name) {
    const TExchangeOperation* op = FindExchangeOperation(QString::fromLatin1(name));
    Q_ASSERT(op);
    return *op;
}

// Puts the text into a SOAP 1.1 envelope exactly as given, so the caller escapes it and declares
// its namespaces. The envelope has the same shape in both directions, which is why the tables of
// malformed requests use it as well as those of answers.
QByteArray Answer(const QByteArray& inner) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
           inner + "</soap:Body></soap:Envelope>";
}
} // namespace

// QTest calls the private slots in the order they are declared. A slot whose name ends in _data
// fills a table, and the slot of the same name without that ending then runs once for each row.
// The class has no fields, so a test can be run alone or moved without touching the others.
class TestExchangeCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operationTableHasTheServicesOrder();
    void requestIsReadBackByTheService();
    void requestEscapesTexts_data();
    void requestEscapesTexts();
    void controlCharactersAreRefused();
    void serviceRefusesMalformedRequests_data();
    void serviceRefusesMalformedRequests();
    void answersAreRead_data();
    void answersAreRead();
    void faultsAndBrokenAnswers_data();
    void faultsAndBrokenAnswers();
    void xmlWithDtdIsRefused();
    void longTextsAreReadExactly_data();
    void longTextsAreReadExactly();
    void uploadChunkIsReadBackExactly();
    void onlyBase64AndBlanksStayBytes();
    void descriptionNamesTheAddress();
    void descriptionWithoutTheServiceIsRefused();
    void receiveRecords_data();
    void receiveRecords();
    void cantonAnswers();
    void censorResult();
    void checkReports();
    void unitInfosAndUploadNames_data();
    void unitInfosAndUploadNames();
};

// Collects the names as the table is walked, so an operation that is added, removed, renamed or
// moved fails here.
void TestExchangeCodec::operationTableHasTheServicesOrder() {
    QStringList names;
    for (const TExchangeOperation& op : ExchangeOperations())
        names << op.Name;
    // Eighteen names. descriptionNamesTheAddress counts eighteen SOAP actions as well, so a new
    // operation changes both places.
    QCOMPARE(
        names,
        (QStringList{"UploadChunk", "QueryReceiveRecs", "ReportUploadChunk", "ReportGetReplyFileName",
                     "ReportGetReplyFileSize", "ReportGetReplyFileContent", "DownloadChunk", "DownloadBase64",
                     "GetFileSize", "GetFilesList", "SetMetaData", "GetMetaData", "GetFileLogs",
                     "CheckFileHash", "Ping", "GetCantonInfo", "ModifyPassword", "GetCensorResult"}));
    // The action is the namespace, a slash and the operation's name; the service compares it with
    // the body of a call.
    QCOMPARE(SoapActionOf(kNs, QStringLiteral("ReportUploadChunk")),
             QStringLiteral("http://www.landfiling.example/DataExchangeWS/ReportUploadChunk"));
}

// Round trip through both halves of the codec: BuildSoapRequest writes as the client,
// ReadSoapRequest reads as the service. Values are matched to parameters by position, so the list
// handed in has to follow the operation's parameter order.
void TestExchangeCodec::requestIsReadBackByTheService() {
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end. It is 4 raw bytes and 10 characters of text, 14 in all.
    const QByteArray chunk = QByteArray("\x00\x01\xfe\xff zip bytes", 14);
    // Offset and size lie above 4294967296 on purpose. Cut to 32 bits, 5368709120 would come back
    // as 1073741824.
    const QByteArray body = BuildSoapRequest(
        kNs, Op("ReportUploadChunk"),
        {TSoapValue::Str(QStringLiteral("U01")), TSoapValue::AsciiStr(chunk.toBase64()),
         TSoapValue::Long(Q_INT64_C(5368709120)), TSoapValue::Str(QStringLiteral("案卷-17.zip")),
         TSoapValue::Long(Q_INT64_C(6000000000)),
         TSoapValue::Str(QStringLiteral("'单位','330106','项目','业务'")), TSoapValue::Long(1),
         TSoapValue::Str(QStringLiteral("<r><i desc=\"a\" state=\"1\"/></r>"))});
    // The declaration is compared byte for byte from the start, so neither a byte order mark nor a
    // blank may come before it.
    QVERIFY(body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    // Wrapped document/literal: one element named after the operation in the namespace.
    QVERIFY(
        body.contains("<ReportUploadChunk xmlns=\"" + kNs.toUtf8() + "\"><UserCode>U01</UserCode><sBase64>"));
    const TSoapRequest r = ReadSoapRequest(body, kNs);
    QCOMPARE(r.Op->Name, QStringLiteral("ReportUploadChunk"));
    // The names come back in the order of the envelope, which is also the order in which Values is
    // indexed below.
    QCOMPARE(r.ParamNames, (QStringList{"UserCode", "sBase64", "offset", "FileName", "FileSize", "UnitInfos",
                                        "CheckFlag", "CheckResult"}));
    // sBase64 is a string parameter of this operation, so the reader hands back the Base64 text
    // and leaves the decoding to its user.
    QCOMPARE(r.Values.at(1).AsText().toLatin1(), chunk.toBase64());
    QCOMPARE(r.Values.at(2).Number, Q_INT64_C(5368709120));
    QCOMPARE(r.Values.at(3).AsText(), QStringLiteral("案卷-17.zip"));
    QCOMPARE(r.Values.at(4).Number, Q_INT64_C(6000000000));
    QCOMPARE(r.Values.at(5).AsText(), QStringLiteral("'单位','330106','项目','业务'"));
    // A report is itself XML. It has to be escaped on the way out, or its r and i would arrive as
    // child elements instead of text.
    QCOMPARE(r.Values.at(7).AsText(), QStringLiteral("<r><i desc=\"a\" state=\"1\"/></r>"));

    // Binary parameters travel as Base64 and come back as the same bytes.
    const QByteArray upload = BuildSoapRequest(
        kNs, Op("UploadChunk"),
        {TSoapValue::Str(QString()), TSoapValue::Str(QStringLiteral("f")), TSoapValue::Binary(chunk),
         TSoapValue::Long(0), TSoapValue::Int(14), TSoapValue::Long(14)});
    // Here the third parameter is of the binary type, so the reader has already decoded it and the
    // data is in Bytes, unlike sBase64 above.
    QCOMPARE(ReadSoapRequest(upload, kNs).Values.at(2).Bytes, chunk);
}

// Each row is a text that a careless writer or reader would change; the test expects it back
// character for character.
void TestExchangeCodec::requestEscapesTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << QStringLiteral("a<b>&c\"d'e");
    // An XML reader turns a plain CR LF or a lone CR into LF. The text would come back as line1,
    // LF, line2, LF, end, unless the writer sends the CR as a character reference.
    QTest::newRow("carriage return kept") << QStringLiteral("line1\r\nline2\rend");
    // The first character takes two UTF-16 units and four bytes of UTF-8, so code that escapes or
    // encodes unit by unit would break it.
    QTest::newRow("outside the basic plane") << QStringLiteral("𠀀 and 中文");
    // String values are not trimmed, although blanks around an integer answer are accepted in
    // answersAreRead.
    QTest::newRow("blanks") << QStringLiteral("  leading and trailing  ");
    // A null QString equals an empty one in Qt's comparison, so this row holds whichever of the
    // two the reader returns.
    QTest::newRow("empty") << QString();
}

// The text goes out twice because GetCantonInfo takes exactly two parameters. Checking both also
// shows that the end of the first value does not spill into the second.
void TestExchangeCodec::requestEscapesTexts() {
    QFETCH(QString, text);
    const QByteArray body =
        BuildSoapRequest(kNs, Op("GetCantonInfo"), {TSoapValue::Str(text), TSoapValue::Str(text)});
    const TSoapRequest r = ReadSoapRequest(body, kNs);
    QCOMPARE(r.Values.at(0).AsText(), text);
    QCOMPARE(r.Values.at(1).AsText(), text);
}

// XML 1.0 cannot carry such a character even as a reference, so the builder has to throw instead
// of writing a document that the service could not parse.
void TestExchangeCodec::controlCharactersAreRefused() {
    try {
        BuildSoapRequest(kNs, Op("GetCantonInfo"),
                         {TSoapValue::Str(QStringLiteral("a\x01b")), TSoapValue::Str({})});
        // QFAIL records the failure and leaves the slot, so getting past the call without an
        // exception counts as an error.
        QFAIL("a control character went out");
    } catch (const EExchangeError& e) {
        // Refused is the kind for what the client itself turns down, as opposed to a Fault, which
        // the service sends back.
        QCOMPARE(e.Kind(), EExchangeError::Refused);
        QVERIFY(e.Message().contains(QStringLiteral("控制字符")));
    }
}

// Each row has one thing wrong and names a piece of the message that has to explain it, so a
// request refused for some other reason still fails the test.
void TestExchangeCodec::serviceRefusesMalformedRequests_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    const QByteArray ns = kNs.toUtf8();
    QTest::newRow("not xml") << QByteArray("<<<") << QStringLiteral("cannot be read");
    // This parses as XML, but the element is not in the SOAP namespace, so the local name Envelope
    // is not enough.
    QTest::newRow("not an envelope") << QByteArray("<Envelope/>") << QStringLiteral("SOAP 1.1 envelope");
    // The operation's name is right and only its namespace differs; the complaint has to be about
    // the namespace, not about an unknown operation.
    QTest::newRow("other namespace") << Answer("<Ping xmlns=\"http://other/DataExchangeWS\"/>")
                                     << QStringLiteral("namespace");
    QTest::newRow("unknown operation")
        << Answer("<Nope xmlns=\"" + ns + "\"/>") << QStringLiteral("no operation");
    // A parameter left out is an error, not an empty value: GetCantonInfo gets one of its two.
    QTest::newRow("parameter missing")
        << Answer("<GetCantonInfo xmlns=\"" + ns + "\"><HumanCode>a</HumanCode></GetCantonInfo>")
        << QStringLiteral("takes 2 parameters");
    // Both names are present, but order counts. The reader expects HumanCode first and meets
    // HumanPassword.
    QTest::newRow("parameters swapped")
        << Answer("<GetCantonInfo xmlns=\"" + ns +
                  "\"><HumanPassword>p</HumanPassword><HumanCode>a</HumanCode></GetCantonInfo>")
        << QStringLiteral("must be <HumanCode>");
    // An empty xmlns takes the parameter out of the namespace it would inherit from its parent, so
    // its name matches and its namespace does not.
    QTest::newRow("parameter unqualified")
        << Answer("<QueryReceiveRecs xmlns=\"" + ns +
                  "\"><iReceiveID xmlns=\"\">1</iReceiveID></QueryReceiveRecs>")
        << QStringLiteral("must be <iReceiveID>");
    QTest::newRow("int not a number")
        << Answer("<QueryReceiveRecs xmlns=\"" + ns + "\"><iReceiveID>x1</iReceiveID></QueryReceiveRecs>")
        << QStringLiteral("not a number");
    // 4294967296 is 2 to the power of 32. Cut to 32 bits it would turn into 0 and pass for an
    // identifier, so a value out of range is reported like text that is no number.
    QTest::newRow("int too large") << Answer("<QueryReceiveRecs xmlns=\"" + ns +
                                             "\"><iReceiveID>4294967296</iReceiveID></QueryReceiveRecs>")
                                   << QStringLiteral("not a number");
}

// ReadSoapRequest is the service's side and reports through EQxError, while the client's functions
// in these tests are caught as EExchangeError.
void TestExchangeCodec::serviceRefusesMalformedRequests() {
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    try {
        ReadSoapRequest(body, kNs);
        QFAIL("accepted");
    } catch (const EQxError& e) {
        // The message is printed when the reason is missing from it, which shows what the reader
        // objected to instead.
        QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
    }
}

// The test checks both the text and the number of each row, so the column that does not belong to
// the result type holds the empty text or 0. The response elements carry a foreign namespace or
// none, so the reader has to go by their names.
void TestExchangeCodec::answersAreRead_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("inner");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    // The result document travels as escaped text. &lt;NewDataSet/&gt; has to arrive as the string
    // <NewDataSet/>, ready for ParseReceiveRecs, and not as an element of the answer.
    QTest::newRow("string")
        << "QueryReceiveRecs"
        << QByteArray("<QueryReceiveRecsResponse xmlns=\"x\"><QueryReceiveRecsResult>&lt;NewDataSet/&gt;"
                      "</QueryReceiveRecsResult></QueryReceiveRecsResponse>")
        << "<NewDataSet/>" << qint64(0);
    // A string result that is left out reads as empty. An integer left out is an error, as the row
    // "int missing" in faultsAndBrokenAnswers_data shows.
    QTest::newRow("null string left out")
        << "ReportGetReplyFileName" << QByteArray("<ReportGetReplyFileNameResponse xmlns=\"x\"/>") << ""
        << qint64(0);
    // Blanks around an integer are allowed, so " 100017 " reads as 100017.
    QTest::newRow("int") << "ReportUploadChunk"
                         << QByteArray("<ReportUploadChunkResponse><ReportUploadChunkResult> 100017 "
                                       "</ReportUploadChunkResult></ReportUploadChunkResponse>")
                         << "" << qint64(100017);
    // 8589934592 is 2 to the power of 33, which would be 0 if the size went through 32 bits.
    QTest::newRow("long") << "ReportGetReplyFileSize"
                          << QByteArray(
                                 "<ReportGetReplyFileSizeResponse><ReportGetReplyFileSizeResult>8589934592"
                                 "</ReportGetReplyFileSizeResult></ReportGetReplyFileSizeResponse>")
                          << "" << Q_INT64_C(8589934592);
    QTest::newRow("nothing") << "Ping" << QByteArray("<PingResponse/>") << "" << qint64(0);
}

// Reads the handwritten answer first and then one written by BuildSoapResponse. The first half
// keeps the two functions from agreeing with each other on a wrong format.
void TestExchangeCodec::answersAreRead() {
    QFETCH(QString, op);
    QFETCH(QByteArray, inner);
    QFETCH(QString, text);
    QFETCH(qint64, number);
    const TSoapValue v = ReadSoapResponse(Answer(inner), 200, *FindExchangeOperation(op));
    QCOMPARE(v.AsText(), text);
    QCOMPARE(v.Number, number);
    // What the service writes is what the client reads.
    const TExchangeOperation& o = *FindExchangeOperation(op);
    // The value is made in the operation's own result type. Ping has no result and falls into the
    // last branch with Long(0).
    TSoapValue written = o.Result == TWireType::String ? TSoapValue::Str(text)
                         : o.Result == TWireType::Int  ? TSoapValue::Int(qint32(number))
                                                       : TSoapValue::Long(number);
    const TSoapValue back = ReadSoapResponse(BuildSoapResponse(kNs, o, written), 200, o);
    QCOMPARE(back.AsText(), text);
    // For an operation without a result Number has to stay 0, whatever was handed to the writer.
    QCOMPARE(back.Number, o.Result == TWireType::None ? 0 : number);
}

// The rows are read as answers to ReportUploadChunk, which returns an integer. They differ in what
// decides the error: a fault in the body, the HTTP status, or an answer that does not fit the
// operation.
void TestExchangeCodec::faultsAndBrokenAnswers_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // Status 500 comes with a readable fault, and the fault wins: the service's own text follows
    // the client's introduction, and the status does not appear in the expected message.
    QTest::newRow("fault") << BuildSoapFault(QStringLiteral("soap:Client"),
                                             QStringLiteral("位置 5 的数据块之前缺少数据"))
                           << 500 << int(EExchangeError::Fault)
                           << QStringLiteral("数据交换服务不能完成请求：位置 5 的数据块之前缺少数据");
    // The page is well-formed but holds no envelope, so all that can be reported is the status
    // 502.
    QTest::newRow("http error without fault")
        << QByteArray("<html>Bad gateway</html>") << 502 << int(EExchangeError::HttpStatus)
        << QStringLiteral("数据交换服务返回了错误（HTTP 502）");
    QTest::newRow("garbage") << QByteArray("<<<this is not xml") << 200 << int(EExchangeError::BadAnswer)
                             << QStringLiteral("数据交换服务的应答无法识别");
    // A proper envelope, but for another operation. Taking it would give the uploader a result
    // that the service never gave for the chunk.
    QTest::newRow("other operation's answer")
        << Answer("<PingResponse/>") << 200 << int(EExchangeError::BadAnswer) << QStringLiteral("无法识别");
    // A missing number may not become 0, because the caller would take that for the identifier of
    // a receive record.
    QTest::newRow("int missing") << Answer("<ReportUploadChunkResponse/>") << 200
                                 << int(EExchangeError::BadAnswer) << QStringLiteral("无法识别");
    // Digits are required: a reader of floating-point numbers would take 1e3 as 1000.
    QTest::newRow("int not a number")
        << Answer("<ReportUploadChunkResponse><ReportUploadChunkResult>1e3</ReportUploadChunkResult>"
                  "</ReportUploadChunkResponse>")
        << 200 << int(EExchangeError::BadAnswer) << QStringLiteral("无法识别");
}

// Checks the two parts of the error apart: Message has to hold the expected text, and Detail has
// to name the operation that was called.
void TestExchangeCodec::faultsAndBrokenAnswers() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, kind);
    QFETCH(QString, message);
    try {
        ReadSoapResponse(body, status, Op("ReportUploadChunk"));
        QFAIL("accepted");
    } catch (const EExchangeError& e) {
        QCOMPARE(int(e.Kind()), kind);
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        QVERIFY(e.Detail().contains(QStringLiteral("ReportUploadChunk")));
    }
}

void TestExchangeCodec::xmlWithDtdIsRefused() {
    // A document with its own entities could expand to any size or read local files.
    const QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><r>&b;</r>";
    // Expanded, b is ten times the ten letters of a, just 100 characters. It is refused for having
    // a document type at all, not for its size.
    QString why;
    QVERIFY(!ParseXml(bomb, &why));
    QVERIFY(why.contains(QStringLiteral("document type")));
    const QByteArray external = "<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>";
    QVERIFY(!ParseXml(external, &why));
    // 300 elements are opened and none is closed. The reason has to speak of the depth, so the
    // limit is met before the reader finds that the document is incomplete.
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    QVERIFY(!ParseXml(deep, &why));
    QVERIFY(why.contains(QStringLiteral("deeper")));
    // The document parsers go through the same refusal and turn it into BadAnswer, so their
    // callers have one kind of error to handle.
    try {
        ParseReceiveRecs(QString::fromUtf8(bomb));
        QFAIL("accepted");
    } catch (const EExchangeError& e) {
        QCOMPARE(e.Kind(), EExchangeError::BadAnswer);
    }
}

// The long runs are there for the reader's path that keeps plain text as bytes. The rows put
// markup directly before, after or between such runs, where a mistake in finding their ends would
// show. A row with an empty element name is a document that has to be refused.
void TestExchangeCodec::longTextsAreReadExactly_data() {
    // Megabytes of Base64 text, as a chunk of an upload carries, around every kind of
    // markup that can stand next to it; the expected texts are written out by hand.
    QByteArray raw(3 * 1024 * 1024 + 5, Qt::Uninitialized);
    // A computed pattern, so that a failure can be repeated. The 3145733 bytes become 4194312
    // Base64 characters with one padding sign at the end.
    for (qsizetype i = 0; i < raw.size(); ++i)
        raw[i] = char((i * 131 + i / 977) & 0xff);
    const QByteArray b = raw.toBase64();
    QByteArray lines; // broken into lines of 76, as mail writers do
    // mid returns what is left when fewer than 76 characters remain: 55188 full lines and a last
    // one of 24 characters.
    for (qsizetype i = 0; i < b.size(); i += 76)
        lines += b.mid(i, 76) + "\n";
    QByteArray crlf = lines;
    crlf.replace("\n", "\r\n");
    const QString text = QString::fromLatin1(b);
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("attribute");
    // Whether the text stays bytes: only when all of it came as long plain runs.
    QTest::addColumn<bool>("asBytes");
    QTest::newRow("one element") << head + "<r><a>" + b + "</a></r>"
                                 << "a" << text << QString() << true;
    QTest::newRow("no declaration") << "<a>" + b + "</a>"
                                    << "a" << text << QString() << true;
    QTest::newRow("broken into lines") << "<r><a>\n" + lines + "</a></r>"
                                       << "a" << QString::fromLatin1("\n" + lines) << QString() << true;
    // XML reads CR LF as LF, so the expected text is the one with plain line feeds. The bytes of
    // the document differ from it and cannot be handed on as they are.
    QTest::newRow("line ends read as line feeds") << head + "<r><a>" + crlf + "</a></r>"
                                                  << "a" << QString::fromLatin1(lines) << QString() << false;
    // The element's own text is joined across the child, and the child's x is not part of it. Both
    // pieces are long plain runs, so the joined text can stay bytes.
    QTest::newRow("around a child") << head + "<r>" + b + "<c>x</c>" + b.left(20000) + "</r>"
                                    << "r" << text + text.left(20000) << QString() << true;
    // The expected x belongs to c, between two runs of its parent. It is far too short to count as
    // a run, so asBytes is false.
    QTest::newRow("child keeps its own") << head + "<r>" + b + "<c>x</c>" + b + "</r>"
                                         << "c" << QStringLiteral("x") << QString() << false;
    QTest::newRow("after an empty element") << "<r><e/>" + b + "</r>"
                                            << "r" << text << QString() << true;
    // The references decode to "&A". Once part of a text has to be decoded, the whole text is kept
    // as characters.
    QTest::newRow("reference next to it") << "<a>" + b + "&amp;&#65;</a>"
                                          << "a" << text + QStringLiteral("&A") << QString() << false;
    // The comment is dropped and the texts on both sides are joined. The second piece has 3
    // characters and is no long run, in contrast to the 20000 in "around a child".
    QTest::newRow("comment next to it") << "<a>" + b + "<!-- x -->" + b.left(3) + "</a>"
                                        << "a" << text + text.left(3) << QString() << false;
    // A long run inside a comment is not text of the element, so only the x before it remains.
    QTest::newRow("inside a comment") << "<a>x<!-- " + b + " --></a>"
                                      << "a" << QStringLiteral("x") << QString() << false;
    QTest::newRow("cdata next to it") << "<a>" + b + "<![CDATA[<y>]]></a>"
                                      << "a" << text + QStringLiteral("<y>") << QString() << false;
    QTest::newRow("processing instruction next to it")
        << "<a>" + b + "<?pi x?>z</a>"
        << "a" << text + QStringLiteral("z") << QString() << false;
    // The > inside the quotes does not end the tag, and the quoted slash just before the real end
    // does not make the element an empty one.
    QTest::newRow("tag end inside an attribute") << "<r><a t=\"1>2\" u='/'>" + b + "</a></r>"
                                                 << "a" << text << QStringLiteral("1>2") << true;
    QTest::newRow("non-ASCII next to it") << "<a>" + b + "\xe4\xb8\xad</a>"
                                          << "a" << text + QStringLiteral("\u4e2d") << QString() << false;
    // Short decoded text comes first and the long run later, so the run has to be added to a text
    // that is already held as characters.
    QTest::newRow("non-ASCII before a child, run after it")
        << "<r>\xc3\xa9&lt;<c/>" + b + "</r>"
        << "r" << QStringLiteral("\u00e9<") + text << QString() << false;
    // This row and the five after it are refused. A long run may not get past the checks for text
    // outside the root, unclosed or mismatched tags and a document type.
    QTest::newRow("before the root") << b + "<r/>" << QString() << QString() << QString() << false;
    QTest::newRow("after the root") << "<r/>" + b << QString() << QString() << QString() << false;
    QTest::newRow("never closed") << "<r><a>" + b << QString() << QString() << QString() << false;
    QTest::newRow("closed twice") << "<r><a>" + b + "</a></a>" << QString() << QString() << QString()
                                  << false;
    QTest::newRow("mismatched") << "<r><a>" + b + "</b></r>" << QString() << QString() << QString() << false;
    QTest::newRow("with a document type")
        << "<!DOCTYPE r><r>" + b + "</r>" << QString() << QString() << QString() << false;
}

void TestExchangeCodec::longTextsAreReadExactly() {
    QFETCH(QByteArray, document);
    QFETCH(QString, element);
    QFETCH(QString, expected);
    QFETCH(QString, attribute);
    QFETCH(bool, asBytes);
    QString why;
    const std::unique_ptr<TXmlElement> root = ParseXml(document, &why);
    // An empty element name marks the documents to refuse: no tree may come back, and the reason
    // has to be filled in.
    if (element.isEmpty()) {
        QVERIFY(!root);
        QVERIFY(!why.isEmpty());
        return;
    }
    QVERIFY2(root, qPrintable(why));
    // Descendants counts the element it is called on, since in several rows the element looked for
    // is the root itself.
    const QList<const TXmlElement*> found = root->Descendants(element);
    QCOMPARE(found.size(), 1);
    const TXmlElement* e = found.front();
    // The sizes are compared first, so that a lost or doubled piece shows up as two numbers before
    // the megabytes of text are compared.
    QCOMPARE(e->Text().size(), expected.size());
    QVERIFY(e->Text() == expected);
    QCOMPARE(e->TextIsAscii(), asBytes);
    if (asBytes)
        QVERIFY(e->AsciiText() == expected.toLatin1());
    if (!attribute.isEmpty())
        QCOMPARE(e->Attribute(QStringLiteral("t")), attribute);
    // The same document as text (the reader alone, all in UTF-16) reads the same.
    const std::unique_ptr<TXmlElement> again = ParseXml(QString::fromUtf8(document), &why);
    QVERIFY2(again, qPrintable(why));
    // The element was found once above, so front() has something to return unless the two readings
    // disagree about the tree.
    const TXmlElement* plain = again->Descendants(element).front();
    QVERIFY(!plain->TextIsAscii());
    QVERIFY(plain->Text() == expected);
    // A text value read from the element carries the same text either way.
    TSoapValue value;
    if (e->TextIsAscii())
        value = TSoapValue::AsciiStr(e->AsciiText());
    else
        value = TSoapValue::Str(e->Text());
    QVERIFY(value.AsText() == plain->Text());
}

void TestExchangeCodec::uploadChunkIsReadBackExactly() {
    // A whole chunk of an upload as the client sends it and the service reads it.
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    // A repeatable pattern over 1 MiB, which becomes 1398104 characters of Base64.
    for (qsizetype i = 0; i < chunk.size(); ++i)
        chunk[i] = char((i * 7 + i / 251) & 0xff);
    // Offset 1048576 in a file of 3145728 bytes makes this the middle one of three full chunks.
    const QByteArray body =
        BuildSoapRequest(kNs, Op("ReportUploadChunk"),
                         {TSoapValue::Str(QStringLiteral("330000")), TSoapValue::AsciiStr(chunk.toBase64()),
                          TSoapValue::Long(1048576), TSoapValue::Str(QStringLiteral("a-1.zip")),
                          TSoapValue::Long(3 * 1048576), TSoapValue::Str(QStringLiteral("'单位','330106'")),
                          TSoapValue::Long(1), TSoapValue::Str(QStringLiteral("<r/>"))});
    const TSoapRequest request = ReadSoapRequest(body, kNs);
    QCOMPARE(request.Values.size(), 8);
    // Decoding the text and comparing it with the source covers the path from the client's file
    // bytes to the service's store, apart from the transport.
    QCOMPARE(QByteArray::fromBase64(request.Values.at(1).AsText().toLatin1()), chunk);
    QCOMPARE(request.Values.at(2).Number, 1048576);
    QCOMPARE(request.Values.at(5).AsText(), QStringLiteral("'单位','330106'"));
    QCOMPARE(request.Values.at(7).AsText(), QStringLiteral("<r/>"));
}

void TestExchangeCodec::onlyBase64AndBlanksStayBytes() {
    // Every byte value, once where the run is looked at in blocks and once in its last
    // bytes: only Base64 characters, spaces, line feeds and tabs keep the text as bytes;
    // with any other byte the reader reads the text (or refuses the document) itself.
    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \n\t";
    // 20005 is 1250 times 16 and 5 more. Of the two places changed below, 1000 falls inside a
    // block and 20002 inside the tail of five.
    QByteArray run(20005, 'Q'); // blocks of sixteen and a tail of five
    for (const qsizetype at : {qsizetype(1000), run.size() - 3}) {
        for (int c = 0; c < 256; ++c) {
            QByteArray changed = run;
            changed[at] = char(c);
            QString why;
            const std::unique_ptr<TXmlElement> root = ParseXml("<a>" + changed + "</a>", &why);
            // The sign = counts as plain in any place, so staying bytes does not mean that the
            // text is valid Base64.
            const bool plain = alphabet.contains(char(c));
            // A plain byte has to give a document. For another one, such as < or a lone byte above
            // 127, a refusal is also right.
            QVERIFY2(root || !plain, qPrintable(QStringLiteral("byte %1: %2").arg(c).arg(why)));
            // If the document was read, the text is kept as bytes exactly when the changed byte
            // was a plain one. CR is not in the list, because reading turns it into a line feed.
            if (root)
                QVERIFY2(root->TextIsAscii() == plain,
                         qPrintable(QStringLiteral("byte %1 at %2").arg(c).arg(at)));
            if (plain)
                QVERIFY(root->AsciiText() == changed);
        }
    }
}

void TestExchangeCodec::descriptionNamesTheAddress() {
    const QByteArray wsdl = BuildServiceDescription(
        kNs, QStringLiteral("http://127.0.0.1:8123/DataExchangeWS/DataExchangeSRV.asmx"));
    QString why;
    // The second argument is the place the description was fetched from. The description names a
    // full address, so that one is returned, without the query.
    QCOMPARE(ReadServiceAddress(
                 wsdl, QUrl(QStringLiteral("http://127.0.0.1:8123/DataExchangeWS/DataExchangeSRV.asmx?wsdl")),
                 &why),
             QUrl(QStringLiteral("http://127.0.0.1:8123/DataExchangeWS/DataExchangeSRV.asmx")));
    // Every operation is described with its SOAP action and literal body.
    const std::unique_ptr<TXmlElement> root = ParseXml(wsdl);
    QVERIFY(root);
    int actions = 0;
    // WSDL uses the name operation for several elements. Those without a soapAction are passed
    // over, and each remaining one stands for one callable operation.
    for (const TXmlElement* e : root->Descendants(QStringLiteral("operation")))
        if (e->HasAttribute(QStringLiteral("soapAction"))) {
            ++actions;
            QVERIFY(e->Attribute(QStringLiteral("soapAction")).startsWith(kNs + QLatin1Char('/')));
            QCOMPARE(e->Attribute(QStringLiteral("style")), QStringLiteral("document"));
        }
    QCOMPARE(actions, 18);
    // A relative address is taken from where the description came from.
    QByteArray relative = wsdl;
    // With only the file name left, the address is resolved against the source: x.asmx and its
    // query give way to DataExchangeSRV.asmx on the same host and path.
    relative.replace("http://127.0.0.1:8123/DataExchangeWS/DataExchangeSRV.asmx", "DataExchangeSRV.asmx");
    QCOMPARE(ReadServiceAddress(relative,
                                QUrl(QStringLiteral("https://h.example/DataExchangeWS/x.asmx?wsdl")), &why),
             QUrl(QStringLiteral("https://h.example/DataExchangeWS/DataExchangeSRV.asmx")));
}

void TestExchangeCodec::descriptionWithoutTheServiceIsRefused() {
    QByteArray wsdl = BuildServiceDescription(kNs, QStringLiteral("http://h/x"));
    // Only the service's name changes, so the address is still in the document. It may not be
    // used, because it now belongs to another service.
    wsdl.replace("name=\"DataExchangeSRV\"", "name=\"OtherSRV\"");
    QString why;
    QVERIFY(ReadServiceAddress(wsdl, QUrl(QStringLiteral("http://h/")), &why).isEmpty());
    QVERIFY(why.contains(QStringLiteral("DataExchangeSRV")));
    // Text that is no XML also gives an empty URL instead of an exception.
    QVERIFY(ReadServiceAddress("not xml", QUrl(QStringLiteral("http://h/")), &why).isEmpty());
}

// Columns are the answer, whether a record was found, the review verdict and the file name without
// its path.
void TestExchangeCodec::receiveRecords_data() {
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("empty answer") << QString() << false << 0 << QString();
    QTest::newRow("no table") << "<NewDataSet/>" << false << 0 << QString();
    // A Table counts only inside NewDataSet; the same element under another parent is no record.
    QTest::newRow("table elsewhere") << "<Other><Table><UNITNAME>x</UNITNAME></Table></Other>" << false << 0
                                     << QString();
    // Here the path has backslashes and in the next row forward slashes. FileNamePart has to cut
    // at either, whatever system the client runs on.
    QTest::newRow("passed")
        << "<NewDataSet><Table><CENSORFLAG>1</CENSORFLAG><FILENAME>D:\\in\\A-5.zip</FILENAME>"
           "</Table></NewDataSet>"
        << true << 1 << "A-5.zip";
    QTest::newRow("not passed")
        << "<NewDataSet><Table><CENSORFLAG>0</CENSORFLAG><FILENAME>/in/B.zip</FILENAME>"
           "</Table></NewDataSet>"
        << true << 0 << "B.zip";
    QTest::newRow("no review") << "<NewDataSet><Table><CENSORFLAG>-1</CENSORFLAG></Table></NewDataSet>"
                               << true << -1 << QString();
    // NewDataSet need not be the root, and an empty Table is still a record. A missing flag gives
    // 0, the same verdict as a review that was not passed.
    QTest::newRow("flag missing") << "<x><NewDataSet><Table/></NewDataSet></x>" << true << 0 << QString();
}

void TestExchangeCodec::receiveRecords() {
    QFETCH(QString, xml);
    QFETCH(bool, found);
    QFETCH(int, verdict);
    QFETCH(QString, fileName);
    const TReceiveRecord r = ParseReceiveRecs(xml);
    QCOMPARE(r.Found, found);
    QCOMPARE(r.CensorVerdict(), verdict);
    QCOMPARE(r.FileNamePart(), fileName);
    // No row carries a review text, so the optional field has to stay unset, not become an empty
    // string.
    QVERIFY(!r.CensorResult);
}

void TestExchangeCodec::cantonAnswers() {
    // usercheck and the divisions sit in different branches of the document, so neither may be
    // looked for beneath the other.
    const TCantonAnswer a = ParseCantonInfo(
        QStringLiteral("<r><usercheck value=\"2\" message=\"ok\"/><c><canton id=\"1\" code=\"330100\" "
                       "name=\"杭州市\" level=\"0\"/>"
                       "<canton id=\"11\" code=\"330102\" name=\"上城区\" level=\"1\"/></c></r>"));
    QCOMPARE(a.Value, 2);
    QCOMPARE(a.Message, QStringLiteral("ok"));
    QCOMPARE(a.Cantons.size(), 2);
    QCOMPARE(a.Cantons.at(1).Code, QStringLiteral("330102"));
    QCOMPARE(a.Cantons.at(1).Level, 1);
    // A negative value is a valid answer, the one the service gives for a wrong code or password,
    // and it may come without message or divisions.
    QCOMPARE(ParseCantonInfo(QStringLiteral("<usercheck value=\"-1\"/>")).Value, -1);
    // No usercheck, a usercheck without a value, and text that is no XML. None of them may be read
    // as some default value, since the value decides who is let in.
    for (const QString& broken :
         {QStringLiteral("<r/>"), QStringLiteral("<usercheck message=\"m\"/>"), QStringLiteral("not xml")}) {
        try {
            ParseCantonInfo(broken);
            QFAIL(qPrintable(broken));
        } catch (const EExchangeError& e) {
            QCOMPARE(e.Kind(), EExchangeError::BadAnswer);
        }
    }
}

void TestExchangeCodec::censorResult() {
    // An empty answer means that there is nothing to report, not that the answer is broken.
    QVERIFY(ParseCensorResult(QString()).isEmpty());
    // Items are collected at any depth and in document order, so the one inside g comes second.
    const QList<TCensorItem> items =
        ParseCensorResult(QStringLiteral("<r><item state=\"0\" desc=\"规划\"/><g><item state=\"1\" "
                                         "desc=\"权属\"/></g><item desc=\"x\"/></r>"));
    QCOMPARE(items.size(), 3);
    QVERIFY(items.at(0).Failed);
    QVERIFY(!items.at(1).Failed);
    // Only state 0 is a failure; an item without a state is not reported as failed. Check reports
    // go the other way, where an item without a state has not passed.
    QVERIFY(!items.at(2).Failed);
    QCOMPARE(items.at(1).Desc, QStringLiteral("权属"));
}

void TestExchangeCodec::checkReports() {
    // Items directly under the root make a flat report, without sections.
    const TCheckReport flat = ParseCheckReport(
        QStringLiteral("<r><i desc=\"a\" state=\"1\"/><i desc=\"b\" state=\"0\"/><i desc=\"c\"/></r>"));
    QVERIFY(!flat.Structured);
    QCOMPARE(flat.Items.size(), 3);
    QVERIFY(flat.Items.at(0).Passed());
    QVERIFY(!flat.Items.at(2).Passed());

    // The ids are written in several ways: plain, with a leading blank and with leading zeros.
    // Section has to find them by their numeric value.
    const TCheckReport s =
        ParseCheckReport(QStringLiteral("<r><s id=\"1\" desc=\"\"><i id=\"AB3\" desc=\"x\" "
                                        "state=\"1\"/></s><s id=\" 2\" desc=\"其他\"><i/></s>"
                                        "<s id=\"03\" desc=\"检\"/><s id=\"04\"/><s id=\"4\"><i desc=\"q\" "
                                        "state=\"1\" color=\"FF0000\"/></s></r>"));
    QVERIFY(s.Structured);
    // The sections 04 and 4 are both kept, although their ids are equal as numbers.
    QCOMPARE(s.Sections.size(), 5);
    QVERIFY(s.Section(QStringLiteral("1")));
    QCOMPARE(s.Section(QStringLiteral("2"))->Desc, QStringLiteral("其他")); // " 2" is 2 as a number
    QCOMPARE(s.Section(QStringLiteral("3"))->Desc, QStringLiteral("检"));   // "03" is 3
    QVERIFY(s.Section(QStringLiteral("4")));
    // 04 comes earlier and holds no item, so the count of 1 shows that the section with exactly
    // this id was returned.
    QCOMPARE(s.Section(QStringLiteral("4"))->Items.size(), 1); // "04" is not "4"
    QCOMPARE(s.Section(QStringLiteral("4"))->Items.first().Color, QStringLiteral("FF0000"));
}

void TestExchangeCodec::unitInfosAndUploadNames_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("infos");
    QTest::newRow("plain") << QStringList{"单位", "330106", "项目", "业务"}
                           << "'单位','330106','项目','业务'";
    // A quote inside a value is doubled and the value is then put in quotes, so the value of two
    // quotes comes out as six. The comma in a,b needs no escape within the quotes.
    QTest::newRow("quote in the unit name")
        << QStringList{"O'Brien's 公司", "", "a,b", "''"} << "'O''Brien''s 公司','','a,b',''''''";
}

void TestExchangeCodec::unitInfosAndUploadNames() {
    QFETCH(QStringList, values);
    QFETCH(QString, infos);
    QCOMPARE(UnitInfosOf(values[0], values[1], values[2], values[3]), infos);
    // The number goes before the last dot: A.zip with 17 gives A-17.zip. Earlier dots stay in the
    // name, and a name without an extension gets the number at its end.
    QCOMPARE(UploadNameOf(QStringLiteral("A.zip"), 17), QStringLiteral("A-17.zip"));
    QCOMPARE(UploadNameOf(QStringLiteral("案卷.v2.ZIP"), 0), QStringLiteral("案卷.v2-0.ZIP"));
    QCOMPARE(UploadNameOf(QStringLiteral("noext"), 998), QStringLiteral("noext-998"));
    for (int i = 0; i < 50; ++i) {
        const QString name = RandomUploadName(QStringLiteral("A.zip"));
        QVERIFY(name.startsWith(QStringLiteral("A-")) && name.endsWith(QStringLiteral(".zip")));
        bool ok = false;
        // Cuts off the 2 characters of "A-" and the 4 of ".zip". In A-17.zip, which has 8
        // characters, 8 - 6 leaves the 2 digits of 17.
        const int n = name.mid(2, name.size() - 6).toInt(&ok);
        QVERIFY(ok && n >= 0 && n <= 999998);
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestExchangeCodec)
#include "tst_exchange_codec.moc"
