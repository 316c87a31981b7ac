/*
 * Follows an electronic case file from creation through naming, moving and reopening to deletion,
 * and checks that failures along the way leave nothing half-made. Most tests take one path: build
 * a configuration in a temporary program folder, queue the answers in a TScriptedPrompter,
 * construct the main form on that folder, then act and compare disk, database and windows. Answers
 * go in the order the dialogs ask and must be queued before the call that asks, because the
 * dialogs are answered while that call runs. AppState() and TDataMain::Instance() carry the
 * current case between the form and the free functions, so the tests read them after each step to
 * learn which file is meant.
 */
#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utDocLoaders.h"
#include "data/utMru.h"
#include "data/utRecData.h"
#include "platform/qxPrompter.h"
#include "qxShellTestSupport.h"
#include "qxTestSupport.h"
#include "sheets/windows/fmInSheetEdit.h"
#include "sheets/windows/utCaseFileHooks.h"
#include "shell/fmRecBizSel.h"
#include "shell/fmReportDataMain.h"
#include "shell/utRecFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {
// The two adjacent literals are joined at compile time, so QX_TEST_DATA_DIR has to be defined as a
// string literal, without a trailing slash.
QString DataDir(const QString& name) {
    return QStringLiteral(QX_TEST_DATA_DIR "/") + name;
}

// Makes the parent folders first because QFile::open does not create them. WriteOnly truncates, so
// an existing file is replaced, not appended to.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A file that cannot be opened gives the marker text instead of an empty array, so a missing file
// can never pass for an empty one and the failed comparison shows why.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

// Qt Test runs the private slots in the order they are declared here, and a slot ending in _data
// supplies the rows for the slot of the same name without it. After initTestCase the tests do not
// depend on each other: each builds its own program folder.
class TestRecFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void newCaseForEachBusiness_data();
    void newCaseForEachBusiness();
    void copyFailureStopsCreation_data();
    void copyFailureStopsCreation();
    void caseThatCannotBeShownLeavesNothing();
    void newCasesGoWhereTheyCanBeWritten();
    void otherCopyFailuresDoNot();
    void recGuidColumnIsAdded();
    void reservedNameIsRefused();
    void savingUnderTheGeneratedNameMovesNothing();
    void savingElsewhereMovesFileAndFolder();
    void overwriteQuestionCanSendBack();
    void failedPlacementKeepsTheCaseWhereItWas_data();
    void failedPlacementKeepsTheCaseWhereItWas();
    void closingANewUnsavedCaseDeletesIt();
    void cancelOnTheCloseQuestionKeepsTheWindow();
    void openingInvalidFiles_data();
    void openingInvalidFiles();
    void openingACaseAgainBringsItsWindowForward();
    void aCaseInUseIsNotCalledInvalid();
    void newCommandChoosesABusiness();
    void aliasesAndUngroupedBusinessesCanBeChosen();
};

// Qt Test calls this once before the first test, so the registration is in place before a main
// form or case window is made.
void TestRecFile::initTestCase() {
    RegisterProgramClasses();
}

// The columns must be added before the rows, and each value streamed into a row must match its
// column's type. The tables are those the new file must hold for that business, joined with commas
// and split again in the test.
void TestRecFile::newCaseForEachBusiness_data() {
    QTest::addColumn<int>("bizID");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<int>("procDefID");
    QTest::addColumn<QString>("tables");
    // This row uses an alias, not the business's own name 建设用地审批, so the file name, the stored
    // name and the application state are all checked to carry the alias they were given.
    QTest::newRow("construction land") << 1 << "城市分批次建设用地" << 11
                                       << "tbJsydXmxx,tbJsydYdqk,TBJSYDYDQKD10201,tbJsydZdbc,toBiz1GroupInfo";
    QTest::newRow("land registration") << 2 << "土地登记" << 21 << "tbTddjSqs,tbTddjZd,toBiz2GroupInfo";
    // A business without a workflow must store 0 as its ProcDefID.
    QTest::newRow("mining right, no workflow") << 3 << "采矿权新立登记" << 0 << "tbCkqSq,toBiz3GroupInfo";
}

