#pragma once

#include "sheets/qxLayoutButton.h"

// A button of a sheet layout that moves through or edits the rows of a table
// (first, prior, …, query). What a click does is given to it by the sheet module; this
// class holds what the layout stores.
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
    void SetDataSource(QObject* source) { FData.DataSource = source; }
    TqxNavBtnStyle qxBtnStyle() const { return FStyle; }
    void SetQxBtnStyle(TqxNavBtnStyle style);
    bool ConfirmDelete = true;

protected:
    QIcon DefaultIcon() const override;

private:
    TLayoutDataLink FData;
    TqxNavBtnStyle FStyle = qxbsFirst;
};
