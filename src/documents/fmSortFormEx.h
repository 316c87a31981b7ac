#pragma once

#include "data/utSortUtils.h"

#include <QDialog>

class QTreeWidget;
class QPushButton;

// The ordering dialog: a list of items (documents or pages) that the user puts into
// a new order with the move buttons or by dragging; OK confirms the order.
class TSortFormEx : public QDialog {
    Q_OBJECT
public:
    explicit TSortFormEx(QWidget* parent = nullptr);

    // Shows the items in their order under the caption, the column caption over the
    // list. The first item is selected.
    void SetItems(const QString& caption, const QString& columnCaption, const QList<TSortItem>& items);
    // The items in the order shown.
    QList<TSortItem> Items() const;
    int CurrentIndex() const;
    void SetCurrentIndex(int index);

    QTreeWidget* List() const { return FList; }

    // The moves of the selected item; each keeps it selected.
    void UpBtnClick();
    void DownBtnClick();
    void TopBtnClick();
    void BottomBtnClick();

private:
    void MoveCurrentTo(int target);
    void UpdateButtons();

    QTreeWidget* FList = nullptr;
    QPushButton* FTopBtn = nullptr;
    QPushButton* FUpBtn = nullptr;
    QPushButton* FDownBtn = nullptr;
    QPushButton* FBottomBtn = nullptr;
    QPushButton* FOkBtn = nullptr;
    QPushButton* FCancelBtn = nullptr;
};

// Installs the ordering dialog for the data layer's EditDocumentOrder and
// EditPageOrder (TService<TOrderDialog>); run once at start.
void RegisterDocumentWindows();
