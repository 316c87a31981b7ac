#include "qxTestSupport.h"
#include "shell/qxTaskPane.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <memory>

namespace {

// A main window with a pane docked at its right edge, both shown.
struct TPaneHost {
    std::unique_ptr<QMainWindow> Main = std::make_unique<QMainWindow>();
    TPaneForm* Form;
    TqxTaskPane* Pane;

    TPaneHost() {
        Main->setCentralWidget(new QMdiArea);
        Main->setGeometry(100, 100, 800, 600);
        Form = new TPaneForm(Main.get());
        Pane = Form->Pane();
        Pane->SetMainForm(Main.get());
        Pane->DockTo(Main.get(), TqxDockSide::Right);
        Main->show();
        QVERIFY(QTest::qWaitForWindowExposed(Main.get()));
    }
    // A page with groups of items.
    TqxTaskPanePage* FillPage(const QString& caption, int groups, int items) {
        TqxTaskPanePage* page = Pane->AddPage(caption);
        for (int g = 0; g < groups; ++g) {
            TqxTaskPaneGroup* group = page->AddGroup(QStringLiteral("组%1").arg(g + 1));
            for (int i = 0; i < items; ++i)
                group->AddItem(QStringLiteral("项目%1-%2").arg(g + 1).arg(i + 1), -1);
        }
        return page;
    }
    // A point of the pane (its own coordinates) on the screen.
    QPoint Global(const QPoint& local) const { return Pane->mapToGlobal(local); }
    // Moves the held mouse to a screen point; the pane follows it wherever it goes.
    void MoveTo(const QPoint& global) const { QTest::mouseMove(Pane, Pane->mapFromGlobal(global)); }
    QRect MainArea() const { return QRect(Main->mapToGlobal(QPoint(0, 0)), Main->size()); }
};

QImage Grab(QWidget* w) {
    return w->grab().toImage();
}

} // namespace

class TestTaskPane : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonColours_data();
    void buttonColours();
    void onePageDisablesNavigation();
    void historyByPageMenuAndButtons();
    void hiddenPageChangesNothingVisible();
    void closeOnlyBorderIcons();
    void groupAndItemLayout();
    void itemHoverClickAndKeyboard();
    void scrollZones();
    void dockAndUndockByDrag();
    void resizeAtTheFreeEdge();
};

void TestTaskPane::buttonColours_data() {
    QTest::addColumn<QColor>("face");
    QTest::addColumn<QColor>("highlight");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("hot");
    QTest::addColumn<QColor>("pressed");
    // Classic colours: face 212,208,200, highlight 10,36,106, window white.
    QTest::newRow("classic") << QColor(212, 208, 200) << QColor(10, 36, 106) << QColor(255, 255, 255)
                             << QColor(182, 190, 211) << QColor(136, 147, 177);
    // The -2 % of the face pulls a channel below zero: it stays at 0.
    QTest::newRow("clamped") << QColor(250, 0, 0) << QColor(0, 0, 0) << QColor(0, 0, 0) << QColor(0, 0, 0)
                             << QColor(35, 0, 0);
    QTest::newRow("white face") << QColor(Qt::white) << QColor(51, 153, 255) << QColor(Qt::white)
                                << QColor(51, 153, 255) << QColor(51, 153, 255);
    QTest::newRow("black face") << QColor(Qt::black) << QColor(51, 153, 255) << QColor(Qt::white)
                                << QColor(51, 153, 255) << QColor(51, 153, 255);
}

void TestTaskPane::buttonColours() {
    QFETCH(QColor, face);
    QFETCH(QColor, highlight);
    QFETCH(QColor, window);
    QFETCH(QColor, hot);
    QFETCH(QColor, pressed);
    QPalette palette;
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::Base, window);
    QCOMPARE(TqxTaskPane::HotColor(palette), hot);
    QCOMPARE(TqxTaskPane::PressedColor(palette), pressed);
}

void TestTaskPane::onePageDisablesNavigation() {
    TPaneHost h;
    h.FillPage(QStringLiteral("首页"), 1, 2);
    QVERIFY(!h.Pane->CanGoBack() && !h.Pane->CanGoForward());
    QVERIFY(!h.Pane->ButtonEnabled(TqxTaskPane::tbBack));
    QVERIFY(!h.Pane->ButtonEnabled(TqxTaskPane::tbForward));
    // Clicking them does nothing.
    QTest::mouseClick(h.Pane, Qt::LeftButton, {}, h.Pane->ButtonRect(TqxTaskPane::tbBack).center());
    QTest::mouseClick(h.Pane, Qt::LeftButton, {}, h.Pane->ButtonRect(TqxTaskPane::tbForward).center());
    QCOMPARE(h.Pane->CurrentPage(), h.Pane->PageByIndex(0));
    // A disabled button is drawn in gray, never hot.
    QTest::mouseMove(h.Pane, h.Pane->ButtonRect(TqxTaskPane::tbBack).center());
    const QImage image = Grab(h.Pane);
    const QRect r = h.Pane->ButtonRect(TqxTaskPane::tbBack);
    QCOMPARE(image.pixelColor(r.topLeft() + QPoint(1, 1)), h.Pane->palette().color(QPalette::Button));
}

