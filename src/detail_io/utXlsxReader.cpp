// The .xlsx half of TSpreadsheet: the workbook's parts are read out of the zip
// package with libzip and parsed with QXmlStreamReader (which never fetches external
// entities). Only what the cell texts need is read: sheet names and their parts,
// shared strings, the number formats that make a number a date, and the cells.

#include "utSpreadsheet.h"

#include "platform/qxError.h"

#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

namespace {

// No part of a workbook a clerk imports comes near this; a larger one is a damaged
// or hostile file (a zip bomb), refused before it fills the memory.
constexpr zip_uint64_t kMaxPartSize = zip_uint64_t(256) << 20;

// Owns an open, read-only libzip archive over a byte array held in memory. The constructor either
// leaves FZip set or throws, so the other methods use it without a check. Copying is deleted
// because two owners would both discard the same archive.
class TZipPackage {
public:
    explicit TZipPackage(const QByteArray& bytes) {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to take over the buffer, and it makes no copy of it, so the byte
        // array must stay alive and unchanged as long as the package is in use.
        zip_source_t* source =
            zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source) {
            // On success the archive owns the source and releases it with itself; on failure the
            // source still belongs to the caller, hence the zip_source_free in that branch alone.
            FZip = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (!FZip)
                zip_source_free(source);
        }
        zip_error_fini(&error);
        if (!FZip)
            throw EQxError(QStringLiteral("不是Excel 2007及以上格式(.xlsx)的文件"));
    }
    ~TZipPackage() {
        // zip_discard closes the archive without trying to write anything back.
        if (FZip)
            zip_discard(FZip);
    }
    TZipPackage(const TZipPackage&) = delete;
    TZipPackage& operator=(const TZipPackage&) = delete;

    bool Has(const QString& name) const { return Locate(name) >= 0; }

    // The part's bytes; an empty array when there is no such part.
    QByteArray Read(const QString& name) const {
        const zip_int64_t index = Locate(name);
        if (index < 0)
            return QByteArray();
        zip_file_t* file = zip_fopen_index(FZip, zip_uint64_t(index), 0);
        if (!file)
            throw EQxError(QStringLiteral("文件中的%1已损坏").arg(name));
        QByteArray data;
        char buffer[65536];
        zip_int64_t got = 0;
        // The size is counted on the unpacked bytes as they arrive, before they are appended, so a
        // small packed part that unpacks to more than 256 MB stops here whatever size its header
        // gives. The file handle is closed by hand on each way out.
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
            if (zip_uint64_t(data.size()) + zip_uint64_t(got) > kMaxPartSize) {
                zip_fclose(file);
                throw EQxError(QStringLiteral("文件中的%1太大").arg(name));
            }
            data.append(buffer, qsizetype(got));
        }
        zip_fclose(file);
        // zip_fread returns 0 at the end of the part and a negative number on a read error, so got
        // tells a full read from a broken one after the loop.
        if (got < 0)
            throw EQxError(QStringLiteral("文件中的%1已损坏").arg(name));
        return data;
    }

private:
    zip_int64_t Locate(const QString& name) const {
        const QByteArray n = name.toUtf8();
        // The exact name wins; the search that ignores case is only a second try, for packages
        // whose relationships and entry names differ in case.
        zip_int64_t index = zip_name_locate(FZip, n.constData(), 0);
        if (index < 0)
            index = zip_name_locate(FZip, n.constData(), ZIP_FL_NOCASE);
        return index;
    }

    zip_t* FZip = nullptr;
};

// The read loops end on an XML error just as they do at the end of the document, because atEnd()
// is true for both. Each reader therefore calls this after its loop; without it a damaged part
// would pass as a short one.
void CheckXml(const QXmlStreamReader& xml, const QString& part) {
    // A missing part reads as an empty document; a part cut short is damaged.
    if (xml.hasError() &&
        !(xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && xml.characterOffset() == 0))
        throw EQxError(QStringLiteral("文件中的%1不是正确的XML：%2").arg(part, xml.errorString()));
}

