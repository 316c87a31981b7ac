/*
 * Builds the window that previews, prints and exports print sheets, and acts as the host its sheet
 * controller calls back for preview widgets, version choice, print confirmation and progress. Open
 * has to run first to load the sheets; Start then either fills the tree and tabs and shows the
 * first sheet, or prints them without filling the lists. Mouse, arrow keys and tabs lead to
 * ActivateNode, which has the controller select a sheet and then sets the commands to suit it.
 * UpdateToolbar copies page, zoom and over-print state from the current sheet to the bar. Tree
 * rows, tabs and controller sheets share one index, so their order must stay the same.
 */
#include "fmPrnSheet.h"

#include "data/utFileUtils.h"
#include "fmPrnSelVer.h"
#include "platform/qxError.h"
#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"
#include "printing/model/utPrintService.h"
#include "printing/utReportOutput.h"
#include "qxPdfPreview.h"
#include "qxReportPreview.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Open registers the window under this name and the destructor takes it out with the same one, so
// both must use this constant.
const QString kWindowList = QStringLiteral("dxBarListWindows");
const QColor kPanelColor(0xF0, 0xFA, 0xFF); // 16776176 as BGR
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

} // namespace

TPrnSheetForm::TPrnSheetForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PrnSheetForm"));
    setWindowTitle(QStringLiteral("PrnSheetForm"));
    // The controller gets this window as its host, so its requests arrive at the IPrnSheetHost
    // methods at the end of the class.
    FCtrl = std::make_unique<TPrnSheetCtrl>(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FMenuBar = new QMenuBar(this);
    FMenuBar->setObjectName(QStringLiteral("BarManager"));
    layout->addWidget(FMenuBar);

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter1"));
    FTree = new QTreeWidget(FSplitter);
    FTree->setObjectName(QStringLiteral("PrnSheetTree"));
    FTree->setHeaderHidden(true);
    FTree->setRootIsDecorated(false);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setMinimumWidth(30);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses go to the tree itself but mouse events go to its viewport, so eventFilter has to
    // be installed on both.
    FTree->installEventFilter(this);
    FTree->viewport()->installEventFilter(this);
    QPalette treePalette = FTree->palette();
    treePalette.setColor(QPalette::Base, kPanelColor);
    // The chosen sheet stays marked when the preview has the focus.
    treePalette.setColor(QPalette::Inactive, QPalette::Highlight,
                         treePalette.color(QPalette::Active, QPalette::Highlight));
    treePalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         treePalette.color(QPalette::Active, QPalette::HighlightedText));
    FTree->setPalette(treePalette);
    // A scroll area reports this position in viewport coordinates, hence the mapping from the
    // viewport and not from the tree.
    connect(FTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowPopup(FTree->viewport()->mapToGlobal(pos)); });

    FPanel = new QWidget(FSplitter);
    FPanel->setObjectName(QStringLiteral("PrnSheetPanel"));
    FPanel->setAutoFillBackground(true);
    QPalette panelPalette = FPanel->palette();
    panelPalette.setColor(QPalette::Window, kPanelColor);
    FPanel->setPalette(panelPalette);
    auto* panelLayout = new QVBoxLayout(FPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    FPreviewBar = new QToolBar(QStringLiteral("预览"), FPanel);
    FPreviewBar->setObjectName(QStringLiteral("DockControl"));
    FPreviewBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    panelLayout->addWidget(FPreviewBar);
    FHost = new QWidget(FPanel);
    FHost->setObjectName(QStringLiteral("PrnSheetHost"));
    // CreateReportView and CreatePdfView look this layout up through the host panel and add each
    // preview as a page of it, so only one is visible at a time.
    FHostLayout = new QStackedLayout(FHost);
    FHostLayout->addWidget(new QWidget(FHost)); // shown while no sheet is
    panelLayout->addWidget(FHost, 1);
    FTab = new QTabBar(FPanel);
    FTab->setObjectName(QStringLiteral("PrnSheetTab"));
    FTab->setShape(QTabBar::RoundedSouth);
    FTab->setExpanding(false);
    FTab->setDrawBase(false);
    FTab->setStyleSheet(QStringLiteral("QTabBar::tab:selected { background: %1; }").arg(kSkyBlue.name()));
    FTab->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FTab, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowPopup(FTab->mapToGlobal(pos)); });
    // The first addTab already emits currentChanged; TabChanged ignores it as long as FTabEvents
    // is false.
    connect(FTab, &QTabBar::currentChanged, this, &TPrnSheetForm::TabChanged);
    panelLayout->addWidget(FTab);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({180, 800});
    layout->addWidget(FSplitter, 1);
    FCtrl->HostPanel = FHost;

    // CreateBar connects to the tree, the tabs and the preview bar and puts widgets into the bar,
    // so all three must exist by now.
    CreateBar();
    // Both lists start hidden, in step with their menu actions, which start unchecked.
    FTree->hide();
    FTab->hide();
    resize(1000, 700);
}

