/*
 * Holds one printed table together with its data source and a copy of its rows as loaded. The
 * table's kind (top detail, sub-detail or neither) is read from FieldNames, so the loader has to
 * fill that list before asking for it. RestoreFromBackup undoes blanking, while DetailNums lists
 * the version numbers that loading and the version choice work with.
 */
#include "utInData.h"

#include "data/utDataSource.h"

// DataSource is built from the member Dataset, not from the parameter, which has been moved from
// by then; this relies on Dataset being declared before DataSource.
TInData::TInData(const QString& tableName, TDataSetPtr dataset)
    : Dataset(std::move(dataset)), DataSource(std::make_unique<TDataSource>(Dataset.get())),
      TableName(tableName) {}

TInData::~TInData() {
    // Detail data sets linked to this one's source let go of it first.
    if (Dataset)
        Dataset->ClearMasterLink();
}

bool TInData::HasField(const QString& name) const {
    return FieldNames.contains(name, Qt::CaseInsensitive);
}

bool TInData::IsDetail() const {
    return HasField(DetailKeyField);
}

bool TInData::IsTopDetail() const {
    return IsDetail() && !HasField(QStringLiteral("SeniorDetailNum"));
}

bool TInData::IsSubDetail() const {
    return IsDetail() && !IsTopDetail();
}

bool TInData::HasMasterLink() const {
    return Dataset && Dataset->MasterSource() != nullptr;
}

void TInData::RestoreFromBackup() {
    if (!Dataset || !Backup)
        return;
    const QString filter = Dataset->Filter();
    const bool filtered = Dataset->Filtered();
    TDataSource* master = Dataset->MasterSource();
    {
        TDisableControls quiet(*Dataset);
        TSuspendEvents silent(*Dataset);
        // Link and filter can hide rows, so both must go before the delete loop, or hidden old
        // rows would stay beside the restored ones.
        Dataset->ClearMasterLink();
        Dataset->ApplyFilter(QString());
        Dataset->First();
        while (!Dataset->IsEmpty())
            Dataset->Delete();
        Dataset->AppendRowsFrom(*Backup);
        Dataset->AcceptChanges();
        Dataset->SetFilter(filter);
        Dataset->SetFiltered(filtered && !filter.isEmpty());
        if (master)
            Dataset->SetMasterLink(master, DetailKeyField, QStringLiteral("SeniorDetailNum"));
    }
    Dataset->First();
}

QList<int> TInData::DetailNums(bool visibleOnly) const {
    QList<int> nums;
    if (!Dataset || !IsDetail())
        return nums;
    TDataField* key = Dataset->FindField(DetailKeyField);
    if (!key)
        return nums;
    const bool filtered = Dataset->Filtered();
    if (!visibleOnly && filtered)
        Dataset->SetFiltered(false);
    for (int i = 0; i < Dataset->RecordCount(); ++i)
        nums << Dataset->ValueAt(i, key->Index()).toInt();
    if (!visibleOnly && filtered)
        Dataset->SetFiltered(true);
    return nums;
}
