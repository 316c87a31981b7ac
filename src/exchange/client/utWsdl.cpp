/*
 * Writes the WSDL of the exchange service and finds the service address in such a document. The
 * writer goes over the operation table once for each section: schema elements, messages, port type
 * and binding, then adds the service with its address. The sections refer to each other by names
 * built from the operation name, so a suffix changed in one place must be changed in the others.
 * The reader goes only for the service, port and address, and uses the same name and namespace
 * constants as the writer.
 */
#include "utWsdl.h"

#include "utExchangeOperations.h"
#include "utSoapCodec.h"
#include "utXmlTree.h"

#include <QXmlStreamWriter>

namespace {
// Both directions use these: the writer puts them in the document and the reader compares them as
// exact strings, so a different spelling of a namespace does not match.
const QString kWsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString kWsdlSoapNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString kSchemaNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");

void WriteElementDecl(QXmlStreamWriter& w, const QString& name, TWireType type) {
    w.writeStartElement(kSchemaNs, QStringLiteral("element"));
    // Texts and arrays may be left out (null); numbers always come.
    const bool optional =
        type == TWireType::String || type == TWireType::Base64Binary || type == TWireType::ArrayOfString;
    w.writeAttribute(QStringLiteral("minOccurs"), optional ? QStringLiteral("0") : QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("name"), name);
    // The writer treats this value as plain text, so a prefix in the type name has to be one that
    // BuildServiceDescription declares.
    w.writeAttribute(QStringLiteral("type"), WireTypeName(type));
    w.writeEndElement();
}

// Writes the element that wraps the parameters of a request or the result of an answer, with the
// parameters as an ordered sequence.
void WriteWrapper(QXmlStreamWriter& w, const QString& name, const std::vector<TWireParam>& params) {
    w.writeStartElement(kSchemaNs, QStringLiteral("element"));
    w.writeAttribute(QStringLiteral("name"), name);
    w.writeStartElement(kSchemaNs, QStringLiteral("complexType"));
    // Without parameters the complexType stays empty, which describes an element with no content.
    if (!params.empty()) {
        w.writeStartElement(kSchemaNs, QStringLiteral("sequence"));
        for (const TWireParam& p : params)
            WriteElementDecl(w, p.Name, p.Type);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
}
} // namespace

QByteArray BuildServiceDescription(const QString& ns, const QString& serviceAddress) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // Namespaces declared before the first start element are written on that element, so the four
    // prefixes are in scope for the whole document. They are fixed here because attribute values
    // such as "tns:..." and "s:string" spell them out as text.
    w.writeNamespace(kWsdlSoapNs, QStringLiteral("soap"));
    w.writeNamespace(kSchemaNs, QStringLiteral("s"));
    w.writeNamespace(ns, QStringLiteral("tns"));
    w.writeNamespace(kWsdlNs, QStringLiteral("wsdl"));
    w.writeStartElement(kWsdlNs, QStringLiteral("definitions"));
    w.writeAttribute(QStringLiteral("targetNamespace"), ns);

