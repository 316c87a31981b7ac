/*
 * Runs the filing commands of the main window: checking data, uploading a package and changing the
 * service password. An upload goes through plug-in check, identity and filing-unit dialogs,
 * transfer, history row and review query, in that order, and a failure before the transfer is
 * complete ends it with nothing recorded. The steps share FilingState, which supplies the unit and
 * project and takes the receive identifier the service returns. Errors travel as exceptions from
 * the helpers and become message boxes in the commands.
 */
#include "utFilingCommands.h"

#include "fmConfirm.h"
#include "fmModPassword.h"
#include "fmReportCheckResult.h"
#include "fmReportCheckReturn.h"
#include "fmReportDataInfo.h"
#include "fmUploadProgress.h"
#include "utFilingState.h"

#include "data/utAppState.h"
#include "data/utDataAccess.h"
#include "exchange/client/utDataCheckPlugin.h"
#include "exchange/client/utDataExchangeSRV.h"
#include "exchange/client/utExchangeDocs.h"
#include "exchange/client/utExchangeError.h"
#include "exchange/client/utPackageUpload.h"
#include "exchange/client/utServiceSettings.h"
#include "platform/fmProgress.h"
#include "platform/qxPrompter.h"

#include <QDate>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcFiling, "qx.exchange.filing")

// Sends the package D + N; sets the receive identifier. EExchangeError, its message
// saying how far the upload got, when it does not complete.
void UploadPackage(IFilingHost& host, const QString& dir, const QString& fileName, const QString& report,
                   int verdict) {
    // The host's bar gives its first 5 percent to connecting; the transfer takes the other 95.
    host.SetProgress(5);
    const TServiceSettings settings = ReadServiceSettings(AppState().Files());
    std::unique_ptr<DataExchangeSRVSoap> proxy;
    {
        // The inner block takes the wait window down before the progress window comes up.
        TWaitWindow wait(QStringLiteral("正在连接数据交换服务..."));
        proxy = GetDataExchangeSRVSoap(true, settings.WSURL, settings);
    }
    // A reference to the shared state, so the unit, canton and project are those held there at
    // this moment.
    const TFilingState& filing = FilingState();
    TUploadRequest request;
    request.PackagePath = dir + fileName;
    request.UploadName = RandomUploadName(fileName);
    request.UserCode = settings.UserCode;
    request.UnitInfos =
        UnitInfosOf(filing.UnitName, filing.CantonCode, filing.ItemName, AppState().CurrentBizAlias);
    request.CheckFlag = verdict;
    request.CheckResult = report;

    // Declared before the window, so it is destroyed after it and the cancel connection cannot
    // reach a dead uploader.
    TPackageUploader uploader(*proxy);
    TUploadProgressForm window(host.Window());
    QObject::connect(&window, &TUploadProgressForm::CancelRequested, &window,
                     [&uploader] { uploader.Cancel(); });
    // The callbacks hold references to locals of this function, so they must not be used once it
    // has returned.
    uploader.OnProgress = [&](const TUploadProgress& p) {
        // With 1 of 4 bytes sent the host shows 5 + 95 / 4 = 28, while the window shows a plain
        // 25. A total of 0 counts as complete.
        host.SetProgress(p.Total > 0 ? int(5 + 95 * p.Sent / p.Total) : 100);
        window.SetProgress(p.Sent, p.Total);
    };
    uploader.OnRetry = [&](int repeat, const EExchangeError& e) {
        LogExchangeError(e);
        window.SetText(QStringLiteral("网络连接中断，正在第 %1 次重新发送...").arg(repeat));
    };
    // show() returns at once, unlike exec(), so the upload below runs in this same call. The
    // window disappears when the function returns or throws.
    window.show();
    try {
        // The shared identifier changes only when Upload returns; after an exception it keeps its
        // previous value.
        FilingState().ReceiveID = uploader.Upload(request);
    } catch (const EExchangeError& e) {
        // The size is taken from the file on disk because the exception carries no byte counts;
        // the part already sent comes from the uploader.
        const qint64 size = QFileInfo(request.PackagePath).size();
        const QString howFar = QStringLiteral("已发送 %1，共 %2；未记录上报历史。")
                                   .arg(ByteSizeText(uploader.BytesAccepted()), ByteSizeText(size));
        // Cancelling gets its own wording but keeps its Kind, by which RunUploadCommand picks an
        // information box instead of an error box.
        if (e.Kind() == EExchangeError::Cancelled)
            throw EExchangeError(e.Kind(),
                                 QStringLiteral("数据上报已取消，服务不会受理不完整的数据包。") + howFar,
                                 e.Detail());
        if (e.Kind() == EExchangeError::Refused && uploader.CallsDone() == 0)
            throw; // the package could not be read: nothing went
        throw EExchangeError(e.Kind(), e.Message() + QStringLiteral("\n数据上报未完成：") + howFar,
                             e.Detail());
    }
    host.SetProgress(100);
}

