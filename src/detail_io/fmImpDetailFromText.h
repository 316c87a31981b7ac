#pragma once

#include "detail_io/fmImpDetailBase.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;

// "导入文本配置": how the lines of a delimited text file go into a detail table, with
// the separators ("逗号", "分号", "其他" with its characters) and the encoding the file
// was read in. The OK checks need the file's lines.
class TImpDetailFromTextForm : public TImpDetailBaseForm {
    Q_OBJECT
public:
    TImpDetailFromTextForm(const QStringList& lines, const QString& encoding, QWidget* parent = nullptr);

    void SetSettings(const TDetailImportSettings& settings) override;
    TDetailImportSettings Settings() const override;

protected:
    QString Validate() override;

private:
    QStringList FLines;
    QCheckBox* FComma;
    QCheckBox* FSemi;
    QCheckBox* FOther;
    QLineEdit* FOtherSep;
    QLabel* FEncoding;
};
