// The saves survive the program being killed at any moment. A child process works on
// a case over and over (saving a sheet with new values, saving documents with added,
// edited and removed pages, saving a new case under its final name) and the test kills
// it with SIGKILL at random moments, then reopens everything and checks it: both
// databases pass SQLite's integrity check, every page row names a complete page file
// that the child wrote, and a sheet holds the values of one save, never a mix.
//
// The kill moments come from a seeded generator; the seed is printed and can be given
// again in QX_CRASH_SEED to repeat a run's schedule.

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utDataSet.h"
#include "data/utSqlite.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxPrompter.h"
#include "qxTestSupport.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/fields/utFieldFactory.h"
#include "sheets/fields/utSheetData.h"
#include "shell/utRecFile.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <random>

namespace {

// ---- page files: complete ones can be told from torn ones -------------------------

// "QXPAGE <serial> <size>\n", the payload, then the hex SHA-1 of everything before it.
QByteArray PageContent(quint64 serial) {
    // Sizes run from 16 KiB to 64 KiB in steps of 8 KiB, so consecutive serials differ in length
    // as well as content. Serial 9 gives 9 % 7 = 2, hence 16384 + 2 * 8192 = 32768 payload bytes.
    const int size = 16 * 1024 + int(serial % 7) * 8 * 1024;
    QByteArray payload(size, '\0');
    // Seeding with the serial makes the content repeatable: the same serial gives the same bytes
    // in any process.
    std::mt19937 bytes{quint32(serial)};
    for (char& c : payload)
        c = char(bytes() & 0xFF);
    QByteArray data =
        "QXPAGE " + QByteArray::number(serial) + ' ' + QByteArray::number(size) + '\n' + payload;
    // The digest covers header and payload, so a file cut off anywhere no longer ends in the hash
    // of what precedes it.
    return data + QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
}

// The header's size field is not consulted; the trailing 40 hex digits of the SHA-1 decide alone.
// An empty or very short file is rejected before the subtraction below could go negative.
bool IsCompletePage(const QByteArray& bytes) {
    if (!bytes.startsWith("QXPAGE ") || bytes.size() < 40)
        return false;
    const QByteArray data = bytes.left(bytes.size() - 40);
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex() == bytes.right(40);
}

// Builds the content under a ".part" name and renames it at the end, so a half-written file never
// carries the final name. If opening or writing fails, the file at path stays as it was and the
// caller is not told.
void WriteWhole(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString tmp = path + QStringLiteral(".part");
    QFile f(tmp);
    // The flush hands Qt's buffer to the operating system, which keeps the data even if the
    // process is killed right afterwards.
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush()) {
        f.close();
        // QFile::rename refuses to replace an existing file, so the old one has to go first.
        QFile::remove(path);
        QFile::rename(tmp, path);
    }
}

// Stdout is a pipe here and would be buffered in blocks. Without the flush the parent would see
// the lines late, and a kill would lose those still in the buffer. The parent searches for the
// words "ready" and "saved", so their spelling matters.
void Say(const char* what, qint64 n) {
    std::printf("%s %lld\n", what, static_cast<long long>(n));
    std::fflush(stdout);
}

// The parent fails the round when it finds "message:" on stderr, so the prefix is part of the
// protocol between the two processes. Clearing afterwards keeps a text from being reported twice.
void ReportMessages(TScriptedPrompter& prompter) {
    for (const QString& text : prompter.Texts())
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    std::fflush(stderr);
    prompter.Clear();
}

// ---- the child ----------------------------------------------------------------------

constexpr int kSheetBiz = 2;    // 土地登记: sheet 203 keeps versions with material rows
// The parent builds the case with these same numbers, so parent and child agree on the kind of
// case.
constexpr int kDocumentBiz = 1; // 建设用地审批: its documents set check fields of a sheet
constexpr int kNewCaseBiz = 2;

