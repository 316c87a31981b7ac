// The filing commands of the main window as a clerk uses them: 数据检查, 数据上报 with
// the identity and filing-unit dialogs, and 修改密码; the review service is the real
// one on a free loopback port, the plug-ins real libraries in the test's program
// folder. Also the result windows' layout of structured and flat reports.

#include "qxCaseFixture.h"
#include "qxReviewServer.h"
#include "qxShellTestSupport.h"
#include "qxTestSupport.h"

#include "exchange/client/utDataCheckPlugin.h"
#include "exchange/fmConfirm.h"
#include "exchange/fmModPassword.h"
#include "exchange/fmReportCheckResult.h"
#include "exchange/fmReportCheckReturn.h"
#include "exchange/fmReportDataInfo.h"
#include "exchange/fmReportQuery.h"
#include "exchange/fmUploadProgress.h"
#include "exchange/qxCheckMarks.h"
#include "exchange/utFilingCommands.h"
#include "exchange/utFilingState.h"
#include "exchange/utReportQuery.h"
#include "platform/qxPrompter.h"
#include "platform/utIniFile.h"
#include "shell/fmReportDataMain.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// The extension is read off the name DataCheckPluginFile builds, so copies made here carry the
// suffix the client code itself uses. The folder and base name are joined as they stand, so dir
// has to end in a separator.
QString PluginFile(const QString& dir, const QString& base) {
    return dir + base + QLatin1Char('.') + QFileInfo(DataCheckPluginFile(QString(), 0)).suffix();
}

// Names starting with "dc9" come from the test plug-in folder, others from the program's own build
// folder. The copy is stored under `as`, which lets a test library answer in place of dc1:
// InstallPlugin(dir, "dc901", "dc1") puts dc901's code where dc1 is looked for.
bool InstallPlugin(const QString& programDir, const QString& from, const QString& as) {
    const QString source = from.startsWith(QLatin1String("dc9"))
                               ? PluginFile(QStringLiteral(QX_TEST_PLUGIN_DIR "/"), from)
                               : PluginFile(QStringLiteral(QX_PROGRAM_DIR "/"), from);
    // QFile::copy refuses to overwrite, so an earlier copy has to go first. The result of remove
    // is not checked, because the file usually is not there yet.
    QFile::remove(PluginFile(programDir, as));
    return QFile::copy(source, PluginFile(programDir, as));
}

// Bytes deflate cannot shrink, so the package is as large as asked.
QByteArray RandomBytes(qsizetype size) {
    // The array starts uninitialised and is filled as 32-bit words, so size should be a multiple
    // of four. 1500000 bytes make 375000 words with nothing left over; a remainder of one to three
    // bytes would keep whatever was in memory.
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated with the same
    // package.
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// The button is looked up by object name as a QAbstractButton, so push buttons and tool buttons
// both work. A missing name fails the test, but QVERIFY2 returns from this helper alone: the
// caller runs on.
void Click(QWidget* parent, const char* name) {
    auto* button = parent->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The field is cleared first, since a dialog may open with a remembered value and the typed text
// would otherwise be added to it. As in Click, a failed lookup leaves this helper and not the
// calling test.
void Type(QWidget* parent, const char* name, const QString& text) {
    auto* edit = parent->findChild<QLineEdit*>(QLatin1String(name));
    QVERIFY2(edit, name);
    edit->clear();
    TypeText(edit, text);
}

// What the clerk saw in the review-result window.
struct TSeenReturn {
    // Stays false if the window never opened, which tells that case apart from a window whose
    // texts were empty.
    bool Shown = false;
    QString Title;
    QString Message;
    bool VerdictShown = false;
    QString Verdict;
    // One entry for each row, written as description, equals sign and state, as in "数据包格式=1".
    QStringList Checks;
    int ReceiveID = 0;
};

// Call this before triggering the command: the window is modal, so trigger does not return until
// the handler has closed it. The handler keeps a reference to seen, which therefore has to outlive
// the command, while shot is copied because this function has returned by then.
void ExpectReturnForm(TSeenReturn& seen, const QString& shot = QString()) {
    WhenModalShows<TReportCheckReturnForm>([&seen, shot](TReportCheckReturnForm& form) {
        seen.Shown = true;
        seen.Title = form.windowTitle();
        seen.Message = form.MessageText();
        auto* verdict = form.findChild<QLabel*>(QStringLiteral("lblVerdict"));
        // isVisibleTo asks whether the label would show along with its form. That reads the
        // layout's choice without depending on whether the window is already on screen.
        seen.VerdictShown = verdict->isVisibleTo(&form);
        seen.Verdict = verdict->text();
        seen.Checks = form.ListRows(QStringLiteral("check"));
        seen.ReceiveID = form.ReceiveID();
        if (!shot.isEmpty())
            SaveShot(&form, shot);
        // This click ends the modal loop and lets the upload command run on to its end. Without it
        // the test would hang on the open window.
        QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("BtnOK")), Qt::LeftButton);
    });
}

// The clerk's identity, typed into the dialog.
void ExpectConfirm(const QString& code, const QString& password) {
    // Code and password are captured by value, because the dialog opens long after this function
    // has returned. The code is typed exactly as given, blanks included, so a test can check how
    // the dialog treats them.
    WhenModalShows<TConfirmForm>([code, password](TConfirmForm& form) {
        Type(&form, "EdtHumanID", code);
        Type(&form, "EdtPassword", password);
        Click(&form, "BtnOK");
    });
}

// What the filing-unit dialog offered before the handler typed anything. The three Enabled flags
// show which particulars the filer's identity had locked.
struct TSeenInfo {
    bool Shown = false;
    QStringList Cities, Counties;
    int CountyIndex = -1;
    bool CountyEnabled = false, CityEnabled = false, UnitEnabled = false;
};

// Registers the clerk's part in the filing-unit dialog, again before the command is triggered.
// Lists, index and locks are recorded first and the typing follows, so seen holds the state the
// dialog opened with. With accept false the handler presses cancel.
void ExpectInfo(TSeenInfo& seen, const QString& item, bool accept = true, const QString& shot = QString()) {
    WhenModalShows<TReportDataInfoForm>([&seen, item, accept, shot](TReportDataInfoForm& form) {
        seen.Shown = true;
        for (int i = 0; i < form.CityBox()->count(); ++i)
            seen.Cities << form.CityBox()->itemText(i);
        for (int i = 0; i < form.CountryBox()->count(); ++i)
            seen.Counties << form.CountryBox()->itemText(i);
        seen.CountyIndex = form.CountryBox()->currentIndex();
        seen.CountyEnabled = form.CountryBox()->isEnabled();
        seen.CityEnabled = form.CityBox()->isEnabled();
        seen.UnitEnabled = form.EdtUnitName()->isEnabled();
        // The unit name is typed only where the dialog leaves the field open. For filer 330400001
        // it is locked, and the unit name then reaches the service empty. The apostrophe matters
        // because the particulars travel as a text of quoted fields.
        if (form.EdtUnitName()->isEnabled())
            Type(&form, "edtUnitName", QStringLiteral("O'Neil 测绘有限公司"));
        Type(&form, "edtItemName", item);
        if (!shot.isEmpty())
            SaveShot(&form, shot);
        Click(&form, accept ? "BtnOK" : "BtnCancel");
    });
}
} // namespace

