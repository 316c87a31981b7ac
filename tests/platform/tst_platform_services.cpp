/*
 * Checks helpers around the desktop: file dialog filters, scripted message boxes, registry values,
 * a single-instance guard, a waiting window that blocks input, and system texts. Several of them
 * work through shared state instead of arguments. A scripted prompter answers calls made through
 * free functions it is never passed to, and the waiting window is shown, read and closed through
 * global functions. The order of the steps within a test therefore matters.
 */
#include "platform/fmProgress.h"
#include "platform/qxPrompter.h"
#include "platform/qxSingleInstance.h"
#include "platform/utRegistry.h"
#include "platform/utSysInfo.h"
#include "qxTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

class TestPlatformServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filterConversion_data();
    void filterConversion();
    void scriptedPrompterAnswersInOrder();
    void registryKeysAndValues();
    void secondInstanceIsRefused();
    void waitWindowSwallowsInput();
    void memoryAndOsTexts_data();
    void memoryAndOsTexts();
};

// The stored form alternates names and patterns, parted by bars. Qt wants one entry per pair,
// joined by two semicolons, with blanks between patterns.
void TestPlatformServices::filterConversion_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("qt");
    QTest::newRow("one") << "Access文件|*.MDB"
                         << "Access文件 (*.MDB)";
    QTest::newRow("two patterns") << "图片|*.jpg;*.bmp"
                                  << "图片 (*.jpg *.bmp)";
    // The names already carry their pattern in brackets. It has to be removed before the pattern
    // is added, or it would appear twice.
    QTest::newRow("several") << "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"
                             << "文本文件 (*.txt);;所有文件 (*.*)";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPlatformServices::filterConversion() {
    QFETCH(QString, stored);
    QFETCH(QString, qt);
    QCOMPARE(TPrompter::QtFilter(stored), qt);
}

void TestPlatformServices::scriptedPrompterAnswersInOrder() {
    // Must exist before the first prompt, since the calls below find it without being given it.
    TScriptedPrompter prompter;
    prompter.Answer(TMsgResult::No);
    prompter.AnswerText(QStringLiteral("/tmp/x.mdb"));
    prompter.AnswerCancel();
    ShowInfo(QStringLiteral("提示一")); // plain boxes need no answer
    // Takes the queued No. The information box before it used up no answer; otherwise the later
    // answers would reach the wrong calls.
    QVERIFY(!AskYesNo(QStringLiteral("是否继续？")));
    TFileDialogOptions options;
    options.Filter = QStringLiteral("Access文件|*.MDB");
    QCOMPARE(Prompter().SaveFileName(options).value_or(QString()), QStringLiteral("/tmp/x.mdb"));
    // The queued cancel gives an empty optional, which differs from an accepted but empty text.
    QVERIFY(!Prompter().InputBox(QStringLiteral("文件另存为"), QStringLiteral("文件名(*.pdf)："), QString()));
    QCOMPARE(prompter.Texts().first(), QStringLiteral("提示一"));
    // Plain boxes are recorded too: the information box is call 0, this question 1 and the save
    // dialog 2.
    QCOMPARE(prompter.Calls().at(1).Kind, TMsgKind::Confirmation);
    QCOMPARE(prompter.Calls().at(2).Dialog.Filter, QStringLiteral("Access文件|*.MDB"));
    QCOMPARE(prompter.Unanswered(), 0);
    // An unscripted question takes the safe answer and is counted.
    QCOMPARE(Prompter().Message(TMsgKind::Confirmation, QStringLiteral("?"), TMsgButtons::YesNoCancel),
             TMsgResult::Cancel);
    QCOMPARE(prompter.Unanswered(), 1);
}

void TestPlatformServices::registryKeysAndValues() {
    TTestProgramDir dir;
    const QString key = QStringLiteral("Software\\Norvalis\\QX700\\ReportData\\TaskPane");
    TRegistry registry;
    QVERIFY(!registry.KeyExists(key));
    QVERIFY(registry.ReadBool(key, QStringLiteral("Visible"), true));
    registry.WriteBool(key, QStringLiteral("Visible"), false);
    QVERIFY(registry.KeyExists(key));
    // The default passed is true, so false can only come from the stored value.
    QVERIFY(!registry.ReadBool(key, QStringLiteral("Visible"), true));
    registry.WriteString(key, QStringLiteral("Path"), QStringLiteral("D:\\报件\\a.mdb"));
    QCOMPARE(registry.ReadString(key, QStringLiteral("Path")), QStringLiteral("D:\\报件\\a.mdb"));
    // The machine scope is separate from the user's.
    TRegistry machine(TRegistry::LocalMachine);
    QVERIFY(!machine.ValueExists(key, QStringLiteral("Path")));
    machine.WriteString(QStringLiteral("SOFTWARE\\Norvalis\\QX700\\Client"), QStringLiteral("TempSysPath"),
                        QStringLiteral("/tmp/qx"));
    QCOMPARE(machine.ReadString(QStringLiteral("SOFTWARE\\Norvalis\\QX700\\Client"),
                                QStringLiteral("TempSysPath")),
             QStringLiteral("/tmp/qx"));
}

