// Image adjustments and scanning:
// 1. The time from an adjustment command of the documents window to the repainted
//    view, on a 300-dpi A4 page (target: under 300 ms), with the time until the
//    working copy is written and the processor time the command used (which the
//    other work on a shared machine does not stretch), then the steps of the path
//    one by one.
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
#include "documents/utImageOps.h"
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
#include <ctime>
#include <functional>

namespace {

// Processor time of the whole program (every thread), in milliseconds.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Notes when the view's canvas is first painted after it has a new picture to draw.
class TPaintWatch : public QObject {
public:
    explicit TPaintWatch(TImpDocImageView* view) {
        view->widget()->installEventFilter(this);
        connect(view, &TImpDocImageView::PictureReady, this, [this] { Ready = true; });
    }
    void Start(const QElapsedTimer* clock) {
        Clock = clock;
        Ready = false;
        PaintedAt = -1;
    }
    qint64 PaintedAt = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && Ready && PaintedAt < 0 && Clock)
            PaintedAt = Clock->nsecsElapsed();
        return false;
    }

private:
    const QElapsedTimer* Clock = nullptr;
    bool Ready = false;
};

// The medians of runs of the step: the time it took and the processor time it used,
// in milliseconds, as "time (processor time)".
QByteArray Time(int runs, const std::function<void()>& step) {
    QList<double> times, cpu;
    for (int run = 0; run < runs; ++run) {
        const double cpu0 = CpuMs();
        QElapsedTimer t;
        t.start();
        step();
        times << t.nsecsElapsed() / 1e6;
        cpu << CpuMs() - cpu0;
    }
    return QByteArray::number(Median(times), 'f', 0) + " ms (" + QByteArray::number(Median(cpu), 'f', 0) +
           ")";
}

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
        TImpDocImageView* view = area->ImageView();
        TPaintWatch watch(view);
        const int runs = 5;
        std::printf("command to repainted view on a 2480x3508 JPEG page (target < 300 ms); median of %d "
                    "runs on the page held decoded, then one run that reads the page first\n",
                    runs);
        for (const char* name : {"Rotate90Btn", "NegativeBtn", "GreyBtn", "BrightUpBtn", "SharpenBtn"}) {
            QList<double> painted, done, cpu;
            QAction* action = area->ImageEdit()->Action(QString::fromLatin1(name));
            double coldPainted = 0, coldDone = 0;
            for (int run = 0; run <= runs; ++run) {
                const bool cold = run == runs;
                if (cold) {
                    // Another content of the file (a byte after the picture's end, which
                    // decoders pass over): the picture is read again.
                    QFile file(view->FileName());
                    file.open(QIODevice::Append);
                    file.write("", 1);
                }
                QElapsedTimer t;
                t.start();
                watch.Start(&t);
                const double cpu0 = CpuMs();
                action->trigger();
                const double ended = t.nsecsElapsed() / 1e6;
                const double used = CpuMs() - cpu0;
                if (!WaitPicture(view)) {
                    std::fprintf(stderr, "%s: the view was not repainted\n", name);
                    return 1;
                }
                while (watch.PaintedAt < 0 && t.elapsed() < 30000)
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                const double paint = watch.PaintedAt / 1e6;
                if (cold) {
                    coldPainted = paint;
                    coldDone = ended;
                } else {
                    painted << paint;
                    done << ended;
                    cpu << used;
                }
            }
            watch.Start(nullptr);
            std::printf("%-12s repainted %4.0f ms, written %4.0f ms, processor %4.0f ms; read first: "
                        "repainted %4.0f ms, written %4.0f ms\n",
                        name, Median(painted), Median(done), Median(cpu), coldPainted, coldDone);
        }

        // The steps of the path, one at a time on a copy of the page as it was scanned.
        const QString copy = dir.File(QStringLiteral("steps.jpg"));
        QFile::remove(copy);
        QFile::copy(scan, copy);
        const QSize bound = view->Fit().Need(view->PictureSize());
        TImageEditBuffer buffer;
        const QByteArray read = Time(3, [&] {
            buffer.Clear();
            buffer.Load(copy);
        });
        const QByteArray preview = Time(3, [&] { buffer.Preview(bound); });
        const QByteArray whole = Time(3, [&] { buffer.Preview(QSize()); });
        const QByteArray write = Time(3, [&] {
            buffer.Apply(copy, TImageOp{TImageOpKind::FlipVert});
            buffer.Save();
        });
        const QByteArray decode = Time(3, [&] { TImpDocImageLoader::DecodeImage(copy, bound); });
        std::printf("steps, median of 3 (processor time): read and decode %s; picture for the view (%dx%d) "
                    "%s, of which the copy of all pixels %s; flip (a few milliseconds), encode and write %s; "
                    "the view's "
                    "own decode of the file %s\n",
                    read.constData(), bound.width(), bound.height(), preview.constData(), whole.constData(),
                    write.constData(), decode.constData());
        for (const auto& [label, kind, percent] :
             {std::tuple{"rotate 90", TImageOpKind::Rotate, 90.0},
              std::tuple{"negative", TImageOpKind::Negate, 0.0}, std::tuple{"grey", TImageOpKind::Grey, 0.0},
              std::tuple{"brightness +3", TImageOpKind::Brightness, 3.0},
              std::tuple{"sharpen", TImageOpKind::Sharpen, 0.0}}) {
            TImageOp op{kind};
            op.Angle = percent;
            op.Percent = percent;
            QList<double> wall, cpu;
            for (int run = 0; run < 3; ++run) {
                buffer.Clear();
                buffer.Load(copy);
                const double cpu0 = CpuMs();
                QElapsedTimer t;
                t.start();
                buffer.Apply(copy, op);
                wall << t.nsecsElapsed() / 1e6;
                cpu << CpuMs() - cpu0;
            }
            std::printf("  the operation %-14s %4.0f ms (processor %4.0f ms)\n", label, Median(wall),
                        Median(cpu));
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