// Qt Test runs init and cleanup around each test and each data row, on one object of this class.
// State that must not pass from one test to the next therefore has to be rebuilt or reset in those
// two.
class TestFilingCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void dataCheckWithoutACase();
    void dataCheckShowsTheVerdictAndTree();
    void dataCheckPluginFailures_data();
    void dataCheckPluginFailures();
    void uploadFilesThePackage();
    void uploadVerdictZeroStopsBeforeTheIdentity();
    void uploadVerdictTwoShowsTheDialogsButSendsNothing();
    void uploadWithoutOnlineReviewShowsTheShortWindow();
    void uploadUnlockedDialogRemembersTheClerksChoice();
    void uploadRefusedFiler();
    void uploadGarbageAnswerRecordsNothing();
    void uploadCancelledRecordsNothing();
    void uploadWithoutPackage();
    void identityNeedsACode();
    void passwordChange();
    void returnFormLaysOutStructuredReports();
    void returnFormFlatReportAndModeOne();
    void queryAfterUpload();

private:
    void OpenCase(int bizID, bool complete);
    // Starts the review service and points the program folder's settings at it.
    void StartService(const QStringList& options = {});
    // The upload history as text, one line for a row and the columns joined by bars; empty text
    // means nothing was recorded.
    QString HistoryRows() const;

    // Held by pointer so that init can build a new set for each test and cleanup can choose the
    // order in which they go.
    std::unique_ptr<TTestProgramDir> FDir;
    std::unique_ptr<TScriptedPrompter> FPrompter;
    std::unique_ptr<TReportDataMainForm> FForm;
    std::unique_ptr<TReviewServer> FServer;
    // Path of the case file made by OpenCase; dataCheckShowsTheVerdictAndTree uses it to complete
    // the case while it is open.
    QString FCase;
};

// The folder comes first because the main window is built on its path. The service is only created
// and seeded here; a test starts it with StartService, which leaves room to change its settings
// before that.
void TestFilingCommands::init() {
    FDir = std::make_unique<TTestProgramDir>();
    QCOMPARE(FDir->BuildConfig(), QString());
    FPrompter = std::make_unique<TScriptedPrompter>();
    FForm = std::make_unique<TReportDataMainForm>(FDir->Path());
    FServer = std::make_unique<TReviewServer>();
    // A city with two counties for the filer of the tests.
    const QString seed = FServer->TempPath(QStringLiteral("seed.txt"));
    // The county lines end in 4, the id on the city's line, and the filer's line names the same 4.
    // That is how the filing-unit dialog comes to offer 南湖区 and 秀洲区 under 嘉兴市 for this filer.
    QFile f(seed);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("canton|4|330400|嘉兴市|0|0\ncanton|41|330402|南湖区|1|4\ncanton|42|330411|秀洲区|1|4\n"
            "filer|330400001|嘉兴市报件员|4|pw-330400\n");
    // QFile buffers its writes, so the file has to be closed before its path is handed to Seed, or
    // the end of the text might not be on disk yet.
    f.close();
    QVERIFY2(FServer->Seed(seed), qPrintable(FServer->Error()));
    // The filing state is shared by the whole process. Without this reset a receive number from an
    // earlier test would survive, and uploadGarbageAnswerRecordsNothing could not expect 0.
    FilingState() = TFilingState();
}

void TestFilingCommands::cleanup() {
    // The window goes first, while the prompter, the service and the folder it was given still
    // exist. The folder goes last.
    FForm.reset();
    FServer.reset();
    FPrompter.reset();
    FDir.reset();
    // The variable belongs to the process, not to the test. Cleared here and not in the tests that
    // set it, it is removed even when a check fails and the test returns early.
    qunsetenv("QX_TEST_VERDICT");
}

// Brings the program to the point where a case is open and already packed, by setting the shared
// state directly instead of using the window's commands. With complete false the case keeps its
// gaps, such as the missing project name that the data check reports.
void TestFilingCommands::OpenCase(int bizID, bool complete) {
    FCase = FDir->File(QStringLiteral("城西项目.mdb"));
    MakeCase(bizID, QStringLiteral("建设用地审批"), FCase);
    if (complete)
        QVERIFY(CompleteConstructionCase(FCase));
    TDataMain::Instance()->ConnectRec(FCase);
    AppState().CurrentRecFile = FCase;
    AppState().CurrentBizAlias = QStringLiteral("建设用地审批");
    const QString zip = FDir->File(QStringLiteral("城西项目.zip"));
    QVERIFY(MakePackage(FCase, zip));
    // Both values are needed for the upload to take this package. uploadWithoutPackage clears them
    // again to reach the branch that packs first.
    FForm->PackageState().LastPackagePath = zip;
    FForm->PackageState().PackageDone = true;
}

// The settings are written after Start because the address depends on the free port the service
// was given. A test that changes ReportData.Ini itself does so after this call.
void TestFilingCommands::StartService(const QStringList& options) {
    QVERIFY2(FServer->Start(options), qPrintable(FServer->Error()));
    TIniFile ini(FDir->File(QStringLiteral("ReportData.Ini")));
    ini.WriteString(QStringLiteral("DXPWS"), QStringLiteral("WSURL"), FServer->WsdlUrl());
    // This code, not the clerk's, is what the service stores as user_code: uploadFilesThePackage
    // signs in as 330400001 and still finds 330000 there.
    ini.WriteString(QStringLiteral("DXPWS"), QStringLiteral("UserCode"), QStringLiteral("330000"));
    QVERIFY(ini.UpdateFile());
}

QString TestFilingCommands::HistoryRows() const {
    QStringList rows;
    QSqlQuery q(TDataMain::Instance()->MainConn());
    q.exec(
        QStringLiteral("select ReceiveID, ReceiveFlag, UnitName, ItemName, UploadDate from tcReportHistory"));
    // An empty column still leaves its bar, so a filing with a locked unit name reads
    // "id|否||城西安置房项目|date" with two bars together.
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString()}
                    .join(QLatin1Char('|'));
    return rows.join(QLatin1Char('\n'));
}

