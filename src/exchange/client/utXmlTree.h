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
    QList<QPair<QString, QString>> Attributes; // local name, value, in document order
    std::vector<std::unique_ptr<TXmlElement>> Children;
    TXmlElement* Parent = nullptr;

    // The element's own character data, children's text excluded.
    QString Text() const;
    // True when that text was read as plain ASCII and is held as bytes (a long run of
    // Base64 such as an upload chunk): AsciiText() then hands it over without the
    // round trip through UTF-16 that Text() costs.
    bool TextIsAscii() const { return FAsciiText; }
    QByteArray AsciiText() const { return FAscii; }
    void AppendText(QStringView text);
    // Appends text known to be plain ASCII (no markup, no reference, no carriage return).
    void AppendAsciiText(QByteArrayView text);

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

private:
    QString FText;
    QByteArray FAscii;       // the text while all of it came as plain ASCII runs
    bool FAsciiText = false; // the text is held in FAscii
};

// Parses a document; nullptr with the reason in *error when it is not well formed,
// carries a DTD, nests deeper than 256 levels or holds more than a million elements.
std::unique_ptr<TXmlElement> ParseXml(const QByteArray& bytes, QString* error = nullptr);
std::unique_ptr<TXmlElement> ParseXml(const QString& text, QString* error = nullptr);
