// The buttons of the demo's sheet layouts at work: navigator buttons following their
// table (enabling, delete question, clearing), text buttons bound by style
// (recalculation, detail import and export, column choice, the outside-library call).

#include "data/utAppState.h"
#include "platform/qxPrompter.h"
#include "qxSheetCase.h"
#include "sheets/controllers/utOutsideCall.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/qxDBNavBtn.h"
#include "sheets/controls/qxDBTextBtn.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utSheetHooks.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

const QString kMaterials = QStringLiteral("TBTDDJSHYJD20304");
const QString kPoints = QStringLiteral("TBTDDJJZDCD20803");

// A review version with n supplementary materials.
void AddMaterials(TSheetCase& c, int n) {
    c.Rec(QStringLiteral("insert into tbTddjShyj (RecID, DetailNum1, SHYJ) values (1, 1, '初审')"));
    for (int i = 1; i <= n; ++i)
        c.Rec(QStringLiteral("insert into TBTDDJSHYJD20304 (RecID, DetailNum1, SeniorDetailNum, CLMC) values "
                             "(1, %1, 1, '材料%1')")
                  .arg(i));
}

// A boundary row of parcel 1 with n boundary points.
void AddPoints(TSheetCase& c, int n) {
    c.Rec(QStringLiteral("insert into tbTddjJzdc (RecID, DetailNum1) values (1, 1)"));
    for (int i = 1; i <= n; ++i)
        c.Rec(QStringLiteral("insert into TBTDDJJZDCD20803 (RecID, DetailNum1, SeniorDetailNum, JZDH) values "
                             "(1, %1, 1, 'J%1')")
                  .arg(i));
}

QMap<QString, bool> EnabledStates(TSheetCase& c, int sheetId, const QStringList& names) {
    QMap<QString, bool> states;
    for (const QString& name : names)
        if (auto* button = c.Control<TqxDBNavBtn>(sheetId, name))
            states.insert(name, button->isEnabled());
    return states;
}

const QStringList kMaterialButtons{"btnFirst",  "btnPrior", "btnNext",  "btnLast", "btnAppend",
                                   "btnDelete", "btnEdit",  "btnClear", "btnQuery"};

} // namespace

class TestLayoutButtons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void navigatorButtonsFollowTheTable();
    void navigatorButtonsOfAReadOnlySheet();
    void deletingAsks_data();
    void deletingAsks();
    void clearing_data();
    void clearing();
    void refreshRecalculates();
    void detailImportNotAvailableYet();
    void columnChoiceGoesToEveryRow();
    void outsideCall_data();
    void outsideCall();
};

void TestLayoutButtons::navigatorButtonsFollowTheTable() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    AddMaterials(c, 0);
    QCOMPARE(c.Open(), 0);
    c.Activate(203);
    TDataSet* materials = c.Rows(kMaterials);
    QVERIFY(materials->IsEmpty());
    // An empty table: only appending and editing make sense.
    QMap<QString, bool> expected{{"btnFirst", false}, {"btnPrior", false}, {"btnNext", false},
                                 {"btnLast", false},  {"btnAppend", true}, {"btnDelete", false},
                                 {"btnEdit", true},   {"btnClear", false}, {"btnQuery", false}};
    QCOMPARE(EnabledStates(c, 203, kMaterialButtons), expected);

    // Three rows appended through the button, the cursor on the last.
    auto* append = c.Control<TqxDBNavBtn>(203, QStringLiteral("btnAppend"));
    for (int i = 1; i <= 3; ++i) {
        append->click();
        QCOMPARE(materials->State(), TDataSetState::Insert);
        QVERIFY(!c.Control<TqxDBNavBtn>(203, QStringLiteral("btnEdit"))->isEnabled());
        TSheetCase::Put(materials, QStringLiteral("CLMC"), QStringLiteral("材料%1").arg(i));
        QVERIFY(materials->Post());
    }
    QCOMPARE(materials->RecordCount(), 3);
    expected = {{"btnFirst", true}, {"btnPrior", true},  {"btnNext", false},
                {"btnLast", false}, {"btnAppend", true}, {"btnDelete", true},
                {"btnEdit", true},  {"btnClear", true},  {"btnQuery", true}};
    QCOMPARE(EnabledStates(c, 203, kMaterialButtons), expected);
    c.Control<TqxDBNavBtn>(203, QStringLiteral("btnFirst"))->click();
    QCOMPARE(materials->RecNo(), 1);
    QVERIFY(!c.Control<TqxDBNavBtn>(203, QStringLiteral("btnPrior"))->isEnabled());
    QVERIFY(c.Control<TqxDBNavBtn>(203, QStringLiteral("btnLast"))->isEnabled());
    c.Control<TqxDBNavBtn>(203, QStringLiteral("btnNext"))->click();
    QCOMPARE(materials->RecNo(), 2);
    QVERIFY(prompter.Calls().isEmpty());
}