void TestFilingCommands::dataCheckWithoutACase() {
    FForm->Action(QStringLiteral("BtnDataCheck"))->trigger();
    QCOMPARE(FPrompter->Texts(), QStringList{QStringLiteral("MDB文件不存在！")});
    QCOMPARE(FPrompter->Calls().first().Kind, TMsgKind::Warning);
    // A file named but gone says the same.
    AppState().CurrentRecFile = FDir->File(QStringLiteral("gone.mdb"));
    FForm->Action(QStringLiteral("BtnDataCheck"))->trigger();
    // The count shows that the second attempt gave a message of its own; comparing the last text
    // alone would also pass on the message left from the first.
    QCOMPARE(FPrompter->Texts().size(), 2);
    QCOMPARE(FPrompter->Texts().last(), QStringLiteral("MDB文件不存在！"));
}

void TestFilingCommands::dataCheckShowsTheVerdictAndTree() {
    // The cases here are of kind 1, and dc1 is the library looked for with it. The real one is
    // installed because this test checks its findings.
    QVERIFY(InstallPlugin(FDir->Path(), QStringLiteral("dc1"), QStringLiteral("dc1")));
    OpenCase(1, false);
    QString verdict;
    QString colour;
    QStringList nodes;
    QList<int> images;
    // Called before each of the two checks to register the handler for the window about to open.
    // The locals are captured by reference, so the second run overwrites the first run's results;
    // the lists are cleared for the same reason.
    auto expect = [&](const QString& shot) {
        WhenModalShows<TReportCheckResultForm>([&, shot](TReportCheckResultForm& form) {
            verdict = form.VerdictLabel()->text();
            // Takes the last word of the style sheet, so "color: #rrggbb" gives "#rrggbb". The
            // colour therefore has to stand at the end, after a blank and with no semicolon.
            colour = form.VerdictLabel()->styleSheet().section(QLatin1Char(' '), -1);
            nodes.clear();
            images.clear();
            // The iterator walks the whole tree from the top, parents before children. Both lists
            // get one entry at each step, so an index found in nodes is valid in images too.
            for (QTreeWidgetItemIterator it(form.InfoTree()); *it; ++it) {
                nodes << (*it)->text(0);
                images << (*it)->data(0, Qt::UserRole).toInt();
            }
            SaveShot(&form, shot);
            Click(&form, "BtnOK");
        });
    };
    expect(QStringLiteral("check_result_fail"));
    FForm->Action(QStringLiteral("BtnDataCheck"))->trigger();
    QCOMPARE(verdict, QStringLiteral("不符合规范"));
    QCOMPARE(colour, FailColor().name());
    QCOMPARE(nodes.first(), QStringLiteral("数据检查"));
    QVERIFY(nodes.contains(QStringLiteral("项目基本情况：项目名称未填写")));
    QVERIFY(nodes.contains(QStringLiteral("建设用地申请表：未提交")));
    QCOMPARE(images.first(), 2); // a section without a state
    // 0 is the image of a finding that failed, which is why the completed case below must show no
    // 0 anywhere in the tree.
    QCOMPARE(images.at(nodes.indexOf(QStringLiteral("项目基本情况：项目名称未填写"))), 0);

    // The case is completed in its file while the program still has it open. The second check must
    // see the new content without the case being opened again.
    QVERIFY(CompleteConstructionCase(FCase));
    expect(QStringLiteral("check_result_pass"));
    FForm->Action(QStringLiteral("BtnDataCheck"))->trigger();
    QCOMPARE(verdict, QStringLiteral("符合规范"));
    QCOMPARE(colour, PassColor().name());
    QVERIFY(nodes.contains(QStringLiteral("建设用地申请表：共 2 页")));
    QVERIFY(!images.contains(0));
    QCOMPARE(FPrompter->Calls().size(), 0);
}

void TestFilingCommands::dataCheckPluginFailures_data() {
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("message");
    // An empty name means that no library is installed at all. In the other row a library is there
    // under the right name but lacks the function to call, and the clerk gets a different message.
    QTest::newRow("missing") << QString() << QStringLiteral("无法载入数据检查模块，请联系系统管理员。");
    QTest::newRow("without the export")
        << QStringLiteral("dc902") << QStringLiteral("无法执行数据检查，请联系系统管理员。");
}

void TestFilingCommands::dataCheckPluginFailures() {
    QFETCH(QString, plugin);
    QFETCH(QString, message);
    if (!plugin.isEmpty())
        QVERIFY(InstallPlugin(FDir->Path(), plugin, QStringLiteral("dc1")));
    OpenCase(1, true);
    // The service is running on purpose. An empty call log then shows that the upload stopped by
    // itself, not that there was nothing to reach.
    StartService();
    FForm->Action(QStringLiteral("BtnDataCheck"))->trigger();
    QCOMPARE(FPrompter->Texts(), QStringList{message});
    // The upload stops with the same message, before anything reaches the service.
    FForm->Action(QStringLiteral("BtnUpLoad"))->trigger();
    QCOMPARE(FPrompter->Texts(), (QStringList{message, message}));
    QCOMPARE(FServer->Scalar(QStringLiteral("select count(*) from call_log")).toInt(), 0);
}

