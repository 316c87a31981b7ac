/*
 * Builds the common part of the import settings dialogs and carries a TDetailImportSettings into
 * the widgets and back. SetSettings makes one grid row for each column entry, and from then on the
 * widgets are found by row number, so grid rows, FColumns and FLastGood must stay in step.
 * Settings starts from the stored copy and overwrites what the widgets show. A column entry is
 * checked when its editing ends and again on OK, which then asks the derived class's Validate and
 * accepts the dialog if the message is empty.
 */
#include "fmImpDetailBase.h"

#include "platform/qxError.h"
#include "platform/qxPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Grid column of the check boxes; the header labels and column widths set in the constructor
// depend on the same position.
constexpr int kChooseColumn = 2;

QSpinBox* RowEdit(const QString& name, QWidget* parent) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    // Six digits at most; a spin box takes digits (and Backspace) only.
    edit->setRange(0, 999999);
    edit->setMinimumWidth(100);
    return edit;
}
} // namespace

TImpDetailBaseForm::TImpDetailBaseForm(QWidget* parent) : QDialog(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* rows = new QHBoxLayout;
    FStartRow = RowEdit(QStringLiteral("StartRowEdit"), this);
    FEndRow = RowEdit(QStringLiteral("EndRowEdit"), this);
    auto* startLabel = new QLabel(QStringLiteral("起始行："), this);
    startLabel->setBuddy(FStartRow);
    auto* endLabel = new QLabel(QStringLiteral("结束行："), this);
    endLabel->setBuddy(FEndRow);
    auto* endHint = new QLabel(QStringLiteral("（0表示到最后一行）"), this);
    rows->addWidget(startLabel);
    rows->addWidget(FStartRow);
    rows->addSpacing(16);
    rows->addWidget(endLabel);
    rows->addWidget(FEndRow);
    rows->addWidget(endHint);
    rows->addStretch();
    layout->addLayout(rows);
    // Added while still empty to reserve the place above the grid; a derived constructor runs
    // later and fills it.
    FExtra = new QVBoxLayout;
    layout->addLayout(FExtra);

    FGrid = new QTableWidget(0, 3, this);
    FGrid->setObjectName(QStringLiteral("ColumnGrid"));
    FGrid->setHorizontalHeaderLabels(
        {QStringLiteral("导入列"), QStringLiteral("对应列"), QStringLiteral("选择")});
    FGrid->verticalHeader()->hide();
    FGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    FGrid->setColumnWidth(1, 90);
    FGrid->setColumnWidth(2, 50);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setMinimumSize(380, 240);
    layout->addWidget(FGrid, 1);

    auto* buttons = new QHBoxLayout;
    FSelectAll = new QPushButton(QStringLiteral("全部选择"), this);
    FSelectAll->setObjectName(QStringLiteral("SelectAllBtn"));
    FUnSelectAll = new QPushButton(QStringLiteral("取消全选"), this);
    FUnSelectAll->setObjectName(QStringLiteral("UnSelectAllBtn"));
    auto* ok = new QPushButton(QStringLiteral("确　定"), this);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取　消"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(FSelectAll);
    buttons->addWidget(FUnSelectAll);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(FSelectAll, &QPushButton::clicked, this, &TImpDetailBaseForm::SelectAllBtnClick);
    connect(FUnSelectAll, &QPushButton::clicked, this, &TImpDetailBaseForm::UnSelectAllBtnClick);
    // Validate is pure virtual here, which is fine for this connection: the slot runs on a click,
    // when the derived object is complete.
    connect(ok, &QPushButton::clicked, this, &TImpDetailBaseForm::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 420);
}

// Null when the row is out of range or has no combo box; qobject_cast passes a null pointer
// through.
QComboBox* TImpDetailBaseForm::ColumnEdit(int row) const {
    return qobject_cast<QComboBox*>(FGrid->cellWidget(row, 1));
}

QCheckBox* TImpDetailBaseForm::ChooseCheck(int row) const {
    return qobject_cast<QCheckBox*>(FGrid->cellWidget(row, kChooseColumn));
}

// Can be called again: setCellWidget deletes the widget it replaces, and FLastGood is rebuilt from
// the start so that its index stays the row number.
void TImpDetailBaseForm::SetSettings(const TDetailImportSettings& settings) {
    // The whole struct is kept so that members without a widget here come back unchanged from
    // Settings.
    FSettings = settings;
    FColumns = settings.Columns;
    FStartRow->setValue(settings.StartRow);
    FEndRow->setValue(settings.EndRow);
    FGrid->setRowCount(int(FColumns.size()));
    FLastGood.clear();
    for (int row = 0; row < FColumns.size(); ++row) {
        const TImpColumn& c = FColumns.at(row);
        auto* name = new QTableWidgetItem(c.Description);
        // Leaving out Qt::ItemIsEditable keeps the description read-only.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        FGrid->setItem(row, 0, name);
        auto* edit = new QComboBox(FGrid);
        edit->setObjectName(QStringLiteral("ColumnEdit%1").arg(row));
        edit->setEditable(true);
        // Keeps a typed number from being added to the drop-down list.
        edit->setInsertPolicy(QComboBox::NoInsert);
        // The blank first entry lets the user clear the assignment by picking.
        edit->addItem(QString());
        for (int n = 1; n <= 10; ++n)
            edit->addItem(QString::number(n));
        // Column 0 means unassigned and is shown as an empty entry; Settings turns empty text back
        // into 0.
        const QString text = c.Column > 0 ? QString::number(c.Column) : QString();
        edit->setEditText(text);
        FLastGood << text;
        FGrid->setCellWidget(row, 1, edit);
        // Typing ends with editingFinished and picking from the list with activated, so both lead
        // to the same check. The row is captured by value and stays right as long as rows are not
        // moved.
        connect(edit->lineEdit(), &QLineEdit::editingFinished, this, [this, row] { ColumnEditDone(row); });
        connect(edit, &QComboBox::activated, this, [this, row] { ColumnEditDone(row); });
        auto* choose = new QCheckBox(FGrid);
        choose->setObjectName(QStringLiteral("ChooseCheck%1").arg(row));
        choose->setChecked(c.Chosen);
        FGrid->setCellWidget(row, kChooseColumn, choose);
    }
}

