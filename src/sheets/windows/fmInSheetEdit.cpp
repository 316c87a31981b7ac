/*
 * Runs the window in which the sheets of a case are filled in, with its bar, tree, document panel,
 * saving and closing. OpenCaseWindow sets the case list and calls OpenForm, which loads the
 * controller and makes a scroll box per shown sheet; only then does the main window take the form
 * and the tree get built. The controller's sheet index is also the index into FScrollBoxes. The
 * save callbacks lead to BeforeSave, which gives a new case its file before its data is written.
 * FClosed ends the window's part in messages and in the window list.
 */
#include "fmInSheetEdit.h"

#include "data/utAppState.h"
#include "data/utDataSet.h"
#include "data/utMru.h"
#include "data/utRecData.h"
#include "platform/qxError.h"
#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/controls/utSheetCommandBar.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/fields/utSheetHooks.h"
#include "sheets/windows/fmSetDispRecName.h"
#include "sheets/windows/utCaseDocPanel.h"
#include "sheets/windows/utCaseFileHooks.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QString kWindowList = QStringLiteral("dxBarListWindows");
// The pale blue of the window's panels and trees.
const QColor kPanelColor = QColor(0xF0, 0xFA, 0xFF); // 16776176 as BGR
// Shared by the scroll bar arrows and the wheel handling in eventFilter, which keeps both moving
// equally far.
constexpr int kScrollStep = 20;

// Every live case window, for case messages sent to all of them.
QList<QPointer<TInSheetEditForm>>& OpenForms() {
    static QList<QPointer<TInSheetEditForm>> forms;
    return forms;
}

} // namespace

