/*
 * Opens a case as a set of sheets over shared tables, moves between the sheets, saves them and
 * exchanges the case's rows for those of another case. Open drives the virtual loaders in a fixed
 * order: LoadSheets creates the sheets and collects their ids in SheetIDs, and LoadLayouts and
 * LoadRecordData query by that list. The base controller owns both sheets and tables, so several
 * sheets can show one table. ReloadChecked keeps those objects and puts new recordsets into them,
 * so it builds on an earlier Open. Changes to the command bar go through SetCommand, which does
 * nothing without a bar.
 */
#include "utInSheetCtrl.h"

#include "data/utSheetLoaders.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/utLayoutGraphics.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controls/fmSheetSearch.h"
#include "sheets/controls/utSheetCommandBar.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/fields/utSheetHooks.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>

namespace {

// The column that orders a detail table when the configuration gives no sort string for it.
const QString kDetailNum = QStringLiteral("DetailNum1");

// "101,102" from ",101,102".
QString IdList(const QString& sheetIds) {
    QString ids = sheetIds;
    // Takes off every leading comma, not just one; an empty list stays empty.
    while (ids.startsWith(u','))
        ids.remove(0, 1);
    return ids;
}

// The column settings the fields gave a table, carried over to the rows of another case.
void CopyColumnSettings(const TDataSet& from, TDataSet& to) {
    // Matching is by field name, not position, so the two column orders may differ. A column that
    // the old rows lack keeps its own settings.
    for (int i = 0; i < to.FieldCount(); ++i) {
        TDataField* mine = to.Field(i);
        const TDataField* theirs = from.FindField(mine->FieldName());
        if (!theirs)
            continue;
        mine->SetReadOnly(theirs->ReadOnly());
        mine->SetEditMask(theirs->EditMask());
        mine->OnChange = theirs->OnChange;
        mine->SetTag(theirs->Tag());
        mine->SetDisplayLabel(theirs->DisplayLabel());
        // Columns of other kinds keep the display format they came with.
        if (IsDateKind(mine->Kind()))
            mine->SetDisplayFormat(theirs->DisplayFormat());
    }
}

} // namespace

// ---- TCustomSheetCtrl --------------------------------------------------------------

TCustomSheetCtrl::TCustomSheetCtrl(QObject* parent) : QObject(parent) {}

TCustomSheetCtrl::~TCustomSheetCtrl() {
    // With FBar cleared, BarManager gives null, so a SetCommand made while the sheets are being
    // destroyed returns at once.
    FBar = nullptr;
    // The search window works on a table of the case; it does not outlive it.
    TSheetSearchForm::CloseCurrent();
    // Sheets (with their fields and controls) go before the tables they show.
    const QList<TCustomSheet*> sheets = FSheets;
    // The list is emptied before the deletes, so code that calls back from a sheet's destructor
    // finds no sheets instead of half-destroyed ones.
    FSheets.clear();
    FCurrentIndex = -1;
    qDeleteAll(sheets);
    ClearSheetData();
}

// The bar is not owned. The cast finds out whether it is also a QObject, which lets FBarObject
// turn null when the bar is destroyed. A bar that is not a QObject must be taken away with
// SetBarManager(nullptr) before it goes.
void TCustomSheetCtrl::SetBarManager(ISheetCommandBar* bar) {
    FBar = bar;
    FBarObject = dynamic_cast<QObject*>(bar);
    FBarIsObject = FBarObject != nullptr;
}

ISheetCommandBar* TCustomSheetCtrl::BarManager() const {
    // FBarIsObject tells a bar that was destroyed from one that never was a QObject; FBarObject is
    // null in both cases.
    if (FBarIsObject && !FBarObject)
        return nullptr;
    return FBar;
}

// Any index outside the list gives null, so CurrentSheet is null while FCurrentIndex is -1.
TCustomSheet* TCustomSheetCtrl::SheetAt(int index) const {
    return index >= 0 && index < FSheets.size() ? FSheets.at(index) : nullptr;
}

TSheetData* TCustomSheetCtrl::SheetData(int index) const {
    return index >= 0 && index < FSheetDataList.size() ? FSheetDataList.at(index) : nullptr;
}

ISheetHost* TCustomSheetCtrl::Sheet(int index) const {
    return SheetAt(index);
}

TSheetData* TCustomSheetCtrl::AddSheetData() {
    auto* data = new TSheetData(this);
    FSheetDataList.append(data);
    return data;
}

