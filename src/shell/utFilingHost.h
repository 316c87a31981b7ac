/*
 * Lets filing commands reach the main window through IFilingHost. The adapter holds only a
 * reference to the form, so the form must outlive it.
 */
#pragma once

#include "exchange/utFilingCommands.h"

class TReportDataMainForm;

// The main window as the filing commands see it.
class TMainFilingHost : public IFilingHost {
public:
    explicit TMainFilingHost(TReportDataMainForm& form) : FForm(form) {}
    int CaseBizID() override;
    QString LastPackagePath() override;
    int PackageBizID() override;
    bool Pack() override;
    void SetStatusText(const QString& text) override;
    void SetProgress(int percent) override;
    QWidget* Window() override;

private:
    TReportDataMainForm& FForm;
};
