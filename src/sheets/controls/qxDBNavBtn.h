#pragma once

#include "sheets/controls/qxLayoutButton.h"

#include <QList>
#include <QMetaObject>

class TDataSet;
class TDataSource;

// A button of a sheet layout that moves through or edits the rows of a table (first,
// prior, …, query). It follows its table through the data source the binding pass
// gives it: it is enabled only when its action makes sense (moving away from the
// first or last row, editing a table that can be changed, deleting from a table with
// rows). A click acts on the table before the layout's own click handlers run.
class TqxDBNavBtn : public TLayoutButton {
    Q_OBJECT
    Q_PROPERTY(QObject* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TqxNavBtnStyle qxBtnStyle READ qxBtnStyle WRITE SetQxBtnStyle)
    Q_PROPERTY(bool ConfirmDelete MEMBER ConfirmDelete)
public:
    enum TqxNavBtnStyle {
        qxbsFirst,
        qxbsPrior,
        qxbsNext,
        qxbsLast,
        qxbsAppend,
        qxbsDelete,
        qxbsEdit,
        qxbsClear,
        qxbsQuery
    };
    Q_ENUM(TqxNavBtnStyle)

    explicit TqxDBNavBtn(QWidget* parent = nullptr);
    TLayoutDataLink* DataLink() override { return &FData; }

    QObject* DataSource() const { return FData.DataSource; }
    // Links the button to a table (a TDataSource; anything else unlinks it).
    void SetDataSource(QObject* source);
    TqxNavBtnStyle qxBtnStyle() const { return FStyle; }
    void SetQxBtnStyle(TqxNavBtnStyle style);
    bool ConfirmDelete = true;

    // The table the button acts on, or null when it has none or it is closed.
    TDataSet* DataSet() const;
    // Recomputes the enabled state from the table.
    void UpdateEnabled();
    // What a click does to the table: move, append, edit, delete (after "删除记录吗?"
    // when ConfirmDelete), clear every row from the last one, or open the search window.
    void NavClick();

protected:
    QIcon DefaultIcon() const override;

private:
    TLayoutDataLink FData;
    TqxNavBtnStyle FStyle = qxbsFirst;
    QList<QMetaObject::Connection> FConnections;
};
