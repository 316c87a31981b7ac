// The recent-file list, the folder and file helpers, the document folder of the open
// case, opening files that are not SQLite databases, and the save-name question.

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utDocLoaders.h"
#include "data/utFileUtils.h"
#include "data/utMru.h"
#include "data/utPrintLoaders.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/utRegistry.h"
#include "qxTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// Reads the nine slots MRU1 to MRU9 as they are stored, so the result has nine entries and shows
// empty slots and paths of missing files, which LoadMru leaves out.
QStringList MruValues() {
    TRegistry r;
    QStringList values;
    for (int n = 1; n <= 9; ++n)
        values << r.ReadString(kRecentFileKey, QStringLiteral("MRU%1").arg(n));
    return values;
}

// Every slot is written, the ones beyond the list as empty text, so nothing of an earlier list
// survives: two values blank MRU3 to MRU9.
void SetMru(const QStringList& values) {
    TRegistry r;
    for (int n = 1; n <= 9; ++n)
        r.WriteString(kRecentFileKey, QStringLiteral("MRU%1").arg(n),
                      n <= values.size() ? values.at(n - 1) : QString());
}

// Creates the parent folders first, so tests can name deep paths directly. By default a failed
// QVERIFY here records the failure but returns only from this helper, and the calling test runs
// on.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as "<missing>", which keeps it apart from an empty file in
// comparisons.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data is not a test itself: it
// supplies the rows for the slot of the same name, which then runs once for each row.
class TestDataFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pushMruFromPositionThree();
    void pushNewPathWithAllNineUsed();
    void pushMruAlreadyFirst();
    void loadMruKeepsExistingFilesAndCreatesTheKey();
    void moveFolderRenames();
    void moveFolderIntoExistingReplacesFiles();
    void copyFailureHalfWayKeepsTheSource();
    void deleteFolderAndFiles();
    void copyIntoFolderReplacesSafely();
    void fileNamesFromTexts_data();
    void fileNamesFromTexts();
    void docFolderOfTheOpenCase();
    void accessAndOtherFilesAreRefused_data();
    void accessAndOtherFilesAreRefused();
    void nwindIsRefused();
    void askSaveFileName();
};

