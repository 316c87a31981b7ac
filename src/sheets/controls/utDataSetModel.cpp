/*
 * Presents the rows of a data set as a Qt table model and supplies the cell editors for it.
 * Rebuild takes a snapshot of the visible fields and the row count, and signals of the data source
 * either reset the model or repaint the current row. Cells are read by row number without moving
 * the data set, while an edit first makes its row the current one and then writes through the
 * field. The delegate picks the editor for a cell and hands the result back through setData.
 */
#include "utDataSetModel.h"

#include "data/utNumberValidator.h"
#include "platform/qxError.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

namespace {

// The number column of a cell of a data-set model, or null.
TDataField* NumberField(const QModelIndex& index) {
    // The cast fails when the view works on another model, such as a proxy; the delegate then
    // falls back to the standard editors.
    const auto* model = qobject_cast<const TDataSetModel*>(index.model());
    TDataField* field = model ? model->FieldAt(index.column()) : nullptr;
    return field && IsNumericKind(field->Kind()) ? field : nullptr;
}

} // namespace

TDataSetModel::TDataSetModel(TDataSource* source, QObject* parent) : QAbstractTableModel(parent) {
    SetDataSource(source);
}

// Connections to the former source are cut first, so its signals cannot reset the model any more.
// A null source leaves an empty model.
void TDataSetModel::SetDataSource(TDataSource* source) {
    for (const auto& c : FConnections)
        disconnect(c);
    FConnections.clear();
    FSource = source;
    if (FSource) {
        FConnections << connect(FSource, &TDataSource::ActiveChanged, this, &TDataSetModel::Rebuild);
        FConnections << connect(FSource, &TDataSource::DataSetChanged, this, &TDataSetModel::Rebuild);
        FConnections << connect(FSource, &TDataSource::LayoutChanged, this, &TDataSetModel::Rebuild);
        // Starting or cancelling an insert can change the number of rows. A state change that
        // keeps the count does not reset the model, because a reset would make views drop their
        // selection and open editors.
        FConnections << connect(FSource, &TDataSource::StateChanged, this, [this] {
            if (DataSet() && DataSet()->RecordCount() != FRowCount)
                Rebuild();
        });
        FConnections << connect(FSource, &TDataSource::RecordChanged, this, &TDataSetModel::OnRecordChanged);
        FConnections << connect(FSource, &TDataSource::DataSetScrolled, this,
                                [this] { Q_EMIT CurrentRowChanged(CurrentRow()); });
        FConnections << connect(FSource, &QObject::destroyed, this, [this] {
            // Must come before Rebuild, which then finds no data set and empties the model.
            FSource = nullptr;
            Rebuild();
        });
    }
    Rebuild();
}

// FColumns maps model columns to field indexes: with fields 0, 1 and 2 and field 1 hidden it holds
// 0 and 2, so model column 1 shows field 2. Without an active data set there are no rows or
// columns.
void TDataSetModel::Rebuild() {
    beginResetModel();
    FColumns.clear();
    FRowCount = 0;
    if (TDataSet* ds = DataSet(); ds && ds->Active()) {
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Field(i)->Visible())
                FColumns << i;
        FRowCount = ds->RecordCount();
    }
    endResetModel();
}

void TDataSetModel::OnRecordChanged(TDataField* field) {
    const int row = CurrentRow();
    if (row < 0)
        return;
    // A changed row count makes the known rows out of date, so the whole model is reset instead of
    // repainting one row.
    if (DataSet() && DataSet()->RecordCount() != FRowCount) {
        Rebuild();
        return;
    }
    if (field) {
        // A hidden field is not in FColumns; indexOf gives -1 and nothing is repainted.
        const int column = FColumns.indexOf(field->Index());
        if (column >= 0)
            Q_EMIT dataChanged(index(row, column), index(row, column));
    } else if (!FColumns.isEmpty()) {
        Q_EMIT dataChanged(index(row, 0), index(row, int(FColumns.size()) - 1));
    }
}

void TDataSetModel::SetReadOnly(bool value) {
    if (FReadOnly == value)
        return;
    FReadOnly = value;
    // Flags depend on FReadOnly, so views are told that all cells changed. An empty table is
    // skipped, as it has no valid first and last index.
    if (FRowCount > 0 && !FColumns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(FRowCount - 1, int(FColumns.size()) - 1));
}

// Names are kept in lower case, so lookups ignore case. An empty list removes the entry, and the
// column gets its ordinary editor again.
void TDataSetModel::SetPickList(const QString& fieldName, const QStringList& items) {
    if (items.isEmpty())
        FPickLists.remove(fieldName.toLower());
    else
        FPickLists.insert(fieldName.toLower(), items);
}

QStringList TDataSetModel::PickList(const QString& fieldName) const {
    return FPickLists.value(fieldName.toLower());
}

