/*
 * Shows the pages of one document: a thumbnail list on the left, a stack of viewers on the right,
 * and the actions that page, zoom, add, delete and print. FillPageList fetches the pages of the
 * work set's current document and rebuilds the list; ShowPage then picks a viewer for one page's
 * working copy and ends with PageShown. Commands that change pages alter the work set first, then
 * refill the list, go to the wanted page and emit Changed. Thumbnails arrive later, matched by
 * tickets that ClearPages drops. SetWorkSet comes before any of this and leaves the area empty
 * until it is filled.
 */
#include "fmImpDocPages.h"

#include "documents/fmImpDocImageEdit.h"
#include "documents/fmImpDocScan.h"
#include "documents/qxImpDocViewers.h"
#include "documents/utImpDoc.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/fmProgress.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QUrl>

namespace {

// Serves as the list's icon size, the size asked of the loader and the square each thumbnail is
// centred in, so the three agree.
const QSize kThumbSize(48, 48);

// The function sits in a local static, made at first use and returned by reference, so
// SetPrintDialog can replace it for every page area at once. The default shows the print dialog
// and answers true on OK.
TImpDocPageArea::TPrintDialog& PrintDialogHook() {
    static TImpDocPageArea::TPrintDialog dialog = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog box(&printer, parent);
        return box.exec() == QDialog::Accepted;
    };
    return dialog;
}

// The part after the last dot, without the dot: "scan.v2.jpg" gives "JPG". A name without a dot
// gives an empty text, which matches no file type.
QString Upper(const QString& fileName) {
    return QFileInfo(fileName).suffix().toUpper();
}

} // namespace

// The old function is handed back so that the caller can restore it later.
TImpDocPageArea::TPrintDialog TImpDocPageArea::SetPrintDialog(TPrintDialog dialog) {
    TPrintDialog previous = std::move(PrintDialogHook());
    PrintDialogHook() = std::move(dialog);
    return previous;
}

// Judges by the name alone and never opens the file. A picture whose LoadFile fails is still
// caught in ShowPage, which then falls back to the icon view.
bool TImpDocPageArea::IsImageFile(const QString& fileName) {
    // JPEG and PNG pictures are pictures too, whatever the older lists said.
    static const QStringList kImages{QStringLiteral("ICO"),  QStringLiteral("JPG"), QStringLiteral("JPEG"),
                                     QStringLiteral("PNG"),  QStringLiteral("BMP"), QStringLiteral("TIF"),
                                     QStringLiteral("TIFF"), QStringLiteral("PCX"), QStringLiteral("TGA")};
    return kImages.contains(Upper(fileName));
}

bool TImpDocPageArea::IsPdfFile(const QString& fileName) {
    return Upper(fileName) == u"PDF";
}

// The name is both the object name and the key in FActions, so it has to be unique: a second
// action of the same name would take the first one's place in the lookup.
QAction* TImpDocPageArea::MakeAction(const QString& name, const QString& text) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    FActions.insert(name, action);
    return action;
}

// An unknown name gives null. The code here uses the result directly, so a name has to match one
// passed to MakeAction letter for letter.
QAction* TImpDocPageArea::Action(const QString& name) const {
    return FActions.value(name);
}

