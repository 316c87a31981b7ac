// Bytes from the network through everything that reads the exchange service's XML:
// the SOAP answer of every operation, a request as the review service reads it, the
// service description, and the documents inside answers (records, divisions, review
// items, check reports). Each either yields a value or fails with the program's
// exception; nothing else may happen.

#include "exchange/client/utExchangeDocs.h"
#include "exchange/client/utExchangeOperations.h"
#include "exchange/client/utSoapCodec.h"
#include "exchange/client/utWsdl.h"
#include "platform/qxError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const EQxError& e) {
        if (e.Message().isEmpty())
            __builtin_trap(); // every failure tells the clerk something
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString ns = ExchangeNamespace(QStringLiteral("www.landfiling.example"));
    for (const TExchangeOperation& op : ExchangeOperations()) {
        Guarded([&] { ReadSoapResponse(bytes, 200, op); });
    }
    Guarded([&] { ReadSoapResponse(bytes, 500, ExchangeOperations().front()); });
    Guarded([&] {
        const TSoapRequest request = ReadSoapRequest(bytes, ns);
        if (!request.Op || request.Values.size() != qsizetype(request.Op->Params.size()))
            __builtin_trap();
    });
    QString why;
    ReadServiceAddress(
        bytes, QUrl(QStringLiteral("http://127.0.0.1/DataExchangeWS/DataExchangeSRV.asmx?wsdl")), &why);
    const QString text = QString::fromUtf8(bytes);
    Guarded([&] { ParseReceiveRecs(text).CensorVerdict(); });
    Guarded([&] { ParseCantonInfo(text); });
    Guarded([&] { ParseCensorResult(text); });
    Guarded([&] {
        const TCheckReport report = ParseCheckReport(text);
        for (const char* id : {"1", "2", "3", "4"})
            report.Section(QString::fromLatin1(id));
    });
    return 0;
}
