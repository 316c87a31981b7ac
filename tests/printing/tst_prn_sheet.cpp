/*
 * Runs a print sheet controller against a freshly filled record and checks the text its sheets
 * would print. Each test starts from the rows and full rights set in init(). Most go through
 * Open(), which loads the list if needed and selects a sheet by id, and then compare Text() with
 * the expected output. A scripted host plays the version dialog and keeps what it was offered,
 * while a scripted prompter keeps the messages shown. CUPS is pointed at a dead port before the
 * first test, so the refusal to print can be checked on any machine.
 */
#include "data/utDataSet.h"
#include "platform/qxPrompter.h"
#include "printing/model/utPrintService.h"
#include "printing/model/utPrnSheetCtrl.h"
#include "printing/office/utEditor.h"
#include "qxPrintFixture.h"

#include <QFileInfo>
#include <QTcpServer>
#include <QtTest>

// The print sheet model over a real configuration and report-data file: sheets and
// permissions, the versions printed by default, the version dialog with blank output
// and its undo, the all-detail-rows mode, failures of loading and of printing.
class TPrnSheetTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each test function and
    // each of its data rows. A function ending in _data feeds the test of the same name.
    void initTestCase();
    void init();
    void cleanup();
    void loadSheetsAndPermissions_data();
    void loadSheetsAndPermissions();
    void newestVersionPrintsByDefault();
    void topDetailWithoutRowsPrintsBlank();
    void twoTopDetailTablesEachOnLastRow();
    void allDetailRowsModeAndNoneTicked();
    void chooseVersions();
    void blankOutputAndRestore();
    void cancelLeavesPrintAsItWas();
    void applyVersionString();
    void missingLayoutAndTemplateSheet();
    void schedulerDownRefusesPrint();
    void viewStateFollowsPages();

private:
    TCustomPrnSheet* Open(int prnSheetId);
    static QStringList Text(TCustomPrnSheet* sheet);

    // Members are destroyed from the last to the first, so the controller goes before the host
    // whose raw pointer it was given. Keep this order if a member is added.
    std::unique_ptr<TPrintFixture> F;
    std::unique_ptr<TScriptedPrompter> P;
    std::unique_ptr<TScriptedPrnHost> Host;
    std::unique_ptr<TPrnSheetCtrl> Ctrl;
};

void TPrnSheetTest::initTestCase() {
    // Standard paths now lead to test locations, so a run does not touch the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    // No scheduler answers on a port nobody listens on: printing here never reaches a
    // printer of the machine.
    QTcpServer probe;
    // Listening without a port number lets the system pick a free one. It must be read before
    // close(), after which serverPort() returns 0.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(port));
}

void TPrnSheetTest::init() {
    F = std::make_unique<TPrintFixture>();
    const QString error = F->Setup();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    F->Rec("insert into tbP7Main (RecID, SQR, JE) values (1, '张三', 1234.5)");
    // Three versions, numbered by DetailNum1. The highest number, 3, is the one the tests expect
    // by default.
    F->Rec("insert into tbP7Ver (RecID, DetailNum1, SHYJ) values (1, 1, '意见一'), (1, 2, '意见二'), (1, 3, "
           "'意见三')");
    // SeniorDetailNum ties a material to the DetailNum1 of its version: versions 1 and 2 have one
    // material each, version 3 has two. The printed materials thus show which versions were taken.
    F->Rec("insert into TBP7VERD70202 (RecID, DetailNum1, SeniorDetailNum, CLMC) values "
           "(1, 1, 1, '材料1甲'), (1, 2, 2, '材料2甲'), (1, 3, 3, '材料3甲'), (1, 4, 3, '材料3乙')");
    // Two notes against three versions, so the last row has a different number in each table.
    F->Rec("insert into tbP7Note (RecID, DetailNum1, SM) values (1, 1, '说明一'), (1, 2, '说明二')");
    P = std::make_unique<TScriptedPrompter>();
    Host = std::make_unique<TScriptedPrnHost>();
    Ctrl = std::make_unique<TPrnSheetCtrl>(Host.get());
    // The record number is set both on the controller and in its RecItem. Rights start complete,
    // and a test that needs fewer overwrites them before LoadSheets().
    Ctrl->RecID = 1;
    Ctrl->RecItem.RecID = 1;
    Ctrl->RecItem.BizID = Ctrl->RecItem.PrnBizID = 7;
    Ctrl->RecItem.Rights = TRecItem::kAllRights;
}

