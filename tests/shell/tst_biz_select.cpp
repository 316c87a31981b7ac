/*
 * Checks the dialog for choosing a business, both as a flat list and as a tree of groups, without
 * running it modally. Setup decides the form: with no groups, members or external programs it
 * stays a list, otherwise it becomes a tree. In both forms checking one entry clears the one
 * checked before, and the OK handler reads that single choice. In the tree the choice also drives
 * the document list, which gets its lines from the DocTypeLoader callback.
 */
#include "platform/qxPrompter.h"
#include "shell/fmRecBizSel.h"
#include "shell/fmReportDataMain.h"
#include "shell/utExternalPrograms.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

namespace {
// The ids 1 to 3 are what SelectedID returns and what the member rows refer to; the position in
// the list is a separate number, starting at 0.
QList<TBizEntry> Businesses() {
    return {{QStringLiteral("建设用地审批"), 1},
            {QStringLiteral("土地登记"), 2},
            {QStringLiteral("采矿权新立登记"), 3}};
}

// Texts of the tree, one line per node, indented by depth.
QStringList Dump(QTreeWidget* tree) {
    QStringList lines;
    // A std::function is used because the lambda calls itself by name, which a plain auto lambda
    // cannot do.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        // Two spaces per level, so a node at depth 2 starts with four; the expected texts below
        // rely on this.
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

// Searches all levels and returns the first match, or null. A text that occurs under several
// groups therefore gives just one of its nodes.
QTreeWidgetItem* Find(QTreeWidget* tree, const QString& text) {
    const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}
} // namespace

class TestBizSelect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listModeKeepsOneChoice();
    void okWithoutChoiceKeepsTheDialogOpen();
    void treeFollowsLevelsAndDropsEmptyGroups();
    void treeChecksOneNodeAndListsDocuments();
    void emptyListShowsNothingToChoose();
};

void TestBizSelect::listModeKeepsOneChoice() {
    TRecBizSelForm form;
    form.Setup(Businesses(), QStringLiteral("电子报件数据类型"), {}, {}, nullptr);
    QVERIFY(!form.TreeMode());
    QCOMPARE(form.windowTitle(), QStringLiteral("电子报件数据类型"));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("TitleLabel"))->text(),
             QStringLiteral("请选择电子报件数据类型"));
    QCOMPARE(form.geometry().topLeft(), QPoint(200, 250));
    QCOMPARE(form.OKBtn()->x(), 97);
    QListWidget* list = form.BizList();
    QCOMPARE(list->count(), 3);
    // Checking item 2 after item 0 must clear item 0, which leaves id 3 as the single choice.
    list->item(0)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked);
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(form.SelectedID(), 3);
    QCOMPARE(form.SelectedName(), QStringLiteral("采矿权新立登记"));
    // The choice can also be taken back, so a count of 0 is a normal state that the OK handler has
    // to deal with.
    list->item(2)->setCheckState(Qt::Unchecked);
    QCOMPARE(form.SelectionCount(), 0);
}

void TestBizSelect::okWithoutChoiceKeepsTheDialogOpen() {
    TScriptedPrompter prompter;
    TRecBizSelForm form;
    form.Setup(Businesses(), QStringLiteral("电子报件数据类型"), {}, {}, nullptr);
    // The form must be shown, or the later visibility check could not tell an open dialog from a
    // closed one.
    form.show();
    form.OKBtnClick();
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("未选择电子报件数据类型！")});
    QVERIFY(form.isVisible());
    // Rejected is also the value a dialog starts with, so this shows that OK has not accepted it,
    // while the visibility check shows that it is still open.
    QCOMPARE(form.result(), int(QDialog::Rejected));
    form.BizList()->item(1)->setCheckState(Qt::Checked);
    form.OKBtnClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.SelectedID(), 2);
}

void TestBizSelect::treeFollowsLevelsAndDropsEmptyGroups() {
    // Levels 1,2,3 then back to 1; group 4 holds only a business that is not offered.
    const QList<TBizGroupRow> groups{{1, QStringLiteral("用地管理"), 1}, {2, QStringLiteral("农用地转用"), 2},
                                     {3, QStringLiteral("分批次"), 3},   {5, QStringLiteral("单独选址"), 2},
                                     {4, QStringLiteral("测绘管理"), 1}, {6, QStringLiteral("地籍管理"), 1}};
    // Each row starts with the group id and the business id. Group 6 lists business 3 before 2,
    // yet the tree shows 2 first, so row order is not display order. The group id -1 puts a
    // business at the top level, after the groups.
    const QList<TBizMemberRow> members{{3, 1, QStringLiteral("建设用地审批"), 1},
                                       {5, 1, QStringLiteral("建设用地审批"), 1},
                                       {6, 3, QStringLiteral("采矿权新立登记"), 3},
                                       {6, 2, QStringLiteral("土地登记"), 2},
                                       {-1, 2, QStringLiteral("土地登记"), 2}};
    TExternalPrograms programs;
    // Names, Ids and Paths are parallel lists: entry 0 of each describes the same program.
    programs.Names = {QStringLiteral("报盘系统A")};
    programs.Ids = {100000002};
    programs.Paths = {QStringLiteral("/opt/a")};
    TRecBizSelForm form;
    form.Setup(Businesses(), QStringLiteral("电子报件数据类型"), groups, members, &programs);
    QVERIFY(form.TreeMode());
    // The tests ask isHidden and not isVisible because the form is not shown here, and children of
    // an unshown window all report that they are not visible.
    QVERIFY(form.BizList()->isHidden());
    QVERIFY(!form.GroupBizTree()->isHidden());
    QVERIFY(!form.ImpDocBtn()->isHidden());
    // The levels 1, 2, 3, 2 of the first four rows place "单独选址" beside "农用地转用". No member row
    // names group 4, so "测绘管理" is missing. External programs come last, under a node of their own.
    QCOMPARE(Dump(form.GroupBizTree()), (QStringList{
                                            QStringLiteral("用地管理"),
                                            QStringLiteral("  农用地转用"),
                                            QStringLiteral("    分批次"),
                                            QStringLiteral("      建设用地审批"),
                                            QStringLiteral("  单独选址"),
                                            QStringLiteral("    建设用地审批"),
                                            QStringLiteral("地籍管理"),
                                            QStringLiteral("  土地登记"),
                                            QStringLiteral("  采矿权新立登记"),
                                            QStringLiteral("土地登记"),
                                            QStringLiteral("部下发电子报盘系统"),
                                            QStringLiteral("  报盘系统A"),
                                        }));
}

