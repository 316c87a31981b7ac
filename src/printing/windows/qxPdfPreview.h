#pragma once

#include "printing/model/utPrnSheetHost.h"

#include <QPdfView>

class QPdfDocument;

// The preview of a word-processor sheet: its filled document as PDF, one page at a
// time, with the same page and zoom commands as a report preview.
class TPdfPreview : public QPdfView, public TPdfView {
    Q_OBJECT
public:
    explicit TPdfPreview(QWidget* parent = nullptr);
    ~TPdfPreview() override;

    void SetFile(const QString& pdfFile) override;
    void SetVisible(bool visible) override;
    int PageNo() const override;
    int PageCount() const override;
    void GotoPage(int page) override;
    int ZoomMode() const override { return FZoomMode; }
    void SetZoomMode(int mode) override;
    int ZoomPercent() const override;
    void SetZoomPercent(int percent) override;

private:
    void Changed();
    QPdfDocument* FDocument;
    int FZoomMode = zmPageWidth;
};
