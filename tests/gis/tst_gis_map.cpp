// The map control as the clerk uses it — dragging zoom rectangles, panning, the
// pop-up menu, the status bar — how it paints a parcel with a hole, and the preview
// window with its tool bar and picture export.

#include "gis/fmPreviewLand.h"
#include "gis/qxGisMap.h"
#include "gis/utCoordButtons.h"
#include "platform/qxPrompter.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The corners run from the lower left one counter-clockwise and are named with the prefix and a
// number from 1, such as J1 to J4.
QList<TqxPoint> Square(double x, double y, double size, const QString& prefix) {
    QList<TqxPoint> points;
    const QList<QPointF> corners{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    for (int i = 0; i < corners.size(); ++i)
        points << TqxPoint{corners.at(i).x(), corners.at(i).y(), 0, prefix + QString::number(i + 1)};
    return points;
}

// A 100 m parcel with a 20 m hole in its middle.
void AddParcelWithHole(TqxGisMapControl& map) {
    // The list gives the index of each ring's first point. The square of four J points comes
    // first, so the K points start at 4. The rings overlap only as parcel and hole, which leaves
    // 9600 square metres.
    AddParcel(map,
              Square(512000, 2563000, 100, QStringLiteral("J")) +
                  Square(512040, 2563040, 20, QStringLiteral("K")),
              {0, 4});
}

// A map that is on the screen and shows the whole parcel. FullExtent is called after the window is
// exposed, because the scale depends on the size of the drawing area. Each test makes its own, so
// neither tool nor view carries over.
struct TShownMap {
    TqxGisMapControl Map;
    TShownMap() {
        Map.resize(320, 240);
        Map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Map));
        AddParcelWithHole(Map);
        Map.FullExtent();
    }
    QWidget* Area() const { return Map.DrawingArea(); }
    // Positions are pixels of the drawing area, not of the whole control. The move goes straight
    // to the end point, so the release adds no further distance.
    void Drag(const QPoint& from, const QPoint& to) {
        QTest::mousePress(Area(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Area(), to);
        QTest::mouseRelease(Area(), Qt::LeftButton, {}, to);
    }
    QPointF WorldAtCentre() const {
        const TGisViewport v = Map.View();
        return v.ScreenToWorld(QPointF(v.Width / 2.0, v.Height / 2.0));
    }
};

// Coordinates of about 2.5 million are held by a double in steps near 5e-10, so 1e-6 leaves room
// for the rounding of a few conversions and still catches a shift of any visible size.
bool Near(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

} // namespace

class TestGisMap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawsTheParcelWithItsHole();
    void statusBarShowsWhereTheMouseIs();
    void smallDragsZoomAroundTheCentre_data();
    void smallDragsZoomAroundTheCentre();
    void rectangleZoomShowsTheRectangle();
    void panningMovesTheDrawing();
    void escapeDropsADrag();
    void popupMenuChoosesTheTool();
    void clearFreesTheLayers();
    void previewWindow();
    void exportWritesPictures_data();
    void exportWritesPictures();
    void exportFailureIsReported();
};

void TestGisMap::drawsTheParcelWithItsHole() {
    TShownMap m;
    QCOMPARE(m.Map.LayerCount(), 1);
    const TqxGisLayer* layer = m.Map.Layer(0);
    QCOMPARE(layer->LineColor, QColor(0, 0, 200));
    QCOMPARE(layer->FillColor, QColor(255, 255, 200));
    QCOMPARE(m.Map.StatusText(1), QStringLiteral("面积：9600.00平方米"));
    const QImage picture = m.Map.Picture();
    // The picture has the same pixels as the view, so the view's own conversion finds the places
    // to probe. The three points below keep away from the boundary lines, whose colour would spoil
    // the comparison.
    const TGisViewport view = m.Map.View();
    QCOMPARE(picture.pixelColor(view.WorldToScreen(512010, 2563010)), QColor(255, 255, 200)); // land
    QCOMPARE(picture.pixelColor(view.WorldToScreen(512050, 2563050)), QColor(Qt::white));     // the hole
    QCOMPARE(picture.pixelColor(view.WorldToScreen(511995, 2563050)), QColor(Qt::white));     // outside
    // The whole parcel is in view, 10 pixels from the left and bottom edges.
    QCOMPARE(view.WorldToScreen(512000, 2563000).x(), 10);
    QVERIFY(view.WorldToScreen(512100, 2563100).y() >= 10);
}

