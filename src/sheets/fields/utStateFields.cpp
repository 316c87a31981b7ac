/*
 * Fills and binds fields that hold a state: system dates, 1/0 check boxes, boxes ticked when a
 * document exists, and document columns that open the relation window on a double click. The date
 * and check kinds set Calculated first, stop when CalculationAllowed refuses, and then go through
 * the rows with ForEachRow. They give a value to null columns and keep stored ones, except that a
 * document found sets its box to 1 regardless.
 */
#include "utStateFields.h"

#include "data/utDataSet.h"
#include "data/utFixedAnswers.h"
#include "data/utRecData.h"
#include "platform/qxError.h"
#include "sheets/controls/qxDBControls.h"
#include "sheets/controls/utDataLink.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/fields/utSheetHooks.h"
#include "sheets/fields/utSheetHost.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

// The strings go to the check box and to its data link separately, since either may be absent; a
// control with neither stays as it is.
void UseOneZeroCheckValues(QWidget* control) {
    if (auto* check = qobject_cast<Layout::TDBCheckBox*>(control)) {
        check->ValueChecked = QStringLiteral("1");
        check->ValueUnchecked = QStringLiteral("0");
    }
    if (TFieldDataLink* link = TFieldDataLink::Of(control))
        link->SetCheckValues(QStringLiteral("1"), QStringLiteral("0"));
}

// ---- TSysDateField -----------------------------------------------------------------

TSysDateField::TSysDateField(QObject* parent) : TCustomField(parent) {
    PlainKind = false;
    Calculated = false;
}

// The column is writable only when ReadOnly is off and Editable is on, so lifting ReadOnly alone
// does not open a date whose int info forbids editing.
void TSysDateField::ApplyColumnReadOnly() {
    if (TDataField* column = GetField())
        column->SetReadOnly(ReadOnly || !Editable);
}

void TSysDateField::SetIntInfo(int value) {
    TCustomField::SetIntInfo(value);
    // Bit 0 allows editing and bit 1 adds the time: 2 gives a read-only date with time, 3 an
    // editable one, 0 a read-only plain date.
    Editable = value & 1;
    WithTime = value & 2;
    ApplyColumnReadOnly();
}

void TSysDateField::SetReadOnly(bool flag) {
    ReadOnly = flag;
    ApplyColumnReadOnly();
}

// WithTime is read at this moment, so SetIntInfo has to run before the control is attached; a
// later change leaves format and mask as they were.
void TSysDateField::AttachControl(QWidget* control) {
    TCustomField::AttachControl(control);
    if (TDataField* column = GetField()) {
        column->SetDisplayFormat(WithTime ? QStringLiteral("yyyy-MM-dd hh:mm")
                                          : QStringLiteral("yyyy-MM-dd"));
        column->SetEditMask(WithTime ? QStringLiteral("9999-99-99 99:99") : QStringLiteral("9999-99-99"));
    }
}

void TSysDateField::Calculate(bool mainRecord) {
    Calculated = true;
    if (!CalculationAllowed())
        return;
    // The date is a first-time stamp: a row that has one keeps it on recalculation, and the sheet
    // counts as modified only when a write succeeded.
    ForEachRow(mainRecord, [this] {
        if (GetField()->IsNull() && WriteCalculated(GetSysDateTime()) && Sheet)
            Sheet->MarkModified(true);
    });
    ApplyColumnReadOnly();
}

// ---- TCheckField -------------------------------------------------------------------

TCheckField::TCheckField(QObject* parent) : TCustomField(parent) {
    PlainKind = false;
    Calculated = false;
}

void TCheckField::AttachControl(QWidget* control) {
    TCustomField::AttachControl(control);
    UseOneZeroCheckValues(control);
}

QString TCheckField::GetDisplayText() const {
    const TDataField* column = GetField();
    return column && column->AsString() == QLatin1String("1") ? InFieldDescription : QString();
}

void TCheckField::ControlEnter(QWidget*) {
    // Passing through a check box changes nothing: a click that ticks it marks the
    // sheet modified through its column.
}

// Acts only on a ticked box that has the focus, so a box set by program while the focus is
// elsewhere does not clear its neighbours. Unticking is ignored, which allows a group with no
// choice. With A stored as 1, ticking B in the same group box writes 0 to A.
void TCheckField::ControlClick(QWidget* sender) {
    auto* check = qobject_cast<QCheckBox*>(sender);
    if (!check || !check->isChecked() || !check->hasFocus())
        return;
    auto* box = qobject_cast<QGroupBox*>(check->parentWidget());
    if (!box)
        return;
    // The group box holds a choice: the other data-bound boxes give way.
    for (QCheckBox* other : box->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) {
        if (other == check || !other->isChecked())
            continue;
        TFieldDataLink* link = TFieldDataLink::Of(other);
        TDataField* column = link ? link->Field() : nullptr;
        // A box without a bound column is not part of the choice and keeps its tick.
        if (!column)
            continue;
        // With its signals blocked the other box cannot set off handlers of its own, so nothing
        // carries the change to the column and it is written explicitly below.
        const QSignalBlocker quiet(other);
        other->setChecked(false);
        try {
            // ForceColumnValue needs the data set in edit state, and it also clears a column
            // flagged read-only.
            if (column->DataSet().Edit())
                ForceColumnValue(column, QStringLiteral("0"));
        } catch (const EQxError&) {
            // A table that is closed or read-only keeps the other box's value.
        }
    }
}

