#pragma once

// Internal to the data set: the rows shared by a data set and its clones.

#include "data/utDataSet.h"

#include <QVector>
#include <optional>

struct TRowData {
    quint64 Id = 0;
    qint64 Seq = 0; // position in TRowStore::Rows
    TRowState State = TRowState::Unchanged;
    QVector<QVariant> Values;
    QVector<QVariant> Original; // empty unless the row was modified since it was read

    const QVariant& OldValue(int column) const {
        return Original.isEmpty() ? Values.at(column) : Original.at(column);
    }
};

class TRowStore {
public:
    QList<TFieldDef> Defs;
    std::vector<std::unique_ptr<TRowData>> Rows;
    std::vector<std::unique_ptr<TRowData>> Deleted; // pending deletes, with their original values
    std::vector<TDataSet*> Views;
    quint64 NextId = 1;

    bool InMemory = true;
    QString CommandText;
    QVariantList Params;
    QString UpdateTable;
    QString KeyFields;

    std::unique_ptr<TRowData> NewRow() {
        auto row = std::make_unique<TRowData>();
        row->Id = NextId++;
        row->Values.resize(Defs.size());
        return row;
    }
    // Takes a row; before == nullptr appends it.
    TRowData* Add(std::unique_ptr<TRowData> row, TRowData* before);
    // Removes a row: kept among the pending deletes unless it was inserted.
    void Remove(TRowData* row);
    void Changed(TRowData* row);
    void Renumber(size_t from);
    // All views rebuild (after apply, cancel of all updates, a new read).
    void ResetViews();
    TRowData* FindId(quint64 id) const;

    // The highest whole number in a column over every row. It is read once and then
    // kept up to date as rows are added, so that numbering each new row of a long
    // import does not read the whole table again; any other change forgets it.
    std::optional<qint64> HighestInt(int column);
    void ForgetHighest() { Highest.clear(); }

private:
    struct THighest {
        bool Known = false;
        std::optional<qint64> Value;
    };
    std::vector<THighest> Highest;
    static void Take(THighest& h, const QVariant& v);
};
