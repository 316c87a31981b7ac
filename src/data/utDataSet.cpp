/*
 * Implements a data set as a cursor with an edit buffer over rows that several data sets may
 * share. The store owns the rows and tells its attached views of additions, removals and changes,
 * while a data set keeps its own view, state and current row. Pending values gather in an edit
 * buffer or a separate insert row and reach the store in Post; Cancel discards them. The store
 * also keeps original values and deleted rows, so posted changes can be undone or accepted later.
 * Attached data sources hear of it through notifications, which can be held back for a while.
 */
#include "utDataSet.h"

#include "platform/qxError.h"
#include "utDataFilter.h"
#include "utDataSetStore.h"
#include "utDataSource.h"

#include <QObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

// ---- the shared rows ---------------------------------------------------------

TRowData* TRowStore::Add(std::unique_ptr<TRowData> row, TRowData* before) {
    // Seq is a row's index in Rows, so the place is found without a search. If before is null,
    // unnumbered or no longer at its index, the row goes to the end. A before that is not null
    // must point to a live row, as its Seq is read.
    size_t pos = Rows.size();
    if (before && before->Seq >= 0 && size_t(before->Seq) < Rows.size() &&
        Rows[size_t(before->Seq)].get() == before)
        pos = size_t(before->Seq);
    // The vector moves the owning pointers, not the rows, so this address stays valid and the
    // views can keep it.
    TRowData* added = row.get();
    Rows.insert(Rows.begin() + std::ptrdiff_t(pos), std::move(row));
    Renumber(pos);
    // An added row can only raise a known highest value, so the cache is updated rather than
    // dropped: with 7 known, adding 9 gives 9 and adding 3 leaves 7. Long imports avoid a rescan
    // this way.
    for (size_t c = 0; c < Highest.size(); ++c)
        if (Highest[c].Known && int(c) < added->Values.size())
            Take(Highest[c], added->Values.at(int(c)));
    // A copy is walked because a callback may attach or detach views and so change the list.
    const auto views = Views;
    for (TDataSet* v : views)
        v->StoreRowAdded(added);
    return added;
}

void TRowStore::Remove(TRowData* row) {
    // A row outside the store has Seq -1, which becomes a huge size_t and is refused by the bounds
    // test below.
    const size_t pos = size_t(row->Seq);
    if (pos >= Rows.size() || Rows[pos].get() != row)
        return;
    // Ownership is held here until the views have been told, so the pointer they receive still
    // leads to a live row.
    std::unique_ptr<TRowData> owned = std::move(Rows[pos]);
    Rows.erase(Rows.begin() + std::ptrdiff_t(pos));
    // The removed row may have held a highest value, and a lower one can be found only by scanning
    // again.
    ForgetHighest();
    Renumber(pos);
    const auto views = Views;
    for (TDataSet* v : views)
        v->StoreRowRemoved(row);
    // A row that was added and not yet accepted leaves no trace: it is destroyed on return. Other
    // rows move to Deleted, where CancelUpdates can fetch them back.
    if (owned->State != TRowState::Inserted) {
        // An empty Original tells CancelUpdates that Values are already the original ones. A
        // modified row keeps its Original for the same purpose.
        if (owned->State == TRowState::Unchanged)
            owned->Original.clear();
        owned->State = TRowState::Deleted;
        owned->Seq = -1;
        Deleted.push_back(std::move(owned));
    }
}

// Call it after the new values are in the row. The change may have lowered a column's highest
// value, so the cache is dropped.
void TRowStore::Changed(TRowData* row) {
    ForgetHighest();
    const auto views = Views;
    for (TDataSet* v : views)
        v->StoreRowChanged(row);
}

// Restores the rule that Seq equals the index in Rows, which Add and Remove depend on. Rows before
// from must already be numbered correctly.
void TRowStore::Renumber(size_t from) {
    for (size_t i = from; i < Rows.size(); ++i)
        Rows[i]->Seq = qint64(i);
}

