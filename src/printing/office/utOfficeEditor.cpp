#include "utOfficeEditor.h"

#include "platform/qxError.h"
#include "printing/office/utOffice.h"
#include "printing/office/utOfficeUno_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <functional>

#if QX_HAVE_UNO
#include <com/sun/star/awt/FontStrikeout.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/TableColumnSeparator.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTableCursor.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XSearchDescriptor.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#endif

#if QX_HAVE_UNO

using namespace css;
using uno::Any;
using uno::Reference;
using uno::Sequence;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace {

// The name must be plain ASCII, because createFromAscii does no decoding.
beans::PropertyValue Prop(const char* name, const Any& value) {
    beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

Sequence<beans::PropertyValue> Props(std::initializer_list<beans::PropertyValue> list) {
    return Sequence<beans::PropertyValue>(list.begin(), sal_Int32(list.size()));
}

QString ToUrl(const QString& file) {
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// Writer names columns A…Z, a…z, then AA…
QString ColumnLetters(int col) {
    QString s;
    // Columns count from 1. This is a numbering without a zero digit, hence the "- 1" after each
    // division: column 27 gives n = 26 and "a"; column 53 gives n = 52, so "A" for the remainder
    // 0, then n = 0 and another "A", together "AA".
    int n = col - 1;
    do {
        const int r = n % 52;
        s.prepend(QChar(r < 26 ? u'A' + r : u'a' + r - 26));
        n = n / 52 - 1;
    } while (n >= 0);
    return s;
}

QString CellNameOf(int col, int row) {
    return ColumnLetters(col) + QString::number(row);
}

// "B2" → column 2, row 2; false for the names of cells inside split cells ("B2.1.1").
bool ParseCellName(const QString& name, int& col, int& row) {
    // The inverse of CellNameOf: "AA10" gives 1 for the first letter, then 1 * 52 + 0 + 1 = 53,
    // and row 10. Letters without a number fail in toInt, as do the dots in "2.1.1". On false the
    // outputs may already be overwritten, so callers must not use them.
    int i = 0;
    int value = 0;
    while (i < name.size() && name.at(i).isLetter() && name.at(i).unicode() < 128) {
        const QChar ch = name.at(i);
        const int v = ch.isUpper() ? ch.unicode() - u'A' : 26 + ch.unicode() - u'a';
        value = value * 52 + v + 1;
        ++i;
    }
    if (i == 0)
        return false;
    bool ok = false;
    row = name.mid(i).toInt(&ok);
    col = value;
    return ok;
}

// True only when the whole range carries one and the same strike-through. This is what tells a
// placeholder from ordinary text that happens to read the same.
bool IsStruck(const Reference<text::XTextRange>& range) {
    Reference<beans::XPropertySet> props(range, UNO_QUERY);
    Reference<beans::XPropertyState> state(range, UNO_QUERY);
    if (!props.is())
        return false;
    // Partly struck text is not a placeholder.
    if (state.is() &&
        state->getPropertyState(OUString("CharStrikeout")) == beans::PropertyState_AMBIGUOUS_VALUE)
        return false;
    sal_Int16 strike = awt::FontStrikeout::NONE;
    props->getPropertyValue(OUString("CharStrikeout")) >>= strike;
    return strike != awt::FontStrikeout::NONE && strike != awt::FontStrikeout::DONTKNOW;
}

// True when any of the text is struck through.
bool AnyStruck(const Reference<text::XTextRange>& range) {
    // IsStruck answers false for mixed text, so the ambiguous state is asked for separately here.
    Reference<beans::XPropertyState> state(range, UNO_QUERY);
    return IsStruck(range) || (state.is() && state->getPropertyState(OUString("CharStrikeout")) ==
                                                 beans::PropertyState_AMBIGUOUS_VALUE);
}

// Filling relies on this: a match is accepted only while it is struck, so text that has been
// through here is not taken for a placeholder again, even if the value written looks like one.
void ClearStrike(const Reference<text::XTextRange>& range) {
    Reference<beans::XPropertySet> props(range, UNO_QUERY_THROW);
    props->setPropertyValue(OUString("CharStrikeout"), Any(sal_Int16(awt::FontStrikeout::NONE)));
}

void ClearStrike(const Reference<text::XText>& text) {
    // A cursor made over the text itself selects all of it.
    ClearStrike(Reference<text::XTextRange>(
        text->createTextCursorByRange(Reference<text::XTextRange>(text.get())), UNO_QUERY_THROW));
}

// Tells whether this cell itself draws the named border; a line drawn by the neighbour on the
// shared edge is not seen. An empty reference counts as having no line.
bool HasLine(const Reference<beans::XPropertySet>& cell, const OUString& border) {
    if (!cell.is())
        return false;
    table::BorderLine2 line;
    const Any value = cell->getPropertyValue(border);
    if (!(value >>= line)) {
        // The value may come as the older BorderLine, which has no style, so there the widths
        // alone decide.
        table::BorderLine base;
        if (!(value >>= base))
            return false;
        return base.OuterLineWidth + base.InnerLineWidth > 0;
    }
    return line.LineStyle != table::BorderLineStyle::NONE && line.OuterLineWidth + line.InnerLineWidth > 0;
}

// True when both values are the same border line.
bool SameLine(const Any& a, const Any& b) {
    // If either side is not a BorderLine2, the two values are compared as they are.
    table::BorderLine2 x;
    table::BorderLine2 y;
    if (!(a >>= x) || !(b >>= y))
        return a == b;
    return x.Color == y.Color && x.InnerLineWidth == y.InnerLineWidth &&
           x.OuterLineWidth == y.OuterLineWidth && x.LineDistance == y.LineDistance &&
           x.LineStyle == y.LineStyle && x.LineWidth == y.LineWidth;
}

// The widths stay at their default of zero, so both tests in HasLine see no line.
Any NoLine() {
    table::BorderLine2 none;
    none.LineStyle = table::BorderLineStyle::NONE;
    return Any(none);
}

QString UnoMessage(const uno::Exception& e) {
    const QString text = FromOU(e.Message);
    return text.isEmpty() ? QStringLiteral("文字处理程序操作失败") : text;
}

} // namespace

struct TOfficeEditor::TImpl {
    Reference<lang::XComponent> Doc;
    // Holds the picture files on their way into the document; QTemporaryDir removes the folder
    // together with this object.
    QTemporaryDir Work{QDir::tempPath() + QStringLiteral("/qx-fill-XXXXXX")};
    // Marks of cells by table and cell name: 'A' merged, 'H'/'V' follow the merge.
    QHash<QString, QChar> Marks;

    Reference<text::XTextDocument> TextDoc() const {
        return Reference<text::XTextDocument>(Doc, UNO_QUERY_THROW);
    }
    Reference<uno::XComponentContext> Context() const { return TOffice::Instance().Impl()->Context; }

    // Runs a piece of office work and passes its result on. DisposedException derives from
    // uno::Exception, so it has to be caught first; otherwise a lost office would be reported as
    // an ordinary failure and Lost would stay unset. Code inside that catches uno::Exception
    // broadly should rethrow DisposedException if the loss has to be noted here.
    template <class F>
    auto Call(F&& f) -> decltype(f()) {
        try {
            return f();
        } catch (const lang::DisposedException& e) {
            // The office went away: the next rendering starts it again.
            TOffice::Instance().Impl()->Lost = true;
            Doc.clear();
            throw EQxError(QStringLiteral("文字处理程序已退出：") + UnoMessage(e));
        } catch (const uno::Exception& e) {
            throw EQxError(UnoMessage(e));
        }
    }

    // The cells of one table already asked for, while its rows and columns stay as
    // they are (a merged cell and the next one share a line: each is asked for once).
    Reference<text::XTextTable> CachedTable;
    // Empty references are kept too. A cell asked for before it exists would therefore stay
    // missing for as long as the cache lives.
    QHash<QString, Reference<beans::XPropertySet>> CachedCells;

    // Gives an empty reference for column or row 0, so callers can ask for the neighbour of an
    // edge cell without a check of their own. Answers are remembered only for the table a
    // TCellCache has registered; for other tables the office is asked each time.
    Reference<beans::XPropertySet> Cell(const Reference<text::XTextTable>& table, int col, int row) {
        if (col < 1 || row < 1)
            return {};
        const QString name = CellNameOf(col, row);
        const bool cached = table.get() == CachedTable.get();
        if (cached) {
            const auto it = CachedCells.constFind(name);
            if (it != CachedCells.constEnd())
                return it.value();
        }
        Reference<beans::XPropertySet> cell(table->getCellByName(ToOU(name)), UNO_QUERY);
        if (cached)
            CachedCells.insert(name, cell);
        return cell;
    }

    // Part of the key in Marks; a table without the naming interface gives an empty string.
    static QString TableName(const Reference<text::XTextTable>& table) {
        Reference<container::XNamed> named(table, UNO_QUERY);
        return named.is() ? FromOU(named->getName()) : QString();
    }

    // A line between two cells is drawn by either of them: both sides go.
    void RemoveLine(const Reference<text::XTextTable>& table, int col, int row, bool left) {
        // With left set, cell C4 loses its left border and B4 its right one; otherwise C4 loses
        // its top border and C3 its bottom one. At the table's edge there is no neighbour and only
        // the cell's own border goes.
        Reference<beans::XPropertySet> cell = Cell(table, col, row);
        if (!cell.is())
            return;
        cell->setPropertyValue(left ? OUString("LeftBorder") : OUString("TopBorder"), NoLine());
        Reference<beans::XPropertySet> other = left ? Cell(table, col - 1, row) : Cell(table, col, row - 1);
        if (other.is())
            other->setPropertyValue(left ? OUString("RightBorder") : OUString("BottomBorder"), NoLine());
    }
};

// Constructing an editor already starts the office or connects to it, so it can take a while and
// can throw.
TOfficeEditor::TOfficeEditor() : FImpl(std::make_unique<TImpl>()) {
    TOffice::Instance().Ensure();
}

TOfficeEditor::~TOfficeEditor() {
    CloseDocument(); // handles the office's own exceptions itself
}

void TOfficeEditor::Open(const QString& fileName) {
    // The old document is closed first, and Ensure is called again because the office may have
    // gone away since the constructor ran. Marks and FMerged belong to one document; left over,
    // they would send the merge passes to cells of the new one.
    CloseDocument();
    TOffice::Instance().Ensure();
    FImpl->Marks.clear();
    FMerged = false;
    FImpl->Call([&] {
        Reference<frame::XComponentLoader> loader(TOffice::Instance().Impl()->Desktop, UNO_QUERY_THROW);
        // Opened for writing, because Save stores back to the same place. Hidden keeps a window
        // from appearing.
        Sequence<beans::PropertyValue> args =
            Props({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(false))});
        FImpl->Doc = loader->loadComponentFromURL(ToOU(ToUrl(fileName)), OUString("_blank"), 0, args);
    });
    // The loader may also succeed with something other than a text document, such as a
    // spreadsheet. That is closed again before the error is thrown, so the editor does not hold a
    // document its other methods cannot work on.
    if (!FImpl->Doc.is() || !Reference<text::XTextDocument>(FImpl->Doc, UNO_QUERY).is()) {
        CloseDocument();
        throw EQxError(QStringLiteral("文字处理程序不能打开文档：") + QDir::toNativeSeparators(fileName));
    }
}

namespace {

// A cell a table column writes one record into.
struct TColumnCell {
    int Col = 0;
    int Row = 0;
    QString Value;
    bool Merged = false; // equal to the record before: left empty, the line between them removed
    bool Fresh = false;  // made by the fill (a row or column appended, a piece split off): empty
};

// Keeps the cells of a table asked for while it lives: no row or column of the
// table may be inserted, removed or split meanwhile.
class TCellCache {
public:
    // The cache has one slot for the whole editor. Two of these must not live at the same time:
    // the second would take the slot over, and its end would leave the first without one.
    TCellCache(TOfficeEditor::TImpl& d, const Reference<text::XTextTable>& table) : D(d) {
        D.CachedTable = table;
        D.CachedCells.clear();
    }
    ~TCellCache() {
        D.CachedTable.clear();
        D.CachedCells.clear();
    }
    TCellCache(const TCellCache&) = delete;
    TCellCache& operator=(const TCellCache&) = delete;

private:
    TOfficeEditor::TImpl& D;
};

// Holds the state of one fill. Fill and HeaderText build it by listing the values in the order of
// the fields below, so a field added or moved here has to be matched in both places.
struct TFillRun {
    TOfficeEditor::TImpl& D;
    IFillSource& Source;
    // Refers to the editor's FMerged in a fill, so a merge found in a column is still known when
    // Fill decides about MergePasses.
    bool& Merged;
    // The value of the record before, as written, that is after a zero was blanked. Column skips
    // the comparison for its first record, so a value left from an earlier column has no effect.
    QString PrevValue;
    struct THeaderParagraph {
        Reference<text::XTextRange> Range;
        QString Text;
    };
    QList<THeaderParagraph> HeaderParagraphs;
    // Made at the first BodyPass and used again for later fields, where just the search string
    // changes.
    Reference<util::XSearchable> Searchable;
    Reference<util::XSearchDescriptor> Descriptor;

    // Writes a single value (or a picture) over the match.
    void Single(const Reference<text::XTextRange>& range, const QString& name, const QString& format,
                bool pictures) {
        // When the source answers true, the field counts as a picture even if it has no bytes: the
        // placeholder is then removed and nothing is put in its place. For header text pictures is
        // false, and the source is not asked for one.
        QByteArray bytes;
        if (pictures && Source.SinglePicture(name, bytes)) {
            ClearStrike(range);
            range->setString(OUString());
            if (!bytes.isEmpty()) {
                try {
                    InsertPicture(range, bytes);
                } catch (const uno::Exception&) {
                    // The match is already empty, which is what a failed picture leaves.
                }
            }
            return;
        }
        // The source can report a value as unreadable; a single space is then written, so the
        // placeholder still disappears.
        bool readable = true;
        QString text = Source.SingleText(name, format, readable);
        if (!readable)
            text = QStringLiteral(" ");
        ClearStrike(range);
        range->setString(ToOU(text));
    }

    void InsertPicture(const Reference<text::XTextRange>& range, const QByteArray& bytes) {
        const QString file =
            D.Work.filePath(QUuid::createUuid().toString(QUuid::Id128).toUpper() + QStringLiteral(".jpg"));
        // The picture goes through a file because the office loads it by URL. The file is closed
        // before the URL is handed over, so that its buffered bytes are on disk, and the guard
        // declared after that deletes it on every later way out, exceptions included.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return;
        out.close();
        struct TRemove {
            QString F;
            ~TRemove() { QFile::remove(F); }
        } remove{file};
        Reference<graphic::XGraphicProvider> provider = graphic::GraphicProvider::create(D.Context());
        Sequence<beans::PropertyValue> args = Props({Prop("URL", Any(ToOU(ToUrl(file))))});
        Reference<graphic::XGraphic> picture = provider->queryGraphic(args);
        if (!picture.is())
            return;
        Reference<lang::XMultiServiceFactory> factory(D.Doc, UNO_QUERY_THROW);
        Reference<text::XTextContent> object(
            factory->createInstance(OUString("com.sun.star.text.TextGraphicObject")), UNO_QUERY_THROW);
        Reference<beans::XPropertySet> props(object, UNO_QUERY_THROW);
        props->setPropertyValue(OUString("Graphic"), Any(picture));
        // Anchored as a character, the picture takes the place of the match in the line and moves
        // with the text.
        props->setPropertyValue(OUString("AnchorType"), Any(text::TextContentAnchorType_AS_CHARACTER));
        // Sizes are in hundredths of a millimetre. Without a usable physical size, pixels are
        // converted at 96 to the inch: 96 pixels give 96 * 2540 / 96 = 2540, which is 25.4 mm.
        awt::Size size;
        Reference<beans::XPropertySet> info(picture, UNO_QUERY);
        if (info.is())
            info->getPropertyValue(OUString("Size100thMM")) >>= size;
        if (size.Width <= 0 || size.Height <= 0) {
            awt::Size pixels;
            if (info.is())
                info->getPropertyValue(OUString("SizePixel")) >>= pixels;
            size.Width = pixels.Width * 2540 / 96;
            size.Height = pixels.Height * 2540 / 96;
        }
        // A picture wider than a page's text would push the layout apart.
        if (size.Width > 15000 && size.Width > 0) {
            // Keeps the proportions: 20000 by 10000 becomes 15000 by 7500. The product is taken in
            // 64 bits, since a height above about 143000 times 15000 no longer fits an int.
            size.Height = int(qint64(size.Height) * 15000 / size.Width);
            size.Width = 15000;
        }
        // With no size known, none is set and the office chooses one.
        if (size.Width > 0 && size.Height > 0) {
            props->setPropertyValue(OUString("Width"), Any(size.Width));
            props->setPropertyValue(OUString("Height"), Any(size.Height));
        }
        // The last argument makes the picture replace the range instead of standing beside it.
        range->getText()->insertTextContent(range, object, true);
    }

    // Divides one cell into n pieces, one below the other when rows is true and side by side
    // otherwise. The office counts cuts, not pieces, hence "pieces - 1". If it refuses to do it in
    // one go, the steps from SplitSteps are applied one after another to the cell of the same
    // name; a step that fails does not stop the next, and the result is not reported. A piece
    // still missing shows up later, when its cell is asked for.
    void Split(const Reference<text::XTextTable>& table, const QString& cellName, int n, bool rows) {
        const auto split = [&](int pieces) {
            try {
                Reference<text::XTextTableCursor> cursor = table->createCursorByCellName(ToOU(cellName));
                return cursor.is() && cursor->splitRange(sal_Int16(pieces - 1), rows);
            } catch (const uno::Exception&) {
                return false;
            }
        };
        if (split(n))
            return;
        for (int pieces : SplitSteps(n))
            split(pieces);
    }

    // Writes the records of a column: runs of cells in one range call each (values,
    // then the strike-through taken off their text), a merged cell that may hold text
    // of the template on its own. A table whose cells cannot be addressed as a range
    // (cells split into pieces of their own) is written cell by cell.
    void WriteCells(const Reference<text::XTextTable>& table, const QList<TColumnCell>& cells,
                    bool horizontal) {
        qsizetype i = 0;
        while (i < cells.size()) {
            const TColumnCell& t = cells.at(i);
            // A merged cell that was in the template keeps its own text; inside a range call it
            // would be overwritten with an empty string. With the values x, x, y, z going into
            // existing rows, the first is written as a run of one, the second is handled alone,
            // and the last two share one call.
            if (t.Merged && !t.Fresh) {
                WriteCell(table, t);
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            while (end < cells.size() && (!cells.at(end).Merged || cells.at(end).Fresh))
                ++end;
            // Cells the template had may hold struck text the values would take over;
            // the placeholder's own cell was cleared before.
            for (qsizetype k = qMax<qsizetype>(i, 1); k < end; ++k)
                if (!cells.at(k).Fresh)
                    ClearStrike(CellText(table, cells.at(k)));
            // On false nothing has been written yet, so the cells can be written one at a time
            // without doubling anything.
            if (!WriteRange(table, cells.mid(i, end - i), horizontal))
                for (qsizetype k = i; k < end; ++k)
                    WriteCell(table, cells.at(k));
            i = end;
        }
    }

    bool WriteRange(const Reference<text::XTextTable>& table, const QList<TColumnCell>& run,
                    bool horizontal) {
        const qsizetype n = run.size();
        // The outer sequence holds rows and the inner ones columns, and the shape must fit the
        // range exactly: four records along a row are one row of four values, four records down a
        // column are four rows of one value.
        Sequence<Sequence<Any>> data(horizontal ? 1 : sal_Int32(n));
        Sequence<Any>* rows = data.getArray();
        if (horizontal)
            rows[0].realloc(sal_Int32(n));
        for (qsizetype k = 0; k < n; ++k) {
            const Any value(ToOU(run.at(k).Merged ? QString() : run.at(k).Value));
            if (horizontal)
                rows[0].getArray()[k] = value;
            else
                rows[k] = Sequence<Any>(&value, 1);
        }
        // For example "B2:B5" for four records down from B2. The run has no gaps, so its first and
        // last cells describe it completely.
        const QString name =
            CellNameOf(run.first().Col, run.first().Row) + u':' + CellNameOf(run.last().Col, run.last().Row);
        Reference<sheet::XCellRangeData> range;
        try {
            Reference<table::XCellRange> cells(table, UNO_QUERY_THROW);
            range.set(cells->getCellRangeByName(ToOU(name)), UNO_QUERY_THROW);
        } catch (const lang::DisposedException&) {
            // Rethrown so that it reaches Call, which marks the office as lost; the handler below
            // would take it for a table that has no ranges.
            throw;
        } catch (const uno::Exception&) {
            return false; // not addressable as a range: cell by cell
        }
        // Stands outside the try on purpose: a failure while writing is an error for the caller,
        // not a reason to start again cell by cell.
        range->setDataArray(data);
        return true;
    }

    // Throws when the table has no such cell, where D.Cell would just give an empty reference.
    Reference<text::XText> CellText(const Reference<text::XTextTable>& table, const TColumnCell& t) {
        Reference<text::XText> text(D.Cell(table, t.Col, t.Row), UNO_QUERY);
        if (!text.is())
            throw EQxError(QStringLiteral("表格中没有单元格%1").arg(CellNameOf(t.Col, t.Row)));
        return text;
    }

    // A merged cell only loses its strike-through here; its text is left alone. A fresh cell needs
    // no clearing, because it was made from a cell that had been cleared.
    void WriteCell(const Reference<text::XTextTable>& table, const TColumnCell& t) {
        Reference<text::XText> text = CellText(table, t);
        if (!t.Fresh)
            ClearStrike(text);
        if (!t.Merged)
            text->setString(ToOU(t.Value));
    }

    // Writes the values of one field into consecutive cells, starting at the cell of the match.
    // The first letter of the mode gives the direction (H along the row, V down the column). The
    // last one tells whether the records take whole cells of the table (U) or pieces of the
    // placeholder's cell (F). The order is fixed: clear the strike-through, make the cells, draw
    // the separating lines, write the values, then remove the lines between merged records. The
    // value replaces the whole text of the cell, not just the match.
    void Column(const Reference<text::XTextRange>& range, const QString& name, const TPlaceholder& p,
                const QString& matched) {
        const bool horizontal = p.Mode.startsWith(u'H');
        const bool grows = p.Mode.endsWith(u'U');
        const bool blankZero = p.Flags.contains(u'B');
        const bool merge = p.Flags.contains(u'A');
        const bool follow = p.Flags.contains(u'C');
        const QStringList values = Source.ColumnTexts(name, p.Format);
        const int n = int(values.size());
        // Where the match is, in one call: its table and cell (void outside a table).
        Reference<text::XTextTable> table;
        Reference<table::XCell> cell;
        try {
            Reference<beans::XMultiPropertySet> rp(range, UNO_QUERY_THROW);
            const OUString names[] = {OUString("Cell"), OUString("TextTable")}; // sorted
            const Sequence<Any> where = rp->getPropertyValues(Sequence<OUString>(names, 2));
            where[0] >>= cell;
            where[1] >>= table;
        } catch (const beans::UnknownPropertyException&) {
            // Text that can hold no table (a frame's, a header's): not in a table.
        }
        if (!table.is() || !cell.is())
            throw EQxError(QStringLiteral("“%1”不在表格中，不能填入明细数据").arg(matched));
        Reference<beans::XPropertySet> cellProps(cell, UNO_QUERY_THROW);
        OUString cellName;
        cellProps->getPropertyValue(OUString("CellName")) >>= cellName;
        int c = 0;
        int r = 0;
        if (!ParseCellName(FromOU(cellName), c, r))
            throw EQxError(QStringLiteral("“%1”所在的单元格已拆分，不能填入明细数据").arg(matched));
        Reference<text::XText> cellText(cell, UNO_QUERY_THROW);
        // Cleared before rows, columns or pieces are made from the cell, so that none
        // of them takes the strike-through over.
        ClearStrike(cellText);
        // Without records the whole cell is emptied, including text around the placeholder, and
        // the table keeps its size.
        if (n == 0) {
            cellText->setString(OUString());
            return;
        }
        if (!grows)
            Split(table, FromOU(cellName), n, !horizontal);
        // Rows and columns are only appended from here on: the names of the cells
        // asked for stay theirs.
        const TCellCache cache(D, table);
        Reference<table::XTableColumns> columns;
        Reference<table::XTableRows> rowList;
        // Stays 0 for the splitting modes, which neither ask for the table's size nor append to
        // it.
        int count = 0;
        if (p.Mode == u"HU") {
            columns = table->getColumns();
            count = columns->getCount();
        } else if (p.Mode == u"VU") {
            rowList = table->getRows();
            count = rowList->getCount();
        }
        // A placeholder in the last row (column) grows the table by a row (column) for
        // every further record; elsewhere the records go into the rows that follow.
        const bool appends = (p.Mode == u"HU" && c == count) || (p.Mode == u"VU" && r == count);
        const QString tableName = TOfficeEditor::TImpl::TableName(table);
        QList<TColumnCell> cells;
        cells.reserve(n);
        for (int i = 0; i < n; ++i) {
            TColumnCell t;
            t.Col = horizontal ? c + i : c;
            t.Row = horizontal ? r : r + i;
            t.Value = values.at(i);
            // Blanked before the comparison below, so two zeros in a row count as equal, and so do
            // a zero and an empty value next to it.
            if (blankZero && t.Value == u"0")
                t.Value.clear();
            t.Fresh = i > 0 && (appends || !grows);
            // The first record of a column is always written.
            t.Merged = merge && i > 0 && t.Value == PrevValue;
            const QString key = tableName + u'!' + CellNameOf(t.Col, t.Row);
            if (t.Merged) {
                Merged = true;
                D.Marks.insert(key, u'A');
            }
            // Set after 'A' on purpose or not, this one stays: with both flags the cell ends up as
            // a follower, while t.Merged still removes its line further down.
            if (follow)
                D.Marks.insert(key, horizontal ? u'H' : u'V');
            PrevValue = t.Value;
            cells.append(t);
        }
        if (p.Mode == u"HU" || p.Mode == u"VU") {
            // A growing column draws the line its records are separated by: the left
            // line of a cell along a row is its top line, the top line of a cell down a
            // column its right line.
            const OUString to = horizontal ? OUString("LeftBorder") : OUString("TopBorder");
            const OUString from = horizontal ? OUString("TopBorder") : OUString("RightBorder");
            Any line;
            for (const TColumnCell& t : std::as_const(cells)) {
                // Stopping here also matters for the cache: cells still to be appended do not
                // exist yet, and asking for them now would store empty references under their
                // names.
                if (t.Fresh)
                    break;
                Reference<beans::XPropertySet> target = D.Cell(table, t.Col, t.Row);
                if (!target.is())
                    throw EQxError(QStringLiteral("表格中没有单元格%1").arg(CellNameOf(t.Col, t.Row)));
                if (!line.hasValue())
                    line = target->getPropertyValue(from); // the placeholder's
                else
                    target->setPropertyValue(to, target->getPropertyValue(from));
            }
            // The placeholder's line is read in the first round of the loop and kept, because it
            // serves both this cell and the appended copies.
            Reference<beans::XPropertySet> placeholder = D.Cell(table, c, r);
            placeholder->setPropertyValue(to, line);
            // Inserting at index count puts the new ones behind the last, so existing cell names
            // stay valid. The placeholder's own cell takes the first record, hence n - 1: with 3
            // rows and 4 records, three rows go in at index 3.
            if (appends && n > 1) {
                if (horizontal)
                    columns->insertByIndex(count, n - 1);
                else
                    rowList->insertByIndex(count, n - 1);
                // The rows and columns appended are copies of the placeholder's, all
                // alike: the office leaves a line off them where the cell before has
                // one. Its own lines are the placeholder's, and so are the copies'.
                Reference<beans::XPropertySet> copy = D.Cell(table, cells.at(1).Col, cells.at(1).Row);
                if (!copy.is())
                    throw EQxError(QStringLiteral("表格中没有单元格%1")
                                       .arg(CellNameOf(cells.at(1).Col, cells.at(1).Row)));
                // One copy stands for the rest, so a column whose copies already have the line
                // costs a single comparison instead of a call for each record.
                if (!SameLine(copy->getPropertyValue(to), line))
                    for (const TColumnCell& t : std::as_const(cells))
                        if (t.Fresh)
                            D.Cell(table, t.Col, t.Row)->setPropertyValue(to, line);
            }
        }
        WriteCells(table, cells, horizontal);
        // Has to come after the lines are drawn above, which would otherwise put back what is
        // removed here.
        for (const TColumnCell& t : std::as_const(cells))
            if (t.Merged)
                D.RemoveLine(table, t.Col, t.Row, horizontal);
        if (p.Mode == u"HU") {
            try {
                EvenColumns(table);
            } catch (const uno::Exception&) {
                // A table too complex to share out keeps the widths Writer gave it.
            }
        }
    }

    // Writer has no fitting of a table to its content: the columns a row grew by share
    // the table's width with the others evenly, so that no column is squeezed.
    static void EvenColumns(const Reference<text::XTextTable>& table) {
        Reference<beans::XPropertySet> props(table, UNO_QUERY_THROW);
        Sequence<text::TableColumnSeparator> separators;
        // Separator positions are shares of this sum, not lengths.
        sal_Int16 sum = 0;
        if (!(props->getPropertyValue(OUString("TableColumnSeparators")) >>= separators) ||
            !(props->getPropertyValue(OUString("TableColumnRelativeSum")) >>= sum) ||
            separators.getLength() == 0)
            return;
        const sal_Int32 columns = separators.getLength() + 1;
        text::TableColumnSeparator* s = separators.getArray();
        // With a sum of 10000 and three separators there are four columns, and the separators go
        // to 2500, 5000 and 7500. Multiplying before dividing keeps rounding from adding up from
        // one column to the next.
        for (sal_Int32 i = 0; i < separators.getLength(); ++i)
            s[i].Position = sal_Int16(sum * (i + 1) / columns);
        props->setPropertyValue(OUString("TableColumnSeparators"), Any(separators));
    }

    // True when the match was filled (so that the search starts again).
    bool Match(const Reference<text::XTextRange>& range, const QRegularExpression& re, const QString& name,
               bool inHeader) {
        const QString text = FromOU(range->getString());
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch() || !IsStruck(range))
            return false;
        const TPlaceholder p = ParsePlaceholderOptions(m.captured(1));
        if (inHeader || !p.IsColumn) {
            // Header placeholders are single values whatever their options say.
            Single(range, name, p.Format, !inHeader);
            return true;
        }
        // A column placeholder with another mode is left in the document as it stands.
        if (p.Mode != u"HU" && p.Mode != u"VU" && p.Mode != u"HF" && p.Mode != u"VF")
            return false;
        Column(range, name, p, text);
        return true;
    }

    // Finds the header of the page style used at the start of the document; headers of other page
    // styles are not looked at. Gives an empty reference when that style has its header switched
    // off.
    Reference<text::XText> Header() {
        Reference<text::XText> body = D.TextDoc()->getText();
        Reference<text::XTextCursor> c = body->createTextCursor();
        c->gotoStart(false);
        Reference<beans::XPropertySet> cp(c, UNO_QUERY_THROW);
        OUString styleName;
        cp->getPropertyValue(OUString("PageStyleName")) >>= styleName;
        Reference<style::XStyleFamiliesSupplier> families(D.Doc, UNO_QUERY_THROW);
        Reference<container::XNameAccess> pageStyles(
            families->getStyleFamilies()->getByName(OUString("PageStyles")), UNO_QUERY_THROW);
        Reference<beans::XPropertySet> style(pageStyles->getByName(styleName), UNO_QUERY_THROW);
        bool on = false;
        style->getPropertyValue(OUString("HeaderIsOn")) >>= on;
        Reference<text::XText> header;
        if (on)
            style->getPropertyValue(OUString("HeaderText")) >>= header;
        return header;
    }

    // The header's paragraphs with their texts, read once per fill: most fields have
    // no placeholder there, and looking costs no call to the office.
    void ReadHeader(const Reference<text::XText>& header) {
        // A header can also hold tables, which come up in the same enumeration; they are not
        // paragraphs and are passed over.
        Reference<container::XEnumerationAccess> access(header, UNO_QUERY_THROW);
        Reference<container::XEnumeration> paragraphs = access->createEnumeration();
        while (paragraphs->hasMoreElements()) {
            Reference<text::XTextRange> paragraph(paragraphs->nextElement(), UNO_QUERY);
            Reference<lang::XServiceInfo> info(paragraph, UNO_QUERY);
            if (!paragraph.is() || !info.is() ||
                !info->supportsService(OUString("com.sun.star.text.Paragraph")))
                continue;
            HeaderParagraphs.append({paragraph, FromOU(paragraph->getString())});
        }
    }

    // Searches the stored paragraph texts and goes to the office only for a match. The expression
    // comes without anchors here, since a placeholder may stand in the middle of a paragraph.
    void HeaderPass(const Reference<text::XText>& header, const QRegularExpression& re, const QString& name) {
        for (THeaderParagraph& paragraph : HeaderParagraphs) {
            qsizetype from = 0;
            // Bounds the work if a paragraph keeps matching without getting anywhere.
            for (int guard = 0; guard < 1000; ++guard) {
                const QRegularExpressionMatch m = re.match(paragraph.Text, from);
                if (!m.hasMatch())
                    break;
                Reference<text::XTextCursor> cursor =
                    header->createTextCursorByRange(paragraph.Range->getStart());
                // Moves to the start of the match without selecting, then selects across its
                // length. The offsets count from the start of the paragraph and fit only while the
                // stored text equals the document's.
                cursor->goRight(sal_Int16(m.capturedStart()), false);
                cursor->goRight(sal_Int16(m.capturedLength()), true);
                Reference<text::XTextRange> range(cursor, UNO_QUERY_THROW);
                if (Match(range, re, name, true)) {
                    // The value has shifted everything behind it, so the text is read again and
                    // searched from the front. The filled part is no longer struck and is refused
                    // if it matches again.
                    paragraph.Text = FromOU(paragraph.Range->getString());
                    from = 0;
                } else {
                    from = m.capturedEnd();
                }
            }
        }
    }

    // The same pattern is used by two engines, the office's search and Qt's in Match, so it has to
    // mean the same in both.
    void BodyPass(const QString& pattern, const QRegularExpression& re, const QString& name,
                  const Reference<text::XText>& header) {
        if (!Descriptor.is()) {
            Searchable.set(D.Doc, UNO_QUERY_THROW);
            Descriptor = Searchable->createSearchDescriptor();
            Reference<beans::XPropertySet> dp(Descriptor, UNO_QUERY_THROW);
            dp->setPropertyValue(OUString("SearchRegularExpression"), Any(true));
            dp->setPropertyValue(OUString("SearchCaseSensitive"), Any(true));
        }
        Descriptor->setSearchString(ToOU(pattern));
        Reference<uno::XInterface> found = Searchable->findFirst(Descriptor);
        for (int guard = 0; found.is() && guard < 10000; ++guard) {
            Reference<text::XTextRange> range(found, UNO_QUERY_THROW);
            // The header had its own pass.
            const bool inHeader = header.is() && Reference<uno::XInterface>(range->getText(), UNO_QUERY) ==
                                                     Reference<uno::XInterface>(header, UNO_QUERY);
            const bool filled = !inHeader && Match(range, re, name, false);
            // After a fill the found range may have been replaced and the table around it changed,
            // so the search starts from the beginning; what was filled is no longer struck. After
            // a refusal it goes on behind the match, otherwise the same text would be found again
            // until the guard ends the loop.
            found = filled ? Searchable->findFirst(Descriptor)
                           : Searchable->findNext(range->getEnd(), Descriptor);
        }
    }

    // Gives the page on which the text ends, so a cell broken across two pages belongs to the
    // second. Moves the view cursor.
    int PageOf(const Reference<text::XTextViewCursor>& view, const Reference<text::XText>& text) {
        view->gotoRange(text->getEnd(), false);
        Reference<text::XPageCursor> page(view, UNO_QUERY_THROW);
        return page->getPage();
    }

    // Runs when at least one record was merged. Followers are handled in all tables before a page
    // is asked for, because emptying cells can change row heights and with them the page breaks.
    void MergePasses() {
        Reference<text::XTextTablesSupplier> supplier(D.Doc, UNO_QUERY_THROW);
        Reference<container::XIndexAccess> tables(supplier->getTextTables(), UNO_QUERY_THROW);
        // Cells that follow a merge (flag C) are merged where their neighbour is.
        for (sal_Int32 t = 0; t < tables->getCount(); ++t) {
            Reference<text::XTextTable> table(tables->getByIndex(t), UNO_QUERY);
            if (!table.is())
                continue;
            const QString tableName = TOfficeEditor::TImpl::TableName(table);
            const Sequence<OUString> names = table->getCellNames();
            const TCellCache cache(D, table);
            for (const OUString& cellName : names) {
                const QString key = tableName + u'!' + FromOU(cellName);
                const QChar mark = D.Marks.value(key);
                int c = 0;
                int r = 0;
                if ((mark != u'H' && mark != u'V') || !ParseCellName(FromOU(cellName), c, r))
                    continue;
                try {
                    Reference<beans::XPropertySet> cell = D.Cell(table, c, r);
                    // A follower along a row looks at the cell above it, one down a column at the
                    // cell to its left. With 'V' on C5, a B5 without a top line means that B5 was
                    // merged with B4, so C5 is emptied and loses its line to C4 as well.
                    if (mark == u'H' && !HasLine(D.Cell(table, c, r - 1), OUString("LeftBorder"))) {
                        Reference<text::XText>(cell, UNO_QUERY_THROW)->setString(OUString());
                        D.RemoveLine(table, c, r, true);
                    } else if (mark == u'V' && !HasLine(D.Cell(table, c - 1, r), OUString("TopBorder"))) {
                        Reference<text::XText>(cell, UNO_QUERY_THROW)->setString(OUString());
                        D.RemoveLine(table, c, r, false);
                        // From here on the cell counts as merged, so MergedOnNewPage also gives it
                        // a line if its group goes over a page break.
                        D.Marks.insert(key, u'A');
                    }
                } catch (const lang::DisposedException&) {
                    throw;
                } catch (const uno::Exception&) {
                    // A cell that cannot be merged stays as it is.
                }
            }
        }
        Reference<frame::XModel> model(D.Doc, UNO_QUERY);
        Reference<frame::XController> controller = model.is() ? model->getCurrentController() : nullptr;
        Reference<text::XTextViewCursorSupplier> views(controller, UNO_QUERY);
        // Pages can be told only through a view cursor; without one the lines at page breaks are
        // not restored.
        if (!views.is())
            return;
        const Reference<text::XTextViewCursor> view = views->getViewCursor();
        for (sal_Int32 t = 0; t < tables->getCount(); ++t) {
            Reference<text::XTextTable> table(tables->getByIndex(t), UNO_QUERY);
            if (table.is())
                MergedOnNewPage(view, table);
        }
    }

    // A merged group continued on a new page starts with a line. The cells of a column
    // go down the pages in order, so a run of merged cells whose first one's upper
    // neighbour is on the page of its last one crosses no page: only the runs that do
    // are halved until the crossing cells are found.
    void MergedOnNewPage(const Reference<text::XTextViewCursor>& view,
                         const Reference<text::XTextTable>& table) {
        const QString tableName = TOfficeEditor::TImpl::TableName(table);
        QMap<int, QList<int>> rowsOf; // merged cells below another cell, by column
        for (const OUString& cellName : table->getCellNames()) {
            int c = 0;
            int r = 0;
            // Row 1 is left out because the check needs a row above.
            if (D.Marks.value(tableName + u'!' + FromOU(cellName)) == u'A' &&
                ParseCellName(FromOU(cellName), c, r) && r > 1)
                rowsOf[c].append(r);
        }
        if (rowsOf.isEmpty())
            return;
        const TCellCache cache(D, table);
        // Neighbouring halves ask for the same rows, and each new answer means moving the view
        // cursor through the office, so the pages are remembered for this table.
        QHash<QString, int> pages;
        const auto page = [&](int c, int r) {
            const QString name = CellNameOf(c, r);
            const auto it = pages.constFind(name);
            if (it != pages.constEnd())
                return it.value();
            Reference<text::XText> text(D.Cell(table, c, r), UNO_QUERY_THROW);
            return pages[name] = PageOf(view, text);
        };
        for (auto it = rowsOf.begin(); it != rowsOf.end(); ++it) {
            const int c = it.key();
            QList<int>& rows = it.value();
            // The halving relies on ascending rows, since the pages of a column rise with them.
            std::sort(rows.begin(), rows.end());
            // Say rows 3 to 10 are merged and page 2 begins at row 7. Row 2 and row 10 differ, so
            // the run is halved. Rows 3 to 6 are dropped, as row 2 and row 6 share a page; rows 7
            // to 10 are halved down to row 7, whose upper neighbour is on page 1, and it gets the
            // line. Pages are asked for five rows: 2, 6, 7, 8 and 10.
            const std::function<void(qsizetype, qsizetype)> crossing = [&](qsizetype lo, qsizetype hi) {
                if (page(c, rows.at(lo) - 1) == page(c, rows.at(hi)))
                    return;
                if (lo == hi) {
                    Reference<beans::XPropertySet> cell = D.Cell(table, c, rows.at(lo));
                    // The line is taken from the cell's right border, as Column does for records
                    // going down.
                    if (!HasLine(cell, OUString("TopBorder")))
                        cell->setPropertyValue(OUString("TopBorder"),
                                               cell->getPropertyValue(OUString("RightBorder")));
                    return;
                }
                const qsizetype mid = (lo + hi) / 2;
                crossing(lo, mid);
                crossing(mid + 1, hi);
            };
            // Caught column by column, so a failure in one leaves the others to be handled.
            try {
                crossing(0, rows.size() - 1);
            } catch (const lang::DisposedException&) {
                throw;
            } catch (const uno::Exception&) {
                // Cells whose page cannot be told stay as they are.
            }
        }
    }
};

// Keeps the document's undo steps off while it lives.
class TUndoLock {
public:
    explicit TUndoLock(const Reference<lang::XComponent>& doc) {
        Reference<document::XUndoManagerSupplier> supplier(doc, UNO_QUERY);
        if (supplier.is())
            FUndo = supplier->getUndoManager();
        if (FUndo.is())
            FUndo->lock();
    }
    ~TUndoLock() {
        // A destructor must not let an exception out, least of all while another one is already on
        // its way to Call.
        if (!FUndo.is())
            return;
        try {
            FUndo->unlock();
        } catch (const uno::Exception& e) {
            // The document is filled once and closed; an office gone by now is found
            // by the next call.
            qWarning("unlocking the undo steps of a document failed: %s", qPrintable(UnoMessage(e)));
        }
    }
    TUndoLock(const TUndoLock&) = delete;
    TUndoLock& operator=(const TUndoLock&) = delete;

private:
    Reference<document::XUndoManager> FUndo;
};

} // namespace

void TOfficeEditor::Fill(const QList<TFillField>& fields, IFillSource& source) {
    if (!FImpl->Doc.is())
        throw EQxError(QStringLiteral("没有打开的文档"));
    FImpl->Call([&] {
        // FMerged goes in by reference; the empty lists stand for the header paragraphs, the
        // searchable and the descriptor, which are filled on demand.
        TFillRun run{*FImpl, source, FMerged, QString(), {}, {}, {}};
        // A filled document is never undone: the office keeps no undo steps for it.
        TUndoLock undo(FImpl->Doc);
        // Read before the first field; HeaderPass keeps the stored texts up to date as it fills
        // them.
        Reference<text::XText> header = run.Header();
        if (header.is())
            run.ReadHeader(header);
        for (const TFillField& field : fields) {
            const QString pattern = PlaceholderPattern(field.Description, field.Name);
            // Anchored for the body, where Match gets exactly what the office found and the whole
            // of it has to be the placeholder.
            const QRegularExpression re(QStringLiteral("^") + pattern + QStringLiteral("$"));
            if (header.is())
                run.HeaderPass(header, QRegularExpression(pattern), field.Name);
            run.BodyPass(pattern, re, field.Name, header);
        }
        if (FMerged)
            run.MergePasses();
    });
}

// Plain text, not a pattern, and the strike-through plays no part here. Replaces one occurrence
// and tells whether there was one.
bool TOfficeEditor::ReplaceFirst(const QString& text, const QString& value) {
    if (!FImpl->Doc.is())
        throw EQxError(QStringLiteral("没有打开的文档"));
    return FImpl->Call([&] {
        Reference<util::XSearchable> searchable(FImpl->Doc, UNO_QUERY_THROW);
        Reference<util::XSearchDescriptor> descriptor = searchable->createSearchDescriptor();
        descriptor->setSearchString(ToOU(text));
        Reference<beans::XPropertySet> dp(descriptor, UNO_QUERY_THROW);
        dp->setPropertyValue(OUString("SearchCaseSensitive"), Any(true));
        Reference<text::XTextRange> found(searchable->findFirst(descriptor), UNO_QUERY);
        if (!found.is())
            return false;
        found->setString(ToOU(value));
        return true;
    });
}

// Stores to the place the document was opened from. Without a document it does nothing, while
// ExportPdf and PrintOut throw.
void TOfficeEditor::Save() {
    if (!FImpl->Doc.is())
        return;
    FImpl->Call([&] { Reference<frame::XStorable>(FImpl->Doc, UNO_QUERY_THROW)->store(); });
}

// storeToURL writes a copy, so the document stays bound to its own file.
void TOfficeEditor::ExportPdf(const QString& pdfFile) {
    if (!FImpl->Doc.is())
        throw EQxError(QStringLiteral("没有打开的文档"));
    FImpl->Call([&] {
        Sequence<beans::PropertyValue> args = Props({Prop("FilterName", Any(OUString("writer_pdf_Export")))});
        Reference<frame::XStorable>(FImpl->Doc, UNO_QUERY_THROW)->storeToURL(ToOU(ToUrl(pdfFile)), args);
    });
}

// Just remembers the name; PrintOut hands it to the office. An empty name leaves the document's
// printer unchanged.
void TOfficeEditor::SetPrinter(const QString& name) {
    FPrinter = name;
}

void TOfficeEditor::PrintOut(int copies) {
    if (!FImpl->Doc.is())
        throw EQxError(QStringLiteral("没有打开的文档"));
    FImpl->Call([&] {
        Reference<view::XPrintable> printable(FImpl->Doc, UNO_QUERY_THROW);
        if (!FPrinter.isEmpty())
            printable->setPrinter(Props({Prop("Name", Any(ToOU(FPrinter)))}));
        // Zero or negative counts print one copy. With Wait the call returns after the job has
        // been passed on, so a close that follows does not come in the middle of it.
        printable->print(
            Props({Prop("CopyCount", Any(sal_Int16(qMax(1, copies)))), Prop("Wait", Any(true))}));
    });
}

void TOfficeEditor::CloseDocument() {
    // The member is cleared before closing, so the editor no longer holds the document whatever
    // happens below, and a second call finds nothing to do. This also runs from the destructor, so
    // UNO exceptions end here. The two specific ones are caught ahead of their base class.
    Reference<lang::XComponent> doc = FImpl->Doc;
    FImpl->Doc.clear();
    if (!doc.is())
        return;
    try {
        Reference<util::XCloseable> closeable(doc, UNO_QUERY);
        // Passing true hands the document over to whoever objects to the closing; that is what the
        // veto case below depends on.
        if (closeable.is())
            closeable->close(true);
        else
            doc->dispose();
    } catch (const lang::DisposedException&) {
        TOffice::Instance().Impl()->Lost = true;
    } catch (const util::CloseVetoException&) {
        // The office still holds the document (a print job it is finishing): it closes
        // the document itself when done, and nothing is left for us to release.
    } catch (const uno::Exception& e) {
        // Closing is the last step of a rendering whose result is already written; a
        // failure here loses nothing, so it goes to the log only.
        qWarning("closing a document in the office failed: %s", qPrintable(UnoMessage(e)));
    }
}

int TOfficeEditor::TableCount() const {
    if (!FImpl->Doc.is())
        return 0;
    return FImpl->Call([&] {
        Reference<text::XTextTablesSupplier> supplier(FImpl->Doc, UNO_QUERY_THROW);
        return int(
            Reference<container::XIndexAccess>(supplier->getTextTables(), UNO_QUERY_THROW)->getCount());
    });
}

// Index counts from 0; one outside the range makes the office throw, which arrives as EQxError.
// Without a document the list is empty.
QList<TOfficeCell> TOfficeEditor::TableCells(int index) const {
    QList<TOfficeCell> cells;
    if (!FImpl->Doc.is())
        return cells;
    FImpl->Call([&] {
        Reference<text::XTextTablesSupplier> supplier(FImpl->Doc, UNO_QUERY_THROW);
        Reference<container::XIndexAccess> tables(supplier->getTextTables(), UNO_QUERY_THROW);
        Reference<text::XTextTable> table(tables->getByIndex(index), UNO_QUERY_THROW);
        for (const OUString& name : table->getCellNames()) {
            Reference<table::XCell> cell = table->getCellByName(name);
            Reference<beans::XPropertySet> props(cell, UNO_QUERY_THROW);
            TOfficeCell c;
            c.Name = FromOU(name);
            Reference<text::XText> text(cell, UNO_QUERY_THROW);
            c.Text = FromOU(text->getString());
            // A fresh cursor stands at the start; going to the end with true selects the whole
            // text. An empty cell gives an empty selection.
            Reference<text::XTextCursor> all = text->createTextCursor();
            all->gotoEnd(true);
            c.Struck = AnyStruck(Reference<text::XTextRange>(all, UNO_QUERY_THROW));
            // Each cell reports just its own borders, so a line drawn by the left or upper
            // neighbour on the shared edge does not show here.
            c.LeftLine = HasLine(props, OUString("LeftBorder"));
            c.TopLine = HasLine(props, OUString("TopBorder"));
            cells.append(c);
        }
    });
    return cells;
}

QString TOfficeEditor::BodyText() const {
    if (!FImpl->Doc.is())
        return QString();
    // The cells follow the running text, one per line, table by table, so they do not appear at
    // the place where the table stands.
    QString text = FImpl->Call([&] { return FromOU(FImpl->TextDoc()->getText()->getString()); });
    for (int t = 0; t < TableCount(); ++t)
        for (const TOfficeCell& c : TableCells(t))
            text += u'\n' + c.Text;
    return text;
}

QString TOfficeEditor::HeaderText() const {
    if (!FImpl->Doc.is())
        return QString();
    return FImpl->Call([&] {
        QString dummy;
        bool merged = false;
        // TFillRun needs a source to refer to, but Header does not ask it for anything. The local
        // merged flag keeps the editor's FMerged out of this.
        struct TNoSource : IFillSource {
            QString SingleText(const QString&, const QString&, bool&) override { return {}; }
            bool SinglePicture(const QString&, QByteArray&) override { return false; }
            QStringList ColumnTexts(const QString&, const QString&) override { return {}; }
        } none;
        TFillRun run{*FImpl, none, merged, dummy, {}, {}, {}};
        Reference<text::XText> header = run.Header();
        return header.is() ? FromOU(header->getString()) : QString();
    });
}

int TOfficeEditor::GraphicCount() const {
    if (!FImpl->Doc.is())
        return 0;
    return FImpl->Call([&] {
        Reference<text::XTextGraphicObjectsSupplier> supplier(FImpl->Doc, UNO_QUERY_THROW);
        return int(supplier->getGraphicObjects()->getElementNames().getLength());
    });
}

#else

// Gives the type declared in the class a body, so the destructor below can destroy the member that
// points to it.
struct TOfficeEditor::TImpl {};

// Still goes through Ensure, so creating an editor can throw in this build too.
TOfficeEditor::TOfficeEditor() {
    TOffice::Instance().Ensure();
}
TOfficeEditor::~TOfficeEditor() = default;
void TOfficeEditor::Open(const QString&) {}
void TOfficeEditor::Fill(const QList<TFillField>&, IFillSource&) {}
bool TOfficeEditor::ReplaceFirst(const QString&, const QString&) {
    return false;
}
void TOfficeEditor::Save() {}
void TOfficeEditor::ExportPdf(const QString&) {}
void TOfficeEditor::SetPrinter(const QString&) {}
void TOfficeEditor::PrintOut(int) {}
void TOfficeEditor::CloseDocument() {}
int TOfficeEditor::TableCount() const {
    return 0;
}
QList<TOfficeCell> TOfficeEditor::TableCells(int) const {
    return {};
}
QString TOfficeEditor::BodyText() const {
    return {};
}
QString TOfficeEditor::HeaderText() const {
    return {};
}
int TOfficeEditor::GraphicCount() const {
    return 0;
}

#endif

// Does not ask Installed first; the constructor starts the office, and its error reaches the
// caller of Create.
std::unique_ptr<TEditor> TEditor::Create() {
    return std::make_unique<TOfficeEditor>();
}

bool TEditor::Installed() {
    return TOffice::Installed();
}
