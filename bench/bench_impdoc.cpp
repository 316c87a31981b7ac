// The documents window with large scans:
// 1. Showing a 300-dpi A4 JPEG page fitted to a 1000 × 700 view (the scaled decode the
//    viewer runs), beside `djpeg -scale 1/4` of the same file (target: within 1.5×).
// 2. The time until the thumbnails of a 100-page document are all shown, and the
//    longest the user-interface thread went without handling events meanwhile
//    (target: no stall over 50 ms).
#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utRecData.h"
#include "documents/fmImpDoc.h"
#include "documents/fmImpDocPages.h"
#include "documents/qxImpDocViewers.h"
#include "documents/utImpDoc.h"
#include "documents/utImpDocWorkSet.h"
#include "qxBench.h"
#include "qxBenchCase.h"
#include "qxTestSupport.h"
#include "shell/utRecFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTestProgramDir dir;
    if (const QString error = dir.BuildConfig(); !error.isEmpty()) {
        std::fprintf(stderr, "configuration: %s\n", qPrintable(error));
        return 1;
    }
    const QString scan = MakeScan(dir.File(QStringLiteral("scan.jpg")), QSize(2480, 3508));

    // 1. One page shown fitted, against djpeg's scaled decode.
    const int runs = 15;
    QList<double> ours, djpeg;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const QImage image = TImpDocImageLoader::DecodeImage(scan, QSize(1000, 700));
        ours << t.nsecsElapsed() / 1e6;
        if (image.isNull()) {
            std::fprintf(stderr, "decode failed\n");
            return 1;
        }
        QProcess process;
        t.restart();
        process.start(QStringLiteral("djpeg"),
                      {QStringLiteral("-scale"), QStringLiteral("1/4"), QStringLiteral("-outfile"),
                       QStringLiteral("/dev/null"), scan});
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            std::fprintf(stderr, "djpeg failed (libjpeg-turbo-progs)\n");
            return 1;
        }
        djpeg << t.nsecsElapsed() / 1e6;
    }
    const double a = Median(ours), b = Median(djpeg);
    std::printf("A4 300 dpi JPEG fitted to 1000x700: %.1f ms; djpeg -scale 1/4 (process included): %.1f ms; "
                "ratio %.2f (target <= 1.5)\n",
                a, b, b > 0 ? a / b : 0);

    // 2. Thumbnails of a 100-page document.
    TDataMain dm;
    const TRecItem item = OpenBenchCase(dm, dir);
    const QString page = MakeScan(dir.File(QStringLiteral("page.jpg")), QSize(1240, 1754));
    {
        TImpDocWorkSet set(item, 1);
        set.Open();
        const int number = set.NextDocumentNumber();
        TImpDoc* doc = set.AddDocument(QStringLiteral("百页要件"), number, QString(), 1, 0);
        QStringList files;
        for (int i = 0; i < 100; ++i)
            files << page;
        set.AddPagesFromFiles(doc, files);
        set.Save();
    }
    TImpDocForm form(item, 1);
    form.Open();
    form.resize(1100, 760);
    form.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 last = 0, stall = 0;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        stall = qMax(stall, now - last);
        last = now;
    });
    QEventLoop loop;
    QObject::connect(form.PageArea(), &TImpDocPageArea::ThumbnailsDone, &loop, &QEventLoop::quit);
    clock.start();
    beat.start();
    form.SelectRow(0); // lists the pages, shows the first, starts the thumbnails
    const qint64 listed = clock.elapsed();
    stall = qMax(stall, listed - last); // the listing itself runs on the user-interface thread
    last = listed;
    if (form.PageArea()->ThumbnailsPending() > 0)
        loop.exec();
    const qint64 done = clock.elapsed();
    beat.stop();
    std::printf("100-page document: page list %lld ms, all thumbnails shown after %lld ms, longest "
                "user-interface stall %lld ms (target <= 50)\n",
                listed, done, stall);
    form.close();
    return 0;
}
