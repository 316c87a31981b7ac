// Time to create a new case for the demo's largest business type, beside the same
// copies done with SQLite directly (ATTACH + CREATE from the stored definitions +
// INSERT … SELECT, one transaction).
#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "qxBench.h"
#include "qxTestSupport.h"
#include "shell/utRecFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {

// Ranks business types by the number of distinct sheet tables their fields live in, so two sheets
// sharing one table count once. A failed query or an empty configuration falls back to business 1.
int LargestBusiness(TDataMain& dm) {
    QSqlQuery q(dm.MainConn());
    q.exec(QStringLiteral("select b.BizID from tcBizInSheet b join vcInField f on f.InSheetID = b.InSheetID "
                          "group by b.BizID order by count(distinct f.InSheetPhyName) desc limit 1"));
    return q.next() ? q.value(0).toInt() : 1;
}

// The result drives RawCopy, which needs every name to exist in the configuration, to appear just
// once, and to have a RecID column (BizID for tcBiz). Fixed tables come first, then the sheet
// tables; business 7 would add toBiz7GroupInfo to the fixed ones.
QStringList TablesOf(TDataMain& dm, int bizID) {
    QStringList tables{QStringLiteral("toRec"),
                       QStringLiteral("toRecAct"),
                       QStringLiteral("toRecImpDoc"),
                       QStringLiteral("toRecImpDocPage"),
                       QStringLiteral("toRecPub"),
                       QStringLiteral("tcBiz"),
                       QStringLiteral("toBiz%1GroupInfo").arg(bizID)};
    QSqlQuery q(dm.MainConn());
    q.prepare(
        QStringLiteral("select distinct a.InSheetPhyName from vcInField a where exists (select b.InSheetID "
                       "from tcBizInSheet b where a.InSheetID = b.InSheetID and b.BizID = ?)"));
    q.addBindValue(bizID);
    q.exec();
    while (q.next())
        tables << q.value(0).toString();
    return tables;
}

