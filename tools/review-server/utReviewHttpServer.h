#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QSet>
#include <QString>

class TReviewStore;
class TReviewService;

// Faults the service can be told to show, so that tests see how the client copes
// with a poor network or a broken peer.
struct TFaultPlan {
    // Upload chunks at this offset are dropped (the connection closed without an
    // answer) this many times; -1 drops them always.
    qint64 DropOffset = -1;
    int DropCount = 0;
    // Operations answered with text that is not XML.
    QSet<QString> GarbageOperations;
    // Operations never answered (the connection is kept open).
    QSet<QString> StallOperations;
    // Reply documents end here: ReportGetReplyFileContent gives no bytes from this
    // offset on, as a service whose file was cut short would; -1 never.
    qint64 ReplyCutAt = -1;
};

// The HTTP side of the review service: the SOAP endpoint and its description on the
// service path, and a plain upload endpoint ("/upload-raw") that stores the request
// body, for comparing the exchange's throughput with a single plain request.
class TReviewHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    TReviewHttpServer(TReviewStore& store, TReviewService& service, const QString& namespaceDomain,
                      QObject* parent = nullptr);

    void SetFaultPlan(const TFaultPlan& plan) { FFaults = plan; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void HandleSoap(const QHttpServerRequest& request, QTcpSocket* socket);
    void HandleRawUpload(const QHttpServerRequest& request, QTcpSocket* socket);

    TReviewStore& FStore;
    TReviewService& FService;
    QString FNamespace;
    TFaultPlan FFaults;
    int FRawUploads = 0;
};
