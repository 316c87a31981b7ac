/*
 * Asks for a person code and a password and keeps both for the caller. Either button ends in
 * done(), which checks the code, takes the values over on OK and empties the password edit before
 * closing. The caller reads them after an accepted exec(); ClearPassword(), also run by the
 * destructor, drops the password copy.
 */
#include "fmConfirm.h"

#include "platform/qxPrompter.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TConfirmForm::TConfirmForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ConfirmForm"));
    setWindowTitle(QStringLiteral("身份校验"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FEdtHumanID = new QLineEdit(this);
    FEdtHumanID->setObjectName(QStringLiteral("EdtHumanID"));
    FEdtPassword = new QLineEdit(this);
    FEdtPassword->setObjectName(QStringLiteral("EdtPassword"));
    FEdtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("人员代码："), FEdtHumanID);
    form->addRow(QStringLiteral("密    码："), FEdtPassword);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(320, 130);
}

TConfirmForm::~TConfirmForm() {
    ClearPassword();
}

void TConfirmForm::ClearPassword() {
    FPassword.clear();
}

// QDialog's accept() and reject() both arrive here. Returning without QDialog::done() keeps the
// dialog open with the typed password in place; a code of blanks only trims to empty and is turned
// back that way.
void TConfirmForm::done(int result) {
    if (result == QDialog::Accepted) {
        if (FEdtHumanID->text().trimmed().isEmpty()) {
            ShowInfo(QStringLiteral("人员代码不能为空！"));
            FEdtHumanID->setFocus();
            return;
        }
        FCode = FEdtHumanID->text().trimmed();
        FPassword = FEdtPassword->text();
    }
    // Has to follow the copy into FPassword, which would otherwise come out empty.
    FEdtPassword->clear();
    QDialog::done(result);
}