void TestFilingCommands::uploadFilesThePackage() {
    QVERIFY(InstallPlugin(FDir->Path(), QStringLiteral("dc1"), QStringLiteral("dc1")));
    OpenCase(1, true);
    StartService();
    // The three handlers match the order in which the upload opens its windows: identity, filing
    // unit, result. The blanks around the code must be gone before it reaches the service, since
    // the seeded filer is 330400001 without them.
    ExpectConfirm(QStringLiteral("  330400001 "), QStringLiteral("pw-330400"));
    TSeenInfo info;
    ExpectInfo(info, QStringLiteral("城西安置房项目"), true, QStringLiteral("filing_unit_locked"));
    TSeenReturn seen;
    ExpectReturnForm(seen, QStringLiteral("review_result_pass"));
    // Returns after the three modal windows have been closed by their handlers, so info and seen
    // are filled from here on.
    FForm->Action(QStringLiteral("BtnUpLoad"))->trigger();

    // No message box is expected on this road, because the filer's division is fixed. A filer
    // without one first gets a message, as uploadUnlockedDialogRemembersTheClerksChoice shows.
    QVERIFY2(FPrompter->Calls().isEmpty(), qPrintable(FPrompter->Texts().join(QLatin1Char('\n'))));
    // The answer fixed the city and listed two counties: the county box stays open, on the second.
    QVERIFY(info.Shown);
    QCOMPARE(info.Cities, QStringList{QStringLiteral("嘉兴市")});
    QCOMPARE(info.Counties, (QStringList{QStringLiteral("南湖区"), QStringLiteral("秀洲区")}));
    QCOMPARE(info.CountyIndex, 1);
    QVERIFY(info.CountyEnabled);
    QVERIFY(!info.CityEnabled);
    QVERIFY(!info.UnitEnabled);

    const int id = FilingState().ReceiveID;
    QVERIFY(id > 100000);
    QVERIFY(seen.Shown);
    QCOMPARE(seen.Title, QStringLiteral("网上审批结果"));
    QCOMPARE(
        seen.Message,
        QStringLiteral("网上申报成功，申报材料的预收件标识为：%1，请记录该标识号码，以供查询！").arg(id));
    QVERIFY(seen.VerdictShown);
    QCOMPARE(seen.Verdict, QStringLiteral("通过"));
    QCOMPARE(seen.ReceiveID, id);
    // The review's own report replaces the plug-in's.
    QCOMPARE(seen.Checks,
             (QStringList{QStringLiteral("数据包格式=1"), QStringLiteral("报件单位数据检查=1")}));
    // The service got the package whole, with the particulars; the filer's code was trimmed.
    QCOMPARE(FServer->Scalar(QStringLiteral("select unit_infos from receive where id = ?"), {id}).toString(),
             QStringLiteral("'','330411','城西安置房项目','建设用地审批'"));
    QCOMPARE(FServer->Scalar(QStringLiteral("select user_code from receive where id = ?"), {id}).toString(),
             QStringLiteral("330000"));
    QCOMPARE(FServer->Scalar(QStringLiteral("select check_flag from receive where id = ?"), {id}).toInt(), 1);
    // The plug-in's findings go to the service with the package, although the result window shows
    // the review's report in their place.
    QVERIFY(FServer->Scalar(QStringLiteral("select check_result from receive where id = ?"), {id})
                .toString()
                .contains(QStringLiteral("建设用地申请表：共 2 页")));
    QVERIFY(FServer->Scalar(QStringLiteral("select upload_name from receive where id = ?"), {id})
                .toString()
                .startsWith(QStringLiteral("城西项目-")));
    // 否 says that the filing has not been received yet. In queryAfterUpload the reviewer receives
    // it and the same column then shows 是.
    QCOMPARE(
        HistoryRows(),
        QStringLiteral("%1|否||城西安置房项目|%2").arg(id).arg(QDate::currentDate().toString(Qt::ISODate)));
    // The filing particulars are remembered; no password anywhere on disk.
    const TIniFile ini(FDir->File(QStringLiteral("ReportData.Ini")));
    // The county's code and name are kept together with the id of its city, 4 in the seed. The
    // next dialog can open on the same place.
    QCOMPARE(ini.ReadString(QStringLiteral("ReportDataInfo"), QStringLiteral("Canton"), QString()),
             QStringLiteral("330411"));
    QCOMPARE(ini.ReadString(QStringLiteral("ReportDataInfo"), QStringLiteral("CantonCountry"), QString()),
             QStringLiteral("秀洲区"));
    QCOMPARE(ini.ReadString(QStringLiteral("ReportDataInfo"), QStringLiteral("CityID"), QString()),
             QStringLiteral("4"));
    QVERIFY(!ini.Text().contains(QStringLiteral("pw-330400")));
    QVERIFY(!HistoryRows().contains(QStringLiteral("pw-330400")));
    auto* bar = FForm->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    QVERIFY(bar);
    // The bar has to be back at 0 after the upload, ready for the next command.
    QCOMPARE(bar->value(), 0);
}

void TestFilingCommands::uploadVerdictZeroStopsBeforeTheIdentity() {
    // dc901 stands in for dc1 so that the test can choose the verdict through QX_TEST_VERDICT,
    // whatever the case contains. The variable has to be set before the command runs the check.
    QVERIFY(InstallPlugin(FDir->Path(), QStringLiteral("dc901"), QStringLiteral("dc1")));
    qputenv("QX_TEST_VERDICT", "0");
    OpenCase(1, true);
    StartService();
    // No dialog handlers are registered, because verdict 0 must end the command before the
    // identity is asked for.
    FForm->Action(QStringLiteral("BtnUpLoad"))->trigger();
    QCOMPARE(FPrompter->Texts(), QStringList{QStringLiteral("数据检查不通过，请查验后再上报！")});
    QCOMPARE(FPrompter->Calls().first().Kind, TMsgKind::Warning);
    QCOMPARE(FServer->Scalar(QStringLiteral("select count(*) from call_log")).toInt(), 0);
}

void TestFilingCommands::uploadVerdictTwoShowsTheDialogsButSendsNothing() {
    QVERIFY(InstallPlugin(FDir->Path(), QStringLiteral("dc901"), QStringLiteral("dc1")));
    qputenv("QX_TEST_VERDICT", "2");
    OpenCase(1, true);
    StartService();
    // Unlike verdict 0, verdict 2 still takes the clerk through identity and filing unit, and the
    // refusal appears in the result window instead of a message box.
    ExpectConfirm(QStringLiteral("330400001"), QStringLiteral("pw-330400"));
    TSeenInfo info;
    ExpectInfo(info, QStringLiteral("项目"));
    TSeenReturn seen;
    ExpectReturnForm(seen);
    FForm->Action(QStringLiteral("BtnUpLoad"))->trigger();
    QVERIFY(info.Shown);
    QVERIFY(seen.Shown);
    QCOMPARE(seen.Verdict, QStringLiteral("不通过"));
    QCOMPARE(seen.Message, QStringLiteral("数据检查不通过，无法网上申报！"));
    // The plug-in's own report is shown (a flat one here).
    QCOMPARE(seen.Checks.size(), 3);
    // Only the chunk calls are counted. The identity is checked with the service even here, so the
    // full log need not be empty.
    QCOMPARE(
        FServer->Scalar(QStringLiteral("select count(*) from call_log where operation = 'ReportUploadChunk'"))
            .toInt(),
        0);
    QCOMPARE(HistoryRows(), QString());
    QVERIFY(FPrompter->Calls().isEmpty());
}

