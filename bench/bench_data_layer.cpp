// Figures of the data layer beside the same work done with SQLite directly (prepared
// statements, one transaction), so that the ratio means something on a busy machine:
//   1. copying 40 template tables with their indexes and filtered rows into a new file;
//   2. writing back 10,000 changed rows of one data set;
//   3. LoadSheetData of 20 tables with 1,000 rows each: time and peak memory.
// Every figure is the median of several runs.

#include "data/dmDataMain.h"
#include "data/utDataSet.h"
#include "data/utSheetLoaders.h"
#include "data/utSqlite.h"
#include "dbutil/utTableCopy.h"
#include "qxBench.h"
#include "qxTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

// These sizes also appear as words in the labels that main prints, such as "copy 40 tables,
// indexes, 1,000 of 2,000 rows each", so a changed constant needs its label changed with it.
constexpr int kTables = 40;
constexpr int kTemplateRows = 2000; // half of them pass the filter
constexpr int kApplyRows = 10000;
constexpr int kSheetTables = 20;
constexpr int kSheetRows = 1000;
constexpr int kRuns = 5;

// Serves open, prepare and step alike, which is why SQLITE_ROW and SQLITE_DONE count as success
// beside SQLITE_OK. Any other code prints the connection's last message and ends the process, so
// callers go on without testing a result.
void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Meant for statements without parameters or results: the schema and BEGIN/COMMIT. A failure
// prints SQLite's message with the statement and ends the process, so a figure is never printed
// for half-done work.
void ExecRaw(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", error, qPrintable(sql));
        std::exit(1);
    }
}

// sqlite3_open creates a missing file, which RawCopy relies on for its target. The caller owns the
// handle and closes it after finalizing its statements.
sqlite3* OpenRaw(const QString& path) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    return db;
}

// A Qt connection of its own name.
class TConn {
public:
    // The serial number gives every object a connection name of its own. OurCopy holds two of them
    // at once, and addDatabase with a name already in use would replace the earlier connection.
    explicit TConn(const QString& path) : FName(QStringLiteral("bench%1").arg(++Serial)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(path);
        db.open();
    }
    // The close has a block of its own so that its temporary QSqlDatabase is gone before
    // removeDatabase runs; Qt warns about a connection still in use otherwise. Handles obtained
    // from Db() must be gone by then too.
    ~TConn() {
        { QSqlDatabase::database(FName, false).close(); }
        QSqlDatabase::removeDatabase(FName);
    }
    // Passing false looks the connection up without opening it again. The returned handle refers
    // to the shared connection and must not outlive this object.
    QSqlDatabase Db() const { return QSqlDatabase::database(FName, false); }

private:
    static inline int Serial = 0;
    QString FName;
};

// Pads the number to two digits: 0 gives tbTemplate00 and 39 gives tbTemplate39. The source and
// both copies take their table names from here, so they agree.
QString TemplateTable(int t) {
    return QStringLiteral("tbTemplate%1").arg(t, 2, 10, QLatin1Char('0'));
}