// For wholesale changes, where telling the views row by row would make no sense.
void TRowStore::ResetViews() {
    ForgetHighest();
    const auto views = Views;
    for (TDataSet* v : views)
        v->StoreReset();
}

// Nulls and values that do not convert to an integer are ignored, so Value stays empty until a
// first number is met.
void TRowStore::Take(THighest& h, const QVariant& v) {
    if (v.isNull())
        return;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok && (!h.Value || n > *h.Value))
        h.Value = n;
}

// Scans a column on first request and answers from the cache afterwards. The result is empty for
// an index out of range and for a column without numbers.
std::optional<qint64> TRowStore::HighestInt(int column) {
    if (column < 0 || column >= Defs.size())
        return std::nullopt;
    // The cache grows on demand; Add updates only those entries that exist and are known.
    if (Highest.size() < size_t(Defs.size()))
        Highest.resize(size_t(Defs.size()));
    THighest& h = Highest[size_t(column)];
    if (!h.Known) {
        h = THighest{};
        for (const auto& r : Rows)
            Take(h, r->Values.at(column));
        h.Known = true;
    }
    return h.Value;
}

// Walks the present rows one by one; rows in Deleted are not found.
TRowData* TRowStore::FindId(quint64 id) const {
    for (const auto& r : Rows)
        if (r->Id == id)
            return r.get();
    return nullptr;
}

// ---- construction ------------------------------------------------------------

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
    // The order matters: sources are unhooked while this object is still whole, and each loses its
    // FDataSet before it hears the event, so it cannot reach back here through that pointer.
    ClearMasterLink();
    const auto sources = FSources;
    FSources.clear();
    for (TDataSource* s : sources) {
        s->FDataSet = nullptr;
        s->DataEvent(TDataEvent::ActiveChanged, nullptr);
    }
    // Leaving the list keeps a shared store from calling a destroyed view.
    if (FStore) {
        auto& views = FStore->Views;
        views.erase(std::remove(views.begin(), views.end(), this), views.end());
    }
}

// Moves the registration from the old store to the new one and drops the pointers into the old
// rows. It sends no notification and leaves state and fields alone; AdoptStore and Close see to
// what they need of that.
void TDataSet::AttachStore(std::shared_ptr<TRowStore> store) {
    if (FStore) {
        auto& views = FStore->Views;
        views.erase(std::remove(views.begin(), views.end(), this), views.end());
    }
    FStore = std::move(store);
    if (FStore)
        FStore->Views.push_back(this);
    FView.clear();
    FViewValid = false;
    FCur = nullptr;
    FCurIndex = -1;
}

// Reuses field objects by name, ignoring case, so pointers to them and handlers such as OnChange
// survive a change of store. Old fields that find no column are destroyed on return, and without a
// store no field remains.
void TDataSet::RebuildFields(bool keepExisting) {
    std::vector<std::unique_ptr<TDataField>> old;
    old.swap(FFields);
    FFieldIndex.clear();
    if (!FStore)
        return;
    for (int i = 0; i < FStore->Defs.size(); ++i) {
        const TFieldDef& def = FStore->Defs.at(i);
        std::unique_ptr<TDataField> field;
        if (keepExisting) {
            // An entry already taken is null and skipped, so two columns of the same name cannot
            // claim one object.
            for (auto& f : old)
                if (f && f->FieldName().compare(def.Name, Qt::CaseInsensitive) == 0) {
                    field = std::move(f);
                    break;
                }
        }
        if (field)
            field->Redefine(i, def);
        else
            field = std::make_unique<TDataField>(*this, i, def);
        // Names are stored in lower case, and FindField lowers its argument in the same way.
        FFieldIndex.insert(def.Name.toLower(), i);
        FFields.push_back(std::move(field));
    }
}

