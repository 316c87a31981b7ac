#pragma once

#include "exchange/client/utExchangeDocs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DataExchangeSRVSoap;

// The filing query below its window: what the service says about a receive
// identifier, the local filing history in tcReportHistory, the batch query over the
// filings not yet received, and where replies are kept and how they are opened.

// One row of tcReportHistory.
struct THistoryRow {
    int ReceiveID = 0;
    QString ReceiveFlag; // "是" / "否"
    QString UnitName;
    QString ItemName;
    QString UploadDate;
    QString CheckResult; // "通过", "不通过", "不审批" or empty
    QString ReplyResult; // "已批复", "未批复" or empty
};

// Replaces the identifier's row: the old one deleted and the new one inserted in one
// transaction, so that a failure leaves the old row. False (and a warning in the log)
// when the row could not be written; the query itself goes on.
bool ReplaceHistoryRow(const THistoryRow& row);
// The identifiers whose filing the service had not received at the last look
// (ReceiveFlag "否"), in the table's order, as stored.
QStringList PendingHistoryIDs();
// Empties the history; false when the statement failed.
bool ClearHistory();

// "是" / "否"; "已批复" / "未批复"; verdict 1 "通过", 0 "不通过", -1 "不审批".
QString ReceiveText(bool received);
QString ReplyText(bool hasReply);
QString CheckText(int verdict);

// The service's answer on one identifier: the reply's name on the service (empty:
// none) and the record.
struct TReceiveAnswer {
    QString ReplyName;
    TReceiveRecord Record;
    bool HasReply() const { return !ReplyName.isEmpty(); }
};
// Asks ReportGetReplyFileName (a fault counts as no reply; a cancel is passed on) and
// QueryReceiveRecs (its faults are passed on as EExchangeError).
TReceiveAnswer AskReceive(DataExchangeSRVSoap& proxy, int receiveID);

// The history row the batch query writes: every value of the record empty when
// missing, and no check or reply text at all for a filing without online review.
THistoryRow BatchHistoryRow(int receiveID, const TReceiveAnswer& answer);

// How a batch query ended.
struct TBatchOutcome {
    int Count = 0;       // identifiers to ask
    int Updated = 0;     // rows rewritten
    QList<int> NotFound; // the service has no record
    QStringList Failed;  // "identifier：reason" for the others that could not be asked
    bool Cancelled = false;
};

// Asks the service about every pending identifier in turn and rewrites its history
// row. A failure on one identifier is kept for the end and the next one is asked; a
// cancel (between identifiers, or an aborted call) ends the run.
class TBatchQuery {
public:
    explicit TBatchQuery(DataExchangeSRVSoap& proxy) : FProxy(proxy) {}

    // Before each identifier: its position (0-based), the count, the identifier.
    std::function<void(int index, int count, const QString& id)> OnStep;
    // Asked before each identifier; true ends the run.
    std::function<bool()> CancelRequested;

    TBatchOutcome Run(const QStringList& ids);

private:
    DataExchangeSRVSoap& FProxy;
};

// The folder the replies are kept in: "Reply" in the user's data folder of the
// program, one folder per receive identifier below it.
QString ReplyRootDir();
QString ReplyFolder(int receiveID);
// Tests keep the replies in a folder of their own; empty restores the default.
void SetReplyRootDir(const QString& dir);

// Opens a file with the program the desktop associates with it. The result follows
// the shell's convention: above 32 is success, 32 or less one of the errors that
// ShellOpenErrorText names.
using TReplyOpener = std::function<int(const QString& path)>;
int OpenReplyFile(const QString& path);
// Installs another opener (tests); an empty one restores the desktop's. Returns the old one.
TReplyOpener SetReplyOpener(TReplyOpener opener);
// The text for a failed open ("文件未发现" for 2, …, "未知错误" for any other).
QString ShellOpenErrorText(int result);
