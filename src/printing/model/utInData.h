#pragma once

#include "data/utDataSet.h"

#include <QString>
#include <QStringList>
#include <memory>

class TDataSource;

// One loaded input-sheet table of the printed case: its rows (a detached copy; changes
// such as blanked versions stay in memory), the data source that links detail tables
// to it, and the copy of the rows as loaded that undoes blanking. Report layouts reach
// the rows through a pipeline named after the table.
class TInData {
public:
    TInData(const QString& tableName, TDataSetPtr dataset);
    ~TInData();
    TInData(const TInData&) = delete;
    TInData& operator=(const TInData&) = delete;

    TDataSetPtr Dataset;
    std::unique_ptr<TDataSource> DataSource;
    QString TableName; // the physical table, also the pipeline's name
    QString SheetName;
    qint32 SheetKey = 0;
    QStringList FieldNames;
    QString RecKeyField = QStringLiteral("RecID");
    QString DetailKeyField = QStringLiteral("DetailNum1");
    int CurrentDetailNum = 0;
    QString VersionField;
    TDataSetPtr Backup;
    bool Modified = false;

    const QString& PipelineName() const { return TableName; }
    // Rows numbered by DetailNum1.
    bool IsDetail() const;
    // A detail table that hangs under no other row (no SeniorDetailNum).
    bool IsTopDetail() const;
    // A detail table under a row of another detail table.
    bool IsSubDetail() const;
    bool HasMasterLink() const;

    // Every row back as loaded (blanked values included); filter and link stay.
    void RestoreFromBackup();
    // DetailNum1 of every row, or of the rows that pass the filter and link.
    QList<int> DetailNums(bool visibleOnly) const;

private:
    bool HasField(const QString& name) const;
};
