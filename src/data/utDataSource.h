#pragma once

#include "data/utDataSet.h"

#include <QObject>

// Connects a data set to the controls that show it (grids through TDataSetModel,
// single controls through TFieldDataLink). A control binds to a data source, so the
// data set behind it can be exchanged without touching the control. The source
// passes on what happens to its data set as signals.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr);
    explicit TDataSource(TDataSet* dataSet, QObject* parent = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    // The source does not own the data set; a data set going away detaches itself.
    void SetDataSet(TDataSet* dataSet);

    // Controls put the data set into edit state when the user starts typing.
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool value) { FAutoEdit = value; }

    // The field of the data set, or nullptr (no data set or no such column).
    TDataField* FindField(const QString& name) const;
    TDataSetState State() const;

Q_SIGNALS:
    // The data set was opened, closed, exchanged or went away.
    void ActiveChanged();
    // Rows came or went, or filter, sort or values of many rows changed.
    void DataSetChanged();
    // The cursor moved to another row.
    void DataSetScrolled();
    // A value of the current row changed (field is nullptr when several did).
    void RecordChanged(TDataField* field);
    void StateChanged();
    // The data set is about to post: controls write what is typed but not yet stored.
    void UpdateRecord();
    // A column's settings (read-only flag, label, format, visibility) changed.
    void LayoutChanged(TDataField* field);

private:
    friend class TDataSet;
    void DataEvent(TDataEvent event, TDataField* field);
    TDataSet* FDataSet = nullptr;
    bool FAutoEdit = true;
};
