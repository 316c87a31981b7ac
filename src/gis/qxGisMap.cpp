/*
 * Holds the layers of a map and shows them through a view that the mouse can zoom and pan. Events
 * of the drawing area arrive in eventFilter, which paints and turns a press, moves and a release
 * into one drag; the new view is worked out only at the release. Screen, picture and print output
 * share Render, so they differ only in view, font and background. SetTool is the one place that
 * changes the tool, keeping menu marks, cursor and listeners in step.
 */
#include "qxGisMap.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

TqxGisMapControl::TqxGisMapControl(QWidget* parent) : TQXGISControl(parent), FPopup(new QMenu(this)) {
    FPopup->setObjectName(QStringLiteral("GisPopupMenu"));
    QAction* full = FPopup->addAction(QStringLiteral("全图(&A)"));
    full->setObjectName(QStringLiteral("FullExtentItem"));
    FZoomInAction = FPopup->addAction(QStringLiteral("放大(&I)"));
    FZoomInAction->setObjectName(QStringLiteral("ZoomInItem"));
    FZoomOutAction = FPopup->addAction(QStringLiteral("缩小(&O)"));
    FZoomOutAction->setObjectName(QStringLiteral("ZoomOutItem"));
    FPanAction = FPopup->addAction(QStringLiteral("平移(&P)"));
    FPanAction->setObjectName(QStringLiteral("PanItem"));
    // The menu actions go through SetTool just as outside callers do, so the exclusive marks set
    // by a click and those set by code end up the same.
    auto* tools = new QActionGroup(this);
    for (QAction* a : {FZoomInAction, FZoomOutAction, FPanAction}) {
        a->setCheckable(true);
        tools->addAction(a);
    }
    connect(full, &QAction::triggered, this, &TqxGisMapControl::FullExtent);
    connect(FZoomInAction, &QAction::triggered, this, [this] { SetTool(gtZoomIn); });
    connect(FZoomOutAction, &QAction::triggered, this, [this] { SetTool(gtZoomOut); });
    connect(FPanAction, &QAction::triggered, this, [this] { SetTool(gtPan); });

    QWidget* area = PaintBox();
    // Without tracking, moves would arrive only while a button is held, and the coordinates in the
    // status bar would stand still.
    area->setMouseTracking(true);
    // A click gives the area the keyboard focus, which it needs to receive the Escape key that
    // drops a drag.
    area->setFocusPolicy(Qt::ClickFocus);
    area->setContextMenuPolicy(Qt::DefaultContextMenu);
    area->installEventFilter(this);
    FView.Width = area->width();
    FView.Height = area->height();
    SetStatusText(1, AreaText(0));
}

TqxGisMapControl::~TqxGisMapControl() = default;

// Pointers handed out by AddLayer or Layer are dead after this.
void TqxGisMapControl::Clear() {
    FLayers.clear();
    ObjectsChanged();
}

TqxGisLayer* TqxGisMapControl::AddLayer(const QColor& lineColor, int penWidth, Qt::PenStyle penStyle,
                                        const QColor& fillColor) {
    // Layers are held by pointer, so the returned address stays good when the vector grows. An
    // empty layer has no area and nothing to draw, so no refresh is asked for.
    FLayers.push_back(std::make_unique<TqxGisLayer>(this, lineColor, penWidth, penStyle, fillColor));
    return FLayers.back().get();
}

TGisExtent TqxGisMapControl::Extent() const {
    TGisExtent extent;
    for (const auto& layer : FLayers)
        extent.Add(layer->Extent());
    return extent;
}

void TqxGisMapControl::FullExtent() {
    // The current size is taken first because ShowExtent fits the drawing into the view's width
    // and height.
    FView = View();
    FView.ShowExtent(Extent());
    PaintBox()->update();
}

double TqxGisMapControl::Area() const {
    double area = 0;
    for (const auto& layer : FLayers)
        area += layer->Area();
    return area;
}

// The signal is sent even when the tool is unchanged, so listeners can set their buttons again
// after any call.
void TqxGisMapControl::SetTool(TGisTool tool) {
    FTool = tool;
    FZoomInAction->setChecked(tool == gtZoomIn);
    FZoomOutAction->setChecked(tool == gtZoomOut);
    FPanAction->setChecked(tool == gtPan);
    UpdateCursor();
    Q_EMIT ToolChanged(tool);
}

// The size is read from the widget on each call, so whatever size SetView stored is not relied on.
TGisViewport TqxGisMapControl::View() const {
    TGisViewport view = FView;
    view.Width = PaintBox()->width();
    view.Height = PaintBox()->height();
    return view;
}

void TqxGisMapControl::SetView(const TGisViewport& view) {
    FView = view;
    PaintBox()->update();
}

void TqxGisMapControl::Render(QPainter& canvas, const TGisViewport& view) const {
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    // Layers added later are painted over earlier ones.
    for (const auto& layer : FLayers)
        layer->Draw(canvas, view);
}

