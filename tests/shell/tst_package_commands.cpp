/*
 * Drives the main form's pack and unpack commands on real files and checks prompts, disk contents,
 * package state and the status line. Before each test, init makes a fresh program folder, a folder
 * for cases and packages, a scripted prompter and a form; MakeCase then saves a small case there
 * where one is needed. Answers are queued before a command runs, because its dialogs take them in
 * order while it is running. Files are compared by content hash before and after, and refused
 * packages are built directly with libzip.
 */
#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "package/utPackage.h"
#include "platform/qxPrompter.h"
#include "qxShellTestSupport.h"
#include "qxTestSupport.h"
#include "sheets/windows/fmInSheetEdit.h"
#include "shell/fmReportDataMain.h"
#include "shell/utFilingHost.h"
#include "shell/utRecFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProgressBar>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <zip.h>

namespace {
void WriteFile(const QString& path, const QByteArray& bytes) {
    // QFile::open does not create missing folders, so the parents are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened from comparing equal to an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Files below dir (relative path and content hash), sorted.
QStringList Tree(const QString& dir) {
    QStringList list;
    // Hidden files are included, so a leftover temporary file in the folder would show up as a
    // difference.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        list << QDir(dir).relativeFilePath(it.filePath()) + QLatin1Char(' ') +
                    QCryptographicHash::hash(ReadFile(it.filePath()), QCryptographicHash::Md5).toHex();
    }
    // QDirIterator promises no order, so two equal folders could give differently ordered lists
    // without the sort.
    list.sort();
    return list;
}

QStringList Texts(const TScriptedPrompter& prompter) {
    return prompter.Texts();
}
} // namespace

class TestPackageCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void noOpenCaseWarns();
    void autoNamePacksBesideTheCase();
    void chosenNamesBecomeZip_data();
    void chosenNamesBecomeZip();
    void cancelledDialogForgetsTheLastPackage();
    void existingPackagesAreAsked();
    void autoDeleteOnlyAfterTheCompletePackage();
    void roundTripOpensTheUnpackedCase();
    void invalidPackagesAreRefused_data();
    void invalidPackagesAreRefused();
    void existingFilesAreAskedWithoutAutoOpen();
    void theUploadCanRunThePackCommand();
    void progressIsShownWhileTheWindowStaysAlive();

private:
    // A saved case of the demo with one page, at <elsewhere>/<name>.mdb.
    QString MakeCase(const QString& name);

    std::unique_ptr<TTestProgramDir> FDir;
    // Holds the cases and packages apart from the program folder; QTemporaryDir deletes it with
    // its contents when reset.
    std::unique_ptr<QTemporaryDir> FElsewhere;
    std::unique_ptr<TScriptedPrompter> FPrompter;
    std::unique_ptr<TReportDataMainForm> FForm;
};

void TestPackageCommands::initTestCase() {
    // Runs once for the whole class, before init builds the first form.
    RegisterProgramClasses();
}

void TestPackageCommands::init() {
    FDir = std::make_unique<TTestProgramDir>();
    // A failure returns from here with the later members still null, which the resets in cleanup
    // accept.
    QCOMPARE(FDir->BuildConfig(), QString());
    FElsewhere = std::make_unique<QTemporaryDir>();
    // Made before the form, so that it is in place for prompts from the constructor onwards.
    FPrompter = std::make_unique<TScriptedPrompter>();
    FForm = std::make_unique<TReportDataMainForm>(FDir->Path());
}

void TestPackageCommands::cleanup() {
    // The form goes first, while the prompter and the folders it worked with still exist. The
    // order is the reverse of init.
    FForm.reset();
    FPrompter.reset();
    FElsewhere.reset();
    FDir.reset();
}

