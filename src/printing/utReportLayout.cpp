/*
 * Turns a stored report layout, a fixed-size header followed by a binary component stream, into
 * the tree of sections, groups, bands and components that the rest of the program works with.
 * ReadReportLayout splits off the header and parses the stream, then ReadSection, ReadBand and
 * ReadComponent descend through it, with sub-reports leading back to ReadSection. Each level
 * passes its font down as the starting point for its children. Optional properties that are
 * missing fall back to defaults, while an unknown class, a misplaced band or too deep nesting
 * throws EQxError. Small queries over the finished tree close the code.
 */
#include "utReportLayout.h"

#include "platform/qxError.h"
#include "platform/utComponentStream.h"
#include "platform/utLayoutGraphics.h"

#include <cmath>

namespace {

// Lengths beyond these are damaged layouts, not reports: a page larger than two metres
// or a component far off the page would only make endless pages.
constexpr double kMaxLength = 2000;
// Upper bound for the Columns property; a larger number is reduced to this, not rejected.
constexpr int kMaxColumns = 12;

// Gives an empty string when the property is missing or is not an identifier. Empty matches no
// keyword in Named, so callers then keep the default they started with.
QString Ident(const TStreamComponent& c, const char* name) {
    const TStreamValue* v = c.Property(QLatin1String(name));
    return v && v->Kind == TStreamValueKind::Ident ? v->Text : QString();
}

QString Text(const TStreamComponent& c, const char* name) {
    const TStreamValue* v = c.Property(QLatin1String(name));
    return v && v->IsString() ? v->Text : QString();
}

// The default serves twice: for a missing property, and as ToBool's fallback for a present one.
bool Bool(const TStreamComponent& c, const char* name, bool defaultValue) {
    const TStreamValue* v = c.Property(QLatin1String(name));
    return v ? v->ToBool(defaultValue) : defaultValue;
}

// A missing, non-numeric or non-finite property gives defaultValue exactly as passed, without
// clamping. Any other number is pulled into low..high, so with the default bounds -3 becomes 0 and
// 5000 becomes 2000. Callers that compute high must keep it at or above low, which qBound
// requires.
double Length(const TStreamComponent& c, const char* name, double defaultValue, double low = 0,
              double high = kMaxLength) {
    const TStreamValue* v = c.Property(QLatin1String(name));
    if (!v || !(v->IsInteger() || v->IsFloat()))
        return defaultValue;
    const double value = v->ToDouble(defaultValue);
    if (!std::isfinite(value))
        return defaultValue;
    return qBound(low, value, high);
}

// On false the color argument is untouched, so callers can pass a field directly and keep its
// preset value when the layout says nothing.
bool Color(const TStreamComponent& c, const char* name, QColor& color) {
    const TStreamValue* v = c.Property(QLatin1String(name));
    qint64 stored = 0;
    if (!v || !LayoutGraphics::ColorValue(*v, stored))
        return false;
    color = LayoutGraphics::ToQColor(stored);
    return true;
}

// A missing property and an empty set both give an empty list; a caller that must tell them apart
// has to test Property first, as ReadFont does.
QStringList SetNames(const TStreamComponent& c, const char* name) {
    const TStreamValue* v = c.Property(QLatin1String(name));
    return v && v->Kind == TStreamValueKind::Set ? v->Names : QStringList();
}

bool Named(const QString& value, const char* name) {
    return value.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Starts from the parent's font and replaces just the attributes the component stores, so a band
// that sets a size alone still keeps the family and colour of its section.
TRptFont ReadFont(const TStreamComponent& c, const TRptFont& inherited) {
    TRptFont font = inherited;
    const QString family = Text(c, "Font.Name");
    if (!family.isEmpty())
        font.Family = family;
    // A numeric Font.Size takes precedence over Font.Height. If it is outside the accepted range
    // the inherited size stays, and Font.Height is not consulted.
    if (const TStreamValue* v = c.Property(QStringLiteral("Font.Size"));
        v && (v->IsInteger() || v->IsFloat())) {
        const double size = v->ToDouble(0);
        if (size > 0 && size < 500)
            font.Size = size;
    } else if (const TStreamValue* h = c.Property(QStringLiteral("Font.Height")); h && h->IsInteger()) {
        // Pixels at the 96 per inch the layout tool draws with; negative is the
        // character height.
        const double px = std::abs(double(h->Int));
        // A stored height of -16 gives 16 pixels, and 16 * 72 / 96 = 12 points. Zero keeps the
        // inherited size.
        if (px > 0 && px < 600)
            font.Size = px * 72.0 / 96.0;
    }
    // A stored style replaces all four flags together. An empty set therefore switches off an
    // inherited bold, whereas a missing property leaves it on.
    if (c.Property(QStringLiteral("Font.Style"))) {
        const QStringList style = SetNames(c, "Font.Style");
        font.Bold = style.contains(QStringLiteral("fsBold"), Qt::CaseInsensitive);
        font.Italic = style.contains(QStringLiteral("fsItalic"), Qt::CaseInsensitive);
        font.Underline = style.contains(QStringLiteral("fsUnderline"), Qt::CaseInsensitive);
        font.StrikeOut = style.contains(QStringLiteral("fsStrikeOut"), Qt::CaseInsensitive);
    }
    QColor color;
    if (Color(c, "Font.Color", color) && color.isValid())
        font.Color = color;
    return font;
}

// Any other identifier, including an empty one, gives a solid line.
Qt::PenStyle PenStyle(const QString& ident) {
    if (Named(ident, "psDash"))
        return Qt::DashLine;
    if (Named(ident, "psDot"))
        return Qt::DotLine;
    if (Named(ident, "psDashDot"))
        return Qt::DashDotLine;
    if (Named(ident, "psClear"))
        return Qt::NoPen;
    return Qt::SolidLine;
}

// Writes type only when it returns true; ReadBand treats false as a damaged layout.
bool BandTypeOf(const QString& ident, TRptBandType& type) {
    static const std::pair<const char*, TRptBandType> kTypes[] = {
        {"btTitle", TRptBandType::Title},
        {"btPageHeader", TRptBandType::PageHeader},
        {"btColumnHeader", TRptBandType::ColumnHeader},
        {"btGroupHeader", TRptBandType::GroupHeader},
        {"btDetail", TRptBandType::Detail},
        {"btGroupFooter", TRptBandType::GroupFooter},
        {"btColumnFooter", TRptBandType::ColumnFooter},
        {"btPageFooter", TRptBandType::PageFooter},
        {"btSummary", TRptBandType::Summary},
    };
    for (const auto& [name, value] : kTypes) {
        if (Named(ident, name)) {
            type = value;
            return true;
        }
    }
    return false;
}

// Declared ahead because ReadComponent and ReadSection call each other for nested sub-reports.
std::shared_ptr<TRptSection> ReadSection(const TStreamComponent& c, const TRptFont& font, int depth);

// Reads the same properties whatever the kind, so a property that has no meaning for a kind is
// stored without complaint. Only an unknown class, or children on something other than a
// sub-report, stops the reading. Where an identifier matches no keyword, the field keeps the value
// TRptComponent was created with.
TRptComponent ReadComponent(const TStreamComponent& c, const TRptFont& inherited, int depth) {
    TRptComponent r;
    r.Name = c.Name;
    const QString cls = c.ClassName;
    if (Named(cls, "TqrLabel"))
        r.Kind = TRptKind::Label;
    else if (Named(cls, "TqrDBText"))
        r.Kind = TRptKind::DBText;
    else if (Named(cls, "TqrMemo"))
        r.Kind = TRptKind::Memo;
    else if (Named(cls, "TqrDBMemo"))
        r.Kind = TRptKind::DBMemo;
    else if (Named(cls, "TqrSysVar"))
        r.Kind = TRptKind::SysVar;
    else if (Named(cls, "TqrLine"))
        r.Kind = TRptKind::Line;
    else if (Named(cls, "TqrShape"))
        r.Kind = TRptKind::Shape;
    else if (Named(cls, "TqrImage"))
        r.Kind = TRptKind::Image;
    else if (Named(cls, "TqrDBImage"))
        r.Kind = TRptKind::DBImage;
    else if (Named(cls, "TqrSubReport"))
        r.Kind = TRptKind::SubReport;
    else
        throw EQxError(QStringLiteral("报表格式中有不认识的组件类“%1”（%2）").arg(cls, c.Name));

    // Negative positions and sizes become 0 through the default lower bound of Length.
    r.Box = QRectF(Length(c, "Left", 0), Length(c, "Top", 0), Length(c, "Width", 20), Length(c, "Height", 5));
    r.Visible = Bool(c, "Visible", true);
    r.FormPart = Bool(c, "FormPart", false);
    r.Font = ReadFont(c, inherited);
    r.Text = Text(c, "Caption");
    // Lines win over Caption, and Lines.Strings wins over a plain Lines list. The items are joined
    // with line feeds into the one Text field.
    if (const TStreamValue* lines = c.Property(QStringLiteral("Lines.Strings")))
        r.Text = lines->ToStrings().join(u'\n');
    else if (const TStreamValue* lines2 = c.Property(QStringLiteral("Lines"));
             lines2 && lines2->Kind == TStreamValueKind::List)
        r.Text = lines2->ToStrings().join(u'\n');
    r.Pipeline = Text(c, "DataPipeline");
    r.Field = Text(c, "DataField");
    r.DisplayFormat = Text(c, "DisplayFormat");

    Qt::Alignment h = Qt::AlignLeft;
    const QString align = Ident(c, "Alignment");
    if (Named(align, "taCenter"))
        h = Qt::AlignHCenter;
    else if (Named(align, "taRightJustify"))
        h = Qt::AlignRight;
    Qt::Alignment v = Qt::AlignTop;
    const QString layout = Ident(c, "Layout");
    if (Named(layout, "tlCenter"))
        v = Qt::AlignVCenter;
    else if (Named(layout, "tlBottom"))
        v = Qt::AlignBottom;
    r.Align = h | v;
    // Memo kinds wrap and stretch unless the layout says otherwise; for the other kinds both are
    // off by default.
    const bool memo = r.Kind == TRptKind::Memo || r.Kind == TRptKind::DBMemo;
    r.WordWrap = Bool(c, "WordWrap", memo);
    r.Stretch = Bool(c, "Stretch", memo);
    r.Padding = Length(c, "Padding", 0.5, 0, 50);
    r.LineSpacing = Length(c, "LineSpacing", 1.2, 0.5, 5);
    // An invalid colour means no background. A Color without Transparent is kept, because the
    // inner default becomes false once the colour is valid. Transparent = True together with a
    // Color clears it again, so an explicit Transparent has the last word.
    if (!Bool(c, "Transparent", true) || c.Property(QStringLiteral("Color"))) {
        QColor color;
        if (Color(c, "Color", color))
            r.Color = color;
        if (Bool(c, "Transparent", !r.Color.isValid()))
            r.Color = QColor();
    }
    for (const QString& side : SetNames(c, "Border")) {
        if (Named(side, "bsLeft"))
            r.Border |= rsLeft;
        else if (Named(side, "bsTop"))
            r.Border |= rsTop;
        else if (Named(side, "bsRight"))
            r.Border |= rsRight;
        else if (Named(side, "bsBottom"))
            r.Border |= rsBottom;
    }
    r.BorderWidth = Length(c, "BorderWidth", 0.2, 0, 20);
    Color(c, "BorderColor", r.BorderColor);

    const QString var = Ident(c, "VarType");
    if (Named(var, "vtPageCount"))
        r.Var = TRptVar::PageCount;
    else if (Named(var, "vtPageNoDesc"))
        r.Var = TRptVar::PageNoDesc;
    else if (Named(var, "vtDate"))
        r.Var = TRptVar::Date;
    else if (Named(var, "vtTime"))
        r.Var = TRptVar::Time;
    else if (Named(var, "vtDateTime"))
        r.Var = TRptVar::DateTime;

    const QString pos = Ident(c, "Position");
    if (Named(pos, "lpBottom"))
        r.LinePos = TRptLinePos::Bottom;
    else if (Named(pos, "lpLeft"))
        r.LinePos = TRptLinePos::Left;
    else if (Named(pos, "lpRight"))
        r.LinePos = TRptLinePos::Right;
    r.PenWidth = Length(c, "Pen.Width", 0.2, 0, 20);
    Color(c, "Pen.Color", r.PenColor);
    // The check for presence matters: PenStyle turns an empty identifier into a solid line, which
    // would overwrite the preset style when nothing is stored.
    if (c.Property(QStringLiteral("Pen.Style")))
        r.PenStyle = PenStyle(Ident(c, "Pen.Style"));
    const QString shape = Ident(c, "Shape");
    if (Named(shape, "stRoundRect"))
        r.Shape = TRptShape::RoundRect;
    else if (Named(shape, "stEllipse"))
        r.Shape = TRptShape::Ellipse;
    // The colour has to be read before the style, since bsClear then discards it and leaves an
    // invalid colour, meaning no fill.
    Color(c, "Brush.Color", r.BrushColor);
    if (Named(Ident(c, "Brush.Style"), "bsClear"))
        r.BrushColor = QColor();
    r.StretchWithParent = Bool(c, "StretchWithParent", false);

    if (const TStreamValue* data = c.Property(QStringLiteral("Picture.Data"));
        data && data->Kind == TStreamValueKind::Binary)
        r.Picture = LayoutGraphics::PictureFromData(data->Bytes);
    r.KeepAspect = Bool(c, "KeepAspect", true);
    r.Center = Bool(c, "Center", true);

    // A sub-report is one stream component read twice: above as a component with a box and a
    // pipeline, and here as a section with its own page setup, bands and groups. This is the only
    // place where depth grows.
    if (r.Kind == TRptKind::SubReport) {
        r.Behavior = Named(Ident(c, "PrintBehavior"), "pbSection") ? TRptPrintBehavior::Section
                                                                   : TRptPrintBehavior::Child;
        r.Sub = ReadSection(c, r.Font, depth + 1);
    } else if (!c.Children.empty()) {
        // Children elsewhere are refused rather than dropped, so no part of a layout disappears
        // unnoticed.
        throw EQxError(QStringLiteral("报表组件“%1”不能包含其他组件").arg(c.Name));
    }
    return r;
}

// The band's font is not stored; it only serves as the base for its components. Depth passes
// through unchanged because bands do not count as nesting.
TRptBand ReadBand(const TStreamComponent& c, const TRptFont& inherited, int depth) {
    TRptBand band;
    band.Name = c.Name;
    // A band without a recognised type has no usable default, so reading stops here.
    if (!BandTypeOf(Ident(c, "BandType"), band.Type))
        throw EQxError(QStringLiteral("报表带区“%1”没有正确的类型").arg(c.Name));
    band.Height = Length(c, "Height", 10);
    band.Visible = Bool(c, "Visible", true);
    band.KeepTogether = Bool(c, "KeepTogether", true);
    band.NewPageBefore = Bool(c, "NewPageBefore", false);
    band.NewPageAfter = Bool(c, "NewPageAfter", false);
    band.PrintOnFirstPage = Bool(c, "PrintOnFirstPage", true);
    band.PrintOnLastPage = Bool(c, "PrintOnLastPage", true);
    const TRptFont font = ReadFont(c, inherited);
    for (const TStreamComponent& child : c.Children)
        band.Components.push_back(ReadComponent(child, font, depth));
    return band;
}

std::shared_ptr<TRptSection> ReadSection(const TStreamComponent& c, const TRptFont& inherited, int depth) {
    // The root is read at depth 0, so sub-reports may nest eight levels deep; the ninth throws.
    // This bounds the recursion on damaged input.
    if (depth > 8)
        throw EQxError(QStringLiteral("报表的子报表嵌套过深"));
    auto section = std::make_shared<TRptSection>();
    section->Name = c.Name;
    section->Pipeline = Text(c, "DataPipeline");
    if (Named(Ident(c, "NoDataBehavior"), "ndNoPages"))
        section->NoData = TRptNoData::NoPages;

    TRptPageSetup& page = section->Page;
    const QString paper = Text(c, "PaperName");
    static const std::pair<const char*, QSizeF> kPapers[] = {
        {"A3", {297, 420}}, {"A4", {210, 297}},         {"A5", {148, 210}},
        {"B5", {176, 250}}, {"Letter", {215.9, 279.4}}, {"Legal", {215.9, 355.6}},
    };
    // The name matches without regard to case but is stored in the table's spelling, so "a4"
    // becomes "A4". An unknown name leaves the page's preset paper in place.
    for (const auto& [name, size] : kPapers) {
        if (Named(paper, name)) {
            page.PaperName = QLatin1String(name);
            page.Paper = size;
        }
    }
    // Either dimension alone makes the paper custom, and the other one comes from the paper chosen
    // above: A4 with a PaperHeight of 100 gives 210 x 100. This must therefore follow the name
    // lookup.
    if (c.Property(QStringLiteral("PaperWidth")) || c.Property(QStringLiteral("PaperHeight"))) {
        page.PaperName = QStringLiteral("Custom");
        page.Paper = QSizeF(Length(c, "PaperWidth", page.Paper.width(), 20),
                            Length(c, "PaperHeight", page.Paper.height(), 20));
    }
    page.Landscape = Named(Ident(c, "Orientation"), "poLandscape");
    // Taken after paper and orientation are set, because the margin limits depend on the page as
    // turned. For landscape A4 the width is 297, so a stored left margin is limited to 297 / 2 - 5
    // = 143.5. The lower bound of 20 on custom paper keeps these limits at 5 or more, above their
    // lower bound of 0.
    const QSizeF size = page.Size();
    page.Margins = QMarginsF(Length(c, "MarginLeft", 20, 0, size.width() / 2 - 5),
                             Length(c, "MarginTop", 15, 0, size.height() / 2 - 5),
                             Length(c, "MarginRight", 20, 0, size.width() / 2 - 5),
                             Length(c, "MarginBottom", 15, 0, size.height() / 2 - 5));
    // Clamped first and then truncated, so 2.9 gives 2 and the result is at least 1.
    page.Columns = int(Length(c, "Columns", 1, 1, kMaxColumns));
    page.ColumnSpacing = Length(c, "ColumnSpacing", 5, 0, 100);

    const TRptFont font = ReadFont(c, inherited);
    for (const TStreamComponent& child : c.Children) {
        if (Named(child.ClassName, "TqrBand")) {
            TRptBand band = ReadBand(child, font, depth);
            // Group bands are accepted only inside a TqrGroup, where a break field belongs to
            // them.
            if (band.Type == TRptBandType::GroupHeader || band.Type == TRptBandType::GroupFooter)
                throw EQxError(QStringLiteral("分组带区“%1”必须放在分组（TqrGroup）中").arg(child.Name));
            section->Bands.push_back(std::move(band));
        } else if (Named(child.ClassName, "TqrGroup")) {
            TRptGroup group;
            group.Name = child.Name;
            group.BreakName = Text(child, "BreakName");
            group.NewPage = Bool(child, "NewPage", false);
            group.KeepTogether = Bool(child, "KeepTogether", false);
            group.ReprintHeader = Bool(child, "ReprintHeader", true);
            // Groups add a step to the font chain: section, group, band, component.
            const TRptFont groupFont = ReadFont(child, font);
            for (const TStreamComponent& b : child.Children) {
                if (!Named(b.ClassName, "TqrBand"))
                    throw EQxError(QStringLiteral("分组“%1”只能包含带区").arg(child.Name));
                TRptBand band = ReadBand(b, groupFont, depth);
                // Header and footer are each optional and may come in either order; a repeated one
                // replaces the earlier one.
                if (band.Type == TRptBandType::GroupHeader)
                    group.Header = std::move(band);
                else if (band.Type == TRptBandType::GroupFooter)
                    group.Footer = std::move(band);
                else
                    throw EQxError(QStringLiteral("分组“%1”只能包含分组头和分组尾").arg(child.Name));
            }
            // Without a break field nothing would tell where one group ends and the next begins.
            if (group.BreakName.isEmpty())
                throw EQxError(QStringLiteral("分组“%1”没有分组字段").arg(child.Name));
            section->Groups.push_back(std::move(group));
        } else {
            throw EQxError(QStringLiteral("报表“%1”中不能直接放置“%2”").arg(c.Name, child.ClassName));
        }
    }
    return section;
}

} // namespace

// Size is in points and is converted to pixels for the given resolution: 12 points give 16 pixels
// at 96 dpi and 50 at 300 dpi. The font is thus fixed to that dpi, and a caller painting at
// another resolution needs a new one.
QFont TRptFont::ToQFont(double dpi) const {
    // Layouts name the fonts of the system they were drawn on (宋体, 黑体).
    LayoutGraphics::InstallFontSubstitutes();
    QFont font(Family);
    // Rounding could give 0 for a tiny font at a low dpi, and Qt does not accept a pixel size of
    // 0.
    font.setPixelSize(qMax(1, int(std::lround(Size / 72.0 * dpi))));
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(StrikeOut);
    // Hinting fits glyphs to the pixel grid, which can make text widths differ between
    // resolutions.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

// A new kind that shows text has to be added here as well as in ReadComponent.
bool TRptComponent::IsText() const {
    return Kind == TRptKind::Label || Kind == TRptKind::DBText || Kind == TRptKind::Memo ||
           Kind == TRptKind::DBMemo || Kind == TRptKind::SysVar;
}

// Looks at the band's own components and ignores hidden sub-reports, unlike SubReportComponents,
// which includes them.
bool TRptBand::HasSubReport() const {
    for (const TRptComponent& c : Components)
        if (c.Kind == TRptKind::SubReport && c.Visible)
            return true;
    return false;
}

// Paper keeps its upright dimensions and the swap happens only here, so code that needs the real
// page must call this instead of reading Paper.
QSizeF TRptPageSetup::Size() const {
    return Landscape ? QSizeF(Paper.height(), Paper.width()) : Paper;
}

// Returns the first visible band of the type, or null. Bands inside groups are not searched. The
// pointer refers into Bands and becomes invalid when that vector reallocates.
const TRptBand* TRptSection::Band(TRptBandType type) const {
    for (const TRptBand& band : Bands)
        if (band.Type == type && band.Visible)
            return &band;
    return nullptr;
}

// Collects depth first: each sub-report is followed by those nested in it, with the section's
// bands before its groups. Hidden components and bands are included. The const_cast lets callers
// change components through a const section; the pointers stay usable only while the vectors
// holding the components are not altered.
std::vector<TRptComponent*> TRptSection::SubReportComponents() const {
    std::vector<TRptComponent*> result;
    auto visit = [&result](const TRptBand& band) {
        for (const TRptComponent& c : band.Components) {
            if (c.Kind == TRptKind::SubReport && c.Sub) {
                result.push_back(const_cast<TRptComponent*>(&c));
                for (TRptComponent* inner : c.Sub->SubReportComponents())
                    result.push_back(inner);
            }
        }
    };
    for (const TRptBand& band : Bands)
        visit(band);
    for (const TRptGroup& group : Groups) {
        if (group.Header)
            visit(*group.Header);
        if (group.Footer)
            visit(*group.Footer);
    }
    return result;
}

// The pointers are never null, as components without a section were already left out. They do not
// own the sections; the Sub of each component does.
std::vector<TRptSection*> TRptSection::SubReports() const {
    std::vector<TRptSection*> result;
    for (TRptComponent* c : SubReportComponents())
        result.push_back(c->Sub.get());
    return result;
}

// Covers every nesting level, so a section-type sub-report deep inside a child one also counts.
bool TRptSection::HasSectionSubReport() const {
    for (TRptComponent* c : SubReportComponents())
        if (c->Behavior == TRptPrintBehavior::Section)
            return true;
    return false;
}

// Starts the font chain from a default TRptFont and the nesting count from 0.
std::shared_ptr<TRptSection> ReportFromComponent(const TStreamComponent& root) {
    if (!Named(root.ClassName, "TqrReport"))
        throw EQxError(QStringLiteral("报表格式的根组件不是报表（%1）").arg(root.ClassName));
    return ReadSection(root, TRptFont(), 0);
}

TRptReport ReadReportLayout(const QByteArray& content) {
    // Equality is refused too, since a header with no stream after it holds no report.
    if (content.size() <= kReportHeaderSize)
        throw EQxError(QStringLiteral("报表格式不完整"));
    TRptReport report;
    report.Header = content.left(kReportHeaderSize);
    // The view does not copy the bytes, so content has to stay alive and unchanged until
    // ReadBinary has finished.
    const QByteArrayView stream(content.constData() + kReportHeaderSize, content.size() - kReportHeaderSize);
    if (!ComponentStream::IsBinary(stream))
        throw EQxError(QStringLiteral("报表格式不正确"));
    const std::vector<TStreamComponent> roots = ComponentStream::ReadBinary(stream);
    if (roots.size() != 1)
        throw EQxError(QStringLiteral("报表格式应只有一个报表"));
    report.Root = ReportFromComponent(roots.front());
    return report;
}

// Builds the form ReadReportLayout takes apart: a zero-filled header beginning with the mark, then
// the stream unchanged. The replacement covers as many bytes as the mark has, so the header keeps
// its size, provided kReportHeaderSize is at least the mark's 16 bytes. ReadReportLayout keeps the
// header but does not compare the mark.
QByteArray StoredReportLayout(const QByteArray& binaryStream) {
    QByteArray header(kReportHeaderSize, '\0');
    const QByteArray mark("QX report layout");
    header.replace(0, mark.size(), mark);
    return header + binaryStream;
}
