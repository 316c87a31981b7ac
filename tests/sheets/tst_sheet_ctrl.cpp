// The sheet controller over a case of the demo: opening and its results, sheets and
// their read-only state, layouts with and without a design row, lazy activation and
// binding, the commands of the window's bar, calculations across sheets, and switching
// to another case.

#include "platform/qxPrompter.h"
#include "platform/utLayoutGraphics.h"
#include "qxSheetCase.h"
#include "sheets/controls/qxDBControls.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/qxDBNavigator.h"
#include "sheets/controls/utControlBinding.h"
#include "sheets/controls/utSheetCommandBar.h"
#include "sheets/fields/utCustomField.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <random>

namespace {

QString FixtureDir() {
    return SourcePath(QStringLiteral("tests/sheets/data/sheet_ctrl"));
}

} // namespace

class TestSheetCtrl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openResults_data();
    void openResults();
    void sheetsAndTables();
    void readOnlySheets_data();
    void readOnlySheets();
    void sheetWithoutDesignRowHasDefaultColours();
    void activationLoadsOnce();
    void desBoxHintLandsOnHost();
    void bindingOfGridsAndNavigators();
    void controlGridRepeatsItsPanel();
    void damagedLayoutShowsThePlainLayout_data();
    void damagedLayoutShowsThePlainLayout();
    void fieldsThatAreNotShownAreNotAskedFor();
    void fieldsWithoutTheirColumn_data();
    void fieldsWithoutTheirColumn();
    void commandsFollowTheSheets();
    void barVisibilityWaitsForTheEvent();
    void updateFieldReachesOtherSheets();
    void reloadShowsAnotherCase();
    void reloadKeepsTheCaseWhenTheSaveIsRefused();
};

void TestSheetCtrl::openResults_data() {
    QTest::addColumn<int>("bizId");
    QTest::addColumn<QStringList>("skip");
    QTest::addColumn<int>("result");
    QTest::newRow("demo business") << 2 << QStringList() << 0;
    QTest::newRow("no sheets configured") << 99 << QStringList() << 1;
    QTest::newRow("no table of the case can be read") << 3 << QStringList{QStringLiteral("tbCkqSq")} << 3;
    QTest::newRow("a sheet without its table") << 2 << QStringList{QStringLiteral("tbTddjQlr")} << 4;
}

void TestSheetCtrl::openResults() {
    QFETCH(int, bizId);
    QFETCH(QStringList, skip);
    QFETCH(int, result);
    TSheetCase c;
    QCOMPARE(c.Setup(bizId, {}, skip), QString());
    QCOMPARE(c.Open(), result);
}

void TestSheetCtrl::sheetsAndTables() {
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    TInSheetCtrl* ctrl = c.Ctrl.get();
    QCOMPARE(ctrl->SheetIDs, QStringLiteral(",201,202,203,204,205,206,207,208"));
    QStringList names;
    for (TCustomSheet* s : ctrl->Sheets())
        names << s->SheetName();
    QCOMPARE(names.first(), QStringLiteral("土地登记申请书"));
    QCOMPARE(names.last(), QStringLiteral("界址调查"));
    QCOMPARE(c.Sheet(203)->SheetTypeID(), 2);
    QCOMPARE(c.Sheet(204)->SheetTypeID(), 3);
    // Main tables by type: one row per case, or numbered versions and records.
    QCOMPARE(c.Sheet(201)->MainSheetData(), c.Table(QStringLiteral("tbTddjSqs")));
    QCOMPARE(c.Sheet(203)->MainSheetData(), c.Table(QStringLiteral("tbTddjShyj")));
    QCOMPARE(c.Sheet(208)->MainSheetData(), c.Table(QStringLiteral("tbTddjJzdc")));
    QCOMPARE(c.Sheet(208)->SheetDataCount(), 2);
    // Detail tables of versions and records hang under their main table.
    TSheetData* detail = c.Table(QStringLiteral("TBTDDJSHYJD20304"));
    QCOMPARE(detail->Master, c.Table(QStringLiteral("tbTddjShyj")));
    QVERIFY(detail->Master->Details.contains(detail));
    QCOMPARE(detail->DetailFieldName, QStringLiteral("DetailNum1"));
    QCOMPARE(detail->KeyFieldName, QStringLiteral("RecID"));
    QCOMPARE(detail->KeyValue, 1);
    QCOMPARE(detail->SortString, QStringLiteral("DetailNum1 ASC"));
    // Nothing is loaded before a sheet is first shown.
    for (TCustomSheet* s : ctrl->Sheets())
        QVERIFY(!s->Loaded() && s->FieldCount() == 0);
    QCOMPARE(ctrl->CurrentIndex(), -1);
}

