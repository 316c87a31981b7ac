/*
 * Drives the main window and the program's entry function against throw-away program folders and
 * checks captions, messages, files and child windows. A test makes its own TTestProgramDir and
 * calls BuildConfig on it when the start is meant to succeed; without that the folder stands for a
 * missing configuration. TScriptedPrompter takes the place of the message boxes: answers are
 * queued before the call that asks, and the messages are read back afterwards. AppState() and
 * MainHost() are shared by the whole process, so several tests check what a form sets or leaves
 * there. Where the form's destructor does the work under test, the form sits in an inner block and
 * the checks follow it.
 */
#include "data/utAppState.h"
#include "platform/fmProgress.h"
#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"
#include "platform/qxSingleInstance.h"
#include "platform/utIniFile.h"
#include "qxTestSupport.h"
#include "shell/fmReportDataMain.h"
#include "shell/utStartup.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>

namespace {
// Stands in for the case window: answers its close question as told.
class TFakeCaseForm : public QWidget {
    Q_OBJECT
public:
    // The property marks the widget as a case window, which sets it apart from the plain QWidget
    // children used beside it. The flag is kept by pointer so that a test can change the answer
    // after the window has been added.
    explicit TFakeCaseForm(bool* allow) : FAllow(allow) { setProperty(kCaseWindowProperty, true); }
    // Invokable, so it can be called by name through the meta-object without knowing this class.
    Q_INVOKABLE bool CloseQuery() { return *FAllow; }

protected:
    // Gives the same answer as CloseQuery, so a refusing window also survives a direct close().
    void closeEvent(QCloseEvent* e) override {
        if (*FAllow)
            e->accept();
        else
            e->ignore();
    }

private:
    // Not owned. It points to a local variable of the test, which must live as long as the window
    // can be asked.
    bool* FAllow;
};

// Turns a menu or bar into a list that can be compared as one string: a separator becomes "|", a
// command its object name and not its caption. New, separator, Exit gives "NewBtn | ExitBtn" once
// joined with spaces.
QStringList ActionTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* a : actions)
        texts << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    return texts;
}
} // namespace

// Qt Test runs the slots in the order declared here. A slot ending in _data supplies the rows for
// the slot of the same name, which then runs once per row.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingConfigurationShowsOneMessageAndWritesNothing();
    void damagedConfigurationStopsLikeAMissingOne_data();
    void damagedConfigurationStopsLikeAMissingOne();
    void commandsCaptionsAndShortcuts_data();
    void commandsCaptionsAndShortcuts();
    void menusAndToolBarRow();
    void startupStateAndBusinessList();
    void settingsAreSavedOnDestructionWithDot();
    void settingsThatCannotBeWrittenAreReported();
    void externalProgramIdentifiers();
    void externalProgramLocatedByUser();
    void closeCaseWindowsFailsWhenACaseRefuses();
    void closingTheMainWindowAsksEveryChild();
    void windowListRegistersAndRestores();
    void helpPanelPlacement();
    void secondStartShowsMessage();
    void lockFailureIsNotASecondCopy();
};

