// The case window over demo cases: the sheet tree with groups, records and versions,
// the bar items a node shows, group records, case switching, the close question, the
// case messages, and a whole case filled, saved under a name, closed and opened again.
//
// With QX_SHOT_DIR set, the window is also saved as pictures there.

#include "data/utAppState.h"
#include "data/utDataSet.h"
#include "data/utRecData.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxPrompter.h"
#include "qxShellTestSupport.h"
#include "qxTestSupport.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/controllers/utInsheetGroup.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/windows/fmInSheetEdit.h"
#include "shell/fmReportDataMain.h"
#include "shell/utRecFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Node texts of the tree, one line per node, indented by level, with the kind.
QStringList TreeText(QTreeWidget* tree) {
    QStringList lines;
    // The iterator visits a parent before its children, so the lines come in the order in which
    // the tree reads from top to bottom.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // The level is found by counting parents: a sheet directly below a top-level group has
        // level 1 and gets two spaces.
        int level = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++level;
        lines << QString(level * 2, u' ') + (*it)->text(0) + u'/' +
                     QString::number(TInSheetEditForm::NodeKind(*it));
    }
    return lines;
}

} // namespace

// Each test that opens a case starts its own in a fresh program folder, so the tests do not depend
// on each other. The prompter is declared before the case in these tests and is therefore
// destroyed after it, which keeps it in place while the main window is torn down.
class TestCaseWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void treeOfTheDemoCase();
    void groupRecordsAtTheFirstBuild();
    void nodesShowTheirButtons_data();
    void nodesShowTheirButtons();
    void mouseAndKeysChooseNodes();
    void addingAndDeletingRecords();
    void recordNameAndDisplayFieldInfo();
    void versionsOfAVersionedSheet();
    void tabsOfAGroup();
    void oneCaseHidesCaseSwitching();
    void switchingBetweenCases();
    void cancelOnTheCloseQuestionChangesNothing();
    void closeQuestionOfARecordLevelCase();
    void caseMessagesActOnlyForTheirCase();
    void documentsPanelOfTheCase();
    void fillSaveCloseAndReopen();
};

// Registration is done once, before the first window is built, since the forms of the demo cases
// rely on the registered classes.
void TestCaseWindow::initTestCase() {
    RegisterProgramClasses();
}

void TestCaseWindow::treeOfTheDemoCase() {
    TScriptedPrompter prompter;
    TCase c;
    // Start returns an error text, so comparing with an empty string prints the reason when the
    // case could not be set up.
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    // The first 8 characters are the fixed part of the title; what follows depends on the name of
    // the new file.
    QCOMPARE(c.Window->windowTitle().left(8), QStringLiteral("填表-当前案卷:"));
    QCOMPARE(c.Window->BarItem(QStringLiteral("ChildMenu")), nullptr);
    // Group 宗地 got its first record, which merged into the group node (a single
    // record without its own node); its sub-group 建筑物 adds no record by itself.
    const QStringList tree = TreeText(c.Tree());
    // The number after the slash is the node kind. The parcel group shows kind 15 although it also
    // stands for its record.
    QCOMPARE(tree.at(0), QStringLiteral("宗地/15"));
    QVERIFY2(tree.contains(QStringLiteral("  宗地基本信息/3")), qPrintable(tree.join(u'\n')));
    QVERIFY(tree.contains(QStringLiteral("  建筑物/15")));
    QVERIFY(tree.contains(QStringLiteral("  权属调查/19")));
    QVERIFY(tree.contains(QStringLiteral("土地登记申请书/1")));
    QVERIFY(tree.contains(QStringLiteral("审核意见/1")));
    // Building a new case, its first record included, must not ask the user anything.
    QCOMPARE(prompter.Calls().size(), 0);
    // The first sheet node is shown: the parcel sheet on the record's row.
    QTreeWidgetItem* current = c.Tree()->currentItem();
    QCOMPARE(current->text(0), QStringLiteral("宗地基本信息"));
    QCOMPARE(c.Ctrl()->CurrentSheet()->SheetName(), QStringLiteral("宗地基本信息"));
    QVERIFY(c.Window->SheetHost(c.Window->ShownSheet())->isVisibleTo(c.Window));
    // Finding an edit shows that the form's controls were really created in the host, not just
    // that an empty host is visible.
    QVERIFY(c.Window->SheetHost(c.Window->ShownSheet())->findChild<QLineEdit*>());
    SaveShot(c.Main.get(), QStringLiteral("case_window_tree"));
}

