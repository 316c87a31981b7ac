#pragma once

#include "sheets/windows/utCaseDocPanel.h"

#include <QImage>
#include <QPointer>
#include <memory>

class QLabel;
class QListWidget;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTreeWidget;
class TImpDocWorkSet;

// The case window's document panel: the documents of the case, the pages of the
// chosen document and a preview of the chosen page (pictures and PDF files). It only
// shows; the documents window is where documents are changed.
class TImpDocCasePanel : public TCaseDocPanel {
    Q_OBJECT
public:
    explicit TImpDocCasePanel(QWidget* parent);
    ~TImpDocCasePanel() override;

    QWidget* DocumentList() const override { return FDocList; }
    QWidget* PagePanel() const override { return FPagePanel; }
    bool Load(const TRecItem& item) override;
    void Refresh() override;
    void Close() override;

    QTreeWidget* DocTree() const { return FDocTree; }
    QListWidget* PageList() const { return FPageList; }
    QLabel* ImageLabel() const { return FImage; }
    QPdfView* PdfView() const { return FPdf; }
    // Zoom of the picture preview (1 = actual size).
    double Zoom() const { return FZoom; }
    bool FitWindow() const { return FFit; }

    void SelectDocument(int index);
    void SelectPage(int row);
    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void FitPage();

private:
    void ListDocuments();
    void ShowImage();

    QWidget* FDocList;
    QTreeWidget* FDocTree;
    QWidget* FPagePanel;
    QLabel* FNoPages;
    QListWidget* FPageList;
    QStackedWidget* FPreview;
    QScrollArea* FImageArea;
    QLabel* FImage;
    QPdfView* FPdf;
    QPdfDocument* FPdfDocument;
    std::unique_ptr<TImpDocWorkSet> FWorkSet;
    QImage FPicture;
    double FZoom = 1.0;
    bool FFit = true;
};

// Registers the panel with the case window.
void RegisterCaseDocPanel();
