#pragma once

#include <QString>
#include <memory>

class DataExchangeSRVSoap;
class QWidget;

// What the filing commands need from the main window: the open case's business, the
// packing command, the status line and its progress bar.
class IFilingHost {
public:
    virtual ~IFilingHost() = default;
    // The business of the open report-data file; 0 when there is none.
    virtual int CaseBizID() = 0;
    // The data package made last for the open case; empty when there is none.
    virtual QString LastPackagePath() = 0;
    // The business of the case in LastPackagePath: the open file's, or, when packing
    // closed the case, the one remembered at packing; 0 when neither is known.
    virtual int PackageBizID() = 0;
    // Runs the packing command; true once a packing of this run has succeeded.
    virtual bool Pack() = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // 0..100
    virtual void SetProgress(int percent) = 0;
    // Parent of the commands' windows.
    virtual QWidget* Window() = 0;
};

// "数据检查": the business's plug-in checks the open report-data file; the verdict and
// the report are shown in "上报数据检查结果".
void RunDataCheckCommand(IFilingHost& host);
// "数据上报": the plug-in checks the package, the filer confirms identity and filing
// unit, the package goes up in chunks, the filing is recorded in tcReportHistory and
// the outcome shown in "网上审批结果".
void RunUploadCommand(IFilingHost& host);
// "修改密码" on the service.
void RunModPasswordCommand(IFilingHost& host);

// A proxy for the service the program folder's settings name (read afresh for every
// step that talks to the service). EExchangeError when it cannot be made.
std::unique_ptr<DataExchangeSRVSoap> MakeProxy();

// The identity dialog, the service's verdict on the filer, and the filing-unit
// dialog: 0 when the filer was confirmed and the dialog accepted, -1 otherwise.
int ConfirmFilingUnit(QWidget* parent);

// The review state of a filing from QueryReceiveRecs: verdict 1, 0 or -1 (no online
// review), and the review report (empty when the service has none). EExchangeError
// when the service cannot be asked.
struct TReviewState {
    bool Found = false;
    int Verdict = 0;
    QString Report;
};
TReviewState ReadReviewState(int receiveID);