void TPrnSheetTest::cleanup() {
    // The reverse of the order in init(): the controller goes before its host, and the fixture
    // with the data goes last.
    Ctrl.reset();
    Host.reset();
    P.reset();
    F.reset();
}

// Loads the list only while it is empty, so a second call in one test moves the selection and
// sheet pointers from the first call stay usable. Rows a test wants changed must be changed before
// the sheet is opened.
TCustomPrnSheet* TPrnSheetTest::Open(int prnSheetId) {
    if (Ctrl->Count() == 0)
        Ctrl->LoadSheets(0);
    for (int i = 0; i < Ctrl->Count(); ++i) {
        if (Ctrl->Sheet(i)->PrnSheetID == prnSheetId) {
            Ctrl->Select(i);
            return Ctrl->Sheet(i);
        }
    }
    // An id outside the list leaves the selection alone and gives null.
    return nullptr;
}

// Collects the text of the pages in order, so a comparison checks the sequence of the output as
// well as its content. A sheet that is no report, or has no document, gives an empty list.
QStringList TPrnSheetTest::Text(TCustomPrnSheet* sheet) {
    auto* report = dynamic_cast<TReportPrnSheet*>(sheet);
    QStringList all;
    if (!report || !report->Document())
        return all;
    for (int i = 0; i < report->Document()->PageCount(); ++i)
        all << report->Document()->PageText(i);
    return all;
}

void TPrnSheetTest::loadSheetsAndPermissions_data() {
    QTest::addColumn<qint64>("rights");
    QTest::addColumn<int>("single");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("disabled");
    QTest::newRow("all rights") << TRecItem::kAllRights << 0 << 6 << false;
    // Clearing the bit of value 8 takes away printing, not listing: all six sheets are still
    // there, each disabled.
    QTest::newRow("no print right") << qint64(TRecItem::kAllRights & ~8) << 0 << 6 << true;
    // With single set to 1 one sheet is loaded, and it stays enabled even with no rights at all.
    QTest::newRow("single ignores the right") << qint64(0) << 1 << 1 << false;
}

void TPrnSheetTest::loadSheetsAndPermissions() {
    QFETCH(qint64, rights);
    QFETCH(int, single);
    QFETCH(int, count);
    QFETCH(bool, disabled);
    Ctrl->RecItem.Rights = rights;
    Ctrl->LoadSheets(single);
    QCOMPARE(Ctrl->Count(), count);
    QCOMPARE(Ctrl->Sheet(0)->PrnSheetName, QStringLiteral("封面"));
    for (int i = 0; i < Ctrl->Count(); ++i) {
        QCOMPARE(Ctrl->Sheet(i)->Disabled, disabled);
        QVERIFY(!Ctrl->Sheet(i)->AutoPrint);
        QCOMPARE(Ctrl->Sheet(i)->Copies, 1);
    }
    // Positions 1 and 4 exist only in the full list, so the sheet kinds are not checked for the
    // single one.
    if (count == 6) {
        QVERIFY(dynamic_cast<TWordPrnSheet*>(Ctrl->Sheet(4)));
        QVERIFY(dynamic_cast<TReportPrnSheet*>(Ctrl->Sheet(1)));
        QCOMPARE(Ctrl->Sheet(1)->DefaultPrintName, QStringLiteral("qx-no-such-printer"));
    }
    // Loading selects nothing; the index stays -1 until Select() is called.
    QCOMPARE(Ctrl->ActiveIndex, -1);
}

