// The visible rows of a data set (filter, sort, master link), the cursor, locate,
// bookmarks, clones and copies.

#include "utDataSet.h"

#include "platform/qxError.h"
#include "utDataFilter.h"
#include "utDataSetStore.h"
#include "utDataSource.h"

#include <QObject>
#include <algorithm>

// ---- the view ------------------------------------------------------------------

void TDataSet::InvalidateView() {
    // Only the flag drops here. The rows are gathered again at the next EnsureView, so several
    // changes in a row cost one rebuild.
    FViewValid = false;
}

// Has to run before FView, FCur or FCurIndex is relied on. Even a valid view goes through
// ResolveCursor, because FCur may have been set to nullptr since the view was built and then needs
// the row now at its old place. The members are mutable so that const readers such as RecordCount
// can bring them up to date.
void TDataSet::EnsureView() const {
    if (!FViewValid)
        RebuildView();
    else
        ResolveCursor();
}

// The master link is tested first, then the filter. Both read the row's stored values, so a value
// still in the edit buffer does not hide the row before it is posted.
bool TDataSet::RowVisible(const TRowData* row) const {
    if (FMasterSource) {
        if (!FMasterOpen)
            return false;
        for (int i = 0; i < FDetailColumns.size() && i < FMasterValues.size(); ++i) {
            const QVariant& m = FMasterValues.at(i);
            const QVariant& v = row->Values.at(FDetailColumns.at(i));
            // A null on either side hides the row, as an SQL equality would: a master whose key is
            // null shows no details, not even those with a null key. RowMatches differs here, it
            // takes two nulls as equal.
            if (!m.isValid() || m.isNull() || !v.isValid() || v.isNull() || CompareValues(v, m) != 0)
                return false;
        }
    }
    if (FFiltered && FFilterExpr)
        return FFilterExpr->Evaluate(row->Values);
    return true;
}

// The first key that differs decides. With "a ASC,b DESC" the rows (1,5) and (1,7) tie on a; b
// compares as less, the sign is flipped, and (1,7) comes first.
bool TDataSet::RowLess(const TRowData* a, const TRowData* b) const {
    for (const TSortKey& k : FSortKeys) {
        int c = CompareValues(a->Values.at(k.Column), b->Values.at(k.Column));
        if (k.Descending)
            c = -c;
        if (c != 0)
            return c < 0;
    }
    // Seq breaks ties, so rows with equal keys keep their stored order although std::sort is not
    // stable, and upper_bound finds the same place that a full rebuild would.
    return a->Seq < b->Seq;
}

void TDataSet::RebuildView() const {
    FView.clear();
    FViewValid = true;
    if (!FStore || !Active()) {
        FCur = nullptr;
        FCurIndex = -1;
        return;
    }
    FView.reserve(FStore->Rows.size() + 1);
    for (const auto& r : FStore->Rows)
        if (RowVisible(r.get()))
            FView.push_back(r.get());
    if (!FSortKeys.empty())
        std::sort(FView.begin(), FView.end(),
                  [this](const TRowData* a, const TRowData* b) { return RowLess(a, b); });
    if (FState == TDataSetState::Insert && FInsertRow) {
        // The row being inserted is not among the store's rows. It goes in after filter and sort,
        // so it stays where the insert put it whatever its values are. The clamp covers a view
        // that has shrunk meanwhile: index 8 with 5 rows left becomes 5, the end.
        FInsertViewIndex = std::clamp(FInsertViewIndex, 0, int(FView.size()));
        FView.insert(FView.begin() + FInsertViewIndex, FInsertRow.get());
    }
    ResolveCursor();
}

// Brings FCur and FCurIndex into line with FView. The row pointer leads: as long as that row is
// visible the cursor stays on it and only the index is corrected. The index decides only when the
// row is gone.
void TDataSet::ResolveCursor() const {
    if (FView.empty()) {
        FCur = nullptr;
        FCurIndex = -1;
        return;
    }
    if (FCur) {
        // The usual case, tested first to spare a search through the whole view at each read.
        if (FCurIndex >= 0 && FCurIndex < int(FView.size()) && FView[size_t(FCurIndex)] == FCur)
            return;
        const auto it = std::find(FView.begin(), FView.end(), FCur);
        if (it != FView.end()) {
            FCurIndex = int(it - FView.begin());
            return;
        }
    }
    // The old index now holds the row that followed the lost one. If the last of 5 rows went,
    // index 4 is clamped to 3, the new last row; an index of -1 becomes 0.
    FCurIndex = std::clamp(FCurIndex, 0, int(FView.size()) - 1);
    FCur = FView[size_t(FCurIndex)];
}

