// The task pane's frame and title bar, and its window: painting, the title buttons,
// moving, docking and resizing.

#include "platform/utLayoutGraphics.h"
#include "qxTaskPane.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The cream the pane window paints its pane with.
const QColor kCream(255, 251, 240);

// The substitutes are installed before the font is built, so a caller needs no setup of its own.
QFont TitleFont() {
    LayoutGraphics::InstallFontSubstitutes();
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(10);
    font.setBold(true);
    return font;
}

// Right and Floating share the fallback at the end. DockTo turns Floating away before it asks, so
// from there the fallback means the right side.
Qt::DockWidgetArea AreaOf(TqxDockSide side) {
    switch (side) {
    case TqxDockSide::Left:
        return Qt::LeftDockWidgetArea;
    case TqxDockSide::Bottom:
        return Qt::BottomDockWidgetArea;
    case TqxDockSide::Right:
    case TqxDockSide::Floating:
        break;
    }
    return Qt::RightDockWidgetArea;
}

} // namespace

// ---- painting ----------------------------------------------------------------------

void TqxTaskPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The fill covers the whole widget; frame, title and buttons are laid over it, so it has to
    // come first.
    p.fillRect(rect(), FColor);
    // The frame: three gray pixels, then one of the pane's colour.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::gray);
    const QRect outer = rect();
    p.drawRect(QRect(outer.left(), outer.top(), outer.width(), kBorderWidth));
    // QRect::bottom() and right() name the last pixel inside, hence the + 1. At a width of 200
    // right() is 199, and a strip of three pixels runs from 197 to 199.
    p.drawRect(QRect(outer.left(), outer.bottom() - kBorderWidth + 1, outer.width(), kBorderWidth));
    p.drawRect(QRect(outer.left(), outer.top(), kBorderWidth, outer.height()));
    p.drawRect(QRect(outer.right() - kBorderWidth + 1, outer.top(), kBorderWidth, outer.height()));
    p.setBrush(Qt::NoBrush);
    p.setPen(FColor);
    // With a one-pixel pen drawRect reaches one pixel beyond the rectangle's size, so right and
    // bottom come in by one more. At a width of 200 and a border of 3 the outline runs from 3 to
    // 196, right against the gray strip.
    p.drawRect(outer.adjusted(kBorderWidth, kBorderWidth, -kBorderWidth - 1, -kBorderWidth - 1));

    const QRect bar = TitleBarRect();
    p.setPen(Qt::gray);
    p.drawLine(bar.left(), bar.bottom() + 1, bar.right(), bar.bottom() + 1);
    p.setFont(TitleFont());
    p.setPen(palette().color(QPalette::WindowText));
    const QRect textRect = TitleTextRect();
    const QString title = FCurrentPage ? FCurrentPage->Caption() : QString();
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(title, Qt::ElideRight, textRect.width()));
    for (TTitleButton b : {tbBack, tbForward, tbDown, tbClose})
        if (ButtonRect(b).isValid())
            PaintButton(p, b);
}

