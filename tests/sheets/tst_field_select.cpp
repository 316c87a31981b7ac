/*
 * Checks the choice of optional grid columns from an XML definition, from parsing to stored rows.
 * Parsing is tested first on byte arrays, then the dialog is loaded directly with a parsed
 * definition and a comma-separated list of ticked IDs. The sheet tests go the whole way: rows are
 * inserted, the sheet is opened, a button click runs the installed chooser, and the grid, the
 * sheet's modified state and the table are examined. A scripted prompter records the messages. The
 * XML has to be on disk before the click.
 */
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/utGbk.h"
#include "qxSheetCase.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/qxDBTextBtn.h"
#include "sheets/fields/utSheetHooks.h"
#include "sheets/windows/fmDetailSheetFieldSelect.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Serves both as the %1 of the insert statements and as the key for row counts and table lookups,
// so all of them address the same table.
const QString kPoints = QStringLiteral("TBTDDJJZDCD20803");

// The IDs run 20807, 20808, 20805 in document order, which is not numeric order, so a list built
// from the tree can be told from a sorted one. The nested group puts a column two levels down.
const QByteArray kDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<fields title="界址点显示字段">
  <group title="界标">
    <field title="界标类型" fieldID="20807"/>
    <sub title="更多">
      <field title="备注" fieldID="20808"/>
    </sub>
  </group>
  <field title="坐标" fieldID="20805"/>
</fields>
)";

// Node texts in tree order, "[x]" before a ticked column, "[ ]" before an unticked
// one, nothing before a grouping node.
QStringList Nodes(const QTreeWidget* tree) {
    QStringList nodes;
    // The iterator accepts only a non-const tree, hence the cast; the loop just reads.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        // An item that was never given a check state returns an invalid variant, which differs
        // from Unchecked. That difference is what tells grouping nodes from columns.
        const QVariant state = (*it)->data(0, Qt::CheckStateRole);
        QString prefix;
        if (state.isValid())
            prefix = state.toInt() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
        nodes << prefix + (*it)->text(0);
    }
    return nodes;
}

// Searches all levels and returns the first exact match, or null. Callers use the result
// unchecked, so the text they pass must exist in the loaded tree, and should be unique there.
QTreeWidgetItem* NodeOf(QTreeWidget* tree, const QString& text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The file is closed, and so flushed, when f goes out of scope; the content is complete by the
// time the caller goes on. The return type must stay void because QVERIFY expands to a plain
// return.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestFieldSelect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void definitions_data();
    void definitions();
    void malformedDefinitions_data();
    void malformedDefinitions();
    void treeTicksAndList();
    void noTitleLeavesTheCaptionEmpty();
    void fileProblemsLeaveTheGrid_data();
    void fileProblemsLeaveTheGrid();
    void chosenColumnsGoToEveryRow();
    void demoDefinitionNamesTheOptionalColumns();
};

void TestFieldSelect::definitions_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("nodes"); // title:fieldID, children in (), siblings by ","
    QTest::newRow("nested") << kDefinition << "界址点显示字段"
                            << "界标:(界标类型:20807,更多:(备注:20808)),坐标:20805";
    // Element names carry no meaning here: a and b work as well as fields and field. The blanks
    // around the ID are dropped, so ' 7 ' becomes 7.
    QTest::newRow("no title") << QByteArray("<a><b title='x' fieldID=' 7 '/></a>") << ""
                              << "x:7";
    QTest::newRow("empty") << QByteArray("<a title='空'/>") << "空"
                           << "";
    // The bytes are GBK and the declaration says GB2312, so the titles come out right only if the
    // declared encoding is honoured.
    QTest::newRow("GBK file") << Gbk::Encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>"
                                                            "<a title=\"地类选择\"><b title=\"耕地\" "
                                                            "fieldID=\"1\"/></a>"))
                              << "地类选择"
                              << "耕地:1";
    // A declared entity that would reach outside is never fetched.
    QTest::newRow("external entity") << QByteArray("<?xml version='1.0'?><!DOCTYPE a [<!ENTITY x SYSTEM "
                                                   "'file:///etc/passwd'>]><a title='t'><b title='甲' "
                                                   "fieldID='1'/></a>")
                                     << "t"
                                     << "甲:1";
}

