#pragma once

#include "gis/qxGisLayer.h"
#include "gis/utGisViewport.h"
#include "sheets/controls/qxGisControl.h"

#include <QPoint>
#include <memory>
#include <vector>

class QAction;
class QMenu;

// The map control of sheet layouts and of the preview window: layers of drawable
// objects shown through a view (origin and scale) that the clerk zooms and pans with
// the pop-up menu "全图(&A)", "放大(&I)", "缩小(&O)", "平移(&P)" or the preview window's
// buttons. The status bar shows the world coordinates under the mouse and the area
// of all closed lines. Registered for the layout class TQXGISControl, so every map
// control a sheet layout holds is one of these.
class TqxGisMapControl : public TQXGISControl {
    Q_OBJECT
public:
    enum TGisTool { gtNone = 0, gtZoomIn = 1, gtZoomOut = 2, gtPan = 3 };

    explicit TqxGisMapControl(QWidget* parent = nullptr);
    ~TqxGisMapControl() override;

    // Frees every layer.
    void Clear();
    TqxGisLayer* AddLayer(const QColor& lineColor, int penWidth, Qt::PenStyle penStyle,
                          const QColor& fillColor);
    int LayerCount() const { return int(FLayers.size()); }
    TqxGisLayer* Layer(int index) const { return FLayers.at(size_t(index)).get(); }

    // The union of the extents of all objects of all layers.
    TGisExtent Extent() const;
    // Shows the whole drawing.
    void FullExtent();
    // The sum of the areas of all closed lines.
    double Area() const;

    TGisTool Tool() const { return FTool; }
    void SetTool(TGisTool tool);
    // The view in force, sized to the drawing area.
    TGisViewport View() const;
    void SetView(const TGisViewport& view);
    QWidget* DrawingArea() const { return PaintBox(); }
    QMenu* PopupMenu() const { return FPopup; }

    // Draws every layer into a painter through a view (the screen, an exported picture).
    void Render(QPainter& canvas, const TGisViewport& view) const;
    // The drawing as the clerk sees it, at the size of the drawing area.
    QImage Picture() const;
    // The drawing as the clerk sees it, fitted into a rectangle of another device.
    void RenderInto(QPainter& canvas, const QRect& target) const;

    // Called by layers when objects come or go: the area is shown again and the
    // drawing repainted.
    void ObjectsChanged();

Q_SIGNALS:
    void ToolChanged(int tool);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Paint();
    void MousePress(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void UpdateCursor();

    std::vector<std::unique_ptr<TqxGisLayer>> FLayers;
    TGisViewport FView;
    TGisTool FTool = gtNone;
    bool FDragging = false;
    QPoint FDragStart;
    QPoint FDragNow;
    QMenu* FPopup;
    QAction* FZoomInAction;
    QAction* FZoomOutAction;
    QAction* FPanAction;
};
