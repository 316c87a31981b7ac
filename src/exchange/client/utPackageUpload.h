#pragma once

#include <QList>
#include <QString>
#include <functional>

class DataExchangeSRVSoap;
class EExchangeError;

// One upload of a data package.
struct TUploadRequest {
    QString PackagePath; // the package on disk
    QString UploadName;  // the name the service files it under
    QString UserCode;
    QString UnitInfos;
    qint64 CheckFlag = 0; // the plug-in's verdict
    QString CheckResult;  // the plug-in's report
};

struct TUploadProgress {
    qint64 Sent =
        0; // bytes of the package the service has accepted, plus the part of the current chunk on its way
    qint64 Total = 0; // size of the package
    int Call = 0;     // calls completed
    int Calls = 0;    // calls the upload takes
};

// Sends a package in chunks of 1 MiB as Base64 text, each call carrying the whole
// filing particulars, and a final call with the rest (empty when the size is a
// multiple of the chunk). A chunk whose call fails on the way (network, time-out; not
// a refusal of the service) is sent again at the same offset, up to three times with
// a growing pause. Only one chunk is held in memory at a time.
class TPackageUploader {
public:
    static constexpr qint64 kChunkSize = 1048576;

    explicit TPackageUploader(DataExchangeSRVSoap& proxy);

    // Pauses before the repeats of a failed chunk; their number is the number of repeats.
    void SetRetryPauses(const QList<int>& milliseconds) { FPauses = milliseconds; }
    std::function<void(const TUploadProgress&)> OnProgress;
    // Told before a chunk is sent again: the repeat (1-based) and why.
    std::function<void(int repeat, const EExchangeError&)> OnRetry;

    // The receive identifier of the final call. EExchangeError on failure, Cancelled
    // after Cancel(); a package that is missing or cannot be read is refused.
    qint32 Upload(const TUploadRequest& request);
    // Stops the upload: the call in progress is dropped and no further one made. The
    // final call, once on its way, is let finish: it is the one that makes the service
    // take the package, and the clerk must not be told "cancelled" of a filing the
    // service has taken.
    void Cancel();

    // After Upload, however it ended: calls the service accepted, and their bytes.
    int CallsDone() const { return FCallsDone; }
    qint64 BytesAccepted() const { return FBytesAccepted; }
    // The number of calls a package of the size takes.
    static int CallCount(qint64 size) { return int(size / kChunkSize) + 1; }

private:
    void Pause(int milliseconds);

    DataExchangeSRVSoap& FProxy;
    QList<int> FPauses{1000, 2000, 4000};
    bool FCancelled = false;
    bool FFinalCall = false;
    int FCallsDone = 0;
    qint64 FBytesAccepted = 0;
};

// A value of the upload's unit information: enclosed in single quotes, inner single
// quotes doubled.
QString QuoteUnitInfo(const QString& value);
// The four values quoted and joined by ",".
QString UnitInfosOf(const QString& unitName, const QString& cantonCode, const QString& itemName,
                    const QString& bizAlias);
// The package's name without extension + "-" + number + extension ("A.zip", 17 -> "A-17.zip").
QString UploadNameOf(const QString& fileName, quint32 number);
// The same with a random number from 0 to 999998.
QString RandomUploadName(const QString& fileName);
