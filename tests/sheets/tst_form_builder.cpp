/*
 * Builds Qt widgets from form layouts written as text in the test bodies and checks what comes
 * out: which widgets exist, their parents, geometry, fonts, colours, lists and stacking order.
 * Layout text is parsed into components and given to a form builder, either as parsed or first
 * turned into the binary stream form; the builder creates widgets below a host, and the tests look
 * them up by component name. The Hint of a component in a flat sequence names its parent, so the
 * order of components in the text matters. Binary input is used where stream reading or damage is
 * part of the test, parsed text elsewhere. The class registry is shared by the whole process, so a
 * test that changes it has to put it back.
 */
#include "platform/utComponentStream.h"
#include "platform/utLayoutGraphics.h"
#include "sheets/controls/qxButton.h"
#include "sheets/controls/qxDBControls.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/qxDBImage.h"
#include "sheets/controls/qxDBNavBtn.h"
#include "sheets/controls/qxDBNavigator.h"
#include "sheets/controls/qxDBTextBtn.h"
#include "sheets/controls/qxGisControl.h"
#include "sheets/controls/qxGraphicControls.h"
#include "sheets/controls/qxPageControl.h"
#include "sheets/controls/qxStdControls.h"
#include "sheets/controls/utFormBuilder.h"
#include "sheets/controls/utLayoutClasses.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QScrollArea>
#include <QTest>
#include <functional>