// A part's name from a relationship target: relative to the folder of the part the
// relationships belong to, or absolute from the package root.
QString ResolvePart(const QString& folder, const QString& target) {
    // With folder "xl/worksheets/", the target "../media/a.png" gives "xl/media/a.png", and
    // "/xl/styles.xml" gives "xl/styles.xml" whatever the folder. A ".." at the root is dropped,
    // so the result cannot climb out of the package.
    QStringList parts;
    const QString path = target.startsWith(u'/') ? target.mid(1) : folder + target;
    for (const QString& piece : path.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (piece != u".") {
            parts << piece;
        }
    }
    return parts.join(u'/');
}

// Keeps the trailing slash so that a target can be appended directly: "xl/workbook.xml" gives
// "xl/", and a name without a slash gives an empty folder.
QString FolderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part name stands for the package
// itself and gives "_rels/.rels".
QString RelsOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct TRelation {
    QString Type;
    QString Target;
};

// Relationships of a part, keyed by their Id, with targets already resolved to part names. A part
// without a relationships file gives an empty hash, and a repeated Id keeps the last entry.
QHash<QString, TRelation> ReadRelations(const TZipPackage& zip, const QString& part) {
    QHash<QString, TRelation> relations;
    const QString relsName = RelsOf(part);
    QXmlStreamReader xml(zip.Read(relsName));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        const auto a = xml.attributes();
        // An external target is an address outside the package, so it must not be resolved to a
        // part name.
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;
        relations.insert(a.value(QLatin1String("Id")).toString(),
                         {a.value(QLatin1String("Type")).toString(),
                          ResolvePart(FolderOf(part), a.value(QLatin1String("Target")).toString())});
    }
    CheckXml(xml, relsName);
    return relations;
}

// Text of a string item (<si> or <is>): its <t> texts, runs included, phonetic
// readings left out. The reader stands on the item's start.
QString ReadStringItem(QXmlStreamReader& xml) {
    QString text;
    // The item's own name is kept because the same code reads both <si> and <is>; the loop stops
    // on the matching end tag and leaves the reader there for the caller to go on.
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Phonetic runs hold <t> elements of their own, so a depth counter is needed to tell
            // them from the visible text.
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// Cells refer to these strings by position, so each <si> adds exactly one entry, even an empty
// one; leaving one out would shift all the texts after it.
QStringList ReadSharedStrings(const TZipPackage& zip, const QString& part) {
    QStringList strings;
    if (part.isEmpty())
        return strings;
    QXmlStreamReader xml(zip.Read(part));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si") {
            if (strings.size() >= TSpreadsheet::kMaxCells)
                throw EQxError(QStringLiteral("共享字符串太多"));
            strings << ReadStringItem(xml);
        }
    }
    CheckXml(xml, part);
    return strings;
}

enum class TDateKind { None, Date, Time };

// Kind of a number format id that the styles part does not define itself. An id in neither set is
// an ordinary number format.
TDateKind BuiltInDateKind(int id) {
    static const QSet<int> times{18, 19, 20, 21, 32, 33, 45, 46, 47, 55, 56};
    static const QSet<int> dates{14, 15, 16, 17, 22, 27, 28, 29, 30, 31,
                                 34, 35, 36, 50, 51, 52, 53, 54, 57, 58};
    if (times.contains(id))
        return TDateKind::Time;
    if (dates.contains(id))
        return TDateKind::Date;
    return TDateKind::None;
}