void TestFilingCommands::uploadWithoutOnlineReviewShowsTheShortWindow() {
    QVERIFY(InstallPlugin(FDir->Path(), QStringLiteral("dc1"), QStringLiteral("dc1")));
    // The review setting is changed before StartService, so the service starts with automatic
    // review switched off.
    OpenCase(1, true);
    QVERIFY(
        FServer->Run(QStringLiteral("config"), {QStringLiteral("--auto-review"), QStringLiteral("none")}));
    StartService();
    ExpectConfirm(QStringLiteral("330400001"), QStringLiteral("pw-330400"));
    TSeenInfo info;
    ExpectInfo(info, QStringLiteral("项目"));
    TSeenReturn seen;
    ExpectReturnForm(seen, QStringLiteral("review_result_short"));
    FForm->Action(QStringLiteral("BtnUpLoad"))->trigger();
    QVERIFY(seen.Shown);
    QCOMPARE(seen.Title, QStringLiteral("网上申报结果"));
    QVERIFY(!seen.VerdictShown);
    QVERIFY(seen.Checks.isEmpty());
    QVERIFY(seen.Message.startsWith(QStringLiteral("网上申报成功，申报材料的预收件标识为：")));
    // The filing is recorded all the same, as not yet received: the history depends on the service
    // taking the package, not on a verdict.
    QCOMPARE(HistoryRows().count(QStringLiteral("|否|")), 1);
}

void TestFilingCommands::uploadUnlockedDialogRemembersTheClerksChoice() {
    QVERIFY(InstallPlugin(FDir->Path(), QStringLiteral("dc1"), QStringLiteral("dc1")));
    OpenCase(1, true);
    StartService();
    {
        // Written after StartService, which edits the same file, and in a block of its own so that
        // this TIniFile is gone before the upload reads and saves its particulars.
        TIniFile ini(FDir->File(QStringLiteral("ReportData.Ini")));
        ini.WriteString(QStringLiteral("ReportDataInfo"), QStringLiteral("UnitName"),
                        QStringLiteral("上次的单位"));
        ini.WriteString(QStringLiteral("ReportDataInfo"), QStringLiteral("CantonCity"),
                        QStringLiteral("杭州市"));
        ini.WriteString(QStringLiteral("ReportDataInfo"), QStringLiteral("CantonCountry"),
                        QStringLiteral("西湖区"));
        // No number on purpose. The dialog must still open on 杭州市 by its name, and the upload then
        // replaces the "x" with the real id, 1.
        ini.WriteString(QStringLiteral("ReportDataInfo"), QStringLiteral("CityID"), QStringLiteral("x"));
        QVERIFY(ini.UpdateFile());
    }
    ExpectConfirm(QStringLiteral("demo"), QStringLiteral("demo1234"));
    QString unitBefore, city, county, code;
    WhenModalShows<TReportDataInfoForm>([&](TReportDataInfoForm& form) {
        // Read before any key is pressed, so these values show what the dialog restored from the
        // settings and not what the clerk chose.
        unitBefore = form.EdtUnitName()->text();
        city = form.CityBox()->currentText();
        county = form.CountryBox()->currentText();
        code = form.CantonCode();
        // The clerk moves to the next county with the keyboard.
        form.CountryBox()->setFocus();
        // Moves the box from 西湖区 (330106) to 余杭区 (330110). The later checks look for the second
        // code at the service and the second name in the settings, so a dialog that kept its
        // restored value would fail.
        QTest::keyClick(form.CountryBox(), Qt::Key_Down);
        SaveShot(&form, QStringLiteral("filing_unit_free"));
        Click(&form, "BtnOK");
    });
    TSeenReturn seen;
    ExpectReturnForm(seen);
    FForm->Action(QStringLiteral("BtnUpLoad"))->trigger();
    // Accepted without a fixed division: the service's message first.
    QCOMPARE(FPrompter->Texts(), QStringList{QStringLiteral("身份校验通过，请选择报件的行政区划。")});
    QCOMPARE(unitBefore, QStringLiteral("上次的单位"));
    QCOMPARE(city, QStringLiteral("杭州市"));
    QCOMPARE(county, QStringLiteral("西湖区"));
    QCOMPARE(code, QStringLiteral("330106"));
    QVERIFY(seen.Shown);
    const int id = FilingState().ReceiveID;
    // The item name is empty because the handler typed none, and the dialog accepts that. The unit
    // name comes from the settings, since this filer's field is not locked.
    QCOMPARE(FServer->Scalar(QStringLiteral("select unit_infos from receive where id = ?"), {id}).toString(),
             QStringLiteral("'上次的单位','330110','','建设用地审批'"));
    const TIniFile ini(FDir->File(QStringLiteral("ReportData.Ini")));
    QCOMPARE(ini.ReadString(QStringLiteral("ReportDataInfo"), QStringLiteral("CantonCountry"), QString()),
             QStringLiteral("余杭区"));
    QCOMPARE(ini.ReadString(QStringLiteral("ReportDataInfo"), QStringLiteral("CityID"), QString()),
             QStringLiteral("1"));
}

void TestFilingCommands::uploadRefusedFiler() {
    QVERIFY(InstallPlugin(FDir->Path(), QStringLiteral("dc1"), QStringLiteral("dc1")));
    OpenCase(1, true);
    StartService();
    // Only the identity dialog is expected. After a refusal the filing-unit dialog must not open,
    // so no handler is registered for it.
    ExpectConfirm(QStringLiteral("330400001"), QStringLiteral("wrong"));
    FForm->Action(QStringLiteral("BtnUpLoad"))->trigger();
    QCOMPARE(FPrompter->Texts(), QStringList{QStringLiteral("人员代码或密码不正确，身份校验未通过！")});
    QCOMPARE(FPrompter->Calls().first().Kind, TMsgKind::Information);
    QCOMPARE(
        FServer->Scalar(QStringLiteral("select count(*) from call_log where operation = 'ReportUploadChunk'"))
            .toInt(),
        0);
    QCOMPARE(HistoryRows(), QString());
}

void TestFilingCommands::uploadGarbageAnswerRecordsNothing() {
    QVERIFY(InstallPlugin(FDir->Path(), QStringLiteral("dc1"), QStringLiteral("dc1")));
    OpenCase(1, true);
    // The garbage is limited to the chunk call, so the identity check still gets a proper answer
    // and the upload fails at the sending itself.
    StartService({QStringLiteral("--garbage"), QStringLiteral("ReportUploadChunk")});
    ExpectConfirm(QStringLiteral("330400001"), QStringLiteral("pw-330400"));
    TSeenInfo info;
    ExpectInfo(info, QStringLiteral("项目"));
    FForm->Action(QStringLiteral("BtnUpLoad"))->trigger();
    QCOMPARE(FPrompter->Texts().size(), 1);
    // An answer that cannot be read does not count as a chunk delivered. The message therefore
    // speaks of 0 bytes sent, although the first chunk had left.
    QVERIFY2(FPrompter->Texts().first().startsWith(QStringLiteral(
                 "数据交换服务的应答无法识别，请联系系统管理员。\n数据上报未完成：已发送 0 字节")),
             qPrintable(FPrompter->Texts().first()));
    QCOMPARE(FPrompter->Calls().first().Kind, TMsgKind::Error);
    QCOMPARE(HistoryRows(), QString());
    QCOMPARE(FilingState().ReceiveID, 0);
    QCOMPARE(FForm->StatusText(), QStringLiteral("数据上传未完成。"));
}