// Creates a case, gives it one page file with matching rows, and saves it under the wanted name.
// Returns the saved path, or an empty string if creating or saving failed, so callers check it
// before going on.
QString TestPackageCommands::MakeCase(const QString& name) {
    if (!CreateRecFile(1, QStringLiteral("建设用地审批")))
        return QString();
    // The folder name before saving. The page row is written with it, and
    // roundTripOpensTheUnpackedCase later finds the row under the saved case's name, so saving has
    // to carry the folder over.
    const QString folderName = QFileInfo(DocFolderOf(AppState().CurrentRecFile)).fileName();
    QByteArray page(300000, '\0');
    // The shift keeps the pattern from repeating every 256 bytes. Byte 0 is 0, byte 1 is 131 and
    // byte 2 is 262 - 256 = 6; byte 128 would be 128 again without the shift and is 129 with it.
    for (int i = 0; i < page.size(); ++i)
        page[i] = char(i * 131 + (i >> 7));
    WriteFile(DocFolderOf(AppState().CurrentRecFile) + QStringLiteral("/R1_1_1_申请表.jpg"), page);
    QSqlQuery q(TDataMain::Instance()->RecConn());
    q.exec(QStringLiteral(
        "insert into toRecImpDoc(RecID, ImpDocNum, ImpDocID, ImpDocName) values(1, 1, 1001, '申请表')"));
    q.prepare(QStringLiteral("insert into toRecImpDocPage(RecID, ImpDocNum, ImpDocPage, ImpDocSaveType, "
                             "ImpDocStorageLoc, ImpDocContentID) values(1, 1, 1, 0, ?, 7)"));
    // The location is stored with a backslash as folder\file, relative to the place of the case
    // file, and not as a full path.
    q.addBindValue(folderName + QStringLiteral("\\R1_1_1_申请表.jpg"));
    q.exec();
    const QString target = FElsewhere->filePath(name + QStringLiteral(".mdb"));
    // Saving a new case asks for a file name, and this answers it.
    FPrompter->AnswerText(target);
    CaseWindows(*FForm).first()->SaveAll();
    // Forgets the save dialog, so tests can count prompts from zero.
    FPrompter->Clear();
    // A save that ended under another name, or not at all, counts as a failure.
    return AppState().CurrentRecFile == target ? target : QString();
}

void TestPackageCommands::noOpenCaseWarns() {
    AppState().CurrentRecFile = QStringLiteral("/left/over.mdb"); // no window shows it any more
    FForm->ZipBtnClick();
    QCOMPARE(Texts(*FPrompter), QStringList{QStringLiteral("请先打开一个电子报件文件！")});
    QCOMPARE(FPrompter->Calls().first().Kind, TMsgKind::Warning);
    // The command also clears the stale path, so later commands do not take it for an open case.
    QVERIFY(AppState().CurrentRecFile.isEmpty());
    QVERIFY(!FForm->PackageState().PackageDone);
}

void TestPackageCommands::autoNamePacksBesideTheCase() {
    const QString recFile = MakeCase(QStringLiteral("A"));
    QVERIFY(!recFile.isEmpty());
    FForm->IniOptions().AutoName = 1;
    // Taken before packing, to show afterwards that packing left the folder's files unchanged.
    const QStringList caseFiles = Tree(DocFolderOf(recFile));
    FForm->ZipBtnClick();
    // With the automatic name and no package in the way, neither a dialog nor a question may
    // appear.
    QCOMPARE(Texts(*FPrompter), QStringList());
    const QString zipFile = FElsewhere->filePath(QStringLiteral("A.zip"));
    QVERIFY(IsDataPackage(zipFile));
    QVERIFY(FForm->PackageState().PackageDone);
    QCOMPARE(FForm->PackageState().LastPackagePath, zipFile);
    QCOMPARE(FForm->PackageState().PackedMdbPath, recFile);
    // The case windows were closed so that the file was not in use; the case stays on disk.
    QVERIFY(CaseWindows(*FForm).isEmpty());
    QVERIFY(QFile::exists(recFile));
    QCOMPARE(Tree(DocFolderOf(recFile)), caseFiles);
    // The status line ends on the folder's run.
    QCOMPARE(FForm->StatusText(), QStringLiteral("压缩电子报件要件文件夹完成！"));
    QCOMPARE(FForm->StatusTag(), 2);
    // The bar is back at zero after the run, not left at its end value.
    QCOMPARE(FForm->ProgressBar()->value(), 0);

    TPackageReader reader(zipFile);
    QStringList names;
    // The list comparison also fixes the order: the case file first, then the files of its folder,
    // with forward slashes and relative to the place of the case.
    for (const TPackageEntry& e : reader.Plan(FElsewhere->filePath(QStringLiteral("x"))))
        names << e.Name;
    QCOMPARE(names, (QStringList{QStringLiteral("A.mdb"), QStringLiteral("A/R1_1_1_申请表.jpg")}));
}

