#include "utFieldSelectDef.h"

#include "platform/qxError.h"
#include "platform/utGbk.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Definitions written on the original platform declare the Chinese code page; the
// reader is given the decoded text then, so it does not depend on which code pages
// the toolkit was built with.
bool DeclaresChineseCodePage(const QByteArray& xml) {
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']\\s*(gb2312|gbk|gb18030|cp936)\\s*[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    return declaration.match(QString::fromLatin1(xml.left(200))).hasMatch();
}

// Deeper than any tree of columns a clerk could use; it keeps a damaged file from
// taking the whole stack.
constexpr int kMaxDepth = 64;

// Reads the children of the element the reader stands on, to its end element.
QList<TFieldSelectNode> ReadChildren(QXmlStreamReader& reader, int depth) {
    QList<TFieldSelectNode> nodes;
    while (reader.readNextStartElement()) {
        if (depth >= kMaxDepth) {
            reader.raiseError(QStringLiteral("元素嵌套超过%1层").arg(kMaxDepth));
            break;
        }
        TFieldSelectNode node;
        const QXmlStreamAttributes attributes = reader.attributes();
        node.Title = attributes.value(QLatin1String("title")).toString();
        node.FieldID = attributes.value(QLatin1String("fieldID")).toString().trimmed();
        node.Children = ReadChildren(reader, depth + 1);
        nodes << node;
    }
    return nodes;
}

} // namespace

QString TFieldSelectDef::FilePath(const TProgramFiles& files, int inFieldId) {
    return files.ReadFile(QString::number(inFieldId) + QStringLiteral(".xml"));
}

TFieldSelectDef TFieldSelectDef::Parse(const QByteArray& xml) {
    QXmlStreamReader reader;
    if (DeclaresChineseCodePage(xml))
        reader.addData(Gbk::Decode(xml));
    else
        reader.addData(xml);
    TFieldSelectDef def;
    if (reader.readNextStartElement()) {
        def.Title = reader.attributes().value(QLatin1String("title")).toString();
        def.Nodes = ReadChildren(reader, 1);
        // Whatever follows the document element must still be well-formed.
        while (!reader.atEnd() && !reader.hasError())
            reader.readNext();
    }
    if (reader.hasError())
        throw EQxError(QStringLiteral("%1（第%2行，第%3列）")
                           .arg(reader.errorString())
                           .arg(reader.lineNumber())
                           .arg(reader.columnNumber()));
    return def;
}
