/*
 * Paints a report one page at a time and lets the user turn pages, scroll and zoom. Scale turns
 * the zoom mode and the viewport size into pixels per millimetre, and the scroll bars, the page
 * image and the fitted percentage are derived from it. A change of document, page or zoom updates
 * the scroll bars, asks for a repaint and calls OnPageChange; paintEvent then draws the cached
 * picture from PageImage at the scrolled position. FPageNo counts from 1 and is 0 while there is
 * no page.
 */
#include "qxReportPreview.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStackedLayout>
#include <QWheelEvent>
#include <cmath>

namespace {

constexpr int kDesk = 12; // grey around the page, in pixels
const QColor kDeskColor(0x80, 0x80, 0x80);

} // namespace

TReportPreview::TReportPreview(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("PrnViewer"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
}

double TReportPreview::ScreenDpi() const {
    const QScreen* s = screen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

// Page numbers start at 1 but Pages at 0. Without a valid page the result is A4, so Scale still
// has a size to divide by.
QSizeF TReportPreview::PageSizeMm() const {
    if (!FDocument || FPageNo < 1 || FPageNo > FDocument->PageCount())
        return QSizeF(210, 297);
    return FDocument->Pages.at(size_t(FPageNo - 1)).Size;
}

// The desk is taken off both sides first: a viewport 1074 wide and 915 high leaves 1050 by 891, so
// a 210 by 297 page gets 5 pixels per millimetre by width and 3 as a whole page. The floor of 50
// keeps the scale positive in a tiny window.
double TReportPreview::Scale() const {
    const QSizeF page = PageSizeMm();
    const double room = qMax(50, viewport()->width() - 2 * kDesk);
    const double roomH = qMax(50, viewport()->height() - 2 * kDesk);
    switch (FZoomMode) {
    case zmWholePage:
        return qMin(room / page.width(), roomH / page.height());
    case zmPageWidth:
        return room / page.width();
    case zmActualSize:
        return ScreenDpi() / 25.4;
    default:
        return ScreenDpi() / 25.4 * FPercent / 100.0;
    }
}

int TReportPreview::ZoomPercent() const {
    if (FZoomMode == zmOther)
        return FPercent;
    // At 96 dpi, 100 percent is about 3.78 pixels per millimetre, so a fitted scale of 5 is
    // reported as 132.
    return int(std::lround(Scale() / (ScreenDpi() / 25.4) * 100.0));
}

int TReportPreview::PageCount() const {
    return FDocument ? FDocument->PageCount() : 0;
}

void TReportPreview::SetDocument(std::shared_ptr<const TReportDocument> document) {
    FDocument = std::move(document);
    const int count = PageCount();
    // The page count is known before anything is shown; a new rendering starts on page 1.
    FPageNo = count > 0 ? 1 : 0;
    // A new document can give the same key as the old one, for instance page 1 at the same scale,
    // so the cached picture must be dropped here.
    FCacheKey.clear();
    UpdateScrollBars();
    viewport()->update();
    Changed();
}

void TReportPreview::SetOverPrint(bool overPrint) {
    if (overPrint == FOverPrint)
        return;
    FOverPrint = overPrint;
    FCacheKey.clear();
    viewport()->update();
}

void ShowPreview(QWidget* preview, bool visible) {
    QWidget* parent = preview->parentWidget();
    if (auto* stack = parent ? qobject_cast<QStackedLayout*>(parent->layout()) : nullptr) {
        // A preview that is not current is left alone when hidden, or it would push away another
        // one that was just shown. Hiding the current one falls back to index 0.
        if (visible)
            stack->setCurrentWidget(preview);
        else if (stack->currentWidget() == preview)
            stack->setCurrentIndex(0);
        return;
    }
    preview->setVisible(visible);
}

void TReportPreview::SetVisible(bool visible) {
    ShowPreview(this, visible);
}

void TReportPreview::GotoPage(int page) {
    const int count = PageCount();
    const int target = count > 0 ? qBound(1, page, count) : 0;
    if (target == FPageNo)
        return;
    FPageNo = target;
    verticalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
    Changed();
}

void TReportPreview::SetZoomMode(int mode) {
    FZoomMode = qBound(0, mode, 3);
    if (FZoomMode == zmActualSize)
        FPercent = 100;
    UpdateScrollBars();
    viewport()->update();
    Changed();
}

void TReportPreview::SetZoomPercent(int percent) {
    FZoomMode = zmOther;
    FPercent = qBound(15, percent, 500);
    UpdateScrollBars();
    viewport()->update();
    Changed();
}

void TReportPreview::Changed() {
    if (OnPageChange)
        OnPageChange();
}

// A bar's range is the page plus the desk minus the viewport: a page 1485 pixels high plus 24 in a
// viewport of 915 scrolls from 0 to 594.
void TReportPreview::UpdateScrollBars() {
    const QSizeF mm = PageSizeMm();
    const double s = Scale();
    const QSize page(int(std::ceil(mm.width() * s)) + 2 * kDesk, int(std::ceil(mm.height() * s)) + 2 * kDesk);
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, page.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, qMax(0, page.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

QImage TReportPreview::PageImage() {
    if (!FDocument || FPageNo < 1)
        return QImage();
    const double s = Scale();
    const QSizeF mm = PageSizeMm();
    const QString key = QStringLiteral("%1|%2|%3").arg(FPageNo).arg(s, 0, 'f', 4).arg(FOverPrint);
    if (key == FCacheKey && !FCache.isNull())
        return FCache;
    const qreal ratio = devicePixelRatioF();
    QImage image(QSize(int(std::ceil(mm.width() * s * ratio)), int(std::ceil(mm.height() * s * ratio))),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        TRptPaintOptions options;
        options.OverPrint = FOverPrint;
        // The scale is per millimetre, so 25.4 makes it dots per inch: 5 at a pixel ratio of 2
        // gives 254.
        options.DpiX = options.DpiY = s * ratio * 25.4;
        PaintReportPage(p, *FDocument, FPageNo - 1, options);
    }
    // Set after painting, because a painter on an image with a ratio would scale its coordinates a
    // second time.
    image.setDevicePixelRatio(ratio);
    FCache = image;
    FCacheKey = key;
    return FCache;
}

void TReportPreview::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), kDeskColor);
    if (!FDocument || FPageNo < 1)
        return;
    const QImage image = PageImage();
    const QSizeF logical = QSizeF(image.size()) / image.devicePixelRatio();
    const int roomW = viewport()->width();
    int x = kDesk - horizontalScrollBar()->value();
    // A page narrower than the viewport is centred: 600 pixels in 1074 start at 237.
    if (logical.width() + 2 * kDesk < roomW)
        x = int((roomW - logical.width()) / 2);
    const int y = kDesk - verticalScrollBar()->value();
    p.fillRect(QRectF(x + 3, y + 3, logical.width(), logical.height()), QColor(0x40, 0x40, 0x40));
    p.drawImage(QPointF(x, y), image);
}

void TReportPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    // In the fitting modes the percentage follows the window size, so listeners must hear of it.
    if (FZoomMode == zmWholePage || FZoomMode == zmPageWidth)
        Changed();
}

void TReportPreview::scrollContentsBy(int, int) {
    viewport()->update();
}

void TReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        GotoPage(FPageNo + 1);
        return;
    case Qt::Key_PageUp:
        GotoPage(FPageNo - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            GotoPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            GotoPage(PageCount());
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TReportPreview::wheelEvent(QWheelEvent* event) {
    // At the end of a page the wheel goes on to the next one, as in a printed booklet.
    QScrollBar* bar = verticalScrollBar();
    const int dy = event->angleDelta().y();
    if (dy < 0 && bar->value() >= bar->maximum() && FPageNo < PageCount()) {
        GotoPage(FPageNo + 1);
        return;
    }
    if (dy > 0 && bar->value() <= bar->minimum() && FPageNo > 1) {
        GotoPage(FPageNo - 1);
        // GotoPage has gone to the top, so the bar moves to the end afterwards and the reader
        // continues upwards from the bottom of the previous page.
        bar->setValue(bar->maximum());
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}
