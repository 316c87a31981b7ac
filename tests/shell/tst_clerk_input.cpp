// A clerk filling demo cases through the real controls: what is typed is what is
// stored, or the clerk is told why not; the sheet shown is the one chosen; saving and
// viewing follow the data.

#include "data/utDataSet.h"
#include "data/utMru.h"
#include "platform/qxPrompter.h"
#include "qxShellTestSupport.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/controls/fmSheetSearch.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/qxDBNavigator.h"
#include "sheets/fields/utSheetData.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// The edit (or other control) of a name on the sheet shown.
template <typename T = QLineEdit>
T* ControlOf(TCase& c, const char* name) {
    QWidget* host = c.Window->SheetHost(c.Window->ShownSheet());
    return host ? host->findChild<T*>(QLatin1String(name)) : nullptr;
}

// Clicks a node of the tree.
void ShowNode(TCase& c, const QString& text, int kind = -1) {
    QTreeWidgetItem* node = FindNode(c.Tree(), text, kind);
    QVERIFY2(node, qPrintable(text));
    c.Tree()->scrollToItem(node);
    QTest::mouseClick(c.Tree()->viewport(), Qt::LeftButton, {}, c.Tree()->visualItemRect(node).center());
    QCOMPARE(c.Tree()->currentItem(), node);
}

// Clicks into a control and types, as a clerk does.
void TypeInto(QWidget* w, const QString& text) {
    w->setFocus(Qt::MouseFocusReason);
    TypeText(w, text);
}

// Clicks into an edit, selects all it holds and types over it.
void TypeOver(QWidget* w, const QString& text) {
    w->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    TypeText(w, text);
}

QVariant Column(TCase& c, const QString& table, const QString& column) {
    return c.Ctrl()->SheetDataByName(table)->DataSet()->FieldByName(column).Value();
}

} // namespace

class TestClerkInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void numberFieldsTakeOnlyNumbers_data();
    void numberFieldsTakeOnlyNumbers();
    void unfinishedNumberStopsTheSave();
    void firstKeyOnAnEmptySheet_data();
    void firstKeyOnAnEmptySheet();
    void tabLeavesAMemo();
    void gridRowsAddedAndFound();
    void documentListFollowsASave();
    void theSheetShownIsTheNodeChosen();
    void copiedValueFollowsItsSheet();
    void calculationReadsSheetsNotShown();
    void saveSeesWhatIsStillInTheControl();
    void savedValueShownAgainIsNoChange();
    void saveAsContinuesOnACopy();
    void failedSaveDoesNotStick_data();
    void failedSaveDoesNotStick();
    void saveAsKeepsWorkTheFolderRefuses();
    void viewingAReopenedCaseChangesNothing_data();
    void viewingAReopenedCaseChangesNothing();
};

void TestClerkInput::initTestCase() {
    RegisterProgramClasses();
}

void TestClerkInput::numberFieldsTakeOnlyNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a Chinese character") << "乙"
                                         << "";
    QTest::newRow("letters and a second point") << "12abc34.5.6"
                                                << "1234.56";
    QTest::newRow("a leading minus") << "-7.5"
                                     << "-7.5";
    QTest::newRow("a minus inside") << "7-5"
                                    << "75";
}

void TestClerkInput::numberFieldsTakeOnlyNumbers() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    ShowNode(c, QStringLiteral("项目基本情况"));
    QLineEdit* edit = ControlOf(c, "edTZE");
    QVERIFY(edit);
    TypeInto(edit, typed);
    QCOMPARE(edit->text(), shown);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(Column(c, "tbJsydXmxx", "TZE").toString(), shown);
    QCOMPARE(prompter.Calls().size(), 0);
}

