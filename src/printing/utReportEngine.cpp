/*
 * Lays out a report section and its data rows into pages of placed items, measured in millimetres.
 * Generate hands the work to a TGenerator, whose PrintSectionBody walks the rows and opens and
 * closes groups; PrintBand sends a band through LayoutBand, which measures texts and grows boxes,
 * and Flow, which breaks columns and pages. Child sub-reports are laid out as blocks inside their
 * band, while section sub-reports take over the page setup for pages of their own. The steps share
 * one vertical position and a stack of frames, and rely on the data sets standing on the row being
 * printed.
 */
#include "utReportEngine.h"

#include "data/utDataSet.h"
#include "platform/qxError.h"
#include "printing/qxDisplayFormat.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kMmPerInch = 25.4;
// Texts are measured at this resolution: fine enough that the lines broken here are the
// lines every printer and the preview show.
constexpr double kMeasureDpi = 1200;
// Tolerance in millimetres for comparing sums of lengths, so that rounding does not make a band
// that fits exactly look too tall.
constexpr double kEps = 0.001;

// Font size in millimetres: 12 points are 12 / 72 * 25.4 = 4.23 mm.
double EmMm(const TRptFont& font) {
    return font.Size / 72.0 * kMmPerInch;
}

// Fonts and their metrics at the measuring resolution, kept per font.
class TMeasure {
public:
    // Creates the entry on first use. The entry lives on the heap and is not removed, so the
    // returned reference stays valid while further fonts are added.
    const QFontMetricsF& Metrics(const TRptFont& font) {
        const QString key = Key(font);
        auto it = FMetrics.find(key);
        if (it == FMetrics.end())
            it = FMetrics.emplace(key, std::make_unique<TEntry>(font)).first;
        return it->second->Metrics;
    }
    // The call to Metrics makes sure the entry exists, so the lookup after it cannot miss.
    const QFont& Font(const TRptFont& font) {
        Metrics(font);
        return FMetrics.find(Key(font))->second->Font;
    }
    // Width of a text in millimetres.
    double Width(const TRptFont& font, const QString& text) {
        return Metrics(font).horizontalAdvance(text) * kMmPerInch / kMeasureDpi;
    }
    // The text broken into lines no wider than width (millimetres); paragraphs end at
    // line feeds. Chinese text breaks between any two characters, other text at word
    // boundaries, a word longer than the line anywhere.
    QStringList Wrap(const TRptFont& font, const QString& text, double width) {
        QStringList lines;
        // 25.4 mm become 1200 pixels. The floor of one pixel keeps a box whose padding eats up its
        // width from giving the layout a zero or negative line width.
        const double px = qMax(1.0, width * kMeasureDpi / kMmPerInch);
        const QFont& qfont = Font(font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QString plain = text;
        // The pair is replaced before the lone carriage return, otherwise one line end would count
        // as two.
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        plain.replace(u'\r', u'\n');
        const QStringList paragraphs = plain.split(u'\n');
        for (const QString& paragraph : paragraphs) {
            // An empty paragraph stays as a blank line. A wholly empty text therefore gives one
            // empty line, which LayoutBand removes again.
            if (paragraph.isEmpty()) {
                lines << QString();
                continue;
            }
            QTextLayout layout(paragraph, qfont);
            layout.setTextOption(option);
            layout.beginLayout();
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(px);
                // Trimming drops the blanks left at a break, which would shift centred or
                // right-aligned lines; it also drops indentation at the start of a paragraph.
                lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
        }
        return lines;
    }

private:
    struct TEntry {
        explicit TEntry(const TRptFont& f) : Font(f.ToQFont(kMeasureDpi)), Metrics(Font) {}
        // Must stay declared before Metrics: members are initialised in this order, and the
        // metrics are built from this font.
        QFont Font;
        QFontMetricsF Metrics;
    };
    // The font's colour is not part of the key, as it does not change any width. For a 10 point
    // bold font the key ends in "|10|1000".
    static QString Key(const TRptFont& f) {
        return QStringLiteral("%1|%2|%3%4%5%6")
            .arg(f.Family)
            .arg(f.Size)
            .arg(f.Bold)
            .arg(f.Italic)
            .arg(f.Underline)
            .arg(f.StrikeOut);
    }
    std::map<QString, std::unique_ptr<TEntry>> FMetrics;
};

// Sorts a data set by the break fields of the groups for as long as the object lives and puts the
// former sort back in the destructor, also when an exception ends the printing.
class TRestoreSort {
public:
    TRestoreSort(TDataSet& ds, const std::vector<TRptGroup>& groups) : FDataSet(ds), FSort(ds.Sort()) {
        QStringList keys;
        for (const TRptGroup& group : groups) {
            // One unknown break field leaves the data set's order untouched, and the destructor
            // then has nothing to restore.
            if (!ds.FindField(group.BreakName))
                return;
            // Outer groups come first, so groups on Dept and Month sort by "Dept ASC,Month ASC".
            keys << group.BreakName + QStringLiteral(" ASC");
        }
        ds.SetSort(keys.join(u','));
        FChanged = true;
    }
    ~TRestoreSort() {
        if (FChanged)
            FDataSet.SetSort(FSort);
    }
    TRestoreSort(const TRestoreSort&) = delete;
    TRestoreSort& operator=(const TRestoreSort&) = delete;

private:
    TDataSet& FDataSet;
    QString FSort;
    bool FChanged = false;
};

// A band laid out for the current rows: its height and what it draws, placed from the
// band's top left corner.
struct TBandLayout {
    double Height = 0;
    std::vector<TRptItem> Items;
};

// A section being printed: the report, a child sub-report inside a band, or a section
// sub-report.
struct TFrame {
    const TRptSection* Sec = nullptr;
    TDataSet* Data = nullptr;
    double Indent = 0; // from the left edge of the page owner's column
    double Width = 0;
    bool Columns = false; // flows in the page owner's columns
    // Set once the title and the first column header are out. Until then page breaks do not repeat
    // this frame's headers and column ends do not print its column footer.
    bool TitleDone = false;
    // One flag per group of the section, outermost first. It tells a new page which headers to
    // repeat and the row loop which groups to open.
    std::vector<bool> GroupOpen;
};

// Holds the state of one generation run. Frames form a stack: the report at the bottom, then the
// section sub-reports being printed. The owner is the section whose page setup, page header and
// page footer are in force. Run moves the document out, so an object serves for one run.
class TGenerator {
public:
    TGenerator(const TRptSection& report, const TReportEngine& engine, const QString& mainPipeline)
        : FReport(report), FEngine(engine), FMainPipeline(mainPipeline) {}