void TPrnSheetTest::newestVersionPrintsByDefault() {
    TCustomPrnSheet* sheet = Open(7002);
    QVERIFY2(sheet && sheet->Active(), qPrintable(sheet ? sheet->ErrorText : QString()));
    // The default version is taken without any question or message.
    QCOMPARE(P->Calls().size(), 0);
    // The name differs in case from the table's tbP7Ver, so this also holds the lookup to ignoring
    // case.
    TInData* ver = sheet->DataByName(QStringLiteral("tbp7ver"));
    QVERIFY(ver && ver->IsTopDetail());
    QCOMPARE(ver->CurrentDetailNum, 3);
    TInData* materials = sheet->DataByName(QStringLiteral("TBP7VERD70202"));
    QVERIFY(materials && materials->IsSubDetail() && materials->HasMasterLink());
    QVERIFY(sheet->HasTopDetail());
    QVERIFY(sheet->HasSubDetail());
    QCOMPARE(dynamic_cast<TReportPrnSheet*>(sheet)->MainPipeline(), QStringLiteral("tbP7Ver"));
    // Version 3 brings only the materials whose SeniorDetailNum is 3, which are rows 3 and 4.
    QCOMPARE(Text(sheet), (QStringList{"张三", "意见三", "材料3甲", "材料3乙"}));
    QCOMPARE(dynamic_cast<TReportPrnSheet*>(sheet)->HeaderBuffer().size(), 1000);
    // The cover: one row of the main table, money in capitals, the form's caption.
    TCustomPrnSheet* cover = Open(7001);
    QCOMPARE(Text(cover), (QStringList{"申请人", "张三", "壹仟贰佰叁拾肆元伍角"}));
    // Selecting the cover deactivates the sheet shown before it, but that sheet object remains in
    // the list.
    QVERIFY(!sheet->Active());
}

void TPrnSheetTest::topDetailWithoutRowsPrintsBlank() {
    // Deleted before Open(), so the sheet loads an empty version table.
    F->Rec("delete from tbP7Ver");
    TCustomPrnSheet* sheet = Open(7002);
    QVERIFY(sheet->Active());
    TInData* ver = sheet->DataByName(QStringLiteral("tbP7Ver"));
    QCOMPARE(ver->CurrentDetailNum, 0);
    QVERIFY(ver->Dataset->IsEmpty());
    // The form prints once, without a version's values.
    auto* report = dynamic_cast<TReportPrnSheet*>(sheet);
    QCOMPARE(report->PageCount(), 1);
    // The four materials are still in the file, but with no version to belong to none of them
    // prints.
    QCOMPARE(Text(sheet), QStringList{"张三"});
}

void TPrnSheetTest::twoTopDetailTablesEachOnLastRow() {
    TCustomPrnSheet* sheet = Open(7003);
    QVERIFY(sheet->Active());
    QCOMPARE(sheet->DataByName(QStringLiteral("tbP7Ver"))->CurrentDetailNum, 3);
    QCOMPARE(sheet->DataByName(QStringLiteral("tbP7Note"))->CurrentDetailNum, 2);
    QCOMPARE(Text(sheet), (QStringList{"意见三", "说明二"}));
}

void TPrnSheetTest::allDetailRowsModeAndNoneTicked() {
    TCustomPrnSheet* sheet = Open(7004);
    QVERIFY(sheet->AllDetailRows());
    // Each version is followed by its own materials before the next begins, and the applicant's
    // name appears once at the top.
    QCOMPARE(Text(sheet),
             (QStringList{"张三", "意见一", "材料1甲", "意见二", "材料2甲", "意见三", "材料3甲", "材料3乙"}));
    // Returning true confirms the dialog. The blank flag, left unnamed here, keeps the value it
    // came with.
    Host->OnSelectVersions = [](QList<TPrnVerInfo>& versions, bool&) {
        for (TPrnVerInfo& v : versions)
            v.Selected.clear();
        return true;
    };
    sheet->SelectVersions();
    QCOMPARE(Host->Offered.size(), 1);
    const QList<TPrnVerInfo>& offered = Host->Offered.first();
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered[0].TableName, QStringLiteral("tbP7Ver"));
    QCOMPARE(offered[0].SheetName, QStringLiteral("审核意见"));
    QCOMPARE(offered[0].Versions, QStringLiteral("1=版本1;2=版本2;3=版本3;"));
    // Nothing is ticked on opening although all three versions printed. An empty selection before
    // the dialog therefore means no choice yet, and only confirming it means that no version
    // prints.
    QCOMPARE(offered[0].Selected, QString());
    // Confirmed with none ticked: no version prints.
    const QStringList text = Text(sheet);
    QCOMPARE(text, QStringList{"张三"});
}