TInSheetEditForm::TInSheetEditForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("InSheetEditForm"));
    setProperty(kCaseWindowProperty, true);
    setWindowTitle(QStringLiteral("InSheetEditForm"));
    OpenForms().append(this);
    AskRecordName = [this](const QString& prompt, const QString& text) {
        return TSetDispRecNameForm::Ask(prompt, text, this);
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FMenuBar = new QMenuBar(this);
    FMenuBar->setObjectName(QStringLiteral("SheetMenuBar"));
    FChildMenu = FMenuBar->addMenu(QStringLiteral("填表"));
    FChildMenu->setObjectName(QStringLiteral("ChildMenu"));
    layout->addWidget(FMenuBar);
    FToolBar = new QToolBar(QStringLiteral("工具条"), this);
    FToolBar->setObjectName(QStringLiteral("SheetToolBar"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(FToolBar);
    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("SheetPopupMenu"));
    FBar = new TActionCommandBar(this);
    // Needs the menu, the tool bar and FBar in place, because AddItem puts the new actions into
    // them.
    CreateBar();

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter1"));
    FTreePanel = new QSplitter(Qt::Vertical, FSplitter);
    FTreePanel->setObjectName(QStringLiteral("PnlSheetTree"));
    FTree = new QTreeWidget(FTreePanel);
    FTree->setObjectName(QStringLiteral("InSheetGroupTree"));
    FTree->setHeaderHidden(true);
    FTree->setColumnCount(1);
    FTree->setRootIsDecorated(true);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setExpandsOnDoubleClick(true);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A tree's mouse events arrive at its viewport, so the filter that holds back right clicks has
    // to sit there and not on the tree.
    FTree->viewport()->installEventFilter(this);
    QPalette treePalette = FTree->palette();
    treePalette.setColor(QPalette::Base, kPanelColor);
    FTree->setPalette(treePalette);
    // Changes while FBuilding is set open no sheet, and neither does the null item that comes when
    // the tree is emptied.
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!FBuilding && current)
            ActivateNode(current);
    });
    // A click on the selected node shows its sheet again (after the page panel).
    connect(FTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // Clicking the node that is already current raises no currentItemChanged, so this handler
        // covers it. It acts only when a sheet was shown and something else, neither its box nor
        // the empty page, now covers it.
        if (!FBuilding && item && item == FTree->currentItem() && FStack->currentWidget() != FEmptyPage &&
            FShownSheet >= 0 && FStack->currentWidget() != FScrollBoxes.value(FShownSheet))
            ActivateNode(item);
    });
    connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!FPopupMenu->isEmpty())
            FPopupMenu->popup(FTree->viewport()->mapToGlobal(pos));
    });

    FSheetPanel = new QWidget(FSplitter);
    FSheetPanel->setObjectName(QStringLiteral("InSheetPanel"));
    FSheetPanel->setFocusPolicy(Qt::StrongFocus);
    auto* sheetLayout = new QVBoxLayout(FSheetPanel);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->setSpacing(0);
    FTab = new QTabBar(FSheetPanel);
    FTab->setObjectName(QStringLiteral("InSheetTab"));
    FTab->setExpanding(false);
    FTab->hide();
    connect(FTab, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });
    sheetLayout->addWidget(FTab);
    FStack = new QStackedWidget(FSheetPanel);
    FEmptyPage = new QWidget(FStack);
    auto* emptyLayout = new QVBoxLayout(FEmptyPage);
    auto* hint = new QLabel(QStringLiteral("请在左侧的树中选择表单或记录。"), FEmptyPage);
    hint->setObjectName(QStringLiteral("EmptyPageHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setEnabled(false);
    emptyLayout->addWidget(hint);
    FStack->addWidget(FEmptyPage);
    sheetLayout->addWidget(FStack, 1);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({230, 700});
    layout->addWidget(FSplitter, 1);
    resize(980, 640);
}

TInSheetEditForm::~TInSheetEditForm() {
    // PostCaseMessage walks this list, so a window leaves it before anything else is taken down.
    OpenForms().removeAll(this);
    // The sheets' hosts are children of this window and go before the controller.
    if (FCtrl) {
        // The callbacks set below capture this window. They are cut first so that nothing the
        // controller or its sheets do while going away can call into a window that is being
        // destroyed.
        FCtrl->SetBarManager(nullptr);
        for (TCustomSheet* sheet : FCtrl->Sheets()) {
            sheet->OnAfterSave = nullptr;
            sheet->OnBeforeSave = nullptr;
            if (auto* inSheet = qobject_cast<TInSheet*>(sheet))
                inSheet->OnWriteFailed = nullptr;
        }
        FCtrl->OnBeforeSaveAll = nullptr;
    }
    if (FDocPanel)
        FDocPanel->Close();
    // Freed without closing (an opener that could not prepare it): the file stays.
    if (!FClosed && MainHost())
        MainHost()->UnregisterChildWindow(kWindowList, this);
    // Child widgets are deleted by the base class after this body, so the controller ends here
    // while the widgets below this window still exist.
    FCtrl.reset();
}

// ---- bar ---------------------------------------------------------------------------

QAction* TInSheetEditForm::AddItem(const QString& name, const QString& caption, int tag, bool visible) {
    // One action serves the tool bar, the menu and the lookup by name, so hiding or disabling it
    // works in all three places at once.
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (tag >= 0)
        action->setData(tag);
    action->setVisible(visible);
    FItems.insert(name, action);
    FToolBar->addAction(action);
    FChildMenu->addAction(action);
    // Only items with a tag of zero or more join the command bar and get their handler from there.
    // For the others the caller connects the action itself.
    if (tag >= 0)
        FBar->AddItem(action);
    return action;
}

QAction* TInSheetEditForm::BarItem(const QString& name) const {
    // Null for an unknown name. Callers that use the result without a test rely on CreateBar
    // having made the item.
    return FItems.value(name);
}

void TInSheetEditForm::SetItemVisible(const QString& name, bool visible) {
    if (QAction* a = FItems.value(name))
        a->setVisible(visible);
}

void TInSheetEditForm::CreateBar() {
    // Items with a tag take their handler from the sheets and fields (SetCommand);
    // the others act here.
    QAction* save = AddItem(QStringLiteral("SaveBtn"), QStringLiteral("存盘"), cmdSaveSheet);
    save->setEnabled(false);
    save->setShortcut(QKeySequence::Save);
    // Limits the save key to the window that holds the focus, so several open cases do not compete
    // for it. Such a shortcut works through the widget the action belongs to, hence the addAction
    // on the window.
    save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(save);
    QAction* saveAll = AddItem(QStringLiteral("SaveAllBtn"), QStringLiteral("全部存盘"), cmdSaveAll);
    saveAll->setEnabled(false);
    AddItem(QStringLiteral("PhraseBtn"), QStringLiteral("取惯用语"), cmdPhrases, false);
    AddItem(QStringLiteral("DocCodeBtn"), QStringLiteral("生成文号"), cmdDocCode, false);
    AddItem(QStringLiteral("DocCodeClearBtn"), QStringLiteral("删除文号"), cmdClearDocCode, false);
    AddItem(QStringLiteral("SignBtn"), QStringLiteral("签字"), cmdSign, false);
    AddItem(QStringLiteral("ClearSignBtn"), QStringLiteral("清除签字"), cmdClearSign, false);
    AddItem(QStringLiteral("FileBtn"), QStringLiteral("编辑文件"), cmdChooseFile, false);
    AddItem(QStringLiteral("FileClearBtn"), QStringLiteral("清除文件"), cmdClearFile, false);
    FToolBar->addSeparator();

    struct TRun {
        const char* Name;
        const char* Caption;
        int Tag;
        bool Visible;
    };
    const TRun runs[] = {{"PrintBtn", "打印", 202, true},
                         {"AutoPrintBtn", "自动打印", 205, false},
                         {"MapBtn", "地图操作", 203, false},
                         {"ImpDocBtn", "填写要件", 208, true},
                         {"RelBtn", "关联操作", 250, false}};
    for (const TRun& r : runs) {
        QAction* a = AddItem(QLatin1String(r.Name), QString::fromUtf8(r.Caption), -1, r.Visible);
        // These tags choose an item type and are no sheet commands, so they are kept in a property
        // and AddItem gets -1. RunItemType and DisableUnavailableItems read them back from it.
        a->setProperty("qxItemTag", r.Tag);
        // The lambda outlives the local table, so it holds a copy of the number and not the row.
        const int tag = r.Tag;
        connect(a, &QAction::triggered, this, [this, tag] { RunItemType(tag); });
    }
    // TransBtn and SaveAndBtn share tag 610 and therefore do the same thing, as the handler saves
    // before any hand-over.
    const TRun transfers[] = {
        {"TransBtn", "批转", 610, false},          {"TransSetBtn", "设定批转", 622, false},
        {"TransReferBtn", "参照批转", 623, false}, {"TransBackBtn", "回退", 626, false},
        {"TransOnlyBtn", "唯一批转", 620, false},  {"SaveAndBtn", "存盘并批转", 610, false}};
    for (const TRun& r : transfers) {
        QAction* a = AddItem(QLatin1String(r.Name), QString::fromUtf8(r.Caption), -1, r.Visible);
        a->setProperty("qxItemTag", r.Tag);
        const int tag = r.Tag;
        connect(a, &QAction::triggered, this, [this, tag] {
            // Workflow hand-over: everything saved first; the window closes when the
            // hand-over reports success.
            if (!FCtrl || !FCtrl->SaveAll(true, false) || FRecData.Count() == 0)
                return;
            // The hand-over gets a set of its own holding just the current case, even when the
            // window was opened on several. It is filled after the save, so it takes the case
            // record as it stands then.
            TRecData rd;
            rd.UserID = FRecData.UserID;
            rd.Flag = true;
            rd.Tag = tag;
            rd.Add(FCtrl->RecItem.RecID) = FCtrl->RecItem;
            if (!rd.CreateItemType(tag)) {
                ShowNotAvailable(QStringLiteral("批转"));
                return;
            }
            // The MDI frame is closed rather than this widget, so no empty frame is left behind.
            // Outside such a frame the window stays open.
            if (rd.Execute())
                if (QWidget* w = parentWidget(); w && w->inherits("QMdiSubWindow"))
                    w->close();
        });
    }
    FToolBar->addSeparator();

    // "切换案卷" with its two items.
    auto* changeMenu = new QMenu(QStringLiteral("切换案卷"), this);
    // The submenu's own action is entered by name as well, which lets OpenForm hide the whole
    // submenu through SetItemVisible when there is a single case.
    QAction* change = changeMenu->menuAction();
    change->setObjectName(QStringLiteral("ChangeRecBtn"));
    FItems.insert(change->objectName(), change);
    QAction* next = changeMenu->addAction(QStringLiteral("下一案卷"));
    next->setObjectName(QStringLiteral("NextRecBtn"));
    next->setEnabled(false);
    FItems.insert(next->objectName(), next);
    QAction* prior = changeMenu->addAction(QStringLiteral("上一案卷"));
    prior->setObjectName(QStringLiteral("PriorRecBtn"));
    prior->setEnabled(false);
    FItems.insert(prior->objectName(), prior);
    connect(next, &QAction::triggered, this, &TInSheetEditForm::NextRecord);
    connect(prior, &QAction::triggered, this, &TInSheetEditForm::PriorRecord);
    FToolBar->addAction(change);
    FChildMenu->addMenu(changeMenu);

    QAction* autoGet = AddItem(QStringLiteral("AutoGetLastBtn"), QStringLiteral("自动取值"));
    autoGet->setCheckable(true);
    autoGet->setChecked(true);
    AddItem(QStringLiteral("GetLastDataBtn"), QStringLiteral("取上一表单内容"));

    connect(AddItem(QStringLiteral("PrePageBtn"), QStringLiteral("上一页"), -1, false), &QAction::triggered,
            this, &TInSheetEditForm::PriorPage);
    connect(AddItem(QStringLiteral("NextPageBtn"), QStringLiteral("下一页"), -1, false), &QAction::triggered,
            this, &TInSheetEditForm::NextPage);
    connect(AddItem(QStringLiteral("AddRecBtn"), QStringLiteral("增加记录"), -1, false), &QAction::triggered,
            this, &TInSheetEditForm::AddRecord);
    connect(AddItem(QStringLiteral("DelRecBtn"), QStringLiteral("删除记录"), -1, false), &QAction::triggered,
            this, &TInSheetEditForm::DeleteRecord);
    connect(AddItem(QStringLiteral("ModRecNameBtn"), QStringLiteral("修改记录名称"), -1, false),
            &QAction::triggered, this, &TInSheetEditForm::ModifyRecordName);
    connect(AddItem(QStringLiteral("AddMultiSheetBtn"), QStringLiteral("增加表单"), -1, false),
            &QAction::triggered, this, &TInSheetEditForm::AddMultiSheet);
    connect(AddItem(QStringLiteral("DelMultiSheetBtn"), QStringLiteral("删除表单"), -1, false),
            &QAction::triggered, this, &TInSheetEditForm::DeleteMultiSheet);
    FToolBar->addSeparator();
    QAction* treeList = AddItem(QStringLiteral("TreeListBtn"), QStringLiteral("树状列表"));
    treeList->setCheckable(true);
    treeList->setChecked(true);
    // Connected after the initial setChecked on purpose: CreateBar runs before FTreePanel is made,
    // so a toggle reaching this handler any earlier would use a panel that does not exist yet.
    connect(treeList, &QAction::toggled, this, [this](bool on) { FTreePanel->setVisible(on); });
    connect(AddItem(QStringLiteral("dxBtnRefreshTree"), QStringLiteral("刷新")), &QAction::triggered, this,
            &TInSheetEditForm::RebuildTree);
    connect(AddItem(QStringLiteral("dxBtnDisplayFieldInfo"), QStringLiteral("显示字段信息"), -1, false),
            &QAction::triggered, this, &TInSheetEditForm::DisplayFieldInfo);
    // Plan, map and workflow items of other editions: kept hidden.
    const char* hidden[][2] = {{"NewProcBtn", "新件"},
                               {"AddPlanDataBtn", "方案数据管理"},
                               {"BtnGetCoreData", "取核心数据"},
                               {"PrintMapDocBtn", "打印地图文档"},
                               {"PrintMapBtn", "宗地图输出"},
                               {"ImpShpFileBtn", "添加ArcInfo格式数据"},
                               {"ImpDwgFileBtn", "添加AutoCAD格式数据"},
                               {"ImpMapGisFileBtn", "增加MapGis格式数据"},
                               {"DelMapDataBtn", "删除地图数据"}};
    for (const auto& h : hidden)
        AddItem(QLatin1String(h[0]), QString::fromUtf8(h[1]), -1, false);
}

// ---- opening -------------------------------------------------------------------------

QString TInSheetEditForm::OpenResultMessage(int result) {
    // Zero is success. A code without a text gives an empty string and the caller then shows
    // nothing; that fits -1, for which OpenForm has already shown the reason.
    switch (result) {
    case 1:
        return QStringLiteral("未配置可操作的工作表单！");
    case 3:
        return QStringLiteral("可操作工作表单中有未生成物理表的表单！");
    case 4:
        return QStringLiteral("表单中有类型与结构不一致的表单！");
    case 5:
        return QStringLiteral("个人设置了不显示可查阅的空表单，没有可以显示的表单！");
    default:
        return QString();
    }
}

TInSheetEditForm* TInSheetEditForm::OpenCaseWindow(const TRecData& recData, bool isNewFile) {
    auto* form = new TInSheetEditForm(MainHost() ? MainHost()->MainWindow() : nullptr);
    form->SetNewFile(isNewFile);
    form->SetRecData(recData);
    const int result = form->OpenForm();
    if (result != 0) {
        const QString message = OpenResultMessage(result);
        // OpenForm may already have entered the window in the main window's list through
        // UpdateCaption. The destructor takes it out again, since FClosed is still false here.
        delete form;
        if (!message.isEmpty())
            ShowInfo(message);
        return nullptr;
    }
    if (MainHost())
        MainHost()->AddChildWindow(form);
    form->BuildTree();
    return form;
}

int TInSheetEditForm::OpenForm() {
    // An empty case list gives the same result as a case in which all sheets are hidden.
    if (FRecData.Count() == 0)
        return 5;
    FCtrl = std::make_unique<TInSheetCtrl>();
    FCtrl->UserID = AppState().SessionUserID;
    FCtrl->UserName = AppState().SessionUserName;
    FRecIndex = 0;
    const TRecItem& item = FRecData.Item(0);
    FCtrl->Reload(item);
    // An ActState of 204 forces mode 2 whatever mode the window was given. The caption depends on
    // the mode, so UpdateCaption has to follow.
    FCtrl->Mode = item.ActState == 204 ? 2 : FWindowMode;
    UpdateCaption();
    int result = 1;
    try {
        result = FCtrl->Open();
    } catch (const EQxError& e) {
        // The configuration could not be read: the reason is what the clerk needs.
        ShowError(e.Message());
        return -1;
    }
    if (result != 0)
        return result;
    // The bar, the popup menu and the save check are attached only after the sheets have opened;
    // the failed returns above leave without them.
    FCtrl->SetBarManager(FBar);
    FCtrl->PopupMenu = FPopupMenu;
    FCtrl->OnBeforeSaveAll = [this] {
        return BeforeSave();
    };
    PrepareHosts();
    bool any = false;
    // PrepareHosts leaves a null for a sheet it hides, so at least one real box is needed for the
    // window to have anything to show.
    for (const auto& box : FScrollBoxes)
        any = any || box;
    if (!any)
        return 5;

    QAction* treeList = BarItem(QStringLiteral("TreeListBtn"));
    treeList->setVisible(true);
    treeList->setChecked(true);
    SetItemVisible(QStringLiteral("GetLastDataBtn"), false);
    SetItemVisible(QStringLiteral("ChangeRecBtn"), FRecData.Count() > 1);
    // The window starts on the first case: there is a next one only with two or more cases, and no
    // prior one yet.
    BarItem(QStringLiteral("NextRecBtn"))->setEnabled(FRecData.Count() > 1);
    BarItem(QStringLiteral("PriorRecBtn"))->setEnabled(false);
    SetItemVisible(QStringLiteral("NewProcBtn"), false);
    SetItemVisible(QStringLiteral("AutoGetLastBtn"), false);
    SetupDocPanel();
    DisableUnavailableItems();
    FSheetPanel->setFocus();
    return 0;
}

void TInSheetEditForm::DisableUnavailableItems() {
    // A command whose window this program does not have (yet) is shown disabled and
    // says so, instead of answering a click with a message.
    for (QAction* a : FToolBar->actions()) {
        const QVariant tag = a->property("qxItemTag");
        // Separators and sheet commands carry no qxItemTag and are passed over. For the rest the
        // test is whether an item type can be made for the tag.
        if (!tag.isValid() || TActItemType::Create(TActItemType::ClassForAction(tag.toInt())))
            continue;
        a->setEnabled(false);
        a->setToolTip(QStringLiteral("“%1”功能尚未提供").arg(a->text()));
    }
}

void TInSheetEditForm::PrepareHosts() {
    FScrollBoxes.clear();
    for (int i = 0; i < FCtrl->SheetCount(); ++i) {
        TCustomSheet* sheet = FCtrl->SheetAt(i);
        // Set before the check for hidden sheets, so a sheet without a box still reports a failed
        // write. The host and the save callbacks further down go to shown sheets only.
        if (auto* inSheet = qobject_cast<TInSheet*>(sheet))
            inSheet->OnWriteFailed = [this](TInSheet*, const QString& message) {
                WriteFailed(message);
            };
        TSheetData* main = sheet->MainSheetData();
        // A sheet without a main data set counts as empty, just like one without rows. It is
        // hidden only if it is also read-only and the window is told to hide such sheets.
        const bool empty = !main || !main->DataSet() || main->DataSet()->IsEmpty();
        if (FHideEmptyReadOnly && sheet->IsReadOnly() && empty) {
            // Keeps the later indexes in step. With the second of three sheets hidden the list is
            // box, null, box: index 2 still finds the third sheet, and SheetIsShown(1) is false.
            FScrollBoxes << nullptr;
            continue;
        }
        auto* box = new QScrollArea(FStack);
        box->setObjectName(QStringLiteral("SheetBox%1").arg(sheet->InSheetID()));
        box->setWidgetResizable(true);
        box->setFrameShape(QFrame::NoFrame);
        box->verticalScrollBar()->setSingleStep(kScrollStep);
        // Wheel events reach the scroll area at its viewport, which is also what eventFilter
        // compares with.
        box->viewport()->installEventFilter(this);
        // Made without a parent because setWidget below hands it to the scroll area, which deletes
        // it along with itself.
        auto* host = new QWidget;
        host->setObjectName(QStringLiteral("InSheetHost%1").arg(sheet->InSheetID()));
        box->setWidget(host);
        FStack->addWidget(box);
        FScrollBoxes << box;
        sheet->Host = host;
        sheet->OnAfterSave = [this](TCustomSheet* s) {
            AfterSave(s);
        };
        sheet->OnBeforeSave = [this](TCustomSheet*) {
            return BeforeSave();
        };
    }
}

// Returning true ends an event here. A right press held back in the tree still brings up the popup
// menu, because the request for it arrives as an event of its own.
bool TInSheetEditForm::eventFilter(QObject* watched, QEvent* event) {
    // The right button works on the chosen node: it does not choose another one.
    if (watched == FTree->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    // The mouse wheel moves a sheet by one step, as its scroll bar's arrows do.
    if (event->type() == QEvent::Wheel) {
        for (const auto& box : FScrollBoxes) {
            if (box && box->viewport() == watched) {
                const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
                // Only the direction counts: 120 and 240 both scroll up by 20, and -120 scrolls
                // down by 20. setValue keeps the result within the bar's range. A purely sideways
                // turn has delta 0 and moves nothing, but is still used up.
                if (delta != 0) {
                    QScrollBar* bar = box->verticalScrollBar();
                    bar->setValue(bar->value() + (delta > 0 ? -kScrollStep : kScrollStep));
                }
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* TInSheetEditForm::SheetHost(int sheetIndex) const {
    // An index outside the list, such as -1, yields null just as a hidden sheet does.
    QScrollArea* box = FScrollBoxes.value(sheetIndex);
    return box ? box->widget() : nullptr;
}

bool TInSheetEditForm::SheetIsShown(int sheetIndex) const {
    return FScrollBoxes.value(sheetIndex) != nullptr;
}

QStringList TInSheetEditForm::SheetNames() const {
    QStringList names;
    if (FCtrl)
        for (TCustomSheet* s : FCtrl->Sheets())
            names << s->SheetName();
    return names;
}

void TInSheetEditForm::ShowSheet(int index) {
    // An unknown index or a hidden sheet leaves the window as it is, before the controller is
    // asked to switch.
    QScrollArea* box = FScrollBoxes.value(index);
    if (!FCtrl || !box)
        return;
    FCtrl->SwitchTo(index);
    QWidget* host = box->widget();
    // The layout keeps its designed size; the box scrolls over larger layouts.
    const QRect used = host->childrenRect();
    // Measured after the switch, so whatever the switch places on the host counts too.
    // QRect::right() is the last covered pixel: controls reaching x = 791 give a minimum width of
    // 799, which leaves 7 pixels beyond them.
    host->setMinimumSize(qMax(0, used.right() + 8), qMax(0, used.bottom() + 8));
    FStack->setCurrentWidget(box);
    FShownSheet = index;
    if (TCustomSheet* sheet = FCtrl->SheetAt(index))
        sheet->SetupGridColumns(host);
}

void TInSheetEditForm::ShowNoSheet() {
    FStack->setCurrentWidget(FEmptyPage);
    // With -1 the tree's click handler has no sheet to bring back, so clicking the current node
    // again leaves the empty page in place.
    FShownSheet = -1;
    SetItemVisible(QStringLiteral("SaveBtn"), false);
}

// ---- captions and saving ---------------------------------------------------------------

QString TInSheetEditForm::MenuCaption() const {
    // Until the controller exists, the window's own mode and the first case stand in. A mode other
    // than 0 or 2 decides the caption alone; otherwise the right to fill decides, and having no
    // case at all reads as looking only.
    const int mode = FCtrl ? FCtrl->Mode : FWindowMode;
    if (mode != 0 && mode != 2)
        return QStringLiteral("填写延期表单");
    const TRecItem* item = FCtrl ? &FCtrl->RecItem : (FRecData.Count() > 0 ? &FRecData.Item(0) : nullptr);
    return item && item->HasRight(TRecItem::kRightFill) ? QStringLiteral("填表") : QStringLiteral("查阅表单");
}

void TInSheetEditForm::UpdateCaption() {
    const QString menu = MenuCaption();
    FChildMenu->setTitle(menu);
    // The text itself serves as the state here and below, so a change of wording in MenuCaption
    // has to be made in these comparisons too.
    const bool looking = menu == QStringLiteral("查阅表单");
    BarItem(QStringLiteral("NewProcBtn"))->setEnabled(!looking);
    BarItem(QStringLiteral("GetLastDataBtn"))->setEnabled(!looking);
    QString caption = menu;
    const QString name =
        FCtrl ? FCtrl->RecItem.DispName : (FRecData.Count() > 0 ? FRecData.Item(0).DispName : "");
    if (!name.isEmpty() && menu != QStringLiteral("填写延期表单"))
        caption += QStringLiteral("-当前案卷:") + name;
    setWindowTitle(caption);
    // Runs again with each caption change, so the list receives the new text. The FClosed test
    // keeps a closed window from entering the list again.
    if (MainHost() && !FClosed)
        MainHost()->RegisterChildWindow(kWindowList, caption, this);
}

bool TInSheetEditForm::BeforeSave() {
    // Both the single save and the save of all sheets ask here first, and false stops them. Once
    // the file exists the flag is off and later calls pass at once, so the name is asked for only
    // until it succeeds.
    if (!FNewFile)
        return true;
    ICaseFiles* files = TService<ICaseFiles>::Get();
    if (FRecData.Count() == 0 || !files)
        return false;
    TRecItem& item = FRecData.Item(FRecIndex);
    QString name = item.DispName;
    // The service gets the name and the flag as locals, so a refused save leaves the case and
    // FNewFile untouched. A flag still set after the call counts as a refusal even if a path came
    // back.
    bool isNew = FNewFile;
    const std::optional<QString> path = files->SaveNewRecFile(name, isNew);
    if (!path || isNew)
        return false;
    FNewFile = false;
    if (!path->isEmpty())
        PushMru(*path);
    // An empty path with the flag cleared is still a success; the name then stands in for the file
    // name.
    ShowFileName(path->isEmpty() ? name : QFileInfo(*path).fileName());
    return true;
}

void TInSheetEditForm::ShowFileName(const QString& name) {
    for (int i = 0; i < FRecData.Count(); ++i)
        FRecData.Item(i).DispName = name;
    // The caption reads the name from the controller's record once there is a controller, so
    // changing the list alone would not show.
    if (FCtrl)
        FCtrl->RecItem.DispName = name;
    UpdateCaption();
}

// False can also mean that the copy was made but the pending changes could not be saved into it.
bool TInSheetEditForm::SaveAs() {
    if (!FCtrl || FClosed)
        return false;
    // A case without its file yet gets one by its first save, which asks for the name.
    if (FNewFile)
        return SaveAll();
    ICaseFiles* files = TService<ICaseFiles>::Get();
    if (!files)
        return false;
    const std::optional<QString> path = files->SaveRecFileAs(AppState().CurrentRecFile);
    if (!path || path->isEmpty())
        return false;
    ShowFileName(QFileInfo(*path).fileName());
    // The document list now comes from the copy's folder.
    if (FDocPanel && !FDocPanel->Load(FCtrl->RecItem))
        FDocPanel->DocumentList()->hide();
    // What was typed since the last save goes into the copy.
    return FCtrl->ModifiedCount() == 0 || FCtrl->SaveAllChecked();
}

void TInSheetEditForm::WriteFailed(const QString& message) {
    // Typed work is never lost to a case file that cannot be written: the case can go
    // to another folder under another name.
    if (FClosed || !TService<ICaseFiles>::Get()) {
        // Saving elsewhere needs an open window and the file service; without either, the message
        // is all that can be offered.
        ShowError(message);
        return;
    }
    const QString question = message + QStringLiteral("\n\n填写的内容仍在窗口中。排除上述问题后可以再次存盘，"
                                                      "也可以把案卷另存到其他文件夹。\n是否现在另存为？");
    if (Prompter().Message(TMsgKind::Error, question, TMsgButtons::YesNo) != TMsgResult::Yes)
        return;
    // Once the failed save has unwound: it may be part of a larger operation that
    // still uses the case file.
    QTimer::singleShot(0, this, [this] { SaveAs(); });
}

bool TInSheetEditForm::SaveAll() {
    // Without a controller there are no sheets to save, so only a new case's file remains to be
    // made.
    if (!FCtrl)
        return BeforeSave();
    return FCtrl->SaveAllChecked();
}

bool TInSheetEditForm::CloseQuery() {
    // Takes the focus away from the control being edited. An editor that stores its text on losing
    // the focus has then done so before the changes are counted.
    FSheetPanel->setFocus();
    const bool modified = FCtrl && FCtrl->ModifiedCount() > 0;
    // A new case asks even when nothing was typed, because FormClose discards a case that never
    // got its file.
    if (!modified && !FNewFile)
        return true;
    if (MainHost())
        ShowChildWindow(this);
    const QString question = FRecData.RecordMode ? QStringLiteral("是否保存当前记录数据？")
                                                 : QStringLiteral("是否保存当前案卷数据？");
    // Yes closes only if the save succeeds, and No closes with the changes dropped. Any other
    // answer keeps the window open.
    switch (Prompter().Message(TMsgKind::Warning, question, TMsgButtons::YesNoCancel)) {
    case TMsgResult::Yes:
        return SaveAll();
    case TMsgResult::No:
        return true;
    default:
        return false;
    }
}

void TInSheetEditForm::FormClose() {
    if (FClosed)
        return;
    // Set before the rest, so that a case message or a caption update arriving during the closing
    // is left alone.
    FClosed = true;
    if (MainHost())
        MainHost()->UnregisterChildWindow(kWindowList, this);
    if (FDocPanel)
        FDocPanel->Close();
    // FNewFile is still set only when no save has given the case its file; a saved case is not
    // touched.
    if (ICaseFiles* files = TService<ICaseFiles>::Get(); FNewFile && FRecData.Count() > 0 && files)
        files->DiscardNewRecFile(FRecData.Item(FRecIndex).DispName, FNewFile);
}

void TInSheetEditForm::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open. FormClose runs only after consent, as it may
    // discard a new case.
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// ---- case messages -----------------------------------------------------------------------

bool TInSheetEditForm::CaseMessage(int message, int recId) {
    // Messages go to all open windows, and the case ID picks out the one showing that case. Cases
    // that are merely in the window's list do not match.
    if (!FCtrl || FClosed || recId != FCtrl->RecItem.RecID)
        return false;
    try {
        switch (message) {
        case kMsgSaveAll:
            // The save check is called here ahead of SaveAll, so a new case whose file is refused
            // writes nothing.
            if (!FCtrl->OnBeforeSaveAll || FCtrl->OnBeforeSaveAll())
                FCtrl->SaveAll(false, false);
            break;
        case kMsgReopenAll:
            FCtrl->ReopenAll();
            break;
        case kMsgSaveDocumentSheets:
            FCtrl->SaveDocumentSheets();
            break;
        case kMsgReopenDocumentTables:
            FCtrl->ReopenDocumentTables();
            // The documents changed: the panel lists them again.
            RefreshDocPanel();
            break;
        case kMsgRebuildTree:
            RebuildTree();
            break;
        default:
            return false;
        }
    } catch (const EQxError& e) {
        // The message still counts as handled after an error, since it was meant for this case and
        // the clerk has been told.
        ShowError(e.Message());
    }
    return true;
}

void TInSheetEditForm::PostCaseMessage(int message, int recId) {
    // The calls are queued, so no window acts before control is back in the event loop. The list
    // cannot change under this loop, and a sender in the middle of its own work is not
    // interrupted.
    for (const QPointer<TInSheetEditForm>& form : OpenForms()) {
        if (!form)
            continue;
        QPointer<TInSheetEditForm> target = form;
        QMetaObject::invokeMethod(
            form.data(),
            [target, message, recId] {
                if (target)
                    target->CaseMessage(message, recId);
            },
            Qt::QueuedConnection);
    }
}

// ---- commands --------------------------------------------------------------------------

void TInSheetEditForm::RunItemType(int tag) {
    if (!FCtrl)
        return;
    TRecData rd;
    rd.UserID = FRecData.UserID;
    rd.Tag = tag;
    rd.Add(FCtrl->RecItem.RecID) = FCtrl->RecItem;
    if (!rd.CreateItemType(tag)) {
        // The caption is found back through the tag: 202 leads to PrintBtn, and the notice then
        // names “打印”. Items without the property read as 0.
        QString what;
        for (QAction* a : std::as_const(FItems))
            if (a->property("qxItemTag").toInt() == tag)
                what = a->text();
        ShowNotAvailable(what);
        return;
    }
    if (rd.ItemType()->CanExecute(TActItemType::kOneCase))
        rd.Execute();
}

void TInSheetEditForm::NextRecord() {
    SwitchCase(FRecIndex + 1);
}

void TInSheetEditForm::PriorRecord() {
    SwitchCase(FRecIndex - 1);
}

void TInSheetEditForm::SwitchCase(int index) {
    // The range test makes the end items harmless: with three cases, going on from index 2 asks
    // for 3 and nothing happens.
    if (!FCtrl || index < 0 || index >= FRecData.Count() || index == FRecIndex)
        return;
    // A refused save keeps the window on the current case.
    if (!FCtrl->ReloadChecked(FRecData.Item(index)))
        return;
    // Moves only now because a save during the reload may reach BeforeSave, which reads the case
    // at FRecIndex and must still find the old one. A refusal also leaves the buttons and the
    // caption matching the case.
    FRecIndex = index;
    BarItem(QStringLiteral("NextRecBtn"))->setEnabled(index < FRecData.Count() - 1);
    BarItem(QStringLiteral("PriorRecBtn"))->setEnabled(index > 0);
    UpdateCaption();
    // A hidden list is not loaded on a switch; it was hidden because the case had no document
    // folder.
    if (FDocPanel && FDocPanel->DocumentList()->isVisibleTo(this))
        FDocPanel->Load(FCtrl->RecItem);
    BuildTree();
}

void TInSheetEditForm::RefreshDocPanel() {
    // Also while the window is behind another or minimised: it is current when seen.
    if (FDocPanel && FDocPanel->DocumentList()->isVisibleTo(this))
        FDocPanel->Refresh();
}

void TInSheetEditForm::SetupDocPanel() {
    // The panel is made once and kept for later cases. Without the document item on the bar there
    // is none, so its users test FDocPanel first.
    if (FDocPanel || !BarItem(QStringLiteral("ImpDocBtn"))->isVisible())
        return;
    FDocPanel = CreateCaseDocPanel(this);
    if (!FDocPanel)
        return;
    QWidget* list = FDocPanel->DocumentList();
    QWidget* pages = FDocPanel->PagePanel();
    FTreePanel->addWidget(list);
    FTreePanel->setSizes({400, 200});
    // The pages share the stack with the sheet boxes, so showing one covers the other.
    FStack->addWidget(pages);
    // FShownSheet keeps its value here. That is how the tree's click handler sees that a sheet is
    // covered and brings it back.
    connect(FDocPanel.get(), &TCaseDocPanel::DocumentSelected, this,
            [this] { FStack->setCurrentWidget(FDocPanel->PagePanel()); });
    // Without its folder the case has no documents to show.
    if (!FDocPanel->Load(FCtrl->RecItem))
        list->hide();
}