// Swaps the rows under a living data set. A pending edit or insert is dropped without Post, Cancel
// or their events. Notifications come last, once store, fields, state and cursor fit together.
void TDataSet::AdoptStore(std::shared_ptr<TRowStore> store) {
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert) {
        FEditBuffer.clear();
        FInsertRow.reset();
    }
    FInsertBefore = nullptr;
    FRowBeforeInsert = nullptr;
    AttachStore(std::move(store));
    RebuildFields(true);
    FState = TDataSetState::Browse;
    Recompile();
    FViewValid = false;
    EnsureView();
    SetCursor(0);
    FBof = true;
    FEof = FView.empty();
    if (FMasterSource)
        MasterChanged();
    Notify(TDataEvent::ActiveChanged);
    Notify(TDataEvent::StateChanged);
}

void TDataSet::CreateDataSet(const QList<TFieldDef>& defs) {
    auto store = std::make_shared<TRowStore>();
    store->Defs = defs;
    store->InMemory = true;
    AdoptStore(std::move(store));
}

TDataSetPtr TDataSet::CreateInMemory(const QList<TFieldDef>& defs) {
    auto ds = std::make_shared<TDataSet>();
    ds->CreateDataSet(defs);
    return ds;
}

// Discards a pending edit without asking. The field objects stay, so a later AdoptStore can match
// them by name again; the rows live on if another data set shares the store.
void TDataSet::Close() {
    if (!Active())
        return;
    FEditBuffer.clear();
    FInsertRow.reset();
    FInsertBefore = nullptr;
    FRowBeforeInsert = nullptr;
    AttachStore(nullptr);
    FState = TDataSetState::Inactive;
    FBof = FEof = true;
    Notify(TDataEvent::ActiveChanged);
    Notify(TDataEvent::StateChanged);
}

// The static empty string makes it possible to return a reference while no store is attached.
const QString& TDataSet::CommandText() const {
    static const QString empty;
    return FStore ? FStore->CommandText : empty;
}

const QVariantList& TDataSet::Params() const {
    static const QVariantList empty;
    return FStore ? FStore->Params : empty;
}

bool TDataSet::InMemory() const {
    // A closed data set counts as in memory.
    return !FStore || FStore->InMemory;
}

// Cuts the tie to the database by clearing the update table and the base table and column of the
// definitions; the rows stay as they are.
void TDataSet::MakeInMemory() {
    if (!FStore)
        return;
    FStore->InMemory = true;
    FStore->UpdateTable.clear();
    for (TFieldDef& d : FStore->Defs) {
        d.BaseTable.clear();
        d.BaseColumn.clear();
    }
    // Fields hold their own copy of the definition and would otherwise keep the old base names.
    for (auto& f : FFields)
        f->FDef = FStore->Defs.at(f->Index());
}

QString TDataSet::UpdateTable() const {
    return FStore ? FStore->UpdateTable : QString();
}

void TDataSet::SetUpdateTable(const QString& table) {
    CheckActive();
    FStore->UpdateTable = table;
}

QString TDataSet::KeyFields() const {
    return FStore ? FStore->KeyFields : QString();
}

// ColumnList throws before the assignment, so a wrong name leaves the old keys in place. Empty
// text clears them.
void TDataSet::SetKeyFields(const QString& fields) {
    CheckActive();
    ColumnList(fields); // refuses names that are not columns
    FStore->KeyFields = fields;
}

void TDataSet::SetReadOnly(bool value) {
    if (FReadOnly == value)
        return;
    FReadOnly = value;
    Notify(TDataEvent::LayoutChanged);
}

// ---- fields --------------------------------------------------------------------

TDataField* TDataSet::Field(int index) const {
    return index >= 0 && index < int(FFields.size()) ? FFields[size_t(index)].get() : nullptr;
}

TDataField* TDataSet::FindField(const QString& name) const {
    const auto it = FFieldIndex.constFind(name.toLower());
    return it == FFieldIndex.cend() ? nullptr : FFields[size_t(*it)].get();
}

