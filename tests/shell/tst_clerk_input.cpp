// A clerk filling demo cases through the real controls: what is typed is what is
// stored, or the clerk is told why not; the sheet shown is the one chosen; saving and
// viewing follow the data.

#include "data/utDataSet.h"
#include "platform/qxPrompter.h"
#include "qxShellTestSupport.h"
#include "sheets/utInSheet.h"
#include "sheets/utInSheetCtrl.h"
#include "sheets/utSheetData.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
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

void ShowNode(TCase& c, const QString& text, int kind = -1) {
    QTreeWidgetItem* node = FindNode(c.Tree(), text, kind);
    QVERIFY2(node, qPrintable(text));
    c.Window->ActivateNode(node);
}

// Clicks into a control and types, as a clerk does.
void TypeInto(QWidget* w, const QString& text) {
    w->setFocus(Qt::MouseFocusReason);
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
