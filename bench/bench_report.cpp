// A 100-page detail report (a title, a column header, 3,200 rows of six bordered cells,
// "第 N 页 共 M 页" in every footer) made by the report engine and written to PDF,
// against the floor beneath it: the same texts, lines and boxes at the same places
// drawn with plain QPainter calls into a QPdfWriter. Also the time until the first
// page of that report is on the screen (generation and painting page 1 at page width).
// Targets: within 2× of the floor; first page under 300 ms.
#include "data/utDataSet.h"
#include "platform/utComponentStream.h"
#include "printing/utReportEngine.h"
#include "printing/utReportOutput.h"
#include "qxBench.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

// Times the same paged table made two ways and prints the median of three rounds. A textual layout
// and an in-memory row set are built once, outside the clock, and reused by every round. The
// engine run goes first because its page count fixes how many pages and rows the hand-drawn
// version must produce. A second engine run in each round stops at an image of page one. Lengths
// here are millimetres, and the layout text repeats several of them as literals, so both must
// change together.
constexpr int kRows = 3300;
constexpr int kColumns = 6;
constexpr double kCellW = 28.0;
constexpr double kRowH = 7.5;
constexpr double kLeft = 15.0;
constexpr double kTop = 15.0;

// The values go in by stages: name and class fill %1 and %2 together, then each later call takes
// the lowest marker left. The field is put into its own line first, so its %1 never meets the
// outer ones.
QString Cell(const QString& name, const QString& field, double left, bool data) {
    return QStringLiteral(R"(
    object %1: %2
      Left = %3
      Width = %4
      Height = 7.5
      %5
      Layout = tlCenter
      Padding = 1.0
      Border = [bsLeft, bsTop, bsRight, bsBottom]
    end)")
        .arg(name, data ? QStringLiteral("TqrDBText") : QStringLiteral("TqrLabel"))
        .arg(left, 0, 'f', 1)
        .arg(kCellW, 0, 'f', 1)
        .arg(data ? QStringLiteral("DataPipeline = 'p'\n      DataField = '%1'").arg(field)
                  : QStringLiteral("Caption = '%1'").arg(field));
}

QString Layout() {
    QString header;
    QString detail;
    for (int c = 0; c < kColumns; ++c) {
        header += Cell(QStringLiteral("H%1").arg(c), QStringLiteral("列%1").arg(c + 1), c * kCellW, false);
        detail += Cell(QStringLiteral("D%1").arg(c), QStringLiteral("F%1").arg(c), c * kCellW, true);
    }
    // Both bands are filled in one call, so the inserted cell text is not searched for markers
    // again. The pipeline name p and fields F0 to F5 must match what main registers and Rows
    // defines.
    return QStringLiteral(R"(
object R: TqrReport
  MarginLeft = 15.0
  MarginTop = 15.0
  MarginRight = 15.0
  MarginBottom = 15.0
  Font.Name = '宋体'
  Font.Size = 10.5
  object CH: TqrBand
    BandType = btColumnHeader
    Height = 7.5%1
  end
  object D: TqrBand
    BandType = btDetail
    Height = 7.5%2
  end
  object PF: TqrBand
    BandType = btPageFooter
    Height = 8.0
    object N: TqrSysVar
      Width = 168.0
      Height = 7.0
      VarType = vtPageNoDesc
      Alignment = taCenter
    end
  end
end)")
        .arg(header, detail);
}

TDataSetPtr Rows() {
    QList<TFieldDef> defs;
    for (int c = 0; c < kColumns; ++c)
        defs << TFieldDef::Make(QStringLiteral("F%1").arg(c), TFieldKind::WideString, 50);
    TDataSetPtr ds = TDataSet::CreateInMemory(defs);
    for (int r = 0; r < kRows; ++r) {
        // Each row needs its own Append and Post pair around the six values.
        ds->Append();
        for (int c = 0; c < kColumns; ++c)
            ds->Field(c)->SetValue(QStringLiteral("地块%1-%2").arg(r + 1).arg(c + 1));
        ds->Post();
    }
    ds->AcceptChanges();
    return ds;
}