TDataField& TDataSet::FieldByName(const QString& name) const {
    TDataField* f = FindField(name);
    if (!f)
        throw EQxError(QStringLiteral("数据集中没有字段 \"%1\"").arg(name));
    return *f;
}

QStringList TDataSet::FieldNames() const {
    QStringList names;
    for (const auto& f : FFields)
        names << f->FieldName();
    return names;
}

QList<TFieldDef> TDataSet::FieldDefs() const {
    return FStore ? FStore->Defs : QList<TFieldDef>();
}

// Accepts semicolons and commas. With a as column 0 and b as column 2, "a; b" gives 0 and 2. Order
// and repeated names are kept, blank parts are skipped, and an unknown name throws.
QList<int> TDataSet::ColumnList(const QString& names) const {
    QList<int> columns;
    for (const QString& part : names.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        columns << FieldByName(name).Index();
    }
    return columns;
}

// ---- values ----------------------------------------------------------------------

TRowData* TDataSet::CurrentRow() const {
    // The insert row comes first because it is not in the store yet. During an edit the stored row
    // is returned, without the pending values; those are read through CurrentValue.
    if (FState == TDataSetState::Insert)
        return FInsertRow.get();
    if (!Active())
        return nullptr;
    EnsureView();
    return FCur;
}

// Reads from wherever the current values live: insert row, edit buffer or stored row. The
// reference does not outlast a change of that place, and column must be a valid index.
const QVariant& TDataSet::CurrentValue(int column) const {
    static const QVariant null;
    switch (FState) {
    case TDataSetState::Inactive:
        return null;
    case TDataSetState::Insert:
        return FInsertRow->Values.at(column);
    case TDataSetState::Edit:
        return FEditBuffer.at(column);
    case TDataSetState::Browse:
        break;
    }
    EnsureView();
    return FCur ? FCur->Values.at(column) : null;
}

QVariant TDataSet::OldValueOf(const TRowData* row, int column) const {
    return row ? row->OldValue(column) : QVariant();
}

// Writes to the insert row or the edit buffer, so the store and other views see nothing before
// Post. The kind is checked here, the defined range later in CheckRowValues.
void TDataSet::SetCurrentValue(TDataField& field, const QVariant& value) {
    CheckActive();
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        throw EQxError(QStringLiteral("数据集不在编辑状态，不能修改字段 %1").arg(field.FieldName()));
    if (field.ReadOnly())
        throw EQxError(QStringLiteral("字段 %1 是只读的，不能修改").arg(field.FieldName()));
    QVariant converted;
    if (!ConvertToKind(value, field.Kind(), converted))
        throw EQxError(
            QStringLiteral("\"%1\" 不是字段 %2 的有效值").arg(value.toString(), field.FieldName()));
    QVector<QVariant>& values = FState == TDataSetState::Insert ? FInsertRow->Values : FEditBuffer;
    values[field.Index()] = converted;
    // The value is in place before controls and OnChange hear of it, so reading it back gives the
    // converted value.
    Notify(TDataEvent::RecordChanged, &field);
    if (field.OnChange && !EventsSuspended())
        field.OnChange(field);
}

// ---- events and notifications ------------------------------------------------------

bool TDataSet::Fire(const TCheckEvent& event) {
    // A missing handler and suspended events both count as consent.
    if (!event || EventsSuspended())
        return true;
    return event(*this);
}

void TDataSet::Fire(const TNotifyEvent& event) {
    if (event && !EventsSuspended())
        event(*this);
}

void TDataSet::Notify(TDataEvent event, TDataField* field) {
    // While controls are disabled, events shrink to one flag. UpdateRecord still passes, because
    // Post depends on it to collect what the controls hold.
    if (FDisableCount > 0 && event != TDataEvent::UpdateRecord) {
        FPendingRefresh = true;
        return;
    }
    // Copied, as a source may come or go while events are delivered.
    const auto sources = FSources;
    for (TDataSource* s : sources)
        s->DataEvent(event, field);
}

