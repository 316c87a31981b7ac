#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <vector>

// A small element tree read with Qt's stream reader, for the XML the exchange
// service and the check plug-ins hand us. Documents with a DTD are refused, so no
// entity, internal or external, is ever expanded; depth and element count are bounded.
class TXmlElement {
public:
    QString Name;                              // local name
    QString Namespace;                         // namespace URI, empty when none
    QString Text;                              // the element's own character data, children's text excluded
    QList<QPair<QString, QString>> Attributes; // local name, value, in document order
    std::vector<std::unique_ptr<TXmlElement>> Children;
    TXmlElement* Parent = nullptr;

    bool HasAttribute(const QString& name) const;
    QString Attribute(const QString& name, const QString& defaultValue = QString()) const;
    // The first child of that local name, or nullptr.
    const TXmlElement* FirstChild(const QString& name) const;
    // Every element of that local name in and below this one, in document order
    // (the "//name" of a path).
    QList<const TXmlElement*> Descendants(const QString& name) const;
    // The first element named child whose parent is named parent ("//parent/child").
    const TXmlElement* SelectFirst(const QString& parent, const QString& child) const;
    // Every child element (any name) in order.
    QList<const TXmlElement*> ChildElements() const;
};

// Parses a document; nullptr with the reason in *error when it is not well formed,
// carries a DTD, nests deeper than 256 levels or holds more than a million elements.
std::unique_ptr<TXmlElement> ParseXml(const QByteArray& bytes, QString* error = nullptr);
std::unique_ptr<TXmlElement> ParseXml(const QString& text, QString* error = nullptr);