void TestClerkInput::unfinishedNumberStopsTheSave() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    ShowNode(c, QStringLiteral("项目基本情况"));
    TypeInto(ControlOf(c, "edXMMC"), QStringLiteral("滨江路"));
    TypeInto(ControlOf(c, "edYDDW"), QStringLiteral("城建局"));
    QLineEdit* edit = ControlOf(c, "edTZE");
    TypeInto(edit, QStringLiteral("-"));
    // "存盘" with the minus still in the edit: the new file is named, then the save
    // stops at the field.
    prompter.AnswerText(c.Dir.File(QStringLiteral("项目.mdb")));
    prompter.Answer(TMsgResult::Ok);
    prompter.Answer(TMsgResult::Ok);
    c.Window->BarItem(QStringLiteral("SaveBtn"))->trigger();
    QVERIFY2(
        prompter.Texts().contains(QStringLiteral("字段“总投资(万元)”的值“-”不是有效的数字，请重新输入。")),
        qPrintable(prompter.Texts().join(u'\n')));
    QCOMPARE(edit->text(), QStringLiteral("-"));
    QVERIFY(edit->hasFocus());
    QVERIFY(c.Ctrl()->CurrentSheet()->Modified());
    QVERIFY(Scalar(OpenFile(c.Dir.File(QStringLiteral("项目.mdb"))),
                   QStringLiteral("select XMMC from tbJsydXmxx"))
                .isNull());
    // The clerk finishes the number: the save goes through.
    TypeText(edit, QStringLiteral("12"));
    c.Window->BarItem(QStringLiteral("SaveBtn"))->trigger();
    QCOMPARE(
        Scalar(OpenFile(c.Dir.File(QStringLiteral("项目.mdb"))), QStringLiteral("select TZE from tbJsydXmxx"))
            .toDouble(),
        -12.0);
    QVERIFY(!c.Ctrl()->CurrentSheet()->Modified());
}

void TestClerkInput::firstKeyOnAnEmptySheet_data() {
    QTest::addColumn<int>("biz");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::newRow("versioned sheet") << 2 << "审核意见"
                                     << "edSHR"
                                     << "WANG";
    QTest::newRow("multi-record sheet") << 2 << "权利人"
                                        << "edZJHM"
                                        << "WANG";
    QTest::newRow("number on a plain sheet") << 1 << "用地情况"
                                             << "edNYDMJ"
                                             << "10.5";
}

void TestClerkInput::firstKeyOnAnEmptySheet() {
    QFETCH(int, biz);
    QFETCH(QString, sheet);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(biz, QStringLiteral("案卷")), QString());
    ShowNode(c, sheet);
    QLineEdit* edit = ControlOf(c, control.toLatin1().constData());
    QVERIFY(edit);
    TypeInto(edit, typed);
    QCOMPARE(edit->text(), typed);
}

void TestClerkInput::tabLeavesAMemo() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    ShowNode(c, QStringLiteral("项目基本情况"));
    auto* memo = ControlOf<QPlainTextEdit>(c, "mmBZ");
    QVERIFY(memo);
    TypeInto(memo, QStringLiteral("first"));
    QTest::keyClick(memo, Qt::Key_Tab);
    QVERIFY(!memo->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(memo->hasFocus());
    // Ctrl+Enter breaks the line; Enter moves on.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    TypeText(memo, QStringLiteral("second"));
    QTest::keyClick(memo, Qt::Key_Return);
    QVERIFY(!memo->hasFocus());
    QCOMPARE(memo->toPlainText(), QStringLiteral("first\nsecond"));
    QCOMPARE(Column(c, "tbJsydXmxx", "BZ").toString(), QStringLiteral("first\nsecond"));
}