void TestGisMap::statusBarShowsWhereTheMouseIs() {
    TShownMap m;
    const TGisViewport view = m.Map.View();
    const QPoint at = view.WorldToScreen(512050, 2563020);
    // No button is down: the coordinates have to follow the mouse outside a drag as well.
    QTest::mouseMove(m.Area(), at);
    // WorldToScreen rounds to whole pixels, so the expected text is worked out back from the pixel
    // and not from 512050 and 2563020.
    const QPointF world = view.ScreenToWorld(at);
    QCOMPARE(m.Map.StatusText(0),
             QStringLiteral("%1,%2").arg(world.x(), 0, 'f', 2).arg(world.y(), 0, 'f', 2));
}

void TestGisMap::smallDragsZoomAroundTheCentre_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPoint>("distance");
    QTest::addColumn<double>("factor");
    QTest::newRow("2-pixel rectangle zooms in by 0.8")
        << int(TqxGisMapControl::gtZoomIn) << QPoint(2, 2) << 0.8;
    // One short side is enough to make a drag count as small; the height of 60 does not save this
    // one.
    QTest::newRow("narrow rectangle zooms in by 0.8")
        << int(TqxGisMapControl::gtZoomIn) << QPoint(2, 60) << 0.8;
    QTest::newRow("click zooms in by 0.8") << int(TqxGisMapControl::gtZoomIn) << QPoint(0, 0) << 0.8;
    QTest::newRow("click zooms out by 1.2") << int(TqxGisMapControl::gtZoomOut) << QPoint(0, 0) << 1.2;
    QTest::newRow("low rectangle zooms out by 1.2")
        << int(TqxGisMapControl::gtZoomOut) << QPoint(80, 1) << 1.2;
}

void TestGisMap::smallDragsZoomAroundTheCentre() {
    QFETCH(int, tool);
    QFETCH(QPoint, distance);
    QFETCH(double, factor);
    TShownMap m;
    m.Map.SetTool(TqxGisMapControl::TGisTool(tool));
    const double scale = m.Map.View().Scale;
    const QPointF centre = m.WorldAtCentre();
    // The drag starts away from the middle on purpose. If the zoom went around the mouse, the
    // comparison of the centres below would fail.
    m.Drag(QPoint(40, 40), QPoint(40, 40) + distance);
    // The scale is in world units per pixel, so a factor of 0.8 shows less land in more detail and
    // 1.2 shows more land.
    QCOMPARE(m.Map.View().Scale, scale * factor);
    QVERIFY(Near(m.WorldAtCentre(), centre));
}

void TestGisMap::rectangleZoomShowsTheRectangle() {
    TShownMap m;
    m.Map.SetTool(TqxGisMapControl::gtZoomIn);
    const TGisViewport before = m.Map.View();
    const QPoint from(30, 20);
    const QPoint to(130, 70);
    // The corner the clerk lets go of is the rectangle's lower left one here.
    const QPointF lowerLeft = before.ScreenToWorld(QPointF(30, 70));
    m.Drag(from, to);
    const TGisViewport after = m.Map.View();
    // 100 and 50 are the width and height of the drag from (30, 20) to (130, 70). The smaller
    // ratio is the largest enlargement at which both sides still fit.
    const double ratio = std::min(double(before.Height) / 50, double(before.Width) / 100);
    QCOMPARE(after.Scale, before.Scale / ratio);
    QCOMPARE(after.OriginX, lowerLeft.x());
    QCOMPARE(after.OriginY, lowerLeft.y());

    // Zooming out of the same rectangle puts its centre in the middle of the view.
    m.Map.SetTool(TqxGisMapControl::gtZoomOut);
    // (80, 45) is the middle of the same drag in pixels. It has to be converted with the view that
    // is current before the second drag, since that drag changes the view.
    const QPointF centre = after.ScreenToWorld(QPointF(80, 45));
    m.Drag(from, to);
    QVERIFY(Near(m.WorldAtCentre(), centre));
}