// Draws one button from FHot and FPressed, which the mouse handlers keep; code that changes either
// must repaint the title bar. A disabled button gets no highlight and a gray glyph.
void TqxTaskPane::PaintButton(QPainter& p, TTitleButton button) const {
    const QRect r = ButtonRect(button);
    const bool enabled = ButtonEnabled(button);
    // A held button is drawn plain once the mouse is off it, because mouseMoveEvent then sets FHot
    // to tbNone. While one button is held, no other lights up.
    const bool pressed = enabled && FPressed == button && FHot == button;
    const bool hot = enabled && FHot == button && (FPressed == tbNone || FPressed == button);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QColor fill = palette().color(QPalette::Button);
    if (pressed)
        fill = PressedColor(palette());
    else if (hot)
        fill = HotColor(palette());
    p.fillRect(r, fill);
    if (pressed || hot) {
        p.setPen(palette().color(QPalette::Highlight));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const QColor glyph = enabled ? palette().color(QPalette::ButtonText) : QColor(Qt::gray);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = QRectF(r).center();
    // Glyphs are measured in quarters of the button's width from its centre, so they scale with
    // it. In a button 16 pixels wide s is 4 and an arrow's tip lies 5.2 pixels from the centre.
    const double s = r.width() / 4.0;
    QPainterPath path;
    switch (button) {
    case tbBack:
    case tbForward: {
        // One outline serves both arrows: dir mirrors it, putting the tip left of the centre for
        // back and right of it for forward.
        const double dir = button == tbBack ? -1 : 1;
        path.moveTo(c.x() + dir * s * 1.3, c.y());
        path.lineTo(c.x() - dir * s * 0.2, c.y() - s * 1.2);
        path.lineTo(c.x() - dir * s * 0.2, c.y() - s * 0.45);
        path.lineTo(c.x() - dir * s * 1.3, c.y() - s * 0.45);
        path.lineTo(c.x() - dir * s * 1.3, c.y() + s * 0.45);
        path.lineTo(c.x() - dir * s * 0.2, c.y() + s * 0.45);
        path.lineTo(c.x() - dir * s * 0.2, c.y() + s * 1.2);
        path.closeSubpath();
        p.fillPath(path, glyph);
        break;
    }
    case tbDown:
        path.moveTo(c.x() - s, c.y() - s * 0.5);
        path.lineTo(c.x() + s, c.y() - s * 0.5);
        path.lineTo(c.x(), c.y() + s * 0.6);
        path.closeSubpath();
        p.fillPath(path, glyph);
        break;
    case tbClose:
        p.setPen(QPen(glyph, 2, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(QPointF(c.x() - s * 0.9, c.y() - s * 0.9), QPointF(c.x() + s * 0.9, c.y() + s * 0.9));
        p.drawLine(QPointF(c.x() + s * 0.9, c.y() - s * 0.9), QPointF(c.x() - s * 0.9, c.y() + s * 0.9));
        break;
    case tbNone:
        break;
    }
    // Puts back pen and antialiasing, so the next button starts from the same painter state.
    p.restore();
}

// ---- title buttons and zones -------------------------------------------------------

TqxTaskPane::TTitleButton TqxTaskPane::ButtonAt(const QPoint& pos) const {
    for (TTitleButton b : {tbBack, tbForward, tbDown, tbClose})
        if (ButtonRect(b).contains(pos))
            return b;
    return tbNone;
}

// Returns edge bits that may be combined, which relies on znNone being zero and on each edge
// having a bit of its own.
int TqxTaskPane::ZoneAt(const QPoint& pos) const {
    int zone = znNone;
    const int w = width();
    const int h = height();
    // A corner takes five pixels along both edges, an edge three pixels.
    const bool nearLeft = pos.x() < kCornerZone;
    const bool nearRight = pos.x() >= w - kCornerZone;
    const bool nearTop = pos.y() < kCornerZone;
    const bool nearBottom = pos.y() >= h - kCornerZone;
    // Corners go first because their zone is wider. At a width of 200, x = 195 counts as right
    // only near the top or bottom; elsewhere the right edge begins at 197.
    if ((nearTop || nearBottom) && (nearLeft || nearRight)) {
        zone = (nearLeft ? znLeft : znRight) | (nearTop ? znTop : znBottom);
    } else {
        if (pos.x() < kEdgeZone)
            zone |= znLeft;
        else if (pos.x() >= w - kEdgeZone)
            zone |= znRight;
        if (pos.y() < kEdgeZone)
            zone |= znTop;
        else if (pos.y() >= h - kEdgeZone)
            zone |= znBottom;
    }
    // Only the edge facing away from the docked side is free.
    switch (DockSide()) {
    case TqxDockSide::Floating:
        return zone;
    case TqxDockSide::Right:
        // The mask drops what a docked pane can't use: a press in the top left corner gives znLeft
        // | znTop and comes out as znLeft, the top edge alone as znNone.
        return zone & znLeft;
    case TqxDockSide::Left:
        return zone & znRight;
    case TqxDockSide::Bottom:
        return zone & znTop;
    }
    return znNone;
}

// Hovering comes through here, while press and release set FHot directly and so don't open the
// page menu. The early return keeps small moves over the down button from opening it again.
void TqxTaskPane::SetHot(TTitleButton button) {
    if (FHot == button)
        return;
    FHot = button;
    update(TitleBarRect());
    if (button == tbDown && ButtonEnabled(tbDown)) {
        // Moving onto the down button opens the page menu at once.
        QMenu* menu = PageMenu();
        const QRect r = ButtonRect(tbDown);
        // The menu hangs below the button with their right edges in line: a button ending at x =
        // 180 and a menu 120 wide put the menu's left edge at 61.
        menu->popup(mapToGlobal(QPoint(r.right() + 1 - menu->sizeHint().width(), r.bottom() + 1)));
        // Clearing the hot button as the menu hides lets the next hover open it again. Single-shot
        // keeps connections from piling up if PageMenu hands back the same menu.
        connect(
            menu, &QMenu::aboutToHide, this, [this] { SetHot(tbNone); }, Qt::SingleShotConnection);
    }
}

// ---- mouse -------------------------------------------------------------------------

void TqxTaskPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    // Buttons are tested before edges and title bar, so a press on one starts no drag or resize,
    // even if the button is disabled or is the down button.
    if (const TTitleButton b = ButtonAt(pos); b != tbNone) {
        if (ButtonEnabled(b) && b != tbDown) {
            // The button keeps the mouse until it is released.
            FPressed = b;
            FHot = b;
            update(TitleBarRect());
        }
        return;
    }
    QDockWidget* window = Window();
    if (!window)
        return;
    if (const int zone = ZoneAt(pos); zone != znNone) {
        FResizeZone = zone;
        FResizeStart = global;
        FResizeGeometry = window->geometry();
        // A docked window's geometry() is relative to its parent, so its corner is moved to the
        // global coordinates the mouse positions use.
        if (!window->isWindow())
            FResizeGeometry.moveTopLeft(window->mapToGlobal(QPoint(0, 0)));
        return;
    }
    if (TitleBarRect().contains(pos)) {
        FDragging = true;
        // The point where the window is gripped; DragTo subtracts it to keep that point under the
        // mouse.
        FDragOffset = global - window->mapToGlobal(QPoint(0, 0));
    }
}

void TqxTaskPane::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    // A drag, a resize or a held button takes the moves until release; hover and cursor are worked
    // out only when none of them is going on.
    if (FDragging) {
        DragTo(global);
        return;
    }
    if (FResizeZone != znNone) {
        ResizeTo(global);
        return;
    }
    if (FPressed != tbNone) {
        // A pressed button shows pressed only while the mouse is over it.
        const TTitleButton over = ButtonRect(FPressed).contains(pos) ? FPressed : tbNone;
        if (over != FHot) {
            FHot = over;
            update(TitleBarRect());
        }
        return;
    }
    SetHot(ButtonAt(pos));
    switch (ZoneAt(pos)) {
    case znLeft:
    case znRight:
        setCursor(Qt::SizeHorCursor);
        break;
    case znTop:
    case znBottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case znLeft | znTop:
    case znRight | znBottom:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case znRight | znTop:
    case znLeft | znBottom:
        setCursor(Qt::SizeBDiagCursor);
        break;
    default:
        unsetCursor();
    }
}

void TqxTaskPane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // DragTo may have grabbed the mouse. A grab left behind would keep mouse input on the pane, so
    // it ends together with the drag.
    if (FDragging || FResizeZone != znNone) {
        FDragging = false;
        FResizeZone = znNone;
        if (mouseGrabber() == this)
            releaseMouse();
        return;
    }
    const TTitleButton pressed = FPressed;
    // Cleared before the action runs, so GoBack, GoForward and the close handlers find no button
    // held. Releasing outside the pressed button cancels it.
    FPressed = tbNone;
    FHot = ButtonAt(pos);
    update(TitleBarRect());
    if (pressed == tbNone || !ButtonRect(pressed).contains(pos))
        return;
    switch (pressed) {
    case tbBack:
        GoBack();
        break;
    case tbForward:
        GoForward();
        break;
    case tbClose:
        Q_EMIT CloseWindow();
        if (QDockWidget* window = Window())
            window->close();
        break;
    case tbDown:
    case tbNone:
        break;
    }
}

