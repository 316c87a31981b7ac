/*
 * Ties a sheet field to its table column and carries a change in one field on to the others. The
 * column is looked up on each use, from the sheet to its controller, the table at DataIndex and
 * then the open data set, so a null at any step means there is nothing to do. With tracking on, a
 * column change enters FieldChange, which marks the sheet, adjusts the value, recalculates
 * dependents and runs the configured operations. Calculating kinds build on the helpers at the
 * end: ResolveReferences collects their inputs, ForEachRow walks the rows and WriteCalculated
 * stores the result. A table's ChangeTracking flag switches the whole change path off.
 */
#include "utCustomField.h"

#include "data/utDataSet.h"
#include "data/utSheetLoaders.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/utGbk.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/fields/utSheetHost.h"

#include <cmath>
#include <limits>

// Items end at the delimiter or at a blank, meaning a space or a control character from 1 up;
// double quotes let an item contain either. With "#" as delimiter, a##"b c" gives a, an empty item
// and b c. Empty items are kept because callers pick items by position.
QStringList SplitDelimited(const QString& text, QChar delimiter) {
    QStringList items;
    const int n = int(text.size());
    auto blank = [&](int i) {
        return i < n && text.at(i).unicode() >= 1 && text.at(i).unicode() <= u' ';
    };
    int i = 0;
    while (blank(i))
        ++i;
    while (i < n) {
        QString item;
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    // Two quotes in a row inside a quoted item stand for one quote; a single one
                    // closes the item. If none closes it, the item runs to the end of the text.
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            const int start = i;
            while (i < n && text.at(i).unicode() > u' ' && text.at(i) != delimiter)
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        while (blank(i))
            ++i;
        if (i < n && text.at(i) == delimiter) {
            // A delimiter at the very end still announces one more item, so "a#" gives "a" and an
            // empty text.
            if (i + 1 == n)
                items << QString();
            do
                ++i;
            while (blank(i));
        }
    }
    return items;
}

double RoundToScale(double value, int scale) {
    // Scales outside 1 to 254 mean no rounding, so a scale of 0 does not round to whole numbers.
    if (scale < 1 || scale > 254 || !std::isfinite(value))
        return value;
    const double factor = std::pow(10.0, scale);
    // The little extra above one half makes up for binary fractions that fall just short: 1.005 *
    // 100 is stored as slightly less than 100.5, and plain 0.5 would give 1.00 where this gives
    // 1.01.
    const double scaled = std::fabs(value * factor) + 0.50001;
    // Beyond about 9.22e18 the cast to qint64 below would overflow, so such large values are
    // returned unrounded.
    if (!std::isfinite(scaled) || scaled >= 9.2e18)
        return value;
    const double whole = double(qint64(scaled));
    // The work is done on the absolute value and the sign put back, so halves go away from zero:
    // -1.005 gives -1.01.
    return (value < 0 ? -whole : whole) / factor;
}

TCustomField::TCustomField(QObject* parent) : QObject(parent) {}

// A column's change handler holds the field only weakly, so nothing is left to undo:
// the tables may already be gone when a sheet frees its fields.
TCustomField::~TCustomField() = default;

// ---- access ------------------------------------------------------------------------

ISheetController* TCustomField::Controller() const {
    return Sheet ? Sheet->Controller() : nullptr;
}

TSheetData* TCustomField::SheetDataOf() const {
    ISheetController* c = Controller();
    // DataIndex may be -1 when the table was not found by name, so it is checked on every access.
    if (!c || DataIndex < 0 || DataIndex >= c->SheetDataCount())
        return nullptr;
    return c->SheetData(DataIndex);
}

TDataSet* TCustomField::DataSetOf() const {
    TSheetData* data = SheetDataOf();
    return data ? data->DataSet() : nullptr;
}

// Gives null while the table is closed, which callers take as nothing to do. Settings made on a
// column therefore need the table to be open.
TDataField* TCustomField::GetField(const QString& name) const {
    TDataSet* ds = DataSetOf();
    if (!ds || !ds->Active() || name.isEmpty())
        return nullptr;
    return ds->FindField(name);
}

// Kinds not listed count as having a column, so a new kind that only displays other data has to be
// added here, or ColumnMissing may report it.
bool TCustomField::KindHasOwnColumn(int inFieldTypeId) {
    switch (inFieldTypeId) {
    case fkDetailTable:
    case fkDetailTable2:
    case fkBrowse:
    case fkBrowseDetail:
        return false;
    default:
        return true;
    }
}