void TestSheetCtrl::readOnlySheets_data() {
    QTest::addColumn<qint64>("rights");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("may fill") << qint64(TRecItem::kAllRights) << 0 << false;
    QTest::newRow("may only look") << qint64(TRecItem::kAllRights & ~qint64(2)) << 0 << true;
    QTest::newRow("state 204 ignores the rights") << qint64(0) << 2 << false;
}

void TestSheetCtrl::readOnlySheets() {
    QFETCH(qint64, rights);
    QFETCH(int, mode);
    QFETCH(bool, readOnly);
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    TInSheetCtrl* ctrl = c.MakeController(rights);
    ctrl->Mode = mode;
    QCOMPARE(ctrl->Open(), 0);
    for (TCustomSheet* s : ctrl->Sheets())
        QCOMPARE(s->IsReadOnly(), readOnly);
    // Fields of a read-only sheet are read-only, whatever their configuration says.
    auto host = std::make_unique<QWidget>();
    ctrl->SheetAt(0)->Host = host.get();
    ctrl->SwitchTo(0);
    TCustomField* applicant = ctrl->SheetAt(0)->FindFieldByID(20101);
    QVERIFY(applicant);
    QCOMPARE(applicant->ReadOnly, readOnly);
}

void TestSheetCtrl::sheetWithoutDesignRowHasDefaultColours() {
    TSheetCase c;
    QCOMPARE(c.Setup(2, {DemoDir(), FixtureDir()}), QString());
    QCOMPARE(c.Open(), 0);
    TInSheet* bare = c.Sheet(201);
    const QColor face = LayoutGraphics::ToQColor(-16777201);
    QCOMPARE(bare->FormColor, face);
    QCOMPARE(bare->FieldBackColor(), face);
    QCOMPARE(bare->FieldForeColor(), LayoutGraphics::ToQColor(-16777198));
    QVERIFY(bare->ContentStream.isEmpty());
    QCOMPARE(bare->LayoutMode, 0);
    // The sheet with a design row keeps its own.
    QCOMPARE(c.Sheet(202)->FormColor, QColor(Qt::white));
    QCOMPARE(c.Sheet(202)->LayoutMode, 1);
    QVERIFY(!c.Sheet(202)->ScriptStream.isEmpty());

    // It still loads: fields without controls, an empty host in the form colour.
    c.Activate(201);
    QVERIFY(bare->Loaded());
    QCOMPARE(bare->FieldCount(), 6);
    QVERIFY(LayoutChildren(c.Hosts[201].get()).isEmpty());
    QCOMPARE(c.Hosts[201]->palette().color(QPalette::Window), face);
    QVERIFY(bare->FindFieldByID(20101)->Control.isNull());
}

void TestSheetCtrl::activationLoadsOnce() {
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    c.Rec(QStringLiteral("insert into tbTddjSqs (RecID, SQR) values (1, '张三')"));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(201);
    QVERIFY(sheet->Active() && sheet->Loaded());
    QCOMPARE(c.Ctrl->CurrentIndex(), 0);
    QCOMPARE(sheet->FieldCount(), 6);
    auto* edit = c.Control<QLineEdit>(201, QStringLiteral("edSQR"));
    QVERIFY(edit);
    QCOMPARE(sheet->FindFieldByID(20101)->Control.data(), edit);
    QCOMPARE(edit->text(), QStringLiteral("张三"));
    // The stored layout's colour.
    QCOMPARE(c.Hosts[201]->palette().color(QPalette::Window), QColor(Qt::white));
    // Fields track changes only while their sheet is the active one.
    QVERIFY(sheet->FindFieldByID(20101)->Tracking);
    const int controls = int(c.Hosts[201]->findChildren<QWidget*>().size());
    c.Activate(202);
    QVERIFY(!sheet->Active());
    QVERIFY(!sheet->FindFieldByID(20101)->Tracking);
    c.Activate(201);
    // Coming back builds nothing again.
    QCOMPARE(int(c.Hosts[201]->findChildren<QWidget*>().size()), controls);
    QCOMPARE(sheet->FieldCount(), 6);
    QCOMPARE(sheet->FieldByDescription(QStringLiteral("sqr"), 0), sheet->FindFieldByID(20101));
    QCOMPARE(sheet->FieldIndexByName(QStringLiteral("ZJHM")), 2);
}

