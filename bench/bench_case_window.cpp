// Time to open a case of the demo's largest business type in the case window until its
// first sheet has been painted, and the peak memory of doing so.
//
// The program folder and a model case are made once; every measurement runs in a
// process of its own that does nothing but open copies of the case (as the opener does:
// OpenForm, shown, tree built, painted):
//  - cold: the first case a fresh program opens (the configuration connection, its
//    caches and Qt's first paint all start empty), one process per run;
//  - warm: the later cases of one program, the median of the runs after the first;
//  - peak memory: the resident high-water mark of a process that opened one case.
#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utRecData.h"
#include "qxBench.h"
#include "qxBenchPaint.h"
#include "qxTestSupport.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/windows/fmInSheetEdit.h"
#include "shell/utRecFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

struct TChildRun {
    QList<double> Times; // open to first sheet painted, per case, in order
    double OpenForm = 0; // of the first case
    double PeakMB = 0;
    int Sheets = 0;
};

// The measuring process: opens `runs` fresh copies of the model case one after the other.
int Child(const QString& programDir, const QString& model, int bizID, int runs) {
    RegisterProgramClasses();
    TDataMain dm;
    dm.ConnectMain(programDir + QStringLiteral("/ReportData.MDB"));
    AppState().ProgramDir = programDir;
    for (int run = 0; run < runs; ++run) {
        const QString file =
            programDir + QStringLiteral("/case-%1-%2.mdb").arg(QCoreApplication::applicationPid()).arg(run);
        QFile::remove(file);
        if (!QFile::copy(model, file)) {
            std::fprintf(stderr, "cannot copy the model case\n");
            return 1;
        }
        dm.ConnectRec(file);
        AppState().CurrentRecFile = file;
        TRecData records;
        records.CreateItemType(201);
        TRecItem& item = records.Add(1);
        item.BizID = item.DocBizID = item.PrnBizID = bizID;
        item.DispName = QFileInfo(file).fileName();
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
        if (!ShowAndWaitForPaint(*window)) {
            std::fprintf(stderr, "the case window was never painted\n");
            return 1;
        }
        const double painted = timer.nsecsElapsed() / 1e6;
        std::printf("run %.3f %.3f %d\n", opened, painted, window->Controller()->SheetCount());
        window->close();
        delete window;
        QCoreApplication::processEvents();
        dm.CloseRec();
        QFile::remove(file);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak %.1f\n", usage.ru_maxrss / 1024.0);
    return 0;
}

TChildRun RunChild(const QString& programDir, const QString& model, int bizID, int runs) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), programDir, model,
                                                          QString::number(bizID), QString::number(runs)});
    TChildRun result;
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "a measuring process failed\n");
        std::exit(1);
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.value(0) == "run" && parts.size() == 4) {
            if (result.Times.isEmpty())
                result.OpenForm = parts.at(1).toDouble();
            result.Times << parts.at(2).toDouble();
            result.Sheets = parts.at(3).toInt();
        } else if (parts.value(0) == "peak") {
            result.PeakMB = parts.value(1).toDouble();
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args.at(1) == QLatin1String("--child"))
        return Child(args.at(2), args.at(3), args.at(4).toInt(), args.at(5).toInt());

    RegisterProgramClasses();
    TTestProgramDir dir;
    if (const QString error = dir.BuildConfig(); !error.isEmpty()) {
        std::fprintf(stderr, "configuration: %s\n", qPrintable(error));
        return 1;
    }
    int bizID = 0;
    const QString model = dir.File(QStringLiteral("model.mdb"));
    {
        TDataMain dm;
        dm.ConnectMain(dir.File(QStringLiteral("ReportData.MDB")));
        AppState().ProgramDir = dir.Path();
        bizID = LargestBusiness(dm);
        BuildRecFile(bizID, QStringLiteral("bench"), model);
        dm.CloseRec();
    }

    constexpr int kColdRuns = 7;
    constexpr int kWarmRuns = 15;
    QList<double> cold, coldOpenForm, peaks;
    int sheets = 0;
    for (int run = 0; run < kColdRuns; ++run) {
        const TChildRun one = RunChild(dir.Path(), model, bizID, 1);
        cold << one.Times.value(0);
        coldOpenForm << one.OpenForm;
        peaks << one.PeakMB;
        sheets = one.Sheets;
    }
    TChildRun many = RunChild(dir.Path(), model, bizID, kWarmRuns + 1);
    const QList<double> warm = many.Times.mid(1);

    std::printf("case window, business %d with %d sheets\n", bizID, sheets);
    std::printf("  cold: first case of a fresh program, median of %d processes\n", kColdRuns);
    std::printf("    OpenForm                          %8.1f ms\n", Median(coldOpenForm));
    std::printf("    open to first sheet painted       %8.1f ms   (target: under 400 ms)\n", Median(cold));
    std::printf("    open to first sheet painted, worst %7.1f ms\n",
                *std::max_element(cold.begin(), cold.end()));
    std::printf("  warm: later cases of one program, median of %lld\n", qlonglong(warm.size()));
    std::printf("    open to first sheet painted       %8.1f ms\n", Median(warm));
    std::printf("  peak memory of a program that opened one case (median) %6.1f MB\n", Median(peaks));
    std::printf("  peak memory after %d cases                             %6.1f MB\n", kWarmRuns + 1,
                many.PeakMB);
    return 0;
}