void TestCaseWindow::groupRecordsAtTheFirstBuild() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    // The groups are fetched by id: 21 is the parcel group and 22 the building group below it.
    TInsheetGroup* parcels = c.Ctrl()->GroupByID(21);
    TInsheetGroup* buildings = c.Ctrl()->GroupByID(22);
    QVERIFY(parcels && buildings);
    // This flag decides whether the first build adds a record: it is off for parcels, which get
    // record 1, and on for buildings, which stay empty.
    QVERIFY(!parcels->NoAutoRecord);
    QVERIFY(buildings->NoAutoRecord);
    // The second argument is the number of the parent record: 0 for the top-level parcel group, 1
    // for the buildings of parcel 1.
    QCOMPARE(c.Ctrl()->GroupRecordNumbers(parcels, 0), QList<int>{1});
    QCOMPARE(c.Ctrl()->GroupRecordNumbers(buildings, 1), QList<int>());
    // While the record has no name of its own, its caption falls back to the name of the group.
    QCOMPARE(c.Ctrl()->RecordCaption(parcels, 1), QStringLiteral("宗地"));
    // A second build does not add another record.
    c.Window->BuildTree();
    QCOMPARE(c.Ctrl()->GroupRecordNumbers(parcels, 0), QList<int>{1});
    // Counted over a second connection, so the check sees what is in the file and not what the
    // window keeps in memory.
    QCOMPARE(
        Scalar(OpenFile(c.File), QStringLiteral("select count(*) from toBiz2GroupInfo where GroupID = 21"))
            .toInt(),
        1);
}

void TestCaseWindow::nodesShowTheirButtons_data() {
    // The columns are the node's text, its kind (-1 takes any kind), the bar items that must show
    // and those that must not.
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    const QStringList all{"AddRecBtn", "DelRecBtn", "ModRecNameBtn", "AddMultiSheetBtn", "DelMultiSheetBtn"};
    // Hidden items are worked out as all five minus the shown ones, so each row checks the
    // complete set. For the versioned sheet, one is shown and the other four must be hidden.
    auto others = [&all](const QStringList& shown) {
        QStringList h = all;
        for (const QString& s : shown)
            h.removeAll(s);
        return h;
    };
    const QStringList sheet{"AddMultiSheetBtn"};
    QTest::newRow("plain sheet") << "土地登记申请书" << -1 << QStringList() << all;
    QTest::newRow("versioned sheet") << "审核意见" << 1 << sheet << others(sheet);
    const QStringList group{"AddRecBtn", "DelRecBtn", "ModRecNameBtn"};
    // A group that stands for its record offers the commands of both: adding a record, and
    // deleting or renaming the one it stands for.
    QTest::newRow("group standing for its record") << "宗地" << 15 << group << others(group);
    // With no record there is nothing to delete or rename, which leaves adding.
    QTest::newRow("group without records")
        << "建筑物" << 15 << QStringList{"AddRecBtn"} << others({"AddRecBtn"});
}

void TestCaseWindow::nodesShowTheirButtons() {
    QFETCH(QString, node);
    QFETCH(int, kind);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    // The kind is compared as well when it is given, so a node with the right text but another
    // kind is not accepted.
    QTreeWidgetItem* item = FindNode(c.Tree(), node, kind);
    QVERIFY(item);
    c.Window->ActivateNode(item);
    for (const QString& name : shown)
        QVERIFY2(c.Window->BarItem(name)->isVisible(), qPrintable(name));
    for (const QString& name : hidden)
        QVERIFY2(!c.Window->BarItem(name)->isVisible(), qPrintable(name));
}

void TestCaseWindow::mouseAndKeysChooseNodes() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    QTreeWidget* tree = c.Tree();
    QTreeWidgetItem* application = FindNode(tree, QStringLiteral("土地登记申请书"));
    QTreeWidgetItem* holders = FindNode(tree, QStringLiteral("权利人"));
    // visualItemRect gives positions within the viewport, so the clicks below are sent to the
    // viewport and not to the tree widget around it.
    const QPoint at = tree->visualItemRect(application).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(tree->currentItem(), application);
    // The click must change both the tree's current node and the controller's sheet; checking the
    // tree alone would miss a node that was marked but not shown.
    QCOMPARE(c.Ctrl()->CurrentSheet()->SheetName(), QStringLiteral("土地登记申请书"));
    // The right button leaves the chosen node as it is.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(holders).center());
    QCOMPARE(tree->currentItem(), application);
    // Down moves to the next node and shows it.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("宗地情况"));
    QCOMPARE(c.Ctrl()->CurrentSheet()->SheetName(), QStringLiteral("宗地情况"));
}

