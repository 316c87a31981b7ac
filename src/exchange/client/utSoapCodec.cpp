/*
 * Translates between typed values and SOAP 1.1 envelopes, for both ends of a call. A caller uses
 * BuildSoapRequest and ReadSoapResponse, the answering side ReadSoapRequest and then
 * BuildSoapResponse or BuildSoapFault. All but the fault builder follow an entry of the operations
 * table, which decides the element names and how each value is written or read. AppendValue and
 * ReadValue are the two halves of that conversion and must be changed together. Reading failures
 * of an answer become EExchangeError, those of a request a plain EQxError.
 */
#include "utSoapCodec.h"

#include "utExchangeError.h"
#include "utXmlTree.h"

namespace {

const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QByteArray kEnvelopeHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                 "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                 "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                 "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
const QByteArray kEnvelopeTail = "</soap:Body></soap:Envelope>";

// The characters that XML 1.0 allows. Left out are most control characters, the surrogates D800 to
// DFFF, and FFFE and FFFF; these cannot be written even as a numeric reference.
bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The type comes from the operations table and not from value.Type, so a value made for another
// type is written from whichever field this type uses. Int and Long share Number and are written
// alike.
void AppendValue(QByteArray& out, const TSoapValue& value, TWireType type) {
    switch (type) {
    case TWireType::String:
        if (value.Ascii)
            out += value.Bytes; // Base64 text: nothing to escape
        else
            out += XmlEscaped(value.Text);
        break;
    case TWireType::Int:
    case TWireType::Long:
        out += QByteArray::number(value.Number);
        break;
    case TWireType::Base64Binary:
        out += value.Bytes.toBase64();
        break;
    case TWireType::ArrayOfString:
        for (const QString& s : value.List)
            out += "<string>" + XmlEscaped(s) + "</string>";
        break;
    case TWireType::None:
        break;
    }
}

// Gives the first element inside the envelope's body, or nullptr with the reason in why. The
// element belongs to the tree under root, so the caller must keep root alive while using it.
const TXmlElement* BodyChild(const TXmlElement& root, QString* why) {
    if (root.Name != QLatin1String("Envelope") || root.Namespace != kEnvelopeNs) {
        *why = QStringLiteral("the root is not a SOAP 1.1 envelope");
        return nullptr;
    }
    const TXmlElement* body = nullptr;
    // Other children, such as a SOAP header, are passed over.
    for (const auto& child : root.Children)
        if (child->Name == QLatin1String("Body") && child->Namespace == kEnvelopeNs)
            body = child.get();
    if (!body || body->Children.empty()) {
        *why = QStringLiteral("the envelope has no body element");
        return nullptr;
    }
    return body->Children.front().get();
}

// The conversion also checks the range: "2147483648" fails as Int but passes as Long. Surrounding
// blanks are ignored, and an empty text fails.
bool ParseInteger(const QString& text, TWireType type, qint64& out) {
    bool ok = false;
    const QString t = text.trimmed();
    if (type == TWireType::Int)
        out = t.toInt(&ok);
    else
        out = t.toLongLong(&ok);
    return ok;
}

bool DecodeBase64(const TXmlElement& e, QByteArray& out) {
    // Base64 may be broken into lines by other writers; blanks carry nothing.
    QByteArray ascii = e.TextIsAscii() ? e.AsciiText() : e.Text().toLatin1();
    ascii.replace(' ', QByteArray())
        .replace('\n', QByteArray())
        .replace('\r', QByteArray())
        .replace('\t', QByteArray());
    // Strict decoding makes a damaged text fail, where the default mode would skip the bad
    // characters and give wrong bytes.
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    out = std::move(decoded.decoded);
    return true;
}

// Reads a value of the type from an element (nullptr: the element was omitted).
bool ReadValue(const TXmlElement* e, TWireType type, TSoapValue& value, QString* why) {
    value.Type = type;
    switch (type) {
    case TWireType::String:
        // Plain ASCII text held as bytes (the Base64 of a chunk) stays bytes.
        if (e && e->TextIsAscii()) {
            // Avoids turning a large text into UTF-16 and back. Readers of the value must
            // therefore look at Ascii first or use AsText().
            value.Bytes = e->AsciiText();
            value.Ascii = true;
        } else {
            value.Text = e ? e->Text() : QString();
        }
        return true;
    case TWireType::Int:
    case TWireType::Long:
        // A number has no form for "absent", so a missing element is an error here, while a
        // missing text, binary or array reads as empty.
        if (!e || !ParseInteger(e->Text(), type, value.Number)) {
            *why = e ? QStringLiteral("\"%1\" is not a number of type %2")
                           .arg(e->Text().left(40), WireTypeName(type))
                     : QStringLiteral("a value is missing");
            return false;
        }
        return true;
    case TWireType::Base64Binary:
        if (e && !DecodeBase64(*e, value.Bytes)) {
            *why = QStringLiteral("a value is not Base64");
            return false;
        }
        return true;
    case TWireType::ArrayOfString:
        if (e)
            for (const auto& s : e->Children) {
                // An element of another name is refused rather than skipped, so a list is never
                // silently shorter than what was sent.
                if (s->Name != QLatin1String("string")) {
                    *why = QStringLiteral("an array of strings holds <%1>").arg(s->Name);
                    return false;
                }
                value.List.append(s->Text());
            }
        return true;
    case TWireType::None:
        return true;
    }
    return true;
}

// Looks for faultstring without a prefix, as SOAP 1.1 writes it; without one the text is empty and
// the caller puts its own words in.
QString FaultText(const TXmlElement& fault) {
    const TXmlElement* s = fault.FirstChild(QStringLiteral("faultstring"));
    return s ? s->Text().trimmed() : QString();
}

} // namespace