// Stops the benchmark on a failed step of the raw side: a comparison with work that did
// not happen would flatter it.
void Check(sqlite3* db, int rc, const char* what, int expected = SQLITE_OK) {
    // Callers pass SQLITE_DONE as the expected code when a step must run to its end, since a
    // finished statement does not return SQLITE_OK.
    if (rc == expected)
        return;
    std::fprintf(stderr, "raw SQLite: %s failed: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::exit(1);
}

void Exec(sqlite3* db, const char* sql) {
    Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// Table names cannot be bound as parameters, so they go into the SQL text as quoted identifiers,
// with inner quotes doubled: a"b becomes "a""b".
QString QuotedName(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

double RawCopy(const QString& config, const QString& target, const QStringList& tables, int bizID) {
    // An existing target would be opened rather than replaced, and its tables would make the
    // CREATE statements fail. The removal stays outside the measured time.
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    Check(db, sqlite3_open(target.toUtf8().constData(), &db), "open");
    sqlite3_stmt* attach = nullptr;
    Check(db, sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS cfg", -1, &attach, nullptr), "prepare ATTACH");
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the bytes need a
    // named variable that outlives the step.
    const QByteArray configPath = config.toUtf8();
    Check(db, sqlite3_bind_text(attach, 1, configPath.constData(), -1, SQLITE_STATIC), "bind");
    Check(db, sqlite3_step(attach), "ATTACH", SQLITE_DONE);
    sqlite3_finalize(attach);
    Exec(db, "BEGIN");
    for (const QString& table : tables) {
        sqlite3_stmt* stmt = nullptr;
        // Matching on tbl_name returns the table's own definition together with those of its
        // indexes and triggers. Rows without sql are the automatic indexes, which SQLite makes
        // again by itself.
        Check(db,
              sqlite3_prepare_v2(
                  db,
                  "select sql from cfg.sqlite_schema where tbl_name = ?1 collate nocase and sql is not null",
                  -1, &stmt, nullptr),
              "prepare schema query");
        const QByteArray name = table.toUtf8();
        Check(db, sqlite3_bind_text(stmt, 1, name.constData(), -1, SQLITE_STATIC), "bind");
        int rc = 0;
        int statements = 0;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // The stored definition names no database, so it creates the object in main, not in
            // cfg. The column text stays valid until stmt is stepped again.
            Exec(db, reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            ++statements;
        }
        // The loop also ends on an error, so only SQLITE_DONE proves that every definition was
        // read.
        Check(db, rc, "schema query", SQLITE_DONE);
        sqlite3_finalize(stmt);
        if (statements == 0) {
            std::fprintf(stderr, "raw SQLite: the configuration has no table %s\n", name.constData());
            std::exit(1);
        }
        sqlite3_stmt* copy = nullptr;
        const bool biz = table == QLatin1String("tcBiz");
        // tcBiz gives the row of the chosen business, every other table its rows with RecID 0. For
        // toRec the text becomes: insert into main."toRec" select * from cfg."toRec" where RecID =
        // ?1. The select * fits because both tables come from the same definition.
        const QByteArray sql =
            QStringLiteral("insert into main.%1 select * from cfg.%1 where %2 = ?1")
                .arg(QuotedName(table), biz ? QStringLiteral("BizID") : QStringLiteral("RecID"))
                .toUtf8();
        Check(db, sqlite3_prepare_v2(db, sql.constData(), -1, &copy, nullptr), sql.constData());
        Check(db, sqlite3_bind_int(copy, 1, biz ? bizID : 0), "bind");
        Check(db, sqlite3_step(copy), sql.constData(), SQLITE_DONE);
        sqlite3_finalize(copy);
    }
    Exec(db, "insert into toRec(RecID, BizID, RecYear, RecYearNum) values(1, 1, 2003, 1)");
    Exec(db, "insert into toRecPub(RecID, BizAliasName) values(1, 'x')");
    Exec(db, "COMMIT");
    // sqlite3_close refuses with SQLITE_BUSY while a statement is still open, so each one above
    // has to be finalized first. Closing counts in the returned milliseconds.
    Check(db, sqlite3_close(db), "close");
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTestProgramDir dir;
    const QString error = dir.BuildConfig();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    TDataMain dm;
    dm.ConnectMain(dir.File(QStringLiteral("ReportData.MDB")));
    AppState().ProgramDir = dir.Path();
    const int bizID = LargestBusiness(dm);
    const QStringList tables = TablesOf(dm, bizID);

    // Enough rounds, the two sides taking turns, that a busy moment of the machine
    // moves neither the minimum nor the median of the ratio.
    constexpr int kRuns = 25;
    QList<double> ours, raw;
    for (int run = 0; run < kRuns; ++run) {
        // Each run gets its own file name, so neither side meets a file left by an earlier round.
        const QString path = dir.File(QStringLiteral("bench%1.mdb").arg(run));
        QElapsedTimer timer;
        timer.start();
        BuildRecFile(bizID, QStringLiteral("bench"), path);
        // The time is taken before CloseRec, which therefore stays out of the figure.
        ours << timer.nsecsElapsed() / 1e6;
        dm.CloseRec();
        raw << RawCopy(dir.File(QStringLiteral("ReportData.MDB")),
                       dir.File(QStringLiteral("raw%1.mdb").arg(run)), tables, bizID);
    }
    const double oMin = *std::min_element(ours.begin(), ours.end());
    const double rMin = *std::min_element(raw.begin(), raw.end());
    const double o = Median(ours);
    const double r = Median(raw);
    std::printf("new case for business %d (%lld tables), %d runs\n", bizID, qlonglong(tables.size()), kRuns);
    std::printf("                           %8s    %8s\n", "minimum", "median");
    std::printf("  ours (BuildRecFile)      %8.2f ms %8.2f ms\n", oMin, o);
    std::printf("  raw SQLite (same copies) %8.2f ms %8.2f ms\n", rMin, r);
    // Each column divides like by like: medians of 12 ms and 8 ms would print 1.50x.
    std::printf("  ratio                    %8.2fx   %8.2fx (target: within 2x)\n", oMin / rMin, o / r);
    return 0;
}