void TestClerkInput::gridRowsAddedAndFound() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    ShowNode(c, QStringLiteral("用地情况"));
    auto* grid = ControlOf<Layout::TDBGrid>(c, "grdParcels");
    auto* nav = ControlOf<Layout::TDBNavigator>(c, "navParcels");
    QVERIFY(grid && nav);
    TDataSet* parcels = c.Ctrl()->SheetDataByName(QStringLiteral("TBJSYDYDQKD10201"))->DataSet();
    // Three parcels, each added with "+" while the first row is current, its number
    // and area typed into the grid's cells.
    auto typeCell = [grid](int row, const char* column, const QString& text, bool enter = true) {
        grid->setFocus(Qt::MouseFocusReason);
        grid->setCurrentIndex(grid->model()->index(row, grid->ViewColumnOf(QLatin1String(column))));
        TypeText(grid, text.left(1));
        TypeText(QApplication::focusWidget(), text.mid(1));
        if (enter)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    auto addParcel = [&](const QString& number, bool enter = true) {
        if (parcels->State() == TDataSetState::Browse && !parcels->IsEmpty())
            parcels->First();
        QTest::mouseClick(nav->Button(Layout::nbInsert), Qt::LeftButton);
        const int row = grid->currentIndex().row();
        QCOMPARE(row, grid->model()->rowCount() - 1);
        typeCell(row, "DKBH", number);
        typeCell(row, "DKMJ", QStringLiteral("1.5"), enter);
    };
    addParcel(QStringLiteral("A1"), false);
    // "查找" while the first parcel's area is still in the cell's editor: the row is
    // posted and found.
    QCOMPARE(parcels->State(), TDataSetState::Insert);
    auto* find = ControlOf<QWidget>(c, "btnFind");
    QVERIFY(find->isEnabled());
    QTest::mouseClick(find, Qt::LeftButton);
    TSheetSearchForm* form = TSheetSearchForm::Current();
    QVERIFY(form);
    auto* fields = form->findChild<QComboBox*>(QStringLiteral("FieldBox"));
    fields->setCurrentIndex(fields->findText(QStringLiteral("地块编号")));
    TypeInto(form->findChild<QLineEdit*>(QStringLiteral("SearchEdit")), QStringLiteral("A1"));
    QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("SearchBtn")), Qt::LeftButton);
    QVERIFY2(prompter.Calls().isEmpty(), qPrintable(prompter.Texts().join(u'\n')));
    QCOMPARE(parcels->FieldByName(QStringLiteral("DKBH")).AsString(), QStringLiteral("A1"));
    QCOMPARE(parcels->State(), TDataSetState::Browse);
    QCOMPARE(parcels->FieldByName(QStringLiteral("DKMJ")).Value().toDouble(), 1.5);
    form->close();
    addParcel(QStringLiteral("B2"));
    addParcel(QStringLiteral("C3"));
    // The rows keep the order they were added in; the newest is current.
    QCOMPARE(parcels->RecordCount(), 3);
    QStringList numbers;
    for (int r = 0; r < 3; ++r)
        numbers << grid->model()->index(r, grid->ViewColumnOf(QStringLiteral("DKBH"))).data().toString();
    QCOMPARE(numbers, (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}));
    QCOMPARE(grid->currentIndex().row(), 2);
    QVERIFY(parcels->CheckBrowseMode());
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(parcels->FieldByName(QStringLiteral("DKBH")).AsString(), QStringLiteral("C3"));
    QCOMPARE(prompter.Calls().size(), 0);
}

void TestClerkInput::documentListFollowsASave() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    auto* documents = c.Window->findChild<QTreeWidget*>(QStringLiteral("ImpDocTree"));
    QVERIFY(documents);
    auto listed = [documents] {
        QStringList names;
        for (int i = 0; i < documents->topLevelItemCount(); ++i)
            names << documents->topLevelItem(i)->text(0);
        return names;
    };
    QVERIFY(!listed().contains(QStringLiteral("勘测定界图")));
    // The clerk ticks "已附勘测定界图" and saves: the list shows the document at once.
    ShowNode(c, QStringLiteral("附件与核对"));
    QWidget* tick = ControlOf<QWidget>(c, "ckYFKCDJT");
    QVERIFY(tick);
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
    prompter.AnswerText(c.Dir.File(QStringLiteral("要件.mdb")));
    c.Window->BarItem(QStringLiteral("SaveBtn"))->trigger();
    QVERIFY2(listed().contains(QStringLiteral("勘测定界图")), qPrintable(listed().join(u',')));
}

void TestClerkInput::saveSeesWhatIsStillInTheControl() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    // Two versions of the review opinion; the second is chosen.
    ShowNode(c, QStringLiteral("审核意见"));
    c.Window->AddMultiSheet();
    ShowNode(c, QStringLiteral("审核意见"));
    c.Window->AddMultiSheet();
    QCOMPARE(c.Tree()->currentItem()->text(0), QStringLiteral("记录2"));
    auto* memo = ControlOf<QPlainTextEdit>(c, "mmSHYJ");
    QVERIFY(memo);
    TypeInto(memo, QStringLiteral("同意"));
    // "存盘" from the tool bar: the memo keeps the focus, its text is what is checked.
    QAction* save = c.Window->BarItem(QStringLiteral("SaveBtn"));
    QVERIFY(save->isEnabled());
    const QString path = c.Dir.File(QStringLiteral("审核.mdb"));
    prompter.AnswerText(path);
    save->trigger();
    QCOMPARE(prompter.Calls().size(), 1); // the file name, no warning
    QCOMPARE(
        Scalar(OpenFile(path), QStringLiteral("select SHYJ from tbTddjShyj where DetailNum1 = 2")).toString(),
        QStringLiteral("同意"));
    QVERIFY(!save->isEnabled());
    // A second change and save: the command follows again.
    QCOMPARE(memo->textCursor().position(), 2); // the text shown again keeps the cursor
    TypeInto(memo, QStringLiteral("登记"));
    QVERIFY(save->isEnabled());
    save->trigger();
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(
        Scalar(OpenFile(path), QStringLiteral("select SHYJ from tbTddjShyj where DetailNum1 = 2")).toString(),
        QStringLiteral("同意登记"));
    QVERIFY(!save->isEnabled());
    QCOMPARE(c.Ctrl()->ModifiedCount(), 0);
}

