// Image adjustments and scanning:
// 1. The time from an adjustment command of the documents window to the repainted
//    view, on a 300-dpi A4 page (target: under 300 ms), with the time until the
//    working copy is written and the processor time the command used (which the
//    other work on a shared machine does not stretch), then the steps of the path
//    one by one.
// 2. Pages per second of SANE's test device, scanned into the documents window and
//    through the scanner layer alone (each page a JPEG file, as a scan run makes them),
//    beside scanimage writing JPEG files from the same device with the same settings
//    (target: within 1.2×).
//
//   bench_image_scan [edit|scan]   one part alone (default: both)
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
#include <QComboBox>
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
#include <future>
#include <thread>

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

// The documents window as a clerk works in it: opened, shown at a working size, its
// first page chosen.
void ShowDocumentsWindow(TImpDocForm& form) {
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.Open();
    form.resize(1100, 760);
    form.show();
    form.SelectRow(0);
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

    // "edit" or "scan" runs that part alone.
    const QByteArray part = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const bool edits = part.isEmpty() || part == "edit";
    const bool scans = part.isEmpty() || part == "scan";

    // 1. Adjustments on a 300-dpi A4 page shown in the documents window.
    TDataMain dm;
    const TRecItem item = OpenBenchCase(dm, dir);
    const QString scan = MakeScan(dir.File(QStringLiteral("scan.jpg")), QSize(2480, 3508));
    const QString other = MakeScan(dir.File(QStringLiteral("other.jpg")), QSize(2480, 3508));
    {
        TImpDocWorkSet set(item, 1);
        set.Open();
        TImpDoc* doc = set.AddDocument(QStringLiteral("宗地图"), set.NextDocumentNumber(), QString(), 1, 0);
        set.AddPagesFromFiles(doc, {scan, other});
        set.Save();
    }
    if (edits) {
        TImpDocForm form(item, 1);
        ShowDocumentsWindow(form);
        TImpDocPageArea* area = form.PageArea();
        if (!WaitPicture(area->ImageView())) {
            std::fprintf(stderr, "the page was not shown\n");
            return 1;
        }
        TImpDocImageView* view = area->ImageView();
        TImpDocImageEdit* edit = area->ImageEdit();
        TPaintWatch watch(view);
        // Shows page n as the clerk does and waits until it is drawn, then for the time
        // given (the events of the window go on meanwhile), noting when the early read
        // has the picture held (-1: not within that time).
        double heldAfter = -1;
        QList<double> otherHeld;
        auto showPage = [&](int n, int thenMs) {
            area->ShowPage(n);
            if (!WaitPicture(view))
                return false;
            QElapsedTimer t;
            t.start();
            heldAfter = -1;
            while (t.elapsed() < thenMs) {
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                if (heldAfter < 0 && edit->HeldPicture() == view->FileName())
                    heldAfter = t.nsecsElapsed() / 1e6;
            }
            return true;
        };
        // The clerk looked at the other page long enough for its picture to be read.
        auto visitOther = [&] {
            if (!showPage(2, 0))
                return false;
            QElapsedTimer t;
            t.start();
            while (edit->HeldPicture() != view->FileName() && t.elapsed() < 10000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            otherHeld << t.nsecsElapsed() / 1e6;
            return true;
        };
        const int runs = 5, shownRuns = 3, reactionMs = 250;
        std::printf("command to repainted view on a 2480x3508 JPEG page (target < 300 ms): load %s\n"
                    "  held: median of %d commands in a row on the page (its picture held decoded)\n"
                    "  shown: median of %d commands given %d ms after the page was drawn, coming from "
                    "another page (a clerk's shortcut key, no menu opened; 9999: not held by then); "
                    "'at once': one given the moment it was drawn\n"
                    "  cold: one command after the file was changed behind the program's back (read and "
                    "decoded by the command itself)\n",
                    LoadAverage().constData(), runs, shownRuns, reactionMs);
        for (const char* name : {"Rotate90Btn", "NegativeBtn", "GreyBtn", "BrightUpBtn", "SharpenBtn"}) {
            QAction* action = area->ImageEdit()->Action(QString::fromLatin1(name));
            // Runs the command once: the time to the repaint and to its end, and the
            // processor time; false when the view was not repainted.
            double paint = 0, ended = 0, used = 0;
            auto command = [&] {
                QElapsedTimer t;
                t.start();
                watch.Start(&t);
                const double cpu0 = CpuMs();
                action->trigger();
                ended = t.nsecsElapsed() / 1e6;
                used = CpuMs() - cpu0;
                if (!WaitPicture(view))
                    return false;
                while (watch.PaintedAt < 0 && t.elapsed() < 30000)
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                paint = watch.PaintedAt / 1e6;
                watch.Start(nullptr);
                return paint >= 0;
            };
            QList<double> painted, done, cpu, shownPainted, ready;
            for (int run = 0; run < runs; ++run) {
                if (!command())
                    return std::fprintf(stderr, "%s: the view was not repainted\n", name), 1;
                painted << paint;
                done << ended;
                cpu << used;
            }
            for (int run = 0; run < shownRuns; ++run) {
                if (!visitOther() || !showPage(1, reactionMs))
                    return std::fprintf(stderr, "%s: the page was not shown\n", name), 1;
                ready << (heldAfter < 0 ? 9999 : heldAfter);
                if (!command())
                    return std::fprintf(stderr, "%s: the view was not repainted\n", name), 1;
                shownPainted << paint;
            }
            if (!visitOther() || !showPage(1, 0) || !command())
                return std::fprintf(stderr, "%s: the view was not repainted\n", name), 1;
            const double atOnce = paint;
            // Another content of the file (a byte after the picture's end, which decoders
            // pass over): the picture is read again.
            {
                QFile file(view->FileName());
                file.open(QIODevice::Append);
                file.write("", 1);
            }
            if (!command())
                return std::fprintf(stderr, "%s: the view was not repainted\n", name), 1;
            std::printf("%-12s held: repainted %4.0f ms, written %4.0f ms, processor %4.0f ms; shown: "
                        "repainted %4.0f ms (picture held %4.0f ms after the page was drawn), at once %4.0f "
                        "ms; cold: repainted %4.0f ms, written %4.0f ms\n",
                        name, Median(painted), Median(done), Median(cpu), Median(shownPainted), Median(ready),
                        atOnce, paint, ended);
        }

        std::printf("an early read had the picture held %.0f ms after the page was drawn (median of %d)\n",
                    Median(otherHeld), int(otherHeld.size()));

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
        // An early read stopped 20 ms into its decode (another page shown): how long it
        // still holds the picture's lock.
        QList<double> stopped;
        for (int run = 0; run < 3; ++run) {
            std::atomic<bool> stop{false};
            buffer.Clear();
            QElapsedTimer t;
            auto read = std::async(std::launch::async, [&] {
                try {
                    buffer.Load(copy, &stop);
                } catch (const EImageError&) {
                    // Stopped, as asked.
                }
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            t.start();
            stop.store(true);
            read.wait();
            stopped << t.nsecsElapsed() / 1e6;
        }
        std::printf("steps, median of 3 (processor time): read and decode %s; picture for the view (%dx%d) "
                    "%s, of which the copy of all pixels %s; flip (a few milliseconds), encode and write %s; "
                    "the view's own decode of the file %s; a decode stopped half way ends %.0f ms after\n",
                    read.constData(), bound.width(), bound.height(), preview.constData(), whole.constData(),
                    write.constData(), decode.constData(), Median(stopped));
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

    if (!scans)
        return 0;
    // 2. Scan throughput of the test device: its feeder's ten sheets, A4 at 300 dpi grey,
    // each run three ways in turn, five times over.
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
    const QString feeder = QStringLiteral("Automatic Document Feeder");
    TScanSettings settings;
    settings.Source = feeder;
    settings.Resolution = 300;
    settings.Mode = TScanMode::Grey;
    settings.PageSize = QStringLiteral("A4");
    const QByteArray loadBefore = LoadAverage();
    TImpDocForm form(item, 1);
    ShowDocumentsWindow(form);
    const int runs = 5;
    QList<double> window, layer, theirs, windowRatio, layerRatio;
    int windowPages = 0, layerPages = 0, theirPages = 0;
    for (int run = 0; run < runs; ++run) {
        // The clerk's "扫描录入" into the documents window, timed from the moment the
        // settings dialog is answered (scanimage has none) until every page is written,
        // added and shown.
        QElapsedTimer t;
        WhenModalShows<TScanSettingsForm>([&](TScanSettingsForm& dialog) {
            dialog.SourceBox()->setCurrentIndex(dialog.SourceBox()->findData(feeder));
            dialog.ResolutionBox()->setCurrentIndex(dialog.ResolutionBox()->findData(300));
            dialog.ModeBox()->setCurrentIndex(dialog.ModeBox()->findData(int(TScanMode::Grey)));
            dialog.PageBox()->setCurrentIndex(dialog.PageBox()->findData(QStringLiteral("A4")));
            t.start();
            dialog.accept();
        });
        windowPages = ImpDocScan::ScanInto(form.PageArea());
        window << t.nsecsElapsed() / 1e6;
        // The scanner layer alone, each page written to a file.
        t.restart();
        {
            TScanner scanner;
            if (!scanner.IsAvailable()) {
                std::fprintf(stderr, "the test device is missing (libsane1)\n");
                return 1;
            }
            int n = 0;
            layerPages = ImpDocScan::AcquireEncoded(scanner, settings, [&](const QByteArray& bytes) {
                QFile f(out + QStringLiteral("/ours%1.jpg").arg(++n));
                f.open(QIODevice::WriteOnly);
                f.write(bytes);
            });
        }
        layer << t.nsecsElapsed() / 1e6;
        QProcess scanimage;
        t.restart();
        scanimage.start(QStringLiteral("scanimage"),
                        {QStringLiteral("--device-name=test:0"), QStringLiteral("--format=jpeg"),
                         QStringLiteral("--batch=") + out + QStringLiteral("/theirs%d.jpg"),
                         QStringLiteral("--source=") + feeder, QStringLiteral("--resolution=300"),
                         QStringLiteral("--mode=Gray"), QStringLiteral("--depth=8"), QStringLiteral("-l"),
                         QStringLiteral("0"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-x"),
                         QStringLiteral("210"), QStringLiteral("-y"), QStringLiteral("297")});
        if (!scanimage.waitForFinished(120000) || scanimage.exitCode() != 0) {
            std::fprintf(stderr, "scanimage failed (sane-utils)\n");
            return 1;
        }
        theirs << t.nsecsElapsed() / 1e6;
        theirPages = int(QDir(out).entryList({QStringLiteral("theirs*.jpg")}).size());
        windowRatio << window.last() / theirs.last();
        layerRatio << layer.last() / theirs.last();
    }
    form.WorkSet()->Close();
    auto range = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return QByteArray::number(v.first(), 'f', 2) + "-" + QByteArray::number(v.last(), 'f', 2);
    };
    const double w = Median(window), l = Median(layer), b = Median(theirs);
    std::printf(
        "scan throughput, test device, feeder of ten A4 sheets at 300 dpi grey, JPEG pages; median of %d "
        "runs of each, taken in turn (load before %s, after %s):\n"
        "  scanimage --format=jpeg: %d sheets %.0f ms (%.1f pages/s)\n"
        "  ours, the scanner layer, pages written: %d sheets %.0f ms (%.1f pages/s); ratio %.2f, "
        "runs %s (target <= 1.2)\n"
        "  ours, scanned into the documents window (from the settings dialog's answer): %d sheets %.0f ms "
        "(%.1f pages/s); ratio %.2f, "
        "runs %s\n",
        runs, loadBefore.constData(), LoadAverage().constData(), theirPages, b,
        b > 0 ? theirPages * 1000 / b : 0, layerPages, l, l > 0 ? layerPages * 1000 / l : 0,
        b > 0 ? l / b : 0, range(layerRatio).constData(), windowPages, w, w > 0 ? windowPages * 1000 / w : 0,
        b > 0 ? w / b : 0, range(windowRatio).constData());
    return 0;
}