TSoapValue TSoapValue::Str(const QString& text) {
    TSoapValue v;
    v.Type = TWireType::String;
    v.Text = text;
    return v;
}

// AppendValue writes these bytes without escaping, so the caller must pass only text that needs
// none, such as Base64.
TSoapValue TSoapValue::AsciiStr(const QByteArray& text) {
    TSoapValue v;
    v.Type = TWireType::String;
    v.Bytes = text;
    v.Ascii = true;
    return v;
}

TSoapValue TSoapValue::Int(qint32 value) {
    TSoapValue v;
    v.Type = TWireType::Int;
    v.Number = value;
    return v;
}

TSoapValue TSoapValue::Long(qint64 value) {
    TSoapValue v;
    v.Type = TWireType::Long;
    v.Number = value;
    return v;
}

TSoapValue TSoapValue::Binary(const QByteArray& bytes) {
    TSoapValue v;
    v.Type = TWireType::Base64Binary;
    v.Bytes = bytes;
    return v;
}

TSoapValue TSoapValue::Strings(const QStringList& list) {
    TSoapValue v;
    v.Type = TWireType::ArrayOfString;
    v.List = list;
    return v;
}

// Hides in which of the two fields a text is held; for ASCII bytes the Latin-1 conversion is
// exact.
QString TSoapValue::AsText() const {
    return Ascii ? QString::fromLatin1(Bytes) : Text;
}

QString ExchangeNamespace(const QString& domain) {
    return QStringLiteral("http://") + domain + kNamespacePath;
}

QString SoapActionOf(const QString& ns, const QString& operation) {
    return ns + QLatin1Char('/') + operation;
}

