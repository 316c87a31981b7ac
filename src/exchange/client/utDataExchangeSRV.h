#pragma once

#include "utServiceSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The interface of the data exchange service, its operations in the service's
// order. Every call fails with an EExchangeError.
class DataExchangeSRVSoap {
public:
    virtual ~DataExchangeSRVSoap() = default;

    virtual void UploadChunk(const QString& UserCode, const QString& FileName, const QByteArray& buffer,
                             qint64 Offset, qint32 BytesRead, qint64 TotalFileSize) = 0;
    virtual QString QueryReceiveRecs(qint32 iReceiveID) = 0;
    // sBase64 is the Base64 text of the chunk as ASCII bytes.
    virtual qint32 ReportUploadChunk(const QString& UserCode, const QByteArray& sBase64, qint64 offset,
                                     const QString& FileName, qint64 FileSize, const QString& UnitInfos,
                                     qint64 CheckFlag, const QString& CheckResult) = 0;
    virtual QString ReportGetReplyFileName(qint32 receiveID) = 0;
    virtual qint64 ReportGetReplyFileSize(const QString& sFileName) = 0;
    virtual QString ReportGetReplyFileContent(const QString& sFileName, qint64 Offset, qint32 BufferSize) = 0;
    virtual QByteArray DownloadChunk(const QString& UserCode, const QString& FileName, qint64 Offset,
                                     qint32 BufferSize) = 0;
    virtual QString DownloadBase64(const QString& UserCode, const QString& FileName, qint64 Offset,
                                   qint32 BufferSize) = 0;
    virtual qint64 GetFileSize(const QString& UserCode, const QString& FileName) = 0;
    virtual QStringList GetFilesList(const QString& UserCode) = 0;
    virtual void SetMetaData(const QByteArray& buffer, qint64 Offset, qint32 BytesRead) = 0;
    virtual QByteArray GetMetaData(qint64 Offset, qint32 BufferSize) = 0;
    virtual QByteArray GetFileLogs(const QString& UserCode, qint64 Offset, qint32 BufferSize) = 0;
    virtual QString CheckFileHash(const QString& UserCode, const QString& FileName) = 0;
    virtual void Ping() = 0;
    virtual QString GetCantonInfo(const QString& HumanCode, const QString& HumanPassword) = 0;
    virtual QString ModifyPassword(const QString& HumanCode, const QString& OldHumanPassword,
                                   const QString& NewHumanPassword) = 0;
    virtual QString GetCensorResult(qint32 ReceiveID) = 0;

    // Not operations of the service: control of the calls of this proxy.
    // Ends the call in progress and all later ones with a Cancelled error.
    virtual void Abort() = 0;
    // Bytes of the current request sent so far (for the progress of large calls).
    virtual void SetUploadProgress(std::function<void(qint64 sent, qint64 total)> progress) = 0;
    // The address the proxy posts to.
    virtual QString Endpoint() const = 0;
};

// Makes a proxy. With useWSDL the address is that of the service description
// (empty: the default host + the service path + "?wsdl"); the description is read
// now and the proxy posts to the address its service "DataExchangeSRV", port
// "DataExchangeSRVSoap" names. Without it the proxy posts to the address (empty: the
// default host + the service path). Fails with EExchangeError.
std::unique_ptr<DataExchangeSRVSoap> GetDataExchangeSRVSoap(bool useWSDL, const QString& addr,
                                                            const TServiceSettings& settings);