TImpDocPageArea::TImpDocPageArea(const TImpDocPageOptions& options, QWidget* parent)
    : QWidget(parent), FOptions(options) {
    setObjectName(QStringLiteral("ImpPageArea"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split);

    FPageList = new QListWidget(split);
    FPageList->setObjectName(QStringLiteral("PageList"));
    FPageList->setViewMode(QListView::ListMode);
    FPageList->setIconSize(kThumbSize);
    FPageList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FPageList->setSelectionMode(QAbstractItemView::SingleSelection);
    FPageList->setContextMenuPolicy(Qt::CustomContextMenu);
    FPageList->setMinimumWidth(100);

    FViewers = new QStackedWidget(split);
    // An empty widget stands for "nothing shown"; CurrentViewer reports it as null.
    FBlank = new QWidget(FViewers);
    FImageView = new TImpDocImageView(FViewers);
    FImageView->setObjectName(QStringLiteral("ImpImage"));
    FPdf = new QPdfDocument(this);
    FPdfView = new QPdfView(FViewers);
    FPdfView->setObjectName(QStringLiteral("ImpPdf"));
    FPdfView->setDocument(FPdf);
    FPdfView->setPageMode(QPdfView::PageMode::MultiPage);
    FPdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    FIconView = new QListWidget(FViewers);
    FIconView->setObjectName(QStringLiteral("ImpList"));
    FIconView->setViewMode(QListView::IconMode);
    FIconView->setIconSize(QSize(96, 96));
    FIconView->setGridSize(QSize(240, 150));
    FIconView->setWordWrap(true);
    FIconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QWidget* w : {FBlank, static_cast<QWidget*>(FImageView), static_cast<QWidget*>(FPdfView),
                       static_cast<QWidget*>(FIconView)})
        FViewers->addWidget(w);
    FViewers->setCurrentWidget(FBlank);
    split->addWidget(FPageList);
    split->addWidget(FViewers);
    split->setStretchFactor(1, 1);
    split->setSizes({153, 600});

    FPageEdit = new QLineEdit(this);
    FPageEdit->setObjectName(QStringLiteral("PageEdit"));
    FPageEdit->setToolTip(QStringLiteral("页码"));
    FPageEdit->setMaxLength(2);
    FPageEdit->setFixedWidth(49);
    // UpdateCommands lifts this when there are at least two pages and the options allow typing a
    // page number.
    FPageEdit->setReadOnly(true);
    FPercentEdit = new QLineEdit(this);
    FPercentEdit->setObjectName(QStringLiteral("PercentEdit"));
    FPercentEdit->setToolTip(QStringLiteral("百分比"));
    FPercentEdit->setMaxLength(3);
    FPercentEdit->setFixedWidth(44);
    // Digits only, but an empty box passes too; OnPercentEdited then takes 100.
    if (FOptions.PercentKeyFilter)
        FPercentEdit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), FPercentEdit));
    FFileNameEdit = new QLineEdit(this);
    FFileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FFileNameEdit->setToolTip(QStringLiteral("文件名"));
    FFileNameEdit->setReadOnly(true);
    FFileNameEdit->setFixedWidth(119);

    connect(MakeAction(QStringLiteral("AddPageBtn"), QStringLiteral("添加页")), &QAction::triggered, this,
            &TImpDocPageArea::AddPages);
    connect(MakeAction(QStringLiteral("DelPageBtn"), QStringLiteral("删除页")), &QAction::triggered, this,
            &TImpDocPageArea::DeletePage);
    connect(MakeAction(QStringLiteral("ScanBtn"), QStringLiteral("扫描录入")), &QAction::triggered, this,
            [this] { ImpDocScan::ScanInto(this); });
    connect(MakeAction(QStringLiteral("TwainBtn"), QStringLiteral("选择TWAIN源")), &QAction::triggered, this,
            [this] { ImpDocScan::SelectSource(window()); });
    connect(MakeAction(QStringLiteral("FirstBtn"), QStringLiteral("第一页")), &QAction::triggered, this,
            [this] { ShowPage(1); });
    connect(MakeAction(QStringLiteral("PriorBtn"), QStringLiteral("前一页")), &QAction::triggered, this,
            [this] {
                // The action may be triggered at any time, so the document is looked up at each
                // click rather than kept.
                if (FWorkSet && FWorkSet->CurrentDocument())
                    ShowPage(FWorkSet->CurrentDocument()->CurPage - 1);
            });
    connect(MakeAction(QStringLiteral("NextBtn"), QStringLiteral("下一页")), &QAction::triggered, this,
            [this] {
                if (FWorkSet && FWorkSet->CurrentDocument())
                    ShowPage(FWorkSet->CurrentDocument()->CurPage + 1);
            });
    connect(MakeAction(QStringLiteral("LastBtn"), QStringLiteral("最后一页")), &QAction::triggered, this,
            [this] {
                if (FWorkSet && FWorkSet->CurrentDocument())
                    ShowPage(int(FWorkSet->CurrentDocument()->Pages.size()));
            });
    connect(MakeAction(QStringLiteral("ZoomInBtn"), QStringLiteral("放大")), &QAction::triggered, this,
            [this] { FImageView->ZoomIn(); });
    connect(MakeAction(QStringLiteral("ZoomOutBtn"), QStringLiteral("缩小")), &QAction::triggered, this,
            [this] { FImageView->ZoomOut(); });
    connect(MakeAction(QStringLiteral("ActualBtn"), QStringLiteral("实际尺寸")), &QAction::triggered, this,
            [this] { FImageView->SetActualSize(); });
    connect(MakeAction(QStringLiteral("FitBtn"), QStringLiteral("整页显示")), &QAction::triggered, this,
            [this] { FImageView->SetWholePage(); });
    connect(MakeAction(QStringLiteral("PrintAllBtn"), QStringLiteral("打印所有要件页")), &QAction::triggered,
            this, &TImpDocPageArea::PrintAll);
    connect(MakeAction(QStringLiteral("PrintCurBtn"), QStringLiteral("打印当前要件页")), &QAction::triggered,
            this, &TImpDocPageArea::PrintCurrent);
    connect(MakeAction(QStringLiteral("OpenExternalBtn"), QStringLiteral("使用外部文件查看")),
            &QAction::triggered, this, &TImpDocPageArea::OpenExternal);

    // A click shows the page even when its row is already current, a case in which
    // currentRowChanged stays silent. Rows count from 0 and pages from 1, so row 2 is page 3.
    connect(FPageList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowPage(FPageList->row(item) + 1); });
    // This is how the arrow keys change the page. Row -1 means that no row is current, and a row
    // whose page is already the current one needs no second loading.
    connect(FPageList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && FWorkSet && FWorkSet->CurrentDocument() &&
            FWorkSet->CurrentDocument()->CurPage != row + 1)
            ShowPage(row + 1);
    });
    connect(FPageList, &QListWidget::itemDoubleClicked, this, &TImpDocPageArea::OpenExternal);
    connect(FPageList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!FPageList->itemAt(at))
            return;
        // exec returns only when the menu closes, so a local menu lives long enough. The point
        // given is in the coordinates of the list's viewport, hence the mapping through it.
        QMenu menu(this);
        menu.addAction(Action(QStringLiteral("OpenExternalBtn")));
        menu.exec(FPageList->viewport()->mapToGlobal(at));
    });
    connect(FIconView, &QListWidget::itemDoubleClicked, this, &TImpDocPageArea::OpenExternal);
    connect(FPageEdit, &QLineEdit::returnPressed, this, &TImpDocPageArea::OnPageEditReturn);
    // textEdited fires for typing only. With textChanged, the text written by OnZoomChanged would
    // come back as a new zoom command.
    connect(FPercentEdit, &QLineEdit::textEdited, this, &TImpDocPageArea::OnPercentEdited);
    connect(FImageView, &TImpDocImageView::ZoomChanged, this, &TImpDocPageArea::OnZoomChanged);

    // The constructor of TImpDocImageEdit connects to ImageView(), so the view has to exist by
    // now.
    FImageEdit = new TImpDocImageEdit(this);
    FThumbLoader = new TImpDocImageLoader(this);
    connect(FThumbLoader, &TImpDocImageLoader::ThumbnailLoaded, this, &TImpDocPageArea::OnThumbnail);
    // These two come last: they reach for the actions, the percent box and FImageEdit, all of
    // which have to be made before.
    SetZoomEnabled(false);
    UpdateCommands();
}

