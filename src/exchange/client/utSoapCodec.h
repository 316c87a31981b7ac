#pragma once

#include "utExchangeOperations.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// SOAP 1.1 document/literal ("wrapped") messages of the exchange service, for both
// ends: the client writes requests and reads answers, the review service reads
// requests and writes answers and faults. Our own small codec: the maintained SOAP
// library for Qt is built only for Qt 5 on our reference platform, and the service
// needs no more than one element per operation with its parameters inside.
//
// Messages are UTF-8. Requests are built as bytes directly, so a chunk of a package
// (a megabyte of Base64 text) is never held as UTF-16.

// One parameter or result value on the wire.
struct TSoapValue {
    TWireType Type = TWireType::None;
    QString Text;      // String (unless Ascii)
    QByteArray Bytes;  // Base64Binary: the raw bytes; String with Ascii: the text as ASCII bytes
    qint64 Number = 0; // Int, Long
    bool Ascii = false;
    QStringList List; // ArrayOfString

    static TSoapValue Str(const QString& text);
    // A text known to be plain ASCII (Base64), kept as bytes.
    static TSoapValue AsciiStr(const QByteArray& text);
    static TSoapValue Int(qint32 value);
    static TSoapValue Long(qint64 value);
    static TSoapValue Binary(const QByteArray& bytes);
    static TSoapValue Strings(const QStringList& list);

    // The value as text (String only; ASCII bytes are converted).
    QString AsText() const;
};

// "http://" + domain + "/DataExchangeWS".
QString ExchangeNamespace(const QString& domain);
// The SOAP action of an operation: namespace + "/" + operation.
QString SoapActionOf(const QString& ns, const QString& operation);

// ---- client side ----

// The request envelope of one call; values in the operation's parameter order.
// EExchangeError (Refused) when a text holds a character XML cannot carry.
QByteArray BuildSoapRequest(const QString& ns, const TExchangeOperation& op, const QList<TSoapValue>& values);
// Reads the answer of an operation. An HTTP status other than 200 is a fault when
// the body is a SOAP fault, else an HTTP error. EExchangeError on every failure.
TSoapValue ReadSoapResponse(const QByteArray& body, int httpStatus, const TExchangeOperation& op);

// ---- service side ----

struct TSoapRequest {
    const TExchangeOperation* Op = nullptr;
    QList<TSoapValue> Values; // in parameter order
    QStringList ParamNames;   // the element names as they came
};
// Reads a request strictly: the envelope, one operation element in the namespace,
// its parameters in order and in the namespace, each of its wire type. EQxError with
// the reason otherwise.
TSoapRequest ReadSoapRequest(const QByteArray& body, const QString& ns);
QByteArray BuildSoapResponse(const QString& ns, const TExchangeOperation& op, const TSoapValue& result);
// faultCode "soap:Client" or "soap:Server".
QByteArray BuildSoapFault(const QString& faultCode, const QString& faultString);

// The text escaped for XML character data or an attribute value; EExchangeError
// (Refused) for characters XML 1.0 cannot hold.
QByteArray XmlEscaped(const QString& text);
