/*
 * Sends a data package to the service chunk by chunk, reading ahead on a worker thread and
 * repeating calls that failed on the way. Upload drives the loop and keeps the counters that
 * CallsDone and BytesAccepted report, also after an exception. Cancel only sets a flag and, unless
 * the final call is on its way, aborts the proxy; the loop turns the flag into an error before its
 * next call. The free functions at the end build the quoted unit information and the numbered
 * upload name for a request.
 */
#include "utPackageUpload.h"

#include "utDataExchangeSRV.h"
#include "utExchangeError.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>
#include <future>

TPackageUploader::TPackageUploader(DataExchangeSRVSoap& proxy) : FProxy(proxy) {}

// The flag is set before the abort, so when the aborted call fails, the handler in Upload already
// sees the cancel and does not repeat the chunk. If the final call succeeds despite a cancel,
// Upload returns its identifier as usual.
void TPackageUploader::Cancel() {
    FCancelled = true;
    if (!FFinalCall)
        FProxy.Abort();
}

void TPackageUploader::Pause(int milliseconds) {
    // Waits with the windows painted; a cancel ends the wait at once.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A cancel sets only a flag and does not reach this loop, so the flag is looked at every 20
    // ms.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (FCancelled)
            loop.quit();
    });
    timer.start(milliseconds);
    poll.start(20);
    loop.exec();
}

// FCancelled is not reset here, so a cancel made before Upload starts ends it before the first
// call.
qint32 TPackageUploader::Upload(const TUploadRequest& r) {
    FCallsDone = 0;
    FBytesAccepted = 0;
    FFinalCall = false;
    QFile file(r.PackagePath);
    if (!file.open(QIODevice::ReadOnly))
        throw EExchangeError(EExchangeError::Refused,
                             QStringLiteral("数据包文件“%1”不存在或不能读取，未上传任何数据。")
                                 .arg(QFileInfo(r.PackagePath).fileName()),
                             QStringLiteral("cannot open %1: %2").arg(r.PackagePath, file.errorString()));
    const qint64 size = file.size();
    // A package of 2621440 bytes takes 2621440 / 1048576 + 1 = 3 calls, the last with 524288
    // bytes. One of 2097152 bytes also takes 3, the last with none.
    const int calls = CallCount(size);
    qint32 receiveID = 0;
    TUploadProgress progress{0, size, 0, calls};
    FProxy.SetUploadProgress([&](qint64 sent, qint64 total) {
        if (!OnProgress || total <= 0)
            return;
        // The share of the current chunk on its way, by the share of its request sent.
        const qint64 chunk = std::min(kChunkSize, size - FBytesAccepted);
        // Works on a copy, so that progress keeps only accepted bytes. With one chunk accepted, a
        // full second chunk and half its request sent, Sent is 1048576 + 524288 = 1572864.
        TUploadProgress p = progress;
        p.Sent = FBytesAccepted + chunk * std::min(sent, total) / total;
        OnProgress(p);
    });
    // The progress callback refers to local variables of Upload while the proxy lives on, so it
    // must be removed on every way out, exceptions included.
    struct TDetach {
        DataExchangeSRVSoap& Proxy;
        ~TDetach() { Proxy.SetUploadProgress(nullptr); }
    } detach{FProxy};

    auto encode = [&file, &r](qint64 offset, qint64 length) {
        QByteArray bytes(length, Qt::Uninitialized);
        if (!file.seek(offset) || file.read(bytes.data(), length) != length)
            throw EExchangeError(EExchangeError::Refused,
                                 QStringLiteral("读取数据包文件“%1”时出错，上传中止。")
                                     .arg(QFileInfo(r.PackagePath).fileName()),
                                 QStringLiteral("read %1 bytes at %2 of %3: %4")
                                     .arg(length)
                                     .arg(offset)
                                     .arg(r.PackagePath, file.errorString()));
        return bytes.toBase64();
    };
    // The next chunk is read and encoded on a worker thread while the current one is on
    // its way and the service stores it, so the upload does not wait for both in turn.
    // One chunk ahead at most: memory stays at two chunks whatever the package size.
    // Only the worker touches the file, one chunk after the other.
    std::future<QByteArray> next = std::async(std::launch::async, encode, 0, std::min(kChunkSize, size));
    for (int k = 0; k < calls; ++k) {
        const qint64 offset = qint64(k) * kChunkSize;
        const qint64 length = std::min(kChunkSize, size - offset);
        // Waits for the worker, and rethrows here a read error that it met. Only after this is the
        // next read started, so two workers never use the file together.
        const QByteArray base64 = next.get();
        if (k + 1 < calls)
            next = std::async(std::launch::async, encode, offset + length,
                              std::min(kChunkSize, size - offset - length));
        // With the default pauses a chunk is sent at most four times, after waits of 1000, 2000
        // and 4000 ms; the fourth failure is thrown to the caller.
        for (int attempt = 0;; ++attempt) {
            if (FCancelled)
                throw EExchangeError(EExchangeError::Cancelled, QStringLiteral("操作已取消。"),
                                     QStringLiteral("upload cancelled at offset %1").arg(offset));
            FFinalCall = k == calls - 1;
            try {
                receiveID = FProxy.ReportUploadChunk(r.UserCode, base64, offset, r.UploadName, size,
                                                     r.UnitInfos, r.CheckFlag, r.CheckResult);
                break;
            } catch (const EExchangeError& e) {
                // During the pause no final call is on its way, so a cancel may abort again.
                FFinalCall = false;
                if (FCancelled || !e.IsTransient() || attempt >= FPauses.size())
                    throw;
                if (OnRetry)
                    OnRetry(attempt + 1, e);
                Pause(FPauses.at(attempt));
            }
        }
        ++FCallsDone;
        FBytesAccepted = offset + length;
        progress.Sent = FBytesAccepted;
        progress.Call = FCallsDone;
        if (OnProgress)
            OnProgress(progress);
    }
    return receiveID;
}

// Doubling the inner quotes keeps the end of a value recognisable: A'B becomes 'A''B', and a comma
// inside the quotes does not separate values.
QString QuoteUnitInfo(const QString& value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString UnitInfosOf(const QString& unitName, const QString& cantonCode, const QString& itemName,
                    const QString& bizAlias) {
    return QStringList{QuoteUnitInfo(unitName), QuoteUnitInfo(cantonCode), QuoteUnitInfo(itemName),
                       QuoteUnitInfo(bizAlias)}
        .join(QLatin1Char(','));
}

// Only the last dot counts: "a.tar.gz" with 5 gives "a.tar-5.gz", and a name without a dot simply
// gets "-5" at its end.
QString UploadNameOf(const QString& fileName, quint32 number) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? fileName.left(dot) : fileName;
    const QString ext = dot >= 0 ? fileName.mid(dot) : QString();
    return base + QLatin1Char('-') + QString::number(number) + ext;
}

QString RandomUploadName(const QString& fileName) {
    return UploadNameOf(fileName, QRandomGenerator::global()->bounded(999999u));
}