namespace {

// Gives the builder its components directly, so a test that uses it does not depend on the binary
// writer or reader.
std::vector<TStreamComponent> Parse(const QString& text) {
    return ComponentStream::ReadText(text);
}

// Takes the text through the parser and the binary writer, so the builder has to decode bytes
// again. The results can be joined with + to make a sequence of several components, as the damaged
// sequence test does.
QByteArray Binary(const QString& text) {
    return ComponentStream::WriteBinary(Parse(text));
}

// A host as the filling window gives one: a sized widget with the layout font.
std::unique_ptr<QWidget> MakeHost(const QString& name = QStringLiteral("InSheetEditForm")) {
    auto host = std::make_unique<QWidget>();
    host->setObjectName(name);
    // Controls without a font of their own inherit this one through Qt's parent chain, and the
    // auto-sized label is measured with the font it ends up with.
    host->setFont(LayoutGraphics::DefaultLayoutFont());
    // Expected values are derived from this size: a bottom-aligned status bar has to end at y =
    // 479 and be 680 wide.
    host->resize(680, 480);
    return host;
}

// The layout parent of a control: the nearest layout control above it, or the host.
QWidget* ParentOf(QWidget* w, QWidget* host) {
    // Starts at the parent, so w itself is never the answer. Plain Qt widgets between a control
    // and its container are stepped over, since LayoutControl gives null for them. The host is
    // compared by address because it is an ordinary QWidget and would be stepped over too.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p == host || LayoutControl(p))
            return p;
    // Reached when the chain ends without meeting the host, for example for a widget that was
    // never placed. The comparison in the caller then fails, as no test expects null.
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase once before the others. A
// slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once per row. Tests that load a layout make their own host and builder, so controls do not leak
// from one test to the next.
class TestFormBuilder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void registryKnowsEveryLayoutClass();
    void laterModulesReplaceAClass();
    void hintRules_data();
    void hintRules();
    void scriptAndUnknownComponents();
    void damagedSequenceLoadsTheRest();
    void commonProperties();
    void colours_data();
    void colours();
    void fonts();
    void textControls();
    void graphicControls();
    void pagesRadioGroupAndStatusBar();
    void gridAndNavigator();
    void ownControlsPublishedProperties();
    void editCoreBizInfoRewritesAppInfo_data();
    void editCoreBizInfoRewritesAppInfo();
    void imagePasteCanBeRefused();
    void alignAndAnchors();
    void tabOrderFollowsTheLayout();
    void containerStreams();
};

void TestFormBuilder::initTestCase() {
    // Runs before any layout is loaded, because the tests use the layout font and Windows face
    // names that the machine may not have.
    LayoutGraphics::InstallFontSubstitutes();
}

void TestFormBuilder::registryKnowsEveryLayoutClass() {
    const QStringList classes = {
        "TDBEdit",        "TDBMemo",       "TDBRichEdit", "TDBComboBox",  "TDBNavigator",
        "TDBGrid",        "TDBImage",      "TLabel",      "TMemo",        "TEdit",
        "TPanel",         "TGroupBox",     "TRadioGroup", "TRichEdit",    "TShape",
        "TImage",         "TBevel",        "TSplitter",   "TDBCheckBox",  "TDBLookupComboBox",
        "TPopupDataList", "TDCScripter",   "TqxDBNavBtn", "TqxDBTextBtn", "TPageControl",
        "TTabSheet",      "TOleContainer", "TqxDBImage",  "TqxButton",    "TQXGISControl",
        "TStatusBar",     "TScrollBox",    "TPaintBox",   "TEDBImage",    "TDBCtrlGrid"};
    // Guards the list itself: a lost comma would make the compiler join two neighbouring names
    // into one string, and both classes would drop out of the loop unnoticed.
    QCOMPARE(classes.size(), 35);
    const TLayoutClassRegistry& registry = TLayoutClassRegistry::Instance();
    // The binding pass works on the controls that publish DataSource.
    const QStringList dataAware = {"TDBEdit",           "TDBMemo",        "TDBRichEdit", "TDBComboBox",
                                   "TDBNavigator",      "TDBGrid",        "TDBImage",    "TDBCheckBox",
                                   "TDBLookupComboBox", "TPopupDataList", "TqxDBNavBtn", "TqxDBTextBtn",
                                   "TqxDBImage",        "TEDBImage",      "TDBCtrlGrid"};
    // Owns the widgets made in the loop and deletes them when it goes out of scope, after a failed
    // check too.
    QWidget parent;
    for (const QString& name : classes) {
        // The name is looked up in capitals although it was registered in mixed case, so this also
        // pins that the registry ignores case.
        QVERIFY2(registry.IsRegistered(name.toUpper()), qPrintable(name));
        if (name == QLatin1String("TDCScripter")) {
            QVERIFY(registry.IsNonVisual(name));
            // A class can be registered and still have no widget. Callers of Create must expect
            // null for a non-visual class and ask IsNonVisual to tell it from an unknown one.
            QVERIFY(!registry.Create(name, &parent));
            continue;
        }
        QWidget* w = registry.Create(name, &parent);
        QVERIFY2(w, qPrintable(name));
        TLayoutControl* c = LayoutControl(w);
        QVERIFY2(c, qPrintable(name));
        // Compares both ways: a class in the list must report a data source, and a class outside
        // it, such as TLabel or TqxButton, must report none.
        QCOMPARE(c->HasDataSource(), dataAware.contains(name));
    }
}

void TestFormBuilder::laterModulesReplaceAClass() {
    // Adds nothing but its type, which is what the test looks for. A local class cannot carry
    // Q_OBJECT, so qobject_cast could not tell it from its base; that is why dynamic_cast is used
    // below.
    class TSpecialNavBtn : public TqxDBNavBtn {
    public:
        using TqxDBNavBtn::TqxDBNavBtn;
    };
    TLayoutClassRegistry& registry = TLayoutClassRegistry::Instance();
    // Registering a name a second time replaces the earlier factory. The registry is a singleton,
    // so this holds for later tests until the name is registered again.
    registry.Register(QStringLiteral("TqxDBNavBtn"), [](QWidget* p) { return new TSpecialNavBtn(p); });
    auto host = MakeHost();
    TFormBuilder builder(host.get());
    builder.LoadComponentSequence(Binary(QStringLiteral(
        "object btnAdd: TqxDBNavBtn\n  Hint = 'InSheetEditForm'\n  qxBtnStyle = qxbsAppend\nend\n")));
    // Must come before the first check. QVERIFY and QCOMPARE return from the function when they
    // fail, and a restore placed after them would be skipped, leaving the special class in place
    // for the remaining tests. The button already built keeps its type.
    registry.Register(QStringLiteral("TqxDBNavBtn"),
                      [](QWidget* p) -> QWidget* { return new TqxDBNavBtn(p); }); // restore
    auto* button = dynamic_cast<TSpecialNavBtn*>(builder.FindControl(QStringLiteral("btnAdd")));
    QVERIFY(button);
    // The replacement still gets its published properties from the layout, through what it
    // inherits.
    QCOMPARE(button->qxBtnStyle(), TqxDBNavBtn::qxbsAppend);
    // The subclass reports the name of its base, so code that goes by ClassName sees no
    // difference.
    QCOMPARE(button->ClassName(), QStringLiteral("TqxDBNavBtn"));
}

// Each row: a component sequence and, for one of its components, the parent the Hint
// rules give it ("" = the host).
void TestFormBuilder::hintRules_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("parent");
    // A chain three deep: P1 on the host, P2 in P1, P3 in P2. P3 is the last one read, so for a
    // component appended to this text the search starts at P3 and climbs through P2 and P1.
    const QString panels = QStringLiteral("object P1: TPanel\n  Hint = 'InSheetEditForm'\nend\n"
                                          "object P2: TPanel\n  Hint = 'P1'\nend\n"
                                          "object P3: TPanel\n  Hint = 'P2'\nend\n");
    QTest::newRow("InSheetEditForm is the host") << panels << "P1"
                                                 << "";
    QTest::newRow("the previous component") << panels << "P2"
                                            << "P1";
    QTest::newRow("DesBox is the host") << panels + "object X: TEdit\n  Hint = 'DesBox'\nend\n"
                                        << "X"
                                        << "";
    QTest::newRow("DesBox without regard to case") << panels + "object X: TEdit\n  Hint = 'desbox'\nend\n"
                                                   << "X"
                                                   << "";
    // P3 is the previous component and does not match, so its parent P2 is tried next and does.
    QTest::newRow("the previous component's parent") << panels + "object X: TEdit\n  Hint = 'P2'\nend\n"
                                                     << "X"
                                                     << "P2";
    // From P3 the search climbs two levels, P2 and then P1, so it is not limited to the direct
    // parent.
    QTest::newRow("an ancestor further up") << panels + "object X: TEdit\n  Hint = 'P1'\nend\n"
                                            << "X"
                                            << "P1";
    // X goes into P3 and becomes the previous component. Y then starts at X, which does not match,
    // and finds P3 one level up; this is how several siblings in a row share one parent.
    QTest::newRow("the parent of a previous child")
        << panels + "object X: TEdit\n  Hint = 'P3'\nend\nobject Y: TEdit\n  Hint = 'P3'\nend\n"
        << "Y"
        << "P3";
    // Q sits on the host and is now the previous component, so the climb from Q never meets P2. P2
    // exists, but a name is matched only along that chain and not among all the controls loaded.
    QTest::newRow("a name that is no ancestor goes to the host")
        << panels + "object Q: TPanel\n  Hint = 'InSheetEditForm'\nend\n"
                    "object X: TEdit\n  Hint = 'P2'\nend\n"
        << "X"
        << "";
    QTest::newRow("an unknown name goes to the host") << panels + "object X: TEdit\n  Hint = 'Nowhere'\nend\n"
                                                      << "X"
                                                      << "";
    QTest::newRow("no hint goes to the host") << panels + "object X: TEdit\nend\n"
                                              << "X"
                                              << "";
    // L is the previous component and its name matches, but a label cannot be a container, so X
    // falls back to the host.
    QTest::newRow("a label holds no children")
        << "object L: TLabel\n  Hint = 'InSheetEditForm'\nend\nobject X: TEdit\n  Hint = 'L'\nend\n"
        << "X"
        << "";
    // A component is not its own predecessor. With nothing read before it, even its own name
    // matches nothing.
    QTest::newRow("the first component names nothing") << "object X: TEdit\n  Hint = 'X'\nend\n"
                                                       << "X"
                                                       << "";
    // S must not become the previous component. If it did, the climb for X would have no widget to
    // start from and P3 would not be found.
    QTest::newRow("a script component is not placed")
        << panels + "object S: TDCScripter\n  Hint = 'P3'\nend\nobject X: TEdit\n  Hint = 'P3'\nend\n"
        << "X"
        << "P3";
    // C has no Hint. Nesting in the stream decides its parent, and the fallback to the host for a
    // missing hint applies just to components at the top of the sequence.
    QTest::newRow("a child in the stream keeps its parent")
        << "object P: TPanel\n  Hint = 'InSheetEditForm'\n  object C: TEdit\n  end\nend\n"
        << "C"
        << "P";
}

void TestFormBuilder::hintRules() {
    QFETCH(QString, layout);
    QFETCH(QString, component);
    QFETCH(QString, parent);
    auto host = MakeHost();
    TFormBuilder builder(host.get());
    builder.LoadComponentSequence(Binary(layout));
    QWidget* w = builder.FindControl(component);
    QVERIFY(w);
    // An empty cell in the table stands for the host, which has no component name to look up.
    QWidget* expected = parent.isEmpty() ? host.get() : builder.FindControl(parent);
    QCOMPARE(ParentOf(w, host.get()), expected);
}