// The floor: every page drawn by hand, at the positions the engine gives the same layout.
void RawPdf(const QString& file, int rowsPerPage, int pages) {
    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With no margins the origin is the paper's corner, so kLeft and kTop alone place the table.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Declared after the writer, the painter is destroyed first and finishes the PDF before the
    // caller reads the clock.
    QPainter p(&writer);
    // Device units per millimetre, about 47.24; every coordinate below is multiplied by it.
    const double s = 1200 / 25.4;
    QFont font(QStringLiteral("宋体"));
    // 10.5 points at 1200 dpi is 175 pixels; adding 0.5 rounds instead of truncating.
    font.setPixelSize(int(10.5 / 72 * 1200 + 0.5));
    p.setFont(font);
    const QPen pen(Qt::black, 0.2 * s);
    const double em = 10.5 / 72 * 25.4;
    // drawText places text by its baseline, so this is the distance down from the row's top: 0.53
    // + 1.0 + 0.37 + 3.26, about 5.16 mm.
    const double baseline = (kRowH - 2 * 1.0 - em * 1.2) / 2 + 1.0 + (em * 1.2 - em) / 2 + em * 0.88;
    auto cell = [&](double x, double y, const QString& text) {
        p.drawText(QPointF((x + 1.0) * s, (y + baseline) * s), text);
        p.setPen(pen);
        p.drawLine(QPointF(x * s, y * s), QPointF(x * s, (y + kRowH) * s));
        p.drawLine(QPointF(x * s, y * s), QPointF((x + kCellW) * s, y * s));
        p.drawLine(QPointF((x + kCellW) * s, y * s), QPointF((x + kCellW) * s, (y + kRowH) * s));
        p.drawLine(QPointF(x * s, (y + kRowH) * s), QPointF((x + kCellW) * s, (y + kRowH) * s));
    };
    int row = 0;
    for (int page = 0; page < pages; ++page) {
        // The writer already starts on its first page; a call there would leave a blank one.
        if (page > 0)
            writer.newPage();
        double y = kTop;
        for (int c = 0; c < kColumns; ++c)
            cell(kLeft + c * kCellW, y, QStringLiteral("列%1").arg(c + 1));
        y += kRowH;
        // The row counter runs on across pages, so the last page may hold fewer rows.
        for (int i = 0; i < rowsPerPage && row < kRows; ++i, ++row) {
            for (int c = 0; c < kColumns; ++c)
                cell(kLeft + c * kCellW, y, QStringLiteral("地块%1-%2").arg(row + 1).arg(c + 1));
            y += kRowH;
        }
        const QString footer = QStringLiteral("第 %1 页 共 %2 页").arg(page + 1).arg(pages);
        // Measured against the writer, the width comes in its device units; dividing gives
        // millimetres for the centring within 168, six columns of 28.
        const double w = QFontMetricsF(font, &writer).horizontalAdvance(footer) / s;
        p.drawText(QPointF((kLeft + (168 - w) / 2) * s, (297 - 15 - 8 + baseline) * s), footer);
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    auto report = ReportFromComponent(ComponentStream::ReadText(Layout()).front());
    // The engines get a bare pointer to this set, so it must outlive every round.
    TDataSetPtr rows = Rows();

    std::vector<double> ours;
    std::vector<double> raw;
    std::vector<double> first;
    int pages = 0;
    int rowsPerPage = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        TReportEngine engine(report);
        engine.AddPipeline(QStringLiteral("p"), rows.get());
        engine.MainPipeline = QStringLiteral("p");
        const TReportDocument doc = engine.Generate();
        WriteReportPdf(doc, false, dir.filePath(QStringLiteral("ours.pdf")), QStringLiteral("bench"));
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        pages = doc.PageCount();
        // Rounds up so the drawn pages have room for every row: 3300 rows on 100 pages give 3399 /
        // 100 = 33.
        rowsPerPage = (kRows + pages - 1) / pages;

        t.restart();
        RawPdf(dir.filePath(QStringLiteral("raw.pdf")), rowsPerPage, pages);
        raw.push_back(double(t.nsecsElapsed()) / 1e6);

        // The preview's first page: generate, then paint page 1 at page width (800 px).
        t.restart();
        TReportEngine preview(report);
        preview.AddPipeline(QStringLiteral("p"), rows.get());
        preview.MainPipeline = QStringLiteral("p");
        const TReportDocument shown = preview.Generate();
        // A4 proportions at 800 pixels wide: 800 × 297 / 210 is about 1131.4, taken up to 1132.
        QImage image(800, 1132, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            TRptPaintOptions options;
            // 800 pixels across 210 mm is about 96.8 dpi, which makes the page fill the image's
            // width.
            options.DpiX = options.DpiY = 800 / 210.0 * 25.4;
            PaintReportPage(p, shown, 0, options);
        }
        first.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double o = Median(ours);
    const double r = Median(raw);
    std::printf("report of %d rows, %d pages to PDF: engine %.0f ms, raw QPainter %.0f ms, ratio %.2f "
                "(target <= 2)\n",
                kRows, pages, o, r, o / r);
    std::printf("first preview page of that report: %.0f ms (target < 300 ms)\n", Median(first));
    return 0;
}
