#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The window of a running upload: how much of the package has gone, and "取消".
// It is shown without its own event loop while the upload runs, and blocks the
// other windows meanwhile.
class TUploadProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TUploadProgressForm(QWidget* parent = nullptr);

    void SetText(const QString& text);
    void SetProgress(qint64 sent, qint64 total);
    QProgressBar* ProgressBar() const { return FBar; }
    QPushButton* CancelButton() const { return FCancel; }
    QString Text() const;

Q_SIGNALS:
    void CancelRequested();

protected:
    void reject() override;

private:
    QLabel* FText;
    QProgressBar* FBar;
    QPushButton* FCancel;
};

// "1.5 MB" style sizes for the clerk.
QString ByteSizeText(qint64 bytes);
