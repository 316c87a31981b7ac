// How the cost of a case grows with its rows: a generated business type of 20 sheets,
// each with three fields and a detail table of four columns, filled with 5,000 and then
// 50,000 detail rows in all. For both sizes it prints the time from opening the case to
// its first sheet painted, and the time to save one changed detail row, so the growth
// factor is visible. Targets: opening grows less than linearly (only the shown sheet's
// rows are bound), saving one row stays flat.
#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utDataSet.h"
#include "qxBench.h"
#include "qxBenchPaint.h"
#include "qxTestSupport.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/fields/utFieldFactory.h"
#include "sheets/fields/utSheetData.h"
#include "shell/utRecFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>

namespace {

// This number goes into the configuration rows, into the name of the toBiz9GroupInfo table, into
// BuildRecFile and into the RecItem that Measure opens, so all of them must keep using this one
// constant.
constexpr int kBizID = 9;
// Both row counts in main are multiples of this, so the division in FillRows leaves no remainder:
// 250 rows a sheet for 5,000 and 2,500 for 50,000.
constexpr int kSheets = 20;

// Field IDs are built as the sheet ID times 100 plus an offset, which keeps them distinct between
// sheets as long as the offsets stay below 100. Sheet 1 is 901, with fields 90101 to 90103, detail
// table 90110 and columns 90111 to 90114.
int SheetID(int s) {
    return 900 + s;
}
int DetailFieldID(int s) {
    return SheetID(s) * 100 + 10;
}
QString MasterTable(int s) {
    return QStringLiteral("tbGrow%1").arg(s);
}
// For sheet 1 this gives TBGROW1D90110. WriteSource creates the table under this name, FillRows
// inserts into it and Measure looks for it, so the three agree only through this function.
QString DetailTable(int s) {
    return MasterTable(s).toUpper() + QStringLiteral("D%1").arg(DetailFieldID(s));
}

// Opening for writing replaces the contents of an existing file but does not create directories,
// so WriteSource makes them first.
bool WriteFile(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// A layout of the sheet: its three fields and the detail table's grid.
QString Layout(int s) {
    // The scroll box stays open here, because the edits and the grid are nested in it; the last
    // append closes it.
    QString text = QStringLiteral("object ScrollBox1: TScrollBox\n  Left = 0\n  Top = 0\n  Width = 680\n"
                                  "  Height = 470\n  BorderStyle = bsNone\n  TabOrder = 0\n");
    const char* names[] = {"A", "B", "C"};
    // The edits stand 28 pixels apart, at tops 10, 38 and 66. Each Tag equals the InFieldID that
    // WriteSource gives the same field, 90101 to 90103 on sheet 1, so the two formulas must change
    // together.
    for (int i = 0; i < 3; ++i)
        text +=
            QStringLiteral("  object ed%1: TDBEdit\n    Left = 120\n    Top = %2\n    Width = 180\n"
                           "    Height = 21\n    DataField = '%1'\n    TabOrder = %3\n    Tag = %4\n  end\n")
                .arg(QLatin1String(names[i]))
                .arg(10 + i * 28)
                .arg(i)
                .arg(SheetID(s) * 100 + 1 + i);
    text += QStringLiteral("  object grdRows: TDBGrid\n    Left = 10\n    Top = 100\n    Width = 636\n"
                           "    Height = 300\n    TabOrder = 3\n    Tag = %1\n    Columns = <\n")
                .arg(DetailFieldID(s));
    // The column list opened by "Columns = <" has to be closed on the end of its last item, so
    // only the fourth one gets the ">".
    for (int i = 1; i <= 4; ++i)
        text += QStringLiteral("      item\n        FieldName = 'D%1'\n        Title.Caption = '列%1'\n"
                               "        Width = 140\n      end%2\n")
                    .arg(i)
                    .arg(i == 4 ? QStringLiteral(">") : QString());
    text += QStringLiteral("  end\nend\n");
    return text;
}

// The configuration source of the business type, beside the demo's.
QString WriteSource(const QString& dir) {
    // This creates the source directory along with its layouts subdirectory, so both kinds of file
    // written below have a place to go.
    QDir().mkpath(dir + QStringLiteral("/layouts"));
    QString sql =
        QStringLiteral("INSERT INTO tcBiz (BizID, BizName, DisplayOrder) VALUES (%1, '增长测试', %1);\n"
                       "INSERT INTO tcbizalias (bizid, bizaliasname, impdocgroupid) VALUES "
                       "(%1, '增长测试', NULL);\n"
                       "CREATE TABLE toBiz%1GroupInfo (RecID INTEGER NOT NULL, GroupID INTEGER NOT NULL, "
                       "DetailNum1 INTEGER NOT NULL, GroupSeniorID INTEGER DEFAULT 0, RecordGUID CHAR(32), "
                       "PRIMARY KEY (RecID, GroupID, DetailNum1));\n")
            .arg(kBizID);
    // Every row tuple below must supply 16 values in exactly this order.
    const QString fieldColumns = QStringLiteral(
        "INSERT INTO tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, "
        "InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, InFieldProperty, "
        "InFieldDefault, ListTypeContent, UpdateField, AppendOperationInfo, SourceInFieldID, "
        "DisplayOrder) VALUES\n");
    for (int s = 1; s <= kSheets; ++s) {
        const int id = SheetID(s);
        const int detail = DetailFieldID(s);
        sql += QStringLiteral("INSERT INTO tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, "
                              "InSheetOwner, DisplayOrder) VALUES (%1, '表单%2', 1, '%3', 'dbo', %2);\n"
                              "INSERT INTO tcBizInSheet (BizID, InSheetID) VALUES (%4, %1);\n")
                   .arg(id)
                   .arg(s)
                   .arg(MasterTable(s))
                   .arg(kBizID);
        sql += fieldColumns;
        QStringList rows;
        for (int i = 0; i < 3; ++i)
            rows << QStringLiteral(
                        "(%1, %2, '%3', '字段%3', 101, NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, "
                        "NULL, %4)")
                        .arg(id * 100 + 1 + i)
                        .arg(id)
                        .arg(QChar(u'A' + i))
                        .arg(i + 1);
        // The detail table is itself a field of the sheet, fourth in display order after the three
        // plain ones.
        rows << QStringLiteral(
                    "(%1, %2, 'MX', '明细', 102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                    "NULL, 4)")
                    .arg(detail)
                    .arg(id);
        // The columns name the detail field as their SeniorInFieldID and take display orders 5 to
        // 8. The second gets DataTypeID 3 and the others 4, in step with D2 being the one NUMERIC
        // column among VARCHARs in the table created below.
        for (int i = 1; i <= 4; ++i)
            rows << QStringLiteral(
                        "(%1, %2, 'D%3', '列%3', 101, NULL, NULL, %4, %5, NULL, NULL, NULL, NULL, NULL, "
                        "NULL, %6)")
                        .arg(detail + i)
                        .arg(id)
                        .arg(i)
                        .arg(detail)
                        .arg(i == 2 ? 3 : 4)
                        .arg(4 + i);
        sql += rows.join(QStringLiteral(",\n")) + QStringLiteral(";\n");
        sql += QStringLiteral(
                   "CREATE TABLE %1 (RecID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(50), B VARCHAR(50), "
                   "C VARCHAR(50));\n"
                   "CREATE TABLE %2 (RecID INTEGER NOT NULL, DetailNum1 INTEGER NOT NULL, "
                   "GroupSeniorID INTEGER DEFAULT 0, D1 VARCHAR(20), D2 NUMERIC(12,4), D3 VARCHAR(50), "
                   "D4 VARCHAR(50), PRIMARY KEY (RecID, DetailNum1));\n")
                   .arg(MasterTable(s), DetailTable(s));
        // The path inside dfm() is relative to the source directory and must match the layout file
        // written just after.
        sql += QStringLiteral(
                   "INSERT INTO tcInSheetDesign (InSheetID, FormColor, FieldBackColor, FieldForeColor, "
                   "Content, Script, NewSaveFlag) VALUES (%1, 16446192, -16777201, -16777198, "
                   "dfm('layouts/g%2.dfm'), NULL, 1);\n")
                   .arg(id)
                   .arg(s);
        if (!WriteFile(dir + QStringLiteral("/layouts/g%1.dfm").arg(s), Layout(s)))
            return QStringLiteral("cannot write the layouts");
    }
    // An empty string means success; main prints any other result and stops.
    return WriteFile(dir + QStringLiteral("/90_growth.sql"), sql) ? QString()
                                                                  : QStringLiteral("cannot write the source");
}

// A step that inserts a row reports SQLITE_DONE rather than SQLITE_OK, hence the expected
// parameter. A mismatch ends the whole program, since figures from a partly filled case would mean
// nothing.
void Check(sqlite3* db, int rc, const char* what, int expected = SQLITE_OK) {
    if (rc == expected)
        return;
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
}

// The detail rows of the case, spread evenly over the sheets.
void FillRows(const QString& file, int rows) {
    sqlite3* db = nullptr;
    Check(db, sqlite3_open(QFile::encodeName(file).constData(), &db), "open");
    // One transaction spans all the sheets; otherwise SQLite would commit each of up to 50,000
    // inserts separately, which is far slower.
    Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "BEGIN");
    for (int s = 1; s <= kSheets; ++s) {
        sqlite3_stmt* insert = nullptr;
        // A table name cannot be a bound parameter, so each sheet needs its own statement. RecID
        // is fixed at 1, the record that Measure opens.
        const QByteArray sql =
            QStringLiteral(
                "insert into %1 (RecID, DetailNum1, D1, D2, D3, D4) values (1, ?1, ?2, ?3, ?4, ?5)")
                .arg(DetailTable(s))
                .toUtf8();
        Check(db, sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr), sql.constData());
        for (int n = 1; n <= rows / kSheets; ++n) {
            // The values follow from s and n alone, so every run of the bench has the same data.
            // Row 125 of sheet 1 gets DK-1-125, 1.5625, 规划用途6 and 权利人125.
            const QByteArray code = QStringLiteral("DK-%1-%2").arg(s).arg(n).toUtf8();
            const QByteArray use = QStringLiteral("规划用途%1").arg(n % 7).toUtf8();
            const QByteArray owner = QStringLiteral("权利人%1").arg(n % 131).toUtf8();
            sqlite3_bind_int(insert, 1, n);
            sqlite3_bind_text(insert, 2, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, n * 0.0125);
            sqlite3_bind_text(insert, 4, use.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, owner.constData(), -1, SQLITE_TRANSIENT);
            Check(db, sqlite3_step(insert), "insert", SQLITE_DONE);
            // A statement must be reset before new values can be bound to it for the next row.
            sqlite3_reset(insert);
        }
        // sqlite3_close refuses to close a connection that still has unfinalized statements.
        sqlite3_finalize(insert);
    }
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "COMMIT");
    sqlite3_close(db);
}

