/*
 * Collects what a password change needs: a person code, the old password and the new one typed
 * twice. Both buttons lead to done(), which either turns the input back with a message or copies
 * it into the form's fields and closes. The form changes no password itself; the caller reads the
 * values after an accepted exec() and can drop them with ClearPasswords(), as the destructor does.
 */
#include "fmModPassword.h"

#include "platform/qxPrompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* Edit(const char* name, bool masked, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}
} // namespace

TModPasswordForm::TModPasswordForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ModPasswordForm"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FEdtHumanID = Edit("EdtHumanID", false, this);
    FEdtOldPassword = Edit("EdtOldPassword", true, this);
    FEdtNewPassword = Edit("EdtNewPassword", true, this);
    FEdtNewPassword2 = Edit("EdtNewPassword2", true, this);
    form->addRow(QStringLiteral("人员标识："), FEdtHumanID);
    form->addRow(QStringLiteral("原 密 码："), FEdtOldPassword);
    form->addRow(QStringLiteral("新 密 码："), FEdtNewPassword);
    form->addRow(QStringLiteral("确认新密码："), FEdtNewPassword2);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(340, 190);
}

TModPasswordForm::~TModPasswordForm() {
    ClearPasswords();
}

void TModPasswordForm::ClearPasswords() {
    FOld.clear();
    FNew.clear();
}

// Each failed check returns before QDialog::done(), so the window stays open and the edits keep
// their content for correction. A cancel skips the checks and the copying, but still empties the
// password edits.
void TModPasswordForm::done(int result) {
    if (result == QDialog::Accepted) {
        if (FEdtHumanID->text().trimmed().isEmpty()) {
            ShowInfo(QStringLiteral("人员标识不能为空！"));
            FEdtHumanID->setFocus();
            return;
        }
        // The comparison is exact: case and blanks count, so "abc" and "abc " are refused.
        if (FEdtNewPassword->text() != FEdtNewPassword2->text()) {
            ShowInfo(QStringLiteral("两次输入的新密码不相同,请重新输入！"));
            FEdtNewPassword->setFocus();
            return;
        }
        FCode = FEdtHumanID->text();
        FOld = FEdtOldPassword->text();
        FNew = FEdtNewPassword->text();
    }
    // Runs after the passwords were copied above; the person code stays in its edit.
    for (QLineEdit* e : {FEdtOldPassword, FEdtNewPassword, FEdtNewPassword2})
        e->clear();
    QDialog::done(result);
}
