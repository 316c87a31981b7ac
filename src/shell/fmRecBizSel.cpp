/*
 * Lets the clerk choose one business or outside program and returns its number and name. SelectBiz
 * gathers the group rows, fills the form through Setup and reads the choice after an accepted
 * close. The choice lives in FSelectedID, FSelectedName and FSelectionCount, which the itemChanged
 * handlers of the list and the tree keep up to date, and which OK and the document list rely on.
 * FUpdating is raised while Setup fills the widgets and while a handler unticks other items, so
 * these changes do not run the handlers again.
 */
#include "fmRecBizSel.h"

#include "data/dmDataMain.h"
#include "data/utDataSet.h"
#include "data/utDocLoaders.h"
#include "data/utSheetLoaders.h"
#include "fmReportDataMain.h"
#include "platform/qxError.h"
#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"
#include "utExternalPrograms.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QTreeWidget>
#include <algorithm>

namespace {
constexpr int kClosedWidth = 344;
constexpr int kOpenWidth = 779;
constexpr int kHeight = 420;
// Holds a BizID, a GroupID or a program's number, depending on the kind stored beside it.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kKindRole = Qt::UserRole + 2; // 0 group, 1 business, 2 outside program

// The business groups of the offered businesses; empty lists when the configuration
// has none or they cannot be read (the dialog then shows the plain list).
void LoadBizGroupRows(const QList<int>& bizIDs, QList<TBizGroupRow>& groups, QList<TBizMemberRow>& members) {
    if (!TDataMain::Instance() || bizIDs.isEmpty())
        return;
    QStringList ids;
    for (int id : bizIDs)
        ids << QString::number(id);
    // The numbers go in as one comma-separated text: 3, 7 and 12 become "3,7,12".
    const TBizGroups loaded = LoadBizGroups(ids.join(QLatin1Char(',')));
    if (loaded.Groups)
        for (loaded.Groups->First(); !loaded.Groups->Eof(); loaded.Groups->Next())
            groups.append({loaded.Groups->FieldByName(QStringLiteral("GroupID")).AsInteger(),
                           loaded.Groups->FieldByName(QStringLiteral("GroupName")).AsString(),
                           loaded.Groups->FieldByName(QStringLiteral("GroupLevel")).AsInteger()});
    if (loaded.Members)
        for (loaded.Members->First(); !loaded.Members->Eof(); loaded.Members->Next())
            members.append({loaded.Members->FieldByName(QStringLiteral("GroupID")).AsInteger(),
                            loaded.Members->FieldByName(QStringLiteral("BizID")).AsInteger(),
                            loaded.Members->FieldByName(QStringLiteral("BizName")).AsString(),
                            loaded.Members->FieldByName(QStringLiteral("DisplayOrder")).AsInteger()});
}

// Serves as the form's DocTypeLoader. Only EQxError is absorbed here; any other exception passes
// on to the caller.
QList<TDocTypeLine> LoadDocTypeLines(int bizID, const QString& alias) {
    QList<TDocTypeLine> lines;
    try {
        TDataSetPtr types = LoadBizDocTypes(bizID, alias);
        for (types->First(); !types->Eof(); types->Next())
            lines.append({types->FieldByName(QStringLiteral("ImpDocName")).AsString(),
                          types->FieldByName(QStringLiteral("AppendDes")).AsString()});
    } catch (const EQxError&) {
        // An unreadable list shows as an empty one.
    }
    return lines;
}
} // namespace