void TestClerkInput::savedValueShownAgainIsNoChange() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    ShowNode(c, QStringLiteral("项目基本情况"));
    TypeInto(ControlOf(c, "edXMMC"), QStringLiteral("滨江路"));
    TypeInto(ControlOf(c, "edYDDW"), QStringLiteral("城建局"));
    // Three decimals in a column of two: the saved value comes back rounded.
    QLineEdit* edit = ControlOf(c, "edTZE");
    TypeInto(edit, QStringLiteral("1234.567"));
    QAction* save = c.Window->BarItem(QStringLiteral("SaveBtn"));
    prompter.AnswerText(c.Dir.File(QStringLiteral("项目.mdb")));
    save->trigger();
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(edit->text(), QStringLiteral("1234.57"));
    QVERIFY(!save->isEnabled());
    QVERIFY(!c.Window->BarItem(QStringLiteral("SaveAllBtn"))->isEnabled());
    QCOMPARE(c.Ctrl()->ModifiedCount(), 0);
    // Passing through the fields of another sheet with Tab, check boxes included,
    // changes nothing either.
    ShowNode(c, QStringLiteral("征地补偿安置"));
    QVERIFY(!save->isEnabled());
    QWidget* at = ControlOf(c, "edZDBCBZ");
    at->setFocus(Qt::MouseFocusReason);
    bool passedCheckBox = false;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        passedCheckBox =
            passedCheckBox || QApplication::focusWidget()->objectName() == QLatin1String("ckYGZ");
    }
    QVERIFY(passedCheckBox);
    QVERIFY(!save->isEnabled());
    QVERIFY(!c.Window->BarItem(QStringLiteral("SaveAllBtn"))->isEnabled());
}

void TestClerkInput::copiedValueFollowsItsSheet() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    // The summary shown before the project has its unit: the default stands.
    ShowNode(c, QStringLiteral("用地面积汇总"));
    QCOMPARE(ControlOf(c, "edYDDW")->text(), QStringLiteral("待定"));
    ShowNode(c, QStringLiteral("项目基本情况"));
    TypeInto(ControlOf(c, "edYDDW"), QStringLiteral("城建局"));
    ShowNode(c, QStringLiteral("用地面积汇总"));
    QCOMPARE(ControlOf(c, "edYDDW")->text(), QStringLiteral("城建局"));
    // The project's unit changes: the copy follows.
    ShowNode(c, QStringLiteral("项目基本情况"));
    TypeOver(ControlOf(c, "edYDDW"), QStringLiteral("国土局"));
    ShowNode(c, QStringLiteral("用地面积汇总"));
    QCOMPARE(ControlOf(c, "edYDDW")->text(), QStringLiteral("国土局"));
    // What the clerk types into the copy stays.
    TypeOver(ControlOf(c, "edYDDW"), QStringLiteral("自填单位"));
    ShowNode(c, QStringLiteral("项目基本情况"));
    TypeOver(ControlOf(c, "edYDDW"), QStringLiteral("规划局"));
    ShowNode(c, QStringLiteral("用地面积汇总"));
    QCOMPARE(ControlOf(c, "edYDDW")->text(), QStringLiteral("自填单位"));
}

