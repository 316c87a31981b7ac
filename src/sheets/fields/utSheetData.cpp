/*
 * Ties a recordset to the sheet that shows it, through handlers that number new rows, check them
 * before a post and keep detail tables in step with the current row. DoBeforeInsert gathers values
 * that DoAfterInsert writes into the new row, and DoNewRecord sets NewRecordPending, which makes
 * the next DoAfterScroll apply defaults and calculate fields. CurrentDetailNum links the tables:
 * details are filtered by their master's number and store it as SeniorDetailNum. The handlers
 * belong to one recordset at a time, so a replaced one is unhooked first.
 */
#include "utSheetData.h"

#include "data/utDataAccess.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/utGbk.h"
#include "sheets/fields/utBrowseFields.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utSheetHost.h"

#include <cmath>

namespace {

const QString kDetailNum = QStringLiteral("DetailNum1");

bool IsEditing(const TDataSet& ds) {
    return ds.State() == TDataSetState::Edit || ds.State() == TDataSetState::Insert;
}

// Text made of spaces counts as blank, so it skips the length check, and a default of spaces is
// not applied.
bool Blank(const QVariant& v) {
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

// Writes to a column even when it is read-only: the flag is lifted for the write and put back
// afterwards, also when the value is refused with an EQxError. A null column gives false, so
// callers can pass the result of FindField unchecked.
bool ForceColumnValue(TDataField* column, const QVariant& value) {
    if (!column)
        return false;
    const bool readOnly = column->ReadOnly();
    column->SetReadOnly(false);
    bool ok = true;
    try {
        column->SetValue(value);
    } catch (const EQxError&) {
        ok = false;
    }
    column->SetReadOnly(readOnly);
    return ok;
}

TSheetData::TSheetData(QObject* parent) : QObject(parent), FDataSource(new TDataSource(this)) {
    // SetRecordset ignores null, so this empty in-memory set stays in place until a real one
    // arrives.
    SetRecordset(TDataSet::CreateInMemory({}));
}

TSheetData::~TSheetData() {
    // The handlers capture this, and the recordset can outlive the object when someone else holds
    // it too, so they are removed first.
    Unhook();
    FDataSource->SetDataSet(nullptr);
}

void TSheetData::Hook() {
    TDataSet& ds = *FDataSet;
    ds.OnNewRecord = [this](TDataSet& d) {
        DoNewRecord(d);
    };
    ds.BeforeInsert = [this](TDataSet& d) {
        return DoBeforeInsert(d);
    };
    ds.AfterInsert = [this](TDataSet& d) {
        DoAfterInsert(d);
    };
    ds.BeforePost = [this](TDataSet& d) {
        return DoBeforePost(d);
    };
    ds.OnPostError = [this](TDataSet& d, const QString& e) {
        return DoPostError(d, e);
    };
    ds.BeforeDelete = [this](TDataSet& d) {
        return DoBeforeDelete(d);
    };
    ds.AfterDelete = [this](TDataSet& d) {
        DoAfterDelete(d);
    };
    ds.BeforeScroll = [this](TDataSet& d) {
        return DoBeforeScroll(d);
    };
    ds.AfterScroll = [this](TDataSet& d) {
        DoAfterScroll(d);
    };
}

void TSheetData::Unhook() {
    if (!FDataSet)
        return;
    TDataSet& ds = *FDataSet;
    ds.OnNewRecord = nullptr;
    ds.BeforeInsert = nullptr;
    ds.AfterInsert = nullptr;
    ds.BeforePost = nullptr;
    ds.OnPostError = nullptr;
    ds.BeforeDelete = nullptr;
    ds.AfterDelete = nullptr;
    ds.BeforeScroll = nullptr;
    ds.AfterScroll = nullptr;
}

void TSheetData::SetRecordset(const TDataSetPtr& dataSet, const QString& sql, const QVariantList& params) {
    if (!dataSet)
        return;
    // Unhook works on the current FDataSet, so it must run before the pointer changes; otherwise
    // the old set would go on calling this object.
    Unhook();
    FDataSet = dataSet;
    OpenSql = sql.isEmpty() ? dataSet->CommandText() : sql;
    OpenParams = params.isEmpty() ? dataSet->Params() : params;
    Empty = !dataSet->Active() || dataSet->IsEmpty();
    Hook();
    FDataSource->SetDataSet(FDataSet.get());
    // The read-only flags sit on the recordset's columns, so the setting is applied again to the
    // new ones. When it is off, the columns keep the flags they came with.
    if (ReadOnly)
        SetReadOnly(true);
}

int TSheetData::MaxDetailNum() const {
    if (!FDataSet || !FDataSet->Active() || !FDataSet->FindField(kDetailNum))
        return 0;
    int highest = int(FDataSet->HighestInt(kDetailNum).value_or(0));
    // The number of a row still being inserted is compared separately: with 4 as the highest found
    // and 5 in the new row, the result is 5.
    if (FDataSet->State() == TDataSetState::Insert) {
        TDataField* mine = FDataSet->FindField(kDetailNum);
        if (!mine->IsNull())
            highest = qMax(highest, int(mine->AsLargeInt()));
    }
    return highest;
}

void TSheetData::InitKeyState(int caseRecId) {
    KeyFieldName = QStringLiteral("RecID");
    // The case's RecID is only the fallback; the first row's own key replaces it. That row is read
    // through a clone, so the live cursor does not move.
    KeyValue = caseRecId;
    if (FDataSet && FDataSet->Active() && !FDataSet->IsEmpty()) {
        TDataSetPtr all = FDataSet->Clone(false);
        TSuspendEvents quiet(*all);
        all->First();
        if (TDataField* k = all->FindField(KeyFieldName); k && !k->IsNull())
            KeyValue = int(k->AsLargeInt());
    }
    if (HasField(kDetailNum)) {
        DetailFieldName = kDetailNum;
        // Both numbers start at the highest one, as if the last row were current; DoAfterScroll
        // sets CurrentDetailNum once the cursor moves.
        LastDetailNum = MaxDetailNum();
        CurrentDetailNum = LastDetailNum;
    } else {
        DetailFieldName.clear();
    }
}

// Gives this object the other's settings and a clone of its recordset. The plain settings come
// first because SetRecordset reads ReadOnly; the column settings come last because SetRecordset
// may have made every column read-only.
void TSheetData::Assign(const TSheetData& other) {
    KeyFieldName = other.KeyFieldName;
    KeyValue = other.KeyValue;
    DetailFieldName = other.DetailFieldName;
    LastDetailNum = other.LastDetailNum;
    CurrentDetailNum = other.CurrentDetailNum;
    Sheet = other.Sheet;
    OpenSql = other.OpenSql;
    OpenParams = other.OpenParams;
    ReadOnly = other.ReadOnly;
    if (!other.FDataSet)
        return;
    TDataSetPtr shared = other.FDataSet->Clone(false);
    shared->SetUpdateTable(other.FDataSet->UpdateTable());
    shared->SetKeyFields(other.FDataSet->KeyFields());
    SetRecordset(shared, other.OpenSql, other.OpenParams);
    Empty = other.Empty;
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        TDataField* mine = FDataSet->Field(i);
        TDataField* theirs = other.FDataSet->FindField(mine->FieldName());
        if (!theirs)
            continue;
        mine->SetReadOnly(theirs->ReadOnly());
        mine->SetEditMask(theirs->EditMask());
        mine->OnChange = theirs->OnChange;
        if (IsDateKind(mine->Kind()))
            mine->SetDisplayFormat(theirs->DisplayFormat());
    }
}

bool TSheetData::HasField(const QString& name) const {
    return FDataSet && FDataSet->FindField(name) != nullptr;
}

void TSheetData::EnableScrollEvents(bool on) {
    FScrollEvents = on;
}

// Sets the same flag on every column, so passing false also lifts read-only flags that single
// columns had.
void TSheetData::SetReadOnly(bool flag) {
    ReadOnly = flag;
    if (!FDataSet)
        return;
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        FDataSet->Field(i)->SetReadOnly(flag);
}

void TSheetData::SetSortString(const QString& text) {
    SortString = text;
    if (!FDataSet || !FDataSet->Active())
        return;
    try {
        FDataSet->SetSort(text);
    } catch (const EQxError&) {
        // A sort naming a column the table lacks leaves the rows as they are.
    }
}

// Gathers the labels of all columns whose values do not fit, so the clerk sees them in one
// message; an empty string means that the row passes.
QString TSheetData::CheckLengths() const {
    if (!FDataSet || !FDataSet->Active())
        return QString();
    QString result;
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        const TDataField* f = FDataSet->Field(i);
        const QVariant v = f->Value();
        if (Blank(v))
            continue;
        bool tooLong = false;
        switch (f->Kind()) {
        case TFieldKind::String:
        case TFieldKind::WideString:
            // Size is compared with bytes, not characters: in GBK a Chinese character takes two,
            // so six of them need 12 bytes and fail a Size of 10. A Size of 0 sets no limit.
            tooLong = f->Size() > 0 && Gbk::ByteLength(v.toString()) > f->Size();
            break;
        case TFieldKind::Integer:
        case TFieldKind::LargeInt:
        case TFieldKind::Float:
        case TFieldKind::Bcd: {
            bool ok = false;
            const double x = v.toDouble(&ok);
            // Both signs: a huge negative number does not fit either.
            tooLong = ok && (std::fabs(x) > 1e39 || std::isnan(x));
            break;
        }
        default:
            break;
        }
        if (tooLong)
            result += u' ' + f->DisplayLabel();
    }
    if (result.trimmed().isEmpty())
        return QString();
    return QStringLiteral("字段 ") + result + QStringLiteral("  的输入值的长度超出了定义的长度!");
}

