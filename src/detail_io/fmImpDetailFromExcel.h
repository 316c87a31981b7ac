#pragma once

#include "detail_io/fmImpDetailBase.h"

class QComboBox;

// "导入Excel配置": which worksheet of the workbook and which of its columns go into a
// detail table.
class TImpDetailFromExcelForm : public TImpDetailBaseForm {
    Q_OBJECT
public:
    TImpDetailFromExcelForm(const QStringList& sheetNames, QWidget* parent = nullptr);

    // The worksheet chosen (index into the names), -1 for none.
    int SheetIndex() const;
    QComboBox* SheetCombo() const { return FSheet; }

protected:
    QString Validate() override;

private:
    QComboBox* FSheet;
};
