/*
 * Ties a sheet column to a dictionary table: SetCharInfo parses the definition and loads
 * LookupData, AttachControl hands that list to a lookup combo, and NotifyDependents copies the
 * matching row's key and text to the companion columns. The definition has to be set before the
 * control is attached, because AttachControl passes on the key, fields and widths as they are at
 * that moment. LocateValue moves the current row of the same LookupData that feeds the combo.
 */
#include "utDicTableField.h"

#include "data/utDataSource.h"
#include "data/utSheetLoaders.h"
#include "platform/qxError.h"
#include "platform/utGbk.h"
#include "sheets/controls/qxDBControls.h"
#include "sheets/controls/utControlBinding.h"
#include "sheets/controls/utDataLink.h"
#include "sheets/controls/utLookupComboLink.h"
#include "sheets/fields/utSheetData.h"

TDicTableField::TDicTableField(QObject* parent)
    : TCustomField(parent), LookupData(TDataSet::CreateInMemory({})), LookupSource(new TDataSource(this)) {
    LookupSource->SetDataSet(LookupData.get());
}

// LookupSource is a child object that outlives the members of this class, so it drops its pointer
// before LookupData is released.
TDicTableField::~TDicTableField() {
    LookupSource->SetDataSet(nullptr);
}

QString TDicTableField::ShownField() const {
    const QStringList fields = ListFields.split(u';', Qt::SkipEmptyParts);
    // The index is clamped to the list: with "ID;Name", index 5 gives Name and -1 gives ID. The
    // inner qMax keeps the upper bound at 0 for an empty list, which then yields an empty string.
    return fields.value(qBound(0, ListFieldIndex, qMax(0, int(fields.size()) - 1)));
}

void TDicTableField::SetCharInfo(const QString& text) {
    TCustomField::SetCharInfo(text);
    const QStringList items = text.split(u'$');
    // The outer "$" signs add an empty item at each end: "$Dept$ID$1$ID;Name$" splits into six
    // items and shows Name. Any other count is read with the owner first, where absent items
    // become empty texts and an unreadable index becomes 0.
    if (items.size() == 6) {
        DicOwner = QStringLiteral("qxMis");
        DicTable = items.at(1).trimmed();
        KeyField = items.at(2).trimmed();
        ListFieldIndex = items.at(3).trimmed().toInt();
        ListFields = items.at(4).trimmed();
    } else {
        DicOwner = items.value(1).trimmed();
        DicTable = items.value(2).trimmed();
        KeyField = items.value(3).trimmed();
        ListFieldIndex = items.value(4).trimmed().toInt();
        ListFields = items.value(5).trimmed();
    }
    const QStringList fields = ListFields.split(u';', Qt::SkipEmptyParts);
    const bool hasKey = std::any_of(fields.cbegin(), fields.cend(), [this](const QString& f) {
        return f.trimmed().compare(KeyField, Qt::CaseInsensitive) == 0;
    });
    // The key goes to the end so that ListFieldIndex still points at the same field: "Name" with
    // key "ID" becomes "Name;ID".
    if (!hasKey && !KeyField.isEmpty())
        ListFields = ListFields.isEmpty() ? KeyField : ListFields + u';' + KeyField;
    // LookupSource was given a bare pointer, so it is detached before the assignment can destroy
    // the old table.
    LookupSource->SetDataSet(nullptr);
    LookupData =
        DicTable.isEmpty() ? TDataSet::CreateInMemory({}) : LoadDictionaryTable(DicOwner + u'.' + DicTable);
    LookupSource->SetDataSet(LookupData.get());
    ComputeWidths();
}

// FWidths gets one entry per list field, in list order, as SetList receives both. A field that the
// table lacks still gets width 1; a longest text of 5 GBK bytes gives 6.
void TDicTableField::ComputeWidths() {
    FWidths.clear();
    DropDownWidth = 0;
    const QStringList fields = ListFields.split(u';', Qt::SkipEmptyParts);
    TDataSet* ds = LookupData.get();
    for (const QString& name : fields) {
        int longest = 0;
        const TDataField* f = ds && ds->Active() ? ds->FindField(name.trimmed()) : nullptr;
        if (f)
            for (int row = 0; row < ds->RecordCount(); ++row)
                longest = qMax(longest, Gbk::ByteLength(ds->ValueAt(row, f->Index()).toString()));
        FWidths << longest + 1;
        DropDownWidth += longest + 1;
    }
}