void TestSheetCtrl::desBoxHintLandsOnHost() {
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    c.Activate(201);
    QWidget* host = c.Hosts[201].get();
    auto* label = c.Control<QLabel>(201, QStringLiteral("lblSQR"));
    QVERIFY(label);
    QCOMPARE(LayoutControl(label)->Hint, QStringLiteral("DesBox"));
    QCOMPARE(label->parentWidget(), host);
    // A component naming an earlier one lands in it.
    auto* title = c.Control<QLabel>(201, QStringLiteral("lblTitle"));
    QCOMPARE(title->parentWidget(), c.Control<QWidget>(201, QStringLiteral("pnlHead")));
    QVERIFY(c.Sheet(201)->LayoutErrors.isEmpty());
}

void TestSheetCtrl::bindingOfGridsAndNavigators() {
    TSheetCase c;
    QCOMPARE(c.Setup(1), QString());
    QCOMPARE(c.Open(), 0);
    c.Activate(102);
    // A detail grid shows its detail table; its navigator has no refresh button.
    auto* grid = c.Control<Layout::TDBGrid>(102, QStringLiteral("grdParcels"));
    QVERIFY(grid);
    QCOMPARE(ControlDataSource(grid), c.Table(QStringLiteral("TBJSYDYDQKD10201"))->DataSource());
    auto* navigator = c.Control<Layout::TDBNavigator>(102, QStringLiteral("navParcels"));
    QVERIFY(navigator);
    QVERIFY(!(navigator->VisibleButtons() & (1 << Layout::nbRefresh)));
    QVERIFY(navigator->VisibleButtons() & (1 << Layout::nbInsert));

    // On a sheet that may only be looked at, navigators keep the four moving buttons.
    TSheetCase readOnly;
    QCOMPARE(readOnly.Setup(1), QString());
    QCOMPARE(readOnly.Open(TRecItem::kAllRights & ~qint64(2)), 0);
    readOnly.Activate(102);
    auto* browse = readOnly.Control<Layout::TDBNavigator>(102, QStringLiteral("navParcels"));
    QCOMPARE(browse->VisibleButtons(),
             (1 << Layout::nbFirst) | (1 << Layout::nbPrior) | (1 << Layout::nbNext) | (1 << Layout::nbLast));
}