// Saves one sheet endlessly, giving each save its own number. It returns only when the case cannot
// be opened; otherwise the kill ends it.
int ChildSheets(const QString& program, const QString& caseFile, quint64 serial) {
    TDataMain dm;
    dm.ConnectMain(program + QStringLiteral("/ReportData.MDB"));
    dm.ConnectRec(caseFile);
    AppState().ProgramDir = program + u'/';
    AppState().CurrentRecFile = caseFile;
    RegisterFieldClasses();
    TScriptedPrompter prompter;
    TInSheetCtrl ctrl;
    ctrl.RecItem.RecID = 1;
    ctrl.RecItem.BizID = ctrl.RecItem.DocBizID = kSheetBiz;
    ctrl.RecItem.Rights = TRecItem::kAllRights;
    ctrl.RecItem.DispName = QFileInfo(caseFile).fileName();
    if (ctrl.Open() != 0)
        return 2;
    // The sheets keep raw pointers to these hosts. Holding each widget by unique_ptr keeps its
    // address fixed while the vector grows.
    std::vector<std::unique_ptr<QWidget>> hosts;
    for (TCustomSheet* sheet : ctrl.Sheets()) {
        hosts.push_back(std::make_unique<QWidget>());
        sheet->Host = hosts.back().get();
    }
    ctrl.SwitchTo(ctrl.SheetIndexByID(203));
    TInSheet* sheet = ctrl.InSheet(ctrl.SheetIndexByID(203));
    TDataSet* versions = ctrl.SheetDataByName(QStringLiteral("tbTddjShyj"))->DataSet();
    TDataSet* materials = ctrl.SheetDataByName(QStringLiteral("TBTDDJSHYJD20304"))->DataSet();
    Say("ready", 0);
    // Each pass writes the same number k into the version's SHYJ and into CLMC of every material
    // row, then saves once. With the parent's one version and three materials, that is four copies
    // of, say, 1001. Two different numbers in the file therefore mean that parts of two saves were
    // mixed.
    for (quint64 k = serial;; ++k) {
        const QString value = QString::number(k);
        versions->Edit();
        versions->FieldByName(QStringLiteral("SHYJ")).SetValue(value);
        versions->Post();
        for (materials->First(); !materials->Eof(); materials->Next()) {
            materials->Edit();
            materials->FieldByName(QStringLiteral("CLMC")).SetValue(value);
            materials->Post();
        }
        // A non-empty result counts as a failed save, and the prompter's texts go to the parent.
        if (!sheet->SaveChecked().isEmpty())
            ReportMessages(prompter);
        // Printed only after the save has returned, so the parent counts finished saves and not
        // attempts still running.
        Say("saved", qint64(k));
    }
}

// Opens and closes a fresh work set on each pass, so every pass starts from what is on disk, and
// the first one from whatever the previously killed child left there.
int ChildDocuments(const QString& program, const QString& caseFile, quint64 serial) {
    TDataMain dm;
    dm.ConnectMain(program + QStringLiteral("/ReportData.MDB"));
    dm.ConnectRec(caseFile);
    AppState().ProgramDir = program + u'/';
    AppState().CurrentRecFile = caseFile;
    TScriptedPrompter prompter;
    TRecItem item;
    item.RecID = 1;
    item.BizID = item.DocBizID = item.PrnBizID = kDocumentBiz;
    item.Rights = TRecItem::kAllRights;
    item.DispName = QFileInfo(caseFile).fileName();
    // The temporary folder follows TMPDIR, which the parent points into the test's own directory.
    const QString sources = QDir::tempPath() + QStringLiteral("/sources");
    Say("ready", 0);
    for (quint64 k = serial;; ++k) {
        TImpDocWorkSet set(item, 1);
        if (set.Open() != TImpDocWorkSet::kOpenReady)
            return 2;
        TImpDoc* doc = set.FindDocument(1);
        if (!doc)
            return 3;
        // A new page,
        const QString source = sources + QStringLiteral("/p%1.jpg").arg(k);
        // Added pages take even serials and edited ones odd serials, so no two writes share
        // content: k = 1001 uses 2002 and 2003.
        WriteWhole(source, PageContent(k * 2));
        set.AddPagesFromFiles(doc, {source});
        // an edited one,
        if (doc->Pages.size() > 1) {
            // The modulus leaves out the last page in the list. With four pages k % 3 picks index
            // 0, 1 or 2. The size check above also prevents a division by zero for a single page.
            TImpDocPage* page = doc->Pages.at(int(k % (doc->Pages.size() - 1))).get();
            if (set.FetchWorkingCopy(page) == 1) {
                WriteWhole(set.WorkingCopyPath(page), PageContent(k * 2 + 1));
                set.PageEdited(page);
            }
        }
        // and the oldest one removed now and then, so that the case stays small.
        if (doc->Pages.size() > 5) {
            // The deletion works on the current page, so the document and its page 1 must be
            // selected first.
            set.SetCurrentDocument(doc);
            set.ShowPage(1);
            set.DeleteCurrentPage(doc);
        }
        if (!set.Save())
            ReportMessages(prompter);
        set.Close();
        // The source file stays until the set has been saved and closed.
        QFile::remove(source);
        Say("saved", qint64(k));
    }
}