    w.writeStartElement(kWsdlNs, QStringLiteral("types"));
    w.writeStartElement(kSchemaNs, QStringLiteral("schema"));
    // Puts the parameter elements in the target namespace too, which is what ReadSoapRequest
    // demands of a request.
    w.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    w.writeAttribute(QStringLiteral("targetNamespace"), ns);
    for (const TExchangeOperation& op : ExchangeOperations()) {
        WriteWrapper(w, op.Name, op.Params);
        // An operation without a result still gets its Response element, only empty, since its Out
        // message refers to it. An operation Ping that returns a text gives PingResponse with one
        // PingResult inside.
        std::vector<TWireParam> result;
        if (op.Result != TWireType::None)
            result.push_back({op.Name + QStringLiteral("Result"), op.Result});
        WriteWrapper(w, op.Name + QStringLiteral("Response"), result);
    }
    // The list type is declared once, next to the wrappers. It holds any number of elements named
    // "string", so an empty list is valid as well.
    w.writeStartElement(kSchemaNs, QStringLiteral("complexType"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("ArrayOfString"));
    w.writeStartElement(kSchemaNs, QStringLiteral("sequence"));
    w.writeStartElement(kSchemaNs, QStringLiteral("element"));
    w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("string"));
    w.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("s:string"));
    // Closes the element, its sequence and the complexType; the next two calls close what was
    // opened before the loop.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement(); // schema
    w.writeEndElement(); // types

    for (const TExchangeOperation& op : ExchangeOperations()) {
        // Two messages for each operation, each with a single part that points to a wrapper
        // element. For Ping, PingSoapIn refers to tns:Ping and PingSoapOut to tns:PingResponse.
        for (const char* direction : {"In", "Out"}) {
            w.writeStartElement(kWsdlNs, QStringLiteral("message"));
            w.writeAttribute(QStringLiteral("name"),
                             op.Name + QStringLiteral("Soap") + QLatin1String(direction));
            w.writeStartElement(kWsdlNs, QStringLiteral("part"));
            w.writeAttribute(QStringLiteral("name"), QStringLiteral("parameters"));
            w.writeAttribute(QStringLiteral("element"),
                             QStringLiteral("tns:") + op.Name +
                                 (qstrcmp(direction, "Out") == 0 ? QStringLiteral("Response") : QString()));
            w.writeEndElement();
            w.writeEndElement();
        }
    }

    w.writeStartElement(kWsdlNs, QStringLiteral("portType"));
    w.writeAttribute(QStringLiteral("name"), kPortName);
    for (const TExchangeOperation& op : ExchangeOperations()) {
        w.writeStartElement(kWsdlNs, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), op.Name);
        // An empty element takes the attributes written right after it and needs no end call; the
        // writeEndElement below closes the operation.
        w.writeEmptyElement(kWsdlNs, QStringLiteral("input"));
        w.writeAttribute(QStringLiteral("message"),
                         QStringLiteral("tns:") + op.Name + QStringLiteral("SoapIn"));
        w.writeEmptyElement(kWsdlNs, QStringLiteral("output"));
        w.writeAttribute(QStringLiteral("message"),
                         QStringLiteral("tns:") + op.Name + QStringLiteral("SoapOut"));
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(kWsdlNs, QStringLiteral("binding"));
    // The binding, the port type and the port share one name. WSDL keeps a separate set of names
    // for each kind, so they do not clash.
    w.writeAttribute(QStringLiteral("name"), kPortName);
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:") + kPortName);
    w.writeEmptyElement(kWsdlSoapNs, QStringLiteral("binding"));
    w.writeAttribute(QStringLiteral("transport"), QStringLiteral("http://schemas.xmlsoap.org/soap/http"));
    for (const TExchangeOperation& op : ExchangeOperations()) {
        w.writeStartElement(kWsdlNs, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), op.Name);
        w.writeEmptyElement(kWsdlSoapNs, QStringLiteral("operation"));
        // Taken from the codec's function, so the described action has the same form, namespace,
        // slash and operation name, as elsewhere.
        w.writeAttribute(QStringLiteral("soapAction"), SoapActionOf(ns, op.Name));
        w.writeAttribute(QStringLiteral("style"), QStringLiteral("document"));
        for (const char* direction : {"input", "output"}) {
            w.writeStartElement(kWsdlNs, QLatin1String(direction));
            w.writeEmptyElement(kWsdlSoapNs, QStringLiteral("body"));
            w.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
            // Closes the input or output element; the soap:body in it is already complete.
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(kWsdlNs, QStringLiteral("service"));
    w.writeAttribute(QStringLiteral("name"), kServiceName);
    w.writeStartElement(kWsdlNs, QStringLiteral("port"));
    w.writeAttribute(QStringLiteral("name"), kPortName);
    w.writeAttribute(QStringLiteral("binding"), QStringLiteral("tns:") + kPortName);
    w.writeEmptyElement(kWsdlSoapNs, QStringLiteral("address"));
    // Written as given. A relative address works for ReadServiceAddress, which resolves it against
    // the address of the description.
    w.writeAttribute(QStringLiteral("location"), serviceAddress);
    w.writeEndElement();
    w.writeEndElement();

    w.writeEndElement(); // definitions
    w.writeEndDocument();
    return out;
}

// Needs a valid why pointer, which is written only on failure. The first usable address in
// document order wins.
QUrl ReadServiceAddress(const QByteArray& wsdl, const QUrl& descriptionUrl, QString* why) {
    QString error;
    std::unique_ptr<TXmlElement> root = ParseXml(wsdl, &error);
    if (!root) {
        *why = QStringLiteral("the description is not XML: ") + error;
        return QUrl();
    }
    // Descendants matches the local name at any depth, whatever the prefix, so the namespace and
    // the service name are checked here.
    for (const TXmlElement* service : root->Descendants(QStringLiteral("service"))) {
        if (service->Namespace != kWsdlNs || service->Attribute(QStringLiteral("name")) != kServiceName)
            continue;
        for (const TXmlElement* port : service->ChildElements()) {
            if (port->Name != QLatin1String("port") || port->Namespace != kWsdlNs ||
                port->Attribute(QStringLiteral("name")) != kPortName)
                continue;
            for (const TXmlElement* address : port->ChildElements()) {
                // Only an address in the SOAP 1.1 binding namespace counts; an address element of
                // another binding is passed over.
                if (address->Name != QLatin1String("address") || address->Namespace != kWsdlSoapNs)
                    continue;
                const QUrl location(address->Attribute(QStringLiteral("location")).trimmed());
                // Gives up on this port only; the outer loops go on to further ports and services.
                // An empty location must not get through, as it would resolve to the description's
                // own address.
                if (!location.isValid() || location.isEmpty())
                    break;
                // A location such as /ws/data keeps the scheme, host and port of descriptionUrl,
                // while a full URL replaces them.
                return descriptionUrl.resolved(location);
            }
        }
    }
    *why = QStringLiteral("the description names no address for service %1, port %2")
               .arg(kServiceName, kPortName);
    return QUrl();
}