bool TCustomField::ColumnMissing() const {
    if (!KindHasOwnColumn(InFieldTypeID))
        return false;
    // Only a table that was read can tell; a field without one is not judged here.
    const TSheetData* table = SheetDataOf();
    const TDataSet* ds = table ? table->DataSet() : nullptr;
    return ds && ds->Active() && !table->HasField(InFieldName);
}

QString TCustomField::ColumnMissingReason() const {
    return QStringLiteral("报件文件的表“%1”中没有此字段的列“%2”，不能填写和保存，请与软件供应者联系。")
        .arg(InSheetPhyName, InFieldName);
}

bool TCustomField::ColumnWritable() const {
    const TDataField* column = GetField();
    return column && !column->ReadOnly() && Sheet && Sheet->IsEditable() && !Sheet->IsReadOnly();
}

// The base has no dictionary; false makes the UpdateFieldFromDic operation send nothing.
bool TCustomField::DictionaryText(const QString&, QString&) {
    return false;
}

// ---- virtual operations -----------------------------------------------------------

void TCustomField::SetDataIndex(int index) {
    DataIndex = index;
}

void TCustomField::SetCharInfo(const QString& text) {
    InFieldTypeCharInfo = text;
}

void TCustomField::SetIntInfo(int value) {
    InFieldTypeIntInfo = value;
}

void TCustomField::SetReadOnly(bool flag) {
    ReadOnly = flag;
    // With the table closed only the field's own flag changes; the column is not reached.
    if (TDataField* column = GetField())
        column->SetReadOnly(flag);
}

QString TCustomField::GetDisplayText() const {
    const TDataField* column = GetField();
    return column ? column->ValueText() : QString();
}

void TCustomField::ControlClick(QWidget*) {}

