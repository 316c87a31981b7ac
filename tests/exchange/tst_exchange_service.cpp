// The exchange client against the reference review service, started for each test
// on a free loopback port: binding through the description, the upload's chunks and
// how the service assembles them, faults of a poor network or a broken peer, the
// filer's identity, reviews and replies, and HTTPS.

#include "qxRecordingProxy.h"
#include "qxReviewServer.h"

#include "exchange/client/utDataExchangeSRV.h"
#include "exchange/client/utExchangeDocs.h"
#include "exchange/client/utExchangeError.h"
#include "exchange/client/utPackageUpload.h"
#include "exchange/client/utSoapCodec.h"
#include "exchange/client/utSoapTransport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The size of a full chunk as the upload tests expect it. Being qint64, it keeps products and
// offsets in 64 bits; the reply calls, whose length is a qint32, cast it.
constexpr qint64 MiB = 1048576;

// Called once the server has started, since its address contains the port. DefaultHost is what an
// empty service address falls back to.
TServiceSettings Settings(const TReviewServer& server) {
    TServiceSettings s;
    s.NamespaceDomain = kDefaultNamespaceDomain;
    s.DefaultHost = server.BaseUrl();
    s.TimeOutSeconds = 30;
    return s;
}

// Binds through the description, so making a proxy already asks the server for its WSDL and throws
// if that fails. The caller owns the result.
std::unique_ptr<DataExchangeSRVSoap> Proxy(const TReviewServer& server) {
    return GetDataExchangeSRVSoap(true, server.WsdlUrl(), Settings(server));
}

// The seed comes from the size, so a given size yields the same bytes in each run and a failure
// can be repeated. Two packages of equal size therefore have equal contents.
QByteArray RandomBytes(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(quint32(size) + 7);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// Replaces a file of the same name. The file is closed when the function returns, so its contents
// are written out before anyone opens the path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // A short write counts as a failure too. qFatal ends the whole program, because a package that
    // is missing or cut short would make the later checks meaningless.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A file that cannot be opened reads as empty, so comparing it with a package that has contents
// fails.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The path need not exist: only its file name is used here, and the uploader opens the file later.
TUploadRequest Request(const QString& path, const QString& unitName = QStringLiteral("测试单位")) {
    TUploadRequest r;
    r.PackagePath = path;
    // The fixed number makes the name predictable: quote.zip is sent as quote-42.zip, and a second
    // request for the same path gets the same upload name.
    r.UploadName = UploadNameOf(QFileInfo(path).fileName(), 42);
    r.UserCode = QStringLiteral("330100");
    r.UnitInfos = UnitInfosOf(unitName, QStringLiteral("330106"), QStringLiteral("测试项目"),
                              QStringLiteral("建设用地审批"));
    r.CheckFlag = 1;
    r.CheckResult = QStringLiteral("<r><i desc=\"a\" state=\"1\"/></r>");
    return r;
}

// Follows the store's layout, a folder review-files beside the database. Record 100017 would be
// package-100017.zip there.
QString StoredPackage(const TReviewServer& server, int id) {
    return QFileInfo(server.DbFile()).absolutePath() + QStringLiteral("/review-files/package-%1.zip").arg(id);
}

// A macro and not a function, because QFAIL and QVERIFY2 return from the function they stand in,
// which has to be the test slot itself. The do-while makes it a single statement. An exception of
// another type is not caught here and ends the slot as unexpected.
#define EXPECT_EXCHANGE_ERROR(statement, kind, text)                                                         \
    do {                                                                                                     \
        try {                                                                                                \
            statement;                                                                                       \
            QFAIL("no error");                                                                               \
        } catch (const EExchangeError& e) {                                                                  \
            QVERIFY2(e.Kind() == (kind), qPrintable(e.Message() + QStringLiteral(" | ") + e.Detail()));      \
            QVERIFY2(e.Message().contains(text), qPrintable(e.Message()));                                   \
        }                                                                                                    \
    } while (false)
} // namespace

// Slots that need a service start their own TReviewServer, so its records and call log begin
// afresh and a query without a condition sees just that test's rows. An uploader refers to its
// proxy without owning it, so the proxy is declared first and outlives it.
class TestExchangeService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bindsThroughTheDescriptionOrDirectly();
    void uploadSendsChunksAtTheirOffsets_data();
    void uploadSendsChunksAtTheirOffsets();
    void unitInfosWithAQuoteReachTheService();
    void serviceChecksActionAndBodyShape();
    void serviceAssemblesChunksByOffset();
    void droppedChunkIsSentAgain();
    void chunkDroppedEveryTimeEndsTheUpload();
    void refusalIsNotRepeated();
    void garbageAnswerIsAClearError();
    void stalledAnswerTimesOut();
    void cancelStopsTheUpload();
    void refusedConnectionIsReported();
    void missingPackageSendsNothing();
    void filerIdentityAndDivisions();
    void passwordChange();
    void reviewAndReplyReachTheClient();
    void httpsIsCheckedNeverIgnored();