void TestDataFiles::pushMruFromPositionThree() {
    TTestProgramDir dir;
    SetMru({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    // Only the entries ahead of the old position move: a and b go down one slot, while d to i stay
    // where they are.
    PushMru("c");
    QCOMPARE(MruValues(), (QStringList{"c", "a", "b", "d", "e", "f", "g", "h", "i"}));
}

void TestDataFiles::pushNewPathWithAllNineUsed() {
    TTestProgramDir dir;
    SetMru({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    // Nine slots are the limit, so the last entry, i, drops out when the new path takes the first
    // slot.
    PushMru("new");
    QCOMPARE(MruValues(), (QStringList{"new", "a", "b", "c", "d", "e", "f", "g", "h"}));
    // With room left nothing drops; empty entries are not moved.
    SetMru({"a", "b"});
    PushMru("x");
    QCOMPARE(MruValues(), (QStringList{"x", "a", "b", "", "", "", "", "", ""}));
}

void TestDataFiles::pushMruAlreadyFirst() {
    TTestProgramDir dir;
    SetMru({"a", "b", "c"});
    PushMru("a");
    QCOMPARE(MruValues().mid(0, 3), (QStringList{"a", "b", "c"}));
}

void TestDataFiles::loadMruKeepsExistingFilesAndCreatesTheKey() {
    TTestProgramDir dir;
    TRegistry r;
    // LoadMru has to meet a registry without the key here, or the creation checked below would
    // prove nothing.
    QVERIFY(!r.KeyExists(kRecentFileKey));
    QCOMPARE(LoadMru(), QStringList());
    QVERIFY(r.KeyExists(kRecentFileKey));
    QCOMPARE(MruValues(), QStringList(9, QString()));
    const QString a = dir.File("a.mdb");
    const QString c = dir.File("c.mdb");
    Write(a, "x");
    Write(c, "x");
    // The middle path is never written to disk. LoadMru must skip it and close the gap, giving two
    // entries rather than three.
    SetMru({a, dir.File("gone.mdb"), c});
    QCOMPARE(LoadMru(), (QStringList{a, c}));
}

void TestDataFiles::moveFolderRenames() {
    TTestProgramDir dir;
    Write(dir.File("old/R1_1_1_a.jpg"), "a");
    Write(dir.File("old/sub/b.txt"), "b");
    // The parent folder "deeper" does not exist yet, so MoveFolder has to make it before the move.
    QVERIFY(MoveFolder(dir.File("old"), dir.File("deeper/new")));
    QVERIFY(!QFileInfo::exists(dir.File("old")));
    QCOMPARE(Read(dir.File("deeper/new/R1_1_1_a.jpg")), QByteArray("a"));
    QCOMPARE(Read(dir.File("deeper/new/sub/b.txt")), QByteArray("b"));
    QVERIFY(!MoveFolder(dir.File("missing"), dir.File("x")));
}

void TestDataFiles::moveFolderIntoExistingReplacesFiles() {
    TTestProgramDir dir;
    Write(dir.File("src/a.jpg"), "new a");
    Write(dir.File("dst/a.jpg"), "old a");
    Write(dir.File("dst/keep.jpg"), "keep");
    // Moving onto an existing folder merges: a file of the same name is replaced, and a file found
    // only in the target is kept.
    QVERIFY(MoveFolder(dir.File("src"), dir.File("dst")));
    QVERIFY(!QFileInfo::exists(dir.File("src")));
    QCOMPARE(Read(dir.File("dst/a.jpg")), QByteArray("new a"));
    QCOMPARE(Read(dir.File("dst/keep.jpg")), QByteArray("keep"));
    // The copy path (used across file systems) gives the same result.
    Write(dir.File("src2/c.jpg"), "c");
    // Called directly, because source and target share one file system here.
    QVERIFY(CopyThenDeleteFolder(dir.File("src2"), dir.File("fresh")));
    QCOMPARE(Read(dir.File("fresh/c.jpg")), QByteArray("c"));
    QVERIFY(!QFileInfo::exists(dir.File("src2")));
    // Stored backslash paths are understood.
    Write(dir.File("src3/d.jpg"), "d");
    // The replace does the work where the native separator is a slash; on Windows the path already
    // has backslashes by then.
    QVERIFY(MoveFolder(QDir::toNativeSeparators(dir.File("src3")).replace(u'/', u'\\'), dir.File("dst3")));
    QCOMPARE(Read(dir.File("dst3/d.jpg")), QByteArray("d"));
}

void TestDataFiles::copyFailureHalfWayKeepsTheSource() {
#ifdef Q_OS_WIN
    QSKIP("needs a named pipe in the folder");
#else
    TTestProgramDir dir;
    // In name order m.pipe falls between the two pictures, so one file comes before the failure
    // and one after it.
    Write(dir.File("src/a.jpg"), "a");
    Write(dir.File("src/z.jpg"), "z");
    // A pipe cannot be copied: the copy stops part of the way through.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.File("src/m.pipe")).constData(), 0600), 0);
    // The source may be deleted only once the whole copy has succeeded. Both pictures must still
    // be there, including any that was already copied.
    QVERIFY(!CopyThenDeleteFolder(dir.File("src"), dir.File("dst")));
    QCOMPARE(Read(dir.File("src/a.jpg")), QByteArray("a"));
    QCOMPARE(Read(dir.File("src/z.jpg")), QByteArray("z"));
    QVERIFY(!QFileInfo::exists(dir.File("dst")));
    // No half-made copy is left beside the target.
    QCOMPARE(QDir(dir.Path()).entryList({"dst*"}, QDir::AllEntries | QDir::Hidden), QStringList());
#endif
}

void TestDataFiles::deleteFolderAndFiles() {
    TTestProgramDir dir;
    Write(dir.File("f/a/b.txt"), "b");
    QVERIFY(DeleteFolder(dir.File("f")));
    QVERIFY(!QFileInfo::exists(dir.File("f")));
    // Deleting something that is already gone returns false, so true means that something was
    // really removed. DeleteFileIn keeps the same rule below.
    QVERIFY(!DeleteFolder(dir.File("f")));
    Write(dir.File("g/c.txt"), "c");
    QVERIFY(DeleteFileIn(dir.File("g"), "c.txt"));
    QVERIFY(!DeleteFileIn(dir.File("g"), "c.txt"));
}

void TestDataFiles::copyIntoFolderReplacesSafely() {
    TTestProgramDir dir;
    Write(dir.File("work/R1_3_1_scan 1.TIF"), "edited");
    Write(dir.File("case/2009-001/R1_3_1_scan 1.TIF"), "stored");
    QVERIFY(CopyIntoFolder(dir.File("work"), dir.File("case/2009-001"), "R1_3_1_scan 1.TIF"));
    QCOMPARE(Read(dir.File("case/2009-001/R1_3_1_scan 1.TIF")), QByteArray("edited"));
    // The target folder is made when missing.
    QVERIFY(CopyIntoFolder(dir.File("work"), dir.File("case/new/deep"), "R1_3_1_scan 1.TIF"));
    // A missing source leaves the stored file alone.
    QVERIFY(!CopyIntoFolder(dir.File("work"), dir.File("case/2009-001"), "missing.jpg"));
    // The exact listing shows that the failed call added no entry for missing.jpg and that the
    // successful one left no second file beside the stored one.
    QCOMPARE(QDir(dir.File("case/2009-001")).entryList(QDir::Files), QStringList{"R1_3_1_scan 1.TIF"});
}

// A maxLength of -1 means no cut; otherwise it counts characters, so 3 keeps the first three of
// the five Chinese ones.
void TestDataFiles::fileNamesFromTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "用地 报批表" << -1 << "用地 报批表";
    QTest::newRow("separators and wildcards") << "a\\b/c:d*e?f\"g<h>i|j" << -1 << "a_b_c_d_e_f_g_h_i_j";
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc") << -1 << "a_b_c";
    QTest::newRow("blanks at the ends") << "  表  " << -1 << "表";
    QTest::newRow("cut") << "一二三四五" << 3 << "一二三";
    // Blanks are trimmed from the ends, which leaves nothing here, so the fallback name passed by
    // the test is used.
    QTest::newRow("nothing left") << "   " << -1 << "默认";
    // With the slash replaced, the text becomes one file name, .._x, rather than a step to the
    // parent folder.
    QTest::newRow("dots stay inside a name") << "../x" << -1 << ".._x";
}

void TestDataFiles::fileNamesFromTexts() {
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, name);
    QCOMPARE(FileNameFromText(text, QStringLiteral("默认"), maxLength), name);
}

void TestDataFiles::docFolderOfTheOpenCase() {
    // No file is created at this path: the split works on the text alone.
    AppState().CurrentRecFile = QStringLiteral("/cases/x/2009-001.mdb");
    const TDocFolder split = SplitDocFolder();
    QCOMPARE(split.Root, QStringLiteral("/cases/x"));
    // SplitDocFolder keeps the leading slash in FolderName, so Root and FolderName join into the
    // full path as they are. DocFolderPath gives the name without it.
    QCOMPARE(split.FolderName, QStringLiteral("/2009-001"));
    const TDocFolderPath path = DocFolderPath();
    QCOMPARE(path.Path, QStringLiteral("/cases/x/2009-001"));
    QCOMPARE(path.FolderName, QStringLiteral("2009-001"));
    // An empty case path means that no case is open, and the document folder is then empty too. It
    // also resets the shared state for the tests that follow.
    AppState().CurrentRecFile.clear();
    QCOMPARE(DocFolderPath().Path, QString());
    // Stored paths use backslashes and local ones slashes; the two functions are each other's
    // reverse for this path.
    QCOMPARE(StoredToLocal("2009-001\\R1_3_1_a.jpg"), QStringLiteral("2009-001/R1_3_1_a.jpg"));
    QCOMPARE(LocalToStored("2009-001/R1_3_1_a.jpg"), QStringLiteral("2009-001\\R1_3_1_a.jpg"));
}

void TestDataFiles::accessAndOtherFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("expected");
    QByteArray jet(256, '\0');
    // Overwrites 15 bytes from offset 4 and leaves the rest zero, so the array keeps its 256 bytes
    // and is told apart by this text alone.
    jet.replace(4, 15, "Standard Jet DB");
    QByteArray ace(256, '\0');
    ace.replace(4, 15, "Standard ACE DB");
    QTest::newRow("jet") << jet << "Access";
    QTest::newRow("ace") << ace << "Access";
    QTest::newRow("text") << QByteArray("just some text, not a database at all ...") << "不是有效的数据库";
    // The explicit length keeps the zero byte inside the text, where a plain C string would end.
    // The expected text is empty, which any message contains, so this row checks only that the
    // file is refused and named.
    QTest::newRow("damaged sqlite") << QByteArray("SQLite format 3\0garbage garbage garbage", 40) << "";
}

void TestDataFiles::accessAndOtherFilesAreRefused() {
    QFETCH(QByteArray, head);
    QFETCH(QString, expected);
    TTestProgramDir dir;
    Write(dir.File("case.mdb"), head);
    TDataMain dm;
    try {
        dm.ConnectRec(dir.File("case.mdb"));
        QFAIL("no exception");
    } catch (const EQxError& e) {
        QVERIFY2(e.Message().contains(expected), qPrintable(e.Message()));
        QVERIFY(e.Message().contains("case.mdb"));
    }
    // A refused file must not leave the data module half connected.
    QVERIFY(!dm.RecConnected());
}

void TestDataFiles::nwindIsRefused() {
    // A missing sample ends the test with the paths looked at.
    const QString path = AccessSampleFile(QStringLiteral("nwind.mdb"));
    TDataMain dm;
    try {
        // The main connection has to refuse a real Access file just as ConnectRec refuses the
        // made-up headers above.
        dm.ConnectMain(path);
        QFAIL("no exception");
    } catch (const EQxError& e) {
        QVERIFY2(e.Message().contains("Access"), qPrintable(e.Message()));
    }
    QVERIFY(!dm.MainConnected());
}

// Answers are queued before the question is asked, and each call takes one. The argument picks the
// file type: 0 is Word, 1 is PDF and 2 is a picture.
void TestDataFiles::askSaveFileName() {
    TScriptedPrompter prompter;
    prompter.AnswerText("报告.pdf");
    std::optional<TSaveFileName> pdf = AskSaveFileName(1);
    QVERIFY(pdf);
    QCOMPARE(pdf->FileName, QStringLiteral("报告.pdf"));
    // A bare file name leaves Dir empty; a full path, as in the next answer, is split into folder
    // and name.
    QCOMPARE(pdf->Dir, QString());
    QCOMPARE(prompter.Calls().last().Caption, QStringLiteral("文件另存为"));
    QCOMPARE(prompter.Calls().last().Text, QStringLiteral("文件名(*.pdf)："));
    prompter.AnswerText("/tmp/out/模板.doc");
    std::optional<TSaveFileName> doc = AskSaveFileName(0);
    QVERIFY(doc);
    QCOMPARE(doc->Dir, QStringLiteral("/tmp/out"));
    QCOMPARE(doc->FileName, QStringLiteral("模板.doc"));
    QVERIFY(prompter.Calls().last().Dialog.Filter.startsWith("Microsoft Word (*.doc)"));
    prompter.AnswerCancel();
    QVERIFY(!AskSaveFileName(2));
    QVERIFY(prompter.Calls().last().Dialog.Filter.startsWith("图形文件 (*.jpg)"));
    // No answer is left over, so each of the three calls really asked.
    QCOMPARE(prompter.Unanswered(), 0);
}

QTEST_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