    TReportDocument Run() {
        FDoc.PrintTime = QDateTime::currentDateTime();
        TFrame root;
        root.Sec = &FReport;
        // A main pipeline named by the caller takes precedence over the one stored in the report.
        root.Data = FEngine.Pipeline(FMainPipeline.isEmpty() ? FReport.Pipeline : FMainPipeline);
        FOwner = &FReport;
        FOwnerFrame = 0;
        // Frames are addressed by index while sub-reports push theirs; nesting is
        // bounded by the layout reader, so the vector never moves.
        FFrames.reserve(64);
        const TRptPageSetup& page = FReport.Page;
        const QSizeF size = page.Size();
        root.Width = ColumnWidth(page, size);
        root.Columns = true;
        // A data set without rows can suppress the whole report, giving a document of zero pages.
        // A missing data set does not count as empty here and leads to the blank form.
        if (root.Data && root.Data->IsEmpty() && FReport.NoData == TRptNoData::NoPages)
            return std::move(FDoc);
        FFrames.push_back(root);
        FNeedPage = true;
        PrintSectionBody(0);
        // The last page is still open when the body ends, as a page is otherwise finished when the
        // next one begins or a section sub-report takes over.
        if (FHavePage)
            FinishPage(true);
        return std::move(FDoc);
    }

private:
    // ---- values -------------------------------------------------------------------------

    QString FieldText(const TRptComponent& c) {
        // An unknown pipeline, an unknown field or a data set without rows gives an empty text,
        // which is what makes the blank form possible.
        TDataSet* ds = FEngine.Pipeline(c.Pipeline);
        if (!ds)
            return QString();
        TDataField* field = ds->FindField(c.Field);
        if (!field || ds->IsEmpty())
            return QString();
        return FormatFieldValue(*field, c.DisplayFormat);
    }

    QImage FieldImage(const TRptComponent& c) {
        TDataSet* ds = FEngine.Pipeline(c.Pipeline);
        if (!ds || ds->IsEmpty())
            return QImage();
        TDataField* field = ds->FindField(c.Field);
        if (!field || field->IsNull())
            return QImage();
        // Bytes that cannot be decoded give a null image, and AddItems then leaves the picture
        // out.
        return QImage::fromData(field->AsBytes());
    }

    // ---- band layout --------------------------------------------------------------------

    struct TPiece {
        const TRptComponent* C;
        QStringList Lines;
        // Height added to the component's own box, in millimetres.
        double Grow = 0;
        // Distance the component moves down because of growth above it.
        double Shift = 0;
        bool Clip = false;
        std::shared_ptr<TBandLayout> Child; // the rows of a child sub-report
    };

