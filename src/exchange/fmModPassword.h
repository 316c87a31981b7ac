#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "修改密码": the person code and the old and new password (twice). The code is
// taken as typed; the password edits are emptied when the dialog closes.
class TModPasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TModPasswordForm(QWidget* parent = nullptr);
    ~TModPasswordForm() override;

    QString HumanCode() const { return FCode; }
    QString OldPassword() const { return FOld; }
    QString NewPassword() const { return FNew; }
    void ClearPasswords();

    void done(int result) override;

private:
    QLineEdit* FEdtHumanID;
    QLineEdit* FEdtOldPassword;
    QLineEdit* FEdtNewPassword;
    QLineEdit* FEdtNewPassword2;
    QString FCode, FOld, FNew;
};