TPrnSheetForm::~TPrnSheetForm() {
    // Boxes that lose the focus while the window goes must not act on it any more.
    FPageBox->disconnect(this);
    // A line edit emits editingFinished when it loses the focus, which would call back into a
    // half-destroyed window.
    FZoomBox->disconnect(this);
    FTab->disconnect(this);
    EndPrintProgress();
    // The previews are children of this window; the sheets let go of them first, and
    // nothing they tell while going reaches the tool bar.
    for (int i = 0; i < FCtrl->Count(); ++i)
        FCtrl->Sheet(i)->SetOnPageChange(nullptr);
    // Moving the controller out first leaves FCtrl null while the sheets are destroyed.
    // UpdateToolbar and the two box handlers test for that null and return.
    std::unique_ptr<TPrnSheetCtrl> ctrl = std::move(FCtrl);
    ctrl.reset();
    // Only a window that Open has registered is taken out, and the main host is asked for again
    // because it may be gone by now.
    if (FRegistered && MainHost())
        MainHost()->UnregisterChildWindow(kWindowList, this);
}

// Only the first record counts: its DispName follows the fixed prefix, and an empty set gives the
// prefix alone.
QString TPrnSheetForm::CaptionFor(const TRecData& recData) {
    const QString name = recData.Count() > 0 ? recData.Item(0).DispName : QString();
    return QStringLiteral("预览-当前案卷") + name;
}

// Every index other than kImageDisabled gets the detailed-view icon, so a new image index needs
// its own case here.
QIcon TPrnSheetForm::ImageIcon(int index) const {
    return style()->standardIcon(index == kImageDisabled ? QStyle::SP_DialogCancelButton
                                                         : QStyle::SP_FileDialogDetailedView);
}

// ---- bar --------------------------------------------------------------------------------

QAction* TPrnSheetForm::AddItem(const QString& name, const QString& caption) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    FItems.insert(name, action);
    return action;
}