void TCustomSheetCtrl::ClearSheetData() {
    // Same order as for the sheets: the list is empty before the first table is deleted.
    const QList<TSheetData*> tables = FSheetDataList;
    FSheetDataList.clear();
    qDeleteAll(tables);
}

// A missing bar or an unknown tag is ignored, so callers need not check which items the window
// offers.
void TCustomSheetCtrl::SetCommand(int tag, bool visible, std::function<void()> handler, bool enabled) {
    ISheetCommandBar* bar = BarManager();
    if (!bar)
        return;
    const int index = bar->IndexOfTag(tag);
    if (index < 0)
        return;
    bar->SetItemEnabled(index, enabled);
    bar->SetItemHandler(index, std::move(handler));
    // Shown or hidden once the event in progress (often a click on that bar) is over.
    QMetaObject::invokeMethod(
        this,
        [this, bar, index, visible] {
            // The call is queued on this object, so Qt drops it if the controller is destroyed
            // first. The comparison drops it when the bar was destroyed or replaced in the
            // meantime.
            if (BarManager() == bar)
                bar->SetItemVisible(index, visible);
        },
        Qt::QueuedConnection);
}

// Open calls this for every controller; the base has no groups to load.
void TCustomSheetCtrl::LoadGroups() {}

// "12=101" means field 12 on sheet 101. Blanks around the numbers are accepted; a missing "=" or a
// part that is not a number, as in "12=101=5", gives null.
TCustomField* TCustomSheetCtrl::ListedField(const QString& pair) const {
    const int eq = pair.indexOf(u'=');
    if (eq < 0)
        return nullptr;
    bool okField = false;
    bool okSheet = false;
    const int fieldId = pair.left(eq).trimmed().toInt(&okField);
    const int sheetId = pair.mid(eq + 1).trimmed().toInt(&okSheet);
    if (!okField || !okSheet)
        return nullptr;
    // The current sheet is tried first, so it wins if another sheet has the same id.
    TCustomSheet* current = CurrentSheet();
    TCustomSheet* sheet =
        current && current->InSheetID() == sheetId ? current : SheetAt(SheetIndexByID(sheetId));
    return sheet ? sheet->FindFieldByID(fieldId) : nullptr;
}

// Pairs that name no field are skipped and the rest still run. The flag passed on is false in one
// case: the field has a SeniorInFieldID of 1 or more and mainRecord is false.
void TCustomSheetCtrl::RecalculateFields(bool mainRecord, const QString& list) {
    for (const QString& pair : list.split(u';', Qt::SkipEmptyParts))
        if (TCustomField* f = ListedField(pair))
            f->Calculate(f->SeniorInFieldID < 1 || mainRecord);
}

void TCustomSheetCtrl::DispatchOperation(const QString& name, const QString& list, const QVariant& value) {
    for (const QString& pair : list.split(u';', Qt::SkipEmptyParts))
        if (TCustomField* f = ListedField(pair))
            f->HandleOperation(name, value);
}

// The steps depend on each other: without sheets there are no ids to query with, and a failed
// table read ends the opening before groups or columns are looked at.
int TCustomSheetCtrl::Open() {
    LoadSheets();
    if (FSheets.isEmpty())
        return 1;
    LoadLayouts();
    if (!LoadRecordData())
        return 3;
    // This can be tested only after LoadRecordData, which creates the tables. Groups are still
    // loaded on a mismatch; the column check is not run.
    const bool mismatch = std::any_of(FSheets.cbegin(), FSheets.cend(),
                                      [](const TCustomSheet* s) { return s->MainSheetData() == nullptr; });
    LoadGroups();
    if (mismatch)
        return 4;
    CheckFieldColumns();
    return 0;
}

int TCustomSheetCtrl::SheetIndexByID(int inSheetId) const {
    for (int i = 0; i < FSheets.size(); ++i)
        if (FSheets.at(i)->InSheetID() == inSheetId)
            return i;
    return -1;
}

void TCustomSheetCtrl::SwitchTo(int index) {
    // Choosing the current index again does not deactivate the sheet, but activates it if it was
    // inactive.
    if (index == FCurrentIndex) {
        if (TCustomSheet* s = CurrentSheet(); s && !s->Active())
            s->SetActive(true);
        return;
    }
    // The old sheet is deactivated while it is still CurrentSheet, and the new one activated once
    // it has become so; code run by either sees a matching index.
    if (TCustomSheet* previous = CurrentSheet())
        previous->SetActive(false);
    // An index out of range leaves no sheet current: with three sheets, index 3 becomes -1.
    FCurrentIndex = index >= 0 && index < FSheets.size() ? index : -1;
    if (TCustomSheet* sheet = CurrentSheet())
        sheet->SetActive(true);
}

