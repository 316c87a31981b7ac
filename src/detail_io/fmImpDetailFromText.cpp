/*
 * Adds the separator choice and the display of the file's encoding to the shared import settings
 * dialog, and checks the settings against the lines of the text. SetSettings and Settings extend
 * the base versions with the separator fields. Validate takes one snapshot of the settings and
 * goes from separators to rows to columns, since counting columns needs both a separator and an
 * existing start line.
 */
#include "fmImpDetailFromText.h"

#include "detail_io/utDelimitedText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TImpDetailFromTextForm::TImpDetailFromTextForm(const QStringList& lines, const QString& encoding,
                                               QWidget* parent)
    : TImpDetailBaseForm(parent), FLines(lines) {
    setObjectName(QStringLiteral("ImpDetailFromTextForm"));
    setWindowTitle(QStringLiteral("导入文本配置"));
    auto* group = new QGroupBox(QStringLiteral("分隔符号"), this);
    group->setObjectName(QStringLiteral("SepGroup"));
    auto* row = new QHBoxLayout(group);
    FComma = new QCheckBox(QStringLiteral("逗号"), group);
    FComma->setObjectName(QStringLiteral("CommaCheck"));
    FSemi = new QCheckBox(QStringLiteral("分号"), group);
    FSemi->setObjectName(QStringLiteral("SemiCheck"));
    FOther = new QCheckBox(QStringLiteral("其他"), group);
    FOther->setObjectName(QStringLiteral("OtherSepCheck"));
    FOtherSep = new QLineEdit(group);
    FOtherSep->setObjectName(QStringLiteral("OtherSepEdit"));
    FOtherSep->setMaximumWidth(80);
    FOtherSep->setEnabled(false);
    row->addWidget(FComma);
    row->addWidget(FSemi);
    row->addWidget(FOther);
    row->addWidget(FOtherSep);
    row->addStretch();
    ExtraLayout()->addWidget(group);
    FEncoding = new QLabel(QStringLiteral("文件编码：%1").arg(encoding), this);
    FEncoding->setObjectName(QStringLiteral("EncodingLabel"));
    ExtraLayout()->addWidget(FEncoding);
    connect(FOther, &QCheckBox::toggled, FOtherSep, &QWidget::setEnabled);
}

void TImpDetailFromTextForm::SetSettings(const TDetailImportSettings& settings) {
    TImpDetailBaseForm::SetSettings(settings);
    FComma->setChecked(settings.Comma);
    FSemi->setChecked(settings.Semi);
    FOther->setChecked(settings.Other);
    FOtherSep->setText(settings.OtherSep);
    // Set directly because setChecked emits toggled only when the state changes.
    FOtherSep->setEnabled(settings.Other);
}

TDetailImportSettings TImpDetailFromTextForm::Settings() const {
    TDetailImportSettings settings = TImpDetailBaseForm::Settings();
    settings.Comma = FComma->isChecked();
    settings.Semi = FSemi->isChecked();
    settings.Other = FOther->isChecked();
    // Text left in the edit while its box is unchecked is not handed out.
    settings.OtherSep = settings.Other ? FOtherSep->text() : QString();
    return settings;
}

QString TImpDetailFromTextForm::Validate() {
    const TDetailImportSettings settings = Settings();
    // The second test catches a checked but empty custom separator even when comma or semicolon is
    // checked as well.
    if (settings.Separators().isEmpty() || (settings.Other && settings.OtherSep.isEmpty()))
        return QStringLiteral("没有指定分隔符号，无法导入！");
    if (QString rows = CheckRows(); !rows.isEmpty())
        return rows;
    const int first = settings.FirstRow();
    // FirstRow counts from 1: with 10 lines, 10 passes and 11 is refused. This has to come before
    // the start line is fetched below, as at() needs a valid index.
    if (FLines.size() < first)
        return QStringLiteral("起始行不能大于文件的总行数%1").arg(FLines.size());
    if (QString missing =
            CheckChosenColumns(QStringLiteral("请指定"), QStringLiteral("列与文本文件中的哪一列对应"));
        !missing.isEmpty())
        return missing;
    // The limit comes from the start line alone: if it has 3 columns, a chosen field may use
    // column 3 but not 4. Fields that are not chosen are not held to it.
    const int columns = DelimitedText::ColumnCount(FLines.at(first - 1), settings.Separators());
    for (const TImpColumn& c : settings.Columns)
        if (c.Chosen && c.Column > columns)
            return QStringLiteral("对应列不能超过文本文件起始行的总列数%1").arg(columns);
    return CheckAnyChosen();
}