// Copies runs of ordinary characters in one go and breaks off only at a character to be replaced.
// In "a<b" the run "a" is written, then "&lt;", and the rest "b" after the loop. Double quotes are
// replaced too, so the result also fits inside a double-quoted attribute, as in the xmlns of the
// builders.
QByteArray XmlEscaped(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 16);
    qsizetype start = 0;
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size();) {
        char32_t c = view[i].unicode();
        qsizetype width = 1;
        // A proper surrogate pair is judged as one character and stepped over as two units. A lone
        // half stays in the surrogate range, fails IsXmlChar and is refused.
        if (QChar::isHighSurrogate(c) && i + 1 < view.size() &&
            QChar::isLowSurrogate(view[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(view[i], view[i + 1]);
            width = 2;
        }
        const char* replacement = nullptr;
        switch (c) {
        case '&':
            replacement = "&amp;";
            break;
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '"':
            replacement = "&quot;";
            break;
        case '\r':
            // A bare carriage return would be read back as a line feed.
            replacement = "&#13;";
            break;
        default:
            if (!IsXmlChar(c))
                throw EExchangeError(EExchangeError::Refused,
                                     QStringLiteral("要发送的文字中含有不能传送的控制字符，请删除后再试。"),
                                     QStringLiteral("character U+%1 cannot be carried in XML")
                                         .arg(quint32(c), 4, 16, QLatin1Char('0')));
        }
        if (replacement) {
            out += view.mid(start, i - start).toUtf8();
            out += replacement;
            // The next run starts behind the replaced character.
            start = i + width;
        }
        i += width;
    }
    out += view.mid(start).toUtf8();
    return out;
}

QByteArray BuildSoapRequest(const QString& ns, const TExchangeOperation& op,
                            const QList<TSoapValue>& values) {
    // An estimate that spares repeated copying of a large chunk while the envelope grows. Bytes is
    // counted at 4/3 because it may be turned into Base64, and each UTF-16 unit of Text at the
    // three UTF-8 bytes it can need. Longer escapes or lists merely make the buffer grow.
    qsizetype size = kEnvelopeHead.size() + kEnvelopeTail.size() + 2 * op.Name.size() + ns.size() + 32;
    for (const TSoapValue& v : values)
        size += v.Bytes.size() * 4 / 3 + v.Text.size() * 3 + 64;
    QByteArray out;
    out.reserve(size);
    out += kEnvelopeHead;
    const QByteArray name = op.Name.toUtf8();
    out += '<' + name + " xmlns=\"" + XmlEscaped(ns) + "\">";
    for (size_t i = 0; i < op.Params.size(); ++i) {
        const TWireParam& p = op.Params[i];
        const QByteArray pname = p.Name.toUtf8();
        out += '<' + pname + '>';
        // A parameter without a value still gets its element, left empty, because ReadSoapRequest
        // insists on the full number of parameters in their order.
        if (qsizetype(i) < values.size())
            AppendValue(out, values.at(qsizetype(i)), p.Type);
        out += "</" + pname + '>';
    }
    out += "</" + name + '>';
    out += kEnvelopeTail;
    return out;
}

// Takes the checks in a fixed order: a fault first, then the HTTP status, then the shape of the
// answer. Whatever is not a proper answer ends in an EExchangeError whose kind tells these cases
// apart.
TSoapValue ReadSoapResponse(const QByteArray& body, int httpStatus, const TExchangeOperation& op) {
    QString why;
    std::unique_ptr<TXmlElement> root = ParseXml(body, &why);
    const TXmlElement* first = root ? BodyChild(*root, &why) : nullptr;
    // Comes before the status check because SOAP 1.1 sends faults with HTTP 500; the other way
    // round, the service's own explanation would be lost behind a bare status.
    if (first && first->Name == QLatin1String("Fault") && first->Namespace == kEnvelopeNs) {
        const QString text = FaultText(*first);
        throw EExchangeError(
            EExchangeError::Fault,
            QStringLiteral("数据交换服务不能完成请求：%1")
                .arg(text.isEmpty() ? QStringLiteral("（未说明原因）") : text.left(500)),
            QStringLiteral("%1: SOAP fault (HTTP %2): %3").arg(op.Name).arg(httpStatus).arg(text));
    }
    if (httpStatus != 200)
        throw EExchangeError(
            EExchangeError::HttpStatus,
            QStringLiteral("数据交换服务返回了错误（HTTP %1），请检查服务地址设置或稍后再试。")
                .arg(httpStatus),
            QStringLiteral("%1: HTTP status %2").arg(op.Name).arg(httpStatus));
    // Only now does an unreadable body matter: with a status other than 200 it is often just an
    // HTML error page, and the status says more.
    if (!first)
        throw EExchangeError::BadAnswerOf(op.Name, why);
    if (first->Name != op.Name + QLatin1String("Response"))
        throw EExchangeError::BadAnswerOf(op.Name, QStringLiteral("the body holds <%1>").arg(first->Name));
    TSoapValue value;
    // For an operation without a result, the right response element is confirmation enough.
    if (op.Result == TWireType::None)
        return value;
    const TXmlElement* result = first->FirstChild(op.Name + QLatin1String("Result"));
    // A text or array that is null on the service's side is left out of the answer.
    if (!result && (op.Result == TWireType::Int || op.Result == TWireType::Long))
        throw EExchangeError::BadAnswerOf(op.Name, QStringLiteral("the answer has no result"));
    if (!ReadValue(result, op.Result, value, &why))
        throw EExchangeError::BadAnswerOf(op.Name, why);
    return value;
}

// The strict counterpart of BuildSoapRequest: namespace, operation, number, names and order of the
// parameters must all match the table. On success Values and ParamNames run parallel to the
// operation's Params.
TSoapRequest ReadSoapRequest(const QByteArray& body, const QString& ns) {
    QString why;
    std::unique_ptr<TXmlElement> root = ParseXml(body, &why);
    const TXmlElement* first = root ? BodyChild(*root, &why) : nullptr;
    if (!first)
        throw EQxError(QStringLiteral("The request cannot be read: ") + why);
    if (first->Namespace != ns)
        throw EQxError(QStringLiteral("The element <%1> is in the namespace \"%2\", not \"%3\"")
                           .arg(first->Name, first->Namespace, ns));
    TSoapRequest request;
    // Points into the static operations table, so it outlives the request and the parsed tree.
    request.Op = FindExchangeOperation(first->Name);
    if (!request.Op)
        throw EQxError(QStringLiteral("The service has no operation %1").arg(first->Name));
    const auto& params = request.Op->Params;
    // Checked before the loop, which reads the children by the table's index and would otherwise
    // run past their end. The names are collected here only for the error text.
    if (first->Children.size() != params.size()) {
        for (const auto& c : first->Children)
            request.ParamNames << c->Name;
        throw EQxError(QStringLiteral("%1 takes %2 parameters, the request holds %3 (%4)")
                           .arg(request.Op->Name)
                           .arg(params.size())
                           .arg(first->Children.size())
                           .arg(request.ParamNames.join(QLatin1Char(','))));
    }
    for (size_t i = 0; i < params.size(); ++i) {
        const TXmlElement* e = first->Children[i].get();
        request.ParamNames << e->Name;
        // Compared by position, so swapped parameters are refused even when all are present.
        if (e->Name != params[i].Name || e->Namespace != ns)
            throw EQxError(
                QStringLiteral("Parameter %1 of %2 must be <%3> in \"%4\", the request has <%5> in \"%6\"")
                    .arg(i + 1)
                    .arg(request.Op->Name, params[i].Name, ns, e->Name, e->Namespace));
        TSoapValue value;
        if (!ReadValue(e, params[i].Type, value, &why))
            throw EQxError(
                QStringLiteral("Parameter %1 of %2: %3").arg(params[i].Name, request.Op->Name, why));
        request.Values.append(value);
    }
    return request;
}

// Writes the names that ReadSoapResponse expects: for GetFileSize a GetFileSizeResponse holding a
// GetFileSizeResult. An operation without a result gets the outer element alone.
QByteArray BuildSoapResponse(const QString& ns, const TExchangeOperation& op, const TSoapValue& result) {
    QByteArray out = kEnvelopeHead;
    const QByteArray name = op.Name.toUtf8();
    out += '<' + name + "Response xmlns=\"" + XmlEscaped(ns) + "\">";
    if (op.Result != TWireType::None) {
        out += '<' + name + "Result>";
        AppendValue(out, result, op.Result);
        out += "</" + name + "Result>";
    }
    out += "</" + name + "Response>";
    out += kEnvelopeTail;
    return out;
}

// The code and the text are escaped, so they may hold any characters XML allows; others make
// XmlEscaped throw. The detail element is left empty.
QByteArray BuildSoapFault(const QString& faultCode, const QString& faultString) {
    QByteArray out = kEnvelopeHead;
    out += "<soap:Fault><faultcode>" + XmlEscaped(faultCode) + "</faultcode><faultstring>" +
           XmlEscaped(faultString) + "</faultstring><detail /></soap:Fault>";
    out += kEnvelopeTail;
    return out;
}