void TDataSet::DisableControls() {
    ++FDisableCount;
}

// Calls nest, and just the outermost one refreshes; a surplus call is ignored.
void TDataSet::EnableControls() {
    if (FDisableCount == 0)
        return;
    if (--FDisableCount == 0 && FPendingRefresh) {
        FPendingRefresh = false;
        // These three stand in for whatever was held back, since the flag does not record which
        // events there were.
        Notify(TDataEvent::StateChanged);
        Notify(TDataEvent::DataSetChanged);
        Notify(TDataEvent::Scrolled);
    }
}

void TDataSet::CheckActive() const {
    if (!Active())
        throw EQxError(QStringLiteral("数据集没有打开"));
}

void TDataSet::CheckCanModify() const {
    CheckActive();
    if (FReadOnly)
        throw EQxError(QStringLiteral("数据集是只读的，不能修改"));
}

void TDataSet::SetState(TDataSetState state) {
    if (FState == state)
        return;
    FState = state;
    Notify(TDataEvent::StateChanged);
}

// ---- editing -----------------------------------------------------------------------

bool TDataSet::Edit() {
    CheckActive();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return true;
    EnsureView();
    // With no row to edit, the call turns into an append, so the state afterwards is Insert rather
    // than Edit.
    if (!FCur)
        return Append();
    CheckCanModify();
    if (!Fire(BeforeEdit))
        return false;
    // Working on a copy lets Cancel simply drop it and lets Post compare it with the stored
    // values.
    FEditBuffer = FCur->Values;
    SetState(TDataSetState::Edit);
    Fire(AfterEdit);
    return true;
}

bool TDataSet::Append() {
    return BeginInsertAppend(true);
}

bool TDataSet::Insert() {
    return BeginInsertAppend(false);
}

// Consent is sought before anything of the new row exists. A pending edit is posted on the way, so
// it stays posted even if BeforeScroll then refuses. The view is brought up to date afterwards,
// because that Post may have changed it.
bool TDataSet::BeginInsertAppend(bool append) {
    CheckCanModify();
    if (!Fire(BeforeInsert))
        return false;
    if (!CheckBrowseMode())
        return false;
    if (!Fire(BeforeScroll))
        return false;
    EnsureView();
    // Remembered so that Cancel can return to this row; null in an empty view.
    FRowBeforeInsert = FCur;
    FInsertRow = FStore->NewRow();
    FInsertRow->State = TRowState::Inserted;
    FInsertRow->Seq = -1;
    // With three rows, append uses index 3. Insert on the row at index 1 puts the new one there
    // and moves the old one to 2; FInsertBefore later tells the store the same place.
    if (append || !FCur) {
        FInsertBefore = nullptr;
        FInsertViewIndex = int(FView.size());
    } else {
        FInsertBefore = FCur;
        FInsertViewIndex = FCurIndex;
    }
    // The row enters this view but not the store, so other data sets on the same store do not have
    // it until Post.
    FView.insert(FView.begin() + FInsertViewIndex, FInsertRow.get());
    FCur = FInsertRow.get();
    FCurIndex = FInsertViewIndex;
    FBof = FEof = false;
    // A detail row belongs to the master's current row.
    if (FMasterSource && FMasterOpen)
        for (int i = 0; i < FDetailColumns.size() && i < FMasterValues.size(); ++i) {
            // A master value that does not convert leaves the detail column as NewRow made it.
            QVariant v;
            if (ConvertToKind(FMasterValues.at(i), FFields[size_t(FDetailColumns.at(i))]->Kind(), v))
                FInsertRow->Values[FDetailColumns.at(i)] = v;
        }
    // The state must be set before OnNewRecord runs, because SetCurrentValue accepts values only
    // in Edit or Insert and handlers fill in defaults there.
    SetState(TDataSetState::Insert);
    Fire(OnNewRecord);
    Notify(TDataEvent::DataSetChanged);
    Fire(AfterInsert);
    Notify(TDataEvent::Scrolled);
    Fire(AfterScroll);
    return true;
}