bool TCustomSheetCtrl::SaveAll(bool validate, bool withoutStatus) {
    if (validate) {
        // Pending edits of all sheets are posted before the first Validate, so the checks see what
        // was typed last. A refused post ends the save here without a warning of its own.
        for (TCustomSheet* sheet : FSheets)
            if (!sheet->PostPendingEdits())
                return false;
        QStringList messages;
        for (TCustomSheet* sheet : FSheets)
            if (const QString m = sheet->Validate(); !m.isEmpty())
                messages << m;
        if (!messages.isEmpty()) {
            ShowWarning(messages.join(u'\n'));
            return false;
        }
    }
    // A sheet that cannot be saved stops the others: what stopped it (a case file that
    // cannot be written) would stop them too, and the clerk is told once.
    for (TCustomSheet* sheet : FSheets) {
        if (!sheet->Modified())
            continue;
        // Save gives no result that is used here, so a sheet still marked modified counts as
        // failed. SaveChecked reports success with an empty result.
        if (withoutStatus) {
            sheet->Save();
            if (sheet->Modified())
                return false;
        } else if (!sheet->SaveChecked().isEmpty()) {
            return false;
        }
    }
    return true;
}

bool TCustomSheetCtrl::SaveAllChecked() {
    // A callback that is not set counts as consent.
    if (OnBeforeSaveAll && !OnBeforeSaveAll())
        return false;
    return SaveAll(true, false);
}

void TCustomSheetCtrl::ReopenAll() {
    // The tables are read before the flags are cleared, so the sheets count as unmodified against
    // fresh rows.
    for (TSheetData* table : FSheetDataList)
        table->Open();
    for (TCustomSheet* sheet : FSheets)
        sheet->MarkModified(false);
    LoadGroupInfo();
}

void TCustomSheetCtrl::ReopenDocumentTables() {
    // Several fields can share a table; the set makes sure it is opened once.
    QSet<TSheetData*> tables;
    for (TCustomSheet* sheet : FSheets) {
        // All tables of a sheet that is not loaded are taken, without looking for document fields
        // in it.
        if (!sheet->Loaded()) {
            for (TSheetData* d : sheet->SheetDatas())
                tables.insert(d);
            continue;
        }
        for (int i = 0; i < sheet->FieldCount(); ++i)
            if (TCustomField* f = sheet->Field(i);
                f && (f->InFieldTypeID == fkImpDocCheck || f->InFieldTypeID == fkImpDocProperty))
                if (TSheetData* d = f->SheetDataOf())
                    tables.insert(d);
    }
    // Going through the case's own list keeps the tables in their loaded order.
    for (TSheetData* table : FSheetDataList)
        if (tables.contains(table))
            table->Open();
}

void TCustomSheetCtrl::SaveDocumentSheets() {
    for (TCustomSheet* sheet : FSheets) {
        // Unlike SaveAll, this neither validates nor tests Modified first.
        if (sheet->HasDocumentFields())
            sheet->Save();
    }
}

void TCustomSheetCtrl::SetModifiedCount(int count) {
    FModifiedCount = qMax(0, count);
    // The bar keeps the handler and may outlive the controller; the guarded pointer turns a late
    // click into nothing.
    QPointer<TCustomSheetCtrl> self(this);
    SetCommand(
        cmdSaveAll, true,
        [self] {
            if (self)
                self->SaveAllChecked();
        },
        FModifiedCount > 0);
}

// ---- TInSheetCtrl: loading ---------------------------------------------------------

TInSheetCtrl::TInSheetCtrl(QObject* parent) : TCustomSheetCtrl(parent) {}

// Runs before the base destructor deletes the sheets. The lists of plain pointers are emptied
// first and FOwnedGroups, which holds the groups, last.
TInSheetCtrl::~TInSheetCtrl() {
    GroupSheets.clear();
    GroupSheets1.clear();
    FGroups.clear();
    FOwnedGroups.clear();
}

// Null for an index out of range as well as for a sheet of another class.
TInSheet* TInSheetCtrl::InSheet(int index) const {
    return qobject_cast<TInSheet*>(SheetAt(index));
}