// BuildConfig is not called, so the folder has no database. The form can still be constructed; it
// reports the absence through ConfigDbPresent and one message.
void TestMainWindow::missingConfigurationShowsOneMessageAndWritesNothing() {
    TTestProgramDir dir;
    TScriptedPrompter prompter;
    {
        TReportDataMainForm form(dir.Path());
        QVERIFY(!form.ConfigDbPresent());
        QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("数据文件不存在，请与软件供应者联系！")});
        QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Information);
    }
    // Counted again after the form is gone: its destructor must neither add a message nor write a
    // settings file.
    QCOMPARE(prompter.Calls().size(), 1);
    QVERIFY(!QFile::exists(dir.File(QStringLiteral("ReportData.Ini"))));
    // Nothing in the registry either (the recent-file and task-pane keys stay untouched).
    QCOMPARE(QDir(dir.File(QStringLiteral("registry"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void TestMainWindow::damagedConfigurationStopsLikeAMissingOne_data() {
    // The column holds a keyword that the test turns into one kind of damage. "empty" has no
    // branch of its own, because the file is emptied for each row first.
    QTest::addColumn<QString>("damage");
    QTest::newRow("empty file") << "empty";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("random bytes") << "random";
    QTest::newRow("database without configuration") << "tables";
}

void TestMainWindow::damagedConfigurationStopsLikeAMissingOne() {
    QFETCH(QString, damage);
    TTestProgramDir dir;
    // BuildConfig returns an error text, so an empty string means the database was built.
    QCOMPARE(dir.BuildConfig(), QString());
    const QString config = dir.File(QStringLiteral("ReportData.MDB"));
    QFile f(config);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QByteArray whole = f.readAll();
    // Resizing does not move the file position, which is at the old end after readAll. Without the
    // seek the next write would land there and leave a gap of zeros in front.
    f.resize(0);
    f.seek(0);
    // A truncated file keeps its first third: 30000 bytes would become 10000. The "random" row
    // writes one byte value 8192 times, so the test is repeatable.
    if (damage == QLatin1String("truncated"))
        f.write(whole.left(whole.size() / 3));
    else if (damage == QLatin1String("random"))
        f.write(QByteArray(8192, '\x5A'));
    f.close();
    if (damage == QLatin1String("tables")) {
        // SQLite takes the emptied file as a new database. The result opens without error but has
        // just the table notes, so opening alone cannot prove that the configuration is there.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(config);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table notes(x)")));
        db.close();
        // The handle has to let go of the connection before it is removed, or Qt warns that it is
        // still in use. The query above was a temporary and is already gone.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    }
    TScriptedPrompter prompter;
    {
        TReportDataMainForm form(dir.Path());
        QVERIFY(!form.ConfigDbPresent());
        QCOMPARE(prompter.Calls().size(), 1);
        QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Information);
        // The sentence first, the technical detail after it.
        QVERIFY2(
            prompter.Texts().first().startsWith(QStringLiteral("数据文件已损坏，请与软件供应者联系！\n")),
            qPrintable(prompter.Texts().first()));
        // The fixed sentence with its line break is 19 characters long, so a text of more than 20
        // carries at least two characters of detail.
        QVERIFY(prompter.Texts().first().size() > 20);
    }
    QCOMPARE(prompter.Calls().size(), 1);
    QVERIFY(!QFile::exists(dir.File(QStringLiteral("ReportData.Ini"))));
    // The entry stops as for a missing file.
    const QString locks = dir.File(QStringLiteral("locks"));
    // A lock folder of its own keeps a copy of the program running on the machine out of this
    // check.
    QVERIFY(QDir().mkpath(locks));
    // The same folder is now started through the entry function. It returns 0 as for an ordinary
    // end, and no main window stays registered as host.
    QCOMPARE(RunReportData(dir.Path(), locks), 0);
    QVERIFY(!MainHost());
}

void TestMainWindow::commandsCaptionsAndShortcuts_data() {
    // Captions include the "&" of the access key. An empty shortcut stands for a command without
    // one, since QKeySequence of an empty string equals the sequence of an action that was given
    // none.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("NewBtn") << "NewBtn"
                            << "新建(&N)"
                            << "" << true;
    QTest::newRow("OpenBtn") << "OpenBtn"
                             << "打开(&O)"
                             << "" << true;
    QTest::newRow("C1") << "C1"
                        << "关闭所有窗口(&X)"
                        << "" << true;
    QTest::newRow("ZipBtn") << "ZipBtn"
                            << "数据打包(&C)"
                            << "F5" << true;
    QTest::newRow("UnZipBtn") << "UnZipBtn"
                              << "数据解包(&D)"
                              << "F6" << true;
    QTest::newRow("BtnModPassword") << "BtnModPassword"
                                    << "修改密码"
                                    << "" << true;
    QTest::newRow("BtnDataCheck") << "BtnDataCheck"
                                  << "数据检查"
                                  << "" << true;
    QTest::newRow("BtnUpLoad") << "BtnUpLoad"
                               << "数据上报"
                               << "" << true;
    QTest::newRow("BtnReportQuery") << "BtnReportQuery"
                                    << "报件查询"
                                    << "" << true;
    QTest::newRow("ConfBtn") << "ConfBtn"
                             << "设置(&S)"
                             << "" << true;
    QTest::newRow("ExitBtn") << "ExitBtn"
                             << "退出"
                             << "" << true;
    QTest::newRow("CascadeBtn") << "CascadeBtn"
                                << "层叠(&C)"
                                << "" << true;
    QTest::newRow("HorizontalBtn") << "HorizontalBtn"
                                   << "水平(&H)"
                                   << "" << true;
    QTest::newRow("VerticalBtn") << "VerticalBtn"
                                 << "垂直(&V)"
                                 << "" << true;
    QTest::newRow("CloseActiveWinBtn") << "CloseActiveWinBtn"
                                       << "关闭活动窗口(&L)"
                                       << "" << true;
    // The row's label differs from the object name here, because the label explains the expected
    // false; the lookup uses the first column.
    QTest::newRow("HelpBtn (hidden, so never enabled)") << "HelpBtn"
                                                        << "文件帮助"
                                                        << "F1" << false;
    QTest::newRow("ImgHelpBtn") << "ImgHelpBtn"
                                << "图片帮助"
                                << "F2" << true;
    // The command is found by the object name dxBarButton1; "About" is just the label of the row.
    QTest::newRow("About") << "dxBarButton1"
                           << "关于"
                           << "" << true;
    QTest::newRow("TaskPaneBtn") << "TaskPaneBtn"
                                 << "任务窗格(&T)"
                                 << "" << true;
}

void TestMainWindow::commandsCaptionsAndShortcuts() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, enabled);
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    // A fresh folder and form for each row, so no row depends on what an earlier one did.
    TReportDataMainForm form(dir.Path());
    // Checked for null before use, so an unknown name fails its row instead of crashing the run.
    QAction* action = form.Action(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    QCOMPARE(action->isEnabled(), enabled);
    // The help document command is hidden; everything else on the bars is shown.
    QCOMPARE(action->isVisible(), name != QLatin1String("HelpBtn"));
    // Starting with a complete configuration must not bring up a message.
    QCOMPARE(prompter.Calls().size(), 0);
}

void TestMainWindow::menusAndToolBarRow() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TReportDataMainForm form(dir.Path());
    QStringList menus;
    // The top-level menus are actions of the menu bar, and their order there is the order on
    // screen.
    for (QAction* a : form.menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("视图(&V)"),
                                 QStringLiteral("窗口(&W)"), QStringLiteral("帮助(&H)")}));
    auto* fileMenu = form.findChild<QMenu*>(QStringLiteral("FileMenu"));
    // Joined into one string, so order, separators and missing or extra commands are checked in
    // one comparison. SaveAsBtn appears in this menu but not on the tool bar below.
    QCOMPARE(ActionTexts(fileMenu->actions()).join(QLatin1Char(' ')),
             QStringLiteral("NewBtn OpenBtn SaveAsBtn C1 | ZipBtn UnZipBtn | ConfBtn | ExitBtn"));
    auto* bar = form.findChild<QToolBar*>(QStringLiteral("StandardBar"));
    QCOMPARE(bar->windowTitle(), QStringLiteral("常规"));
    QCOMPARE(ActionTexts(bar->actions()).join(QLatin1Char(' ')),
             QStringLiteral("NewBtn OpenBtn C1 | ZipBtn UnZipBtn BtnModPassword BtnDataCheck BtnUpLoad "
                            "BtnReportQuery | ConfBtn | TaskPaneBtn"));
    auto* preview = form.findChild<QToolBar*>(QStringLiteral("PreviewBar"));
    QCOMPARE(preview->windowTitle(), QStringLiteral("预览"));
    // The form is never shown, so isVisible() would be false for any bar. isHidden() tells whether
    // this bar itself has been hidden.
    QVERIFY(preview->isHidden());
    // Action() must also find commands that the standard bar does not carry.
    for (const char* name : {"SaveBtn", "SaveAsBtn", "PrintViewBtn", "Tree", "page"})
        QVERIFY(form.Action(QString::fromLatin1(name)));
}