// Whether a format code shows a date or a time: its letters outside quoted texts,
// brackets and escaped characters hold y, m, d, h or s.
TDateKind FormatCodeDateKind(const QString& code) {
    bool date = false;
    bool time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            // Jumps to the closing quote, which the loop then steps over. Without a closing quote
            // the rest of the code counts as quoted and the scan ends.
            i = close < 0 ? code.size() : close;
        } else if (c == u'[') {
            // Colours, conditions and locales; [h], [mm], [ss] are elapsed times.
            const qsizetype close = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            // Only a bracket filled with one repeated letter h, m or s counts: "[hh]" has two h in
            // two characters and is a time, while "[red]" has one r in three and is ignored.
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size() &&
                QStringLiteral("hms").contains(inside.at(0)))
                time = true;
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after a backslash, underscore or asterisk is a literal, a width or a
            // fill character, so a letter there must not be read as a date part.
            ++i;
        } else if (c == u';') {
            break; // the first section decides
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'm') {
            // An m after an hour or second means minutes, so "h:mm" stays a time; with no time
            // part before it, as in "m/d", it means the month.
            date = date || !time;
        } else if (c == u'h' || c == u's') {
            time = true;
        }
    }
    // A date wins over a time, so "yyyy-mm-dd hh:mm" is handled as a date.
    if (date)
        return TDateKind::Date;
    return time ? TDateKind::Time : TDateKind::None;
}

// The date kind of each cell style (index into cellXfs).
QList<TDateKind> ReadStyles(const TZipPackage& zip, const QString& part) {
    QList<TDateKind> styles;
    if (part.isEmpty())
        return styles;
    QHash<int, TDateKind> custom;
    QXmlStreamReader xml(zip.Read(part));
    // The styles part also has <xf> elements under cellStyleXfs. Cells index into cellXfs alone,
    // so counting the others would shift every style.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                const auto a = xml.attributes();
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                              FormatCodeDateKind(a.value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // A format defined in the workbook takes precedence over the built-in meaning of
                // its id. The lookup works in one pass because numFmts comes before cellXfs in the
                // part.
                styles << custom.value(id, BuiltInDateKind(id));
                if (styles.size() > 100000)
                    throw EQxError(QStringLiteral("单元格样式太多"));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    CheckXml(xml, part);
    return styles;
}

// "AB12" to row 12 and column 28; false for anything else.
bool ParseCellRef(QStringView ref, int& row, int& col) {
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        // Letters are digits of a base 26 number that starts at 1: for "AB", A gives 1, then 1 *
        // 26 + 2 = 28. The limit is tested at each letter, so a long run of letters cannot
        // overflow.
        c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (c > TSpreadsheet::kMaxCols)
            return false;
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1 || r > TSpreadsheet::kMaxRows)
        return false;
    // The outputs are written only after all checks, so a refused reference leaves the caller's
    // values as they were.
    row = r;
    col = c;
    return true;
}

// Adds the non-empty cells of one worksheet to the sheet. The cells counter is shared by all
// sheets of the workbook, so the limit holds for the whole file.
void ReadWorksheet(const TZipPackage& zip, const QString& part, const QStringList& strings,
                   const QList<TDateKind>& styles, TSpreadsheet::TSheet& sheet, qint64& cells) {
    QXmlStreamReader xml(zip.Read(part));
    int row = 0;
    int col = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // The r attribute is optional; a row without a usable one follows the row before it.
            row = ok && r >= 1 ? r : row + 1;
            col = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        const auto a = xml.attributes();
        // A cell without a reference sits right of the previous one: after C5 comes D5. One with
        // an unusable reference is skipped, and its child elements then pass through the outer
        // loop unused.
        int r = row;
        int c = col + 1;
        if (const QStringView ref = a.value(QLatin1String("r")); !ref.isEmpty() && !ParseCellRef(ref, r, c))
            continue;
        if (r < 1)
            r = 1;
        row = r;
        col = c;
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.value(QLatin1String("s")).toInt();
        QString value;
        QString inlineText;
        bool hasInline = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (xml.name() == u"is") {
                    inlineText = ReadStringItem(xml);
                    hasInline = true;
                } else {
                    // Skips other children whole, such as the formula <f>, so that the cell's text
                    // comes from its stored value.
                    xml.skipCurrentElement();
                }
            } else if (xml.isEndElement() && xml.name() == u"c") {
                break;
            }
        }
        QString text;
        if (type == u"s") {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            // A shared string cell holds an index, not text. An index outside the list gives an
            // empty text, and the cell is then left out.
            text = ok && index >= 0 && index < strings.size() ? strings.at(index) : QString();
        } else if (type == u"inlineStr") {
            text = hasInline ? inlineText : value;
        } else if (type == u"str" || type == u"e") {
            text = value;
        } else if (type == u"b") {
            text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"d") {
            // An ISO date such as "2024-03-05T00:00:00" becomes "2024-03-05 00:00:00", and the
            // nine characters of the midnight time are cut to leave "2024-03-05".
            text = value.trimmed().replace(u'T', u' ');
            if (text.endsWith(QLatin1String(" 00:00:00")))
                text.chop(9);
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double number = value.trimmed().toDouble(&ok);
            // A cell without an s attribute gets style 0, since toInt() gives 0 for a missing
            // value.
            const TDateKind kind = style >= 0 && style < styles.size() ? styles.at(style) : TDateKind::None;
            if (!ok)
                text = value;
            else if (kind != TDateKind::None)
                text = SpreadsheetDateText(number, kind == TDateKind::Time);
            // Reached both for plain numbers and for a date style whose number gave no date text,
            // so a numeric cell is not lost for want of a date.
            if (ok && text.isEmpty())
                text = SpreadsheetNumberText(number);
        }
        if (text.isEmpty())
            continue;
        if (++cells > TSpreadsheet::kMaxCells)
            throw EQxError(QStringLiteral("单元格太多"));
        sheet.Cells.insert(TSpreadsheet::Key(r, c), text);
        // Rows is the highest row that holds text; formatted but empty rows at the end do not
        // raise it.
        sheet.Rows = qMax(sheet.Rows, r);
    }
    CheckXml(xml, part);
}

} // namespace