TRecBizSelForm::TRecBizSelForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RecBizSelForm"));
    // Initial place and size; the document list widens the window to the right.
    setGeometry(200, 250, 343, kHeight);
    setFixedHeight(kHeight);
    FTitleLabel = new QLabel(this);
    FTitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    FTitleLabel->setGeometry(12, 8, 320, 22);
    FBizList = new QListWidget(this);
    FBizList->setObjectName(QStringLiteral("BizList"));
    FBizList->setGeometry(12, 34, 320, kHeight - 34 - 48);
    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("GroupBizTree"));
    FTree->setHeaderHidden(true);
    // The tree takes the same rectangle as the list, because Setup shows one in place of the
    // other.
    FTree->setGeometry(12, 34, 320, kHeight - 34 - 48);
    FTree->hide();
    FImpDocList = new QTextEdit(this);
    FImpDocList->setObjectName(QStringLiteral("ImpDocList"));
    FImpDocList->setReadOnly(true);
    FImpDocList->setGeometry(344, 34, kOpenWidth - 344 - 12, kHeight - 34 - 48);
    FImpDocList->hide();
    FImpDocBtn = new QPushButton(QStringLiteral("要件列表   >>"), this);
    FImpDocBtn->setObjectName(QStringLiteral("ImpDocBtn"));
    FImpDocBtn->hide();
    FOKBtn = new QPushButton(QStringLiteral("确定"), this);
    FOKBtn->setObjectName(QStringLiteral("OKBtn"));
    FOKBtn->setDefault(true);
    FCancelBtn = new QPushButton(QStringLiteral("取消"), this);
    FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    PlaceButtons();
    connect(FOKBtn, &QPushButton::clicked, this, &TRecBizSelForm::OKBtnClick);
    connect(FCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(FImpDocBtn, &QPushButton::clicked, this, &TRecBizSelForm::ImpDocBtnClick);
    connect(FBizList, &QListWidget::itemChanged, this, &TRecBizSelForm::ListItemChanged);
    connect(FTree, &QTreeWidget::itemChanged, this, &TRecBizSelForm::TreeItemChanged);
    // Double-clicking a business chooses it at once.
    connect(FBizList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Ticking the item runs ListItemChanged through itemChanged, so the choice is recorded
        // before OKBtnClick tests it. If the item is already ticked nothing changes, and the
        // recorded choice stands.
        item->setCheckState(Qt::Checked);
        OKBtnClick();
    });
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // Groups and the root of the outside programs lack this flag, so a double click on them
        // chooses nothing.
        if (item->flags() & Qt::ItemIsUserCheckable) {
            item->setCheckState(0, Qt::Checked);
            OKBtnClick();
        }
    });
}

// Reads FDocListOpen, so it must run again after each change of that flag. The width is fixed as
// well as set, which leaves the document list button as the only way to widen the window.
void TRecBizSelForm::PlaceButtons() {
    const int y = kHeight - 36;
    const int width = FDocListOpen ? kOpenWidth : kClosedWidth;
    resize(width, kHeight);
    setFixedWidth(width);
    FImpDocBtn->setGeometry(12, y, 80, 26);
    FOKBtn->setGeometry(FDocListOpen ? 377 : 97, y, 80, 26);
    FCancelBtn->setGeometry(FDocListOpen ? 516 : 191, y, 80, 26);
}

