// The program as an installation leaves it: installed into a prefix of the test's own,
// its folder made read-only, it runs on the user's own copies of what it writes, and
// nothing under the prefix changes while a clerk creates and saves a case and changes a
// setting. The launcher starts the installed program as a process of its own.

#include "data/utAppState.h"
#include "platform/qxPrompter.h"
#include "qxShellTestSupport.h"
#include "shell/fmAbout.h"
#include "shell/fmSetting.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <map>

namespace {

// Every file under a folder with a digest of its content, and every folder.
std::map<QString, QByteArray> Snapshot(const QString& root) {
    // Keys are paths relative to root, so two snapshots of one folder compare entry by entry. A
    // file maps to the hex SHA-1 of its content, a folder to the word "folder". Times and
    // permissions are not recorded, so a file rewritten with the same bytes counts as unchanged.
    std::map<QString, QByteArray> files;
    // Hidden and System are needed to list dot files and links whose target is gone. Links to
    // folders are not followed, so the walk stays under root.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray digest = "folder";
        // isFile() looks through a link, so a link to a file gets the digest of the target's
        // content. The branch below takes links to folders and dangling links and records where
        // they point.
        if (info.isFile()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
                QCryptographicHash hash(QCryptographicHash::Sha1);
                // Reads the open file through to its end, so the digest covers the whole content.
                hash.addData(&f);
                digest = hash.result().toHex();
            }
        } else if (info.isSymLink()) {
            digest = info.symLinkTarget().toUtf8();
        }
        files[QDir(root).relativeFilePath(path)] = digest;
    }
    return files;
}

// Gives one line of text for a failure message, empty when the two snapshots agree. With before
// {a:1, b:2} and after {a:9, c:3} the result is "changed: a, new: c, gone: b": the first loop
// walks after, the second finds what is left over in before.
QString Describe(const std::map<QString, QByteArray>& before, const std::map<QString, QByteArray>& after) {
    QStringList changes;
    for (const auto& [path, digest] : after) {
        const auto was = before.find(path);
        if (was == before.end())
            changes << QStringLiteral("new: ") + path;
        else if (was->second != digest)
            changes << QStringLiteral("changed: ") + path;
    }
    for (const auto& [path, digest] : before)
        if (!after.count(path))
            changes << QStringLiteral("gone: ") + path;
    return changes.join(QStringLiteral(", "));
}

// Finds a control by object name at any depth below parent. The result is null when no child has
// both that name and type T.
template <class T>
T* Child(QWidget& parent, const char* name) {
    return parent.findChild<T*>(QLatin1String(name));
}

} // namespace

// The slots share one installation. initTestCase makes it, locks it and takes its snapshot, and
// both tests that run the program compare the prefix with that same snapshot afterwards.
class TestInstalledProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void installationCarriesTheProgramFolder();
    void aClerksWorkIsWrittenOnlyToTheUsersFolders();
    void theLauncherStartsTheInstalledProgram();

private:
    // Declared first and so destroyed last: the locks and the snapshot are gone before the
    // temporary folder is removed.
    QTemporaryDir FRoot;
    QString FPrefix;
    // One lock for each installed entry that is not a link, held from initTestCase to
    // cleanupTestCase.
    std::vector<std::unique_ptr<TUnwritable>> FLocks;
    // State of the prefix after locking and before the program first runs; the reference for
    // Describe.
    std::map<QString, QByteArray> FInstalled;
};

