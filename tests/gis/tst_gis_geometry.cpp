// Boundary geometry: rings from the point kinds, areas with holes, the view's
// arithmetic (world to screen, full extent, zooming, panning) and the shape checks.

#include "gis/qxGisLayer.h"
#include "gis/utGisGeometry.h"
#include "gis/utGisTopology.h"
#include "gis/utGisViewport.h"

#include <QTest>

namespace {

// Only x and y are taken over. The other two members are zero and empty in every point, so no
// result here can depend on them.
QList<TqxPoint> Points(const QList<QPointF>& xy) {
    QList<TqxPoint> points;
    for (const QPointF& p : xy)
        points << TqxPoint{p.x(), p.y(), 0, QString()};
    return points;
}

// A 100 m square near a real control point, and a 20 m square inside it.
const QList<QPointF> kOuter{{512000, 2563000}, {512100, 2563000}, {512100, 2563100}, {512000, 2563100}};
// Its 400 square metres leave 9600 of the outer 10000. Both squares run in the same direction, so
// a hole cannot be told by the direction of its points.
const QList<QPointF> kInner{{512040, 2563040}, {512060, 2563040}, {512060, 2563060}, {512040, 2563060}};

} // namespace

class TestGisGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ringStarts_data();
    void ringStarts();
    void areas_data();
    void areas();
    void roundingOfTheArea_data();
    void roundingOfTheArea();
    void worldToScreen();
    void fullExtent();
    void zooming_data();
    void zooming();
    void panning();
    void shapeProblems_data();
    void shapeProblems();
    void holes_data();
    void holes();
};

void TestGisGeometry::ringStarts_data() {
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QList<int>>("starts");
    QTest::newRow("no kinds") << QStringList{"", "", "", ""} << QList<int>{0};
    QTest::newRow("E on the last row starts no empty ring") << QStringList{"", "", "", "E"} << QList<int>{0};
    // A marker closes the ring it stands on, so the next ring starts one row later: E at index 2
    // gives a start at 3. The E at index 5 has no row after it and starts nothing.
    QTest::newRow("E ends the first ring") << QStringList{"", "", "E", "", "", "E"} << QList<int>{0, 3};
    QTest::newRow("every marker") << QStringList{"", "+", "", "-", "", "D", "", "e", ""}
                                  << QList<int>{0, 2, 4, 6, 8};
    // The whole text of a kind has to match; E1 merely begins with a marker and is ignored.
    QTest::newRow("other texts do nothing") << QStringList{"J", "X", "E1", ""} << QList<int>{0};
    QTest::newRow("blanks around") << QStringList{"", " E ", "", ""} << QList<int>{0, 2};
}

void TestGisGeometry::ringStarts() {
    QFETCH(QStringList, kinds);
    QFETCH(QList<int>, starts);
    QCOMPARE(RingStartsFromKinds(kinds), starts);
}

void TestGisGeometry::areas_data() {
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<TqxRing>>("rings");
    QTest::addColumn<double>("area");
    QTest::newRow("triangle") << QList<QPointF>{{0, 0}, {4, 0}, {0, 3}} << QList<TqxRing>{} << 6.0;
    // The same three corners in reverse order turn the sign of the summed products, so the area
    // must be taken without its sign.
    QTest::newRow("clockwise is the same")
        << QList<QPointF>{{0, 0}, {0, 3}, {4, 0}} << QList<TqxRing>{} << 6.0;
    QTest::newRow("square far from the origin") << kOuter << QList<TqxRing>{} << 10000.0;
    // The repeated corner adds an edge of no length, which contributes nothing to the area.
    QTest::newRow("closing point repeated")
        << kOuter + QList<QPointF>{kOuter.first()} << QList<TqxRing>{} << 10000.0;
    // A ring is given as its first point's index and whether it is a hole: points 0 to 3 count
    // 10000, points 4 to 7 take 400 away.
    QTest::newRow("outer minus hole") << kOuter + kInner << QList<TqxRing>{{0, false}, {4, true}} << 9600.0;
    QTest::newRow("hole listed first") << kInner + kOuter << QList<TqxRing>{{0, true}, {4, false}} << 9600.0;
    // The flag alone decides the sign. The small square lies inside the large one, but without the
    // flag its 400 are added, giving 10400.
    QTest::newRow("two parts add up") << kOuter + kInner << QList<TqxRing>{{0, false}, {4, false}} << 10400.0;
}

void TestGisGeometry::areas() {
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<TqxRing>, rings);
    QFETCH(double, area);
    TqxPLine line;
    line.Points = Points(points);
    line.Rings = rings;
    // Closed is still unset here, so this line has to come before the assignment below.
    QCOMPARE(line.Area(), 0.0); // an open line covers nothing
    line.Closed = true;
    QCOMPARE(line.Area(), area);
}