int TDataSet::ViewIndexOf(const TRowData* row) const {
    const auto it = std::find(FView.begin(), FView.end(), row);
    return it == FView.end() ? -1 : int(it - FView.begin());
}

// Moves the cursor without events and without touching FBof and FEof; callers set those and
// notify. An index out of range lands on the first or last row.
void TDataSet::SetCursor(int index) {
    EnsureView();
    if (FView.empty()) {
        FCur = nullptr;
        FCurIndex = -1;
        return;
    }
    FCurIndex = std::clamp(index, 0, int(FView.size()) - 1);
    FCur = FView[size_t(FCurIndex)];
}

// Puts the new row into the view at its place instead of rebuilding. The binary search needs an
// ordered view, and the row being inserted stands in it regardless of order, so in Insert state
// the view is marked for a rebuild instead.
void TDataSet::StoreRowAdded(TRowData* row) {
    if (!FViewValid || FState == TDataSetState::Insert) {
        FViewValid = false;
        Notify(TDataEvent::DataSetChanged);
        return;
    }
    if (!RowVisible(row))
        return;
    std::vector<TRowData*>::iterator pos;
    if (!FSortKeys.empty())
        pos = std::upper_bound(FView.begin(), FView.end(), row,
                               [this](const TRowData* a, const TRowData* b) { return RowLess(a, b); });
    else
        pos = std::upper_bound(FView.begin(), FView.end(), row,
                               [](const TRowData* a, const TRowData* b) { return a->Seq < b->Seq; });
    const int index = int(pos - FView.begin());
    FView.insert(pos, row);
    // Keeps the cursor on the same row: with the cursor at index 3, a row put in at index 3 or
    // before moves the current row to 4.
    if (FCur && index <= FCurIndex)
        ++FCurIndex;
    Notify(TDataEvent::DataSetChanged);
}

// Clears each pointer to the row first, so that none is left dangling. With FInsertBefore gone, a
// pending insert goes to the end.
void TDataSet::StoreRowRemoved(TRowData* row) {
    if (FInsertBefore == row)
        FInsertBefore = nullptr;
    if (FRowBeforeInsert == row)
        FRowBeforeInsert = nullptr;
    if (FCur == row)
        FCur = nullptr; // the row now at the same place becomes current
    if (!FViewValid)
        return;
    const int index = ViewIndexOf(row);
    if (index < 0)
        return;
    FView.erase(FView.begin() + index);
    // A row removed above the cursor shifts the current row up by one. If the current row itself
    // went, the index stays and ResolveCursor takes the row that moved into it.
    if (index < FCurIndex)
        --FCurIndex;
    ResolveCursor();
    Notify(TDataEvent::DataSetChanged);
}

void TDataSet::StoreRowChanged(TRowData* row) {
    // Without filter, sort or link a change of values can neither hide nor move a row, so a
    // notification is enough.
    if (FViewValid && (FFiltered || !FSortKeys.empty() || FMasterSource) && FState != TDataSetState::Insert) {
        const int index = ViewIndexOf(row);
        // The row is taken out before its new place is searched: its changed values may no longer
        // fit its old position, and upper_bound needs the remaining rows in order. FCur still
        // points to it, so ResolveCursor follows it to the new index.
        if (index >= 0)
            FView.erase(FView.begin() + index);
        if (RowVisible(row)) {
            std::vector<TRowData*>::iterator pos;
            if (!FSortKeys.empty())
                pos =
                    std::upper_bound(FView.begin(), FView.end(), row,
                                     [this](const TRowData* a, const TRowData* b) { return RowLess(a, b); });
            else
                pos = std::upper_bound(FView.begin(), FView.end(), row,
                                       [](const TRowData* a, const TRowData* b) { return a->Seq < b->Seq; });
            FView.insert(pos, row);
        } else if (FCur == row) {
            FCur = nullptr; // filtered away: the next row takes its place
        }
        ResolveCursor();
    } else if (FState == TDataSetState::Insert) {
        FViewValid = false;
    }
    Notify(TDataEvent::DataSetChanged);
}

