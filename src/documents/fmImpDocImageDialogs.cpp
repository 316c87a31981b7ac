/*
 * Asks the user for the settings of three image operations: the amounts to crop, a pixel format
 * with two options, and a new size. Each dialog builds its controls, adds the shared button pair
 * and ends its constructor with the common font, size and position. The crop and resize dialogs
 * check their input in accept and fill their public result members only when all of it is valid,
 * so those members are meaningful only after the dialog was accepted. The format dialog has
 * nothing to check, and its getters read the controls directly.
 */
#include "fmImpDocImageDialogs.h"

#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A dialog made without a parent belongs to the main window. Before a host exists the result is
// null and the dialog has no owner.
QWidget* Owner(QWidget* parent) {
    if (parent)
        return parent;
    return MainHost() ? MainHost()->MainWindow() : nullptr;
}

// A small dialog of fixed size in the program's font, centred on the main window.
void SetUpDialog(QDialog* dialog, const QString& caption, QSize client) {
    // setWindowFlags replaces the whole set, so the title bar and close button have to be named
    // again beside the fixed-size hint.
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    QFont f = dialog->font();
    f.setFamily(QStringLiteral("宋体"));
    f.setPixelSize(12);
    // Children without a font of their own inherit this one, including those created before the
    // call.
    dialog->setFont(f);
    dialog->resize(client);
    dialog->setSizeGripEnabled(false);
    // Half the client size is taken from the centre of the main window's frame: for 283 x 132 the
    // dialog starts 141 left of it and 66 above. Without a main window the position is left to the
    // system.
    if (QWidget* main = MainHost() ? MainHost()->MainWindow() : nullptr) {
        const QRect r = main->frameGeometry();
        dialog->move(r.center() - QPoint(client.width() / 2, client.height() / 2));
    }
}

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // accept is virtual, so this pointer to QDialog::accept still runs the override of a derived
    // dialog. That is how OK reaches the checks in the crop and resize forms.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// An integer typed with digits only (an empty box is not one).
bool DigitsValue(const QString& text, int* value) {
    // toInt fails on an empty text and on a number too large for int, and sets the value to 0
    // then; callers therefore read into locals first. A minus sign would pass here, so digits only
    // is a rule the boxes themselves have to keep.
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && !text.isEmpty();
}

} // namespace

// ---- crop ----------------------------------------------------------------------------

TImpDocCropForm::TImpDocCropForm(QWidget* parent) : QDialog(Owner(parent)) {
    setObjectName(QStringLiteral("ImpDocCropForm"));
    auto* grid = new QGridLayout;
    // Nine digits at most keep the number within int: 999999999 still fits. The pattern also
    // matches an empty box, which is left for accept to refuse.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QString::fromLatin1(name));
        // Digits only, and backspace.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
        e->setMinimumWidth(70);
        return e;
    };
    FLeft = edit("LeftEdit");
    FRight = edit("RightEdit");
    FTop = edit("TopEdit");
    FBottom = edit("BottomEdit");
    const std::pair<const char*, QLineEdit*> cells[] = {
        {"左：", FLeft}, {"右：", FRight}, {"上：", FTop}, {"下：", FBottom}};
    // Two label and edit pairs share a grid row. For i = 3 the row is 3 / 2 = 1, the label goes to
    // column 2 and its edit to column 3.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(cells[i].first), this);
        label->setBuddy(cells[i].second);
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(cells[i].second, i / 2, (i % 2) * 2 + 1);
    }
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(OkCancel(this));
    SetUpDialog(this, QStringLiteral("裁剪"), QSize(283, 132));
}

void TImpDocCropForm::accept() {
    int left = 0, right = 0, top = 0, bottom = 0;
    // One bad box is enough to show the message and keep the dialog open with everything typed
    // still there. Zero is valid and crops nothing from that side.
    if (!DigitsValue(FLeft->text(), &left) || !DigitsValue(FRight->text(), &right) ||
        !DigitsValue(FTop->text(), &top) || !DigitsValue(FBottom->text(), &bottom)) {
        Prompter().Message(TMsgKind::Information, QStringLiteral("输入值不合法！"), TMsgButtons::Ok);
        return;
    }
    Left = left;
    Right = right;
    Top = top;
    Bottom = bottom;
    QDialog::accept();
}

// ---- format --------------------------------------------------------------------------