// The configuration database of the copy figure: 40 tables, each with a primary key,
// two more indexes and 2,000 rows, of which the 1,000 with RecID 0 pass the filter.
void MakeTemplateSource(const QString& path) {
    sqlite3* db = OpenRaw(path);
    // One transaction spans the setup of all the tables; otherwise each of the 80,000 inserts
    // would commit on its own.
    ExecRaw(db, "BEGIN");
    for (int t = 0; t < kTables; ++t) {
        const QString name = TemplateTable(t);
        ExecRaw(db, QStringLiteral("CREATE TABLE %1 (RecID INTEGER NOT NULL, DetailNum1 INTEGER NOT NULL, "
                                   "GroupSeniorID INTEGER DEFAULT 0, Code VARCHAR(30), Name VARCHAR(100), "
                                   "Area NUMERIC(14,4), Amount NUMERIC(12,2), Made DATETIME, Note MEMO, "
                                   "Flag VARCHAR(1), PRIMARY KEY (RecID, DetailNum1))")
                        .arg(name));
        // arg replaces both %1 markers with the table name. The index name carries it because
        // index names must be unique within an SQLite database, not just within a table.
        ExecRaw(db, QStringLiteral("CREATE INDEX idx%1Code ON %1 (Code)").arg(name));
        ExecRaw(db,
                QStringLiteral("CREATE UNIQUE INDEX idx%1Name ON %1 (Name, RecID, DetailNum1)").arg(name));
        sqlite3_stmt* ins = nullptr;
        // The temporary from toUtf8 lives until the end of this full expression, so the pointer is
        // still valid while SQLite parses the text.
        Check(sqlite3_prepare_v2(
                  db,
                  QStringLiteral("INSERT INTO %1 VALUES (?,?,0,?,?,?,?,'2024-05-01 08:30:00',?,'1')")
                      .arg(name)
                      .toUtf8()
                      .constData(),
                  -1, &ins, nullptr),
              db, "prepare");
        for (int r = 0; r < kTemplateRows; ++r) {
            // RecID alternates between 0 and 1 while DetailNum1 rises every second row: r = 0
            // gives (0, 1), r = 1 gives (1, 1) and r = 1999 gives (1, 1000). The pairs stay unique
            // for the primary key, and exactly half of the rows have RecID 0.
            sqlite3_bind_int(ins, 1, r % 2);
            sqlite3_bind_int(ins, 2, r / 2 + 1);
            const QByteArray code = QStringLiteral("C-%1").arg(r).toUtf8();
            const QByteArray text = QStringLiteral("宗地名称 %1 号").arg(r).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes. A reset keeps the bindings, and these
            // byte arrays end with the iteration, so the statement must not hold pointers into
            // them.
            sqlite3_bind_text(ins, 3, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 4, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 5, r * 1.25);
            sqlite3_bind_double(ins, 6, r * 100.5);
            sqlite3_bind_text(ins, 7, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            Check(sqlite3_step(ins), db, "insert");
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
    }
    ExecRaw(db, "COMMIT");
    sqlite3_close(db);
}

// The same copy with SQLite alone: the stored CREATE statements, then the filtered
// rows through one prepared select and insert, one transaction per table.
void RawCopy(const QString& source, const QString& target) {
    sqlite3* src = OpenRaw(source);
    sqlite3* dst = OpenRaw(target);
    for (int t = 0; t < kTables; ++t) {
        const QString name = TemplateTable(t);
        // The transaction covers the CREATE statements as well as the rows of this table.
        ExecRaw(dst, "BEGIN");
        sqlite3_stmt* schema = nullptr;
        // The indexes SQLite makes for a primary key have no stored SQL and are left out here; the
        // CREATE TABLE brings them back. Ordering by rowid puts the table before the indexes that
        // need it.
        Check(sqlite3_prepare_v2(
                  src, "select sql from sqlite_master where tbl_name = ?1 and sql is not null order by rowid",
                  -1, &schema, nullptr),
              src, "schema");
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(schema, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        // The indexes are created while the target table is still empty, so the inserts below pay
        // for maintaining them.
        while (sqlite3_step(schema) == SQLITE_ROW)
            ExecRaw(dst, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(schema, 0))));
        sqlite3_finalize(schema);
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* write = nullptr;
        Check(sqlite3_prepare_v2(
                  src, QStringLiteral("select * from %1 where RecID = 0").arg(name).toUtf8().constData(), -1,
                  &read, nullptr),
              src, "select");
        Check(
            sqlite3_prepare_v2(
                dst,
                QStringLiteral("insert into %1 values (?,?,?,?,?,?,?,?,?,?)").arg(name).toUtf8().constData(),
                -1, &write, nullptr),
            dst, "insert");
        // Values pass from column to parameter with their storage type, without conversion to Qt
        // types. Columns count from 0 and parameters from 1, hence c + 1. The 10 must match both
        // the columns in MakeTemplateSource and the question marks in the insert.
        while (sqlite3_step(read) == SQLITE_ROW) {
            for (int c = 0; c < 10; ++c)
                sqlite3_bind_value(write, c + 1, sqlite3_column_value(read, c));
            Check(sqlite3_step(write), dst, "write");
            sqlite3_reset(write);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        ExecRaw(dst, "COMMIT");
    }
    sqlite3_close(src);
    sqlite3_close(dst);
}

// Does the work of RawCopy through CopyTable, with the same filter. Opening and closing both
// connections happens inside the function, as in RawCopy, so both timings include it.
void OurCopy(const QString& source, const QString& target) {
    TConn src(source);
    TConn dst(target);
    for (int t = 0; t < kTables; ++t)
        CopyTable(src.Db(), dst.Db(), TemplateTable(t), true, QStringLiteral("RecID = 0"), QString());
}

void MakeApplyTable(const QString& path) {
    sqlite3* db = OpenRaw(path);
    ExecRaw(
        db,
        "CREATE TABLE tbDetail (RecID INTEGER NOT NULL, DetailNum1 INTEGER NOT NULL, GroupSeniorID INTEGER, "
        "Code VARCHAR(30), Name VARCHAR(100), Area NUMERIC(14,4), Amount NUMERIC(12,2), Made DATETIME, "
        "Note MEMO, PRIMARY KEY (RecID, DetailNum1))");
    ExecRaw(db, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    // The single parameter ?1 feeds several columns: r = 4 gives DetailNum1 4, Code C-4, Area 2.0
    // and Amount 8.0. Every row has RecID 1, the value that RawApply and OurApply select by.
    Check(sqlite3_prepare_v2(
              db,
              "insert into tbDetail values (1, ?1, 0, 'C-' || ?1, '名称' || ?1, ?1 * 0.5, ?1 * 2.0, "
              "'2024-05-01 08:30:00', '备注')",
              -1, &ins, nullptr),
          db, "prepare");
    for (int r = 1; r <= kApplyRows; ++r) {
        sqlite3_bind_int(ins, 1, r);
        Check(sqlite3_step(ins), db, "insert");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    ExecRaw(db, "COMMIT");
    sqlite3_close(db);
}

// The raw write of the same change: two columns of every row, by key.
double RawApply(const QString& path, int run) {
    sqlite3* db = OpenRaw(path);
    QElapsedTimer timer;
    // The clock starts after the file is open and is read after COMMIT, because the commit is part
    // of the cost of writing. Closing the file is not counted.
    timer.start();
    ExecRaw(db, "BEGIN");
    sqlite3_stmt* up = nullptr;
    Check(sqlite3_prepare_v2(
              db, "UPDATE tbDetail SET Name = ?1, Amount = ?2 WHERE RecID = ?3 AND DetailNum1 = ?4", -1, &up,
              nullptr),
          db, "prepare");
    for (int r = 1; r <= kApplyRows; ++r) {
        // The new values equal those OurApply sets: row 2 in run 3 gets the name 改名2-3 and the
        // amount 2 * 3.0 + 3 = 9.0.
        const QByteArray name = QStringLiteral("改名%1-%2").arg(r).arg(run).toUtf8();
        sqlite3_bind_text(up, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(up, 2, r * 3.0 + run);
        sqlite3_bind_int(up, 3, 1);
        sqlite3_bind_int(up, 4, r);
        Check(sqlite3_step(up), db, "update");
        sqlite3_reset(up);
    }
    sqlite3_finalize(up);
    ExecRaw(db, "COMMIT");
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

// Kept apart because RawApply has no counterpart to editing rows in memory; main compares ApplyMs
// alone with the raw write and prints EditMs on a line of its own.
struct TOurApply {
    double EditMs;
    double ApplyMs;
};

// Loads all the rows of RecID 1 before the clock starts, changes two fields of each in memory,
// then writes the changes back. The two phases are timed separately.
TOurApply OurApply(const QString& path, int run) {
    TConn conn(path);
    TDataSet ds;
    ds.Open(Sql::Handle(conn.Db()), QStringLiteral("select * from tbDetail where RecID = ?"), {1});
    QElapsedTimer timer;
    timer.start();
    // The references are looked up once, before the loop, and read or set the values of whichever
    // row the data set stands on.
    TDataField& name = ds.FieldByName(QStringLiteral("Name"));
    TDataField& amount = ds.FieldByName(QStringLiteral("Amount"));
    TDataField& detail = ds.FieldByName(QStringLiteral("DetailNum1"));
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const int r = detail.AsInteger();
        ds.Edit();
        name.SetValue(QStringLiteral("改名%1-%2").arg(r).arg(run));
        amount.SetValue(r * 3.0 + run);
        ds.Post();
    }
    const double edit = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const QString error = ds.ApplyUpdates(Sql::Handle(conn.Db()));
    const double apply = timer.nsecsElapsed() / 1e6;
    // An empty error text alone is not enough: the change count must also be back at 0, or some
    // edited rows would still be waiting and the time would cover less than the full write.
    if (!error.isEmpty() || ds.ChangeCount() != 0) {
        std::fprintf(stderr, "apply failed: %s\n", qPrintable(error));
        std::exit(1);
    }
    return {edit, apply};
}

// A configuration source folder with 20 one-table sheets, and a report-data file
// holding 1,000 rows of each for case 1.
QString MakeSheetConfig(const QString& folder) {
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/10_sheets.sql"));
    file.open(QIODevice::WriteOnly);
    // Declared after the file so that it is destroyed first; its destructor flushes the buffered
    // text while the file is still open.
    QTextStream out(&file);
    for (int s = 1; s <= kSheetTables; ++s) {
        // Sheets get the ids 5001 to 5020 and tables named after them. Field ids are id * 100 + f,
        // so sheet 5001 uses 500101 to 500108 and the next starts at 500201, without overlap.
        const int id = 5000 + s;
        out << QStringLiteral("INSERT INTO tcInSheet VALUES (%1, '表%1', 3, 'tbBench%1', 'dbo', %2);\n")
                   .arg(id)
                   .arg(s);
        for (int f = 1; f <= 8; ++f)
            out << QStringLiteral(
                       "INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldTypeID, DataTypeID) "
                       "VALUES (%1, %2, 'F%3', 101, 4);\n")
                       .arg(id * 100 + f)
                       .arg(id)
                       .arg(f);
    }
    return QString();
}

// Table and column names must match what MakeSheetConfig writes: tbBench5001 to tbBench5020 with
// F1 to F8. The rows have RecID 1, the case number main passes to LoadSheetData.
void MakeSheetCase(const QString& path) {
    sqlite3* db = OpenRaw(path);
    ExecRaw(db, "BEGIN");
    for (int s = 1; s <= kSheetTables; ++s) {
        const QString name = QStringLiteral("tbBench%1").arg(5000 + s);
        ExecRaw(db, QStringLiteral("CREATE TABLE %1 (RecID INTEGER NOT NULL, DetailNum1 INTEGER NOT NULL, "
                                   "GroupSeniorID INTEGER, F1 VARCHAR(50), F2 VARCHAR(50), F3 VARCHAR(100), "
                                   "F4 NUMERIC(12,2), F5 NUMERIC(14,4), F6 DATETIME, F7 MEMO, F8 INTEGER, "
                                   "PRIMARY KEY (RecID, DetailNum1))")
                        .arg(name));
        sqlite3_stmt* ins = nullptr;
        Check(
            sqlite3_prepare_v2(db,
                               QStringLiteral("insert into %1 values (1, ?1, 0, '编号' || ?1, '名称' || ?1, "
                                              "'一段较长的说明文字 ' || ?1, ?1 * 1.5, ?1 * 0.25, '2024-05-01 "
                                              "08:30:00', '备注内容', ?1)")
                                   .arg(name)
                                   .toUtf8()
                                   .constData(),
                               -1, &ins, nullptr),
            db, "prepare");
        for (int r = 1; r <= kSheetRows; ++r) {
            sqlite3_bind_int(ins, 1, r);
            Check(sqlite3_step(ins), db, "insert");
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
    }
    ExecRaw(db, "COMMIT");
    sqlite3_close(db);
}

// Finds the line that starts with the key, cuts the key off and takes the first word of the rest:
// "VmRSS:   5120 kB" gives 5120. The key has to include the colon. The result is -1 if the file
// cannot be opened or has no such line.
long StatusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

// On Linux, writing 5 here sets the peak resident size (VmHWM) back to the current size. Without
// it, a peak from the earlier parts or runs would be taken for that of the load being measured. If
// the file cannot be opened, the old peak stays.
void ResetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The ratio is ours divided by raw, so 30 ms against 20 ms prints 1.50x. A raw time of 0 prints
// 0.00x instead of dividing by it. The widths line up with the heading printed by main.
void Line(const char* what, double ours, double raw) {
    std::printf("%-52s %10.1f ms %10.1f ms %8.2fx\n", what, ours, raw, raw > 0 ? ours / raw : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%-52s %13s %13s %9s\n", "work", "ours", "raw SQLite", "ratio");

    // 1. Table copy.
    const QString source = dir.filePath(QStringLiteral("ReportData.MDB"));
    MakeTemplateSource(source);
    std::vector<double> ours;
    std::vector<double> raw;
    // Both copies run back to back in every round, so a busy spell of the machine tends to hit
    // both. Removing the files afterwards makes each round write new ones.
    for (int run = 0; run < kRuns; ++run) {
        const QString a = dir.filePath(QStringLiteral("ours%1.mdb").arg(run));
        const QString b = dir.filePath(QStringLiteral("raw%1.mdb").arg(run));
        QElapsedTimer t;
        t.start();
        OurCopy(source, a);
        ours.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        RawCopy(source, b);
        raw.push_back(t.nsecsElapsed() / 1e6);
        QFile::remove(a);
        QFile::remove(b);
    }
    Line("copy 40 tables, indexes, 1,000 of 2,000 rows each", Median(ours), Median(raw));

    // 2. Writing back 10,000 changed rows.
    const QString applyBase = dir.filePath(QStringLiteral("apply.mdb"));
    MakeApplyTable(applyBase);
    std::vector<double> edits;
    // The vectors still hold the copy times, which would otherwise mix into the medians of this
    // part.
    ours.clear();
    raw.clear();
    for (int run = 0; run < kRuns; ++run) {
        const QString a = dir.filePath(QStringLiteral("applyOurs%1.mdb").arg(run));
        const QString b = dir.filePath(QStringLiteral("applyRaw%1.mdb").arg(run));
        // Both sides start from fresh copies of the untouched table, so no run sees the changes of
        // an earlier one.
        QFile::copy(applyBase, a);
        QFile::copy(applyBase, b);
        const TOurApply o = OurApply(a, run);
        edits.push_back(o.EditMs);
        ours.push_back(o.ApplyMs);
        raw.push_back(RawApply(b, run));
        QFile::remove(a);
        QFile::remove(b);
    }
    Line("apply 10,000 changed rows (one transaction)", Median(ours), Median(raw));
    std::printf("%-52s %10.1f ms   (editing the rows in memory before the apply)\n", "  edit 10,000 rows",
                Median(edits));

    // 3. LoadSheetData of 20 tables with 1,000 rows.
    {
        // Declared before the connections, so it outlives dm in this block and the files are still
        // there when dm is destroyed.
        TTestProgramDir program;
        const QString fixture = dir.filePath(QStringLiteral("sheets"));
        MakeSheetConfig(fixture);
        const QString error = program.BuildConfig({DemoDir(), fixture});
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const QString caseFile = program.File(QStringLiteral("case.mdb"));
        MakeSheetCase(caseFile);
        TDataMain dm;
        dm.ConnectMain(program.File(QStringLiteral("ReportData.MDB")));
        dm.ConnectRec(caseFile);
        QStringList ids;
        for (int s = 1; s <= kSheetTables; ++s)
            ids << QString::number(5000 + s);
        std::vector<double> loads;
        long peakKb = 0;
        long heldKb = 0;
        for (int run = 0; run < kRuns; ++run) {
            // The order matters: note the current size, reset the peak, load, then read the peak.
            // Memory kept from an earlier run is already in this baseline, so the result is the
            // growth caused by this load.
            const long before = StatusKb("VmRSS:");
            ResetPeak();
            QElapsedTimer t;
            t.start();
            TRecordsetArray data = LoadSheetData(ids.join(u','), 1);
            loads.push_back(t.nsecsElapsed() / 1e6);
            const long peak = StatusKb("VmHWM:");
            // Read while data is still alive, so the held figure includes the loaded sets.
            const long after = StatusKb("VmRSS:");
            // Memory is reported as the largest growth over the runs, not the median, because
            // later runs can reuse memory the process already holds. Starting from 0 keeps a
            // negative difference out.
            peakKb = std::max(peakKb, peak - before);
            heldKb = std::max(heldKb, after - before);
            // A full load gives one set more than there are tables, 21 here. Any other number
            // means the time belongs to a different amount of work, so the program stops.
            if (data.Sets.size() != kSheetTables + 1) {
                std::fprintf(stderr, "LoadSheetData gave %d sets\n", int(data.Sets.size()));
                return 1;
            }
        }
        std::printf("%-52s %10.1f ms   peak +%ld KiB, held +%ld KiB (RSS)\n",
                    "LoadSheetData 20 tables x 1,000 rows", Median(loads), peakKb, heldKb);
    }
    return 0;
}
