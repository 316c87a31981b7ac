/*
 * Lets the user assemble an ordered list of columns and writes those columns of a data set to a
 * path, as delimited text or as a workbook. The source list is filled once in the order of
 * FColumns, so a row there is also an index into FColumns. An item of the destination list carries
 * that index in Qt::UserRole, and its position gives the place in the export. The buttons edit the
 * destination list, and OK turns it back into columns, writes them and closes the window once the
 * write has succeeded.
 */
#include "fmExpDetail.h"

#include "data/utDataSet.h"
#include "platform/fmProgress.h"
#include "platform/qxPrompter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QPushButton* Button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}
} // namespace

// The row set is held by reference, so the caller must keep it alive until the dialog is gone; the
// columns and the path are copied.
TExpDetailForm::TExpDetailForm(const TDataSet& rows, const QList<TExportColumn>& columns, const QString& path,
                               bool spreadsheet, const QString& renamedFrom, QWidget* parent)
    : QDialog(parent), FRows(rows), FColumns(columns), FPath(path), FSpreadsheet(spreadsheet),
      FRenamedFrom(renamedFrom) {
    setObjectName(QStringLiteral("ExpDetailForm"));
    setWindowTitle(QStringLiteral("明细表导出"));
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    FSource = new QListWidget(this);
    FSource->setObjectName(QStringLiteral("SourceList"));
    FDest = new QListWidget(this);
    FDest->setObjectName(QStringLiteral("DestList"));
    for (const TExportColumn& c : FColumns)
        FSource->addItem(c.Caption);
    if (FSource->count() > 0)
        FSource->setCurrentRow(0);
    auto* middle = new QVBoxLayout;
    auto* add = Button(QStringLiteral(">"), QStringLiteral("AddBtn"), this);
    auto* addAll = Button(QStringLiteral(">>"), QStringLiteral("AddAllBtn"), this);
    auto* remove = Button(QStringLiteral("<"), QStringLiteral("RemoveBtn"), this);
    auto* removeAll = Button(QStringLiteral("<<"), QStringLiteral("RemoveAllBtn"), this);
    auto* up = Button(QStringLiteral("上移"), QStringLiteral("UpBtn"), this);
    auto* down = Button(QStringLiteral("下移"), QStringLiteral("DownBtn"), this);
    middle->addStretch();
    for (QPushButton* b : {add, addAll, remove, removeAll})
        middle->addWidget(b);
    middle->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("明细表的列："), this));
    left->addWidget(FSource);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("导出的列："), this));
    right->addWidget(FDest);
    auto* order = new QHBoxLayout;
    order->addWidget(up);
    order->addWidget(down);
    right->addLayout(order);
    lists->addLayout(left, 1);
    lists->addLayout(middle);
    lists->addLayout(right, 1);
    layout->addLayout(lists, 1);

    FSepGroup = new QGroupBox(QStringLiteral("分隔符号"), this);
    FSepGroup->setObjectName(QStringLiteral("SepGroup"));
    auto* sep = new QGridLayout(FSepGroup);
    FComma = new QRadioButton(QStringLiteral("逗号"), FSepGroup);
    FComma->setObjectName(QStringLiteral("CommaRadio"));
    FSemi = new QRadioButton(QStringLiteral("分号"), FSepGroup);
    FSemi->setObjectName(QStringLiteral("SemiRadio"));
    FOther = new QRadioButton(QStringLiteral("其他分隔符"), FSepGroup);
    FOther->setObjectName(QStringLiteral("OtherRadio"));
    FOtherSep = new QLineEdit(FSepGroup);
    FOtherSep->setObjectName(QStringLiteral("OtherSepEdit"));
    FOtherSep->setMaximumWidth(80);
    // No separator is preselected, so the edit starts disabled to match the unchecked button.
    FOtherSep->setEnabled(false);
    FEncoding = new QComboBox(FSepGroup);
    FEncoding->setObjectName(QStringLiteral("EncodingCombo"));
    // GBK first: the survey and registration programs that read these files expect it.
    FEncoding->addItems({QStringLiteral("GBK"), QStringLiteral("UTF-8")});
    sep->addWidget(FComma, 0, 0);
    sep->addWidget(FSemi, 0, 1);
    sep->addWidget(FOther, 0, 2);
    sep->addWidget(FOtherSep, 0, 3);
    sep->addWidget(new QLabel(QStringLiteral("文件编码："), FSepGroup), 1, 0);
    sep->addWidget(FEncoding, 1, 1, 1, 2);
    layout->addWidget(FSepGroup);
    // toggled also fires when another radio button of the group takes the check away, so the edit
    // is disabled again; its text is kept.
    connect(FOther, &QRadioButton::toggled, FOtherSep, &QWidget::setEnabled);

    auto* buttons = new QHBoxLayout;
    auto* ok = Button(QStringLiteral("确 定"), QStringLiteral("OkBtn"), this);
    ok->setDefault(true);
    auto* cancel = Button(QStringLiteral("取 消"), QStringLiteral("CancelBtn"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &TExpDetailForm::AddBtnClick);
    connect(addAll, &QPushButton::clicked, this, &TExpDetailForm::AddAllBtnClick);
    connect(remove, &QPushButton::clicked, this, &TExpDetailForm::RemoveBtnClick);
    connect(removeAll, &QPushButton::clicked, this, &TExpDetailForm::RemoveAllBtnClick);
    // The lambdas supply the direction, which the clicked signal cannot carry.
    connect(up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(FSource, &QListWidget::itemDoubleClicked, this, &TExpDetailForm::AddBtnClick);
    connect(FDest, &QListWidget::itemDoubleClicked, this, &TExpDetailForm::RemoveBtnClick);
    connect(ok, &QPushButton::clicked, this, &TExpDetailForm::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 400);
    // The separator controls are still built for a workbook, so their pointers stay valid, and are
    // merely hidden. The size hint stands in for the real height, since nothing has been laid out
    // yet: a hint of 80 with a spacing of 6 gives a window height of 400 - 86 = 314.
    if (FSpreadsheet) {
        const int height = FSepGroup->sizeHint().height() + layout->spacing();
        FSepGroup->hide();
        resize(width(), 400 - height);
    }
}

// Walks the destination list from top to bottom, so the result has the order the user arranged.
// The index is checked against FColumns before it is used.
QList<TExportColumn> TExpDetailForm::ChosenColumns() const {
    QList<TExportColumn> chosen;
    for (int i = 0; i < FDest->count(); ++i) {
        const int index = FDest->item(i)->data(Qt::UserRole).toInt();
        if (index >= 0 && index < FColumns.size())
            chosen << FColumns.at(index);
    }
    return chosen;
}

// Appends the column at this source row. A row of -1, which currentRow gives when nothing is
// selected, is ignored, so callers need not test for it. Duplicates are found by index and not by
// caption, so two columns with the same caption can both be exported.
void TExpDetailForm::Add(int sourceRow) {
    if (sourceRow < 0 || sourceRow >= FColumns.size())
        return;
    for (int i = 0; i < FDest->count(); ++i)
        if (FDest->item(i)->data(Qt::UserRole).toInt() == sourceRow)
            return; // each column once
    auto* item = new QListWidgetItem(FColumns.at(sourceRow).Caption);
    item->setData(Qt::UserRole, sourceRow);
    // The list takes ownership of the item here.
    FDest->addItem(item);
    FDest->setCurrentItem(item);
}

// Moves the selection on after adding, so repeated clicks walk down the source list. On the last
// row the selection stays, and further clicks are dropped by Add as duplicates.
void TExpDetailForm::AddBtnClick() {
    Add(FSource->currentRow());
    if (FSource->currentRow() + 1 < FSource->count())
        FSource->setCurrentRow(FSource->currentRow() + 1);
}

// Columns chosen earlier keep their place and the rest follow in source order: with four columns
// and 2 already chosen, the result is 2, 0, 1, 3.
void TExpDetailForm::AddAllBtnClick() {
    for (int i = 0; i < FSource->count(); ++i)
        Add(i);
}

void TExpDetailForm::RemoveBtnClick() {
    const int row = FDest->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item back to the caller, so it has to be deleted here.
    delete FDest->takeItem(row);
    // Selects the item that moved up into the gap, or the new last one: removing row 2 of three
    // leaves two items, and qMin(2, 1) selects row 1.
    if (FDest->count() > 0)
        FDest->setCurrentRow(qMin(row, FDest->count() - 1));
}

void TExpDetailForm::RemoveAllBtnClick() {
    FDest->clear();
}

void TExpDetailForm::MoveSelected(int step) {
    const int row = FDest->currentRow();
    const int to = row + step;
    // The row needs its own test: with nothing selected, -1 + 1 gives target 0, which would pass
    // the range check.
    if (row < 0 || to < 0 || to >= FDest->count())
        return;
    // The target counts rows after the removal, so it needs no correction when moving down: taking
    // A from A B C leaves B C, and inserting at 1 gives B A C.
    QListWidgetItem* item = FDest->takeItem(row);
    FDest->insertItem(to, item);
    FDest->setCurrentRow(to);
}

// Each failed check or write returns with the dialog still open, so the user's choices survive for
// another try.
void TExpDetailForm::OkBtnClick() {
    QString separator;
    if (!FSpreadsheet) {
        if (FComma->isChecked())
            separator = QStringLiteral(",");
        else if (FSemi->isChecked())
            separator = QStringLiteral(";");
        else if (FOther->isChecked())
            separator = FOtherSep->text();
        // Covers both no button checked and an empty custom separator. The text is not trimmed, so
        // a single space counts as a separator.
        if (separator.isEmpty()) {
            ShowError(QStringLiteral("没有指定分隔符号，无法导出！"));
            return;
        }
    }
    const QList<TExportColumn> columns = ChosenColumns();
    if (columns.isEmpty()) {
        ShowError(QStringLiteral("请选择要导出的列！"));
        return;
    }
    QString error;
    if (FSpreadsheet) {
        ShowWaitWindow();
        SetWaitText(QStringLiteral("正在保存EXCEL文件......"));
        error = WriteDetailSpreadsheet(FRows, columns, FPath);
        // Closed before the result is looked at, so the wait window is gone before a success or
        // error box opens.
        CloseWaitWindow();
    } else {
        // Index 1 is UTF-8 by the order in which the constructor fills the combo box; the two must
        // change together.
        error = WriteDetailText(FRows, columns, separator, FEncoding->currentIndex() == 1, FPath);
    }
    if (!error.isEmpty()) {
        ShowError(QStringLiteral("保存失败，请检查文件是否正在被编辑！\n%1").arg(error));
        return;
    }
    // FRenamedFrom merely selects the longer message; the name shown is FPath, where the workbook
    // was written.
    if (!FSpreadsheet)
        ShowInfo(QStringLiteral("明细导出完成！"));
    else if (FRenamedFrom.isEmpty())
        ShowInfo(QStringLiteral("保存EXCEL文件成功"));
    else
        ShowInfo(QStringLiteral("保存EXCEL文件成功\n本程序以Excel 2007及以上版本的格式保存，文件名为：\n%1")
                     .arg(QDir::toNativeSeparators(FPath)));
    accept();
}
