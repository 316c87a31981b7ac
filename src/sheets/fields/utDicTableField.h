#pragma once

#include "data/utDataSet.h"
#include "sheets/fields/utCustomField.h"

class TDataSource;

// Kind 124: a lookup of a dictionary table of the configuration. The column stores
// the key of the chosen row; the companion columns <name>_Index and <name>_Name get
// the key and the shown text. The definition (InFieldTypeCharInfo) is "$"-separated:
// "$table$key$index$fields$" (six items, owner "qxMis") or
// "$owner$table$key$index$fields$"; the fields are ";"-separated and the one at the
// index is shown. "DicLinkage" operations filter the dictionary.
class TDicTableField : public TCustomField {
    Q_OBJECT
public:
    explicit TDicTableField(QObject* parent = nullptr);
    ~TDicTableField() override;

    void AttachControl(QWidget* control) override;
    void SetCharInfo(const QString& text) override;
    void NotifyDependents(bool mainRecord) override;
    void HandleOperation(const QString& name, const QVariant& value) override;

    TDataSetPtr LookupData;
    TDataSource* LookupSource;
    QString DicOwner;
    QString DicTable;
    QString KeyField;
    int ListFieldIndex = 0;
    QString ListFields;
    int DropDownWidth = 0; // characters
    // Display width of each list field: its longest text plus one.
    const QList<int>& ListWidths() const { return FWidths; }
    // The list field shown (at ListFieldIndex).
    QString ShownField() const;

protected:
    bool DictionaryText(const QString& column, QString& text) override;

private:
    void ComputeWidths();
    // Puts the dictionary on the row of the current value; false when none has it.
    bool LocateValue();
    QList<int> FWidths;
};
