/*
 * Decodes page pictures on a small thread pool and shows one of them in a scrollable view, with no
 * more pixels than the zoom needs where the format allows it. LoadFile finds the picture's size,
 * Relayout sizes the canvas from it, and RequestDecode queues a decode only if the image in hand
 * is too small. The result comes back as a queued signal to OnImageLoaded, which accepts only the
 * pending ticket. FKept survives Clear, so an edited picture can be shown again without a decode.
 */
#include "qxImpDocViewers.h"

#include "documents/utImageOps.h"

#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QResizeEvent>
#include <QScrollBar>

// ---- loader ---------------------------------------------------------------------------

TImpDocImageLoader::TImpDocImageLoader(QObject* parent) : QObject(parent) {
    // Two decodes at a time: one for the page shown, one for the thumbnails.
    FPool.setMaxThreadCount(2);
}

TImpDocImageLoader::~TImpDocImageLoader() {
    // Jobs capture this, so none may outlive the loader: the queued ones are dropped, then the
    // running ones are awaited.
    FPool.clear();
    FPool.waitForDone();
}

void TImpDocImageLoader::CancelPending() {
    // A decode already running is not interrupted and still reports its result, which is why
    // receivers must compare tickets.
    FPool.clear();
}

void TImpDocImageLoader::WaitForDone() {
    FPool.waitForDone();
}

QImage TImpDocImageLoader::DecodeImage(const QString& path, const QSize& bound, QSize* fullSize) {
    QImageReader reader(path);
    if (!reader.canRead()) {
        // A format Qt has no reader for (PCX): the image library reads it whole.
        QImage image = ImageOps::ReadImage(path);
        if (fullSize)
            *fullSize = image.size();
        if (!image.isNull() && bound.isValid() &&
            (image.width() > bound.width() || image.height() > bound.height()))
            image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // A picture turned by its EXIF orientation is decoded unturned first.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    // The tested bit is set in each of the four orientations with a quarter turn, so 270 degrees
    // is covered too. A picture stored as 4000 x 3000 then counts as 3000 x 4000.
    const QSize shown = turned ? size.transposed() : size;
    if (fullSize)
        *fullSize = shown;
    if (size.isValid() && bound.isValid() &&
        (shown.width() > bound.width() || shown.height() > bound.height())) {
        QSize scaled = shown.scaled(bound, Qt::KeepAspectRatio);
        scaled = scaled.expandedTo(QSize(1, 1));
        // The reader scales before it turns, so it needs the size in the stored orientation: 3000
        // x 4000 in a bound of 600 x 600 gives 450 x 600, passed as 600 x 450.
        reader.setScaledSize(turned ? scaled.transposed() : scaled);
    }
    QImage image = reader.read();
    // Without a size in the header no scaling was set, so the decoded image has the full size.
    if (fullSize && !size.isValid() && !image.isNull())
        *fullSize = image.size();
    return image;
}

QImage TImpDocImageLoader::RenderPdfThumbnail(const QString& path, const QSize& size) {
    QPdfDocument pdf;
    if (pdf.load(path) != QPdfDocument::Error::None || pdf.pageCount() < 1)
        return {};
    const QSizeF page = pdf.pagePointSize(0);
    if (page.isEmpty())
        return {};
    // The page is fitted by its proportions, enlarged if need be: 595 x 842 points in 200 x 200
    // give 141 x 200 pixels.
    const QSize target = page.toSize().scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QImage rendered = pdf.render(0, target);
    if (rendered.isNull())
        return {};
    // Pages render on a transparent ground; a thumbnail shows the paper.
    QImage paper(rendered.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, rendered);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(paper.rect().adjusted(0, 0, -1, -1));
    painter.end();
    return paper;
}

quint64 TImpDocImageLoader::LoadImage(const QString& path, const QSize& bound) {
    // Tickets start at 1 and both kinds of request share the counter; the view uses 0 for no
    // decode pending.
    const quint64 ticket = ++FNextTicket;
    FPool.start([this, ticket, path, bound] {
        QSize full;
        const QImage image = DecodeImage(path, bound, &full);
        // The signal is emitted in the loader's own thread, and after a failed decode too, with a
        // null image, so that a receiver can stop waiting.
        QMetaObject::invokeMethod(
            this, [this, ticket, path, image, full] { Q_EMIT ImageLoaded(ticket, path, image, full); },
            Qt::QueuedConnection);
    });
    return ticket;
}

quint64 TImpDocImageLoader::LoadThumbnail(const QString& path, const QSize& size) {
    const quint64 ticket = ++FNextTicket;
    FPool.start([this, ticket, path, size] {
        QImage image;
        if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            image = RenderPdfThumbnail(path, size);
        else
            image = DecodeImage(path, size);
        // DecodeImage returns the full picture when the header gives no size, so it is shrunk
        // here.
        if (!image.isNull() && (image.width() > size.width() || image.height() > size.height()))
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QMetaObject::invokeMethod(
            this, [this, ticket, path, image] { Q_EMIT ThumbnailLoaded(ticket, path, image); },
            Qt::QueuedConnection);
    });
    return ticket;
}

// ---- picture viewer -----------------------------------------------------------------------

// Draws the decoded picture stretched over its own size: the size of the picture at
// the zoom, whatever the resolution of the decode in hand.
class TImpDocImageView::TCanvas : public QWidget {
public:
    explicit TCanvas(TImpDocImageView* view) : QWidget(view), FView(view) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().window());
        const QImage& image = FView->FImage;
        if (image.isNull())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, image.size() != size());
        painter.drawImage(rect(), image);
    }

