/*
 * Splits a flat list of boundary points into rings and measures them. RingStartsFromKinds finds
 * where the rings begin, RingRanges turns those starts into index pairs, and RingArea works on one
 * such pair. TGisExtent grows a bounding box, and the remaining functions round or format numbers.
 */
#include "utGisGeometry.h"

#include "platform/utFormat.h"

#include <QPair>
#include <algorithm>
#include <cmath>

void TGisExtent::Add(double x, double y) {
    if (!Valid) {
        MinX = MaxX = x;
        MinY = MaxY = y;
        Valid = true;
        return;
    }
    MinX = std::min(MinX, x);
    MaxX = std::max(MaxX, x);
    MinY = std::min(MinY, y);
    MaxY = std::max(MaxY, y);
}

void TGisExtent::Add(const TGisExtent& other) {
    if (!other.Valid)
        return;
    // Two opposite corners are enough to take in the whole box.
    Add(other.MinX, other.MinY);
    Add(other.MaxX, other.MaxY);
}

QList<int> RingStartsFromKinds(const QStringList& kinds) {
    QList<int> starts{0};
    // The last row is left out because no point follows it to start a ring. Five rows with "+" on
    // the third give {0, 3}.
    for (int i = 0; i + 1 < kinds.size(); ++i) {
        const QString kind = kinds.at(i).trimmed().toUpper();
        if (kind == QLatin1String("+") || kind == QLatin1String("-") || kind == QLatin1String("D") ||
            kind == QLatin1String("E"))
            starts << i + 1;
    }
    return starts;
}

QList<QPair<int, int>> RingRanges(const QList<int>& starts, int count) {
    QList<QPair<int, int>> ranges;
    for (int i = 0; i < starts.size(); ++i) {
        // Clamping keeps the pairs inside the list and first <= end even for starts out of order:
        // {5, 3} with 7 points gives [5, 5) and [3, 7).
        const int first = std::clamp(starts.at(i), 0, count);
        const int end = i + 1 < starts.size() ? std::clamp(starts.at(i + 1), first, count) : count;
        ranges << qMakePair(first, end);
    }
    return ranges;
}

double RingArea(const QList<TqxPoint>& points, int first, int end) {
    if (end - first < 3)
        return 0;
    // Coordinates of a projected system run to millions of metres; taken relative to the
    // ring's first point the products stay small and the area keeps its centimetres.
    const double x0 = points.at(first).X;
    const double y0 = points.at(first).Y;
    double sum = 0;
    for (int i = first; i < end; ++i) {
        const TqxPoint& a = points.at(i);
        const TqxPoint& b = points.at(i + 1 < end ? i + 1 : first);
        sum += (a.X - x0) * (b.Y - y0) - (b.X - x0) * (a.Y - y0);
    }
    // The sign only tells which way round the ring runs, so both directions give the same area.
    return std::fabs(sum) / 2;
}

double RoundArea(double area) {
    return std::trunc(area * 100 + 0.50001) / 100;
}

QString AreaText(double area) {
    return QStringLiteral("面积：") + Fmt::FloatToStrFixed(area, 2, false) + QStringLiteral("平方米");
}

QString FormatFixed(double value) {
    return Fmt::FloatToStrFixed(value, 2, false);
}
