/*
 * Drives the print window through its actions, boxes, tabs and tree, and checks that they agree
 * with the controller behind them. Make() builds a window on record 1 and starts it without
 * automatic printing, which leaves the first sheet selected. The tests then trigger actions by
 * name or send key and mouse events, and read the results from the widgets, from Ctrl() and from
 * the scripted prompter. Answers for dialogs must be queued before the action that opens them. The
 * version dialog is also tested alone, and automatic printing on a window that is never shown.
 */
#include "platform/qxPrompter.h"
#include "printing/windows/fmPrnSelVer.h"
#include "printing/windows/fmPrnSheet.h"
#include "printing/windows/qxReportPreview.h"
#include "qxPrintFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTcpServer>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

// The print and preview window as a clerk uses it: the sheet list, the preview tool
// bar's boxes typed into, the version dialog, automatic printing's questions.
class TPrnWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsTabsAndFirstSheet();
    void oneSheetHidesLists();
    void disabledSheetCannotPrint();
    void zoomBox_data();
    void zoomBox();
    void pageBox_data();
    void pageBox();
    void zoomButtonsAndOverPrint();
    void versionDialog();
    void autoPrintWithoutScheduler();
    void exportPdf();

private:
    // The window belongs to W; the returned pointer is good until cleanup() or another Make().
    TPrnSheetForm* Make(qint64 rights = TRecItem::kAllRights, int single = 0);
    void Shot(QWidget* w, const QString& name);

    std::unique_ptr<TPrintFixture> F;
    std::unique_ptr<TScriptedPrompter> P;
    std::unique_ptr<TPrnSheetForm> W;
};

void TPrnWindowTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // Read while the probe still listens, since a closed server reports port 0. Once it is closed
    // nothing answers there, so CUPS calls find no scheduler.
    const quint16 port = probe.serverPort();
    probe.close();
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(port));
}

void TPrnWindowTest::init() {
    F = std::make_unique<TPrintFixture>();
    const QString error = F->Setup();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    F->Rec("insert into tbP7Main (RecID, SQR, JE) values (1, '张三', 1234.5)");
    F->Rec("insert into tbP7Ver (RecID, DetailNum1, SHYJ) values (1, 1, '意见一'), (1, 2, '意见二')");
    // The one material belongs to version 2, the newer of the two, so it goes with the version
    // printed by default.
    F->Rec("insert into TBP7VERD70202 (RecID, DetailNum1, SeniorDetailNum, CLMC) values (1, 1, 2, '材料')");
    P = std::make_unique<TScriptedPrompter>();
}

void TPrnWindowTest::cleanup() {
    // The window goes first: its messages arrive at P, and its data comes from the fixture.
    W.reset();
    P.reset();
    F.reset();
}

// The record is filled in before Open(), which loads the sheets by its business number and rights.
// The window is shown because the tests ask isVisible(), which is false for children of a hidden
// window. Start(false) opens the preview without printing.
TPrnSheetForm* TPrnWindowTest::Make(qint64 rights, int single) {
    W = std::make_unique<TPrnSheetForm>();
    TRecItem& item = W->RecData.Add(1);
    item.BizID = item.PrnBizID = 7;
    item.Rights = rights;
    item.DispName = QStringLiteral("2024-001.mdb");
    W->Open(single);
    W->show();
    W->Start(false);
    return W.get();
}