// ---- cursor ----------------------------------------------------------------------

bool TDataSet::First() {
    CheckActive();
    // A pending edit is posted before BeforeScroll is asked. If the post or the handler refuses,
    // the cursor has not moved, but an edit posted by then stays posted.
    if (!CheckBrowseMode() || !Fire(BeforeScroll))
        return false;
    SetCursor(0);
    FBof = true;
    // On an empty view both Bof and Eof are true, so a loop that runs until Eof does not start.
    FEof = FView.empty();
    Notify(TDataEvent::Scrolled);
    Fire(AfterScroll);
    return true;
}

bool TDataSet::Last() {
    CheckActive();
    if (!CheckBrowseMode() || !Fire(BeforeScroll))
        return false;
    EnsureView();
    SetCursor(int(FView.size()) - 1);
    FEof = true;
    FBof = FView.empty();
    Notify(TDataEvent::Scrolled);
    Fire(AfterScroll);
    return true;
}

// Returns the rows really moved, negative when going up. Reaching the last row does not set Eof,
// only trying to go past it does. With 10 rows and the cursor at index 8, MoveBy(5) stops at 9,
// returns 1 and sets Eof.
int TDataSet::MoveBy(int distance) {
    CheckActive();
    if (distance == 0)
        return 0;
    if (!CheckBrowseMode() || !Fire(BeforeScroll))
        return 0;
    EnsureView();
    if (FView.empty()) {
        FBof = FEof = true;
        return 0;
    }
    const int from = FCurIndex;
    const int target = std::clamp(from + distance, 0, int(FView.size()) - 1);
    const int moved = target - from;
    if (distance > 0 && from + distance > target)
        FEof = true;
    else if (distance < 0 && from + distance < target)
        FBof = true;
    // At either end nothing moved, so only the Bof or Eof flag has changed: Next on the last row
    // sets Eof and returns false, without Scrolled or AfterScroll. BeforeScroll has run by then.
    if (moved != 0) {
        SetCursor(target);
        if (distance > 0)
            FBof = false;
        else
            FEof = false;
        Notify(TDataEvent::Scrolled);
        Fire(AfterScroll);
    }
    return moved;
}

bool TDataSet::Next() {
    return MoveBy(1) != 0;
}

bool TDataSet::Prior() {
    return MoveBy(-1) != 0;
}

bool TDataSet::IsEmpty() const {
    return RecordCount() == 0;
}

int TDataSet::RecordCount() const {
    if (!Active())
        return 0;
    EnsureView();
    return int(FView.size());
}

int TDataSet::RecNo() const {
    if (!Active())
        return 0;
    EnsureView();
    return FCur ? FCurIndex + 1 : 0;
}

bool TDataSet::SetRecNo(int recNo) {
    CheckActive();
    EnsureView();
    if (recNo < 1 || recNo > int(FView.size()))
        return false;
    // Going to the current row posts nothing and fires nothing.
    if (recNo == RecNo())
        return true;
    if (!CheckBrowseMode() || !Fire(BeforeScroll))
        return false;
    SetCursor(recNo - 1);
    FBof = FEof = false;
    Notify(TDataEvent::Scrolled);
    Fire(AfterScroll);
    return true;
}

int TDataSet::CurrentIndex() const {
    if (!Active())
        return -1;
    EnsureView();
    return FCur ? FCurIndex : -1;
}

QVariant TDataSet::ValueAt(int row, int column) const {
    if (!Active())
        return QVariant();
    EnsureView();
    if (row < 0 || row >= int(FView.size()) || column < 0 || column >= FieldCount())
        return QVariant();
    const TRowData* r = FView[size_t(row)];
    // While a row is edited its new values are only in the edit buffer; the stored row still has
    // the old ones.
    if (r == FCur && FState == TDataSetState::Edit)
        return FEditBuffer.at(column);
    return r->Values.at(column);
}

TRowState TDataSet::RowStateAt(int row) const {
    if (!Active())
        return TRowState::Unchanged;
    EnsureView();
    if (row < 0 || row >= int(FView.size()))
        return TRowState::Unchanged;
    return FView[size_t(row)]->State;
}

// ---- filter, sort, master --------------------------------------------------------