void TestLayoutButtons::navigatorButtonsOfAReadOnlySheet() {
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    AddMaterials(c, 2);
    c.Rec(QStringLiteral(
        "insert into tbTddjQlr (RecID, DetailNum1, QLRMC) values (1, 1, '张三'), (1, 2, '李四')"));
    QCOMPARE(c.Open(TRecItem::kAllRights & ~qint64(2)), 0);
    c.Activate(203);
    // Rows to delete, but the sheet may only be looked at: the editing buttons lose
    // their table, the moving ones keep it.
    QMap<QString, bool> expected{{"btnFirst", true}, {"btnPrior", true},   {"btnNext", false},
                                 {"btnLast", false}, {"btnAppend", false}, {"btnDelete", false},
                                 {"btnEdit", false}, {"btnClear", false},  {"btnQuery", true}};
    c.Rows(kMaterials)->Last();
    QCOMPARE(EnabledStates(c, 203, kMaterialButtons), expected);
    for (const char* name : {"btnAppend", "btnDelete", "btnEdit", "btnClear"})
        QVERIFY(!c.Control<TqxDBNavBtn>(203, QLatin1String(name))->DataSource());
    QVERIFY(c.Control<TqxDBNavBtn>(203, QStringLiteral("btnFirst"))->DataSource());
    // The same for buttons on the sheet's own table (Tag 1).
    c.Activate(204);
    QVERIFY(!c.Control<TqxDBNavBtn>(204, QStringLiteral("btnQlrDelete"))->isEnabled());
    QVERIFY(!c.Control<TqxDBNavBtn>(204, QStringLiteral("btnQlrAppend"))->isEnabled());
    QVERIFY(c.Control<TqxDBNavBtn>(204, QStringLiteral("btnQlrFirst"))->isEnabled());
}

void TestLayoutButtons::deletingAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("confirmed") << int(TMsgResult::Ok) << 1;
    QTest::newRow("cancelled") << int(TMsgResult::Cancel) << 2;
}

void TestLayoutButtons::deletingAsks() {
    QFETCH(int, answer);
    QFETCH(int, left);
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    AddMaterials(c, 2);
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(203);
    prompter.Answer(TMsgResult(answer));
    c.Control<TqxDBNavBtn>(203, QStringLiteral("btnDelete"))->click();
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("删除记录吗?")});
    QCOMPARE(prompter.Calls().at(0).Kind, TMsgKind::Confirmation);
    QCOMPARE(prompter.Calls().at(0).Buttons, TMsgButtons::OkCancel);
    QCOMPARE(c.Rows(kMaterials)->RecordCount(), left);
    if (left == 1)
        QVERIFY(sheet->Modified());
}

void TestLayoutButtons::clearing_data() {
    QTest::addColumn<int>("sheetId");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("questions");
    // The boundary points' clear button has ConfirmDelete off.
    QTest::newRow("without a question") << 208 << "btnJzdClear" << kPoints << QStringList();
    QTest::newRow("after the question") << 203 << "btnClear" << kMaterials << QStringList{"删除记录吗?"};
}

