/*
 * Runs the main window's open command on Access files and checks the prompts, the files left on
 * disk and the case window that results. Each test with a form builds a program folder, queues
 * answers in a scripted prompter and then calls OpenBtnClick, which uses them in order: the chosen
 * path first, then the reply to the import question where one is asked. The conversion is done by
 * a separate program started through TMdbImportRunner. Its path is static state shared by the
 * tests, so it is set again before each one.
 */
#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "dbutil/utMdbImportRunner.h"
#include "platform/qxPrompter.h"
#include "qxShellTestSupport.h"
#include "qxTestSupport.h"
#include "shell/fmReportDataMain.h"
#include "shell/utAccessImport.h"
#include "shell/utRecFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

// Opening a case file of the earlier Access-based program: the import question, a new
// file beside the original with the document folder carried over, and the refusal of
// an Access database that holds no case.

namespace {

QString AccessFile(const QString& name) {
    return AccessSampleFile(name);
}

// The digest is taken before and after an import to show that the original's bytes did not change;
// a file that cannot be opened gives an empty array.
QByteArray Hash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Creates missing parent folders first, because opening a file for writing does not create them.
// The file is closed when the function returns, so the next reader finds the full content.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

const QString kQuestion = QStringLiteral("将Access格式的电子报件文件导入为新格式？");

} // namespace

class TestAccessImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void answeringNoLeavesEverythingAsItWas();
    void anAccessDatabaseWithoutACaseIsRefused();
    void anImportedDatabaseWithoutACaseIsRefusedWhenOpened();
    void anImportedCaseOpensWithItsDocuments();
    void aFailedImportSaysWhy();
    void importNamesAreNumbered();
};

void TestAccessImport::initTestCase() {
    RegisterProgramClasses();
}

// Qt Test calls this before each test function, so the script that one test installs as the import
// program does not leak into the next.
void TestAccessImport::init() {
    TMdbImportRunner::SetProgram(QStringLiteral(QX_MDBIMPORT));
}

void TestAccessImport::answeringNoLeavesEverythingAsItWas() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    const QString access = dir.File(QStringLiteral("old.mdb"));
    QVERIFY(QFile::copy(AccessFile(QStringLiteral("date.mdb")), access));
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    prompter.AnswerText(access);
    // The answers are queued before the click because OpenBtnClick asks both questions before it
    // returns.
    prompter.Answer(TMsgResult::No);
    form.OpenBtnClick();
    // Call 0 is the file choice and call 1 the import question; a third call would mean that No
    // was followed by another message.
    QCOMPARE(prompter.Calls().size(), 2);
    QCOMPARE(prompter.Calls().at(1).Text, kQuestion);
    QCOMPARE(prompter.Calls().at(1).Kind, TMsgKind::Confirmation);
    QCOMPARE(prompter.Calls().at(1).Buttons, TMsgButtons::YesNo);
    QVERIFY(CaseWindows(form).isEmpty());
    QVERIFY(AppState().CurrentRecFile.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.File(QStringLiteral("old_导入.mdb"))));
}

// Yes on an Access database that holds no case: the import runs, the copy is judged
// like any file the clerk opens, and since it is no case it is not kept.
void TestAccessImport::anAccessDatabaseWithoutACaseIsRefused() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    const QString access = dir.File(QStringLiteral("nwind.mdb"));
    QVERIFY(QFile::copy(AccessFile(QStringLiteral("nwind.mdb")), access));
    const QByteArray before = Hash(access);
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    prompter.AnswerText(access);
    prompter.Answer(TMsgResult::Yes);
    form.OpenBtnClick();
    // The refusal comes last, after the file choice and the question, and must name both the
    // missing table and the removal of the copy.
    const QString last = prompter.Texts().last();
    QVERIFY2(last.startsWith(QStringLiteral("选择的文件不是有效的电子报件文件！")), qPrintable(last));
    QVERIFY2(last.contains(QStringLiteral("toRec")), qPrintable(last));
    QVERIFY2(last.contains(QStringLiteral("导入的文件已删除")), qPrintable(last));
    QVERIFY(CaseWindows(form).isEmpty());
    QCOMPARE(Hash(access), before);
    // Hidden entries are listed too, so a leftover temporary file whose name starts with nwind
    // fails the test just as a kept "nwind_导入.mdb" would.
    QCOMPARE(QDir(dir.Path()).entryList({QStringLiteral("nwind*")}, QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("nwind.mdb")});
}

