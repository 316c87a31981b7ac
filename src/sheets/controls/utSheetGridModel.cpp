/*
 * Lays a grid's own column settings over the data set model. Settings are keyed by lower-case
 * field name rather than column number, so they follow a field when columns move. Header and flag
 * queries look them up on demand and otherwise pass on the base model's answer.
 */
#include "utSheetGridModel.h"

#include "sheets/controls/qxDBGrid.h"

void TSheetGridModel::SetColumnTitle(const QString& fieldName, const QString& title) {
    if (title.isEmpty())
        FTitles.remove(fieldName.toLower());
    else
        FTitles.insert(fieldName.toLower(), title);
    // Without columns the last section would be -1, which is no valid range. The whole header is
    // announced because the title is stored by name, not by position.
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TSheetGridModel::SetColumnReadOnly(const QString& fieldName, bool readOnly) {
    if (readOnly)
        FReadOnly.insert(fieldName.toLower());
    else
        FReadOnly.remove(fieldName.toLower());
}

bool TSheetGridModel::ColumnReadOnly(const QString& fieldName) const {
    return FReadOnly.contains(fieldName.toLower());
}

void TSheetGridModel::ClearColumnSettings() {
    FTitles.clear();
    FReadOnly.clear();
}

QVariant TSheetGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (const TDataField* field = FieldAt(section)) {
            if (role == Layout::TDBGrid::FieldNameRole)
                return field->FieldName();
            if (role == Qt::DisplayRole) {
                const auto it = FTitles.constFind(field->FieldName().toLower());
                if (it != FTitles.cend())
                    return *it;
            }
        }
    }
    return TDataSetModel::headerData(section, orientation, role);
}

Qt::ItemFlags TSheetGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = TDataSetModel::flags(index);
    // The flag is only taken away, so a field the base model holds read-only cannot become
    // editable here.
    if (const TDataField* field = FieldAt(index.column()); field && ColumnReadOnly(field->FieldName()))
        result &= ~Qt::ItemIsEditable;
    return result;
}