private:
    // Shared by the slots and removed with the test object. Files written here stay until then,
    // which is why the tests use different file names.
    QTemporaryDir FDir;
};

// Covers the three ways to an address: read from the description, given directly, or built from
// the default host.
void TestExchangeService::bindsThroughTheDescriptionOrDirectly() {
    TReviewServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    auto viaWsdl = Proxy(server);
    QCOMPARE(viaWsdl->Endpoint(), server.ServiceUrl());
    viaWsdl->Ping();
    // With false the address is taken as it stands and no description is read.
    auto direct = GetDataExchangeSRVSoap(false, server.ServiceUrl(), Settings(server));
    direct->Ping();
    // An empty address is the deployment's default host with the fixed paths.
    auto byDefault = GetDataExchangeSRVSoap(true, QString(), Settings(server));
    QCOMPARE(byDefault->Endpoint(), server.ServiceUrl());
    byDefault->Ping();
    // All three proxies have to appear in the service's own log, which shows that their calls
    // arrived and were not merely free of errors on the client.
    QCOMPARE(server.Scalar(QStringLiteral("select count(*) from call_log where operation = 'Ping'")).toInt(),
             3);
    // A description from a host that is not a service, and an address that is none.
    EXPECT_EXCHANGE_ERROR(
        GetDataExchangeSRVSoap(true, server.BaseUrl() + QStringLiteral("/nothing?wsdl"), Settings(server)),
        EExchangeError::HttpStatus, QStringLiteral("HTTP 404"));
    // The scheme itself is not acceptable, so the kind is Refused and not a failure of the
    // transport.
    EXPECT_EXCHANGE_ERROR(GetDataExchangeSRVSoap(true, QStringLiteral("ftp://h/x"), Settings(server)),
                          EExchangeError::Refused, QStringLiteral("服务地址"));
}

// The number of calls is size / MiB + 1: a chunk shorter than 1 MiB ends the upload, so there is
// always one such chunk.
void TestExchangeService::uploadSendsChunksAtTheirOffsets_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<qint64>>("offsets");
    QTest::addColumn<QList<qint64>>("bytes");
    // An empty package still takes one call, which creates its record.
    QTest::newRow("0 B") << qint64(0) << QList<qint64>{0} << QList<qint64>{0};
    QTest::newRow("1 MiB - 1") << MiB - 1 << QList<qint64>{0} << QList<qint64>{MiB - 1};
    // An exact multiple has no short remainder, so an empty third call at offset 2097152 ends the
    // upload.
    QTest::newRow("exactly 2 MiB") << 2 * MiB << QList<qint64>{0, MiB, 2 * MiB} << QList<qint64>{MiB, MiB, 0};
    QTest::newRow("2 MiB + 5") << 2 * MiB + 5 << QList<qint64>{0, MiB, 2 * MiB} << QList<qint64>{MiB, MiB, 5};
}

// Follows one upload from four sides: the calls the proxy recorded, the uploader's counters, the
// progress reports and the file in the service's store.
void TestExchangeService::uploadSendsChunksAtTheirOffsets() {
    QFETCH(qint64, size);
    QFETCH(QList<qint64>, offsets);
    QFETCH(QList<qint64>, bytes);
    TReviewServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    const QByteArray content = RandomBytes(size);
    const QString path = WriteFile(FDir, QStringLiteral("P%1.zip").arg(size), content);
    // Takes ownership of the real proxy and notes each chunk call, while the service behind it
    // still answers.
    TRecordingProxy proxy(Proxy(server));
    TPackageUploader uploader(proxy);
    QList<TUploadProgress> progress;
    uploader.OnProgress = [&](const TUploadProgress& p) {
        progress << p;
    };
    const TUploadRequest request = Request(path);
    const qint32 id = uploader.Upload(request);

    QCOMPARE(proxy.Chunks.size(), offsets.size());
    // CallCount works out the number from the size alone, before anything is sent, and has to
    // agree with what Upload really did.
    QCOMPARE(TPackageUploader::CallCount(size), int(offsets.size()));
    for (int i = 0; i < offsets.size(); ++i) {
        const TChunkCall& c = proxy.Chunks.at(i);
        QCOMPARE(c.Offset, offsets.at(i));
        QCOMPARE(c.Bytes, bytes.at(i));
        QCOMPARE(c.FileSize, size);
        QCOMPARE(c.FileName, request.UploadName);
        // Every call carries the whole filing particulars.
        QCOMPARE(c.UnitInfos, request.UnitInfos);
        QCOMPARE(c.CheckFlag, qint64(1));
        QCOMPARE(c.CheckResult, request.CheckResult);
    }
    // Upload returns the answer to the last call, the identifier under which the package is filed
    // from then on.
    QCOMPARE(id, proxy.Chunks.last().Result);
    QVERIFY(id > 100000);
    QCOMPARE(uploader.CallsDone(), int(offsets.size()));
    QCOMPARE(uploader.BytesAccepted(), size);
    // The last report has to reach the full size, also when the final call carries no bytes.
    QCOMPARE(progress.last().Sent, size);
    QCOMPARE(progress.last().Call, int(offsets.size()));
    // The service holds exactly the package.
    QCOMPARE(ReadFile(StoredPackage(server, id)), content);
    // The record is marked complete in the database, not merely present.
    QCOMPARE(server.Scalar(QStringLiteral("select complete from receive where id = ?"), {id}).toInt(), 1);
}