void TestMainWindow::startupStateAndBusinessList() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    // A value from an earlier case, planted so that the check below proves the constructor clears
    // it.
    AppState().CurrentRecFile = QStringLiteral("left over");
    TReportDataMainForm form(dir.Path());
    QCOMPARE(form.windowTitle(), QStringLiteral("电子报件平台"));
    QCOMPARE(AppState().ProgramDir, dir.Path());
    QVERIFY(AppState().ConfigDbPresent);
    QVERIFY(AppState().CurrentRecFile.isEmpty());
    QVERIFY(!form.PackageState().PackageDone);
    QCOMPARE(AppState().SessionUserID, 1);
    QCOMPARE(AppState().SessionUserName, QStringLiteral("系统录入员"));
    // MainHost() returns a pointer to the base class. The cast gives both sides the same type and
    // the address of the base part of the form.
    QCOMPARE(MainHost(), static_cast<TMainHost*>(&form));
    QStringList names;
    QList<int> ids;
    // Names and ids are gathered in one pass, so equal positions belong together: 土地登记 is second
    // and has id 2.
    for (const TBizEntry& biz : form.BizList()) {
        names << biz.Name;
        ids << biz.BizID;
    }
    QCOMPARE(names, (QStringList{QStringLiteral("建设用地审批"), QStringLiteral("土地登记"),
                                 QStringLiteral("采矿权新立登记")}));
    QCOMPARE(ids, (QList<int>{1, 2, 3}));
    // The demo ships its help picture; it is shown because ImageDisp defaults to 1.
    QFile::copy(SourcePath(QStringLiteral("data/demo/files/help.jpg")), dir.File(QStringLiteral("help.jpg")));
    // A second form on the same folder, because the picture was copied after the first had been
    // constructed.
    TReportDataMainForm withPicture(dir.Path());
    QVERIFY(!withPicture.HelpImage()->pixmap().isNull());
    // isHidden() again, as this form is not shown either.
    QVERIFY(!withPicture.HelpImage()->isHidden());
}