void TestClerkInput::calculationReadsSheetsNotShown() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    // A land class of 2 hectares; the compensation standard on its own sheet.
    ShowNode(c, QStringLiteral("用地面积汇总"));
    TDataSet* classes = c.Ctrl()->SheetDataByName(QStringLiteral("TBJSYDMJHZD10404"))->DataSet();
    classes->Append();
    Put(classes, QStringLiteral("MJ"), 2);
    classes->Post();
    ShowNode(c, QStringLiteral("征地补偿安置"));
    TypeInto(ControlOf(c, "edZDBCBZ"), QStringLiteral("20000"));
    const QString path = c.Dir.File(QStringLiteral("补偿.mdb"));
    prompter.AnswerText(path);
    QVERIFY(c.Window->CaseMessage(TInSheetEditForm::kMsgSaveAll, 1));
    QVERIFY(c.Main->CloseCaseWindows());
    // The standard changed in the file; the summary is shown before its sheet.
    QSqlQuery(OpenFile(path)).exec(QStringLiteral("update tbJsydZdbc set ZDBCBZ = 30000"));
    QVERIFY(OpenRecFile(path));
    c.Window = CaseWindows(*c.Main).value(0);
    ShowNode(c, QStringLiteral("用地面积汇总"));
    QCOMPARE(Column(c, "tbJsydMjhz", "BCZE").toDouble(), 90.0); // 2 × 15 × 30000 / 10000
    QVERIFY(!c.Window->BarItem(QStringLiteral("SaveAllBtn"))->isEnabled());
    // Both sheets loaded: the standard typed on its sheet is taken when the summary is
    // shown again.
    ShowNode(c, QStringLiteral("征地补偿安置"));
    TypeOver(ControlOf(c, "edZDBCBZ"), QStringLiteral("40000"));
    ShowNode(c, QStringLiteral("用地面积汇总"));
    QCOMPARE(Column(c, "tbJsydMjhz", "BCZE").toDouble(), 120.0);
}

// The child node of a text under a node.
QTreeWidgetItem* ChildNode(QTreeWidgetItem* node, const QString& text) {
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return node->child(i);
    return nullptr;
}

void TestClerkInput::theSheetShownIsTheNodeChosen() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    // Two parcels; a building under the second.
    QString name = QStringLiteral("城东1号宗地");
    c.Window->AskRecordName = [&name](const QString&, const QString&) {
        return name;
    };
    ShowNode(c, QStringLiteral("宗地"), TInSheetEditForm::kNodeGroup);
    c.Window->ModifyRecordName();
    name = QStringLiteral("城东2号宗地");
    c.Window->AddRecord();
    QTreeWidgetItem* second =
        FindNode(c.Tree(), QStringLiteral("城东2号宗地"), TInSheetEditForm::kNodeRecord);
    QVERIFY(second);
    c.Window->ActivateNode(ChildNode(second, QStringLiteral("建筑物")));
    name = QStringLiteral("仓库");
    c.Window->AddRecord();

    auto shownParcel = [&c] {
        QLineEdit* edit = ControlOf(c, "edZDMC");
        return edit && edit->isVisibleTo(c.Window) ? edit->text() : QStringLiteral("(none)");
    };
    // The tree is clicked as a clerk does, record by record and sheet by sheet.
    for (const QString& parcel :
         {QStringLiteral("城东1号宗地"), QStringLiteral("城东2号宗地"), QStringLiteral("城东1号宗地")}) {
        QTreeWidgetItem* record = FindNode(c.Tree(), parcel, TInSheetEditForm::kNodeRecord);
        QVERIFY(record);
        const QPoint at = c.Tree()->visualItemRect(record).center();
        QTest::mouseClick(c.Tree()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(c.Tree()->currentItem(), record);
        QCOMPARE(shownParcel(), parcel);
        QTreeWidgetItem* sheet = ChildNode(record, QStringLiteral("宗地基本信息"));
        QTest::mouseClick(c.Tree()->viewport(), Qt::LeftButton, {}, c.Tree()->visualItemRect(sheet).center());
        QCOMPARE(shownParcel(), parcel);
    }
    // The group of two records stands for no record: no sheet is shown.
    QTreeWidgetItem* group = FindNode(c.Tree(), QStringLiteral("宗地"), TInSheetEditForm::kNodeGroup);
    QTest::mouseClick(c.Tree()->viewport(), Qt::LeftButton, {}, c.Tree()->visualItemRect(group).center());
    QCOMPARE(c.Window->ShownSheet(), -1);
    // The building of the second parcel: its own record shows its sheet.
    second = FindNode(c.Tree(), QStringLiteral("城东2号宗地"), TInSheetEditForm::kNodeRecord);
    QTreeWidgetItem* buildings = ChildNode(second, QStringLiteral("建筑物"));
    QVERIFY(buildings);
    c.Window->ActivateNode(buildings);
    QCOMPARE(c.Ctrl()->CurrentSheet()->SheetName(), QStringLiteral("建筑物信息"));
    QLineEdit* building = ControlOf(c, "edJZWMC");
    QVERIFY(building);
    QCOMPARE(building->text(), QStringLiteral("仓库"));
    QCOMPARE(prompter.Calls().size(), 0);
}