void TestExchangeService::unitInfosWithAQuoteReachTheService() {
    TReviewServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    const QString path = WriteFile(FDir, QStringLiteral("quote.zip"), RandomBytes(100));
    auto proxy = Proxy(server);
    TPackageUploader uploader(*proxy);
    const qint32 id = uploader.Upload(Request(path, QStringLiteral("O'Brien's 测绘院")));
    // The record keeps the particulars as they were sent, with the quotes inside the name still
    // doubled.
    QCOMPARE(server.Scalar(QStringLiteral("select unit_infos from receive where id = ?"), {id}).toString(),
             QStringLiteral("'O''Brien''s 测绘院','330106','测试项目','建设用地审批'"));
    // In the answer the list has been split into its fields and the doubled quotes are single
    // again.
    const TReceiveRecord record = ParseReceiveRecs(proxy->QueryReceiveRecs(id));
    QVERIFY(record.Found);
    QCOMPARE(*record.UnitName, QStringLiteral("O'Brien's 测绘院"));
    QCOMPARE(*record.ItemName, QStringLiteral("测试项目"));
    QCOMPARE(*record.BizName, QStringLiteral("建设用地审批"));
    // What was sent is the code 330106; the service answers with the name of that division.
    QCOMPARE(*record.Canton, QStringLiteral("西湖区"));
    QCOMPARE(record.FileNamePart(), QStringLiteral("quote-42.zip"));
    // Nobody has received the package yet. reviewAndReplyReachTheClient sets this flag through the
    // review command and then expects Received() to be true.
    QCOMPARE(*record.ReceiveFlag, QStringLiteral("0"));
}

void TestExchangeService::serviceChecksActionAndBodyShape() {
    TReviewServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    // Ten bytes fit into one chunk, so the log below has to hold exactly one row for the upload.
    const QString path = WriteFile(FDir, QStringLiteral("shape.zip"), RandomBytes(10));
    auto proxy = Proxy(server);
    TPackageUploader(*proxy).Upload(Request(path));
    // Rows joins the columns with a vertical bar. The log keeps the names of the parameters and
    // not their values, on which the password check in filerIdentityAndDivisions relies.
    QCOMPARE(server.Rows(QStringLiteral("select soap_action, content_type, params, outcome from call_log "
                                        "where operation = 'ReportUploadChunk'")),
             QStringList{QStringLiteral(
                 "http://www.landfiling.example/DataExchangeWS/ReportUploadChunk|"
                 "text/xml; charset=utf-8|"
                 "UserCode,sBase64,offset,FileName,FileSize,UnitInfos,CheckFlag,CheckResult|ok")});

    // The service refuses a call whose action names another operation.
    TSoapTransport transport(10);
    const QString ns = ExchangeNamespace(kDefaultNamespaceDomain);
    const TExchangeOperation& ping = *FindExchangeOperation(QStringLiteral("Ping"));
    int status = 0;
    // Sent through the bare transport so that action and body can be chosen apart: the action
    // names GetCensorResult while the body holds Ping.
    const QByteArray answer =
        transport.Post(QUrl(server.ServiceUrl()), SoapActionOf(ns, QStringLiteral("GetCensorResult")),
                       BuildSoapRequest(ns, ping, {}), &status);
    // The HTTP status is an error, but the body carries a fault, and ReadSoapResponse reports the
    // fault's text.
    QCOMPARE(status, 500);
    EXPECT_EXCHANGE_ERROR(ReadSoapResponse(answer, status, ping), EExchangeError::Fault,
                          QStringLiteral("does not match the operation"));
    // And one in another namespace.
    const QString otherNs = ExchangeNamespace(QStringLiteral("other.example"));
    // Action and body agree with each other this time, so the foreign namespace is all that the
    // service can object to.
    const QByteArray other =
        transport.Post(QUrl(server.ServiceUrl()), SoapActionOf(otherNs, QStringLiteral("Ping")),
                       BuildSoapRequest(otherNs, ping, {}), &status);
    EXPECT_EXCHANGE_ERROR(ReadSoapResponse(other, status, ping), EExchangeError::Fault,
                          QStringLiteral("namespace"));
}