void TestMainWindow::settingsAreSavedOnDestructionWithDot() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    {
        TReportDataMainForm form(dir.Path());
        // Loaded "." became the program folder; on the way out it is stored as "." again.
        QCOMPARE(form.IniOptions().ImagePath, dir.Path());
        // Changed in memory and written to the ini file when the block ends and the form is
        // destroyed.
        form.IniOptions().AutoName = 1;
    }
    // Read after the form is gone. The fallback values, an empty string and -1, differ from the
    // expected ones, so a missing key cannot pass for a saved one.
    TIniFile ini(dir.File(QStringLiteral("ReportData.Ini")));
    QCOMPARE(ini.ReadString(QStringLiteral("Help"), QStringLiteral("ImagePath"), QString()),
             QStringLiteral("."));
    QCOMPARE(ini.ReadString(QStringLiteral("Help"), QStringLiteral("ImageName"), QString()),
             QStringLiteral("help.jpg"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Package"), QStringLiteral("AutoName"), -1), 1);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Help"), QStringLiteral("ImageDisp"), -1), 1);
}

void TestMainWindow::settingsThatCannotBeWrittenAreReported() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    // Something in the way of the settings file.
    QVERIFY(QDir().mkpath(dir.File(QStringLiteral("ReportData.Ini/x"))));
    // Declared outside the block so that it is still there when the form's destructor reports the
    // failed save.
    TScriptedPrompter prompter;
    {
        TReportDataMainForm form(dir.Path());
        form.IniOptions().AutoName = 1;
    }
    // One message in total: the start says nothing about the folder that sits where the file
    // should be, and the failed save is reported once.
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(prompter.Calls().at(0).Kind, TMsgKind::Error);
    QVERIFY(prompter.Texts().at(0).startsWith(QStringLiteral("设置无法保存到")));
    QVERIFY(prompter.Texts().at(0).contains(QStringLiteral("ReportData.Ini")));
}