void TestCaseWindow::addingAndDeletingRecords() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    QStringList asked;
    // AskRecordName is a replaceable hook. Setting it keeps the test from waiting for an input
    // dialog and lets it record the prompt.
    c.Window->AskRecordName = [&asked](const QString& prompt, const QString&) {
        asked << prompt;
        return QStringLiteral("二号宗地");
    };
    c.Window->ActivateNode(FindNode(c.Tree(), QStringLiteral("宗地"), 15));
    c.Window->AddRecord();
    QCOMPARE(asked, QStringList{QStringLiteral("请填写宗地的名称:  ")});
    // Two records: each has its own node now, with the group's sheets below.
    QTreeWidgetItem* group = FindNode(c.Tree(), QStringLiteral("宗地"), 15);
    QCOMPARE(group->childCount(), 2);
    QCOMPARE(group->child(0)->text(0), QStringLiteral("宗地"));
    QCOMPARE(group->child(1)->text(0), QStringLiteral("二号宗地"));
    // DetailNum1 on a record node is the record's number, the same number that selects its row in
    // the query below.
    QCOMPARE(TInSheetEditForm::NodeValue(group->child(1), QStringLiteral("DetailNum1")), QStringLiteral("2"));
    QCOMPARE(c.Tree()->currentItem(), group->child(1));
    // The name the user enters is stored in the record's own row, in ZDMC, and the tree caption
    // follows from it.
    QCOMPARE(Scalar(OpenFile(c.File), QStringLiteral("select ZDMC from tbTddjZdxx where DetailNum1 = 2"))
                 .toString(),
             QStringLiteral("二号宗地"));

    // The second record's building.
    c.Window->AskRecordName = [](const QString&, const QString&) {
        return QStringLiteral("仓库");
    };
    // Looked for below the second record only: a search of the whole tree would stop at the first
    // "建筑物", which lies under the first parcel.
    QTreeWidgetItem* buildings = nullptr;
    for (int i = 0; i < group->child(1)->childCount(); ++i)
        if (group->child(1)->child(i)->text(0) == QStringLiteral("建筑物"))
            buildings = group->child(1)->child(i);
    QVERIFY(buildings);
    c.Window->ActivateNode(buildings);
    c.Window->AddRecord();
    QCOMPARE(
        Scalar(OpenFile(c.File), QStringLiteral("select count(*) from toBiz2GroupInfo where GroupID = 22"))
            .toInt(),
        1);

    // Deleting the second parcel takes its building along; the group stands for its
    // remaining record again.
    group = FindNode(c.Tree(), QStringLiteral("宗地"), 15);
    c.Window->ActivateNode(group->child(1));
    // The answer has to be queued before the command, which asks and deletes in one call.
    prompter.Answer(TMsgResult::Yes);
    c.Window->DeleteRecord();
    QCOMPARE(prompter.Texts().last(), QStringLiteral("确实要删除\"二号宗地\"节点下所有关联表单吗？"));
    QCOMPARE(prompter.Calls().last().Buttons, TMsgButtons::YesCancel);
    QCOMPARE(prompter.Calls().last().Kind, TMsgKind::Warning);
    group = FindNode(c.Tree(), QStringLiteral("宗地"), 15);
    QVERIFY(group);
    // With one record left, the group node itself carries the record number again and there is no
    // separate record node.
    QCOMPARE(TInSheetEditForm::NodeValue(group, QStringLiteral("DetailNum1")), QStringLiteral("1"));
    QVERIFY(!FindNode(c.Tree(), QStringLiteral("二号宗地")));
    // The first child is a sheet once more and not a record, as it was before the second parcel
    // was added.
    QCOMPARE(group->child(0)->text(0), QStringLiteral("宗地基本信息"));
    // Before the deletion there were three rows, two parcels and one building; one is left, so the
    // building of the deleted parcel went with it.
    QCOMPARE(Scalar(OpenFile(c.File), QStringLiteral("select count(*) from toBiz2GroupInfo")).toInt(), 1);
    QCOMPARE(Scalar(OpenFile(c.File), QStringLiteral("select count(*) from tbTddjZdxx")).toInt(), 1);

    // Cancel deletes nothing.
    prompter.Answer(TMsgResult::Cancel);
    c.Window->ActivateNode(group);
    c.Window->DeleteRecord();
    QCOMPARE(Scalar(OpenFile(c.File), QStringLiteral("select count(*) from toBiz2GroupInfo")).toInt(), 1);
    // No answer is left over, which proves that the question was asked. Without this the count
    // above would also hold if the command had done nothing.
    QCOMPARE(prompter.Unanswered(), 0);
}

void TestCaseWindow::recordNameAndDisplayFieldInfo() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    QTreeWidgetItem* group = FindNode(c.Tree(), QStringLiteral("宗地"), 15);
    c.Window->ActivateNode(group);
    QString shownText;
    // The second argument is the text the input starts with, here the group's name, since the
    // record has none of its own yet.
    c.Window->AskRecordName = [&shownText](const QString&, const QString& text) {
        shownText = text;
        return QStringLiteral("东城宗地");
    };
    c.Window->ModifyRecordName();
    QCOMPARE(shownText, QStringLiteral("宗地"));
    QCOMPARE(Scalar(OpenFile(c.File), QStringLiteral("select ZDMC from tbTddjZdxx where DetailNum1 = 1"))
                 .toString(),
             QStringLiteral("东城宗地"));
    // The caption now comes from the stored field and no longer from the group's name.
    QCOMPARE(c.Ctrl()->RecordCaption(c.Ctrl()->GroupByID(21), 1), QStringLiteral("东城宗地"));

    prompter.Answer(TMsgResult::Ok);
    c.Window->DisplayFieldInfo();
    // The field that supplies the caption is given as sheet and field in square brackets.
    QCOMPARE(prompter.Calls().last().Text, QStringLiteral("[宗地基本信息].[宗地名称]"));
    QCOMPARE(prompter.Calls().last().Caption, QStringLiteral("显示字段信息"));
}