// A DB control grid shows one panel per record: the real controls stand on the
// current record's panel and edit it; a click on another record's panel makes that
// record current.
void TestSheetCtrl::controlGridRepeatsItsPanel() {
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    c.Rec(QStringLiteral(
        "insert into tbTddjQlr (RecID, DetailNum1, QLRMC, ZJHM) values (1, 1, '张三', '3301'), "
        "(1, 2, '李四', '3302'), (1, 3, '王五', '3303')"));
    QCOMPARE(c.Open(), 0);
    c.Activate(204);
    QWidget* host = c.Hosts[204].get();
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    auto* grid = c.Control<Layout::TDBCtrlGrid>(204, QStringLiteral("ctlQlr"));
    auto* name = c.Control<QLineEdit>(204, QStringLiteral("edCtlQLRMC"));
    auto* number = c.Control<QLineEdit>(204, QStringLiteral("edCtlZJHM"));
    QVERIFY(grid && name && number);
    QCOMPARE(name->parentWidget(), grid->Panel());
    TDataSet* rows = c.Rows(QStringLiteral("tbTddjQlr"));
    QCOMPARE(ControlDataSource(name), c.Table(QStringLiteral("tbTddjQlr"))->DataSource());
    QCOMPARE(grid->RecordCount(), 3);
    QCOMPARE(grid->PanelsShown(), 4);
    QCOMPARE(grid->CurrentRecord(), rows->CurrentIndex());

    // Picking the first record's panel: the controls move there and show it.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->RecordRect(0).bottomRight() - QPoint(3, 3));
    QCOMPARE(rows->CurrentIndex(), 0);
    QCOMPARE(grid->CurrentRecord(), 0);
    QCOMPARE(grid->Panel()->geometry(), grid->RecordRect(0));
    QCOMPARE(name->text(), QStringLiteral("张三"));
    QCOMPARE(number->text(), QStringLiteral("3301"));
    // The third record's panel, then typing into it.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->RecordRect(2).bottomRight() - QPoint(3, 3));
    QCOMPARE(rows->CurrentIndex(), 2);
    QCOMPARE(grid->Panel()->geometry(), grid->RecordRect(2));
    QCOMPARE(name->text(), QStringLiteral("王五"));
    name->setFocus();
    name->selectAll();
    TypeText(name, QStringLiteral("赵六"));
    // Leaving for the second record stores what was typed.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->RecordRect(1).bottomRight() - QPoint(3, 3));
    QCOMPARE(rows->CurrentIndex(), 1);
    QCOMPARE(name->text(), QStringLiteral("李四"));
    const int column = rows->FieldByName(QStringLiteral("QLRMC")).Index();
    QCOMPARE(rows->ValueAt(2, column).toString(), QStringLiteral("赵六"));
    // The sheet's other grid shows the same rows.
    QCOMPARE(c.Control<Layout::TDBGrid>(204, QStringLiteral("grdQLR"))->model()->rowCount(), 3);

    // A new record gets a panel of its own and becomes current; beyond four panels
    // the grid scrolls.
    rows->Append();
    rows->FieldByName(QStringLiteral("QLRMC")).SetValue(QStringLiteral("钱七"));
    rows->Post();
    rows->Append();
    rows->FieldByName(QStringLiteral("QLRMC")).SetValue(QStringLiteral("孙八"));
    rows->Post();
    QCOMPARE(grid->RecordCount(), 5);
    QCOMPARE(grid->CurrentRecord(), 4);
    QVERIFY(!grid->RecordRect(4).isEmpty());
    QVERIFY(grid->RecordRect(0).isEmpty());
    QCOMPARE(name->text(), QStringLiteral("孙八"));
    QTest::keyClick(grid, Qt::Key_Home);
    QCOMPARE(rows->CurrentIndex(), 0);
    QCOMPARE(grid->TopRecord(), 0);

    const QImage shot = grid->grab().toImage();
    QVERIFY(!shot.isNull());
    if (const QByteArray dir = qgetenv("QX_SHOT_DIR"); !dir.isEmpty())
        host->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/sheet204_ctrlgrid.png"));
}

void TestSheetCtrl::damagedLayoutShowsThePlainLayout_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("random bytes") << "random";
    QTest::newRow("flipped bytes") << "flipped";
    QTest::newRow("cut to 20 bytes") << "cut";
}

