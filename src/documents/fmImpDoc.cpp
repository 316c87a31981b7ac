/*
 * Shows and edits the documents of one case: a row per document above, the pages of the current
 * document below, and an optional group tree at the side. The rows, the page area and the commands
 * all work on one TImpDocWorkSet, which holds the data; the window copies its state into the
 * controls after each change. Construction builds the controls, and Open must follow to load the
 * case; OpenForCase does both. Menu commands and most row edits pass through Guarded, which shows
 * errors and updates the commands. On the way out the page area must let go of the work set before
 * the work set is closed.
 */
#include "fmImpDoc.h"

#include "data/utAppState.h"
#include "documents/fmImpDocCtrls.h"
#include "documents/fmImpDocPages.h"
#include "documents/utImpDoc.h"
#include "documents/utImpDocRecovery.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxError.h"
#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"
#include "sheets/controllers/utInSheetCtrl.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The same name is used to register and unregister the window, so the two calls refer to the same
// list.
const QString kWindowList = QStringLiteral("dxBarListWindows");
const char* const kPanelColour = "#F0FAFF"; // 16776176 (BGR)
} // namespace

// The caption also serves as the key by which OpenForCase finds a window already open for the
// case, so both must build it here.
QString TImpDocForm::CaptionFor(const TRecItem& item) {
    return QStringLiteral("要件-当前案卷") + item.DispName;
}

// Builds an empty window without reading the case. The order is fixed: BuildUi hands the work set
// to the page area, and BuildMenus takes actions from the page area and connects to the tree.
TImpDocForm::TImpDocForm(const TRecItem& item, int userId, QWidget* parent)
    : QMainWindow(parent), FItem(item), FUserID(userId) {
    setObjectName(QStringLiteral("ImpDocForm"));
    // The window deletes itself once a close is accepted, so callers must not keep or delete the
    // pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(CaptionFor(item));
    QFont f = font();
    f.setFamily(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    FWorkSet = std::make_unique<TImpDocWorkSet>(item, userId);
    BuildUi();
    BuildMenus();
}

// Also the clean-up for a window whose Open failed, since that one is deleted without a close
// event. After an ordinary close the page area and work set have been released already, and the
// same calls are made a second time here.
TImpDocForm::~TImpDocForm() {
    if (FRegistered && MainHost())
        MainHost()->UnregisterChildWindow(kWindowList, this);
    // The viewers let go of the working copies before they are deleted.
    FPages->SetWorkSet(nullptr);
    FWorkSet->Close();
}

// Looks among the window's own actions first and then in the page area, so callers need not know
// which of them owns a command.
QAction* TImpDocForm::Action(const QString& name) const {
    if (QAction* a = FActions.value(name))
        return a;
    return FPages->Action(name);
}

// Runs a command on behalf of a signal handler. Qt does not support exceptions passing through its
// event loop, so an EQxError ends here as a message. The commands are updated after a failure too,
// because the work set may have changed before the error.
void TImpDocForm::Guarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const EQxError& e) {
        Prompter().Message(TMsgKind::Error, e.Message(), TMsgButtons::Ok);
    }
    UpdateCommands();
}