void TestPackageCommands::chosenNamesBecomeZip_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("package");
    // A missing extension is added and a foreign one replaced, so 包 and 包.rar both give 包.zip. An
    // extension that is already zip in some letter case stays as typed.
    QTest::newRow("no extension") << "包"
                                  << "包.zip";
    QTest::newRow(".rar") << "包.rar"
                          << "包.zip";
    QTest::newRow(".mdb") << "包.mdb"
                          << "包.zip";
    QTest::newRow(".ZIP kept") << "包.ZIP"
                               << "包.ZIP";
    QTest::newRow(".Zip kept") << "包.Zip"
                               << "包.Zip";
}

void TestPackageCommands::chosenNamesBecomeZip() {
    QFETCH(QString, typed);
    QFETCH(QString, package);
    const QString recFile = MakeCase(QStringLiteral("A"));
    QVERIFY(!recFile.isEmpty());
    // AutoName is not set in this test, so the command asks for the name through the save dialog.
    FPrompter->AnswerText(FElsewhere->filePath(typed));
    FForm->ZipBtnClick();
    QCOMPARE(FPrompter->Calls().size(), 1);
    const TScriptedPrompter::TCall& dialog = FPrompter->Calls().first();
    QCOMPARE(dialog.What, QStringLiteral("save"));
    QCOMPARE(dialog.Dialog.Title, QStringLiteral("选择打包文件名"));
    QCOMPARE(dialog.Dialog.Filter, QStringLiteral("电子报件打包文件|*.ZIP"));
    QCOMPARE(dialog.Dialog.DefaultExt, QStringLiteral("ZIP"));
    // Compared as QDir, so a trailing slash or a different spelling of the same folder makes no
    // difference.
    QCOMPARE(QDir(dialog.Dialog.InitialDir), QDir(FElsewhere->path()));
    QVERIFY(dialog.Dialog.FileName.isEmpty());
    // The remembered path is the corrected one, not what was typed.
    QCOMPARE(FForm->PackageState().LastPackagePath, FElsewhere->filePath(package));
    QVERIFY(IsDataPackage(FElsewhere->filePath(package)));
}

void TestPackageCommands::cancelledDialogForgetsTheLastPackage() {
    QVERIFY(!MakeCase(QStringLiteral("A")).isEmpty());
    // Preset so that the clearing can be seen. Cancelling the dialog empties the path, whereas
    // answering No to the overwrite question under the automatic name keeps it.
    FForm->PackageState().LastPackagePath = QStringLiteral("/earlier/A.zip");
    FPrompter->AnswerCancel();
    FForm->ZipBtnClick();
    QVERIFY(FForm->PackageState().LastPackagePath.isEmpty());
    QCOMPARE(CaseWindows(*FForm).size(), 1); // nothing else happened
    QVERIFY(!QFile::exists(FElsewhere->filePath(QStringLiteral("A.zip"))));
}

