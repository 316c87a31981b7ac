/*
 * Shows one process-wide wait box and filters application events so that user input is dropped
 * while it is visible. Showing replaces an earlier box, so calls do not nest: the first close ends
 * the wait for all callers.
 */
#include "fmProgress.h"

#include "qxBackgroundWork.h"
#include "qxMainHost.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
// Becomes null by itself when the main window, as parent, deletes the form, so a later close
// cannot delete it twice.
QPointer<TProgressForm> GWait;
} // namespace

TProgressForm::TProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("请等待"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    FStrip = new QProgressBar(this);
    FStrip->setObjectName(QStringLiteral("Animate1"));
    FStrip->setRange(0, 0); // moving strip, no percentage
    FStrip->setTextVisible(false);
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("lblText"));
    FLabel->setWordWrap(true);
    FLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(FStrip);
    layout->addWidget(FLabel);
    resize(360, 90);
    // Installed on the application object, the filter sees events for other windows too, not just
    // this form's.
    qApp->installEventFilter(this);
}

TProgressForm::~TProgressForm() {
    qApp->removeEventFilter(this);
}

void TProgressForm::SetText(const QString& text) {
    FLabel->setText(text);
}

QString TProgressForm::Text() const {
    return FLabel->text();
}

bool TProgressForm::eventFilter(QObject* watched, QEvent* event) {
    if (isVisible() && TInputBlocker::IsInputEvent(event->type()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void ShowWaitWindow() {
    CloseWaitWindow();
    QWidget* main = MainHost() ? MainHost()->MainWindow() : nullptr;
    GWait = new TProgressForm(main);
    if (main) {
        const QRect area = main->frameGeometry();
        // For a 360 by 90 box, the corner goes 180 left of and 45 above the main window's centre.
        GWait->move(area.center() - QPoint(GWait->width() / 2, GWait->height() / 2));
    }
    GWait->show();
}

void SetWaitText(const QString& text) {
    if (!GWait)
        return;
    GWait->SetText(text);
    // Lets the new text paint while the caller keeps the event loop busy; timers and other queued
    // events may run here too.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CloseWaitWindow() {
    delete GWait.data();
    GWait = nullptr;
}

TProgressForm* WaitWindow() {
    return GWait.data();
}
