/*
 * Turns HTTP requests into calls of the review service and its results or faults into SOAP
 * answers. A GET on the service path returns the WSDL, a POST there goes through HandleSoap, and
 * "/upload-raw" stores its body without any SOAP. HandleSoap first applies the faults that need no
 * strict reading, then checks the headers and the envelope, applies the remaining faults, and lets
 * the service answer. The fault plan is shared state that requests change: its drop count runs
 * down as chunks are dropped. Handled SOAP calls are logged in the store, stalled and dropped ones
 * included.
 */
#include "utReviewHttpServer.h"

#include "utReviewService.h"
#include "utReviewStore.h"

#include "exchange/client/utExchangeOperations.h"
#include "exchange/client/utSoapCodec.h"
#include "exchange/client/utWsdl.h"
#include "exchange/client/utXmlTree.h"
#include "platform/qxError.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {
using TStatus = QHttpServerResponder::StatusCode;

const char* const kXmlType = "text/xml; charset=utf-8";

// The operation element's name, read without checking the rest: for the log and the
// faults the plan asks for, before the request is read strictly.
QString OperationNameOf(const QByteArray& body) {
    // A body that is not XML, or has no operation, gives an empty name and not an error. The
    // strict reader reports such a body later, in a SOAP fault.
    const std::unique_ptr<TXmlElement> root = ParseXml(body);
    if (!root)
        return QString();
    const TXmlElement* b = root->FirstChild(QStringLiteral("Body"));
    return b && !b->Children.empty() ? b->Children.front()->Name : QString();
}

// SOAP 1.1 sends the SOAPAction header in double quotes, while the expected action is built
// without them. One surrounding pair is removed; the length test keeps a single quote character
// from counting as both ends.
QString Unquoted(const QByteArray& value) {
    QString s = QString::fromUtf8(value).trimmed();
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        s = s.mid(1, s.size() - 2);
    return s;
}
} // namespace

// The store and the service are held by reference and must outlive the server. The namespace is
// worked out once, so the description, the request check and the answers agree on it.
TReviewHttpServer::TReviewHttpServer(TReviewStore& store, TReviewService& service,
                                     const QString& namespaceDomain, QObject* parent)
    : QAbstractHttpServer(parent), FStore(store), FService(service),
      FNamespace(ExchangeNamespace(namespaceDomain)) {}

// Returning false hands the request to missingHandler, which answers 404. The service path is
// matched without regard to case, "/upload-raw" exactly.
bool TReviewHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QString path = request.url().path();
    if (path.compare(kServicePath, Qt::CaseInsensitive) == 0) {
        if (request.method() == QHttpServerRequest::Method::Get) {
            const QString query = request.url().query();
            if (query.compare(QLatin1String("wsdl"), Qt::CaseInsensitive) != 0)
                return false;
            // The description must name an address the client can call back. The scheme comes from
            // the kind of socket and the host and port from the request's own Host header, so it
            // fits whatever name the client used to get here.
            const bool tls = qobject_cast<QSslSocket*>(socket) != nullptr;
            const QString host = QString::fromUtf8(request.value("Host"));
            const QString address =
                (tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host + kServicePath;
            makeResponder(request, socket).write(BuildServiceDescription(FNamespace, address), kXmlType);
            return true;
        }
        if (request.method() == QHttpServerRequest::Method::Post) {
            HandleSoap(request, socket);
            return true;
        }
        return false;
    }
    if (path == QLatin1String("/upload-raw") && request.method() == QHttpServerRequest::Method::Post) {
        HandleRawUpload(request, socket);
        return true;
    }
    return false;
}

void TReviewHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QByteArrayLiteral("Not found"), "text/plain", TStatus::NotFound);
}