void TestPackageCommands::existingPackagesAreAsked() {
    const QString recFile = MakeCase(QStringLiteral("A"));
    QVERIFY(!recFile.isEmpty());
    const QString zipFile = FElsewhere->filePath(QStringLiteral("A.zip"));
    // Plain text, not an archive, so IsDataPackage at the end can succeed only if the file was
    // really replaced.
    WriteFile(zipFile, "an older package");
    FForm->PackageState().LastPackagePath = QStringLiteral("/earlier/A.zip");

    // With the automatic name: "No" keeps the old package and the last package path.
    FForm->IniOptions().AutoName = 1;
    FPrompter->Answer(TMsgResult::No);
    FForm->ZipBtnClick();
    QCOMPARE(Texts(*FPrompter), QStringList{QStringLiteral("文件") + QDir::toNativeSeparators(zipFile) +
                                            QStringLiteral("已经存在，是否覆盖?")});
    QCOMPARE(FPrompter->Calls().first().Caption, QStringLiteral("文件存在"));
    QCOMPARE(FPrompter->Calls().first().Kind, TMsgKind::Warning);
    QCOMPARE(ReadFile(zipFile), QByteArray("an older package"));
    QCOMPARE(FForm->PackageState().LastPackagePath, QStringLiteral("/earlier/A.zip"));
    // The question comes before the case windows are closed, so after No the case is still open.
    QCOMPARE(CaseWindows(*FForm).size(), 1);

    // Through the dialog: its own question, "No" keeps it open; "Yes" replaces the file,
    // without the second question.
    FForm->IniOptions().AutoName = 0;
    FPrompter->Clear();
    // Two rounds of dialog and question: the name, No, the same name again, Yes. The four expected
    // texts follow the same order.
    FPrompter->AnswerText(zipFile);
    FPrompter->Answer(TMsgResult::No);
    FPrompter->AnswerText(zipFile);
    FPrompter->Answer(TMsgResult::Yes);
    FForm->ZipBtnClick();
    QCOMPARE(Texts(*FPrompter), (QStringList{QStringLiteral("选择打包文件名"),
                                             QStringLiteral("该电子报件包文件已经存在！是否覆盖？"),
                                             QStringLiteral("选择打包文件名"),
                                             QStringLiteral("该电子报件包文件已经存在！是否覆盖？")}));
    // No answer is left over, so the second Yes was really asked for.
    QCOMPARE(FPrompter->Unanswered(), 0);
    QVERIFY(IsDataPackage(zipFile));
    QCOMPARE(FForm->PackageState().LastPackagePath, zipFile);
}

