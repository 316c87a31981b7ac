/*
 * Shows a tree with one top row per table and its versions as tickable rows beneath, and turns the
 * ticks back into id lists. Execute copies the caller's list into the form, Fill builds the rows
 * from it, and Accept writes the ticks into the form's own Versions. The caller's data is replaced
 * after OK alone. Top rows store an index into Versions and child rows store a version id, which
 * is how Accept finds its way back from the tree to the data.
 */
#include "fmPrnSelVer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TPrnSelVerForm::TPrnSelVerForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PrnSelVerForm"));
    setWindowTitle(QStringLiteral("版本选择"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择需打印的表单版本："), this));
    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("VerTree"));
    FTree->setHeaderHidden(true);
    FTree->setColumnCount(1);
    // The chosen line keeps its colours, drawn in navy instead of the selection colour.
    FTree->setStyleSheet(
        QStringLiteral("QTreeWidget::item:selected { background: transparent; color: navy; }"));
    layout->addWidget(FTree, 1);
    FBlank = new QCheckBox(QStringLiteral("未选择数据以空白输出"), this);
    FBlank->setObjectName(QStringLiteral("BlankCheck"));
    layout->addWidget(FBlank);
    auto* buttons = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("全部选中"), this);
    all->setObjectName(QStringLiteral("SelAllBtn"));
    auto* none = new QPushButton(QStringLiteral("全部取消"), this);
    none->setObjectName(QStringLiteral("UnSelAllBtn"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(all, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { SetAll(false); });
    connect(ok, &QPushButton::clicked, this, &TPrnSelVerForm::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // In single-choice mode ticking one version clears the others of its table.
    connect(FTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        // Unticking a row ends here too, so a table in single-choice mode may be left with nothing
        // ticked.
        if (ChoiceMode == 1 || !item->parent() || item->checkState(0) != Qt::Checked)
            return;
        QTreeWidgetItem* root = item->parent();
        // Keeps the unticking below from entering this handler again through itemChanged.
        const QSignalBlocker block(FTree);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i) != item)
                root->child(i)->setCheckState(0, Qt::Unchecked);
    });
    resize(360, 420);
}

// ChoiceMode, BlankOutput and Versions must be set before this call, since the ticks and the
// blank-output box are taken from them here. Calling it again rebuilds the tree and drops ticks
// that were not accepted.
void TPrnSelVerForm::Fill() {
    // Setting check states emits itemChanged, so the handler is kept out while the initial ticks
    // are placed.
    const QSignalBlocker block(FTree);
    FTree->clear();
    FBlank->setVisible(ChoiceMode == 1);
    FBlank->setChecked(BlankOutput);
    for (int k = 0; k < Versions.size(); ++k) {
        const TPrnVerInfo& info = Versions.at(k);
        auto* root = new QTreeWidgetItem(FTree, {info.SheetName});
        // The index ties this row to its entry; Versions must not be reordered or shortened while
        // the tree shows it.
        root->setData(0, Qt::UserRole, k);
        const QStringList selected = info.Selected.split(u';', Qt::SkipEmptyParts);
        for (const QString& entry : info.Versions.split(u';', Qt::SkipEmptyParts)) {
            // An entry "12=Draft" gives id 12 and label "Draft". Only the first equals sign
            // splits, so a label may contain others; an entry with no sign or an empty id is
            // skipped.
            const int eq = entry.indexOf(u'=');
            if (eq <= 0)
                continue;
            const QString id = entry.left(eq);
            auto* child = new QTreeWidgetItem(root, {entry.mid(eq + 1)});
            child->setData(0, Qt::UserRole, id.toInt());
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            // Multiple choice restores the earlier selection: with Selected "3;7", versions 3 and
            // 7 start ticked. The ids are compared as text here. Single choice ignores Selected
            // and ticks the current detail number.
            const bool ticked = ChoiceMode == 1 ? selected.contains(id) : id.toInt() == info.CurrentDetailNum;
            child->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        }
    }
    FTree->expandAll();
}

void TPrnSelVerForm::SetAll(bool ticked) {
    for (int r = 0; r < FTree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = FTree->topLevelItem(r);
        for (int i = 0; i < root->childCount(); ++i)
            root->child(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TPrnSelVerForm::Accept() {
    for (int r = 0; r < FTree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = FTree->topLevelItem(r);
        const int k = root->data(0, Qt::UserRole).toInt();
        if (k < 0 || k >= Versions.size())
            continue;
        // Ids are collected in tree order, so ticking 7 and then 3 still gives "3;7" if 3 is
        // listed first. A table with no ticks gets an empty Selected, replacing what it held
        // before.
        QStringList ids;
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->checkState(0) == Qt::Checked)
                ids << QString::number(root->child(i)->data(0, Qt::UserRole).toInt());
        Versions[k].Selected = ids.join(u';');
    }
    // Results are stored before accept closes the dialog, so they are ready when exec returns in
    // Execute.
    BlankOutput = FBlank->isChecked();
    accept();
}

bool TPrnSelVerForm::Execute(QList<TPrnVerInfo>& versions, bool& blankOutput, QWidget* parent) {
    TPrnSelVerForm form(parent);
    // The form works on its own copy, so cancelling leaves both of the caller's arguments as they
    // were.
    form.Versions = versions;
    form.ChoiceMode = 1;
    form.BlankOutput = blankOutput;
    form.Fill();
    if (form.exec() != QDialog::Accepted)
        return false;
    versions = form.Versions;
    blankOutput = form.BlankOutput;
    return true;
}