void TestRecFile::newCaseForEachBusiness() {
    QFETCH(int, bizID);
    QFETCH(QString, alias);
    QFETCH(int, procDefID);
    QFETCH(QString, tables);
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    QVERIFY(CreateRecFile(bizID, alias));
    // Creation asks nothing: the name is generated, and the clerk chooses one only at the first
    // save.
    QCOMPARE(prompter.Calls().size(), 0);

    const QString file = AppState().CurrentRecFile;
    // The alias is escaped because it becomes part of a pattern, and the anchors exclude anything
    // extra around the name. For 土地登记 a fitting name is 土地登记[20260101-120000].mdb: eight digits, a
    // dash and six digits in brackets.
    QVERIFY(QRegularExpression(
                QStringLiteral("^%1\\[\\d{8}-\\d{6}\\]\\.mdb$").arg(QRegularExpression::escape(alias)))
                .match(QFileInfo(file).fileName())
                .hasMatch());
    // absolutePath() returns no trailing slash while dir.Path() has one, hence the added
    // character.
    QCOMPARE(QFileInfo(file).absolutePath() + QLatin1Char('/'), dir.Path());
    QVERIFY(QFileInfo(DocFolderOf(file)).isDir());
    QCOMPARE(AppState().CurrentBizAlias, alias);

    QSqlDatabase db = OpenFile(file);
    QSqlQuery q(db);
    QVERIFY(
        q.exec(QStringLiteral("select RecID, BizID, RecYear, RecYearNum, ProcDefID, RecGUID from toRec")));
    // The file must hold exactly one case: the first next() finds it, and the one after the column
    // checks must find no more.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), bizID);
    QCOMPARE(q.value(2).toInt(), 2003);
    QCOMPARE(q.value(3).toInt(), 1);
    QCOMPARE(q.value(4).toInt(), procDefID);
    // The identifier is stored as 32 upper-case hexadecimal digits, without braces or dashes.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(q.value(5).toString()).hasMatch());
    QVERIFY(!q.next());
    QCOMPARE(Scalar(db, QStringLiteral("select BizAliasName from toRecPub where RecID = 1")).toString(),
             alias);
    // tcBiz is cut down to the case's own business on the way from the configuration into the
    // file.
    QCOMPARE(Scalar(db, QStringLiteral("select count(*) from tcBiz")).toInt(), 1);
    QCOMPARE(Scalar(db, QStringLiteral("select BizID from tcBiz")).toInt(), bizID);
    // A select that merely executes proves the table exists, even when it is empty. The three
    // tables added here are expected for every business, whatever the row lists.
    for (const QString& table : tables.split(QLatin1Char(',')) +
                                    QStringList{QStringLiteral("toRecAct"), QStringLiteral("toRecImpDoc"),
                                                QStringLiteral("toRecImpDocPage")})
        QVERIFY2(q.exec(QStringLiteral("select * from \"%1\"").arg(table)), qPrintable(table));
    // Only the business's own sheet tables come along.
    if (bizID != 1)
        QVERIFY(!q.exec(QStringLiteral("select * from tbJsydXmxx")));
    db.close();

    const auto windows = CaseWindows(form);
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first()->NewFile());
    QCOMPARE(windows.first()->windowTitle(), QStringLiteral("填表-当前案卷:") + QFileInfo(file).fileName());
    // QCOMPARE needs the same type on both sides, so the literal is widened to qint64.
    QCOMPARE(windows.first()->RecData().Item(0).Rights, qint64(4095));
    QCOMPARE(form.WindowListEntries().size(), 1);
}

void TestRecFile::copyFailureStopsCreation_data() {
    QTest::addColumn<QString>("configuration");
    QTest::newRow("business table missing") << "no_tcbiz";
    // Not a table the configuration lacks (those are left out): one that fails as a
    // full disk would, in the middle of the copies.
    QTest::newRow("template table cannot be copied") << "unreadable_template_table";
}

void TestRecFile::copyFailureStopsCreation() {
    QFETCH(QString, configuration);
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig({DemoDir(), DataDir(configuration)}), QString());
    // Such a configuration keeps the main window from starting; the creation itself is
    // what is tried here.
    TScriptedPrompter prompter;
    // With no main form here, the test makes the data module, connects it to the configuration and
    // sets the program folder itself. All three must precede CreateRecFile, which works from them.
    TDataMain dataMain;
    dataMain.ConnectMain(dir.File(QStringLiteral("ReportData.MDB")));
    AppState().ProgramDir = dir.Path();
    QVERIFY(!CreateRecFile(1, QStringLiteral("建设用地审批")));
    // One failed copy must give one error, not a further message for each table after it.
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Error);
    QVERIFY(AppState().CurrentRecFile.isEmpty());
    // Without an explicit filter QDir lists files and folders alike, so the pattern catches a
    // leftover case file as well as a leftover document folder.
    QCOMPARE(QDir(dir.Path()).entryList({QStringLiteral("建设用地审批*")}), QStringList());
    // Another try leaves nothing behind either.
    QVERIFY(!CreateRecFile(1, QStringLiteral("建设用地审批")));
    QCOMPARE(QDir(dir.Path()).entryList({QStringLiteral("建设用地审批*")}), QStringList());
}

