// The documents window: the sheet-group tree, choosing a group, the list export.

#include "data/utAppState.h"
#include "data/utDocLoaders.h"
#include "data/utSheetLoaders.h"
#include "detail_io/utExcelOpt.h"
#include "documents/fmImpDoc.h"
#include "documents/fmImpDocPages.h"
#include "documents/utImpDoc.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/controllers/utInsheetGroup.h"

#include <QAction>
#include <QDateTime>
#include <QTreeWidget>

namespace {

// Fixed words for the key=value text kept in the group nodes, not for display.
QString BoolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// A group with something to show: a sheet of its own or sheets in its details.
bool HasSheet(const TInsheetGroup* group) {
    return group->SheetIndex >= 0 || !group->GroupDetails.isEmpty();
}

} // namespace

// Fills the tree and sets the matching filter of the working set. Each node carries its facts as
// item data: a descriptive text at UserRole, the record GUID at +1, the kind of node at +2, the
// group's ID at +3 and the record's number at +4. False is returned only when a group names a
// first sheet that is absent; having no groups is a normal result and gives true.
bool TImpDocForm::BuildGroupTree() {
    FTree->clear();
    FHasGroups = false;
    FCtrl = std::make_unique<TInSheetCtrl>();
    FCtrl->UserID = FUserID;
    FCtrl->UserName = AppState().SessionUserName;
    FCtrl->Reload(FItem);
    // A failed Open is treated like a case without groups, with no message.
    if (FCtrl->Open() != 0 || FCtrl->Groups().isEmpty()) {
        // Without sheets or groups the window shows every document of the case.
        FWorkSet->SetGroupFilter(TImpDocGroupFilter::None);
        return true;
    }
    // Top nodes are groups with neither a parent nor a senior group, of type 0 and with something
    // to show. Sub-groups are reached from them through AddGroupNodes.
    QList<TInsheetGroup*> tops;
    for (TInsheetGroup* group : FCtrl->Groups())
        if (!group->ParentGroup && group->SeniorGroupID == 0 && group->GroupTypeID == 0 && HasSheet(group))
            tops << group;
    if (tops.isEmpty()) {
        FWorkSet->SetGroupFilter(TImpDocGroupFilter::None);
        return true;
    }
    FHasGroups = true;
    for (TInsheetGroup* group : std::as_const(tops)) {
        // An ID of 0 or less means no first sheet is set and passes; a positive one must be found
        // among the loaded sheets, or the half-built tree is emptied again.
        if (group->FirstSheetID > 0 && FCtrl->SheetIndexByID(group->FirstSheetID) < 0) {
            FTree->clear();
            Prompter().Message(TMsgKind::Error, QStringLiteral("表单分组加载出错，未配置关联组的显示表单！"),
                               TMsgButtons::Ok);
            return false;
        }
        auto* node = new QTreeWidgetItem(FTree, QStringList{group->GroupName});
        node->setData(
            0, Qt::UserRole,
            QStringLiteral("GroupID=%1,GroupIsInRecordNode=%2,GroupIsDisplaySingleNode=%3,GroupTypeID=%4")
                .arg(group->GroupID)
                .arg(BoolText(group->IsInRecordNode), BoolText(group->IsDisplaySingleNode))
                .arg(group->GroupTypeID));
        node->setData(0, Qt::UserRole + 2, kGroupNode);
        AddGroupNodes(node, group, 0);
    }
    // Present whenever there are groups. It carries no GUID; ChooseGroupNode recognises it by its
    // kind.
    auto* ordinary = new QTreeWidgetItem(FTree, QStringList{QStringLiteral("普通要件")});
    ordinary->setData(0, Qt::UserRole + 2, kOrdinaryNode);
    FTree->expandAll();

    // The record GUIDs, read after any first record was added.
    TDataSetPtr info = LoadGroupInfo(FItem.BizID, FItem.RecID);
    QTreeWidgetItem* last = nullptr;
    for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (node->data(0, Qt::UserRole + 2).toInt() != kRecordNode)
            continue;
        // A record is identified by case, group and number together. If the lookup finds nothing,
        // value(0) yields an empty GUID.
        const QVariantList values = info->Lookup(
            QStringLiteral("RecID;GroupID;DetailNum1"),
            {FItem.RecID, node->data(0, Qt::UserRole + 3).toInt(), node->data(0, Qt::UserRole + 4).toInt()},
            QStringLiteral("RecordGUID"));
        node->setData(0, Qt::UserRole + 1, values.value(0).toString());
        last = node;
    }
    // The last record in tree order is chosen at the start, or the ordinary documents when no
    // record exists. The filter is set along with the current item, so choosing that node again
    // changes nothing.
    if (last) {
        FTree->setCurrentItem(last);
        FWorkSet->SetGroupFilter(TImpDocGroupFilter::GroupRecord, last->data(0, Qt::UserRole + 1).toString());
    } else {
        FTree->setCurrentItem(ordinary);
        FWorkSet->SetGroupFilter(TImpDocGroupFilter::Ordinary);
    }
    return true;
}