// Saves a picture of the widget only when QX_SHOT_DIR is set, so an ordinary run writes none. The
// directory has to exist already, as saving does not create it.
void TPrnWindowTest::Shot(QWidget* w, const QString& name) {
    const QByteArray dir = qgetenv("QX_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".png"));
}

void TPrnWindowTest::listsTabsAndFirstSheet() {
    TPrnSheetForm* w = Make();
    QCOMPARE(w->windowTitle(), QStringLiteral("预览-当前案卷2024-001.mdb"));
    QCOMPARE(w->Tree()->topLevelItemCount(), 6);
    QCOMPARE(w->Tab()->count(), 6);
    QVERIFY(w->Tab()->isVisible());
    QVERIFY(!w->Tree()->isVisible());
    // The tabs are the list shown at the start, and the checked states of the two buttons match
    // what is visible.
    QVERIFY(w->Item("TabListBtn")->isChecked());
    QVERIFY(!w->Item("TreeListBtn")->isChecked());
    QCOMPARE(w->Ctrl().ActiveIndex, 0);
    QCOMPARE(w->PageBox()->text(), QStringLiteral("1"));
    QVERIFY(w->Item("PageWidthBtn")->isChecked());
    QVERIFY(!w->Item("SheetSetBtn")->isVisible()); // the cover has no detail table
    // The tree view instead of the tabs, then a sheet chosen with the arrow keys.
    w->Item("TreeListBtn")->trigger();
    // The two buttons switch independently: the first trigger brought up the tree, this one takes
    // the tabs away.
    w->Item("TabListBtn")->trigger();
    QVERIFY(w->Tree()->isVisible());
    QVERIFY(!w->Tab()->isVisible());
    w->Tree()->setFocus();
    // Moves from the first item to the second. The choice has to reach both the controller and the
    // hidden tab bar.
    QTest::keyClick(w->Tree(), Qt::Key_Down);
    QCOMPARE(w->Ctrl().ActiveIndex, 1);
    QCOMPARE(w->Tab()->currentIndex(), 1);
    QVERIFY(w->Item("SheetSetBtn")->isVisible());
    Shot(w, QStringLiteral("prn_window_opinions"));
    // A click on a tab shows its sheet and follows in the tree.
    w->Item("TabListBtn")->trigger();
    // Taken after the tabs are visible again, so the rectangle fits the bar that is clicked.
    const QRect tab = w->Tab()->tabRect(2);
    QTest::mouseClick(w->Tab(), Qt::LeftButton, {}, tab.center());
    QCOMPARE(w->Ctrl().ActiveIndex, 2);
    QCOMPARE(w->Tree()->currentItem(), w->Tree()->topLevelItem(2));
    // No dialog came up without an answer prepared for it.
    QCOMPARE(P->Unanswered(), 0);
}

void TPrnWindowTest::oneSheetHidesLists() {
    // With a single sheet there is nothing to choose from, so both lists and the buttons that
    // switch them are hidden.
    TPrnSheetForm* w = Make(TRecItem::kAllRights, 1);
    QCOMPARE(w->Ctrl().Count(), 1);
    QVERIFY(!w->Item("ListViewBtn")->isVisible());
    QVERIFY(!w->Item("TreeListBtn")->isVisible());
    QVERIFY(!w->Tree()->isVisible());
    QVERIFY(!w->Tab()->isVisible());
}

void TPrnWindowTest::disabledSheetCannotPrint() {
    TPrnSheetForm* w = Make(TRecItem::kAllRights & ~8);
    // The state is stored as an image number, in the tree item's user role and in the tab's data,
    // and both must say disabled.
    QCOMPARE(w->Tree()->topLevelItem(0)->data(0, Qt::UserRole).toInt(), TPrnSheetForm::kImageDisabled);
    QCOMPARE(w->Tab()->tabData(0).toInt(), TPrnSheetForm::kImageDisabled);
    QVERIFY(!w->Item("PrintBtn")->isEnabled());
    // The handler is called directly because a disabled action would not trigger. It must refuse
    // by itself and in silence, without even the message about the scheduler.
    w->PrintBtnClick();
    QCOMPARE(P->Calls().size(), 0);
}

// The limits 15 and 500 are themselves accepted. One step outside, 14 or 501, warns and falls back
// to 100, while an empty box falls back to 100 without a word.
void TPrnWindowTest::zoomBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("warned");
    QTest::newRow("150") << "150" << 150 << false;
    QTest::newRow("15") << "15" << 15 << false;
    QTest::newRow("500") << "500" << 500 << false;
    QTest::newRow("14") << "14" << 100 << true;
    QTest::newRow("501") << "501" << 100 << true;
    QTest::newRow("empty") << "" << 100 << false;
}

void TPrnWindowTest::zoomBox() {
    QFETCH(QString, typed);
    QFETCH(int, zoom);
    QFETCH(bool, warned);
    TPrnSheetForm* w = Make();
    QLineEdit* box = w->ZoomBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    // The letter and the percent sign are typed to test the filter: 150x% has to leave 150 in the
    // box.
    QTest::keyClicks(box, typed + QStringLiteral("x%"));
    QCOMPARE(box->text(), typed); // only digits are taken
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(w->Ctrl().Current()->GetZoomPercent(), zoom);
    QCOMPARE(box->text(), QString::number(zoom));
    QCOMPARE(P->Texts(), warned ? QStringList{"预览百分比必须设置为15到500之间！"} : QStringList());
    // A typed zoom releases all three fixed sizes. That holds for the fallback as well: at 100
    // percent the actual size button still stays unchecked.
    for (const char* name : {"WholePageBtn", "PageWidthBtn", "ActualSizeBtn"})
        QVERIFY(!w->Item(QLatin1String(name))->isChecked());
}

// The first sheet has one page. Both 0 and an empty box return to page 1 quietly; 7 does too, but
// with a warning that names the last page.
void TPrnWindowTest::pageBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("warning");
    QTest::newRow("0") << "0"
                       << "1"
                       << "";
    QTest::newRow("empty") << ""
                           << "1"
                           << "";
    QTest::newRow("1") << "1"
                       << "1"
                       << "";
    QTest::newRow("beyond") << "7"
                            << "1"
                            << "输入页数不能超过1！";
}

void TPrnWindowTest::pageBox() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, warning);
    TPrnSheetForm* w = Make();
    QLineEdit* box = w->PageBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), shown);
    // The box and the sheet are checked separately, so a corrected number in the box cannot hide a
    // wrong page.
    QCOMPARE(w->Ctrl().Current()->GetPageNo(), 1);
    QCOMPARE(P->Texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
}

