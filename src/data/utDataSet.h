#pragma once

#include "data/utDataField.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
class TDataSet;
class TDataSource;
class TFilterExpr;
class TRowStore;
struct TRowData;
struct TSortKey;
class QObject;

using TDataSetPtr = std::shared_ptr<TDataSet>;

enum class TDataSetState { Inactive, Browse, Edit, Insert };
enum class TRowState { Unchanged, Modified, Inserted, Deleted };
// What a post-error handler wants: raise the error, drop it silently (the row stays
// in edit state), or post again.
enum class TDataAction { Fail, Abort, Retry };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

// Identifies a row of a data set for as long as the row exists.
struct TBookmark {
    quint64 Row = 0;
    bool IsValid() const { return Row != 0; }
    bool operator==(const TBookmark& other) const { return Row == other.Row; }
};

// What data sources hear from their data set.
enum class TDataEvent {
    ActiveChanged,
    DataSetChanged,
    Scrolled,
    RecordChanged,
    StateChanged,
    UpdateRecord,
    LayoutChanged
};

// The detached, batch-updatable data set. It holds rows read from a statement (or
// built in memory) together with each row's state and original values, and writes
// all pending changes back in one transaction (ApplyUpdates). It has a cursor, the
// states browse/edit/insert, the events the sheet code hooks, filters in the forms
// the program writes ("DetailNum1 = 3", "RecordGUID = null", "a=1 or a=2"), sort
// strings ("DetailNum1 ASC,b DESC"), locate by one or several key columns, bookmarks,
// clones that share the rows, and data sources that keep grids and edits in step.
//
// Rows are kept in the order they were read; new rows go to the end (Insert shows
// the new row at the cursor until it is posted). The visible rows are those that
// pass the filter and the master link, in sort order.
class TDataSet {
public:
    using TNotifyEvent = std::function<void(TDataSet&)>;
    // Return false to stop the operation (the operation then returns false).
    using TCheckEvent = std::function<bool(TDataSet&)>;
    using TPostErrorEvent = std::function<TDataAction(TDataSet&, const QString& error)>;

    TDataSet();
    ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // ---- opening -------------------------------------------------------------
    // Reads the rows of a statement (values bound by position). The columns take kind,
    // size and scale from the declared types; columns of the table the rows come from
    // know their base column, so the data set can write them back.
    void Open(sqlite3* db, const QString& sql, const QVariantList& params = {});
    // Reads the statement it was opened with again; the field objects and their
    // settings are kept for the columns that are still there.
    void Requery(sqlite3* db);
    // An empty data set of the given columns, living in memory only.
    void CreateDataSet(const QList<TFieldDef>& defs);
    static TDataSetPtr CreateInMemory(const QList<TFieldDef>& defs);
    void Close();
    bool Active() const { return FState != TDataSetState::Inactive; }

    const QString& CommandText() const;
    const QVariantList& Params() const;
    bool InMemory() const;
    // Detaches the data set from its table: it can then no longer be applied.
    void MakeInMemory();
    // The table ApplyUpdates writes to; taken from the columns' origin when opened.
    QString UpdateTable() const;
    void SetUpdateTable(const QString& table);
    // Columns that identify a row when writing back ("RecID;ImpDocNum"); the table's
    // primary key when empty.
    QString KeyFields() const;
    void SetKeyFields(const QString& fields);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool CanModify() const { return Active() && !FReadOnly; }

    // ---- fields --------------------------------------------------------------
    int FieldCount() const { return int(FFields.size()); }
    TDataField* Field(int index) const;
    // Case-insensitive; nullptr when there is no such column.
    TDataField* FindField(const QString& name) const;
    // Case-insensitive; EQxError when there is no such column.
    TDataField& FieldByName(const QString& name) const;
    QStringList FieldNames() const;
    QList<TFieldDef> FieldDefs() const;

    // ---- state and cursor ----------------------------------------------------
    TDataSetState State() const { return FState; }
    bool First();
    bool Last();
    bool Next();
    bool Prior();
    int MoveBy(int distance);
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool IsEmpty() const;
    // Visible rows (after filter and master link), with a row being inserted.
    int RecordCount() const;
    // 1-based position of the current row; 0 when there is none.
    int RecNo() const;
    bool SetRecNo(int recNo);