void TestMainWindow::externalProgramIdentifiers() {
    TTestProgramDir dir;
    QFile f(dir.File(QStringLiteral("OutReportProgram.Ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The first section has an empty SysName and the third is not called by a number, to show
    // which entries are kept and how they are numbered.
    f.write(QStringLiteral(
                "[0]\r\nSysName=\r\nExeFileName=x.exe\r\n[1]\r\nSysName=报盘系统A\r\nExeFileName=/opt/a\r\n"
                "[other]\r\nSysName=报盘系统B\r\nExeFileName=/opt/b\r\n")
                .toUtf8());
    f.close();
    TExternalPrograms programs;
    programs.Load(dir.File(QStringLiteral("OutReportProgram.Ini")));
    QCOMPARE(programs.Names, (QStringList{QStringLiteral("报盘系统A"), QStringLiteral("报盘系统B")}));
    // An id is 100000001 plus the position of the section in the file, counted from 0 and
    // including skipped ones. Section "0" is dropped but still uses up 100000001; "1" gets
    // 100000002, and "other", at position 2, gets 100000003.
    QCOMPARE(programs.Ids, (QList<int>{100000002, 100000003}));
    QCOMPARE(programs.Paths, (QStringList{QStringLiteral("/opt/a"), QStringLiteral("/opt/b")}));
    // IndexOfId gives the position in the filtered lists, here 1 for the second kept program. The
    // id of the dropped section yields -1.
    QCOMPARE(programs.IndexOfId(100000003), 1);
    QCOMPARE(programs.IndexOfId(100000001), -1);
    // No file: no programs.
    TExternalPrograms none;
    none.Load(dir.File(QStringLiteral("missing.ini")));
    QCOMPARE(none.Count(), 0);
}

void TestMainWindow::externalProgramLocatedByUser() {
    TTestProgramDir dir;
    const QString iniPath = dir.File(QStringLiteral("OutReportProgram.Ini"));
    const QString exe = dir.File(QStringLiteral("baopan"));
    QFile e(exe);
    // Opening for writing creates the file. An empty one is enough, because the starter below runs
    // nothing.
    QVERIFY(e.open(QIODevice::WriteOnly));
    e.close();
    TExternalPrograms programs;
    // Three parallel lists, where one index describes one program. The ids leave a gap on purpose:
    // Launch is given the index and not the id.
    programs.Names = {QStringLiteral("报盘系统A"), QStringLiteral("报盘系统B")};
    programs.Ids = {100000002, 100000004};
    programs.Paths = {QStringLiteral("/nowhere/a.exe"), QStringLiteral("/nowhere/b.exe")};
    TScriptedPrompter prompter;
    QStringList started;
    // Takes the place of starting a process: it records the path and reports success, so the test
    // can see what would have been run.
    auto starter = [&started](const QString& path) {
        started << path;
        return true;
    };

    // Declined: nothing is started.
    prompter.Answer(TMsgResult::No);
    // The stored path leads nowhere, so Launch asks whether to search. With No it returns false
    // and the starter is not called.
    QVERIFY(!programs.Launch(0, iniPath, starter));
    QCOMPARE(prompter.Texts().last(), QStringLiteral("没有找到外部报件程序，是否进行查找? "));
    QVERIFY(started.isEmpty());

    // Located: stored at its position, the file rewritten under "0", "1", and started.
    prompter.Answer(TMsgResult::Yes);
    // The second answer is the file picked in the search. Both must be queued before Launch, in
    // the order in which they are asked for.
    prompter.AnswerText(exe);
    QVERIFY(programs.Launch(1, iniPath, starter));
    QCOMPARE(started, QStringList{exe});
    QCOMPARE(programs.Paths.at(1), exe);
    // Read back from disk: the new path must be in section "1", and the program that was not
    // launched must still be there in section "0".
    TIniFile ini(iniPath);
    QCOMPARE(ini.ReadSections(), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    QCOMPARE(ini.ReadString(QStringLiteral("1"), QStringLiteral("ExeFileName"), QString()), exe);
    QCOMPARE(ini.ReadString(QStringLiteral("0"), QStringLiteral("SysName"), QString()),
             QStringLiteral("报盘系统A"));

    // A file that cannot be written is reported; the program still starts.
    const QString blocked = dir.File(QStringLiteral("blocked.ini"));
    // A folder with something in it bears the name of the ini file, so no file can be written
    // under that name.
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/x")));
    // The path must lead nowhere, so that Launch searches again and then has a new location to
    // save.
    programs.Paths[0] = QStringLiteral("/nowhere/a.exe");
    // Drops the earlier messages, so the checks below see those of this launch.
    prompter.Clear();
    prompter.Answer(TMsgResult::Yes);
    prompter.AnswerText(exe);
    // Still true: the location is known for this run even though it could not be stored.
    QVERIFY(programs.Launch(0, blocked, starter));
    QCOMPARE(prompter.Calls().last().Kind, TMsgKind::Error);
    QVERIFY(prompter.Texts().last().startsWith(QStringLiteral("外部报件程序的位置无法保存到")));
}

// Sets a case window that can refuse beside a plain window that cannot, and follows
// CloseCaseWindows through refusal, partial success and success.
void TestMainWindow::closeCaseWindowsFailsWhenACaseRefuses() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TReportDataMainForm form(dir.Path());
    form.show();
    bool allow = false;
    auto* caseForm = new TFakeCaseForm(&allow);
    form.AddChildWindow(caseForm);
    auto* other = new QWidget;
    form.AddChildWindow(other);
    // Set by hand, since no real case is opened. It shows when the program gives up its current
    // case.
    AppState().CurrentRecFile = QStringLiteral("/tmp/case.mdb");

    QVERIFY(!form.CloseCaseWindows());
    // One refusal leaves both windows open and the current case unchanged.
    QCOMPARE(form.MdiArea()->subWindowList().size(), 2);
    QCOMPARE(AppState().CurrentRecFile, QStringLiteral("/tmp/case.mdb"));

    // Exit leaves the program running.
    form.ExitBtnClick();
    QVERIFY(form.isVisible());

    // Once the case window agrees, it closes; the other window still stands, so the
    // operation reports failure until nothing is left.
    allow = true;
    QVERIFY(!form.CloseCaseWindows());
    // The case window has gone and the plain one remains, which is why the call above returned
    // false.
    QCOMPARE(form.MdiArea()->subWindowList().size(), 1);
    form.MdiArea()->subWindowList().first()->close();
    // With no child left the call succeeds, and the current case file is cleared with it.
    QVERIFY(form.CloseCaseWindows());
    QVERIFY(AppState().CurrentRecFile.isEmpty());
}

// Unlike CloseCaseWindows, closing the main window takes the plain child along as well. While the
// case refuses, the main window stays and neither child is closed.
void TestMainWindow::closingTheMainWindowAsksEveryChild() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TReportDataMainForm form(dir.Path());
    form.show();
    bool allow = false;
    form.AddChildWindow(new TFakeCaseForm(&allow));
    form.AddChildWindow(new QWidget);
    // close() returns false when the window does not accept its close event.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(form.MdiArea()->subWindowList().size(), 2);
    allow = true;
    QVERIFY(form.close());
    QCOMPARE(form.MdiArea()->subWindowList().size(), 0);
}

void TestMainWindow::windowListRegistersAndRestores() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TReportDataMainForm form(dir.Path());
    form.show();
    auto* a = new QWidget;
    auto* b = new QWidget;
    // The frame is kept because minimising and activating act on the sub-window and not on the
    // widget inside it.
    QMdiSubWindow* subA = form.AddChildWindow(a);
    form.AddChildWindow(b);
    // Registering gives the window its caption as well as its entry in the list, as the title
    // check below shows.
    form.RegisterChildWindow(QStringLiteral("dxBarListWindows"), QStringLiteral("案卷一"), a);
    form.RegisterChildWindow(QStringLiteral("dxBarListWindows"), QStringLiteral("要件"), b);
    QCOMPARE(a->windowTitle(), QStringLiteral("案卷一"));
    QCOMPARE(form.WindowListEntries().size(), 2);

    // Dropping the menu lists the windows, the active one checked.
    auto* menu = form.findChild<QMenu*>(QStringLiteral("WindowMenu"));
    // Sends the menu's signal without popping it up. The window entries are looked for after this,
    // since they are listed as the menu drops down.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QList<QAction*> entries;
    // The entries share one object name, which separates them from other commands in the menu.
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("dxBarListWindows"))
            entries << action;
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0)->text(), QStringLiteral("案卷一"));
    // The second window was added last, so it is the active one.
    QVERIFY(entries.at(1)->isChecked());

    // Choosing a minimised window restores and activates it.
    subA->showMinimized();
    // Triggering the entry must do two things: bring the window back from its minimised state and
    // make it the active one.
    entries.at(0)->trigger();
    QVERIFY(!subA->isMinimized());
    QCOMPARE(form.MdiArea()->activeSubWindow(), subA);

    // The entry is found by its widget, so captions need not be unique. The one left is that of
    // the second window.
    form.UnregisterChildWindow(QStringLiteral("dxBarListWindows"), a);
    QCOMPARE(form.WindowListEntries().size(), 1);
    QCOMPARE(form.WindowListEntries().first().first, QStringLiteral("要件"));
}