void TestTaskPane::historyByPageMenuAndButtons() {
    TPaneHost h;
    TqxTaskPanePage* first = h.FillPage(QStringLiteral("首页"), 1, 1);
    TqxTaskPanePage* second = h.FillPage(QStringLiteral("第二页"), 1, 1);
    TqxTaskPanePage* hidden = h.Pane->AddPage(QStringLiteral("不列出"), false);
    TqxTaskPanePage* third = h.FillPage(QStringLiteral("第三页"), 1, 1);
    Q_UNUSED(hidden);
    QCOMPARE(h.Pane->CurrentPage(), first);
    QCOMPARE(h.Pane->PageCount(), 4);

    // Moving onto the down button opens the page menu: listed pages, the current checked.
    QTest::mouseMove(h.Pane, h.Pane->ButtonRect(TqxTaskPane::tbDown).center());
    QMenu* menu = h.Pane->findChild<QMenu*>(QStringLiteral("PageMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
    QCOMPARE(entries,
             (QStringList{QStringLiteral("首页*"), QStringLiteral("第二页"), QStringLiteral("第三页")}));
    menu->actions().at(2)->trigger();
    menu->close();
    QCOMPARE(h.Pane->CurrentPage(), third);
    QCOMPARE(h.Pane->windowTitle(), QStringLiteral("第三页"));
    QVERIFY(h.Pane->CanGoBack() && !h.Pane->CanGoForward());

    // Back with the mouse: press and release over the button.
    QTest::mouseClick(h.Pane, Qt::LeftButton, {}, h.Pane->ButtonRect(TqxTaskPane::tbBack).center());
    QCOMPARE(h.Pane->CurrentPage(), first);
    QVERIFY(!h.Pane->CanGoBack() && h.Pane->CanGoForward());
    // Released away from the button: nothing happens.
    QTest::mousePress(h.Pane, Qt::LeftButton, {}, h.Pane->ButtonRect(TqxTaskPane::tbForward).center());
    QTest::mouseRelease(h.Pane, Qt::LeftButton, {}, h.Pane->ClientRect().center());
    QCOMPARE(h.Pane->CurrentPage(), first);
    // Choosing another page cuts the forward history.
    h.Pane->NavigateTo(second);
    QVERIFY(h.Pane->CanGoBack() && !h.Pane->CanGoForward());
    QTest::mouseClick(h.Pane, Qt::LeftButton, {}, h.Pane->ButtonRect(TqxTaskPane::tbBack).center());
    QCOMPARE(h.Pane->CurrentPage(), first);
    QTest::mouseClick(h.Pane, Qt::LeftButton, {}, h.Pane->ButtonRect(TqxTaskPane::tbForward).center());
    QCOMPARE(h.Pane->CurrentPage(), second);
    QVERIFY(!h.Pane->CanGoForward());
    QVERIFY(!first->isVisible() && second->isVisible() && !third->isVisible());
}

void TestTaskPane::hiddenPageChangesNothingVisible() {
    TPaneHost h;
    TqxTaskPanePage* first = h.FillPage(QStringLiteral("首页"), 2, 3);
    TqxTaskPanePage* other = h.Pane->AddPage(QStringLiteral("其他"));
    QCoreApplication::processEvents();
    const QImage before = Grab(h.Pane);
    const int scroll = h.Pane->ScrollPos();
    TqxTaskPaneGroup* group = other->AddGroup(QStringLiteral("很多"));
    for (int i = 0; i < 40; ++i)
        group->AddItem(QStringLiteral("条目%1").arg(i));
    QCoreApplication::processEvents();
    QCOMPARE(Grab(h.Pane), before);
    QCOMPARE(h.Pane->ScrollPos(), scroll);
    QVERIFY(!h.Pane->BottomScrollZone()->isVisible());
    QCOMPARE(h.Pane->CurrentPage(), first);

    // Once shown, the page is there: its title, its items and a zone to scroll on.
    h.Pane->ShowPage(other);
    QCOMPARE(h.Pane->windowTitle(), QStringLiteral("其他"));
    QVERIFY(group->Item(0)->isVisible());
    QVERIFY(h.Pane->BottomScrollZone()->isVisible());
    QCOMPARE(other->height(), group->height());
    QVERIFY(Grab(h.Pane) != before);
}

void TestTaskPane::closeOnlyBorderIcons() {
    TPaneHost h;
    h.FillPage(QStringLiteral("电子报件"), 1, 1);
    const QRect fullTitle = h.Pane->TitleTextRect();
    h.Pane->SetBorderIcons(biClose);
    QVERIFY(h.Pane->ButtonRect(TqxTaskPane::tbBack).isNull());
    QVERIFY(h.Pane->ButtonRect(TqxTaskPane::tbForward).isNull());
    QVERIFY(h.Pane->ButtonRect(TqxTaskPane::tbDown).isNull());
    QVERIFY(h.Pane->ButtonRect(TqxTaskPane::tbClose).isValid());
    // The title takes the space the buttons left.
    const QRect title = h.Pane->TitleTextRect();
    QVERIFY(title.left() < fullTitle.left());
    QVERIFY(title.right() > fullTitle.right());
    QCOMPARE(title.right(), h.Pane->ButtonRect(TqxTaskPane::tbClose).left() - 3);
    // Nothing but the close button is drawn on the title bar: where the down button
    // was, the bar shows its own colour.
    h.Pane->SetBorderIcons(biNav | biDown | biClose);
    const QRect down = h.Pane->ButtonRect(TqxTaskPane::tbDown);
    h.Pane->SetBorderIcons(biClose);
    QCOMPARE(Grab(h.Pane).pixelColor(down.topLeft() + QPoint(1, 1)), h.Pane->Color());

    // The close button: pressed, released over it, closes the window.
    QSignalSpy closing(h.Pane, &TqxTaskPane::CloseWindow);
    const QPoint close = h.Pane->ButtonRect(TqxTaskPane::tbClose).center();
    QTest::mousePress(h.Pane, Qt::LeftButton, {}, close);
    QVERIFY(h.Form->isVisible());
    QTest::mouseRelease(h.Pane, Qt::LeftButton, {}, close);
    QCOMPARE(closing.count(), 1);
    QVERIFY(!h.Form->isVisible());
}

void TestTaskPane::groupAndItemLayout() {
    TPaneHost h;
    h.Pane->SetItemTab(12);
    TqxTaskPanePage* page = h.Pane->AddPage(QStringLiteral("首页"));
    TqxTaskPaneGroup* a = page->AddGroup(QStringLiteral("新建"));
    const int header = a->HeaderHeight();
    QCOMPARE(a->height(), header);
    TqxTaskPaneItem* one = a->AddItem(QStringLiteral("建设用地审批"), 0);
    TqxTaskPaneItem* two = a->AddItem(QStringLiteral("土地登记"), -1);
    QCOMPARE(one->geometry().topLeft(), QPoint(12, header));
    QCOMPARE(two->y(), header + TqxTaskPaneItem::kHeight + 2);
    QCOMPARE(one->height(), 20);
    QCOMPARE(a->height(), header + 2 * (TqxTaskPaneItem::kHeight + 2));
    // A long caption wraps: the header grows, and so do the group and the page.
    TqxTaskPaneGroup* b =
        page->AddGroup(QStringLiteral("这是一个很长很长的分组标题，在窄窄的任务窗格里要折成好几行才放得下"));
    QVERIFY(b->HeaderHeight() > header * 2 - 8);
    QCOMPARE(b->y(), a->height());
    QCOMPARE(page->height(), a->height() + b->height());
    QCOMPARE(one->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(one->cursor().shape(), Qt::PointingHandCursor);
}

void TestTaskPane::itemHoverClickAndKeyboard() {
    TPaneHost h;
    h.Pane->SetImages({h.Pane->style()->standardIcon(QStyle::SP_FileIcon)});
    TqxTaskPanePage* page = h.Pane->AddPage(QStringLiteral("首页"));
    TqxTaskPaneGroup* group = page->AddGroup(QStringLiteral("新建"));
    TqxTaskPaneItem* one = group->AddItem(QStringLiteral("建设用地审批"), 0);
    TqxTaskPaneItem* two = group->AddItem(QStringLiteral("土地登记"), 0);
    QSignalSpy clicks(h.Pane, &TqxTaskPane::ItemClick);
    QTest::mouseMove(one, one->rect().center());
    QTRY_VERIFY(one->Hot());
    QVERIFY(!two->Hot());
    QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(30, 10));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).value<TqxTaskPaneItem*>(), one);
    // Pressed on one item and released elsewhere: no click.
    QTest::mousePress(two, Qt::LeftButton, {}, QPoint(30, 10));
    QTest::mouseRelease(two, Qt::LeftButton, {}, QPoint(30, 40));
    QCOMPARE(clicks.count(), 1);
    // A disabled item does nothing.
    two->setEnabled(false);
    QTest::mouseClick(two, Qt::LeftButton, {}, QPoint(30, 10));
    QCOMPARE(clicks.count(), 1);
    two->setEnabled(true);

    // Keyboard: Tab reaches the items, Enter clicks the one with the focus.
    QVERIFY(!(one->focusPolicy() & Qt::ClickFocus));
    QApplication::setActiveWindow(h.Main.get());
    one->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(one->hasFocus());
    QTest::keyClick(one, Qt::Key_Tab);
    QTRY_VERIFY(two->hasFocus());
    QTest::keyClick(two, Qt::Key_Return);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.at(1).at(0).value<TqxTaskPaneItem*>(), two);
}