TImpDocFrmtForm::TImpDocFrmtForm(int format, QWidget* parent) : QDialog(Owner(parent)) {
    setObjectName(QStringLiteral("ImpDocFrmtForm"));
    auto* box = new QGroupBox(QStringLiteral("图像格式"), this);
    box->setObjectName(QStringLiteral("ImageGroup"));
    auto* grid = new QGridLayout(box);
    FGroup = new QButtonGroup(this);
    // The position in this list is the button's id and so the number that Format returns and
    // SetFormat takes. Reordering the texts changes what those numbers mean to callers.
    const char* const items[] = {"黑白", "16级灰度", "256级灰度", "16色", "256色", "24位"};
    for (int i = 0; i < 6; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(items[i]), box);
        FGroup->addButton(radio, i);
        // Two columns: the grey formats beside the colour ones.
        grid->addWidget(radio, i % 3, i / 3);
    }
    FQCheck = new QCheckBox(QStringLiteral("纹理化"), this);
    FQCheck->setObjectName(QStringLiteral("QCheck"));
    FDCheck = new QCheckBox(QStringLiteral("量子化"), this);
    FDCheck->setObjectName(QStringLiteral("DCheck"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(FQCheck);
    checks->addWidget(FDCheck);
    checks->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(checks);
    layout->addStretch();
    layout->addWidget(OkCancel(this));
    // Has to come after the loop, since it looks the button up by its id.
    SetFormat(format);
    SetUpDialog(this, QStringLiteral("格式化"), QSize(272, 184));
}

int TImpDocFrmtForm::Format() const {
    // checkedId gives -1 while no button is checked, which is the case when the constructor got a
    // format outside 0 to 5.
    return FGroup->checkedId();
}

void TImpDocFrmtForm::SetFormat(int format) {
    // An unknown number finds no button and leaves the choice as it was. The group is exclusive,
    // so checking one button clears the previous one.
    if (QAbstractButton* b = FGroup->button(format))
        b->setChecked(true);
}

bool TImpDocFrmtForm::Quantize() const {
    return FQCheck->isChecked();
}

bool TImpDocFrmtForm::Dither() const {
    return FDCheck->isChecked();
}

// ---- resize --------------------------------------------------------------------------

TImpDocResizeForm::TImpDocResizeForm(int width, int height, QWidget* parent)
    : QDialog(Owner(parent)), FOpenWidth(width), FOpenHeight(height) {
    setObjectName(QStringLiteral("ImpDocResizeForm"));
    auto spin = [this](const char* name, int value) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        // Four digits can be typed; what passes 2000 is refused by CheckValue with a
        // warning rather than silently by the box.
        s->setRange(1, 9999);
        // The signal is not connected yet, so an opening size above 2000 raises no warning here.
        s->setValue(value);
        s->setMinimumWidth(80);
        return s;
    };
    FWidthEdit = spin("WidthEdit", width);
    FHeightEdit = spin("HeightEdit", height);
    auto* grid = new QGridLayout;
    const std::pair<const char*, QSpinBox*> rows[] = {{"宽度：", FWidthEdit}, {"高度：", FHeightEdit}};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(QString::fromUtf8(rows[i].first), this);
        label->setBuddy(rows[i].second);
        grid->addWidget(label, i, 0);
        grid->addWidget(rows[i].second, i, 1);
        grid->addWidget(new QLabel(QStringLiteral("像素"), this), i, 2);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(OkCancel(this));
    // Each box is paired with its own opening value, the one CheckValue goes back to.
    connect(FWidthEdit, &QSpinBox::valueChanged, this, [this] { CheckValue(FWidthEdit, FOpenWidth); });
    connect(FHeightEdit, &QSpinBox::valueChanged, this, [this] { CheckValue(FHeightEdit, FOpenHeight); });
    SetUpDialog(this, QStringLiteral("调整尺寸"), QSize(213, 105));
}

void TImpDocResizeForm::CheckValue(QSpinBox* box, int openValue) {
    // Runs on each change of the value, while typing too: 2, 25 and 250 pass, and the next digit
    // making 2500 brings the warning. Exactly 2000 is allowed. The flag matters when the opening
    // value itself is above 2000, since restoring it would otherwise warn again.
    if (FResetting || box->value() <= 2000)
        return;
    Prompter().Message(TMsgKind::Warning, QStringLiteral("输入值不能超过2000！"), TMsgButtons::Ok);
    // Back to the opening value without coming here again, the caret at its end.
    FResetting = true;
    box->setValue(openValue);
    FResetting = false;
    // The spin box's own lineEdit() is protected, so the editor is found as a child object.
    if (QLineEdit* line = box->findChild<QLineEdit*>())
        line->setCursorPosition(int(line->text().size()));
}

void TImpDocResizeForm::accept() {
    int width = 0, height = 0;
    // Reads the text shown rather than value(), which gives a number even while the box is empty.
    // Both sizes must pass before either result is written.
    if (!DigitsValue(FWidthEdit->cleanText(), &width) || width == 0 ||
        !DigitsValue(FHeightEdit->cleanText(), &height) || height == 0) {
        Prompter().Message(TMsgKind::Information, QStringLiteral("输入像素值必须大于0！"), TMsgButtons::Ok);
        return;
    }
    NewWidth = width;
    NewHeight = height;
    QDialog::accept();
}