TCustomSheet* TInSheetCtrl::AddSheet(const QString& name) {
    auto* sheet = new TInSheet(this, name, RecItem.RecID);
    FSheets.append(sheet);
    return sheet;
}

// Appends to FSheets and SheetIDs without clearing them, so it is meant to run once per
// controller.
void TInSheetCtrl::LoadSheets() {
    TDataSetPtr rows = LoadBizSheets(Mode == 1 ? 0 : RecItem.BizID);
    const bool mayFill = RecItem.HasRight(TRecItem::kRightFill);
    TSuspendEvents quiet(*rows);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TCustomSheet* sheet = AddSheet(rows->FieldByName(QStringLiteral("InSheetName")).AsString());
        const int id = rows->FieldByName(QStringLiteral("InSheetID")).AsInteger();
        sheet->SetInSheetID(id);
        sheet->SetSheetTypeID(rows->FieldByName(QStringLiteral("InSheetTypeID")).AsInteger());
        const int security = rows->FieldByName(QStringLiteral("InSecurityID")).AsInteger();
        // In mode 2 the fill right is not consulted and InSecurityID 1 alone locks a sheet. In the
        // other modes a user without that right gets every sheet read-only, even one with
        // InSecurityID 0.
        if (Mode == 2)
            sheet->SetReadOnly(security == 1);
        else
            sheet->SetReadOnly(!mayFill || security == 1);
        sheet->IsSysSheet = rows->FieldByName(QStringLiteral("IsSysSheet")).AsInteger() != 0;
        sheet->MutexID = rows->FieldByName(QStringLiteral("MutexID")).AsInteger();
        SheetIDs += u',' + QString::number(id);
    }
}

void TInSheetCtrl::LoadLayouts() {
    TDataSetPtr designs = LoadSheetDesigns(RecItem.BizID, IdList(SheetIDs));
    // The column may be absent, hence FindField. The pointer is fetched once and read again after
    // each Locate, when it gives the value of the row found.
    const TDataField* flag = designs->FindField(QStringLiteral("NewSaveFlag"));
    auto colour = [&designs](const char* column) {
        const TDataField* f = designs->FindField(QLatin1String(column));
        return f && !f->IsNull() ? LayoutGraphics::ToQColor(f->AsLargeInt()) : QColor();
    };
    TSuspendEvents quiet(*designs);
    for (TCustomSheet* sheet : FSheets) {
        // A sheet without a design row keeps the default colours and an empty layout.
        if (!designs->Locate(QStringLiteral("InSheetID"), sheet->InSheetID()))
            continue;
        // An absent or null colour comes back invalid and leaves FormColor alone, while the field
        // colours are passed on even when invalid.
        if (const QColor form = colour("FormColor"); form.isValid())
            sheet->FormColor = form;
        sheet->SetFieldColors(colour("FieldBackColor"), colour("FieldForeColor"));
        sheet->ContentStream = designs->FieldByName(QStringLiteral("Content")).AsBytes();
        // Without the flag the mode is 0, and the Script column is then not read.
        sheet->LayoutMode = flag && !flag->IsNull() ? flag->AsInteger() : 0;
        if (sheet->LayoutMode != 0)
            sheet->ScriptStream = designs->FieldByName(QStringLiteral("Script")).AsBytes();
    }
}