void TDicTableField::AttachControl(QWidget* control) {
    TCustomField::AttachControl(control);
    auto* combo = qobject_cast<Layout::TDBLookupComboBox*>(control);
    if (!combo)
        return;
    TDataSource* source = ControlDataSource(combo);
    const QString fieldName = ControlDataField(combo).isEmpty() ? InFieldName : ControlDataField(combo);
    // The lookup link takes over from a plain link the binding may have made.
    delete TFieldDataLink::Of(combo);
    auto* link = TLookupComboLink::Of(combo);
    if (!link)
        link = new TLookupComboLink(combo);
    combo->KeyField = KeyField;
    combo->ListField = ListFields;
    QStringList fields;
    for (const QString& f : ListFields.split(u';', Qt::SkipEmptyParts))
        fields << f.trimmed();
    link->SetList(LookupSource, KeyField, fields, ListFieldIndex, FWidths);
    link->SetData(source, fieldName);
}

// Moves the dictionary's current row, so callers read LookupData straight after a true result. An
// empty value, an unknown key column and a lookup error all count as not found.
bool TDicTableField::LocateValue() {
    const TDataField* column = GetField();
    TDataSet* ds = LookupData.get();
    if (!column || column->IsNull() || !ds || !ds->Active() || !ds->FindField(KeyField))
        return false;
    try {
        TSuspendEvents quiet(*ds);
        return ds->Locate(KeyField, column->Value());
    } catch (const EQxError&) {
        return false;
    }
}

void TDicTableField::NotifyDependents(bool mainRecord) {
    TDataField* indexColumn = GetField(InFieldName + QStringLiteral("_Index"));
    TDataField* nameColumn = GetField(InFieldName + QStringLiteral("_Name"));
    QVariant key;
    QVariant name;
    // Without a match, key and name stay invalid and the loop below empties both companion
    // columns. A match on ID 7 with the shown text "Sales" puts 7 in _Index and Sales in _Name.
    if (LocateValue()) {
        key = LookupData->FieldByName(KeyField).Value();
        if (const TDataField* shown = LookupData->FindField(ShownField()))
            name = shown->Value();
    }
    for (auto [column, value] : {std::pair{indexColumn, key}, std::pair{nameColumn, name}}) {
        // Equal values are skipped so that an unchanged column does not put its table into edit
        // mode.
        if (!column || SameValue(column->Value(), value))
            continue;
        try {
            if (column->DataSet().Edit())
                ForceColumnValue(column, value);
        } catch (const EQxError&) {
            // A table that is closed or read-only keeps its index and name columns.
        }
    }
    TCustomField::NotifyDependents(mainRecord);
}

bool TDicTableField::DictionaryText(const QString& column, QString& text) {
    text.clear();
    if (LocateValue())
        if (const TDataField* f = LookupData->FindField(column))
            text = f->AsString();
    // True even without a match: the empty text is then the answer.
    return true;
}

void TDicTableField::HandleOperation(const QString& name, const QVariant& value) {
    if (name != QLatin1String("DicLinkage")) {
        TCustomField::HandleOperation(name, value);
        return;
    }
    TDataSet* ds = LookupData.get();
    if (!ds || !ds->Active())
        return;
    const QString filter = value.toString();
    const QString current = ds->Filtered() ? ds->Filter() : QString();
    if (filter == current)
        return;
    try {
        ds->ApplyFilter(filter);
    } catch (const EQxError&) {
        // A filter the dictionary cannot read leaves the list as it was.
        return;
    }
    ComputeWidths();
    if (Control)
        if (TLookupComboLink* link = TLookupComboLink::Of(Control)) {
            QStringList fields;
            for (const QString& f : ListFields.split(u';', Qt::SkipEmptyParts))
                fields << f.trimmed();
            link->SetList(LookupSource, KeyField, fields, ListFieldIndex, FWidths);
        }
    TDataField* column = GetField();
    if (!column || column->IsNull())
        return;
    // Looks the key up by itself under the new filter; any result means that the value is still
    // offered and stays.
    if (!ds->Lookup(KeyField, {column->Value()}, KeyField).isEmpty())
        return;
    // The value is no longer offered: it goes, with the texts taken from it.
    try {
        if (!column->DataSet().Edit())
            return;
        const TDataField::TChangeEvent handler = column->OnChange;
        column->OnChange = nullptr;
        ForceColumnValue(column, QVariant());
        ForceColumnValue(GetField(InFieldName + QStringLiteral("_Index")), QVariant());
        ForceColumnValue(GetField(InFieldName + QStringLiteral("_Name")), QVariant());
        column->OnChange = handler;
    } catch (const EQxError&) {
        // A table that is closed or read-only keeps the value.
    }
    // The value was cleared without the column's change handler, so the field's OnChange
    // operations are started here by name.
    RunAppendOperations(QStringLiteral("OnChange"));
}
