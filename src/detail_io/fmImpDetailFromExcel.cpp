/*
 * Adds a worksheet picker to the shared import settings dialog and requires a choice there before
 * the shared checks run.
 */
#include "fmImpDetailFromExcel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

TImpDetailFromExcelForm::TImpDetailFromExcelForm(const QStringList& sheetNames, QWidget* parent)
    : TImpDetailBaseForm(parent) {
    setObjectName(QStringLiteral("ImpDetailFromExcelForm"));
    setWindowTitle(QStringLiteral("导入Excel配置"));
    auto* row = new QHBoxLayout;
    FSheet = new QComboBox(this);
    FSheet->setObjectName(QStringLiteral("SheetCombo"));
    FSheet->addItems(sheetNames);
    // With no sheet names the index is -1, which Validate refuses; otherwise the first sheet is
    // preselected.
    FSheet->setCurrentIndex(sheetNames.isEmpty() ? -1 : 0);
    FSheet->setMinimumWidth(180);
    auto* label = new QLabel(QStringLiteral("工作表："), this);
    label->setBuddy(FSheet);
    row->addWidget(label);
    row->addWidget(FSheet);
    row->addStretch();
    ExtraLayout()->addLayout(row);
}

int TImpDetailFromExcelForm::SheetIndex() const {
    return FSheet->currentIndex();
}

// The first failing check supplies the message. CheckAnyChosen is needed at the end because
// CheckChosenColumns passes when no field is chosen at all.
QString TImpDetailFromExcelForm::Validate() {
    if (SheetIndex() < 0)
        return QStringLiteral("请选择工作表！");
    if (QString rows = CheckRows(); !rows.isEmpty())
        return rows;
    if (QString missing = CheckChosenColumns(QStringLiteral("请指定"), QStringLiteral("列与Exce对应的列"));
        !missing.isEmpty())
        return missing;
    return CheckAnyChosen();
}
