/*
 * Implements three painted controls of a layout: a geometric shape, a picture and a bevel. In
 * each, ApplyProperty matches the property name without regard to case, stores the converted value
 * and asks for a repaint; names it does not know go to TLayoutControl. paintEvent then draws from
 * the stored members and the current size. The helpers at the top turn stored colours and
 * identifiers into Qt values.
 */
#include "qxGraphicControls.h"

#include "platform/utLayoutGraphics.h"

#include <QPainter>

namespace {

bool Is(const TStreamProperty& p, const char* name) {
    return p.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Gives the fallback both when the value cannot be read as a colour and when the result is not a
// valid QColor. TShape passes its present colour, so a bad value changes nothing.
QColor ColorOf(const TStreamValue& value, const QColor& fallback) {
    qint64 color = 0;
    if (!LayoutGraphics::ColorValue(value, color))
        return fallback;
    const QColor c = LayoutGraphics::ToQColor(color);
    return c.isValid() ? c : fallback;
}

// The case numbers are positions in the name list, so the two must change together. Index 0,
// bsSolid, has no case and takes the default.
Qt::BrushStyle BrushStyle(const TStreamValue& value) {
    switch (IdentIndex(value,
                       {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                        "bsCross", "bsDiagCross"},
                       0)) {
    case 1:
        return Qt::NoBrush;
    case 2:
        return Qt::HorPattern;
    case 3:
        return Qt::VerPattern;
    case 4:
        return Qt::FDiagPattern;
    case 5:
        return Qt::BDiagPattern;
    case 6:
        return Qt::CrossPattern;
    case 7:
        return Qt::DiagCrossPattern;
    default:
        return Qt::SolidPattern;
    }
}

// Works by position like BrushStyle. psInsideFrame, index 6, has no case and becomes a solid line;
// TShape::paintEvent insets the outline by the pen width for every style.
Qt::PenStyle PenStyle(const TStreamValue& value) {
    switch (IdentIndex(
        value, {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"}, 0)) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

} // namespace

namespace Layout {

// ------------------------------------------------------------------------ TShape

TShape::TShape(QWidget* parent) : QWidget(parent), TLayoutControl(this) {}

bool TShape::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Shape")) {
        // The index is cast straight to TShapeType, so the names must stand in the order of the
        // enum. qMax turns a negative index into stRectangle.
        Shape = TShapeType(qMax(0, IdentIndex(p.Value,
                                              {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare",
                                               "stEllipse", "stCircle"},
                                              0)));
    } else if (Is(p, "Brush.Color")) {
        Brush.setColor(ColorOf(p.Value, Brush.color()));
    } else if (Is(p, "Brush.Style")) {
        Brush.setStyle(BrushStyle(p.Value));
    } else if (Is(p, "Pen.Color")) {
        Pen.setColor(ColorOf(p.Value, Pen.color()));
    } else if (Is(p, "Pen.Width")) {
        Pen.setWidth(BoundedInt(p.Value, 0, 100, 1));
    } else if (Is(p, "Pen.Style")) {
        Pen.setStyle(PenStyle(p.Value));
    } else if (Is(p, "Pen.Mode")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    // Pen.Mode gets here too: it is accepted without effect and does not reach the base class.
    update();
    return true;
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Pen);
    painter.setBrush(Brush);
    // Width 0 counts as 1, because Qt draws such a pen one pixel wide.
    const int pw = qMax(1, Pen.width());
    // A stroke is centred on its outline, so the rectangle shrinks to keep it inside the widget.
    // For a side of 65 and a pen of 3, r runs from 1 to 62; drawRect puts the right edge at 1 + 62
    // = 63, and its stroke covers pixels 62 to 64.
    QRect r = rect().adjusted(pw / 2, pw / 2, -(pw + 1) / 2, -(pw + 1) / 2);
    if (Shape == stSquare || Shape == stRoundSquare || Shape == stCircle) {
        // The equal-sided shapes take the shorter side and are centred: in 60 by 40 the side is 40
        // and the left edge moves in by 10.
        const int side = qMin(r.width(), r.height());
        r = QRect(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
    }
    switch (Shape) {
    case stRectangle:
    case stSquare:
        painter.drawRect(r);
        break;
    case stRoundRect:
    case stRoundSquare: {
        // A quarter of the shorter side, rounded down: 62 gives a radius of 15.
        const int radius = qMin(r.width(), r.height()) / 4;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(r, radius, radius);
        break;
    }
    case stEllipse:
    case stCircle:
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawEllipse(r);
        break;
    }
}

// ------------------------------------------------------------------------ TImage

TImage::TImage(QWidget* parent) : QWidget(parent), TLayoutControl(this) {}

bool TImage::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Picture.Data")) {
        SetPicture(LayoutGraphics::PictureFromData(p.Value.Bytes));
    } else if (Is(p, "Stretch")) {
        Stretch = p.Value.ToBool(false);
    } else if (Is(p, "Center")) {
        Center = p.Value.ToBool(false);
    } else if (Is(p, "Proportional")) {
        Proportional = p.Value.ToBool(false);
    } else if (Is(p, "AutoSize")) {
        AutoSize = p.Value.ToBool(false);
    } else if (Is(p, "Transparent") || Is(p, "IncrementalDisplay")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    // Transparent and IncrementalDisplay get here as well, accepted without effect.
    update();
    return true;
}

// AutoSize waits for this call because it and the picture may be stored in either order. The
// widget and Bounds get the same size. A picture set later through SetPicture does not resize the
// control.
void TImage::LayoutLoaded(TLayoutLoadContext&) {
    if (AutoSize && !FPicture.isNull()) {
        resize(FPicture.size());
        Bounds.setSize(FPicture.size());
    }
}

void TImage::SetPicture(const QImage& image) {
    FPicture = image;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize size = FPicture.size();
    // Stretch fills the widget or, with Proportional, takes the largest size of the same aspect
    // that fits, enlarging if needed. Without Stretch, Proportional only shrinks: in a 100 by 100
    // widget a 200 by 100 picture becomes 100 by 50, while a 50 by 25 one keeps its size.
    if (Stretch) {
        size = Proportional ? size.scaled(this->size(), Qt::KeepAspectRatio) : this->size();
    } else if (Proportional && (size.width() > width() || size.height() > height())) {
        size.scale(this->size(), Qt::KeepAspectRatio);
    }
    QPoint at(0, 0);
    // The offset is negative for a picture larger than the widget: 200 in 100 starts at -50, so
    // the middle shows and the edges are cut off.
    if (Center)
        at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    painter.drawImage(QRect(at, size), FPicture);
}

// ------------------------------------------------------------------------ TBevel

TBevel::TBevel(QWidget* parent) : QWidget(parent), TLayoutControl(this) {}

bool TBevel::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Shape")) {
        // As in TShape, the position in this list becomes the enum value, so both must keep the
        // same order.
        Shape = TBevelShape(qMax(0, IdentIndex(p.Value,
                                               {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine",
                                                "bsRightLine", "bsSpacer"},
                                               0)));
    } else if (Is(p, "Style")) {
        Raised = IdentIndex(p.Value, {"bsLowered", "bsRaised"}, 0) == 1;
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    update();
    return true;
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // Raised and lowered differ only in which of the two colours comes first.
    const QColor first = Raised ? light : dark;
    const QColor second = Raised ? dark : light;
    const QRect r = rect();
    auto line = [&](const QColor& c, QPoint a, QPoint b) {
        painter.setPen(c);
        painter.drawLine(a, b);
    };
    switch (Shape) {
    // The lines of the second colour are drawn last, so they win the shared corners at bottom left
    // and top right.
    case bsBox:
        line(first, r.topLeft(), r.topRight());
        line(first, r.topLeft(), r.bottomLeft());
        line(second, r.bottomLeft(), r.bottomRight());
        line(second, r.topRight(), r.bottomRight());
        break;
    case bsFrame: {
        // Two one-pixel frames, shifted by one pixel, form the groove or ridge. drawRect covers
        // one pixel more than the rectangle's size, hence the further -1: in a 50 by 50 widget the
        // second colour covers 1 to 49 and the first 0 to 48. The first is drawn last and wins
        // where they cross.
        const QRect inner = r.adjusted(1, 1, 0, 0);
        const QRect outer = r.adjusted(0, 0, -1, -1);
        painter.setPen(second);
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
        painter.setPen(first);
        painter.drawRect(outer.adjusted(0, 0, -1, -1));
        break;
    }
    case bsTopLine:
        line(first, r.topLeft(), r.topRight());
        line(second, r.topLeft() + QPoint(0, 1), r.topRight() + QPoint(0, 1));
        break;
    case bsBottomLine:
        // The pair fills the last two pixel rows, with the first colour above the second as in
        // bsTopLine.
        line(first, r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1));
        line(second, r.bottomLeft(), r.bottomRight());
        break;
    case bsLeftLine:
        line(first, r.topLeft(), r.bottomLeft());
        line(second, r.topLeft() + QPoint(1, 0), r.bottomLeft() + QPoint(1, 0));
        break;
    case bsRightLine:
        line(first, r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0));
        line(second, r.topRight(), r.bottomRight());
        break;
    // A spacer takes up room but paints nothing.
    case bsSpacer:
        break;
    }
}

} // namespace Layout