void TestFilingCommands::uploadCancelledRecordsNothing() {
    QVERIFY(InstallPlugin(FDir->Path(), QStringLiteral("dc901"), QStringLiteral("dc1")));
    qputenv("QX_TEST_VERDICT", "1");
    OpenCase(1, true);
    // A package large enough that the clerk can press cancel while it goes.
    QVERIFY(WriteZip(FForm->PackageState().LastPackagePath,
                     {{QStringLiteral("城西项目.mdb"), RandomBytes(24 * 1048576)}},
                     QByteArrayLiteral("ZelkoReportData")));
    StartService();
    ExpectConfirm(QStringLiteral("330400001"), QStringLiteral("pw-330400"));
    TSeenInfo info;
    ExpectInfo(info, QStringLiteral("项目"));
    bool pressed = false;
    WhenModalShows<TUploadProgressForm>([&](TUploadProgressForm& form) {
        pressed = true;
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
    });
    FForm->Action(QStringLiteral("BtnUpLoad"))->trigger();
    QVERIFY(pressed);
    QCOMPARE(FPrompter->Texts().size(), 1);
    // The check stops short of the number of bytes, because how much was sent before the click
    // depends on timing.
    QVERIFY2(FPrompter->Texts().first().startsWith(
                 QStringLiteral("数据上报已取消，服务不会受理不完整的数据包。已发送 ")),
             qPrintable(FPrompter->Texts().first()));
    QCOMPARE(HistoryRows(), QString());
    // The service may keep a row for the broken upload, so the test looks for complete ones. What
    // counts is that none was accepted as whole.
    QCOMPARE(FServer->Scalar(QStringLiteral("select count(*) from receive where complete = 1")).toInt(), 0);
}

void TestFilingCommands::uploadWithoutPackage() {
    QVERIFY(InstallPlugin(FDir->Path(), QStringLiteral("dc1"), QStringLiteral("dc1")));
    OpenCase(1, true);
    // No package made yet: the upload runs the packing command first. Without a case
    // window it has nothing to pack and says so; the upload then stops without
    // another word and nothing reaches the service.
    StartService();
    // Undoes what OpenCase set, path and flag both, so that the upload finds no package.
    FForm->PackageState().LastPackagePath.clear();
    FForm->PackageState().PackageDone = false;
    FForm->Action(QStringLiteral("BtnUpLoad"))->trigger();
    QCOMPARE(FPrompter->Texts(), QStringList{QStringLiteral("请先打开一个电子报件文件！")});
    QVERIFY(FForm->PackageState().LastPackagePath.isEmpty());
    QCOMPARE(FServer->Scalar(QStringLiteral("select count(*) from receive")).toInt(), 0);
}

void TestFilingCommands::identityNeedsACode() {
    // The dialog is called directly, without the upload around it and without a running service.
    // The check for an empty code takes place in the dialog before anything is sent.
    WhenModalShows<TConfirmForm>([this](TConfirmForm& form) {
        Type(&form, "EdtHumanID", QStringLiteral("   "));
        Type(&form, "EdtPassword", QStringLiteral("secret"));
        Click(&form, "BtnOK");
        // Still open, the message given; then the clerk gives up.
        QVERIFY(form.isVisible());
        QCOMPARE(FPrompter->Texts(), QStringList{QStringLiteral("人员代码不能为空！")});
        Click(&form, "BtnCancel");
        // Giving up must also empty the password field. The form object still exists inside the
        // handler, so its text can be read after the click.
        QVERIFY(form.EdtPassword()->text().isEmpty());
    });
    // -1 is the answer for a clerk who gave up; the count below shows that giving up adds no
    // message of its own.
    QCOMPARE(ConfirmFilingUnit(FForm.get()), -1);
    QCOMPARE(FPrompter->Texts().size(), 1);
}

