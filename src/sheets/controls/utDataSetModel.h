#pragma once

#include "data/utDataSource.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

// A grid's view of a data source: one row per visible row of the data set, one
// column per visible field, the fields' display labels as headers. Read-only fields
// (and a read-only data set or model) cannot be edited; editing a cell moves the
// data set to that row, puts it into edit state and stores the value, and the row is
// posted when the grid moves to another row (or PostEdit is called). Pick lists of
// columns are offered through PickListRole and TPickListDelegate.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum { PickListRole = Qt::UserRole + 1, FieldNameRole, RowStateRole };

    explicit TDataSetModel(TDataSource* source = nullptr, QObject* parent = nullptr);

    TDataSource* DataSource() const { return FSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const { return FSource ? FSource->DataSet() : nullptr; }

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Items offered when a cell of the column is edited (empty: free text).
    void SetPickList(const QString& fieldName, const QStringList& items);
    QStringList PickList(const QString& fieldName) const;

    // The field shown in a column, nullptr when none.
    TDataField* FieldAt(int column) const;
    int ColumnOf(const QString& fieldName) const;
    // The error of the last refused edit (a value that does not fit its column).
    const QString& LastError() const { return FLastError; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Makes a row the data set's current row (posting an edit of another row).
    bool SetCurrentRow(int row);
    int CurrentRow() const;

Q_SIGNALS:
    // The data set's cursor moved: the grid follows with its current index.
    void CurrentRowChanged(int row);

private:
    void Reconnect();
    void Rebuild();
    void OnRecordChanged(TDataField* field);

    QPointer<TDataSource> FSource;
    QList<int> FColumns; // field index per model column
    int FRowCount = 0;
    bool FReadOnly = false;
    QHash<QString, QStringList> FPickLists; // lower-case field name
    QString FLastError;
    QList<QMetaObject::Connection> FConnections;
};

// Edits a cell with a combo box when its column has a pick list, a number column with
// an edit that takes only what the number can be (see TNumberValidator), other columns
// with the default editor.
class TPickListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