// Adds the group's records under the parent and then its sub-groups, calling itself for each. The
// senior number is that of the record above, 0 at the top. Building the tree can write data,
// because a group without records is given one here.
void TImpDocForm::AddGroupNodes(QTreeWidgetItem* parent, TInsheetGroup* group, int seniorNumber) {
    QList<int> numbers = FCtrl->GroupRecordNumbers(group, seniorNumber);
    if (numbers.isEmpty()) {
        // A group without records gets its first one, as the case window gives it.
        const int added = FCtrl->AddGroupRecord(group, seniorNumber, group->AddRecordHint);
        if (added >= 0)
            numbers << added;
    }
    // Kept in step with the numbers: entry i is the node of number i, which the nesting below
    // relies on.
    QList<QTreeWidgetItem*> records;
    for (int number : std::as_const(numbers))
        records << AddRecordNode(parent, group, number);
    for (TInsheetGroup* sub : std::as_const(group->SubGroups)) {
        if (sub->GroupTypeID == 1 || !HasSheet(sub))
            continue;
        // The flag decides where sub-groups hang. For records 1 and 2, a set flag gives each
        // record its own node for the sub-group, holding only that record's entries. Otherwise a
        // single node beside the records collects the entries of record 1 and then of record 2.
        if (group->IsInRecordNode) {
            for (int i = 0; i < records.size(); ++i) {
                auto* node = new QTreeWidgetItem(records.at(i), QStringList{sub->GroupName});
                node->setData(0, Qt::UserRole + 2, kGroupNode);
                AddGroupNodes(node, sub, numbers.at(i));
            }
        } else {
            auto* node = new QTreeWidgetItem(parent, QStringList{sub->GroupName});
            node->setData(0, Qt::UserRole + 2, kGroupNode);
            for (int number : std::as_const(numbers))
                AddGroupNodes(node, sub, number);
        }
    }
}

// The parent is a group node, so the senior number is read one level higher: a sub-group hanging
// under record 2 yields GroupSeniorID=2, while a top group has nothing above it and yields 0.
QTreeWidgetItem* TImpDocForm::AddRecordNode(QTreeWidgetItem* parent, TInsheetGroup* group, int number) {
    auto* node = new QTreeWidgetItem(parent, QStringList{FCtrl->RecordCaption(group, number)});
    const int senior = parent && parent->parent() ? parent->parent()->data(0, Qt::UserRole + 4).toInt() : 0;
    node->setData(0, Qt::UserRole,
                  QStringLiteral("GroupID=%1,DetailNum1=%2,GroupSeniorID=%3,DisInFieldID=%4")
                      .arg(group->GroupID)
                      .arg(number)
                      .arg(senior)
                      .arg(group->FirstFieldID));
    node->setData(0, Qt::UserRole + 2, kRecordNode);
    node->setData(0, Qt::UserRole + 3, group->GroupID);
    node->setData(0, Qt::UserRole + 4, number);
    return node;
}