// A layout that cannot be read is reported once, naming the sheet; its fields are
// shown plainly, so the clerk can fill the required ones and save.
void TestSheetCtrl::damagedLayoutShowsThePlainLayout() {
    QFETCH(QString, damage);
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QByteArray blob;
    {
        TSqlStatement q(c.Main(),
                        QStringLiteral("select Content from tcInSheetDesign where InSheetID = 201"));
        QVERIFY(q.Step());
        blob = q.Value(0).toByteArray();
    }
    QVERIFY(blob.size() > 100);
    if (damage == QLatin1String("random")) {
        std::mt19937 random(20260612);
        for (char& b : blob)
            b = char(random() & 0xFF);
    } else if (damage == QLatin1String("flipped")) {
        for (int i = 4; i < 40; ++i)
            blob[i] = char(blob.at(i) ^ 0xFF);
    } else {
        blob = blob.left(20);
    }
    {
        TSqlStatement q(c.Main(),
                        QStringLiteral("update tcInSheetDesign set Content = ?1 where InSheetID = 201"));
        q.Bind(1, blob);
        q.Run();
    }
    c.Rec(QStringLiteral("insert into tbTddjSqs (RecID) values (1)"));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(201);
    QVERIFY(sheet->LayoutDamaged());
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(prompter.Calls().at(0).Kind, TMsgKind::Warning);
    QVERIFY2(prompter.Texts().at(0).startsWith(QStringLiteral("表单[土地登记申请书]的界面定义已损坏：")),
             qPrintable(prompter.Texts().at(0)));
    // Every field of the main record has a control; the first is the applicant's.
    for (int i = 0; i < sheet->FieldCount(); ++i) {
        TCustomField* f = sheet->Field(i);
        if (f->Visible && f->SeniorInFieldID == 0)
            QVERIFY2(f->Control, qPrintable(f->InFieldName));
    }
    auto* applicant =
        qobject_cast<QLineEdit*>(sheet->Field(sheet->FieldIndexByName(QStringLiteral("SQR")))->Control);
    QVERIFY(applicant);
    QCOMPARE(c.Control<QLabel>(201, QStringLiteral("lblPlain1"))->text(), QStringLiteral("申请人："));
    // Required fields are asked for, and once typed the case saves.
    QCOMPARE(sheet->Validate(), QStringLiteral("表单[土地登记申请书]的字段：“申请人，证件号码”不能为空"));
    c.Hosts[201]->show();
    auto* number =
        qobject_cast<QLineEdit*>(sheet->Field(sheet->FieldIndexByName(QStringLiteral("ZJHM")))->Control);
    for (const auto& [edit, text] :
         {std::pair{applicant, QStringLiteral("张三")}, std::pair{number, QStringLiteral("330102")}}) {
        edit->setFocus();
        TypeText(edit, text);
        // Leaving the edit stores what was typed.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }
    QCOMPARE(sheet->Validate(), QString());
    QVERIFY(sheet->CanLeave());
    QCOMPARE(c.RecValue(QStringLiteral("select SQR from tbTddjSqs")).toString(), QStringLiteral("张三"));
    // Activating again says nothing more.
    c.Activate(202);
    c.Activate(201);
    QCOMPARE(prompter.Calls().size(), 1);
}

// A layout that lacks the control of a required field (here: the applicant's) cannot
// show it; the save is not refused for it.
void TestSheetCtrl::fieldsThatAreNotShownAreNotAskedFor() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(201);
    QVERIFY(!sheet->LayoutDamaged());
    QCOMPARE(sheet->Validate(), QStringLiteral("表单[土地登记申请书]的字段：“申请人，证件号码”不能为空"));
    TCustomField* applicant = sheet->Field(sheet->FieldIndexByName(QStringLiteral("SQR")));
    delete applicant->Control;
    applicant->Control = nullptr;
    QCOMPARE(sheet->Validate(), QStringLiteral("表单[土地登记申请书]的字段：“证件号码”不能为空"));
    applicant->Visible = false;
    QCOMPARE(sheet->Validate(), QStringLiteral("表单[土地登记申请书]的字段：“证件号码”不能为空"));
}

void TestSheetCtrl::fieldsWithoutTheirColumn_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("description");
    QTest::newRow("a required edit") << "SQR"
                                     << "申请人";
    QTest::newRow("an edit") << "TXDZ"
                             << "通讯地址";
    QTest::newRow("a combo box") << "ZJLX"
                                 << "证件类型";
}

