/*
 * Asks the service about filings and keeps the local history and the reply files in step with it.
 * A batch takes identifiers from PendingHistoryIDs, and for each one AskReceive fetches the
 * answer, BatchHistoryRow turns it into a row and ReplaceHistoryRow stores it. Failures are
 * collected per identifier, so one bad filing does not stop the others; a cancellation does. The
 * reply folder and the opener are process-wide settings that can be replaced.
 */
#include "utReportQuery.h"

#include "data/utDataAccess.h"
#include "data/utSqlite.h"
#include "exchange/client/utDataExchangeSRV.h"
#include "exchange/client/utExchangeError.h"
#include "platform/qxError.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcQuery, "qx.exchange.query")

QString& ReplyRootOverride() {
    // Empty means that the default folder in ReplyRootDir applies.
    static QString dir;
    return dir;
}

// Returns codes in the style of the Windows ShellExecute, where values above 32 mean success: 2
// for a missing file, 31 when no program took it, 33 when one did.
int DesktopOpen(const QString& path) {
    if (!QFileInfo::exists(path))
        return 2;
    // The desktop says only whether it found a program for the file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 33 : 31;
}

TReplyOpener& Opener() {
    static TReplyOpener opener = DesktopOpen;
    return opener;
}
} // namespace

// Deletes and inserts instead of updating, so it works whether the identifier has no row, one or
// several. Errors are logged and reported as false, not thrown.
bool ReplaceHistoryRow(const THistoryRow& row) {
    try {
        // Both statements share one transaction, and Commit is reached only when both returned 0;
        // a failed insert must not leave the filing without its row.
        TSqlTransaction transaction(Sql::Handle(MainDb()));
        if (ExecMain(QStringLiteral("delete from tcReportHistory where ReceiveID = ?"), {row.ReceiveID}) !=
                0 ||
            ExecMain(
                QStringLiteral("insert into tcReportHistory "
                               "(ReceiveID,ReceiveFlag,UnitName,ItemName,UploadDate,checkResult,replyResult) "
                               "values(?,?,?,?,?,?,?)"),
                {row.ReceiveID, row.ReceiveFlag, row.UnitName, row.ItemName, row.UploadDate, row.CheckResult,
                 row.ReplyResult}) != 0)
            throw EQxError(LastExecError());
        transaction.Commit();
        return true;
    } catch (const EQxError& e) {
        qCWarning(lcQuery).noquote() << "history row" << row.ReceiveID << "not written:" << e.Message();
        return false;
    }
}

// Selects by the text ReceiveText(false) gives, so that wording must stay the same as in the
// stored rows.
QStringList PendingHistoryIDs() {
    QStringList ids;
    TDataSetPtr rows = OpenMain(QStringLiteral("select ReceiveID from tcReportHistory where ReceiveFlag = ?"),
                                {ReceiveText(false)});
    for (rows->First(); !rows->Eof(); rows->Next())
        ids << rows->Field(0)->AsString();
    return ids;
}

// Deletes the whole local history, including filings not yet received; the service is not told.
bool ClearHistory() {
    return ExecMain(QStringLiteral("delete from tcReportHistory")) == 0;
}

QString ReceiveText(bool received) {
    return received ? QStringLiteral("是") : QStringLiteral("否");
}

QString ReplyText(bool hasReply) {
    return hasReply ? QStringLiteral("已批复") : QStringLiteral("未批复");
}

// 0 and unexpected values both read as not passed; only 1 counts as passed.
QString CheckText(int verdict) {
    switch (verdict) {
    case 1:
        return QStringLiteral("通过");
    case -1:
        return QStringLiteral("不审批");
    default:
        return QStringLiteral("不通过");
    }
}

// Two calls: the reply's name, which may fail without harm, then the record, whose errors go to
// the caller.
TReceiveAnswer AskReceive(DataExchangeSRVSoap& proxy, int receiveID) {
    TReceiveAnswer answer;
    try {
        answer.ReplyName = proxy.ReportGetReplyFileName(receiveID);
    } catch (const EExchangeError& e) {
        // A cancellation must get through, or the record would still be queried and the batch
        // would go on.
        if (e.Kind() == EExchangeError::Cancelled)
            throw;
        // A service that cannot name a reply has none to give.
        answer.ReplyName.clear();
    }
    answer.Record = ParseReceiveRecs(proxy.QueryReceiveRecs(receiveID));
    return answer;
}