// The order matters: install while the prefix can still be written, lock it, take the snapshot,
// then point the environment at the test's folders before a main form looks up its paths. A
// failure or skip here keeps the test functions from running.
void TestInstalledProgram::initTestCase() {
    RegisterProgramClasses();
    QVERIFY(FRoot.isValid());
    FPrefix = FRoot.filePath(QStringLiteral("prefix"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(QX_BUILD_DIR),
                                            QStringLiteral("--prefix"), FPrefix});
    // False after two minutes, and also when cmake could not be started.
    QVERIFY(install.waitForFinished(120000));
    // The channels are merged, so the message shows what cmake wrote to its error output as well.
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());

    // The program folder as a system installation leaves it: nobody may write in it.
    QDirIterator it(FPrefix, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The prefix itself goes in by hand, because the iterator lists just what lies below it.
    QStringList entries{FPrefix};
    while (it.hasNext())
        entries << it.next();
    // Files first: for root the immutable attribute of a folder stops changes to it.
    std::sort(entries.begin(), entries.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Longest path first puts an entry ahead of the folder holding it, since a path is longer than
    // that of its parent: "prefix/bin/reportdata" comes before "prefix/bin", and "prefix" comes
    // last.
    for (const QString& entry : std::as_const(entries)) {
        if (QFileInfo(entry).isSymLink())
            continue;
        FLocks.push_back(std::make_unique<TUnwritable>(entry));
        if (!FLocks.back()->Active())
            QSKIP("running as root without the right to set the immutable attribute: the installation cannot "
                  "be made read-only for root here");
    }
    FInstalled = Snapshot(FPrefix);

    // The user's folders: all of the test's own.
    QStandardPaths::setTestModeEnabled(false);
    // The folders are made beforehand, so the environment variables set below name places that
    // exist.
    for (const char* name : {"home", "home/Documents", "config", "data", "cache", "tmp"})
        QDir().mkpath(FRoot.filePath(QString::fromLatin1(name)));
    qputenv("HOME", QFile::encodeName(FRoot.filePath(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FRoot.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(FRoot.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(FRoot.filePath(QStringLiteral("cache"))));
    qputenv("TMPDIR", QFile::encodeName(FRoot.filePath(QStringLiteral("tmp"))));
    // Both names become part of the user paths: the next test expects the settings and the
    // database under organization/application inside the config and data folders.
    QCoreApplication::setOrganizationName(QStringLiteral("Norvalis"));
    QCoreApplication::setApplicationName(QStringLiteral("ReportData"));
}

// The locks are released here, while the installed files still exist and before FRoot deletes its
// tree.
void TestInstalledProgram::cleanupTestCase() {
    FLocks.clear();
}

void TestInstalledProgram::installationCarriesTheProgramFolder() {
    // The list mixes files of the program folder itself with the bin and share entries of a system
    // installation. The name is passed on as the failure message, so a missing entry is named.
    for (const char* name :
         {"ReportData", "ReportData.MDB", "help.jpg", "20803.xml", "ReportDataReceipt.rtf",
          "ReportDataUnPassReceipt.rtf", "mdbimport", "review-server", "bin/reportdata",
          "share/applications/ReportData.desktop", "share/icons/hicolor/scalable/apps/ReportData.svg",
          "share/metainfo/example.landfiling.ReportData.metainfo.xml", "share/mime/packages/ReportData.xml"})
        QVERIFY2(QFileInfo::exists(FPrefix + u'/' + QString::fromLatin1(name)), name);
    // The suffix of "x.so" is "so", and with the dot put in front the file looked for is dc1.so.
    QVERIFY(QFileInfo::exists(FPrefix + QStringLiteral("/dc1") +
                              QFileInfo(QStringLiteral("x.so")).suffix().prepend(u'.')));
    // An installation outside /opt writes nothing beside its prefix.
    QCOMPARE(
        QDir(FRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).contains(QStringLiteral("usr")),
        false);
}

// Works through the real windows with simulated input. The main form lives in an inner block
// because settings are written when it is destroyed; the checks on files come after that block.
void TestInstalledProgram::aClerksWorkIsWrittenOnlyToTheUsersFolders() {
    const QString config = FRoot.filePath(QStringLiteral("config/Norvalis/ReportData/"));
    const QString data = FRoot.filePath(QStringLiteral("data/Norvalis/ReportData/"));
    const QString cases = FRoot.filePath(QStringLiteral("home/Documents/"));
    TScriptedPrompter prompter;
    QString saved;
    {
        TReportDataMainForm main(FPrefix);
        QVERIFY(main.ConfigDbPresent());
        QVERIFY(main.Files().Installed());
        QCOMPARE(main.Files().ConfigDir(), config);
        // The database in use must be the copy in the user's data folder, not the one under the
        // read-only prefix.
        QCOMPARE(main.ConfigDbFile(), data + QStringLiteral("ReportData.MDB"));
        main.resize(1200, 800);
        main.show();

        // A new case, filled in and saved under the name the clerk gives.
        QVERIFY(CreateRecFile(1, QStringLiteral("建设用地审批")));
        // The new case already has a file in the documents folder before the clerk has named it.
        QVERIFY2(AppState().CurrentRecFile.startsWith(cases), qPrintable(AppState().CurrentRecFile));
        const QList<TInSheetEditForm*> windows = CaseWindows(main);
        QCOMPARE(windows.size(), 1);
        TInSheetEditForm* window = windows.first();
        QTreeWidgetItem* node = FindNode(window->Tree(), QStringLiteral("项目基本情况"));
        QVERIFY(node);
        window->Tree()->scrollToItem(node);
        // An item view takes mouse events on its viewport, and visualItemRect is given in viewport
        // coordinates. Scrolling first brings the node into the area that can be clicked.
        QTest::mouseClick(window->Tree()->viewport(), Qt::LeftButton, {},
                          window->Tree()->visualItemRect(node).center());
        // Looked up after the click, so that it is the host of the sheet the click brought up.
        QWidget* host = window->SheetHost(window->ShownSheet());
        QVERIFY(host);
        for (const auto& [control, text] : {std::pair{"edXMMC", "滨江路"}, std::pair{"edYDDW", "城建局"}}) {
            QWidget* edit = host->findChild<QWidget*>(QLatin1String(control));
            QVERIFY(edit);
            edit->setFocus(Qt::MouseFocusReason);
            TypeText(edit, QString::fromUtf8(text));
        }
        saved = cases + QStringLiteral("滨江路.mdb");
        // The answer must be queued before the trigger, because the question for a file name comes
        // up while the command runs.
        prompter.AnswerText(saved);
        window->BarItem(QStringLiteral("SaveBtn"))->trigger();
        QCOMPARE(AppState().CurrentRecFile, saved);

        // A setting changed in the settings dialog.
        WhenModalShows<TSettingForm>([](TSettingForm& dialog) {
            // One click toggles the box. The ini file is expected to hold 1 below, so the box has
            // to start unchecked.
            QTest::mouseClick(Child<QCheckBox>(dialog, "chkAutoName"), Qt::LeftButton);
            QLineEdit* address = Child<QLineEdit>(dialog, "edtWSURL");
            // Selecting the old text makes the typed address replace it instead of being inserted
            // into it.
            address->selectAll();
            QTest::keyClicks(address, QStringLiteral("http://127.0.0.1:9/dx.asmx?wsdl"));
            QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        });
        // The handler above is set up first because the dialog is worked while this call is still
        // running.
        main.Action(QStringLiteral("ConfBtn"))->trigger();

        // The About box says which configuration database the program works on.
        QString aboutText;
        WhenModalShows<TAboutForm>([&aboutText](TAboutForm& about) {
            aboutText = about.ConfigCopyText();
            about.accept();
        });
        main.AboutClick();
        QVERIFY2(aboutText.contains(QDir::toNativeSeparators(data + QStringLiteral("ReportData.MDB"))),
                 qPrintable(aboutText));

        QVERIFY(main.CloseCaseWindows());
        main.close();
    }
    // The queued file name must have been used; an answer left over would mean the save never
    // asked.
    QCOMPARE(prompter.Unanswered(), 0);

    // Taken with the form destroyed, so writes made on its way out are covered too.
    const QString changes = Describe(FInstalled, Snapshot(FPrefix));
    QVERIFY2(changes.isEmpty(), qPrintable(changes));
    QVERIFY(QFileInfo(saved).isFile());
    // Opened afresh from disk, so the values come from what was saved and not from the form's
    // memory.
    QSettings ini(config + QStringLiteral("ReportData.Ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Package/AutoName")).toInt(), 1);
    QCOMPARE(ini.value(QStringLiteral("DXPWS/WSURL")).toString(),
             QStringLiteral("http://127.0.0.1:9/dx.asmx?wsdl"));
    QVERIFY(QFileInfo(data + QStringLiteral("ReportData.MDB")).isFile());
    // Nothing landed in the user's home outside the case the clerk saved and the
    // user's folders.
    QStringList homeFiles;
    // Hidden files are included, so a dot file dropped straight into the home folder fails the
    // check below. Empty folders are not looked at.
    QDirIterator it(FRoot.filePath(QStringLiteral("home")), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        homeFiles << it.next();
    for (const QString& file : std::as_const(homeFiles))
        QVERIFY2(file.startsWith(cases), qPrintable(file));
}

void TestInstalledProgram::theLauncherStartsTheInstalledProgram() {
    // A user of its own, so that the program starts as on a new account.
    const QString user = FRoot.filePath(QStringLiteral("child"));
    // A copy of this process's environment, including the folders set in initTestCase. The inserts
    // below replace those five, so the child shares no user folder with the test before it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"home", "config", "data", "cache", "tmp"})
        QDir().mkpath(user + u'/' + QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), user + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), user + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), user + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), user + QStringLiteral("/cache"));
    env.insert(QStringLiteral("TMPDIR"), user + QStringLiteral("/tmp"));
    // Lets the child open its windows on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(FPrefix + QStringLiteral("/bin/reportdata"), {});
    QVERIFY(program.waitForStarted());
    // Up and running once its own copy of the configuration is made and it still runs
    // (it waits in the new-case dialog).
    const QString copied = user + QStringLiteral("/data/Norvalis/ReportData/ReportData.MDB.source");
    // The wait also ends when the process dies, so a crash is reported at once with its output
    // instead of after 60 seconds. The next line tells the two outcomes apart.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copied) || program.state() == QProcess::NotRunning, 60000);
    QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
    // A short grace period: a program that makes its copy and then exits is caught by the second
    // check.
    QTest::qWait(300);
    QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
    // On Unix this sends SIGTERM; the program has 20 seconds to end before the test fails.
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    const QString changes = Describe(FInstalled, Snapshot(FPrefix));
    QVERIFY2(changes.isEmpty(), qPrintable(changes));
    // Checked after the end of the process. The wait above looked for the .source file, this looks
    // for the database itself.
    QVERIFY(QFileInfo(user + QStringLiteral("/data/Norvalis/ReportData/ReportData.MDB")).isFile());
}

QTEST_MAIN(TestInstalledProgram)
#include "tst_installed_program.moc"