// Plays the client by hand, chunk by chunk, against a file declared with 3000 bytes. The order of
// the calls matters: after the first accepted chunk the service holds the bytes 0 to 999, and the
// refusals that follow are measured against that.
void TestExchangeService::serviceAssemblesChunksByOffset() {
    TReviewServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    auto proxy = Proxy(server);
    const QByteArray content = RandomBytes(3000);
    // The file name and the declared size are fixed, so the calls belong to one upload. mid stops
    // at the end of the data, so a chunk can be shorter than the length asked for.
    auto send = [&](qint64 offset, qint64 length, const QByteArray& from) {
        return proxy->ReportUploadChunk(QStringLiteral("U"), from.mid(offset, length).toBase64(), offset,
                                        QStringLiteral("x.zip"), 3000, QStringLiteral("'a','b','c','d'"), 1,
                                        QString());
    };
    // With nothing stored yet, an upload has to begin at offset 0.
    EXPECT_EXCHANGE_ERROR(send(1000, 1000, content), EExchangeError::Fault,
                          QStringLiteral("没有从位置 0 开始"));
    const qint32 id = send(0, 1000, content);
    // The same chunk again is accepted once more (its answer may have been lost).
    QCOMPARE(send(0, 1000, content), id);
    // The bytes 500 to 999 lie wholly within what is stored and are equal to it, so a repeat need
    // not have the bounds of the first call.
    QCOMPARE(send(500, 500, content), id);
    QByteArray changed = content;
    // The exclusive or with a value other than zero always changes the byte, so the chunk differs
    // from the stored one in one place.
    changed[10] = char(changed[10] ^ 0x55);
    EXPECT_EXCHANGE_ERROR(send(0, 1000, changed), EExchangeError::Fault, QStringLiteral("不同"));
    // 1000 bytes are held, so a chunk at 2000 would leave the bytes 1000 to 1999 missing.
    EXPECT_EXCHANGE_ERROR(send(2000, 1000, content), EExchangeError::Fault, QStringLiteral("缺少数据"));
    // Starts inside the stored part and ends at 1500, beyond it. This is refused although the
    // overlapping bytes are the same.
    EXPECT_EXCHANGE_ERROR(send(500, 1000, content), EExchangeError::Fault, QStringLiteral("重叠"));
    // The source has 3007 bytes, so mid gives 2007 from offset 1000. The chunk would end at 3007,
    // past the declared 3000.
    EXPECT_EXCHANGE_ERROR(send(1000, 2500, content + "xxxxxxx"), EExchangeError::Fault,
                          QStringLiteral("超出"));
    // The refused chunks left no trace: the count still stands where the first chunk put it.
    QCOMPARE(server.Scalar(QStringLiteral("select received from receive where id = ?"), {id}).toLongLong(),
             1000);
    QCOMPARE(send(1000, 2000, content), id);
    // An empty call at the very end, as the uploader makes for an exact multiple of 1 MiB, gets
    // the same identifier.
    QCOMPARE(send(3000, 0, content), id);
    QCOMPARE(ReadFile(StoredPackage(server, id)), content);
    // The finished upload answers a repeated final call with the same identifier.
    QCOMPARE(send(2000, 1000, content), id);
    // Neither this upload nor the next has an earlier record, so the refusal has to come from the
    // data here and from the file name there.
    EXPECT_EXCHANGE_ERROR(proxy->ReportUploadChunk(QStringLiteral("U"), QByteArrayLiteral("!!notbase64"), 0,
                                                   QStringLiteral("y.zip"), 3, QString(), 1, QString()),
                          EExchangeError::Fault, QStringLiteral("不是 Base64"));
    // A name with a path in it is refused before it can lead outside the store. Size and offset
    // are 0, which is fine for an empty package.
    EXPECT_EXCHANGE_ERROR(proxy->ReportUploadChunk(QStringLiteral("U"), QByteArray(), 0,
                                                   QStringLiteral("../escape.zip"), 0, QString(), 1,
                                                   QString()),
                          EExchangeError::Fault, QStringLiteral("文件名"));
}

// The service drops the chunk at 1 MiB twice, and the uploader has to send it again until it gets
// an answer.
void TestExchangeService::droppedChunkIsSentAgain() {
    TReviewServer server;
    QVERIFY2(server.Start({QStringLiteral("--drop-offset"), QString::number(MiB),
                           QStringLiteral("--drop-count"), QStringLiteral("2")}),
             qPrintable(server.Error()));
    const QByteArray content = RandomBytes(2 * MiB + 10);
    const QString path = WriteFile(FDir, QStringLiteral("drop.zip"), content);
    auto proxy = Proxy(server);
    TPackageUploader uploader(*proxy);
    // The list sets both the pauses and how many repeats are allowed, here three, which is enough
    // for two drops.
    uploader.SetRetryPauses({10, 20, 40});
    QList<int> repeats;
    uploader.OnRetry = [&](int repeat, const EExchangeError& e) {
        // Only a failed connection is worth repeating; an answer in which the service refuses the
        // chunk would come out the same again.
        QCOMPARE(e.Kind(), EExchangeError::Transport);
        repeats << repeat;
    };
    const qint32 id = uploader.Upload(Request(path));
    // The number of drops is fixed by the service's log below. On the client's side it is enough
    // that repeats were reported and that their count begins at 1.
    QVERIFY(!repeats.isEmpty());
    QCOMPARE(repeats.first(), 1);
    QCOMPARE(server.Scalar(QStringLiteral("select count(*) from call_log where outcome = 'dropped'")).toInt(),
             2);
    // A chunk sent again may not be stored twice, so the file has to equal the package byte for
    // byte.
    QCOMPARE(ReadFile(StoredPackage(server, id)), content);
    // Counts accepted chunks and not attempts: 2 MiB + 10 bytes go out at 0, 1 MiB and 2 MiB.
    QCOMPARE(uploader.CallsDone(), 3);
}