// An action that appears in both the menu and the preview bar is one shared object, so setting it
// enabled, checked or visible once changes both places.
void TPrnSheetForm::CreateBar() {
    FMenu = FMenuBar->addMenu(QStringLiteral("输出表单"));
    FMenu->setObjectName(QStringLiteral("PrnMenu"));
    FListMenu = new QMenu(QStringLiteral("列表视图"), this);
    QAction* listView = FListMenu->menuAction();
    listView->setObjectName(QStringLiteral("ListViewBtn"));
    // A submenu brings its own action, which AddItem did not make; it is entered by hand so that
    // ShowSheets can hide it by name.
    FItems.insert(listView->objectName(), listView);
    QAction* treeList = AddItem(QStringLiteral("TreeListBtn"), QStringLiteral("树状列表"));
    treeList->setCheckable(true);
    QAction* tabList = AddItem(QStringLiteral("TabListBtn"), QStringLiteral("标签页列表"));
    tabList->setCheckable(true);
    FListMenu->addAction(treeList);
    FListMenu->addAction(tabList);
    // The signal is toggled and not triggered, so that setChecked in ShowSheets shows or hides the
    // list just as a click does.
    connect(treeList, &QAction::toggled, FTree, &QWidget::setVisible);
    connect(tabList, &QAction::toggled, FTab, &QWidget::setVisible);
    FMenu->addMenu(FListMenu);

    auto* zoomGroup = new QActionGroup(this);
    zoomGroup->setExclusive(true);
    // The position in this table is handed to ZoomClick as the zoom mode, so the order has to
    // follow the zm constants. UpdateToolbar has a table in the same order.
    const std::pair<const char*, const char*> zooms[] = {
        {"WholePageBtn", "整页"}, {"PageWidthBtn", "页宽"}, {"ActualSizeBtn", "100 %"}};
    for (int mode = 0; mode < 3; ++mode) {
        QAction* a = AddItem(QLatin1String(zooms[mode].first), QString::fromUtf8(zooms[mode].second));
        a->setCheckable(true);
        a->setChecked(mode == zmPageWidth);
        zoomGroup->addAction(a);
        // Triggered fires on a user's choice but not on setChecked, so UpdateToolbar can mark the
        // current mode without setting the zoom again.
        connect(a, &QAction::triggered, this, [this, mode] { ZoomClick(mode); });
        FMenu->addAction(a);
    }
    FMenu->addSeparator();
    QAction* print = AddItem(QStringLiteral("PrintBtn"), QStringLiteral("打印(&P)"));
    print->setShortcut(QKeySequence::Print);
    print->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // With this shortcut context the key works only while the focus is in a widget that holds the
    // action or in one of its children; adding the action to the window covers all of it.
    addAction(print);
    connect(print, &QAction::triggered, this, &TPrnSheetForm::PrintBtnClick);
    FMenu->addAction(print);
    QAction* trans = AddItem(QStringLiteral("PrintTransBtn"), QStringLiteral("打印并批转"));
    trans->setData(610);
    trans->setVisible(false);
    FMenu->addAction(trans);
    QAction* exportPdf = AddItem(QStringLiteral("ExportPdfBtn"), QStringLiteral("导出PDF"));
    connect(exportPdf, &QAction::triggered, this, &TPrnSheetForm::ExportPdfBtnClick);
    FMenu->addAction(exportPdf);
    QAction* exportAll = AddItem(QStringLiteral("ExportAllPdfBtn"), QStringLiteral("全部导出PDF"));
    connect(exportAll, &QAction::triggered, this, &TPrnSheetForm::ExportAllPdfBtnClick);
    FMenu->addAction(exportAll);
    QAction* openEdit = AddItem(QStringLiteral("OpenEditBtn"), QStringLiteral("打开编辑"));
    // Stays hidden until ActivateNode meets a Word sheet.
    openEdit->setVisible(false);
    connect(openEdit, &QAction::triggered, this, &TPrnSheetForm::OpenEditBtnClick);
    FMenu->addAction(openEdit);
    FMenu->addSeparator();
    QAction* sheetSet = AddItem(QStringLiteral("SheetSetBtn"), QStringLiteral("表单设置"));
    connect(sheetSet, &QAction::triggered, this, &TPrnSheetForm::SheetSetBtnClick);
    FMenu->addAction(sheetSet);
    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("SheetPopupMenu"));
    // The same action as in the main menu, so the visibility that ActivateNode sets holds for the
    // popup too.
    FPopup->addAction(sheetSet);

    // The preview tool bar "预览".
    FPreviewBar->addAction(print);
    FPreviewBar->addSeparator();
    for (const char* name : {"WholePageBtn", "PageWidthBtn", "ActualSizeBtn"})
        FPreviewBar->addAction(FItems.value(QLatin1String(name)));
    FPreviewBar->addSeparator();
    const std::pair<const char*, const char*> moves[] = {{"FirstPageBtn", "第一页"},
                                                         {"PriorPageBtn", "前一页"},
                                                         {"NextPageBtn", "下一页"},
                                                         {"LastPageBtn", "最后一页"}};
    // The star makes an empty box valid. Without it editingFinished would not fire for empty text,
    // and the handlers could not replace it by page 1 or 100 percent.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // The index is the argument of MovePage: 0 first, 1 previous, 2 next, 3 last. Reordering the
    // table changes what the buttons do.
    for (int kind = 0; kind < 4; ++kind) {
        QAction* a = AddItem(QLatin1String(moves[kind].first), QString::fromUtf8(moves[kind].second));
        connect(a, &QAction::triggered, this, [this, kind] {
            if (TCustomPrnSheet* sheet = FCtrl->Current())
                sheet->MovePage(kind);
            UpdateToolbar();
        });
        FPreviewBar->addAction(a);
        // Placed after the second button, the page box stands between previous and next.
        if (kind == 1) {
            FPageBox = new QLineEdit(FPreviewBar);
            FPageBox->setObjectName(QStringLiteral("PageBox"));
            FPageBox->setToolTip(QStringLiteral("页码"));
            FPageBox->setMaxLength(3);
            FPageBox->setValidator(digits);
            FPageBox->setFixedWidth(FPageBox->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
            FPageBox->setAlignment(Qt::AlignCenter);
            connect(FPageBox, &QLineEdit::editingFinished, this, &TPrnSheetForm::PageBoxChange);
            FPreviewBar->addWidget(FPageBox);
        }
    }
    FPreviewBar->addSeparator();
    FZoomBox = new QLineEdit(FPreviewBar);
    FZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    FZoomBox->setToolTip(QStringLiteral("百分比"));
    FZoomBox->setMaxLength(3);
    FZoomBox->setValidator(digits);
    FZoomBox->setFixedWidth(FZoomBox->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    FZoomBox->setAlignment(Qt::AlignRight);
    connect(FZoomBox, &QLineEdit::editingFinished, this, &TPrnSheetForm::ZoomBoxChange);
    FPreviewBar->addWidget(FZoomBox);
    FPreviewBar->addWidget(new QLabel(QStringLiteral("%"), FPreviewBar));
    FPreviewBar->addSeparator();
    QAction* over = AddItem(QStringLiteral("OverPrintBtn"), QStringLiteral("套打"));
    over->setCheckable(true);
    // Triggered again, so that the setChecked in UpdateToolbar does not write the state back to
    // the sheet.
    connect(over, &QAction::triggered, this, [this](bool checked) {
        if (TCustomPrnSheet* sheet = FCtrl->Current())
            sheet->SetOverPrint(checked);
        UpdateToolbar();
    });
    FPreviewBar->addAction(over);
    FPreviewBar->addSeparator();
    FPreviewBar->addAction(exportPdf);
    FPreviewBar->addAction(exportAll);
}

// ---- opening ----------------------------------------------------------------------------

void TPrnSheetForm::Open(int single) {
    // The tree is emptied before the tabs because removing a tab can emit currentChanged;
    // TabChanged then finds no row for the index and returns.
    FTree->clear();
    while (FTab->count() > 0)
        FTab->removeTab(0);
    FCtrl->RecID = RecData.Count() > 0 ? RecData.Item(0).RecID : 0;
    if (RecData.Count() > 0)
        FCtrl->RecItem = RecData.Item(0);
    FCtrl->HostPanel = FHost;
    // Any non-zero value loads just the first sheet. RecID and HostPanel are set beforehand so
    // that they are in place during loading.
    FCtrl->LoadSheets(single);
    const QString caption = CaptionText.isEmpty() ? CaptionFor(RecData) : CaptionText;
    setWindowTitle(caption);
    // Registration comes after loading, so when LoadSheets throws, the window does not appear in
    // the list.
    if (MainHost()) {
        MainHost()->RegisterChildWindow(kWindowList, caption, this);
        FRegistered = true;
    }
}

// Expects Open to have run. Automatic printing skips ShowSheets, so the tree and tabs stay empty
// in that mode.
void TPrnSheetForm::Start(bool autoPrint) {
    AutoPrintMode = autoPrint;
    if (autoPrint)
        AutoPrintAll();
    else
        ShowSheets();
}

// Fills the tree and the tabs in controller order and activates the first sheet. Without sheets it
// returns at once and the empty page of the host stays in view.
void TPrnSheetForm::ShowSheets() {
    if (FCtrl->Count() == 0)
        return;
    // Turned off before the first Select, since AutoPrintAll uses the same flag to make selecting
    // a sheet print it.
    FCtrl->Printing = false;
    // Adding tabs and setting the current one emit currentChanged; with this off, the first sheet
    // is activated once, by the direct call below.
    FTabEvents = false;
    for (int i = 0; i < FCtrl->Count(); ++i) {
        TCustomPrnSheet* sheet = FCtrl->Sheet(i);
        const int image = sheet->Disabled ? kImageDisabled : kImagePrintable;
        auto* node = new QTreeWidgetItem(FTree, {sheet->PrnSheetName});
        // ActivateNode reads this image index back to decide whether printing is allowed, so it is
        // state and not mere decoration.
        node->setData(0, Qt::UserRole, image);
        node->setIcon(0, ImageIcon(image));
        const int tab = FTab->addTab(ImageIcon(image), sheet->PrnSheetName);
        FTab->setTabData(tab, image);
        // Page or zoom changes made inside the preview itself reach the tool bar this way. The
        // destructor clears these callbacks again.
        sheet->SetOnPageChange([this] { UpdateToolbar(); });
    }
    FTab->setCurrentIndex(0);
    FTree->setCurrentItem(FTree->topLevelItem(0));
    ActivateNode(FTree->topLevelItem(0));
    FTabEvents = true;
    // With one sheet there is nothing to choose, so the list commands and the tabs disappear; with
    // two or more the tabs are shown and the tree stays off until asked for.
    const bool several = FCtrl->Count() > 1;
    Item(QStringLiteral("ListViewBtn"))->setVisible(several);
    Item(QStringLiteral("TreeListBtn"))->setVisible(several);
    Item(QStringLiteral("TabListBtn"))->setVisible(several);
    Item(QStringLiteral("TreeListBtn"))->setChecked(false);
    Item(QStringLiteral("TabListBtn"))->setChecked(several);
    // Set directly as well, because setChecked emits toggled only when the state really changes.
    FTree->setVisible(false);
    FTab->setVisible(several);
}

// Common path for every change of sheet: select in the controller, adjust the commands, bring the
// tab into step, refresh the bar. FSwitching turns away a call that arrives while one is still
// running, such as one raised by events that KeepAlive lets through.
void TPrnSheetForm::ActivateNode(QTreeWidgetItem* node) {
    if (!node || FSwitching)
        return;
    const int index = FTree->indexOfTopLevelItem(node);
    if (index < 0)
        return;
    FSwitching = true;
    FTree->setEnabled(false);
    // The former value is kept rather than assumed true, because ShowSheets calls with tab events
    // off and turns them on itself afterwards.
    const bool tabEvents = FTabEvents;
    FTabEvents = false;
    // Must come before the settings below: Active, PdfFile and PageCount are read as they stand
    // after the selection.
    FCtrl->Select(index);
    TCustomPrnSheet* sheet = FCtrl->Sheet(index);
    // Word sheets are shown as PDF: the same page and zoom commands serve them.
    FPreviewBar->setVisible(true);
    // Type 5 has neither over-print nor export to PDF; the same test returns below for the export
    // command.
    Item(QStringLiteral("OverPrintBtn"))->setVisible(sheet->PrnSheetTypeID != 5);
    auto* word = dynamic_cast<TWordPrnSheet*>(sheet);
    Item(QStringLiteral("OpenEditBtn"))->setVisible(word != nullptr);
    // Editing needs a Word sheet that is active and has its PDF, so a sheet that produced none
    // leaves the command visible but grey.
    Item(QStringLiteral("OpenEditBtn"))->setEnabled(word && word->Active() && !word->PdfFile().isEmpty());
    Item(QStringLiteral("SheetSetBtn"))->setVisible(sheet->HasTopDetail() || sheet->HasSubDetail());
    // Would re-enter through TabChanged if tab events were on.
    FTab->setCurrentIndex(index);
    FTabEvents = tabEvents;
    FTree->setEnabled(true);
    Item(QStringLiteral("PrintBtn"))->setEnabled(node->data(0, Qt::UserRole).toInt() != kImageDisabled);
    const bool report = sheet->PrnSheetTypeID != 5;
    Item(QStringLiteral("ExportPdfBtn"))->setEnabled(report && sheet->Active() && sheet->PageCount() > 0);
    FSwitching = false;
    UpdateToolbar();
}

// Handles a tab chosen by the user. The index is -1 when no tab is left, and otherwise equals the
// row in the tree; moving the tree's current item does not activate anything by itself, so
// ActivateNode is called too.
void TPrnSheetForm::TabChanged(int index) {
    if (!FTabEvents || index < 0)
        return;
    QTreeWidgetItem* node = FTree->topLevelItem(index);
    if (!node)
        return;
    FTree->setCurrentItem(node);
    ActivateNode(node);
}

bool TPrnSheetForm::eventFilter(QObject* watched, QEvent* event) {
    // Acts on the release and still passes the event on, so the tree does its own selecting as
    // well. A click below the last row hits no item and changes nothing.
    if (watched == FTree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (QTreeWidgetItem* node = FTree->itemAt(mouse->position().toPoint())) {
                FTree->setCurrentItem(node);
                ActivateNode(node);
            }
        }
    } else if (watched == FTree && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The arrow keys are handled here completely and swallowed, or the tree would move a
        // second row on its own. With three sheets, Down on row 2 asks for row 3, gets null and
        // stays; Up on row 0 asks for -1 with the same result.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            const int at = FTree->indexOfTopLevelItem(FTree->currentItem());
            const int next = at + (key->key() == Qt::Key_Down ? 1 : -1);
            if (QTreeWidgetItem* node = FTree->topLevelItem(next)) {
                FTree->setCurrentItem(node);
                ActivateNode(node);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The menu concerns the sheet now selected in the controller, whatever row or tab lies under the
// pointer. The condition is the one that makes the settings command visible in ActivateNode.
void TPrnSheetForm::ShowPopup(const QPoint& globalPos) {
    TCustomPrnSheet* sheet = FCtrl->Current();
    if (sheet && (sheet->HasTopDetail() || sheet->HasSubDetail()))
        FPopup->popup(globalPos);
}

// ---- tool bar ---------------------------------------------------------------------------

void TPrnSheetForm::UpdateToolbar() {
    // FCtrl is null while the destructor destroys the sheets.
    TCustomPrnSheet* sheet = FCtrl ? FCtrl->Current() : nullptr;
    if (!sheet)
        return;
    {
        const QSignalBlocker page(FPageBox);
        const QSignalBlocker zoom(FZoomBox);
        FPageBox->setText(QString::number(sheet->GetPageNo()));
        FZoomBox->setText(QString::number(sheet->GetZoomPercent()));
    }
    const int mode = sheet->GetZoomMode();
    const char* zooms[] = {"WholePageBtn", "PageWidthBtn", "ActualSizeBtn"};
    QActionGroup* group = Item(QLatin1String(zooms[0]))->actionGroup();
    // The range test also protects the index into the table. The exclusive policy is restored
    // first, since an earlier typed percentage may have loosened it.
    if (mode >= zmWholePage && mode <= zmActualSize) {
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        Item(QLatin1String(zooms[mode]))->setChecked(true);
    } else {
        // A typed percentage is none of the three: an exclusive group would keep one down.
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        for (const char* name : zooms)
            Item(QLatin1String(name))->setChecked(false);
    }
    Item(QStringLiteral("OverPrintBtn"))->setChecked(sheet->GetOverPrint());
    const bool pages = sheet->PageCount() > 0;
    // These depend on there being pages at all and not on the position, so previous stays enabled
    // on page 1.
    for (const char* name : {"FirstPageBtn", "PriorPageBtn", "NextPageBtn", "LastPageBtn"})
        Item(QLatin1String(name))->setEnabled(pages);
}

void TPrnSheetForm::PageBoxChange() {
    TCustomPrnSheet* sheet = FCtrl ? FCtrl->Current() : nullptr;
    if (!sheet)
        return;
    QString text = FPageBox->text();
    // Page numbers start at 1, so an empty box or a single zero is read as the first page.
    if (text.isEmpty() || text == QLatin1String("0")) {
        text = QStringLiteral("1");
        const QSignalBlocker block(FPageBox);
        FPageBox->setText(text);
    }
    const int page = text.toInt();
    const int count = sheet->PageCount();
    // With 12 pages, typing 15 puts 12 in the box and warns, and no jump is made. The text is
    // corrected before the warning because a dialog that takes the focus can end the editing a
    // second time, and by then the number must be in range.
    if (page > count) {
        {
            const QSignalBlocker block(FPageBox);
            FPageBox->setText(QString::number(count));
        }
        ShowWarning(QStringLiteral("输入页数不能超过%1！").arg(count));
        return;
    }
    sheet->GotoPage(page);
    UpdateToolbar();
}

// Empty text falls back to 100 without a message; a number outside 15 to 500 does so after a
// warning. So 150 is used as typed, while 10 becomes 100.
void TPrnSheetForm::ZoomBoxChange() {
    TCustomPrnSheet* sheet = FCtrl ? FCtrl->Current() : nullptr;
    if (!sheet)
        return;
    bool ok = false;
    int percent = FZoomBox->text().toInt(&ok);
    if (!ok)
        percent = 100;
    if (percent < 15 || percent > 500) {
        ShowWarning(QStringLiteral("预览百分比必须设置为15到500之间！"));
        percent = 100;
    }
    sheet->SetZoomPercent(percent);
    UpdateToolbar();
    // Written after UpdateToolbar, which has just filled the box from the sheet, so that the box
    // ends on the percentage requested here.
    const QSignalBlocker block(FZoomBox);
    FZoomBox->setText(QString::number(percent));
}

void TPrnSheetForm::ZoomClick(int mode) {
    if (TCustomPrnSheet* sheet = FCtrl->Current())
        sheet->SetZoomMode(mode);
    UpdateToolbar();
}

// ---- commands ---------------------------------------------------------------------------

void TPrnSheetForm::PrintBtnClick() {
    TCustomPrnSheet* sheet = FCtrl->Current();
    // The method is public and can be called without the action, so the enabled state that
    // ActivateNode set for disabled sheets is tested again.
    if (!sheet || !Item(QStringLiteral("PrintBtn"))->isEnabled())
        return;
    try {
        sheet->PrintSheet();
    } catch (const std::exception&) {
        ShowInfo(QStringLiteral("打印不正确，请检查打印机！"));
    }
    // Reached after success and after a caught failure alike, so the progress dialog does not
    // outlive the print run.
    EndPrintProgress();
}

void TPrnSheetForm::SheetSetBtnClick() {
    TCustomPrnSheet* sheet = FCtrl->Current();
    if (!sheet || !sheet->Active())
        return;
    try {
        sheet->SelectVersions();
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
    // Another choice of versions can change the pages, so the commands are worked out anew, after
    // an error too.
    ActivateNode(FTree->currentItem());
}

namespace {

QString PdfName(const QString& name) {
    return FileNameFromText(name, QStringLiteral("输出表单"));
}

// Cancelling and an empty path both come back as no value, so callers need only one test.
std::optional<QString> AskPdfFile(const QString& suggested) {
    TFileDialogOptions options;
    options.Title = QStringLiteral("导出PDF");
    options.Filter = QStringLiteral("PDF 文件 (*.pdf)|*.pdf");
    options.DefaultExt = QStringLiteral("pdf");
    options.FileName = PdfName(suggested) + QStringLiteral(".pdf");
    std::optional<QString> path = Prompter().SaveFileName(options);
    if (path && path->isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

void TPrnSheetForm::ExportPdfBtnClick() {
    // The cast gives null for no current sheet as well as for one that is not a report, so one
    // test covers both.
    auto* sheet = dynamic_cast<TReportPrnSheet*>(FCtrl->Current());
    if (!sheet || !sheet->Active() || !sheet->Document())
        return;
    const std::optional<QString> path = AskPdfFile(sheet->PrnSheetName);
    if (!path)
        return;
    try {
        WriteReportPdf(*sheet->Document(), sheet->GetOverPrint(), *path, sheet->PrnSheetName);
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
}

void TPrnSheetForm::ExportAllPdfBtnClick() {
    const int current = FCtrl->ActiveIndex;
    // Asked before any sheet is loaded, so that cancelling costs no work.
    const std::optional<QString> path = AskPdfFile(windowTitle());
    if (!path)
        return;
    QList<TReportOutputPart> parts;
    QStringList skipped;
    for (int i = 0; i < FCtrl->Count(); ++i) {
        TCustomPrnSheet* sheet = FCtrl->Sheet(i);
        auto* report = dynamic_cast<TReportPrnSheet*>(sheet);
        // Disabled sheets are passed over silently, unlike those without pages, which are listed
        // to the user at the end.
        if (sheet->Disabled)
            continue;
        // Only a report that was never loaded is activated here; one that is active or already has
        // Datas is used as it is.
        if (report && !report->Active() && report->Datas.empty()) {
            // Loaded here without being shown; a sheet that fails says so as it would
            // when chosen.
            report->SetActive(true);
            report->SetActive(false);
            if (!report->ErrorText.isEmpty())
                ShowWarning(report->ErrorText);
        }
        if (!report || !report->Document() || report->PageCount() == 0) {
            skipped << sheet->PrnSheetName;
            continue;
        }
        // The parts take bare pointers to documents held by the sheets, so those documents must
        // stay alive until WriteReportPdf returns.
        parts.append({report->Document().get(), report->GetOverPrint()});
    }
    // Loading the others went through SetActive, so the sheet that was selected at the start is
    // activated again to be the one in view.
    if (TCustomPrnSheet* shown = FCtrl->Sheet(current); shown && shown->Active())
        shown->SetActive(true);
    if (parts.isEmpty()) {
        ShowInfo(QStringLiteral("没有可导出的输出表单！"));
        return;
    }
    try {
        WriteReportPdf(parts, *path, windowTitle());
    } catch (const EQxError& e) {
        ShowError(e.Message());
        return;
    }
    // Told only once the file has been written; a failed export has already returned.
    if (!skipped.isEmpty())
        ShowInfo(QStringLiteral("以下表单没有导出：\n") + skipped.join(u'\n'));
}

void TPrnSheetForm::AutoPrintAll() {
    // Checked once before the loop, so that without the spooler no questions are asked and no
    // sheet is prepared.
    if (!PrintSchedulerRunning()) {
        ShowWarning(QStringLiteral("Print Spooler服务没有启动,无法打印!"));
        return;
    }
    if (FCtrl->Count() == 0)
        return;
    // Has to be set before the first Select: with this flag on, selecting a sheet is what prints
    // it, and the loop makes no other print call.
    FCtrl->Printing = true;
    for (int i = 0; i < FCtrl->Count(); ++i) {
        TCustomPrnSheet* sheet = FCtrl->Sheet(i);
        if (sheet->Disabled)
            continue;
        // Sheets marked for automatic printing go out without a question; for each of the others
        // the user decides, and a no skips just that one.
        if (!sheet->AutoPrint &&
            Prompter().Message(
                TMsgKind::Information,
                QStringLiteral("报表\"%1\"没有设置为自动打印，是否打印?").arg(sheet->PrnSheetName),
                TMsgButtons::YesNo) != TMsgResult::Yes)
            continue;
        FCtrl->Select(i);
    }
    // The progress dialog is shared by all sheets of the run and closed only here.
    EndPrintProgress();
}

void TPrnSheetForm::OpenEditBtnClick() {
    auto* word = dynamic_cast<TWordPrnSheet*>(FCtrl->Current());
    if (!word || word->WorkFile.isEmpty())
        return;
    try {
        word->OpenForEditing();
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
}

// ---- host -------------------------------------------------------------------------------

namespace {

// The preview widgets belong to the host panel; a sheet keeps a view that forwards to
// its widget for as long as the widget lives.
template <class View, class Widget>
class TForwardView : public View {
public:
    explicit TForwardView(Widget* widget) : FWidget(widget) {
        // Reads the view's callback at the moment of the call, so a sheet can set, replace or
        // clear it later. The lambda holds this view, which is why the destructor must unhook it.
        FWidget->OnPageChange = [this] {
            if (this->OnPageChange)
                this->OnPageChange();
        };
    }
    ~TForwardView() override {
        // The pointer is null when the host panel has already destroyed the widget; otherwise the
        // view deletes it. The callback goes first so that nothing is reported to a view in
        // destruction.
        if (FWidget) {
            FWidget->OnPageChange = nullptr;
            delete FWidget.data();
        }
    }
    void SetVisible(bool v) override {
        if (FWidget)
            FWidget->SetVisible(v);
    }
    // Once the widget is gone, the getters answer with neutral values: page 0, zmOther, 0 percent.
    int PageNo() const override { return FWidget ? FWidget->PageNo() : 0; }
    void GotoPage(int p) override {
        if (FWidget)
            FWidget->GotoPage(p);
    }
    int ZoomMode() const override { return FWidget ? FWidget->ZoomMode() : zmOther; }
    void SetZoomMode(int m) override {
        if (FWidget)
            FWidget->SetZoomMode(m);
    }
    int ZoomPercent() const override { return FWidget ? FWidget->ZoomPercent() : 0; }
    void SetZoomPercent(int p) override {
        if (FWidget)
            FWidget->SetZoomPercent(p);
    }

protected:
    // The widget has two possible ends, its parent or this view; a QPointer turns null in the
    // first case, which every method tests.
    QPointer<Widget> FWidget;
};

class TReportForward : public TForwardView<TReportView, TReportPreview> {
public:
    using TForwardView::TForwardView;
    void SetDocument(std::shared_ptr<const TReportDocument> d) override {
        if (FWidget)
            FWidget->SetDocument(std::move(d));
    }
    void SetOverPrint(bool o) override {
        if (FWidget)
            FWidget->SetOverPrint(o);
    }
};

class TPdfForward : public TForwardView<TPdfView, TPdfPreview> {
public:
    using TForwardView::TForwardView;
    void SetFile(const QString& f) override {
        if (FWidget)
            FWidget->SetFile(f);
    }
    // The page count of a PDF is known only to the widget that loaded the file, so it is asked
    // there and is 0 once that is gone.
    int PageCount() const override { return FWidget ? FWidget->PageCount() : 0; }
};

} // namespace

// The preview becomes a child of the panel and, where the panel has a stacked layout, a page of
// it. The returned view deletes it when the sheet lets go, or finds it gone if the panel went
// first.
std::unique_ptr<TReportView> TPrnSheetForm::CreateReportView(QWidget* hostPanel) {
    auto* preview = new TReportPreview(hostPanel);
    if (auto* stack = qobject_cast<QStackedLayout*>(hostPanel->layout()))
        stack->addWidget(preview);
    return std::make_unique<TReportForward>(preview);
}

std::unique_ptr<TPdfView> TPrnSheetForm::CreatePdfView(QWidget* hostPanel) {
    auto* preview = new TPdfPreview(hostPanel);
    if (auto* stack = qobject_cast<QStackedLayout*>(hostPanel->layout()))
        stack->addWidget(preview);
    return std::make_unique<TPdfForward>(preview);
}

bool TPrnSheetForm::SelectVersions(QList<TPrnVerInfo>& versions, bool& blankOutput) {
    return TPrnSelVerForm::Execute(versions, blankOutput, this);
}

// The dialog works on the caller's printer, so the chosen printer and page range are found there
// afterwards.
bool TPrnSheetForm::ConfirmPrint(QPrinter& printer, int pageCount) {
    QPrintDialog dialog(&printer, this);
    // Keeps the range valid for an empty sheet: 0 pages give 1 to 1.
    dialog.setMinMax(1, qMax(1, pageCount));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

// Makes the dialog on the first call and reuses it until EndPrintProgress. False means the user
// has cancelled and the caller should stop.
bool TPrnSheetForm::PrintProgress(const QString& sheetName, int page, int pageCount) {
    if (!FProgress) {
        FProgress = new QProgressDialog(this);
        FProgress->setWindowTitle(QStringLiteral("打印"));
        FProgress->setCancelButtonText(QStringLiteral("取消"));
        // A job finished within 300 milliseconds shows no dialog at all.
        FProgress->setMinimumDuration(300);
        FProgress->setWindowModality(Qt::WindowModal);
        // Otherwise the dialog would close or reset itself on reaching the maximum, though further
        // sheets may follow in the same run.
        FProgress->setAutoClose(false);
        FProgress->setAutoReset(false);
    }
    FProgress->setMaximum(qMax(1, pageCount));
    FProgress->setLabelText(
        QStringLiteral("正在打印“%1”第 %2 页，共 %3 页").arg(sheetName).arg(page).arg(pageCount));
    // The bar counts finished pages: at the start of page 3 of 5 it stands at 2. For a modal
    // dialog setValue also processes events, which is where a click on cancel gets in.
    FProgress->setValue(page - 1);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return !FProgress->wasCanceled();
}

void TPrnSheetForm::EndPrintProgress() {
    // Can be called with no dialog open. Deleting it turns the QPointer null, so the next run gets
    // a new dialog and an earlier cancel is not carried over.
    if (FProgress) {
        FProgress->close();
        delete FProgress.data();
    }
}

void TPrnSheetForm::KeepAlive() {
    // Lets the window repaint during long work but holds clicks and keys back, so no other command
    // can start in the middle.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TPrnSheetForm::closeEvent(QCloseEvent* event) {
    event->accept();
}