void TestRecFile::newCasesGoWhereTheyCanBeWritten() {
    const QStringList candidates{QStringLiteral("/opt/报件/"), QStringLiteral("/home/u/cases"),
                                 QStringLiteral("/home/u/Documents")};
    auto only = [](const QString& ok) {
        return [ok](const QString& folder) {
            return folder == ok;
        };
    };
    // The result ends in exactly one slash: "/opt/报件/" comes back unchanged, while "/home/u/cases"
    // below is tested as given and returned as "/home/u/cases/".
    QCOMPARE(ChooseNewCaseFolder(candidates, only(QStringLiteral("/opt/报件/"))),
             QStringLiteral("/opt/报件/"));
    // A read-only program folder: beside the last case opened, else the documents.
    QCOMPARE(ChooseNewCaseFolder(candidates, only(QStringLiteral("/home/u/cases"))),
             QStringLiteral("/home/u/cases/"));
    // An empty candidate in the middle must neither be chosen nor end the search; the documents
    // folder after it is still reached.
    QCOMPARE(
        ChooseNewCaseFolder({QStringLiteral("/opt/报件/"), QString(), QStringLiteral("/home/u/Documents")},
                            only(QStringLiteral("/home/u/Documents"))),
        QStringLiteral("/home/u/Documents/"));
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    // With the real write test the temporary program folder is writable, so the first candidate
    // wins.
    QCOMPARE(NewCaseFolder(), dir.Path());
}

// A case window that cannot show the new case (here: a business without sheets) leaves
// neither the file nor its folder behind.
void TestRecFile::caseThatCannotBeShownLeavesNothing() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    {
        // The configuration is changed and closed again before the main form is constructed, so
        // the form starts on the altered data and this connection no longer holds the file.
        QSqlDatabase db = OpenFile(dir.File(QStringLiteral("ReportData.MDB")), QStringLiteral("nosheets"));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("delete from tcBizInSheet where BizID = 3")));
        db.close();
    }
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    // The second round would expose anything the first left behind, such as a file, a folder, a
    // window or a current case still set.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(!CreateRecFile(3, QStringLiteral("采矿权新立登记")));
        QCOMPARE(prompter.Texts().last(), QStringLiteral("未配置可操作的工作表单！"));
        QVERIFY(CaseWindows(form).isEmpty());
        QVERIFY(AppState().CurrentRecFile.isEmpty());
        QCOMPARE(QDir(dir.Path()).entryList({QStringLiteral("采矿权新立登记*")}, QDir::AllEntries),
                 QStringList());
    }
}

void TestRecFile::otherCopyFailuresDoNot() {
    // The sheet table is missing from the configuration: the file is made, but the case
    // window refuses to open with its message; the new file, of no use, goes.
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig({DemoDir(), DataDir(QStringLiteral("missing_sheet_table"))}), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    QVERIFY(!CreateRecFile(3, QStringLiteral("采矿权新立登记")));
    // Comparing the whole list shows that this is the only message: the missing table raises no
    // copy error before the case window refuses.
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("可操作工作表单中有未生成物理表的表单！")});
    QVERIFY(CaseWindows(form).isEmpty());
    QVERIFY(AppState().CurrentRecFile.isEmpty());
    QCOMPARE(QDir(dir.Path()).entryList({QStringLiteral("采矿权新立登记*")}, QDir::AllEntries),
             QStringList());
}

void TestRecFile::recGuidColumnIsAdded() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig({DemoDir(), DataDir(QStringLiteral("no_recguid"))}), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    QVERIFY(CreateRecFile(2, QStringLiteral("土地登记")));
    QSqlDatabase db = OpenFile(AppState().CurrentRecFile);
    // One query checks two things: it fails if the column is missing, and a length of 32 shows
    // that the column was also filled.
    QCOMPARE(Scalar(db, QStringLiteral("select length(RecGUID) from toRec")).toInt(), 32);
    db.close();
}

void TestRecFile::reservedNameIsRefused() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    QVERIFY(CreateRecFile(2, QStringLiteral("土地登记")));
    const QString generated = QFileInfo(AppState().CurrentRecFile).fileName();
    // Both variables are passed by reference and changed only when a name is accepted, so after
    // the cancel they must still hold these values.
    QString name = generated;
    bool isNew = true;
    // The two answers differ in letter case and in folder, and both are refused: the file name
    // alone decides, without regard to case. Each refusal shows the dialog again, so the third
    // answer, the cancel, is needed to end the loop.
    prompter.AnswerText(dir.File(QStringLiteral("reportdata.MDB")));
    prompter.AnswerText(QDir::tempPath() + QStringLiteral("/rePortData.mdb"));
    prompter.AnswerCancel();
    QVERIFY(!SaveNewRecFile(name, isNew));
    QVERIFY(isNew);
    QCOMPARE(name, generated);
    const QString reserved =
        QStringLiteral("ReportData.mdb为系统保留文件名，不能用于电子报件文件，请重新选择文件名！");
    QCOMPARE(prompter.Texts().count(reserved), 2);
    const TScriptedPrompter::TCall& dialog = prompter.Calls().first();
    QCOMPARE(dialog.Text, QStringLiteral("请输入报件文件名称"));
    QCOMPARE(dialog.Dialog.Filter, QStringLiteral("Access文件|*.mdb"));
    QCOMPARE(dialog.Dialog.DefaultExt, QStringLiteral("MDB"));
    // The dialog proposes the generated name without its folder.
    QCOMPARE(dialog.Dialog.FileName, generated);
    QVERIFY(QFile::exists(AppState().CurrentRecFile));
}