void TestExchangeService::chunkDroppedEveryTimeEndsTheUpload() {
    TReviewServer server;
    // A count of -1 drops the chunk each time, so no number of repeats can help.
    QVERIFY2(server.Start({QStringLiteral("--drop-offset"), QString::number(MiB),
                           QStringLiteral("--drop-count"), QStringLiteral("-1")}),
             qPrintable(server.Error()));
    const QString path = WriteFile(FDir, QStringLiteral("dropall.zip"), RandomBytes(2 * MiB + 10));
    auto proxy = Proxy(server);
    TPackageUploader uploader(*proxy);
    uploader.SetRetryPauses({10, 20, 40});
    int repeats = 0;
    uploader.OnRetry = [&](int, const EExchangeError&) {
        ++repeats;
    };
    EXPECT_EXCHANGE_ERROR(uploader.Upload(Request(path)), EExchangeError::Transport,
                          QStringLiteral("无法连接数据交换服务"));
    // One repeat for each of the three pauses, and then the last error goes to the caller.
    QCOMPARE(repeats, 3);
    // The first chunk was accepted before the drops began, and the counters keep that state after
    // the exception.
    QCOMPARE(uploader.CallsDone(), 1);
    QCOMPARE(uploader.BytesAccepted(), MiB);
    // The record made by the first chunk stays, marked as incomplete. The query needs no condition
    // because this store has had a single upload.
    QCOMPARE(server.Scalar(QStringLiteral("select complete from receive")).toInt(), 0);
}

// A fault is the service's considered answer, so the uploader has to pass it on at once, even
// though pauses for repeats are set.
void TestExchangeService::refusalIsNotRepeated() {
    TReviewServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    auto proxy = Proxy(server);
    const QString path = WriteFile(FDir, QStringLiteral("refused.zip"), RandomBytes(500));
    TUploadRequest request = Request(path);
    // An earlier upload of the same name with another size: the service refuses.
    proxy->ReportUploadChunk(request.UserCode, QByteArray(), 0, request.UploadName, 900, request.UnitInfos, 1,
                             QString());
    TPackageUploader uploader(*proxy);
    uploader.SetRetryPauses({10, 10, 10});
    int repeats = 0;
    uploader.OnRetry = [&](int, const EExchangeError&) {
        ++repeats;
    };
    // The package has 500 bytes, while the record under the same upload name was opened with 900.
    EXPECT_EXCHANGE_ERROR(uploader.Upload(request), EExchangeError::Fault, QStringLiteral("大小前后不一致"));
    QCOMPARE(repeats, 0);
    QCOMPARE(uploader.CallsDone(), 0);
}

void TestExchangeService::garbageAnswerIsAClearError() {
    TReviewServer server;
    // Only the answers of QueryReceiveRecs are spoiled. The description can still be read, so the
    // proxy binds normally and the error comes from the call.
    QVERIFY2(server.Start({QStringLiteral("--garbage"), QStringLiteral("QueryReceiveRecs")}),
             qPrintable(server.Error()));
    auto proxy = Proxy(server);
    EXPECT_EXCHANGE_ERROR(proxy->QueryReceiveRecs(100001), EExchangeError::BadAnswer,
                          QStringLiteral("数据交换服务的应答无法识别，请联系系统管理员。"));
}

// The service accepts Ping and never answers it, so the client's own time limit has to end the
// call. The limit is set before binding, because the proxy gets its settings then.
void TestExchangeService::stalledAnswerTimesOut() {
    TReviewServer server;
    QVERIFY2(server.Start({QStringLiteral("--stall"), QStringLiteral("Ping")}), qPrintable(server.Error()));
    TServiceSettings settings = Settings(server);
    settings.TimeOutSeconds = 1;
    auto proxy = GetDataExchangeSRVSoap(true, server.WsdlUrl(), settings);
    QElapsedTimer clock;
    clock.start();
    // The message gives the number of seconds from the settings, so the clerk can see which limit
    // was met.
    EXPECT_EXCHANGE_ERROR(proxy->Ping(), EExchangeError::TimeOut, QStringLiteral("1 秒内没有应答"));
    // A wide margin for a slow machine: it shows that the limit of one second took effect, and
    // does not measure how exactly it was kept.
    QVERIFY(clock.elapsed() < 10000);
    // The proxy works on after a time-out.
    QVERIFY(ParseCantonInfo(proxy->GetCantonInfo(QStringLiteral("demo"), QStringLiteral("x"))).Value == -1);
}