private:
    TImpDocImageView* FView;
};

TImpDocImageView::TImpDocImageView(QWidget* parent) : QScrollArea(parent) {
    FCanvas = new TCanvas(this);
    setWidget(FCanvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
    connect(&FLoader, &TImpDocImageLoader::ImageLoaded, this, &TImpDocImageView::OnImageLoaded);
}

TImpDocImageView::~TImpDocImageView() = default;

bool TImpDocImageView::LoadFile(const QString& path) {
    Clear();
    // The stamp is compared last because it takes reading and digesting the whole file. An
    // unreadable file has an empty stamp, which cannot match, as KeepDrawing refuses empty ones.
    if (!FKept.Path.isEmpty() && FKept.Path == path && FKept.Stamp == ImageOps::FileStamp(path)) {
        FPath = path;
        FFullSize = FKept.FullSize;
        FImage = FKept.Image;
        FZoom = 100;
        SetWholePage();
        return true;
    }
    FKept = TKept();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!reader.canRead()) {
        // Formats Qt cannot read are decoded by the image library.
        size = ImageOps::PingSize(path);
        if (!size.isValid())
            return false;
    } else if (!size.isValid()) {
        // Some formats know their size only after a decode; those are small.
        const QImage image = reader.read();
        if (image.isNull())
            return false;
        // This is already the full decode, so RequestDecode will find it large enough and queue
        // none.
        FImage = image;
        size = image.size();
    } else if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
        size.transpose();
    }
    FPath = path;
    FFullSize = size;
    // Straight to the whole page: passing through actual size would ask for a full
    // decode that the fitted view does not need.
    FZoom = 100;
    SetWholePage();
    return true;
}

void TImpDocImageView::Clear() {
    FLoader.CancelPending();
    FPath.clear();
    FFullSize = QSize();
    FImage = QImage();
    // A decode still running can no longer match, as no ticket is 0.
    FPendingTicket = 0;
    FPendingSize = QSize();
    FCanvas->resize(0, 0);
    FCanvas->update();
}

void TImpDocImageView::SetWholePage() {
    FMode = TZoomMode::WholePage;
    Relayout();
}

void TImpDocImageView::SetActualSize() {
    SetZoom(100);
}

void TImpDocImageView::SetZoom(double percent) {
    FMode = TZoomMode::Percent;
    FZoom = qBound(kMinPercent, percent, kMaxPercent);
    Relayout();
}

bool TImpDocImageView::ZoomIn() {
    if (!HasPicture() || FZoom * 1.25 > kMaxPercent)
        return false;
    SetZoom(FZoom * 1.25);
    return true;
}

bool TImpDocImageView::ZoomOut() {
    if (!HasPicture() || FZoom * 0.75 < kMinPercent)
        return false;
    SetZoom(FZoom * 0.75);
    return true;
}

void TImpDocImageView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (FMode == TZoomMode::WholePage)
        Relayout();
}

