// The demo's largest word-processor template (建设用地地块情况表: a header value, four
// single values, 40 parcels down a table with merged uses, along a growing row, in a
// cell split into columns and in cells split into rows, the parcels' sketch map
// picture) filled through the office
// process and exported to PDF, against the office's bare work on the same template
// through the same connection: load and PDF export of the unfilled template. The
// office's start is timed on its own. Target: the fill within 1.5× of the bare figure.
#include "platform/qxError.h"
#include "printing/office/utOffice.h"
#include "printing/office/utOfficeEditor.h"
#include "qxBench.h"
#include "qxTestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

struct TParcels : IFillSource {
    QByteArray Sketch;
    QString SingleText(const QString& name, const QString&, bool& readable) override {
        readable = true;
        return name == u"WLYDMJ" ? QStringLiteral("0") : QStringLiteral("1.2345");
    }
    bool SinglePicture(const QString& name, QByteArray& bytes) override {
        if (name != u"DKSYT")
            return false;
        bytes = Sketch;
        return true;
    }
    QStringList ColumnTexts(const QString& name, const QString&) override {
        static const char* uses[] = {"住宅用地", "商服用地", "交通运输用地"};
        QStringList texts;
        for (int i = 1; i <= 40; ++i) {
            if (name == u"DKBH")
                texts << QStringLiteral("DK-2024-%1").arg(i, 3, 10, QLatin1Char('0'));
            else if (name == u"DKMJ")
                texts << QString::number(0.1234 * (i % 7), 'f', 4);
            else
                texts << QString::fromUtf8(uses[(i / 3) % 3]);
        }
        return texts;
    }
};

const QList<TFillField> Fields = {{"NYDMJ", "农用地面积(公顷)"},
                                  {"GDMJ", "其中耕地(公顷)"},
                                  {"JSYDMJ", "建设用地面积(公顷)"},
                                  {"WLYDMJ", "未利用地面积(公顷)"},
                                  {"DKBH", "地块编号"},
                                  {"DKMJ", "地块面积(公顷)"},
                                  {"DKYT", "规划用途"},
                                  {"DKSYT", "地块示意图"}};

// A sketch map as a clerk scans one: a JPEG of 600 × 400 pixels.
QByteArray SketchMap() {
    QImage map(600, 400, QImage::Format_RGB32);
    map.fill(QColor(0xF4, 0xF1, 0xE8));
    QPainter p(&map);
    p.setPen(QPen(Qt::red, 6));
    p.drawPolygon(QPolygon({QPoint(180, 90), QPoint(420, 110), QPoint(400, 260), QPoint(200, 240)}));
    p.end();
    QByteArray jpg;
    QBuffer buffer(&jpg);
    buffer.open(QIODevice::WriteOnly);
    map.save(&buffer, "JPG");
    return jpg;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!TOffice::Installed()) {
        std::printf("LibreOffice is not installed: nothing measured\n");
        return 0;
    }
    const QString source = SourcePath(QStringLiteral("data/demo/templates/jsyd_parcels.doc"));
    QTemporaryDir dir;
    const QByteArray loadBefore = LoadAverage();
    QElapsedTimer t;
    t.start();
    try {
        TOffice::Instance().Ensure();
    } catch (const EQxError& e) {
        std::printf("%s\n", qPrintable(e.Message()));
        return 1;
    }
    const double start = double(t.nsecsElapsed()) / 1e6;
    std::vector<double> ours;
    std::vector<double> bare;
    // Where our time goes: open, fill, save, export and close of each round.
    std::vector<double> stages[5];
    const QByteArray sketch = SketchMap();
    if (sketch.isEmpty()) {
        std::printf("the sketch map could not be made as JPEG\n");
        return 1;
    }
    TOfficeEditor editor;
    for (int round = 0; round < 5; ++round) {
        const QString work = dir.filePath(QStringLiteral("work%1.doc").arg(round));
        QFile::copy(source, work);
        t.restart();
        QElapsedTimer stage;
        stage.start();
        const auto lap = [&](int i) {
            stages[i].push_back(double(stage.nsecsElapsed()) / 1e6);
            stage.restart();
        };
        editor.Open(work);
        lap(0);
        TParcels parcels;
        parcels.Sketch = sketch;
        editor.Fill(Fields, parcels);
        lap(1);
        editor.Save();
        lap(2);
        editor.ExportPdf(dir.filePath(QStringLiteral("filled.pdf")));
        lap(3);
        editor.CloseDocument();
        lap(4);
        ours.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        editor.Open(source);
        editor.ExportPdf(dir.filePath(QStringLiteral("bare.pdf")));
        editor.CloseDocument();
        bare.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double o = Median(ours);
    const double b = Median(bare);
    std::printf("load average before the runs: %s; after: %s\n", loadBefore.constData(),
                LoadAverage().constData());
    std::printf("office start: %.0f ms\n", start);
    std::printf("template with 40 parcels and a picture filled, saved and exported to PDF: %.0f ms; bare "
                "load and PDF export "
                "of the template: %.0f ms; ratio %.2f (target <= 1.5)\n",
                o, b, o / b);
    std::printf("ours by stage: open %.0f, fill %.0f, save %.0f, PDF export %.0f, close %.0f ms\n",
                Median(stages[0]), Median(stages[1]), Median(stages[2]), Median(stages[3]),
                Median(stages[4]));
    return 0;
}
