/*
 * Wraps a real proxy and forwards each call to it, so a client under test runs its normal exchange
 * while the test looks on. Only ReportUploadChunk does more: it runs the test's hook, forwards the
 * chunk, then stores the arguments together with the result. The wrapper owns the real proxy, and
 * the list of records grows in call order for as long as the wrapper lives.
 */
#pragma once

// A proxy that passes every call on to the real one (talking to the real review
// service) and notes what the upload calls carried, so that tests can see the
// offsets and sizes the client sent.

#include "exchange/client/utDataExchangeSRV.h"

#include <QList>

// An aggregate filled by position in ReportUploadChunk(), so the order of the fields must match
// the initializer there. The user code is not kept.
struct TChunkCall {
    qint64 Offset = 0;
    qint64 Bytes = 0; // decoded length of the chunk
    qint64 FileSize = 0;
    QString FileName;
    QString UnitInfos;
    qint64 CheckFlag = 0;
    QString CheckResult;
    qint32 Result = 0;
};

class TRecordingProxy : public DataExchangeSRVSoap {
public:
    // Takes over the real proxy, which must not be null: the forwarding methods use it without a
    // check.
    explicit TRecordingProxy(std::unique_ptr<DataExchangeSRVSoap> real) : FReal(std::move(real)) {}
    QList<TChunkCall> Chunks;
    // Called before each chunk is passed on (a test may cancel the upload there).
    std::function<void(int index)> BeforeChunk;

    // Forwarded without a record; Chunks holds only what went through ReportUploadChunk().
    void UploadChunk(const QString& a, const QString& b, const QByteArray& c, qint64 d, qint32 e,
                     qint64 f) override {
        FReal->UploadChunk(a, b, c, d, e, f);
    }
    QString QueryReceiveRecs(qint32 id) override { return FReal->QueryReceiveRecs(id); }
    qint32 ReportUploadChunk(const QString& UserCode, const QByteArray& sBase64, qint64 offset,
                             const QString& FileName, qint64 FileSize, const QString& UnitInfos,
                             qint64 CheckFlag, const QString& CheckResult) override {
        if (BeforeChunk)
            BeforeChunk(int(Chunks.size()));
        // The size is taken after decoding, so it can be compared with offsets in the file: the
        // text QUJD has four characters but counts as 3 bytes. With chunks sent in sequence,
        // Offset plus Bytes gives the next Offset.
        TChunkCall call{offset,      QByteArray::fromBase64(sBase64).size(),
                        FileSize,    FileName,
                        UnitInfos,   CheckFlag,
                        CheckResult, 0};
        call.Result = FReal->ReportUploadChunk(UserCode, sBase64, offset, FileName, FileSize, UnitInfos,
                                               CheckFlag, CheckResult);
        // Recorded only once the real call has returned. If it throws, the chunk leaves no entry,
        // and a repeated attempt gets the same index in BeforeChunk.
        Chunks << call;
        return call.Result;
    }
    QString ReportGetReplyFileName(qint32 id) override { return FReal->ReportGetReplyFileName(id); }
    qint64 ReportGetReplyFileSize(const QString& n) override { return FReal->ReportGetReplyFileSize(n); }
    QString ReportGetReplyFileContent(const QString& n, qint64 o, qint32 s) override {
        return FReal->ReportGetReplyFileContent(n, o, s);
    }
    QByteArray DownloadChunk(const QString& a, const QString& b, qint64 c, qint32 d) override {
        return FReal->DownloadChunk(a, b, c, d);
    }
    QString DownloadBase64(const QString& a, const QString& b, qint64 c, qint32 d) override {
        return FReal->DownloadBase64(a, b, c, d);
    }
    qint64 GetFileSize(const QString& a, const QString& b) override { return FReal->GetFileSize(a, b); }
    QStringList GetFilesList(const QString& a) override { return FReal->GetFilesList(a); }
    void SetMetaData(const QByteArray& a, qint64 b, qint32 c) override { FReal->SetMetaData(a, b, c); }
    QByteArray GetMetaData(qint64 a, qint32 b) override { return FReal->GetMetaData(a, b); }
    QByteArray GetFileLogs(const QString& a, qint64 b, qint32 c) override {
        return FReal->GetFileLogs(a, b, c);
    }
    QString CheckFileHash(const QString& a, const QString& b) override { return FReal->CheckFileHash(a, b); }
    void Ping() override { FReal->Ping(); }
    QString GetCantonInfo(const QString& a, const QString& b) override { return FReal->GetCantonInfo(a, b); }
    QString ModifyPassword(const QString& a, const QString& b, const QString& c) override {
        return FReal->ModifyPassword(a, b, c);
    }
    QString GetCensorResult(qint32 id) override { return FReal->GetCensorResult(id); }
    void Abort() override { FReal->Abort(); }
    void SetUploadProgress(std::function<void(qint64, qint64)> p) override {
        FReal->SetUploadProgress(std::move(p));
    }
    QString Endpoint() const override { return FReal->Endpoint(); }

private:
    std::unique_ptr<DataExchangeSRVSoap> FReal;
};