// ---- opening ---------------------------------------------------------------------

void TSheetData::Open() {
    if (!FDataSet)
        return;
    // Scroll handling is off for the whole reopening, so the cursor moves below neither post rows
    // nor recalculate fields; the earlier setting comes back at the end, also after an EQxError.
    const bool scroll = FScrollEvents;
    FScrollEvents = false;
    struct TSaved {
        bool ReadOnly;
        QString Format;
        QString Mask;
        TDataField::TChangeEvent OnChange;
        int Tag;
        QString Label;
    };
    QHash<QString, TSaved> saved;
    // Column settings are kept by lower-case name, so they find their column again whatever order
    // the reopened set has; a column that was not there before keeps its own.
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        const TDataField* f = FDataSet->Field(i);
        saved.insert(f->FieldName().toLower(), {f->ReadOnly(), f->DisplayFormat(), f->EditMask(), f->OnChange,
                                                f->Tag(), f->DisplayLabel()});
    }
    try {
        // An edit in progress is discarded, not posted, so a caller who wants to keep it has to
        // post before calling Open.
        if (IsEditing(*FDataSet))
            FDataSet->Cancel();
        ReopenRecordset(*FDataSet);
        Empty = FDataSet->IsEmpty();
        if (!DetailFieldName.isEmpty() && !KeyFieldName.isEmpty()) {
            TSuspendEvents quiet(*FDataSet);
            // The current row is found again by key and detail number, with events suspended.
            FDataSet->Locate(KeyFieldName + u';' + DetailFieldName, {KeyValue, CurrentDetailNum});
        }
        if (Sheet)
            for (int i = 0; i < Sheet->FieldCount(); ++i)
                if (TCustomField* field = Sheet->Field(i))
                    field->RunAppendOperations(QStringLiteral("OnChange"));
        // The saved settings are put back after the append operations have run, so for these
        // properties the saved values have the last word.
        for (int i = 0; i < FDataSet->FieldCount(); ++i) {
            TDataField* f = FDataSet->Field(i);
            const auto it = saved.constFind(f->FieldName().toLower());
            if (it == saved.cend())
                continue;
            f->SetReadOnly(it->ReadOnly);
            if (IsDateKind(f->Kind()))
                f->SetDisplayFormat(it->Format);
            f->SetEditMask(it->Mask);
            f->OnChange = it->OnChange;
            f->SetTag(it->Tag);
            f->SetDisplayLabel(it->Label);
        }
        if (HasField(kDetailNum)) {
            LastDetailNum = MaxDetailNum();
            // The default order is stored in SortString, so later reopenings use it too.
            if (SortString.isEmpty())
                SortString = kDetailNum + QStringLiteral(" ASC");
        }
        if (!SortString.isEmpty()) {
            TSuspendEvents quiet(*FDataSet);
            // Sorting may move the cursor, so the row is bookmarked and returned to.
            const TBookmark at = FDataSet->GetBookmark();
            FDataSet->SetSort(SortString);
            FDataSet->GotoBookmark(at);
        }
    } catch (const EQxError&) {
        // Reopening is best effort: the rows read before stay.
    }
    FScrollEvents = scroll;
}

