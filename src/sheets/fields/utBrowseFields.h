#pragma once

#include "sheets/fields/utCustomField.h"

// Kind 108: shows the column SourceFieldName of another table (SourcePhyName),
// read-only. In a sheet with a detail table the source follows the detail's row
// number (PositionSource).
class TBrowseField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
    void AttachControl(QWidget* control) override;
    QString GetDisplayText() const override;
    // Puts the source table on the row with this DetailNum1 (unless the field is a
    // column of a kind-115 grid, which shows the source rows itself).
    void PositionSource(int detailNum);
    TSheetData* SourceData() const;
};

// Kind 115: a grid showing another detail table (SourcePhyName) read-only; each grid
// column shows the source column of the sheet field named like the column.
class TBrowseDetailField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
    void AttachControl(QWidget* control) override;
};

// Kind 109: copies the column SourceFieldName of the table SourcePhyName into its
// own column while that is empty or still holds the default; what the user typed is
// never overwritten.
class TCopyField : public TCustomField {
    Q_OBJECT
public:
    explicit TCopyField(QObject* parent = nullptr);
    void SetIntInfo(int value) override;
    void Calculate(bool mainRecord) override;
    bool TakesFromOtherSheets() const override;

private:
    TSheetData* SourceData() const;
    QString SourceText(TSheetData* source) const;
    // Writes the value into the own current row when it may; follow: the row is the
    // field's one value, which keeps following the source while it holds what was
    // copied last.
    void CopyInto(const QString& value, bool follow = false);
    QString FFollowed; // the value last copied into (or found equal to) the one row
    void FillInParallel(TSheetData* own, TSheetData* source);
    void PairByNumber(TSheetData* own, TSheetData* source);
    void IntoEveryRow(TSheetData* own, const QString& value);
};
