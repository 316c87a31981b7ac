/*
 * Builds the main form in a test program folder and checks the task pane beside its MDI area: what
 * it lists, where it docks, and what a click, a key or a toggle does. Whatever the pane should
 * list, such as a recent file or an ini file, is put in place before the form is constructed. A
 * scripted prompter records dialogs and supplies answers queued ahead of the action. The registry
 * value Visible carries the pane's state from one form to the next, so tests about it destroy one
 * form before reading the value.
 */
#include "data/utAppState.h"
#include "data/utMru.h"
#include "platform/qxPrompter.h"
#include "platform/utRegistry.h"
#include "qxShellTestSupport.h"
#include "qxTestSupport.h"
#include "shell/qxTaskPane.h"
#include "shell/utNavigationPane.h"

#include <QAction>
#include <QFile>
#include <QTest>

namespace {

// Group captions and, under each, the item captions with their tags.
QStringList Content(const TqxTaskPane* pane) {
    QStringList lines;
    // Reads the first page alone, which is enough because contentWithoutOutsidePrograms checks
    // that there is exactly one.
    TqxTaskPanePage* page = pane->PageByIndex(0);
    for (int g = 0; g < page->GroupCount(); ++g) {
        TqxTaskPaneGroup* group = page->Group(g);
        lines << group->Caption();
        // An item with caption 土地登记, tag 3 and value 2 becomes "  土地登记 [3:2]". An item without a
        // value leaves nothing after the colon, as in "[4:]". The two leading spaces tell items
        // from group captions.
        for (int i = 0; i < group->ItemCount(); ++i)
            lines << QStringLiteral("  %1 [%2:%3]")
                         .arg(group->Item(i)->Caption())
                         .arg(group->Item(i)->Tag)
                         .arg(group->Item(i)->Value.toString());
    }
    return lines;
}

// Searches the groups in order and returns the first item whose caption matches exactly, or null,
// so callers check the result before sending it events.
TqxTaskPaneItem* ItemOf(const TqxTaskPane* pane, const QString& caption) {
    TqxTaskPanePage* page = pane->PageByIndex(0);
    for (int g = 0; g < page->GroupCount(); ++g)
        for (int i = 0; i < page->Group(g)->ItemCount(); ++i)
            if (page->Group(g)->Item(i)->Caption() == caption)
                return page->Group(g)->Item(i);
    return nullptr;
}

void Touch(const QString& path) {
    QFile f(path);
    // A failing QVERIFY leaves this helper but not the test that called it; the failure is
    // recorded and the caller runs on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

bool RegistryVisible() {
    return TRegistry().ReadBool(kTaskPaneKey, QStringLiteral("Visible"), false);
}

} // namespace

class TestNavigationPane : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contentWithoutOutsidePrograms();
    void outsideProgramsGroup();
    void paneWindowDockedRightWithCloseOnly();
    void deletedRecentFileIsReported();
    void otherFileAsksForAFile();
    void visibilitySurvivesARestart();
    void closeButtonUnchecksTheCommand();
};

void TestNavigationPane::contentWithoutOutsidePrograms() {
    TTestProgramDir dir;
    // An empty string means success. Comparing instead of testing isEmpty makes the failure output
    // show the returned text.
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    const QString recent = dir.File(QStringLiteral("2009-001.mdb"));
    // The pane is filled from the recent list while the form is built, so the file and its entry
    // must exist first.
    Touch(recent);
    PushMru(recent);
    TReportDataMainForm form(dir.Path());
    TqxTaskPane* pane = form.NavigationPane()->Pane();
    QCOMPARE(pane->PageCount(), 1);
    QCOMPARE(pane->PageByIndex(0)->Caption(), QStringLiteral("电子报件"));
    // Comparing the whole list checks order and grouping as well as captions, tags and values. The
    // recent file appears by name without its folder.
    QCOMPARE(Content(pane),
             (QStringList{QStringLiteral("新建"), QStringLiteral("  建设用地审批 [3:1]"),
                          QStringLiteral("  土地登记 [3:2]"), QStringLiteral("  采矿权新立登记 [3:3]"),
                          QStringLiteral("  新建... [4:]"), QStringLiteral("打开已有..."),
                          QStringLiteral("  2009-001.mdb [1:0]"), QStringLiteral("  其他电子报件... [2:]")}));
    QVERIFY(prompter.Calls().isEmpty());
}