// Cancels two uploads of 3 MiB, one midway and one during the last call. Such a package takes four
// calls, numbered 0 to 3, the last of them empty.
void TestExchangeService::cancelStopsTheUpload() {
    TReviewServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    const QString path = WriteFile(FDir, QStringLiteral("cancel.zip"), RandomBytes(3 * MiB));
    TRecordingProxy proxy(Proxy(server));
    TPackageUploader uploader(proxy);
    // Index 1 is the second chunk. The cancel comes just before it, when one chunk has been
    // accepted.
    proxy.BeforeChunk = [&](int index) {
        if (index == 1)
            uploader.Cancel();
    };
    EXPECT_EXCHANGE_ERROR(uploader.Upload(Request(path)), EExchangeError::Cancelled, QStringLiteral("取消"));
    // The chunk during which the upload was cancelled is not counted as done.
    QCOMPARE(uploader.CallsDone(), 1);
    QCOMPARE(uploader.BytesAccepted(), MiB);

    // A cancel that comes while the final call is on its way lets it finish: the
    // service takes the package with that call, and the clerk is told it did.
    TRecordingProxy late(Proxy(server));
    TPackageUploader finishing(late);
    late.BeforeChunk = [&](int index) {
        // Index 3 is the closing call. Nothing would come after it that a cancel could still
        // prevent.
        if (index == 3)
            finishing.Cancel();
    };
    TUploadRequest request = Request(path);
    // A name of its own keeps this upload apart from the cancelled one, whose first chunk the
    // service already holds.
    request.UploadName = QStringLiteral("late.zip");
    const qint32 id = finishing.Upload(request);
    // All four calls count and no exception comes, although Cancel was called.
    QCOMPARE(finishing.CallsDone(), 4);
    QCOMPARE(server.Scalar(QStringLiteral("select complete from receive where id = ?"), {id}).toInt(), 1);
}

void TestExchangeService::refusedConnectionIsReported() {
    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    // Listening without a port number lets the system choose a free one, which is released again
    // before the client tries it.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    TServiceSettings settings;
    settings.NamespaceDomain = kDefaultNamespaceDomain;
    const QString address =
        QStringLiteral("http://127.0.0.1:%1/DataExchangeWS/DataExchangeSRV.asmx").arg(port);
    // A direct binding does not connect, so this line succeeds and the failure appears with the
    // first call.
    auto proxy = GetDataExchangeSRVSoap(false, address, settings);
    EXPECT_EXCHANGE_ERROR(proxy->Ping(), EExchangeError::Transport,
                          QStringLiteral("无法连接数据交换服务（127.0.0.1:%1）").arg(port));
    // Binding through the description has to fetch it, so here the same refused connection is
    // reported by GetDataExchangeSRVSoap itself.
    EXPECT_EXCHANGE_ERROR(GetDataExchangeSRVSoap(true, address + QStringLiteral("?wsdl"), settings),
                          EExchangeError::Transport, QStringLiteral("请检查网络连接和服务地址设置"));
}

void TestExchangeService::missingPackageSendsNothing() {
    TReviewServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    auto proxy = Proxy(server);
    TPackageUploader uploader(*proxy);
    // The file was never written. The uploader has to notice that on its own and name the file in
    // the message.
    EXPECT_EXCHANGE_ERROR(uploader.Upload(Request(FDir.filePath(QStringLiteral("gone.zip")))),
                          EExchangeError::Refused, QStringLiteral("“gone.zip”不存在"));
    // The service's log confirms it: no chunk call arrived, so no empty record was left behind.
    QCOMPARE(
        server.Scalar(QStringLiteral("select count(*) from call_log where operation = 'ReportUploadChunk'"))
            .toInt(),
        0);
}

// GetCantonInfo answers with a value and a list of divisions: -1 for a wrong identity, 1 for a
// filer without divisions, 2 for the city filer who gets a list.
void TestExchangeService::filerIdentityAndDivisions() {
    TReviewServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    auto proxy = Proxy(server);
    const TCantonAnswer wrong =
        ParseCantonInfo(proxy->GetCantonInfo(QStringLiteral("330100001"), QStringLiteral("nope")));
    // A wrong password is an ordinary answer with the value -1, not a fault, and it gives away no
    // divisions.
    QCOMPARE(wrong.Value, -1);
    QVERIFY(wrong.Cantons.isEmpty());
    // An unknown code gets the same value as a wrong password, so the value does not tell which of
    // the two was wrong.
    QCOMPARE(
        ParseCantonInfo(proxy->GetCantonInfo(QStringLiteral("nobody"), QStringLiteral("demo1234"))).Value,
        -1);

    const TCantonAnswer free =
        ParseCantonInfo(proxy->GetCantonInfo(QStringLiteral("demo"), QStringLiteral("demo1234")));
    QCOMPARE(free.Value, 1);
    QVERIFY(free.Cantons.isEmpty());

    const TCantonAnswer city =
        ParseCantonInfo(proxy->GetCantonInfo(QStringLiteral("330100001"), QStringLiteral("demo1234")));
    QCOMPARE(city.Value, 2);
    // The city itself comes first at level 0, followed by its divisions; the order is that of the
    // answer.
    QCOMPARE(city.Cantons.size(), 7);
    QCOMPARE(city.Cantons.first().Name, QStringLiteral("杭州市"));
    QCOMPARE(city.Cantons.first().Level, 0);
    QCOMPARE(city.Cantons.last().Code, QStringLiteral("330122"));

    const TCantonAnswer county =
        ParseCantonInfo(proxy->GetCantonInfo(QStringLiteral("330106001"), QStringLiteral("demo1234")));
    // A county filer gets a shorter list, in which the filer's own division comes after the first
    // entry.
    QCOMPARE(county.Cantons.size(), 2);
    QCOMPARE(county.Cantons.at(1).Name, QStringLiteral("西湖区"));
    // The store holds hashes, never the passwords.
    QVERIFY(server
                .Scalar(QStringLiteral("select count(*) from filer where hash like '%demo1234%' or "
                                       "cast(hash as text) = 'demo1234'"))
                .toInt() == 0);
    // The stored value is 32 long although the password has 8 characters, as fits a digest and not
    // the password itself.
    QCOMPARE(server.Scalar(QStringLiteral("select length(hash) from filer where code = 'demo'")).toInt(), 32);
    // The calls above sent the password as a parameter, so the log is searched for it too.
    QCOMPARE(
        server.Scalar(QStringLiteral("select count(*) from call_log where params like '%demo1234%'")).toInt(),
        0);
}

