#include "utXmlTree.h"

#include <QXmlStreamReader>

namespace {

constexpr int kMaxDepth = 256;
constexpr qint64 kMaxElements = 1000000;

std::unique_ptr<TXmlElement> Parse(QXmlStreamReader& reader, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::unique_ptr<TXmlElement>();
    };
    std::unique_ptr<TXmlElement> root;
    TXmlElement* current = nullptr;
    int depth = 0;
    qint64 count = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("document type declarations are not accepted"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("entity references are not accepted"));
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxDepth)
                return fail(QStringLiteral("elements nested deeper than %1 levels").arg(kMaxDepth));
            if (++count > kMaxElements)
                return fail(QStringLiteral("more than %1 elements").arg(kMaxElements));
            auto element = std::make_unique<TXmlElement>();
            element->Name = reader.name().toString();
            element->Namespace = reader.namespaceUri().toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            element->Attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute& a : attributes)
                element->Attributes.append({a.name().toString(), a.value().toString()});
            TXmlElement* raw = element.get();
            if (!current) {
                root = std::move(element);
            } else {
                raw->Parent = current;
                current->Children.push_back(std::move(element));
            }
            current = raw;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            current = current ? current->Parent : nullptr;
            break;
        case QXmlStreamReader::Characters:
            if (current)
                current->Text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return fail(QStringLiteral("%1 (line %2, column %3)")
                        .arg(reader.errorString())
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber()));
    if (!root)
        return fail(QStringLiteral("no root element"));
    return root;
}

void Collect(const TXmlElement* element, const QString& name, QList<const TXmlElement*>& out) {
    // An explicit stack: a deep document must not exhaust the call stack here either.
    std::vector<const TXmlElement*> stack{element};
    while (!stack.empty()) {
        const TXmlElement* e = stack.back();
        stack.pop_back();
        if (e->Name == name)
            out.append(e);
        for (auto it = e->Children.rbegin(); it != e->Children.rend(); ++it)
            stack.push_back(it->get());
    }
}

} // namespace

bool TXmlElement::HasAttribute(const QString& name) const {
    for (const auto& a : Attributes)
        if (a.first == name)
            return true;
    return false;
}

QString TXmlElement::Attribute(const QString& name, const QString& defaultValue) const {
    for (const auto& a : Attributes)
        if (a.first == name)
            return a.second;
    return defaultValue;
}

const TXmlElement* TXmlElement::FirstChild(const QString& name) const {
    for (const auto& child : Children)
        if (child->Name == name)
            return child.get();
    return nullptr;
}

QList<const TXmlElement*> TXmlElement::Descendants(const QString& name) const {
    QList<const TXmlElement*> out;
    Collect(this, name, out);
    return out;
}

const TXmlElement* TXmlElement::SelectFirst(const QString& parent, const QString& child) const {
    for (const TXmlElement* e : Descendants(child))
        if (e->Parent && e->Parent->Name == parent)
            return e;
    return nullptr;
}

QList<const TXmlElement*> TXmlElement::ChildElements() const {
    QList<const TXmlElement*> out;
    out.reserve(qsizetype(Children.size()));
    for (const auto& child : Children)
        out.append(child.get());
    return out;
}

std::unique_ptr<TXmlElement> ParseXml(const QByteArray& bytes, QString* error) {
    QXmlStreamReader reader(bytes);
    return Parse(reader, error);
}

std::unique_ptr<TXmlElement> ParseXml(const QString& text, QString* error) {
    QXmlStreamReader reader(text);
    return Parse(reader, error);
}
