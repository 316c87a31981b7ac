#pragma once

#include "sheets/fields/utSheetHooks.h"
#include "sheets/windows/utFieldSelectDef.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The detail-field selection window: the optional columns of a detail table in a
// tree read from the field's definition file; the ticked columns become the list
// of columns its grid shows.
class TDetailSheetFieldSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TDetailSheetFieldSelectForm(QWidget* parent = nullptr);

    // Reads <program folder><inFieldId>.xml and ticks the columns of the comma list.
    // False, after telling the clerk why, when the file is missing or cannot be read.
    bool Prepare(int inSheetId, int inFieldId, const QString& current);
    // Builds the tree from a definition and ticks the listed columns.
    void Load(const TFieldSelectDef& def, const QString& current);

    QTreeWidget* FieldsTree() const { return FFieldsTree; }
    // The fieldIDs of the ticked columns in tree order, joined by ",".
    QString CheckedList() const;
    // The list taken by OK.
    QString Result() const { return FResult; }

public Q_SLOTS:
    void Button1Click(); // 确定
    void Button3Click(); // 全部清空

private:
    QTreeWidget* FFieldsTree;
    QPushButton* FButton1;
    QPushButton* FButton2;
    QPushButton* FButton3;
    QString FResult;
};

// The window as the "setdisplayfield" button reaches it.
class TDisplayFieldChooser : public IDisplayFieldChooser {
public:
    std::optional<QString> ChooseDisplayFields(int inSheetId, int inFieldId, const QString& current) override;
};