void TqxTaskPane::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // A held button is still tracked outside the pane, and the down button stays lit while its
    // menu is open; the aboutToHide handler from SetHot clears it then.
    if (FPressed == tbNone && !(FPageMenu && FPageMenu->isVisible()))
        SetHot(tbNone);
}

// ---- the window: docking, moving, resizing -----------------------------------------

QDockWidget* TqxTaskPane::Window() const {
    // Finds the nearest dock around the pane. The result is null when there is none, so callers
    // check it.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w))
            return dock;
    return nullptr;
}

// Asked of the main window each time, not stored, so it follows every docking change. A missing
// dock or main window, or an area other than the three, counts as Floating.
TqxDockSide TqxTaskPane::DockSide() const {
    QDockWidget* window = Window();
    if (!window || window->isFloating())
        return TqxDockSide::Floating;
    auto* main = qobject_cast<QMainWindow*>(window->parentWidget());
    switch (main ? main->dockWidgetArea(window) : Qt::NoDockWidgetArea) {
    case Qt::LeftDockWidgetArea:
        return TqxDockSide::Left;
    case Qt::RightDockWidgetArea:
        return TqxDockSide::Right;
    case Qt::BottomDockWidgetArea:
        return TqxDockSide::Bottom;
    default:
        return TqxDockSide::Floating;
    }
}