    // ---- editing -------------------------------------------------------------
    // BeforeInsert runs first (it may look at a row still being edited), then a
    // pending edit is posted, then the new row is made and OnNewRecord runs.
    bool Append();
    bool Insert();
    // Edit on an empty data set appends, as data-aware controls expect.
    bool Edit();
    // The controls store what is typed first; BeforePost may stop the post (it can
    // look at UpdateError()); a control whose text cannot be stored stops it too
    // (EQxError with that message when BeforePost let it pass); a value out of its
    // column's range goes to OnPostError (no handler: EQxError). Returns true when
    // posted.
    bool Post();
    // Asks the controls to store what is typed but not yet stored (as a post does
    // first), so that checks see the clerk's values.
    void StoreControlValues();
    // Called by a control while the data set asks its controls to store their text
    // (before a post): the text of the column cannot be stored, for the reason given.
    void RejectUpdate(const TDataField& field, const QString& message);
    // The first refusal of the post in progress (empty when none) and its column.
    const QString& UpdateError() const { return FUpdateError; }
    TDataField* UpdateErrorField() const;
    void Cancel();
    bool Delete();
    // Posts a pending edit or insert; true when the data set is in browse state after.
    bool CheckBrowseMode();
    TRowState UpdateStatus() const;

    // Rows with pending changes (deleted rows included).
    int ChangeCount() const;
    bool HasChanges() const { return ChangeCount() > 0; }
    // Makes the current values the original ones: nothing is pending any more.
    void AcceptChanges();
    // Drops every pending change: deleted rows come back, inserted rows go, modified
    // rows get their original values.
    void CancelUpdates();

    // ---- filter, sort, master link -------------------------------------------
    // Sets the filter text; EQxError when it cannot be read or names a missing column.
    void SetFilter(const QString& filter);
    const QString& Filter() const { return FFilterText; }
    void SetFiltered(bool filtered);
    bool Filtered() const { return FFiltered; }
    // Filter text and Filtered in one step (an empty text switches filtering off).
    void ApplyFilter(const QString& filter);
    // "a ASC,b DESC"; empty for the stored order. EQxError for a missing column.
    void SetSort(const QString& sort);
    const QString& Sort() const { return FSortText; }
    // Shows only the rows whose detail columns equal the master's current values;
    // follows the master as it scrolls. Several columns are separated by ";".
    void SetMasterLink(TDataSource* master, const QString& masterFields, const QString& detailFields);
    void ClearMasterLink();
    TDataSource* MasterSource() const { return FMasterSource; }

    // ---- locate and bookmarks ------------------------------------------------
    // Moves to the first visible row whose key columns ("RecID;ImpDocNum") hold the
    // values. Options are TLocateOption flags.
    bool Locate(const QString& keyFields, const QVariantList& values, int options = 0);
    bool Locate(const QString& keyField, const QVariant& value, int options = 0) {
        return Locate(keyField, QVariantList{value}, options);
    }
    // The result columns of the first visible row that matches; empty when none.
    QVariantList Lookup(const QString& keyFields, const QVariantList& values,
                        const QString& resultFields) const;

    TBookmark GetBookmark() const;
    bool BookmarkValid(const TBookmark& bookmark) const;
    // False (cursor unchanged) when the row is gone or hidden by the filter.
    bool GotoBookmark(const TBookmark& bookmark);

    // ---- clones and copies ---------------------------------------------------
    // A second cursor over the same rows: changes made through either are seen by
    // both. keepSettings copies filter, sort and the fields' settings.
    TDataSetPtr Clone(bool keepSettings = false) const;
    // True when both are cursors over the same rows (one is a clone of the other).
    bool SharesRowsWith(const TDataSet& other) const { return FStore && FStore == other.FStore; }
    // A separate in-memory data set with the same columns and a copy of every row
    // (filter ignored), all unchanged.
    TDataSetPtr Copy() const;
    // The highest whole number in a column over every row (filter and master link
    // ignored; the row being inserted is not among them); none when all are empty.
    // Cheap after the first call while rows are only added.
    std::optional<qint64> HighestInt(const QString& field) const;
    // Appends a copy of another data set's visible rows (columns matched by name).
    void AppendRowsFrom(const TDataSet& source);

    // ---- controls and events -------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }
    // While suspended no event handler and no column change handler runs.
    void SuspendEvents() { ++FSuspendCount; }
    void ResumeEvents() {
        if (FSuspendCount > 0)
            --FSuspendCount;
    }
    bool EventsSuspended() const { return FSuspendCount > 0; }

    TNotifyEvent OnNewRecord;
    TCheckEvent BeforeInsert;
    TNotifyEvent AfterInsert;
    TCheckEvent BeforeEdit;
    TNotifyEvent AfterEdit;
    TCheckEvent BeforePost;
    TNotifyEvent AfterPost;
    TPostErrorEvent OnPostError;
    TCheckEvent BeforeCancel;
    TNotifyEvent AfterCancel;
    TCheckEvent BeforeDelete;
    TNotifyEvent AfterDelete;
    TCheckEvent BeforeScroll;
    TNotifyEvent AfterScroll;

    // ---- rows for grids ------------------------------------------------------
    // Value of a visible row (0-based) without moving the cursor; the current row
    // answers from its edit buffer.
    QVariant ValueAt(int row, int column) const;
    TRowState RowStateAt(int row) const;
    // 0-based index of the current row among the visible rows, -1 when none.
    int CurrentIndex() const;

