/*
 * Reads the XML texts of the exchange service and the check reports into plain records. Each
 * parser goes through Parse, which turns text that is not XML into a BadAnswer error naming the
 * document, and then copies what it needs out of the element tree. The tree is freed when the
 * parser returns, so the results hold no pointers into it. Values are mostly kept as written, and
 * the small methods on the records interpret them when asked.
 */
#include "utExchangeDocs.h"

#include "utExchangeError.h"
#include "utXmlTree.h"

namespace {

// The caller owns the tree, and element pointers taken from it are valid only as long as it lives.
std::unique_ptr<TXmlElement> Parse(const QString& xml, const QString& what) {
    QString why;
    std::unique_ptr<TXmlElement> root = ParseXml(xml, &why);
    if (!root)
        throw EExchangeError::BadAnswerOf(what, why);
    return root;
}

// Keeps a missing element (nullopt) apart from one that is present but empty.
std::optional<QString> ChildText(const TXmlElement& e, const QString& name) {
    if (const TXmlElement* c = e.FirstChild(name))
        return c->Text();
    return std::nullopt;
}

// Compares by value, so " 02 " matches 2. The ok test is needed because a failed conversion yields
// 0, which would otherwise make "abc" match 0.
bool IsIntegerId(const QString& id, int value) {
    bool ok = false;
    const int n = id.trimmed().toInt(&ok);
    return ok && n == value;
}

} // namespace

int TReceiveRecord::CensorVerdict() const {
    const QString flag = CensorFlag.value_or(QStringLiteral("0")).trimmed();
    if (flag == QLatin1String("1"))
        return 1;
    if (flag == QLatin1String("-1"))
        return -1;
    return 0;
}

bool TReceiveRecord::Received() const {
    return ReceiveFlag.value_or(QString()).trimmed() == QLatin1String("1");
}

QString TReceiveRecord::FileNamePart() const {
    const QString path = FileName.value_or(QString());
    // A slash that is not found gives -1, so the larger index is the last separator of either
    // kind. In "up/2\x.zip" the positions are 2 and 4, and the text from 5 on is "x.zip"; with no
    // slash at all, the cut is -1 and the whole name remains.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

TReceiveRecord ParseReceiveRecs(const QString& xml) {
    TReceiveRecord record;
    if (xml.trimmed().isEmpty())
        return record;
    const std::unique_ptr<TXmlElement> root = Parse(xml, QStringLiteral("QueryReceiveRecs"));
    const TXmlElement* table = root->SelectFirst(QStringLiteral("NewDataSet"), QStringLiteral("Table"));
    if (!table)
        return record;
    // Set only once a table exists, so Found tells an empty record from a table whose fields are
    // all missing.
    record.Found = true;
    record.UnitName = ChildText(*table, QStringLiteral("UNITNAME"));
    record.ItemName = ChildText(*table, QStringLiteral("ITEMNAME"));
    record.Canton = ChildText(*table, QStringLiteral("CANTON"));
    record.BizName = ChildText(*table, QStringLiteral("BIZNAME"));
    record.UploadDate = ChildText(*table, QStringLiteral("UPLOADDATE"));
    record.FileName = ChildText(*table, QStringLiteral("FILENAME"));
    record.RecID = ChildText(*table, QStringLiteral("RECID"));
    record.ReceiveFlag = ChildText(*table, QStringLiteral("RECEIVEFLAG"));
    record.CensorFlag = ChildText(*table, QStringLiteral("CENSORFLAG"));
    record.CensorResult = ChildText(*table, QStringLiteral("CENSORRESULT"));
    return record;
}

TCantonAnswer ParseCantonInfo(const QString& xml) {
    const std::unique_ptr<TXmlElement> root = Parse(xml, QStringLiteral("GetCantonInfo"));
    const QList<const TXmlElement*> checks = root->Descendants(QStringLiteral("usercheck"));
    // Only the first usercheck is read, but there must be one: without a verdict the answer cannot
    // be used.
    if (checks.isEmpty())
        throw EExchangeError::BadAnswerOf(QStringLiteral("GetCantonInfo"),
                                          QStringLiteral("no usercheck element"));
    TCantonAnswer answer;
    bool ok = false;
    // A value that is no number must raise an error, as the 0 of a failed conversion would pass
    // for an accepted filer.
    answer.Value = checks.first()->Attribute(QStringLiteral("value")).trimmed().toInt(&ok);
    if (!ok)
        throw EExchangeError::BadAnswerOf(QStringLiteral("GetCantonInfo"),
                                          QStringLiteral("usercheck value is no number"));
    answer.Message = checks.first()->Attribute(QStringLiteral("message"));
    for (const TXmlElement* e : root->Descendants(QStringLiteral("canton"))) {
        TCanton c;
        // Here a failed conversion is tolerated: an id or level that is no number becomes 0.
        c.Id = e->Attribute(QStringLiteral("id")).trimmed().toInt();
        c.Code = e->Attribute(QStringLiteral("code"));
        c.Name = e->Attribute(QStringLiteral("name"));
        c.Level = e->Attribute(QStringLiteral("level")).trimmed().toInt();
        answer.Cantons.append(c);
    }
    return answer;
}

QList<TCensorItem> ParseCensorResult(const QString& xml) {
    QList<TCensorItem> items;
    if (xml.trimmed().isEmpty())
        return items;
    const std::unique_ptr<TXmlElement> root = Parse(xml, QStringLiteral("GetCensorResult"));
    // Only state "0" marks an item as failed; any other text leaves Failed false.
    for (const TXmlElement* e : root->Descendants(QStringLiteral("item")))
        items.append({e->Attribute(QStringLiteral("state")).trimmed() == QLatin1String("0"),
                      e->Attribute(QStringLiteral("desc"))});
    return items;
}

bool TCheckItem::Passed() const {
    return State.trimmed() == QLatin1String("1");
}

// With id "2" a section "02" is found, while with id "1" a section "01" is not. The pointer refers
// into Sections, so it holds only while the report lives and its sections are unchanged.
const TCheckSection* TCheckReport::Section(const QString& id) const {
    const bool asText = id == QLatin1String("1") || id == QLatin1String("4");
    for (const TCheckSection& s : Sections) {
        if (asText ? s.Id == id : IsIntegerId(s.Id, id.toInt()))
            return &s;
    }
    return nullptr;
}

TCheckReport ParseCheckReport(const QString& xml) {
    TCheckReport report;
    const std::unique_ptr<TXmlElement> root = Parse(xml, QStringLiteral("check report"));
    auto item = [](const TXmlElement& e) {
        return TCheckItem{e.Attribute(QStringLiteral("id")), e.Attribute(QStringLiteral("desc")),
                          e.Attribute(QStringLiteral("state")), e.Attribute(QStringLiteral("color"))};
    };
    // The first child of the root alone decides the form: if it has children of its own, all root
    // children are read as sections. A root without children gives a flat report with no items.
    report.Structured = !root->Children.empty() && !root->Children.front()->Children.empty();
    for (const auto& section : root->Children) {
        // In a flat report the root's children are themselves the items.
        if (!report.Structured) {
            report.Items.append(item(*section));
            continue;
        }
        TCheckSection s{
            section->Attribute(QStringLiteral("id")), section->Attribute(QStringLiteral("desc")), {}};
        for (const auto& e : section->Children)
            s.Items.append(item(*e));
        report.Sections.append(s);
    }
    return report;
}
