#pragma once

#include "sheets/controls/utLayoutControl.h"

#include <QStandardItemModel>
#include <QTableView>

namespace Layout {

// One column of a grid as the layout defines it.
struct TDBGridColumn {
    QString FieldName;
    QString TitleCaption;
    int Width = -1; // -1: not given
    bool ReadOnly = false;
    bool Visible = true;
    QStringList PickList;
    Qt::Alignment Alignment = Qt::AlignLeft;
    Qt::Alignment TitleAlignment = Qt::AlignLeft;
};

// A grid of a table's rows. Until a table is bound it shows the layout's columns with
// their titles and widths and no rows.
class TDBGrid : public QTableView, public TLayoutControl {
    Q_OBJECT
public:
    enum TGridOption {
        dgEditing = 1 << 0,
        dgAlwaysShowEditor = 1 << 1,
        dgTitles = 1 << 2,
        dgIndicator = 1 << 3,
        dgColumnResize = 1 << 4,
        dgColLines = 1 << 5,
        dgRowLines = 1 << 6,
        dgTabs = 1 << 7,
        dgRowSelect = 1 << 8,
        dgAlwaysShowSelection = 1 << 9,
        dgConfirmDelete = 1 << 10,
        dgCancelOnExit = 1 << 11,
        dgMultiSelect = 1 << 12,
    };

    explicit TDBGrid(QWidget* parent = nullptr);
    TLayoutDataLink* DataLink() override { return &FData; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QSize DefaultSize() const override { return QSize(320, 120); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void LayoutLoaded(TLayoutLoadContext& context) override;

    std::vector<TDBGridColumn> Columns;
    int Options = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                  dgConfirmDelete | dgCancelOnExit;
    bool ReadOnly = false;

    // Header data role naming the field a model column shows.
    static constexpr int FieldNameRole = Qt::UserRole;

    // Shows the columns on the current model: titles, widths and hidden columns. Model
    // columns are matched by their field name (header data of FieldNameRole, else the
    // header text); the placeholder shown before a table is bound, by position. A bound
    // table shows only the stored columns, in their stored order (all of its columns
    // when none are stored).
    void ApplyColumns();
    // Read-only grids never open an editor.
    void SetReadOnly(bool readOnly);
    // The column of the view showing a field, -1 when none.
    int ViewColumnOf(const QString& fieldName) const;

private:
    void ApplyOptions();
    TLayoutDataLink FData;
    QStandardItemModel* FPlaceholder;
};

} // namespace Layout
