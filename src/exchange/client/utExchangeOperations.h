#pragma once

#include <QString>
#include <vector>

// The operations of the data exchange service with their parameters and wire
// types, in the order of the service's interface. The proxy, the codec's checks of
// requests and the service description of the review service all read this one table.
enum class TWireType { None, String, Int, Long, Base64Binary, ArrayOfString };

struct TWireParam {
    QString Name;
    TWireType Type;
};

struct TExchangeOperation {
    QString Name;
    std::vector<TWireParam> Params;
    TWireType Result; // None: the operation returns nothing
};

const std::vector<TExchangeOperation>& ExchangeOperations();
// nullptr when the service has no such operation.
const TExchangeOperation* FindExchangeOperation(const QString& name);
// "xsd:int", "xsd:long", "xsd:string", "xsd:base64Binary", "tns:ArrayOfString".
QString WireTypeName(TWireType type);

// The service's fixed names.
inline const QString kServiceName = QStringLiteral("DataExchangeSRV");
inline const QString kPortName = QStringLiteral("DataExchangeSRVSoap");
inline const QString kServicePath = QStringLiteral("/DataExchangeWS/DataExchangeSRV.asmx");
inline const QString kNamespacePath = QStringLiteral("/DataExchangeWS");
