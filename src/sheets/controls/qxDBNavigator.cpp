/*
 * Builds a row of ten tool buttons, paints their icons and turns clicks into one signal that
 * carries the button's number. The constructor creates the buttons, ApplyProperty takes the stored
 * settings, and LayoutLoaded then settles the hints and icons. Names, hints, the button array and
 * the bits of the visibility mask share one index, the value of TNavigateBtn. A change of the mask
 * or of the size ends in PlaceButtons, which shows and positions the buttons.
 */
#include "qxDBNavigator.h"

#include <QPainter>
#include <QPainterPath>

namespace Layout {

namespace {

// Entry i belongs to the TNavigateBtn with value i, so the order must follow the enum. The names
// serve twice: as object names and as the words looked up for VisibleButtons.
const char* const kButtonNames[kNavigateButtonCount] = {"nbFirst",  "nbPrior",  "nbNext", "nbLast",
                                                        "nbInsert", "nbDelete", "nbEdit", "nbPost",
                                                        "nbCancel", "nbRefresh"};
// Hints shown over the buttons.
const char* const kButtonHints[kNavigateButtonCount] = {"第一条", "上一条", "下一条", "最后一条", "新增",
                                                        "删除",   "编辑",   "保存",   "取消",     "刷新"};

bool Is(const TStreamProperty& p, const char* name) {
    return p.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

// Paints on a transparent square whose side is held between 8 and 64 pixels. Coordinates are
// fractions of that side, so a glyph keeps its proportions: at size 50 the bar of nbFirst is 5
// wide and 28 high.
QIcon NavigatorIcon(TNavigateBtn button, const QColor& color, int size) {
    size = qBound(8, size, 64);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double s = size;
    // The triangle starts at x0, is 0.32 of the side wide and has its tip at mid-height. At size
    // 50, triangle(18, true) puts the tip at (18, 25) and the upright edge at x = 34.
    auto triangle = [&](double x0, bool left) {
        QPainterPath path;
        const double w = s * 0.32;
        if (left) {
            path.moveTo(x0, s / 2);
            path.lineTo(x0 + w, s * 0.22);
            path.lineTo(x0 + w, s * 0.78);
        } else {
            path.moveTo(x0 + w, s / 2);
            path.lineTo(x0, s * 0.22);
            path.lineTo(x0, s * 0.78);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (button) {
    case nbFirst:
        p.drawRect(QRectF(s * 0.22, s * 0.22, s * 0.1, s * 0.56));
        triangle(s * 0.36, true);
        break;
    case nbPrior:
        triangle(s * 0.32, true);
        break;
    case nbNext:
        triangle(s * 0.36, false);
        break;
    case nbLast:
        triangle(s * 0.32, false);
        p.drawRect(QRectF(s * 0.68, s * 0.22, s * 0.1, s * 0.56));
        break;
    case nbInsert:
        p.drawRect(QRectF(s * 0.44, s * 0.2, s * 0.12, s * 0.6));
        p.drawRect(QRectF(s * 0.2, s * 0.44, s * 0.6, s * 0.12));
        break;
    case nbDelete:
        p.drawRect(QRectF(s * 0.2, s * 0.44, s * 0.6, s * 0.12));
        break;
    case nbEdit: {
        QPainterPath path;
        path.moveTo(s / 2, s * 0.25);
        path.lineTo(s * 0.78, s * 0.72);
        path.lineTo(s * 0.22, s * 0.72);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case nbPost: {
        // The pen was switched off above for the filled glyphs, so a stroked one has to set its
        // own, with a width that grows with the icon.
        QPen pen(color, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF(
            {QPointF(s * 0.22, s * 0.52), QPointF(s * 0.42, s * 0.72), QPointF(s * 0.78, s * 0.28)}));
        break;
    }
    case nbCancel: {
        QPen pen(color, s * 0.12, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(s * 0.27, s * 0.27), QPointF(s * 0.73, s * 0.73));
        p.drawLine(QPointF(s * 0.73, s * 0.27), QPointF(s * 0.27, s * 0.73));
        break;
    }
    case nbRefresh: {
        QPen pen(color, s * 0.1, Qt::SolidLine, Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // drawArc counts sixteenths of a degree, counter-clockwise from three o'clock. The arc
        // runs from 60 to 340 degrees and leaves a gap of 80 on the right; the arrow head below
        // covers its start.
        p.drawArc(QRectF(s * 0.22, s * 0.22, s * 0.56, s * 0.56), 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath head;
        head.moveTo(s * 0.58, s * 0.1);
        head.lineTo(s * 0.78, s * 0.3);
        head.lineTo(s * 0.52, s * 0.36);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    }
    return QIcon(pixmap);
}

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), TLayoutControl(this) {
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kButtonNames[i]));
        b->setToolTip(QString::fromUtf8(kButtonHints[i]));
        // The buttons take no focus; the navigator as a whole is the tab stop, set after the loop.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        // i is captured by value, so each button reports its own number.
        connect(b, &QToolButton::clicked, this, [this, i] { Q_EMIT Clicked(TNavigateBtn(i)); });
        FButtons[i] = b;
    }
    setFocusPolicy(Qt::TabFocus);
}

bool TDBNavigator::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "VisibleButtons")) {
        // The value is a set of names. Each known name sets the bit of its index and unknown ones
        // are ignored: nbFirst with nbNext gives 1 + 4 = 5. An empty set hides all the buttons.
        int mask = 0;
        for (const QString& name : p.Value.Names)
            for (int i = 0; i < kNavigateButtonCount; ++i)
                if (name.compare(QLatin1String(kButtonNames[i]), Qt::CaseInsensitive) == 0)
                    mask |= 1 << i;
        SetVisibleButtons(mask);
    } else if (Is(p, "Flat")) {
        for (QToolButton* b : FButtons)
            b->setAutoRaise(p.Value.ToBool(false));
    } else if (Is(p, "ConfirmDelete")) {
        ConfirmDelete = p.Value.ToBool(true);
    } else if (Is(p, "Hints.Strings")) {
        const QStringList hints = p.Value.ToStrings();
        // Hints are matched by position. An empty one keeps the default text, and those after the
        // tenth are dropped.
        for (int i = 0; i < kNavigateButtonCount && i < hints.size(); ++i)
            if (!hints.at(i).isEmpty())
                FButtons[i]->setToolTip(hints.at(i));
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

// Has to come after the properties: it clears even stored hints when ShowHint is off, and the
// icons are painted with the font height and text colour in force at this moment.
void TDBNavigator::LayoutLoaded(TLayoutLoadContext&) {
    const int size = QFontMetrics(font()).height();
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        if (!ShowHint)
            FButtons[i]->setToolTip(QString()); // hints show only when the layout asks for them
        FButtons[i]->setIcon(NavigatorIcon(TNavigateBtn(i), palette().color(QPalette::ButtonText), size));
        FButtons[i]->setIconSize(QSize(size, size));
    }
    PlaceButtons();
}

void TDBNavigator::SetVisibleButtons(int mask) {
    // Drops bits that have no button. The limit is (1 << 10) - 1 = 1023, so a mask of -1 shows all
    // ten.
    FVisible = mask & ((1 << kNavigateButtonCount) - 1);
    PlaceButtons();
}

void TDBNavigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceButtons();
}

// The visible buttons share the width equally, the last one taking what is left over.
void TDBNavigator::PlaceButtons() {
    int count = 0;
    for (int i = 0; i < kNavigateButtonCount; ++i)
        if (FVisible & (1 << i))
            ++count;
    // With no button visible the width is 0, which avoids a division by zero.
    const int w = count ? width() / count : 0;
    int x = 0;
    int placed = 0;
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        const bool shown = FVisible & (1 << i);
        FButtons[i]->setVisible(shown);
        if (!shown)
            continue;
        ++placed;
        // The division rounds down: at a width of 245 ten buttons get 24 each, and the last gets
        // 245 - 216 = 29, so the row ends at the right edge.
        const int bw = placed == count ? width() - x : w;
        FButtons[i]->setGeometry(x, 0, bw, height());
        x += bw;
    }
}

} // namespace Layout