// Group nodes are headings and are ignored; only a record or the ordinary documents can be chosen.
// Choosing the group already shown returns before the question about saving.
void TImpDocForm::ChooseGroupNode(QTreeWidgetItem* node) {
    if (!node)
        return;
    const int kind = node->data(0, Qt::UserRole + 2).toInt();
    if (kind != kRecordNode && kind != kOrdinaryNode)
        return;
    const QString guid = node->data(0, Qt::UserRole + 1).toString();
    const TImpDocGroupFilter filter =
        kind == kOrdinaryNode ? TImpDocGroupFilter::Ordinary : TImpDocGroupFilter::GroupRecord;
    if (filter == FWorkSet->GroupFilter() && guid == FWorkSet->GroupGUID())
        return;
    // Answering no goes on to the new group without saving. After yes the change of group depends
    // on the save: a false result or an exception both leave the present group in place.
    if (FWorkSet->Modified() &&
        Prompter().Message(TMsgKind::Information, QStringLiteral("要件内容发生改变，是否存盘？"),
                           TMsgButtons::YesNo) == TMsgResult::Yes) {
        bool saved = false;
        try {
            saved = SaveDocuments();
        } catch (const EQxError& e) {
            Prompter().Message(TMsgKind::Error, e.Message(), TMsgButtons::Ok);
        }
        if (!saved) {
            // The clerk wanted the changes kept: the group stays.
            UpdateCommands();
            return;
        }
    }
    FTree->setCurrentItem(node);
    // The page area is emptied before the working set changes its documents, so it does not show
    // pages of the group being left. The rows are built only afterwards, from the new group.
    FPages->SetRebuilding(true);
    FPages->ClearPages();
    Guarded([&] { FWorkSet->ChangeGroup(filter, guid); });
    FPages->SetRebuilding(false);
    BuildRows();
    FPages->ClearPages();
    UpdateCommands();
}