void TestFormBuilder::scriptAndUnknownComponents() {
    auto host = MakeHost();
    TFormBuilder builder(host.get());
    // Three cases in one sequence: S is known but has no widget, W is of an unregistered class and
    // has a child, and X names P1 after both have been passed over.
    builder.LoadComponentSequence(Binary(QStringLiteral("object P1: TPanel\n  Hint = 'InSheetEditForm'\nend\n"
                                                        "object S: TDCScripter\nend\n"
                                                        "object W: TWhatever\n  Hint = 'P1'\n"
                                                        "  object Inner: TEdit\n    Left = 5\n  end\nend\n"
                                                        "object X: TEdit\n  Hint = 'P1'\nend\n")));
    // Script components are counted rather than built, so a caller can tell that a layout had one.
    QCOMPARE(builder.ScriptComponentsSkipped(), 1);
    QVERIFY(!builder.FindControl(QStringLiteral("S")));
    QVERIFY(!builder.FindControl(QStringLiteral("W")));
    // The unknown component's child lands on the host; the unknown one is not the
    // previous component, so X still finds P1.
    QCOMPARE(ParentOf(builder.FindControl(QStringLiteral("Inner")), host.get()), host.get());
    QCOMPARE(ParentOf(builder.FindControl(QStringLiteral("X")), host.get()),
             builder.FindControl(QStringLiteral("P1")));
    // The message carries the class name, so a layout that uses an unregistered class can be
    // traced to it. The errors are joined first because the position in the list is not part of
    // the promise.
    QVERIFY(builder.Errors().join(QLatin1Char('\n')).contains(QStringLiteral("TWhatever")));
}

void TestFormBuilder::damagedSequenceLoadsTheRest() {
    const QByteArray good1 = Binary(QStringLiteral("object A: TEdit\n  Hint = 'InSheetEditForm'\nend\n"));
    QByteArray bad = Binary(QStringLiteral("object B: TEdit\n  Hint = 'InSheetEditForm'\n  Tag = 5\nend\n"));
    // In the binary form the byte after a property name tells the kind of its value. Adding 3
    // steps over the letters of Tag to that byte. The Tag property is in the text just to give
    // this spot to damage.
    bad[bad.indexOf("Tag") + 3] = char(99); // an unknown value kind
    const QByteArray good2 = Binary(QStringLiteral("object C: TEdit\n  Hint = 'InSheetEditForm'\nend\n"));
    auto host = MakeHost();
    TFormBuilder builder(host.get());
    // The length 9 is needed because the literal starts with two zero bytes; without it QByteArray
    // would stop at the first and append nothing. C comes after the damaged component, so the
    // loader has to find the start of the next component again.
    builder.LoadComponentSequence(good1 + bad + good2 + QByteArray("\0\0garbage", 9));
    QVERIFY(builder.FindControl(QStringLiteral("A")));
    QVERIFY(!builder.FindControl(QStringLiteral("B")));
    QVERIFY(builder.FindControl(QStringLiteral("C")));
    // One error for component B and one for the bytes at the end. Damage is reported in the list,
    // and loading carries on.
    QCOMPARE(builder.Errors().size(), 2);
}

void TestFormBuilder::commonProperties() {
    auto host = MakeHost();
    TFormBuilder builder(host.get());
    builder.LoadComponentSequence(Parse(QStringLiteral(
        "object E: TEdit\n  Left = 10\n  Top = 20\n  Width = 130\n  Height = 22\n  Hint = 'InSheetEditForm'\n"
        "  Enabled = False\n  ReadOnly = True\n  MaxLength = 12\n  Text = '文本'\n  Tag = 10101\n"
        "  TabStop = False\n  ShowHint = True\n  OnChange = EChange\n  Unheard = 5\n  Constraints.MaxWidth = "
        "9\nend\n"
        "object H: TEdit\n  Hint = 'InSheetEditForm'\n  Visible = False\nend\n")));
    // The cast to the concrete class also checks that the registry built the right type, and
    // QVERIFY stops the test before a null pointer is used.
    auto* e = qobject_cast<Layout::TEdit*>(builder.FindControl(QStringLiteral("E")));
    QVERIFY(e);
    QCOMPARE(e->objectName(), QStringLiteral("E"));
    QCOMPARE(e->geometry(), QRect(10, 20, 130, 22));
    QVERIFY(!e->isEnabled());
    QVERIFY(e->isReadOnly());
    QCOMPARE(e->maxLength(), 12);
    QCOMPARE(e->text(), QStringLiteral("文本"));
    QCOMPARE(e->Tag, 10101);
    QCOMPARE(e->Hint, QStringLiteral("InSheetEditForm"));
    // The same Hint serves as parent name and, because ShowHint is True, as the tooltip text.
    QCOMPARE(e->toolTip(), QStringLiteral("InSheetEditForm"));
    // Event handlers are kept as names under the event's name, here OnChange to EChange. Nothing
    // in this test resolves or calls them.
    QCOMPARE(e->Events.value(QStringLiteral("OnChange")), QStringLiteral("EChange"));
    // The component sequence turns tab stops on for windowed controls.
    QCOMPARE(e->focusPolicy(), Qt::StrongFocus);
    auto* h = builder.FindControl(QStringLiteral("H"));
    // isHidden reads the control's own flag. isVisible would be false here in either case, as the
    // host is not shown.
    QVERIFY(h->isHidden());
    QCOMPARE(h->size(), QSize(121, 21)); // the class's default size
    QVERIFY(builder.Errors().isEmpty()); // unknown properties are skipped silently
}

void TestFormBuilder::colours_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("named") << "clRed" << QColor(255, 0, 0);
    QTest::newRow("named any case") << "CLNAVY" << QColor(0, 0, 128);
    // The lowest byte is red. 16769216 is FFE0C0 in hexadecimal, so red is C0, green E0 and blue
    // FF, the reverse of the usual RRGGBB reading.
    QTest::newRow("BBGGRR integer") << "16769216" << QColor(0xC0, 0xE0, 0xFF); // $00FFE0C0
    // The same byte order in hexadecimal notation: the lowest byte 00 is red, FF is green and 80
    // is blue.
    QTest::newRow("hexadecimal") << "$0080FF00" << QColor(0x00, 0xFF, 0x80);
    QTest::newRow("system colour by name") << "clWindow" << QApplication::palette().color(QPalette::Base);
    // Seen as 32 unsigned bits this is FF00000F: the top byte marks a system colour and the low
    // byte, 15, is its index, the button face. Read as plain BBGGRR it would come out as a dark
    // red.
    QTest::newRow("system colour as integer")
        << "-16777201" << QApplication::palette().color(QPalette::Button);
    QTest::newRow("info background") << "clInfoBk" << QApplication::palette().color(QPalette::ToolTipBase);
}