void TestCaseWindow::versionsOfAVersionedSheet() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    QTreeWidgetItem* node = FindNode(c.Tree(), QStringLiteral("审核意见"));
    c.Window->ActivateNode(node);
    // A new version is written empty, without the check of its required fields.
    c.Window->AddMultiSheet();
    QCOMPARE(prompter.Calls().size(), 0);
    // Adding a version changes the tree, so the node is fetched anew before its children are read.
    node = FindNode(c.Tree(), QStringLiteral("审核意见"));
    QCOMPARE(node->childCount(), 1);
    QCOMPARE(node->child(0)->text(0), QStringLiteral("记录1"));
    QCOMPARE(TInSheetEditForm::NodeKind(node->child(0)), TInSheetEditForm::kNodeVersion);
    // The sheet node had kind 1 while it had no versions; with a version below it the kind is 3.
    QCOMPARE(TInSheetEditForm::NodeKind(node), 3);

    // The text is put into the version just added and is not posted here; the later queries show
    // that adding the next version brings it to the file.
    TDataSet* rows = c.Ctrl()->SheetDataByName(QStringLiteral("tbTddjShyj"))->DataSet();
    Put(rows, QStringLiteral("SHYJ"), QStringLiteral("同意"));
    // Back to the sheet node first, so that the command adds a version below the sheet.
    c.Window->ActivateNode(node);
    c.Window->AddMultiSheet();
    node = FindNode(c.Tree(), QStringLiteral("审核意见"));
    QCOMPARE(node->childCount(), 2);
    // The new version becomes the current node, ready to be filled in.
    QCOMPARE(c.Tree()->currentItem(), node->child(1));
    // Only the newest version of a versioned sheet can be changed.
    TCustomSheet* sheet = c.Ctrl()->CurrentSheet();
    QVERIFY(sheet->IsEditable());
    c.Window->ActivateNode(node->child(0));
    QVERIFY(!sheet->IsEditable());
    // Choosing a version also moves the data set, so the field now reads the text of version 1.
    QCOMPARE(rows->FieldByName(QStringLiteral("SHYJ")).AsString(), QStringLiteral("同意"));
    // Versions of a versioned sheet are not deleted one by one.
    QVERIFY(!c.Window->BarItem(QStringLiteral("DelMultiSheetBtn"))->isVisible());
    QCOMPARE(Scalar(OpenFile(c.File), QStringLiteral("select count(*) from tbTddjShyj")).toInt(), 2);
    QCOMPARE(Scalar(OpenFile(c.File), QStringLiteral("select SHYJ from tbTddjShyj where DetailNum1 = 1"))
                 .toString(),
             QStringLiteral("同意"));

    // The records of a multi-record sheet are.
    node = FindNode(c.Tree(), QStringLiteral("权利人"));
    c.Window->ActivateNode(node);
    c.Window->AddMultiSheet();
    // The command left the new record chosen, so the sheet node is chosen again before a second
    // one is added.
    c.Window->ActivateNode(FindNode(c.Tree(), QStringLiteral("权利人")));
    c.Window->AddMultiSheet();
    node = FindNode(c.Tree(), QStringLiteral("权利人"));
    QCOMPARE(node->childCount(), 2);
    c.Window->ActivateNode(node->child(0));
    // Records of this sheet can be removed singly, so the item shows here although it stayed
    // hidden for the review versions.
    QVERIFY(c.Window->BarItem(QStringLiteral("DelMultiSheetBtn"))->isVisible());
    prompter.Answer(TMsgResult::Yes);
    c.Window->DeleteMultiSheet();
    QCOMPARE(prompter.Texts().last(), QStringLiteral("是否确定删除\"记录1\"节点？"));
    QCOMPARE(prompter.Calls().last().Buttons, TMsgButtons::YesCancel);
    node = FindNode(c.Tree(), QStringLiteral("权利人"));
    QCOMPARE(node->childCount(), 1);
    // Numbers are not closed up after a deletion: of records 1 and 2, the remaining one keeps the
    // name "记录2" and the value 2 in its row.
    QCOMPARE(node->child(0)->text(0), QStringLiteral("记录2"));
    // group_concat joins all remaining numbers, so the result "2" checks both how many rows are
    // left and which one.
    QCOMPARE(
        Scalar(OpenFile(c.File), QStringLiteral("select group_concat(DetailNum1) from tbTddjQlr")).toString(),
        QStringLiteral("2"));
}

void TestCaseWindow::tabsOfAGroup() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    // The tab group is a single tree node; its two sheets appear as tabs and not as child nodes
    // that could be chosen here.
    c.Window->ActivateNode(FindNode(c.Tree(), QStringLiteral("权属调查"), TInSheetEditForm::kNodeTabGroup));
    QTabBar* tabs = c.Window->TabBar();
    QVERIFY(tabs->isVisibleTo(c.Window));
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("权属调查记事"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("界址调查"));
    QCOMPARE(c.Ctrl()->CurrentSheet()->SheetName(), QStringLiteral("权属调查记事"));
    // The page items follow the position: at the first of two tabs only forward is possible, at
    // the last only back.
    QVERIFY(!c.Window->BarItem(QStringLiteral("PrePageBtn"))->isEnabled());
    QVERIFY(c.Window->BarItem(QStringLiteral("NextPageBtn"))->isEnabled());
    SaveShot(c.Main.get(), QStringLiteral("case_window_tabs"));
    c.Window->NextPage();
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(c.Ctrl()->CurrentSheet()->SheetName(), QStringLiteral("界址调查"));
    QVERIFY(c.Window->BarItem(QStringLiteral("PrePageBtn"))->isEnabled());
    QVERIFY(!c.Window->BarItem(QStringLiteral("NextPageBtn"))->isEnabled());
    // The tab sheet shows the row of the parcel the tab group hangs under.
    TDataSet* rows = c.Ctrl()->SheetDataByName(QStringLiteral("tbTddjJzdc"))->DataSet();
    // One row although the test wrote none: the tab sheet is already tied to parcel 1 by its
    // number.
    QCOMPARE(rows->RecordCount(), 1);
    QCOMPARE(rows->FieldByName(QStringLiteral("DetailNum1")).AsInteger(), 1);
    // A sheet node hides the strip again.
    c.Window->ActivateNode(FindNode(c.Tree(), QStringLiteral("土地登记申请书")));
    // Asked relative to the window, so the result tells whether the strip itself is hidden and
    // does not depend on what surrounds the window.
    QVERIFY(!tabs->isVisibleTo(c.Window));
}