// The tool's import of nwind chosen in the open command: refused with what is missing.
void TestAccessImport::anImportedDatabaseWithoutACaseIsRefusedWhenOpened() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    const QString imported = dir.File(QStringLiteral("nwind.mdb"));
    TMdbImportRunner runner;
    // The runner writes the new format under an .mdb name, so the open command has to tell the
    // formats apart by something other than the extension.
    QVERIFY2(runner.Run(AccessFile(QStringLiteral("nwind.mdb")), imported), qPrintable(runner.Error()));
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    prompter.AnswerText(imported);
    form.OpenBtnClick();
    // Two calls, the file choice and the refusal: a file already in the new format brings no
    // import question.
    QCOMPARE(prompter.Calls().size(), 2);
    QCOMPARE(prompter.Texts().last(),
             QStringLiteral("选择的文件不是有效的电子报件文件！\n文件中没有案卷表 toRec。"));
    QVERIFY(CaseWindows(form).isEmpty());
    // A file the user chose stays on disk, unlike the copy that the open command made itself in
    // the test above.
    QVERIFY(QFileInfo::exists(imported));
}

// A case of the old program: the import (here a stand-in child that hands over a case
// made by this program) becomes "<name>_导入.mdb" beside it, the pages come along in a
// document folder of the new name, and the case window opens on it.
void TestAccessImport::anImportedCaseOpensWithItsDocuments() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    const QString prepared = dir.File(QStringLiteral("prepared.db"));
    BuildRecFile(2, QStringLiteral("土地登记"), prepared);
    {
        // The page row names its file by a relative path with a backslash, starting with the
        // folder of the old case; the import has to rewrite that first part.
        QSqlDatabase db = OpenFile(prepared);
        QSqlQuery q(db);
        QVERIFY(q.exec(
            QStringLiteral("insert into toRecImpDoc(RecID, ImpDocNum, ImpDocName) values (1, 1, '申请书')")));
        QVERIFY(q.exec(
            QStringLiteral("insert into toRecImpDocPage(RecID, ImpDocNum, ImpDocPage, ImpDocStorageLoc, "
                           "ImpDocContentID) values (1, 1, 1, '老案卷\\R1_1_1_scan.jpg', 1)")));
        db.close();
    }
    // Closed before the open command runs, so the case found open afterwards is the imported one
    // and not this prepared one.
    TDataMain::Instance()->CloseRec();

    const QString access = dir.File(QStringLiteral("cases/老案卷.mdb"));
    // The length 20 is given because the text holds zero bytes and would otherwise end at its
    // first one: 4 bytes, 15 letters and a closing zero. With the 4076 zeros the file is 4096
    // bytes long.
    WriteFile(access, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4076, '\0'));
    WriteFile(dir.File(QStringLiteral("cases/老案卷/R1_1_1_scan.jpg")), "page");
    const QByteArray before = Hash(access);

    const QString program = dir.File(QStringLiteral("stand-in"));
    // The script copies the prepared case to its fourth argument, the target path, and prints the
    // progress lines that the runner reads.
    WriteFile(program, "#!/bin/sh\ncp \"" + QFile::encodeName(prepared) +
                           "\" \"$4\"\necho '@table 1 1 1 toRec'\necho '@copied 1 toRec'\necho '@done'\n");
    // Without the execute bit the script could not be started as a program.
    QFile(program).setPermissions(QFile(program).permissions() | QFileDevice::ExeOwner);
    TMdbImportRunner::SetProgram(program);

    prompter.AnswerText(access);
    prompter.Answer(TMsgResult::Yes);
    form.OpenBtnClick();
    // The file choice has no text of its own, hence the empty first entry; a successful import
    // adds no further message.
    QCOMPARE(prompter.Texts(), (QStringList{QString(), kQuestion}));

    const QString target = dir.File(QStringLiteral("cases/老案卷_导入.mdb"));
    QCOMPARE(AppState().CurrentRecFile, target);
    const auto windows = CaseWindows(form);
    QCOMPARE(windows.size(), 1);
    // The imported case already has its file name, so it does not count as new.
    QVERIFY(!windows.first()->NewFile());
    QCOMPARE(windows.first()->windowTitle(), QStringLiteral("填表-当前案卷:老案卷_导入.mdb"));

    QFile page(dir.File(QStringLiteral("cases/老案卷_导入/R1_1_1_scan.jpg")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), QByteArray("page"));
    QSqlDatabase db = OpenFile(target);
    // Only the folder part of the stored location changes, from "老案卷" to "老案卷_导入"; the backslash
    // and the file name stay as they were.
    QCOMPARE(Scalar(db, QStringLiteral("select ImpDocStorageLoc from toRecImpDocPage")).toString(),
             QStringLiteral("老案卷_导入\\R1_1_1_scan.jpg"));
    db.close();
    // The original and its folder are untouched.
    QCOMPARE(Hash(access), before);
    QVERIFY(QFileInfo::exists(dir.File(QStringLiteral("cases/老案卷/R1_1_1_scan.jpg"))));
}