// ---- events ------------------------------------------------------------------------

void TSheetData::DoNewRecord(TDataSet& ds) {
    ForceColumnValue(ds.FindField(KeyFieldName.isEmpty() ? QStringLiteral("RecID") : KeyFieldName), KeyValue);
    if (!DetailFieldName.isEmpty()) {
        // Numbers already taken by rows appended elsewhere are never given twice.
        LastDetailNum = qMax(LastDetailNum, MaxDetailNum()) + 1;
        // With LastDetailNum at 4 and a highest number of 6 in the table, the new row gets 7.
        CurrentDetailNum = LastDetailNum;
        ForceColumnValue(ds.FindField(DetailFieldName), LastDetailNum);
        ForceColumnValue(ds.FindField(QStringLiteral("GroupSeniorID")), 0);
        // FilterDetails filters on this same number; without it the new row would not belong to
        // the master's current row.
        if (Master)
            ForceColumnValue(ds.FindField(QStringLiteral("SeniorDetailNum")), Master->CurrentDetailNum);
        if (!DisplayFieldText.isEmpty())
            ForceColumnValue(ds.FindField(QStringLiteral("DisplayField")), DisplayFieldText);
    }
    NewRecordPending = true;
}

bool TSheetData::DoBeforeInsert(TDataSet& ds) {
    if (!AllowInsert)
        return false;
    // A detail row stores its master's number, so when the master is empty its sheet is asked for
    // a record first.
    if (Master && Master->DataSet() && Master->DataSet()->IsEmpty() && Master->Sheet)
        Master->Sheet->AppendGroupRecord(-1);
    if (!Sheet)
        return true;
    // The row being left has to pass the sheet's validation, otherwise the insert is refused and
    // the clerk stays on that row.
    if (!ds.IsEmpty() && IsEditing(ds)) {
        const QString message = Sheet->Validate();
        if (!message.isEmpty()) {
            ShowWarning(message);
            return false;
        }
        if (Sheet->SheetTypeID() == 2 || Sheet->SheetTypeID() == 3)
            Sheet->SaveChecked();
    }
    QStringList& names = Sheet->CarryNames();
    QVariantList& values = Sheet->CarryValues();
    // Values left from an insert that never reached DoAfterInsert must not end up in this one.
    names.clear();
    values.clear();
    const bool multiRow = Sheet->SheetTypeID() == 2 || Sheet->SheetTypeID() == 3;
    for (int i = 0; i < Sheet->FieldCount(); ++i) {
        const TCustomField* f = Sheet->Field(i);
        // File fields are not carried over, so a new row does not start out with another row's
        // file.
        if (!f || f->FieldReWrite || f->InFieldTypeID == fkFile)
            continue;
        // Outside sheet types 2 and 3 only fields with a senior field are carried over.
        if (!multiRow && f->SeniorInFieldID <= 0)
            continue;
        // The values are read now because the row they come from is still the current one.
        if (const TDataField* column = ds.FindField(f->InFieldName)) {
            names << f->InFieldName;
            values << column->Value();
        }
    }
    return true;
}