void TImpDocForm::BuildUi() {
    auto* central = new QSplitter(Qt::Horizontal, this);
    central->setObjectName(QStringLiteral("Splitter1"));
    setCentralWidget(central);
    const QString panelStyle = QStringLiteral("background-color: %1;").arg(QLatin1String(kPanelColour));

    FTree = new QTreeWidget(central);
    FTree->setObjectName(QStringLiteral("InSheetGroupTree"));
    FTree->setHeaderHidden(true);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setMinimumWidth(120);
    FTree->setStyleSheet(QStringLiteral("QTreeWidget {") + panelStyle + u'}');
    // Hidden until the tree command is switched on; its toggled signal is connected straight to
    // the visibility.
    FTree->hide();
    connect(FTree, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* node) {
        // Only the left button chooses a group; the right one is left alone.
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            ChooseGroupNode(node);
    });

    auto* right = new QSplitter(Qt::Vertical, central);
    right->setObjectName(QStringLiteral("ImpDocPanel"));
    right->setMinimumWidth(30);
    central->addWidget(FTree);
    central->addWidget(right);
    central->setStretchFactor(1, 1);
    central->setSizes({163, 900});

    FDetail = new QWidget(right);
    FDetail->setObjectName(QStringLiteral("ImpDocDetail"));
    FDetail->setMinimumHeight(30);
    FDetail->setAutoFillBackground(true);
    // The selector limits the colour to this widget; a bare rule would be passed on to all its
    // children.
    FDetail->setStyleSheet(QStringLiteral("#ImpDocDetail {") + panelStyle + u'}');
    auto* detailLayout = new QVBoxLayout(FDetail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    auto* header = new QWidget(FDetail);
    header->setFixedHeight(20);
    // The captions stand at fixed positions, not in a layout, so they line up only as long as the
    // columns of the rows below keep matching offsets.
    for (const auto& [text, x] :
         {std::pair{"标识", 5}, std::pair{"要件名称", 120}, std::pair{"份数", 442}, std::pair{"说明", 640}}) {
        auto* label = new QLabel(QString::fromUtf8(text), header);
        label->move(x, 3);
    }
    detailLayout->addWidget(header);
    FRowsArea = new QScrollArea(FDetail);
    FRowsArea->setObjectName(QStringLiteral("SBParent"));
    FRowsArea->setWidgetResizable(true);
    FRowsHost = new QWidget;
    FRowsLayout = new QVBoxLayout(FRowsHost);
    FRowsLayout->setContentsMargins(0, 0, 0, 0);
    FRowsLayout->setSpacing(0);
    // The stretch stays the last item and pushes the rows to the top. MakeRow relies on it when it
    // inserts at count() - 1.
    FRowsLayout->addStretch();
    FRowsArea->setWidget(FRowsHost);
    detailLayout->addWidget(FRowsArea);

    auto* pageBox = new QWidget(right);
    auto* pageLayout = new QVBoxLayout(pageBox);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    FPageBar = new QToolBar(QStringLiteral("要件页"), pageBox);
    FPageBar->setObjectName(QStringLiteral("PageBar"));
    FPageBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pageLayout->addWidget(FPageBar);
    FPageTools = new QToolBar(QStringLiteral("要件页浏览"), pageBox);
    FPageTools->setObjectName(QStringLiteral("PageTools"));
    FPageTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pageLayout->addWidget(FPageTools);
    FPages = new TImpDocPageArea(TImpDocPageOptions{}, pageBox);
    FPages->SetWorkSet(FWorkSet.get());
    pageLayout->addWidget(FPages, 1);
    right->addWidget(FDetail);
    right->addWidget(pageBox);
    right->setStretchFactor(1, 1);
    right->setSizes({241, 460});
    connect(right, &QSplitter::splitterMoved, this, [this] {
        // The document panel never shrinks out of sight.
        if (FDetail->height() < 25)
            FDetail->setFixedHeight(30), FDetail->setMinimumHeight(30),
                FDetail->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    connect(FPages, &TImpDocPageArea::Changed, this, [this] {
        // The page count label of the row and the save command follow the pages.
        UpdateCommands();
    });
    connect(FPages, &TImpDocPageArea::PageShown, this, &TImpDocForm::UpdateCommands);
}

void TImpDocForm::BuildMenus() {
    // Creates an action, files it under its name for Action() and runs its method through Guarded.
    // The slot is a generic parameter so that methods returning void and SaveDocuments, which
    // returns bool, both fit; the result is dropped here.
    auto make = [this](const QString& name, const QString& text, auto slot) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        FActions.insert(name, action);
        connect(action, &QAction::triggered, this,
                [this, slot] { Guarded([this, slot] { (this->*slot)(); }); });
        return action;
    };
    QAction* addDoc =
        make(QStringLiteral("AddDocBtn"), QStringLiteral("添加要件"), &TImpDocForm::AddDocument);
    QAction* save = make(QStringLiteral("SaveBtn"), QStringLiteral("存盘"), &TImpDocForm::SaveDocuments);
    QAction* sortDocs =
        make(QStringLiteral("SortDocBtn"), QStringLiteral("设置要件顺序"), &TImpDocForm::SortDocuments);
    QAction* sortPages =
        make(QStringLiteral("SortPageBtn"), QStringLiteral("设置要件页顺序"), &TImpDocForm::SortPages);
    QAction* batch =
        make(QStringLiteral("BatchBtn"), QStringLiteral("批量添加要件"), &TImpDocForm::ImportBatch);
    QAction* exportList =
        make(QStringLiteral("ExportBtn"), QStringLiteral("输出要件列表"), &TImpDocForm::ExportList);
    // Made without the helper because it is checkable and calls no method of the form: it only
    // shows or hides the tree.
    auto* tree = new QAction(QStringLiteral("树状列表"), this);
    tree->setObjectName(QStringLiteral("TreeBtn"));
    tree->setCheckable(true);
    FActions.insert(tree->objectName(), tree);
    connect(tree, &QAction::toggled, FTree, &QWidget::setVisible);

    FPageBar->addAction(addDoc);
    FPageBar->addSeparator();
    FPageBar->addAction(save);
    FPageBar->addSeparator();
    // These actions belong to the page area and are shared by the toolbar and the menu, so
    // enabling or disabling one there affects both places.
    FPageBar->addAction(FPages->Action(QStringLiteral("AddPageBtn")));
    FPageBar->addAction(FPages->Action(QStringLiteral("DelPageBtn")));
    FPageBar->addAction(FPages->Action(QStringLiteral("ScanBtn")));
    FPageBar->addSeparator();
    FPageBar->addAction(sortDocs);
    FPageBar->addAction(sortPages);
    FPageBar->addAction(tree);
    FPageBar->addSeparator();
    FPageBar->addAction(batch);
    // Navigation, zoom and the file name on a line of their own, so that no command
    // hides behind the bar's overflow button in a window of ordinary width.
    FPages->AddPageTools(FPageTools);

    QMenu* docs = menuBar()->addMenu(QStringLiteral("要件"));
    docs->setObjectName(QStringLiteral("ImpDocMenu"));
    docs->addAction(addDoc);
    docs->addSeparator();
    docs->addAction(FPages->Action(QStringLiteral("AddPageBtn")));
    docs->addAction(FPages->Action(QStringLiteral("DelPageBtn")));
    docs->addAction(FPages->Action(QStringLiteral("ScanBtn")));
    docs->addSeparator();
    docs->addAction(save);
    docs->addSeparator();
    docs->addAction(exportList);
    docs->addSeparator();
    docs->addAction(FPages->Action(QStringLiteral("PrintAllBtn")));
    docs->addAction(FPages->Action(QStringLiteral("PrintCurBtn")));
    docs->addSeparator();
    docs->addAction(FPages->Action(QStringLiteral("TwainBtn")));
    docs->setToolTipsVisible(true);
    FImageMenu = FPages->ImageMenu(QStringLiteral("图像编辑"));
    menuBar()->addMenu(FImageMenu);
}

// ---- opening -----------------------------------------------------------------------------

int TImpDocForm::Open() {
    // The result is -1 when the group tree cannot be built; otherwise it is the work set's own
    // code, and kOpenReady means that the window may be shown.
    if (!BuildGroupTree())
        return -1;
    // Pages a window of this case left unsaved when the program died are offered
    // back before the documents are read, so that restored pages are among them.
    if (TestBit(FItem.Rights, TRecItem::kRightDocLevel))
        TImpDocRecovery::Offer(FItem, FUserID);
    const int result = FWorkSet->Open();
    if (result != TImpDocWorkSet::kOpenReady)
        return result;
    // Rows are made only after the work set has opened, because each control copies its values
    // from a work set row.
    BuildRows();
    FPages->ClearPages();
    Action(QStringLiteral("TreeBtn"))->setEnabled(FHasGroups);
    if (FHasGroups) {
        // The tree command is offered only if at least one node is a record; the node's kind is
        // stored under UserRole + 2. Without groups the command stays visible but disabled.
        bool anyRecord = false;
        for (QTreeWidgetItemIterator it(FTree); *it; ++it)
            anyRecord = anyRecord || (*it)->data(0, Qt::UserRole + 2).toInt() == kRecordNode;
        Action(QStringLiteral("TreeBtn"))->setVisible(anyRecord);
    }
    if (MainHost()) {
        // Done last, so a window that failed to open never enters the list. FRegistered tells the
        // close event and the destructor whether there is an entry to remove.
        MainHost()->RegisterChildWindow(kWindowList, windowTitle(), this);
        FRegistered = true;
    }
    UpdateCommands();
    return result;
}

// Returns the window already open for the case, or a new one, or null when opening fails. The
// result is not owned by the caller.
TImpDocForm* TImpDocForm::OpenForCase(const TRecItem& item, int userId) {
    if (auto* open = qobject_cast<TImpDocForm*>(FindChildWindow("TImpDocForm", CaptionFor(item), true)))
        return open;
    auto* form = new TImpDocForm(item, userId);
    int result = -1;
    try {
        // The cursor lives inside the try block, so it is restored before the handler shows its
        // message.
        TWaitCursor wait;
        result = form->Open();
    } catch (const EQxError& e) {
        Prompter().Message(TMsgKind::Error, e.Message(), TMsgButtons::Ok);
        // A negative result marks a failure already dealt with; only positive codes get a message
        // below, so the clerk does not see two.
        result = -1;
    }
    if (result != TImpDocWorkSet::kOpenReady) {
        if (result > 0)
            Prompter().Message(TMsgKind::Warning, TImpDocWorkSet::OpenResultMessage(result), TMsgButtons::Ok);
        // Deleted directly, since the window was never shown; the destructor releases the work
        // set.
        delete form;
        return nullptr;
    }
    if (MainHost())
        MainHost()->AddChildWindow(form);
    else
        form->show();
    return form;
}

// ---- rows ----------------------------------------------------------------------------------

void TImpDocForm::BuildRows() {
    // Throws away all controls and makes one per work set row, so that control i shows row i;
    // RowIndex depends on this. It must not be reached from a row's own callback, as that would
    // delete the control that is still running; those use ApplyRow or RefreshRows.
    for (TImpDocCtrls* row : std::as_const(FRowCtrls))
        delete row;
    FRowCtrls.clear();
    const int count = int(FWorkSet->Rows().size());
    for (int i = 0; i < count; ++i)
        FRowCtrls << MakeRow(i);
    MarkCurrentRow();
}

// Makes the control for a row but leaves adding it to FRowCtrls to the caller; until then RowIndex
// gives -1 for it.
TImpDocCtrls* TImpDocForm::MakeRow(int index) {
    auto* row = new TImpDocCtrls(FRowsHost);
    // Inserts before the closing stretch: with three rows and the stretch, count() is 4 and the
    // new row goes in at 3.
    FRowsLayout->insertWidget(FRowsLayout->count() - 1, row);
    // The callbacks look up the row's index when they fire instead of capturing it, so it is the
    // position in the list at that moment.
    row->OnSelected = [this](TImpDocCtrls* r) {
        const int i = RowIndex(r);
        // The current row is skipped so that clicking within it does not refill the page list and
        // lose the page being viewed.
        if (i >= 0 && i != FWorkSet->CurrentRow())
            SelectRow(i);
    };
    row->OnPresenceChanged = [this](TImpDocCtrls* r, bool checked) {
        OnPresenceChanged(r, checked);
    };
    row->OnNameChanged = [this](TImpDocCtrls* r, const QString& text) {
        Guarded([&] { FWorkSet->SetRowName(RowIndex(r), text); });
    };
    row->OnDescriptionChanged = [this](TImpDocCtrls* r, const QString& text) {
        Guarded([&] { FWorkSet->SetRowDescription(RowIndex(r), text); });
    };
    row->OnKindChanged = [this](TImpDocCtrls* r, const QString& text) {
        Guarded([&] { FWorkSet->SetRowAppendDes(RowIndex(r), text); });
    };
    row->OnCountChanged = [this](TImpDocCtrls* r, int value) {
        OnCountChanged(r, value);
    };
    row->show();
    ApplyRow(row, index);
    return row;
}

// Copies one work set row into its control; the index must be valid in Rows(). An unticked row has
// its fields disabled, and rights of 1 make the row read-only.
void TImpDocForm::ApplyRow(TImpDocCtrls* row, int index) {
    const TImpDocRow& r = FWorkSet->Rows().at(index);
    row->ImpDocNum = r.ImpDocNum;
    row->ImpDocID = r.ImpDocID;
    row->SetValues(r.Name, r.Count, r.AppendDes, r.Description);
    row->SetChecked(r.Ticked);
    row->SetSequence(r.Sequence);
    row->SetRowEnabled(r.Ticked);
    row->SetReadOnly(FWorkSet->Rights() == 1);
}

void TImpDocForm::RefreshRows() {
    // Updates controls in place, which keeps them alive for a callback in progress, and adds those
    // that are missing: with 5 controls and 6 rows, five are refreshed and one is made. It removes
    // none and expects the existing rows in the same order; BuildRows is for the other cases.
    for (int i = 0; i < FRowCtrls.size() && i < FWorkSet->Rows().size(); ++i)
        ApplyRow(FRowCtrls.at(i), i);
    while (FRowCtrls.size() < FWorkSet->Rows().size())
        FRowCtrls << MakeRow(int(FRowCtrls.size()));
    MarkCurrentRow();
}

int TImpDocForm::RowIndex(const TImpDocCtrls* row) const {
    // The cast only satisfies indexOf on a list of non-const pointers; nothing is changed through
    // it. A control not in the list gives -1.
    return int(FRowCtrls.indexOf(const_cast<TImpDocCtrls*>(row)));
}

void TImpDocForm::MarkCurrentRow() {
    const int current = FWorkSet->CurrentRow();
    // Visits all the rows so that the former mark is cleared as the new one is set; a current row
    // of -1 leaves none marked.
    for (int i = 0; i < FRowCtrls.size(); ++i)
        FRowCtrls.at(i)->SetCurrent(i == current);
}

// Makes a ticked row current. Unticked rows are refused.
void TImpDocForm::SelectRow(int row) {
    if (row < 0 || row >= FRowCtrls.size() || !FWorkSet->Rows().at(row).Ticked)
        return;
    Guarded([&] {
        // The work set must change first: the mark and the page list are both drawn from its
        // current row.
        FWorkSet->SelectRow(row);
        MarkCurrentRow();
        FPages->FillPageList();
    });
}

// Ticking a row's box adds its document, and unticking deletes it after a check of rights and a
// question. The box has already changed when this runs, so each refusal has to tick it again.
void TImpDocForm::OnPresenceChanged(TImpDocCtrls* row, bool checked) {
    const int index = RowIndex(row);
    if (index < 0)
        return;
    if (checked) {
        Guarded([&] {
            FWorkSet->TickRow(index);
            ApplyRow(row, index);
            MarkCurrentRow();
            FPages->FillPageList();
        });
        return;
    }
    TImpDoc* doc = FWorkSet->FindDocument(FWorkSet->Rows().at(index).ImpDocNum);
    if (!FWorkSet->MayDeleteDocument(doc)) {
        Prompter().Message(TMsgKind::Information, QStringLiteral("您没有权限删除该要件！"), TMsgButtons::Ok);
        row->SetChecked(true);
        return;
    }
    if (Prompter().Message(TMsgKind::Information, QStringLiteral("是否删除选中的要件？"),
                           TMsgButtons::YesNo) != TMsgResult::Yes) {
        row->SetChecked(true);
        return;
    }
    Guarded([&] {
        // The pages leave the view before the document is removed, so that the viewers hold
        // nothing of it while its row is unticked.
        FPages->ClearPages();
        FWorkSet->UntickRow(index);
        RefreshRows();
        FPages->ClearPages();
    });
}

void TImpDocForm::OnCountChanged(TImpDocCtrls* row, int value) {
    const int index = RowIndex(row);
    if (index < 0)
        return;
    // A count outside 1 to 100 falls back to 1, not to the nearest limit: 150 becomes 1, in the
    // control and in the work set alike.
    if (value < 1 || value > 100) {
        Prompter().Message(TMsgKind::Warning, QStringLiteral("要件份数必须在1到100之间！"), TMsgButtons::Ok);
        row->SetCount(1);
        value = 1;
    }
    Guarded([&] { FWorkSet->SetRowCount(index, value); });
}

// ---- commands ------------------------------------------------------------------------------

void TImpDocForm::UpdateCommands() {
    // Rights of 1 disable the commands that add or reorder documents, while saving depends only on
    // whether something was modified. Guarded and the page area's signals call this, so a
    // command's state needs no update of its own elsewhere.
    const bool full = FWorkSet->Rights() != 1;
    Action(QStringLiteral("SaveBtn"))->setEnabled(FWorkSet->Modified());
    Action(QStringLiteral("AddDocBtn"))->setEnabled(full);
    Action(QStringLiteral("SortDocBtn"))->setEnabled(full);
    Action(QStringLiteral("SortPageBtn"))->setEnabled(full);
    Action(QStringLiteral("BatchBtn"))->setEnabled(full);
    FPages->UpdateCommands();
}

void TImpDocForm::AddDocument() {
    if (FWorkSet->Rights() == 1)
        return;
    const int index = FWorkSet->AddFreeDocumentRow();
    // The control for the new row is made here, so this must come before the scrolling and
    // focusing, which use the returned index on FRowCtrls.
    RefreshRows();
    FPages->FillPageList();
    if (index >= 0 && index < FRowCtrls.size()) {
        FRowsArea->ensureWidgetVisible(FRowCtrls.at(index));
        FRowCtrls.at(index)->PresenceBox()->setFocus();
    }
}

// Returns what Save reports; closeEvent keeps the window open on false. An EQxError is left to the
// caller, which is Guarded for the command and closeEvent for the question at closing.
bool TImpDocForm::SaveDocuments() {
    bool saved = false;
    {
        // The block ends the wait cursor before the rows are refreshed, and also when Save throws.
        TWaitCursor wait;
        saved = FWorkSet->Save();
    }
    RefreshRows();
    UpdateCommands();
    return saved;
}

void TImpDocForm::RebuildWindow(bool reload) {
    // Rows and pages go before the objects they show are freed.
    FPages->SetRebuilding(true);
    // After this the controls are made afresh from the rebuilt work set; reload is passed on to it
    // unchanged.
    FPages->ClearPages();
    for (TImpDocCtrls* row : std::as_const(FRowCtrls))
        delete row;
    FRowCtrls.clear();
    FWorkSet->Rebuild(reload);
    FPages->SetRebuilding(false);
    BuildRows();
    FPages->ClearPages();
}

void TImpDocForm::SortDocuments() {
    // When nothing was reordered, the rows are only refreshed in place. A new order needs new
    // controls, since control i has to show row i.
    if (!FWorkSet->ReorderDocuments()) {
        RefreshRows();
        return;
    }
    FPages->SetRebuilding(true);
    FPages->ClearPages();
    FPages->SetRebuilding(false);
    BuildRows();
    FPages->ClearPages();
}

void TImpDocForm::SortPages() {
    TImpDoc* doc = FWorkSet->CurrentDocument();
    // The document is remembered by number, so it can be found again after the reordering without
    // relying on the old pointer; 0 stands for no current document.
    const int number = doc ? doc->ImpDocNum : 0;
    FPages->SetRebuilding(true);
    const bool reordered = FWorkSet->ReorderPages(doc);
    FPages->SetRebuilding(false);
    if (reordered)
        BuildRows();
    else
        RefreshRows();
    // The document the clerk was on stays current.
    const int row = FWorkSet->RowOfDocument(number);
    if (row >= 0 && reordered) {
        MarkCurrentRow();
        FPages->FillPageList();
    }
}

void TImpDocForm::ImportBatch() {
    if (FWorkSet->Rights() == 1)
        return;
    TFileDialogOptions options;
    options.Title = QStringLiteral("批量添加要件");
    options.Filter = QStringLiteral("文本文件(*.txt)|*.txt|Excel文件(*.xls)|*.xls|Word文件(*.doc)|*.doc|"
                                    "BMP文件(*.bmp)|*.bmp|JPEG文件(*.jpeg)|*.jpeg|JPEG文件(*.jpg)|*.jpg|"
                                    "所有文件(*.*)|*.*");
    const std::optional<QStringList> files = Prompter().OpenFileNames(options);
    // No value means the dialog was cancelled; it is treated like an empty choice, before anything
    // on screen is touched.
    if (!files || files->isEmpty())
        return;
    FPages->SetRebuilding(true);
    FPages->ClearPages();
    {
        TWaitCursor wait;
        try {
            FWorkSet->ImportBatch(*files);
        } catch (...) {
            FPages->SetRebuilding(false);
            BuildRows();
            throw;
        }
    }
    FPages->SetRebuilding(false);
    BuildRows();
    FPages->ClearPages();
}

// ---- closing -------------------------------------------------------------------------------

void TImpDocForm::closeEvent(QCloseEvent* event) {
    // Unsaved changes lead to three ways out: Cancel keeps the window, No goes on and drops the
    // changes, and Yes closes only after a complete save. An ignored event leaves the window and
    // its work set as they are.
    if (FWorkSet->Modified()) {
        const TMsgResult answer = Prompter().Message(
            TMsgKind::Information, QStringLiteral("要件内容发生改变，是否存盘？"), TMsgButtons::YesNoCancel);
        if (answer == TMsgResult::Cancel) {
            event->ignore();
            return;
        }
        if (answer == TMsgResult::Yes) {
            // A result that tests true stops the close before any saving is tried.
            if (FWorkSet->Validate()) {
                event->ignore();
                return;
            }
            bool saved = false;
            // The close event does not run through Guarded, so the error is caught here; saved
            // then stays false and the window remains open.
            try {
                saved = SaveDocuments();
            } catch (const EQxError& e) {
                Prompter().Message(TMsgKind::Error, e.Message(), TMsgButtons::Ok);
            }
            // Closing deletes the working copies: a save that did not store every
            // page keeps the window open, so no page is lost.
            if (!saved) {
                event->ignore();
                return;
            }
        }
    }
    // The viewers release the working copies first, because closing the work set deletes those
    // files.
    FPages->SetWorkSet(nullptr);
    FWorkSet->Close();
    if (FRegistered && MainHost()) {
        MainHost()->UnregisterChildWindow(kWindowList, this);
        // Cleared so that the destructor, which follows an accepted close, does not unregister the
        // window again.
        FRegistered = false;
    }
    event->accept();
}