QImage TqxGisMapControl::Picture() const {
    const TGisViewport view = View();
    // At least one pixel each way, since an image of zero size is null and cannot be painted on.
    QImage image(QSize(std::max(1, view.Width), std::max(1, view.Height)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter canvas(&image);
    canvas.setFont(PaintBox()->font());
    Render(canvas, view);
    return image;
}

void TqxGisMapControl::RenderInto(QPainter& canvas, const QRect& target) const {
    // The same world rectangle as on the screen, centred in the target.
    const TGisViewport screen = View();
    const TGisExtent shown = screen.VisibleExtent();
    TGisViewport view;
    view.Width = target.width();
    view.Height = target.height();
    // Scale is world units per pixel, and the larger ratio makes both directions fit. A world
    // rectangle of 200 by 100 in a target of 1000 by 1000 gives max(0.2, 0.1) = 0.2, so the
    // drawing fills the width and half the height.
    view.Scale = std::max(shown.Width() / std::max(1, view.Width), shown.Height() / std::max(1, view.Height));
    // The negated test also catches a scale that is not a number.
    if (!(view.Scale > 0))
        view.Scale = 1;
    // The origin lies half a target away from the centre of what is shown: here 500 pixels times
    // 0.2, or 100 units.
    view.OriginX = (shown.MinX + shown.MaxX) / 2 - view.Width / 2.0 * view.Scale;
    view.OriginY = (shown.MinY + shown.MaxY) / 2 - view.Height / 2.0 * view.Scale;
    canvas.save();
    canvas.translate(target.topLeft());
    // The clip is given after the translation, in coordinates that start at the target's corner.
    canvas.setClipRect(QRect(QPoint(0, 0), target.size()));
    Render(canvas, view);
    canvas.restore();
}

void TqxGisMapControl::ObjectsChanged() {
    SetStatusText(1, AreaText(Area()));
    PaintBox()->update();
}

bool TqxGisMapControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched != PaintBox())
        return TQXGISControl::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        Paint();
        // Returning true keeps the drawing area's own paint handler from running over the map.
        return true;
    case QEvent::MouseButtonPress:
        MousePress(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        MouseMove(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        MouseRelease(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::ContextMenu:
        // No menu opens during a drag, so a tool cannot be picked from it halfway through.
        if (!FDragging)
            FPopup->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::KeyPress:
        // Escape drops a drag that has begun.
        if (FDragging && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // With the drag cleared, the later button release finds nothing to do and the view
            // stays as it was.
            FDragging = false;
            PaintBox()->update();
            return true;
        }
        break;
    case QEvent::Resize:
        FView.Width = PaintBox()->width();
        FView.Height = PaintBox()->height();
        break;
    default:
        break;
    }
    return TQXGISControl::eventFilter(watched, event);
}

void TqxGisMapControl::Paint() {
    QPainter canvas(PaintBox());
    canvas.fillRect(PaintBox()->rect(), palette().color(QPalette::Window));
    canvas.setFont(PaintBox()->font());
    Render(canvas, View());
    // A drag that has not moved shows no band.
    if (!FDragging || FDragStart == FDragNow)
        return;
    // The rubber band: a line for panning, a rectangle for zooming.
    QPen band(palette().color(QPalette::WindowText), 1, Qt::DashLine);
    band.setCosmetic(true);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(band);
    canvas.setBrush(Qt::NoBrush);
    if (FTool == gtPan)
        canvas.drawLine(FDragStart, FDragNow);
    else
        canvas.drawRect(QRect(FDragStart, FDragNow).normalized());
}

void TqxGisMapControl::MousePress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || FTool == gtNone)
        return;
    FDragging = true;
    // Both ends start at the same point, so no band from the previous drag flashes up.
    FDragStart = FDragNow = event->position().toPoint();
}

void TqxGisMapControl::MouseMove(QMouseEvent* event) {
    // The coordinates are updated on every move, but the area is repainted only during a drag, for
    // the band.
    const QPointF world = View().ScreenToWorld(event->position());
    SetStatusText(0, FormatFixed(world.x()) + QLatin1Char(',') + FormatFixed(world.y()));
    if (FDragging) {
        FDragNow = event->position().toPoint();
        PaintBox()->update();
    }
}

void TqxGisMapControl::MouseRelease(QMouseEvent* event) {
    if (!FDragging || event->button() != Qt::LeftButton)
        return;
    FDragging = false;
    FDragNow = event->position().toPoint();
    TGisViewport view = View();
    // The rectangle spans the distance dragged: a click is a rectangle of no size.
    const QRect rect(QPoint(std::min(FDragStart.x(), FDragNow.x()), std::min(FDragStart.y(), FDragNow.y())),
                     QSize(std::abs(FDragNow.x() - FDragStart.x()), std::abs(FDragNow.y() - FDragStart.y())));
    switch (FTool) {
    case gtZoomIn:
        view.ZoomInRect(rect);
        break;
    case gtZoomOut:
        view.ZoomOutRect(rect);
        break;
    case gtPan:
        // Panning needs the signed distance, here (-40,-60), so the rectangle is not used.
        view.Pan(FDragNow - FDragStart);
        break;
    case gtNone:
        break;
    }
    SetView(view);
}

void TqxGisMapControl::UpdateCursor() {
    switch (FTool) {
    case gtZoomIn:
    case gtZoomOut:
        PaintBox()->setCursor(Qt::CrossCursor);
        break;
    case gtPan:
        PaintBox()->setCursor(Qt::OpenHandCursor);
        break;
    case gtNone:
        // Without a tool the area takes its parent's cursor again.
        PaintBox()->unsetCursor();
        break;
    }
}