void TestMainWindow::helpPanelPlacement() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    // Copied before the form is constructed, so that the panel has a picture from the start.
    QFile::copy(SourcePath(QStringLiteral("data/demo/files/help.jpg")), dir.File(QStringLiteral("help.jpg")));
    TReportDataMainForm form(dir.Path());
    form.resize(1000, 700);
    form.show();
    // Sizes are read once the window is on screen and its layout has settled.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QSize client = form.MdiArea()->viewport()->size();
    const QSize panel = form.HelpPanel()->size();
    // Centred across, and 55 percent of the free height down. With a client area of 900 by 600 and
    // a panel of 500 by 400 that is x = 400 / 2 = 200 and y = 200 * 0.55 = 110.
    QCOMPARE(form.HelpPanel()->pos(),
             QPoint((client.width() - panel.width()) / 2, qRound((client.height() - panel.height()) * 0.55)));
    form.resize(700, 500);
    // Retried, because the new position may come through the event loop after the resize. The
    // panel width measured before is used again, so the panel has to keep its width.
    QTRY_COMPARE(form.HelpPanel()->pos().x(), (form.MdiArea()->viewport()->width() - panel.width()) / 2);

    // The help command minimises every child so that the picture can be seen.
    QMdiSubWindow* sub = form.AddChildWindow(new QWidget);
    // Switched off first, so the 1 checked below can come from nothing but the command.
    form.IniOptions().ImageDisp = 0;
    form.ImgHelpBtnClick();
    QVERIFY(sub->isMinimized());
    QCOMPARE(form.IniOptions().ImageDisp, 1);

    // A picture that cannot be loaded is reported.
    TScriptedPrompter prompter;
    // Just the name is changed; the folder in ImagePath stays, and no file of this name was put
    // there.
    form.IniOptions().ImageName = QStringLiteral("nosuch.jpg");
    form.ImgHelpBtnClick();
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("加载图片帮助文件失败，请检查文件设置！")});
}