void TestFieldSelect::definitions() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, title);
    QFETCH(QString, nodes);
    const TFieldSelectDef def = TFieldSelectDef::Parse(xml);
    QCOMPARE(def.Title, title);
    // Held in a std::function so that the lambda can call itself by reference. A node with
    // children prints them in brackets, a leaf prints its ID: the inner group of the first row
    // gives 更多:(备注:20808).
    std::function<QString(const QList<TFieldSelectNode>&)> describe =
        [&](const QList<TFieldSelectNode>& list) {
            QStringList parts;
            for (const TFieldSelectNode& n : list)
                parts << n.Title + u':' +
                             (n.Children.isEmpty() ? n.FieldID : u'(' + describe(n.Children) + u')');
            return parts.join(u',');
        };
    QCOMPARE(describe(def.Nodes), nodes);
}

void TestFieldSelect::malformedDefinitions_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("tags cross") << QByteArray("<a><b></a></b>");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("cut short") << QByteArray("<a title='x'><b title='y' fieldID='1'/>");
    // All hundred tags are properly closed, so nesting depth is the only ground for refusing this
    // one.
    QTest::newRow("nested too deep") << QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100);
    // Unlike the accepted row with the same declaration, this one refers to the entity in an
    // attribute, and that must fail.
    QTest::newRow("entity used") << QByteArray("<?xml version='1.0'?><!DOCTYPE a [<!ENTITY x SYSTEM "
                                               "'file:///etc/passwd'>]><a title='&x;'/>");
}

void TestFieldSelect::malformedDefinitions() {
    QFETCH(QByteArray, xml);
    // Only EQxError counts as a proper refusal. If Parse returns normally, QFAIL records the
    // failure and leaves the function.
    try {
        TFieldSelectDef::Parse(xml);
        QFAIL("a malformed definition was read");
    } catch (const EQxError& e) {
        // The parser's own words and the place.
        QVERIFY2(e.Message().contains(QStringLiteral("行")), qPrintable(e.Message()));
        // The mark for the line alone is one character; the length shows that there is an
        // explanation with it.
        QVERIFY(e.Message().size() > 8);
    }
}

void TestFieldSelect::treeTicksAndList() {
    TDetailSheetFieldSelectForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("地类选择"));
    // The list has a blank after the comma and an ID, 99, that the definition lacks. The blank
    // must not matter, and 99 must be absent from the list read back below.
    form.Load(TFieldSelectDef::Parse(kDefinition), QStringLiteral("20808, 99"));
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("界址点显示字段"));
    QTreeWidget* tree = form.FieldsTree();
    // Grouping nodes have no box; the listed column is ticked; everything is open.
    QCOMPARE(Nodes(tree),
             (QStringList{QStringLiteral("界标"), QStringLiteral("[ ]界标类型"), QStringLiteral("更多"),
                          QStringLiteral("[x]备注"), QStringLiteral("[ ]坐标")}));
    QVERIFY(tree->topLevelItem(0)->isExpanded() && tree->topLevelItem(0)->child(1)->isExpanded());
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QVERIFY(!(tree->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable));

    // The clerk ticks the coordinate with the mouse and the type with the space bar.
    QTreeWidgetItem* coordinate = NodeOf(tree, QStringLiteral("坐标"));
    QRect box = tree->visualItemRect(coordinate);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 8, box.center().y()));
    // Clicks at x = 2, 5, 8 and so on up to 38, stopping at the first that ticks the box, since a
    // further hit would untick it again.
    if (coordinate->checkState(0) != Qt::Checked) {
        // Styles differ in where the box is: find it by trying the first pixels.
        for (int x = 2; x < 40 && coordinate->checkState(0) != Qt::Checked; x += 3)
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(box.left() + x, box.center().y()));
    }
    QCOMPARE(coordinate->checkState(0), Qt::Checked);
    tree->setCurrentItem(NodeOf(tree, QStringLiteral("界标类型")));
    tree->setFocus();
    // The space bar acts on the current item, so the item is made current and the tree given focus
    // beforehand.
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(NodeOf(tree, QStringLiteral("界标类型"))->checkState(0), Qt::Checked);
    // A grouping node cannot be ticked and never enters the list.
    tree->setCurrentItem(NodeOf(tree, QStringLiteral("更多")));
    QTest::keyClick(tree, Qt::Key_Space);
    QVERIFY(!NodeOf(tree, QStringLiteral("更多"))->data(0, Qt::CheckStateRole).isValid());
    // Tree order, not the order of ticking: 20805 was ticked before 20807 yet comes last.
    QCOMPARE(form.CheckedList(), QStringLiteral("20807,20808,20805"));
    SaveShot(&form, QStringLiteral("field_select"));
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.Result(), QStringLiteral("20807,20808,20805"));

    // "全部清空" unticks everything.
    TDetailSheetFieldSelectForm again;
    again.Load(TFieldSelectDef::Parse(kDefinition), QStringLiteral("20807,20808,20805"));
    QTest::mouseClick(again.findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    QCOMPARE(again.CheckedList(), QString());
    QCOMPARE(Nodes(again.FieldsTree()).filter(QStringLiteral("[x]")), QStringList());
}

