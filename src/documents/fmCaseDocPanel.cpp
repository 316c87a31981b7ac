/*
 * Builds the document list and page panel for a case and fills them from a TImpDocWorkSet that
 * exists only between a successful Load and Close. Clicking a document fills the page list,
 * fetches its pages and selects the first one, and that selection drives the preview. A page goes
 * either to the PDF view or, as a decoded picture, to a label in a scroll area. The zoom commands
 * act on whichever of the two is in front. Without a work set, the selection and refresh methods
 * do nothing.
 */
#include "fmCaseDocPanel.h"

#include "data/utAppState.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "utImpDoc.h"
#include "utImpDocWorkSet.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// One zoom step multiplies or divides by this factor, so a step in and a step out cancel: 1.0 to
// 1.25 and back to 1.0.
constexpr double kZoomStep = 1.25;
const char* const kPanelColor = "background: #fffbf0;"; // the pale panel colour of the case window
} // namespace

// Both panels are children of the given parent, not of this object, because they are placed
// separately in its window. The destructor still clears them through Close, so this object must go
// before the parent deletes its children.
TImpDocCasePanel::TImpDocCasePanel(QWidget* parent) : TCaseDocPanel(parent) {
    // The document list, below the sheet tree.
    FDocList = new QWidget(parent);
    FDocList->setObjectName(QStringLiteral("ImpDocPanel"));
    auto* listLayout = new QVBoxLayout(FDocList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("要件列表"), FDocList);
    caption->setObjectName(QStringLiteral("Label1"));
    auto* refresh = new QPushButton(QStringLiteral("刷新"), FDocList);
    refresh->setObjectName(QStringLiteral("cxButton1"));
    header->addWidget(caption);
    header->addStretch();
    header->addWidget(refresh);
    listLayout->addLayout(header);
    FDocTree = new QTreeWidget(FDocList);
    FDocTree->setObjectName(QStringLiteral("ImpDocTree"));
    FDocTree->setHeaderHidden(true);
    FDocTree->setRootIsDecorated(false);
    FDocTree->setStyleSheet(QString::fromLatin1(kPanelColor));
    listLayout->addWidget(FDocTree);
    connect(refresh, &QPushButton::clicked, this, &TImpDocCasePanel::Refresh);
    // Reacts to clicks rather than to a change of the current item, so clicking the same document
    // again fetches and shows its pages anew.
    connect(FDocTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { SelectDocument(FDocTree->indexOfTopLevelItem(item)); });

    // The page panel, in the place of the sheet panel.
    FPagePanel = new QWidget(parent);
    FPagePanel->setObjectName(QStringLiteral("ImpPagePanel"));
    FPagePanel->hide();
    auto* pageLayout = new QHBoxLayout(FPagePanel);
    auto* left = new QVBoxLayout;
    FNoPages = new QLabel(QStringLiteral("该要件没有附件。"), FPagePanel);
    FNoPages->setObjectName(QStringLiteral("NoPagesLabel"));
    FPageList = new QListWidget(FPagePanel);
    FPageList->setObjectName(QStringLiteral("PageList"));
    FPageList->setFixedWidth(240);
    left->addWidget(new QLabel(QStringLiteral("名称"), FPagePanel));
    left->addWidget(FPageList);
    left->addWidget(FNoPages);
    pageLayout->addLayout(left);
    auto* right = new QVBoxLayout;
    auto* bar = new QHBoxLayout;
    auto* previewCaption = new QLabel(QStringLiteral("        预览"), FPagePanel);
    previewCaption->setObjectName(QStringLiteral("Panel1"));
    bar->addWidget(previewCaption);
    bar->addStretch();
    // The order matters: the connections below pick the buttons by position, so a new or moved
    // entry needs the indices there changed too.
    const QList<QPair<QString, QString>> buttons{{QStringLiteral("ViewBtn1"), QStringLiteral("放大")},
                                                 {QStringLiteral("ViewBtn2"), QStringLiteral("缩小")},
                                                 {QStringLiteral("ViewBtn3"), QStringLiteral("实际尺寸")},
                                                 {QStringLiteral("ViewBtn4"), QStringLiteral("整页显示")}};
    QList<QPushButton*> viewButtons;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.second, FPagePanel);
        button->setObjectName(b.first);
        bar->addWidget(button);
        viewButtons << button;
    }
    connect(viewButtons.at(0), &QPushButton::clicked, this, &TImpDocCasePanel::ZoomIn);
    connect(viewButtons.at(1), &QPushButton::clicked, this, &TImpDocCasePanel::ZoomOut);
    connect(viewButtons.at(2), &QPushButton::clicked, this, &TImpDocCasePanel::ActualSize);
    connect(viewButtons.at(3), &QPushButton::clicked, this, &TImpDocCasePanel::FitPage);
    right->addLayout(bar);
    FPreview = new QStackedWidget(FPagePanel);
    FImageArea = new QScrollArea(FPreview);
    FImageArea->setObjectName(QStringLiteral("ImpImage"));
    FImageArea->setAlignment(Qt::AlignCenter);
    // Created without a parent because setWidget hands it to the scroll area.
    FImage = new QLabel;
    FImage->setAlignment(Qt::AlignCenter);
    FImageArea->setWidget(FImage);
    // The label keeps the size ShowImage gives it; a resizable widget would be stretched to the
    // viewport and a zoomed picture could not be scrolled properly.
    FImageArea->setWidgetResizable(false);
    FPdfDocument = new QPdfDocument(this);
    FPdf = new QPdfView(FPreview);
    FPdf->setObjectName(QStringLiteral("ImpPdf"));
    FPdf->setDocument(FPdfDocument);
    FPdf->setPageMode(QPdfView::PageMode::MultiPage);
    FPreview->addWidget(FImageArea);
    FPreview->addWidget(FPdf);
    right->addWidget(FPreview, 1);
    pageLayout->addLayout(right, 1);
    connect(FPageList, &QListWidget::currentRowChanged, this, &TImpDocCasePanel::SelectPage);
}

