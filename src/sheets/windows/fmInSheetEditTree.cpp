// The sheet tree of the case window: sheets, groups with their records, versions of
// versioned and multi-record sheets; what a node shows when it is chosen, the tab
// strip of groups shown as tabs, and the commands on records and versions.

#include "data/utDataSet.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/controllers/utInsheetGroup.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/windows/fmInSheetEdit.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>

namespace {

// Each node carries three values under these roles: its kind, a "Name=Value,Name=Value" string and
// a sheet index. The tree code works from these and not from the node's text, so a node must be
// made through NewNode: an unset kind reads as 0, which is a read-only sheet without data.
constexpr int kKindRole = Qt::UserRole;
constexpr int kDataRole = Qt::UserRole + 1;
// Holds -1 on nodes that stand for no sheet. The -1 has to be stored explicitly, because a missing
// value would convert to 0, a valid sheet index.
constexpr int kSheetRole = Qt::UserRole + 2;

// Small drawn images for the node kinds: a page for sheets (blue edge when it may be
// written, lines when it has data), folders for groups, a card for records, a
// numbered leaf for versions.
QIcon NodeIcon(int kind) {
    // Icons are drawn once per kind and then shared, since building the tree asks for the same few
    // kinds again and again. The pictures are pixmaps, so this belongs on the GUI thread.
    static QHash<int, QIcon> cache;
    if (const auto it = cache.constFind(kind); it != cache.constEnd())
        return *it;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (kind >= 0 && kind <= 3) {
        // Bit 0 of a sheet kind picks the edge colour and bit 1 the text lines. Kind 3 gets a blue
        // edge and lines at y = 4, 7 and 10; kind 0 is a plain grey page.
        p.setPen(kind & 1 ? QColor(0x1F, 0x5F, 0xBF) : QColor(0x80, 0x80, 0x80));
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 10, 13);
        if (kind & 2) {
            p.setPen(QColor(0x40, 0x40, 0x40));
            for (int y = 4; y <= 11; y += 3)
                p.drawLine(5, y, 11, y);
        }
    } else if (kind == TInSheetEditForm::kNodeGroup || kind == TInSheetEditForm::kNodeTabGroup) {
        const QColor fill =
            kind == TInSheetEditForm::kNodeGroup ? QColor(0xF2, 0xC9, 0x4C) : QColor(0xF0, 0x96, 0x3C);
        p.setPen(fill.darker(150));
        p.setBrush(fill);
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 5, 2);
    } else if (kind == TInSheetEditForm::kNodeRecord) {
        p.setPen(QColor(0x2E, 0x7D, 0x32));
        p.setBrush(QColor(0xC8, 0xE6, 0xC9));
        p.drawRect(1, 3, 13, 10);
        p.drawLine(4, 6, 11, 6);
        p.drawLine(4, 9, 9, 9);
    } else {
        p.setPen(QColor(0x6A, 0x1B, 0x9A));
        p.setBrush(QColor(0xE1, 0xBE, 0xE7));
        p.drawRect(4, 3, 9, 10);
    }
    // Painting must end before the pixmap is copied into the icon, as a pixmap should not be
    // shared while a painter is still active on it.
    p.end();
    return cache[kind] = QIcon(pm);
}

// Joins two pair strings without leaving a stray comma when either is empty. The order matters:
// NodeValue lets a later pair override an earlier one, so the values of b win over those of a.
QString JoinData(const QString& a, const QString& b) {
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + u',' + b;
}

// Writes the group's properties as node data, with the flags as 1 or 0. GroupID is what
// GroupOfNode later uses to find the group again, so nodes hold no pointer to it.
QString GroupData(const TInsheetGroup* g) {
    return QStringLiteral("GroupID=%1,GroupTypeID=%2,GroupIsInRecordNode=%3,GroupIsDisplaySingleNode=%4")
        .arg(g->GroupID)
        .arg(g->GroupTypeID)
        .arg(g->IsInRecordNode ? 1 : 0)
        .arg(g->IsDisplaySingleNode ? 1 : 0);
}

} // namespace

// Gives -1 for a null node, which lies outside the sheet range 0..3, so callers can pass the
// current item without testing it first.
int TInSheetEditForm::NodeKind(const QTreeWidgetItem* node) {
    return node ? node->data(0, kKindRole).toInt() : -1;
}