void TPrnWindowTest::zoomButtonsAndOverPrint() {
    TPrnSheetForm* w = Make();
    w->Item("WholePageBtn")->trigger();
    QVERIFY(w->Item("WholePageBtn")->isChecked());
    QCOMPARE(w->Ctrl().Current()->GetZoomMode(), int(zmWholePage));
    // The percentage for a whole page depends on the window's size, so the box is compared with
    // the controller and not with a fixed number.
    QCOMPARE(w->ZoomBox()->text(), QString::number(w->Ctrl().Current()->GetZoomPercent()));
    w->Item("ActualSizeBtn")->trigger();
    QCOMPARE(w->ZoomBox()->text(), QStringLiteral("100"));
    TReportPreview* preview = nullptr;
    // The panel can hold previews of several sheets; the visible one belongs to the current sheet.
    for (TReportPreview* p : w->SheetPanel()->findChildren<TReportPreview*>())
        if (p->isVisible())
            preview = p;
    QVERIFY(preview);
    QCOMPARE(preview->PageCount(), 1);
    // Kept as a separate image, so the later rendering can be compared with it. Overprinting must
    // change what is drawn, not just set a flag.
    const QImage full = preview->PageImage();
    w->Item("OverPrintBtn")->trigger();
    QVERIFY(w->Ctrl().Current()->GetOverPrint());
    const QImage over = preview->PageImage();
    QVERIFY(full != over);
    Shot(w, QStringLiteral("prn_window_cover_overprint"));
}

void TPrnWindowTest::versionDialog() {
    TPrnSelVerForm form;
    // One table with three versions, of which number 2 is both the current one and the one ticked.
    form.Versions = {{QStringLiteral("审核意见"), QStringLiteral("tbP7Ver"), 2,
                      QStringLiteral("1=版本1;2=版本2;3=版本3;"), QStringLiteral("2")}};
    form.Fill();
    QTreeWidget* tree = form.VerTree();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QCOMPARE(root->childCount(), 3);
    // Children follow the order of the version string, so index 1 is version 2.
    QCOMPARE(root->child(1)->checkState(0), Qt::Checked);
    QCOMPARE(root->child(0)->checkState(0), Qt::Unchecked);
    // The form is never shown, so isVisible() would be false in any case; isHidden() tells whether
    // the box itself was hidden.
    QVERIFY(!form.BlankCheck()->isHidden());
    form.findChild<QPushButton*>(QStringLiteral("SelAllBtn"))->click();
    QTest::mouseClick(form.BlankCheck(), Qt::LeftButton);
    form.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // Ticked numbers are joined without a closing semicolon, unlike the offered list, where each
    // entry ends with one.
    QCOMPARE(form.Versions[0].Selected, QStringLiteral("1;2;3"));
    QVERIFY(form.BlankOutput);
    // The same form is used again: OK has to write the selection anew, and no ticks give an empty
    // string.
    form.findChild<QPushButton*>(QStringLiteral("UnSelAllBtn"))->click();
    form.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    QCOMPARE(form.Versions[0].Selected, QString());
}

void TPrnWindowTest::autoPrintWithoutScheduler() {
    W = std::make_unique<TPrnSheetForm>();
    TRecItem& item = W->RecData.Add(1);
    item.BizID = item.PrnBizID = 7;
    item.Rights = TRecItem::kAllRights;
    W->Open(0);
    // Called here and not through Make(), which starts without automatic printing.
    W->Start(true);
    // One message for the whole run, naming no sheet, although several sheets were loaded. The
    // index of -1 below shows that it stopped before selecting one.
    QCOMPARE(P->Texts(), QStringList{"Print Spooler服务没有启动,无法打印!"});
    QCOMPARE(W->Ctrl().ActiveIndex, -1);
}

void TPrnWindowTest::exportPdf() {
    TPrnSheetForm* w = Make();
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("封面.pdf"));
    // Queued first because the trigger opens the save dialog and returns only when it is done.
    P->AnswerText(one);
    w->Item("ExportPdfBtn")->trigger();
    // A rough lower bound that tells a real document from an empty or broken one.
    QVERIFY(QFileInfo(one).size() > 1000);
    QCOMPARE(P->Calls().first().What, QStringLiteral("save"));
    // All sheets: the ones that cannot be shown are named afterwards.
    const QString all = dir.filePath(QStringLiteral("全部.pdf"));
    P->Clear();
    P->AnswerText(all);
    // Answers for the messages raised on the way through the sheets and at the end.
    P->Answer(TMsgResult::Ok);
    P->Answer(TMsgResult::Ok);
    P->Answer(TMsgResult::Ok);
    w->Item("ExportAllPdfBtn")->trigger();
    QVERIFY(QFileInfo(all).size() > QFileInfo(one).size());
    QVERIFY(P->Texts().last().startsWith(QStringLiteral("以下表单没有导出：")));
    // The template sheet is among those named as not exported.
    QVERIFY(P->Texts().last().contains(QStringLiteral("申请书模板")));
    // Exporting goes through the sheets, then returns to the one that was selected before.
    QCOMPARE(w->Ctrl().ActiveIndex, 0);
}

QTEST_MAIN(TPrnWindowTest)
#include "tst_prn_window.moc"
