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
#include <sqlite3.h>

namespace {

int LargestBusiness(TDataMain& dm) {
    QSqlQuery q(dm.MainConn());
    q.exec(QStringLiteral("select b.BizID from tcBizInSheet b join vcInField f on f.InSheetID = b.InSheetID "
                          "group by b.BizID order by count(distinct f.InSheetPhyName) desc limit 1"));
    return q.next() ? q.value(0).toInt() : 1;
}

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

double RawCopy(const QString& config, const QString& target, const QStringList& tables, int bizID) {
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open(target.toUtf8().constData(), &db);
    const QByteArray attach = QStringLiteral("ATTACH DATABASE '%1' AS cfg").arg(config).toUtf8();
    sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const QString& table : tables) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(
            db, "select sql from cfg.sqlite_schema where tbl_name = ?1 collate nocase and sql is not null",
            -1, &stmt, nullptr);
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            sqlite3_exec(db, reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), nullptr, nullptr,
                         nullptr);
        sqlite3_finalize(stmt);
        const QString filter = table == QLatin1String("tcBiz") ? QStringLiteral("BizID = %1").arg(bizID)
                                                               : QStringLiteral("RecID = 0");
        const QByteArray copy = QStringLiteral("insert into main.\"%1\" select * from cfg.\"%1\" where %2")
                                    .arg(table, filter)
                                    .toUtf8();
        sqlite3_exec(db, copy.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "insert into toRec(RecID, BizID, RecYear, RecYearNum) values(1, 1, 2003, 1)", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, "insert into toRecPub(RecID, BizAliasName) values(1, 'x')", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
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

    QList<double> ours, raw;
    for (int run = 0; run < 7; ++run) {
        const QString path = dir.File(QStringLiteral("bench%1.mdb").arg(run));
        QElapsedTimer timer;
        timer.start();
        BuildRecFile(bizID, QStringLiteral("bench"), path);
        ours << timer.nsecsElapsed() / 1e6;
        dm.CloseRec();
        raw << RawCopy(dir.File(QStringLiteral("ReportData.MDB")),
                       dir.File(QStringLiteral("raw%1.mdb").arg(run)), tables, bizID);
    }
    const double o = Median(ours);
    const double r = Median(raw);
    std::printf("new case for business %d (%lld tables), median of 7 runs\n", bizID,
                qlonglong(tables.size()));
    std::printf("  ours (BuildRecFile)      %8.2f ms\n", o);
    std::printf("  raw SQLite (same copies) %8.2f ms\n", r);
    std::printf("  ratio                    %8.2fx (target: within 2x)\n", o / r);
    return 0;
}