void TestFormBuilder::colours() {
    QFETCH(QString, value);
    QFETCH(QColor, expected);
    auto host = MakeHost();
    TFormBuilder builder(host.get());
    builder.LoadComponentSequence(
        Parse(QStringLiteral("object P: TPanel\n  Color = %1\n  ParentColor = False\nend\n"
                             "object E: TEdit\n  Color = %1\nend\n"
                             "object L: TLabel\n  Font.Color = %1\n  Caption = 'x'\nend\n")
                  .arg(value)));
    QWidget* panel = builder.FindControl(QStringLiteral("P"));
    QCOMPARE(panel->palette().color(QPalette::Window), expected);
    // Qt does not paint the Window colour of a child widget unless this flag is set, so the
    // palette entry alone would leave the panel looking unchanged.
    QVERIFY(panel->autoFillBackground());
    // An edit paints its background with Base and not with Window, so the same Color property has
    // to reach a different palette role by class.
    QCOMPARE(builder.FindControl(QStringLiteral("E"))->palette().color(QPalette::Base), expected);
    QCOMPARE(builder.FindControl(QStringLiteral("L"))->palette().color(QPalette::WindowText), expected);
}

void TestFormBuilder::fonts() {
    auto host = MakeHost();
    TFormBuilder builder(host.get());
    // A panel with its own font holds four labels, each with a different mix of height, size and
    // ParentFont, so one layout shows how these settings rank.
    builder.LoadComponentSequence(Parse(QStringLiteral(
        "object P: TPanel\n  Font.Charset = GB2312_CHARSET\n  Font.Height = -16\n  Font.Name = '黑体'\n"
        "  Font.Style = [fsBold, fsUnderline]\n  ParentFont = False\n"
        "  object Inherits: TLabel\n    Caption = 'a'\n  end\n"
        "  object Points: TLabel\n    Font.Size = 9\n    ParentFont = False\n    Caption = 'b'\n  end\n"
        "  object Cell: TLabel\n    Font.Height = 20\n    ParentFont = False\n    Caption = 'c'\n  end\n"
        "  object Back: TLabel\n    Font.Height = 30\n    ParentFont = True\n    Caption = 'd'\n  "
        "end\nend\n")));
    const QFont panelFont = builder.FindControl(QStringLiteral("P"))->font();
    // A negative Font.Height is the height of the characters without the leading, so -16 becomes
    // 16 pixels with no correction.
    QCOMPARE(panelFont.pixelSize(), 16);
    QCOMPARE(panelFont.family(), QStringLiteral("黑体"));
    QVERIFY(panelFont.bold() && panelFont.underline() && !panelFont.italic());
    // Children without fonts of their own take their parent's.
    QCOMPARE(builder.FindControl(QStringLiteral("Inherits"))->font().pixelSize(), 16);
    // A point is 1/72 inch: 9 * 96 / 72 = 12 pixels. Pixel sizes are compared so that the result
    // does not follow the screen's resolution.
    QCOMPARE(builder.FindControl(QStringLiteral("Points"))->font().pixelSize(), 12); // 9 pt at 96 dpi
    // A positive height measures the whole cell, so the font has to be smaller than the number
    // given: 20 becomes 17 here.
    QCOMPARE(builder.FindControl(QStringLiteral("Cell"))->font().pixelSize(), 17); // cell height less leading
    // The label's own height of 30 is dropped and the panel's 16 is used, although the layout
    // states a height.
    QCOMPARE(builder.FindControl(QStringLiteral("Back"))->font().pixelSize(), 16); // ParentFont wins
}

void TestFormBuilder::textControls() {
    auto host = MakeHost();
    TFormBuilder builder(host.get());
    // The labels at the end differ in sizing: R does not set AutoSize and is fitted to its text,
    // while W turns it off and must keep the size given.
    builder.LoadComponentSequence(Parse(QStringLiteral(
        "object M: TDBMemo\n  Left = 0\n  Top = 0\n  Width = 100\n  Height = 60\n  DataField = 'BZ'\n"
        "  Lines.Strings = (\n    '第一行'\n    'second')\n  ScrollBars = ssVertical\n  WordWrap = "
        "False\nend\n"
        "object C: TDBComboBox\n  Style = csDropDownList\n  Items.Strings = (\n    '出让'\n    '划拨')\n"
        "  DataField = 'QLXZ'\nend\n"
        "object K: TDBCheckBox\n  Caption = '已告知(&K)'\n  ValueChecked = '1'\n  ValueUnchecked = '0'\n"
        "  Alignment = taLeftJustify\nend\n"
        "object R: TLabel\n  Left = 50\n  Top = 100\n  Width = 200\n  Height = 12\n  Alignment = "
        "taRightJustify\n"
        "  Caption = 'A&&B：'\nend\n"
        "object W: TLabel\n  Left = 0\n  Top = 200\n  Width = 40\n  Height = 12\n  AutoSize = False\n"
        "  WordWrap = True\n  Caption = 'fixed'\nend\n")));
    auto* memo = qobject_cast<Layout::TDBMemo*>(builder.FindControl(QStringLiteral("M")));
    // The strings are joined by a line break with none after the last, so the memo gets no empty
    // third line.
    QCOMPARE(memo->toPlainText(), QStringLiteral("第一行\nsecond"));
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // ssVertical asks for one bar, so the other is switched off outright; otherwise Qt could bring
    // it up when a long line does not fit, as wrapping is off.
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo->DataLink()->DataField, QStringLiteral("BZ"));
    auto* combo = qobject_cast<Layout::TDBComboBox*>(builder.FindControl(QStringLiteral("C")));
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("划拨"));
    auto* check = qobject_cast<Layout::TDBCheckBox*>(builder.FindControl(QStringLiteral("K")));
    // The & that marks the shortcut letter is removed from the text while the letter and its
    // brackets stay. A doubled && in the label below becomes one &.
    QCOMPARE(check->text(), QStringLiteral("已告知(K)"));
    QCOMPARE(check->ValueChecked, QStringLiteral("1"));
    // taLeftJustify puts the caption to the left of the box. Qt has no alignment setting for that,
    // so the layout direction is reversed.
    QCOMPARE(check->layoutDirection(), Qt::RightToLeft);
    // An auto-sized right-aligned label keeps its right edge.
    auto* label = qobject_cast<Layout::TLabel*>(builder.FindControl(QStringLiteral("R")));
    QCOMPARE(label->text(), QStringLiteral("A&B："));
    // QRect::right is inclusive: left 50 plus width 200 minus 1 gives 249. The label shrinks to
    // its text, so its left edge has to move right to keep this value.
    QCOMPARE(label->geometry().right(), 249);
    QCOMPARE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
    QVERIFY(label->alignment() & Qt::AlignRight);
    auto* fixed = builder.FindControl(QStringLiteral("W"));
    // With AutoSize off the size stays 40 by 12, even though wrapping is on and the text might
    // need more room.
    QCOMPARE(fixed->geometry(), QRect(0, 200, 40, 12));
}