void TestRecFile::savingUnderTheGeneratedNameMovesNothing() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    QVERIFY(CreateRecFile(2, QStringLiteral("土地登记")));
    const QString file = AppState().CurrentRecFile;
    QString name = QFileInfo(file).fileName();
    bool isNew = true;
    // The chosen target is the file itself. Treating it as an ordinary move would mean overwriting
    // or deleting the only copy, so the call must just accept the name and clear the new-file
    // flag.
    prompter.AnswerText(file);
    // A save that does not happen returns no value; value_or turns that into an empty string, so
    // the comparison fails with a readable message instead of reading an empty optional.
    QCOMPARE(SaveNewRecFile(name, isNew).value_or(QString()), file);
    QVERIFY(!isNew);
    QVERIFY(QFile::exists(file));
    QVERIFY(QFileInfo(DocFolderOf(file)).isDir());
    QCOMPARE(AppState().CurrentRecFile, file);
    // The case must still be connected afterwards, since its window goes on working with it.
    QVERIFY(TDataMain::Instance()->RecConnected());
}

void TestRecFile::savingElsewhereMovesFileAndFolder() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    QTemporaryDir elsewhere;
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    QVERIFY(CreateRecFile(1, QStringLiteral("建设用地审批")));
    const QString oldFile = AppState().CurrentRecFile;
    const QString oldFolderName = QFileInfo(DocFolderOf(oldFile)).fileName();
    // A stored page: its file in the document folder, its location relative to the file.
    WriteFile(DocFolderOf(oldFile) + QStringLiteral("/R1_1_1_申请表.jpg"), "page");
    // The rows are inserted over the program's own case connection, so they lie in the very file
    // that is about to be moved.
    QSqlQuery q(TDataMain::Instance()->RecConn());
    QVERIFY(q.exec(QStringLiteral(
        "insert into toRecImpDoc(RecID, ImpDocNum, ImpDocID, ImpDocName) values(1, 1, 1001, '申请表')")));
    QVERIFY(
        q.prepare(QStringLiteral("insert into toRecImpDocPage(RecID, ImpDocNum, ImpDocPage, ImpDocSaveType, "
                                 "ImpDocStorageLoc, ImpDocContentID) values(1, 1, 1, 0, ?, 7)")));
    // The location is the document folder's name, a backslash and the file name. The folder is
    // named after the case file, so renaming the case makes the first part wrong unless it is
    // rewritten: 建设用地审批[...]\R1_1_1_申请表.jpg has to become 二〇二六年第一批\R1_1_1_申请表.jpg.
    q.addBindValue(oldFolderName + QStringLiteral("\\R1_1_1_申请表.jpg"));
    QVERIFY(q.exec());

    auto* caseForm = CaseWindows(form).first();
    // The extension is in upper case on purpose: the file keeps it as typed, and the folder takes
    // the name without it.
    const QString target = elsewhere.filePath(QStringLiteral("二〇二六年第一批.MDB"));
    prompter.AnswerText(target);
    // The file is named before the sheets are checked: the empty case is moved even
    // though its required fields keep it from being saved.
    caseForm->SaveAll();
    // Naming the file is enough to end its new state, even when the sheets themselves are not
    // saved.
    QVERIFY(!caseForm->NewFile());
    QCOMPARE(AppState().CurrentRecFile, target);
    QVERIFY(QFile::exists(target));
    QVERIFY(!QFile::exists(oldFile));
    QVERIFY(!QFileInfo::exists(DocFolderOf(oldFile)));
    QVERIFY(QFile::exists(elsewhere.filePath(QStringLiteral("二〇二六年第一批/R1_1_1_申请表.jpg"))));
    QCOMPARE(Scalar(TDataMain::Instance()->RecConn(),
                    QStringLiteral("select ImpDocStorageLoc from toRecImpDocPage"))
                 .toString(),
             QStringLiteral("二〇二六年第一批\\R1_1_1_申请表.jpg"));
    QCOMPARE(caseForm->windowTitle(), QStringLiteral("填表-当前案卷:二〇二六年第一批.MDB"));
    // The recent-file list has the newest entry first.
    QCOMPARE(LoadMru().value(0), target);
    // The connection must follow the file; otherwise later saves would still go to the old path.
    QCOMPARE(TDataMain::Instance()->RecPath(), target);
}

