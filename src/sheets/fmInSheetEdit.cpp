/*
 * Builds the case window and carries it from opening to closing. The record set must be in place
 * before OpenForm, which fills the sheet list from the first record's business and then puts the
 * caption on the window or hands it to the main host. Closing runs from closeEvent through
 * CloseQuery to FormClose. FNewFile steers the naming, the close question and the final discard,
 * while FClosed keeps the window from being unregistered twice.
 */
#include "fmInSheetEdit.h"

#include "data/utDataAccess.h"
#include "data/utDataSet.h"
#include "data/utMru.h"
#include "data/utSheetLoaders.h"
#include "dbutil/utTableCopy.h"
#include "platform/qxError.h"
#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"
#include "utCaseFileHooks.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kWindowList = QStringLiteral("dxBarListWindows");
}

TInSheetEditForm::TInSheetEditForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("InSheetEditForm"));
    setProperty(kCaseWindowProperty, true);
    setWindowTitle(QStringLiteral("InSheetEditForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FToolBar = new QToolBar(QStringLiteral("工具条"), this);
    FToolBar->setObjectName(QStringLiteral("SheetToolBar"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FSaveBtn = FToolBar->addAction(QStringLiteral("存盘"));
    FSaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    FSaveBtn->setData(1000);
    FSaveAllBtn = FToolBar->addAction(QStringLiteral("全部存盘"));
    FSaveAllBtn->setObjectName(QStringLiteral("SaveAllBtn"));
    FSaveAllBtn->setData(1001);
    // Both actions run SaveAll and drop its result, so a cancelled naming simply leaves the file
    // marked as new.
    connect(FSaveBtn, &QAction::triggered, this, [this] { SaveAll(); });
    connect(FSaveAllBtn, &QAction::triggered, this, [this] { SaveAll(); });
    layout->addWidget(FToolBar);
    auto* splitter = new QSplitter(this);
    FSheetTree = new QListWidget(splitter);
    FSheetTree->setObjectName(QStringLiteral("InSheetGroupTree"));
    FSheetTree->setStyleSheet(QStringLiteral("background: #fffaf0;"));
    FSheetPanel = new QLabel(splitter);
    FSheetPanel->setObjectName(QStringLiteral("InSheetPanel"));
    FSheetPanel->setAlignment(Qt::AlignCenter);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 600});
    layout->addWidget(splitter);
    // The panel follows the current row's text, so the setCurrentRow(0) at the end of OpenForm
    // fills it too.
    connect(FSheetTree, &QListWidget::currentTextChanged, FSheetPanel, &QLabel::setText);
    resize(900, 600);
}

TInSheetEditForm::~TInSheetEditForm() {
    // Freed without closing (an opener that could not prepare it): the file stays.
    if (!FClosed && MainHost())
        MainHost()->UnregisterChildWindow(kWindowList, this);
}

QString TInSheetEditForm::OpenResultMessage(int result) {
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

// Only record 0 is used. Each sheet is checked just before its row is added, so when the third of
// four sheets has no table the result is 3 with two rows listed and the caption untouched.
int TInSheetEditForm::OpenForm() {
    if (FRecData.Count() == 0)
        return 5;
    const TRecItem& item = FRecData.Item(0);
    TDataSetPtr sheets;
    try {
        sheets = LoadBizSheets(item.BizID);
    } catch (const EQxError&) {
        // A business whose sheets cannot be loaded is reported like one that has none.
        return 1;
    }
    if (!sheets || sheets->IsEmpty())
        return 1;
    // Cleared only after the sheets are loaded; a repeated call then does not list them twice.
    FSheetTree->clear();
    for (sheets->First(); !sheets->Eof(); sheets->Next()) {
        const int sheetID = sheets->FieldByName(QStringLiteral("InSheetID")).AsInteger();
        // Every sheet must have its table in the report-data file.
        TDataSetPtr table =
            OpenMain(QStringLiteral("select InSheetPhyName from tcInSheet where InSheetID = ?"), {sheetID});
        // A sheet missing from tcInSheet gives an empty name, which is tested first so that
        // TableExists is not asked about it.
        const QString phyName = table->IsEmpty() ? QString() : table->Field(0)->AsString();
        if (phyName.isEmpty() || !TableExists(RecDb(), phyName))
            return 3;
        auto* node =
            new QListWidgetItem(sheets->FieldByName(QStringLiteral("InSheetName")).AsString(), FSheetTree);
        node->setData(Qt::UserRole, sheetID);
    }
    FSheetTree->setCurrentRow(0);
    UpdateCaption();
    return 0;
}

QStringList TInSheetEditForm::SheetNames() const {
    QStringList names;
    for (int i = 0; i < FSheetTree->count(); ++i)
        names << FSheetTree->item(i)->text();
    return names;
}

QString TInSheetEditForm::MenuCaption() const {
    // Modes 0 and 2 take their caption from the fill right; other modes get the delay caption even
    // without a record. With no record in modes 0 and 2, canFill is false and the viewing caption
    // is used.
    if (FWindowMode != 0 && FWindowMode != 2)
        return QStringLiteral("填写延期表单");
    const bool canFill = FRecData.Count() > 0 && FRecData.Item(0).HasRight(TRecItem::kRightFill);
    return canFill ? QStringLiteral("填表") : QStringLiteral("查阅表单");
}

void TInSheetEditForm::UpdateCaption() {
    QString caption = MenuCaption();
    if (FRecData.Count() > 0 && !FRecData.Item(0).DispName.isEmpty())
        caption += QStringLiteral("-当前案卷:") + FRecData.Item(0).DispName;
    if (MainHost())
        MainHost()->RegisterChildWindow(kWindowList, caption, this);
    else
        setWindowTitle(caption);
}

bool TInSheetEditForm::SaveAll() {
    if (FNewFile) {
        if (FRecData.Count() == 0 || !CaseFileHooks().SaveNewRecFile)
            return false;
        QString name = FRecData.Item(0).DispName;
        bool isNew = FNewFile;
        // The hook works on local copies, so FRecData and FNewFile stay unchanged unless it both
        // returns a real path and clears isNew.
        const QString path = CaseFileHooks().SaveNewRecFile(name, isNew);
        if (path == kUnsavedMark || isNew)
            return false;
        FNewFile = false;
        PushMru(path);
        // DispName keeps the bare file name, "b.dat" for "D:/a/b.dat", and must be updated before
        // UpdateCaption, which reads it.
        FRecData.Item(0).DispName = QFileInfo(path).fileName();
        UpdateCaption();
    }
    return true;
}

// Only a new file raises the question. Yes allows closing only if SaveAll succeeds; No leaves
// FNewFile set, which makes FormClose discard the file; anything else keeps the window open.
bool TInSheetEditForm::CloseQuery() {
    if (!FNewFile)
        return true;
    switch (Prompter().Message(TMsgKind::Confirmation, QStringLiteral("是否保存当前案卷数据？"),
                               TMsgButtons::YesNoCancel)) {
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
    // Set before the calls below so that a second or nested call returns at once and the
    // destructor does not unregister again.
    FClosed = true;
    if (MainHost())
        MainHost()->UnregisterChildWindow(kWindowList, this);
    if (FNewFile && FRecData.Count() > 0 && CaseFileHooks().DiscardNewRecFile)
        CaseFileHooks().DiscardNewRecFile(FRecData.Item(0).DispName, FNewFile);
}

void TInSheetEditForm::closeEvent(QCloseEvent* event) {
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}