// The outcome comes back as a text for the clerk. Refusals are such texts as well and raise no
// exception, so a caller has to compare the text to know whether the password changed.
void TestExchangeService::passwordChange() {
    TReviewServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    auto proxy = Proxy(server);
    QCOMPARE(proxy->ModifyPassword(QStringLiteral("demo"), QStringLiteral("bad"), QStringLiteral("n")),
             QStringLiteral("人员代码或原密码不正确，密码未修改！"));
    QCOMPARE(proxy->ModifyPassword(QStringLiteral("demo"), QStringLiteral("demo1234"), QString()),
             QStringLiteral("新密码不能为空，密码未修改！"));
    // The new password mixes Chinese characters, a blank, a quote and a < sign. It has to survive
    // the XML escaping and the database unchanged, or the login below would fail.
    QCOMPARE(proxy->ModifyPassword(QStringLiteral("demo"), QStringLiteral("demo1234"),
                                   QStringLiteral("新的 pass'<")),
             QStringLiteral("密码修改成功！"));
    // The old password stops working at once, and the new one is accepted by the same proxy.
    QCOMPARE(ParseCantonInfo(proxy->GetCantonInfo(QStringLiteral("demo"), QStringLiteral("demo1234"))).Value,
             -1);
    QCOMPARE(
        ParseCantonInfo(proxy->GetCantonInfo(QStringLiteral("demo"), QStringLiteral("新的 pass'<"))).Value,
        1);
}