void TestFilingCommands::passwordChange() {
    StartService();
    // Returns a handler holding copies of the four texts, because it runs only when the dialog
    // opens. It can be registered as it is or, as in the mismatch step, be called inside another
    // handler that has more to check.
    auto fill = [](const QString& code, const QString& oldPw, const QString& newPw, const QString& again) {
        return [=](TModPasswordForm& form) {
            Type(&form, "EdtHumanID", code);
            Type(&form, "EdtOldPassword", oldPw);
            Type(&form, "EdtNewPassword", newPw);
            Type(&form, "EdtNewPassword2", again);
            Click(&form, "BtnOK");
        };
    };
    // Cancel sends nothing.
    WhenModalShows<TModPasswordForm>([](TModPasswordForm& form) { Click(&form, "BtnCancel"); });
    FForm->Action(QStringLiteral("BtnModPassword"))->trigger();
    QCOMPARE(FServer->Scalar(QStringLiteral("select count(*) from call_log")).toInt(), 0);

    // The new password typed differently keeps the dialog open.
    WhenModalShows<TModPasswordForm>([&](TModPasswordForm& form) {
        fill(QStringLiteral("demo"), QStringLiteral("demo1234"), QStringLiteral("a1"),
             QStringLiteral("a2"))(form);
        QVERIFY(form.isVisible());
        QCOMPARE(FPrompter->Texts().last(), QStringLiteral("两次输入的新密码不相同,请重新输入！"));
        // The dialog stays open after the mismatch, so the handler has to close it itself;
        // otherwise trigger would not return.
        Click(&form, "BtnCancel");
    });
    FForm->Action(QStringLiteral("BtnModPassword"))->trigger();
    QCOMPARE(FServer->Scalar(QStringLiteral("select count(*) from call_log")).toInt(), 0);

    // The code goes as typed, blanks and all: that filer does not exist.
    WhenModalShows<TModPasswordForm>(
        fill(QStringLiteral(" demo "), QStringLiteral("demo1234"), QStringLiteral("n"), QStringLiteral("n")));
    // This differs from the identity dialog of the upload, which trims the code before it is sent.
    FForm->Action(QStringLiteral("BtnModPassword"))->trigger();
    QCOMPARE(FPrompter->Texts().last(), QStringLiteral("人员代码或原密码不正确，密码未修改！"));

    // An empty new password typed twice is sent; the service answers for itself.
    WhenModalShows<TModPasswordForm>(
        fill(QStringLiteral("demo"), QStringLiteral("demo1234"), QString(), QString()));
    FForm->Action(QStringLiteral("BtnModPassword"))->trigger();
    QCOMPARE(FPrompter->Texts().last(), QStringLiteral("新密码不能为空，密码未修改！"));

    WhenModalShows<TModPasswordForm>(fill(QStringLiteral("demo"), QStringLiteral("demo1234"),
                                          QStringLiteral("新密码9"), QStringLiteral("新密码9")));
    FForm->Action(QStringLiteral("BtnModPassword"))->trigger();
    QCOMPARE(FPrompter->Texts().last(), QStringLiteral("密码修改成功！"));
    QCOMPARE(FPrompter->Calls().last().Kind, TMsgKind::Information);
    // Three of the five attempts reached the service: the code with blanks, the empty new password
    // and the successful change. The cancelled one and the mismatch stopped in the dialog.
    QCOMPARE(
        FServer->Scalar(QStringLiteral("select count(*) from call_log where operation = 'ModifyPassword'"))
            .toInt(),
        3);

    // A service that cannot be reached ends the command with the reason.
    FServer->Stop();
    WhenModalShows<TModPasswordForm>(
        fill(QStringLiteral("demo"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("y")));
    FForm->Action(QStringLiteral("BtnModPassword"))->trigger();
    QVERIFY(FPrompter->Texts().last().startsWith(QStringLiteral("无法连接数据交换服务")));
    QCOMPARE(FPrompter->Calls().last().Kind, TMsgKind::Error);
    // Passes if the settings file cannot be opened, or else if its text does not contain the new
    // password. The first half is tested first, so the file is not parsed when there is none.
    QVERIFY(
        !QFile(FDir->File(QStringLiteral("ReportData.Ini"))).open(QIODevice::ReadOnly) ||
        !TIniFile(FDir->File(QStringLiteral("ReportData.Ini"))).Text().contains(QStringLiteral("新密码9")));
}

void TestFilingCommands::returnFormLaysOutStructuredReports() {
    // The section id decides where an entry goes: 1 to the basic points, 2 to the other points, 3
    // to the package checks, 4 to the quota line; 9 is not known and is dropped. Descriptions may
    // be empty or differ from the built-in ones, and both cases are in here.
    const QString report = QStringLiteral("<r><s id=\"1\" desc=\"\"><i id=\"JB1\" desc=\"\" state=\"1\"/><i "
                                          "id=\"JB4\" desc=\"征地补偿标准（新）\" state=\"0\"/>"
                                          "<i id=\"JBx\" desc=\"无效\" state=\"1\"/></s>"
                                          "<s id=\"2\" desc=\"其他要素审核\"><i desc=\"听证材料\" "
                                          "state=\"1\"/><i desc=\"社保落实\" state=\"0\"/></s>"
                                          "<s id=\"3\"><i desc=\"数据包格式\" state=\"1\"/></s>"
                                          "<s id=\"4\"><i desc=\"剩余指标 12 公顷\" state=\"1\" "
                                          "color=\"FF0000\"/><i desc=\"剩余指标 2 公顷\" state=\"0\"/></s>"
                                          "<s id=\"9\"><i desc=\"ignored\" state=\"1\"/></s></r>");
    TReportCheckReturnForm form(2, QString(), report, QStringLiteral("通过"),
                                QStringLiteral("省厅网上审批通过"), 100123, FForm.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SaveShot(&form, QStringLiteral("review_result_structured"));
    // The message was passed in as 省厅网上审批通过 and is shown without the leading 省厅.
    QCOMPARE(form.MessageText(), QStringLiteral("网上审批通过"));
    // JB1 has no description in the report and gets the form's own label for that id; JB4 brings
    // one, and it is kept. JBx is not a known point, so it is left out although it has both a
    // description and a state.
    QCOMPARE(form.BasicPoints(),
             (QStringList{QStringLiteral("总体规划审核=1"), QStringLiteral("征地补偿标准（新）=0")}));
    QCOMPARE(form.ListRows(QStringLiteral("other")),
             (QStringList{QStringLiteral("听证材料=1"), QStringLiteral("社保落实=0")}));
    QCOMPARE(form.ListRows(QStringLiteral("check")), QStringList{QStringLiteral("数据包格式=1")});
    // The quota line holds one text, so the second entry replaces the first. The second has no
    // colour, and the one set by the first remains in force.
    QCOMPARE(form.QuotaText(), QStringLiteral("剩余指标 2 公顷"));
    // The colour is blue-green-red from high to low: FF0000 is blue, and it stays.
    QVERIFY(form.findChild<QLabel*>(QStringLiteral("lblQuota"))
                ->styleSheet()
                .contains(QStringLiteral("#0000ff")));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("lblVerdict"))->text(), QStringLiteral("通过"));
    QVERIFY(form.findChild<QLabel*>(QStringLiteral("lblVerdict"))->styleSheet().contains(PassColor().name()));
    // The receipt is offered only with its template and a handler to show it.
    QVERIFY(!form.findChild<QPushButton*>(QStringLiteral("ReceiptBtn"))->isVisible());

    // Sections that are absent are hidden.
    TReportCheckReturnForm partial(2, QString(),
                                   QStringLiteral("<r><s id=\"2\"><i desc=\"a\" state=\"0\"/></s></r>"),
                                   QStringLiteral("不通过"), QStringLiteral("m"), 1, FForm.get());
    // Only section 2 is in this report. The other lists must come back empty, while "a=0" shows
    // that the section present is still laid out.
    partial.show();
    QVERIFY(partial.BasicPoints().isEmpty());
    QVERIFY(partial.QuotaText().isEmpty());
    QVERIFY(partial.ListRows(QStringLiteral("check")).isEmpty());
    QCOMPARE(partial.ListRows(QStringLiteral("other")), QStringList{QStringLiteral("a=0")});
}