    // ---- writing back --------------------------------------------------------
    // Writes every pending change to the update table in one transaction: deleted
    // rows, then modified and inserted rows in row order, each identified by its key
    // columns' original values. On success nothing is pending any more and the empty
    // text is returned; on failure everything is rolled back, the pending changes
    // stay, and the database's error text is returned.
    QString ApplyUpdates(sqlite3* db);
    // The two halves of ApplyUpdates, for writing several data sets in one
    // transaction: WriteUpdates writes inside the caller's transaction and leaves
    // the changes pending; after the caller committed, AcceptWrittenUpdates makes
    // them the data set's original values.
    QString WriteUpdates(sqlite3* db);
    void AcceptWrittenUpdates();

private:
    friend class TDataField;
    friend class TDataSource;
    friend class TRowStore;

    // values
    const QVariant& CurrentValue(int column) const;
    void SetCurrentValue(TDataField& field, const QVariant& value);
    TRowData* CurrentRow() const;
    QVariant OldValueOf(const TRowData* row, int column) const;
    void AdoptStore(std::shared_ptr<TRowStore> store);

    // view
    void InvalidateView();
    void EnsureView() const;
    void RebuildView() const;
    bool RowVisible(const TRowData* row) const;
    bool RowLess(const TRowData* a, const TRowData* b) const;
    int ViewIndexOf(const TRowData* row) const;
    void SetCursor(int index);
    void ResolveCursor() const;
    void StoreRowAdded(TRowData* row);
    void StoreRowRemoved(TRowData* row);
    void StoreRowChanged(TRowData* row);
    void StoreReset();
    void MasterChanged();
    bool RowMatches(const TRowData* row, const QList<int>& columns, const QVariantList& values,
                    int options) const;
    QList<int> ColumnList(const QString& names) const;

    // machinery
    void AttachStore(std::shared_ptr<TRowStore> store);
    void RebuildFields(bool keepExisting);
    bool Fire(const TCheckEvent& event);
    void Fire(const TNotifyEvent& event);
    void Notify(TDataEvent event, TDataField* field = nullptr);
    void CheckActive() const;
    void CheckCanModify() const;
    bool BeginInsertAppend(bool append);
    QString CheckRowValues(const QVector<QVariant>& values) const;
    void SetState(TDataSetState state);
    void Recompile();

    std::shared_ptr<TRowStore> FStore;
    std::vector<std::unique_ptr<TDataField>> FFields;
    QHash<QString, int> FFieldIndex; // lower-case name -> index
    TDataSetState FState = TDataSetState::Inactive;
    bool FReadOnly = false;

    mutable std::vector<TRowData*> FView;
    mutable bool FViewValid = false;
    mutable TRowData* FCur = nullptr;
    mutable int FCurIndex = -1;
    bool FBof = true;
    bool FEof = true;

    QVector<QVariant> FEditBuffer;
    std::unique_ptr<TRowData> FInsertRow;
    TRowData* FInsertBefore = nullptr;    // physical place of an Insert; nullptr = end
    TRowData* FRowBeforeInsert = nullptr; // where Cancel returns to
    mutable int FInsertViewIndex = -1;

    QString FFilterText;
    bool FFiltered = false;
    std::unique_ptr<TFilterExpr> FFilterExpr;
    QString FSortText;
    std::vector<TSortKey> FSortKeys;

    TDataSource* FMasterSource = nullptr;
    QStringList FMasterFields;
    QList<int> FDetailColumns;
    QString FDetailColumnNames;
    QVariantList FMasterValues;
    bool FMasterOpen = false; // master has no row: nothing is shown
    std::unique_ptr<QObject> FMasterContext;

    std::vector<std::pair<quint64, qint64>> FGenerated; // row id, number given by the database
    int FGeneratedColumn = -1;

    int FDisableCount = 0;
    bool FPendingRefresh = false;
    QString FUpdateError;
    int FUpdateErrorField = -1;
    int FSuspendCount = 0;
    std::vector<TDataSource*> FSources;
};

// Suspends a data set's events for the lifetime of the object.
class TSuspendEvents {
public:
    explicit TSuspendEvents(TDataSet& dataSet) : FDataSet(dataSet) { FDataSet.SuspendEvents(); }
    ~TSuspendEvents() { FDataSet.ResumeEvents(); }
    TSuspendEvents(const TSuspendEvents&) = delete;
    TSuspendEvents& operator=(const TSuspendEvents&) = delete;

private:
    TDataSet& FDataSet;
};

// Disables a data set's controls for the lifetime of the object.
class TDisableControls {
public:
    explicit TDisableControls(TDataSet& dataSet) : FDataSet(dataSet) { FDataSet.DisableControls(); }
    ~TDisableControls() { FDataSet.EnableControls(); }
    TDisableControls(const TDisableControls&) = delete;
    TDisableControls& operator=(const TDisableControls&) = delete;

private:
    TDataSet& FDataSet;
};