void TRecBizSelForm::Setup(const QList<TBizEntry>& list, const QString& titleWord,
                           const QList<TBizGroupRow>& groups, const QList<TBizMemberRow>& members,
                           const TExternalPrograms* programs) {
    FTitleWord = titleWord;
    setWindowTitle(titleWord);
    FTitleLabel->setText(QStringLiteral("请选择") + titleWord);
    // The items belong to their widget from construction on, so setting their data or check state
    // emits itemChanged. Without the flag the handlers would take the filling for the clerk's
    // ticks.
    FUpdating = true;
    FBizList->clear();
    for (const TBizEntry& biz : list) {
        auto* item = new QListWidgetItem(biz.Name, FBizList);
        item->setData(kIdRole, biz.BizID);
        item->setData(kKindRole, 1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // One group row is enough to replace the list with the tree. The button for the document list
    // appears only together with the tree.
    FTreeMode = !groups.isEmpty();
    if (FTreeMode) {
        FBizList->hide();
        FTree->show();
        FImpDocBtn->show();
        BuildTree(groups, members);
    }
    // The outside programs are offered in the tree (the list has no place for them).
    if (programs && programs->Count() > 0) {
        auto* root = new QTreeWidgetItem(FTree, QStringList{QStringLiteral("部下发电子报盘系统")});
        root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        root->setFlags(Qt::ItemIsEnabled);
        // Names and Ids are matched by index, so both must hold Count() entries.
        for (int i = 0; i < programs->Count(); ++i) {
            auto* node = new QTreeWidgetItem(root, QStringList{programs->Names.at(i)});
            node->setData(0, kIdRole, programs->Ids.at(i));
            node->setData(0, kKindRole, 2);
            node->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
            node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            node->setCheckState(0, Qt::Unchecked);
        }
    }
    FTree->expandAll();
    FUpdating = false;
}

// Turns flat group rows into nested nodes by level alone, so the rows must come in outline order,
// each parent before its children. Levels 1, 2, 2, 1 give a top group with two subgroups, then a
// second top group.
void TRecBizSelForm::BuildTree(const QList<TBizGroupRow>& groups, const QList<TBizMemberRow>& members) {
    FTree->clear();
    const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon bizIcon = style()->standardIcon(QStyle::SP_FileIcon);
    QList<TBizMemberRow> sorted = members;
    // Sorting once is enough, since addMembers picks each group's rows in this order. The stable
    // sort keeps businesses with equal DisplayOrder in the order they were loaded.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TBizMemberRow& a, const TBizMemberRow& b) {
        return a.DisplayOrder < b.DisplayOrder;
    });
    auto addMembers = [&](QTreeWidgetItem* parent, int groupID) {
        // Every row is checked for every group, so a business listed under two groups gets a node
        // in each.
        for (const TBizMemberRow& m : sorted) {
            if (m.GroupID != groupID)
                continue;
            auto* node = parent ? new QTreeWidgetItem(parent, QStringList{m.BizName})
                                : new QTreeWidgetItem(FTree, QStringList{m.BizName});
            node->setData(0, kIdRole, m.BizID);
            node->setData(0, kKindRole, 1);
            node->setIcon(0, bizIcon);
            node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            node->setCheckState(0, Qt::Unchecked);
        }
    };

    QTreeWidgetItem* previous = nullptr;
    int previousLevel = 0;
    QList<QTreeWidgetItem*> groupNodes;
    for (const TBizGroupRow& g : groups) {
        QTreeWidgetItem* node = nullptr;
        if (!previous) {
            node = new QTreeWidgetItem(FTree, QStringList{g.GroupName});
        } else if (g.GroupLevel == previousLevel + 1) {
            node = new QTreeWidgetItem(previous, QStringList{g.GroupName});
        } else {
            // Same level: a sibling of the previous group; a lower level climbs first.
            QTreeWidgetItem* sibling = previous;
            // Going from level 3 to level 1 climbs two parents, and the new group then becomes a
            // sibling of the node reached. The climb stops at a top node however low the level is.
            // A jump from level 1 to 3 gives a negative count, so nothing is climbed and the group
            // lands beside the previous one.
            for (int up = previousLevel - g.GroupLevel; up > 0 && sibling->parent(); --up)
                sibling = sibling->parent();
            QTreeWidgetItem* parent = sibling->parent();
            node = parent ? new QTreeWidgetItem(parent, QStringList{g.GroupName})
                          : new QTreeWidgetItem(FTree, QStringList{g.GroupName});
        }
        node->setData(0, kIdRole, g.GroupID);
        node->setData(0, kKindRole, 0);
        node->setIcon(0, groupIcon);
        node->setFlags(Qt::ItemIsEnabled);
        // The businesses go in before a later row can nest here, so they stand above the group's
        // subgroups.
        addMembers(node, g.GroupID);
        groupNodes.append(node);
        previous = node;
        previousLevel = g.GroupLevel;
    }
    // Groups left without any business (after the list's filter) go, deepest first.
    for (int i = int(groupNodes.size()) - 1; i >= 0; --i) {
        QTreeWidgetItem* node = groupNodes.at(i);
        if (node->childCount() == 0)
            delete node;
    }
    // Members with GroupID -1 belong to no group and become top nodes below the groups.
    addMembers(nullptr, -1);
}

void TRecBizSelForm::ListItemChanged(QListWidgetItem* item) {
    if (FUpdating)
        return;
    FUpdating = true;
    // Ticking one item unticks the rest, so at most one stays ticked. The other branch clears the
    // choice only when both number and name match, so a change to some other unticked item leaves
    // it standing.
    if (item->checkState() == Qt::Checked) {
        for (int i = 0; i < FBizList->count(); ++i)
            if (FBizList->item(i) != item)
                FBizList->item(i)->setCheckState(Qt::Unchecked);
        FSelectedID = item->data(kIdRole).toInt();
        FSelectedName = item->text();
        FSelectionCount = 1;
    } else if (FSelectedID == item->data(kIdRole).toInt() && FSelectedName == item->text()) {
        // Unchecking the chosen item leaves nothing chosen.
        FSelectedID = -1;
        FSelectedName.clear();
        FSelectionCount = 0;
    }
    FUpdating = false;
}

