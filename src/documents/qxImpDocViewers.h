#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QScrollArea>
#include <QSize>
#include <QThreadPool>

// Decodes page pictures off the user-interface thread. A JPEG page asked for at a
// smaller size is decoded at that size (the JPEG library's scaled decoding), so a
// 300-dpi scan shown in a window costs a fraction of a full decode. PDF pages are
// rendered from their first page. Results come back as queued signals, tagged with
// the ticket the request returned; a result nobody waits for any more is dropped by
// its receiver.
class TImpDocImageLoader : public QObject {
    Q_OBJECT
public:
    explicit TImpDocImageLoader(QObject* parent = nullptr);
    // Waits for the decodes still running.
    ~TImpDocImageLoader() override;

    // A picture fitted into bound (no bound: full size). Returns the ticket.
    quint64 LoadImage(const QString& path, const QSize& bound);
    // A thumbnail of a picture or a PDF page, fitted into size.
    quint64 LoadThumbnail(const QString& path, const QSize& size);
    // Drops the requests that have not started.
    void CancelPending();
    void WaitForDone();

    // The same decode, on the calling thread.
    static QImage DecodeImage(const QString& path, const QSize& bound, QSize* fullSize = nullptr);
    static QImage RenderPdfThumbnail(const QString& path, const QSize& size);

Q_SIGNALS:
    void ImageLoaded(quint64 ticket, const QString& path, const QImage& image, const QSize& fullSize);
    void ThumbnailLoaded(quint64 ticket, const QString& path, const QImage& image);

private:
    QThreadPool FPool;
    quint64 FNextTicket = 0;
};

// The picture viewer ("ImpImage"): a zoomable, scrollable view of one page picture.
// Zoom is whole page, actual size or a percent from 10 to 300. The picture is decoded
// in the background at the size shown and again at a larger size when the clerk zooms
// in; until then the smaller decode is drawn stretched, so the view never waits.
class TImpDocImageView : public QScrollArea {
    Q_OBJECT
public:
    enum class TZoomMode { WholePage, Percent };
    static constexpr double kMinPercent = 10;
    static constexpr double kMaxPercent = 300;

    explicit TImpDocImageView(QWidget* parent = nullptr);
    ~TImpDocImageView() override;

    // Shows the picture of the file at whole-page zoom; false when the file is no
    // picture Qt can read (nothing is shown then).
    bool LoadFile(const QString& path);
    void Clear();
    bool HasPicture() const { return !FFullSize.isEmpty(); }
    const QString& FileName() const { return FPath; }
    // The picture's own size in pixels.
    QSize PictureSize() const { return FFullSize; }
    // The decode drawn now (smaller than the picture while a larger one is loading).
    const QImage& Decoded() const { return FImage; }
    // True while a decode for the current zoom has not arrived.
    bool Loading() const { return FPendingTicket != 0; }

    TZoomMode ZoomMode() const { return FMode; }
    // The zoom in percent of the picture's own size.
    double Zoom() const { return FZoom; }
    void SetWholePage();
    void SetActualSize();
    // Percent mode at the value, kept within 10 … 300.
    void SetZoom(double percent);
    // ×1.25 unless that passes 300; ×0.75 unless that falls below 10. False when
    // nothing changed.
    bool ZoomIn();
    bool ZoomOut();

    // How the view fits a picture at the zoom it shows now, taken on the user-interface
    // thread so that a worker can make a picture of the right size for it.
    struct TFit {
        QSize Room;      // the viewport
        qreal Ratio = 1; // device pixels a pixel of the viewport
        TZoomMode Mode = TZoomMode::WholePage;
        double Zoom = 100;
        // The decode the view needs to show a picture of the size.
        QSize Need(const QSize& fullSize) const;
    };
    TFit Fit() const;
    // Draws a changed picture of the file shown (an image adjustment), image being the
    // picture fitted as Fit().Need(fullSize) asks, before the file holds it.
    void ShowChanged(const QImage& image, const QSize& fullSize);
    // The file now holds the picture drawn, its content being stamp (ImageOps::FileStamp):
    // showing the file again (the page list refilled) reuses the drawing while the file
    // keeps that content.
    void KeepDrawing(const QByteArray& stamp);

Q_SIGNALS:
    // The zoom changed (the percent box follows it).
    void ZoomChanged(double percent);
    // A decode for the current zoom has been drawn.
    void PictureReady();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class TCanvas;
    void Relayout();
    QSize ShownSize() const;
    void RequestDecode();
    void OnImageLoaded(quint64 ticket, const QString& path, const QImage& image, const QSize& fullSize);

    TImpDocImageLoader FLoader;
    TCanvas* FCanvas;
    QString FPath;
    QSize FFullSize;
    QImage FImage;
    TZoomMode FMode = TZoomMode::WholePage;
    double FZoom = 100;
    quint64 FPendingTicket = 0;
    QSize FPendingSize;
    // The drawing kept by KeepDrawing, with the file's stamp at that time.
    struct TKept {
        QString Path;
        QByteArray Stamp;
        QImage Image;
        QSize FullSize;
    } FKept;
};