void TestAccessImport::aFailedImportSaysWhy() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    const QString access = dir.File(QStringLiteral("cut.mdb"));
    QFile original(AccessFile(QStringLiteral("nwind.mdb")));
    QVERIFY(original.open(QIODevice::ReadOnly));
    // Keeping the start of the file leaves its header in place, so the import question still comes
    // up and the failure belongs to the import itself.
    WriteFile(access, original.read(300000));
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    prompter.AnswerText(access);
    prompter.Answer(TMsgResult::Yes);
    form.OpenBtnClick();
    QCOMPARE(prompter.Calls().last().Kind, TMsgKind::Error);
    const QString last = prompter.Texts().last();
    QVERIFY2(last.contains(QStringLiteral("cut.mdb")) &&
                 last.contains(QStringLiteral("原Access文件没有改动")),
             qPrintable(last));
    QVERIFY(CaseWindows(form).isEmpty());
    // A failed import leaves no half-written target beside the original, hidden or not.
    QCOMPARE(QDir(dir.Path()).entryList({QStringLiteral("cut*")}, QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("cut.mdb")});
}

// The plain name is tried first and numbering starts at 2: with "案卷_导入.mdb" taken the result is
// "案卷_导入2.mdb", and with a folder "案卷_导入2" as well it is "案卷_导入3.mdb".
void TestAccessImport::importNamesAreNumbered() {
    QTemporaryDir dir;
    const QString access = dir.filePath(QStringLiteral("案卷.mdb"));
    QCOMPARE(ImportedCaseFileName(access), dir.filePath(QStringLiteral("案卷_导入.mdb")));
    WriteFile(dir.filePath(QStringLiteral("案卷_导入.mdb")), "x");
    QCOMPARE(ImportedCaseFileName(access), dir.filePath(QStringLiteral("案卷_导入2.mdb")));
    // A document folder of that name counts too: it would be mixed with another case's.
    QDir().mkpath(dir.filePath(QStringLiteral("案卷_导入2")));
    QCOMPARE(ImportedCaseFileName(access), dir.filePath(QStringLiteral("案卷_导入3.mdb")));
}

QTEST_MAIN(TestAccessImport)
#include "tst_access_import.moc"
