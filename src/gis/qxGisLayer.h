#pragma once

#include "gis/utGisGeometry.h"
#include "gis/utGisViewport.h"

#include <QColor>
#include <QList>
#include <memory>
#include <vector>

class QPainter;
class TqxGisLayer;
class TqxGisMapControl;

// A drawable object of a map layer. It has colours of its own, which give way to its
// layer's while it uses the layer's style.
class TqxGraph {
public:
    virtual ~TqxGraph() = default;

    virtual void Draw(QPainter& canvas, const TGisViewport& view) const = 0;
    virtual TGisExtent Extent() const = 0;
    // The area the object covers (closed lines only).
    virtual double Area() const { return 0; }

    TqxGisLayer* Layer() const { return FLayer; }
    void SetLayer(TqxGisLayer* layer) { FLayer = layer; }

    bool UseLayerStyle = true;
    QColor LineColor = Qt::black;
    QColor FillColor = Qt::white;
    Qt::PenStyle PenStyle = Qt::SolidLine;
    int PenWidth = 1;

protected:
    // The colours and pen in force: the layer's while UseLayerStyle is on.
    QColor EffectiveLineColor() const;
    QColor EffectiveFillColor() const;
    Qt::PenStyle EffectivePenStyle() const;
    int EffectivePenWidth() const;

private:
    TqxGisLayer* FLayer = nullptr;
};

// A line through points. A closed line is a polygon of one or more rings, each drawn
// filled; a ring that is a hole is filled white over the rings around it. Each point's
// label is written at its place.
class TqxPLine : public TqxGraph {
public:
    QList<TqxPoint> Points;
    // Rings in point order; empty means one ring of all points.
    QList<TqxRing> Rings;
    bool Closed = false;

    void Draw(QPainter& canvas, const TGisViewport& view) const override;
    TGisExtent Extent() const override;
    // The rings' areas (shoelace), holes taken away. The last ring's area is rounded
    // to two decimals before it is added.
    double Area() const override;

    // Rings as [first, end) ranges of Points with their hole flags.
    QList<QPair<QPair<int, int>, bool>> RingSpans() const;
};

// One layer of a map: its style and the objects it owns, drawn in the order they were
// added.
class TqxGisLayer {
public:
    TqxGisLayer(TqxGisMapControl* map, const QColor& lineColor, int penWidth, Qt::PenStyle penStyle,
                const QColor& fillColor);

    QColor LineColor;
    QColor FillColor;
    Qt::PenStyle PenStyle;
    int PenWidth;

    TqxGisMapControl* Map() const { return FMap; }
    // Takes the object; the map shows it at its next paint.
    TqxGraph* Add(std::unique_ptr<TqxGraph> graph);
    int Count() const { return int(FObjects.size()); }
    TqxGraph* Object(int index) const { return FObjects.at(size_t(index)).get(); }

    TGisExtent Extent() const;
    double Area() const;
    void Draw(QPainter& canvas, const TGisViewport& view) const;

private:
    TqxGisMapControl* FMap;
    std::vector<std::unique_ptr<TqxGraph>> FObjects;
};