TImpDocCasePanel::~TImpDocCasePanel() {
    Close();
}

// Replaces whatever case was loaded before. Returns false, with no message and no work set left,
// when the case's documents are not ready or opening them throws; on success only the document
// list is filled and no document is chosen yet.
bool TImpDocCasePanel::Load(const TRecItem& item) {
    Close();
    try {
        FWorkSet = std::make_unique<TImpDocWorkSet>(item, AppState().SessionUserID);
        if (FWorkSet->Open() != TImpDocWorkSet::kOpenReady) {
            FWorkSet.reset();
            return false;
        }
    } catch (const EQxError&) {
        FWorkSet.reset();
        return false;
    }
    ListDocuments();
    return true;
}

// The list is rebuilt from the work set even if the reload failed, after the error has been shown.
void TImpDocCasePanel::Refresh() {
    if (!FWorkSet)
        return;
    try {
        FWorkSet->Rebuild(true);
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
    ListDocuments();
}

void TImpDocCasePanel::Close() {
    // The work set goes before the lists are cleared: clearing the page list can signal a change
    // of row, and SelectPage then finds nothing to act on.
    if (FWorkSet) {
        FWorkSet->Close();
        FWorkSet.reset();
    }
    FDocTree->clear();
    FPageList->clear();
    FPdfDocument->close();
    FImage->clear();
    FPicture = QImage();
}

void TImpDocCasePanel::ListDocuments() {
    FDocTree->clear();
    FPageList->clear();
    if (!FWorkSet)
        return;
    for (TImpDoc* doc : FWorkSet->Documents()) {
        auto* node = new QTreeWidgetItem(FDocTree, QStringList{doc->ImpDocName});
        // The node carries the document's number, not its pointer, so that a rebuild of the work
        // set leaves no stale pointers in the tree; SelectDocument looks the document up again.
        node->setData(0, Qt::UserRole, doc->ImpDocNum);
    }
}

void TImpDocCasePanel::SelectDocument(int index) {
    if (!FWorkSet || index < 0 || index >= FDocTree->topLevelItemCount())
        return;
    TImpDoc* doc = FWorkSet->FindDocument(FDocTree->topLevelItem(index)->data(0, Qt::UserRole).toInt());
    FWorkSet->SetCurrentDocument(doc);
    // Signals stay blocked while the list is refilled; otherwise SelectPage could run for a
    // half-filled list before the pages are fetched.
    FPageList->blockSignals(true);
    FPageList->clear();
    if (doc)
        FPageList->addItems(FWorkSet->PageTexts(doc));
    FPageList->blockSignals(false);
    FNoPages->setVisible(FPageList->count() == 0);
    Q_EMIT DocumentSelected();
    if (!doc)
        return;
    // Pages that could not be fetched are reported together, and the others can still be viewed.
    const QStringList failed = FWorkSet->FetchPages(doc);
    if (!failed.isEmpty())
        ShowWarning(TImpDocWorkSet::FetchFailureText(failed));
    // Sets off SelectPage through currentRowChanged, which is how the first page reaches the
    // preview.
    if (FPageList->count() > 0)
        FPageList->setCurrentRow(0);
}

// Shows the page at a list row. An empty list reports row -1, which is ignored.
void TImpDocCasePanel::SelectPage(int row) {
    if (!FWorkSet || row < 0)
        return;
    bool fetched = false;
    // List rows count from 0 and pages from 1, hence the + 1.
    TImpDocPage* page = FWorkSet->ShowPage(row + 1, &fetched);
    if (!page)
        return;
    const QString path = FWorkSet->WorkingCopyPath(page);
    if (!fetched || !QFileInfo::exists(path)) {
        ShowWarning(QStringLiteral("该要件对应的文件已不存在或不可访问！"));
        return;
    }
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        FPdfDocument->load(path);
        FPreview->setCurrentWidget(FPdf);
        return;
    }
    QImageReader reader(path);
    // Applies the orientation stored in the picture, so photographs taken sideways appear upright.
    reader.setAutoTransform(true);
    // The full-size picture is kept and every zoom scales from it, so repeated zooming does not
    // blur the image further.
    FPicture = reader.read();
    if (FPicture.isNull()) {
        ShowWarning(QStringLiteral("该要件对应的文件已不存在或不可访问！"));
        return;
    }
    FPreview->setCurrentWidget(FImageArea);
    ShowImage();
}