namespace {

// The zoom in percent that shows the whole picture in the room, never larger than the
// picture itself.
double WholePageZoom(const QSize& room, const QSize& full) {
    // The tighter side decides: 2480 x 3508 in a room of 800 x 600 gives min(0.323, 0.171), about
    // 17 percent. Full must not be empty, which both callers check, or this divides by zero.
    const double fit = qMin(double(room.width()) / full.width(), double(room.height()) / full.height());
    return qBound(TImpDocImageView::kMinPercent / 100, qMin(1.0, fit), TImpDocImageView::kMaxPercent / 100) *
           100;
}

QSize Zoomed(const QSize& full, double zoom) {
    return QSize(qMax(1, qRound(full.width() * zoom / 100)), qMax(1, qRound(full.height() * zoom / 100)));
}

} // namespace

void TImpDocImageView::Relayout() {
    if (!HasPicture()) {
        FCanvas->resize(0, 0);
        return;
    }
    // maximumViewportSize is the room without scroll bars, so bars left from a larger zoom do not
    // make the fit smaller.
    if (FMode == TZoomMode::WholePage)
        FZoom = WholePageZoom(maximumViewportSize(), FFullSize);
    FCanvas->resize(Zoomed(FFullSize, FZoom));
    FCanvas->update();
    Q_EMIT ZoomChanged(FZoom);
    RequestDecode();
}

QSize TImpDocImageView::ShownSize() const {
    // The size shown in device pixels, never more than the picture.
    return (QSizeF(FCanvas->size()) * devicePixelRatioF()).toSize().boundedTo(FFullSize);
}

TImpDocImageView::TFit TImpDocImageView::Fit() const {
    TFit fit;
    fit.Room = maximumViewportSize();
    fit.Mode = FMode;
    fit.Zoom = FZoom;
    fit.Ratio = devicePixelRatioF();
    return fit;
}

QSize TImpDocImageView::TFit::Need(const QSize& fullSize) const {
    if (fullSize.isEmpty())
        return QSize();
    // These are the same steps as in Relayout and ShownSize, so a picture made to this size needs
    // no further decode while the view stays as it was.
    const double zoom = Mode == TZoomMode::WholePage ? WholePageZoom(Room, fullSize) : Zoom;
    return (QSizeF(Zoomed(fullSize, zoom)) * Ratio).toSize().boundedTo(fullSize);
}

void TImpDocImageView::ShowChanged(const QImage& image, const QSize& fullSize) {
    if (!HasPicture() || image.isNull() || fullSize.isEmpty())
        return;
    FLoader.CancelPending();
    // Without this, a decode of the old content that is already running would replace the changed
    // picture when it arrives.
    FPendingTicket = 0;
    FKept = TKept();
    FFullSize = fullSize;
    FImage = image;
    Relayout();
    Q_EMIT PictureReady();
}

void TImpDocImageView::KeepDrawing(const QByteArray& stamp) {
    if (!HasPicture() || FImage.isNull() || stamp.isEmpty())
        return;
    FKept = TKept{FPath, stamp, FImage, FFullSize};
}

void TImpDocImageView::RequestDecode() {
    // For 2480 x 3508 at 25 percent this is 620 x 877, or 1240 x 1754 on a screen with a pixel
    // ratio of 2.
    const QSize need = ShownSize();
    const QSize have = FImage.size();
    if (have.width() >= need.width() && have.height() >= need.height() && !FImage.isNull()) {
        FPendingTicket = 0;
        return;
    }
    // A pending decode that is large enough is left to finish, so repeated resizing does not
    // restart it.
    if (FPendingTicket != 0 && FPendingSize.width() >= need.width() && FPendingSize.height() >= need.height())
        return;
    FLoader.CancelPending();
    FPendingSize = need;
    FPendingTicket = FLoader.LoadImage(FPath, need == FFullSize ? QSize() : need);
}

void TImpDocImageView::OnImageLoaded(quint64 ticket, const QString& path, const QImage& image, const QSize&) {
    if (ticket != FPendingTicket || path != FPath)
        return;
    FPendingTicket = 0;
    // After a failed decode the earlier drawing stays, and the cleared ticket ends the loading
    // state.
    if (!image.isNull())
        FImage = image;
    FCanvas->update();
    Q_EMIT PictureReady();
}
