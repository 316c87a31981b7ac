#include "utOfficeEditor.h"

#include "platform/qxError.h"
#include "printing/office/utOffice.h"
#include "printing/office/utOfficeUno_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#if QX_HAVE_UNO
#include <com/sun/star/awt/FontStrikeout.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/XCell.hpp>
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

void ClearStrike(const Reference<text::XTextRange>& range) {
    Reference<beans::XPropertySet> props(range, UNO_QUERY_THROW);
    props->setPropertyValue(OUString("CharStrikeout"), Any(sal_Int16(awt::FontStrikeout::NONE)));
}

void ClearStrike(const Reference<text::XText>& text) {
    Reference<text::XTextCursor> c = text->createTextCursor();
    c->gotoStart(false);
    c->gotoEnd(true);
    ClearStrike(Reference<text::XTextRange>(c, UNO_QUERY_THROW));
}

bool HasLine(const Reference<beans::XPropertySet>& cell, const OUString& border) {
    if (!cell.is())
        return false;
    table::BorderLine2 line;
    const Any value = cell->getPropertyValue(border);
    if (!(value >>= line)) {
        table::BorderLine base;
        if (!(value >>= base))
            return false;
        return base.OuterLineWidth + base.InnerLineWidth > 0;
    }
    return line.LineStyle != table::BorderLineStyle::NONE && line.OuterLineWidth + line.InnerLineWidth > 0;
}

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
    QTemporaryDir Work{QDir::tempPath() + QStringLiteral("/qx-fill-XXXXXX")};
    // Marks of cells by table and cell name: 'A' merged, 'H'/'V' follow the merge.
    QHash<QString, QChar> Marks;

    Reference<text::XTextDocument> TextDoc() const {
        return Reference<text::XTextDocument>(Doc, UNO_QUERY_THROW);
    }
    Reference<uno::XComponentContext> Context() const { return TOffice::Instance().Impl()->Context; }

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

    Reference<text::XTextTable> TableOf(const Reference<beans::XPropertySet>& p) const {
        Reference<text::XTextTable> t;
        if (p.is() && p->getPropertySetInfo()->hasPropertyByName(OUString("TextTable")))
            p->getPropertyValue(OUString("TextTable")) >>= t;
        return t;
    }

    Reference<beans::XPropertySet> Cell(const Reference<text::XTextTable>& table, int col, int row) const {
        if (col < 1 || row < 1)
            return {};
        return Reference<beans::XPropertySet>(table->getCellByName(ToOU(CellNameOf(col, row))), UNO_QUERY);
    }

    static QString TableName(const Reference<text::XTextTable>& table) {
        Reference<container::XNamed> named(table, UNO_QUERY);
        return named.is() ? FromOU(named->getName()) : QString();
    }

    // A line between two cells is drawn by either of them: both sides go.
    void RemoveLine(const Reference<text::XTextTable>& table, int col, int row, bool left) {
        Reference<beans::XPropertySet> cell = Cell(table, col, row);
        if (!cell.is())
            return;
        cell->setPropertyValue(left ? OUString("LeftBorder") : OUString("TopBorder"), NoLine());
        Reference<beans::XPropertySet> other = left ? Cell(table, col - 1, row) : Cell(table, col, row - 1);
        if (other.is())
            other->setPropertyValue(left ? OUString("RightBorder") : OUString("BottomBorder"), NoLine());
    }
};

TOfficeEditor::TOfficeEditor() : FImpl(std::make_unique<TImpl>()) {
    TOffice::Instance().Ensure();
}

TOfficeEditor::~TOfficeEditor() {
    CloseDocument(); // handles the office's own exceptions itself
}

void TOfficeEditor::Open(const QString& fileName) {
    CloseDocument();
    TOffice::Instance().Ensure();
    FImpl->Marks.clear();
    FMerged = false;
    FImpl->Call([&] {
        Reference<frame::XComponentLoader> loader(TOffice::Instance().Impl()->Desktop, UNO_QUERY_THROW);
        Sequence<beans::PropertyValue> args =
            Props({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(false))});
        FImpl->Doc = loader->loadComponentFromURL(ToOU(ToUrl(fileName)), OUString("_blank"), 0, args);
    });
    if (!FImpl->Doc.is() || !Reference<text::XTextDocument>(FImpl->Doc, UNO_QUERY).is()) {
        CloseDocument();
        throw EQxError(QStringLiteral("文字处理程序不能打开文档：") + QDir::toNativeSeparators(fileName));
    }
}