// Child objects are deleted only after the members of this class are gone, so the loader is
// brought to rest here, while the tables its results go into still exist.
TImpDocPageArea::~TImpDocPageArea() {
    FThumbLoader->CancelPending();
    FThumbLoader->WaitForDone();
    FPdf->close();
}

// Only empties the area; the caller fills it afterwards. Null is accepted: the commands test for
// it, and UpdateCommands then turns them off.
void TImpDocPageArea::SetWorkSet(TImpDocWorkSet* workSet) {
    FWorkSet = workSet;
    ClearPages();
}

// The toolbar becomes the parent of the two boxes and the file name, while this area goes on
// writing to them. The bar therefore has to live as long as the area is in use.
void TImpDocPageArea::AddPageTools(QToolBar* bar) {
    bar->addAction(Action(QStringLiteral("FirstBtn")));
    bar->addAction(Action(QStringLiteral("PriorBtn")));
    bar->addWidget(FPageEdit);
    bar->addAction(Action(QStringLiteral("NextBtn")));
    bar->addAction(Action(QStringLiteral("LastBtn")));
    bar->addSeparator();
    bar->addWidget(FPercentEdit);
    bar->addAction(Action(QStringLiteral("ZoomInBtn")));
    bar->addAction(Action(QStringLiteral("ZoomOutBtn")));
    bar->addAction(Action(QStringLiteral("ActualBtn")));
    bar->addAction(Action(QStringLiteral("FitBtn")));
    bar->addSeparator();
    bar->addWidget(FFileNameEdit);
}

// Null while the blank widget is up, so callers can compare the result with a viewer without
// knowing of the blank one.
QWidget* TImpDocPageArea::CurrentViewer() const {
    QWidget* w = FViewers->currentWidget();
    return w == FBlank ? nullptr : w;
}

// Turning zoom off also empties the percent box. Turning it on does not fill it again: ShowPage
// does that through OnZoomChanged.
void TImpDocPageArea::SetZoomEnabled(bool enabled) {
    for (const char* name : {"ZoomInBtn", "ZoomOutBtn", "ActualBtn", "FitBtn"})
        Action(QString::fromLatin1(name))->setEnabled(enabled);
    FPercentEdit->setEnabled(enabled);
    if (!enabled)
        FPercentEdit->clear();
}