bool TInSheetCtrl::LoadRecordData() {
    if (FSheets.isEmpty())
        return true;
    const QString ids = IdList(SheetIDs);
    const TRecordsetArray data = LoadSheetData(ids, RecItem.RecID);
    // Set 0 lists the tables and the sets after it hold their rows, so fewer than two sets means
    // no table could be read.
    if (data.Sets.size() < 2)
        return false;
    // Sort orders by table.
    QHash<QString, QString> sorts;
    TDataSetPtr sortRows = LoadSortStrings(ids);
    for (sortRows->First(); !sortRows->Eof(); sortRows->Next())
        sorts.insert(sortRows->FieldByName(QStringLiteral("InSheetPhyName")).AsString().toLower(),
                     sortRows->FieldByName(QStringLiteral("SortString")).AsString());

    TDataSet& list = *data.Sets.at(0);
    TSuspendEvents quiet(list);
    // Row 1 of the list belongs to set 1, row 2 to set 2, and Sqls and Params use the same index.
    // With three sets at most two tables are made; further list rows are ignored.
    int k = 1;
    for (list.First(); !list.Eof() && k < data.Sets.size(); list.Next(), ++k) {
        TSheetData* table = AddSheetData();
        table->PhysicalName = list.FieldByName(QStringLiteral("InSheetPhyName")).AsString();
        table->TableOwner = list.FieldByName(QStringLiteral("InSheetOwner")).AsString();
        table->SheetID = list.FieldByName(QStringLiteral("InSheetID")).AsInteger();
        const bool writable = list.FieldByName(QStringLiteral("ReadFlag")).AsInteger() != 0;
        table->SetRecordset(data.Sets.at(k), data.Sqls.value(k), data.Params.value(k));
        table->SetReadOnly(!writable);
        // A read-only table is not tied to a sheet.
        if (writable)
            table->Sheet = SheetAt(SheetIndexByID(table->SheetID));
        table->InitKeyState(RecItem.RecID);
        // The keys were stored in lower case, so the lookup must use lower case too. A configured
        // order wins over the default by number.
        const QString sort = sorts.value(table->PhysicalName.toLower());
        if (!sort.isEmpty())
            table->SetSortString(sort);
        else if (!table->DetailFieldName.isEmpty())
            table->SetSortString(kDetailNum + QStringLiteral(" ASC"));
    }

    // Detail tables of versioned and multi-record sheets hang under their master.
    TDataSetPtr links = LoadLinkedFields(ids);
    auto byName = [this](const QString& name) -> TSheetData* {
        for (TSheetData* d : FSheetDataList)
            if (d->PhysicalName.compare(name, Qt::CaseInsensitive) == 0)
                return d;
        return nullptr;
    };
    for (links->First(); !links->Eof(); links->Next()) {
        TSheetData* detail = byName(links->FieldByName(QStringLiteral("PhySheetName")).AsString());
        QString masterName = links->FieldByName(QStringLiteral("SeniorPhySheetName")).AsString();
        // The direct parent comes first; the main table stands in when no parent is named.
        if (masterName.isEmpty())
            masterName = links->FieldByName(QStringLiteral("MainPhySheetName")).AsString();
        TSheetData* master = byName(masterName);
        // A link is dropped when one of its tables is not in the case, when a table would be its
        // own master, or when the master has no detail field.
        if (!detail || !master || detail == master || master->DetailFieldName.isEmpty())
            continue;
        detail->Master = master;
        if (!master->Details.contains(detail))
            master->Details << detail;
    }
    // Masters start on their newest row, their details on that row's rows.
    for (TSheetData* table : FSheetDataList)
        table->ReturnToCurrentRow();
    return true;
}

void TInSheetCtrl::ShowPhrases(TCustomField* field) {
    if (!field)
        return;
    IPhrasePicker* picker = TService<IPhrasePicker>::Get();
    if (!picker) {
        ShowNotAvailable(QStringLiteral("取惯用语"));
        return;
    }
    picker->ShowPhrases(field, RecItem.RecID, RecItem.BizID, UserID);
}

void TInSheetCtrl::LoadGroupInfo() {
    // The leading :: is needed: without it the name would mean this method, not the loader.
    GroupInfoData = ::LoadGroupInfo(RecItem.BizID, RecItem.RecID);
}

// ---- switching the case ------------------------------------------------------------

void TInSheetCtrl::Reload(const TRecItem& item) {
    // The result is dropped; a caller that must know whether the case changed uses ReloadChecked.
    ReloadChecked(item);
}

