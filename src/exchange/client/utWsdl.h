#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The service description (WSDL 1.1) of the data exchange service: written by the
// review service from the table of operations, read by the client for its address.

QByteArray BuildServiceDescription(const QString& ns, const QString& serviceAddress);
// The soap:address of service "DataExchangeSRV", port "DataExchangeSRVSoap",
// resolved against the description's own address; an empty URL with the reason in
// *why when the description has none.
QUrl ReadServiceAddress(const QByteArray& wsdl, const QUrl& descriptionUrl, QString* why);