TDetailImportSettings TImpDetailBaseForm::Settings() const {
    TDetailImportSettings settings = FSettings;
    settings.StartRow = FStartRow->value();
    settings.EndRow = FEndRow->value();
    settings.Columns = FColumns;
    for (int row = 0; row < FColumns.size(); ++row) {
        TImpColumn& c = settings.Columns[row];
        const QString text = ColumnEdit(row) ? ColumnEdit(row)->currentText().trimmed() : QString();
        // An entry that is refused, or a missing widget, yields 0 like an empty one, so callers
        // see it as unassigned and never get a number out of range.
        c.Column = ColumnTextValid(text) ? text.toInt() : 0;
        c.Chosen = ChooseCheck(row) && ChooseCheck(row)->isChecked();
    }
    return settings;
}

bool TImpDetailBaseForm::ColumnTextValid(const QString& text) {
    if (text.isEmpty())
        return true;
    // Compares with the ASCII digits, so signs, inner spaces and full-width digits are refused.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    // Cutting to five characters keeps toInt from overflowing on long input, and the size test
    // then refuses anything over four. So 1000 and 0007 pass, while 0, 1001 and 00007 do not.
    const int n = text.left(5).toInt();
    return text.size() <= 4 && n >= 1 && n <= 1000;
}

// Stores an accepted entry as the new fallback; a refused one is reported and replaced by the last
// entry taken for that row.
void TImpDetailBaseForm::ColumnEditDone(int row) {
    QComboBox* edit = ColumnEdit(row);
    if (!edit || FRefusing)
        return;
    const QString text = edit->currentText().trimmed();
    if (ColumnTextValid(text)) {
        FLastGood[row] = text;
        return;
    }
    // The message box takes the focus, which would finish the edit a second time.
    FRefusing = true;
    ShowError(QStringLiteral("列序号应为1至1000的正整数"));
    edit->setEditText(FLastGood.value(row));
    edit->setFocus();
    // Cleared after the text and the focus are back, so signals raised by those calls are ignored
    // too.
    FRefusing = false;
}

QString TImpDetailBaseForm::CheckRows() const {
    if (FStartRow->value() < 0 || FEndRow->value() < 0)
        return QStringLiteral("导入的起始行和结束行都不能小于零！");
    // An end row of 0 is exempt because it stands for the last row. With start row 5, end rows 0
    // and 5 pass and 3 is refused.
    if (FEndRow->value() != 0 && FEndRow->value() < FStartRow->value())
        return QStringLiteral("结束行不能小于起始行！");
    return QString();
}

// Reads the widgets through Settings, so an empty entry counts as column 0. Fields that are not
// chosen may stay without a column.
QString TImpDetailBaseForm::CheckChosenColumns(const QString& before, const QString& after) const {
    const TDetailImportSettings settings = Settings();
    for (const TImpColumn& c : settings.Columns)
        if (c.Chosen && c.Column < 1)
            return before + c.Description + after;
    return QString();
}

QString TImpDetailBaseForm::CheckAnyChosen() const {
    const TDetailImportSettings settings = Settings();
    for (const TImpColumn& c : settings.Columns)
        if (c.Chosen)
            return QString();
    return QStringLiteral("请选择要导入的列！");
}

void TImpDetailBaseForm::OkBtnClick() {
    // An entry still being typed is checked before anything else.
    for (int row = 0; row < FColumns.size(); ++row) {
        const QString text = ColumnEdit(row) ? ColumnEdit(row)->currentText().trimmed() : QString();
        if (!ColumnTextValid(text)) {
            // Shows the message and restores the last good entry. OK still stops here, so the user
            // sees the restored value before confirming again.
            ColumnEditDone(row);
            return;
        }
    }
    QString message;
    // Qt does not support exceptions leaving a slot, so a check that throws ends as a message and
    // the dialog stays open.
    try {
        message = Validate();
    } catch (const EQxError& e) {
        Prompter().Message(TMsgKind::Error, e.Message(), TMsgButtons::Ok, QStringLiteral("错误"));
        return;
    } catch (const std::exception& e) {
        Prompter().Message(TMsgKind::Error, QString::fromUtf8(e.what()), TMsgButtons::Ok,
                           QStringLiteral("错误"));
        return;
    }
    if (!message.isEmpty()) {
        ShowError(message);
        return;
    }
    accept();
}

// Relies on SetSettings having put a check box in each grid row, as the pointer is used without a
// test. The button just used is disabled and its opposite enabled.
void TImpDetailBaseForm::SelectAllBtnClick() {
    for (int row = 0; row < FGrid->rowCount(); ++row)
        ChooseCheck(row)->setChecked(true);
    FSelectAll->setEnabled(false);
    FUnSelectAll->setEnabled(true);
}

void TImpDetailBaseForm::UnSelectAllBtnClick() {
    for (int row = 0; row < FGrid->rowCount(); ++row)
        ChooseCheck(row)->setChecked(false);
    FUnSelectAll->setEnabled(false);
    FSelectAll->setEnabled(true);
}