// Each pass builds a case in the program folder, gives it one page, and saves it under the same
// target name. From the second finished pass on, the save therefore meets an existing target.
int ChildNewCase(const QString& program, const QString& target, quint64 serial) {
    TDataMain dm;
    dm.ConnectMain(program + QStringLiteral("/ReportData.MDB"));
    AppState().ProgramDir = program + u'/';
    TScriptedPrompter prompter;
    Say("ready", 0);
    for (quint64 k = serial;; ++k) {
        const QString name = QStringLiteral("新案卷%1.mdb").arg(k);
        const QString file = program + u'/' + name;
        BuildRecFile(kNewCaseBiz, QStringLiteral("土地登记"), file);
        AppState().CurrentRecFile = file;
        // Dropping the four characters of ".mdb" gives the page folder beside the database.
        const QString folder = file.left(file.size() - 4);
        const QString page = QStringLiteral("R1_1_1_p%1.jpg").arg(k);
        // The page file is written before the row that names it. A kill between the two leaves a
        // file without a row, which the check accepts, and not a row without a file.
        WriteWhole(folder + u'/' + page, PageContent(k));
        TSqlStatement q(
            Sql::Handle(dm.RecConn()),
            QStringLiteral("insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocSaveType, "
                           "ImpDocStorageLoc, ImpDocContentID) values (1, 1, 1, 0, ?1, 1)"));
        // The location is stored relative to the database's folder and with a backslash, as in
        // 新案卷7\R1_1_1_p7.jpg; CheckCase turns it back into a path.
        q.Bind(1, QFileInfo(folder).fileName() + u'\\' + page);
        q.Run();
        QString moved = name;
        bool isNew = true;
        prompter.Clear();
        prompter.AnswerText(target);
        // The extra Yes is scripted only when the target database or its page folder is already
        // there; either one is enough, as a killed predecessor may have left them.
        if (QFileInfo::exists(target) || QFileInfo::exists(target.left(target.size() - 4)))
            prompter.Answer(TMsgResult::Yes);
        // A missing result becomes an empty string, which cannot equal the target, so a refused
        // save and a wrong name are reported the same way.
        if (SaveNewRecFile(moved, isNew).value_or(QString()) != target)
            ReportMessages(prompter);
        dm.CloseRec();
        Say("saved", qint64(k));
    }
}

// Exit codes: 1 for an unknown mode, 2 and 3 for a case or document that could not be opened or
// found, 4 for an exception.
int RunChild(const QStringList& args) {
    // --child <mode> <program folder> <case file or target> <first serial>
    const QString mode = args.value(2);
    const QString program = args.value(3);
    const QString file = args.value(4);
    const quint64 serial = args.value(5).toULongLong();
    try {
        if (mode == QLatin1String("sheets"))
            return ChildSheets(program, file, serial);
        if (mode == QLatin1String("documents"))
            return ChildDocuments(program, file, serial);
        if (mode == QLatin1String("newcase"))
            return ChildNewCase(program, file, serial);
    } catch (const std::exception& e) {
        // The parent looks for "child failed" in this output, so the wording must match there.
        std::fprintf(stderr, "child failed: %s\n", e.what());
        return 4;
    }
    return 1;
}

