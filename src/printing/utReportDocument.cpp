/*
 * Turns the finished pages of a report into drawing calls on a QPainter, and into plain text
 * lines. PaintReportPage builds a millimetre-to-pixel mapping from the options, then walks the
 * page's items in their stored order, so later items cover earlier ones, and hands texts and
 * pictures to the helpers. A small font cache is shared by the texts of one page. Page-number
 * texts are worked out by SystemVariableText at this point, because the page count is known once
 * the document is complete.
 */
#include "utReportDocument.h"

#include "printing/qxDisplayFormat.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <optional>

namespace {

constexpr double kMmPerInch = 25.4;

// Maps layout millimetres to device pixels, with separate scales for devices whose two resolutions
// differ. At 96 dpi the scale is 96 / 25.4 = 3.78, so a 30 mm box becomes 113.4 pixels wide.
struct TDevice {
    double Sx; // device pixels per millimetre
    double Sy;
    QPointF Origin;
    double Dpi;
    QPointF Point(double x, double y) const { return Origin + QPointF(x * Sx, y * Sy); }
    QRectF Rect(const QRectF& r) const {
        return QRectF(Point(r.left(), r.top()), QSizeF(r.width() * Sx, r.height() * Sy));
    }
    // A pen is always given a real width: hairline pens are slow in PDF and vanish on
    // high-resolution printers.
    QPen Pen(const QColor& color, double widthMm, Qt::PenStyle style = Qt::SolidLine) const {
        // At 96 dpi a 0.1 mm pen would be 0.38 pixels and is raised to 1; at 600 dpi it comes to
        // 2.36 pixels and keeps its width.
        QPen pen(color, qMax(1.0, widthMm * Sy), style);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }
};

// The font last set on the painter: most items of a page share one, and making a font
// and its metrics is the dearest part of drawing a text.
struct TFontState {
    // False until the first text is drawn, so a font equal to the default one is not taken as
    // already set.
    bool Valid = false;
    TRptFont Font;
    QFont QtFont;
    std::optional<QFontMetricsF> Metrics;

    bool Same(const TRptFont& f) const {
        return Valid && f.Family == Font.Family && f.Size == Font.Size && f.Bold == Font.Bold &&
               f.Italic == Font.Italic && f.Underline == Font.Underline && f.StrikeOut == Font.StrikeOut;
    }
};

// Draws background, then lines, then border, so the border stays visible on top of the fill. The
// font state must describe the font the painter currently has.
void PaintText(QPainter& p, const TDevice& d, const TRptItem& item, const QStringList& lines,
               TFontState& fs) {
    const QRectF box = d.Rect(item.Box);
    if (item.Background.isValid())
        p.fillRect(box, item.Background);
    if (!lines.isEmpty()) {
        if (!fs.Same(item.Font)) {
            // The font is set before the save below, so the restore after clipping brings back
            // this same font and the cache still matches the painter.
            fs.Font = item.Font;
            fs.QtFont = item.Font.ToQFont(d.Dpi);
            fs.Metrics.emplace(fs.QtFont, p.device());
            fs.Valid = true;
            p.setFont(fs.QtFont);
        }
        p.setPen(item.Font.Color);
        const QFontMetricsF& fm = *fs.Metrics;
        const double em = item.Font.Size / 72.0 * kMmPerInch;
        const double lineH = item.LineHeight;
        const double pad = item.Padding;
        const double textH = lineH * lines.size();
        double top = item.Box.top() + pad;
        const double inner = item.Box.height() - 2 * pad;
        // If the text is taller than the inner box the offset is negative: centred text then
        // overhangs equally above and below, bottom-aligned text at the top.
        if (item.Align & Qt::AlignVCenter)
            top += (inner - textH) / 2;
        else if (item.Align & Qt::AlignBottom)
            top += inner - textH;
        if (item.Clip) {
            p.save();
            p.setClipRect(box);
        }
        // The baseline sits where an ideographic character's em box is centred in the
        // line, so Chinese text is placed the same whatever the font's own metrics are.
        const double baseline = (lineH - em) / 2 + em * 0.88;
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            // An empty line draws nothing but still takes its height, since positions come from
            // the line index.
            if (line.isEmpty())
                continue;
            double x = item.Box.left() + pad;
            if (item.Align & (Qt::AlignHCenter | Qt::AlignRight)) {
                // The metrics are in device pixels while the layout is in millimetres, so the
                // width is converted back before it is compared with the room.
                const double width = fm.horizontalAdvance(line) / d.Sx;
                const double room = item.Box.width() - 2 * pad;
                x += (item.Align & Qt::AlignHCenter) ? (room - width) / 2 : room - width;
            }
            p.drawText(d.Point(x, top + i * lineH + baseline), line);
        }
        if (item.Clip)
            p.restore();
    }
    if (item.Border) {
        p.setPen(d.Pen(item.BorderColor, item.BorderWidth));
        const QRectF& r = item.Box;
        if (item.Border & rsLeft)
            p.drawLine(d.Point(r.left(), r.top()), d.Point(r.left(), r.bottom()));
        if (item.Border & rsTop)
            p.drawLine(d.Point(r.left(), r.top()), d.Point(r.right(), r.top()));
        if (item.Border & rsRight)
            p.drawLine(d.Point(r.right(), r.top()), d.Point(r.right(), r.bottom()));
        if (item.Border & rsBottom)
            p.drawLine(d.Point(r.left(), r.bottom()), d.Point(r.right(), r.bottom()));
    }
}

