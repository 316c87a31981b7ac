/*
 * Runs HTTP calls that look synchronous to the caller while the event loop keeps turning. Post and
 * Get start a request and hand the reply to Wait, which blocks in a local loop until the reply
 * finishes, then either throws or returns the status and body. An abort, a time-out and a normal
 * end all leave the loop through the reply's finished signal, so flags set beforehand tell them
 * apart afterwards.
 */
#include "utSoapTransport.h"

#include "utExchangeError.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

TSoapTransport::TSoapTransport(int timeOutSeconds, QObject* parent)
    : QObject(parent), FTimeOutMs(timeOutSeconds * 1000) {}

TSoapTransport::~TSoapTransport() {
    if (FReply)
        FReply->abort();
}

void TSoapTransport::Abort() {
    // Set before the reply is aborted, because Wait reads the flag once its loop has ended. It is
    // not reset, so a later Post or Get fails at the start of Wait.
    FAborted = true;
    if (FReply)
        FReply->abort();
}

QByteArray TSoapTransport::Post(const QUrl& url, const QString& soapAction, const QByteArray& body,
                                int* httpStatus) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // SOAP 1.1 wants the action as a quoted string, so the quotes are part of the header value.
    request.setRawHeader("SOAPAction", '"' + soapAction.toUtf8() + '"');
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("ReportData"));
    return Wait(FManager.post(request, body), url, httpStatus);
}

QByteArray TSoapTransport::Get(const QUrl& url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("ReportData"));
    int status = 0;
    QByteArray body = Wait(FManager.get(request), url, &status);
    if (status != 200)
        throw EExchangeError(
            EExchangeError::HttpStatus,
            QStringLiteral("无法取得数据交换服务的说明（HTTP %1），请检查服务地址设置。").arg(status),
            QStringLiteral("GET %1: HTTP status %2").arg(url.toDisplayString()).arg(status));
    return body;
}

// *httpStatus is written only when an answer came; on a throw the caller's variable keeps its old
// value.
QByteArray TSoapTransport::Wait(QNetworkReply* reply, const QUrl& url, int* httpStatus) {
    FReply = reply;
    const QString where = url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    if (FAborted) {
        reply->abort();
        reply->deleteLater();
        throw EExchangeError(EExchangeError::Cancelled, QStringLiteral("操作已取消。"),
                             where + QStringLiteral(": cancelled"));
    }
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    bool timedOut = false;
    QStringList sslErrors;
    // The time-out counts from the last sign of life, so a large chunk on a slow
    // line is not cut off while it is still moving.
    connect(&idle, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    // The loop is the context object of these connections, so they end with it and no handler can
    // touch the captured locals after Wait returns.
    connect(reply, &QNetworkReply::uploadProgress, &loop, [&, this](qint64 sent, qint64 total) {
        idle.start(FTimeOutMs);
        if (OnUploadProgress)
            OnUploadProgress(sent, total);
    });
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64, qint64) { idle.start(FTimeOutMs); });
    // Only collects the reasons for the message below. Nothing here tells Qt to ignore the errors,
    // so the handshake fails.
    connect(reply, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
        for (const QSslError& e : errors)
            sslErrors << e.errorString();
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start(FTimeOutMs);
    // A reply that has already finished will not emit the signal again, and the loop would have
    // nothing to end it.
    if (!reply->isFinished())
        loop.exec();
    idle.stop();
    // Deletion waits for an event loop to run again, so the reply can still be read below.
    reply->deleteLater();
    FReply = nullptr;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // The order of these checks matters: an abort, a time-out and a TLS failure also show up as
    // network errors, so the specific causes are tested before the general one.
    if (FAborted)
        throw EExchangeError(EExchangeError::Cancelled, QStringLiteral("操作已取消。"),
                             where + QStringLiteral(": cancelled"));
    if (timedOut)
        throw EExchangeError(
            EExchangeError::TimeOut,
            QStringLiteral("数据交换服务在 %1 秒内没有应答，请检查网络连接后再试。").arg(FTimeOutMs / 1000),
            where + QStringLiteral(": no progress for %1 ms").arg(FTimeOutMs));
    if (!sslErrors.isEmpty() || error == QNetworkReply::SslHandshakeFailedError)
        throw EExchangeError(
            EExchangeError::Tls,
            QStringLiteral("数据交换服务（%1）的安全证书不能通过验证，为保护数据不予连接：%2")
                .arg(url.host(),
                     sslErrors.isEmpty() ? reply->errorString() : sslErrors.join(QStringLiteral("；"))),
            where + QStringLiteral(": TLS: ") +
                (sslErrors.isEmpty() ? reply->errorString() : sslErrors.join(QStringLiteral("; "))));
    // The status decides here, not the error code: Qt also reports an error for answers such as
    // 500, whose body may hold a SOAP fault the caller needs.
    if (!status.isValid()) {
        // No answer at all: the connection failed or was dropped.
        throw EExchangeError(
            EExchangeError::Transport,
            QStringLiteral("无法连接数据交换服务（%1）：%2。请检查网络连接和服务地址设置。")
                .arg(url.host() + (url.port() > 0 ? QStringLiteral(":%1").arg(url.port()) : QString()),
                     reply->errorString()),
            where + QStringLiteral(": network error %1: %2").arg(int(error)).arg(reply->errorString()));
    }
    *httpStatus = status.toInt();
    return reply->readAll();
}
