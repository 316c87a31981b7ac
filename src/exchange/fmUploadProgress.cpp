/*
 * Shows how far a running upload has got and passes on the clerk's wish to stop it. SetProgress
 * turns byte counts into the bar and the text, with sizes written by ByteSizeText. Reject closes
 * nothing: it emits CancelRequested, and the window goes when its owner destroys it.
 */
#include "fmUploadProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Units step at 1024 and from KB up carry one decimal: 1023 stays in bytes, 1536 gives "1.5 KB".
QString ByteSizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

TUploadProgressForm::TUploadProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("UploadProgressForm"));
    setWindowTitle(QStringLiteral("数据上报"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    FText = new QLabel(QStringLiteral("正在上传数据..."), this);
    FText->setObjectName(QStringLiteral("lblText"));
    FBar = new QProgressBar(this);
    FBar->setObjectName(QStringLiteral("ProgressBar"));
    FBar->setRange(0, 100);
    FBar->setValue(0);
    auto* row = new QHBoxLayout;
    FCancel = new QPushButton(QStringLiteral("取消"), this);
    FCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(FCancel, &QPushButton::clicked, this, &TUploadProgressForm::reject);
    row->addStretch(1);
    row->addWidget(FCancel);
    layout->addWidget(FText);
    layout->addWidget(FBar);
    layout->addLayout(row);
    resize(400, 120);
}

void TUploadProgressForm::SetText(const QString& text) {
    FText->setText(text);
}

QString TUploadProgressForm::Text() const {
    return FText->text();
}

void TUploadProgressForm::SetProgress(qint64 sent, qint64 total) {
    // Multiplying before the integer division keeps the fraction: 512 of 2048 gives 25. A total of
    // 0 counts as finished and avoids dividing by zero.
    FBar->setValue(total > 0 ? int(sent * 100 / total) : 100);
    FText->setText(
        QStringLiteral("正在上传数据... 已发送 %1，共 %2").arg(ByteSizeText(sent), ByteSizeText(total)));
}

// QDialog::reject is deliberately not called, since it would hide the window at once.
void TUploadProgressForm::reject() {
    // Escape or the button: the upload stops at its next step; the window stays until it has.
    FCancel->setEnabled(false);
    FText->setText(QStringLiteral("正在取消上传..."));
    Q_EMIT CancelRequested();
}