void TImpDocCasePanel::ShowImage() {
    if (FPicture.isNull())
        return;
    double scale = FZoom;
    if (FFit) {
        const QSize room = FImageArea->viewport()->size();
        // Fitting only shrinks. A 2000 x 1000 picture in a 500 x 400 viewport gives 0.25 and 0.4;
        // the smaller, 0.25, shows it whole at 500 x 250. A small picture stays at 1.0.
        scale = qMin(
            1.0, qMin(double(room.width()) / FPicture.width(), double(room.height()) / FPicture.height()));
        if (scale <= 0)
            scale = 1.0;
    }
    // At least one pixel each way, because a very small scale would round to 0 and give an empty
    // pixmap.
    const QSize size(qMax(1, int(FPicture.width() * scale)), qMax(1, int(FPicture.height() * scale)));
    FImage->setPixmap(
        QPixmap::fromImage(FPicture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    FImage->resize(size);
}

// The PDF view keeps its own zoom, while FZoom and FFit belong to pictures and carry over from one
// picture to the next. Fitting leaves FZoom alone, so the first step after it starts from the last
// chosen zoom, not from the fitted scale.
void TImpDocCasePanel::ZoomIn() {
    if (FPreview->currentWidget() == FPdf) {
        FPdf->setZoomMode(QPdfView::ZoomMode::Custom);
        FPdf->setZoomFactor(FPdf->zoomFactor() * kZoomStep);
        return;
    }
    FFit = false;
    FZoom *= kZoomStep;
    ShowImage();
}

void TImpDocCasePanel::ZoomOut() {
    if (FPreview->currentWidget() == FPdf) {
        FPdf->setZoomMode(QPdfView::ZoomMode::Custom);
        FPdf->setZoomFactor(FPdf->zoomFactor() / kZoomStep);
        return;
    }
    FFit = false;
    FZoom /= kZoomStep;
    ShowImage();
}

void TImpDocCasePanel::ActualSize() {
    if (FPreview->currentWidget() == FPdf) {
        FPdf->setZoomMode(QPdfView::ZoomMode::Custom);
        FPdf->setZoomFactor(1.0);
        return;
    }
    FFit = false;
    FZoom = 1.0;
    ShowImage();
}

void TImpDocCasePanel::FitPage() {
    if (FPreview->currentWidget() == FPdf) {
        FPdf->setZoomMode(QPdfView::ZoomMode::FitInView);
        return;
    }
    FFit = true;
    ShowImage();
}

void RegisterCaseDocPanel() {
    class TFactory : public ICaseDocPanelFactory {
    public:
        std::unique_ptr<TCaseDocPanel> Create(QWidget* parent) override {
            return std::make_unique<TImpDocCasePanel>(parent);
        }
    };
    // Static because only its address is handed over: the factory must outlive this call. Calling
    // again sets the same object.
    static TFactory factory;
    TService<ICaseDocPanelFactory>::Set(&factory);
}
