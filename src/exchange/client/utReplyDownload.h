#pragma once

#include <QString>
#include <functional>

class DataExchangeSRVSoap;

// The name a reply document gets on this machine: the file-name part of the name the
// service gives it (after the last '/' or '\'). The service's name is outside input,
// so a part that is no plain file name (empty, ".", "..", holding ':' or a control
// character) gives an empty text and the reply is not fetched.
QString ReplyLocalName(const QString& serverName);

// Fetches a reviewer's reply document from the service in pieces of 1 MiB
// (ReportGetReplyFileSize, then ReportGetReplyFileContent from the current length
// until the announced size). The bytes go into a temporary file beside the target that
// is renamed to the reply's name only when it is complete, so a reply that stops short,
// a fault of the service or a full disk never leaves a file that looks like the reply.
class TReplyDownloader {
public:
    static constexpr qint32 kPieceSize = 1048576;

    explicit TReplyDownloader(DataExchangeSRVSoap& proxy) : FProxy(proxy) {}

    // Bytes on this machine so far and the announced size, after every piece.
    std::function<void(qint64 received, qint64 size)> OnProgress;

    // Downloads the reply serverName into folder (created with its parents when
    // missing) and returns the path of the complete file; an older file of the same
    // name is replaced only then. EExchangeError when the service fails or its answer is
    // short, too long or no Base64; EQxError when the name is refused or the file
    // cannot be written.
    QString Download(const QString& serverName, const QString& folder);

private:
    DataExchangeSRVSoap& FProxy;
};
