#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkReply;

// HTTP for the exchange service over QNetworkAccessManager. A call waits in a local
// event loop, so the windows stay painted while it runs; it fails with an
// EExchangeError when the network fails, when nothing moves for the time-out, when a
// certificate cannot be trusted (never ignored) or when Abort() is called.
class TSoapTransport : public QObject {
    Q_OBJECT
public:
    explicit TSoapTransport(int timeOutSeconds, QObject* parent = nullptr);
    ~TSoapTransport() override;

    // Posts a SOAP request; returns the body and sets *httpStatus (any status with a
    // body is returned; the codec tells faults from other errors).
    QByteArray Post(const QUrl& url, const QString& soapAction, const QByteArray& body, int* httpStatus);
    // Fetches a document (the service description); statuses other than 200 fail.
    QByteArray Get(const QUrl& url);

    // Ends the call in progress, and every later one, with a Cancelled error.
    void Abort();
    bool Aborted() const { return FAborted; }
    void SetTimeOutSeconds(int seconds) { FTimeOutMs = seconds * 1000; }

    // Bytes of the request body sent so far in the call in progress.
    std::function<void(qint64 sent, qint64 total)> OnUploadProgress;

private:
    QByteArray Wait(QNetworkReply* reply, const QUrl& url, int* httpStatus);

    QNetworkAccessManager FManager;
    QPointer<QNetworkReply> FReply;
    int FTimeOutMs;
    bool FAborted = false;
};