void TSheetData::DoAfterInsert(TDataSet& ds) {
    if (!Sheet)
        return;
    QStringList& names = Sheet->CarryNames();
    QVariantList& values = Sheet->CarryValues();
    // The two lists run in parallel, and a name without a column is passed over by
    // ForceColumnValue. Emptying them afterwards makes them serve one insert only.
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        ForceColumnValue(ds.FindField(names.at(i)), values.at(i));
    names.clear();
    values.clear();
}

bool TSheetData::DoBeforePost(TDataSet& ds) {
    if (!ds.UpdateError().isEmpty()) {
        // A typed text that is no value of its column: the row stays in edit with the
        // text in its control, and the clerk is taken there.
        ShowError(ds.UpdateError());
        // The column name alone is not enough, as another table on the sheet may have a column of
        // the same name; SheetDataOf picks the field that belongs to this table.
        if (TDataField* column = ds.UpdateErrorField(); column && Sheet)
            for (int i = 0; i < Sheet->FieldCount(); ++i)
                if (TCustomField* f = Sheet->Field(i);
                    f && f->Control && f->SheetDataOf() == this &&
                    f->InFieldName.compare(column->FieldName(), Qt::CaseInsensitive) == 0) {
                    f->Control->setFocus(Qt::OtherFocusReason);
                    break;
                }
        return false;
    }
    const QString message = CheckLengths();
    if (message.isEmpty())
        return true;
    ShowError(message);
    return false;
}