namespace {

struct TFillRun {
    TOfficeEditor::TImpl& D;
    IFillSource& Source;
    bool& Merged;
    QString PrevValue;

    // Writes a single value (or a picture) over the match.
    void Single(const Reference<text::XTextRange>& range, const QString& name, const QString& format,
                bool pictures) {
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
        props->setPropertyValue(OUString("AnchorType"), Any(text::TextContentAnchorType_AS_CHARACTER));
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
            size.Height = int(qint64(size.Height) * 15000 / size.Width);
            size.Width = 15000;
        }
        if (size.Width > 0 && size.Height > 0) {
            props->setPropertyValue(OUString("Width"), Any(size.Width));
            props->setPropertyValue(OUString("Height"), Any(size.Height));
        }
        range->getText()->insertTextContent(range, object, true);
    }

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

    void Column(const Reference<text::XTextRange>& range, const QString& name, const TPlaceholder& p,
                const QString& matched) {
        const bool horizontal = p.Mode.startsWith(u'H');
        const bool grows = p.Mode.endsWith(u'U');
        const bool blankZero = p.Flags.contains(u'B');
        const bool merge = p.Flags.contains(u'A');
        const bool follow = p.Flags.contains(u'C');
        const QStringList values = Source.ColumnTexts(name, p.Format);
        const int n = int(values.size());
        Reference<beans::XPropertySet> rp(range, UNO_QUERY_THROW);
        Reference<text::XTextTable> table = D.TableOf(rp);
        Reference<table::XCell> cell;
        if (table.is())
            rp->getPropertyValue(OUString("Cell")) >>= cell;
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
        if (n == 0) {
            ClearStrike(cellText);
            cellText->setString(OUString());
            return;
        }
        if (!grows)
            Split(table, FromOU(cellName), n, !horizontal);
        Reference<table::XTableColumns> columns = table->getColumns();
        Reference<table::XTableRows> rowList = table->getRows();
        const int count = p.Mode == u"HU" ? columns->getCount() : p.Mode == u"VU" ? rowList->getCount() : 0;
        const QString tableName = TOfficeEditor::TImpl::TableName(table);
        bool first = true;
        for (int i = 0; i < n; ++i) {
            if (i > 0 && p.Mode == u"HU" && c == count)
                columns->insertByIndex(columns->getCount(), 1);
            if (i > 0 && p.Mode == u"VU" && r == count)
                rowList->insertByIndex(rowList->getCount(), 1);
            const int tc = horizontal ? c + i : c;
            const int tr = horizontal ? r : r + i;
            Reference<beans::XPropertySet> target = D.Cell(table, tc, tr);
            if (!target.is())
                throw EQxError(QStringLiteral("表格中没有单元格%1").arg(CellNameOf(tc, tr)));
            Reference<text::XText> targetText(target, UNO_QUERY_THROW);
            ClearStrike(targetText);
            QString value = values.at(i);
            if (blankZero && value == u"0")
                value.clear();
            if (p.Mode == u"HU")
                target->setPropertyValue(OUString("LeftBorder"),
                                         target->getPropertyValue(OUString("TopBorder")));
            else if (p.Mode == u"VU")
                target->setPropertyValue(OUString("TopBorder"),
                                         target->getPropertyValue(OUString("RightBorder")));
            const QString key = tableName + u'!' + CellNameOf(tc, tr);
            // The first record of a column is always written.
            if (merge && !first && value == PrevValue) {
                Merged = true;
                D.RemoveLine(table, tc, tr, horizontal);
                D.Marks.insert(key, u'A');
            } else {
                targetText->setString(ToOU(value));
            }
            if (follow)
                D.Marks.insert(key, horizontal ? u'H' : u'V');
            PrevValue = value;
            first = false;
        }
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
        sal_Int16 sum = 0;
        if (!(props->getPropertyValue(OUString("TableColumnSeparators")) >>= separators) ||
            !(props->getPropertyValue(OUString("TableColumnRelativeSum")) >>= sum) ||
            separators.getLength() == 0)
            return;
        const sal_Int32 columns = separators.getLength() + 1;
        text::TableColumnSeparator* s = separators.getArray();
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
        if (p.Mode != u"HU" && p.Mode != u"VU" && p.Mode != u"HF" && p.Mode != u"VF")
            return false;
        Column(range, name, p, text);
        return true;
    }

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

