#pragma once

#include <QDialog>

// The About box: a borderless picture with the program's name, the memory of the
// machine and its operating system. A click anywhere closes it.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QString MemoryText() const { return FMemory; }
    QString OsText() const { return FOs; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString FMemory;
    QString FOs;
};
