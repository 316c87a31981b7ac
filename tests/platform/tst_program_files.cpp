// Where the program finds its files: a writable program folder is used as it is; an
// installed one is only read, and what the program writes goes to the user's folders.

#include "platform/utLocalFiles.h"
#include "platform/utProgramFiles.h"
#include "qxTestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the missing parent folders first, because TFolders makes only the program folder and
// tests also write into the other two. WriteOnly truncates, so a second call replaces the old
// text. The result is true only if the full byte count was accepted.
bool WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// A file that cannot be opened reads as empty, so comparing the result with expected text fails
// instead of crashing.
QByteArray ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder and the user's two folders, side by side in one temporary folder.
struct TFolders {
    // Must stay the first member: members are initialised in the order of declaration, and the
    // three paths below are built from it. Its destructor removes the whole tree.
    QTemporaryDir Root;
    // The closing '/' lets tests append a file name directly, and it is the form in which the
    // resolver returns its folders.
    QString Program = Root.filePath(QStringLiteral("program")) + u'/';
    QString Config = Root.filePath(QStringLiteral("config")) + u'/';
    QString Data = Root.filePath(QStringLiteral("data")) + u'/';
    // Config and Data are left missing on purpose, so that a test can tell whether the resolver
    // created them.
    TFolders() { QDir().mkpath(Program); }
    TProgramFiles Installed() const { return TProgramFiles(Program, Config, Data); }
};

} // namespace

class TestProgramFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void portableUsesTheProgramFolderForEverything();
    void settingsAreSeededOnceFromTheProgramFolder();
    void aReadOnlyShippedFileGivesAWritableCopy();
    void readFilesPreferTheUsersOwnCopy_data();
    void readFilesPreferTheUsersOwnCopy();
    void theStartUpDecisionFollowsTheFolder();
};

// With only a program folder given, reading, settings and data all resolve into it. Neither user
// folder may be named by the resolver or appear on disk.
void TestProgramFiles::portableUsesTheProgramFolderForEverything() {
    TFolders f;
    QVERIFY(WriteText(f.Program + QStringLiteral("ReportData.Ini"), "[Help]\nImageDisp=0\n"));
    // A folder converts to a portable resolver, with or without its trailing '/'.
    const TProgramFiles files(f.Root.filePath(QStringLiteral("program")));
    QCOMPARE(files.Mode(), TProgramFiles::TMode::Portable);
    QCOMPARE(files.ProgramDir(), f.Program);
    // help.jpg exists nowhere here, so this also fixes the answer for a missing file: the path in
    // the program folder.
    QCOMPARE(files.ReadFile(QStringLiteral("help.jpg")), f.Program + QStringLiteral("help.jpg"));
    QCOMPARE(files.ReadFolder(QStringLiteral("help.jpg")), f.Program);
    QCOMPARE(files.SettingsFile(QStringLiteral("ReportData.Ini")),
             f.Program + QStringLiteral("ReportData.Ini"));
    QCOMPARE(files.DataFile(QStringLiteral("ReportData.MDB")), f.Program + QStringLiteral("ReportData.MDB"));
    QVERIFY(files.ConfigDir().isEmpty());
    QVERIFY(files.DataDir().isEmpty());
    QVERIFY(!QFileInfo::exists(f.Config));
    QVERIFY(!QFileInfo::exists(f.Data));
}

// The first request for a settings file copies the shipped one into the configuration folder and
// reports it through the flag. Later requests return the same path and leave its content alone.
void TestProgramFiles::settingsAreSeededOnceFromTheProgramFolder() {
    TFolders f;
    QVERIFY(WriteText(f.Program + QStringLiteral("ReportData.Ini"), "[DXPWS]\nWSURL=http://shipped/\n"));
    const TProgramFiles files = f.Installed();
    bool seeded = false;
    const QString own = files.SettingsFile(QStringLiteral("ReportData.Ini"), &seeded);
    QVERIFY(seeded);
    QCOMPARE(own, f.Config + QStringLiteral("ReportData.Ini"));
    QCOMPARE(ReadText(own), QByteArray("[DXPWS]\nWSURL=http://shipped/\n"));
    // The user's changes survive a new shipped file (an upgrade) and the next start.
    QVERIFY(WriteText(own, "[DXPWS]\nWSURL=http://mine/\n"));
    QVERIFY(WriteText(f.Program + QStringLiteral("ReportData.Ini"), "[DXPWS]\nWSURL=http://upgraded/\n"));
    // The flag argument may be left out, as here.
    QCOMPARE(files.SettingsFile(QStringLiteral("ReportData.Ini")), own);
    QCOMPARE(ReadText(own), QByteArray("[DXPWS]\nWSURL=http://mine/\n"));
    QCOMPARE(ReadText(f.Program + QStringLiteral("ReportData.Ini")),
             QByteArray("[DXPWS]\nWSURL=http://upgraded/\n"));
    // A settings file the program folder does not ship starts in the user's folder.
    const QString fresh = files.SettingsFile(QStringLiteral("InSheetImpText.ini"), &seeded);
    QVERIFY(seeded);
    QCOMPARE(fresh, f.Config + QStringLiteral("InSheetImpText.ini"));
    // Only the path is handed out: no empty file is created, but the folder to write it in exists.
    QVERIFY(!QFileInfo::exists(fresh));
    QVERIFY(QFileInfo(f.Config).isDir());
    // Nothing was written into the program folder.
    QCOMPARE(QDir(f.Program).entryList(QDir::Files), QStringList{QStringLiteral("ReportData.Ini")});
}