void TestLayoutButtons::clearing() {
    QFETCH(int, sheetId);
    QFETCH(QString, button);
    QFETCH(QString, table);
    QFETCH(QStringList, questions);
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    AddMaterials(c, 4);
    AddPoints(c, 4);
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(sheetId);
    QCOMPARE(c.Rows(table)->RecordCount(), 4);
    c.Rows(table)->First();
    if (!questions.isEmpty())
        prompter.Answer(TMsgResult::Ok);
    auto* clear = c.Control<TqxDBNavBtn>(sheetId, button);
    QVERIFY(clear->isEnabled());
    clear->click();
    QCOMPARE(prompter.Texts(), questions);
    QVERIFY(c.Rows(table)->IsEmpty());
    QVERIFY(!clear->isEnabled());
    QVERIFY(sheet->Modified());
    QVERIFY(sheet->CanLeave());
    QCOMPARE(c.RecCount(table), 0);
}

void TestLayoutButtons::refreshRecalculates() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    c.Rec(QStringLiteral("insert into tbTddjJzw (RecID, DetailNum1, JZWMC, JZMJ, CS, ZJZMJ) values "
                         "(1, 1, '仓库', 120, 3, 999)"));
    QCOMPARE(c.Open(), 0);
    c.Activate(206);
    TDataSet* rows = c.Rows(QStringLiteral("tbTddjJzw"));
    auto* refresh = c.Control<TqxDBTextBtn>(206, QStringLiteral("btnZJZMJ"));
    QVERIFY(refresh && refresh->HasClickAction());
    QVERIFY(refresh->isEnabled());
    // A stale total (the field itself is read-only to the clerk).
    rows->Edit();
    ForceColumnValue(rows->FindField(QStringLiteral("ZJZMJ")), 5);
    QVERIFY(rows->Post());
    refresh->click();
    QCOMPARE(rows->FieldByName(QStringLiteral("ZJZMJ")).AsFloat(), 360.0);
    QVERIFY(prompter.Calls().isEmpty());
}

void TestLayoutButtons::detailImportNotAvailableYet() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    AddPoints(c, 1);
    QCOMPARE(c.Open(), 0);
    c.Activate(208);
    c.Control<TqxDBTextBtn>(208, QStringLiteral("btnJzdImp"))->click();
    c.Control<TqxDBTextBtn>(208, QStringLiteral("btnJzdExp"))->click();
    QCOMPARE(prompter.Texts(), (QStringList{QStringLiteral("“导入明细数据”功能暂不可用！"),
                                            QStringLiteral("“导出明细数据”功能暂不可用！")}));
    // Advice buttons of a field of kind 127 have nothing to do here.
    c.Activate(203);
    QVERIFY(!c.Control<TqxDBTextBtn>(203, QStringLiteral("btnYJMB"))->HasClickAction());
}

void TestLayoutButtons::columnChoiceGoesToEveryRow() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    AddPoints(c, 3);
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(208);
    auto* grid = c.Control<Layout::TDBGrid>(208, QStringLiteral("grdJZD"));
    sheet->SetupGridColumns(c.Hosts[208].get());
    auto visible = [grid](const QString& column) {
        return TSheetCase::ColumnVisible(grid, column);
    };
    // The read-only columns of the stored grid are the optional ones: hidden at first.
    QVERIFY(visible(QStringLiteral("JZDH")));
    QVERIFY(!visible(QStringLiteral("JBLX")) && !visible(QStringLiteral("BZ")));

    // The window answers as a clerk who ticked 界标类型 would.
    struct TChooser : IDisplayFieldChooser {
        QString Offered;
        std::optional<QString> ChooseDisplayFields(int inSheetId, int inFieldId,
                                                   const QString& current) override {
            Offered = QStringLiteral("%1/%2/%3").arg(inSheetId).arg(inFieldId).arg(current);
            return QStringLiteral("20807");
        }
    } chooser;
    {
        TServiceOverride<IDisplayFieldChooser> installed(&chooser);
        c.Control<TqxDBTextBtn>(208, QStringLiteral("btnJzdCols"))->click();
    }
    QCOMPARE(chooser.Offered, QStringLiteral("208/20803/"));
    QVERIFY(visible(QStringLiteral("JBLX")) && !visible(QStringLiteral("BZ")));
    QVERIFY(sheet->Modified());
    QVERIFY(sheet->CanLeave());
    QCOMPARE(c.RecCount(kPoints, QStringLiteral("DisplayField = '20807'")), 3);
    QVERIFY(prompter.Calls().isEmpty());
}