    void HeaderPass(const Reference<text::XText>& header, const QRegularExpression& re, const QString& name) {
        Reference<container::XEnumerationAccess> access(header, UNO_QUERY_THROW);
        Reference<container::XEnumeration> paragraphs = access->createEnumeration();
        while (paragraphs->hasMoreElements()) {
            Reference<text::XTextRange> paragraph(paragraphs->nextElement(), UNO_QUERY);
            Reference<lang::XServiceInfo> info(paragraph, UNO_QUERY);
            if (!paragraph.is() || !info.is() ||
                !info->supportsService(OUString("com.sun.star.text.Paragraph")))
                continue;
            qsizetype from = 0;
            for (int guard = 0; guard < 1000; ++guard) {
                const QString text = FromOU(paragraph->getString());
                const QRegularExpressionMatch m = re.match(text, from);
                if (!m.hasMatch())
                    break;
                Reference<text::XTextCursor> cursor = header->createTextCursorByRange(paragraph->getStart());
                cursor->goRight(sal_Int16(m.capturedStart()), false);
                cursor->goRight(sal_Int16(m.capturedLength()), true);
                Reference<text::XTextRange> range(cursor, UNO_QUERY_THROW);
                from = Match(range, re, name, true) ? 0 : m.capturedEnd();
            }
        }
    }

    void BodyPass(const QString& pattern, const QRegularExpression& re, const QString& name,
                  const Reference<text::XText>& header) {
        Reference<util::XSearchable> searchable(D.Doc, UNO_QUERY_THROW);
        Reference<util::XSearchDescriptor> descriptor = searchable->createSearchDescriptor();
        descriptor->setSearchString(ToOU(pattern));
        Reference<beans::XPropertySet> dp(descriptor, UNO_QUERY_THROW);
        dp->setPropertyValue(OUString("SearchRegularExpression"), Any(true));
        dp->setPropertyValue(OUString("SearchCaseSensitive"), Any(true));
        Reference<uno::XInterface> found = searchable->findFirst(descriptor);
        for (int guard = 0; found.is() && guard < 10000; ++guard) {
            Reference<text::XTextRange> range(found, UNO_QUERY_THROW);
            // The header had its own pass.
            const bool inHeader = header.is() && Reference<uno::XInterface>(range->getText(), UNO_QUERY) ==
                                                     Reference<uno::XInterface>(header, UNO_QUERY);
            const bool filled = !inHeader && Match(range, re, name, false);
            found = filled ? searchable->findFirst(descriptor)
                           : searchable->findNext(range->getEnd(), descriptor);
        }
    }

    int PageOf(const Reference<text::XTextViewCursor>& view, const Reference<text::XText>& text) {
        view->gotoRange(text->getEnd(), false);
        Reference<text::XPageCursor> page(view, UNO_QUERY_THROW);
        return page->getPage();
    }