void TqxTaskPane::DockTo(QMainWindow* window, TqxDockSide side) {
    QDockWidget* form = Window();
    if (!form || !window || side == TqxDockSide::Floating)
        return;
    // Noted only when coming from floating; moving from one side to another must not replace the
    // remembered size with a docked one.
    if (form->isFloating())
        FFloatSize = form->size();
    // Read before docking and put back afterwards, so a hidden pane stays hidden.
    const bool visible = !form->isHidden();
    window->addDockWidget(AreaOf(side), form);
    form->setFloating(false);
    form->setVisible(visible);
    // Just the dimension that a dock can vary is carried over: a floating size of 250 by 400
    // becomes 250 wide at the left or right, and 400 high at the bottom.
    if (side == TqxDockSide::Bottom)
        window->resizeDocks({form}, {FFloatSize.height()}, Qt::Vertical);
    else
        window->resizeDocks({form}, {FFloatSize.width()}, Qt::Horizontal);
    ScrollTo(0);
}

void TqxTaskPane::Undock(const QPoint& globalTopLeft) {
    QDockWidget* form = Window();
    if (!form)
        return;
    if (!form->isFloating())
        form->setFloating(true);
    form->setGeometry(QRect(globalTopLeft, FFloatSize));
    form->show();
    form->raise();
}