// Median times in milliseconds for one case size.
struct TFigures {
    double Open = 0;
    double Save = 0;
};

// Each run connects anew and builds a new controller, but the file keeps the rows saved by earlier
// runs. The row count serves only to pick the row to edit.
TFigures Measure(TDataMain& dm, const QString& file, int rows) {
    constexpr int kRuns = 5;
    QList<double> open, save;
    for (int run = 0; run < kRuns; ++run) {
        dm.ConnectRec(file);
        AppState().CurrentRecFile = file;
        auto ctrl = std::make_unique<TInSheetCtrl>();
        ctrl->RecItem.RecID = 1;
        ctrl->RecItem.BizID = ctrl->RecItem.DocBizID = kBizID;
        ctrl->RecItem.Rights = TRecItem::kAllRights;
        QWidget host;
        host.setObjectName(QStringLiteral("InSheetEditForm"));
        host.resize(800, 600);
        QElapsedTimer timer;
        // The clock starts after the connection and the host widget are ready, so neither counts
        // towards the opening time.
        timer.start();
        if (const int result = ctrl->Open(); result != 0) {
            std::fprintf(stderr, "Open gave %d\n", result);
            std::exit(1);
        }
        ctrl->SheetAt(0)->Host = &host;
        ctrl->SwitchTo(0);
        if (!ShowAndWaitForPaint(host)) {
            std::fprintf(stderr, "the first sheet was never painted\n");
            std::exit(1);
        }
        open << timer.nsecsElapsed() / 1e6;

        // One row of the shown sheet's detail table changed, then saved.
        TDataSet* table = nullptr;
        // The table stays null when no sheet data matches, which the next check catches. Case is
        // ignored in comparing the names.
        for (int i = 0; i < ctrl->SheetDataCount(); ++i)
            if (ctrl->SheetData(i)->PhysicalName.compare(DetailTable(1), Qt::CaseInsensitive) == 0)
                table = ctrl->SheetData(i)->DataSet();
        // This picks the middle row, number 125 or 1250. Locate must come before Edit, which works
        // on the current row.
        if (!table || !table->Locate(QStringLiteral("DetailNum1"), rows / kSheets / 2) || !table->Edit()) {
            std::fprintf(stderr, "the detail row cannot be edited\n");
            std::exit(1);
        }
        // The run number makes the text differ from what the previous run saved, so each save has
        // a real change to write.
        table->FieldByName(QStringLiteral("D3")).SetValue(QStringLiteral("已变更%1").arg(run));
        if (!table->Post()) {
            std::fprintf(stderr, "the detail row cannot be posted\n");
            std::exit(1);
        }
        // Restarting after Post keeps the search and the edit out of the saving time.
        timer.restart();
        if (!ctrl->SaveAll(true, false)) {
            std::fprintf(stderr, "the case was not saved\n");
            std::exit(1);
        }
        save << timer.nsecsElapsed() / 1e6;
        // The controller goes first, while its host widget and the record connection still exist.
        ctrl.reset();
        dm.CloseRec();
    }
    return {Median(open), Median(save)};
}

} // namespace