// ---- what the parent checks ----------------------------------------------------------

struct TFindings {
    int Databases = 0;
    int Corrupt = 0;
    int Pages = 0;
    int LostOrTorn = 0;
    int MixedSheets = 0;
    // An empty list is what lets a round pass, so every problem counted must also add a text here.
    QStringList Details;
};

QSqlDatabase OpenChecked(const QString& path) {
    // Each connection needs its own name, because adding one under a name in use would replace the
    // earlier connection. Callers check isOpen() for the outcome.
    static int n = 0;
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crash%1").arg(++n));
    db.setDatabaseName(path);
    db.open();
    return db;
}

// Qt wants no QSqlDatabase or query object left on a connection when it is removed. So the name is
// copied first, the caller's handle is emptied, and CheckCase keeps its queries in inner blocks
// that end before this call.
void Drop(QSqlDatabase& db) {
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool IntegrityOk(QSqlDatabase& db) {
    QSqlQuery q(db);
    // SQLite answers a sound file with the single row "ok" and otherwise lists problems, so the
    // first row is enough. This is also the first read after the kill, where SQLite rolls back an
    // unfinished transaction, so the recovered state is what gets checked.
    return q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() && q.value(0).toString() == u"ok";
}

bool HasTable(QSqlDatabase& db, const QString& table) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select 1 from sqlite_master where type = 'table' and name = ? collate nocase"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

// A report-data file: sound, and every page row names a complete page file.
void CheckCase(const QString& path, TFindings& f) {
    ++f.Databases;
    QSqlDatabase db = OpenChecked(path);
    // Nothing further is read from a damaged database, since its rows would prove nothing.
    if (!db.isOpen() || !IntegrityOk(db)) {
        ++f.Corrupt;
        f.Details << QStringLiteral("corrupt database %1").arg(path);
        Drop(db);
        return;
    }
    if (HasTable(db, QStringLiteral("toRecImpDocPage"))) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("select ImpDocStorageLoc from toRecImpDocPage"));
        while (q.next()) {
            ++f.Pages;
            // For a case in /x/cases, the stored value a\p7.jpg becomes /x/cases/a/p7.jpg.
            const QString file =
                QFileInfo(path).absolutePath() + u'/' + q.value(0).toString().replace(u'\\', u'/');
            QFile page(file);
            // A missing, unreadable or incomplete file counts the same: the row promises a page
            // that is not there.
            if (!page.open(QIODevice::ReadOnly) || !IsCompletePage(page.readAll())) {
                ++f.LostOrTorn;
                f.Details << QStringLiteral("lost or torn page %1").arg(file);
            }
        }
    }
    if (HasTable(db, QStringLiteral("tbTddjShyj"))) {
        // One save's values throughout: the version's opinion and every material row.
        QSqlQuery q(db);
        // The cast makes a number and its text form count as one value. Four times 1001 gives 1,
        // while 1002 in the version and 1001 in a material gives 2. Empty tables give 0 and pass.
        q.exec(QStringLiteral(
            "select count(distinct cast(v as text)) from (select SHYJ as v from tbTddjShyj union all select "
            "CLMC from TBTDDJSHYJD20304)"));
        if (q.next() && q.value(0).toInt() > 1) {
            ++f.MixedSheets;
            QSqlQuery all(db);
            // Lists every value with its origin, for example v1=1002 m1=1002 m2=1001, to show
            // which rows lagged behind.
            all.exec(QStringLiteral(
                "select 'v' || DetailNum1 || '=' || SHYJ from tbTddjShyj union all select 'm' || "
                "DetailNum1 || '=' || CLMC from TBTDDJSHYJD20304"));
            QStringList values;
            while (all.next())
                values << all.value(0).toString();
            f.Details << QStringLiteral("mixed sheet values in %1: %2").arg(path, values.join(u' '));
        }
    }
    Drop(db);
}