void TestPlatformServices::secondInstanceIsRefused() {
    // The process id keeps the title apart from that of another test run on the same machine.
    const QString title = QStringLiteral("测试[%1]").arg(QCoreApplication::applicationPid());
    {
        TSingleInstance first(title);
        QVERIFY(!first.AlreadyRunning());
        // The guard must refuse a second holder even within one process. Locals are destroyed in
        // reverse order, so the refused one goes first and the holder after it.
        TSingleInstance second(title);
        QVERIFY(second.AlreadyRunning());
    }
    // Released with the first holder.
    TSingleInstance again(title);
    QVERIFY(!again.AlreadyRunning());
}

void TestPlatformServices::waitWindowSwallowsInput() {
    QLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    QCOMPARE(edit.text(), QStringLiteral("ab"));

    ShowWaitWindow();
    SetWaitText(QStringLiteral("正在复制表……"));
    // QVERIFY leaves the slot on failure, so the pointer is not used below when there is no
    // window.
    QVERIFY(WaitWindow());
    QCOMPARE(WaitWindow()->windowTitle(), QStringLiteral("请等待"));
    QCOMPARE(WaitWindow()->Text(), QStringLiteral("正在复制表……"));
    // QTest delivers these events to the edit directly, so it is not enough for the waiting window
    // to take the focus.
    QTest::keyClicks(&edit, QStringLiteral("cd"));
    QTest::mouseClick(&edit, Qt::LeftButton);
    QCOMPARE(edit.text(), QStringLiteral("ab"));

    // A second show replaces the first window; closing restores input.
    ShowWaitWindow();
    // One close ends the wait after two shows; shows are not counted.
    CloseWaitWindow();
    QVERIFY(!WaitWindow());
    QTest::keyClicks(&edit, QStringLiteral("e"));
    // The blocked keys are dropped, not held back: a queue would give abcde.
    QCOMPARE(edit.text(), QStringLiteral("abe"));
}

void TestPlatformServices::memoryAndOsTexts_data() {
    QTest::addColumn<qint64>("kb");
    QTest::addColumn<QString>("text");
    QTest::newRow("millions") << qint64(16318464) << "16,318,464 KB";
    QTest::newRow("thousands") << qint64(1024) << "1,024 KB";
    QTest::newRow("hundreds") << qint64(512) << "512 KB";
    // Zero shows no digit, just the blank and the unit.
    QTest::newRow("zero") << qint64(0) << " KB";
}

void TestPlatformServices::memoryAndOsTexts() {
    QFETCH(qint64, kb);
    QFETCH(QString, text);
    QCOMPARE(SysInfo::FormatMemoryKB(kb), text);
    // Known is left unset here, so the first two texts depend on it starting as true.
    SysInfo::TOsVersion v;
    v.Name = QStringLiteral("Windows NT");
    v.Major = 5;
    v.Minor = 1;
    v.Build = 2600;
    QCOMPARE(SysInfo::OsVersionText(v), QStringLiteral("Windows NT 5.1(Build 2600)"));
    v.Extra = QStringLiteral("Service Pack 3");
    QCOMPARE(SysInfo::OsVersionText(v), QStringLiteral("Windows NT 5.1(Build 2600:Service Pack 3)"));
    // Build and Extra are still set, yet the whole bracket must disappear.
    v.Known = false;
    QCOMPARE(SysInfo::OsVersionText(v), QStringLiteral("Windows NT 5.1"));
    // These values come from the machine running the test, so no exact result can be expected.
    QVERIFY(SysInfo::PhysicalMemoryKB() > 0);
    QVERIFY(!SysInfo::OsVersion().Name.isEmpty());
}

// Starts a full QApplication, which the line edit and the waiting window need.
QTEST_MAIN(TestPlatformServices)
#include "tst_platform_services.moc"