// Uses FilingState, so it has to run after UploadPackage has stored the new identifier there.
void RecordUpload() {
    const TFilingState& filing = FilingState();
    // The flag "否" marks the filing as not yet received; it is the same text PendingHistoryIDs
    // selects by for the batch refresh.
    const int result = ExecMain(
        QStringLiteral("insert into tcReportHistory (ReceiveID,ReceiveFlag,UnitName,ItemName, uploadDate) "
                       "values(?,?,?,?,?)"),
        {filing.ReceiveID, QStringLiteral("否"), filing.UnitName, filing.ItemName,
         QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    // The filing is made; a history row that cannot be written does not undo it.
    if (result != 0)
        qCWarning(lcFiling).noquote() << "filing history not written:" << LastExecError();
}

} // namespace

// The caller owns the proxy, and a changed setting takes effect with the next command without a
// restart.
std::unique_ptr<DataExchangeSRVSoap> MakeProxy() {
    // The settings are read afresh for every step that talks to the service.
    const TServiceSettings settings = ReadServiceSettings(AppState().Files());
    return GetDataExchangeSRVSoap(true, settings.WSURL, settings);
}

// Exceptions pass through to the caller. Without a record the defaults of TReviewState stay and
// the report is empty.
TReviewState ReadReviewState(int receiveID) {
    TReviewState state;
    std::unique_ptr<DataExchangeSRVSoap> proxy = MakeProxy();
    const TReceiveRecord record = ParseReceiveRecs(proxy->QueryReceiveRecs(receiveID));
    state.Found = record.Found;
    if (record.Found) {
        state.Verdict = record.CensorVerdict();
        // A record without a review report gives an empty string, which callers take as no report.
        state.Report = record.CensorResult.value_or(QString());
    }
    return state;
}

// Works in three stages, each able to end with -1: the identity dialog, the service's answer on
// it, and the filing-unit dialog.
int ConfirmFilingUnit(QWidget* parent) {
    TConfirmForm confirm(parent);
    if (confirm.exec() != QDialog::Accepted)
        return -1;
    TCantonAnswer answer;
    try {
        // Inside the try block, so the wait window is already gone when the handler shows its
        // message.
        TWaitWindow wait(QStringLiteral("正在校验身份..."));
        std::unique_ptr<DataExchangeSRVSoap> proxy = MakeProxy();
        const QString text = proxy->GetCantonInfo(confirm.HumanCode(), confirm.Password());
        // The password is cleared as soon as the call is over, here and in the handler, so it does
        // not stay in the dialog during the next one.
        confirm.ClearPassword();
        answer = ParseCantonInfo(text);
    } catch (const EQxError& e) {
        confirm.ClearPassword();
        ShowError(e.Message());
        return -1;
    }
    // -1 refuses the filer and ends here. 1 shows the service's message and leaves the canton
    // open; other values limit the next dialog to the cantons in the answer.
    if (answer.Value == -1) {
        ShowInfo(answer.Message);
        return -1;
    }
    TReportDataInfoForm info(parent);
    if (answer.Value == 1)
        ShowInfo(answer.Message);
    else
        info.LockTo(answer.Cantons);
    return info.exec() == QDialog::Accepted ? 0 : -1;
}

// Checks the open file itself and needs no package and no service.
void RunDataCheckCommand(IFilingHost& host) {
    const QString file = AppState().CurrentRecFile.trimmed();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        ShowWarning(QStringLiteral("MDB文件不存在！"));
        return;
    }
    TDataCheckResult result;
    try {
        // A missing business is thrown so that it ends in the same warning as a file that cannot
        // be read.
        const int bizID = host.CaseBizID();
        if (bizID <= 0)
            throw EQxError(QStringLiteral("no business"));
        TWaitWindow wait(QStringLiteral("正在检查数据..."));
        result = RunDataCheckPlugin(AppState().Files(), bizID, TDataCheckExport::DataCheck, file);
    } catch (const EDataCheckPluginError& e) {
        // The plug-in's own failures keep their message; other errors get the general warning
        // below.
        ShowError(e.Message());
        return;
    } catch (const EQxError&) {
        ShowWarning(QStringLiteral("MDB文件不正确！"));
        return;
    }
    TReportCheckResultForm form(
        QString(), result.Report,
        result.Verdict == 1 ? QStringLiteral("符合规范") : QStringLiteral("不符合规范"), host.Window());
    form.exec();
}

