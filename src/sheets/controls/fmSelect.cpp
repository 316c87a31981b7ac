/*
 * Shows the rows of a list table as a tree and hands back the text of the node the user picks.
 * Choose runs the whole course: it loads the table, fills the tree through Load, runs the dialog
 * modally and reads the result that OKBtnClick stored before accepting.
 */
#include "fmSelect.h"

#include "data/utDataSet.h"
#include "data/utSheetLoaders.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TSelectForm::TSelectForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectForm"));
    setWindowTitle(QStringLiteral("字段选择"));
    resize(360, 420);
    auto* layout = new QVBoxLayout(this);
    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("ItemTree"));
    FTree->header()->hide();
    layout->addWidget(FTree);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TSelectForm::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, &TSelectForm::OKBtnClick);
}

// iLevel and ItemText are required, and without them the tree stays empty; ItemID is optional and
// is kept as the node's user data. Nesting follows from the row order alone, so the rows must come
// parent before child.
void TSelectForm::Load(TDataSet& rows) {
    FTree->clear();
    TDataField* levelField = rows.FindField(QStringLiteral("iLevel"));
    TDataField* textField = rows.FindField(QStringLiteral("ItemText"));
    TDataField* idField = rows.FindField(QStringLiteral("ItemID"));
    if (!levelField || !textField)
        return;
    QTreeWidgetItem* previous = nullptr;
    int previousLevel = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const int level = levelField->AsInteger();
        QTreeWidgetItem* parent = nullptr;
        if (previous) {
            if (level > previousLevel) {
                parent = previous;
            } else {
                // Same level: a sibling; shallower: a sibling of the matching ancestor.
                QTreeWidgetItem* sibling = previous;
                // Levels 1, 2, 3, 2: the last row climbs 3 - 2 = 1 step from the third node to the
                // second and becomes its sibling under the first. The climb ends at a top-level
                // node, whose null parent makes the new node top-level too.
                for (int up = previousLevel - level; up > 0 && sibling->parent(); --up)
                    sibling = sibling->parent();
                parent = sibling->parent();
            }
        }
        auto* node = parent ? new QTreeWidgetItem(parent, QStringList{textField->AsString()})
                            : new QTreeWidgetItem(FTree, QStringList{textField->AsString()});
        if (idField)
            node->setData(0, Qt::UserRole, idField->Value());
        previous = node;
        previousLevel = level;
    }
    FTree->expandAll();
    if (FTree->topLevelItemCount() > 0)
        FTree->setCurrentItem(FTree->topLevelItem(0));
}

// Without a current node the window stays open. With ancestors the order runs from the node
// upwards: node C under B under A gives "C;B;A".
void TSelectForm::OKBtnClick() {
    QTreeWidgetItem* node = FTree->currentItem();
    if (!node)
        return;
    FResult = node->text(0);
    if (FWithAncestors)
        for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
            FResult += QLatin1Char(';') + up->text(0);
    accept();
}

std::optional<QString> TSelectForm::Choose(const QString& tableName, QWidget* parent) {
    TDataSetPtr rows = LoadListTable(tableName);
    TSelectForm form(parent);
    // If the table could not be loaded, the window still opens with an empty tree; OK then does
    // nothing and the user can only cancel.
    if (rows)
        form.Load(*rows);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Result();
}
