#pragma once

#include "sheets/controls/utDataSetModel.h"

#include <QHash>
#include <QSet>

// The model a sheet grid shows its table through: the data set model, plus what the
// grid's stored columns say — each column names its field in the header (so the grid
// finds it by name), shows its stored title, and may be read-only on its own.
class TSheetGridModel : public TDataSetModel {
    Q_OBJECT
public:
    using TDataSetModel::TDataSetModel;

    // The title a column shows instead of the field's display label (empty: the label).
    void SetColumnTitle(const QString& fieldName, const QString& title);
    // A column that cannot be edited in this grid although its field can.
    void SetColumnReadOnly(const QString& fieldName, bool readOnly);
    bool ColumnReadOnly(const QString& fieldName) const;
    void ClearColumnSettings();

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QHash<QString, QString> FTitles; // lower-case field name
    QSet<QString> FReadOnly;         // lower-case field names
};
