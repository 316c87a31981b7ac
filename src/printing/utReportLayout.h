#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct TStreamComponent;

// The layout of a banded report as the print sheets store it: a report with its page,
// bands, groups and components, every length in millimetres. Stored layouts are
// component streams of the report classes below (TqrReport, TqrBand, …) after a header
// of kReportHeaderSize bytes; ReadReportLayout turns one into this tree.
//
//   object Report: TqrReport           PaperName 'A4'|'A3'|'A5'|'B5'|'Letter' or
//     DataPipeline = 'tbJsydXmxx'        PaperWidth/PaperHeight; Orientation poPortrait|
//     object Title: TqrBand              poLandscape; MarginLeft/Top/Right/Bottom;
//       BandType = btTitle               Columns, ColumnSpacing; NoDataBehavior
//       Height = 20.0
//       object Caption: TqrLabel         Left, Top, Width, Height; Caption; Font.Name,
//         …                              Font.Size (points), Font.Style; Alignment;
//       end                              Layout; Border = [bsLeft, …]; FormPart …
//     end
//     object Group1: TqrGroup            BreakName; NewPage; KeepTogether; ReprintHeader;
//       object GroupHeader: TqrBand …    holds its btGroupHeader and btGroupFooter bands
//     end
//   end

inline constexpr int kReportHeaderSize = 1000;

enum class TRptBandType {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    ColumnFooter,
    PageFooter,
    Summary
};

enum class TRptKind { Label, DBText, Memo, DBMemo, SysVar, Line, Shape, Image, DBImage, SubReport };

// System variables: page numbers are known only when every page is made, so their
// text is settled when a page is painted.
enum class TRptVar { PageNo, PageCount, PageNoDesc, Date, Time, DateTime };

enum class TRptLinePos { Top, Bottom, Left, Right };
enum class TRptShape { Rectangle, RoundRect, Ellipse };
// A child sub-report prints inside its band and stretches it; a section sub-report
// prints as a report of its own, starting on a new page.
enum class TRptPrintBehavior { Child, Section };
// ndBlankReport: a report whose pipeline has no rows prints once with empty values.
// ndNoPages: it prints nothing.
enum class TRptNoData { BlankReport, NoPages };

// Sides of a text box's border.
enum TRptSide { rsLeft = 1, rsTop = 2, rsRight = 4, rsBottom = 8 };

struct TRptFont {
    QString Family = QStringLiteral("宋体");
    double Size = 10.5; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QColor Color = Qt::black;

    // The font at a pixel size for a resolution (pixels per inch).
    QFont ToQFont(double dpi) const;
};

struct TRptSection;

struct TRptComponent {
    TRptKind Kind = TRptKind::Label;
    QString Name;
    QRectF Box; // within its band
    bool Visible = true;
    // Part of the pre-printed form: left out when printing over such a form ("套打").
    bool FormPart = false;

    // Text components.
    QString Text; // Caption, or the Lines of a memo joined by "\n"
    QString Pipeline;
    QString Field;
    QString DisplayFormat;
    TRptFont Font;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = false;
    bool Stretch = false; // grows downwards until its whole text shows
    double Padding = 0.5;
    double LineSpacing = 1.2; // line height as a multiple of the font size
    QColor Color;             // background; invalid for none
    int Border = 0;           // TRptSide bits
    double BorderWidth = 0.2;
    QColor BorderColor = Qt::black;
    TRptVar Var = TRptVar::PageNo;

    // Lines and shapes.
    TRptLinePos LinePos = TRptLinePos::Top;
    double PenWidth = 0.2;
    QColor PenColor = Qt::black;
    Qt::PenStyle PenStyle = Qt::SolidLine;
    TRptShape Shape = TRptShape::Rectangle;
    QColor BrushColor; // invalid for no fill
    // The bottom follows the band's bottom when the band grows (frames, column rules).
    bool StretchWithParent = false;

    // Images, scaled into the box.
    QImage Picture;
    bool KeepAspect = true;
    bool Center = true;

    // Sub-reports.
    std::shared_ptr<TRptSection> Sub;
    TRptPrintBehavior Behavior = TRptPrintBehavior::Child;

    bool IsText() const;
};

struct TRptBand {
    TRptBandType Type = TRptBandType::Detail;
    QString Name;
    double Height = 10;
    bool Visible = true;
    // Moved whole to the next page (or column) when it does not fit; only a band taller
    // than a page is split.
    bool KeepTogether = true;
    bool NewPageBefore = false;
    bool NewPageAfter = false;
    // Page headers and footers.
    bool PrintOnFirstPage = true;
    bool PrintOnLastPage = true;
    std::vector<TRptComponent> Components;

    bool HasSubReport() const;
};

struct TRptGroup {
    QString Name;
    QString BreakName; // a field of the section's pipeline
    bool NewPage = false;
    bool KeepTogether = false;
    bool ReprintHeader = true; // the header repeats at the top of each page of the group
    std::optional<TRptBand> Header;
    std::optional<TRptBand> Footer;
};

struct TRptPageSetup {
    QString PaperName = QStringLiteral("A4");
    QSizeF Paper{210, 297}; // portrait width and height
    bool Landscape = false;
    QMarginsF Margins{20, 15, 20, 15};
    int Columns = 1;
    double ColumnSpacing = 5;

    // Paper size as printed (landscape swaps the sides).
    QSizeF Size() const;
};

// The report itself or one of its sub-reports.
struct TRptSection {
    QString Name;
    QString Pipeline;
    TRptNoData NoData = TRptNoData::BlankReport;
    TRptPageSetup Page;
    std::vector<TRptBand> Bands;   // every band but the groups' own
    std::vector<TRptGroup> Groups; // outer first

    const TRptBand* Band(TRptBandType type) const;
    // Every sub-report of this section and of its sub-reports, depth first.
    std::vector<TRptSection*> SubReports() const;
    std::vector<TRptComponent*> SubReportComponents() const;
    // Some sub-report anywhere below prints as a section.
    bool HasSectionSubReport() const;
};

// The report of a stored layout: its header (kept, never interpreted) and its root.
struct TRptReport {
    QByteArray Header;
    std::shared_ptr<TRptSection> Root;
};

// Reads a stored layout: the header, then the binary component stream. Throws EQxError
// with a clear text when the content is too short, not a stream, or not a report.
TRptReport ReadReportLayout(const QByteArray& content);
// Builds the report from a component tree whose root is a TqrReport. Throws EQxError.
std::shared_ptr<TRptSection> ReportFromComponent(const TStreamComponent& root);
// The stored form of a layout in the component stream's binary form: header + stream.
QByteArray StoredReportLayout(const QByteArray& binaryStream);