void TestRecFile::overwriteQuestionCanSendBack() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("旧案卷.mdb"));
    // The older case is plain text here, so the database opened at the end of the test can only be
    // the one that replaced it.
    WriteFile(target, "an older case");
    WriteFile(elsewhere.filePath(QStringLiteral("旧案卷/R1_1_1_x.jpg")), "older page");
    WriteFile(elsewhere.filePath(QStringLiteral("旧案卷/R1_1_2_y.jpg")), "older second page");
    WriteFile(elsewhere.filePath(QStringLiteral("旧案卷/备注.txt")), "the clerk's note");
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    QVERIFY(CreateRecFile(2, QStringLiteral("土地登记")));
    const QString oldFile = AppState().CurrentRecFile;
    WriteFile(DocFolderOf(oldFile) + QStringLiteral("/R1_1_1_x.jpg"), "new page");
    QString name = QFileInfo(oldFile).fileName();
    bool isNew = true;
    // The answers are used up in this order: a name, No to overwriting, the same name again, then
    // Yes. No leads back to the name dialog instead of giving up the save, which is why the
    // question is counted twice below.
    prompter.AnswerText(target);
    prompter.Answer(TMsgResult::No);
    prompter.AnswerText(target);
    prompter.Answer(TMsgResult::Yes);
    QCOMPARE(SaveNewRecFile(name, isNew).value_or(QString()), target);
    QCOMPARE(prompter.Texts().count(
                 QStringLiteral("文件已经存在，覆盖原有文件请选择［是］，重新输入文件名请选择［否］？")),
             2);
    // The case's own files replace those of the same name; nothing else of the
    // folder is touched.
    QCOMPARE(ReadAll(elsewhere.filePath(QStringLiteral("旧案卷/R1_1_1_x.jpg"))), QByteArray("new page"));
    QCOMPARE(ReadAll(elsewhere.filePath(QStringLiteral("旧案卷/R1_1_2_y.jpg"))),
             QByteArray("older second page"));
    QCOMPARE(ReadAll(elsewhere.filePath(QStringLiteral("旧案卷/备注.txt"))), QByteArray("the clerk's note"));
    // Three files are the replaced page, the untouched second page and the note. A higher number
    // would mean that copies made during the replacement were left in the folder.
    QCOMPARE(QDir(elsewhere.filePath(QStringLiteral("旧案卷"))).entryList(QDir::Files).size(), 3);
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList({QStringLiteral("旧案卷.mdb")}));
    QVERIFY(!QFile::exists(oldFile));
    QVERIFY(!QFileInfo::exists(DocFolderOf(oldFile)));
    QSqlDatabase db = OpenFile(target);
    // Reading the alias shows that the target is now a database holding the new case.
    QCOMPARE(Scalar(db, QStringLiteral("select BizAliasName from toRecPub")).toString(),
             QStringLiteral("土地登记"));
    db.close();
}

void TestRecFile::failedPlacementKeepsTheCaseWhereItWas_data() {
    // Plain literals can fill QString columns because Qt Test converts them from UTF-8.
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    // A file where the document folder must go.
    QTest::newRow("folder blocked") << "folder"
                                    << "无法建立要件目录";
    // The page locations of the moved file cannot be rewritten.
    QTest::newRow("locations not rewritten") << "locations"
                                             << "无法更新要件页的存放位置";
}