void TRecBizSelForm::TreeItemChanged(QTreeWidgetItem* item, int column) {
    if (FUpdating || column != 0 || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    FUpdating = true;
    // At most one node is ticked at a time, so a node that has just lost its tick was the chosen
    // one.
    if (item->checkState(0) == Qt::Unchecked) {
        FSelectedID = -1;
        FSelectedName.clear();
        FSelectionCount = 0;
        FImpDocList->clear();
    } else {
        for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
            QTreeWidgetItem* other = *it;
            if (other != item && (other->flags() & Qt::ItemIsUserCheckable) &&
                other->checkState(0) == Qt::Checked) {
                other->setCheckState(0, Qt::Unchecked);
                // Earlier calls left at most one other node ticked, so the search can stop here.
                break;
            }
        }
        FSelectedID = item->data(0, kIdRole).toInt();
        FSelectedName = item->text(0);
        FSelectionCount = 1;
        // An open document list follows the tick at once; a closed one is filled by ImpDocBtnClick
        // when it opens.
        if (FDocListOpen) {
            item->setExpanded(true);
            ShowDocuments(FSelectedID, FSelectedName);
        }
    }
    FUpdating = false;
}

void TRecBizSelForm::ShowDocuments(int bizID, const QString& alias) {
    // Clearing comes before the test, so a number above kIdThreshold leaves the pane empty instead
    // of showing the documents of the former choice.
    FImpDocList->clear();
    if (!DocTypeLoader || bizID > TExternalPrograms::kIdThreshold)
        return;
    QString html = QStringLiteral("<ol>");
    for (const TDocTypeLine& line : DocTypeLoader(bizID, alias)) {
        QString text = line.ImpDocName;
        if (!line.AppendDes.isEmpty())
            text += QStringLiteral("（") + line.AppendDes + QStringLiteral("）");
        // Escaping the joined text keeps an ampersand or angle bracket in a name or description
        // from being read as markup. Name A with description B shows as A（B）.
        html += QStringLiteral("<li>") + text.toHtmlEscaped() + QStringLiteral("</li>");
    }
    html += QStringLiteral("</ol>");
    FImpDocList->setHtml(html);
}

void TRecBizSelForm::ImpDocBtnClick() {
    // The flag flips first, because the caption, the visibility and PlaceButtons all depend on the
    // new state.
    FDocListOpen = !FDocListOpen;
    FImpDocBtn->setText(FDocListOpen ? QStringLiteral("要件列表   <<") : QStringLiteral("要件列表   >>"));
    FImpDocList->setVisible(FDocListOpen);
    PlaceButtons();
    // Closing empties the pane. Opening fills it from the current choice, which may have been
    // ticked while the pane was hidden.
    if (!FDocListOpen)
        FImpDocList->clear();
    else if (FSelectionCount > 0)
        ShowDocuments(FSelectedID, FSelectedName);
}

void TRecBizSelForm::OKBtnClick() {
    // The window stays open until something is ticked, so SelectBiz can rely on a recorded choice
    // after an accepted close.
    if (FSelectionCount == 0) {
        ShowInfo(QStringLiteral("未选择") + FTitleWord + QStringLiteral("！"));
        return;
    }
    accept();
}

// Returns 0 with id and name set, or -1 with both untouched when the list is empty or the clerk
// cancels. An empty list ends the call before programs is looked at.
int SelectBiz(const QList<TBizEntry>& list, const QString& titleWord, const TExternalPrograms* programs,
              int& id, QString& name) {
    if (list.isEmpty()) {
        ShowInfo(QStringLiteral("没有") + titleWord);
        return -1;
    }
    QList<TBizGroupRow> groups;
    QList<TBizMemberRow> members;
    QList<int> ids;
    for (const TBizEntry& biz : list)
        ids << biz.BizID;
    LoadBizGroupRows(ids, groups, members);
    TRecBizSelForm form(MainHost() ? MainHost()->MainWindow() : nullptr);
    // Must be set before exec, since ShowDocuments leaves the pane empty without a loader.
    form.DocTypeLoader = LoadDocTypeLines;
    form.Setup(list, titleWord, groups, members, programs);
    if (form.exec() != QDialog::Accepted)
        return -1;
    id = form.SelectedID();
    name = form.SelectedName();
    return 0;
}