// Each early return before the transfer resets the status line if it was already set. The
// plug-in's verdict decides the path: 0 stops, 1 uploads, and any other value goes straight to the
// result window.
void RunUploadCommand(IFilingHost& host) {
    QString packagePath = host.LastPackagePath();
    // A package made earlier is used again; packing runs only when there is none.
    if (packagePath.isEmpty()) {
        if (!host.Pack())
            return;
        packagePath = host.LastPackagePath();
        // Asked again because a successful Pack need not leave a package for the open case.
        if (packagePath.isEmpty()) {
            ShowWarning(QStringLiteral("请先执行数据打包操作，然后进行数据上传！"));
            return;
        }
    }
    const QFileInfo package(packagePath);
    // absolutePath() gives no closing slash, and UploadPackage simply joins folder and name.
    const QString dir = package.absolutePath() + QLatin1Char('/');
    const QString name = package.fileName();
    host.SetStatusText(QStringLiteral("正在检查数据..."));

    TDataCheckResult check;
    try {
        // The package's business is asked for, not the open case's, because packing may have
        // closed the case.
        const int bizID = host.PackageBizID();
        TWaitWindow wait(QStringLiteral("正在检查数据..."));
        check = RunDataCheckPlugin(AppState().Files(), bizID, TDataCheckExport::ZipDataCheck, packagePath);
    } catch (const EDataCheckPluginError& e) {
        host.SetStatusText(QString());
        ShowError(e.Message());
        return;
    }
    if (check.Verdict == 0) {
        host.SetStatusText(QString());
        ShowWarning(QStringLiteral("数据检查不通过，请查验后再上报！"));
        return;
    }
    // Comes before the transfer because its dialogs settle the unit and canton that go into the
    // request.
    if (ConfirmFilingUnit(host.Window()) != 0) {
        host.SetStatusText(QString());
        return;
    }

    // Starts as the plug-in's report and gives way to the service's review report when there is
    // one.
    QString report = check.Report;
    QString verdictText;
    QString message;
    if (check.Verdict == 1) {
        host.SetStatusText(QStringLiteral("正在上传数据..."));
        try {
            UploadPackage(host, dir, name, check.Report, check.Verdict);
        } catch (const EExchangeError& e) {
            LogExchangeError(e);
            // The bar is emptied again, since it may have stopped anywhere between 5 and 100.
            host.SetProgress(0);
            host.SetStatusText(QStringLiteral("数据上传未完成。"));
            if (e.Kind() == EExchangeError::Cancelled)
                ShowInfo(e.Message());
            else
                ShowError(e.Message());
            return;
        }
        host.SetStatusText(QStringLiteral("数据上传已完成。"));
        // Recorded before the review is asked for, so a failing query cannot cost the history row.
        RecordUpload();
        const int receiveID = FilingState().ReceiveID;
        message = QStringLiteral("网上申报成功，申报材料的预收件标识为：") + QString::number(receiveID) +
                  QStringLiteral("，请记录该标识号码，以供查询！");
        // A try block of its own: from here on an error must not look like a failed upload.
        try {
            TWaitWindow wait(QStringLiteral("正在查询审批结果..."));
            const TReviewState review = ReadReviewState(receiveID);
            if (!review.Report.isEmpty())
                report = review.Report;
            // A verdict that is neither 1 nor 0, such as -1 for no online review, leaves the text
            // empty.
            verdictText = review.Verdict == 1   ? QStringLiteral("通过")
                          : review.Verdict == 0 ? QStringLiteral("不通过")
                                                : QString();
        } catch (const EQxError& e) {
            // The package is filed: the clerk still gets the receive identifier, in
            // the short window, after the reason the review result is missing.
            ShowError(e.Message());
            verdictText.clear();
        }
    } else {
        // Reached with a verdict other than 0 and 1: nothing was sent and no history row was
        // written.
        verdictText = QStringLiteral("不通过");
        message = QStringLiteral("数据检查不通过，无法网上申报！");
    }
    host.SetProgress(0);
    TReportCheckReturnForm form(2, QString(), report, verdictText, message, FilingState().ReceiveID,
                                host.Window());
    form.exec();
}

// The passwords are wiped from the dialog on success and on failure, before the message box opens.
// The service's answer is shown word for word.
void RunModPasswordCommand(IFilingHost& host) {
    TModPasswordForm form(host.Window());
    if (form.exec() != QDialog::Accepted)
        return;
    QString answer;
    try {
        TWaitWindow wait(QStringLiteral("正在连接数据交换服务..."));
        std::unique_ptr<DataExchangeSRVSoap> proxy = MakeProxy();
        answer = proxy->ModifyPassword(form.HumanCode(), form.OldPassword(), form.NewPassword());
    } catch (const EQxError& e) {
        form.ClearPasswords();
        ShowError(e.Message());
        return;
    }
    form.ClearPasswords();
    ShowInfo(answer);
}