// The case file's table lacks the column of a field (the configuration was edited
// elsewhere): the clerk is told once when the case opens; the field's control takes
// neither the focus nor typing and says why; a required one refuses the save with
// that reason, and the other fields are filled in and saved as usual.
void TestSheetCtrl::fieldsWithoutTheirColumn() {
    QFETCH(QString, column);
    QFETCH(QString, description);
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    c.Rec(QStringLiteral("alter table tbTddjSqs drop column %1").arg(column));
    c.Rec(QStringLiteral("insert into tbTddjSqs (RecID) values (1)"));
    QCOMPARE(c.Open(), 0);
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(prompter.Calls().at(0).Kind, TMsgKind::Warning);
    const QString report = prompter.Texts().at(0);
    QVERIFY2(report.contains(QStringLiteral("表单[土地登记申请书]的字段“%1”：表“tbTddjSqs”中没有列“%2”")
                                 .arg(description, column)),
             qPrintable(report));
    QCOMPARE(report.count(QStringLiteral("表单[")), 1);

    TInSheet* sheet = c.Activate(201);
    c.Activate(202);
    c.Activate(201);
    QCOMPARE(prompter.Calls().size(), 1);
    QWidget* host = c.Hosts[201].get();
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    TCustomField* field = sheet->Field(sheet->FieldIndexByName(column));
    QVERIFY(field->ColumnMissing());
    QWidget* control = field->Control;
    QVERIFY(control);
    QCOMPARE(control->focusPolicy(), Qt::NoFocus);
    QVERIFY2(control->toolTip().contains(QStringLiteral("“tbTddjSqs”中没有此字段的列“%1”").arg(column)),
             qPrintable(control->toolTip()));
    SaveShot(host, QStringLiteral("sheet201_without_%1").arg(column));
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // A click does not put the cursor there, and typing goes nowhere.
        auto* before = c.Control<QLineEdit>(201, QStringLiteral("edSQRQ"));
        before->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(!edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QCOMPARE(edit->text(), QString());
        QVERIFY(edit->isReadOnly());
    } else {
        auto* combo = qobject_cast<QComboBox*>(control);
        QVERIFY(combo);
        QVERIFY(!combo->isEnabled());
        QVERIFY(c.Control<QComboBox>(201, QStringLiteral("cbDJLX"))->isEnabled());
    }
    // The other fields are typed into as usual.
    for (const char* name : {"edSQR", "edZJHM", "edTXDZ"}) {
        auto* edit = c.Control<QLineEdit>(201, QLatin1String(name));
        if (edit == control)
            continue;
        edit->setFocus(Qt::MouseFocusReason);
        QVERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("A%1").arg(QLatin1String(name)));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    if (column == QLatin1String("SQR")) {
        // The required value cannot be stored: the save says so instead of passing.
        const QString message = sheet->Validate();
        QVERIFY2(message.contains(
                     QStringLiteral("表单[土地登记申请书]的字段“申请人”不能保存：报件文件的表“tbTddjSqs”"
                                    "中没有列“SQR”")),
                 qPrintable(message));
        QVERIFY(!sheet->CanLeave());
        QCOMPARE(prompter.Texts().last(), message);
        QVERIFY(c.RecValue(QStringLiteral("select ZJHM from tbTddjSqs")).isNull());
    } else {
        QCOMPARE(sheet->Validate(), QString());
        QVERIFY(sheet->CanLeave());
        QCOMPARE(prompter.Calls().size(), 1);
        QCOMPARE(c.RecValue(QStringLiteral("select SQR from tbTddjSqs")).toString(),
                 QStringLiteral("AedSQR"));
        QCOMPARE(c.RecValue(QStringLiteral("select ZJHM from tbTddjSqs")).toString(),
                 QStringLiteral("AedZJHM"));
    }
}

void TestSheetCtrl::commandsFollowTheSheets() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    TInSheetCtrl* ctrl = c.MakeController();
    TActionCommandBar bar;
    QAction save(QStringLiteral("存盘"));
    save.setData(1000);
    QAction saveAll(QStringLiteral("全部存盘"));
    saveAll.setData(1001);
    // As the window starts them.
    save.setEnabled(false);
    saveAll.setEnabled(false);
    bar.AddItem(&save);
    bar.AddItem(&saveAll);
    ctrl->SetBarManager(&bar);
    QCOMPARE(ctrl->Open(), 0);
    auto host = std::make_unique<QWidget>();
    ctrl->SheetAt(0)->Host = host.get();
    ctrl->SwitchTo(0);
    TCustomSheet* sheet = ctrl->SheetAt(0);
    // Activation writes the first calculations: the case's row exists now.
    QCOMPARE(c.RecCount(QStringLiteral("tbTddjSqs")), 1);
    QVERIFY(!save.isEnabled());
    QVERIFY(!saveAll.isEnabled());

    // A change marks the sheet modified: both commands come on.
    TDataSet* ds = c.Rows(QStringLiteral("tbTddjSqs"));
    TSheetCase::Put(ds, QStringLiteral("SQR"), QStringLiteral("张三"));
    QVERIFY(sheet->Modified());
    QCOMPARE(ctrl->ModifiedCount(), 1);
    QVERIFY(save.isEnabled());
    QVERIFY(saveAll.isEnabled());

    // "存盘" runs the sheet's save with its check: the ID number is still missing.
    save.trigger();
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("表单[土地登记申请书]的字段：“证件号码”不能为空")});
    QCOMPARE(prompter.Calls().at(0).Kind, TMsgKind::Warning);
    QVERIFY(sheet->Modified());
    QVERIFY(c.RecValue(QStringLiteral("select SQR from tbTddjSqs where RecID = 1")).isNull());

    TSheetCase::Put(ds, QStringLiteral("ZJHM"), QStringLiteral("330106198001010011"));
    save.trigger();
    QCOMPARE(prompter.Calls().size(), 1);
    QVERIFY(!sheet->Modified());
    QCOMPARE(ctrl->ModifiedCount(), 0);
    QVERIFY(!save.isEnabled());
    QVERIFY(!saveAll.isEnabled());
    QCOMPARE(c.RecValue(QStringLiteral("select SQR from tbTddjSqs where RecID = 1")).toString(),
             QStringLiteral("张三"));
    ctrl->SetBarManager(nullptr);
}