void TestClerkInput::saveAsContinuesOnACopy() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    ShowNode(c, QStringLiteral("项目基本情况"));
    TypeInto(ControlOf(c, "edXMMC"), QStringLiteral("滨江路"));
    TypeInto(ControlOf(c, "edYDDW"), QStringLiteral("城建局"));
    // The case is kept in a folder of its own, not in the program folder.
    QVERIFY(QDir().mkpath(c.Dir.File(QStringLiteral("cases"))));
    const QString folder = c.Dir.File(QStringLiteral("cases"));
    const QString original = folder + QStringLiteral("/原件.mdb");
    prompter.AnswerText(original);
    c.Window->BarItem(QStringLiteral("SaveBtn"))->trigger();
    QCOMPARE(AppState().CurrentRecFile, original);
    QFile page(folder + QStringLiteral("/原件/R1_1_1_page.jpg"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("page");
    page.close();
    // More typed, then "另存为" under another name, from the File menu.
    TypeOver(ControlOf(c, "edXMMC"), QStringLiteral("滨江路二期"));
    const QString copy = folder + QStringLiteral("/副本.mdb");
    prompter.AnswerText(copy);
    QMetaObject::invokeMethod(c.Main->findChild<QMenu*>(QStringLiteral("FileMenu")), "aboutToShow");
    QAction* saveAs = c.Main->Action(QStringLiteral("SaveAsBtn"));
    QVERIFY(saveAs->isEnabled());
    saveAs->trigger();
    QVERIFY2(prompter.Unanswered() == 0, qPrintable(prompter.Texts().join(u'\n')));
    QCOMPARE(prompter.Calls().last().Dialog.InitialDir, folder);
    // The copy holds what was typed, with its own document folder; the original is
    // as it was saved.
    QCOMPARE(Scalar(OpenFile(copy), QStringLiteral("select XMMC from tbJsydXmxx")).toString(),
             QStringLiteral("滨江路二期"));
    QCOMPARE(Scalar(OpenFile(original), QStringLiteral("select XMMC from tbJsydXmxx")).toString(),
             QStringLiteral("滨江路"));
    QVERIFY(QFileInfo(folder + QStringLiteral("/副本/R1_1_1_page.jpg")).isFile());
    QVERIFY(QFileInfo(folder + QStringLiteral("/原件/R1_1_1_page.jpg")).isFile());
    // The window works on the copy now.
    QCOMPARE(AppState().CurrentRecFile, copy);
    QVERIFY(c.Window->windowTitle().endsWith(QStringLiteral("副本.mdb")));
    QCOMPARE(c.Ctrl()->ModifiedCount(), 0);
    TypeOver(ControlOf(c, "edXMMC"), QStringLiteral("滨江路三期"));
    c.Window->BarItem(QStringLiteral("SaveBtn"))->trigger();
    QCOMPARE(Scalar(OpenFile(copy), QStringLiteral("select XMMC from tbJsydXmxx")).toString(),
             QStringLiteral("滨江路三期"));
    QCOMPARE(Scalar(OpenFile(original), QStringLiteral("select XMMC from tbJsydXmxx")).toString(),
             QStringLiteral("滨江路"));
    // The copy heads the recent files; the open dialog starts in its folder.
    QCOMPARE(LoadMru().value(0), copy);
    QVERIFY(c.Main->CloseCaseWindows());
    prompter.AnswerCancel();
    c.Main->OpenBtnClick();
    QCOMPARE(prompter.Calls().last().Dialog.InitialDir, folder);
}

// A case saved in a folder of its own (cases/原件.mdb) with the project's name typed.
QString SaveInOwnFolder(TCase& c, TScriptedPrompter& prompter) {
    ShowNode(c, QStringLiteral("项目基本情况"));
    TypeInto(ControlOf(c, "edXMMC"), QStringLiteral("滨江路"));
    TypeInto(ControlOf(c, "edYDDW"), QStringLiteral("城建局"));
    QDir().mkpath(c.Dir.File(QStringLiteral("cases")));
    const QString original = c.Dir.File(QStringLiteral("cases/原件.mdb"));
    prompter.AnswerText(original);
    c.Window->BarItem(QStringLiteral("SaveBtn"))->trigger();
    return AppState().CurrentRecFile == original ? original : QString();
}

QString SavedProjectName(const QString& file) {
    return Scalar(OpenFile(file), QStringLiteral("select XMMC from tbJsydXmxx")).toString();
}

void TestClerkInput::failedSaveDoesNotStick_data() {
    QTest::addColumn<QString>("unwritable");
    QTest::addColumn<QString>("reason");
    QTest::newRow("its folder") << "folder"
                                << "报件文件所在的文件夹“";
    // A connection opened on a read-only file stays read-only ("attempt to write a
    // readonly database") even once the file can be written.
    QTest::newRow("the file, when the case was opened") << "file"
                                                        << "报件文件“";
}

// A save that fails because the case file cannot be written says so in Chinese, with
// the database's text after it, and keeps what was typed; once the file can be
// written again the same save succeeds.
void TestClerkInput::failedSaveDoesNotStick() {
    QFETCH(QString, unwritable);
    QFETCH(QString, reason);
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    const QString original = SaveInOwnFolder(c, prompter);
    QVERIFY(!original.isEmpty());
    std::unique_ptr<TUnwritable> lock;
    QString blocker;
    if (unwritable == QLatin1String("folder")) {
        lock = std::make_unique<TUnwritable>(QFileInfo(original).absolutePath());
        if (!lock->Active()) {
            // Root that may not set the attribute: a folder standing where SQLite
            // writes its journal stops the write all the same, for a reason it cannot
            // name.
            blocker = original + QStringLiteral("-journal");
            QVERIFY(QDir().mkdir(blocker));
            reason = QStringLiteral("写入报件文件时出错。");
        }
    } else {
        lock = std::make_unique<TUnwritable>(original);
        if (!lock->Active())
            QSKIP("running as root without the right to set the immutable attribute: a file cannot be made "
                  "read-only for root here");
        QVERIFY(c.Main->CloseCaseWindows());
        QVERIFY(OpenRecFile(original));
        c.Window = CaseWindows(*c.Main).value(0);
        QVERIFY(c.Window);
        ShowNode(c, QStringLiteral("项目基本情况"));
    }
    const int asked = int(prompter.Calls().size());
    TypeOver(ControlOf(c, "edXMMC"), QStringLiteral("滨江路二期"));
    prompter.Answer(TMsgResult::No); // not elsewhere: the folder is put right instead
    c.Window->BarItem(QStringLiteral("SaveBtn"))->trigger();
    QCOMPARE(prompter.Calls().size(), asked + 1);
    const TScriptedPrompter::TCall& call = prompter.Calls().last();
    QCOMPARE(call.Kind, TMsgKind::Error);
    QCOMPARE(call.Buttons, TMsgButtons::YesNo);
    const QString prefix = QStringLiteral("表单[项目基本情况]保存失败：") + reason;
    QVERIFY2(call.Text.startsWith(prefix), qPrintable(call.Text));
    // The database's own text comes after the sentence, and the offer after that.
    const int detail = int(call.Text.indexOf(QStringLiteral("\n原因：")));
    QVERIFY(detail > prefix.size());
    QVERIFY(call.Text.indexOf(QStringLiteral("是否现在另存为？")) > detail);
    QCOMPARE(SavedProjectName(original), QStringLiteral("滨江路"));
    QCOMPARE(ControlOf(c, "edXMMC")->text(), QStringLiteral("滨江路二期"));
    QVERIFY(c.Ctrl()->ModifiedCount() > 0);

    // The cause is gone: the same save goes through, with what was typed.
    lock->Restore();
    if (!blocker.isEmpty())
        QVERIFY(QDir().rmdir(blocker));
    c.Window->BarItem(QStringLiteral("SaveBtn"))->trigger();
    QVERIFY2(prompter.Calls().size() == asked + 1, qPrintable(prompter.Texts().join(u'\n')));
    QCOMPARE(SavedProjectName(original), QStringLiteral("滨江路二期"));
    QCOMPARE(c.Ctrl()->ModifiedCount(), 0);
}

// The folder stays unwritable: the clerk takes the offer and saves the case elsewhere,
// with everything typed; the original stays as it was last saved.
void TestClerkInput::saveAsKeepsWorkTheFolderRefuses() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    const QString original = SaveInOwnFolder(c, prompter);
    QVERIFY(!original.isEmpty());
    const QString folder = QFileInfo(original).absolutePath();
    TUnwritable lock(folder);
    QString blocker;
    if (!lock.Active()) {
        // Root that may not set the attribute: a folder standing where SQLite writes
        // its journal stops the write all the same.
        blocker = original + QStringLiteral("-journal");
        QVERIFY(QDir().mkdir(blocker));
    }
    TypeOver(ControlOf(c, "edXMMC"), QStringLiteral("滨江路二期"));
    QVERIFY(QDir().mkpath(c.Dir.File(QStringLiteral("elsewhere"))));
    const QString copy = c.Dir.File(QStringLiteral("elsewhere/副本.mdb"));
    prompter.Answer(TMsgResult::Yes);
    prompter.AnswerText(copy);
    c.Window->BarItem(QStringLiteral("SaveBtn"))->trigger();
    QTRY_COMPARE(AppState().CurrentRecFile, copy);
    QTRY_COMPARE(c.Ctrl()->ModifiedCount(), 0);
    QVERIFY2(prompter.Unanswered() == 0 && prompter.Pending() == 0, qPrintable(prompter.Texts().join(u'\n')));
    QCOMPARE(SavedProjectName(copy), QStringLiteral("滨江路二期"));
    QCOMPARE(Scalar(OpenFile(copy), QStringLiteral("select YDDW from tbJsydXmxx")).toString(),
             QStringLiteral("城建局"));
    QCOMPARE(SavedProjectName(original), QStringLiteral("滨江路"));
    QVERIFY(c.Window->windowTitle().endsWith(QStringLiteral("副本.mdb")));
    lock.Restore();
    if (!blocker.isEmpty())
        QDir().rmdir(blocker);
}