// Load replaces the caption even when the definition has no title; the default 地类选择 must not
// remain as if it belonged to this definition.
void TestFieldSelect::noTitleLeavesTheCaptionEmpty() {
    TDetailSheetFieldSelectForm form;
    form.Load(TFieldSelectDef::Parse("<fields><field title='备注' fieldID='20808'/></fields>"), QString());
    QCOMPARE(form.windowTitle(), QString());
}

void TestFieldSelect::fileProblemsLeaveTheGrid_data() {
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << "字段选择的xml定义文件不存在，请检查。";
    // The field element is not self-closed, so the closing fields tag does not match. The expected
    // message is just the fixed beginning.
    QTest::newRow("malformed") << QByteArray("<fields><field title='备注' fieldID='20808'></fields>")
                               << "字段选择的xml定义文件加载错误，请检查，错误为：";
}

void TestFieldSelect::fileProblemsLeaveTheGrid() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    // Null, not merely empty, means that no file is written; an empty file would be a different
    // case.
    if (!content.isNull())
        WriteFile(c.Dir.File(QStringLiteral("20803.xml")), content);
    // Both rows start with a column already chosen, so a chooser that cleared or replaced the
    // choice after an error would show up in the checks at the end.
    c.Rec(QStringLiteral("insert into %1 (RecID, DetailNum1, SeniorDetailNum, DisplayField, JZDH) values "
                         "(1, 1, 0, '20808', 'J1'), (1, 2, 0, '20808', 'J2')")
              .arg(kPoints));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(208);
    sheet->SetupGridColumns(c.Hosts[208].get());
    TDisplayFieldChooser chooser;
    {
        // The block ends the override right after the click, and the chooser, declared outside it,
        // outlives it.
        TServiceOverride<IDisplayFieldChooser> installed(&chooser);
        c.Control<TqxDBTextBtn>(208, QStringLiteral("btnJzdCols"))->click();
    }
    QCOMPARE(prompter.Calls().size(), 1);
    QVERIFY2(prompter.Texts().first().startsWith(message), qPrintable(prompter.Texts().first()));
    QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Error);
    if (!content.isNull()) // the parser's text follows
        QVERIFY(prompter.Texts().first().size() > message.size() + 5);
    // The old choice is checked in three places: the sheet's modified state, the stored rows and
    // the text held by the table object.
    QVERIFY(!sheet->Modified());
    QCOMPARE(c.RecCount(kPoints, QStringLiteral("DisplayField = '20808'")), 2);
    QCOMPARE(c.Table(kPoints)->DisplayFieldText, QStringLiteral("20808"));
}