    // Works in passes over the visible components: measure each one, push down what lies below
    // growing ones, derive the band's height, then emit the items. It reads field values from the
    // current rows, so the data sets must already stand on the right row. It places nothing on a
    // page, so GroupHeight can also call it just to measure.
    TBandLayout LayoutBand(const TRptBand& band, const std::vector<const TRptComponent*>& comps,
                           double designHeight) {
        std::vector<TPiece> pieces;
        pieces.reserve(comps.size());
        for (const TRptComponent* c : comps) {
            TPiece piece{c, {}, 0, 0, false, nullptr};
            if (c->Kind == TRptKind::SubReport) {
                // A child sub-report prints its rows in its place and grows like a memo.
                piece.Child = std::make_shared<TBandLayout>(LayoutSection(*c->Sub, c->Box.width()));
                piece.Grow = qMax(0.0, piece.Child->Height - c->Box.height());
            } else if (c->IsText()) {
                QString text;
                switch (c->Kind) {
                case TRptKind::Label:
                case TRptKind::Memo:
                    text = c->Text;
                    break;
                case TRptKind::DBText:
                case TRptKind::DBMemo:
                    text = FieldText(*c);
                    break;
                default:
                    break;
                }
                // System variables are not measured here: AddItems supplies their text or defers
                // it to painting, so they neither grow nor get clipped.
                if (c->Kind != TRptKind::SysVar) {
                    const double room = c->Box.width() - 2 * c->Padding;
                    if (c->WordWrap) {
                        piece.Lines = FMeasure.Wrap(c->Font, text, room);
                    } else {
                        piece.Lines = text.split(u'\n');
                        // Without word wrap a single line wider than the room is enough to clip
                        // the whole text.
                        for (const QString& line : std::as_const(piece.Lines))
                            if (FMeasure.Width(c->Font, line) > room + kEps)
                                piece.Clip = true;
                    }
                    // Wrapping or splitting an empty text yields one empty line. Clearing it keeps
                    // an empty stretching memo from growing.
                    if (text.isEmpty())
                        piece.Lines.clear();
                    const double lineH = EmMm(c->Font) * c->LineSpacing;
                    // Four lines of 5 mm with 1 mm padding need 22 mm. A 10 mm box then grows by
                    // 12 mm if it may stretch and is clipped if not.
                    const double needed = piece.Lines.size() * lineH + 2 * c->Padding;
                    if (needed > c->Box.height() + kEps) {
                        if (c->Stretch)
                            piece.Grow = needed - c->Box.height();
                        else
                            piece.Clip = true;
                    }
                }
            }
            pieces.push_back(std::move(piece));
        }
        // Whatever lies below a growing text moves down with it.
        std::vector<size_t> order(pieces.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // From top to bottom, so that the shift of everything above a component is settled before
        // the component itself is looked at. Components with equal tops keep their layout order.
        std::stable_sort(order.begin(), order.end(), [&pieces](size_t a, size_t b) {
            return pieces[a].C->Box.top() < pieces[b].C->Box.top();
        });
        for (size_t oi = 0; oi < order.size(); ++oi) {
            TPiece& piece = pieces[order[oi]];
            for (size_t oj = 0; oj < oi; ++oj) {
                const TPiece& above = pieces[order[oj]];
                // Components beside or overlapping the growing one are not pushed; the horizontal
                // position plays no part. The largest push counts, not the sum: if A (0 to 5 mm)
                // grows by 4 and B (5 to 10 mm) by 3, B moves by 4 and C at 10 mm by 4 + 3 = 7.
                if ((above.Grow > 0 || above.Shift > 0) && above.C->Box.bottom() <= piece.C->Box.top() + kEps)
                    piece.Shift = qMax(piece.Shift, above.Shift + above.Grow);
            }
        }
        double oldBottom = 0;
        double newBottom = 0;
        // Frames and rules that follow the band's bottom neither push it nor hold it:
        // the gap under the lowest other component is what the layout asks to keep.
        for (const TPiece& piece : pieces) {
            if (piece.C->StretchWithParent)
                continue;
            oldBottom = qMax(oldBottom, piece.C->Box.bottom());
            newBottom = qMax(newBottom, piece.C->Box.bottom() + piece.Shift + piece.Grow);
        }
        TBandLayout layout;
        // With a design height of 20 mm, a lowest bottom of 15 mm and a new bottom of 21 mm, the
        // band becomes 26 mm and keeps its 5 mm gap. The result is never below the design height.
        layout.Height = designHeight + qMax(0.0, newBottom - qMax(oldBottom, 0.0));
        const double bandGrowth = layout.Height - designHeight;
        (void)band;
        for (TPiece& piece : pieces) {
            const TRptComponent& c = *piece.C;
            QRectF r = c.Box.translated(0, piece.Shift);
            r.setHeight(c.Box.height() + piece.Grow);
            // Lets a frame or vertical rule follow the band's growth. The larger value wins, so a
            // box that has already been moved or grown further is not shortened.
            if (c.StretchWithParent && bandGrowth > 0)
                r.setBottom(qMax(r.bottom(), c.Box.bottom() + bandGrowth));
            AddItems(layout, c, r, piece);
        }
        return layout;
    }

    // Turns one component into page items at its final box. The lines are moved out of the piece,
    // so a piece can be used for this just once.
    void AddItems(TBandLayout& layout, const TRptComponent& c, const QRectF& r, TPiece& piece) {
        TRptItem item;
        item.FormPart = c.FormPart;
        item.Box = r;
        switch (c.Kind) {
        case TRptKind::Label:
        case TRptKind::DBText:
        case TRptKind::Memo:
        case TRptKind::DBMemo:
        case TRptKind::SysVar:
            item.Kind = TRptItemKind::Text;
            item.Lines = std::move(piece.Lines);
            item.Font = c.Font;
            item.Align = c.Align;
            item.Padding = c.Padding;
            item.LineHeight = EmMm(c.Font) * c.LineSpacing;
            item.Clip = piece.Clip;
            item.Background = c.Color;
            item.Border = c.Border;
            item.BorderWidth = c.BorderWidth;
            item.BorderColor = c.BorderColor;
            if (c.Kind == TRptKind::SysVar) {
                item.Var = c.Var;
                item.Format = c.DisplayFormat;
                // The total number of pages is unknown until the run ends, so these are settled
                // when painted. Dates are fixed now from the document's print time, which gives
                // the same moment on each page.
                if (c.Var == TRptVar::PageNo || c.Var == TRptVar::PageCount || c.Var == TRptVar::PageNoDesc)
                    item.Deferred = true;
                else
                    item.Lines =
                        QStringList{SystemVariableText(c.Var, c.DisplayFormat, 0, 0, FDoc.PrintTime)};
            }
            break;
        case TRptKind::Line:
            item.Kind = TRptItemKind::Line;
            item.PenWidth = c.PenWidth;
            item.PenColor = c.PenColor;
            item.PenStyle = c.PenStyle;
            // A line becomes a box of zero height or width along one edge of the component, so a
            // rule at the bottom follows the box when it grows.
            switch (c.LinePos) {
            case TRptLinePos::Top:
                item.Box = QRectF(r.topLeft(), QSizeF(r.width(), 0));
                break;
            case TRptLinePos::Bottom:
                item.Box = QRectF(r.bottomLeft(), QSizeF(r.width(), 0));
                break;
            case TRptLinePos::Left:
                item.Box = QRectF(r.topLeft(), QSizeF(0, r.height()));
                break;
            case TRptLinePos::Right:
                item.Box = QRectF(r.topRight(), QSizeF(0, r.height()));
                break;
            }
            break;
        case TRptKind::Shape:
            item.Kind = c.Shape == TRptShape::Ellipse     ? TRptItemKind::Ellipse
                        : c.Shape == TRptShape::RoundRect ? TRptItemKind::RoundRect
                                                          : TRptItemKind::Rect;
            item.PenWidth = c.PenWidth;
            item.PenColor = c.PenColor;
            item.PenStyle = c.PenStyle;
            item.Brush = c.BrushColor;
            break;
        case TRptKind::Image:
        case TRptKind::DBImage:
            item.Kind = TRptItemKind::Image;
            item.Image = c.Kind == TRptKind::Image ? c.Picture : FieldImage(c);
            item.KeepAspect = c.KeepAspect;
            item.Center = c.Center;
            // Without a picture no item is added, so painting has nothing to skip.
            if (item.Image.isNull())
                return;
            break;
        case TRptKind::SubReport:
            // The child's items are relative to its own top left corner and are moved to the place
            // of the sub-report, including any shift it received. The sub-report adds no item of
            // its own.
            if (piece.Child)
                for (const TRptItem& childItem : piece.Child->Items) {
                    layout.Items.push_back(childItem);
                    layout.Items.back().Box.translate(r.left(), r.top());
                }
            return;
        }
        layout.Items.push_back(std::move(item));
    }

    // Splits a laid-out band at a height: the layout keeps what lies above, the result
    // holds the rest moved to its own top. Text is cut between lines.
    static TBandLayout Split(TBandLayout& layout, double cut) {
        TBandLayout rest;
        rest.Height = layout.Height - cut;
        std::vector<TRptItem> keep;
        for (TRptItem& item : layout.Items) {
            const double top = item.Box.top();
            const double bottom = item.Box.bottom();
            // Items that end at the cut within the tolerance stay whole in the upper part, so
            // rounding does not leave slivers on the next page.
            if (bottom <= cut + kEps) {
                keep.push_back(std::move(item));
                continue;
            }
            if (top >= cut - kEps) {
                item.Box.translate(0, -cut);
                rest.Items.push_back(std::move(item));
                continue;
            }
            // The item crosses the cut: it ends there, and a copy covering the remaining height
            // starts at the top of the rest.
            TRptItem second = item;
            second.Box = QRectF(item.Box.left(), 0, item.Box.width(), bottom - cut);
            item.Box.setBottom(cut);
            if (item.Kind == TRptItemKind::Text && !item.Deferred) {
                // With the cut at 32 mm, the box's top at 10, padding 1 and lines of 5 mm, (32 -
                // 10 - 1) / 5 = 4.2, so four lines stay. The lower bound of 0 covers a cut inside
                // the padding.
                const int fit = qMax(0, int(std::floor((cut - top - item.Padding + kEps) / item.LineHeight)));
                if (fit < item.Lines.size()) {
                    second.Lines = item.Lines.mid(fit);
                    item.Lines = item.Lines.mid(0, fit);
                    // Both parts are aligned to the top, since centring each part in its own box
                    // would open a gap at the cut. The border is left open there, so the parts
                    // read as one box.
                    item.Align = (item.Align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
                    second.Align = (second.Align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
                    item.Border &= ~rsBottom;
                    second.Border &= ~rsTop;
                } else {
                    // The lines all fit above the cut, so what continues is the empty lower part
                    // of the box with its background and remaining borders.
                    second.Lines.clear();
                    second.Border &= ~rsTop;
                }
            } else if (item.Kind == TRptItemKind::Image) {
                // A picture is never cut: it goes whole to where the rest continues.
                second.Box = QRectF(item.Box.left(), 0, item.Box.width(), bottom - top);
                rest.Items.push_back(std::move(second));
                continue;
            }
            // Rules and shapes go on in both parts: a 50 mm vertical rule cut after 20 mm draws 20
            // mm here and 30 mm in the rest.
            keep.push_back(std::move(item));
            rest.Items.push_back(std::move(second));
        }
        layout.Items = std::move(keep);
        layout.Height = cut;
        return rest;
    }

    // ---- pages -------------------------------------------------------------------------

    static double ColumnWidth(const TRptPageSetup& page, const QSizeF& size) {
        const double content = size.width() - page.Margins.left() - page.Margins.right();
        const int n = qMax(1, page.Columns);
        // A content width of 190 mm with two columns 10 mm apart gives (190 - 10) / 2 = 90 mm
        // each. The floor of 1 mm guards against margins wider than the paper.
        return qMax(1.0, (content - (n - 1) * page.ColumnSpacing) / n);
    }

    // The page setup changes while a section sub-report prints, so it is read through the owner
    // each time and not kept across PrintSectionSub.
    const TRptPageSetup& Setup() const { return FOwner->Page; }
    double PageWidth() const {
        return Setup().Size().width() - Setup().Margins.left() - Setup().Margins.right();
    }

    double FrameX(size_t frame) const {
        const TFrame& f = FFrames[frame];
        // With a left margin of 10 mm, columns of 90 mm and a spacing of 10 mm, the second column
        // (FColumn is 1) starts at 110 mm.
        double x = Setup().Margins.left() + f.Indent;
        if (f.Columns)
            x += FColumn * (ColumnWidth(Setup(), Setup().Size()) + Setup().ColumnSpacing);
        return x;
    }

    TRptPage& Page() { return FDoc.Pages.back(); }

    // Copies the items to the current page, moving them from band to paper coordinates. It does
    // not advance FY; that is the caller's task.
    void Place(const TBandLayout& layout, double x, double y) {
        TRptPage& page = Page();
        for (const TRptItem& item : layout.Items) {
            page.Items.push_back(item);
            page.Items.back().Box.translate(x, y);
        }
    }

    double FooterHeight(const TRptBand* band) const { return band ? band->Height : 0; }

    // Starts a page for the current owner. The order matters: the old page is finished while it is
    // still the last one in the document, the vertical limits are set before the page header is
    // placed, and the repeated headers come after it.
    void NewPage() {
        if (FHavePage)
            FinishPage(false);
        // Checked before the page is added, so a document of exactly MaxPages pages still passes.
        if (FDoc.PageCount() >= FEngine.MaxPages)
            throw EQxError(QStringLiteral("报表超过 %1 页，已停止生成").arg(FEngine.MaxPages));
        FDoc.Pages.emplace_back();
        FHavePage = true;
        FNeedPage = false;
        // Counts the pages of the current owner, not of the document, so the first-page setting of
        // a page header applies to each section sub-report afresh.
        ++FOwnerPages;
        const TRptPageSetup& setup = Setup();
        TRptPage& page = Page();
        page.Size = setup.Size();
        page.PaperName = setup.PaperName;
        page.Landscape = setup.Landscape;
        FY = setup.Margins.top();
        // The footer's height is kept free on each page, even on a last page that leaves the
        // footer out.
        FBottom = page.Size.height() - setup.Margins.bottom() -
                  FooterHeight(FOwner->Band(TRptBandType::PageFooter));
        FColumn = 0;
        FMaxY = FY;
        if (const TRptBand* header = FOwner->Band(TRptBandType::PageHeader);
            header && (FOwnerPages > 1 || header->PrintOnFirstPage)) {
            TBandLayout layout = LayoutBand(*header, Visible(*header), header->Height);
            Place(layout, setup.Margins.left(), FY);
            FY += layout.Height;
        }
        // Taken below the page header but above the column headers: a further column starts here
        // and repeats its column headers itself.
        FColumnTop = FY;
        ReprintHeaders();
        // Set after the headers were placed, because a page holding nothing but headers still
        // counts as fresh. Breaking it again would give a page with headers and no rows.
        FPageFresh = true;
        if (FEngine.OnPage)
            FEngine.OnPage(FDoc.PageCount());
    }

    // Column headers and the headers of open groups, of every section being printed.
    void ReprintHeaders() {
        // Starts at the owner's frame, so the headers of the report around a section sub-report do
        // not appear on the sub-report's pages.
        for (size_t i = FOwnerFrame; i < FFrames.size(); ++i) {
            TFrame& frame = FFrames[i];
            // This section is still printing its title or first column header, which would
            // otherwise appear twice.
            if (!frame.TitleDone)
                break;
            if (const TRptBand* header = frame.Sec->Band(TRptBandType::ColumnHeader))
                PlaceStatic(*header, i);
            for (size_t g = 0; g < frame.Sec->Groups.size(); ++g) {
                const TRptGroup& group = frame.Sec->Groups[g];
                if (g < frame.GroupOpen.size() && frame.GroupOpen[g] && group.ReprintHeader && group.Header &&
                    group.Header->Visible)
                    PlaceStatic(*group.Header, i);
            }
        }
    }

    // A band at the current place without any page break (headers on a fresh page).
    void PlaceStatic(const TRptBand& band, size_t frame) {
        TBandLayout layout = LayoutBand(band, Visible(band), band.Height);
        Place(layout, FrameX(frame), FY);
        FY += layout.Height;
        FMaxY = qMax(FMaxY, FY);
    }

    // Closes the column first, then prints the page footer. Afterwards no page is open, and the
    // next EnsurePage starts a new one.
    void FinishPage(bool last) {
        FinishColumn();
        if (const TRptBand* footer = FOwner->Band(TRptBandType::PageFooter);
            footer && (!last || footer->PrintOnLastPage)) {
            TBandLayout layout = LayoutBand(*footer, Visible(*footer), footer->Height);
            // The footer goes into the strip that NewPage kept free, whatever space the rows left
            // unused above it.
            const double y = Page().Size.height() - Setup().Margins.bottom() - footer->Height;
            Place(layout, Setup().Margins.left(), y);
        }
        FHavePage = false;
    }

    void FinishColumn() {
        // The column footer closes the column under its last row.
        for (size_t i = FOwnerFrame; i < FFrames.size(); ++i) {
            // A column that holds just its repeated headers gets no footer.
            if (const TRptBand* footer = FFrames[i].Sec->Band(TRptBandType::ColumnFooter);
                footer && FFrames[i].TitleDone && !FPageFresh)
                PlaceStatic(*footer, i);
        }
    }

    void NextColumnOrPage() {
        // FColumn counts from 0: with three columns, 0 and 1 move on to the next column and 2
        // starts a page. PrintSectionBody clears the Columns flag during the summary, so a break
        // there goes straight to a new page.
        if (FFrames[FOwnerFrame].Columns && FColumn + 1 < qMax(1, Setup().Columns)) {
            FinishColumn();
            ++FColumn;
            FY = FColumnTop;
            ReprintHeaders();
            FPageFresh = true;
            return;
        }
        NewPage();
    }

    // A requested page is started when something is about to be printed, not when it is asked for.
    // A band that ends with a page break as the last of the report therefore leaves no blank page
    // behind.
    void EnsurePage() {
        if (FNeedPage || !FHavePage)
            NewPage();
    }

    // Lists pointers into the band's own components. Section sub-reports are left out because
    // PrintBand prints them after the band; child sub-reports without a section are left out
    // because LayoutBand dereferences it.
    static std::vector<const TRptComponent*> Visible(const TRptBand& band) {
        std::vector<const TRptComponent*> list;
        for (const TRptComponent& c : band.Components)
            if (c.Visible &&
                (c.Kind != TRptKind::SubReport || (c.Sub && c.Behavior == TRptPrintBehavior::Child)))
                list.push_back(&c);
        return list;
    }

    // A child sub-report's bands stacked for the rows of its pipeline, as one block: the
    // title, the column header, group headers and footers, a detail band per row, the
    // summary. Without rows it is the blank form once.
    TBandLayout LayoutSection(const TRptSection& sec, double width) {
        TBandLayout block;
        // LayoutBand and this method call each other for nested sub-reports. Eight levels pass,
        // the ninth throws, which also ends a section that contains itself.
        if (++FDepth > 8)
            throw EQxError(QStringLiteral("报表的子报表嵌套过深"));
        // Appends a band under the block built so far; a missing or invisible band adds no height.
        // Page-break settings of the bands are not looked at here, since the block is broken later
        // together with its parent band.
        auto add = [&block, this](const TRptBand* band) {
            if (!band || !band->Visible)
                return;
            TBandLayout part = LayoutBand(*band, Visible(*band), band->Height);
            for (TRptItem& item : part.Items) {
                item.Box.translate(0, block.Height);
                block.Items.push_back(std::move(item));
            }
            block.Height += part.Height;
        };
        (void)width;
        TDataSet* ds = FEngine.Pipeline(sec.Pipeline);
        if (ds && ds->IsEmpty() && sec.NoData == TRptNoData::NoPages) {
            --FDepth;
            return block;
        }
        add(sec.Band(TRptBandType::Title));
        add(sec.Band(TRptBandType::ColumnHeader));
        const TRptBand* detail = sec.Band(TRptBandType::Detail);
        const size_t groups = sec.Groups.size();
        // Lives until the method returns, so the rows stay in group order for the summary as well.
        std::optional<TRestoreSort> sorted;
        if (ds && groups > 0)
            sorted.emplace(*ds, sec.Groups);
        if (!ds || ds->IsEmpty()) {
            // Blank form: headers from the outside in, one detail band, footers from the inside
            // out.
            for (const TRptGroup& g : sec.Groups)
                add(g.Header ? &*g.Header : nullptr);
            add(detail);
            for (size_t g = groups; g-- > 0;)
                add(sec.Groups[g].Footer ? &*sec.Groups[g].Footer : nullptr);
        } else {
            TDisableControls quiet(*ds);
            int row = 0;
            for (ds->First(); !ds->Eof(); ds->Next(), ++row) {
                size_t open = groups;
                // Finds the outermost group whose value differs from the previous row; it and the
                // groups inside it get headers. For rows (A,1), (A,2), (B,2) the second row opens
                // the inner group and the third opens both, although the inner value stays 2.
                for (size_t g = 0; g < groups && open == groups; ++g)
                    if (row == 0 || !SameValue(BreakValue(ds, sec.Groups[g].BreakName, row - 1),
                                               BreakValue(ds, sec.Groups[g].BreakName, row)))
                        open = g;
                for (size_t g = open; g < groups; ++g)
                    add(sec.Groups[g].Header ? &*sec.Groups[g].Header : nullptr);
                add(detail);
                size_t close = groups;
                // The same test against the following row decides which footers print under this
                // one. The last row closes every group.
                for (size_t g = 0; g < groups && close == groups; ++g)
                    if (row + 1 >= ds->RecordCount() ||
                        !SameValue(BreakValue(ds, sec.Groups[g].BreakName, row),
                                   BreakValue(ds, sec.Groups[g].BreakName, row + 1)))
                        close = g;
                for (size_t g = groups; g-- > close;)
                    add(sec.Groups[g].Footer ? &*sec.Groups[g].Footer : nullptr);
            }
        }
        add(sec.Band(TRptBandType::Summary));
        --FDepth;
        return block;
    }

    // Places a laid-out band in the flow, breaking to the next column or page when it
    // does not fit and splitting it only when it is taller than an empty page.
    void Flow(TBandLayout layout, size_t frame, bool keepTogether) {
        // Comes first because the room is computed from FY and FBottom, which belong to the
        // current page.
        EnsurePage();
        // A fresh page is left out here: moving on would win no room, so an oversized band goes
        // straight to the loop below.
        if (layout.Height > FBottom - FY + kEps && !FPageFresh) {
            // A band kept together moves whole. So does one with less than 1 mm left on the page,
            // where a split would print next to nothing.
            if (keepTogether || FBottom - FY < 1) {
                NextColumnOrPage();
            } else {
                // Otherwise the remaining room is filled: a 40 mm band with 15 mm left prints 15
                // mm here and 25 mm in the next column or page.
                TBandLayout rest = Split(layout, FBottom - FY);
                Place(layout, FrameX(frame), FY);
                FY = FBottom;
                FPageFresh = false;
                NextColumnOrPage();
                layout = std::move(rest);
            }
        }
        // Reached with excess height when the band is taller than a fresh page, even if it should
        // be kept together. With 250 mm of room a 600 mm band is cut into 250, 250 and 100 mm.
        while (layout.Height > FBottom - FY + kEps) {
            const double room = FBottom - FY;
            if (room < 1) {
                // Headers fill the page: no row could ever be placed.
                throw EQxError(QStringLiteral("报表的页眉和表头占满了整页，无法打印数据"));
            }
            TBandLayout rest = Split(layout, room);
            Place(layout, FrameX(frame), FY);
            FY = FBottom;
            // Cleared before the break so that FinishColumn prints the column footer under this
            // piece.
            FPageFresh = false;
            NextColumnOrPage();
            layout = std::move(rest);
        }
        Place(layout, FrameX(frame), FY);
        FY += layout.Height;
        FMaxY = qMax(FMaxY, FY);
        // A band with neither height nor items leaves the page fresh, so a break asked for right
        // after it does not produce an empty page.
        if (!layout.Items.empty() || layout.Height > 0)
            FPageFresh = false;
    }

    // Prints a band of a section with its child sub-reports inside it, then its section
    // sub-reports after it on pages of their own.
    void PrintBand(const TRptBand& band, size_t frame) {
        if (!band.Visible)
            return;
        EnsurePage();
        // A page with nothing but headers already meets the request; breaking again would leave it
        // without rows.
        if (band.NewPageBefore && !FPageFresh)
            NextColumnOrPage();
        // The band is laid out with the values of the current rows, before its section sub-reports
        // get to move through their data.
        Flow(LayoutBand(band, Visible(band), band.Height), frame, band.KeepTogether);
        for (const TRptComponent& c : band.Components)
            if (c.Kind == TRptKind::SubReport && c.Visible && c.Sub &&
                c.Behavior == TRptPrintBehavior::Section)
                PrintSectionSub(c);
        // Just noted here; the next band to print starts the page through EnsurePage.
        if (band.NewPageAfter)
            FNeedPage = true;
    }

    // Prints a sub-report with its own page setup, page bands and page count for first-page rules,
    // then hands the pages back to the surrounding section. The pages join the same document, so
    // page numbers run on.
    void PrintSectionSub(const TRptComponent& sub) {
        TDataSet* data = FEngine.Pipeline(sub.Sub->Pipeline);
        if (data && data->IsEmpty() && sub.Sub->NoData == TRptNoData::NoPages)
            return;
        // Must happen before the owner changes: the footers of this page and the place of its
        // bottom margin belong to the surrounding section.
        if (FHavePage)
            FinishPage(false);
        const TRptSection* savedOwner = FOwner;
        const size_t savedOwnerFrame = FOwnerFrame;
        const int savedPages = FOwnerPages;
        const int savedColumn = FColumn;
        FOwner = sub.Sub.get();
        FOwnerPages = 0;
        TFrame frame;
        frame.Sec = sub.Sub.get();
        frame.Data = data;
        frame.Width = ColumnWidth(sub.Sub->Page, sub.Sub->Page.Size());
        frame.Columns = true;
        FFrames.push_back(frame);
        // The new frame becomes the lowest one whose headers and column footers are printed, which
        // hides the frames below it until the sub-report is done.
        FOwnerFrame = FFrames.size() - 1;
        FNeedPage = true;
        PrintSectionBody(FOwnerFrame);
        // Finished while the sub-report is still the owner and its frame is on the stack, so that
        // its own footers are printed.
        if (FHavePage)
            FinishPage(true);
        FFrames.pop_back();
        FOwner = savedOwner;
        FOwnerFrame = savedOwnerFrame;
        FOwnerPages = savedPages;
        FColumn = savedColumn;
        // The surrounding section goes on with a new page of its own. That is why FY and the other
        // vertical positions need no saving: NewPage sets them all again.
        FNeedPage = true;
    }

    QVariant BreakValue(TDataSet* ds, const QString& field, int row) const {
        if (!ds)
            return QVariant();
        TDataField* f = ds->FindField(field);
        if (!f)
            return QVariant();
        // The current row is read from the field, other rows by index, so neighbours can be
        // compared without moving the data set. A missing field gives a null value for each row.
        return row == ds->CurrentIndex() ? f->Value() : ds->ValueAt(row, f->Index());
    }

    // Height of the rows of the group that starts at the current row (headers and
    // footers of the group and its inner groups, each row once).
    double GroupHeight(size_t frame, size_t level) {
        // The data set must exist and have rows, as OpenGroups checks before the call.
        TFrame& f = FFrames[frame];
        TDataSet* ds = f.Data;
        const TRptSection& sec = *f.Sec;
        double height = 0;
        for (size_t g = level; g < sec.Groups.size(); ++g)
            if (sec.Groups[g].Header && sec.Groups[g].Header->Visible)
                height += LayoutBand(*sec.Groups[g].Header, Visible(*sec.Groups[g].Header),
                                     sec.Groups[g].Header->Height)
                              .Height;
        const TRptBand* detail = sec.Band(TRptBandType::Detail);
        // Laying out the detail band needs the data set to stand on each row in turn, so the
        // starting row is marked and restored. The caller prints from that row afterwards.
        const TBookmark mark = ds->GetBookmark();
        const QVariant start = BreakValue(ds, sec.Groups[level].BreakName, ds->CurrentIndex());
        {
            TDisableControls quiet(*ds);
            while (!ds->Eof()) {
                if (detail)
                    height += LayoutBand(*detail, Visible(*detail), detail->Height).Height;
                const int row = ds->CurrentIndex();
                // Looks ahead before moving, so the walk ends on the group's last row, or on the
                // last row of the data set.
                if (row + 1 >= ds->RecordCount() ||
                    !SameValue(BreakValue(ds, sec.Groups[level].BreakName, row + 1), start))
                    break;
                ds->Next();
            }
            ds->GotoBookmark(mark);
        }
        for (size_t g = level; g < sec.Groups.size(); ++g)
            if (sec.Groups[g].Footer && sec.Groups[g].Footer->Visible)
                height += sec.Groups[g].Footer->Height;
        return height;
    }

    // Opens the given group and those inside it, outer headers first. Page rules are checked at
    // each level, since an inner group may ask for a break that the outer one did not.
    void OpenGroups(size_t frame, size_t from) {
        TFrame& f = FFrames[frame];
        const TRptSection& sec = *f.Sec;
        for (size_t g = from; g < sec.Groups.size(); ++g) {
            const TRptGroup& group = sec.Groups[g];
            EnsurePage();
            if (group.NewPage && !FPageFresh) {
                NextColumnOrPage();
            } else if (group.KeepTogether && !FPageFresh && f.Data && !f.Data->IsEmpty()) {
                const double needed = GroupHeight(frame, g);
                const double page = FBottom - FColumnTop;
                // Moves the group when it does not fit here but would fit in an empty column. With
                // 50 mm left of 250, a group of 80 mm moves, while one of 300 mm starts here
                // because it has to be broken anyway.
                if (needed > FBottom - FY + kEps && needed <= page + kEps)
                    NextColumnOrPage();
            }
            FFrames[frame].GroupOpen[g] = true;
            if (group.Header)
                PrintBand(*group.Header, frame);
        }
    }

    // Prints footers from the innermost group outwards. The flag is cleared after the footer, so a
    // page break caused by the footer still repeats the group's header. The cleared flags tell
    // PrintSectionBody what to open at the next row.
    void CloseGroups(size_t frame, size_t from) {
        const TRptSection& sec = *FFrames[frame].Sec;
        for (size_t g = sec.Groups.size(); g-- > from;) {
            if (sec.Groups[g].Footer)
                PrintBand(*sec.Groups[g].Footer, frame);
            FFrames[frame].GroupOpen[g] = false;
        }
    }

    // Prints one section from title to summary: title, column header, then groups and details row
    // by row. The frame is addressed by index throughout because section sub-reports push and pop
    // frames in between.
    void PrintSectionBody(size_t frame) {
        const TRptSection& sec = *FFrames[frame].Sec;
        FFrames[frame].GroupOpen.assign(sec.Groups.size(), false);
        if (const TRptBand* title = sec.Band(TRptBandType::Title))
            PrintBand(*title, frame);
        if (const TRptBand* header = sec.Band(TRptBandType::ColumnHeader)) {
            EnsurePage();
            // Flowed while TitleDone is still false, so a page break caused by this header does
            // not repeat it on the new page before it is printed there.
            Flow(LayoutBand(*header, Visible(*header), header->Height), frame, true);
        }
        // From here on a new page repeats the column header and the open groups' headers.
        FFrames[frame].TitleDone = true;
        const TRptBand* detail = sec.Band(TRptBandType::Detail);
        TDataSet* ds = FFrames[frame].Data;
        // Groups gather the rows of equal break values: the rows are taken in the order
        // of the break fields (rows of one group keep their order) while the section
        // prints, and in their own order again afterwards.
        std::optional<TRestoreSort> sorted;
        if (ds && !sec.Groups.empty())
            sorted.emplace(*ds, sec.Groups);
        if (!ds || ds->IsEmpty()) {
            // No rows: the section prints once with empty values, a blank form.
            OpenGroups(frame, 0);
            if (detail)
                PrintBand(*detail, frame);
            CloseGroups(frame, 0);
        } else {
            const size_t groups = sec.Groups.size();
            ds->First();
            bool first = true;
            while (!ds->Eof()) {
                const int row = ds->CurrentIndex();
                size_t open = groups;
                // The first row opens all groups. Later rows open from the outermost group that
                // CloseGroups closed after the row before, so the break values are compared once
                // per row.
                if (first) {
                    open = 0;
                } else {
                    for (size_t g = 0; g < groups; ++g) {
                        if (!FFrames[frame].GroupOpen[g]) {
                            open = g;
                            break;
                        }
                    }
                }
                first = false;
                if (open < groups)
                    OpenGroups(frame, open);
                if (detail)
                    PrintBand(*detail, frame);
                // Groups whose break value changes with the next row (or that end with
                // the rows) print their footers under this row.
                size_t close = groups;
                // The last row has no successor to compare with and ends all groups.
                if (row + 1 >= ds->RecordCount()) {
                    close = 0;
                } else {
                    for (size_t g = 0; g < groups; ++g) {
                        const QString& name = sec.Groups[g].BreakName;
                        // The outermost change wins and takes the inner groups with it: for rows
                        // (A,1), (A,2), (B,2) the first row closes the inner group, the second
                        // closes both.
                        if (!SameValue(BreakValue(ds, name, row), BreakValue(ds, name, row + 1))) {
                            close = g;
                            break;
                        }
                    }
                }
                if (close < groups)
                    CloseGroups(frame, close);
                // Printing the row may have moved this data set, for instance when a sub-report
                // walks the same pipeline. Without going back, rows would be skipped or repeated.
                // Record numbers count from 1, the index from 0.
                if (ds->CurrentIndex() != row)
                    ds->SetRecNo(row + 1);
                ds->Next();
            }
        }
        if (frame == FOwnerFrame && FFrames[frame].Columns && Setup().Columns > 1) {
            // The summary spans the page under the longest column.
            FinishColumn();
            FColumn = 0;
            // FMaxY remembers the lowest end of the columns on this page. If the first column ends
            // at 200 mm and the last at 120 mm, the summary starts at 200 mm and overlaps neither.
            FY = qMax(FY, FMaxY);
            FPageFresh = false;
        }
        if (const TRptBand* summary = sec.Band(TRptBandType::Summary)) {
            const bool columns = FFrames[frame].Columns;
            // Without columns FrameX places the summary at the left margin, and a break inside it
            // leads to a new page and not to the next column.
            if (frame == FOwnerFrame)
                FFrames[frame].Columns = false;
            PrintBand(*summary, frame);
            FFrames[frame].Columns = columns;
        }
    }

    const TRptSection& FReport;
    const TReportEngine& FEngine;
    QString FMainPipeline;
    TReportDocument FDoc;
    TMeasure FMeasure;
    std::vector<TFrame> FFrames;
    const TRptSection* FOwner = nullptr; // the section whose page setup and page bands apply
    // Index of the owner's frame; headers and column footers are printed from this frame upwards.
    size_t FOwnerFrame = 0;
    int FOwnerPages = 0;
    // True while the last page of the document can still take bands; FinishPage clears it.
    bool FHavePage = false;
    // Asks EnsurePage for a new page before the next band, even if one is open.
    bool FNeedPage = true;
    // True while the current column or page holds nothing but headers. It prevents needless breaks
    // and column footers without rows.
    bool FPageFresh = true;
    // Top of the next band, in millimetres from the top edge of the paper.
    double FY = 0;
    // Lowest place a band may reach, above the page footer and the bottom margin.
    double FBottom = 0;
    double FColumnTop = 0;
    double FMaxY = 0;
    int FColumn = 0;
    // Nesting of child sub-reports being laid out, limited in LayoutSection.
    int FDepth = 0;
};

} // namespace

TReportEngine::TReportEngine(std::shared_ptr<const TRptSection> report) : FReport(std::move(report)) {}

TReportEngine::~TReportEngine() = default;

// Names are lowered here and in Pipeline, so "Orders" and "orders" reach the same data set. The
// data set must still exist when Generate runs.
void TReportEngine::AddPipeline(const QString& name, TDataSet* dataSet) {
    FPipelines.insert(name.toLower(), dataSet);
}

// Null for an empty or unknown name. The generator treats that as a section without rows and
// prints the blank form.
TDataSet* TReportEngine::Pipeline(const QString& name) const {
    if (name.isEmpty())
        return nullptr;
    return FPipelines.value(name.toLower());
}

int TReportEngine::FieldTypeCode(int fieldKind) {
    switch (TFieldKind(fieldKind)) {
    case TFieldKind::String:
        return QxFieldType::String;
    case TFieldKind::WideString:
        return QxFieldType::WideString;
    case TFieldKind::Memo:
        return QxFieldType::Memo;
    case TFieldKind::Integer:
    case TFieldKind::LargeInt:
        // Every integer is a number to a report, whatever its storage width.
        return QxFieldType::Integer;
    case TFieldKind::Float:
        return QxFieldType::Float;
    case TFieldKind::Bcd:
        return QxFieldType::BCD;
    case TFieldKind::Boolean:
        return QxFieldType::Boolean;
    case TFieldKind::Date:
        return QxFieldType::Date;
    case TFieldKind::Time:
        return QxFieldType::Time;
    case TFieldKind::DateTime:
        return QxFieldType::DateTime;
    case TFieldKind::Blob:
        return QxFieldType::Blob;
    case TFieldKind::Unknown:
        return 0;
    }
    // Reached for a number outside the enumeration. Like an unknown kind it gives 0, and
    // FormatFieldValue then chooses by the value itself.
    return 0;
}

QString FormatFieldValue(const TDataField& field, const QString& displayFormat) {
    const QVariant value = field.Value();
    // A null prints as nothing, whatever the format, and does not turn into a formatted zero or
    // date.
    if (value.isNull())
        return QString();
    int code = TReportEngine::FieldTypeCode(int(field.Kind()));
    // For a field of unknown kind a double is formatted as a number and anything else as text.
    if (code == 0)
        code = value.typeId() == QMetaType::Double ? QxFieldType::Float : QxFieldType::String;
    return DisplayFormatClass().Format(displayFormat, code, value);
}

TReportDocument TReportEngine::Generate() {
    if (!FReport)
        throw EQxError(QStringLiteral("没有报表格式"));
    // A new generator for each call, so the engine can generate again without leftovers of the run
    // before.
    TGenerator generator(*FReport, *this, MainPipeline);
    return generator.Run();
}
