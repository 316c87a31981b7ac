/*
 * Asks for one line of text in a small modal window and hands it back trimmed. Ask runs the whole
 * exchange on a form that lives on its stack: Setup fills the box, exec waits for the clerk, and
 * OKBtnClick stores the name before it accepts, so the result is read only after an accepted
 * close.
 */
#include "fmSetDispRecName.h"

#include "platform/qxPrompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSetDispRecNameForm::TSetDispRecNameForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetDispRecNameForm"));
    setWindowTitle(QStringLiteral("设置显示字段"));
    auto* layout = new QVBoxLayout(this);
    FLabel = new QLabel(QStringLiteral("请输入记录名称：  "), this);
    FLabel->setObjectName(QStringLiteral("Label1"));
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("NameEdit"));
    FEdit->setMinimumWidth(320);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addWidget(FLabel);
    layout->addWidget(FEdit);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TSetDispRecNameForm::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetDispRecNameForm::Setup(const QString& prompt, const QString& text) {
    // An empty prompt keeps the label text the constructor set.
    if (!prompt.isEmpty())
        FLabel->setText(prompt);
    FEdit->setText(text);
    FEdit->selectAll();
}

void TSetDispRecNameForm::OKBtnClick() {
    // Blanks around a name are dropped, and blanks alone count as empty and keep the window open.
    // An empty text from Ask therefore means a cancel.
    const QString name = FEdit->text().trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("记录名称不能为空，请重新填写!"));
        return;
    }
    FResult = name;
    accept();
}

QString TSetDispRecNameForm::Ask(const QString& prompt, const QString& text, QWidget* parent) {
    TSetDispRecNameForm form(parent);
    form.Setup(prompt, text);
    if (form.exec() != QDialog::Accepted)
        return QString();
    return form.Result();
}
