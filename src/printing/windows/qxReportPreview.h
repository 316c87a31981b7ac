#pragma once

#include "printing/model/utPrnSheetHost.h"

#include <QAbstractScrollArea>
#include <QImage>

// Shows or hides a sheet's preview: in the print window the previews share one stack
// of the host panel, and the one shown is its current widget.
void ShowPreview(QWidget* preview, bool visible);

// The preview of a report sheet: one page at a time on a grey desk, at a zoom that
// fits the whole page, the page width, the page's real size on the screen, or any
// percentage. Only the page shown is painted, so a long report opens as fast as a
// short one; the painted page is kept until the page, the zoom or the size changes.
class TReportPreview : public QAbstractScrollArea, public TReportView {
    Q_OBJECT
public:
    explicit TReportPreview(QWidget* parent = nullptr);

    void SetDocument(std::shared_ptr<const TReportDocument> document) override;
    void SetOverPrint(bool overPrint) override;
    void SetVisible(bool visible) override;
    int PageNo() const override { return FPageNo; }
    void GotoPage(int page) override;
    int ZoomMode() const override { return FZoomMode; }
    void SetZoomMode(int mode) override;
    int ZoomPercent() const override;
    void SetZoomPercent(int percent) override;

    int PageCount() const;
    const TReportDocument* Document() const { return FDocument.get(); }
    // The page as painted on the screen (for tests and pictures).
    QImage PageImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Screen pixels per millimetre at the current zoom.
    double Scale() const;
    QSizeF PageSizeMm() const;
    void UpdateScrollBars();
    void Changed();
    double ScreenDpi() const;

    std::shared_ptr<const TReportDocument> FDocument;
    bool FOverPrint = false;
    int FPageNo = 0;
    int FZoomMode = zmPageWidth;
    int FPercent = 100;
    QImage FCache;
    QString FCacheKey;
};