void TestFormBuilder::graphicControls() {
    // A 2×2 bitmap in Picture.Data: class name, size, BMP file.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    {
        // The inner block destroys the buffer, and so closes it, before the bytes are used.
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
    }
    // The class name is stored with a length byte in front: 7 for TBitmap, which makes 8 bytes in
    // all. The escape ends after 07 because T is not a hexadecimal digit.
    QByteArray data = QByteArray("\x07TBitmap", 8);
    const quint32 size = quint32(bmp.size());
    // The length goes in as four bytes straight from memory, so the test data has the right order
    // only where the lowest byte comes first.
    data.append(reinterpret_cast<const char*>(&size), 4); // little-endian machines
    data.append(bmp);

    auto host = MakeHost();
    TFormBuilder builder(host.get());
    // The text form writes binary values as hexadecimal digits in braces, so the picture bytes are
    // converted and put in at %1.
    builder.LoadComponentSequence(
        Parse(QStringLiteral(
                  "object S: TShape\n  Shape = stEllipse\n  Brush.Color = clYellow\n  Pen.Color = clRed\n"
                  "  Pen.Width = 3\n  Pen.Style = psDash\nend\n"
                  "object I: TImage\n  Picture.Data = {%1}\n  Stretch = True\nend\n"
                  "object B: TBevel\n  Shape = bsTopLine\n  Style = bsRaised\nend\n"
                  "object E: TEdit\nend\n")
                  .arg(QString::fromLatin1(data.toHex()))));
    auto* shape = qobject_cast<Layout::TShape*>(builder.FindControl(QStringLiteral("S")));
    QCOMPARE(shape->Shape, Layout::TShape::stEllipse);
    QCOMPARE(shape->Brush.color(), QColor(Qt::yellow));
    QCOMPARE(shape->Pen.color(), QColor(Qt::red));
    QCOMPARE(shape->Pen.width(), 3);
    QCOMPARE(shape->Pen.style(), Qt::DashLine);
    auto* picture = qobject_cast<Layout::TImage*>(builder.FindControl(QStringLiteral("I")));
    QCOMPARE(picture->Picture().size(), QSize(2, 2));
    // BMP stores the pixels without loss, so the colour can be compared exactly.
    QCOMPARE(QColor(picture->Picture().pixel(0, 0)), QColor(Qt::red));
    auto* bevel = qobject_cast<Layout::TBevel*>(builder.FindControl(QStringLiteral("B")));
    QCOMPARE(bevel->Shape, Layout::TBevel::bsTopLine);
    QVERIFY(bevel->Raised);
    // Graphic controls lie below the windowed controls of their parent.
    const QObjectList order = host->children();
    // Sibling widgets are stacked in the order of the child list, later ones on top, so a higher
    // index means the edit covers the shape where they overlap.
    QVERIFY(order.indexOf(builder.FindControl(QStringLiteral("E"))) > order.indexOf(shape));
}

void TestFormBuilder::pagesRadioGroupAndStatusBar() {
    auto host = MakeHost();
    TFormBuilder builder(host.get());
    // In the component sequence the sheets arrive after their page control.
    builder.LoadComponentSequence(Parse(QStringLiteral(
        "object PC: TPageControl\n  Left = 0\n  Top = 0\n  Width = 300\n  Height = 200\n  ActivePage = TS2\n"
        "  Hint = 'InSheetEditForm'\nend\n"
        "object TS1: TTabSheet\n  Caption = '补偿安置'\n  Hint = 'PC'\nend\n"
        "object E1: TEdit\n  Left = 8\n  Top = 8\n  Hint = 'TS1'\nend\n"
        "object TS2: TTabSheet\n  Caption = '听证意见'\n  Hint = 'PC'\nend\n"
        "object TS3: TTabSheet\n  Caption = 'hidden'\n  TabVisible = False\n  Hint = 'PC'\nend\n"
        "object RG: TRadioGroup\n  Left = 0\n  Top = 210\n  Width = 200\n  Height = 60\n  Caption = '用途'\n"
        "  Columns = 2\n  Items.Strings = (\n    '住宅'\n    '商业'\n    '工业')\n  ItemIndex = 1\n"
        "  Hint = 'InSheetEditForm'\nend\n"
        "object SB: TStatusBar\n  Panels = <\n    item\n      Text = '就绪'\n      Width = 120\n    end\n"
        "    item\n      Text = 'B'\n    end>\n  Hint = 'InSheetEditForm'\nend\n")));
    auto* pc = qobject_cast<Layout::TPageControl*>(builder.FindControl(QStringLiteral("PC")));
    QVERIFY(pc);
    QCOMPARE(pc->Pages().size(), 3);
    // TS3 is a page but has TabVisible = False, so there are three pages and two tabs. A tab index
    // is therefore not always a page index.
    QCOMPARE(pc->TabBar()->count(), 2);
    QCOMPARE(pc->TabBar()->tabText(1), QStringLiteral("听证意见"));
    QCOMPARE(pc->ActivePage(), builder.FindControl(QStringLiteral("TS2")));
    // Sheets that are not active are hidden explicitly. This can be checked without showing the
    // host, because isHidden does not depend on the parents.
    QVERIFY(builder.FindControl(QStringLiteral("TS1"))->isHidden());
    QCOMPARE(ParentOf(builder.FindControl(QStringLiteral("E1")), host.get()),
             builder.FindControl(QStringLiteral("TS1")));
    // Changes the tab bar as a click would, to check that the page control follows its bar and
    // shows the matching sheet.
    pc->TabBar()->setCurrentIndex(0);
    QCOMPARE(pc->ActivePage(), builder.FindControl(QStringLiteral("TS1")));
    QVERIFY(!builder.FindControl(QStringLiteral("TS1"))->isHidden());

    auto* rg = qobject_cast<Layout::TRadioGroup*>(builder.FindControl(QStringLiteral("RG")));
    QCOMPARE(rg->Items(),
             QStringList({QStringLiteral("住宅"), QStringLiteral("商业"), QStringLiteral("工业")}));
    QCOMPARE(rg->ItemIndex(), 1);
    // Items fill a column from top to bottom. Three items in two columns need two rows, so items 0
    // and 1 share the first column and item 2 starts the second.
    QVERIFY(rg->Button(2)->x() > rg->Button(0)->x()); // two columns: the third item opens the second

    auto* sb = qobject_cast<Layout::TStatusBar*>(builder.FindControl(QStringLiteral("SB")));
    QCOMPARE(int(sb->Panels.size()), 2);
    QCOMPARE(sb->Panels[0].Width, 120);
    QCOMPARE(sb->Align, TLayoutAlign::Bottom); // the class's default
    // QRect::bottom is inclusive, hence the minus 1: 479 on a host 480 high. The layout gives the
    // status bar no position, size or Align, so this comes from its default alignment.
    QCOMPARE(sb->geometry().bottom(), host->height() - 1);
    QCOMPARE(sb->width(), host->width());
}