void TPrnSheetTest::chooseVersions() {
    TCustomPrnSheet* sheet = Open(7002);
    // Selected holds DetailNum1 values joined by semicolons, so this picks versions 1 and 3 and
    // leaves out 2.
    Host->OnSelectVersions = [](QList<TPrnVerInfo>& versions, bool&) {
        versions[0].Selected = QStringLiteral("1;3");
        return true;
    };
    sheet->SelectVersions();
    // Offered keeps the state before the handler changed it: version 3, the default, and not the
    // 1;3 set above.
    QCOMPARE(Host->Offered.first()[0].Selected, QStringLiteral("3"));
    QCOMPARE(Host->Offered.first()[0].CurrentDetailNum, 3);
    QCOMPARE(Text(sheet), (QStringList{"张三", "意见一", "材料1甲", "意见三", "材料3甲", "材料3乙"}));
    // The dialog opens again on what was chosen.
    Host->OnSelectVersions = nullptr;
    sheet->SelectVersions();
    QCOMPARE(Host->Offered.last()[0].Selected, QStringLiteral("1;3"));
}

void TPrnSheetTest::blankOutputAndRestore() {
    TCustomPrnSheet* sheet = Open(7002);
    // Setting blank asks for the versions that are not chosen to be printed as empty forms instead
    // of being left out.
    Host->OnSelectVersions = [](QList<TPrnVerInfo>& versions, bool& blank) {
        versions[0].Selected = QStringLiteral("2");
        blank = true;
        return true;
    };
    sheet->SelectVersions();
    TInData* ver = sheet->DataByName(QStringLiteral("tbP7Ver"));
    QVERIFY(ver->Modified);
    // Every version prints in its place; those not chosen as empty forms (their keys stay).
    QCOMPARE(Text(sheet), (QStringList{"张三", "材料1甲", "意见二", "材料2甲", "材料3甲", "材料3乙"}));
    // Rows are blanked, not removed. 意见一 and 意见三 are gone from the text, yet their materials still
    // find the version they belong to.
    QCOMPARE(ver->Dataset->RecordCount(), 3);
    // Opening the dialog again brings every value back before the new choice.
    Host->OnSelectVersions = [](QList<TPrnVerInfo>& versions, bool&) {
        versions[0].Selected = QStringLiteral("1;3");
        return true;
    };
    sheet->SelectVersions();
    QCOMPARE(Host->Offered.last()[0].Selected, QStringLiteral("2"));
    QVERIFY(!ver->Modified);
    // This handler did not touch the blank flag and version 2 is left out altogether, so blank
    // output is not carried over from the earlier choice.
    QCOMPARE(Text(sheet), (QStringList{"张三", "意见一", "材料1甲", "意见三", "材料3甲", "材料3乙"}));
    // Nothing of it reached the report-data file.
    TSqlStatement q(F->RecH(), QStringLiteral("select count(*) from tbP7Ver where SHYJ is not null"));
    QVERIFY(q.Step());
    QCOMPARE(q.Value(0).toInt(), 3);
}

void TPrnSheetTest::cancelLeavesPrintAsItWas() {
    // This sheet prints every version while its dialog opens with none ticked, so a cancel
    // mistaken for a confirmed empty choice would show up as missing text.
    TCustomPrnSheet* sheet = Open(7004);
    const QStringList before = Text(sheet);
    sheet->SelectVersions(); // the scripted dialog cancels
    QCOMPARE(Host->Offered.size(), 1);
    QCOMPARE(Text(sheet), before);
    TInData* ver = sheet->DataByName(QStringLiteral("tbP7Ver"));
    QCOMPARE(ver->Dataset->RecordCount(), 3);
}

void TPrnSheetTest::applyVersionString() {
    TCustomPrnSheet* sheet = Open(7003);
    // Tables are separated by semicolons, each name followed by its version numbers after hyphens.
    // Here that is versions 1 and 2 of tbP7Ver and note 1, whose table name is matched whatever
    // its case.
    sheet->ApplyVersions(QStringLiteral("tbP7Ver-1-2;TBP7NOTE-1"));
    // The form prints once for each chosen version, and the single chosen note is repeated with
    // both.
    QCOMPARE(Text(sheet), (QStringList{"意见一", "说明一", "意见二", "说明一"}));
    // Items naming no table are skipped.
    sheet->ApplyVersions(QStringLiteral("nosuch-1"));
    // A string that matches no table leaves the earlier choice in force; it does not reset it.
    QCOMPARE(Text(sheet), (QStringList{"意见一", "说明一", "意见二", "说明一"}));
}