void TestRecFile::failedPlacementKeepsTheCaseWhereItWas() {
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("新案卷.mdb"));
    if (obstacle == QLatin1String("folder"))
        WriteFile(elsewhere.filePath(QStringLiteral("新案卷")), "in the way");
    // Taken after the obstacle is laid, so it holds 新案卷 in the "folder" row and is empty in the
    // "locations" row.
    const QStringList before = QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    QVERIFY(CreateRecFile(2, QStringLiteral("土地登记")));
    const QString oldFile = AppState().CurrentRecFile;
    WriteFile(DocFolderOf(oldFile) + QStringLiteral("/R1_1_1_x.jpg"), "page");
    QSqlQuery q(TDataMain::Instance()->RecConn());
    QVERIFY(q.exec(
        QStringLiteral("insert into toRecImpDocPage(RecID, ImpDocNum, ImpDocPage, ImpDocSaveType, "
                       "ImpDocStorageLoc, ImpDocContentID) values(1, 1, 1, 0, 'x\\R1_1_1_x.jpg', 1)")));
    // The trigger aborts each update of a page row. It is part of the database, so it travels with
    // the file and also acts at the new place. It fires per row, so the page inserted above is
    // needed for the rewrite to fail at all.
    if (obstacle == QLatin1String("locations"))
        QVERIFY(q.exec(QStringLiteral("create trigger no_moves before update on toRecImpDocPage begin select "
                                      "raise(abort, 'read only'); end")));
    // Releases the statement, so that no query of the test is still active on the case connection
    // when the save has to close or move the file.
    q.finish();
    QString name = QFileInfo(oldFile).fileName();
    bool isNew = true;
    prompter.AnswerText(target);
    prompter.Answer(TMsgResult::Yes);
    QVERIFY(!SaveNewRecFile(name, isNew));
    QVERIFY(isNew);
    QCOMPARE(prompter.Calls().last().Kind, TMsgKind::Error);
    // The message has to say both that the case is still at its old place and what went wrong, so
    // a clerk knows which file to go on with.
    QVERIFY2(prompter.Texts().last().contains(QStringLiteral("报件文件仍保存在原位置")) &&
                 prompter.Texts().last().contains(reason),
             qPrintable(prompter.Texts().last()));
    // The target is as before: no file, no folder, nothing left half-made.
    QVERIFY(!QFile::exists(target));
    if (obstacle == QLatin1String("folder"))
        QCOMPARE(ReadAll(elsewhere.filePath(QStringLiteral("新案卷"))), QByteArray("in the way"));
    else
        QVERIFY(QDir(elsewhere.filePath(QStringLiteral("新案卷"))).entryList(QDir::Files).isEmpty());
    // In the "folder" row the blocking file must be the only one left, and in the "locations" row
    // there must be none, so the moved file has been taken back.
    QStringList after = QDir(elsewhere.path()).entryList(QDir::Files);
    QCOMPARE(after, QStringList(before.contains(QStringLiteral("新案卷")) ? before : QStringList()));
    // The case stays where it was, complete and open.
    QVERIFY(QFile::exists(oldFile));
    QCOMPARE(ReadAll(DocFolderOf(oldFile) + QStringLiteral("/R1_1_1_x.jpg")), QByteArray("page"));
    // The program must be connected to the old path again, and the stored location must read as it
    // did before the attempt.
    QCOMPARE(TDataMain::Instance()->RecPath(), oldFile);
    QCOMPARE(Scalar(TDataMain::Instance()->RecConn(),
                    QStringLiteral("select ImpDocStorageLoc from toRecImpDocPage"))
                 .toString(),
             QStringLiteral("x\\R1_1_1_x.jpg"));
}

void TestRecFile::closingANewUnsavedCaseDeletesIt() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    form.show();
    QVERIFY(CreateRecFile(2, QStringLiteral("土地登记")));
    const QString file = AppState().CurrentRecFile;
    // No means the data is not wanted. As the case was never given a name, its file and document
    // folder go too, and closing still counts as successful.
    prompter.Answer(TMsgResult::No);
    QVERIFY(form.CloseCaseWindows());
    QCOMPARE(prompter.Texts().last(), QStringLiteral("是否保存当前案卷数据？"));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFileInfo::exists(DocFolderOf(file)));
    QVERIFY(AppState().CurrentRecFile.isEmpty());
}

void TestRecFile::cancelOnTheCloseQuestionKeepsTheWindow() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    form.show();
    QVERIFY(CreateRecFile(2, QStringLiteral("土地登记")));
    const QString file = AppState().CurrentRecFile;
    // Cancel makes CloseCaseWindows return false, which tells the caller that the window is still
    // there and it must not go on.
    prompter.Answer(TMsgResult::Cancel);
    QVERIFY(!form.CloseCaseWindows());
    QCOMPARE(CaseWindows(form).size(), 1);
    // Yes with a cancelled save dialog keeps it too.
    prompter.Answer(TMsgResult::Yes);
    // A new case has no chosen name yet, so Yes leads on to the save dialog. Cancelling that must
    // count as cancelling the close, or the case would be lost after the clerk asked to keep it.
    prompter.AnswerCancel();
    QVERIFY(!form.CloseCaseWindows());
    QCOMPARE(CaseWindows(form).size(), 1);
    QVERIFY(QFile::exists(file));
    QCOMPARE(AppState().CurrentRecFile, file);
}

void TestRecFile::openingInvalidFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("database without toRec") << "sqlite";
    QTest::newRow("Access file") << "access";
    QTest::newRow("not a database") << "text";
}

