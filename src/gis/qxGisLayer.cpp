/*
 * Draws and measures the objects of a map layer. A map asks each layer to draw, and the layer
 * passes the painter and the view on to its objects in the order they were added; extents and
 * areas are gathered along the same path. An object looks to its layer for colours and pen while
 * it uses the layer's style, so the layer must outlive it, which holds because the layer owns it.
 * Drawing and area both split a line into rings through RingSpans, so they agree on which ring is
 * a hole.
 */
#include "qxGisLayer.h"

#include "gis/qxGisMap.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

// An object not yet added to a layer falls back on its own colour even while UseLayerStyle is on;
// the three getters below follow the same rule.
QColor TqxGraph::EffectiveLineColor() const {
    return UseLayerStyle && FLayer ? FLayer->LineColor : LineColor;
}

QColor TqxGraph::EffectiveFillColor() const {
    return UseLayerStyle && FLayer ? FLayer->FillColor : FillColor;
}

Qt::PenStyle TqxGraph::EffectivePenStyle() const {
    return UseLayerStyle && FLayer ? FLayer->PenStyle : PenStyle;
}

int TqxGraph::EffectivePenWidth() const {
    return UseLayerStyle && FLayer ? FLayer->PenWidth : PenWidth;
}

QList<QPair<QPair<int, int>, bool>> TqxPLine::RingSpans() const {
    QList<int> starts;
    for (const TqxRing& ring : Rings)
        starts << ring.Start;
    // RingRanges needs at least one start to give the single ring of all points that an empty
    // Rings stands for.
    if (starts.isEmpty())
        starts << 0;
    const QList<QPair<int, int>> ranges = RingRanges(starts, int(Points.size()));
    QList<QPair<QPair<int, int>, bool>> spans;
    // The bound check covers that default ring, which has no entry in Rings and so is not a hole.
    for (int i = 0; i < ranges.size(); ++i)
        spans << qMakePair(ranges.at(i), i < Rings.size() && Rings.at(i).Hole);
    return spans;
}

void TqxPLine::Draw(QPainter& canvas, const TGisViewport& view) const {
    if (Points.isEmpty())
        return;
    canvas.save();
    QPen pen(EffectiveLineColor(), EffectivePenWidth(), EffectivePenStyle());
    // A cosmetic pen keeps its width in device pixels whatever transformation the painter carries.
    pen.setCosmetic(true);
    canvas.setPen(pen);
    auto polygon = [&](int first, int end) {
        QPolygonF p;
        for (int i = first; i < end; ++i)
            p << view.WorldToScreenF(Points.at(i).X, Points.at(i).Y);
        return p;
    };
    if (Closed) {
        // Holes go over the rings around them, whatever order the rows give.
        const auto spans = RingSpans();
        // Two passes, outer rings first and holes second, since a hole painted earlier would be
        // covered by the fill of its outer ring.
        for (const bool holes : {false, true}) {
            canvas.setBrush(holes ? QColor(Qt::white) : EffectiveFillColor());
            for (const auto& [range, hole] : spans)
                if (hole == holes && range.second > range.first)
                    canvas.drawPolygon(polygon(range.first, range.second));
        }
    } else {
        canvas.drawPolyline(polygon(0, int(Points.size())));
    }
    // The points and their labels, on a transparent background. A label that would
    // run off the drawing area is moved back into it, so that the points on the edge of
    // the full extent keep their numbers.
    canvas.setBrush(EffectiveLineColor());
    canvas.setBackgroundMode(Qt::TransparentMode);
    const QFontMetricsF metrics(canvas.font());
    const QRectF area(0, 0, view.Width, view.Height);
    for (const TqxPoint& point : Points) {
        const QPointF at = view.WorldToScreenF(point.X, point.Y);
        canvas.drawEllipse(at, 1.5, 1.5);
        if (point.Label.isEmpty())
            continue;
        QRectF box = metrics.boundingRect(point.Label);
        box.moveBottomLeft(at + QPointF(3, -3));
        // The size tests also keep the bounds of std::clamp in order, which it requires. With an
        // area 300 wide, a label 40 wide for a point at 287 starts at 290 and is moved back to
        // 260. A point outside the area keeps its label where it falls.
        if (area.contains(at) && box.width() < area.width() && box.height() < area.height()) {
            box.moveLeft(std::clamp(box.left(), area.left(), area.right() - box.width()));
            box.moveTop(std::clamp(box.top(), area.top(), area.bottom() - box.height()));
        }
        canvas.setPen(Qt::black);
        canvas.drawText(box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextDontClip, point.Label);
        // The next point's circle is outlined with the line's pen again.
        canvas.setPen(pen);
    }
    canvas.restore();
}

TGisExtent TqxPLine::Extent() const {
    TGisExtent extent;
    for (const TqxPoint& p : Points)
        extent.Add(p.X, p.Y);
    return extent;
}

double TqxPLine::Area() const {
    if (!Closed)
        return 0;
    const auto spans = RingSpans();
    double area = 0;
    for (int i = 0; i < spans.size(); ++i) {
        const auto& [range, hole] = spans.at(i);
        double ring = RingArea(Points, range.first, range.second);
        // Only the last ring is rounded: an outer ring of 100.126 with a last hole of 10.004 gives
        // 100.126 - 10.00 = 90.126.
        if (i == spans.size() - 1)
            ring = RoundArea(ring);
        area += hole ? -ring : ring;
    }
    return area;
}

TqxGisLayer::TqxGisLayer(TqxGisMapControl* map, const QColor& lineColor, int penWidth, Qt::PenStyle penStyle,
                         const QColor& fillColor)
    : LineColor(lineColor), FillColor(fillColor), PenStyle(penStyle), PenWidth(penWidth), FMap(map) {}

TqxGraph* TqxGisLayer::Add(std::unique_ptr<TqxGraph> graph) {
    // The object should be complete before it is added: the map computes its area text at once in
    // ObjectsChanged, and later changes to the points do not notify it.
    graph->SetLayer(this);
    FObjects.push_back(std::move(graph));
    if (FMap)
        FMap->ObjectsChanged();
    return FObjects.back().get();
}

TGisExtent TqxGisLayer::Extent() const {
    TGisExtent extent;
    for (const auto& graph : FObjects)
        extent.Add(graph->Extent());
    return extent;
}

double TqxGisLayer::Area() const {
    double area = 0;
    for (const auto& graph : FObjects)
        area += graph->Area();
    return area;
}

void TqxGisLayer::Draw(QPainter& canvas, const TGisViewport& view) const {
    for (const auto& graph : FObjects)
        graph->Draw(canvas, view);
}
