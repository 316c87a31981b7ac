#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The wait window "请等待" of long operations: a borderless box with a moving strip
// and a text. While it is visible the program swallows keyboard and mouse input,
// so a clerk cannot start a second command in the middle of the first.
class TProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);
    ~TProgressForm() override;

    void SetText(const QString& text);
    QString Text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* FLabel;
    QProgressBar* FStrip;
};

// Process-wide wait window, as the long operations use it.
void ShowWaitWindow();
void SetWaitText(const QString& text);
void CloseWaitWindow();
TProgressForm* WaitWindow();

// The wait window with a text for the duration of a scope, closed on every way out.
class TWaitWindow {
public:
    explicit TWaitWindow(const QString& text) {
        ShowWaitWindow();
        SetWaitText(text);
    }
    ~TWaitWindow() { CloseWaitWindow(); }
    TWaitWindow(const TWaitWindow&) = delete;
    TWaitWindow& operator=(const TWaitWindow&) = delete;
};
