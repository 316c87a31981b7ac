#pragma once

#include <QDialog>

class QLineEdit;

// "身份校验": the filer's person code and password before an upload. The code is
// taken trimmed; the password never leaves memory and the edits are emptied when the
// dialog closes.
class TConfirmForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfirmForm(QWidget* parent = nullptr);
    ~TConfirmForm() override;

    QString HumanCode() const { return FCode; }
    QString Password() const { return FPassword; }
    // Forgets the password taken.
    void ClearPassword();

    QLineEdit* EdtHumanID() const { return FEdtHumanID; }
    QLineEdit* EdtPassword() const { return FEdtPassword; }

    void done(int result) override;

private:
    QLineEdit* FEdtHumanID;
    QLineEdit* FEdtPassword;
    QString FCode;
    QString FPassword;
};