// Returns a message for the first value out of range, or an empty string. Nulls pass.
QString TDataSet::CheckRowValues(const QVector<QVariant>& values) const {
    for (const auto& f : FFields) {
        const QVariant& v = values.at(f->Index());
        if (!v.isValid() || v.isNull())
            continue;
        const TFieldDef& d = f->Def();
        bool bad = false;
        if (d.Kind == TFieldKind::Integer) {
            const qint64 i = v.toLongLong();
            // Size picks the range: 1 allows 0 to 255, 2 the signed 16-bit range, and other sizes
            // the range of int. So 300 fails with size 1 and passes with size 2.
            const qint64 lo = d.Size == 1 ? 0 : (d.Size == 2 ? -32768 : std::numeric_limits<int>::min());
            const qint64 hi = d.Size == 1 ? 255 : (d.Size == 2 ? 32767 : std::numeric_limits<int>::max());
            bad = i < lo || i > hi;
        } else if (d.Kind == TFieldKind::Float || d.Kind == TFieldKind::Bcd) {
            const double x = v.toDouble();
            bad = !std::isfinite(x);
            if (!bad && d.Kind == TFieldKind::Bcd && d.Precision > 0) {
                // Rounding comes first because it can add a digit. With precision 5 and scale 2
                // the limit is 1000: 999.994 rounds to 999.99 and passes, 999.996 rounds to 1000
                // and is refused.
                const double rounded =
                    std::round(std::fabs(x) * std::pow(10.0, d.Scale)) / std::pow(10.0, d.Scale);
                bad = rounded >= std::pow(10.0, d.Precision - d.Scale);
            }
        }
        if (bad)
            return QStringLiteral("字段 %1 的值 %2 超出了定义的范围").arg(d.Name, v.toString());
    }
    return QString();
}

namespace {
// The row being inserted is normally still where Insert put it; a search over the
// whole view for every posted row would make a long import quadratic.
void DropFromView(std::vector<TRowData*>& view, int index, const TRowData* row) {
    auto it = view.end();
    // The index is a hint, checked against the pointer; if the view has shifted, the search below
    // finds the row.
    if (index >= 0 && size_t(index) < view.size() && view[size_t(index)] == row)
        it = view.begin() + index;
    else
        it = std::find(view.begin(), view.end(), row);
    if (it != view.end())
        view.erase(it);
}
} // namespace