void TestFormBuilder::gridAndNavigator() {
    auto host = MakeHost();
    TFormBuilder builder(host.get());
    // The grid's options leave out dgIndicator, and its second column is invisible, so both what
    // is set and what is missing have an effect to check.
    builder.LoadComponentSequence(Parse(QStringLiteral(
        "object G: TDBGrid\n  Width = 400\n  Height = 150\n  Tag = 10201\n  ReadOnly = True\n"
        "  Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgRowSelect]\n"
        "  Columns = <\n    item\n      Expanded = False\n      FieldName = 'DKBH'\n"
        "      Title.Caption = '地块编号'\n      Width = 90\n      ReadOnly = True\n    end\n"
        "    item\n      FieldName = 'DKYT'\n      PickList.Strings = (\n        '住宅用地'\n        "
        "'工业用地')\n"
        "      Title.Caption = '规划用途'\n      Visible = False\n    end>\nend\n"
        "object N: TDBNavigator\n  Width = 200\n  Height = 25\n  Tag = 10201\n"
        "  VisibleButtons = [nbFirst, nbPrior, nbNext, nbLast]\n  ConfirmDelete = False\nend\n")));
    auto* grid = qobject_cast<Layout::TDBGrid*>(builder.FindControl(QStringLiteral("G")));
    QCOMPARE(int(grid->Columns.size()), 2);
    QCOMPARE(grid->Columns[0].FieldName, QStringLiteral("DKBH"));
    QCOMPARE(grid->Columns[0].TitleCaption, QStringLiteral("地块编号"));
    QVERIFY(grid->Columns[0].ReadOnly);
    QCOMPARE(grid->Columns[1].PickList,
             QStringList({QStringLiteral("住宅用地"), QStringLiteral("工业用地")}));
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("地块编号"));
    QCOMPARE(grid->columnWidth(0), 90);
    // An invisible column is hidden in the view but keeps its place in Columns and in the model,
    // so the indexes of later columns do not shift.
    QVERIFY(grid->isColumnHidden(1));
    QVERIFY(grid->ReadOnly);
    // The Options set in the layout replaces the whole value: a flag that is not listed is off.
    // The row header, which plays the part of the indicator column, is hidden as a result.
    QVERIFY(!(grid->Options & Layout::TDBGrid::dgIndicator));
    QVERIFY(grid->verticalHeader()->isHidden());
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    // Field names are matched without regard to case, and a hidden column is still found.
    QCOMPARE(grid->ViewColumnOf(QStringLiteral("dkyt")), 1);

    auto* nav = qobject_cast<Layout::TDBNavigator*>(builder.FindControl(QStringLiteral("N")));
    // Each button has one bit, with the first four in the lowest places: first, prior, next and
    // last give 1 + 2 + 4 + 8 = 15.
    QCOMPARE(nav->VisibleButtons(), 0x0F);
    // Asks whether the button would show if the navigator did. isVisible would be false for all
    // the buttons, since the host is never shown.
    QVERIFY(!nav->Button(Layout::nbInsert)->isVisibleTo(nav));
    // The visible buttons share the width, 200 / 4 = 50; the hidden ones take no room.
    QCOMPARE(nav->Button(Layout::nbFirst)->width(), 50);
    QVERIFY(!nav->ConfirmDelete);
    QCOMPARE(nav->Tag, 10201);
}