void TPrnSheetTest::missingLayoutAndTemplateSheet() {
    Ctrl->LoadSheets(0);
    Ctrl->Select(5);
    QVERIFY(!Ctrl->Sheet(5)->Active());
    QCOMPARE(P->Texts(), QStringList{"表格\"未设计\"没有设计格式！"});
    P->Clear();
    // A word-processor template is filled and shown as PDF; without a word processor
    // the clerk is told so, once, and the sheet shows nothing.
    Ctrl->Select(4);
    auto* word = dynamic_cast<TWordPrnSheet*>(Ctrl->Sheet(4));
    QVERIFY(word);
    // The result depends on the machine, so both outcomes are checked and the test does not need a
    // word processor to pass.
    if (TEditor::Installed()) {
        QVERIFY2(P->Texts().isEmpty(), qPrintable(P->Texts().join(u'\n')));
        QVERIFY(word->Active());
        QVERIFY(QFileInfo(word->PdfFile()).size() > 0);
    } else {
        QCOMPARE(P->Texts(), QStringList{QString::fromUtf8(NoWordProcessorText)});
        QCOMPARE(P->Calls().first().Kind, TMsgKind::Error);
        QVERIFY(word->PdfFile().isEmpty());
    }
    // A layout that cannot be read leaves the sheet inactive with the reason.
    F->Main("update tcPrnSheetDesign set Content = X'00' where PrnSheetID = 7001");
    P->Clear();
    // The cover is selected here for the first time in this test, after its stored layout was
    // overwritten.
    Ctrl->Select(0);
    QVERIFY(!Ctrl->Sheet(0)->Active());
    // No tables stay behind from the failed opening.
    QVERIFY(Ctrl->Sheet(0)->Datas.empty());
    QVERIFY(P->Texts().first().startsWith(QStringLiteral("RecID=1 PrnSheetID=7001 封面:")));
}

void TPrnSheetTest::schedulerDownRefusesPrint() {
    // The precondition set up by initTestCase(): if a scheduler answered, PrintSheet() would not
    // take the refusing path.
    QVERIFY(!PrintSchedulerRunning());
    TCustomPrnSheet* sheet = Open(7002);
    // Drops anything recorded while opening, so the next comparison sees only what PrintSheet()
    // says.
    P->Clear();
    sheet->PrintSheet();
    QCOMPARE(P->Texts(), QStringList{"表格\"审核意见表\" Print Spooler服务没有启动,无法打印!"});
    // The refusal comes before the print dialog, and the preview stays open afterwards.
    QCOMPARE(Host->PrintDialogs, 0);
    QVERIFY(sheet->Active());
}

void TPrnSheetTest::viewStateFollowsPages() {
    TCustomPrnSheet* sheet = Open(7004);
    int changes = 0;
    sheet->SetOnPageChange([&changes] { ++changes; });
    QCOMPARE(sheet->GetPageNo(), 1);
    sheet->MovePage(3);
    QCOMPARE(sheet->GetPageNo(), 1); // one page only
    sheet->SetZoomPercent(150);
    QCOMPARE(sheet->GetZoomPercent(), 150);
    // A percentage set by number leaves the fixed zoom modes; setting a mode below replaces it
    // again.
    QCOMPARE(sheet->GetZoomMode(), int(zmOther));
    sheet->SetZoomMode(zmWholePage);
    QCOMPARE(sheet->GetZoomMode(), int(zmWholePage));
    // Only a lower bound, so the exact number of notices per step is left open.
    QVERIFY(changes >= 2);
    QVERIFY(!sheet->GetOverPrint());
    sheet->SetOverPrint(true);
    QVERIFY(sheet->GetOverPrint());
    // The view object behind the sheet has to carry the same flag, not just the sheet's own
    // getter.
    auto* view = dynamic_cast<TReportViewState*>(dynamic_cast<TReportPrnSheet*>(sheet)->View());
    QVERIFY(view && view->OverPrint() && view->Visible());
}

// Supplies main(). The moc file is included below because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_MAIN(TPrnSheetTest)
#include "tst_prn_sheet.moc"
