// Image adjustments and scanning:
// 1. The time from an adjustment command of the documents window to the repainted
//    view, on a 300-dpi A4 page (target: under 300 ms).
// 2. Pages per second of SANE's test device through the scanner layer (each page a
//    JPEG file, as a scan run makes them), beside scanimage writing JPEG files from
//    the same device with the same settings (target: within 1.2×).
#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utRecData.h"
#include "documents/fmImpDoc.h"
#include "documents/fmImpDocImageEdit.h"
#include "documents/fmImpDocPages.h"
#include "documents/fmImpDocScan.h"
#include "documents/qxImpDocViewers.h"
#include "documents/utImpDoc.h"
#include "documents/utImpDocWorkSet.h"
#include "documents/utScanner.h"
#include "platform/qxPrompter.h"
#include "qxBench.h"
#include "qxBenchCase.h"
#include "qxTestSupport.h"
#include "shell/utRecFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

bool WaitPicture(TImpDocImageView* view) {
    QElapsedTimer t;
    t.start();
    while (view->Loading() && t.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return !view->Loading();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTestProgramDir dir;
    if (const QString error = dir.BuildConfig(); !error.isEmpty()) {
        std::fprintf(stderr, "configuration: %s\n", qPrintable(error));
        return 1;
    }
    TScriptedPrompter prompter;

    // 1. Adjustments on a 300-dpi A4 page shown in the documents window.
    TDataMain dm;
    const TRecItem item = OpenBenchCase(dm, dir);
    const QString scan = MakeScan(dir.File(QStringLiteral("scan.jpg")), QSize(2480, 3508));
    {
        TImpDocWorkSet set(item, 1);
        set.Open();
        TImpDoc* doc = set.AddDocument(QStringLiteral("宗地图"), set.NextDocumentNumber(), QString(), 1, 0);
        set.AddPagesFromFiles(doc, {scan});
        set.Save();
    }
    {
        TImpDocForm form(item, 1);
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.Open();
        form.resize(1100, 760);
        form.show();
        form.SelectRow(0);
        TImpDocPageArea* area = form.PageArea();
        if (!WaitPicture(area->ImageView())) {
            std::fprintf(stderr, "the page was not shown\n");
            return 1;
        }
        const int runs = 5;
        for (const char* name : {"Rotate90Btn", "NegativeBtn", "GreyBtn", "BrightUpBtn", "SharpenBtn"}) {
            QList<double> times;
            QAction* action = area->ImageEdit()->Action(QString::fromLatin1(name));
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer t;
                t.start();
                action->trigger();
                if (!WaitPicture(area->ImageView())) {
                    std::fprintf(stderr, "%s: the view was not repainted\n", name);
                    return 1;
                }
                QApplication::processEvents();
                times << t.nsecsElapsed() / 1e6;
            }
            std::printf("%-12s on a 2480x3508 JPEG page, command to repainted view: median %.0f ms "
                        "(target < 300)\n",
                        name, Median(times));
        }
        form.WorkSet()->Close();
    }

    // 2. Scan throughput of the test device: ten feeder sheets, 300 dpi grey, 200 x 200 mm.
    QTemporaryDir sane;
    {
        QFile dll(sane.filePath(QStringLiteral("dll.conf")));
        dll.open(QIODevice::WriteOnly);
        dll.write("test\n");
        QFile conf(sane.filePath(QStringLiteral("test.conf")));
        conf.open(QIODevice::WriteOnly);
        conf.write("number_of_devices 1\ntest-picture \"Grid\"\n");
    }
    qputenv("SANE_CONFIG_DIR", sane.path().toLocal8Bit());
    const QString out = sane.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const int runs = 3;
    QList<double> ours, theirs;
    int ourPages = 0, theirPages = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        {
            TScanner scanner;
            if (!scanner.IsAvailable()) {
                std::fprintf(stderr, "the test device is missing (libsane1)\n");
                return 1;
            }
            TScanSettings settings;
            settings.Source = QStringLiteral("Automatic Document Feeder");
            settings.Resolution = 300;
            settings.Mode = TScanMode::Grey;
            int n = 0;
            ourPages = scanner.Acquire(settings, [&](const QImage& page, int) {
                QFile f(out + QStringLiteral("/ours%1.jpg").arg(++n));
                f.open(QIODevice::WriteOnly);
                f.write(ImpDocScan::EncodePage(page));
            });
        }
        ours << t.nsecsElapsed() / 1e6;
        QProcess scanimage;
        t.restart();
        scanimage.start(QStringLiteral("scanimage"),
                        {QStringLiteral("--device-name=test:0"), QStringLiteral("--format=jpeg"),
                         QStringLiteral("--batch=") + out + QStringLiteral("/theirs%d.jpg"),
                         QStringLiteral("--source=Automatic Document Feeder"),
                         QStringLiteral("--resolution=300"), QStringLiteral("--mode=Gray"),
                         QStringLiteral("--depth=8"), QStringLiteral("-l"), QStringLiteral("0"),
                         QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-x"),
                         QStringLiteral("200"), QStringLiteral("-y"), QStringLiteral("200")});
        if (!scanimage.waitForFinished(120000)) {
            std::fprintf(stderr, "scanimage failed (sane-utils)\n");
            return 1;
        }
        theirs << t.nsecsElapsed() / 1e6;
        theirPages = int(QDir(out).entryList({QStringLiteral("theirs*.jpg")}).size());
    }
    const double a = Median(ours), b = Median(theirs);
    std::printf("test device, feeder of %d sheets at 300 dpi grey (200x200 mm), JPEG pages: ours %.0f ms "
                "(%.1f pages/s); scanimage --format=jpeg %d sheets %.0f ms (%.1f pages/s); ratio %.2f "
                "(target <= 1.2)\n",
                ourPages, a, a > 0 ? ourPages * 1000 / a : 0, theirPages, b,
                b > 0 ? theirPages * 1000 / b : 0, b > 0 ? a / b : 0);
    return 0;
}