void TestMainWindow::secondStartShowsMessage() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    // Available without a form, so the lock can be taken under the program's title before a main
    // window exists.
    const QString title = TReportDataMainForm::ApplicationTitle();
    QCOMPARE(title, QStringLiteral("Tarvex03[电子报件平台]"));
    // A lock folder of this test's own: a copy of the program running on the machine
    // does not disturb it.
    const QString locks = dir.File(QStringLiteral("locks"));
    QVERIFY(QDir().mkpath(locks));
    // Plays the copy that is already running. It holds the lock until the end of the test, and so
    // during the start below.
    TSingleInstance running(title, locks);
    QVERIFY(!running.AlreadyRunning());
    QVERIFY(!running.Failed());
    TScriptedPrompter prompter;
    // The second start ends with 0 after its one message. It is no error, and no main window is
    // left behind as host.
    QCOMPARE(RunReportData(dir.Path(), locks), 0);
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("Tarvex03[电子报件平台]已在本机运行！")});
    QVERIFY(!MainHost());
}

// A lock that cannot be taken for another reason is not taken for a running copy.
void TestMainWindow::lockFailureIsNotASecondCopy() {
    TTestProgramDir dir;
    const QString title = TReportDataMainForm::ApplicationTitle();
    // The lock folder is a file: no lock can be made in it.
    const QString notAFolder = dir.File(QStringLiteral("locks"));
    // Creates an ordinary file where the lock folder is expected.
    QFile f(notAFolder);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    TSingleInstance instance(title, notAFolder);
    // Three outcomes have to be kept apart: lock taken, lock held by another copy, and lock
    // impossible. The last sets Failed with an error text and leaves AlreadyRunning false.
    QVERIFY(!instance.AlreadyRunning());
    QVERIFY(instance.Failed());
    QVERIFY(!instance.ErrorText().isEmpty());
    // The start says what went wrong and goes on (here to the missing configuration).
    TScriptedPrompter prompter;
    QCOMPARE(RunReportData(dir.Path(), notAFolder), 0);
    // Two messages in this order: a warning about the lock, then the missing database, since
    // BuildConfig was not called. The second proves that the start went on after the first.
    QCOMPARE(prompter.Texts().size(), 2);
    QVERIFY(prompter.Texts().at(0).startsWith(QStringLiteral("无法确认本程序是否已在本机运行")));
    QCOMPARE(prompter.Calls().at(0).Kind, TMsgKind::Warning);
    QCOMPARE(prompter.Texts().at(1), QStringLiteral("数据文件不存在，请与软件供应者联系！"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
