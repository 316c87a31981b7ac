/*
 * Shows a PDF file page by page and reports page and zoom in the tool bar's terms, with pages
 * counted from 1. Changes of file, page or zoom end in Changed, which tells the owner through
 * OnPageChange.
 */
#include "qxPdfPreview.h"

#include "qxReportPreview.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>

TPdfPreview::TPdfPreview(QWidget* parent) : QPdfView(parent), FDocument(new QPdfDocument(this)) {
    setObjectName(QStringLiteral("PdfPreview"));
    setDocument(FDocument);
    setPageMode(QPdfView::PageMode::SinglePage);
    setZoomMode(QPdfView::ZoomMode::FitToWidth);
    setBackgroundRole(QPalette::Dark);
    // Catches page changes that the view makes by itself, such as by scrolling.
    connect(pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this] { Changed(); });
    hide();
}

TPdfPreview::~TPdfPreview() {
    OnPageChange = nullptr;
    // The document goes first, while the view it tells of its closing is still whole.
    setDocument(nullptr);
    delete FDocument;
}

// An empty path only closes the old file. Changed runs even when nothing was loaded, so the owner
// sees the count of 0.
void TPdfPreview::SetFile(const QString& pdfFile) {
    FDocument->close();
    if (!pdfFile.isEmpty())
        FDocument->load(pdfFile);
    if (FDocument->pageCount() > 0)
        pageNavigator()->jump(0, {}, 0);
    Changed();
}

void TPdfPreview::SetVisible(bool visible) {
    ShowPreview(this, visible);
}

int TPdfPreview::PageNo() const {
    return FDocument->pageCount() > 0 ? pageNavigator()->currentPage() + 1 : 0;
}

int TPdfPreview::PageCount() const {
    return FDocument->pageCount();
}

void TPdfPreview::GotoPage(int page) {
    if (FDocument->pageCount() == 0)
        return;
    // The navigator counts from 0: with 20 pages, 25 becomes index 19 and 0 becomes index 0.
    pageNavigator()->jump(qBound(1, page, FDocument->pageCount()) - 1, {}, 0);
    Changed();
}

void TPdfPreview::SetZoomMode(int mode) {
    FZoomMode = mode;
    switch (mode) {
    case zmWholePage:
        setZoomMode(QPdfView::ZoomMode::FitInView);
        break;
    case zmPageWidth:
        setZoomMode(QPdfView::ZoomMode::FitToWidth);
        break;
    case zmActualSize:
        setZoomMode(QPdfView::ZoomMode::Custom);
        setZoomFactor(1.0);
        break;
    // Any other mode is only remembered; the view keeps its zoom.
    default:
        break;
    }
    Changed();
}

int TPdfPreview::ZoomPercent() const {
    if (zoomMode() == QPdfView::ZoomMode::Custom || FDocument->pageCount() == 0)
        return qRound(zoomFactor() * 100);
    // A fitted page: the share of its real size that the screen shows.
    const QSizeF points = FDocument->pagePointSize(qMax(0, PageNo() - 1));
    const double dpi = logicalDpiX();
    if (points.isEmpty() || dpi <= 0)
        return 100;
    // A point is 1/72 inch: 595 points at 96 dpi are about 793 pixels, so 1190 pixels of room give
    // 150 percent.
    const QSizeF real = points * dpi / 72.0;
    const QSize room = viewport()->size() - QSize(2 * documentMargins().left(), 2 * documentMargins().top());
    double factor = room.width() / real.width();
    // The whole page must fit, so the tighter direction decides.
    if (zoomMode() == QPdfView::ZoomMode::FitInView)
        factor = qMin(factor, room.height() / real.height());
    return qMax(1, qRound(factor * 100));
}

void TPdfPreview::SetZoomPercent(int percent) {
    // A free percentage matches none of the three zoom buttons.
    FZoomMode = zmOther;
    setZoomMode(QPdfView::ZoomMode::Custom);
    setZoomFactor(percent / 100.0);
    Changed();
}

void TPdfPreview::Changed() {
    if (OnPageChange)
        OnPageChange();
}
