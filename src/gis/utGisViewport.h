#pragma once

#include "gis/utGisGeometry.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

// How a map shows the world: the world point at the lower left corner of the drawing
// area, the scale in world units per pixel and the size of the area. Screen y grows
// downwards, world Y upwards.
struct TGisViewport {
    double OriginX = 0;
    double OriginY = 0;
    double Scale = 1;
    int Width = 0;
    int Height = 0;

    // Pixels, rounded to the nearest integer.
    QPoint WorldToScreen(double x, double y) const;
    // The exact screen position, for drawing with antialiasing.
    QPointF WorldToScreenF(double x, double y) const;
    QPointF ScreenToWorld(const QPointF& p) const;

    // The whole extent in view, 10 pixels of margin on every side, anchored at its
    // lower left corner.
    void ShowExtent(const TGisExtent& extent);
    // Zooming in on a dragged rectangle: the rectangle fills the area (its lower left
    // corner becomes the origin).
    void ZoomInRect(const QRect& rect);
    // Zooming out of a dragged rectangle: the area shrinks into the rectangle, around
    // its centre.
    void ZoomOutRect(const QRect& rect);
    // Zooming by a factor (0.8 in, 1.2 out) around the centre of the area.
    void ZoomAtCentre(double factor);
    // Dragging the drawing by a distance in pixels.
    void Pan(const QPoint& distance);
    // The world rectangle the area shows.
    TGisExtent VisibleExtent() const;

private:
    void CentreOn(const QPointF& world);
};