// Follows the relationships from the package to the workbook and from there to the strings, styles
// and sheets. Strings and styles must be read before any worksheet, because cells refer to them by
// index. The first damaged part throws, so the caller gets a whole book or none.
TSpreadsheet TSpreadsheet::ReadXlsx(const QByteArray& bytes) {
    TZipPackage zip(bytes);
    // The workbook part named by the package's relationships, else its usual place.
    QString workbook;
    // Types are compared by their ending because the namespace in front differs between the
    // transitional and strict forms of the format.
    for (const TRelation& r : ReadRelations(zip, QString()))
        if (r.Type.endsWith(QLatin1String("/officeDocument")))
            workbook = r.Target;
    if (workbook.isEmpty() || !zip.Has(workbook))
        workbook = QStringLiteral("xl/workbook.xml");
    if (!zip.Has(workbook))
        throw EQxError(QStringLiteral("不是Excel 2007及以上格式(.xlsx)的文件"));
    const QHash<QString, TRelation> relations = ReadRelations(zip, workbook);
    QString sharedStrings;
    QString stylesPart;
    for (const TRelation& r : relations) {
        if (r.Type.endsWith(QLatin1String("/sharedStrings")))
            sharedStrings = r.Target;
        else if (r.Type.endsWith(QLatin1String("/styles")))
            stylesPart = r.Target;
    }
    const QStringList strings = ReadSharedStrings(zip, sharedStrings);
    const QList<TDateKind> styles = ReadStyles(zip, stylesPart);

    TSpreadsheet book;
    qint64 cells = 0;
    // The sheets are taken in the order of the workbook part, as the relations hash has no order
    // of its own.
    QXmlStreamReader xml(zip.Read(workbook));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"sheet")
            continue;
        QString id;
        for (const QXmlStreamAttribute& a : xml.attributes())
            if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                id = a.value().toString();
        const auto relation = relations.constFind(id);
        // Chart sheets and dialog sheets hold no cells.
        if (relation == relations.cend() || !relation->Type.endsWith(QLatin1String("/worksheet")))
            continue;
        TSheet sheet;
        sheet.Name = xml.attributes().value(QLatin1String("name")).toString();
        if (book.SheetCount() >= 4096)
            throw EQxError(QStringLiteral("工作表太多"));
        ReadWorksheet(zip, relation->Target, strings, styles, sheet, cells);
        book.AddSheet(std::move(sheet));
    }
    CheckXml(xml, workbook);
    return book;
}