void CheckConfig(const QString& program, TFindings& f) {
    ++f.Databases;
    QSqlDatabase db = OpenChecked(program + QStringLiteral("/ReportData.MDB"));
    if (!db.isOpen() || !IntegrityOk(db)) {
        ++f.Corrupt;
        f.Details << QStringLiteral("corrupt configuration database");
    }
    Drop(db);
}

} // namespace

// Runs one table row per kind of save, with the generator and the totals shared across all rows.
class TestCrashSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedSavesLeaveEverythingWhole_data();
    void killedSavesLeaveEverythingWhole();
    void cleanupTestCase();

private:
    quint32 FSeed = 0;
    // Its numbers are drawn in sequence through all rows, so a repeated schedule needs the same
    // rows as well as the same seed. Running one row alone gives it different draws, unless it is
    // the first.
    std::mt19937 FRandom;
    int FKills = 0;
    TFindings FAll;
};

void TestCrashSafety::initTestCase() {
    const QByteArray given = qgetenv("QX_CRASH_SEED");
    // An empty variable counts as unset. Text that is not a number becomes seed 0.
    FSeed = given.isEmpty() ? quint32(QDateTime::currentMSecsSinceEpoch()) : given.toUInt();
    FRandom.seed(FSeed);
    std::printf("crash test seed: %u (QX_CRASH_SEED=%u repeats the schedule)\n", FSeed, FSeed);
    std::fflush(stdout);
}

void TestCrashSafety::killedSavesLeaveEverythingWhole_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("kills");
    QTest::addColumn<int>("maxDelayMs");
    QTest::newRow("sheets") << "sheets" << 35 << 60;
    QTest::newRow("documents") << "documents" << 35 << 80;
    QTest::newRow("new case") << "newcase" << 35 << 150;
}