void TestCaseWindow::oneCaseHidesCaseSwitching() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    // Switching needs at least two records in the window's record set; the test below gives it
    // two.
    QVERIFY(!c.Window->BarItem(QStringLiteral("ChangeRecBtn"))->isVisible());
}

void TestCaseWindow::switchingBetweenCases() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    // A second case in the same file, opened together with the first.
    {
        // The connection stays registered by name after this temporary handle is gone, so the
        // query can go on using it. The block ends the query before the second window opens.
        QSqlQuery q(OpenFile(c.File));
        QVERIFY(q.exec(
            QStringLiteral("insert into toRec (RecID, BizID, RecYear, RecYearNum) values (2, 2, 2003, 2)")));
        QVERIFY(q.exec(QStringLiteral("insert into tbTddjSqs (RecID, SQR) values (2, '李四')")));
    }
    TRecData records;
    records.CreateItemType(201);
    for (int id : {1, 2}) {
        TRecItem& item = records.Add(id);
        // All three business ids are set to 2, matching the BizID of the row inserted above; the
        // demo case was also started for business 2.
        item.BizID = item.DocBizID = item.PrnBizID = 2;
        item.DispName = QStringLiteral("案卷%1").arg(id);
        item.Rights = TRecItem::kAllRights;
    }
    // This window stands outside the main window. The order is fixed: the record set first, then
    // OpenForm, which returns 0 on success, then the tree.
    TInSheetEditForm window;
    window.SetRecData(records);
    QCOMPARE(window.OpenForm(), 0);
    window.BuildTree();
    QVERIFY(window.BarItem(QStringLiteral("ChangeRecBtn"))->isVisible());
    // The window starts at the first of two records, so there is a next one but no earlier one.
    QVERIFY(window.BarItem(QStringLiteral("NextRecBtn"))->isEnabled());
    QVERIFY(!window.BarItem(QStringLiteral("PriorRecBtn"))->isEnabled());
    window.ActivateNode(FindNode(window.Tree(), QStringLiteral("土地登记申请书")));
    window.NextRecord();
    // The index counts from 0 while RecID comes from the table: index 1 is the case with RecID 2.
    QCOMPARE(window.CurrentRecordIndex(), 1);
    QCOMPARE(window.Controller()->RecItem.RecID, 2);
    // The title takes the display name from the record set, not the name of the file, which both
    // cases share.
    QCOMPARE(window.windowTitle(), QStringLiteral("填表-当前案卷:案卷2"));
    QVERIFY(!window.BarItem(QStringLiteral("NextRecBtn"))->isEnabled());
    QVERIFY(window.BarItem(QStringLiteral("PriorRecBtn"))->isEnabled());
    // The data set is fetched after the switch and must show the row of the second case, which is
    // where "李四" was inserted.
    TDataSet* rows = window.Controller()->SheetDataByName(QStringLiteral("tbTddjSqs"))->DataSet();
    QCOMPARE(rows->FieldByName(QStringLiteral("SQR")).AsString(), QStringLiteral("李四"));
    window.PriorRecord();
    QCOMPARE(window.Controller()->RecItem.RecID, 1);
}

void TestCaseWindow::cancelOnTheCloseQuestionChangesNothing() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    c.Window->ActivateNode(FindNode(c.Tree(), QStringLiteral("土地登记申请书")));
    TDataSet* rows = c.Ctrl()->SheetDataByName(QStringLiteral("tbTddjSqs"))->DataSet();
    Put(rows, QStringLiteral("SQR"), QStringLiteral("王五"));
    // One unsaved sheet is enough for the close question to appear.
    QCOMPARE(c.Ctrl()->ModifiedCount(), 1);
    prompter.Answer(TMsgResult::Cancel);
    // Cancel makes the main window report that closing failed, which a caller must respect before
    // it goes on, for instance to open another file.
    QVERIFY(!c.Main->CloseCaseWindows());
    QCOMPARE(prompter.Texts().last(), QStringLiteral("是否保存当前案卷数据？"));
    QCOMPARE(prompter.Calls().last().Kind, TMsgKind::Warning);
    QCOMPARE(CaseWindows(*c.Main).size(), 1);
    QCOMPARE(c.Ctrl()->ModifiedCount(), 1);
    // The pointer taken before the question still serves: the data set was neither closed nor
    // replaced, and it holds the unsaved text.
    QCOMPARE(rows->FieldByName(QStringLiteral("SQR")).AsString(), QStringLiteral("王五"));
    // Scalar gives null both for a missing row and for an empty column, so this holds whether or
    // not the sheet's row is already in the file.
    QVERIFY(Scalar(OpenFile(c.File), QStringLiteral("select SQR from tbTddjSqs")).isNull());
    QVERIFY(QFile::exists(c.File));
    // The file still counts as new, so a later save will ask for its name.
    QVERIFY(c.Window->NewFile());
}