void TestSheetCtrl::barVisibilityWaitsForTheEvent() {
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    TInSheetCtrl* ctrl = c.MakeController();
    auto bar = std::make_unique<TActionCommandBar>();
    QAction phrases(QStringLiteral("取惯用语"));
    phrases.setData(1002);
    phrases.setVisible(false);
    bar->AddItem(&phrases);
    ctrl->SetBarManager(bar.get());
    int runs = 0;
    ctrl->SetCommand(
        1002, true, [&runs] { ++runs; }, true);
    // Given its handler at once, shown only after the event in progress.
    QVERIFY(bar->Handler(0));
    QVERIFY(!phrases.isVisible());
    QCoreApplication::processEvents();
    QVERIFY(phrases.isVisible());
    QVERIFY(phrases.isEnabled());
    phrases.trigger();
    QCOMPARE(runs, 1);
    // A tag no item carries changes nothing; a bar that went is not touched.
    ctrl->SetCommand(4711, false, nullptr, false);
    ctrl->SetCommand(1002, false, nullptr, false);
    bar.reset();
    QCoreApplication::processEvents();
    QVERIFY(!ctrl->BarManager());
}

void TestSheetCtrl::updateFieldReachesOtherSheets() {
    TSheetCase c;
    QCOMPARE(c.Setup(1), QString());
    c.Rec(QStringLiteral("insert into tbJsydMjhz (RecID) values (1)"));
    c.Rec(
        QStringLiteral("insert into TBJSYDMJHZD10404 (RecID, DetailNum1, DLBM, MJ) values (1, 1, '011', 2), "
                       "(1, 2, '013', 1)"));
    QCOMPARE(c.Open(), 0);
    c.Activate(104);
    TDataSet* totals = c.Rows(QStringLiteral("tbJsydMjhz"));
    QCOMPARE(totals->FieldByName(QStringLiteral("ZMJ")).AsFloat(), 3.0);
    QVERIFY(totals->FieldByName(QStringLiteral("BCZE")).IsNull() ||
            totals->FieldByName(QStringLiteral("BCZE")).AsFloat() == 0.0);
    // The compensation standard of sheet 103 enters the total of sheet 104.
    c.Activate(103);
    TSheetCase::Put(c.Rows(QStringLiteral("tbJsydZdbc")), QStringLiteral("ZDBCBZ"), 30000);
    QCOMPARE(totals->FieldByName(QStringLiteral("BCZE")).AsFloat(), 3.0 * 15 * 30000 / 10000);
    // Operations reach fields by the same lists.
    c.Ctrl->DispatchOperation(QStringLiteral("UpdateField"), QStringLiteral("10417=104"),
                              QStringLiteral("文号"));
    QCOMPARE(totals->FieldByName(QStringLiteral("PWWH")).AsString(), QStringLiteral("文号"));
    // Lists naming sheets or fields that are not loaded are passed over.
    c.Ctrl->RecalculateFields(true, QStringLiteral("10101=101;x=y;10416=104"));
    QVERIFY(!c.Ctrl->ListedField(QStringLiteral("10101=101")));
}

