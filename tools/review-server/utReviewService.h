#pragma once

#include "exchange/client/utSoapCodec.h"

#include <QString>
#include <stdexcept>

class TReviewStore;

// A refusal of the service, answered as a SOAP fault. Client faults are the
// caller's mistakes (a gap in an upload, an unknown reply file); server faults ours.
class EReviewFault : public std::runtime_error {
public:
    EReviewFault(bool clientFault, const QString& text)
        : std::runtime_error(text.toStdString()), FClient(clientFault), FText(text) {}
    bool ClientFault() const { return FClient; }
    const QString& Text() const { return FText; }

private:
    bool FClient;
    QString FText;
};

// The operations of the data exchange service over the store: assembling uploads,
// the records, the filers' identity and divisions, passwords, reviews and replies.
class TReviewService {
public:
    explicit TReviewService(TReviewStore& store) : FStore(store) {}

    // Answers one request; EReviewFault for a refusal.
    TSoapValue Answer(const TSoapRequest& request);

    // The largest part of a reply file one call may ask for.
    static constexpr qint32 kMaxReplyBuffer = 4 * 1048576;

    // The review that runs when a package is complete, by the setting "auto_review":
    // "check" (the default) passes a package that the plug-in passed and that carries
    // the package mark, "reject" fails every package, "none" means no online review.
    void AutoReview(int receiveId);

    // The four quoted values of the unit information; fewer when it cannot be read.
    static QStringList SplitUnitInfos(const QString& unitInfos);
    // True when the file is a zip archive whose comment is exactly the package mark.
    static bool HasPackageMark(const QString& file);

private:
    qint32 ReportUploadChunk(const TSoapRequest& r);
    QString QueryReceiveRecs(qint32 id);
    QString GetCantonInfo(const QString& code, const QString& password);
    QString ModifyPassword(const QString& code, const QString& oldPassword, const QString& newPassword);
    QString GetCensorResult(qint32 id);
    QString ReplyName(qint32 id);
    qint64 ReplySize(const QString& name);
    QString ReplyContent(const QString& name, qint64 offset, qint32 size);

    TReviewStore& FStore;
    // A chunk's bytes are decoded into this buffer, kept from one chunk to the next so
    // that each megabyte does not take fresh memory from the system.
    QByteArray FChunk;
};