// The rows come from LoadRecDocuments, not from the window's working set. They are gathered in a
// table in memory first, so the sheet is written in one go.
void TImpDocForm::ExportList() {
    // The title: business name and the case's acceptance (or display) number.
    QString bizName, subtitle;
    {
        TDataSetPtr header = LoadRecHeader(FItem.RecID);
        if (!header->IsEmpty()) {
            bizName = header->FieldByName(QStringLiteral("BizName")).AsString();
            subtitle = header->FieldByName(QStringLiteral("要件列表小标题")).AsString();
            if (subtitle.isEmpty())
                subtitle = FItem.DispName;
        }
    }
    // For a business name "A" and a number "15" the title reads "A--[15]".
    const QString title = bizName + QStringLiteral("--[") + subtitle + u']';

    QList<TFieldDef> defs;
    if (FHasGroups)
        defs << TFieldDef::Make(QStringLiteral("Group1"), TFieldKind::WideString, 80);
    defs << TFieldDef::Make(QStringLiteral("ImpDocNum"), TFieldKind::Integer, 4)
         << TFieldDef::Make(QStringLiteral("ImpDocName"), TFieldKind::WideString, 255)
         << TFieldDef::Make(QStringLiteral("ImpDocCount"), TFieldKind::Integer, 4)
         << TFieldDef::Make(QStringLiteral("ImpDocPages"), TFieldKind::Integer, 4);
    TDataSetPtr table = TDataSet::CreateInMemory(defs);
    // Counts across all groups: if the first record has three documents, the second record's list
    // starts at 4. The number exported is thus the place in the list, not the document's own
    // number.
    int position = 0;
    auto addRows = [&](const QString& group, const QString& filter) {
        // Loaded afresh for each call, so the filter of one record does not carry over to the
        // next.
        TDataSetPtr docs = LoadRecDocuments(FItem.RecID).Docs;
        docs->ApplyFilter(filter);
        for (docs->First(); !docs->Eof(); docs->Next()) {
            table->Append();
            if (FHasGroups)
                table->FieldByName(QStringLiteral("Group1")).SetValue(group);
            table->FieldByName(QStringLiteral("ImpDocNum")).SetValue(++position);
            table->FieldByName(QStringLiteral("ImpDocName"))
                .SetValue(docs->FieldByName(QStringLiteral("ImpDocName")).AsString());
            table->FieldByName(QStringLiteral("ImpDocCount"))
                .SetValue(docs->FieldByName(QStringLiteral("ImpDocCount")).Value());
            table->FieldByName(QStringLiteral("ImpDocPages"))
                .SetValue(docs->FieldByName(QStringLiteral("ImpDocPages")).Value());
            table->Post();
        }
    };
    QStringList captions;
    if (FHasGroups) {
        // With groups, only the records directly under the first top node are exported, and that
        // node's name becomes the heading of the group column.
        QTreeWidgetItem* root = FTree->topLevelItem(0);
        captions << QStringLiteral("Group1=") + (root ? root->text(0) : QString());
        for (int i = 0; root && i < root->childCount(); ++i) {
            QTreeWidgetItem* node = root->child(i);
            if (node->data(0, Qt::UserRole + 2).toInt() != kRecordNode)
                continue;
            QString guid = node->data(0, Qt::UserRole + 1).toString();
            // Quotes are doubled because the GUID goes into a quoted filter text; one quote would
            // end it early.
            guid.replace(QStringLiteral("'"), QStringLiteral("''"));
            addRows(node->text(0), QStringLiteral("RecordGUID = '") + guid + u'\'');
        }
    } else {
        addRows(QString(), QString());
    }
    captions << QStringLiteral("ImpDocNum=要件编号") << QStringLiteral("ImpDocName=要件名称")
             << QStringLiteral("ImpDocCount=要件份数") << QStringLiteral("ImpDocPages=要件页数");

    TExcelOpt excel;
    if (!excel.Open(title, *table, captions)) {
        Prompter().Message(TMsgKind::Information,
                           QStringLiteral("Excel程序初始化失败，请检查计算机上是否正确安装了Excel应用程序！"),
                           TMsgButtons::Ok);
        return;
    }
    TWaitCursor wait;
    excel.WriteTitle(title);
    excel.WriteTable(3);
    int rows = 0, cols = 0;
    excel.UsedSize(rows, cols);
    // Widths are counted from the right because the group column is optional. With it there are
    // five columns and column 1 gets 12; without it cols - 4 is 0 and the step is skipped, while
    // number, name, copies and pages still get their own widths.
    if (cols - 4 > 0)
        excel.SetColumnWidth(cols - 4, 12);
    excel.SetColumnWidth(cols - 3, 10);
    excel.SetColumnWidth(cols - 2, 25);
    excel.SetColumnWidth(cols - 1, 14);
    excel.SetColumnWidth(cols, 14);
    // Signature and print time go below the table, across its last two columns: with 20 used rows
    // they land in rows 24 and 28.
    excel.SetCell(rows + 4, cols - 1, QStringLiteral("提交材料人确认签字："));
    excel.MergeRange(rows + 4, cols - 1, rows + 4, cols);
    excel.SetCell(rows + 8, cols - 1,
                  QStringLiteral("打印时间：") +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    excel.MergeRange(rows + 8, cols - 1, rows + 8, cols);
    // Shown last, once everything is written; a failure here is reported with the text the Excel
    // object gives.
    if (!excel.SetVisible(true))
        Prompter().Message(TMsgKind::Information, QStringLiteral("错误：") + excel.Error(), TMsgButtons::Ok);
}