void TestTaskPane::scrollZones() {
    TPaneHost h;
    // Floating beside the main window, so that the mouse finds it there.
    h.Pane->Undock(QPoint(950, 200));
    h.Form->resize(200, 400);
    QVERIFY(QTest::qWaitForWindowExposed(h.Form));
    TqxTaskPanePage* page = h.FillPage(QStringLiteral("首页"), 3, 6);
    QTRY_VERIFY(page->height() > h.Pane->ClientRect().height());
    QCOMPARE(h.Pane->ScrollPos(), 0);
    QVERIFY(!h.Pane->TopScrollZone()->isVisible());
    QWidget* down = h.Pane->BottomScrollZone();
    QVERIFY(down->isVisible());
    QCOMPARE(down->height(), 11);
    // Hovering the lower zone scrolls three pixels a tick until the mouse leaves.
    QTest::mouseMove(down, down->rect().center());
    QTRY_VERIFY(h.Pane->ScrollPos() >= 9);
    QTest::mouseMove(h.Pane, h.Pane->ClientRect().center());
    const int stopped = h.Pane->ScrollPos();
    QCOMPARE(stopped % 3, 0);
    QTest::qWait(3 * TqxTaskPane::kScrollInterval);
    QCOMPARE(h.Pane->ScrollPos(), stopped);
    QVERIFY(h.Pane->TopScrollZone()->isVisible());
    QCOMPARE(page->y(), -stopped);
    SaveShot(h.Form, QStringLiteral("task_pane_floating_scrolled"));
    // Scrolling never passes the end: the lower zone goes, the upper one stays.
    QTest::mouseMove(down, down->rect().center());
    QTRY_COMPARE(h.Pane->ScrollPos(), h.Pane->MaxScrollPos());
    QVERIFY(!down->isVisible());
    QCOMPARE(page->y() + page->height(), h.Pane->ClientRect().height());
    // The upper zone scrolls back to the top.
    QWidget* up = h.Pane->TopScrollZone();
    QTest::mouseMove(up, up->rect().center());
    QTRY_COMPARE(h.Pane->ScrollPos(), 0);
    QVERIFY(!up->isVisible());
    // An item reached by the keyboard scrolls into view.
    TqxTaskPaneItem* last = page->Group(2)->Item(5);
    h.Pane->EnsureVisible(last);
    QVERIFY(last->mapTo(h.Pane, QPoint(0, last->height())).y() <= h.Pane->ClientRect().bottom() + 1);
}

