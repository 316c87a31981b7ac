/*
 * Puts finished report pages onto paged output, either a device the caller supplies or a PDF file
 * written here. Both routes turn a page's millimetre size into a Qt page layout, set that layout
 * before the page begins, and leave the drawing to PaintReportPage. One painter stays open across
 * the pages, so a device gets a single job and several documents can share one PDF.
 */
#include "utReportOutput.h"

#include "platform/qxError.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr int kPdfDpi = 1200;

// A page of 297 x 210 becomes paper of 210 x 297 plus Landscape; a square page counts as portrait.
// Margins are zero because the layout describes the whole sheet.
QPageLayout LayoutOf(const TRptPage& page) {
    // The page size is given as the paper is held, so that an A4 page is A4 to a printer
    // in either orientation.
    const QSizeF portrait = page.Size.width() > page.Size.height() ? page.Size.transposed() : page.Size;
    // Fuzzy matching lets a size within a small tolerance of a standard format be taken as that
    // format.
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    const QPageLayout::Orientation orientation =
        page.Size.width() > page.Size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

bool PaintReportPages(QPagedPaintDevice& device, const TReportDocument& document, bool overPrint,
                      int fromPage, int toPage, const std::function<bool(int page)>& onPage) {
    // With five pages, 0..0 becomes 1..5 and 3..9 becomes 3..5. An empty range, or a document
    // without pages, counts as success and leaves the device untouched.
    const int first = qMax(1, fromPage);
    const int last = toPage <= 0 ? document.PageCount() : qMin(toPage, document.PageCount());
    if (first > last)
        return true;
    // This must precede painter.begin, which starts the first page. If the device refuses the full
    // layout, the paper size alone is still requested.
    if (!device.setPageLayout(LayoutOf(document.Pages.at(size_t(first - 1)))))
        device.setPageSize(LayoutOf(document.Pages.at(size_t(first - 1))).pageSize());
    QPainter painter;
    if (!painter.begin(&device))
        throw EQxError(QStringLiteral("无法开始输出报表"));
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    for (int page = first; page <= last; ++page) {
        // Asking before newPage means that cancelling adds no blank sheet.
        if (onPage && !onPage(page)) {
            painter.end();
            return false;
        }
        // The first page was already opened by begin; a new layout takes effect with the next
        // newPage.
        if (page > first) {
            device.setPageLayout(LayoutOf(document.Pages.at(size_t(page - 1))));
            if (!device.newPage()) {
                painter.end();
                return false;
            }
        }
        TRptPaintOptions options;
        options.OverPrint = overPrint;
        options.DpiX = dpiX;
        options.DpiY = dpiY;
        // Full-page devices put the paper's corner at the origin.
        options.Origin = QPointF(0, 0);
        PaintReportPage(painter, document, page - 1, options);
    }
    return painter.end();
}

void WriteReportPdf(const QList<TReportOutputPart>& parts, const QString& fileName, const QString& title) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EQxError(
            QStringLiteral("不能写入文件“%1”：%2").arg(QFileInfo(fileName).fileName(), file.errorString()));
    {
        // The inner scope destroys painter and writer before the commit. An exception inside it
        // skips the commit, so QSaveFile discards its temporary file.
        QPdfWriter writer(&file);
        writer.setResolution(kPdfDpi);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("电子报件平台"));
        const TRptPage* firstPage = nullptr;
        for (const TReportOutputPart& part : parts)
            if (part.Document && part.Document->PageCount() > 0 && !firstPage)
                firstPage = &part.Document->Pages.front();
        if (!firstPage)
            throw EQxError(QStringLiteral("没有可输出的页面"));
        writer.setPageLayout(LayoutOf(*firstPage));
        QPainter painter;
        if (!painter.begin(&writer))
            throw EQxError(QStringLiteral("不能写入文件“%1”").arg(QFileInfo(fileName).fileName()));
        // Carries over between parts: documents of 2 and 3 pages give four page breaks and five
        // pages.
        bool started = false;
        for (const TReportOutputPart& part : parts) {
            if (!part.Document)
                continue;
            for (int i = 0; i < part.Document->PageCount(); ++i) {
                if (started) {
                    writer.setPageLayout(LayoutOf(part.Document->Pages.at(size_t(i))));
                    writer.newPage();
                }
                started = true;
                TRptPaintOptions options;
                options.OverPrint = part.OverPrint;
                options.DpiX = writer.logicalDpiX();
                options.DpiY = writer.logicalDpiY();
                PaintReportPage(painter, *part.Document, i, options);
            }
        }
        painter.end();
    }
    if (!file.commit())
        throw EQxError(
            QStringLiteral("不能写入文件“%1”：%2").arg(QFileInfo(fileName).fileName(), file.errorString()));
}

void WriteReportPdf(const TReportDocument& document, bool overPrint, const QString& fileName,
                    const QString& title) {
    WriteReportPdf(QList<TReportOutputPart>{{&document, overPrint}}, fileName, title);
}
