#pragma once

#include "printing/utReportLayout.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <vector>

class QPainter;

enum class TRptItemKind { Text, Line, Rect, RoundRect, Ellipse, Image };

// One thing drawn on a page, placed in millimetres from the paper's top left corner.
// Text items carry their lines as broken when the page was made, so every device
// prints the same lines; only their horizontal place is measured again on the device.
struct TRptItem {
    TRptItemKind Kind = TRptItemKind::Text;
    QRectF Box; // lines: from the top left to the bottom right corner
    bool FormPart = false;

    QStringList Lines;
    TRptFont Font;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignTop;
    double Padding = 0;
    double LineHeight = 0;
    bool Clip = false;     // the text does not fit its box
    bool Deferred = false; // a page-number variable, settled when painted
    TRptVar Var = TRptVar::PageNo;
    QString Format;

    QColor Background;
    int Border = 0;
    double BorderWidth = 0;
    QColor BorderColor;

    double PenWidth = 0;
    QColor PenColor;
    Qt::PenStyle PenStyle = Qt::SolidLine;
    QColor Brush;

    QImage Image;
    bool KeepAspect = true;
    bool Center = true;
};

struct TRptPage {
    QSizeF Size; // paper size in millimetres, as printed
    QString PaperName;
    bool Landscape = false;
    std::vector<TRptItem> Items;
};

// The pages of one generated report.
struct TReportDocument {
    std::vector<TRptPage> Pages;
    QDateTime PrintTime;

    int PageCount() const { return int(Pages.size()); }
    // The text of a page (every text item's lines, in drawing order, one per line).
    QStringList PageText(int index, bool overPrint = false) const;
};

struct TRptPaintOptions {
    bool OverPrint = false; // leave out the parts of a pre-printed form
    double DpiX = 96;
    double DpiY = 96;
    QPointF Origin;               // where the paper's corner lands, in device pixels
    bool PaperBackground = false; // fill the paper white first (previews)
};

// Paints one page at device resolution: every length is turned into device pixels, so
// a box of 30 mm in the layout measures 30 mm on paper.
void PaintReportPage(QPainter& painter, const TReportDocument& doc, int index,
                     const TRptPaintOptions& options);

// The text of a page-number or date variable on a page (1-based) of a document.
QString SystemVariableText(TRptVar var, const QString& format, int pageNo, int pageCount,
                           const QDateTime& printTime);
