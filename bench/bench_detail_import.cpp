// Importing 100,000 boundary points from a delimited text file into a detail table,
// beside inserting the same rows with SQLite directly (a prepared statement, one
// transaction). Our figure is the whole import as a clerk starts it after the
// settings dialog: reading and decoding the GBK file, splitting the lines, a new row
// per line with the sheet's new-row and before-insert steps and the fields' change
// events, and writing the rows to the case file in one transaction. Target: within
// three times the direct inserts. Every figure is the median of several runs.

#include "../tests/sheets/qxSheetStandIn.h"
#include "data/utDataSet.h"
#include "data/utSqlite.h"
#include "detail_io/utDelimitedText.h"
#include "detail_io/utDetailImport.h"
#include "detail_io/utDetailImportSettings.h"
#include "platform/qxPrompter.h"
#include "platform/utGbk.h"
#include "qxBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 3;
// Direct and Ours both create their table from this text, so they pay for the same columns and the
// same primary key.
const char* kCreate =
    "CREATE TABLE JZD (RecID INTEGER NOT NULL, DetailNum1 INTEGER NOT NULL, "
    "SeniorDetailNum INTEGER DEFAULT 0, DH VARCHAR(20), X DOUBLE, Y DOUBLE, BZ VARCHAR(40), "
    "PRIMARY KEY (RecID, DetailNum1))";

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
}

// Builds the row for a zero-based index: 0 gives J1, 3512345.678, 40512345.123 and no remark; 1
// gives J2, 3512345.803, 40512344.873 and 钢钉. Every third row has an empty remark, so the empty
// case is measured too.
QStringList Point(int i) {
    return {QStringLiteral("J%1").arg(i + 1), QString::number(3512345.678 + i * 0.125, 'f', 3),
            QString::number(40512345.123 - i * 0.25, 'f', 3), i % 3 ? QStringLiteral("钢钉") : QString()};
}

// Writes a heading line and then one comma-separated line per point. No value contains a comma, so
// nothing needs quoting. The heading is why the import in Ours starts at row 2.
void MakeFile(const QString& path) {
    QString text = QStringLiteral("点号,X坐标,Y坐标,备注\r\n");
    for (int i = 0; i < kRows; ++i)
        text += Point(i).join(u',') + QStringLiteral("\r\n");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::exit(1);
    f.write(Gbk::Encode(text));
}

double Direct(const QString& dbPath) {
    QFile::remove(dbPath);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(dbPath).constData(), &db);
    Exec(db, kCreate);
    // The rows are made before the clock starts, so producing the test data is not charged to the
    // direct inserts.
    std::vector<QStringList> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rows.push_back(Point(i));
    QElapsedTimer timer;
    timer.start();
    Exec(db, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO JZD VALUES (1,?,0,?,?,?,?)", -1, &ins, nullptr);
    for (int i = 0; i < kRows; ++i) {
        const QStringList& p = rows[size_t(i)];
        const QByteArray dh = p.at(0).toUtf8();
        const QByteArray bz = p.at(3).toUtf8();
        sqlite3_bind_int(ins, 1, i + 1);
        sqlite3_bind_text(ins, 2, dh.constData(), int(dh.size()), SQLITE_TRANSIENT);
        // The coordinates are turned from text into numbers inside the timed loop, as an import
        // from text has to do as well.
        sqlite3_bind_double(ins, 3, p.at(1).toDouble());
        sqlite3_bind_double(ins, 4, p.at(2).toDouble());
        // An empty remark is stored as NULL, not as an empty string.
        if (bz.isEmpty())
            sqlite3_bind_null(ins, 5);
        else
            sqlite3_bind_text(ins, 5, bz.constData(), int(bz.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(ins) != SQLITE_DONE)
            std::exit(1);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Exec(db, "COMMIT");
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

double Ours(const QString& dbPath, const QString& textPath, int run) {
    // The file name is the same in every run; rows left from the last one would collide with the
    // new keys.
    QFile::remove(dbPath);
    {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(dbPath).constData(), &db);
        Exec(db, kCreate);
        sqlite3_close(db);
    }
    const QString name = QStringLiteral("benchimport%1").arg(run);
    double ms = 0;
    {
        // The connection, the controller and the data set live in this inner block so that they
        // are gone before removeDatabase below.
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        conn.setDatabaseName(dbPath);
        conn.open();
        TStandInController controller;
        TStandInSheet* sheet = controller.AddSheet(1);
        auto data = std::make_unique<TSheetData>();
        auto ds = std::make_shared<TDataSet>();
        // The table is still empty, so this gives the data set its columns and no rows; all the
        // rows applied later come from the import.
        ds->Open(Sql::Handle(conn), QStringLiteral("select * from JZD where RecID = ?"), {1});
        data->PhysicalName = QStringLiteral("JZD");
        data->SetRecordset(ds);
        data->InitKeyState(1);
        data->Sheet = sheet;
        controller.Data.push_back(std::move(data));
        // The move leaves data null, so the pointer is taken from the controller, which now owns
        // the object.
        TSheetData* rows = controller.Data.back().get();
        TCustomField* detail = sheet->AddField(1, QStringLiteral("JZDMX"), rows, 102);
        detail->InFieldDescription = QStringLiteral("界址点明细");
        const char* fields[][2] = {{"DH", "点号"}, {"X", "X坐标"}, {"Y", "Y坐标"}, {"BZ", "备注"}};
        // The detail field itself has id 1, so its columns get 2 to 5.
        int id = 2;
        for (const auto& f : fields) {
            TCustomField* field = sheet->AddField(id++, QLatin1String(f[0]), rows);
            field->InFieldDescription = QString::fromUtf8(f[1]);
        }
        TScriptedPrompter quiet; // the closing message
        QElapsedTimer timer;
        timer.start();
        TTextFile file;
        if (!file.Load(textPath))
            std::exit(1);
        TDetailImportSettings settings;
        settings.Columns = TDetailImportSettings::CandidateColumns(*detail);
        // File columns count from 1, so candidate 0 reads column 1. This fits only while
        // CandidateColumns lists the fields in the order of the file's heading: DH, X, Y, BZ.
        for (int c = 0; c < settings.Columns.size(); ++c) {
            settings.Columns[c].Column = c + 1;
            settings.Columns[c].Chosen = true;
        }
        settings.Comma = true;
        settings.StartRow = 2;
        const int imported = TDetailImporter(*detail).ImportText(file.Lines, settings);
        // Writing the rows belongs to the measured time, as the COMMIT does in Direct.
        const QString error = rows->DataSet()->ApplyUpdates(Sql::Handle(conn));
        ms = timer.nsecsElapsed() / 1e6;
        // A short or failed import would look fast, so it ends the program instead of giving a
        // figure.
        if (imported != kRows || !error.isEmpty()) {
            std::fprintf(stderr, "import failed: %d rows, %s\n", imported, qPrintable(error));
            std::exit(1);
        }
        conn.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("points.txt"));
    MakeFile(text);
    std::vector<double> ours;
    std::vector<double> direct;
    for (int run = 0; run < kRuns; ++run) {
        direct.push_back(Direct(dir.filePath(QStringLiteral("direct.mdb"))));
        ours.push_back(Ours(dir.filePath(QStringLiteral("ours.mdb")), text, run));
    }
    const double o = Median(ours);
    const double d = Median(direct);
    std::printf("detail import of %d text rows: ours %.0f ms, SQLite prepared inserts %.0f ms, ratio %.2f "
                "(target within 3x)\n",
                kRows, o, d, d > 0 ? o / d : 0);
    return 0;
}