// Accepts one dialog and cancels a second, then looks at the combined outcome. The rows start
// without a DisplayField, so the value counted at the end can come only from the dialog.
void TestFieldSelect::chosenColumnsGoToEveryRow() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    WriteFile(c.Dir.File(QStringLiteral("20803.xml")), kDefinition);
    c.Rec(QStringLiteral("insert into %1 (RecID, DetailNum1, SeniorDetailNum, JZDH) values "
                         "(1, 1, 0, 'J1'), (1, 2, 0, 'J2'), (1, 3, 0, 'J3')")
              .arg(kPoints));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(208);
    auto* grid = c.Control<Layout::TDBGrid>(208, QStringLiteral("grdJZD"));
    sheet->SetupGridColumns(c.Hosts[208].get());
    auto visible = [grid](const QString& column) {
        return TSheetCase::ColumnVisible(grid, column);
    };
    QVERIFY(!visible(QStringLiteral("JBLX")) && !visible(QStringLiteral("BZ")));
    TDisplayFieldChooser chooser;
    // Held by pointer so that the override can be ended before the final checks, while the chooser
    // itself lives on.
    auto installed = std::make_unique<TServiceOverride<IDisplayFieldChooser>>(&chooser);
    // Registered before the click, because a modal dialog keeps click() from returning until
    // something closes it; this callback does so through Button1.
    WhenModalShows<TDetailSheetFieldSelectForm>([](TDetailSheetFieldSelectForm& form) {
        NodeOf(form.FieldsTree(), QStringLiteral("界标类型"))->setCheckState(0, Qt::Checked);
        form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    c.Control<TqxDBTextBtn>(208, QStringLiteral("btnJzdCols"))->click();
    // Cancel changes nothing.
    WhenModalShows<TDetailSheetFieldSelectForm>([](TDetailSheetFieldSelectForm& form) {
        // The second dialog opens with the first choice ticked, which shows that the accepted list
        // was carried over.
        QVERIFY(NodeOf(form.FieldsTree(), QStringLiteral("界标类型"))->checkState(0) == Qt::Checked);
        // Ticked and then cancelled: had it been taken over, BZ would be visible and the stored
        // value would not be 20807 alone.
        NodeOf(form.FieldsTree(), QStringLiteral("备注"))->setCheckState(0, Qt::Checked);
        form.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    });
    c.Control<TqxDBTextBtn>(208, QStringLiteral("btnJzdCols"))->click();
    installed.reset();
    QVERIFY(visible(QStringLiteral("JBLX")) && !visible(QStringLiteral("BZ")));
    QVERIFY(sheet->Modified());
    QVERIFY(sheet->CanLeave());
    // Three is the number of inserted rows, so the single choice reached them all. The comparison
    // is with the exact value, which leaves no room for a second ID.
    QCOMPARE(c.RecCount(kPoints, QStringLiteral("DisplayField = '20807'")), 3);
    QVERIFY(prompter.Calls().isEmpty());
}

// Reads the demo's own definition instead of a test string, so an edit to that file that adds,
// drops or reorders columns fails here.
void TestFieldSelect::demoDefinitionNamesTheOptionalColumns() {
    QFile file(SourcePath(QStringLiteral("data/demo/files/20803.xml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const TFieldSelectDef def = TFieldSelectDef::Parse(file.readAll());
    QVERIFY(!def.Title.isEmpty());
    QStringList ids;
    // Visits a node before its children and descends even from nodes that are not selectable, so
    // columns inside groups are found in document order.
    std::function<void(const QList<TFieldSelectNode>&)> collect = [&](const QList<TFieldSelectNode>& nodes) {
        for (const TFieldSelectNode& n : nodes) {
            if (n.Selectable())
                ids << n.FieldID;
            collect(n.Children);
        }
    };
    collect(def.Nodes);
    // The read-only columns of the demo's boundary-point grid, which it hides until asked.
    QCOMPARE(ids, (QStringList{QStringLiteral("20807"), QStringLiteral("20808")}));
}

// Supplies main with an application object, which the widgets need. The moc include has to follow
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestFieldSelect)
#include "tst_field_select.moc"