void TestFormBuilder::ownControlsPublishedProperties() {
    auto host = MakeHost();
    TFormBuilder builder(host.get());
    // The sequence has references that matter later: cb names edCode, which comes after it, and tb
    // gives a CoreBizID of 9 in its sub-properties while its AppInfo still says 7.
    builder.LoadComponentSequence(Parse(QStringLiteral(
        "object nb: TqxDBNavBtn\n  Caption = '删除'\n  qxBtnStyle = qxbsDelete\n  ConfirmDelete = False\n"
        "  Tag = 10201\nend\n"
        "object tb: TqxDBTextBtn\n  Caption = '导入'\n  DataField = 'DKMX'\n  qxBtnStyle = qxbsCustomEx\n"
        "  DLLName = 'parcel.dll'\n  ProcName = 'ClassAreaTable'\n  AppInfo = 'a=1;CoreBizID=7'\n"
        "  EditCoreBizInfo.CoreBizID = '9'\n  EditCoreBizInfo.CoreBizName = '土地登记'\nend\n"
        "object cb: TqxButton\n  Caption = '坐标检查'\n  ClickStyle = qxCheckCoord\n  CodeEdit = edCode\n"
        "  CantonInfo.TypeName = 'LinkageEditBtn'\n  CantonInfo.Param = 'srctab=tcCanton'\n"
        "  FieldList = 'X;Y'\nend\n"
        "object edCode: TEdit\nend\n"
        "object gis: TQXGISControl\nend\n"
        "object img: TqxDBImage\n  DataField = 'ZP'\n  OnPasteQuery = imgPasteQuery\nend\n")));
    auto* nb = qobject_cast<TqxDBNavBtn*>(builder.FindControl(QStringLiteral("nb")));
    QCOMPARE(nb->qxBtnStyle(), TqxDBNavBtn::qxbsDelete);
    QVERIFY(!nb->ConfirmDelete);
    QCOMPARE(nb->text(), QStringLiteral("删除"));
    // The style can also be read by name through Qt's property system, and both ways must give the
    // same value.
    QCOMPARE(nb->property("qxBtnStyle").toInt(), int(TqxDBNavBtn::qxbsDelete));

    auto* tb = qobject_cast<TqxDBTextBtn*>(builder.FindControl(QStringLiteral("tb")));
    QCOMPARE(tb->qxBtnStyle, TqxDBTextBtn::qxbsCustomEx);
    QCOMPARE(tb->DLLName, QStringLiteral("parcel.dll"));
    QCOMPARE(tb->ProcName, QStringLiteral("ClassAreaTable"));
    QCOMPARE(tb->DataField(), QStringLiteral("DKMX"));
    QCOMPARE(tb->EditCoreBizInfo()->CoreBizID, QStringLiteral("9"));
    QCOMPARE(tb->EditCoreBizInfo()->CoreBizName, QStringLiteral("土地登记"));
    // Reading the members from the layout does not go through the setter: AppInfo stays.
    QCOMPARE(tb->AppInfo, QStringLiteral("a=1;CoreBizID=7"));

    auto* cb = qobject_cast<TqxButton*>(builder.FindControl(QStringLiteral("cb")));
    QCOMPARE(cb->ClickStyle, TqxButton::qxCheckCoord);
    QCOMPARE(cb->CodeEdit(), builder.FindControl(QStringLiteral("edCode"))); // named before it was read
    QCOMPARE(cb->CantonInfo()->TypeName, QStringLiteral("LinkageEditBtn"));
    QCOMPARE(cb->CantonInfo()->Param, QStringLiteral("srctab=tcCanton"));
    QCOMPARE(cb->FieldList, QStringLiteral("X;Y"));
    QVERIFY(!cb->HasDataSource());

    auto* gis = qobject_cast<TQXGISControl*>(builder.FindControl(QStringLiteral("gis")));
    // The layout gives no size, so this is the default size of the class.
    QCOMPARE(gis->size(), QSize(200, 150));
    QVERIFY(!gis->HasDataSource());
    QVERIFY(LayoutChildren(gis).isEmpty());

    auto* img = qobject_cast<TqxDBImage*>(builder.FindControl(QStringLiteral("img")));
    // Kept as a name like the other events. Loading a layout with OnPasteQuery does not connect
    // anything to the PasteQuery signal by itself.
    QCOMPARE(img->Events.value(QStringLiteral("OnPasteQuery")), QStringLiteral("imgPasteQuery"));
}

void TestFormBuilder::editCoreBizInfoRewritesAppInfo_data() {
    QTest::addColumn<QString>("appInfo");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");
    // AppInfo is a list of name=value pairs separated by semicolons. A new pair goes at the end,
    // with a separator just when something stands before it, as the next row shows.
    QTest::newRow("added") << "a=1"
                           << "9"
                           << "a=1;CoreBizID=9";
    QTest::newRow("added to nothing") << ""
                                      << "9"
                                      << "CoreBizID=9";
    // The value changes from 7 to 9 where it stands, so the order of the pairs is kept.
    QTest::newRow("updated in place") << "CoreBizID=7;b=2"
                                      << "9"
                                      << "CoreBizID=9;b=2";
    // An empty id removes the whole pair along with one separator, so neither CoreBizID= nor a
    // double semicolon is left behind.
    QTest::newRow("removed when empty") << "a=1;CoreBizID=7;b=2"
                                        << ""
                                        << "a=1;b=2";
    QTest::newRow("empty and absent") << "a=1"
                                      << ""
                                      << "a=1";
}

void TestFormBuilder::editCoreBizInfoRewritesAppInfo() {
    QFETCH(QString, appInfo);
    QFETCH(QString, id);
    QFETCH(QString, expected);
    TqxDBTextBtn button;
    button.AppInfo = appInfo;
    TqxEditCoreBizInfo info;
    info.CoreBizID = id;
    info.CoreBizName = QStringLiteral("名称");
    // The setter is the step that rewrites AppInfo, in contrast to loading the same members from a
    // layout. It also stores the info, and only the id goes into AppInfo: the name set above
    // appears in none of the expected strings.
    button.SetEditCoreBizInfo(info);
    QCOMPARE(button.AppInfo, expected);
    QCOMPARE(button.EditCoreBizInfo()->CoreBizID, id);
    QCOMPARE(button.EditCoreBizInfo()->CoreBizName, QStringLiteral("名称"));
}

