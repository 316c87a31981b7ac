#include "utFilingHost.h"

#include "fmReportDataMain.h"
#include "utRecFile.h"

#include "exchange/fmReportQuery.h"
#include "exchange/utFilingCommands.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QStatusBar>

int TMainFilingHost::CaseBizID() {
    return ReadCaseBizID();
}

void TMainFilingHost::Pack() {
    FForm.ZipBtnClick();
}

void TMainFilingHost::SetStatusText(const QString& text) {
    FForm.statusBar()->showMessage(text);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainFilingHost::SetProgress(int percent) {
    auto* bar = FForm.statusBar()->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    if (!bar) {
        bar = new QProgressBar(FForm.statusBar());
        bar->setObjectName(QStringLiteral("ProgressBar"));
        bar->setRange(0, 100);
        bar->setMaximumWidth(200);
        bar->setTextVisible(false);
        FForm.statusBar()->addPermanentWidget(bar);
    }
    bar->setValue(qBound(0, percent, 100));
}

QWidget* TMainFilingHost::Window() {
    return &FForm;
}

// The main window's filing commands.

void TReportDataMainForm::BtnDataCheckClick() {
    TMainFilingHost host(*this);
    RunDataCheckCommand(host);
}

void TReportDataMainForm::BtnUpLoadClick() {
    TMainFilingHost host(*this);
    RunUploadCommand(host);
}

void TReportDataMainForm::BtnModPasswordClick() {
    TMainFilingHost host(*this);
    RunModPasswordCommand(host);
}

void TReportDataMainForm::BtnReportQueryClick() {
    ShowFilingQuery(this);
}