void TestRecFile::openingInvalidFiles() {
    QFETCH(QString, kind);
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    // All three kinds carry the .mdb extension, so only the content can tell them apart.
    QString path = dir.File(QStringLiteral("other.mdb"));
    if (kind == QLatin1String("sqlite")) {
        QSqlDatabase db = OpenFile(path, QStringLiteral("make"));
        QSqlQuery(db).exec(QStringLiteral("create table notes(x)"));
        db.close();
    } else if (kind == QLatin1String("access")) {
        // Only the header matters: the import question comes before any reading.
        WriteFile(path, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2028, '\0'));
    } else {
        WriteFile(path, "hello");
    }
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    prompter.AnswerText(path);
    // Only the Access header leads to a question, so only this row queues a second answer.
    // Declining the import must leave no window and no current case.
    if (kind == QLatin1String("access"))
        prompter.Answer(TMsgResult::No);
    form.OpenBtnClick();
    if (kind == QLatin1String("access"))
        QCOMPARE(prompter.Texts().last(), QStringLiteral("将Access格式的电子报件文件导入为新格式？"));
    else
        QVERIFY2(prompter.Texts().last().startsWith(QStringLiteral("选择的文件不是有效的电子报件文件！")),
                 qPrintable(prompter.Texts().last()));
    QVERIFY(CaseWindows(form).isEmpty());
    QVERIFY(AppState().CurrentRecFile.isEmpty());
    QCOMPARE(prompter.Calls().first().Dialog.Filter, QStringLiteral("Access文件|*.MDB"));
}

// Another program holds the case: the clerk hears that, not that the file is invalid,
// and opens it once it is free.
void TestRecFile::aCaseInUseIsNotCalledInvalid() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    const QString file = dir.File(QStringLiteral("案卷.mdb"));
    BuildRecFile(2, QStringLiteral("土地登记"), file);
    // The program's own connection has to be closed first, or the exclusive lock below could not
    // be taken and OpenRecFile would not start from scratch.
    TDataMain::Instance()->CloseRec();
    QSqlDatabase other = OpenFile(file, QStringLiteral("other"));
    // Holds the file as another program in the middle of writing would. The lock lasts until the
    // COMMIT below.
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    // A short wait for the lock keeps the expected refusal quick; the test raises it to 5000 at
    // its end.
    TDataMain::Instance()->SetBusyTimeout(300);
    QVERIFY(!OpenRecFile(file));
    QVERIFY2(prompter.Texts().last().startsWith(QStringLiteral("文件正被其他程序使用")),
             qPrintable(prompter.Texts().last()));
    QVERIFY(!prompter.Texts().last().contains(QStringLiteral("不是有效的电子报件文件")));
    QVERIFY(CaseWindows(form).isEmpty());
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("COMMIT")));
    other.close();
    // The same call on the same file now succeeds, so the refused attempt left nothing that blocks
    // another.
    QVERIFY(OpenRecFile(file));
    QCOMPARE(CaseWindows(form).size(), 1);
    TDataMain::Instance()->SetBusyTimeout(5000);
}

void TestRecFile::openingACaseAgainBringsItsWindowForward() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    QTemporaryDir elsewhere;
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    form.show();
    QVERIFY(CreateRecFile(1, QStringLiteral("建设用地审批")));
    const QString target = elsewhere.filePath(QStringLiteral("案卷.mdb"));
    prompter.AnswerText(target);
    CaseWindows(form).first()->SaveAll();
    QVERIFY(!CaseWindows(form).first()->NewFile());
    QVERIFY(form.CloseCaseWindows());
    QVERIFY(CaseWindows(form).isEmpty());

    // Open from the menu: the same case, on the recent-file list.
    prompter.AnswerText(target);
    form.OpenBtnClick();
    QCOMPARE(CaseWindows(form).size(), 1);
    QVERIFY(!CaseWindows(form).first()->NewFile());
    QCOMPARE(LoadMru().value(0), target);
    QCOMPARE(AppState().CurrentRecFile, target);
    QCOMPARE(AppState().CurrentBizAlias, QStringLiteral("建设用地审批"));

    // Action 201 for the case that is open brings its window to the front.
    auto* other = new QWidget;
    form.AddChildWindow(other);
    // The case number and business are filled in before the item is created and executed. As case
    // 1 is already open, no second window may appear.
    TRecData recData;
    recData.Add(1).BizID = 1;
    recData.CreateItemType(201);
    QVERIFY(recData.Execute());
    QCOMPARE(CaseWindows(form).size(), 1);
    QCOMPARE(form.MdiArea()->activeSubWindow()->widget(), CaseWindows(form).first());

    // Closing the case window takes the case's other windows with it.
    prompter.Clear();
    QVERIFY(form.CloseCaseWindows());
    QVERIFY(form.MdiArea()->subWindowList().isEmpty());
}