// Follows one package through its life: the automatic review, a review entered by hand with a
// reply file, fetching that reply in parts, and a review withdrawn from online display.
void TestExchangeService::reviewAndReplyReachTheClient() {
    TReviewServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    auto proxy = Proxy(server);
    const QString path = WriteFile(FDir, QStringLiteral("review.zip"), RandomBytes(64));
    const qint32 id = TPackageUploader(*proxy).Upload(Request(path));
    // The automatic review fails a package without the package mark.
    TReceiveRecord record = ParseReceiveRecs(proxy->QueryReceiveRecs(id));
    QCOMPARE(record.CensorVerdict(), 0);
    // The random bytes are no real package, so the first item of section 3 has not passed and the
    // verdict is 0.
    QCOMPARE(ParseCheckReport(*record.CensorResult).Section(QStringLiteral("3"))->Items.first().Passed(),
             false);
    // An identifier that does not exist gives an answer without a record and no fault.
    QCOMPARE(ParseReceiveRecs(proxy->QueryReceiveRecs(id + 1000)).Found, false);
    // Before there is a reply the name is empty, which is how a caller learns that there is
    // nothing to fetch yet.
    QVERIFY(proxy->ReportGetReplyFileName(id).isEmpty());

    const QString result =
        WriteFile(FDir, QStringLiteral("result.xml"),
                  "<r><s id=\"1\" desc=\"基本要素\"><i id=\"JB1\" desc=\"规划\" state=\"0\"/>"
                  "<i id=\"JB3\" desc=\"权属\" state=\"1\"/></s></r>");
    // A little over 2 MiB, so that fetching it takes two full parts and a last one of 300 bytes.
    const QByteArray reply = RandomBytes(2 * MiB + 300);
    const QString replyFile = WriteFile(FDir, QStringLiteral("批复.pdf"), reply);
    // The review is entered with the server's own command while the service keeps running, so the
    // next query has to see the change without a new binding.
    QVERIFY2(server.Run(QStringLiteral("review"),
                        {QStringLiteral("--id"), QString::number(id), QStringLiteral("--receive-flag"),
                         QStringLiteral("1"), QStringLiteral("--censor-flag"), QStringLiteral("0"),
                         QStringLiteral("--censor-result-file"), result, QStringLiteral("--reply-file"),
                         replyFile}),
             qPrintable(server.Error()));
    // Asks again, since the earlier record is a copy of the answer from before the review.
    record = ParseReceiveRecs(proxy->QueryReceiveRecs(id));
    QVERIFY(record.Received());
    QCOMPARE(record.CensorVerdict(), 0);
    QVERIFY(record.CensorResult->contains(QStringLiteral("JB1")));
    const QList<TCensorItem> items = ParseCensorResult(proxy->GetCensorResult(id));
    // The result file has two items, JB1 with state 0 and JB3 with state 1, so the first is the
    // failed one.
    QCOMPARE(items.size(), 2);
    QVERIFY(items.at(0).Failed);
    QCOMPARE(items.at(0).Desc, QStringLiteral("规划"));

    const QString name = proxy->ReportGetReplyFileName(id);
    // The name holds the record's number as a folder, with backslashes on any system. The client
    // passes it back unchanged to ask for the size and the contents.
    QCOMPARE(name, QStringLiteral("Reply\\%1\\批复.pdf").arg(id));
    const qint64 size = proxy->ReportGetReplyFileSize(name);
    QCOMPARE(size, reply.size());
    QByteArray fetched;
    // The bytes fetched so far are also the next offset: 0, 1 MiB, 2 MiB. The loop ends when the
    // announced size is reached.
    while (fetched.size() < size) {
        const QByteArray part = QByteArray::fromBase64(
            proxy->ReportGetReplyFileContent(name, fetched.size(), qint32(MiB)).toLatin1());
        // An empty part would leave the offset where it is and the loop would never end, so it
        // fails the test.
        QVERIFY(!part.isEmpty());
        fetched += part;
    }
    QCOMPARE(fetched, reply);
    // Only the reply files the service knows are read.
    EXPECT_EXCHANGE_ERROR(proxy->ReportGetReplyFileSize(QStringLiteral("../review.db")),
                          EExchangeError::Fault, QStringLiteral("没有批复文件"));
    // 64 MiB still fits into a qint32, so it reaches the service, which limits how much one call
    // may ask for.
    EXPECT_EXCHANGE_ERROR(proxy->ReportGetReplyFileContent(name, 0, 64 * qint32(MiB)), EExchangeError::Fault,
                          QStringLiteral("长度"));
    // With no online review the record says so and there is nothing to report.
    QVERIFY(server.Run(QStringLiteral("review"), {QStringLiteral("--id"), QString::number(id),
                                                  QStringLiteral("--censor-flag"), QStringLiteral("-1")}));
    // -1 means that there is no online review, which a client has to tell apart from 0, a review
    // that was not passed.
    QCOMPARE(ParseReceiveRecs(proxy->QueryReceiveRecs(id)).CensorVerdict(), -1);
    QVERIFY(proxy->GetCensorResult(id).isEmpty());
}

// Uses one self-signed certificate twice: first unknown to the client, when binding has to fail,
// and then added to the trusted ones, when the same address has to work. Only the trust changes
// between the two.
void TestExchangeService::httpsIsCheckedNeverIgnored() {
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    QVERIFY2(!openssl.isEmpty(), "openssl is needed to make the test certificate");
    const QString key = FDir.filePath(QStringLiteral("key.pem"));
    const QString cert = FDir.filePath(QStringLiteral("cert.pem"));
    QProcess make;
    make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                         QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                         QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Making an RSA key can take a while on a slow machine, so up to 60 seconds are allowed.
    QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);

    TReviewServer server;
    QVERIFY2(server.Start({QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key}),
             qPrintable(server.Error()));
    QVERIFY(server.BaseUrl().startsWith(QStringLiteral("https://")));
    // A certificate nobody vouches for: refused, and the clerk is told why.
    EXPECT_EXCHANGE_ERROR(GetDataExchangeSRVSoap(true, server.WsdlUrl(), Settings(server)),
                          EExchangeError::Tls, QStringLiteral("安全证书不能通过验证"));
    // Once the machine trusts it, the same address works.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    // Starts from a copy of the current settings, so the system's own authorities remain and the
    // test certificate is added to them.
    QSslConfiguration trusting = saved;
    trusting.addCaCertificates(cert, QSsl::Pem);
    // The default configuration applies to the whole process and has to be in place before the
    // next proxy is made, whose binding already connects.
    QSslConfiguration::setDefaultConfiguration(trusting);
    auto proxy = GetDataExchangeSRVSoap(true, server.WsdlUrl(), Settings(server));
    // The description has to name an https address as well, or the calls after binding would leave
    // the encrypted connection.
    QVERIFY(proxy->Endpoint().startsWith(QStringLiteral("https://127.0.0.1:")));
    proxy->Ping();
    // Puts the process-wide setting back, so that code run later does not trust the test
    // certificate.
    QSslConfiguration::setDefaultConfiguration(saved);
}

// The network classes need an application object with an event loop but no display, which this
// main provides.
QTEST_GUILESS_MAIN(TestExchangeService)
#include "tst_exchange_service.moc"