    void MergePasses() {
        Reference<text::XTextTablesSupplier> supplier(D.Doc, UNO_QUERY_THROW);
        Reference<container::XIndexAccess> tables(supplier->getTextTables(), UNO_QUERY_THROW);
        for (int pass = 1; pass <= 2; ++pass) {
            Reference<text::XTextViewCursor> view;
            if (pass == 2) {
                Reference<frame::XModel> model(D.Doc, UNO_QUERY);
                Reference<frame::XController> controller =
                    model.is() ? model->getCurrentController() : nullptr;
                Reference<text::XTextViewCursorSupplier> views(controller, UNO_QUERY);
                if (!views.is())
                    return;
                view = views->getViewCursor();
            }
            for (sal_Int32 t = 0; t < tables->getCount(); ++t) {
                Reference<text::XTextTable> table(tables->getByIndex(t), UNO_QUERY);
                if (!table.is())
                    continue;
                const QString tableName = TOfficeEditor::TImpl::TableName(table);
                const Sequence<OUString> names = table->getCellNames();
                for (const OUString& cellName : names) {
                    const QString key = tableName + u'!' + FromOU(cellName);
                    const QChar mark = D.Marks.value(key);
                    int c = 0;
                    int r = 0;
                    if (mark.isNull() || !ParseCellName(FromOU(cellName), c, r))
                        continue;
                    try {
                        Reference<beans::XPropertySet> cell = D.Cell(table, c, r);
                        if (pass == 1 && mark == u'H' &&
                            !HasLine(D.Cell(table, c, r - 1), OUString("LeftBorder"))) {
                            Reference<text::XText>(cell, UNO_QUERY_THROW)->setString(OUString());
                            D.RemoveLine(table, c, r, true);
                        } else if (pass == 1 && mark == u'V' &&
                                   !HasLine(D.Cell(table, c - 1, r), OUString("TopBorder"))) {
                            Reference<text::XText>(cell, UNO_QUERY_THROW)->setString(OUString());
                            D.RemoveLine(table, c, r, false);
                            D.Marks.insert(key, u'A');
                        } else if (pass == 2 && mark == u'A' && r > 1 &&
                                   !HasLine(cell, OUString("TopBorder"))) {
                            // A merged group continued on a new page starts with a line.
                            Reference<text::XText> above(table->getCellByName(ToOU(CellNameOf(c, r - 1))),
                                                         UNO_QUERY_THROW);
                            if (PageOf(view, Reference<text::XText>(cell, UNO_QUERY_THROW)) >
                                PageOf(view, above))
                                cell->setPropertyValue(OUString("TopBorder"),
                                                       cell->getPropertyValue(OUString("RightBorder")));
                        }
                    } catch (const uno::Exception&) {
                        // A cell that cannot be merged stays as it is.
                    }
                }
            }
        }
    }
};

} // namespace

void TOfficeEditor::Fill(const QList<TFillField>& fields, IFillSource& source) {
    if (!FImpl->Doc.is())
        throw EQxError(QStringLiteral("没有打开的文档"));
    FImpl->Call([&] {
        TFillRun run{*FImpl, source, FMerged, QString()};
        Reference<text::XText> header = run.Header();
        for (const TFillField& field : fields) {
            const QString pattern = PlaceholderPattern(field.Description, field.Name);
            const QRegularExpression re(QStringLiteral("^") + pattern + QStringLiteral("$"));
            if (header.is())
                run.HeaderPass(header, QRegularExpression(pattern), field.Name);
            run.BodyPass(pattern, re, field.Name, header);
        }
        if (FMerged)
            run.MergePasses();
    });
}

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

void TOfficeEditor::Save() {
    if (!FImpl->Doc.is())
        return;
    FImpl->Call([&] { Reference<frame::XStorable>(FImpl->Doc, UNO_QUERY_THROW)->store(); });
}

void TOfficeEditor::ExportPdf(const QString& pdfFile) {
    if (!FImpl->Doc.is())
        throw EQxError(QStringLiteral("没有打开的文档"));
    FImpl->Call([&] {
        Sequence<beans::PropertyValue> args = Props({Prop("FilterName", Any(OUString("writer_pdf_Export")))});
        Reference<frame::XStorable>(FImpl->Doc, UNO_QUERY_THROW)->storeToURL(ToOU(ToUrl(pdfFile)), args);
    });
}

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
        printable->print(
            Props({Prop("CopyCount", Any(sal_Int16(qMax(1, copies)))), Prop("Wait", Any(true))}));
    });
}

void TOfficeEditor::CloseDocument() {
    Reference<lang::XComponent> doc = FImpl->Doc;
    FImpl->Doc.clear();
    if (!doc.is())
        return;
    try {
        Reference<util::XCloseable> closeable(doc, UNO_QUERY);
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
            c.Text = FromOU(Reference<text::XText>(cell, UNO_QUERY_THROW)->getString());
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
        struct TNoSource : IFillSource {
            QString SingleText(const QString&, const QString&, bool&) override { return {}; }
            bool SinglePicture(const QString&, QByteArray&) override { return false; }
            QStringList ColumnTexts(const QString&, const QString&) override { return {}; }
        } none;
        TFillRun run{*FImpl, none, merged, dummy};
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

struct TOfficeEditor::TImpl {};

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

std::unique_ptr<TEditor> TEditor::Create() {
    return std::make_unique<TOfficeEditor>();
}

bool TEditor::Installed() {
    return TOffice::Installed();
}
