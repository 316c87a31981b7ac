#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The record name window "设置显示字段": asks for the name of a group record.
class TSetDispRecNameForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetDispRecNameForm(QWidget* parent = nullptr);

    void Setup(const QString& prompt, const QString& text);
    QLineEdit* NameEdit() const { return FEdit; }
    QString Result() const { return FResult; }

    // Shows the window modally; the trimmed name, or an empty text when cancelled.
    static QString Ask(const QString& prompt, const QString& text, QWidget* parent = nullptr);

public Q_SLOTS:
    void OKBtnClick();

private:
    QLabel* FLabel;
    QLineEdit* FEdit;
    QString FResult;
};