void TestSheetCtrl::reloadShowsAnotherCase() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    c.Rec(QStringLiteral("insert into toRec (RecID, BizID) values (2, 2)"));
    c.Rec(
        QStringLiteral("insert into tbTddjSqs (RecID, SQR, ZJHM) values (1, '张三', 'A'), (2, '李四', 'B')"));
    c.Rec(
        QStringLiteral("insert into tbTddjQlr (RecID, DetailNum1, QLRMC) values (2, 1, '甲'), (2, 5, '乙')"));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(201);
    auto* edit = c.Control<QLineEdit>(201, QStringLiteral("edSQR"));
    QCOMPARE(edit->text(), QStringLiteral("张三"));
    TSheetCase::Put(c.Rows(QStringLiteral("tbTddjSqs")), QStringLiteral("SQR"), QStringLiteral("王五"));
    QVERIFY(sheet->Modified());

    TRecItem next = c.Ctrl->RecItem;
    next.RecID = 2;
    prompter.Answer(TMsgResult::No);
    c.Ctrl->Reload(next);
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("是否保存当前案卷数据？")});
    QCOMPARE(prompter.Calls().at(0).Kind, TMsgKind::Warning);
    // The same sheets, fields and controls show the other case.
    QCOMPARE(c.Ctrl->InSheet(0), sheet);
    QCOMPARE(sheet->RecID(), 2);
    QVERIFY(!sheet->Modified());
    QCOMPARE(c.Ctrl->ModifiedCount(), 0);
    QCOMPARE(edit->text(), QStringLiteral("李四"));
    QCOMPARE(c.Table(QStringLiteral("tbTddjQlr"))->LastDetailNum, 5);
    QCOMPARE(c.Table(QStringLiteral("tbTddjQlr"))->KeyValue, 2);
    // The fields still follow their columns.
    TSheetCase::Put(c.Rows(QStringLiteral("tbTddjSqs")), QStringLiteral("SQR"), QStringLiteral("赵六"));
    QVERIFY(sheet->Modified());
    QCOMPARE(sheet->SaveChecked(), QString());
    QCOMPARE(c.RecValue(QStringLiteral("select SQR from tbTddjSqs where RecID = 2")).toString(),
             QStringLiteral("赵六"));
    // The first case kept what it had: the question was answered no.
    QCOMPARE(c.RecValue(QStringLiteral("select SQR from tbTddjSqs where RecID = 1")).toString(),
             QStringLiteral("张三"));
}

void TestSheetCtrl::reloadKeepsTheCaseWhenTheSaveIsRefused() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    c.Rec(QStringLiteral("insert into toRec (RecID, BizID) values (2, 2)"));
    c.Rec(
        QStringLiteral("insert into tbTddjSqs (RecID, SQR, ZJHM) values (1, '张三', 'A'), (2, '李四', 'B')"));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(201);
    TDataSet* rows = c.Rows(QStringLiteral("tbTddjSqs"));
    // The ID number emptied: the save the clerk asks for is refused by the check.
    TSheetCase::Put(rows, QStringLiteral("SQR"), QStringLiteral("王五"));
    TSheetCase::Put(rows, QStringLiteral("ZJHM"), QString());
    TRecItem next = c.Ctrl->RecItem;
    next.RecID = 2;
    prompter.Answer(TMsgResult::Yes);
    QVERIFY(!c.Ctrl->ReloadChecked(next));
    QCOMPARE(prompter.Texts(),
             (QStringList{QStringLiteral("是否保存当前案卷数据？"),
                          QStringLiteral("表单[土地登记申请书]的字段：“证件号码”不能为空")}));
    // Still the first case, with the clerk's change.
    QCOMPARE(c.Ctrl->RecItem.RecID, 1);
    QCOMPARE(sheet->RecID(), 1);
    QVERIFY(sheet->Modified());
    QCOMPARE(rows->FieldByName(QStringLiteral("SQR")).AsString(), QStringLiteral("王五"));

    // Mended, the save goes through and the other case is shown.
    TSheetCase::Put(rows, QStringLiteral("ZJHM"), QStringLiteral("A2"));
    prompter.Answer(TMsgResult::Yes);
    QVERIFY(c.Ctrl->ReloadChecked(next));
    QCOMPARE(c.Ctrl->RecItem.RecID, 2);
    QCOMPARE(c.RecValue(QStringLiteral("select SQR from tbTddjSqs where RecID = 1")).toString(),
             QStringLiteral("王五"));
    QCOMPARE(c.Rows(QStringLiteral("tbTddjSqs"))->FieldByName(QStringLiteral("SQR")).AsString(),
             QStringLiteral("李四"));
}

QTEST_MAIN(TestSheetCtrl)
#include "tst_sheet_ctrl.moc"
