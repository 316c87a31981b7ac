/*
 * Turns each operation of the exchange service into a SOAP request posted over HTTP or HTTPS.
 * GetDataExchangeSRVSoap settles the address, either directly or by reading the service
 * description, and hands the transport to the proxy it returns. The proxy's operations wrap their
 * arguments as typed values and pass them to Call, which builds the request, posts it and decodes
 * the answer. Each operation then takes from the decoded value the member that suits its return
 * type. Errors from posting or decoding are logged in Call and passed on unchanged.
 */
#include "utDataExchangeSRV.h"

#include "utExchangeError.h"
#include "utSoapCodec.h"
#include "utSoapTransport.h"
#include "utWsdl.h"

namespace {

// Holds the one transport that all its calls go through, which is why Abort and the progress
// callback act on the proxy as a whole and not on a single operation.
class TDataExchangeSRVSoapProxy final : public DataExchangeSRVSoap {
public:
    // Takes ownership of the transport. The endpoint is stored as given, so it has to be checked
    // before it gets here.
    TDataExchangeSRVSoapProxy(const QUrl& endpoint, const QString& ns,
                              std::unique_ptr<TSoapTransport> transport)
        : FEndpoint(endpoint), FNamespace(ns), FTransport(std::move(transport)) {}

    // The decoded answer is dropped; a failure still reaches the caller as the exception from
    // Call. The values stand in the order of the parameters, and BytesRead is sent as given,
    // without being compared with the size of the buffer.
    void UploadChunk(const QString& UserCode, const QString& FileName, const QByteArray& buffer,
                     qint64 Offset, qint32 BytesRead, qint64 TotalFileSize) override {
        Call(QStringLiteral("UploadChunk"),
             {TSoapValue::Str(UserCode), TSoapValue::Str(FileName), TSoapValue::Binary(buffer),
              TSoapValue::Long(Offset), TSoapValue::Int(BytesRead), TSoapValue::Long(TotalFileSize)});
    }
    QString QueryReceiveRecs(qint32 iReceiveID) override {
        return Call(QStringLiteral("QueryReceiveRecs"), {TSoapValue::Int(iReceiveID)}).AsText();
    }
    // The chunk is Base64 text already, so it goes out as an ASCII string; passing it as Binary,
    // as UploadChunk does with its raw bytes, would declare it as a different kind of value. The
    // answer is narrowed from the decoded number to 32 bits.
    qint32 ReportUploadChunk(const QString& UserCode, const QByteArray& sBase64, qint64 offset,
                             const QString& FileName, qint64 FileSize, const QString& UnitInfos,
                             qint64 CheckFlag, const QString& CheckResult) override {
        return qint32(
            Call(QStringLiteral("ReportUploadChunk"),
                 {TSoapValue::Str(UserCode), TSoapValue::AsciiStr(sBase64), TSoapValue::Long(offset),
                  TSoapValue::Str(FileName), TSoapValue::Long(FileSize), TSoapValue::Str(UnitInfos),
                  TSoapValue::Long(CheckFlag), TSoapValue::Str(CheckResult)})
                .Number);
    }
    QString ReportGetReplyFileName(qint32 receiveID) override {
        return Call(QStringLiteral("ReportGetReplyFileName"), {TSoapValue::Int(receiveID)}).AsText();
    }
    qint64 ReportGetReplyFileSize(const QString& sFileName) override {
        return Call(QStringLiteral("ReportGetReplyFileSize"), {TSoapValue::Str(sFileName)}).Number;
    }
    // Returns the content as the text of the answer and leaves any decoding to the caller.
    QString ReportGetReplyFileContent(const QString& sFileName, qint64 Offset, qint32 BufferSize) override {
        return Call(QStringLiteral("ReportGetReplyFileContent"),
                    {TSoapValue::Str(sFileName), TSoapValue::Long(Offset), TSoapValue::Int(BufferSize)})
            .AsText();
    }
    // Gives the bytes of the decoded answer, whereas DownloadBase64 below takes the same arguments
    // and gives its answer as text.
    QByteArray DownloadChunk(const QString& UserCode, const QString& FileName, qint64 Offset,
                             qint32 BufferSize) override {
        return Call(QStringLiteral("DownloadChunk"), {TSoapValue::Str(UserCode), TSoapValue::Str(FileName),
                                                      TSoapValue::Long(Offset), TSoapValue::Int(BufferSize)})
            .Bytes;
    }
    QString DownloadBase64(const QString& UserCode, const QString& FileName, qint64 Offset,
                           qint32 BufferSize) override {
        return Call(QStringLiteral("DownloadBase64"), {TSoapValue::Str(UserCode), TSoapValue::Str(FileName),
                                                       TSoapValue::Long(Offset), TSoapValue::Int(BufferSize)})
            .AsText();
    }
    qint64 GetFileSize(const QString& UserCode, const QString& FileName) override {
        return Call(QStringLiteral("GetFileSize"), {TSoapValue::Str(UserCode), TSoapValue::Str(FileName)})
            .Number;
    }
    QStringList GetFilesList(const QString& UserCode) override {
        return Call(QStringLiteral("GetFilesList"), {TSoapValue::Str(UserCode)}).List;
    }
    // Unlike the file operations, the two metadata calls send no user code or file name, only a
    // position and a length.
    void SetMetaData(const QByteArray& buffer, qint64 Offset, qint32 BytesRead) override {
        Call(QStringLiteral("SetMetaData"),
             {TSoapValue::Binary(buffer), TSoapValue::Long(Offset), TSoapValue::Int(BytesRead)});
    }
    QByteArray GetMetaData(qint64 Offset, qint32 BufferSize) override {
        return Call(QStringLiteral("GetMetaData"), {TSoapValue::Long(Offset), TSoapValue::Int(BufferSize)})
            .Bytes;
    }
    QByteArray GetFileLogs(const QString& UserCode, qint64 Offset, qint32 BufferSize) override {
        return Call(QStringLiteral("GetFileLogs"),
                    {TSoapValue::Str(UserCode), TSoapValue::Long(Offset), TSoapValue::Int(BufferSize)})
            .Bytes;
    }
    QString CheckFileHash(const QString& UserCode, const QString& FileName) override {
        return Call(QStringLiteral("CheckFileHash"), {TSoapValue::Str(UserCode), TSoapValue::Str(FileName)})
            .AsText();
    }
    // Has no arguments and no result: returning without an exception is the whole answer.
    void Ping() override { Call(QStringLiteral("Ping"), {}); }
    QString GetCantonInfo(const QString& HumanCode, const QString& HumanPassword) override {
        return Call(QStringLiteral("GetCantonInfo"),
                    {TSoapValue::Str(HumanCode), TSoapValue::Str(HumanPassword)})
            .AsText();
    }
    QString ModifyPassword(const QString& HumanCode, const QString& OldHumanPassword,
                           const QString& NewHumanPassword) override {
        return Call(QStringLiteral("ModifyPassword"),
                    {TSoapValue::Str(HumanCode), TSoapValue::Str(OldHumanPassword),
                     TSoapValue::Str(NewHumanPassword)})
            .AsText();
    }
    QString GetCensorResult(qint32 ReceiveID) override {
        return Call(QStringLiteral("GetCensorResult"), {TSoapValue::Int(ReceiveID)}).AsText();
    }