// Looks a name up in the node's pair string, ignoring case. A missing name gives an empty string,
// which callers turn into 0 with toInt or test to see whether the node has a record number at all.
// Values must not contain a comma, because the string is split on commas.
QString TInSheetEditForm::NodeValue(const QTreeWidgetItem* node, const QString& name) {
    if (!node)
        return QString();
    // The last pair wins: a merged record node appends its data to the group's.
    QString value;
    // With "DetailNum1=1,GroupID=4,DetailNum1=2" the loop runs to the end and returns 2 for
    // DetailNum1, so it must not stop at the first match.
    for (const QString& pair : node->data(0, kDataRole).toString().split(u',', Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(u'=');
        if (eq > 0 && pair.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            value = pair.mid(eq + 1);
    }
    return value;
}

// Without a parent the node becomes a top-level item of FTree; either way the tree owns it, and
// FTree->clear() deletes it.
QTreeWidgetItem* TInSheetEditForm::NewNode(QTreeWidgetItem* parent, const QString& text, int kind,
                                           const QString& data, int sheetIndex) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
    node->setText(0, text);
    node->setIcon(0, NodeIcon(kind));
    node->setData(0, kKindRole, kind);
    node->setData(0, kDataRole, data);
    node->setData(0, kSheetRole, sheetIndex);
    return node;
}

// Computes the kind from the sheet's present state: a writable sheet with rows gives 1 + 2 = 3, a
// read-only one with rows gives 2. A missing sheet, a closed data set or an empty one never counts
// as having data. AfterSave calls this again, because a save can change the answer.
int TInSheetEditForm::SheetNodeKind(int sheetIndex) const {
    TCustomSheet* sheet = FCtrl ? FCtrl->SheetAt(sheetIndex) : nullptr;
    if (!sheet)
        return 0;
    TSheetData* main = sheet->MainSheetData();
    const bool hasData =
        main && main->DataSet() && main->DataSet()->Active() && main->DataSet()->RecordCount() > 0;
    return (sheet->IsReadOnly() ? 0 : 1) + (hasData ? 2 : 0);
}

// Returns null when the sheet does not exist or is not shown in this window, so callers that go on
// to use the node have to test it.
QTreeWidgetItem* TInSheetEditForm::AddSheetNode(QTreeWidgetItem* parent, int sheetIndex,
                                                const QString& data) {
    TCustomSheet* sheet = FCtrl->SheetAt(sheetIndex);
    if (!sheet || !SheetIsShown(sheetIndex))
        return nullptr;
    return NewNode(parent, sheet->SheetName(), SheetNodeKind(sheetIndex), data, sheetIndex);
}

// Brings the version nodes under a sheet node in line with the DetailNum1 values of its main
// table. Sheet types other than 2 and 3, and tables that are not open, give an empty list, which
// also removes version nodes left from before.
void TInSheetEditForm::AddVersionNodes(QTreeWidgetItem* sheetNode, int sheetIndex) {
    TCustomSheet* sheet = FCtrl->SheetAt(sheetIndex);
    QList<int> numbers;
    if (sheet && (sheet->SheetTypeID() == 2 || sheet->SheetTypeID() == 3)) {
        TSheetData* main = sheet->MainSheetData();
        TDataSet* ds = main ? main->DataSet() : nullptr;
        if (ds && ds->Active() && ds->FindField(QStringLiteral("DetailNum1"))) {
            const int column = ds->FindField(QStringLiteral("DetailNum1"))->Index();
            for (int r = 0; r < ds->RecordCount(); ++r)
                numbers << ds->ValueAt(r, column).toInt();
        }
    }
    // Ascending order makes the comparison with the existing children meaningful, and lets
    // AddMultiSheet take the last child as the highest version number.
    std::sort(numbers.begin(), numbers.end());
    // Nodes that are still right stay (a node being activated may be one of them).
    QList<int> present;
    for (int i = 0; i < sheetNode->childCount(); ++i)
        present << NodeValue(sheetNode->child(i), QStringLiteral("DetailNum1")).toInt();
    if (present == numbers)
        return;
    // From here on every earlier pointer to a version node of this sheet is dead. Callers that
    // trigger a save must keep the sheet node, or values read beforehand, and not a version node.
    for (QTreeWidgetItem* child : sheetNode->takeChildren())
        delete child;
    for (int n : numbers)
        NewNode(sheetNode, QStringLiteral("记录") + QString::number(n), kNodeVersion,
                QStringLiteral("DetailNum1=%1").arg(n), sheetIndex);
}

// Adds a group with its records, their sheets and its subgroups, calling itself for each subgroup.
// seniorNumber is the number of the record the group hangs under, or 0 when it hangs under none;
// it selects which records belong here.
void TInSheetEditForm::AddGroupNode(QTreeWidgetItem* parent, TInsheetGroup* group, int seniorNumber) {
    const int kind = group->GroupTypeID == 1 ? kNodeTabGroup : kNodeGroup;
    QString data = GroupData(group);
    if (kind == kNodeTabGroup) {
        // Its sheets are shown as tabs for the record the node hangs under.
        NewNode(parent, group->GroupName, kind,
                JoinData(data, QStringLiteral("DetailNum1=%1,GroupSeniorID=%1").arg(seniorNumber)));
        return;
    }
    QTreeWidgetItem* groupNode = NewNode(parent, group->GroupName, kind, data);
    QList<int> numbers = FCtrl->GroupRecordNumbers(group, seniorNumber);
    // Building the tree can therefore create data: an empty group gets a first record, captioned
    // with its AddRecordHint, unless NoAutoRecord is set. When no positive number comes back, the
    // group node simply stays without records.
    if (numbers.isEmpty() && !group->NoAutoRecord) {
        const int added = FCtrl->AddGroupRecord(group, seniorNumber, group->AddRecordHint);
        if (added > 0)
            numbers << added;
    }
    QList<QTreeWidgetItem*> records;
    for (int n : numbers) {
        const TGroupDisplayField* source = FCtrl->CaptionSource(group, n);
        const QString recordData = QStringLiteral("DetailNum1=%1,GroupSeniorID=%2,DisInFieldID=%3")
                                       .arg(n)
                                       .arg(seniorNumber)
                                       .arg(source ? source->InFieldID : group->FirstFieldID);
        // A record node holds the group's pairs as well as its own, so GroupOfNode works on it
        // directly. The sheet nodes below get just the record's pairs: they know their row but not
        // their group.
        QTreeWidgetItem* record =
            NewNode(groupNode, FCtrl->RecordCaption(group, n), kNodeRecord, JoinData(data, recordData));
        records << record;
        for (TInsheetGroupDetail* detail : group->GroupDetails)
            AddSheetNode(record, detail->SheetIndex, recordData);
        // IsInRecordNode decides where subgroups hang: repeated under each record with that
        // record's number as senior, or, further down, once under the group node with senior 0.
        if (group->IsInRecordNode)
            for (TInsheetGroup* sub : group->SubGroups)
                AddGroupNode(record, sub, n);
    }
    if (!group->IsInRecordNode)
        for (TInsheetGroup* sub : group->SubGroups)
            AddGroupNode(groupNode, sub, 0);
    // One record without its own node: the group node stands for it.
    if (records.size() == 1 && !group->IsDisplaySingleNode) {
        QTreeWidgetItem* record = records.first();
        groupNode->setData(
            0, kDataRole,
            JoinData(groupNode->data(0, kDataRole).toString(), record->data(0, kDataRole).toString()));
        // The children take the record's place, ahead of any subgroup. With children [R, G] and R
        // holding [S1, S2], the list becomes [S1, S2, R, G] and then [S1, S2, G]. They must be
        // taken out of R first, since deleting a tree item deletes its children too.
        const int at = groupNode->indexOfChild(record);
        const QList<QTreeWidgetItem*> children = record->takeChildren();
        groupNode->insertChildren(at, children);
        delete groupNode->takeChild(groupNode->indexOfChild(record));
    }
}

// Rebuilds everything from the controller: groups first, then the sheets that belong to no group.
// All old nodes are deleted, so callers who want to return to a place save it with NodePath
// beforehand and look it up again with NodeAtPath.
void TInSheetEditForm::BuildTree() {
    if (!FCtrl)
        return;
    // While this flag is set TabChanged does nothing; it marks selection changes that come from
    // the code and not from the user.
    FBuilding = true;
    FTree->clear();
    FTab->hide();
    FTabSheets.clear();
    // An error in one group ends the loop over groups, but the sheets outside groups are still
    // listed and the window stays usable.
    try {
        for (TInsheetGroup* group : FCtrl->Groups())
            if (!group->ParentGroup && !group->IsEmpty())
                AddGroupNode(nullptr, group, 0);
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
    for (int i = 0; i < FCtrl->SheetCount(); ++i) {
        TCustomSheet* sheet = FCtrl->SheetAt(i);
        // Sheets that are a detail of some group already have their place in that group's branch
        // or tab strip.
        if (FCtrl->GroupDetailOfSheet(sheet->InSheetID()))
            continue;
        if (QTreeWidgetItem* node = AddSheetNode(nullptr, i, QString()))
            AddVersionNodes(node, i);
    }
    FTree->expandAll();
    FBuilding = false;
    FitTreeWidth();
    // The first sheet (or tab group) is shown.
    for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
        const int kind = NodeKind(*it);
        if ((kind >= 0 && kind <= 3) || kind == kNodeTabGroup) {
            FTree->setCurrentItem(*it);
            if (FTree->currentItem() == *it)
                ActivateNode(*it);
            // The loop must end here: activating a node can change the tree the iterator is
            // walking.
            break;
        }
    }
}

// Measures all nodes, including those in collapsed branches. With an indentation of 20 and icons
// 16 wide, a second-level node whose text is 60 wide needs 40 + 20 + 60 + 8 = 128, before the
// frame and scroll bar are added.
int TInSheetEditForm::TreeContentWidth() const {
    // The widest node with its indentation and picture, the frame and room for a
    // scroll bar.
    const QFontMetrics metrics(FTree->font());
    int widest = 0;
    for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
        int depth = 1;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        const int picture = (*it)->icon(0).isNull() ? 0 : FTree->iconSize().width() + 4;
        widest = qMax(widest,
                      depth * FTree->indentation() + picture + metrics.horizontalAdvance((*it)->text(0)) + 8);
    }
    return widest + 2 * FTree->frameWidth() + FTree->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TInSheetEditForm::FitTreeWidth() {
    // The tree shows its nodes whole, up to a third of a wide screen; the window,
    // when it is not maximised, grows by what the tree needs beyond its place.
    const int want = qBound(160, TreeContentWidth(), 480);
    const QList<int> sizes = FSplitter->sizes();
    const int have = sizes.value(0);
    if (want <= have)
        return;
    // The window may sit inside a parent that is itself maximised, so both are tested before
    // resizing. In that case the splitter alone shifts the space, asking for at least 200 for the
    // sheets.
    if (!isMaximized() && !(parentWidget() && parentWidget()->isMaximized()))
        resize(width() + want - have, height());
    FSplitter->setSizes({want, qMax(200, FSplitter->width() - want)});
}

// Describes a node by its position at each level, from the top down: the third child of the first
// top-level node is [0, 2]. Unlike a pointer, this survives BuildTree. A null node gives an empty
// path.
QList<int> TInSheetEditForm::NodePath(QTreeWidgetItem* node) const {
    QList<int> path;
    for (; node; node = node->parent())
        path.prepend(node->parent() ? node->parent()->indexOfChild(node) : FTree->indexOfTopLevelItem(node));
    return path;
}

// Follows a path as far as the tree allows. An index past the end is clamped, so [0, 5] finds the
// third child when there are three, and a branch that has become shorter gives its deepest node
// reached. An empty path or an empty tree gives null.
QTreeWidgetItem* TInSheetEditForm::NodeAtPath(const QList<int>& path) const {
    QTreeWidgetItem* node = nullptr;
    for (int index : path) {
        const int count = node ? node->childCount() : FTree->topLevelItemCount();
        if (count == 0)
            break;
        const int i = qBound(0, index, count - 1);
        node = node ? node->child(i) : FTree->topLevelItem(i);
    }
    return node;
}

// BuildTree has already activated the first sheet or tab group, so a second activation follows
// only when the saved position leads to another node.
void TInSheetEditForm::RebuildTree() {
    const QList<int> path = NodePath(FTree->currentItem());
    BuildTree();
    if (QTreeWidgetItem* node = NodeAtPath(path); node && node != FTree->currentItem()) {
        FBuilding = true;
        FTree->setCurrentItem(node);
        FBuilding = false;
        ActivateNode(node);
    }
}

// The search starts with the node itself, so RecordNodeOf(node) == node asks whether the node is a
// record. Tab group nodes also carry a DetailNum1, but it is the number of the record above them,
// and their kind keeps them from matching.
QTreeWidgetItem* TInSheetEditForm::RecordNodeOf(QTreeWidgetItem* node) const {
    for (; node; node = node->parent()) {
        const int kind = NodeKind(node);
        // A group node that took the place of its single record counts as that record.
        if (kind == kNodeRecord ||
            (kind == kNodeGroup && !NodeValue(node, QStringLiteral("DetailNum1")).isEmpty()))
            return node;
    }
    return nullptr;
}

// Works for group, tab group and record nodes, whose data includes GroupID. Sheet nodes under a
// record do not have it, so the record commands go through RecordNodeOf first.
TInsheetGroup* TInSheetEditForm::GroupOfNode(const QTreeWidgetItem* node) const {
    return FCtrl ? FCtrl->GroupByID(NodeValue(node, QStringLiteral("GroupID")).toInt()) : nullptr;
}

// Hides the commands that depend on the node and then shows those its kind allows. SaveBtn is
// hidden for group nodes here; ActivateNode or TabChanged shows it again once a sheet is on
// display, so this has to run before them.
void TInSheetEditForm::UpdateButtons(QTreeWidgetItem* node) {
    const int kind = NodeKind(node);
    const int sheetIndex = node ? node->data(0, kSheetRole).toInt() : -1;
    TCustomSheet* sheet = FCtrl ? FCtrl->SheetAt(sheetIndex) : nullptr;
    const bool multi = sheet && (sheet->SheetTypeID() == 2 || sheet->SheetTypeID() == 3);
    // The test for a node is needed because RecordNodeOf(nullptr) is also null and would compare
    // equal.
    const bool isRecord = RecordNodeOf(node) == node && node;
    SetItemVisible(QStringLiteral("AddRecBtn"), false);
    SetItemVisible(QStringLiteral("DelRecBtn"), false);
    SetItemVisible(QStringLiteral("ModRecNameBtn"), false);
    SetItemVisible(QStringLiteral("dxBtnDisplayFieldInfo"), false);
    SetItemVisible(QStringLiteral("AddMultiSheetBtn"), false);
    SetItemVisible(QStringLiteral("DelMultiSheetBtn"), false);
    if (kind != kNodeTabGroup) {
        SetItemVisible(QStringLiteral("PrePageBtn"), false);
        SetItemVisible(QStringLiteral("NextPageBtn"), false);
    }
    if (kind >= 0 && kind <= 3) {
        // Versions are added only to the sheet's own list, not under a group record.
        const bool relation = NodeValue(node, QStringLiteral("SheetIsRelation")) == QLatin1String("1");
        SetItemVisible(QStringLiteral("AddMultiSheetBtn"),
                       multi && !sheet->IsReadOnly() && !relation &&
                           NodeValue(node, QStringLiteral("DetailNum1")).isEmpty());
    } else if (kind == kNodeGroup || kind == kNodeTabGroup) {
        const TInsheetGroup* group = GroupOfNode(node);
        // Only groups of type 0 can take new records from the user; a tab group has type 1 and
        // never offers the command.
        SetItemVisible(QStringLiteral("AddRecBtn"),
                       group && NodeValue(node, QStringLiteral("GroupTypeID")) == "0");
        SetItemVisible(QStringLiteral("SaveBtn"), false);
    } else if (kind == kNodeVersion) {
        // Sheets of type 2 also list their versions, but deleting one is offered for type 3 alone.
        SetItemVisible(QStringLiteral("DelMultiSheetBtn"),
                       sheet && !sheet->IsReadOnly() && sheet->SheetTypeID() == 3);
    }
    if (isRecord) {
        SetItemVisible(QStringLiteral("DelRecBtn"), true);
        SetItemVisible(QStringLiteral("ModRecNameBtn"), true);
        SetItemVisible(QStringLiteral("dxBtnDisplayFieldInfo"), true);
    }
}

// Central path for choosing a node: store what was typed, make the node current, set the buttons,
// then show the sheet, record, version or tabs it stands for. An EQxError on the way is shown to
// the user, and the node stays selected.
void TInSheetEditForm::ActivateNode(QTreeWidgetItem* node) {
    if (!FCtrl || !node)
        return;
    // What is typed in the sheet being left is stored before anything else looks at
    // it (a node chosen without the focus leaving the control).
    if (TCustomSheet* leaving = FCtrl->CurrentSheet())
        for (TSheetData* table : leaving->SheetDatas())
            if (TDataSet* ds = table->DataSet(); ds && ds->Active())
                ds->StoreControlValues();
    if (FTree->currentItem() != node) {
        FBuilding = true;
        FTree->setCurrentItem(node);
        FBuilding = false;
    }
    UpdateButtons(node);
    // Saves on the way may rebuild version nodes: what the node says is read first.
    const int kind = NodeKind(node);
    const int sheetIndex = node->data(0, kSheetRole).toInt();
    const QString number = NodeValue(node, QStringLiteral("DetailNum1"));
    const int senior = NodeValue(node, QStringLiteral("GroupSeniorID")).toInt();
    try {
        if (kind >= 0 && kind <= 3) {
            FTab->hide();
            SetItemVisible(QStringLiteral("SaveBtn"), true);
            ShowSheetOfNode(sheetIndex, number, senior);
        } else if (kind == kNodeRecord || kind == kNodeGroup) {
            // A record shows its first sheet on its own row; a group that stands for
            // no single record shows no sheet, never the one chosen before.
            FTab->hide();
            QTreeWidgetItem* first = nullptr;
            // A merged group node passes this test as well, so it behaves like its record. A group
            // with several record nodes fails it and gets the empty page.
            if (RecordNodeOf(node) == node)
                for (int i = 0; i < node->childCount() && !first; ++i)
                    if (const int k = NodeKind(node->child(i)); k >= 0 && k <= 3)
                        first = node->child(i);
            if (first) {
                SetItemVisible(QStringLiteral("SaveBtn"), true);
                ShowSheetOfNode(first->data(0, kSheetRole).toInt(),
                                NodeValue(first, QStringLiteral("DetailNum1")),
                                NodeValue(first, QStringLiteral("GroupSeniorID")).toInt());
            } else {
                ShowNoSheet();
            }
        } else if (kind == kNodeVersion) {
            FTab->hide();
            SetItemVisible(QStringLiteral("SaveBtn"), true);
            TCustomSheet* sheet = FCtrl->SheetAt(sheetIndex);
            if (!sheet)
                return;
            // A sheet seen for the first time is built before it moves.
            if (!sheet->Loaded())
                ShowSheet(sheetIndex);
            // When the version cannot be reached, the sheet is not shown in its place, so the user
            // does not see another version's data under this node.
            if (!sheet->GoToVersion(number.toInt()))
                return;
            ShowSheet(sheetIndex);
        } else if (kind == kNodeTabGroup) {
            ShowTabs(node);
        }
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
}

// Shows the sheet first and moves it to the record afterwards. A sheet outside any group has an
// empty number and stays on whatever row it is on.
void TInSheetEditForm::ShowSheetOfNode(int sheetIndex, const QString& number, int senior) {
    ShowSheet(sheetIndex);
    if (number.isEmpty())
        return;
    // A sheet of a group record shows the record's row.
    const int n = number.toInt();
    FCtrl->PositionOnRecord(sheetIndex, n, senior);
    TCustomSheet* sheet = FCtrl->SheetAt(sheetIndex);
    if (sheet && (sheet->SheetTypeID() == 2 || sheet->SheetTypeID() == 3))
        sheet->GoToVersion(n);
    // The grid columns are set up last, after the sheet has moved to the row it shows.
    if (sheet)
        sheet->SetupGridColumns(SheetHost(sheetIndex));
}

// ---- tabs ------------------------------------------------------------------------------

void TInSheetEditForm::ShowTabs(QTreeWidgetItem* node) {
    TInsheetGroup* group = GroupOfNode(node);
    if (!group)
        return;
    // The tabs belong to this group, but the record shown in them is one of the parent group, the
    // record the node hangs under. For a top-level tab group the parent is null and the record
    // number 0.
    FTabGroup = group;
    FTabShownGroup = group->ParentGroup;
    FTabRecord = NodeValue(node, QStringLiteral("DetailNum1")).toInt();
    // Removing and adding tabs changes the current tab, and TabChanged would then index FTabSheets
    // while it does not yet match the bar.
    FBuilding = true;
    while (FTab->count() > 0)
        FTab->removeTab(0);
    FTabSheets.clear();
    for (TInsheetGroupDetail* detail : group->GroupDetails) {
        // FTabSheets and the tabs must stay parallel, so a hidden sheet is left out of both: with
        // details A, B and C and A not shown, tab 0 is B.
        if (!SheetIsShown(detail->SheetIndex))
            continue;
        FTabSheets << detail->SheetIndex;
        FTab->addTab(NodeIcon(SheetNodeKind(detail->SheetIndex)),
                     detail->SheetName.isEmpty() ? FCtrl->SheetAt(detail->SheetIndex)->SheetName()
                                                 : detail->SheetName);
    }
    FBuilding = false;
    FTab->setVisible(!FTabSheets.isEmpty());
    SetItemVisible(QStringLiteral("PrePageBtn"), !FTabSheets.isEmpty());
    SetItemVisible(QStringLiteral("NextPageBtn"), !FTabSheets.isEmpty());
    if (!FTabSheets.isEmpty()) {
        FTab->setCurrentIndex(0);
        // The first tab added to an empty bar is already current, so setCurrentIndex(0) signals no
        // change and the sheet has to be shown by a direct call.
        TabChanged(0);
    }
}

// Calls made during a rebuild, or with an index that has no sheet, are ignored; the bar can report
// -1 when its last tab goes.
void TInSheetEditForm::TabChanged(int index) {
    if (FBuilding || index < 0 || index >= FTabSheets.size() || !FCtrl)
        return;
    const int sheetIndex = FTabSheets.at(index);
    TInsheetGroupDetail* detail =
        FTabGroup ? FTabGroup->DetailOf(FCtrl->SheetAt(sheetIndex)->InSheetID()) : nullptr;
    try {
        // A sheet that owns rows is moved to the parent group's record before it is shown; others
        // are shown as they stand.
        if (detail && detail->OwnsRows)
            FCtrl->ShowRecordInSheet(sheetIndex, FTabShownGroup, FTabRecord);
        ShowSheet(sheetIndex);
        SetItemVisible(QStringLiteral("SaveBtn"), true);
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
    // With three tabs, the back button is off at index 0 and the forward button at index 2. This
    // also runs after an error, so the buttons still match the selected tab.
    BarItem(QStringLiteral("PrePageBtn"))->setEnabled(index > 0);
    BarItem(QStringLiteral("NextPageBtn"))->setEnabled(index < FTabSheets.size() - 1);
}

void TInSheetEditForm::NextPage() {
    if (FTab->isVisible() && FTab->currentIndex() < FTab->count() - 1)
        FTab->setCurrentIndex(FTab->currentIndex() + 1);
}

void TInSheetEditForm::PriorPage() {
    if (FTab->isVisible() && FTab->currentIndex() > 0)
        FTab->setCurrentIndex(FTab->currentIndex() - 1);
}

// ---- group records -----------------------------------------------------------------------

void TInSheetEditForm::AddRecord() {
    QTreeWidgetItem* node = FTree->currentItem();
    TInsheetGroup* group = GroupOfNode(node);
    if (!FCtrl || !group)
        return;
    // A negative FirstSheetID means there is no sheet to hold the record's caption, so the name
    // the user types would have nowhere to go.
    if (group->FirstSheetID < 0) {
        ShowWarning(QStringLiteral("本阶段未配置分组显示字段所在的表单,不能增加记录！"));
        return;
    }
    const QString name =
        AskRecordName(QStringLiteral("请填写") + group->AddRecordHint + QStringLiteral("的名称:  "),
                      QString())
            .trimmed();
    if (name.isEmpty())
        return;
    // Pending input is saved before the record is added, because the tree is rebuilt afterwards
    // and other sheets come on display.
    FCtrl->SaveAll(false, true);
    // The records of the group node are those under the record it hangs in.
    const int senior =
        NodeValue(node->parent() ? RecordNodeOf(node->parent()) : nullptr, QStringLiteral("DetailNum1"))
            .toInt();
    const int added = FCtrl->AddGroupRecord(group, senior, name);
    if (added < 0)
        return;
    // The position is taken before BuildTree deletes the node.
    const QList<int> path = NodePath(node);
    BuildTree();
    // The new record is chosen.
    if (QTreeWidgetItem* groupNode = NodeAtPath(path)) {
        for (int i = 0; i < groupNode->childCount(); ++i) {
            QTreeWidgetItem* child = groupNode->child(i);
            if (NodeKind(child) == kNodeRecord &&
                NodeValue(child, QStringLiteral("DetailNum1")).toInt() == added) {
                ActivateNode(child);
                return;
            }
        }
        // Reached when the new record has no node of its own, for example as the single record
        // merged into its group.
        ActivateNode(groupNode);
    }
}

// Works from the nearest record at or above the current node, so the question names the whole
// record that would go, not the selected sheet.
void TInSheetEditForm::DeleteRecord() {
    QTreeWidgetItem* record = RecordNodeOf(FTree->currentItem());
    TInsheetGroup* group = GroupOfNode(record);
    if (!FCtrl || !record || !group)
        return;
    // A group node standing for its single record names the record.
    const QString text =
        NodeKind(record) == kNodeRecord
            ? record->text(0)
            : FCtrl->RecordCaption(group, NodeValue(record, QStringLiteral("DetailNum1")).toInt());
    const QString question =
        QStringLiteral("确实要删除\"") + text + QStringLiteral("\"节点下所有关联表单吗？");
    if (Prompter().Message(TMsgKind::Warning, question, TMsgButtons::YesCancel) != TMsgResult::Yes)
        return;
    if (!FCtrl->DeleteGroupRecord(group, NodeValue(record, QStringLiteral("DetailNum1")).toInt()))
        return;
    // The group is shown again; a group left with one record may merge it.
    QTreeWidgetItem* groupNode = NodeKind(record) == kNodeRecord ? record->parent() : record;
    const QList<int> path = NodePath(groupNode);
    BuildTree();
    if (QTreeWidgetItem* node = NodeAtPath(path))
        ActivateNode(node);
}

void TInSheetEditForm::ModifyRecordName() {
    QTreeWidgetItem* record = RecordNodeOf(FTree->currentItem());
    TInsheetGroup* group = GroupOfNode(record);
    if (!FCtrl || !record || !group)
        return;
    if (group->FirstSheetID < 0) {
        ShowWarning(QStringLiteral("本阶段未配置分组显示字段所在的表单！"));
        return;
    }
    const QString current = NodeKind(record) == kNodeRecord
                                ? record->text(0)
                                : FCtrl->RecordCaption(group, NodeValue(record, "DetailNum1").toInt());
    const QString name =
        AskRecordName(QStringLiteral("请填写") + group->AddRecordHint + QStringLiteral("的名称："), current)
            .trimmed();
    // An empty answer counts as cancel, and an unchanged name needs no write.
    if (name.isEmpty() || name == current)
        return;
    // The node text follows only on success, and only on a real record node; a merged node shows
    // the group's name, which has not changed.
    if (FCtrl->SetRecordCaption(group, NodeValue(record, QStringLiteral("DetailNum1")).toInt(), name) &&
        NodeKind(record) == kNodeRecord)
        record->setText(0, name);
}

// Shows which sheet and field the record's caption is taken from, as [sheet].[field], using the
// same CaptionSource lookup as the tree.
void TInSheetEditForm::DisplayFieldInfo() {
    QTreeWidgetItem* record = RecordNodeOf(FTree->currentItem());
    TInsheetGroup* group = GroupOfNode(record);
    const TGroupDisplayField* source =
        FCtrl && group ? FCtrl->CaptionSource(group, NodeValue(record, QStringLiteral("DetailNum1")).toInt())
                       : nullptr;
    if (!source) {
        ShowWarning(QStringLiteral("本阶段未配置分组显示字段所在的表单！"));
        return;
    }
    Prompter().Message(TMsgKind::Information,
                       QStringLiteral("[") + source->SheetName + QStringLiteral("].[") +
                           source->FieldDescription + QStringLiteral("]"),
                       TMsgButtons::Ok, QStringLiteral("显示字段信息"));
}

// ---- versions and records of sheets ---------------------------------------------------------

void TInSheetEditForm::AddMultiSheet() {
    QTreeWidgetItem* node = FTree->currentItem();
    const int kind = NodeKind(node);
    if (!FCtrl || kind < 0 || kind > 3)
        return;
    const int sheetIndex = node->data(0, kSheetRole).toInt();
    TCustomSheet* sheet = FCtrl->SheetAt(sheetIndex);
    if (!sheet)
        return;
    // The sheet is shown first if it is not active, since the row count below decides between
    // saving the first row and adding another.
    if (!sheet->Active())
        ShowSheet(sheetIndex);
    TSheetData* main = sheet->MainSheetData();
    const bool hasRows = main && main->DataSet() && main->DataSet()->RecordCount() > 0;
    if (hasRows && node->childCount() == 0) {
        // The sheet's first row only needs saving to become its first version.
        sheet->SaveChecked();
        return;
    }
    // A new version starts empty: it is saved without validation, the clerk fills
    // it in next.
    sheet->AppendGroupRecord(-1);
    if (!sheet->SaveChecked().isEmpty())
        return;
    // The new version is chosen.
    if (node->childCount() > 0)
        ActivateNode(node->child(node->childCount() - 1));
}

void TInSheetEditForm::DeleteMultiSheet() {
    QTreeWidgetItem* node = FTree->currentItem();
    if (!FCtrl || NodeKind(node) != kNodeVersion)
        return;
    const int sheetIndex = node->data(0, kSheetRole).toInt();
    TCustomSheet* sheet = FCtrl->SheetAt(sheetIndex);
    TSheetData* main = sheet ? sheet->MainSheetData() : nullptr;
    TDataSet* ds = main ? main->DataSet() : nullptr;
    if (!ds)
        return;
    const QString question = QStringLiteral("是否确定删除\"") + node->text(0) + QStringLiteral("\"节点？");
    if (Prompter().Message(TMsgKind::Warning, question, TMsgButtons::YesCancel) != TMsgResult::Yes)
        return;
    const int number = NodeValue(node, QStringLiteral("DetailNum1")).toInt();
    // The sheet node is remembered before saving, because the save can delete the version node;
    // AfterSave leaves the sheet node in place.
    QTreeWidgetItem* sheetNode = node->parent();
    try {
        if (!sheet->Active())
            ShowSheet(sheetIndex);
        // Delete acts on the current row, so the data set must first stand on the chosen version.
        // A failed search means the row is already gone and nothing may be deleted.
        if (!ds->Locate(QStringLiteral("DetailNum1"), number)) {
            ShowWarning(QStringLiteral("该版本已被删除！"));
            return;
        }
        ds->Delete();
        sheet->MarkModified(true);
    } catch (const EQxError& e) {
        ShowError(e.Message());
        return;
    }
    sheet->SaveChecked();
    if (sheetNode)
        ActivateNode(sheetNode);
}

// Brings the tree up to date with a saved sheet: kind and icon on each of its nodes, and the
// version list on the one outside group records. A sheet in a group can have a node under several
// records, so the whole tree is walked.
void TInSheetEditForm::AfterSave(TCustomSheet* sheet) {
    if (!FCtrl || !sheet)
        return;
    const int sheetIndex = FCtrl->Sheets().indexOf(sheet);
    const int kind = SheetNodeKind(sheetIndex);
    const bool multi = sheet->SheetTypeID() == 2 || sheet->SheetTypeID() == 3;
    // A save may happen while another method has the flag set, so the old value is restored at the
    // end instead of being cleared.
    const bool building = FBuilding;
    FBuilding = true;
    for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        const int nodeKind = NodeKind(node);
        if (nodeKind < 0 || nodeKind > 3 || node->data(0, kSheetRole).toInt() != sheetIndex)
            continue;
        // A writable sheet saved with its first row goes from kind 1 to 3, and its page icon gains
        // text lines.
        node->setData(0, kKindRole, kind);
        node->setIcon(0, NodeIcon(kind));
        // The version list of the sheet's own node follows its rows.
        if (multi && NodeValue(node, QStringLiteral("DetailNum1")).isEmpty()) {
            // This has to be read before AddVersionNodes, which may delete the selected version
            // node. The selection then goes to the sheet node and not to whichever item the tree
            // would pick.
            const bool current = FTree->currentItem() && FTree->currentItem()->parent() == node;
            AddVersionNodes(node, sheetIndex);
            node->setExpanded(true);
            if (current)
                FTree->setCurrentItem(node);
        }
    }
    FBuilding = building;
    // The detail tables return to the row their master is on.
    for (TSheetData* table : sheet->SheetDatas())
        table->ReturnToCurrentRow();
    // A sheet with document fields changed the case's document list with its save.
    if (sheet->HasDocumentFields())
        RefreshDocPanel();
}