TDataAction TSheetData::DoPostError(TDataSet&, const QString&) {
    ShowError(QStringLiteral("整型或实数类型数据的值超出了定义的长度！"));
    return TDataAction::Abort;
}

bool TSheetData::DoBeforeDelete(TDataSet&) {
    if (!AllowDelete)
        return false;
    // Deleting moves the cursor; until DoAfterDelete clears them, these flags keep DoAfterScroll
    // and DoBeforeScroll from acting on such moves.
    FAfterScrollOff = true;
    FDeleting = true;
    for (TSheetData* detail : Details) {
        TDataSet* d = detail ? detail->DataSet() : nullptr;
        if (!d || !d->Active())
            continue;
        try {
            if (IsEditing(*d))
                d->Cancel();
            while (!d->IsEmpty()) {
                d->First();
                // A row that refuses to go would otherwise keep this loop running for ever.
                if (!d->Delete())
                    break;
            }
        } catch (const EQxError&) {
            // A detail that is read-only keeps its rows; they go with the master
            // row when it is saved.
        }
    }
    // Nothing is saved here: the details' deletes stay pending with the master row's,
    // so the sheet's next save writes them all in one transaction, and a clerk who
    // closes without saving keeps the master row and its details alike.
    return true;
}

void TSheetData::DoAfterDelete(TDataSet&) {
    FAfterScrollOff = false;
    FDeleting = false;
    if (!Sheet)
        return;
    Sheet->MarkModified(true);
    // Fields that depend on this table's columns are told, because the deleted row no longer
    // counts for them.
    for (int i = 0; i < Sheet->FieldCount(); ++i)
        if (TCustomField* f = Sheet->Field(i); f && f->SheetDataOf() == this && f->GetField())
            f->NotifyDependents(true);
}

bool TSheetData::DoBeforeScroll(TDataSet& ds) {
    if (!FScrollEvents || FDeleting)
        return true;
    // Leaving a row posts it, and a post that fails returns false, which refuses the move.
    if (IsEditing(ds))
        return ds.Post();
    return true;
}

// Goes back to the row numbered CurrentDetailNum with events suspended, so nothing is posted or
// recalculated on the way. As the silent move skips DoAfterScroll, the details are filtered here
// explicitly.
void TSheetData::ReturnToCurrentRow() {
    if (Details.isEmpty())
        return;
    if (TDataSet* ds = DataSet(); ds && ds->Active() && !ds->IsEmpty()) {
        TSuspendEvents still(*ds);
        ds->Locate(DetailFieldName.isEmpty() ? QStringLiteral("DetailNum1") : DetailFieldName,
                   CurrentDetailNum);
    }
    FilterDetails();
}

