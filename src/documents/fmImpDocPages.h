#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPdfDocument;
class QPdfView;
class QPrinter;
class QStackedWidget;
class QToolBar;
class TImpDoc;
class QMenu;
class TImpDocImageEdit;
class TImpDocImageLoader;
class TImpDocImageView;
class TImpDocPage;
class TImpDocWorkSet;

// How the page area behaves in the window that holds it. The documents window uses
// the defaults; the relation window deletes pages without asking, shows the page
// number without taking one, leaves the percent box unfiltered and prints without
// the pre-check.
struct TImpDocPageOptions {
    bool ConfirmDelete = true;
    bool PageBoxEditable = true;
    bool PercentKeyFilter = true;
    bool PrintPreCheck = true;
};

// The page area of the document windows: the page list with a thumbnail of every
// picture and PDF page (made in the background and kept for the life of the window),
// the three viewers (pictures in a zoomable view, PDF pages in a PDF view, other files
// as one large icon), the page commands, page navigation, zoom, printing and opening
// a page with the associated program. It works on the current document of a work set;
// the window around it owns the work set and puts the commands into its tool bar and
// menus.
class TImpDocPageArea : public QWidget {
    Q_OBJECT
public:
    explicit TImpDocPageArea(const TImpDocPageOptions& options, QWidget* parent = nullptr);
    ~TImpDocPageArea() override;

    void SetWorkSet(TImpDocWorkSet* workSet);
    TImpDocWorkSet* WorkSet() const { return FWorkSet; }

    // The commands, by object name: "AddPageBtn" 添加页, "DelPageBtn" 删除页, "ScanBtn"
    // 扫描录入, "TwainBtn" 选择TWAIN源, "FirstBtn" 第一页, "PriorBtn" 前一页, "NextBtn"
    // 下一页, "LastBtn" 最后一页, "ZoomInBtn" 放大, "ZoomOutBtn" 缩小, "ActualBtn" 实际尺寸,
    // "FitBtn" 整页显示, "PrintAllBtn", "PrintCurBtn", "OpenExternalBtn" 使用外部文件查看.
    QAction* Action(const QString& name) const;
    QLineEdit* PageEdit() const { return FPageEdit; }
    QLineEdit* PercentEdit() const { return FPercentEdit; }
    QLineEdit* FileNameEdit() const { return FFileNameEdit; }
    QListWidget* PageList() const { return FPageList; }
    TImpDocImageView* ImageView() const { return FImageView; }
    QPdfView* PdfView() const { return FPdfView; }
    QPdfDocument* PdfDocument() const { return FPdf; }
    QListWidget* IconView() const { return FIconView; }
    // The viewer shown: ImageView, PdfView, IconView or none.
    QWidget* CurrentViewer() const;

    // The image adjustments of the picture shown, and their menu (made with the
    // caption of the first call).
    TImpDocImageEdit* ImageEdit() const { return FImageEdit; }
    QMenu* ImageMenu(const QString& caption);

    // Navigation, the page-number box, zoom and the file-name box, in tool-bar order.
    void AddPageTools(QToolBar* bar);

    // Lists the current document's pages (fetching missing working copies; failures
    // reported once) and shows its first page.
    void FillPageList();
    // Shows page n (1-based; outside the range: 1) of the current document.
    void ShowPage(int n);
    // Nothing listed or shown (no current document, or a rebuild under way).
    void ClearPages();
    void SetRebuilding(bool rebuilding) { FRebuilding = rebuilding; }

    void AddPages();
    void DeletePage();
    void PrintAll();
    void PrintCurrent();
    void OpenExternal();
    // After an image edit saved into the working copy of the page shown: the page is
    // stored at the next save and shown again.
    void ImageChanged();
    // Enables the commands for the state of the work set.
    void UpdateCommands();

    // Extensions shown in the picture view and printed: ICO JPG JPEG PNG BMP TIF TIFF
    // PCX TGA.
    static bool IsImageFile(const QString& fileName);
    static bool IsPdfFile(const QString& fileName);

    // The print dialog; tests install one that sets up a PDF printer. True to print.
    using TPrintDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;
    static TPrintDialog SetPrintDialog(TPrintDialog dialog);

    // Pictures and PDF pages the thumbnails are made of, and those already made.
    int ThumbnailsPending() const { return FThumbTickets.size(); }
    bool HasThumbnail(const QString& path) const;

Q_SIGNALS:
    // The work set changed (pages added or deleted): the window updates its save
    // command and captions.
    void Changed();
    // A page was shown (or cleared).
    void PageShown();
    void ThumbnailsDone();

private:
    QAction* MakeAction(const QString& name, const QString& text);
    void OnPageEditReturn();
    void OnPercentEdited(const QString& text);
    void OnZoomChanged(double percent);
    void OnThumbnail(quint64 ticket, const QString& path, const QImage& image);
    void RequestThumbnails();
    QString ThumbnailKey(const QString& path) const;
    bool PrintDocuments(const QList<TImpDoc*>& docs, bool preCheck);
    // The pre-check over the documents; false to stop.
    bool PrintPreCheck(const QList<TImpDoc*>& docs);
    void SetZoomEnabled(bool enabled);
    void UpdateImageEdit();

    TImpDocPageOptions FOptions;
    TImpDocWorkSet* FWorkSet = nullptr;
    QHash<QString, QAction*> FActions;
    QLineEdit* FPageEdit;
    QLineEdit* FPercentEdit;
    QLineEdit* FFileNameEdit;
    QListWidget* FPageList;
    QStackedWidget* FViewers;
    TImpDocImageView* FImageView;
    QPdfView* FPdfView;
    QPdfDocument* FPdf;
    QListWidget* FIconView;
    QWidget* FBlank;
    TImpDocImageLoader* FThumbLoader;
    TImpDocImageEdit* FImageEdit;
    QHash<QString, QImage> FThumbnails;    // key: path, size and time of the file
    QHash<quint64, QString> FThumbTickets; // ticket -> path
    bool FRebuilding = false;
};