void TestTaskPane::dockAndUndockByDrag() {
    TPaneHost h;
    h.FillPage(QStringLiteral("首页"), 1, 2);
    QCOMPARE(h.Pane->DockSide(), TqxDockSide::Right);
    QCOMPARE(h.Form->width(), 200);
    // The pane sits at the right edge of the main window.
    QVERIFY(std::abs(h.Global(QPoint(h.Pane->width(), 0)).x() - h.MainArea().right()) <= 2);

    // Pressing the title bar and moving inside the pane changes nothing.
    const QPoint grip = h.Pane->TitleTextRect().center();
    QTest::mousePress(h.Pane, Qt::LeftButton, {}, grip);
    h.MoveTo(h.Global(grip) + QPoint(-10, 20));
    QCOMPARE(h.Pane->DockSide(), TqxDockSide::Right);
    // Leaving the pane's area undocks it: it floats at its remembered size under the mouse.
    const QPoint outside = h.MainArea().center();
    h.MoveTo(outside);
    QCOMPARE(h.Pane->DockSide(), TqxDockSide::Floating);
    QVERIFY(h.Form->isWindow());
    QCOMPARE(h.Form->size(), h.Pane->FloatingSize());
    QVERIFY(h.Pane->TitleBarRect().contains(h.Pane->mapFromGlobal(outside)));
    // It follows the mouse.
    h.MoveTo(outside + QPoint(-40, 30));
    QVERIFY(h.Pane->TitleBarRect().contains(h.Pane->mapFromGlobal(outside + QPoint(-40, 30))));
    // Within five pixels of the left edge it docks there.
    h.MoveTo(QPoint(h.MainArea().left() + 4, h.MainArea().center().y()));
    QCOMPARE(h.Pane->DockSide(), TqxDockSide::Left);
    QVERIFY(!h.Form->isWindow());
    QTest::mouseRelease(h.Pane, Qt::LeftButton, {}, h.Pane->mapFromGlobal(QCursor::pos()));

    // Dragged out again and down to the bottom edge: docked at the bottom.
    QTest::mousePress(h.Pane, Qt::LeftButton, {}, h.Pane->TitleTextRect().center());
    h.MoveTo(h.MainArea().center() + QPoint(100, 0));
    QCOMPARE(h.Pane->DockSide(), TqxDockSide::Floating);
    // Six pixels away is not close enough.
    h.MoveTo(QPoint(h.MainArea().center().x(), h.MainArea().bottom() - 6));
    QCOMPARE(h.Pane->DockSide(), TqxDockSide::Floating);
    h.MoveTo(QPoint(h.MainArea().center().x(), h.MainArea().bottom() - 5));
    QCOMPARE(h.Pane->DockSide(), TqxDockSide::Bottom);
    QTest::mouseRelease(h.Pane, Qt::LeftButton, {}, h.Pane->mapFromGlobal(QCursor::pos()));
    QVERIFY(h.Form->width() > 400);
}