// QFile::copy carries the source's permissions over, so a plain copy of a read-only file would be
// read-only too. Appending to the seeded copy shows that the user can still change it.
void TestProgramFiles::aReadOnlyShippedFileGivesAWritableCopy() {
    TFolders f;
    const QString shipped = f.Program + QStringLiteral("InSheetImpExcel.ini");
    QVERIFY(WriteText(shipped, "[x]\na=1\n"));
    QVERIFY(QFile::setPermissions(shipped,
                                  QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString own = f.Installed().SettingsFile(QStringLiteral("InSheetImpExcel.ini"));
    QFile copy(own);
    QVERIFY(copy.open(QIODevice::Append));
    QVERIFY(copy.write("b=2\n") == 4);
    // Closing flushes the appended bytes before ReadText opens the file a second time.
    copy.close();
    QCOMPARE(ReadText(own), QByteArray("[x]\na=1\nb=2\n"));
    // Gives write permission back so that the temporary folder can be removed where read-only
    // files resist deletion.
    QFile::setPermissions(shipped, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The four rows are all combinations of the two flags.
void TestProgramFiles::readFilesPreferTheUsersOwnCopy_data() {
    QTest::addColumn<bool>("inConfig");
    QTest::addColumn<bool>("inData");
    QTest::addColumn<QString>("expected"); // program, config or data
    QTest::newRow("only shipped") << false << false << "program";
    QTest::newRow("user's data copy") << false << true << "data";
    QTest::newRow("user's config copy") << true << false << "config";
    QTest::newRow("both: configuration first") << true << true << "config";
}

void TestProgramFiles::readFilesPreferTheUsersOwnCopy() {
    QFETCH(bool, inConfig);
    QFETCH(bool, inData);
    QFETCH(QString, expected);
    TFolders f;
    // Each name gets its own set of files, so the second pass does not depend on the first.
    for (const QString& name : {QStringLiteral("help.jpg"), QStringLiteral("ReportDataReceipt.rtf")}) {
        QVERIFY(WriteText(f.Program + name, "shipped"));
        if (inConfig)
            QVERIFY(WriteText(f.Config + name, "config"));
        if (inData)
            QVERIFY(WriteText(f.Data + name, "data"));
        const TProgramFiles files = f.Installed();
        const QString folder = expected == u"program" ? f.Program : expected == u"config" ? f.Config : f.Data;
        QCOMPARE(files.ReadFolder(name), folder);
        QCOMPARE(files.ReadFile(name), folder + name);
        // The portable program never looks into the user's folders.
        QCOMPARE(TProgramFiles(f.Program).ReadFile(name), f.Program + name);
    }
}

void TestProgramFiles::theStartUpDecisionFollowsTheFolder() {
    // Sends the standard locations to Qt's test folders instead of the real user's. It has to come
    // before Detect and the writableLocation calls below, so that both sides see the same paths.
    QStandardPaths::setTestModeEnabled(true);
    TFolders f;
    const TProgramFiles writable = TProgramFiles::Detect(f.Program);
    QCOMPARE(writable.Mode(), TProgramFiles::TMode::Portable);
    QCOMPARE(writable.ProgramDir(), f.Program);
    // Detect has to find out whether the folder is writable without leaving anything behind in it.
    QCOMPARE(QDir(f.Program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // Declared after f and therefore destroyed before it, ahead of the removal of the temporary
    // folder.
    TUnwritable lock(f.Program);
    if (!lock.Active())
        QSKIP("running as root without the right to set the immutable attribute: a folder cannot be made "
              "read-only for root here");
    const TProgramFiles installed = TProgramFiles::Detect(f.Program);
    QCOMPARE(installed.Mode(), TProgramFiles::TMode::Installed);
    QCOMPARE(installed.ProgramDir(), f.Program);
    QCOMPARE(installed.ConfigDir(),
             QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QLatin1Char('/'));
    QCOMPARE(installed.DataDir(),
             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/'));
}

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_program_files.moc"