    // Goes straight to the transport and not through Call, so it sends no request of its own.
    void Abort() override { FTransport->Abort(); }
    // There is one callback slot: a new callback replaces the former one and stays in place for
    // later calls until it is replaced.
    void SetUploadProgress(std::function<void(qint64, qint64)> progress) override {
        FTransport->OnUploadProgress = std::move(progress);
    }
    QString Endpoint() const override { return FEndpoint.toString(); }

private:
    // The one path for all operations. The name selects the operation's description, which serves
    // both to build the request and to read the answer, so a new operation must be known to
    // FindExchangeOperation under exactly the name passed here. The values are given without
    // names, so their order matters.
    TSoapValue Call(const QString& operation, const QList<TSoapValue>& values) {
        const TExchangeOperation* op = FindExchangeOperation(operation);
        Q_ASSERT(op);
        const QByteArray request = BuildSoapRequest(FNamespace, *op, values);
        // Filled in by Post and passed on with the body, so that the reader of the answer can take
        // the HTTP status into account.
        int status = 0;
        // Covers both posting and reading, so a transport failure and an unreadable answer are
        // logged in the same place. The bare throw keeps the original exception object with its
        // kind and texts.
        try {
            const QByteArray answer =
                FTransport->Post(FEndpoint, SoapActionOf(FNamespace, operation), request, &status);
            return ReadSoapResponse(answer, status, *op);
        } catch (const EExchangeError& e) {
            LogExchangeError(e);
            throw;
        }
    }

    QUrl FEndpoint;
    // Used twice per call, in the request body and in the SOAP action, so the two agree.
    QString FNamespace;
    std::unique_ptr<TSoapTransport> FTransport;
};

// Accepts what a person would type: surrounding spaces are removed and a bare host name gets the
// http scheme. What comes out must have a host and the scheme http or https; a local file path,
// for example, becomes a file address and is refused. The error carries the trimmed text for the
// clerk and the text as given for the detail.
QUrl CheckedUrl(const QString& text) {
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw EExchangeError(
            EExchangeError::Refused,
            QStringLiteral("数据交换服务地址“%1”不正确，请在设置中检查服务地址。").arg(text.trimmed()),
            QStringLiteral("not an http(s) address: %1").arg(text));
    return url;
}

} // namespace

// Without useWSDL nothing is sent here, so an unreachable server shows only at the first call.
// With it, the description is fetched before the function returns, and a failure there means no
// proxy is made.
std::unique_ptr<DataExchangeSRVSoap> GetDataExchangeSRVSoap(bool useWSDL, const QString& addr,
                                                            const TServiceSettings& settings) {
    QString address = addr.trimmed();
    // An address of blanks counts as empty too, because it was trimmed first. The "?wsdl" suffix
    // is added to the default address only; a given address is used as it stands.
    if (address.isEmpty())
        address = settings.DefaultHost + kServicePath + (useWSDL ? QStringLiteral("?wsdl") : QString());
    const QUrl url = CheckedUrl(address);
    // Created before the description is read, so that this fetch and the later calls share one
    // transport and one time limit.
    auto transport = std::make_unique<TSoapTransport>(settings.TimeOutSeconds);
    QUrl endpoint = url;
    if (useWSDL) {
        QByteArray wsdl;
        try {
            wsdl = transport->Get(url);
        } catch (const EExchangeError& e) {
            LogExchangeError(e);
            throw;
        }
        QString why;
        // An empty result is the sign of failure, and why then holds the reason for the error's
        // detail.
        endpoint = ReadServiceAddress(wsdl, url, &why);
        if (endpoint.isEmpty()) {
            EExchangeError e = EExchangeError::BadAnswerOf(QStringLiteral("WSDL"), why);
            LogExchangeError(e);
            throw e;
        }
        // The address named in the description comes from outside, so it passes the same test as a
        // typed one before anything is posted to it.
        endpoint = CheckedUrl(endpoint.toString());
    }
    // The transport moves into the proxy and must not be used here afterwards.
    return std::make_unique<TDataExchangeSRVSoapProxy>(endpoint, settings.Namespace(), std::move(transport));
}