// Limits the details to rows whose SeniorDetailNum equals CurrentDetailNum, for example
// "SeniorDetailNum = 3", so that number must be up to date before the call. Errors are caught per
// detail, so one that fails does not stop the others.
void TSheetData::FilterDetails() {
    for (TSheetData* detail : Details) {
        if (!detail || !detail->DataSet() || !detail->DataSet()->Active())
            continue;
        try {
            detail->DataSet()->ApplyFilter(QStringLiteral("SeniorDetailNum = ") +
                                           QString::number(CurrentDetailNum));
        } catch (const EQxError&) {
            // A detail without SeniorDetailNum (or with an unsaved row) keeps its rows.
        }
    }
}

void TSheetData::PositionBrowseFields() {
    if (!Sheet)
        return;
    for (int i = 0; i < Sheet->FieldCount(); ++i)
        if (auto* browse = qobject_cast<TBrowseField*>(Sheet->Field(i)))
            browse->PositionSource(CurrentDetailNum);
}

void TSheetData::ApplyDefaultsToCurrentRow() {
    if (!Sheet || !FDataSet)
        return;
    for (int i = 0; i < Sheet->FieldCount(); ++i) {
        TCustomField* f = Sheet->Field(i);
        if (!f || f->SheetDataOf() != this || Blank(f->DefaultValue))
            continue;
        TDataField* column = FDataSet->FindField(f->InFieldName);
        // Unlike the forced writes in DoNewRecord, a default respects the column's read-only flag.
        if (!column || column->ReadOnly())
            continue;
        try {
            if (FDataSet->Edit())
                column->SetValue(f->DefaultValue);
        } catch (const EQxError&) {
            // A default its column cannot hold is not applied; the clerk fills the
            // field in.
        }
    }
}

void TSheetData::DoAfterScroll(TDataSet& ds) {
    if (!FScrollEvents || FAfterScrollOff || !Sheet)
        return;
    // Any current row counts, also the last one (where the cursor reports the end).
    if (!DetailFieldName.isEmpty() && !ds.IsEmpty()) {
        // CurrentDetailNum is updated first because the browse fields, the detail filters and the
        // editable check below all read it.
        if (TDataField* number = ds.FindField(DetailFieldName); number && !number->IsNull())
            CurrentDetailNum = int(number->AsLargeInt());
        PositionBrowseFields();
    }
    FilterDetails();
    if (NewRecordPending) {
        // The flag is cleared before the defaults and calculations run, so a scroll they cause is
        // not taken for another new row.
        NewRecordPending = false;
        ApplyDefaultsToCurrentRow();
        for (int i = 0; i < Sheet->FieldCount(); ++i)
            if (TCustomField* f = Sheet->Field(i); f && !f->PlainKind)
                f->Calculate(true);
    } else {
        // On an ordinary move only this table's file fields are calculated, since their container
        // has to show the file of the row arrived at.
        for (int i = 0; i < Sheet->FieldCount(); ++i)
            if (TCustomField* f = Sheet->Field(i);
                f && f->InFieldTypeID == fkFile && f->SheetDataOf() == this)
                f->Calculate(true);
    }
    // In sheet type 2 only the newest group can be edited: with LastDetailNum at 5, row 5 is
    // editable and row 4 is not. A table with a master goes by the master's last number instead.
    if (Sheet->SheetTypeID() == 2) {
        if (Master) {
            TDataField* senior = ds.FindField(QStringLiteral("SeniorDetailNum"));
            if (senior && !senior->IsNull())
                Sheet->SetEditable(senior->AsLargeInt() == Master->LastDetailNum);
        } else {
            Sheet->SetEditable(CurrentDetailNum == LastDetailNum);
        }
    }
}