void TestPackageCommands::autoDeleteOnlyAfterTheCompletePackage() {
    const QString recFile = MakeCase(QStringLiteral("A"));
    QVERIFY(!recFile.isEmpty());
    const QStringList caseFiles = Tree(DocFolderOf(recFile));
    const QByteArray caseBytes = ReadFile(recFile);
    // With this option the case is deleted after packing, which the two halves below check for a
    // failed and for a complete package.
    FForm->IniOptions().AutoDel = 1;

    // A package that cannot be written: the error is shown and the case stays.
    FPrompter->AnswerText(FElsewhere->filePath(QStringLiteral("missing/folder/A.zip")));
    FForm->ZipBtnClick();
    // The save dialog and the error message.
    QCOMPARE(FPrompter->Calls().size(), 2);
    QCOMPARE(FPrompter->Calls().last().Kind, TMsgKind::Error);
    QVERIFY(FPrompter->Calls().last().Text.contains(QStringLiteral("missing")));
    QVERIFY(!FForm->PackageState().PackageDone);
    QVERIFY(QFile::exists(recFile));
    QCOMPARE(Tree(DocFolderOf(recFile)), caseFiles);

    // A complete package: only then the case and its folder go.
    FPrompter->Clear();
    // Packing works on an open case, so it is opened again for the second attempt.
    QVERIFY(OpenRecFile(recFile));
    FPrompter->AnswerText(FElsewhere->filePath(QStringLiteral("A.zip")));
    FForm->ZipBtnClick();
    QCOMPARE(FPrompter->Unanswered(), 0);
    QCOMPARE(Texts(*FPrompter), QStringList{QStringLiteral("选择打包文件名")});
    QVERIFY(FForm->PackageState().PackageDone);
    QVERIFY(!QFileInfo::exists(recFile));
    QVERIFY(!QFileInfo::exists(DocFolderOf(recFile)));
    // In the trash, where the clerk can take them back from.
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    // On the freedesktop layout the trashed items themselves lie in the files subfolder.
    QDir trashFiles(trash + QStringLiteral("/files"));
    // The trailing wildcard also matches a name that was extended because the trash already held
    // an A.mdb.
    QVERIFY(!trashFiles.entryList({QStringLiteral("A.mdb*")}, QDir::Files).isEmpty());
    QVERIFY(!trashFiles.entryList({QStringLiteral("A*")}, QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // Nothing may have been trashed into a folder relative to the working directory.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("files"))));
    // Empties the whole trash folder, so these entries cannot satisfy the checks of a later run.
    QDir(trash).removeRecursively();
    // What the package holds is the whole case.
    const QString out = FElsewhere->filePath(QStringLiteral("out"));
    UnpackPackage(FElsewhere->filePath(QStringLiteral("A.zip")), out, {});
    // The bytes and hashes were taken before the failed attempt, so this also shows that neither
    // it nor the reopening changed what got packed.
    QCOMPARE(ReadFile(out + QStringLiteral("/A.mdb")), caseBytes);
    QCOMPARE(Tree(out + QStringLiteral("/A")), caseFiles);
}

void TestPackageCommands::roundTripOpensTheUnpackedCase() {
    const QString recFile = MakeCase(QStringLiteral("案卷"));
    QVERIFY(!recFile.isEmpty());
    FForm->IniOptions().AutoName = 1;
    FForm->ZipBtnClick();
    QVERIFY(FForm->PackageState().PackageDone);
    // The case is still on disk after packing because AutoDel is not set here.
    const QStringList caseFiles = Tree(DocFolderOf(recFile));
    const QByteArray caseBytes = ReadFile(recFile);

    // The package travels to another machine's folder and is unpacked there.
    const QString other = FElsewhere->filePath(QStringLiteral("收件"));
    // A separate folder, so unpacking meets no existing files and asks no overwrite questions.
    QDir().mkpath(other);
    QVERIFY(
        QFile::copy(FElsewhere->filePath(QStringLiteral("案卷.zip")), other + QStringLiteral("/案卷.zip")));
    FForm->IniOptions().AutoOpen = 1;
    // Preset to show that unpacking and opening another case forgets the earlier package.
    FForm->PackageState().LastPackagePath = QStringLiteral("/earlier/案卷.zip");
    FPrompter->AnswerText(other + QStringLiteral("/案卷.zip"));
    FForm->UnZipBtnClick();
    QCOMPARE(FPrompter->Unanswered(), 0);
    QCOMPARE(FPrompter->Calls().first().Dialog.Filter, QStringLiteral("电子报件打包文件|*.ZIP"));
    QCOMPARE(FPrompter->Calls().first().Dialog.DefaultExt, QStringLiteral("ZIP"));
    const QString unpacked = other + QStringLiteral("/案卷.mdb");
    // Byte for byte equality, checked against the original that still lies in the first folder.
    QCOMPARE(ReadFile(unpacked), caseBytes);
    QCOMPARE(Tree(other + QStringLiteral("/案卷")), caseFiles);
    QCOMPARE(FForm->PackageState().PackedMdbPath, unpacked);
    QCOMPARE(FForm->StatusText(), QStringLiteral("电子报件文件解包完成！"));
    // The unpacked case is open, with its page where its row says.
    QCOMPARE(CaseWindows(*FForm).size(), 1);
    QCOMPARE(AppState().CurrentRecFile, unpacked);
    QCOMPARE(TDataMain::Instance()->RecPath(), unpacked);
    // The stored location starts with the case's folder name, so it fits the unpacked folder
    // wherever that was placed.
    QCOMPARE(Scalar(TDataMain::Instance()->RecConn(),
                    QStringLiteral("select ImpDocStorageLoc from toRecImpDocPage"))
                 .toString(),
             QStringLiteral("案卷\\R1_1_1_申请表.jpg"));
    QVERIFY(FForm->PackageState().LastPackagePath.isEmpty());
}

void TestPackageCommands::invalidPackagesAreRefused_data() {
    // An empty name stands for a file that is not an archive at all; an empty comment stands for
    // an archive without one.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<QString>("message");
    const QString invalid = QStringLiteral("你选择报件文件包不是合法的电子报件压缩包！");
    QTest::newRow("no comment") << QByteArray("A.mdb") << QByteArray() << invalid;
    // The archive comment is what marks a package, and its letter case counts.
    QTest::newRow("comment in other letter case")
        << QByteArray("A.mdb") << QByteArray("ZELKOREPORTDATA") << invalid;
    QTest::newRow("not a zip") << QByteArray() << QByteArray() << invalid;
    // Carries the right comment, so it gets past that check and is refused for its path alone,
    // with a different message.
    QTest::newRow("entry outside the folder")
        << QByteArray("../A.mdb") << QByteArray(kPackageComment) << QStringLiteral("解包已取消");
}

void TestPackageCommands::invalidPackagesAreRefused() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, comment);
    QFETCH(QString, message);
    const QString in = FElsewhere->filePath(QStringLiteral("in"));
    QDir().mkpath(in);
    const QString zipFile = in + QStringLiteral("/p.zip");
    if (name.isEmpty()) {
        WriteFile(zipFile, "no zip at all");
    } else {
        // ZIP_CREATE makes the file if it is missing and ZIP_TRUNCATE discards earlier contents.
        zip_t* za = zip_open(QFile::encodeName(zipFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        QVERIFY(za);
        // The final 0 tells libzip not to free the buffer, which is a string literal. The data
        // must stay valid until zip_close, since it is read then.
        zip_source_t* src = zip_source_buffer(za, "db", 2, 0);
        // Returns the index of the new entry, so 0 is the success value for this first one and -1
        // means failure. On success the archive takes over the source.
        QVERIFY(zip_file_add(za, name.constData(), src, ZIP_FL_ENC_CP437) >= 0);
        // Left unset for an empty comment, which gives the archive without a mark that the first
        // row needs.
        if (!comment.isEmpty())
            zip_set_archive_comment(za, comment.constData(), zip_uint16_t(comment.size()));
        // The archive is written to disk only here, so the result has to be checked before the
        // file is used.
        QVERIFY(zip_close(za) == 0);
    }
    // Switched on so that finding no case window at the end proves the refusal, not just an option
    // that was off.
    FForm->IniOptions().AutoOpen = 1;
    FPrompter->AnswerText(zipFile);
    FForm->UnZipBtnClick();
    // The open dialog, then the error.
    QCOMPARE(FPrompter->Calls().size(), 2);
    QVERIFY2(FPrompter->Calls().last().Text.contains(message), qPrintable(FPrompter->Calls().last().Text));
    QCOMPARE(FPrompter->Calls().last().Kind, TMsgKind::Error);
    QCOMPARE(FPrompter->Calls().last().Caption, QStringLiteral("错误"));
    // The package is still the only entry, hidden ones included, so a refused package leaves
    // neither unpacked nor temporary files.
    QCOMPARE(QDir(in).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("p.zip")});
    // From the folder in, the entry ../A.mdb would land here, one level up.
    QVERIFY(!QFileInfo::exists(FElsewhere->filePath(QStringLiteral("A.mdb"))));
    QVERIFY(FForm->PackageState().PackedMdbPath.isEmpty());
    QVERIFY(CaseWindows(*FForm).isEmpty());
}

void TestPackageCommands::existingFilesAreAskedWithoutAutoOpen() {
    const QString recFile = MakeCase(QStringLiteral("A"));
    QVERIFY(!recFile.isEmpty());
    FForm->IniOptions().AutoName = 1;
    // The case stays on disk, so unpacking beside it meets both of its files.
    FForm->ZipBtnClick();
    // The clerk changed the case on disk since; the package holds the older state.
    const QString page = DocFolderOf(recFile) + QStringLiteral("/R1_1_1_申请表.jpg");
    WriteFile(page, "edited page");
    const QByteArray caseBytes = ReadFile(recFile);
    FPrompter->Clear();
    FPrompter->AnswerText(FElsewhere->filePath(QStringLiteral("A.zip")));
    // The answers follow the order of the entries in the package, the case file before the page.
    FPrompter->Answer(TMsgResult::No);  // A.mdb
    FPrompter->Answer(TMsgResult::Yes); // the page
    FForm->UnZipBtnClick();
    // The first text is the title of the open dialog, so the questions start at index 1.
    QCOMPARE(Texts(*FPrompter).mid(1),
             (QStringList{QStringLiteral("文件") + QDir::toNativeSeparators(recFile) +
                              QStringLiteral("已经存在，是否覆盖?"),
                          QStringLiteral("文件") + QDir::toNativeSeparators(page) +
                              QStringLiteral("已经存在，是否覆盖?")}));
    QCOMPARE(FPrompter->Calls().at(1).Caption, QStringLiteral("文件存在"));
    QCOMPARE(ReadFile(recFile), caseBytes);
    // Yes brought back the packed page in place of the edited one, while No above left the case
    // file alone.
    QVERIFY(ReadFile(page) != QByteArray("edited page"));
    // The case file was skipped, so there is nothing to open; without AutoOpen only the status line changes.
    QVERIFY(FForm->PackageState().PackedMdbPath.isEmpty());
    QCOMPARE(FForm->StatusText(), QStringLiteral("电子报件文件解包完成！"));
    QVERIFY(CaseWindows(*FForm).isEmpty());
    // No temporary file of the unpacking may remain, not even for the entry that was skipped.
    QCOMPARE(QDir(FElsewhere->path())
                 .entryList(QStringList{QStringLiteral(".qxunpack*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

void TestPackageCommands::theUploadCanRunThePackCommand() {
    // The upload sees the main window through its filing host: no package yet, then
    // the packing it runs, and the package and business that packing leaves.
    QVERIFY(!MakeCase(QStringLiteral("A")).isEmpty());
    FForm->IniOptions().AutoName = 1;
    TMainFilingHost host(*FForm);
    // Nothing has been packed by this form yet, so the path is empty.
    QCOMPARE(host.LastPackagePath(), QString());
    QVERIFY(host.Pack());
    QCOMPARE(host.LastPackagePath(), FElsewhere->filePath(QStringLiteral("A.zip")));
    // The business number that MakeCase passed to CreateRecFile.
    QCOMPARE(host.PackageBizID(), 1);
    QVERIFY(IsDataPackage(host.LastPackagePath()));
}

void TestPackageCommands::progressIsShownWhileTheWindowStaysAlive() {
    const QString recFile = MakeCase(QStringLiteral("A"));
    QVERIFY(!recFile.isEmpty());
    // Enough pages that packing takes a while: deflated, so the work is the processor's.
    QByteArray page(4 << 20, '\0');
    // The unsigned literal makes the product unsigned, so it wraps modulo 2^32 instead of
    // overflowing an int. The bytes begin 0, 187, 119; the product for the third, 5308871522, has
    // already wrapped to 1013904226 before the shift.
    for (int i = 0; i < page.size(); ++i)
        page[i] = char((i * 2654435761u) >> 13);
    for (int n = 0; n < 8; ++n)
        WriteFile(DocFolderOf(recFile) + QStringLiteral("/R1_2_%1_page.tif").arg(n + 1), page);
    FForm->IniOptions().AutoName = 1;
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    // A timer of the window's own thread keeps firing while the archive is written: the
    // event loop runs, so the window is painted and the bar moves.
    QList<QPair<QString, int>> seen;
    // Limits the screenshot to the first tick of the folder's run that finds the bar at 30 or
    // more.
    bool shot = false;
    QTimer timer;
    timer.setInterval(5);
    // The lambda refers to locals of this test, which is sound because the timer is a local too,
    // declared after them and so destroyed before them.
    connect(&timer, &QTimer::timeout, this, [&] {
        seen.append({FForm->StatusText(), FForm->ProgressBar()->value()});
        if (!shot && FForm->StatusTag() == 2 && FForm->ProgressBar()->value() >= 30) {
            shot = true;
            SaveShot(FForm.get(), QStringLiteral("pack_progress"));
        }
    });
    timer.start();
    // Returns only when packing is over, so the samples come from ticks delivered while this call
    // is running.
    FForm->ZipBtnClick();
    timer.stop();
    QVERIFY(FForm->PackageState().PackageDone);
    // Several ticks are required, since one or two could come from a short pause around the
    // packing.
    QVERIFY2(seen.size() > 3, qPrintable(QString::number(seen.size())));
    int inFolderRun = 0;
    int maxValue = 0;
    for (const auto& s : seen) {
        // Counts just the samples from the folder's run, so a value left from packing the case
        // file cannot pass for progress here.
        if (s.first == QStringLiteral("正在压缩电子报件要件文件夹....")) {
            ++inFolderRun;
            maxValue = qMax(maxValue, s.second);
        }
    }
    QVERIFY(inFolderRun > 0);
    // Above zero shows that the bar moved during that run, and the upper bound that it stayed a
    // percentage.
    QVERIFY2(maxValue > 0 && maxValue <= 100, qPrintable(QString::number(maxValue)));
    QCOMPARE(FForm->ProgressBar()->value(), 0);
}

QTEST_MAIN(TestPackageCommands)
#include "tst_package_commands.moc"