bool TInSheetCtrl::ReloadChecked(const TRecItem& item) {
    // A save the clerk asked for and that was refused keeps the case: switching would
    // drop the changes the clerk wanted kept.
    if (FModifiedCount > 0 &&
        Prompter().Message(TMsgKind::Warning, QStringLiteral("是否保存当前案卷数据？"), TMsgButtons::YesNo) ==
            TMsgResult::Yes &&
        !SaveAllChecked())
        return false;
    // Set before the reads below, which take RecID from it. From here on the switch is not undone,
    // and changes the clerk chose not to save are lost.
    RecItem = item;
    if (FSheets.isEmpty())
        return true;
    // The tables get rows of another case: a search in the old rows ends.
    TSheetSearchForm::CloseCurrent();
    const TRecordsetArray data = LoadSheetData(IdList(SheetIDs), RecItem.RecID);
    QHash<QString, int> found; // table -> index in data
    if (!data.Sets.isEmpty()) {
        TDataSet& list = *data.Sets.at(0);
        TSuspendEvents quiet(list);
        int k = 1;
        // The key joins table name and sheet id, such as "abc|101", because one physical table may
        // be listed under more than one sheet.
        for (list.First(); !list.Eof() && k < data.Sets.size(); list.Next(), ++k)
            found.insert(list.FieldByName(QStringLiteral("InSheetPhyName")).AsString().toLower() + u'|' +
                             list.FieldByName(QStringLiteral("InSheetID")).AsString(),
                         k);
    }
    for (TSheetData* table : FSheetDataList) {
        // Fetched before SetRecordset replaces the rows, since the column settings are copied from
        // it afterwards.
        const TDataSetPtr old = table->DataSetPtr();
        // -1 marks a table not found. Index 0 is the list itself, so a usable k is above 0.
        const int k = found.value(table->PhysicalName.toLower() + u'|' + QString::number(table->SheetID), -1);
        // A table the new case cannot be read from shows no rows.
        const TDataSetPtr rows = k > 0 ? data.Sets.at(k) : TDataSet::CreateInMemory(old->FieldDefs());
        table->SetRecordset(rows, k > 0 ? data.Sqls.value(k) : QString(),
                            k > 0 ? data.Params.value(k) : QVariantList());
        CopyColumnSettings(*old, *rows);
        table->InitKeyState(RecItem.RecID);
        // The new recordset does not bring the old order along, so the same sort string is applied
        // again.
        if (!table->SortString.isEmpty())
            table->SetSortString(table->SortString);
    }
    // A separate pass, so that masters and details all hold the new case's rows before any is
    // positioned.
    for (TSheetData* table : FSheetDataList)
        table->ReturnToCurrentRow();
    for (int i = 0; i < FSheets.size(); ++i) {
        TInSheet* sheet = InSheet(i);
        if (!sheet)
            continue;
        // The sheet learns the new record before its fields are calculated.
        sheet->SetRecID(RecItem.RecID);
        if (sheet->Loaded()) {
            sheet->ResetCalculated();
            sheet->CalculateAll();
        }
        // Comes after CalculateAll, so values changed by the calculation do not count as the
        // clerk's edits.
        sheet->MarkModified(false);
    }
    SetModifiedCount(0);
    // The group rows belong to one case; they are read again only if groups are in use.
    if (!FGroups.isEmpty())
        LoadGroupInfo();
    return true;
}

void TInSheetCtrl::CheckFieldColumns() {
    // Configurations are edited with other tools and case files travel: a field whose
    // column is missing could neither be filled in nor stored, and the clerk is told
    // so once, when the case opens, rather than finding out by typing.
    QStringList lines;
    for (int i = 0; i < FSheets.size(); ++i) {
        TInSheet* sheet = InSheet(i);
        if (!sheet)
            continue;
        TDataSetPtr rows;
        try {
            rows = LoadSheetFields(sheet->InSheetID());
        } catch (const EQxError&) {
            continue; // the sheet says so itself when it is shown
        }
        TSuspendEvents quiet(*rows);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // Kinds without a column of their own have nothing to compare.
            if (!TCustomField::KindHasOwnColumn(
                    rows->FieldByName(QStringLiteral("InFieldTypeID")).AsInteger()))
                continue;
            const QString table = rows->FieldByName(QStringLiteral("InSheetPhyName")).AsString();
            const QString column = rows->FieldByName(QStringLiteral("InFieldName")).AsString();
            const TSheetData* data = SheetData(SheetDataIndexByName(table));
            // A table that is not in the case or not open is passed over; only an open table
            // lacking the column adds a line.
            if (!data || !data->DataSet() || !data->DataSet()->Active() || data->HasField(column))
                continue;
            // The four values go into one arg call, which replaces them in a single pass, so a
            // "%1" inside a name is not taken for a placeholder.
            lines << QStringLiteral("表单[%1]的字段“%2”：表“%3”中没有列“%4”")
                         .arg(sheet->SheetName(),
                              rows->FieldByName(QStringLiteral("InFieldDescription")).AsString(), table,
                              column);
        }
    }
    if (!lines.isEmpty())
        ShowWarning(
            QStringLiteral("报件文件的表与表单的字段定义不一致，以下字段只能查看，不能填写和保存：\n") +
            lines.join(u'\n') + QStringLiteral("\n请与软件供应者联系。"));
}
