/*
 * Shows a field's definition as a tree of tickable columns and gives the ticked ones back as a
 * comma list. The chooser runs the window once per call: Prepare finds and parses the definition,
 * Load fills the tree, and OK stores the list that the chooser then returns. Columns and folders
 * share the tree and are told apart by the field ID kept on the item.
 */
#include "fmDetailSheetFieldSelect.h"

#include "data/utAppState.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Folders get no value under this role, so an empty one marks them when the tree is read or
// cleared.
enum { FieldIdRole = Qt::UserRole + 1 };

// Recurses depth first, keeping the definition's order; a null parent makes top-level items.
void AddNodes(const QList<TFieldSelectNode>& nodes, QTreeWidgetItem* parent, QTreeWidget* tree,
              const QStringList& checked) {
    QStyle* style = tree->style();
    for (const TFieldSelectNode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node.Title);
        if (node.Selectable()) {
            item->setIcon(0, style->standardIcon(QStyle::SP_FileIcon));
            item->setData(0, FieldIdRole, node.FieldID);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, checked.contains(node.FieldID) ? Qt::Checked : Qt::Unchecked);
        } else {
            item->setIcon(0, style->standardIcon(QStyle::SP_DirIcon));
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
        AddNodes(node.Children, item, tree, checked);
    }
}

} // namespace

TDetailSheetFieldSelectForm::TDetailSheetFieldSelectForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DetailSheetFieldSelectForm"));
    setWindowTitle(QStringLiteral("地类选择"));
    resize(340, 440);
    auto* layout = new QVBoxLayout(this);
    FFieldsTree = new QTreeWidget(this);
    FFieldsTree->setObjectName(QStringLiteral("FieldsTree"));
    FFieldsTree->setHeaderHidden(true);
    layout->addWidget(FFieldsTree);
    auto* buttons = new QHBoxLayout;
    FButton3 = new QPushButton(QStringLiteral("全部清空"), this);
    FButton3->setObjectName(QStringLiteral("Button3"));
    // Buttons in a dialog are auto-default by themselves; with that off here and on Cancel, Enter
    // does not press either of them in place of OK.
    FButton3->setAutoDefault(false);
    FButton1 = new QPushButton(QStringLiteral("确定"), this);
    FButton1->setObjectName(QStringLiteral("Button1"));
    FButton1->setDefault(true);
    FButton2 = new QPushButton(QStringLiteral("取消"), this);
    FButton2->setObjectName(QStringLiteral("Button2"));
    FButton2->setAutoDefault(false);
    buttons->addWidget(FButton3);
    buttons->addStretch();
    buttons->addWidget(FButton1);
    buttons->addWidget(FButton2);
    layout->addLayout(buttons);
    connect(FButton1, &QPushButton::clicked, this, &TDetailSheetFieldSelectForm::Button1Click);
    connect(FButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(FButton3, &QPushButton::clicked, this, &TDetailSheetFieldSelectForm::Button3Click);
}

bool TDetailSheetFieldSelectForm::Prepare(int inSheetId, int inFieldId, const QString& current) {
    Q_UNUSED(inSheetId);
    const QString path = TFieldSelectDef::FilePath(AppState().Files(), inFieldId);
    if (!QFileInfo(path).isFile()) {
        ShowError(QStringLiteral("字段选择的xml定义文件不存在，请检查。"));
        return false;
    }
    QFile file(path);
    try {
        // A failed open is thrown so that it shares the message below with errors from reading the
        // definition.
        if (!file.open(QIODevice::ReadOnly))
            throw EQxError(file.errorString());
        Load(TFieldSelectDef::Parse(file.readAll()), current);
    } catch (const EQxError& e) {
        ShowError(QStringLiteral("字段选择的xml定义文件加载错误，请检查，错误为：") + e.Message());
        return false;
    }
    return true;
}

void TDetailSheetFieldSelectForm::Load(const TFieldSelectDef& def, const QString& current) {
    setWindowTitle(def.Title);
    QStringList checked;
    // Blanks and empty entries drop out: "3, ,7," ticks 3 and 7. An ID that no node carries ticks
    // nothing and is missing from the next list.
    for (const QString& id : current.split(u','))
        if (!id.trimmed().isEmpty())
            checked << id.trimmed();
    FFieldsTree->clear();
    AddNodes(def.Nodes, nullptr, FFieldsTree, checked);
    FFieldsTree->expandAll();
    if (FFieldsTree->topLevelItemCount() > 0)
        FFieldsTree->setCurrentItem(FFieldsTree->topLevelItem(0));
}

QString TDetailSheetFieldSelectForm::CheckedList() const {
    QStringList ids;
    // The iterator visits parents before their children, so a stored "7,3" comes back as "3,7"
    // when 3 stands higher in the tree.
    for (QTreeWidgetItemIterator it(FFieldsTree); *it; ++it) {
        const QString id = (*it)->data(0, FieldIdRole).toString();
        if (!id.isEmpty() && (*it)->checkState(0) == Qt::Checked)
            ids << id;
    }
    return ids.join(u',');
}

void TDetailSheetFieldSelectForm::Button1Click() {
    // Taken before the window is accepted; after a cancel the result stays empty.
    FResult = CheckedList();
    accept();
}

void TDetailSheetFieldSelectForm::Button3Click() {
    for (QTreeWidgetItemIterator it(FFieldsTree); *it; ++it)
        if (!(*it)->data(0, FieldIdRole).toString().isEmpty())
            (*it)->setCheckState(0, Qt::Unchecked);
}

std::optional<QString> TDisplayFieldChooser::ChooseDisplayFields(int inSheetId, int inFieldId,
                                                                 const QString& current) {
    TDetailSheetFieldSelectForm form(QApplication::activeWindow());
    // No value means a failed load, already reported by Prepare, or a cancel. OK with nothing
    // ticked is different: it returns an empty string.
    if (!form.Prepare(inSheetId, inFieldId, current) || form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Result();
}