void TCustomField::GridMouseUp(QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

// A true flag tells the dependents to calculate just the current row, see ForEachRow.
void TCustomField::NotifyDependents(bool mainRecord) {
    if (Sheet && !UpdateField.trimmed().isEmpty())
        Sheet->RecalculateList(mainRecord, UpdateField);
}

void TCustomField::Calculate(bool) {
    Calculated = true;
}

void TCustomField::HandleOperation(const QString& name, const QVariant& value) {
    if (name != QLatin1String("UpdateField"))
        return;
    TDataField* column = GetField();
    if (!column)
        return;
    TDataSet& ds = column->DataSet();
    auto editing = [&ds] {
        return ds.State() == TDataSetState::Edit || ds.State() == TDataSetState::Insert;
    };
    try {
        // A read-only field does not open the row for editing, but takes the value when the row is
        // already being edited.
        if (!ReadOnly && !editing())
            ds.Edit();
    } catch (const EQxError&) {
        // A table that is closed or read-only takes no value; nothing to update.
    }
    if (editing())
        ForceColumnValue(column, value);
}

// ---- loading -----------------------------------------------------------------------

void TCustomField::ApplyDefault(const QVariant& value) {
    // On a read-only sheet or field the default is not even remembered.
    if (!Sheet || Sheet->IsReadOnly() || ReadOnly)
        return;
    if (value.toString().trimmed().isEmpty())
        return;
    // The default is kept even when this row already has a value, so that every new
    // row gets it (and copy fields know it).
    DefaultValue = value;
    TDataField* column = GetField();
    // A value already in the row wins over the default.
    if (!column || !column->IsNull())
        return;
    TDataSet& ds = column->DataSet();
    // Rows of multi-row tables are made by the user, never by a default.
    const TSheetData* data = SheetDataOf();
    if (ds.IsEmpty() && data && !data->DetailFieldName.isEmpty())
        return;
    try {
        if (ds.Edit())
            column->SetValue(value);
    } catch (const EQxError&) {
        // A default its column cannot hold (a text in a number column of a damaged
        // configuration) is not applied; the clerk fills the field in.
    }
}

void TCustomField::SetDescription(const QString& text) {
    InFieldDescription = text;
    if (TDataField* column = GetField(); column && InFieldTypeID < 1000) {
        column->SetDisplayLabel(text);
        column->SetTag(1);
    }
}

void TCustomField::SetTracking(bool on) {
    Tracking = on;
    TDataField* column = GetField();
    if (!column)
        return;
    // The handler sits on the column, which has room for one: setting it replaces that of any
    // other field on the same column, and switching tracking off removes whichever is there.
    if (on)
        column->OnChange = [self = QPointer<TCustomField>(this)](TDataField& c) {
            if (self)
                self->FieldChange(c);
        };
    else
        column->OnChange = nullptr;
}

void TCustomField::ClearValue() {
    TDataField* column = GetField();
    if (!column)
        return;
    TDataSet& ds = column->DataSet();
    try {
        if (!ds.Edit())
            return;
        ForceColumnValue(column, QVariant());
        // Posted at once, unlike WriteCalculated, which leaves the row in edit.
        ds.Post();
    } catch (const EQxError&) {
        // A table that is closed or read-only keeps its value.
    }
}

// Clearing comes first because some kinds respect an existing value: TCopyField, for one, leaves a
// typed value alone, but fills the column again once it is null.
void TCustomField::ClearAndRecalculate() {
    ClearValue();
    Calculate(true);
}

void TCustomField::ShowPhrases() {
    if (ISheetController* c = Controller())
        c->ShowPhrases(this);
}

// ---- change handling ----------------------------------------------------------------

bool TCustomField::RoundColumn(TDataField& column) {
    const int scale = column.Scale();
    if (scale < 1 || scale > 254 || column.IsNull())
        return true;
    const TDataField::TChangeEvent handler = column.OnChange;
    // Detached so that storing the rounded value does not enter FieldChange again. Both ways out
    // put the handler back.
    column.OnChange = nullptr;
    try {
        const double value = column.AsFloat();
        const double rounded = RoundToScale(value, scale);
        if (rounded != value)
            column.SetValue(rounded);
    } catch (const EQxError&) {
        column.OnChange = handler;
        ShowError(QStringLiteral("输入的浮点数不正确，请重新输入。"));
        column.DataSet().Cancel();
        if (Control)
            Control->setFocus();
        return false;
    }
    column.OnChange = handler;
    return true;
}

void TCustomField::CutColumn(TDataField& column) {
    if (column.Kind() != TFieldKind::WideString && column.Kind() != TFieldKind::String)
        return;
    if (column.Size() <= 0 || column.IsNull())
        return;
    const QString text = column.AsString();
    // Size counts GBK bytes: with a size of 5, three Chinese characters need 6 bytes and are cut
    // to two.
    if (Gbk::ByteLength(text) <= column.Size())
        return;
    const TDataField::TChangeEvent handler = column.OnChange;
    column.OnChange = nullptr;
    try {
        // Never half a character: the cut stops before one that does not fit.
        column.SetValue(Gbk::Truncate(text, column.Size()));
    } catch (const EQxError&) {
        // The column was just changed, so it takes a shorter text; should it refuse,
        // the length check at the post still stops the overlong value.
    }
    column.OnChange = handler;
}

void TCustomField::FieldChange(TDataField& column) {
    TSheetData* data = SheetDataOf();
    // Code that walks a table switches ChangeTracking off, so its own writes neither mark the
    // sheet nor set off recalculations.
    if (!data || !data->ChangeTracking)
        return;
    if (Sheet)
        Sheet->MarkModified(true);
    // Rounding and cutting come before the dependents are told, so that they calculate with the
    // value the column finally holds.
    if (DataTypeID == 3 && !RoundColumn(column))
        return;
    CutColumn(column);
    // A field with a senior recalculates its dependents for the current row only. One without a
    // senior passes false, and dependents that use ForEachRow then go through all their rows.
    NotifyDependents(SeniorInFieldID != 0);
    RunAppendOperations(QStringLiteral("OnChange"));
}

void TCustomField::RunAppendOperations(const QString&) {
    if (AppendOperationInfo.isEmpty() || !Sheet)
        return;
    // Operations are separated by "&", their items by "#". In "DicLinkage#40#x#code='%s'" item 1
    // is the target 40 and item 3 the filter; if this field shows A, the filter sent is code='A'.
    for (const QString& operation : AppendOperationInfo.split(u'&')) {
        const QStringList items = SplitDelimited(operation, u'#');
        if (items.isEmpty())
            continue;
        const QString name = items.at(0);
        if (name.compare(QLatin1String("DicLinkage"), Qt::CaseInsensitive) == 0) {
            QString filter = items.value(3);
            filter.replace(QLatin1String("%s"), GetDisplayText());
            Sheet->DispatchOperation(QStringLiteral("DicLinkage"), items.value(1), filter);
        } else if (name.compare(QLatin1String("UpdateFieldFromDic"), Qt::CaseInsensitive) == 0) {
            QString text;
            if (DictionaryText(items.value(2), text))
                Sheet->DispatchOperation(QStringLiteral("UpdateField"), items.value(1), text);
        }
    }
}

// Gives one "id=text" entry for each id, in the given order, found or not, because callers match
// the texts by position. This sheet is searched first, then the controller's other sheets, and
// what remains is loaded in one call.
void TCustomField::ResolveReferences(const QString& ids, QStringList& list) const {
    QStringList result;
    QList<int> missing;
    QList<int> missingAt;
    ISheetController* controller = Controller();
    for (const QString& raw : ids.split(u';')) {
        const QString id = raw.trimmed();
        bool ok = false;
        const int number = id.toInt(&ok);
        const TCustomField* found = nullptr;
        if (ok && Sheet)
            found = Sheet->FindFieldByID(number);
        // The first other sheet that has the id wins.
        if (ok && !found && controller)
            for (int s = 0; s < controller->SheetCount() && !found; ++s)
                if (ISheetHost* sheet = controller->Sheet(s); sheet && sheet != Sheet)
                    found = sheet->FindFieldByID(number);
        if (found) {
            result << id + u'=' + found->GetDisplayText();
        } else {
            // Taken before the entry is added, so it is the index of the entry whose text is still
            // to come.
            missingAt << int(result.size());
            result << id + u'=';
            // An id that is no number is asked for as 0, which keeps this list in step with
            // missingAt.
            missing << (ok ? number : 0);
        }
    }
    if (!missing.isEmpty()) {
        // Fields of sheets that are not shown yet: their values as the case file
        // holds them (a sheet not shown has nothing unsaved).
        const QStringList values = LoadFieldValues(missing, Sheet ? Sheet->RecID() : 0);
        for (int k = 0; k < missingAt.size(); ++k)
            result[missingAt.at(k)] += values.value(k);
    }
    list = result;
}

// ---- calculation helpers -----------------------------------------------------------

bool TCustomField::CalculationAllowed() const {
    if (ReadOnly)
        return false;
    const TDataField* column = GetField();
    if (!column)
        return false;
    const TSheetData* data = SheetDataOf();
    // A multi-row table without rows has no row to calculate for. Tables without a DetailFieldName
    // pass even when empty.
    if (data && !data->DetailFieldName.isEmpty() && column->DataSet().IsEmpty())
        return false;
    return true;
}

// Returns true only when the column was really changed; failed conversions, equal values and
// refused edits all give false. The row stays in edit, so posting is left to the caller or to the
// next cursor move.
bool TCustomField::WriteCalculated(const QVariant& value) {
    TDataField* column = GetField();
    if (!column)
        return false;
    QVariant converted;
    if (!ConvertToKind(value, column->Kind(), converted))
        return false;
    // Data type 3 is kept at the column's scale, whichever kind calculated it.
    if (DataTypeID == 3 && converted.metaType().id() == QMetaType::Double)
        converted = RoundToScale(converted.toDouble(), column->Scale());
    // Compared after conversion and rounding: with 2.35 stored at scale 2, a result of 2.3451
    // rounds to 2.35 and is not written. Recalculating an unchanged field thus neither opens the
    // row nor marks the sheet.
    if (SameValue(column->Value(), converted))
        return false;
    TDataSet& ds = column->DataSet();
    const bool readOnly = column->ReadOnly();
    // Calculated columns are kept read-only against typing, so the lock is lifted for this write.
    // The line after the try block restores it, also when the write failed. The change handler
    // stays attached, unlike in RoundColumn.
    column->SetReadOnly(false);
    bool written = false;
    try {
        if (ds.Edit()) {
            column->SetValue(converted);
            written = true;
        }
    } catch (const EQxError&) {
        // A value its column cannot hold, or a table that is closed or read-only:
        // nothing is written, which the caller learns from the result.
    }
    column->SetReadOnly(readOnly);
    // Writing a null does not by itself mark the sheet as modified here.
    if (written && !converted.isNull() && Sheet)
        Sheet->MarkModified(true);
    return written;
}

void TCustomField::ForEachRow(bool mainRecord, const std::function<void()>& work) {
    TSheetData* data = SheetDataOf();
    TDataSet* ds = data ? data->DataSet() : nullptr;
    // Without a table the work still runs once; it has to cope with a missing column itself.
    if (mainRecord || !ds) {
        work();
        return;
    }
    TDisableControls frozen(*ds);
    const bool scroll = data->ScrollEventsEnabled();
    // Kept off during the walk so that moving through the rows does not set off the table's scroll
    // handling. ChangeTracking is not touched.
    data->EnableScrollEvents(false);
    try {
        const TBookmark at = ds->GetBookmark();
        for (ds->First(); !ds->Eof();) {
            // The work acts on the current row and must not move this table's cursor, or rows
            // would be skipped or done twice.
            work();
            if (!ds->Next())
                break;
        }
        // The row may be gone by now, so the bookmark is tested first. After an error this return
        // is skipped.
        if (ds->BookmarkValid(at))
            ds->GotoBookmark(at);
    } catch (const EQxError&) {
        // A row that cannot be posted ends the walk where it is.
    }
    // Reached after a refused row as well, so the earlier setting comes back either way.
    data->EnableScrollEvents(scroll);
}
