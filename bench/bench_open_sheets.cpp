// Time from opening a case's sheet controller to its first sheet on the screen (layout
// built, fields bound and calculated, the window shown and painted) for every business
// type of the demo, the largest first.
#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "qxBench.h"
#include "qxBenchPaint.h"
#include "qxTestSupport.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/fields/utFieldFactory.h"
#include "shell/utRecFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The business types with sheets, the largest (most sheet fields, then most sheets)
// first.
QList<int> BusinessesBySize(TDataMain& dm) {
    QSqlQuery q(dm.MainConn());
    // The inner join leaves out business types without sheets or whose sheets have no fields.
    // count(*) counts joined rows, so sheets with 10 and 15 fields make 25; the number of sheets
    // only settles ties.
    q.exec(QStringLiteral("select b.BizID from tcBizInSheet b join vcInField f on f.InSheetID = b.InSheetID "
                          "group by b.BizID order by count(*) desc, count(distinct b.InSheetID) desc"));
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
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
    RegisterFieldClasses();
    TDataMain dm;
    dm.ConnectMain(dir.File(QStringLiteral("ReportData.MDB")));
    AppState().ProgramDir = dir.Path();
    const QList<int> businesses = BusinessesBySize(dm);
    // Without this check an empty list would skip the loop and end as a success with nothing
    // measured.
    if (businesses.isEmpty()) {
        std::fprintf(stderr, "no business type has sheets\n");
        return 1;
    }
    for (const int bizID : businesses) {
        const QString path = dir.File(QStringLiteral("bench%1.mdb").arg(bizID));
        // The case file is built once per business, outside the timing, and all runs open the same
        // one.
        BuildRecFile(bizID, QStringLiteral("bench"), path);
        AppState().CurrentRecFile = path;

        constexpr int kRuns = 9;
        QList<double> open, first, paint, total;
        int sheets = 0;
        QString firstName;
        for (int run = 0; run < kRuns; ++run) {
            // A new controller and host window for each run keep sheets built in one run from
            // shortening the next.
            auto ctrl = std::make_unique<TInSheetCtrl>();
            ctrl->RecItem.RecID = 1;
            ctrl->RecItem.BizID = bizID;
            ctrl->RecItem.DocBizID = bizID;
            ctrl->RecItem.Rights = TRecItem::kAllRights;
            QWidget host;
            host.resize(800, 600);
            QElapsedTimer timer;
            timer.start();
            const int result = ctrl->Open();
            const double opened = timer.nsecsElapsed() / 1e6;
            // Any result but 0 counts as failure and ends the whole benchmark, not just this
            // business.
            if (result != 0) {
                std::fprintf(stderr, "business %d: Open gave %d\n", bizID, result);
                return 1;
            }
            // The sheets can be reached only after Open, and the host is set before SwitchTo so
            // that the first sheet has its window when it is built.
            ctrl->SheetAt(0)->Host = &host;
            ctrl->SwitchTo(0);
            const double built = timer.nsecsElapsed() / 1e6;
            if (!ShowAndWaitForPaint(host)) {
                std::fprintf(stderr, "business %d: the sheet was never painted\n", bizID);
                return 1;
            }
            const double shown = timer.nsecsElapsed() / 1e6;
            // The timer is never restarted, so its readings are cumulative and the phases are
            // differences: readings of 40, 100 and 130 ms give 40, 60 and 30, with a total of 130.
            open << opened;
            first << built - opened;
            paint << shown - built;
            total << shown;
            sheets = ctrl->SheetCount();
            firstName = ctrl->SheetAt(0)->SheetName();
            // The sheet holds a plain pointer to host, which is declared later and would be
            // destroyed first at the end of the round. Releasing the controller here lets it go
            // while host still exists.
            ctrl.reset();
        }
        std::printf("business %d%s (%d sheets), first sheet \"%s\"; median of %d runs\n", bizID,
                    bizID == businesses.first() ? " (largest)" : "", sheets, qPrintable(firstName), kRuns);
        std::printf("  Open (sheets, layouts, tables, groups) %8.2f ms\n", Median(open));
        std::printf("  first SwitchTo (layout, fields, bind)  %8.2f ms\n", Median(first));
        std::printf("  shown and first painted                %8.2f ms\n", Median(paint));
        // This is the median of the totals, not the sum of the three medians above, so the lines
        // need not add up exactly.
        std::printf("  Open to first sheet painted            %8.2f ms%s\n", Median(total),
                    bizID == businesses.first() ? " (target: under 300 ms)" : "");
        dm.CloseRec();
    }
    return 0;
}
