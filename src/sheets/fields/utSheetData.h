#pragma once

#include "data/utDataSet.h"
#include "data/utDataSource.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class ISheetHost;

// The rows of one physical table of the open case, with the key and row-numbering
// state of that table and the event logic every sheet table shares: new rows are
// numbered and take over carried values, lengths are checked before a post, master
// and detail tables stay in step as the master scrolls, new rows get their defaults
// and calculations, and a versioned sheet can only be edited on its newest version.
//
// The rows come from the data layer (LoadSheetData) as a detached data set that this
// object adopts (SetRecordset) and whose events it handles. Layout controls bind to
// DataSource().
class TSheetData : public QObject {
    Q_OBJECT
public:
    explicit TSheetData(QObject* parent = nullptr);
    ~TSheetData() override;

    TDataSource* DataSource() const { return FDataSource; }
    TDataSet* DataSet() const { return FDataSet.get(); }
    const TDataSetPtr& DataSetPtr() const { return FDataSet; }

    QString KeyFieldName;
    int KeyValue = 0;
    QString DetailFieldName;
    int LastDetailNum = 0;
    int CurrentDetailNum = 0;
    QString TableOwner;
    QString PhysicalName;
    int SheetID = -1;
    ISheetHost* Sheet = nullptr;
    QString OpenSql;
    QVariantList OpenParams; // the values the statement was run with
    bool ReadOnly = false;
    bool Empty = false;
    bool NewRecordPending = false;
    bool AllowInsert = true;
    bool AllowDelete = true;
    TSheetData* Master = nullptr;
    QList<TSheetData*> Details;
    bool ChangeTracking = true;
    QString DisplayFieldText;
    QString OptionalColumns;
    QString SortString;

    // Adopts the rows of a table (the statement is kept for reopening) and hooks its
    // events. Empty is set from the rows.
    void SetRecordset(const TDataSetPtr& dataSet, const QString& sql = QString(),
                      const QVariantList& params = QVariantList());
    // Key and numbering state from the rows: KeyFieldName "RecID", KeyValue from the
    // first row (else caseRecId), and for tables with "DetailNum1" the highest number
    // as LastDetailNum and CurrentDetailNum.
    void InitKeyState(int caseRecId);
    // Takes over another table's state and rows (a second cursor on the same rows)
    // together with the column settings the fields gave it.
    void Assign(const TSheetData& other);

    bool HasField(const QString& name) const;
    // Reads the rows again through the data layer, keeping the column settings and
    // the position; failures are swallowed (the old rows stay).
    void Open();
    void EnableScrollEvents(bool on);
    bool ScrollEventsEnabled() const { return FScrollEvents; }
    void SetReadOnly(bool flag);
    // Empty when every value of the current row fits its column; otherwise the
    // message naming the columns that do not.
    QString CheckLengths() const;
    void SetSortString(const QString& text);

    // The highest DetailNum1 of all rows (filter ignored), 0 when none.
    int MaxDetailNum() const;
    // Gives every column of the current row the default of its field (edit state
    // first; values that cannot be stored are skipped).
    void ApplyDefaultsToCurrentRow();
    // Filters the detail tables to the rows of the current master row.
    void FilterDetails();
    // A master goes back (quietly) to the row numbered CurrentDetailNum and its details
    // show that row's rows again.
    void ReturnToCurrentRow();
    // Points the browse fields of the sheet at the source row of this row's number.
    void PositionBrowseFields();

private:
    void Hook();
    void Unhook();
    void DoNewRecord(TDataSet& ds);
    bool DoBeforeInsert(TDataSet& ds);
    void DoAfterInsert(TDataSet& ds);
    bool DoBeforePost(TDataSet& ds);
    TDataAction DoPostError(TDataSet& ds, const QString& error);
    bool DoBeforeDelete(TDataSet& ds);
    void DoAfterDelete(TDataSet& ds);
    bool DoBeforeScroll(TDataSet& ds);
    void DoAfterScroll(TDataSet& ds);

    TDataSource* FDataSource;
    TDataSetPtr FDataSet;
    bool FScrollEvents = true;
    bool FAfterScrollOff = false; // while a row and its details are deleted
    bool FDeleting = false;
};

// Sets a column even when it is read-only (the flag is lifted for the write); the
// data set must be editing. False when the value could not be stored.
bool ForceColumnValue(TDataField* column, const QVariant& value);