void TDataSet::Recompile() {
    // Sort keys and detail columns are column indexes, valid only for the fields they were made
    // from. Here they and the filter are derived again from their texts.
    auto index = [this](const QString& name) {
        TDataField* f = FindField(name);
        return f ? f->Index() : -1;
    };
    auto kind = [this](int column) {
        return FFields[size_t(column)]->Kind();
    };
    try {
        FFilterExpr =
            FFilterText.trimmed().isEmpty() ? nullptr : TFilterExpr::Compile(FFilterText, index, kind);
    } catch (const EQxError&) {
        // The columns changed under the filter: it no longer applies.
        FFilterExpr.reset();
        // The text goes together with the expression, so that Filter() and Filtered() do not
        // report a filter that is not applied.
        FFilterText.clear();
        FFiltered = false;
    }
    try {
        FSortKeys = ParseSortText(FSortText, index);
    } catch (const EQxError&) {
        FSortKeys.clear();
        FSortText.clear();
    }
    if (FMasterSource) {
        try {
            FDetailColumns.clear();
            for (int c : ColumnList(FDetailColumnNames))
                FDetailColumns << c;
        } catch (const EQxError&) {
            FDetailColumns.clear();
        }
    }
}

void TDataSet::SetFilter(const QString& filter) {
    std::unique_ptr<TFilterExpr> expr;
    if (!filter.trimmed().isEmpty()) {
        auto index = [this](const QString& name) {
            TDataField* f = FindField(name);
            return f ? f->Index() : -1;
        };
        auto kind = [this](int column) {
            return FFields[size_t(column)]->Kind();
        };
        // Compiled before anything is changed: if the text cannot be read, the exception leaves
        // the old filter in force.
        expr = TFilterExpr::Compile(filter, index, kind);
    }
    if (Active() && FFiltered && !CheckBrowseMode())
        throw EQxError(QStringLiteral("当前行没有保存，不能改变过滤条件"));
    FFilterText = filter;
    FFilterExpr = std::move(expr);
    if (Active() && FFiltered) {
        // The view has to be marked before First, which then builds it with the new filter and
        // puts the cursor on its first row.
        FViewValid = false;
        First();
        Notify(TDataEvent::DataSetChanged);
    }
}

void TDataSet::SetFiltered(bool filtered) {
    if (FFiltered == filtered)
        return;
    if (Active() && !CheckBrowseMode())
        throw EQxError(QStringLiteral("当前行没有保存，不能改变过滤条件"));
    FFiltered = filtered;
    if (Active()) {
        FViewValid = false;
        First();
        Notify(TDataEvent::DataSetChanged);
    }
}

void TDataSet::ApplyFilter(const QString& filter) {
    if (filter.trimmed().isEmpty()) {
        SetFiltered(false);
        FFilterText.clear();
        FFilterExpr.reset();
        return;
    }
    const bool was = FFiltered;
    // With filtering off, SetFilter only stores the text and its expression. The rows are then
    // filtered once, by SetFiltered(true), instead of twice.
    FFiltered = false;
    try {
        SetFilter(filter);
    } catch (...) {
        FFiltered = was;
        throw;
    }
    SetFiltered(true);
}

void TDataSet::SetSort(const QString& sort) {
    auto index = [this](const QString& name) {
        TDataField* f = FindField(name);
        return f ? f->Index() : -1;
    };
    std::vector<TSortKey> keys = ParseSortText(sort, index);
    if (Active() && !CheckBrowseMode())
        throw EQxError(QStringLiteral("当前行没有保存，不能改变排序"));
    FSortText = sort;
    FSortKeys = std::move(keys);
    if (Active()) {
        FViewValid = false;
        // The cursor stays on its row, which may now have another number. Hence Scrolled is sent
        // to the data sources, while BeforeScroll and AfterScroll do not run.
        EnsureView();
        Notify(TDataEvent::DataSetChanged);
        Notify(TDataEvent::Scrolled);
    }
}