void TestRecFile::newCommandChoosesABusiness() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    form.show();
    // The path of an earlier package is planted here to see that starting a new case clears it.
    form.PackageState().LastPackagePath = QStringLiteral("/tmp/old.zip");
    // The dialog is modal: answer it once it is up.
    bool seen = false;
    // NewBtnClick does not return while the dialog is up, so whatever answers it must be set going
    // beforehand. The timer fires inside the dialog's own event loop and does nothing until the
    // active modal window is the expected one.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &form, [&seen, &poll] {
        auto* dialog = qobject_cast<TRecBizSelForm*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the dialog is touched, so that no further tick can answer it a second
        // time.
        poll.stop();
        seen = true;
        QVERIFY(dialog->TreeMode());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("电子报件数据类型"));
        // The businesses lie below their groups, and findItems looks only at the top level without
        // the recursive flag.
        const auto found = dialog->GroupBizTree()->findItems(QStringLiteral("土地登记"),
                                                             Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        // The choice is made by the check mark, not by the selected row.
        found.first()->setCheckState(0, Qt::Checked);
        dialog->OKBtnClick();
    });
    poll.start();
    form.NewBtnClick();
    // The checks inside the lambda would go unnoticed if it never reached the dialog; this flag
    // proves that it did.
    QVERIFY(seen);
    QCOMPARE(CaseWindows(form).size(), 1);
    QCOMPARE(AppState().CurrentBizAlias, QStringLiteral("土地登记"));
    QVERIFY(form.PackageState().LastPackagePath.isEmpty());
}

// The macro and the moc output need only the class declaration, so a slot defined further down is
// run like the others.
QTEST_MAIN(TestRecFile)
#include "tst_rec_file.moc"

// The selection offers every business under its groups by its own name and by each
// alias, and a business in no group at the top; a case made for an alias keeps the
// alias, which restricts its document types.
void TestRecFile::aliasesAndUngroupedBusinessesCanBeChosen() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    {
        QSqlDatabase db = OpenFile(dir.File(QStringLiteral("ReportData.MDB")), QStringLiteral("ungroup"));
        // Removing its group entry turns business 3 into the ungrouped one. This has to happen
        // before the form is constructed on the configuration.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("delete from tcReceiveGroupBiz where BizID = 3")));
        db.close();
    }
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    form.show();
    bool seen = false;
    QStringList tree;
    // Set up before NewBtnClick, which blocks until the dialog closes.
    WhenModalShows<TRecBizSelForm>([&](TRecBizSelForm& dialog) {
        seen = true;
        // A std::function gives the lambda a name it can call itself by. Two spaces per level turn
        // the tree into lines: a business at depth 2 appears as four spaces and its name.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            tree << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < dialog.GroupBizTree()->topLevelItemCount(); ++i)
            walk(dialog.GroupBizTree()->topLevelItem(i), 0);
        const auto found = dialog.GroupBizTree()->findItems(QStringLiteral("城市分批次建设用地"),
                                                            Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        found.first()->setCheckState(0, Qt::Checked);
        // The alias node gives the same ID as the business's own name, so the ID alone cannot tell
        // which was chosen; the alias has to be passed on separately, as the checks after the
        // dialog confirm.
        QCOMPARE(dialog.SelectedID(), 1);
        dialog.OKBtnClick();
    });
    form.NewBtnClick();
    QVERIFY(seen);
    // The order counts as well as the indentation: the business's own name stands before its
    // alias, and the ungrouped business follows the groups without indentation. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(tree, (QStringList{QStringLiteral("用地管理"), QStringLiteral("  农用地转用与征收"),
                                QStringLiteral("    建设用地审批"), QStringLiteral("    城市分批次建设用地"),
                                QStringLiteral("地籍管理"), QStringLiteral("  土地登记"),
                                QStringLiteral("  土地变更登记"), QStringLiteral("采矿权新立登记")}));
    QCOMPARE(CaseWindows(form).size(), 1);
    QCOMPARE(AppState().CurrentBizAlias, QStringLiteral("城市分批次建设用地"));
    QCOMPARE(Scalar(TDataMain::Instance()->RecConn(), QStringLiteral("select BizAliasName from toRecPub"))
                 .toString(),
             QStringLiteral("城市分批次建设用地"));
    // The alias's document group: three of the business's document types.
    TDataSetPtr types = LoadCaseDocTypes(1, 1);
    QStringList ids;
    for (types->First(); !types->Eof(); types->Next())
        ids << types->FieldByName(QStringLiteral("ImpDocID")).AsString();
    // The comparison covers the order of the document types as well as their number.
    QCOMPARE(ids, (QStringList{QStringLiteral("1001"), QStringLiteral("1004"), QStringLiteral("1005")}));
}