void TestFormBuilder::imagePasteCanBeRefused() {
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QApplication::clipboard()->setImage(picture);
    // Some platforms offer no working clipboard for images. Reading the picture back finds this
    // out, and the test is then skipped rather than failed.
    if (QApplication::clipboard()->image().isNull())
        QSKIP("no clipboard on this platform");
    TqxDBImage image;
    bool allow = false;
    int asked = 0;
    // The handler answers through the pointer, so it has to run before the paste goes on; a
    // functor connected this way is called directly. It captures by reference, so changing allow
    // later changes the answer without a new connection.
    connect(&image, &TqxDBImage::PasteQuery, [&](QObject*, bool* canPaste) {
        ++asked;
        *canPaste = allow;
    });
    QTest::keyClick(&image, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(asked, 1);
    // The question was asked once and refused, so the picture stays empty although the clipboard
    // holds one.
    QVERIFY(image.Picture().isNull());
    allow = true;
    QTest::keyClick(&image, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(image.Picture().size(), QSize(3, 3));
}

void TestFormBuilder::alignAndAnchors() {
    auto host = MakeHost();
    host->resize(400, 300);
    // Qt holds back resize events for widgets that are not visible. The host is shown so that the
    // second resize below reaches the layout at once.
    host->show();
    TFormBuilder builder(host.get());
    // Top and bottom panels take the full width, the left panel takes the height between them, and
    // the client panel gets what remains. R and S use anchors instead and may overlap the aligned
    // panels.
    builder.LoadComponentSequence(Parse(QStringLiteral(
        "object T: TPanel\n  Height = 30\n  Align = alTop\nend\n"
        "object B: TPanel\n  Height = 20\n  Align = alBottom\nend\n"
        "object L: TPanel\n  Width = 50\n  Align = alLeft\nend\n"
        "object C: TPanel\n  Align = alClient\n  BevelOuter = bvLowered\n  BevelWidth = 2\n"
        "  object Inner: TPanel\n    Align = alClient\n  end\nend\n"
        "object R: TEdit\n  Left = 300\n  Top = 40\n  Width = 80\n  Anchors = [akTop, akRight]\nend\n"
        "object S: TEdit\n  Left = 10\n  Top = 250\n  Width = 100\n  Anchors = [akLeft, akRight, "
        "akBottom]\nend\n")));
    QCOMPARE(builder.FindControl(QStringLiteral("T"))->geometry(), QRect(0, 0, 400, 30));
    QCOMPARE(builder.FindControl(QStringLiteral("B"))->geometry(), QRect(0, 280, 400, 20));
    // The height is 300 - 30 - 20 = 250, starting below the top panel.
    QCOMPARE(builder.FindControl(QStringLiteral("L"))->geometry(), QRect(0, 30, 50, 250));
    QCOMPARE(builder.FindControl(QStringLiteral("C"))->geometry(), QRect(50, 30, 350, 250));
    // Within a panel, aligned children keep clear of its bevel.
    QCOMPARE(builder.FindControl(QStringLiteral("Inner"))->geometry(), QRect(2, 2, 346, 246));
    // Both sides grow by 100, which makes the shifts below easy to follow. C takes the whole gain
    // as the client area, going from 350 by 250 to 450 by 350.
    host->resize(500, 400);
    QCOMPARE(builder.FindControl(QStringLiteral("C"))->geometry(), QRect(50, 30, 450, 350));
    // Anchored right but not left, R moves by 100 and keeps its width of 80. Top stays 40, and 21
    // is the default height of an edit.
    QCOMPARE(builder.FindControl(QStringLiteral("R"))->geometry(), QRect(400, 40, 80, 21));
    // Anchored left and right, S stretches from 100 to 200. Anchored at the bottom but not at the
    // top, it moves from 250 to 350.
    QCOMPARE(builder.FindControl(QStringLiteral("S"))->geometry(), QRect(10, 350, 200, 21));
}

void TestFormBuilder::tabOrderFollowsTheLayout() {
    auto host = MakeHost();
    TFormBuilder builder(host.get());
    // The order in the text differs from TabOrder on both levels, so creation order alone cannot
    // give the expected result. TabOrder counts within one parent: G1 and A are numbered
    // separately.
    builder.LoadComponentSequence(Parse(
        QStringLiteral("object A: TEdit\n  TabOrder = 2\nend\n"
                       "object G: TGroupBox\n  TabOrder = 0\n  object G2: TEdit\n    TabOrder = 1\n  end\n"
                       "  object G1: TEdit\n    TabOrder = 0\n  end\nend\n"
                       "object B: TEdit\n  TabOrder = 1\nend\n")));
    host->show();
    QStringList visited;
    QWidget* w = builder.FindControl(QStringLiteral("G1"));
    // Four steps for the four edits. The focus chain is a ring, so the walk can begin at the
    // expected first edit, and more steps would come round to it again.
    for (int i = 0; i < 4; ++i) {
        visited << w->objectName();
        w = w->nextInFocusChain();
        // Passes over widgets that Tab does not stop at, which are in the chain as well, so that
        // just the stops a user would meet are recorded.
        while (w && !(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
    }
    // The group box has TabOrder 0, so its children come first, in their own order; then B with 1
    // and A with 2.
    QCOMPARE(visited, QStringList({"G1", "G2", "B", "A"}));
}

void TestFormBuilder::containerStreams() {
    // Second is written before First and the label stands between them, so both sorting rules
    // checked below have something to reorder. The scroll box lies at 0, 0, so moving its children
    // to the host leaves their positions as they are.
    const QByteArray content = Binary(QStringLiteral(
        "object ScrollBox1: TScrollBox\n  Left = 0\n  Top = 0\n  Width = 600\n  Height = 400\n"
        "  object Second: TEdit\n    Left = 100\n    Top = 60\n    TabOrder = 1\n  end\n"
        "  object Caption1: TLabel\n    Left = 10\n    Top = 12\n    Caption = '宗地号：'\n  end\n"
        "  object First: TEdit\n    Left = 100\n    Top = 8\n    TabOrder = 0\n  end\n"
        "  object Box: TGroupBox\n    Left = 10\n    Top = 100\n    Width = 300\n    Height = 80\n    "
        "TabOrder = 2\n"
        "    object Inside: TEdit\n      Left = 8\n      Top = 20\n    end\n  end\nend\n"));
    const QByteArray script = Binary(QStringLiteral("object DCScripter1: TDCScripter\nend\n"));
    auto host = MakeHost();
    // The second argument becomes part of the scroll box's new name, TScrollBox202, which the
    // check below looks for.
    TFormBuilder builder(host.get(), 202);
    builder.LoadContainerStreams(content, script);
    // The scroll box (renamed for the sheet) is gone; its controls are on the host.
    QVERIFY(!builder.FindControl(QStringLiteral("TScrollBox202")) ||
            !builder.FindControl(QStringLiteral("TScrollBox202"))->parent());
    QVERIFY(!host->findChild<QScrollArea*>());
    QCOMPARE(builder.ScriptComponentsSkipped(), 1);
    for (const char* name : {"Second", "Caption1", "First", "Box"})
        QCOMPARE(ParentOf(builder.FindControl(QLatin1String(name)), host.get()), host.get());
    QCOMPARE(builder.FindControl(QStringLiteral("First"))->geometry().topLeft(), QPoint(100, 8));
    // Only the direct children of the scroll box move to the host. Inside stays in its group box.
    QCOMPARE(ParentOf(builder.FindControl(QStringLiteral("Inside")), host.get()),
             builder.FindControl(QStringLiteral("Box")));
    // Graphic controls first, then the windowed ones in tab order.
    QStringList order;
    // LayoutChildren returns the controls in layout order, so the names can be compared as one
    // list: the label, then First, Second and Box with TabOrder 0, 1 and 2.
    for (QWidget* w : LayoutChildren(host.get()))
        order << w->objectName();
    QCOMPARE(order, QStringList({"Caption1", "First", "Second", "Box"}));
    // A damaged script stream costs nothing but the script.
    auto host2 = MakeHost();
    TFormBuilder builder2(host2.get(), 202);
    // Cutting off the last two bytes leaves the script component without its end. The content
    // stream is whole, so its controls must still load and the single error belongs to the script.
    builder2.LoadContainerStreams(content, script.left(script.size() - 2));
    QVERIFY(builder2.FindControl(QStringLiteral("First")));
    QCOMPARE(builder2.Errors().size(), 1);
}

// Supplies main with a QApplication, which has to exist before any widget, font or clipboard is
// used. The moc output is included below because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_MAIN(TestFormBuilder)
#include "tst_form_builder.moc"