void TDataSet::SetMasterLink(TDataSource* master, const QString& masterFields, const QString& detailFields) {
    // The old link goes first, so a call that fails on its field lists leaves the data set without
    // a link.
    ClearMasterLink();
    if (!master)
        return;
    const QStringList masters = masterFields.split(u';', Qt::SkipEmptyParts);
    const QList<int> details = ColumnList(detailFields);
    if (masters.size() != details.size() || masters.isEmpty())
        throw EQxError(
            QStringLiteral("主表字段 \"%1\" 与明细字段 \"%2\" 的个数不一致").arg(masterFields, detailFields));
    FMasterSource = master;
    FMasterFields.clear();
    for (const QString& m : masters)
        FMasterFields << m.trimmed();
    FDetailColumnNames = detailFields;
    FDetailColumns = details;
    // Context object of the connections below. Their lambdas capture this, and deleting the
    // context cuts them all at once, which is how ClearMasterLink ends the link.
    FMasterContext = std::make_unique<QObject>();
    QObject* ctx = FMasterContext.get();
    QObject::connect(master, &TDataSource::DataSetScrolled, ctx, [this] { MasterChanged(); });
    QObject::connect(master, &TDataSource::DataSetChanged, ctx, [this] { MasterChanged(); });
    QObject::connect(master, &TDataSource::ActiveChanged, ctx, [this] { MasterChanged(); });
    QObject::connect(master, &TDataSource::RecordChanged, ctx, [this](TDataField* field) {
        // Edits in master columns outside the link are ignored. A null field stands for a change
        // of unknown extent and is checked as well.
        if (!field || FMasterFields.contains(field->FieldName(), Qt::CaseInsensitive))
            MasterChanged();
    });
    QObject::connect(master, &QObject::destroyed, ctx, [this] {
        FMasterSource = nullptr;
        // This lambda runs on a connection of the context, so the context is not deleted here but
        // handed to the event loop.
        FMasterContext.release()->deleteLater();
        FViewValid = false;
        Notify(TDataEvent::DataSetChanged);
    });
    FMasterValues.clear();
    FMasterOpen = false;
    // The rows shown so far were not filtered by the link: a master without a row must
    // hide them too, although its (empty) values look unchanged.
    FViewValid = false;
    MasterChanged();
}

void TDataSet::ClearMasterLink() {
    if (!FMasterSource)
        return;
    FMasterSource = nullptr;
    FMasterContext.reset();
    FMasterFields.clear();
    FDetailColumns.clear();
    FDetailColumnNames.clear();
    FMasterValues.clear();
    FMasterOpen = false;
    if (Active()) {
        FViewValid = false;
        Notify(TDataEvent::DataSetChanged);
    }
}

// Reads the master's current link values and, when they differ from the last ones, shows the
// matching rows from the top. A master that is closed, has no row or lacks a link column counts as
// not open, and RowVisible then hides every row.
void TDataSet::MasterChanged() {
    if (!FMasterSource)
        return;
    TDataSet* master = FMasterSource->DataSet();
    QVariantList values;
    bool open = master && master->Active() && master->CurrentRow();
    if (open) {
        for (const QString& name : FMasterFields) {
            TDataField* f = master->FindField(name);
            if (!f) {
                open = false;
                break;
            }
            values << f->Value();
        }
    }
    // One move of the master can arrive as several signals. Stopping here when the values are the
    // same keeps the detail cursor and a pending edit undisturbed.
    bool same = open == FMasterOpen && values.size() == FMasterValues.size();
    for (int i = 0; same && i < values.size(); ++i)
        same = SameValue(values.at(i), FMasterValues.at(i));
    if (same && FViewValid)
        return;
    FMasterOpen = open;
    FMasterValues = values;
    if (!Active())
        return;
    // A pending edit belongs to the rows of the previous master row and cannot stay open. It is
    // posted if possible and otherwise cancelled, since the master has already moved and cannot be
    // held back.
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert) {
        try {
            Post();
        } catch (const EQxError&) {
            Cancel();
        }
        // Post can also return without an exception and without having posted, for instance when
        // BeforePost refuses.
        if (FState != TDataSetState::Browse)
            Cancel();
    }
    FViewValid = false;
    SetCursor(0);
    FBof = true;
    FEof = FView.empty();
    Notify(TDataEvent::DataSetChanged);
    Notify(TDataEvent::Scrolled);
    Fire(AfterScroll);
}

// ---- locate and bookmarks --------------------------------------------------------------