// A window opened on records of a case (record mode) speaks of the record.
void TestCaseWindow::closeQuestionOfARecordLevelCase() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    TRecData records;
    records.CreateItemType(201);
    // The mode is set before the record set is handed to the window, which chooses the wording of
    // its question by it.
    records.RecordMode = true;
    TRecItem& item = records.Add(1);
    item.BizID = item.DocBizID = item.PrnBizID = 2;
    item.DispName = QStringLiteral("记录1");
    item.Rights = TRecItem::kAllRights;
    TInSheetEditForm window;
    window.SetRecData(records);
    QCOMPARE(window.OpenForm(), 0);
    window.BuildTree();
    window.ActivateNode(FindNode(window.Tree(), QStringLiteral("土地登记申请书")));
    Put(window.Controller()->SheetDataByName(QStringLiteral("tbTddjSqs"))->DataSet(), QStringLiteral("SQR"),
        QStringLiteral("王五"));
    prompter.Answer(TMsgResult::Cancel);
    // CloseQuery is called directly because this window is not inside the main window; false means
    // that it must stay open.
    QVERIFY(!window.CloseQuery());
    QCOMPARE(prompter.Texts().last(), QStringLiteral("是否保存当前记录数据？"));
    // Three buttons, since leaving without saving is a choice of its own beside saving and
    // staying.
    QCOMPARE(prompter.Calls().last().Buttons, TMsgButtons::YesNoCancel);
    // The mode travels with every copy of the record set.
    TRecData copy(records);
    QVERIFY(copy.RecordMode);
}

void TestCaseWindow::caseMessagesActOnlyForTheirCase() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    // The address of the first node serves as a mark: the same pointer means the tree was left
    // alone, a different one that it was built again.
    QTreeWidgetItem* before = c.Tree()->topLevelItem(0);
    // Case 99 is not open in this window, so the message is refused with false and nothing
    // changes.
    QVERIFY(!c.Window->CaseMessage(TInSheetEditForm::kMsgRebuildTree, 99));
    QCOMPARE(c.Tree()->topLevelItem(0), before);
    const QList<int> path{0, 0};
    // A child node is chosen before the rebuild so that the return to the same place can be
    // checked on more than the top level.
    c.Window->ActivateNode(before->child(0));
    QVERIFY(c.Window->CaseMessage(TInSheetEditForm::kMsgRebuildTree, 1));
    QVERIFY(c.Tree()->topLevelItem(0) != before);
    // The node at the same place is chosen again.
    QCOMPARE(c.Tree()->currentItem(), c.Tree()->topLevelItem(0)->child(0));

    // Messages posted to every window reach only the case's own.
    c.Window->ActivateNode(FindNode(c.Tree(), QStringLiteral("土地登记申请书")));
    TDataSet* rows = c.Ctrl()->SheetDataByName(QStringLiteral("tbTddjSqs"))->DataSet();
    Put(rows, QStringLiteral("SQR"), QStringLiteral("赵六"));
    // Posting only queues the message, so events must be processed before the result is checked.
    // Had the window acted on it, reopening would have replaced the unsaved text.
    TInSheetEditForm::PostCaseMessage(TInSheetEditForm::kMsgReopenAll, 99);
    QCoreApplication::processEvents();
    QCOMPARE(rows->FieldByName(QStringLiteral("SQR")).AsString(), QStringLiteral("赵六"));
    // Saving all without validation names the new file first.
    const QString path2 = c.Dir.File(QStringLiteral("消息.mdb"));
    // The case is still a new file, so saving asks for a name; the queued path answers that.
    prompter.AnswerText(path2);
    TInSheetEditForm::PostCaseMessage(TInSheetEditForm::kMsgSaveAll, 1);
    QCoreApplication::processEvents();
    // The text is looked for under the new path, which shows that naming and saving both took
    // place.
    QCOMPARE(Scalar(OpenFile(path2), QStringLiteral("select SQR from tbTddjSqs")).toString(),
             QStringLiteral("赵六"));
    QCOMPARE(c.Ctrl()->ModifiedCount(), 0);

    // The documents window reaches the case windows through the notifier the program
    // installs.
    IImpDocCaseNotifier* notifier = TService<IImpDocCaseNotifier>::Get();
    // The test installs no notifier itself, so a missing one here means that the main window's
    // start did not provide it.
    QVERIFY(notifier);
    before = c.Tree()->topLevelItem(0);
    notifier->Notify(TInSheetEditForm::kMsgRebuildTree, 1);
    // The notice is also delivered through the event queue, so the tree changes only once events
    // have been processed.
    QCoreApplication::processEvents();
    QVERIFY(c.Tree()->topLevelItem(0) != before);
}

