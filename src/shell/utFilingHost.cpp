/*
 * Connects the filing commands to the main window: each button handler makes a short-lived host
 * around the form, and the command asks that host for case data, packing and progress display. The
 * host holds no results itself but reads them from the form's package state.
 */
#include "utFilingHost.h"

#include "fmReportDataMain.h"
#include "utRecFile.h"

#include "exchange/fmReportQuery.h"
#include "exchange/utFilingCommands.h"

#include <QCoreApplication>
#include <QProgressBar>

int TMainFilingHost::CaseBizID() {
    return ReadCaseBizID();
}

int TMainFilingHost::PackageBizID() {
    // An open case goes first; without a positive number from it, the package state's number is
    // used.
    if (const int bizID = ReadCaseBizID(); bizID > 0)
        return bizID;
    return FForm.PackageState().PackageBizID;
}

QString TMainFilingHost::LastPackagePath() {
    return FForm.PackageState().LastPackagePath;
}

bool TMainFilingHost::Pack() {
    FForm.ZipBtnClick();
    return FForm.PackageState().PackageDone;
}

void TMainFilingHost::SetStatusText(const QString& text) {
    // The same simple text the packing runs write, not a passing message that would
    // hide it.
    FForm.SetStatusText(text);
    // Lets the text appear during a long run while holding back clicks and keys.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainFilingHost::SetProgress(int percent) {
    // Clamped because QProgressBar ignores values outside its range.
    FForm.ProgressBar()->setValue(qBound(0, percent, 100));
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