bool TDataSet::RowMatches(const TRowData* row, const QList<int>& columns, const QVariantList& values,
                          int options) const {
    for (int i = 0; i < columns.size(); ++i) {
        const int c = columns.at(i);
        // Lookup does not post a pending edit, so the row in edit is compared by the values in its
        // buffer.
        const QVariant& v =
            (row == FCur && FState == TDataSetState::Edit) ? FEditBuffer.at(c) : row->Values.at(c);
        const QVariant& key = values.at(i);
        const bool vn = !v.isValid() || v.isNull();
        const bool kn = !key.isValid() || key.isNull();
        if (vn || kn) {
            // Two nulls match and the next column is checked; a null against a value does not.
            // This lets Locate find rows whose key is empty.
            if (vn != kn)
                return false;
            continue;
        }
        const TFieldKind kind = FFields[size_t(c)]->Kind();
        if (IsTextKind(kind) || v.metaType().id() == QMetaType::QString) {
            const Qt::CaseSensitivity cs =
                (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString text = v.toString();
            const QString wanted = key.toString();
            // With loPartialKey the stored text has to begin with the key: "AB" finds "ABC", but
            // "ABC" does not find "AB". The option has no effect on columns that are not text.
            if ((options & loPartialKey) ? !text.startsWith(wanted, cs) : text.compare(wanted, cs) != 0)
                return false;
            continue;
        }
        QVariant k;
        // The key is converted to the column's kind first, so that a number given as text can
        // match a numeric column. A key that cannot be converted is no match, not an error.
        if (!ConvertToKind(key, kind, k) || CompareValues(v, k) != 0)
            return false;
    }
    return true;
}

bool TDataSet::Locate(const QString& keyFields, const QVariantList& values, int options) {
    CheckActive();
    const QList<int> columns = ColumnList(keyFields);
    if (columns.size() != values.size())
        throw EQxError(QStringLiteral("查找字段 \"%1\" 与给出的值个数不一致").arg(keyFields));
    // Posts before searching, so a row just edited is found by its new values. The post stands
    // even if nothing is found.
    if (!CheckBrowseMode())
        return false;
    EnsureView();
    for (size_t i = 0; i < FView.size(); ++i) {
        if (!RowMatches(FView[i], columns, values, options))
            continue;
        // Asked only once a match is found: a search without result fires no scroll event and
        // leaves the cursor where it is.
        if (!Fire(BeforeScroll))
            return false;
        SetCursor(int(i));
        FBof = FEof = false;
        Notify(TDataEvent::Scrolled);
        Fire(AfterScroll);
        return true;
    }
    return false;
}

// Works like an exact Locate but moves no cursor, fires no event and posts nothing, so it can be
// used in the middle of an edit.
QVariantList TDataSet::Lookup(const QString& keyFields, const QVariantList& values,
                              const QString& resultFields) const {
    CheckActive();
    const QList<int> columns = ColumnList(keyFields);
    const QList<int> results = ColumnList(resultFields);
    if (columns.size() != values.size())
        throw EQxError(QStringLiteral("查找字段 \"%1\" 与给出的值个数不一致").arg(keyFields));
    EnsureView();
    for (const TRowData* row : FView) {
        if (!RowMatches(row, columns, values, 0))
            continue;
        QVariantList out;
        for (int c : results)
            out << ((row == FCur && FState == TDataSetState::Edit) ? FEditBuffer.at(c) : row->Values.at(c));
        return out;
    }
    return {};
}

TBookmark TDataSet::GetBookmark() const {
    TBookmark b;
    const TRowData* row = CurrentRow();
    // During an insert the bookmark stays invalid, because the new row is not yet one of the
    // stored rows.
    if (row && FState != TDataSetState::Insert)
        b.Row = row->Id;
    return b;
}

// Looks at visible rows only, so a bookmark can become valid again when the filter changes.
bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    if (!bookmark.IsValid() || !Active())
        return false;
    EnsureView();
    for (const TRowData* r : FView)
        if (r->Id == bookmark.Row)
            return true;
    return false;
}

bool TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckActive();
    if (!bookmark.IsValid() || !CheckBrowseMode())
        return false;
    EnsureView();
    for (size_t i = 0; i < FView.size(); ++i) {
        if (FView[i]->Id != bookmark.Row)
            continue;
        if (!Fire(BeforeScroll))
            return false;
        SetCursor(int(i));
        FBof = FEof = false;
        Notify(TDataEvent::Scrolled);
        Fire(AfterScroll);
        return true;
    }
    return false;
}

// ---- clones and copies ---------------------------------------------------------------