void TestCaseWindow::documentsPanelOfTheCase() {
    TScriptedPrompter prompter;
    TCase c;
    // Business 1 is used here because its case window shows a documents panel.
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    auto* documents = c.Window->findChild<QTreeWidget*>(QStringLiteral("ImpDocTree"));
    QVERIFY(documents);
    QVERIFY(documents->isVisibleTo(c.Window));
    QCOMPARE(documents->topLevelItemCount(), 0);
    // The documents window saved a document: the case window lists it.
    {
        // Written over a second connection, as another window would do it, so the case window
        // cannot know of the row until it is told.
        QSqlQuery q(OpenFile(c.File));
        QVERIFY(q.exec(QStringLiteral("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName) "
                                      "values (1, 1, 1001, '建设用地申请表')")));
    }
    // This message makes the window read its document tables again, after which the inserted row
    // appears as a node.
    QVERIFY(c.Window->CaseMessage(TInSheetEditForm::kMsgReopenDocumentTables, 1));
    QCOMPARE(documents->topLevelItemCount(), 1);
    QCOMPARE(documents->topLevelItem(0)->text(0), QStringLiteral("建设用地申请表"));
    SaveShot(c.Main.get(), QStringLiteral("case_window_documents"));
    QCOMPARE(prompter.Calls().size(), 0);
}

