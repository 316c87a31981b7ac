/*
 * Examines the rings of a boundary with the GEOS library. HoleRings finds out which rings are
 * holes by counting the rings around them; CheckRings lists repeated points, rings with too few
 * points and boundary lines that cross or overlap. Both split the points with RingRanges and tidy
 * each ring with CleanRing before building geometries. Each call has its own GEOS context, which
 * has to outlive the geometries made with it.
 */
#include "utGisTopology.h"

#include <QPair>
#include <QSet>
#include <geos_c.h>
#include <memory>
#include <vector>

namespace {

// Beyond this many findings the warning would not fit on the screen; the count of
// the rest is given instead.
constexpr int kMaxFindings = 20;

// A GEOS context of its own per check, so that checks never share state.
class TGeos {
public:
    TGeos() : FHandle(GEOS_init_r()) {
        // Errors come back as return codes; the texts are not needed.
        if (FHandle)
            GEOSContext_setErrorMessageHandler_r(
                FHandle, [](const char*, void*) {}, nullptr);
    }
    ~TGeos() {
        if (FHandle)
            GEOS_finish_r(FHandle);
    }
    // A copy would finish the same context a second time.
    TGeos(const TGeos&) = delete;
    TGeos& operator=(const TGeos&) = delete;
    GEOSContextHandle_t Handle() const { return FHandle; }

private:
    GEOSContextHandle_t FHandle;
};

// GEOS needs the context to free a geometry, so the deleter carries the handle along with each
// pointer.
struct TGeomDeleter {
    GEOSContextHandle_t Handle;
    void operator()(GEOSGeometry* g) const {
        if (g)
            GEOSGeom_destroy_r(Handle, g);
    }
};
using TGeom = std::unique_ptr<GEOSGeometry, TGeomDeleter>;

// The points of a ring without the repeats of a point right after itself and without
// a last point that only closes the ring; each with its index in the boundary.
struct TRingPoints {
    QList<TqxPoint> Points;
    QList<int> Index;
};

bool SamePlace(const TqxPoint& a, const TqxPoint& b) {
    return a.X == b.X && a.Y == b.Y;
}

// Index keeps the link to the table: if the third of four points repeats the second, Index is {0,
// 1, 3}, and findings still name the original rows.
TRingPoints CleanRing(const QList<TqxPoint>& points, int first, int end) {
    if (end - first >= 2 && SamePlace(points.at(end - 1), points.at(first)))
        --end;
    TRingPoints ring;
    for (int i = first; i < end; ++i) {
        if (!ring.Points.isEmpty() && SamePlace(ring.Points.last(), points.at(i)))
            continue;
        ring.Points << points.at(i);
        ring.Index << i;
    }
    return ring;
}

// Counts places, not entries, so a ring running A, B, A, B has four points but only two distinct
// ones. Coordinates are compared exactly, without a tolerance.
int DistinctPoints(const QList<TqxPoint>& points) {
    QSet<QPair<double, double>> seen;
    for (const TqxPoint& p : points)
        seen.insert(qMakePair(p.X, p.Y));
    return int(seen.size());
}

GEOSCoordSequence* Sequence(GEOSContextHandle_t h, const QList<TqxPoint>& points, bool close) {
    const unsigned n = unsigned(points.size()) + (close ? 1 : 0);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n, 2);
    if (!seq)
        return nullptr;
    for (unsigned i = 0; i < n; ++i) {
        // The modulo brings the extra closing position back to the first point: with three points,
        // i = 3 reads index 0. The list must not be empty when close is set.
        const TqxPoint& p = points.at(int(i) % int(points.size()));
        GEOSCoordSeq_setXY_r(h, seq, i, p.X, p.Y);
    }
    return seq;
}

TGeom Polygon(GEOSContextHandle_t h, const QList<TqxPoint>& points) {
    GEOSCoordSequence* seq = Sequence(h, points, true);
    // The linear ring takes over the sequence, and the polygon below takes over the shell, so
    // neither is freed here.
    GEOSGeometry* shell = seq ? GEOSGeom_createLinearRing_r(h, seq) : nullptr;
    if (!shell)
        return TGeom(nullptr, {h});
    return TGeom(GEOSGeom_createPolygon_r(h, shell, nullptr, 0), {h});
}

TGeom Line(GEOSContextHandle_t h, const QList<TqxPoint>& points, bool close) {
    GEOSCoordSequence* seq = Sequence(h, points, close);
    return TGeom(seq ? GEOSGeom_createLineString_r(h, seq) : nullptr, {h});
}

QString Rows(int a, int b) {
    // Indexes count from 0, the rows shown to the user from 1.
    return QStringLiteral("第%1行至第%2行").arg(a + 1).arg(b + 1);
}