std::optional<qint64> TDataSet::HighestInt(const QString& field) const {
    const TDataField* f = FindField(field);
    if (!FStore || !f)
        return std::nullopt;
    return FStore->HighestInt(f->Index());
}

// The clone has its own cursor, state and filter over the shared store. Event handlers and the
// master link are not copied, even with keepSettings. Cloning a closed data set gives a closed one
// that shares nothing.
TDataSetPtr TDataSet::Clone(bool keepSettings) const {
    auto c = std::make_shared<TDataSet>();
    if (!Active())
        return c;
    c->AttachStore(FStore);
    c->RebuildFields(false);
    c->FState = TDataSetState::Browse;
    c->FReadOnly = FReadOnly;
    if (keepSettings) {
        for (size_t i = 0; i < FFields.size(); ++i) {
            TDataField& d = *c->FFields[i];
            const TDataField& s = *FFields[i];
            d.FReadOnly = s.FReadOnly;
            d.FDisplayLabel = s.FDisplayLabel;
            d.FTag = s.FTag;
            d.FEditMask = s.FEditMask;
            d.FDisplayFormat = s.FDisplayFormat;
            d.FVisible = s.FVisible;
        }
        c->FFilterText = FFilterText;
        c->FFiltered = FFiltered;
        c->FSortText = FSortText;
        // Only the texts are copied; the clone builds its own filter expression and sort keys
        // against its own fields. This must come before SetCursor(0), which builds the view.
        c->Recompile();
    }
    c->SetCursor(0);
    c->FBof = true;
    c->FEof = c->FView.empty();
    return c;
}

TDataSetPtr TDataSet::Copy() const {
    auto c = std::make_shared<TDataSet>();
    if (!Active())
        return c;
    auto store = std::make_shared<TRowStore>();
    store->Defs = FStore->Defs;
    for (TFieldDef& d : store->Defs) {
        // Without their origin the columns no longer point to a database table, so the copy cannot
        // write to the source's table by way of them.
        d.BaseTable.clear();
        d.BaseColumn.clear();
    }
    store->InMemory = true;
    for (const auto& r : FStore->Rows) {
        auto row = store->NewRow();
        // Only the current values are taken, not the state or the original values, so changes
        // pending in the source are plain content in the copy.
        row->Values = r->Values;
        // Taken before the row is added, which numbers the rows 0, 1, 2 in stored order.
        row->Seq = qint64(store->Rows.size());
        store->Rows.push_back(std::move(row));
    }
    c->AdoptStore(store);
    for (size_t i = 0; i < FFields.size(); ++i) {
        TDataField& d = *c->FFields[i];
        const TDataField& s = *FFields[i];
        d.FReadOnly = s.FReadOnly;
        d.FDisplayLabel = s.FDisplayLabel;
        d.FTag = s.FTag;
        d.FEditMask = s.FEditMask;
        d.FDisplayFormat = s.FDisplayFormat;
        d.FVisible = s.FVisible;
    }
    return c;
}

void TDataSet::AppendRowsFrom(const TDataSet& source) {
    CheckActive();
    if (!CheckBrowseMode())
        return;
    // The loop below reads FView directly, so the view has to be up to date first. The source's
    // filter and sort thus decide which rows are copied and in what order.
    source.EnsureView();
    QList<int> map; // source column for each of ours
    for (const auto& f : FFields) {
        TDataField* s = source.FindField(f->FieldName());
        map << (s ? s->Index() : -1);
    }
    // Keeps the controls disabled until all rows are in, so that they need not follow each single
    // row.
    TDisableControls quiet(*this);
    for (const TRowData* src : source.FView) {
        auto row = FStore->NewRow();
        // Makes the rows pending inserts, which ApplyUpdates writes like rows entered by hand. No
        // insert or post event runs for them.
        row->State = TRowState::Inserted;
        for (int i = 0; i < map.size(); ++i) {
            if (map.at(i) < 0)
                continue;
            QVariant v;
            // A value that does not fit the column's kind is skipped without an error, and the
            // column keeps what NewRow gave it, just as one without a counterpart in the source
            // does.
            if (ConvertToKind(src->Values.at(map.at(i)), FFields[size_t(i)]->Kind(), v))
                row->Values[i] = v;
        }
        FStore->Add(std::move(row), nullptr);
    }
}