// Except for stalled and dropped requests, each path through here writes exactly one answer.
// Errors thrown while reading or answering become SOAP faults below and do not leave this method.
void TReviewHttpServer::HandleSoap(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QByteArray body = request.body();
    const QString action = Unquoted(request.value("SOAPAction"));
    const QString contentType = QString::fromUtf8(request.value("Content-Type"));
    // The plain look at the body costs a second parse: only when a fault is planned.
    const bool planned = !FFaults.StallOperations.isEmpty() || !FFaults.GarbageOperations.isEmpty();
    const QString opName = planned ? OperationNameOf(body) : QString();

    // With no such fault planned the name is empty and both sets are empty too, so neither test
    // matches.
    if (FFaults.StallOperations.contains(opName)) {
        FStore.LogCall(opName, action, contentType, QString(), QStringLiteral("stalled"));
        return; // no answer; the socket stays open until the client gives up
    }
    if (FFaults.GarbageOperations.contains(opName)) {
        FStore.LogCall(opName, action, contentType, QString(), QStringLiteral("garbage"));
        makeResponder(request, socket).write(QByteArrayLiteral("<<<this is not xml & never was"), kXmlType);
        return;
    }

    TSoapRequest soap;
    QString outcome = QStringLiteral("ok");
    QByteArray answer;
    TStatus status = TStatus::Ok;
    try {
        // Checked before the body is parsed, so a wrong content type is reported as such and not
        // as a malformed envelope.
        if (!contentType.startsWith(QLatin1String("text/xml"), Qt::CaseInsensitive))
            throw EReviewFault(true,
                               QStringLiteral("Content-Type must be text/xml, not \"%1\"").arg(contentType));
        soap = ReadSoapRequest(body, FNamespace);
        // The header has to name the same operation as the body; the body decides which one is
        // meant.
        const QString expected = SoapActionOf(FNamespace, soap.Op->Name);
        if (action != expected)
            throw EReviewFault(true, QStringLiteral("SOAPAction \"%1\" does not match the operation (\"%2\")")
                                         .arg(action, expected));
        // Value 2 of this operation is the chunk's offset. A positive count goes down to 0 and the
        // chunk then gets through: with a count of 2, the third attempt succeeds. A negative count
        // is not lowered and drops without end.
        if (soap.Op->Name == QLatin1String("ReportUploadChunk") && FFaults.DropCount != 0 &&
            soap.Values.at(2).Number == FFaults.DropOffset) {
            if (FFaults.DropCount > 0)
                --FFaults.DropCount;
            FStore.LogCall(soap.Op->Name, action, contentType, soap.ParamNames.join(QLatin1Char(',')),
                           QStringLiteral("dropped"));
            // The connection is cut before the service sees the chunk, so nothing of it is stored
            // and the client's next attempt arrives as new data.
            socket->abort();
            return;
        }
        // Shortens the requested length so that the read ends at the cut. With a cut at 1000, a
        // request for 512 bytes from 800 becomes 200, and one from 1000 or beyond becomes 0, which
        // the service answers with empty content.
        if (soap.Op->Name == QLatin1String("ReportGetReplyFileContent") && FFaults.ReplyCutAt >= 0) {
            TSoapValue& length = soap.Values[2];
            length.Number =
                std::clamp<qint64>(FFaults.ReplyCutAt - soap.Values.at(1).Number, 0, length.Number);
        }
        answer = BuildSoapResponse(FNamespace, *soap.Op, FService.Answer(soap));
    } catch (const EReviewFault& fault) {
        outcome = QStringLiteral("fault: ") + fault.Text();
        answer = BuildSoapFault(fault.ClientFault() ? QStringLiteral("soap:Client")
                                                    : QStringLiteral("soap:Server"),
                                fault.Text());
        // SOAP 1.1 over HTTP sends faults with status 500, for the client's mistakes as well; the
        // fault code tells the two apart.
        status = TStatus::InternalServerError;
    } catch (const EQxError& error) {
        outcome = QStringLiteral("fault: ") + error.Message();
        answer = BuildSoapFault(QStringLiteral("soap:Client"), error.Message());
        status = TStatus::InternalServerError;
    }
    // Parameter names only: values (passwords among them) never reach the log.
    FStore.LogCall(soap.Op ? soap.Op->Name : (planned ? opName : OperationNameOf(body)), action, contentType,
                   soap.ParamNames.join(QLatin1Char(',')), outcome);
    makeResponder(request, socket).write(answer, kXmlType, status);
}

void TReviewHttpServer::HandleRawUpload(const QHttpServerRequest& request, QTcpSocket* socket) {
    // The number starts again at 1 with each server object, and Truncate replaces a file left from
    // an earlier run.
    QFile file(FStore.FilesDir() + QStringLiteral("raw-%1.bin").arg(++FRawUploads));
    const QByteArray body = request.body();
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(body) == body.size();
    file.close();
    // On success the answer is the number of bytes stored, which the sender can compare with what
    // it sent.
    makeResponder(request, socket)
        .write(ok ? QByteArray::number(body.size()) : file.errorString().toUtf8(), "text/plain",
               ok ? TStatus::Ok : TStatus::InternalServerError);
}