void TestFilingCommands::returnFormFlatReportAndModeOne() {
    // An empty file is enough, because the form looks for the template's presence before it offers
    // the receipt. File and handler are both in place before the form is built.
    QFile receipt(FDir->File(QStringLiteral("ReportDataReceipt.rtf")));
    QVERIFY(receipt.open(QIODevice::WriteOnly));
    receipt.close();
    int receiptOf = 0;
    SetReceiptHandler([&receiptOf](int id) { receiptOf = id; });
    // The entries stand directly under the root with no sections, so they all go to the check list
    // in their order. The state "x" is passed through as it is and not turned into pass or fail.
    TReportCheckReturnForm form(
        1, QString(), QStringLiteral("<r><i desc=\"甲\" state=\"1\"/><i desc=\"乙\" state=\"x\"/></r>"),
        QStringLiteral("不通过"), QStringLiteral("message"), 100200, FForm.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SaveShot(&form, QStringLiteral("review_result_flat_mode1"));
    // Mode 1 hides the message panel, although a message was handed in.
    QVERIFY(!form.findChild<QWidget*>(QStringLiteral("MsgPanel"))->isVisible());
    QVERIFY(form.BasicPoints().isEmpty());
    QVERIFY(form.ListRows(QStringLiteral("other")).isEmpty());
    QCOMPARE(form.ListRows(QStringLiteral("check")),
             (QStringList{QStringLiteral("甲=1"), QStringLiteral("乙=x")}));
    auto* receiptBtn = form.findChild<QPushButton*>(QStringLiteral("ReceiptBtn"));
    QVERIFY(receiptBtn->isVisible());
    QTest::mouseClick(receiptBtn, Qt::LeftButton);
    // The handler is given the receive number the form was built with.
    QCOMPARE(receiptOf, 100200);
    // The handler is kept outside this test and refers to the local receiptOf, so it has to be
    // taken away before that variable is gone.
    SetReceiptHandler(nullptr);
}

// The clerk's road after an upload: the reviewer receives the filing and replies on
// the service's command line, the clerk asks about it in "报件查询", opens the reply
// and finds the filing in the history.
void TestFilingCommands::queryAfterUpload() {
    QVERIFY(InstallPlugin(FDir->Path(), QStringLiteral("dc1"), QStringLiteral("dc1")));
    OpenCase(1, true);
    StartService();
    ExpectConfirm(QStringLiteral("330400001"), QStringLiteral("pw-330400"));
    TSeenInfo info;
    ExpectInfo(info, QStringLiteral("城西安置房项目"));
    TSeenReturn seen;
    ExpectReturnForm(seen);
    FForm->Action(QStringLiteral("BtnUpLoad"))->trigger();
    const int id = FilingState().ReceiveID;
    QVERIFY(seen.Shown);
    QVERIFY(id > 0);

    // 1500000 is divisible by four, as RandomBytes needs. Random content makes a lost or swapped
    // part of the reply show in the comparison at the end.
    const QByteArray reply = RandomBytes(1500000);
    const QString replyFile = FServer->TempPath(QStringLiteral("城西安置房项目批复.pdf"));
    QFile f(replyFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reply);
    f.close();
    // Receives the filing and attaches the reply in one step. It needs the number from the upload,
    // and the reply file has been closed by then so that its content is complete.
    QVERIFY2(FServer->Run(QStringLiteral("review"),
                          {QStringLiteral("--id"), QString::number(id), QStringLiteral("--receive-flag"),
                           QStringLiteral("1"), QStringLiteral("--reply-file"), replyFile}),
             qPrintable(FServer->Error()));

    QTemporaryDir replies;
    // Replies are saved under this temporary folder for the length of the test, which keeps the
    // usual place untouched and makes the expected path known.
    SetReplyRootDir(replies.path());
    QStringList opened;
    QByteArray openedBytes;
    // Stands in for opening the reply in an outside program. The bytes are read at once, so the
    // test sees the file as it was when the clerk would have opened it.
    SetReplyOpener([&](const QString& path) {
        opened << path;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            openedBytes = file.readAll();
        return 42;
    });
    QStringList fields, historyRow;
    QString replyCaption, verdictCaption;
    WhenModalShows<TReportQueryForm>([&](TReportQueryForm& form) {
        auto* edit = form.findChild<QLineEdit*>(QStringLiteral("edtReceiveID"));
        TypeText(edit, QString::number(id));
        // The fields and button captions read next are filled by this query, so it has to come
        // first. The number is typed the way a clerk would do it.
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtnQuery")), Qt::LeftButton);
        for (const char* name : {"edtRecID", "edtUnitName", "edtItemName", "edtBizName", "edtCanton"})
            fields << form.findChild<QLineEdit*>(QLatin1String(name))->text();
        replyCaption = form.findChild<QPushButton*>(QStringLiteral("GetReplyBtn"))->text();
        verdictCaption = form.findChild<QPushButton*>(QStringLiteral("ViewCheckResultBtn"))->text();
        SaveShot(&form, QStringLiteral("query_after_upload"));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("GetReplyBtn")), Qt::LeftButton);
        auto* pages = form.findChild<QTabWidget*>(QStringLiteral("Pages"));
        // Changes the page by clicking the middle of the second tab, index 1, instead of setting
        // the page in code.
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
        auto* grid = form.findChild<QTableView*>(QStringLiteral("HistoryList"));
        // Row 0 is the one filing of this test. It is read through the model, so columns scrolled
        // out of view are included.
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            historyRow << grid->model()->index(0, c).data().toString();
        SaveShot(&form, QStringLiteral("query_history_after_upload"));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtnCancel")), Qt::LeftButton);
    });
    QVERIFY(FForm->Action(QStringLiteral("BtnReportQuery"))->isEnabled());
    FForm->Action(QStringLiteral("BtnReportQuery"))->trigger();
    // Opener and folder are reset before the checks, because a failed check returns at once and
    // would leave the opener pointing to locals that no longer exist.
    SetReplyOpener({});
    SetReplyRootDir(QString());

    QVERIFY2(FPrompter->Calls().isEmpty(), qPrintable(FPrompter->Texts().join(QLatin1Char('\n'))));
    // The unit name is empty because it was locked at the upload, and the division is shown by its
    // name, 秀洲区, where the service was sent 330411.
    QCOMPARE(fields, (QStringList{QString::number(id), QString(), QStringLiteral("城西安置房项目"),
                                  QStringLiteral("建设用地审批"), QStringLiteral("秀洲区")}));
    QCOMPARE(replyCaption, QStringLiteral("打开批复"));
    QCOMPARE(verdictCaption, QStringLiteral("通过"));
    // Each filing has a folder of its own, named by its receive number, and the reply keeps the
    // file name the reviewer gave it.
    QCOMPARE(opened, QStringList{replies.path() + QStringLiteral("/%1/城西安置房项目批复.pdf").arg(id)});
    QVERIFY(openedBytes == reply);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The first five columns are those HistoryRows reads, now with 是 because the filing was
    // received. The last two add the verdict and the state of the reply.
    QCOMPARE(historyRow, (QStringList{QString::number(id), QStringLiteral("是"), QString(),
                                      QStringLiteral("城西安置房项目"), today, QStringLiteral("通过"),
                                      QStringLiteral("已批复")}));
}

QTEST_MAIN(TestFilingCommands)
#include "tst_filing_commands.moc"