void TestBizSelect::treeChecksOneNodeAndListsDocuments() {
    const QList<TBizGroupRow> groups{{1, QStringLiteral("用地管理"), 1}, {3, QStringLiteral("地籍管理"), 1}};
    const QList<TBizMemberRow> members{{1, 1, QStringLiteral("建设用地审批"), 1},
                                       {3, 2, QStringLiteral("土地登记"), 2}};
    TRecBizSelForm form;
    QStringList asked;
    // Returns the same two lines for each business and notes who was asked for, so the test can
    // see when the form loads and for which choice. The second line has no remark.
    form.DocTypeLoader = [&asked](int bizID, const QString& alias) {
        asked << QStringLiteral("%1:%2").arg(bizID).arg(alias);
        return QList<TDocTypeLine>{{QStringLiteral("建设用地申请表"), QStringLiteral("原件")},
                                   {QStringLiteral("勘测定界图"), QString()}};
    };
    form.Setup(Businesses(), QStringLiteral("电子报件数据类型"), groups, members, nullptr);
    QTreeWidget* tree = form.GroupBizTree();
    QTreeWidgetItem* a = Find(tree, QStringLiteral("建设用地审批"));
    QTreeWidgetItem* b = Find(tree, QStringLiteral("土地登记"));
    QVERIFY(a && b);
    // Groups carry no check box.
    QVERIFY(!(Find(tree, QStringLiteral("用地管理"))->flags() & Qt::ItemIsUserCheckable));

    a->setCheckState(0, Qt::Checked);
    QCOMPARE(form.SelectedID(), 1);
    QVERIFY(asked.isEmpty()); // the list is closed
    // Opening the list loads the documents of the node that is already checked, so the loader is
    // called now and not at the earlier click.
    form.ImpDocBtnClick();
    QVERIFY(form.DocListOpen());
    QCOMPARE(form.ImpDocBtn()->text(), QStringLiteral("要件列表   <<"));
    QCOMPARE(form.width(), 779);
    QCOMPARE(form.OKBtn()->x(), 377);
    QCOMPARE(asked, QStringList{QStringLiteral("1:建设用地审批")});
    // The remark follows the name in full-width brackets; the line with an empty remark gets no
    // brackets at all.
    QVERIFY(form.ImpDocList()->toPlainText().contains(QStringLiteral("建设用地申请表（原件）")));
    QVERIFY(form.ImpDocList()->toPlainText().contains(QStringLiteral("勘测定界图")));
    QVERIFY(!form.ImpDocList()->toPlainText().contains(QStringLiteral("勘测定界图（")));

    // With the list open, a new choice both clears the old node and loads its own documents at
    // once.
    b->setCheckState(0, Qt::Checked);
    QCOMPARE(a->checkState(0), Qt::Unchecked);
    QCOMPARE(form.SelectedID(), 2);
    QCOMPARE(form.SelectedName(), QStringLiteral("土地登记"));
    QCOMPARE(asked.last(), QStringLiteral("2:土地登记"));

    b->setCheckState(0, Qt::Unchecked);
    QCOMPARE(form.SelectionCount(), 0);
    QVERIFY(form.ImpDocList()->toPlainText().isEmpty());
    // The same button closes the list again, which brings back the narrow width and the other
    // arrow.
    form.ImpDocBtnClick();
    QCOMPARE(form.width(), 344);
    QCOMPARE(form.ImpDocBtn()->text(), QStringLiteral("要件列表   >>"));
}

void TestBizSelect::emptyListShowsNothingToChoose() {
    TScriptedPrompter prompter;
    int id = 0;
    QString name;
    // With nothing to offer, SelectBiz returns -1 after one message built from the given caption,
    // and no dialog is opened that would wait for input.
    QCOMPARE(SelectBiz({}, QStringLiteral("电子报件数据类型"), nullptr, id, name), -1);
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("没有电子报件数据类型")});
}

QTEST_MAIN(TestBizSelect)
#include "tst_biz_select.moc"