void TestGisMap::panningMovesTheDrawing() {
    TShownMap m;
    m.Map.SetTool(TqxGisMapControl::gtPan);
    const TGisViewport before = m.Map.View();
    const QPoint corner = before.WorldToScreen(512000, 2563000);
    m.Drag(QPoint(100, 100), QPoint(130, 90));
    // The mouse moves by (30, -10) pixels and the parcel's corner moves by exactly the same, so
    // the land stays under the pointer.
    QCOMPARE(m.Map.View().WorldToScreen(512000, 2563000), corner + QPoint(30, -10));
    QCOMPARE(m.Map.View().Scale, before.Scale);
}

void TestGisMap::escapeDropsADrag() {
    TShownMap m;
    m.Map.SetTool(TqxGisMapControl::gtPan);
    const TGisViewport before = m.Map.View();
    QTest::mousePress(m.Area(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(m.Area(), QPoint(150, 100));
    // The key comes while the button is still down. The release after it must find no drag to
    // finish, otherwise the view would move by 50 pixels.
    QTest::keyClick(m.Area(), Qt::Key_Escape);
    QTest::mouseRelease(m.Area(), Qt::LeftButton, {}, QPoint(150, 100));
    QCOMPARE(m.Map.View().OriginX, before.OriginX);
}

void TestGisMap::popupMenuChoosesTheTool() {
    TShownMap m;
    QMenu* menu = m.Map.PopupMenu();
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    // The inner brackets keep the preprocessor from taking the commas of the list as further macro
    // arguments.
    QCOMPARE(texts, (QStringList{"全图(&A)", "放大(&I)", "缩小(&O)", "平移(&P)"}));
    QSignalSpy changed(&m.Map, &TqxGisMapControl::ToolChanged);
    menu->findChild<QAction*>(QStringLiteral("PanItem"))->trigger();
    QCOMPARE(m.Map.Tool(), TqxGisMapControl::gtPan);
    // The count is taken before the test sets the tool again further down.
    QCOMPARE(changed.size(), 1);
    QVERIFY(menu->findChild<QAction*>(QStringLiteral("PanItem"))->isChecked());
    // "全图" brings back the whole parcel after zooming.
    const TGisViewport full = m.Map.View();
    m.Map.SetTool(TqxGisMapControl::gtZoomIn);
    // A drag of no length is a click, which changes the scale by 0.8. The check after it makes
    // sure there is something for the full extent to bring back.
    m.Drag(QPoint(50, 50), QPoint(50, 50));
    QVERIFY(m.Map.View().Scale != full.Scale);
    menu->findChild<QAction*>(QStringLiteral("FullExtentItem"))->trigger();
    QCOMPARE(m.Map.View().Scale, full.Scale);
    QCOMPARE(m.Map.View().OriginX, full.OriginX);
}

void TestGisMap::clearFreesTheLayers() {
    TShownMap m;
    m.Map.Clear();
    QCOMPARE(m.Map.LayerCount(), 0);
    QVERIFY(!m.Map.Extent().Valid);
    // After clearing, the pane shows an area of zero; it is not left blank and does not keep the
    // old 9600.00.
    QCOMPARE(m.Map.StatusText(1), QStringLiteral("面积：0.00平方米"));
}

void TestGisMap::previewWindow() {
    // The window is made with new and has no parent because it deletes itself when closed. The
    // guarded pointer becomes null at that moment and lets the end of the test see it.
    auto* form = new TPreviewLandForm;
    QPointer<TPreviewLandForm> guard(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("坐标画图预览"));
    QVERIFY(!form->parent());
    form->SetDwgFile(QStringLiteral("/nonexistent/宗地图.dwg"));
    AddParcelWithHole(*form->Map());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // No DWG viewer on this platform: the map has the window to itself.
    QVERIFY(!form->DwgPanelShown());
    // Handle 1 stands between the first and the second pane. Handle 0 would prove nothing, since
    // Qt keeps it hidden at all times.
    QVERIFY(form->findChild<QSplitter*>()->handle(1)->isHidden());
    QCOMPARE(form->findChild<QWidget*>(QStringLiteral("GisPanelTitle"))->property("text").toString(),
             QStringLiteral("界址点生成宗地图预览"));
    QCOMPARE(form->Map()->StatusText(1), QStringLiteral("面积：9600.00平方米"));
    // Read only after the window is shown, and used as the measure for the zoom and for the way
    // back to the full extent below.
    const double full = form->Map()->View().Scale;

    // The tool bar's buttons and the map's own menu stay in step.
    auto action = [form](const char* name) {
        return form->findChild<QAction*>(QLatin1String(name));
    };
    action("ZoomInBtn")->trigger();
    QCOMPARE(form->Map()->Tool(), TqxGisMapControl::gtZoomIn);
    // The choice is made in the map's menu and checked on the tool bar, the opposite way from the
    // line above it.
    form->Map()->PopupMenu()->findChild<QAction*>(QStringLiteral("PanItem"))->trigger();
    QVERIFY(action("PanBtn")->isChecked());
    QVERIFY(!action("ZoomInBtn")->isChecked());
    action("ZoomOutBtn")->trigger();
    QTest::mouseClick(form->Map()->DrawingArea(), Qt::LeftButton, {}, QPoint(60, 60));
    QCOMPARE(form->Map()->View().Scale, full * 1.2);
    action("FullBtn")->trigger();
    QCOMPARE(form->Map()->View().Scale, full);

    form->close();
    // The deletion waits for the event loop, so the test has to keep events running until the
    // pointer is null.
    QTRY_VERIFY(guard.isNull()); // closing frees it
}

void TestGisMap::exportWritesPictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("png") << "宗地图.png" << QByteArray("\x89PNG");
    // The extension chooses the format whatever its letter case, here in capitals. Both formats
    // are recognised by the first four bytes of the file.
    QTest::newRow("pdf") << "宗地图.PDF" << QByteArray("%PDF");
}

void TestGisMap::exportWritesPictures() {
    QFETCH(QString, name);
    QFETCH(QByteArray, head);
    QTemporaryDir dir;
    TScriptedPrompter prompter;
    // The answer has to be waiting before the button is triggered, because the click runs through
    // the save question to the written file without stopping.
    prompter.AnswerText(dir.filePath(name));
    TPreviewLandForm form;
    // The form lives on the stack here, so it must not delete itself on closing.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    AddParcelWithHole(*form.Map());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.findChild<QAction*>(QStringLiteral("ExportBtn"))->trigger();
    // A single call means that the save question was asked and no error message came after it.
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(prompter.Calls().first().What, QStringLiteral("save"));
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(4), head);
    if (head.startsWith("\x89PNG")) {
        const QImage picture(dir.filePath(name));
        // The picture is as large as the drawing area, which is why the view's pixel positions can
        // be used on it in the next check.
        QCOMPARE(picture.size(), form.Map()->DrawingArea()->size());
        QCOMPARE(picture.pixelColor(form.Map()->View().WorldToScreen(512010, 2563010)),
                 QColor(255, 255, 200));
    }
}

void TestGisMap::exportFailureIsReported() {
    TScriptedPrompter prompter;
    prompter.AnswerText(QStringLiteral("/nonexistent-folder-of-the-test/宗地图.png"));
    TPreviewLandForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    AddParcelWithHole(*form.Map());
    form.ExportBtnClick();
    // The save question comes first and the error second. The text names the file alone, without
    // its folder.
    QCOMPARE(prompter.Calls().size(), 2);
    QCOMPARE(prompter.Calls().at(1).Kind, TMsgKind::Error);
    QCOMPARE(prompter.Calls().at(1).Text, QStringLiteral("图片保存失败：宗地图.png"));
}

// Widgets need a full QApplication, which this main function creates.
QTEST_MAIN(TestGisMap)
#include "tst_gis_map.moc"
