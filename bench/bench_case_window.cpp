// Time to open a case of the demo's largest business type in the case window until its
// first sheet has been painted, and the peak memory of the process.
//
// Each run opens a fresh copy of the same case (so no run profits from pages the
// previous one read), builds the window as the opener does (OpenForm, shown, tree
// built) and paints it.
#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utRecData.h"
#include "qxBench.h"
#include "qxTestSupport.h"
#include "sheets/fmInSheetEdit.h"
#include "sheets/utInSheetCtrl.h"
#include "shell/utRecFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

int LargestBusiness(TDataMain& dm) {
    QSqlQuery q(dm.MainConn());
    q.exec(QStringLiteral("select BizID from tcBizInSheet group by BizID order by count(*) desc limit 1"));
    return q.next() ? q.value(0).toInt() : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterProgramClasses();
    TTestProgramDir dir;
    if (const QString error = dir.BuildConfig(); !error.isEmpty()) {
        std::fprintf(stderr, "configuration: %s\n", qPrintable(error));
        return 1;
    }
    TDataMain dm;
    dm.ConnectMain(dir.File(QStringLiteral("ReportData.MDB")));
    AppState().ProgramDir = dir.Path();
    const int bizID = LargestBusiness(dm);
    const QString model = dir.File(QStringLiteral("model.mdb"));
    BuildRecFile(bizID, QStringLiteral("bench"), model);

    const int runs = 15;
    QList<double> openTimes;
    QList<double> totalTimes;
    int sheets = 0;
    for (int run = 0; run < runs; ++run) {
        const QString file = dir.File(QStringLiteral("case%1.mdb").arg(run));
        QFile::remove(file);
        QFile::copy(model, file);
        dm.ConnectRec(file);
        AppState().CurrentRecFile = file;
        TRecData records;
        records.CreateItemType(201);
        TRecItem& item = records.Add(1);
        item.BizID = item.DocBizID = item.PrnBizID = bizID;
        item.DispName = QStringLiteral("case%1.mdb").arg(run);
        item.Rights = TRecItem::kAllRights;

        QElapsedTimer timer;
        timer.start();
        auto* window = new TInSheetEditForm;
        window->SetRecData(records);
        const int result = window->OpenForm();
        if (result != 0) {
            std::fprintf(stderr, "OpenForm: %d\n", result);
            return 1;
        }
        const double opened = timer.nsecsElapsed() / 1e6;
        window->resize(1200, 800);
        window->show();
        window->BuildTree();
        // The first sheet painted: the window drawn into a picture, as the screen would.
        window->grab();
        totalTimes << timer.nsecsElapsed() / 1e6;
        openTimes << opened;
        sheets = window->Controller()->SheetCount();
        window->close();
        delete window;
        QCoreApplication::processEvents();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("case window, business %d with %d sheets, %d runs\n", bizID, sheets, runs);
    std::printf("  OpenForm (median)                     %8.1f ms\n", Median(openTimes));
    std::printf("  open to first sheet painted (median)  %8.1f ms   (target: under 400 ms)\n",
                Median(totalTimes));
    std::printf("  open to first sheet painted (worst)   %8.1f ms\n",
                *std::max_element(totalTimes.begin(), totalTimes.end()));
    std::printf("  peak memory (resident)                %8.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