// Every node of the tree and every tab of a group shown as tabs, in tree order.
void VisitEveryNode(TCase& c) {
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(c.Tree()); *it; ++it)
        nodes << *it;
    for (int i = 0; i < nodes.size(); ++i) {
        // A save on the way may rebuild nodes: they are found again by position.
        QTreeWidgetItemIterator it(c.Tree());
        for (int k = 0; k < i && *it; ++k)
            ++it;
        if (!*it)
            break;
        c.Window->ActivateNode(*it);
        if (c.Window->TabBar()->isVisible())
            for (int t = 0; t < c.Window->TabBar()->count(); ++t)
                c.Window->TabBar()->setCurrentIndex(t);
    }
}

void TestClerkInput::viewingAReopenedCaseChangesNothing_data() {
    QTest::addColumn<int>("biz");
    QTest::addColumn<bool>("seenBefore");
    // Sheets seen before the first save, or seen for the first time after reopening.
    for (const bool seen : {true, false}) {
        const char* when = seen ? "seen before" : "first seen after";
        QTest::addRow("建设用地审批, %s", when) << 1 << seen;
        QTest::addRow("土地登记, %s", when) << 2 << seen;
        QTest::addRow("采矿权, %s", when) << 3 << seen;
    }
}

void TestClerkInput::viewingAReopenedCaseChangesNothing() {
    QFETCH(int, biz);
    QFETCH(bool, seenBefore);
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(biz, QStringLiteral("案卷")), QString());
    if (seenBefore)
        VisitEveryNode(c);
    const QString path = c.Dir.File(QStringLiteral("看一看.mdb"));
    prompter.AnswerText(path);
    // Saved without the check of required fields (nothing was typed).
    QVERIFY(c.Window->CaseMessage(TInSheetEditForm::kMsgSaveAll, 1));
    QCOMPARE(prompter.Unanswered(), 0);
    QVERIFY(c.Main->CloseCaseWindows());
    QVERIFY(OpenRecFile(path));
    c.Window = CaseWindows(*c.Main).value(0);
    QVERIFY(c.Window);
    prompter.Clear();
    VisitEveryNode(c);
    QCOMPARE(prompter.Calls().size(), 0);
    QStringList modified;
    for (TCustomSheet* sheet : c.Ctrl()->Sheets())
        if (sheet->Modified())
            modified << sheet->SheetName();
    QVERIFY2(modified.isEmpty(), qPrintable(modified.join(u',')));
    QCOMPARE(c.Ctrl()->ModifiedCount(), 0);
    QVERIFY(!c.Window->BarItem(QStringLiteral("SaveAllBtn"))->isEnabled());
    QVERIFY(c.Main->CloseCaseWindows());
    QCOMPARE(prompter.Calls().size(), 0);
}

QTEST_MAIN(TestClerkInput)
#include "tst_clerk_input.moc"
