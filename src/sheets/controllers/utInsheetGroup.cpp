// Sheet groups and their records: loading the groups of a business type, adding and
// deleting group records with their rows, and the captions and filters of records.

#include "utInsheetGroup.h"

#include "data/utDataAccess.h"
#include "data/utSheetLoaders.h"
#include "data/utSqlite.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/fields/utSheetData.h"

#include <QHash>
#include <QSet>
#include <QUuid>
#include <algorithm>

namespace {

// A row of a group's table is tied to its record by two columns: DetailNum1 holds the record's own
// number, GroupSeniorID the number of the record it stands under. A senior of 0 or null means that
// there is none.
const QString kDetailNum = QStringLiteral("DetailNum1");
const QString kSenior = QStringLiteral("GroupSeniorID");

// A missing column, a null and a blank text all give the default, so optional columns can be read
// without a test first. A caller that must tell "absent" from a real 0 has to pass another
// default, as DeleteTabRows does with -1.
int IntOf(const TDataSet& ds, const char* column, int defaultValue = 0) {
    const TDataField* f = ds.FindField(QLatin1String(column));
    if (!f || f->IsNull() || f->AsString().trimmed().isEmpty())
        return defaultValue;
    return f->AsInteger();
}

// A missing column and a null both read as an empty text; the caller cannot tell them apart.
QString TextOf(const TDataSet& ds, const char* column) {
    const TDataField* f = ds.FindField(QLatin1String(column));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// A cursor of its own over every row of a table (no filter, no events), for finding
// rows the table's own cursor may hide.
TDataSetPtr AllRows(const TSheetData* table) {
    TDataSet* ds = table ? table->DataSet() : nullptr;
    // The result is null for a table that is not open. Callers test for that unless they have
    // checked the data set themselves, as EnsureRow does.
    if (!ds || !ds->Active())
        return nullptr;
    return ds->Clone(false);
}

// Lifts the insert and delete guard of a group-owned table for the group's own work.
class TGroupWork {
public:
    // The flags found here are put back by the destructor, also when an exception leaves the
    // scope, so a failed append does not leave the table open to inserts. The table must outlive
    // the guard.
    explicit TGroupWork(TSheetData* table)
        : FTable(table), FInsert(table->AllowInsert), FDelete(table->AllowDelete) {
        table->AllowInsert = true;
        table->AllowDelete = true;
    }
    ~TGroupWork() {
        FTable->AllowInsert = FInsert;
        FTable->AllowDelete = FDelete;
    }
    // A copy would put the flags back a second time, at a moment nobody chose.
    TGroupWork(const TGroupWork&) = delete;
    TGroupWork& operator=(const TGroupWork&) = delete;

private:
    TSheetData* FTable;
    bool FInsert;
    bool FDelete;
};

} // namespace

// ---- TInsheetGroup -----------------------------------------------------------------

TInsheetGroup::~TInsheetGroup() {
    // The group owns its details and display fields. ParentGroup and SubGroups are only links:
    // those objects belong to the controller's FOwnedGroups and must not be deleted here.
    qDeleteAll(GroupDetails);
    qDeleteAll(DisplayFields);
}

TInsheetGroupDetail* TInsheetGroup::DetailOf(int inSheetId) const {
    for (TInsheetGroupDetail* d : GroupDetails)
        if (d->InSheetID == inSheetId)
            return d;
    return nullptr;
}

// The group keeps ownership of the returned detail; GroupSheets and GroupSheets1 merely point to
// it. GroupID is copied, so the group must have its id before this is called.
TInsheetGroupDetail* TInsheetGroup::AddDetail() {
    auto* detail = new TInsheetGroupDetail;
    detail->Group = this;
    detail->GroupID = GroupID;
    GroupDetails << detail;
    return detail;
}

TGroupDisplayField* TInsheetGroup::AddDisplayField() {
    auto* field = new TGroupDisplayField;
    field->GroupID = GroupID;
    DisplayFields << field;
    return field;
}

// ---- loading -----------------------------------------------------------------------

TInsheetGroup* TInSheetCtrl::GroupByID(int groupId) const {
    for (TInsheetGroup* g : FGroups)
        if (g->GroupID == groupId)
            return g;
    return nullptr;
}

// GroupSheets goes first, so a sheet that belongs to groups of both kinds is answered with its
// detail from there. ShowRecordInSheet needs the other one and therefore searches GroupSheets1
// itself.
TInsheetGroupDetail* TInSheetCtrl::GroupDetailOfSheet(int inSheetId) const {
    for (TInsheetGroupDetail* d : GroupSheets)
        if (d->InSheetID == inSheetId)
            return d;
    for (TInsheetGroupDetail* d : GroupSheets1)
        if (d->InSheetID == inSheetId)
            return d;
    return nullptr;
}

// Makes each group once: a second call for the same id returns the existing object and ignores the
// other arguments. The cursor of the rows must already stand on the group's row, which the Locate
// in LoadGroups sees to.
TInsheetGroup* TInSheetCtrl::MakeGroup(int groupId, int sheetIndex, const TDataSet& rows) {
    if (TInsheetGroup* g = GroupByID(groupId))
        return g;
    auto group = std::make_unique<TInsheetGroup>();
    group->GroupID = groupId;
    group->GroupName = TextOf(rows, "GroupName");
    group->SeniorGroupID = IntOf(rows, "SeniorGroupID", 0);
    group->BizID = RecItem.BizID;
    const QString hint = TextOf(rows, "AddRecordHint").trimmed();
    group->AddRecordHint = hint.isEmpty() ? QStringLiteral("记录") : hint;
    group->DisplayOrder = IntOf(rows, "displayorder", 0);
    group->GroupTypeID = IntOf(rows, "GroupTypeID", 0);
    // One integer column carries four yes/no settings of the group; a missing or empty column is
    // read as 0.
    const int property = IntOf(rows, "GroupProperty", 0);
    group->IsInRecordNode = PropertyBit(property, 3);
    group->IsDisplaySingleNode = PropertyBit(property, 2);
    group->PropertyBit4 = PropertyBit(property, 4);
    group->NoAutoRecord = PropertyBit(property, 5);
    // The index comes from the call that made the group: the first loaded sheet whose chain
    // reached it, or -1 when only sheets that are not loaded lead to it.
    group->SheetIndex = sheetIndex;
    group->Controller = this;
    // The plain pointer is taken before the move empties the unique_ptr. FGroups holds such
    // borrowed pointers, valid only while FOwnedGroups keeps the object.
    TInsheetGroup* raw = group.get();
    FOwnedGroups.push_back(std::move(group));
    FGroups << raw;
    return raw;
}

void TInSheetCtrl::LoadGroups() {
    // The borrowing lists are emptied before FOwnedGroups, whose clearing deletes the groups and
    // with them the details these lists point to.
    GroupSheets.clear();
    GroupSheets1.clear();
    FGroups.clear();
    FOwnedGroups.clear();
    GroupInfoData.reset();
    // Without sheets GroupInfoData stays null, which is why the record methods test it before use.
    if (FSheets.isEmpty())
        return;
    // The method hides the free function of the same name; without the leading colons this would
    // call itself.
    TDataSetPtr groupRows = ::LoadGroups(RecItem.BizID);
    TDataSetPtr detailRows = LoadGroupSheets(RecItem.BizID);
    TDataSetPtr displayRows = LoadGroupDisplayFields(RecItem.BizID);
    TSuspendEvents quietGroups(*groupRows);
    TSuspendEvents quietDetails(*detailRows);
    TSuspendEvents quietDisplay(*displayRows);
    // Groups are created in the order in which the sheets lead to them, so the order of the rows
    // is noted here for the sort at the end.
    QList<int> order; // group ids in display order
    for (groupRows->First(); !groupRows->Eof(); groupRows->Next())
        order << IntOf(*groupRows, "GroupID");

    // The chain from a group up to its top group; the first group of the chain is
    // returned. Groups of other business types or circular chains end it.
    auto chain = [&](int groupId, int sheetIndex) -> TInsheetGroup* {
        TInsheetGroup* first = nullptr;
        TInsheetGroup* child = nullptr;
        QSet<int> seen;
        // The set of visited ids ends the walk on a circular chain: with 5 under 7 and 7 under 5,
        // a walk from 5 visits 5 and 7 and stops when 5 comes up again. A senior id of 0 ends it
        // normally.
        for (int id = groupId; id != 0 && !seen.contains(id);) {
            seen.insert(id);
            // Locate also puts the cursor on the row that MakeGroup reads. When the id is not
            // found, the groups linked so far are kept and the last one simply has no parent.
            if (!groupRows->Locate(QStringLiteral("GroupID"), id))
                break;
            TInsheetGroup* group = MakeGroup(id, sheetIndex, *groupRows);
            if (!first)
                first = group;
            // A parent is set only once. Many sheets lead through the same upper groups, and
            // repeated walks must not link a child a second time.
            if (child && !child->ParentGroup && child != group) {
                child->ParentGroup = group;
                if (!group->SubGroups.contains(child))
                    group->SubGroups << child;
            }
            child = group;
            id = group->SeniorGroupID;
        }
        return first;
    };

    QSet<int> loadedSheets;
    for (int i = 0; i < FSheets.size(); ++i) {
        TCustomSheet* sheet = FSheets.at(i);
        loadedSheets.insert(sheet->InSheetID());
        for (detailRows->First(); !detailRows->Eof(); detailRows->Next()) {
            if (IntOf(*detailRows, "InSheetID") != sheet->InSheetID())
                continue;
            TInsheetGroup* group = chain(IntOf(*detailRows, "GroupID"), i);
            // When a sheet is listed twice for a group, the first row counts.
            if (!group || group->DetailOf(sheet->InSheetID()))
                continue;
            TInsheetGroupDetail* detail = group->AddDetail();
            detail->InSheetID = sheet->InSheetID();
            detail->SheetName = sheet->SheetName();
            detail->SheetIndex = i;
            const int property = IntOf(*detailRows, "Property", 0);
            detail->DetailFlag = PropertyBit(property, 1);
            detail->OwnsRows = PropertyBit(property, 2);
            detail->SeniorInFieldID = IntOf(*detailRows, "SeniorInFieldID", 0);
            TSheetData* main = sheet->MainSheetData();
            // A group can hang on a detail table of the sheet instead of its main table. The name
            // is put together from the main table and the field: main table "abc" and field 12
            // give "ABCD12". Display fields below build their table name by the same rule.
            if (detail->SeniorInFieldID > 0 && main)
                detail->SheetData = SheetDataByName(main->PhysicalName.toUpper() + u'D' +
                                                    QString::number(detail->SeniorInFieldID));
            else
                detail->SheetData = main;
            // Rows owned by a group may come and go only with its records, so the table is closed
            // to other inserts and deletes. EnsureRow and DeleteTabRows open it for their own work
            // with TGroupWork.
            if (detail->OwnsRows && detail->SheetData) {
                detail->SheetData->AllowInsert = false;
                detail->SheetData->AllowDelete = false;
            }
            // Groups of type 0 have display fields that caption their records, and their sheets go
            // to GroupSheets. Sheets of other types go to GroupSheets1 without display fields.
            if (group->GroupTypeID == 0) {
                for (displayRows->First(); !displayRows->Eof(); displayRows->Next()) {
                    if (IntOf(*displayRows, "GroupID") != group->GroupID ||
                        IntOf(*displayRows, "InSheetID") != sheet->InSheetID())
                        continue;
                    TGroupDisplayField* field = group->AddDisplayField();
                    field->InSheetID = sheet->InSheetID();
                    field->InFieldID = IntOf(*displayRows, "InFieldID");
                    field->InFieldName = TextOf(*displayRows, "InFieldName");
                    const int senior = IntOf(*displayRows, "SeniorInFieldID", 0);
                    field->TableName = TextOf(*displayRows, "InSheetPhyName").toUpper();
                    if (senior > 0)
                        field->TableName += u'D' + QString::number(senior);
                    field->SheetName = TextOf(*displayRows, "InSheetName");
                    field->FieldDescription = TextOf(*displayRows, "InFieldDescription");
                    field->DisplayOrder = IntOf(*displayRows, "DisplayOrder", 0);
                    // The first display field found becomes the one that holds the caption:
                    // AddGroupRecord and SetRecordCaption write to it. A negative id means that
                    // none has been chosen yet.
                    if (group->FirstFieldID < 0) {
                        group->FirstSheetID = field->InSheetID;
                        group->FirstTable = field->TableName;
                        group->FirstFieldID = field->InFieldID;
                        group->FirstFieldName = field->InFieldName;
                    }
                }
                GroupSheets << detail;
            } else {
                GroupSheets1 << detail;
            }
        }
    }
    // Groups of sheets that are not loaded still build their chains (a parent may
    // have loaded sheets through another child).
    for (detailRows->First(); !detailRows->Eof(); detailRows->Next())
        if (!loadedSheets.contains(IntOf(*detailRows, "InSheetID")))
            chain(IntOf(*detailRows, "GroupID"), -1);

    // This has to wait until all chains are built, because a parent may get its sheets only
    // through a later child.
    DropEmptyGroups();
    // Compares by position in the group rows as they were read, not by id or by the DisplayOrder
    // member.
    auto byOrder = [&order](const TInsheetGroup* a, const TInsheetGroup* b) {
        return order.indexOf(a->GroupID) < order.indexOf(b->GroupID);
    };
    std::stable_sort(FGroups.begin(), FGroups.end(), byOrder);
    for (TInsheetGroup* g : FGroups)
        std::stable_sort(g->SubGroups.begin(), g->SubGroups.end(), byOrder);
    if (!FGroups.isEmpty())
        LoadGroupInfo();
}

void TInSheetCtrl::DropEmptyGroups() {
    // Dropping a group takes it out of its parent's SubGroups, which can change the answer for the
    // parent, so the passes go on until one of them drops nothing.
    bool dropped = true;
    while (dropped) {
        dropped = false;
        // Going backwards keeps the indexes still to be visited valid after removeAt.
        for (qsizetype i = FGroups.size() - 1; i >= 0; --i) {
            TInsheetGroup* g = FGroups.at(i);
            if (!g->IsEmpty())
                continue;
            // Links in both directions are cut before the object is deleted below; otherwise the
            // remaining groups would point to freed memory.
            if (g->ParentGroup)
                g->ParentGroup->SubGroups.removeAll(g);
            for (TInsheetGroup* other : FGroups)
                if (other->ParentGroup == g)
                    other->ParentGroup = nullptr;
            FGroups.removeAt(i);
            dropped = true;
        }
    }
    // The objects of dropped groups go too.
    std::erase_if(FOwnedGroups,
                  [this](const std::unique_ptr<TInsheetGroup>& g) { return !FGroups.contains(g.get()); });
}

// ---- records -----------------------------------------------------------------------

QList<int> TInSheetCtrl::GroupRecordNumbers(const TInsheetGroup* group, int seniorNumber) const {
    // Searches a clone so that the cursor of GroupInfoData stays where it is. The numbers come
    // back in ascending order, and a record with a null senior counts as one under 0.
    QList<int> numbers;
    if (!group || !GroupInfoData || !GroupInfoData->Active())
        return numbers;
    TDataSetPtr rows = GroupInfoData->Clone(false);
    TSuspendEvents quiet(*rows);
    for (rows->First(); !rows->Eof(); rows->Next())
        if (IntOf(*rows, "GroupID") == group->GroupID && IntOf(*rows, "GroupSeniorID", 0) == seniorNumber)
            numbers << IntOf(*rows, "DetailNum1");
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// An unknown record gives 0 just like a record without a senior.
int TInSheetCtrl::SeniorOfRecord(const TInsheetGroup* group, int number) const {
    if (!group || !GroupInfoData || !GroupInfoData->Active())
        return 0;
    TDataSetPtr rows = GroupInfoData->Clone(false);
    TSuspendEvents quiet(*rows);
    for (rows->First(); !rows->Eof(); rows->Next())
        if (IntOf(*rows, "GroupID") == group->GroupID && IntOf(*rows, "DetailNum1") == number)
            return IntOf(*rows, "GroupSeniorID", 0);
    return 0;
}

TInSheet* TInSheetCtrl::SheetOfTable(const TSheetData* table) const {
    if (!table)
        return nullptr;
    // The sheet is converted to ISheetHost before the comparison, because that is the type the
    // table keeps its owner as. Callers must be ready for null, also for a table that no sheet
    // here owns.
    for (int i = 0; i < FSheets.size(); ++i)
        if (const ISheetHost* host = FSheets.at(i); table->Sheet == host)
            return InSheet(i);
    return nullptr;
}

// Makes sure that the table has a row for the record and returns true only when it had to append
// one. Setting the column of an existing row returns false, so a caller who passes a value must
// write the sheet whatever the result, as AddGroupRecord does.
bool TInSheetCtrl::EnsureRow(TSheetData* table, int number, int seniorNumber, const QString& column,
                             const QVariant& value) {
    TDataSet* ds = table->DataSet();
    if (!ds || !ds->Active() || !ds->FindField(kDetailNum))
        throw EQxError(QStringLiteral("表[%1]不能保存分组记录").arg(table->PhysicalName));
    // The search runs over all rows. The table's own cursor may be filtered to another record, and
    // a search there would miss the row and append a second one with the same number. The clone
    // cannot be null, since the data set was just found open.
    TDataSetPtr all = AllRows(table);
    TSuspendEvents quiet(*all);
    if (all->Locate(kDetailNum, number)) {
        // The row exists (the table's own cursor may not show it): written through a
        // cursor of its own over the same rows.
        if (!column.isEmpty() && all->FindField(column)) {
            all->Edit();
            ForceColumnValue(all->FindField(column), value);
            all->Post();
        }
        return false;
    }
    TGroupWork guard(table);
    if (!ds->Append())
        throw EQxError(QStringLiteral("表[%1]不能增加记录").arg(table->PhysicalName));
    // The row has to carry its number and senior before it is posted; every later search and
    // filter finds it by them.
    ForceColumnValue(ds->FindField(kDetailNum), number);
    ForceColumnValue(ds->FindField(kSenior), seniorNumber);
    if (!column.isEmpty())
        ForceColumnValue(ds->FindField(column), value);
    if (!ds->Post())
        throw EQxError(QStringLiteral("表[%1]不能增加记录").arg(table->PhysicalName));
    // The highest number only rises: with 5 noted, a row 3 leaves it at 5 and a row 7 moves it to
    // 7.
    table->LastDetailNum = qMax(table->LastDetailNum, number);
    table->CurrentDetailNum = number;
    return true;
}

// Returns the number of the new record, or -1 when nothing was added; the user has been told by
// then. The clerk's changes are saved first, then the caption row, the record entry and the rows
// of the other owned tables are written in one transaction.
int TInSheetCtrl::AddGroupRecord(TInsheetGroup* group, int seniorNumber, const QString& caption) {
    if (!group || !GroupInfoData)
        return -1;
    // The record's unique id; the documents of the record are tied to it.
    const QString guid = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    // Id128 gives 32 hex digits without braces or dashes. Any other length is treated like an id
    // already in use.
    bool taken = guid.size() != 32;
    {
        TDataSetPtr rows = GroupInfoData->Clone(false);
        TSuspendEvents quiet(*rows);
        for (rows->First(); !rows->Eof() && !taken; rows->Next())
            taken = TextOf(*rows, "RecordGUID").compare(guid, Qt::CaseInsensitive) == 0;
    }
    if (taken) {
        ShowWarning(QStringLiteral("生成记录唯一标失败，无法新增记录，请重新增加！"));
        return -1;
    }
    // Numbers run per group, whatever the senior, and start at 1. With records 1, 2 and 5 the next
    // is 6; once 5 is deleted it is 3, so numbers come back into use and deleting a record must
    // leave no rows behind.
    int number = 1;
    {
        TDataSetPtr rows = GroupInfoData->Clone(false);
        TSuspendEvents quiet(*rows);
        for (rows->First(); !rows->Eof(); rows->Next())
            if (IntOf(*rows, "GroupID") == group->GroupID)
                number = qMax(number, IntOf(*rows, "DetailNum1") + 1);
    }

    // This must come before the transaction, or a rollback would take the clerk's own changes
    // along.
    if (!SaveModifiedSheets())
        return -1;
    QList<TInSheet*> touched;
    try {
        PrepareRecWrite();
        // WriteTables notices that a transaction is open and then leaves replaced files in place,
        // since the rows naming them could still come back.
        TSqlTransaction transaction(Sql::Handle(RecDb()));
        TSheetData* display = nullptr;
        if (group->FirstSheetID > 0) {
            // The exact table name is tried first, then the physical name without regard to case.
            // If neither gives a table, the record is still added, only without a caption row.
            display = SheetDataByName(group->FirstTable);
            for (int i = 0; !display && i < FSheetDataList.size(); ++i)
                if (FSheetDataList.at(i)->PhysicalName.compare(group->FirstTable, Qt::CaseInsensitive) == 0)
                    display = FSheetDataList.at(i);
            if (TInSheet* sheet = display ? SheetOfTable(display) : nullptr) {
                EnsureRow(display, number, seniorNumber, group->FirstFieldName, caption);
                // The sheet is noted before it is written, so that the handler reads its tables
                // again even when this very write fails.
                touched << sheet;
                sheet->WriteTables();
            }
        }
        ::AddGroupRecord(RecItem.BizID, RecItem.RecID, group->GroupID, number, seniorNumber, guid);
        for (TInsheetGroupDetail* detail : group->GroupDetails) {
            // The table with the caption already has its row; the other owned tables get one that
            // carries only number and senior.
            if (!detail->OwnsRows || !detail->SheetData || detail->SheetData == display)
                continue;
            TInSheet* sheet = SheetOfTable(detail->SheetData);
            if (!sheet)
                continue;
            if (EnsureRow(detail->SheetData, number, seniorNumber)) {
                touched << sheet;
                sheet->WriteTables();
            }
        }
        transaction.Commit();
    } catch (const EQxError& e) {
        // By now the transaction object is gone, as it lived inside the try block, so the tables
        // opened below are read after it has ended.
        NoteRecWriteFailed();
        // Nothing of the record was kept: the tables written on the way are read again.
        for (TInSheet* sheet : touched)
            for (TSheetData* table : sheet->SheetDatas())
                table->Open();
        ShowError(QStringLiteral("增加记录失败：") + e.Message());
        LoadGroupInfo();
        return -1;
    }
    LoadGroupInfo();
    return number;
}

// Takes the rows of one record out of the data sets, going down into its sub-groups first. It
// saves no sheet itself but collects the changed ones in touched, and the caller writes them. It
// must run inside the caller's transaction, since the entries of the sub-groups are deleted
// directly.
void TInSheetCtrl::DeleteRecordRows(TInsheetGroup* group, int number, QList<TInSheet*>& touched) {
    // Records of sub-groups kept under this record go first, with their own rows.
    for (TInsheetGroup* sub : group->SubGroups) {
        if (sub->GroupTypeID == 1) {
            // The tab sheets of the record go with it: a later record may get the same
            // number again and must not find the rows of this one.
            DeleteTabRows(sub, number, touched);
            continue;
        }
        if (sub->GroupTypeID != 0 || !sub->IsInRecordNode)
            continue;
        // The numbers are collected before anything is deleted: the recursion removes rows from
        // these same tables and would disturb a cursor still walking over them.
        QList<int> children;
        for (int i = 0; i < FSheetDataList.size(); ++i) {
            TSheetData* table = FSheetDataList.at(i);
            if (sub->FirstTable.isEmpty() ||
                table->PhysicalName.compare(sub->FirstTable, Qt::CaseInsensitive) != 0)
                continue;
            TDataSetPtr all = AllRows(table);
            if (!all || !all->FindField(kSenior))
                continue;
            TSuspendEvents quiet(*all);
            for (all->First(); !all->Eof(); all->Next())
                if (IntOf(*all, "GroupSeniorID", 0) == number)
                    children << IntOf(*all, "DetailNum1");
        }
        // Records of the sub-group without a row in a display sheet are known from the
        // record table alone.
        for (int child : GroupRecordNumbers(sub, number))
            if (!children.contains(child))
                children << child;
        for (int child : children)
            DeleteRecordRows(sub, child, touched);
        ::DeleteGroupRecord(RecItem.BizID, RecItem.RecID, sub->GroupID, number, 0);
    }
    for (TInsheetGroupDetail* detail : group->GroupDetails) {
        if (!detail->OwnsRows || !detail->SheetData || !detail->SheetData->DataSet())
            continue;
        TDataSetPtr all = AllRows(detail->SheetData);
        if (!all)
            continue;
        TSuspendEvents quiet(*all);
        // One row is enough to look for, because EnsureRow appends none for a number that is
        // already there.
        if (all->Locate(kDetailNum, number)) {
            all->Delete();
            // The rows of nested detail tables under that row go with it.
            DeleteNestedRows(detail->SheetData, number);
        }
        if (TInSheet* sheet = SheetOfTable(detail->SheetData); sheet && !touched.contains(sheet))
            touched << sheet;
    }
}

void TInSheetCtrl::DeleteTabRows(TInsheetGroup* tabGroup, int number, QList<TInSheet*>& touched) {
    // Rows repeated per record carry the record's number; the others name it as their
    // senior (see ShowRecordInSheet).
    const QString column = tabGroup->IsInRecordNode ? kDetailNum : kSenior;
    for (TInsheetGroupDetail* detail : tabGroup->GroupDetails) {
        if (!detail->OwnsRows || !detail->SheetData || !detail->SheetData->DataSet())
            continue;
        TDataSetPtr all = AllRows(detail->SheetData);
        if (!all || !all->FindField(column))
            continue;
        // The sheet is put on the list only when a row really went, so that untouched sheets are
        // not written.
        bool deleted = false;
        {
            TGroupWork guard(detail->SheetData);
            TSuspendEvents quiet(*all);
            all->First();
            while (!all->Eof()) {
                // For record 3 this deletes rows with DetailNum1 = 3 in a tab group repeated per
                // record, and rows with GroupSeniorID = 3 in the others. The default of -1 keeps a
                // row with an empty column from matching record 0.
                if (IntOf(*all, column == kDetailNum ? "DetailNum1" : "GroupSeniorID", -1) == number) {
                    // The number is read before the row is deleted, since the nested rows are
                    // found by it afterwards.
                    const int row = IntOf(*all, "DetailNum1");
                    all->Delete();
                    deleted = true;
                    DeleteNestedRows(detail->SheetData, row);
                } else {
                    // The cursor moves on only when nothing was deleted; after Delete the next row
                    // has taken the place of the old one, and a further step would skip it.
                    all->Next();
                }
            }
        }
        if (TInSheet* sheet = SheetOfTable(detail->SheetData); deleted && sheet && !touched.contains(sheet))
            touched << sheet;
    }
    if (!tabGroup->IsInRecordNode)
        ::DeleteGroupRecord(RecItem.BizID, RecItem.RecID, tabGroup->GroupID, number, 0);
}

// Deletes the rows that name the given row as their senior in the tables directly below this one.
// It does not go down to a further level.
void TInSheetCtrl::DeleteNestedRows(TSheetData* table, int seniorNumber) {
    for (TSheetData* nested : table->Details) {
        TDataSetPtr rows = AllRows(nested);
        if (!rows || !rows->FindField(QStringLiteral("SeniorDetailNum")))
            continue;
        TSuspendEvents still(*rows);
        rows->First();
        while (!rows->Eof()) {
            if (IntOf(*rows, "SeniorDetailNum", 0) == seniorNumber)
                rows->Delete();
            else
                rows->Next();
        }
    }
}

// Stops at the first sheet that cannot be saved; sheets saved before it stay saved. SaveChecked
// returns an empty text on success and has already reported a failure, so callers just give up
// without a message of their own.
bool TInSheetCtrl::SaveModifiedSheets() {
    // The clerk's own changes are written on their own first: a group operation that
    // fails is rolled back and its tables read again, which must not take them along.
    for (int i = 0; i < FSheets.size(); ++i)
        if (TInSheet* sheet = InSheet(i); sheet && sheet->Modified() && !sheet->SaveChecked().isEmpty())
            return false;
    return true;
}

// Deletes a record with all that hangs on it and returns whether that was done. The rows leave the
// data sets first, and the sheets concerned are written within the same transaction.
bool TInSheetCtrl::DeleteGroupRecord(TInsheetGroup* group, int number) {
    if (!group || !SaveModifiedSheets())
        return false;
    QList<TInSheet*> touched;
    try {
        PrepareRecWrite();
        TSqlTransaction transaction(Sql::Handle(RecDb()));
        DeleteRecordRows(group, number, touched);
        ::DeleteGroupRecord(RecItem.BizID, RecItem.RecID, group->GroupID, number, -1);
        // Writing waits until all rows are gone, so a sheet with rows in several of the groups is
        // written once and not per group.
        for (int i = 0; i < FSheets.size(); ++i)
            if (TInSheet* sheet = InSheet(i); sheet && (sheet->Modified() || touched.contains(sheet)))
                sheet->WriteTables();
        transaction.Commit();
    } catch (const EQxError& e) {
        NoteRecWriteFailed();
        // The rows were already taken out of the data sets in memory; opening the tables again
        // brings them back from the case file.
        for (TInSheet* sheet : touched)
            for (TSheetData* table : sheet->SheetDatas())
                table->Open();
        ShowError(QStringLiteral("删除记录失败：") + e.Message());
        LoadGroupInfo();
        return false;
    }
    LoadGroupInfo();
    return true;
}

// Finds the display field that captions the record: the fields are tried in their order, and the
// first one with a text in the record's row wins. If the first field is empty and the second says
// "A", the second is returned.
const TGroupDisplayField* TInSheetCtrl::CaptionSource(const TInsheetGroup* group, int number) const {
    if (!group)
        return nullptr;
    for (const TGroupDisplayField* field : group->DisplayFields) {
        for (TSheetData* table : FSheetDataList) {
            if (table->PhysicalName.compare(field->TableName, Qt::CaseInsensitive) != 0)
                continue;
            TDataSetPtr all = AllRows(table);
            if (!all || !all->FindField(field->InFieldName))
                continue;
            TSuspendEvents quiet(*all);
            if (all->Locate(kDetailNum, number) && !all->FieldByName(field->InFieldName).AsString().isEmpty())
                return field;
        }
    }
    return nullptr;
}

QString TInSheetCtrl::RecordCaption(const TInsheetGroup* group, int number) const {
    const TGroupDisplayField* field = CaptionSource(group, number);
    // A record without any text is shown by the group's hint, which MakeGroup never leaves empty.
    if (!field)
        return group ? group->AddRecordHint : QString();
    for (TSheetData* table : FSheetDataList) {
        if (table->PhysicalName.compare(field->TableName, Qt::CaseInsensitive) != 0)
            continue;
        TDataSetPtr all = AllRows(table);
        TSuspendEvents quiet(*all);
        if (all->Locate(kDetailNum, number))
            return all->FieldByName(field->InFieldName).AsString();
    }
    return group->AddRecordHint;
}

// Writes the trimmed caption to the group's first display field and saves the sheet at once. It
// adds no row: a record without one in that table gives false, as does a blank caption.
bool TInSheetCtrl::SetRecordCaption(const TInsheetGroup* group, int number, const QString& caption) {
    if (!group || group->FirstTable.isEmpty() || caption.trimmed().isEmpty())
        return false;
    for (TSheetData* table : FSheetDataList) {
        if (table->PhysicalName.compare(group->FirstTable, Qt::CaseInsensitive) != 0)
            continue;
        TInSheet* sheet = SheetOfTable(table);
        TDataSetPtr all = AllRows(table);
        if (!sheet || !all || !all->FindField(group->FirstFieldName))
            return false;
        TSuspendEvents quiet(*all);
        if (!all->Locate(kDetailNum, number))
            return false;
        try {
            all->Edit();
            ForceColumnValue(all->FindField(group->FirstFieldName), caption.trimmed());
            all->Post();
        } catch (const EQxError& e) {
            ShowError(e.Message());
            return false;
        }
        // The value went in through a separate cursor, so the sheet is marked by hand. Should the
        // save fail, the mark stays, and SaveModifiedSheets tries again before the next group
        // operation.
        sheet->MarkModified(true);
        return sheet->SaveChecked().isEmpty();
    }
    return false;
}

// Moves the sheet's table to the row of the record, appending and saving the row first if it is
// lacking. Returns false when the sheet belongs to no group, its table has no record numbers, or
// the row could not be made.
bool TInSheetCtrl::PositionOnRecord(int sheetIndex, int number, int seniorNumber) {
    TInSheet* sheet = InSheet(sheetIndex);
    TInsheetGroupDetail* detail = sheet ? GroupDetailOfSheet(sheet->InSheetID()) : nullptr;
    TSheetData* table = detail ? detail->SheetData : nullptr;
    if (!table || !table->DataSet() || !table->DataSet()->FindField(kDetailNum))
        return false;
    try {
        if (EnsureRow(table, number, seniorNumber))
            sheet->WriteTables();
    } catch (const EQxError& e) {
        ShowError(e.Message());
        return false;
    }
    TDataSet* ds = table->DataSet();
    // Unlike EnsureRow, this searches through the table's own cursor, so a row that exists can
    // still be hidden here.
    if (!ds->Locate(kDetailNum, number)) {
        // The table's filter hides the record's row: it is shown alone.
        ds->ApplyFilter(QStringLiteral("DetailNum1 = ") + QString::number(number));
        ds->First();
    }
    table->CurrentDetailNum = number;
    table->FilterDetails();
    return true;
}

// Shows in a tab sheet the rows that belong to the given record of shownGroup. Missing rows are
// appended and saved first, then the table is filtered to the record.
void TInSheetCtrl::ShowRecordInSheet(int sheetIndex, const TInsheetGroup* shownGroup, int number) {
    TInSheet* sheet = InSheet(sheetIndex);
    if (!sheet)
        return;
    TInsheetGroupDetail* detail = nullptr;
    // There is no early exit, so with several entries for the sheet the last one counts.
    for (TInsheetGroupDetail* d : GroupSheets1)
        if (d->InSheetID == sheet->InSheetID())
            detail = d;
    if (!detail)
        detail = GroupDetailOfSheet(sheet->InSheetID());
    TSheetData* table = detail ? detail->SheetData : nullptr;
    if (!table || !table->DataSet() || !table->DataSet()->FindField(kDetailNum))
        return;
    const TInsheetGroup* tabGroup = detail->Group;
    // True when the tab group repeats once for each record of the group shown. Its rows then carry
    // that record's number; otherwise the tab group has records of its own, which name the shown
    // record as their senior.
    const bool perRecord =
        tabGroup && tabGroup->IsInRecordNode && shownGroup && tabGroup->ParentGroup == shownGroup;
    try {
        bool appended = false;
        if (perRecord) {
            appended = EnsureRow(table, number, SeniorOfRecord(shownGroup, number));
        } else if (tabGroup) {
            // EnsureRow has to stand before the "or". The other way round, the first appended row
            // would stop the evaluation, and the remaining records would get none.
            for (int record : GroupRecordNumbers(tabGroup, number))
                appended = EnsureRow(table, record, number) || appended;
        }
        if (appended)
            sheet->WriteTables();
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
    // For record 4 the filter is "DetailNum1 = 4" when the tab repeats per record and
    // "GroupSeniorID = 4" when it does not. Number 0 stands for no senior, so rows with a null
    // there are included.
    const QString filter = perRecord     ? QStringLiteral("DetailNum1 = ") + QString::number(number)
                           : number == 0 ? QStringLiteral("GroupSeniorID = 0 or GroupSeniorID = null")
                                         : QStringLiteral("GroupSeniorID = ") + QString::number(number);
    // The filter is applied even if rows could not be added above; otherwise the sheet would go on
    // showing the rows of the record before.
    try {
        table->DataSet()->ApplyFilter(filter);
        table->DataSet()->First();
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
}