int main(int argc, char* argv[]) {
    // Qt reads this variable when QApplication is constructed, so it must be set before that. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTestProgramDir dir;
    const QString source = dir.File(QStringLiteral("growth-source"));
    if (const QString error = WriteSource(source); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (const QString error = dir.BuildConfig({DemoDir(), source}); !error.isEmpty()) {
        std::fprintf(stderr, "configuration: %s\n", qPrintable(error));
        return 1;
    }
    RegisterFieldClasses();
    TDataMain dm;
    dm.ConnectMain(dir.File(QStringLiteral("ReportData.MDB")));
    AppState().ProgramDir = dir.Path();

    // The printed headings and the "rows grew 10x" remark are fixed text, so changing these sizes
    // means changing them too.
    const int sizes[] = {5000, 50000};
    TFigures figures[2];
    for (int i = 0; i < 2; ++i) {
        const QString file = dir.File(QStringLiteral("growth%1.mdb").arg(sizes[i]));
        BuildRecFile(kBizID, QStringLiteral("growth"), file);
        // The program lets go of the new file before FillRows writes to it through its own SQLite
        // connection; Measure then connects again.
        dm.CloseRec();
        FillRows(file, sizes[i]);
        figures[i] = Measure(dm, file, sizes[i]);
    }
    // The 5 here repeats kRuns in Measure and has to follow it.
    std::printf("case of %d sheets, each with a detail table; median of 5 runs\n", kSheets);
    std::printf("%-34s %12s %12s %8s\n", "", "5,000 rows", "50,000 rows", "growth");
    // Growth is the large case's time divided by the small one's: 40 ms and 100 ms would print
    // 2.50x.
    std::printf("%-34s %9.1f ms %9.1f ms %7.2fx (rows grew 10x; target: less than 10x)\n",
                "open to first sheet painted", figures[0].Open, figures[1].Open,
                figures[1].Open / figures[0].Open);
    std::printf("%-34s %9.1f ms %9.1f ms %7.2fx (target: flat)\n", "save one changed row", figures[0].Save,
                figures[1].Save, figures[1].Save / figures[0].Save);
    // The targets are only printed for the reader to compare; missing one does not change the exit
    // code.
    return 0;
}