void TImpDocPageArea::UpdateCommands() {
    TImpDoc* doc = FWorkSet ? FWorkSet->CurrentDocument() : nullptr;
    // Rights of 1 forbid every change and 3 is needed to delete a page; any value but 1 allows
    // adding. Having no work set counts as 1.
    const int rights = FWorkSet ? FWorkSet->Rights() : 1;
    Action(QStringLiteral("AddPageBtn"))->setEnabled(doc && rights != 1);
    Action(QStringLiteral("ScanBtn"))->setEnabled(doc && rights != 1 && !FRebuilding);
    Action(QStringLiteral("DelPageBtn"))
        ->setEnabled(doc && doc->CurrentPage() && rights == 3 && !FRebuilding);
    const int count = doc ? int(doc->Pages.size()) : 0;
    const int page = doc ? doc->CurPage : 0;
    // Paging needs two pages and a current one. On page 5 of 5, first and prior are on while next
    // and last are off; with a single page all four are off and the page box is read-only.
    const bool paging = count >= 2 && page >= 1 && !FRebuilding;
    Action(QStringLiteral("FirstBtn"))->setEnabled(paging && page > 1);
    Action(QStringLiteral("PriorBtn"))->setEnabled(paging && page > 1);
    Action(QStringLiteral("NextBtn"))->setEnabled(paging && page < count);
    Action(QStringLiteral("LastBtn"))->setEnabled(paging && page < count);
    FPageEdit->setReadOnly(!paging || !FOptions.PageBoxEditable);
    Action(QStringLiteral("OpenExternalBtn"))->setEnabled(doc && doc->CurrentPage());
    UpdateImageEdit();
}

void TImpDocPageArea::UpdateImageEdit() {
    // The same conditions as PicturePath in TImpDocImageEdit, plus the rebuilding flag. They
    // depend on the viewer in front, so this has to run again whenever the viewer changes, not
    // only when the page does.
    FImageEdit->SetEnabled(FWorkSet && FWorkSet->Rights() != 1 && !FRebuilding &&
                           CurrentViewer() == FImageView && FImageView->HasPicture());
}

QMenu* TImpDocPageArea::ImageMenu(const QString& caption) {
    return FImageEdit->Menu(caption);
}

// ---- the page list ---------------------------------------------------------------------