// True means nothing is pending any more. When BeforePost or OnPostError stops it, or an error is
// thrown by the checks, the data set stays in Edit or Insert with its values kept.
bool TDataSet::Post() {
    CheckActive();
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return true;
    // Cleared before UpdateRecord goes out, because controls answer that event through
    // RejectUpdate. The result is looked at after BeforePost, so a refusal there returns false
    // before a rejected value can throw.
    FUpdateError.clear();
    FUpdateErrorField = -1;
    Notify(TDataEvent::UpdateRecord);
    if (!Fire(BeforePost))
        return false;
    if (!FUpdateError.isEmpty())
        throw EQxError(FUpdateError);
    // Retry runs the check again on the current values, so a handler must mend the value before
    // asking for it.
    while (true) {
        const QString error =
            CheckRowValues(FState == TDataSetState::Insert ? FInsertRow->Values : FEditBuffer);
        if (error.isEmpty())
            break;
        TDataAction action = TDataAction::Fail;
        if (OnPostError && !EventsSuspended())
            action = OnPostError(*this, error);
        if (action == TDataAction::Retry)
            continue;
        if (action == TDataAction::Abort)
            return false;
        throw EQxError(error);
    }
    if (FState == TDataSetState::Edit) {
        TRowData* row = FCur;
        bool changed = false;
        // Stops at the first difference. An edit that changed nothing leaves the row's state alone
        // and is not reported to the store.
        for (int i = 0; i < FEditBuffer.size() && !changed; ++i)
            changed = !SameValue(row->Values.at(i), FEditBuffer.at(i));
        // Switched before the store is told, so that during its callbacks CurrentValue reads the
        // row and not the buffer.
        FState = TDataSetState::Browse;
        if (changed) {
            // Original is taken at the first change only: going from 1 to 2 and then to 3 keeps 1.
            // An inserted row has no original and stays Inserted.
            if (row->State == TRowState::Unchanged) {
                row->Original = row->Values;
                row->State = TRowState::Modified;
            }
            row->Values = FEditBuffer;
            FEditBuffer.clear();
            FStore->Changed(row);
        }
        FEditBuffer.clear();
    } else {
        // Add tells every view of the row, this one included, so the provisional entry is taken
        // out first.
        DropFromView(FView, FInsertViewIndex, FInsertRow.get());
        std::unique_ptr<TRowData> row = std::move(FInsertRow);
        TRowData* before = FInsertBefore;
        FInsertBefore = nullptr;
        FRowBeforeInsert = nullptr;
        FState = TDataSetState::Browse;
        FCur = nullptr;
        TRowData* added = FStore->Add(std::move(row), before);
        // The same object as before, now owned by the store.
        FCur = added;
        ResolveCursor();
    }
    Notify(TDataEvent::StateChanged);
    Notify(TDataEvent::DataSetChanged);
    Fire(AfterPost);
    return true;
}

void TDataSet::Cancel() {
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    // A refusal leaves the pending edit or insert as it was, and the caller gets no return value
    // to tell.
    if (!Fire(BeforeCancel))
        return;
    if (FState == TDataSetState::Edit) {
        FEditBuffer.clear();
    } else {
        // The view must let go of the row before it is destroyed in the next step.
        DropFromView(FView, FInsertViewIndex, FInsertRow.get());
        FInsertRow.reset();
        FInsertBefore = nullptr;
        FCur = FRowBeforeInsert;
        FRowBeforeInsert = nullptr;
        ResolveCursor();
    }
    FState = TDataSetState::Browse;
    Notify(TDataEvent::StateChanged);
    Notify(TDataEvent::DataSetChanged);
    Fire(AfterCancel);
}

bool TDataSet::Delete() {
    CheckActive();
    // A row not yet posted is not in the store, so deleting it means cancelling the insert.
    if (FState == TDataSetState::Insert) {
        Cancel();
        return true;
    }
    EnsureView();
    if (!FCur)
        throw EQxError(QStringLiteral("数据集为空，没有可删除的行"));
    CheckCanModify();
    if (!Fire(BeforeDelete))
        return false;
    if (!Fire(BeforeScroll))
        return false;
    // Handlers have run since the first look, so the view and the current row are checked again.
    EnsureView();
    if (!FCur)
        return false;
    // Deleting ends a running edit without posting it; wasEditing is kept to report the change of
    // state afterwards.
    FEditBuffer.clear();
    const bool wasEditing = FState == TDataSetState::Edit;
    FState = TDataSetState::Browse;
    FStore->Remove(FCur);
    EnsureView();
    // An emptied view is at both ends; otherwise both flags are cleared.
    FBof = FView.empty();
    FEof = FView.empty();
    if (wasEditing)
        Notify(TDataEvent::StateChanged);
    Fire(AfterDelete);
    Notify(TDataEvent::Scrolled);
    Fire(AfterScroll);
    return true;
}

void TDataSet::StoreControlValues() {
    // Lets controls hand over what they hold, without posting.
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        Notify(TDataEvent::UpdateRecord);
}