void TestTaskPane::resizeAtTheFreeEdge() {
    TPaneHost h;
    h.FillPage(QStringLiteral("首页"), 1, 2);
    const int width = h.Form->width();
    // Docked at the right: the right edge is not free, the left one is.
    QTest::mousePress(h.Pane, Qt::LeftButton, {}, QPoint(h.Pane->width() - 1, h.Pane->height() / 2));
    h.MoveTo(h.Global(QPoint(h.Pane->width() - 1, h.Pane->height() / 2)) - QPoint(50, 0));
    QTest::mouseRelease(h.Pane, Qt::LeftButton, {}, h.Pane->mapFromGlobal(QCursor::pos()));
    QCOMPARE(h.Form->width(), width);
    const QPoint edge(1, h.Pane->height() / 2);
    QTest::mousePress(h.Pane, Qt::LeftButton, {}, edge);
    h.MoveTo(h.Global(edge) - QPoint(60, 0));
    QTest::mouseRelease(h.Pane, Qt::LeftButton, {}, h.Pane->mapFromGlobal(QCursor::pos()));
    QTRY_VERIFY(std::abs(h.Form->width() - (width + 60)) <= 2);
    QCOMPARE(h.Pane->DockSide(), TqxDockSide::Right);

    // Floating, every edge is free; the window never gets narrower than 30 pixels.
    h.Pane->Undock(h.MainArea().center());
    QCOMPARE(h.Pane->DockSide(), TqxDockSide::Floating);
    const QRect before = h.Form->geometry();
    const QPoint corner(h.Pane->width() - 2, h.Pane->height() - 2);
    QTest::mousePress(h.Pane, Qt::LeftButton, {}, corner);
    h.MoveTo(h.Global(corner) + QPoint(30, 40));
    QTest::mouseRelease(h.Pane, Qt::LeftButton, {}, h.Pane->mapFromGlobal(QCursor::pos()));
    QCOMPARE(h.Form->geometry().size(), before.size() + QSize(30, 40));
    QCOMPARE(h.Form->geometry().topLeft(), before.topLeft());
    QCOMPARE(h.Pane->FloatingSize(), h.Form->size());
    const QPoint right(h.Pane->width() - 1, h.Pane->height() / 2);
    QTest::mousePress(h.Pane, Qt::LeftButton, {}, right);
    h.MoveTo(h.Global(right) - QPoint(1000, 0));
    QTest::mouseRelease(h.Pane, Qt::LeftButton, {}, h.Pane->mapFromGlobal(QCursor::pos()));
    QVERIFY(h.Form->width() >= 30);
    QVERIFY(h.Form->width() < 60);
}

QTEST_MAIN(TestTaskPane)
#include "tst_task_pane.moc"