QString TImpDocPageArea::ThumbnailKey(const QString& path) const {
    // Size and modification time are part of the key, so a file that was edited misses its old
    // entry and gets a new thumbnail without anyone clearing the cache. An untouched file is found
    // again after the list is refilled.
    const QFileInfo info(path);
    return path + u'|' + QString::number(info.size()) + u'|' +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

bool TImpDocPageArea::HasThumbnail(const QString& path) const {
    return FThumbnails.contains(ThumbnailKey(path));
}

void TImpDocPageArea::ClearPages() {
    // Once the tickets are gone, a thumbnail that still arrives for the old list is ignored by
    // OnThumbnail. The finished thumbnails in FThumbnails are kept.
    FThumbLoader->CancelPending();
    FThumbTickets.clear();
    FPageList->clear();
    FImageView->Clear();
    FPdf->close();
    FIconView->clear();
    FViewers->setCurrentWidget(FBlank);
    FPageEdit->clear();
    FFileNameEdit->clear();
    SetZoomEnabled(false);
    UpdateCommands();
}

void TImpDocPageArea::FillPageList() {
    // Whatever was shown goes first, so during a rebuild, or without a document, the area simply
    // stays empty. On success this ends on page 1; a caller that wants another page calls ShowPage
    // afterwards.
    ClearPages();
    TImpDoc* doc = FWorkSet && !FRebuilding ? FWorkSet->CurrentDocument() : nullptr;
    if (!doc)
        return;
    // Comes before the loop because the icons and the thumbnail keys are read from the working
    // copies on disk.
    const QStringList failed = FWorkSet->FetchPages(doc);
    QFileIconProvider icons;
    // Signals are held back so that no row change can call ShowPage while the list is half built.
    FPageList->blockSignals(true);
    for (const TImpDocPagePtr& page : std::as_const(doc->Pages)) {
        const QString path = FWorkSet->WorkingCopyPath(page.get());
        auto* item = new QListWidgetItem(TImpDocWorkSet::PageText(page.get()), FPageList);
        item->setData(Qt::UserRole, path);
        item->setToolTip(page->ImpDocFileName);
        // A cached thumbnail is used at once; otherwise the file type's icon stands in until
        // OnThumbnail replaces it.
        const QImage thumb = FThumbnails.value(ThumbnailKey(path));
        item->setIcon(thumb.isNull() ? icons.icon(QFileInfo(path)) : QIcon(QPixmap::fromImage(thumb)));
    }
    FPageList->blockSignals(false);
    if (!failed.isEmpty())
        Prompter().Message(TMsgKind::Warning, TImpDocWorkSet::FetchFailureText(failed), TMsgButtons::Ok);
    RequestThumbnails();
    ShowPage(1);
}

void TImpDocPageArea::RequestThumbnails() {
    // Asks only for pictures and PDF files that exist and have no thumbnail for their present size
    // and time.
    for (int i = 0; i < FPageList->count(); ++i) {
        const QString path = FPageList->item(i)->data(Qt::UserRole).toString();
        if (!(IsImageFile(path) || IsPdfFile(path)) || !QFileInfo(path).isFile() || HasThumbnail(path))
            continue;
        // The table maps ticket to path, so a path already asked for is found by its value. One
        // request is enough for two rows with the same path, as OnThumbnail updates every matching
        // row.
        if (std::find(FThumbTickets.cbegin(), FThumbTickets.cend(), path) != FThumbTickets.cend())
            continue;
        FThumbTickets.insert(FThumbLoader->LoadThumbnail(path, kThumbSize), path);
    }
    // With nothing to wait for, no thumbnail will arrive to send this signal, so it is sent here.
    if (FThumbTickets.isEmpty())
        Q_EMIT ThumbnailsDone();
}

void TImpDocPageArea::OnThumbnail(quint64 ticket, const QString& path, const QImage& image) {
    // An unknown ticket belongs to a list that has been cleared since; its image is dropped.
    if (!FThumbTickets.remove(ticket))
        return;
    // A null image still uses up its ticket, so ThumbnailsDone is not held up. The row keeps its
    // file icon, and as nothing is cached the next refill asks again.
    if (!image.isNull()) {
        // A thumbnail fills a square icon, centred, so the list stays even.
        QImage square(kThumbSize, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        // A 48 by 34 thumbnail lands at x = (48 - 48) / 2 = 0 and y = (48 - 34) / 2 = 7.
        painter.drawImage((kThumbSize.width() - image.width()) / 2,
                          (kThumbSize.height() - image.height()) / 2, image);
        // The painter has to let go of the square before it is copied into the cache and turned
        // into an icon.
        painter.end();
        FThumbnails.insert(ThumbnailKey(path), square);
        const QIcon icon(QPixmap::fromImage(square));
        for (int i = 0; i < FPageList->count(); ++i)
            if (FPageList->item(i)->data(Qt::UserRole).toString() == path)
                FPageList->item(i)->setIcon(icon);
    }
    if (FThumbTickets.isEmpty())
        Q_EMIT ThumbnailsDone();
}

// ---- showing a page ---------------------------------------------------------------------

void TImpDocPageArea::ShowPage(int n) {
    TImpDoc* doc = FWorkSet ? FWorkSet->CurrentDocument() : nullptr;
    // Nothing can be shown, yet PageShown is still emitted, so listeners such as the image
    // commands learn that the previous page is gone.
    if (!doc || doc->Pages.isEmpty() || FRebuilding) {
        FImageView->Clear();
        FPdf->close();
        FIconView->clear();
        FViewers->setCurrentWidget(FBlank);
        if (!doc || FRebuilding)
            FPageList->clear();
        FPageEdit->clear();
        FFileNameEdit->clear();
        // Page 0 means no current page; UpdateCommands below then switches paging off.
        if (doc)
            doc->CurPage = 0;
        SetZoomEnabled(false);
        UpdateCommands();
        Q_EMIT PageShown();
        return;
    }
    bool fetched = false;
    // The number is not checked here. The work set decides which page becomes current, and
    // everything below goes by CurPage as read back, not by n.
    TImpDocPage* page = FWorkSet->ShowPage(n, &fetched);
    const int shown = doc->CurPage;
    FPageEdit->setText(QString::number(shown));
    FFileNameEdit->setText(TImpDocWorkSet::PageText(page));
    FFileNameEdit->setCursorPosition(0);
    // The row follows the page here. Blocking the signals keeps this from looking like a row
    // chosen by the clerk.
    if (FPageList->currentRow() != shown - 1) {
        FPageList->blockSignals(true);
        FPageList->setCurrentRow(shown - 1);
        FPageList->blockSignals(false);
    }
    if (FPageList->item(shown - 1))
        FPageList->scrollToItem(FPageList->item(shown - 1));
    // The paging buttons follow the new page before a slow load or a message. The old viewer is
    // still in front at this point, so the image commands are settled again by UpdateImageEdit at
    // the end.
    UpdateCommands();

    // Every viewer is emptied before the file is tried, so a page that fails to open never leaves
    // the previous one on the screen.
    FImageView->Clear();
    FPdf->close();
    FIconView->clear();
    FViewers->setCurrentWidget(FBlank);
    SetZoomEnabled(false);
    if (!fetched) {
        Prompter().Message(TMsgKind::Information, QStringLiteral("该要件对应的文件已不存在或不可访问！"),
                           TMsgButtons::Ok);
        UpdateImageEdit();
        Q_EMIT PageShown();
        return;
    }
    const QString path = FWorkSet->WorkingCopyPath(page);
    bool done = false;
    // Each test needs both a fitting name and a successful load. A "letter.doc" fails both by its
    // name, and a picture or PDF that does not load fails too; they all end in the icon view
    // below.
    if (IsImageFile(path) && FImageView->LoadFile(path)) {
        FViewers->setCurrentWidget(FImageView);
        SetZoomEnabled(true);
        // The percent box was emptied above, so the view's present zoom is written into it
        // explicitly.
        OnZoomChanged(FImageView->Zoom());
        done = true;
    } else if (IsPdfFile(path) && FPdf->load(path) == QPdfDocument::Error::None) {
        FViewers->setCurrentWidget(FPdfView);
        done = true;
    }
    if (!done) {
        QFileIconProvider icons;
        auto* item =
            new QListWidgetItem(icons.icon(QFileInfo(path)), TImpDocWorkSet::PageText(page), FIconView);
        item->setData(Qt::UserRole, path);
        // The shell icon is small; drawn large so that the clerk sees the page is there.
        item->setSizeHint(QSize(230, 140));
        FViewers->setCurrentWidget(FIconView);
    }
    // Only now are the viewer and its picture known, which decide whether the image commands are
    // on.
    UpdateImageEdit();
    Q_EMIT PageShown();
}

void TImpDocPageArea::OnZoomChanged(double percent) {
    FPercentEdit->setText(QString::number(qRound(percent)));
}

void TImpDocPageArea::OnPercentEdited(const QString& text) {
    // Without a picture there is nothing to zoom.
    if (!FImageView->HasPicture())
        return;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // SetZoom can send ZoomChanged, and OnZoomChanged would then overwrite the box in the middle
    // of typing: a "5" typed on the way to "50" could turn into the view's smallest zoom. Text and
    // cursor are therefore saved and put back.
    const QString kept = FPercentEdit->text();
    const int cursor = FPercentEdit->cursorPosition();
    // An empty box, or text that is no number, shows the picture at 100 percent.
    FImageView->SetZoom(ok ? value : 100);
    // The box keeps what the clerk typed; the view keeps its zoom within its limits.
    FPercentEdit->setText(kept);
    // Setting the text moves the cursor to its end, which would disturb a correction made in the
    // middle.
    FPercentEdit->setCursorPosition(cursor);
}

void TImpDocPageArea::OnPageEditReturn() {
    if (!FOptions.PageBoxEditable || FPageEdit->isReadOnly())
        return;
    TImpDoc* doc = FWorkSet ? FWorkSet->CurrentDocument() : nullptr;
    const QString text = FPageEdit->text().trimmed();
    if (!doc || text.isEmpty())
        return;
    bool ok = false;
    const int n = text.toInt(&ok);
    // With 5 pages, 1 to 5 pass, while 0 and 6 bring the warning and leave the typed text in the
    // box. An empty box was already let go without a word.
    if (!ok || n < 1 || n > doc->Pages.size()) {
        Prompter().Message(TMsgKind::Warning, QStringLiteral("请输入合法的页码！"), TMsgButtons::Ok);
        return;
    }
    ShowPage(n);
}

// ---- page commands ---------------------------------------------------------------------

void TImpDocPageArea::AddPages() {
    TImpDoc* doc = FWorkSet ? FWorkSet->CurrentDocument() : nullptr;
    // Tested again although the action is disabled in this case, because the method can also be
    // called directly.
    if (!doc || FWorkSet->Rights() == 1)
        return;
    TFileDialogOptions options;
    options.Title = QStringLiteral("添加页");
    options.Filter = QStringLiteral("文本文件(*.txt)|*.txt|Excel文件(*.xls)|*.xls|Word文件(*.doc)|*.doc|"
                                    "BMP文件(*.bmp)|*.bmp|JPEG文件(*.jpeg)|*.jpeg|JPEG文件(*.jpg)|*.jpg|"
                                    "所有文件(*.*)|*.*");
    const std::optional<QStringList> files = Prompter().OpenFileNames(options);
    if (!files || files->isEmpty())
        return;
    {
        // The inner block ends the wait cursor before FillPageList, which may have to show a
        // message.
        TWaitCursor wait;
        FWorkSet->AddPagesFromFiles(doc, *files);
    }
    FillPageList();
    // FillPageList ends on page 1, so the last page is asked for afterwards, counted after the
    // files were added.
    ShowPage(int(doc->Pages.size()));
    Q_EMIT Changed();
}

void TImpDocPageArea::DeletePage() {
    TImpDoc* doc = FWorkSet ? FWorkSet->CurrentDocument() : nullptr;
    TImpDocPage* page = doc ? doc->CurrentPage() : nullptr;
    if (!page || FWorkSet->Rights() != 3)
        return;
    if (FOptions.ConfirmDelete) {
        if (!FWorkSet->MayDeletePage(page)) {
            Prompter().Message(TMsgKind::Information, QStringLiteral("您没有权限删除该要件页！"),
                               TMsgButtons::Ok);
            return;
        }
        if (Prompter().Message(TMsgKind::Warning, QStringLiteral("是否删除该要件页？"), TMsgButtons::YesNo) !=
            TMsgResult::Yes)
            return;
    }
    // The viewers let go of the file before its working copy is deleted.
    FImageView->Clear();
    FPdf->close();
    FWorkSet->DeleteCurrentPage(doc);
    // Read before the refill, because FillPageList shows page 1 and so changes CurPage. A value of
    // 0 means that no page is left, and the refill has already emptied the area.
    const int next = doc->CurPage;
    FillPageList();
    if (next > 0)
        ShowPage(next);
    Q_EMIT Changed();
}

void TImpDocPageArea::OpenExternal() {
    TImpDoc* doc = FWorkSet ? FWorkSet->CurrentDocument() : nullptr;
    TImpDocPage* page = doc ? doc->CurrentPage() : nullptr;
    if (!page)
        return;
    bool opened = false;
    {
        TWaitCursor wait;
        // Only a fetch result of 1 goes on to the opening. A failed fetch and a refusal by the
        // desktop both leave opened false and bring the same message.
        if (FWorkSet->FetchWorkingCopy(page) == 1)
            opened = QDesktopServices::openUrl(QUrl::fromLocalFile(FWorkSet->WorkingCopyPath(page)));
    }
    if (!opened)
        Prompter().Message(TMsgKind::Information,
                           QStringLiteral("错误：") + QStringLiteral("给定的文件没有关联"), TMsgButtons::Ok);
}

void TImpDocPageArea::ImageChanged() {
    TImpDoc* doc = FWorkSet ? FWorkSet->CurrentDocument() : nullptr;
    TImpDocPage* page = doc ? doc->CurrentPage() : nullptr;
    if (!page)
        return;
    // Called by TImpDocImageEdit::Apply after each edit, even one that left the picture as it was.
    // A rewritten file has a new thumbnail key, so the refill below also renews its thumbnail.
    FWorkSet->PageEdited(page);
    // Remembered because the refill passes through page 1 before the edited page is shown again.
    const int n = doc->CurPage;
    FillPageList();
    ShowPage(n);
    Q_EMIT Changed();
}

// ---- printing ----------------------------------------------------------------------------

void TImpDocPageArea::PrintAll() {
    if (!FWorkSet)
        return;
    const QList<TImpDoc*> docs = FWorkSet->Documents();
    int pages = 0;
    for (const TImpDoc* doc : docs)
        pages += int(doc->Pages.size());
    if (pages == 0 && FOptions.PrintPreCheck) {
        Prompter().Message(TMsgKind::Information, QStringLiteral("没有要件页,无法打印！"), TMsgButtons::Ok);
        return;
    }
    // When the pre-check option is off, a work set without pages still gets the print dialog;
    // PrintDocuments then begins no job and returns true.
    PrintDocuments(docs, FOptions.PrintPreCheck);
}

void TImpDocPageArea::PrintCurrent() {
    TImpDoc* doc = FWorkSet ? FWorkSet->CurrentDocument() : nullptr;
    if (!doc) {
        Prompter().Message(TMsgKind::Information, QStringLiteral("未选择打印的要件！"), TMsgButtons::Ok);
        return;
    }
    if (doc->Pages.isEmpty() && FOptions.PrintPreCheck) {
        Prompter().Message(TMsgKind::Information, QStringLiteral("没有要件页,无法打印！"), TMsgButtons::Ok);
        return;
    }
    PrintDocuments({doc}, FOptions.PrintPreCheck);
}

bool TImpDocPageArea::PrintPreCheck(const QList<TImpDoc*>& docs) {
    // Every page falls into exactly one group: missing, unsupported or printable. With one
    // picture, one PDF and one absent file, the text names the last two and asks whether to go on,
    // as one sheet can still be printed.
    QStringList missing, unsupported;
    int printable = 0;
    for (TImpDoc* doc : docs) {
        // The list of failures is not needed here, since a page that could not be fetched and has
        // no working copy shows up as missing in the test below.
        FWorkSet->FetchPages(doc);
        for (const TImpDocPagePtr& page : std::as_const(doc->Pages)) {
            if (!QFileInfo(FWorkSet->WorkingCopyPath(page.get())).isFile())
                missing << page->ImpDocFileName;
            else if (!IsImageFile(page->ImpDocFileName))
                unsupported << page->ImpDocFileName;
            else
                ++printable;
        }
    }
    QString text;
    if (!missing.isEmpty())
        text = QStringLiteral("以下文件不存在：\n\r") + missing.join(QStringLiteral("，\n\r"));
    if (!unsupported.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\r");
        text += QStringLiteral("以下格式的文件不支持打印：") + QStringLiteral("\n\r") +
                unsupported.join(QStringLiteral("，\n\r"));
    }
    // Nothing to complain about, so printing goes on without a question.
    if (text.isEmpty())
        return true;
    // With nothing left to print there is no choice to offer, only the reasons.
    if (printable == 0) {
        Prompter().Message(TMsgKind::Information, text, TMsgButtons::Ok);
        return false;
    }
    return Prompter().Message(TMsgKind::Information,
                              text + QStringLiteral("\n\r") + QStringLiteral("是否继续？"),
                              TMsgButtons::YesNo) == TMsgResult::Yes;
}

bool TImpDocPageArea::PrintDocuments(const QList<TImpDoc*>& docs, bool preCheck) {
    // False means that the clerk declined or that printing failed. The pre-check comes before the
    // dialog, so no printer has to be chosen for a job that is then given up.
    if (preCheck && !PrintPreCheck(docs))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    if (!PrintDialogHook()(printer, window()))
        return false;
    QStringList failedFetch;
    // Needed even after a pre-check, which may have been switched off. Pages that fail are
    // reported, and printing goes on with the files that are there.
    for (TImpDoc* doc : docs)
        failedFetch += FWorkSet->FetchPages(doc);
    if (!failedFetch.isEmpty())
        Prompter().Message(TMsgKind::Warning, TImpDocWorkSet::FetchFailureText(failedFetch), TMsgButtons::Ok);

    // One job for the command, a sheet per picture: a PDF printer keeps every page,
    // and the queue holds one job the clerk can follow.
    bool ok = true;
    ShowWaitWindow();
    QPainter painter;
    bool started = false;
    // Held as a double so that the division giving the factor below keeps its fraction.
    const double screenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    for (TImpDoc* doc : docs) {
        for (const TImpDocPagePtr& page : std::as_const(doc->Pages)) {
            const QString path = FWorkSet->WorkingCopyPath(page.get());
            if (!IsImageFile(path) || !QFileInfo(path).isFile())
                continue;
            SetWaitText(QStringLiteral("正在打印 ") + page->ImpDocFileName);
            // A picture that cannot be decoded is passed over before any sheet is begun for it, so
            // it leaves no blank page.
            const QImage picture = TImpDocImageLoader::DecodeImage(path, QSize());
            if (picture.isNull())
                continue;
            // The job begins with the first picture that decodes, so no job is made when there is
            // none. Beginning already provides the first sheet; newPage is for the later ones, or
            // the job would open with an empty sheet.
            if (!started) {
                started = painter.begin(&printer);
                if (!started) {
                    ok = false;
                    break;
                }
            } else if (!printer.newPage()) {
                ok = false;
                break;
            }
            // The picture at its size on the screen, shrunk to the printable page when
            // larger, keeping its proportions: never cropped, never distorted.
            const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
            // At 1200 dpi on a 96 dpi screen the factor is 12.5, and an 800 by 600 picture becomes
            // 10000 by 7500. On a printable area of 9000 by 13000 it is then shrunk to 9000 by
            // 6750.
            const double factor = printer.resolution() / screenDpi;
            QSizeF size(picture.width() * factor, picture.height() * factor);
            if (size.width() > paper.width() || size.height() > paper.height())
                size.scale(paper.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(QPointF(0, 0), size), picture);
        }
        // The break above leaves only the inner loop; this one stops the remaining documents as
        // well.
        if (!ok)
            break;
    }
    // Ending the painter closes the job, and a failure there counts as a failed print. A painter
    // that was never begun is not ended.
    if (started && !painter.end())
        ok = false;
    // Closed before the message, so the wait window is not left standing while the clerk reads it.
    CloseWaitWindow();
    if (!ok)
        Prompter().Message(TMsgKind::Information, QStringLiteral("打印不正确，请检查打印机！"),
                           TMsgButtons::Ok);
    return ok;
}