void TestGisGeometry::roundingOfTheArea_data() {
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("rounded");
    // 0.125 has an exact binary form and is a true half, so this row tells rounding up from
    // rounding to the even digit, which would give 0.12.
    QTest::newRow("half up") << 0.125 << 0.13;
    // Rounding happens in one step. Going through three decimals would turn 2.4449 into 2.445 and
    // then 2.45.
    QTest::newRow("down") << 2.4449 << 2.44;
    QTest::newRow("kept") << 12.5 << 12.5;
}

void TestGisGeometry::roundingOfTheArea() {
    QFETCH(double, area);
    QFETCH(double, rounded);
    QCOMPARE(RoundArea(area), rounded);
    // The last ring is rounded before it is added; a triangle of half that area twice
    // the base shows it.
    TqxPLine line;
    line.Closed = true;
    // Base area * 2 and height 1 give back the area itself: for 0.125 the base is 0.25, and half
    // of 0.25 is 0.125, which Area returns as 0.13.
    line.Points = Points({{0, 0}, {area * 2, 0}, {0, 1}});
    QCOMPARE(line.Area(), rounded);
    QCOMPARE(AreaText(1234.5), QStringLiteral("面积：1234.50平方米"));
}

void TestGisGeometry::worldToScreen() {
    TGisViewport view;
    view.OriginX = 1000;
    view.OriginY = 2000;
    view.Scale = 2;
    view.Width = 200;
    view.Height = 100;
    // The origin is the lower left corner of the view. World y grows upwards and screen y
    // downwards, so the origin lands on y = Height.
    QCOMPARE(view.WorldToScreen(1000, 2000), QPoint(0, 100));
    QCOMPARE(view.WorldToScreen(1101, 2050), QPoint(51, 75)); // 50.5 rounds up
    // The flip comes before the rounding: 100 - 75.5 is 24.5 and rounds to 25. Rounding 75.5 to 76
    // first would give 24.
    QCOMPARE(view.WorldToScreen(1099, 2151), QPoint(50, 25)); // 49.5 and 75.5
    QCOMPARE(view.ScreenToWorld(QPointF(50, 75)), QPointF(1100, 2050));
}

void TestGisGeometry::fullExtent() {
    TGisViewport view;
    view.Width = 220;
    view.Height = 120;
    TGisExtent extent;
    extent.Add(512000, 2563000);
    extent.Add(512400, 2563100);
    view.ShowExtent(extent);
    // The larger of 400/200 and 100/100, 10 pixels of margin below and left.
    QCOMPARE(view.Scale, 2.0);
    // The margin is counted in pixels, so in world units it grows with the scale: 10 pixels at 2
    // units each are 20.
    QCOMPARE(view.OriginX, 512000.0 - 20);
    QCOMPARE(view.OriginY, 2563000.0 - 20);
    QCOMPARE(view.WorldToScreen(512000, 2563000), QPoint(10, 110));
    // One point has no size: one unit a pixel.
    TGisExtent point;
    point.Add(5, 5);
    // With the scale at 1 the margin of 10 pixels is 10 units, which puts the origin at 5 - 10 =
    // -5.
    view.ShowExtent(point);
    QCOMPARE(view.Scale, 1.0);
    QCOMPARE(view.OriginX, -5.0);
}

void TestGisGeometry::zooming_data() {
    QTest::addColumn<bool>("in");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("origin");
    // The view: 200 x 100 pixels, 1 unit a pixel, origin (0, 0); centre (100, 50).
    QTest::newRow("2-pixel rectangle zooms in by 0.8 around the centre")
        << true << QRect(10, 10, 2, 30) << 0.8 << QPointF(100 - 80, 50 - 40);
    // The centre keeps its place while the scale grows: half of 200 pixels at 1.2 units is 120, so
    // the origin moves to 100 - 120 = -20, and to 50 - 60 = -10 upwards.
    QTest::newRow("a click zooms out by 1.2 around the centre")
        << false << QRect(10, 10, 0, 0) << 1.2 << QPointF(100 - 120, 50 - 60);
    // The view is 4 times as wide and 2.5 times as high as the rectangle. The smaller ratio is
    // used, 1 / 2.5 = 0.4, so that the whole rectangle fits. Its bottom edge, pixel 70, becomes
    // the new lower edge at world y 30.
    QTest::newRow("rectangle fills the view")
        << true << QRect(20, 30, 50, 40) << 0.4 << QPointF(20, 100 - 70);
    // Here the larger ratio, 200 / 50 = 4, is used, so the former view fits inside the rectangle
    // both ways. The rectangle's centre, world (65, 60), becomes the middle of the view.
    QTest::newRow("zoom out into the rectangle")
        << false << QRect(40, 20, 50, 40) << 4.0 << QPointF(65 - 400, 60 - 200);
}