// Edges of one ring that meet anywhere but at the point they share.
void CrossingEdges(GEOSContextHandle_t h, const TRingPoints& ring, QStringList& findings, int& more) {
    // Compares every pair of edges, so the work grows with the square of the point count;
    // CheckRings calls this only for rings whose outline is not simple. Edge i runs from point i
    // to the next one, the last edge back to point 0.
    const int m = int(ring.Points.size());
    std::vector<TGeom> edges;
    std::vector<TGisExtent> boxes;
    for (int i = 0; i < m; ++i) {
        const TqxPoint& a = ring.Points.at(i);
        const TqxPoint& b = ring.Points.at((i + 1) % m);
        edges.push_back(Line(h, {a, b}, false));
        TGisExtent box;
        box.Add(a.X, a.Y);
        box.Add(b.X, b.Y);
        boxes.push_back(box);
    }
    auto edgeRows = [&](int i) {
        return Rows(ring.Index.at(i), ring.Index.at((i + 1) % m));
    };
    for (int i = 0; i < m; ++i) {
        for (int j = i + 1; j < m; ++j) {
            const TGisExtent& p = boxes[size_t(i)];
            const TGisExtent& q = boxes[size_t(j)];
            // Disjoint boxes rule a pair out cheaply. The comparisons are strict, so boxes that
            // merely touch still go to the exact test.
            if (p.MaxX < q.MinX || q.MaxX < p.MinX || p.MaxY < q.MinY || q.MaxY < p.MinY)
                continue;
            if (!edges[size_t(i)] || !edges[size_t(j)])
                continue;
            // The first and last edges are neighbours too, as they share point 0.
            const bool neighbours = j == i + 1 || (i == 0 && j == m - 1);
            // Neighbouring edges always share a point; they are wrong only when they run
            // back over each other.
            const char hit = neighbours ? GEOSRelatePattern_r(h, edges[size_t(i)].get(),
                                                              edges[size_t(j)].get(), "1********")
                                        : GEOSIntersects_r(h, edges[size_t(i)].get(), edges[size_t(j)].get());
            // GEOS answers 2 when a test fails, which is treated as no hit.
            if (hit != 1)
                continue;
            if (findings.size() >= kMaxFindings) {
                ++more;
                continue;
            }
            findings << QStringLiteral("%1的界址线与%2的界址线%3")
                            .arg(edgeRows(i), edgeRows(j),
                                 neighbours ? QStringLiteral("重叠") : QStringLiteral("相交"));
        }
    }
}

} // namespace

QList<bool> HoleRings(const QList<TqxPoint>& points, const QList<int>& starts) {
    const QList<QPair<int, int>> ranges = RingRanges(starts, int(points.size()));
    QList<bool> holes(ranges.size(), false);
    if (ranges.size() < 2)
        return holes;
    // Declared before the geometry vectors so that it is destroyed after them; their deleters
    // still use the handle.
    TGeos geos;
    GEOSContextHandle_t h = geos.Handle();
    if (!h)
        return holes;
    std::vector<TGeom> areas;
    std::vector<TGeom> lines;
    for (const auto& [first, end] : ranges) {
        const TRingPoints ring = CleanRing(points, first, end);
        const bool area = DistinctPoints(ring.Points) >= 3;
        // Rings without three distinct points get null entries, which keeps areas, lines and
        // ranges on the same index.
        areas.push_back(area ? Polygon(h, ring.Points) : TGeom(nullptr, {h}));
        lines.push_back(area ? Line(h, ring.Points, true) : TGeom(nullptr, {h}));
    }
    for (size_t a = 0; a < areas.size(); ++a) {
        if (!lines[a])
            continue;
        int depth = 0;
        for (size_t b = 0; b < areas.size(); ++b) {
            if (a == b || !areas[b] || !areas[a])
                continue;
            // b holds a when no point of a lies outside b; two identical rings hold each
            // other and count as neither.
            if (GEOSCovers_r(h, areas[b].get(), lines[a].get()) == 1 &&
                GEOSCovers_r(h, areas[a].get(), lines[b].get()) != 1)
                ++depth;
        }
        // An odd number of surrounding rings makes a hole. For an outer ring, a ring inside it and
        // an island inside that, the depths 0, 1 and 2 give false, true and false.
        holes[int(a)] = depth % 2 == 1;
    }
    return holes;
}

QStringList CheckRings(const QList<TqxPoint>& points, const QList<int>& starts) {
    QStringList findings;
    int more = 0;
    // Counts findings past the limit instead of storing them, as CrossingEdges does with the same
    // counter.
    auto add = [&](const QString& text) {
        if (findings.size() < kMaxFindings)
            findings << text;
        else
            ++more;
    };
    TGeos geos;
    GEOSContextHandle_t h = geos.Handle();
    const QList<QPair<int, int>> ranges = RingRanges(starts, int(points.size()));
    for (const auto& [first, end] : ranges) {
        // The point that only closes the ring takes no part in the search for repeats.
        int closingEnd = end;
        if (end - first >= 2 && SamePlace(points.at(end - 1), points.at(first)))
            --closingEnd;
        for (int i = first + 1; i < closingEnd; ++i)
            if (SamePlace(points.at(i), points.at(i - 1)))
                add(QStringLiteral("第%1行与第%2行的界址点坐标相同").arg(i).arg(i + 1));
        const TRingPoints ring = CleanRing(points, first, end);
        if (DistinctPoints(ring.Points) < 3) {
            add(QStringLiteral("%1的界址点少于三个不同的点，不能构成面").arg(Rows(first, end - 1)));
            continue;
        }
        // Without a context the checks above still run; only the search for crossings is skipped.
        if (!h)
            continue;
        const TGeom outline = Line(h, ring.Points, true);
        // A simple outline touches itself nowhere but at its closing point, so the costly pairwise
        // search is not needed.
        if (outline && GEOSisSimple_r(h, outline.get()) == 1)
            continue;
        // Both counters are summed because, once the list is full, new findings raise only more.
        const int before = int(findings.size()) + more;
        CrossingEdges(h, ring, findings, more);
        // The outline was not confirmed as simple, yet no pair of edges was reported, so the ring
        // gets one general finding.
        if (int(findings.size()) + more == before)
            add(QStringLiteral("%1的界址线自相交").arg(Rows(first, end - 1)));
    }
    // This line comes on top of the limit: 25 findings give 20 texts and a last line counting 5
    // more.
    if (more > 0)
        findings << QStringLiteral("……另有%1处问题未列出").arg(more);
    return findings;
}
