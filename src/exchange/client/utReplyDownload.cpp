/*
 * Fetches a reply document piece by piece into a temporary file and puts it under its final name
 * only when all announced bytes are there. Download first reduces the service's name to a local
 * one with ReplyLocalName, then asks for the size, then requests pieces, each starting where the
 * last one ended. Every failure leaves by an exception before the commit, and the QSaveFile then
 * drops its temporary file and leaves an older reply as it was.
 */
#include "utReplyDownload.h"

#include "utDataExchangeSRV.h"
#include "utExchangeError.h"

#include <QDir>
#include <QSaveFile>

// Both separators count, whatever the platform: "a/b\c.doc" gives "c.doc". Without a separator
// both searches give -1, so the cut starts at 0 and keeps the whole name; "a/" leaves nothing and
// is refused.
QString ReplyLocalName(const QString& serverName) {
    const qsizetype cut =
        std::max(serverName.lastIndexOf(QLatin1Char('/')), serverName.lastIndexOf(QLatin1Char('\\')));
    const QString name = serverName.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    // ':' names a drive or an alternate stream on Windows; control characters have no
    // business in a file name.
    for (const QChar c : name)
        if (c == QLatin1Char(':') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    return name;
}

QString TReplyDownloader::Download(const QString& serverName, const QString& folder) {
    const QString name = ReplyLocalName(serverName);
    if (name.isEmpty())
        throw EQxError(QStringLiteral("批复文件名“%1”不是有效的文件名。").arg(serverName));
    if (!QDir().mkpath(folder))
        throw EQxError(QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(folder)));
    const QString path = QDir(folder).filePath(name);

    // The service is asked with its own full name; only the local path uses the shortened one.
    const qint64 size = FProxy.ReportGetReplyFileSize(serverName);
    if (size < 0)
        throw EExchangeError::BadAnswerOf(QStringLiteral("ReportGetReplyFileSize"),
                                          QStringLiteral("negative size %1").arg(size));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EQxError(QStringLiteral("无法写入批复文件“%1”：%2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    qint64 received = 0;
    if (OnProgress)
        OnProgress(received, size);
    // The offset moves by the bytes really received, so pieces shorter than asked for are fine. A
    // size of 0 skips the loop and commits an empty file.
    while (received < size) {
        const QString text = FProxy.ReportGetReplyFileContent(serverName, received, kPieceSize);
        auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw EExchangeError::BadAnswerOf(QStringLiteral("ReportGetReplyFileContent"),
                                              QStringLiteral("no Base64 at offset %1").arg(received));
        const QByteArray& bytes = decoded.decoded;
        // An empty piece before the end would leave the offset unchanged and the loop would never
        // finish.
        if (bytes.isEmpty())
            throw EExchangeError(
                EExchangeError::BadAnswer,
                QStringLiteral("服务送来的批复文件不完整（应为 %1 字节，只收到 %2 字节），未保存。")
                    .arg(size)
                    .arg(received),
                QStringLiteral("ReportGetReplyFileContent: no bytes at offset %1 of %2")
                    .arg(received)
                    .arg(size));
        // Checked before writing: with 100 bytes announced and 90 received, a piece of 11 is
        // refused and one of 10 completes the file.
        if (received + bytes.size() > size)
            throw EExchangeError::BadAnswerOf(QStringLiteral("ReportGetReplyFileContent"),
                                              QStringLiteral("%1 bytes at offset %2 run past the size %3")
                                                  .arg(bytes.size())
                                                  .arg(received)
                                                  .arg(size));
        if (file.write(bytes) != bytes.size())
            throw EQxError(QStringLiteral("无法写入批复文件“%1”：%2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
        received += bytes.size();
        if (OnProgress)
            OnProgress(received, size);
    }
    // The rename happens here, and an error in flushing the last bytes also shows up here, so the
    // path is returned only after it succeeds.
    if (!file.commit())
        throw EQxError(QStringLiteral("无法保存批复文件“%1”：%2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    return path;
}