void TestCrashSafety::killedSavesLeaveEverythingWhole() {
    QFETCH(QString, mode);
    QFETCH(int, kills);
    QFETCH(int, maxDelayMs);
    // One program folder serves all kills of a row, so damage from an earlier kill would still be
    // found in later rounds.
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    const QString program = QDir(dir.Path()).absolutePath();
    const QString temp = dir.File(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    QVERIFY(QDir().mkpath(dir.File(QStringLiteral("cases"))));

    // The case the child works on.
    QString file;
    if (mode == QLatin1String("newcase")) {
        file = dir.File(QStringLiteral("cases/终稿.mdb"));
    } else {
        file = dir.File(QStringLiteral("cases/案卷.mdb"));
        TDataMain dm;
        dm.ConnectMain(dir.File(QStringLiteral("ReportData.MDB")));
        AppState().ProgramDir = program + u'/';
        const int biz = mode == QLatin1String("sheets") ? kSheetBiz : kDocumentBiz;
        BuildRecFile(biz, biz == 1 ? QStringLiteral("建设用地审批") : QStringLiteral("土地登记"), file);
        sqlite3* rec = Sql::Handle(dm.RecConn());
        if (mode == QLatin1String("sheets")) {
            // All four values start as '0', so a child killed before its first save still leaves a
            // consistent sheet.
            Sql::Exec(rec,
                      QStringLiteral("insert into tbTddjShyj (RecID, DetailNum1, SHYJ) values (1, 1, '0')"));
            Sql::Exec(
                rec, QStringLiteral("insert into TBTDDJSHYJD20304 (RecID, DetailNum1, SeniorDetailNum, CLMC) "
                                    "values (1, 1, 1, '0'), (1, 2, 1, '0'), (1, 3, 1, '0')"));
        } else {
            Sql::Exec(rec,
                      QStringLiteral("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName, "
                                     "ImpDocCount, DisplayOrder) values (1, 1, 1004, '勘测定界图', 1, 0)"));
            QDir().mkpath(file.left(file.size() - 4));
        }
        // The parent gives up its connection before any child opens the file.
        dm.CloseRec();
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    int saves = 0;
    quint64 serial = 1;
    // Both ends are included, so a delay of zero kills right after the awaited output.
    std::uniform_int_distribution<int> delay(0, maxDelayMs);
    std::uniform_int_distribution<int> afterSaves(0, 2);
    for (int round = 0; round < kills; ++round) {
        QProcess child;
        child.setProcessEnvironment(env);
        // The child is this same executable; main() sees --child and runs the worker instead of
        // the tests.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), mode, program, file, QString::number(serial)});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        QByteArray out;
        QElapsedTimer ready;
        ready.start();
        // Waiting for "ready" keeps the child's start-up time out of the random delay. The output
        // is accumulated because a word may arrive in pieces.
        while (!out.contains("ready") && ready.elapsed() < 20000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(50);
            out += child.readAllStandardOutput();
        }
        QVERIFY2(out.contains("ready"), qPrintable(QString::fromLocal8Bit(child.readAllStandardError())));
        // Some whole saves first, then a moment somewhere inside the next one: the
        // kills land among the saves however fast this machine is today.
        const int before = afterSaves(FRandom);
        // With before = 2 and a delay of 37 ms, the kill comes 37 ms after the second save has
        // been seen. The timer is not restarted, so the 30 seconds include the start-up.
        while (out.count("saved") < before && ready.elapsed() < 30000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(20);
            out += child.readAllStandardOutput();
        }
        QThread::msleep(ulong(delay(FRandom)));
        child.kill(); // SIGKILL: no handler, no clean-up
        QVERIFY(child.waitForFinished(10000));
        ++FKills;
        // Picks up saves reported between the last read and the kill.
        out += child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();
        QVERIFY2(!err.contains("child failed") && !err.contains("message:"), err.constData());
        saves += int(out.count("saved"));
        // Children start at 1, 1001, 2001 and so on, which keeps them apart while each finishes
        // fewer than 1000 saves. Document serials stay apart too: k up to 1000 reaches 2001, and
        // the next child begins at 2002.
        serial += 1000; // each child's values and pages are its own

        // Everything as the next start of the program finds it.
        TFindings f;
        CheckConfig(program, f);
        // Opening a missing path with SQLite would create an empty database. The new case's target
        // need not exist until a first save has got that far.
        if (QFile::exists(file))
            CheckCase(file, f);
        // The name filter ignores case and so also matches ReportData.MDB, which CheckConfig has
        // already covered. Leftovers accumulate and are checked again after each later kill.
        if (mode == QLatin1String("newcase")) {
            // New cases killed before they reached their final place stay behind in
            // the program folder, and must be whole too.
            for (const QString& name : QDir(program).entryList({QStringLiteral("*.mdb")}, QDir::Files))
                if (name.compare(QLatin1String("ReportData.MDB"), Qt::CaseInsensitive) != 0)
                    CheckCase(program + u'/' + name, f);
        }
        // Added before the verdict below, so the final totals include a failing round.
        FAll.Databases += f.Databases;
        FAll.Corrupt += f.Corrupt;
        FAll.Pages += f.Pages;
        FAll.LostOrTorn += f.LostOrTorn;
        FAll.MixedSheets += f.MixedSheets;
        QVERIFY2(f.Details.isEmpty(), qPrintable(QStringLiteral("after kill %1 of %2 (seed %3): %4")
                                                     .arg(round + 1)
                                                     .arg(mode)
                                                     .arg(FSeed)
                                                     .arg(f.Details.join(QStringLiteral("; ")))));
    }
    // The kills fell among real saves, not only before the first.
    QVERIFY2(saves >= kills / 2, qPrintable(QStringLiteral("only %1 saves").arg(saves)));
    std::printf("%s: %d kills, %d saves completed\n", qPrintable(mode), kills, saves);
}

void TestCrashSafety::cleanupTestCase() {
    std::printf(
        "crash test: %d kills, %d database checks, %d corrupt databases, %d page rows checked, %d lost or "
        "torn page files, %d sheets with mixed values (seed %u)\n",
        FKills, FAll.Databases, FAll.Corrupt, FAll.Pages, FAll.LostOrTorn, FAll.MixedSheets, FSeed);
    std::fflush(stdout);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The application object already exists here because the sheets worker creates widgets. A
    // child returns before the test object is made, so it never starts children of its own.
    if (args.value(1) == QLatin1String("--child"))
        return RunChild(args);
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash_safety.moc"