void TDataSet::RejectUpdate(const TDataField& field, const QString& message) {
    // The first rejection is kept, so that message and field belong together.
    if (!FUpdateError.isEmpty())
        return;
    FUpdateError = message;
    FUpdateErrorField = field.Index();
}

TDataField* TDataSet::UpdateErrorField() const {
    if (FUpdateErrorField < 0 || FUpdateErrorField >= int(FFields.size()))
        return nullptr;
    return FFields[size_t(FUpdateErrorField)].get();
}

// Call it before leaving the current row: true means no edit is pending, false that Post was
// refused.
bool TDataSet::CheckBrowseMode() {
    CheckActive();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return Post();
    return true;
}

// A row under edit reports its stored state; the pending values count after Post.
TRowState TDataSet::UpdateStatus() const {
    if (FState == TDataSetState::Insert)
        return TRowState::Inserted;
    TRowData* row = CurrentRow();
    return row ? row->State : TRowState::Unchanged;
}

// Counts over the whole store, so rows hidden by this view's filter are included.
int TDataSet::ChangeCount() const {
    if (!FStore)
        return 0;
    int count = int(FStore->Deleted.size());
    for (const auto& r : FStore->Rows)
        if (r->State != TRowState::Unchanged)
            ++count;
    return count;
}

// Makes the present values the new baseline; earlier originals and deleted rows cannot be restored
// afterwards.
void TDataSet::AcceptChanges() {
    if (!FStore)
        return;
    for (auto& r : FStore->Rows) {
        r->State = TRowState::Unchanged;
        r->Original.clear();
    }
    FStore->Deleted.clear();
    FStore->ResetViews();
}

// Returns the store to its last accepted state: inserted rows go, modified rows get their
// originals back, and deleted rows return. It affects every data set on the store.
void TDataSet::CancelUpdates() {
    if (!FStore)
        return;
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        Cancel();
    std::vector<std::unique_ptr<TRowData>> rows;
    for (auto& r : FStore->Rows) {
        // Skipped rows stay in the old vector and are destroyed when Rows is replaced below, which
        // is why StoreReset compares addresses without reading through them.
        if (r->State == TRowState::Inserted)
            continue;
        if (r->State == TRowState::Modified)
            r->Values = r->Original;
        r->Original.clear();
        r->State = TRowState::Unchanged;
        rows.push_back(std::move(r));
    }
    for (auto& r : FStore->Deleted) {
        // Empty for a row that was unchanged when deleted; its Values are then already right.
        if (!r->Original.isEmpty())
            r->Values = r->Original;
        r->Original.clear();
        r->State = TRowState::Unchanged;
        rows.push_back(std::move(r));
    }
    // Rows read from the database come back in the order they were read.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->Id < b->Id; });
    FStore->Rows = std::move(rows);
    FStore->Deleted.clear();
    // Sorting changed the positions, so Seq must match again before the views are reset.
    FStore->Renumber(0);
    FStore->ResetViews();
}

// ---- controls of several views -------------------------------------------------------

void TDataSet::StoreReset() {
    // Rows may have been destroyed: forget every pointer the store no longer holds
    // (compared, never dereferenced).
    auto held = [this](const TRowData* row) {
        if (!row)
            return false;
        for (const auto& r : FStore->Rows)
            if (r.get() == row)
                return true;
        return false;
    };
    // The row being inserted belongs to this data set and not to the store, so it is kept although
    // held would not find it.
    if (FCur != FInsertRow.get() && !held(FCur))
        FCur = nullptr;
    // With this null, a later Post adds the new row at the end.
    if (!held(FInsertBefore))
        FInsertBefore = nullptr;
    if (!held(FRowBeforeInsert))
        FRowBeforeInsert = nullptr;
    // FView may still hold addresses of destroyed rows, so it must not be read before EnsureView
    // has run.
    FViewValid = false;
    Notify(TDataEvent::DataSetChanged);
}
