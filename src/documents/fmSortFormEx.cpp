/*
 * Lets the user put a list of items in a new order in a modal dialog and hands that order back to
 * the data layer. The rows of the tree widget are the only record of the order: SetItems fills
 * them, the buttons and dragging rearrange them, and Items reads them back from top to bottom. The
 * four move buttons share MoveCurrentTo, whose moves end by refreshing which buttons are enabled.
 * The dialog service at the end changes the caller's list only after OK.
 */
#include "fmSortFormEx.h"

#include "fmCaseDocPanel.h"

#include "platform/qxMainHost.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;
} // namespace

TSortFormEx::TSortFormEx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SortFormEx"));
    setModal(true);
    resize(360, 420);

    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("SortList"));
    FList->setColumnCount(1);
    FList->setRootIsDecorated(false);
    FList->setUniformRowHeights(true);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setDragDropMode(QAbstractItemView::InternalMove);
    FList->setDefaultDropAction(Qt::MoveAction);
    FList->header()->setStretchLastSection(true);

    auto makeButton = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // A push button in a dialog is auto-default otherwise, and Enter would press the move
        // button that has the focus instead of OK.
        b->setAutoDefault(false);
        return b;
    };
    FTopBtn = makeButton("TopBtn", QStringLiteral("移到最前"));
    FUpBtn = makeButton("UpBtn", QStringLiteral("上移"));
    FDownBtn = makeButton("DownBtn", QStringLiteral("下移"));
    FBottomBtn = makeButton("BottomBtn", QStringLiteral("移到最后"));
    FOkBtn = makeButton("OkBtn", QStringLiteral("确定"));
    FCancelBtn = makeButton("CancelBtn", QStringLiteral("取消"));
    FOkBtn->setDefault(true);

    auto* side = new QVBoxLayout;
    side->addWidget(FTopBtn);
    side->addWidget(FUpBtn);
    side->addWidget(FDownBtn);
    side->addWidget(FBottomBtn);
    side->addStretch(1);
    side->addWidget(FOkBtn);
    side->addWidget(FCancelBtn);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(FList, 1);
    layout->addLayout(side);

    connect(FTopBtn, &QPushButton::clicked, this, &TSortFormEx::TopBtnClick);
    connect(FUpBtn, &QPushButton::clicked, this, &TSortFormEx::UpBtnClick);
    connect(FDownBtn, &QPushButton::clicked, this, &TSortFormEx::DownBtnClick);
    connect(FBottomBtn, &QPushButton::clicked, this, &TSortFormEx::BottomBtnClick);
    connect(FOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(FList, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    UpdateButtons();
}

void TSortFormEx::SetItems(const QString& caption, const QString& columnCaption,
                           const QList<TSortItem>& items) {
    setWindowTitle(caption);
    FList->setHeaderLabels({columnCaption});
    FList->clear();
    for (const TSortItem& item : items) {
        auto* node = new QTreeWidgetItem(FList, {item.Text});
        node->setData(0, kKeyRole, item.Key);
        // Items are moved between positions, never dropped onto each other.
        node->setFlags(node->flags() & ~Qt::ItemIsDropEnabled);
    }
    SetCurrentIndex(items.isEmpty() ? -1 : 0);
}

QList<TSortItem> TSortFormEx::Items() const {
    QList<TSortItem> items;
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = FList->topLevelItem(i);
        items << TSortItem{node->data(0, kKeyRole).toString(), node->text(0)};
    }
    return items;
}

int TSortFormEx::CurrentIndex() const {
    QTreeWidgetItem* node = FList->currentItem();
    return node ? FList->indexOfTopLevelItem(node) : -1;
}

void TSortFormEx::SetCurrentIndex(int index) {
    // An index past the end also yields null, which leaves no row current, just as -1 does.
    QTreeWidgetItem* node = index >= 0 ? FList->topLevelItem(index) : nullptr;
    FList->setCurrentItem(node);
    if (node)
        FList->scrollToItem(node);
    // The change signal stays silent when the current item is the same as before, so the buttons
    // are refreshed here too.
    UpdateButtons();
}

void TSortFormEx::MoveCurrentTo(int target) {
    const int from = CurrentIndex();
    const int count = FList->topLevelItemCount();
    // This check handles the edge cases for the callers: Up on the first row asks for -1, Down on
    // the last row asks for count, and Down with no row current asks for 0, which only the test of
    // from stops.
    if (from < 0 || target < 0 || target >= count || target == from)
        return;
    QTreeWidgetItem* node = FList->takeTopLevelItem(from);
    // The target is the position after the removal: moving A in A B C D from 0 to 2 first leaves B
    // C D, then gives B C A D. The list owns the node again from here.
    FList->insertTopLevelItem(target, node);
    SetCurrentIndex(target);
}

void TSortFormEx::UpBtnClick() {
    MoveCurrentTo(CurrentIndex() - 1);
}

void TSortFormEx::DownBtnClick() {
    MoveCurrentTo(CurrentIndex() + 1);
}

void TSortFormEx::TopBtnClick() {
    MoveCurrentTo(0);
}

void TSortFormEx::BottomBtnClick() {
    MoveCurrentTo(FList->topLevelItemCount() - 1);
}

void TSortFormEx::UpdateButtons() {
    const int index = CurrentIndex();
    const int count = FList->topLevelItemCount();
    FTopBtn->setEnabled(index > 0);
    FUpBtn->setEnabled(index > 0);
    FDownBtn->setEnabled(index >= 0 && index < count - 1);
    FBottomBtn->setEnabled(index >= 0 && index < count - 1);
}

namespace {

// The dialog as the data layer asks for it.
class TSortFormDialog : public TOrderDialog {
public:
    bool Execute(const QString& caption, const QString& columnCaption, QList<TSortItem>& items) override {
        QWidget* parent = MainHost() ? MainHost()->MainWindow() : QApplication::activeWindow();
        TSortFormEx form(parent);
        form.SetItems(caption, columnCaption, items);
        // Cancelling or closing the window leaves the caller's list untouched.
        if (form.exec() != QDialog::Accepted)
            return false;
        items = form.Items();
        return true;
    }
};

} // namespace

void RegisterDocumentWindows() {
    // Set receives the address, so the object is static and stays valid after this function
    // returns.
    static TSortFormDialog dialog;
    TService<TOrderDialog>::Set(&dialog);
    RegisterCaseDocPanel();
}