void TestCaseWindow::fillSaveCloseAndReopen() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    TInSheetCtrl* ctrl = c.Ctrl();

    // The application: typed into its edits.
    c.Window->ActivateNode(FindNode(c.Tree(), QStringLiteral("土地登记申请书")));
    // The edits are searched within the host of the shown sheet, so an edit of the same name on
    // another sheet cannot be picked by mistake.
    QWidget* host = c.Window->SheetHost(c.Window->ShownSheet());
    QVERIFY(host);
    for (const auto& [name, text] : {std::pair{"edSQR", QStringLiteral("张三")},
                                     std::pair{"edZJHM", QStringLiteral("330106198001010011")},
                                     std::pair{"edSQRQ", QStringLiteral("20090315")}}) {
        auto* edit = host->findChild<QLineEdit*>(QLatin1String(name));
        QVERIFY2(edit, name);
        // A line edit selects its text when focus comes by the Tab key but not by the mouse, so
        // the cursor is then moved to the start with Home before typing.
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit, Qt::Key_Home);
        TypeText(edit, text);
        // Return finishes the entry; the data set is read after the loop and must hold the typed
        // values.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    TDataSet* application = ctrl->SheetDataByName(QStringLiteral("tbTddjSqs"))->DataSet();
    QCOMPARE(application->FieldByName(QStringLiteral("SQR")).AsString(), QStringLiteral("张三"));
    // Eight digits were typed and the edit shows them with dashes: 20090315 becomes 2009-03-15,
    // and the field holds the same day as a date.
    QCOMPARE(host->findChild<QLineEdit*>(QStringLiteral("edSQRQ"))->text(), QStringLiteral("2009-03-15"));
    QCOMPARE(application->FieldByName(QStringLiteral("SQRQ")).AsDateTime().date(), QDate(2009, 3, 15));
    SaveShot(c.Main.get(), QStringLiteral("case_window_application"));

    // Two right holders (a multi-record sheet).
    c.Window->ActivateNode(FindNode(c.Tree(), QStringLiteral("权利人")));
    TDataSet* holders = ctrl->SheetDataByName(QStringLiteral("tbTddjQlr"))->DataSet();
    for (const QString& name : {QStringLiteral("张三"), QStringLiteral("李四")}) {
        // Each pass appends a row, fills it and posts it, so the next append starts from a
        // finished row. Two passes give the two rows counted after reopening.
        c.Ctrl()->CurrentSheet()->AppendGroupRecord(-1);
        Put(holders, QStringLiteral("QLRMC"), name);
        Put(holders, QStringLiteral("FE"), 50);
        holders->Post();
    }

    // A review opinion as the first version.
    c.Window->ActivateNode(FindNode(c.Tree(), QStringLiteral("审核意见")));
    c.Window->AddMultiSheet();
    TDataSet* opinions = ctrl->SheetDataByName(QStringLiteral("tbTddjShyj"))->DataSet();
    // No Post here: the text is still expected in the file at the end, so saving has to include
    // edits that the user left open.
    Put(opinions, QStringLiteral("SHYJ"), QStringLiteral("材料齐全，同意登记。"));

    // The parcel record and a building of it with a calculated area.
    c.Window->AskRecordName = [](const QString&, const QString&) {
        return QStringLiteral("办公楼");
    };
    QTreeWidgetItem* buildings = FindNode(c.Tree(), QStringLiteral("建筑物"), TInSheetEditForm::kNodeGroup);
    c.Window->ActivateNode(buildings);
    c.Window->AddRecord();
    // Its only record: the group node stands for it.
    QTreeWidgetItem* building = FindNode(c.Tree(), QStringLiteral("建筑物"), TInSheetEditForm::kNodeGroup);
    // The building group has one record, so its own node carries number 1 and its sheet is the
    // first child.
    QCOMPARE(TInSheetEditForm::NodeValue(building, QStringLiteral("DetailNum1")), QStringLiteral("1"));
    QTreeWidgetItem* buildingSheet = building->child(0);
    QVERIFY(buildingSheet);
    c.Window->ActivateNode(buildingSheet);
    TDataSet* buildingRows = ctrl->SheetDataByName(QStringLiteral("tbTddjJzw"))->DataSet();
    // The name from the hook has already been written to the record's row before the sheet was
    // touched.
    QCOMPARE(buildingRows->FieldByName(QStringLiteral("JZWMC")).AsString(), QStringLiteral("办公楼"));
    Put(buildingRows, QStringLiteral("JZMJ"), 120.5);
    Put(buildingRows, QStringLiteral("CS"), 4);
    buildingRows->Post();
    // The total is calculated from the two values just entered: 120.5 times 4 gives 482.
    QCOMPARE(buildingRows->FieldByName(QStringLiteral("ZJZMJ")).AsFloat(), 482.0);
    SaveShot(c.Main.get(), QStringLiteral("case_window_building"));

    // The tab sheet of the parcel.
    c.Window->ActivateNode(FindNode(c.Tree(), QStringLiteral("权属调查"), TInSheetEditForm::kNodeTabGroup));
    TDataSet* survey = ctrl->SheetDataByName(QStringLiteral("tbTddjQsdc"))->DataSet();
    Put(survey, QStringLiteral("DCY"), QStringLiteral("陈调查"));

    // "全部存盘" names the new file first; then the case is closed and opened again.
    const QString path = c.Dir.File(QStringLiteral("二〇〇九-登记.mdb"));
    // One path is queued for the single question of the save; the check for unanswered entries
    // confirms that it was used.
    prompter.AnswerText(path);
    c.Window->BarItem(QStringLiteral("SaveAllBtn"))->trigger();
    QVERIFY(!c.Window->NewFile());
    // The first file is gone: the case has moved to the chosen name instead of being left in two
    // places.
    QVERIFY(!QFile::exists(c.File));
    QCOMPARE(prompter.Unanswered(), 0);
    QCOMPARE(ctrl->ModifiedCount(), 0);
    // Nothing is modified any more, so the window closes without a question. From here on the
    // controller, data sets and tree nodes fetched above must not be used.
    QVERIFY(c.Main->CloseCaseWindows());
    QVERIFY(CaseWindows(*c.Main).isEmpty());
    QVERIFY(QFile::exists(path));

    QVERIFY(OpenRecFile(path));
    const QList<TInSheetEditForm*> windows = CaseWindows(*c.Main);
    QCOMPARE(windows.size(), 1);
    TInSheetEditForm* again = windows.first();
    // Opened under its saved name, the case is no longer new, and the title shows that name.
    QVERIFY(!again->NewFile());
    QCOMPARE(again->windowTitle(), QStringLiteral("填表-当前案卷:二〇〇九-登记.mdb"));
    // The reopened window has its own controller, from which all data sets are fetched again.
    TInSheetCtrl* ctrl2 = again->Controller();
    again->ActivateNode(FindNode(again->Tree(), QStringLiteral("土地登记申请书")));
    TDataSet* application2 = ctrl2->SheetDataByName(QStringLiteral("tbTddjSqs"))->DataSet();
    QCOMPARE(application2->FieldByName(QStringLiteral("SQR")).AsString(), QStringLiteral("张三"));
    QCOMPARE(application2->FieldByName(QStringLiteral("ZJHM")).AsString(),
             QStringLiteral("330106198001010011"));
    QCOMPARE(ctrl2->SheetDataByName(QStringLiteral("tbTddjQlr"))->DataSet()->RecordCount(), 2);
    // The one version saved before is a child of the sheet node again, and choosing it loads its
    // text.
    QTreeWidgetItem* opinionNode = FindNode(again->Tree(), QStringLiteral("审核意见"));
    QCOMPARE(opinionNode->childCount(), 1);
    again->ActivateNode(opinionNode->child(0));
    QCOMPARE(ctrl2->SheetDataByName(QStringLiteral("tbTddjShyj"))
                 ->DataSet()
                 ->FieldByName(QStringLiteral("SHYJ"))
                 .AsString(),
             QStringLiteral("材料齐全，同意登记。"));
    // The variable is assigned anew, because its old node went away with the first window.
    building = FindNode(again->Tree(), QStringLiteral("建筑物"), TInSheetEditForm::kNodeGroup);
    QCOMPARE(TInSheetEditForm::NodeValue(building, QStringLiteral("DetailNum1")), QStringLiteral("1"));
    // The calculated area is read straight from the table, so it was stored with the row and not
    // merely worked out for display.
    QCOMPARE(Scalar(OpenFile(path), QStringLiteral("select ZJZMJ from tbTddjJzw")).toDouble(), 482.0);
    QCOMPARE(
        Scalar(OpenFile(path), QStringLiteral("select DCY from tbTddjQsdc where DetailNum1 = 1")).toString(),
        QStringLiteral("陈调查"));
    SaveShot(c.Main.get(), QStringLiteral("case_window_reopened"));
    // Looking through the reopened case has modified nothing, so it closes without needing another
    // answer.
    QVERIFY(c.Main->CloseCaseWindows());
}

QTEST_MAIN(TestCaseWindow)
#include "tst_case_window.moc"