// Fields the service left out become empty strings.
THistoryRow BatchHistoryRow(int receiveID, const TReceiveAnswer& answer) {
    const TReceiveRecord& r = answer.Record;
    THistoryRow row;
    row.ReceiveID = receiveID;
    row.ReceiveFlag = ReceiveText(r.Received());
    row.UnitName = r.UnitName.value_or(QString());
    row.ItemName = r.ItemName.value_or(QString());
    row.UploadDate = r.UploadDate.value_or(QString());
    const int verdict = r.CensorVerdict();
    // Without an online review both the result and the reply column stay empty.
    if (verdict != -1) {
        row.CheckResult = CheckText(verdict);
        row.ReplyResult = ReplyText(answer.HasReply());
    }
    return row;
}

// Works through the identifiers one by one. Rows already rewritten stay when the run is cancelled.
TBatchOutcome TBatchQuery::Run(const QStringList& ids) {
    TBatchOutcome outcome;
    outcome.Count = int(ids.size());
    for (int i = 0; i < ids.size(); ++i) {
        // Looked at before each filing, so a stop between two filings leaves none half done.
        if (CancelRequested && CancelRequested()) {
            outcome.Cancelled = true;
            break;
        }
        const QString& text = ids.at(i);
        if (OnStep)
            OnStep(i, outcome.Count, text);
        bool ok = false;
        // Text such as "12a" is not a number: it is listed as failed and the service is not asked.
        const int id = text.trimmed().toInt(&ok);
        if (!ok) {
            outcome.Failed << QStringLiteral("%1：不是有效的预收件标识").arg(text);
            continue;
        }
        try {
            const TReceiveAnswer answer = AskReceive(FProxy, id);
            // An identifier unknown to the service keeps its local row as it was.
            if (!answer.Record.Found) {
                outcome.NotFound << id;
                continue;
            }
            if (ReplaceHistoryRow(BatchHistoryRow(id, answer)))
                ++outcome.Updated;
            else
                outcome.Failed << QStringLiteral("%1：历史记录无法写入").arg(id);
        } catch (const EExchangeError& e) {
            // A cancellation during a call ends the loop like one between filings and is not
            // listed as a failure.
            if (e.Kind() == EExchangeError::Cancelled) {
                outcome.Cancelled = true;
                break;
            }
            LogExchangeError(e);
            outcome.Failed << QStringLiteral("%1：%2").arg(id).arg(e.Message());
        } catch (const EQxError& e) {
            outcome.Failed << QStringLiteral("%1：%2").arg(id).arg(e.Message());
        }
    }
    return outcome;
}

QString ReplyRootDir() {
    if (!ReplyRootOverride().isEmpty())
        return ReplyRootOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Reply");
}

// One folder per filing, named by its identifier, so replies with equal file names do not collide.
QString ReplyFolder(int receiveID) {
    return ReplyRootDir() + QLatin1Char('/') + QString::number(receiveID);
}

void SetReplyRootDir(const QString& dir) {
    ReplyRootOverride() = dir;
}

int OpenReplyFile(const QString& path) {
    return Opener()(path);
}

// Returns the previous opener so the caller can put it back. An empty opener restores DesktopOpen.
TReplyOpener SetReplyOpener(TReplyOpener opener) {
    TReplyOpener old = Opener();
    Opener() = opener ? std::move(opener) : TReplyOpener(DesktopOpen);
    return old;
}

// Meant for failure codes: a success value such as 33 would come out as "未知错误". DesktopOpen itself
// gives 2 and 31; the other codes can come from a replaced opener.
QString ShellOpenErrorText(int result) {
    switch (result) {
    case 0:
        return QStringLiteral("操作系统内存资源不足");
    case 2:
        return QStringLiteral("文件未发现");
    case 3:
        return QStringLiteral("路径未发现");
    case 5:
        return QStringLiteral("操作系统无法存取指定文件");
    case 8:
        return QStringLiteral("内存不足");
    case 11:
        return QStringLiteral("指定的.Exe文件非法");
    case 26:
        return QStringLiteral("共享错误");
    case 27:
        return QStringLiteral("文件关联错误");
    case 28:
        return QStringLiteral("DDE超时");
    case 29:
        return QStringLiteral("DDE失败");
    case 30:
        return QStringLiteral("DDE无法完成");
    case 31:
        return QStringLiteral("给定的文件没有关联");
    case 32:
        return QStringLiteral("指定的DLL未发现");
    default:
        return QStringLiteral("未知错误");
    }
}