void TestLayoutButtons::outsideCall_data() {
    QTest::addColumn<bool>("library");
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("message");
    QTest::newRow("no library") << false << "ClassAreaTable"
                                << "程序目录中没有动态链接库 %1，此功能不可用";
    QTest::newRow("library without the function") << true << "ClassAreaTable"
                                                  << "无法执行方法：ClassAreaTable";
    QTest::newRow("called") << true << "WriteArguments" << QString();
}

void TestLayoutButtons::outsideCall() {
    QFETCH(bool, library);
    QFETCH(QString, proc);
    QFETCH(QString, message);
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    if (library) {
        const QString source = QStringLiteral(QX_TEST_PROC_LIB);
        QVERIFY(QFile::copy(source, c.Dir.File(QStringLiteral("qxArea.") + QFileInfo(source).suffix())));
    }
    c.Rec(QStringLiteral(
        "insert into tbTddjZdxx (RecID, DetailNum1, GroupSeniorID, ZDMC) values (1, 1, 0, '一号')"));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(205);
    TSheetCase::Put(c.Rows(QStringLiteral("tbTddjZdxx")), QStringLiteral("ZDMJ"), 1250.5);
    QVERIFY(sheet->Modified());
    auto* button = c.Control<TqxDBTextBtn>(205, QStringLiteral("btnZDMJ"));
    QVERIFY(button);
    if (!library) {
        // Without its library the button is disabled and says which file is missing,
        // by the platform's name for it.
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->toolTip(),
                 message.arg(QFileInfo(OutsideLibraryName(QStringLiteral("qxArea.dll"))).fileName()));
        QVERIFY(OutsideLibraryName(QStringLiteral("qxArea.dll")).contains(QStringLiteral("qxArea")));
        return;
    }
    QVERIFY(button->isEnabled() && button->HasClickAction());
    button->ProcName = proc;
    const QString display = sheet->FindFieldByID(20503)->GetDisplayText();
    button->click();

    const QString calls = c.RecFile + QStringLiteral(".calls");
    if (!message.isEmpty()) {
        // Nothing is saved and nothing called.
        QCOMPARE(prompter.Texts(), QStringList{message});
        QVERIFY(sheet->Modified());
        QVERIFY(c.RecValue(QStringLiteral("select ZDMJ from tbTddjZdxx")).isNull());
        QVERIFY(!QFile::exists(calls));
        return;
    }
    QVERIFY(prompter.Calls().isEmpty());
    // Saved first, then called with the case's particulars, then read again.
    QCOMPARE(c.RecValue(QStringLiteral("select ZDMJ from tbTddjZdxx")).toDouble(), 1250.5);
    QVERIFY(!sheet->Modified());
    QFile out(calls);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(out.readAll()).split(u'\n');
    QCOMPARE(lines.mid(1, 6), (QStringList{c.RecFile, QStringLiteral("7"), QStringLiteral("1"), display,
                                           QStringLiteral("CoreBizID=2"), QStringLiteral("205")}));
    QCOMPARE(lines.size(), 8); // the window handle first, nothing after the sheet id
}

QTEST_MAIN(TestLayoutButtons)
#include "tst_layout_buttons.moc"