void TCheckField::Calculate(bool mainRecord) {
    Calculated = true;
    if (!CalculationAllowed())
        return;
    ForEachRow(mainRecord, [this] {
        if (GetField()->IsNull())
            WriteCalculated(QStringLiteral("0"));
    });
}

// ---- TImpDocCheckField ---------------------------------------------------------------

TImpDocCheckField::TImpDocCheckField(QObject* parent) : TCustomField(parent) {
    PlainKind = false;
    Calculated = false;
}

void TImpDocCheckField::AttachControl(QWidget* control) {
    TCustomField::AttachControl(control);
    UseOneZeroCheckValues(control);
}

void TImpDocCheckField::SetIntInfo(int value) {
    TCustomField::SetIntInfo(value);
    ImpDocID = value;
}

void TImpDocCheckField::ControlEnter(QWidget*) {
    // Passing through a check box changes nothing: a click that ticks it marks the
    // sheet modified through its column.
}

void TImpDocCheckField::Calculate(bool mainRecord) {
    Calculated = true;
    if (!CalculationAllowed())
        return;
    ISheetController* c = Controller();
    // The document table is looked up by its exact physical name; without a name, a controller or
    // a match, the document counts as not present.
    TSheetData* documents = c && !SourcePhyName.isEmpty() ? c->SheetDataByName(SourcePhyName) : nullptr;
    TDataSet* ds = documents ? documents->DataSet() : nullptr;
    // Checked once before the row loop, as the answer is the same for every row. The column test
    // comes before Lookup, so a table without ImpDocID is not searched.
    const bool present =
        ds && ds->Active() && ds->FindField(QStringLiteral("ImpDocID")) &&
        !ds->Lookup(QStringLiteral("ImpDocID"), {ImpDocID}, QStringLiteral("ImpDocID")).isEmpty();
    // Null becomes 0 first, then a present document writes 1 over it or over a stored 0. An absent
    // document never resets a stored 1, so a tick outlives the document's row.
    ForEachRow(mainRecord, [this, present] {
        if (GetField()->IsNull())
            WriteCalculated(QStringLiteral("0"));
        if (present)
            WriteCalculated(QStringLiteral("1"));
    });
}

// ---- TImpDocPropertyField -------------------------------------------------------------

void TImpDocPropertyField::SetCharInfo(const QString& text) {
    TCustomField::SetCharInfo(text);
    DocColumn = text;
}

void TImpDocPropertyField::Calculate(bool mainRecord) {
    TCustomField::Calculate(mainRecord);
}

// Works only from an item view and on the field whose DocColumn is ImpDocName; the number and type
// come from sibling fields on the same sheet data.
void TImpDocPropertyField::ControlDblClick(QWidget* sender) {
    if (!qobject_cast<QAbstractItemView*>(sender) || !Sheet ||
        DocColumn.compare(QLatin1String("ImpDocName"), Qt::CaseInsensitive) != 0)
        return;
    TDataField* name = GetField();
    if (!name)
        return;
    // The row's other document columns: its number and its type.
    TImpDocPropertyField* numberField = nullptr;
    TImpDocPropertyField* typeField = nullptr;
    for (int i = 0; i < Sheet->FieldCount(); ++i) {
        auto* f = qobject_cast<TImpDocPropertyField*>(Sheet->Field(i));
        // The cast also drops null entries. Fields of other tables are passed over, because their
        // current row is not the one clicked.
        if (!f || f == this || f->SheetDataOf() != SheetDataOf())
            continue;
        if (f->DocColumn.compare(QLatin1String("ImpDocNum"), Qt::CaseInsensitive) == 0)
            numberField = f;
        else if (f->DocColumn.compare(QLatin1String("ImpDocID"), Qt::CaseInsensitive) == 0)
            typeField = f;
    }
    TDataField* number = numberField ? numberField->GetField() : nullptr;
    TDataField* type = typeField ? typeField->GetField() : nullptr;
    TImpDocRelRequest request;
    request.ImpDocName = name->AsString().trimmed();
    // A row without a number enters as 0: the window finds the document by its name.
    request.ImpDocNum = number && !number->IsNull() ? number->AsInteger() : 0;
    request.ImpDocID = type && !type->IsNull() ? type->AsInteger() : -1;
    // A name alone is enough to open the window, and so is a positive number; with neither there
    // is nothing to look for.
    if (request.ImpDocName.isEmpty() && request.ImpDocNum <= 0)
        return;
    request.RecID = Sheet->RecID();
    request.Caption = request.ImpDocName;
    if (ISheetController* controller = Sheet->Controller()) {
        if (const TRecItem* item = controller->CaseItem()) {
            request.BizID = item->BizID;
            request.Item = item;
        }
        request.UserID = controller->CaseUserID();
    }
    // The window writes the number of the document it showed into the request, so the old one is
    // kept for comparison: 0 before and 7 after stores 7, while 7 and 7 leaves the row out of edit
    // state.
    const int before = request.ImpDocNum;
    if (OpenImpDocRelation(request) != 0 || !number || request.ImpDocNum == before)
        return;
    // Editing rights are checked only after the window has closed, so a document can still be
    // viewed from a read-only sheet or an older version; just the write-back is dropped.
    if (numberField->ReadOnly || number->ReadOnly() || Sheet->IsReadOnly() || !Sheet->IsEditable())
        return;
    TDataSet& ds = number->DataSet();
    // The new number stays in the edited row, which is not posted here.
    if (ds.Edit())
        number->SetValue(request.ImpDocNum);
}
