/*
 * Converts between world and screen coordinates and moves the view by changing only the origin and
 * scale that the conversions read; each zoom fixes a world point under the old scale, then places
 * the origin from it.
 */
#include "utGisViewport.h"

#include <algorithm>
#include <cmath>

QPoint TGisViewport::WorldToScreen(double x, double y) const {
    return QPoint(qRound((x - OriginX) / Scale), qRound(Height - (y - OriginY) / Scale));
}

QPointF TGisViewport::WorldToScreenF(double x, double y) const {
    return QPointF((x - OriginX) / Scale, Height - (y - OriginY) / Scale);
}

QPointF TGisViewport::ScreenToWorld(const QPointF& p) const {
    return QPointF(OriginX + p.x() * Scale, OriginY + (Height - p.y()) * Scale);
}

void TGisViewport::ShowExtent(const TGisExtent& extent) {
    if (!extent.Valid)
        return;
    // The larger ratio lets both sides fit: 1600 by 600 units in an 820 by 620 area give max(2, 1)
    // = 2.
    const double scale =
        std::max(extent.Width() / std::max(1, Width - 20), extent.Height() / std::max(1, Height - 20));
    // A single point has no size: keep one unit per pixel around it.
    Scale = scale > 0 && std::isfinite(scale) ? scale : 1;
    OriginX = extent.MinX - 10 * Scale;
    OriginY = extent.MinY - 10 * Scale;
}

void TGisViewport::ZoomInRect(const QRect& rect) {
    if (rect.width() < 3 || rect.height() < 3) {
        ZoomAtCentre(0.8);
        return;
    }
    // Taken before Scale changes, because the conversion uses it.
    const QPointF lowerLeft = ScreenToWorld(QPointF(rect.left(), rect.top() + rect.height()));
    // The smaller ratio keeps the whole rectangle in view: 200 by 100 pixels in an 800 by 600 area
    // give min(6, 4) = 4.
    Scale /= std::min(double(Height) / rect.height(), double(Width) / rect.width());
    OriginX = lowerLeft.x();
    OriginY = lowerLeft.y();
}

void TGisViewport::ZoomOutRect(const QRect& rect) {
    if (rect.width() < 3 || rect.height() < 3) {
        ZoomAtCentre(1.2);
        return;
    }
    const QPointF centre =
        ScreenToWorld(QPointF(rect.left() + rect.width() / 2.0, rect.top() + rect.height() / 2.0));
    // The larger ratio makes the old view fit inside the rectangle in both directions.
    Scale *= std::max(double(Height) / rect.height(), double(Width) / rect.width());
    CentreOn(centre);
}

void TGisViewport::ZoomAtCentre(double factor) {
    const QPointF centre = ScreenToWorld(QPointF(Width / 2.0, Height / 2.0));
    Scale *= factor;
    CentreOn(centre);
}

void TGisViewport::Pan(const QPoint& distance) {
    OriginX -= distance.x() * Scale;
    // The sign differs from X because screen y grows downwards.
    OriginY += distance.y() * Scale;
}

TGisExtent TGisViewport::VisibleExtent() const {
    TGisExtent e;
    e.Add(OriginX, OriginY);
    e.Add(OriginX + Width * Scale, OriginY + Height * Scale);
    return e;
}

void TGisViewport::CentreOn(const QPointF& world) {
    OriginX = world.x() - Width / 2.0 * Scale;
    OriginY = world.y() - Height / 2.0 * Scale;
}