void TestGisGeometry::zooming() {
    QFETCH(bool, in);
    QFETCH(QRect, rect);
    QFETCH(double, scale);
    QFETCH(QPointF, origin);
    TGisViewport view;
    view.Width = 200;
    view.Height = 100;
    if (in)
        view.ZoomInRect(rect);
    else
        view.ZoomOutRect(rect);
    QCOMPARE(view.Scale, scale);
    QCOMPARE(view.OriginX, origin.x());
    QCOMPARE(view.OriginY, origin.y());
}

void TestGisGeometry::panning() {
    TGisViewport view;
    view.Width = 200;
    view.Height = 100;
    view.Scale = 2;
    // Dragging the drawing right and down shows what lies left of and below it.
    view.Pan(QPoint(30, 10));
    // The distance is in pixels and is multiplied by the scale: 30 pixels make 60 units to the
    // left, 10 pixels make 20 units upwards.
    QCOMPARE(view.OriginX, -60.0);
    QCOMPARE(view.OriginY, 20.0);
}

void TestGisGeometry::shapeProblems_data() {
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<int>>("starts");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("square") << kOuter << QList<int>{0} << QStringList();
    QTest::newRow("closing point is no repeat")
        << kOuter + QList<QPointF>{kOuter.first()} << QList<int>{0} << QStringList();
    // The edges 1-2 and 3-4 meet at (5, 5). The numbers in a message are the points' rows, counted
    // from 1.
    QTest::newRow("bow-tie") << QList<QPointF>{{0, 0}, {10, 10}, {10, 0}, {0, 10}} << QList<int>{0}
                             << QStringList{QStringLiteral("第1行至第2行的界址线与第3行至第4行的界址线相交")};
    QTest::newRow("repeated point") << QList<QPointF>{{0, 0}, {10, 0}, {10, 0}, {10, 10}} << QList<int>{0}
                                    << QStringList{QStringLiteral("第2行与第3行的界址点坐标相同")};
    // A ring with too few different points gets this one message about all its rows; its repeated
    // edges are not reported on top.
    QTest::newRow("two different points")
        << QList<QPointF>{{0, 0}, {10, 0}, {0, 0}, {10, 0}} << QList<int>{0}
        << QStringList{QStringLiteral("第1行至第4行的界址点少于三个不同的点，不能构成面")};
    // Row numbers run on through the rings: the second ring starts at index 4, so its first edge
    // is named as rows 5 to 6.
    QTest::newRow("second ring crosses itself, first is fine")
        << kOuter + QList<QPointF>{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {-5, 5}} << QList<int>{0, 4}
        << QStringList{QStringLiteral("第5行至第6行的界址线与第7行至第8行的界址线相交")};
    // Edge 2-3 runs back over edge 1-2 from x = 10 to x = 5. Edge 3-4 then starts on edge 1-2
    // without being its neighbour, and such a touch counts as a crossing.
    QTest::newRow("running back along an edge")
        << QList<QPointF>{{0, 0}, {10, 0}, {5, 0}, {5, 10}} << QList<int>{0}
        << QStringList{QStringLiteral("第1行至第2行的界址线与第2行至第3行的界址线重叠"),
                       QStringLiteral("第1行至第2行的界址线与第3行至第4行的界址线相交")};
}

void TestGisGeometry::shapeProblems() {
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<int>, starts);
    QFETCH(QStringList, problems);
    QCOMPARE(CheckRings(Points(points), starts), problems);
}

void TestGisGeometry::holes_data() {
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<int>>("starts");
    QTest::addColumn<QList<bool>>("holes");
    const QList<QPointF> island{{512045, 2563045}, {512055, 2563045}, {512055, 2563055}, {512045, 2563055}};
    const QList<QPointF> apart{{513000, 2563000}, {513010, 2563000}, {513010, 2563010}};
    QTest::newRow("one ring") << kOuter << QList<int>{0} << QList<bool>{false};
    QTest::newRow("hole") << kOuter + kInner << QList<int>{0, 4} << QList<bool>{false, true};
    QTest::newRow("hole first") << kInner + kOuter << QList<int>{0, 4} << QList<bool>{true, false};
    // The island lies inside two rings and is land again: a ring is a hole when the number of
    // rings around it is odd.
    QTest::newRow("island in the hole")
        << kOuter + kInner + island << QList<int>{0, 4, 8} << QList<bool>{false, true, false};
    QTest::newRow("two parts") << kOuter + apart << QList<int>{0, 4} << QList<bool>{false, false};
    // Two equal rings do not contain one another, so neither becomes a hole.
    QTest::newRow("the same ring twice") << kOuter + kOuter << QList<int>{0, 4} << QList<bool>{false, false};
}

void TestGisGeometry::holes() {
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<int>, starts);
    QFETCH(QList<bool>, holes);
    QCOMPARE(HoleRings(Points(points), starts), holes);
}

QTEST_APPLESS_MAIN(TestGisGeometry)
#include "tst_gis_geometry.moc"