void PaintImage(QPainter& p, const TDevice& d, const TRptItem& item) {
    if (item.Image.isNull())
        return;
    QRectF target = d.Rect(item.Box);
    if (item.KeepAspect) {
        // A 400 by 200 picture in a 100 by 100 pixel target becomes 100 by 50, and centring moves
        // it down by 25.
        QSizeF size = QSizeF(item.Image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        QPointF at = target.topLeft();
        if (item.Center)
            at += QPointF((target.width() - size.width()) / 2, (target.height() - size.height()) / 2);
        target = QRectF(at, size);
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, item.Image);
    p.restore();
}

} // namespace

QString SystemVariableText(TRptVar var, const QString& format, int pageNo, int pageCount,
                           const QDateTime& printTime) {
    // The first %d takes the page number and the next one the page count; a pattern with a single
    // %d shows the page number alone. The inserted number holds digits, so searching again from
    // its start cannot hit it by mistake.
    auto pages = [&](const QString& pattern) {
        QString text = pattern;
        const int first = text.indexOf(QStringLiteral("%d"));
        if (first < 0)
            return text;
        text.replace(first, 2, QString::number(pageNo));
        const int second = text.indexOf(QStringLiteral("%d"), first);
        if (second >= 0)
            text.replace(second, 2, QString::number(pageCount));
        return text;
    };
    switch (var) {
    case TRptVar::PageNo:
        return format.contains(QStringLiteral("%d")) ? pages(format) : QString::number(pageNo);
    case TRptVar::PageCount: {
        // A format without %d gives way to a bare number here, so the index used below is never
        // -1.
        QString text = format.contains(QStringLiteral("%d")) ? format : QStringLiteral("%d");
        return text.replace(text.indexOf(QStringLiteral("%d")), 2, QString::number(pageCount));
    }
    case TRptVar::PageNoDesc:
        return pages(format.isEmpty() ? QStringLiteral("第 %d 页 共 %d 页") : format);
    case TRptVar::Date:
        return DisplayFormatClass().Format(format, QxFieldType::Date, printTime.date());
    case TRptVar::Time:
        return DisplayFormatClass().Format(format, QxFieldType::Time, printTime.time());
    case TRptVar::DateTime:
        return DisplayFormatClass().Format(format, QxFieldType::DateTime, printTime);
    }
    return QString();
}

QStringList TReportDocument::PageText(int index, bool overPrint) const {
    QStringList text;
    if (index < 0 || index >= PageCount())
        return text;
    for (const TRptItem& item : Pages.at(size_t(index)).Items) {
        if (item.Kind != TRptItemKind::Text || (overPrint && item.FormPart))
            continue;
        if (item.Deferred)
            text << SystemVariableText(item.Var, item.Format, index + 1, PageCount(), PrintTime);
        else
            text << item.Lines;
    }
    return text;
}

void PaintReportPage(QPainter& p, const TReportDocument& doc, int index, const TRptPaintOptions& options) {
    if (index < 0 || index >= doc.PageCount())
        return;
    const TRptPage& page = doc.Pages.at(size_t(index));
    TDevice d{options.DpiX / kMmPerInch, options.DpiY / kMmPerInch, options.Origin, options.DpiY};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The cache starts empty for each page, because the font the caller left on the painter is
    // unknown.
    TFontState fonts;
    if (options.PaperBackground)
        p.fillRect(d.Rect(QRectF(QPointF(0, 0), page.Size)), Qt::white);
    for (const TRptItem& item : page.Items) {
        if (options.OverPrint && item.FormPart)
            continue;
        switch (item.Kind) {
        case TRptItemKind::Text:
            if (item.Deferred)
                PaintText(
                    p, d, item,
                    {SystemVariableText(item.Var, item.Format, index + 1, doc.PageCount(), doc.PrintTime)},
                    fonts);
            else
                PaintText(p, d, item, item.Lines, fonts);
            break;
        case TRptItemKind::Line:
            if (item.PenStyle == Qt::NoPen)
                break;
            p.setPen(d.Pen(item.PenColor, item.PenWidth, item.PenStyle));
            p.drawLine(d.Point(item.Box.left(), item.Box.top()),
                       d.Point(item.Box.right(), item.Box.bottom()));
            break;
        case TRptItemKind::Rect:
        case TRptItemKind::RoundRect:
        case TRptItemKind::Ellipse: {
            // Without a pen the shape is just its fill; an invalid brush colour leaves just the
            // outline.
            p.setPen(item.PenStyle == Qt::NoPen ? QPen(Qt::NoPen)
                                                : d.Pen(item.PenColor, item.PenWidth, item.PenStyle));
            p.setBrush(item.Brush.isValid() ? QBrush(item.Brush) : QBrush(Qt::NoBrush));
            const QRectF r = d.Rect(item.Box);
            // Corner radii are an eighth of the shorter side: a 160 by 80 pixel box gets radii of
            // 10.
            if (item.Kind == TRptItemKind::Rect)
                p.drawRect(r);
            else if (item.Kind == TRptItemKind::Ellipse)
                p.drawEllipse(r);
            else
                p.drawRoundedRect(r, qMin(r.width(), r.height()) / 8, qMin(r.width(), r.height()) / 8);
            p.setBrush(Qt::NoBrush);
            break;
        }
        case TRptItemKind::Image:
            PaintImage(p, d, item);
            break;
        }
    }
    p.restore();
}