void TqxTaskPane::DragTo(const QPoint& global) {
    QDockWidget* form = Window();
    QMainWindow* main = MainForm();
    if (!form)
        return;
    if (!form->isFloating()) {
        // While docked the pane stays until the mouse leaves it; then it floats at
        // its remembered size with the mouse still on its title bar.
        if (QRect(form->mapToGlobal(QPoint(0, 0)), form->size()).contains(global))
            return;
        // A grip beyond the floating size is pulled inside it. Gripped 600 pixels along a bottom
        // dock, with a floating width of 250 and a border of 3, it becomes 246, just inside the
        // gray frame.
        FDragOffset.setX(qMin(FDragOffset.x(), FFloatSize.width() - kBorderWidth - 1));
        FDragOffset.setY(qMin(FDragOffset.y(), kBorderWidth + TitleBarHeight() - 1));
        Undock(global - FDragOffset);
        // The window changes between docked and floating while the button is down; the grab keeps
        // the moves and the release coming here until mouseReleaseEvent ends it.
        grabMouse();
        return;
    }
    if (main && main->isVisible()) {
        const QRect area(main->mapToGlobal(QPoint(0, 0)), main->size());
        TqxDockSide side = TqxDockSide::Floating;
        // The mouse is measured, not the pane's edge. Right is tried first and bottom last, so
        // near the lower right corner the pane docks right.
        if (global.y() >= area.top() && global.y() <= area.bottom()) {
            if (std::abs(global.x() - area.right()) <= kSnapDistance)
                side = TqxDockSide::Right;
            else if (std::abs(global.x() - area.left()) <= kSnapDistance)
                side = TqxDockSide::Left;
        }
        if (side == TqxDockSide::Floating && global.x() >= area.left() && global.x() <= area.right() &&
            std::abs(global.y() - area.bottom()) <= kSnapDistance)
            side = TqxDockSide::Bottom;
        if (side != TqxDockSide::Floating) {
            DockTo(main, side);
            grabMouse();
            return;
        }
    }
    form->move(global - FDragOffset);
}

void TqxTaskPane::ResizeTo(const QPoint& global) {
    QDockWidget* form = Window();
    if (!form)
        return;
    // Counted from the press and applied to the geometry of that moment, so reaching the minimum
    // on the way leaves no drift.
    const QPoint delta = global - FResizeStart;
    QRect g = FResizeGeometry;
    const QSize min = form->minimumSizeHint().expandedTo(minimumSize());
    // The opposite edge stays put and the moving one stops at the minimum. With left 100, right
    // 299 and a minimum width of 150, dragging 80 to the right asks for 180 but stops at 150.
    if (FResizeZone & znLeft)
        g.setLeft(qMin(g.left() + delta.x(), g.right() - min.width() + 1));
    if (FResizeZone & znRight)
        g.setRight(qMax(g.right() + delta.x(), g.left() + min.width() - 1));
    if (FResizeZone & znTop)
        g.setTop(qMin(g.top() + delta.y(), g.bottom() - min.height() + 1));
    if (FResizeZone & znBottom)
        g.setBottom(qMax(g.bottom() + delta.y(), g.top() + min.height() - 1));
    if (form->isFloating()) {
        form->setGeometry(g);
        // Remembered for DockTo and for the next Undock.
        FFloatSize = g.size();
        return;
    }
    auto* main = qobject_cast<QMainWindow*>(form->parentWidget());
    if (!main)
        return;
    // The main window's layout places a docked window, so only its size is passed on; ZoneAt
    // leaves one free edge, so one orientation is enough.
    if (FResizeZone & (znLeft | znRight))
        main->resizeDocks({form}, {g.width()}, Qt::Horizontal);
    else
        main->resizeDocks({form}, {g.height()}, Qt::Vertical);
}

// ---- the pane window ---------------------------------------------------------------

TPaneForm::TPaneForm(QWidget* parent) : QDockWidget(parent) {
    // QMainWindow's saveState and restoreState tell docks apart by this name.
    setObjectName(QStringLiteral("PaneForm"));
    // The pane draws its own title; the dock has none, and only the pane's buttons
    // close or move it.
    setTitleBarWidget(new QWidget(this));
    // Without the movable and floatable features Qt's own dragging stays off and DragTo moves the
    // window; setFloating still works from code.
    setFeatures(QDockWidget::DockWidgetClosable);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    toggleViewAction()->setVisible(false);
    FPane = new TqxTaskPane(this);
    FPane->SetColor(kCream);
    setWidget(FPane);
}
