#pragma once

#include "platform/qxError.h"

// A failed call of the data exchange service: the network, the time-out, the HTTP
// status, a SOAP fault, an answer that cannot be read, a certificate that cannot be
// trusted, or a cancel by the clerk. Message() is the text for the clerk; Detail()
// the technical account for the log (never a password or a request body).
class EExchangeError : public EQxError {
public:
    enum TKind { Transport, TimeOut, HttpStatus, Fault, BadAnswer, Tls, Cancelled, Refused };

    EExchangeError(TKind kind, const QString& message, const QString& detail = QString())
        : EQxError(message), FKind(kind), FDetail(detail) {}

    TKind Kind() const { return FKind; }
    const QString& Detail() const { return FDetail; }
    // Faults of the transport that a repeat of the same call may cure.
    bool IsTransient() const { return FKind == Transport || FKind == TimeOut; }

    // An answer that is not what the operation promises.
    static EExchangeError BadAnswerOf(const QString& operation, const QString& detail);

private:
    TKind FKind;
    QString FDetail;
};

// Writes the error's detail to the program's log category "qx.exchange".
void LogExchangeError(const EExchangeError& error);