// Translates a model column to its field, and gives null without a data set or outside the known
// columns. A non-null result therefore also means that DataSet() is not null, which data and flags
// rely on.
TDataField* TDataSetModel::FieldAt(int column) const {
    TDataSet* ds = DataSet();
    if (!ds || column < 0 || column >= FColumns.size())
        return nullptr;
    return ds->Field(FColumns.at(column));
}

// Searches the visible columns only; a hidden or unknown field gives -1.
int TDataSetModel::ColumnOf(const QString& fieldName) const {
    for (int c = 0; c < FColumns.size(); ++c)
        if (TDataField* f = FieldAt(c); f && f->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The table is flat: a valid parent is a cell, and cells have no children.
int TDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FRowCount;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    TDataField* field = FieldAt(index.column());
    if (!field || index.row() < 0 || index.row() >= FRowCount)
        return QVariant();
    TDataSet* ds = DataSet();
    switch (role) {
    case Qt::DisplayRole:
        // The value is read by row number, so painting other rows does not move the current one.
        return field->FormatValue(ds->ValueAt(index.row(), field->Index()));
    case Qt::EditRole: {
        const QVariant v = ds->ValueAt(index.row(), field->Index());
        // A date, Bcd or Float value whose formatted text is empty goes to the editor as an empty
        // string, so the editor starts blank as the cell does.
        if (IsDateKind(field->Kind()) || field->Kind() == TFieldKind::Bcd ||
            field->Kind() == TFieldKind::Float)
            return field->FormatValue(v).isEmpty() ? QVariant(QString()) : QVariant(v);
        return v;
    }
    case Qt::TextAlignmentRole:
        return IsNumericKind(field->Kind()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case PickListRole:
        return PickList(field->FieldName());
    case FieldNameRole:
        return field->FieldName();
    case RowStateRole:
        return int(ds->RowStateAt(index.row()));
    default:
        return QVariant();
    }
}

// Writes one cell into its field and leaves posting the row to others. It emits no dataChanged
// itself; repainting relies on the source's signals, such as RecordChanged through
// OnRecordChanged.
bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TDataField* field = FieldAt(index.column());
    TDataSet* ds = DataSet();
    FLastError.clear();
    try {
        // Edit and SetValue work on the current row, so the row has to be changed first. If the
        // move fails, nothing is written.
        if (!SetCurrentRow(index.row()))
            return false;
        if (!ds->Edit())
            return false;
        field->SetValue(value);
    } catch (const EQxError& e) {
        FLastError = e.Message();
        return false;
    }
    return true;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    // Rows are numbered from 1 for the user.
    if (orientation == Qt::Vertical)
        return section + 1;
    TDataField* field = FieldAt(section);
    return field ? QVariant(field->DisplayLabel()) : QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    TDataField* field = FieldAt(index.column());
    if (!field)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Blob columns are not edited in a cell even when the rest of the grid is editable.
    if (!FReadOnly && !field->ReadOnly() && DataSet()->CanModify() && field->Kind() != TFieldKind::Blob)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDataSetModel::SetCurrentRow(int row) {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return false;
    // Staying on the same row skips SetRecNo, so an edit under way there is not disturbed by a
    // move.
    if (row == ds->CurrentIndex())
        return true;
    // Model rows count from 0 and record numbers from 1: row 0 is record 1.
    return ds->SetRecNo(row + 1);
}

int TDataSetModel::CurrentRow() const {
    TDataSet* ds = DataSet();
    return ds ? ds->CurrentIndex() : -1;
}

// A pick list wins over the number editor, so a number column with a list gets the combo box. The
// box is editable, so values outside the list can be typed too.
QWidget* TPickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    const QStringList items = index.data(TDataSetModel::PickListRole).toStringList();
    if (items.isEmpty()) {
        if (TDataField* field = NumberField(index)) {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The validator is created with the edit as its parent and goes away with it.
            edit->setValidator(TNumberValidator::ForField(field, edit));
            return edit;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(items);
    return box;
}

// The combo box starts with the text the cell displays. A number editor starts with the stored
// value instead of the formatted text, since a display format may add characters that the
// validator does not take.
void TPickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setCurrentText(index.data(Qt::DisplayRole).toString());
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && NumberField(index)) {
        // Cannot be null here: NumberField has already made the same cast successfully.
        const auto* model = qobject_cast<const TDataSetModel*>(index.model());
        const TDataField* field = NumberField(index);
        const QVariant v = model->DataSet()->ValueAt(index.row(), field->Index());
        edit->setText(!v.isValid() || v.isNull() ? QString() : v.toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

// Hands the editor's content to the model. Number text is passed on as text, so "-5" reaches the
// field's SetValue as a string.
void TPickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && NumberField(index)) {
        // A cell holds no text of its own to keep: a lone minus or point is no number
        // and leaves the cell empty.
        const QString text = edit->text();
        // "-" and "." hold no digit and are sent as an invalid variant, which stands for an empty
        // cell; "-0" holds one and is kept.
        const bool digit = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
        model->setData(index, digit ? QVariant(text) : QVariant(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