void TestNavigationPane::outsideProgramsGroup() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    QFile ini(dir.File(QStringLiteral("OutReportProgram.Ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Section 0 has an empty SysName and must yield no item. Section 1 must yield one with tag 99
    // and value 0, so the value is not the section number.
    ini.write(QStringLiteral(
                  "[0]\r\nSysName=\r\nExeFileName=x\r\n[1]\r\nSysName=部报盘系统\r\nExeFileName=/opt/a\r\n")
                  .toUtf8());
    ini.close();
    TReportDataMainForm form(dir.Path());
    const QStringList content = Content(form.NavigationPane()->Pane());
    const qsizetype at = content.indexOf(QStringLiteral("部下发电子报盘系统"));
    // indexOf gives -1 for a missing caption, and 0 would leave no line before it for at - 1 to
    // read.
    QVERIFY(at > 0);
    QCOMPARE(content.at(at - 1), QStringLiteral("  新建... [4:]"));
    QCOMPARE(content.at(at + 1), QStringLiteral("  部报盘系统 [99:0]"));
    QCOMPARE(content.at(at + 2), QStringLiteral("打开已有..."));
}

void TestNavigationPane::paneWindowDockedRightWithCloseOnly() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TReportDataMainForm form(dir.Path());
    form.show();
    // Geometry and visibility are checked below, so the window has to be laid out and on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TNavigationPane* nav = form.NavigationPane();
    QCOMPARE(nav->Pane()->BorderIcons(), TqxBorderIcons(biClose));
    QCOMPARE(nav->Pane()->DockSide(), TqxDockSide::Right);
    QCOMPARE(nav->Window()->width(), 200);
    QCOMPARE(nav->Pane()->Color(), QColor(255, 251, 240));
    QVERIFY(nav->Window()->isVisible());
    // The MDI area gives the pane its room.
    QVERIFY(form.MdiArea()->geometry().right() < nav->Window()->geometry().left());
    SaveShot(&form, QStringLiteral("main_window_task_pane"));
    QAction* toggle = form.Action(QStringLiteral("TaskPaneBtn"));
    QVERIFY(toggle->isEnabled() && toggle->isCheckable() && toggle->isChecked());
    // Triggering a checkable action flips its state, so the first call hides the pane and the
    // second brings it back.
    toggle->trigger();
    QVERIFY(!nav->Window()->isVisible());
    toggle->trigger();
    QVERIFY(nav->Window()->isVisible());
}

void TestNavigationPane::deletedRecentFileIsReported() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    const QString kept = dir.File(QStringLiteral("kept.mdb"));
    const QString gone = dir.File(QStringLiteral("gone.mdb"));
    Touch(kept);
    Touch(gone);
    PushMru(kept);
    PushMru(gone);
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TqxTaskPane* pane = form.NavigationPane()->Pane();
    // Removed after the pane was filled, so the item still stands there and the click has to
    // discover that the file is gone.
    QVERIFY(QFile::remove(gone));
    // A marker value: a refused open must leave the last package path as it was.
    form.PackageState().LastPackagePath = QStringLiteral("/tmp/earlier.zip");
    TqxTaskPaneItem* item = ItemOf(pane, QStringLiteral("gone.mdb"));
    QVERIFY(item);
    // The point is in the item's own coordinates.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(40, 10));
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("文件") + gone + QStringLiteral("不存在！")});
    QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Warning);
    QVERIFY(CaseWindows(form).isEmpty());
    QCOMPARE(form.PackageState().LastPackagePath, QStringLiteral("/tmp/earlier.zip"));
}

void TestNavigationPane::otherFileAsksForAFile() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    form.show();
    TqxTaskPaneItem* item = ItemOf(form.NavigationPane()->Pane(), QStringLiteral("其他电子报件..."));
    QVERIFY(item);
    // Queued before the key press, because the file dialog is answered while keyClick is still
    // running.
    prompter.AnswerCancel();
    // Takes the keyboard route, focus and Return, where the deleted file test uses the mouse.
    item->setFocus(Qt::TabFocusReason);
    QTest::keyClick(item, Qt::Key_Return);
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(prompter.Calls().first().What, QStringLiteral("open"));
    QCOMPARE(prompter.Calls().first().Dialog.Filter, QStringLiteral("Access文件|*.MDB"));
}

void TestNavigationPane::visibilitySurvivesARestart() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    // No value yet: it is written as shown, and the pane shows.
    QVERIFY(!TRegistry().ValueExists(kTaskPaneKey, QStringLiteral("Visible")));
    {
        TReportDataMainForm form(dir.Path());
        // The value is stored by the constructor already, before the window is shown.
        QVERIFY(TRegistry().ValueExists(kTaskPaneKey, QStringLiteral("Visible")));
        QVERIFY(RegistryVisible());
        QVERIFY(form.Action(QStringLiteral("TaskPaneBtn"))->isChecked());
        form.show();
        form.Action(QStringLiteral("TaskPaneBtn"))->trigger();
        // Closing the main window hides everything; the pane still counts as closed by the clerk only.
        form.close();
    }
    QVERIFY(!RegistryVisible());
    {
        // A second form stands in for the restart; the block above has destroyed the first.
        TReportDataMainForm form(dir.Path());
        form.show();
        QVERIFY(!form.Action(QStringLiteral("TaskPaneBtn"))->isChecked());
        QVERIFY(!form.NavigationPane()->Window()->isVisible());
        form.Action(QStringLiteral("TaskPaneBtn"))->trigger();
        QVERIFY(form.NavigationPane()->Window()->isVisible());
        form.close();
    }
    // The pane was showing when this form closed. Had hiding it along with the main window counted
    // as closing it, the stored value would now be false.
    QVERIFY(RegistryVisible());
    TReportDataMainForm again(dir.Path());
    again.show();
    QVERIFY(again.NavigationPane()->Window()->isVisible());
}

void TestNavigationPane::closeButtonUnchecksTheCommand() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    {
        TReportDataMainForm form(dir.Path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TqxTaskPane* pane = form.NavigationPane()->Pane();
        // ButtonRect is in the pane's coordinates, so the click goes to the pane itself at the
        // centre of the button.
        QTest::mouseClick(pane, Qt::LeftButton, {}, pane->ButtonRect(TqxTaskPane::tbClose).center());
        QVERIFY(!form.NavigationPane()->Window()->isVisible());
        QVERIFY(!form.Action(QStringLiteral("TaskPaneBtn"))->isChecked());
    }
    // Read after the form is destroyed, so nothing done at shutdown has turned the stored value
    // back to true.
    QVERIFY(!RegistryVisible());
}

QTEST_MAIN(TestNavigationPane)
#include "tst_navigation_pane.moc"
