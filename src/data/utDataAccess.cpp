/*
 * Runs statements and opens data sets on the data module's two connections, and writes changed
 * data sets back. The Exec functions turn an EQxError into -1 and a shared error text, while the
 * open and apply functions let it reach the caller. ApplyRecordsets collects the changed sets,
 * readies the report-data connection, writes them in one transaction and only then marks the
 * changes as accepted.
 */
#include "utDataAccess.h"

#include "dmDataMain.h"
#include "platform/qxError.h"
#include "utSqlite.h"

#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

namespace {
// Shared by all connections: the next ExecSql overwrites or clears it, so it has to be read right
// after the failure.
QString GLastExecError;
}

QSqlDatabase MainDb() {
    TDataMain* dm = TDataMain::Instance();
    if (!dm)
        throw EQxError(QStringLiteral("数据模块尚未创建"));
    return dm->MainConn();
}

QSqlDatabase RecDb() {
    TDataMain* dm = TDataMain::Instance();
    if (!dm)
        throw EQxError(QStringLiteral("数据模块尚未创建"));
    return dm->RecConn();
}

int ExecSql(const QString& sql, const QVariantList& params, const QSqlDatabase& connection) {
    try {
        TSqlStatement q(Sql::Handle(connection), sql);
        q.BindAll(params);
        q.Run();
        GLastExecError.clear();
        return 0;
    } catch (const EQxError& e) {
        GLastExecError = e.Message();
        return -1;
    }
}

int ExecSql(const QString& sql, const QSqlDatabase& connection) {
    return ExecSql(sql, {}, connection);
}

int ExecMain(const QString& sql, const QVariantList& params) {
    try {
        return ExecSql(sql, params, MainDb());
    } catch (const EQxError& e) {
        // Reached when MainDb finds no data module; ExecSql has already handled the errors of the
        // statement itself.
        GLastExecError = e.Message();
        return -1;
    }
}

int ExecRec(const QString& sql, const QVariantList& params) {
    try {
        return ExecSql(sql, params, RecDb());
    } catch (const EQxError& e) {
        GLastExecError = e.Message();
        return -1;
    }
}

QString LastExecError() {
    return GLastExecError;
}

TDataSetPtr OpenRecordset(const QString& sql, const QVariantList& params, const QSqlDatabase& connection) {
    auto ds = std::make_shared<TDataSet>();
    ds->Open(Sql::Handle(connection), sql, params);
    return ds;
}

TDataSetPtr OpenMain(const QString& sql, const QVariantList& params) {
    return OpenRecordset(sql, params, MainDb());
}

TDataSetPtr OpenRec(const QString& sql, const QVariantList& params) {
    return OpenRecordset(sql, params, RecDb());
}

void ReopenRecordset(TDataSet& dataSet) {
    ReopenRecordset(dataSet, RecDb());
}

void ReopenRecordset(TDataSet& dataSet, const QSqlDatabase& connection) {
    dataSet.Requery(Sql::Handle(connection));
}

int ApplyRecordset(TDataSet& dataSet) {
    const QString error = dataSet.ApplyUpdates(Sql::Handle(RecDb()));
    if (!error.isEmpty())
        throw EQxError(error);
    return 0;
}

void ApplyRecordsets(const QList<TDataSetPtr>& dataSets, const QSqlDatabase& connection,
                     const std::function<void()>& beforeCommit) {
    QList<TDataSetPtr> pending;
    for (const TDataSetPtr& ds : dataSets)
        if (ds && ds->Active()) {
            // Runs before the changes are counted. One set that cannot leave its edit state stops
            // the whole call before anything is written.
            if (!ds->CheckBrowseMode())
                throw EQxError(QStringLiteral("当前行没有保存，不能写回数据库"));
            // Clones share their rows: the rows are written once.
            const bool written = std::any_of(pending.cbegin(), pending.cend(),
                                             [&](const TDataSetPtr& p) { return p->SharesRowsWith(*ds); });
            if (ds->ChangeCount() > 0 && !written)
                pending << ds;
        }
    if (pending.isEmpty() && !beforeCommit)
        return;
    // The case file may have become writable since its connection was opened, or
    // since a write failed: the connection is made ready first.
    TDataMain* dm = TDataMain::Instance();
    const bool caseFile = dm && connection.connectionName() == dm->RecConn().connectionName();
    if (caseFile)
        dm->PrepareRecWrite();
    // Fetched only after PrepareRecWrite, which may reopen the connection and leave an earlier
    // handle dangling.
    sqlite3* db = Sql::Handle(connection);
    // Autocommit is off inside a transaction of the caller's own. A failure is then not noted
    // here; the caller does that with NoteRecWriteFailed.
    const bool outermost = sqlite3_get_autocommit(db) != 0;
    try {
        TSqlTransaction tx(db);
        for (const TDataSetPtr& ds : pending) {
            const QString error = ds->WriteUpdates(db);
            if (!error.isEmpty()) {
                tx.Rollback();
                // WriteUpdates reports failure as text; throwing it sends it through the same
                // handler as an exception from beforeCommit or the commit.
                throw EQxError(error);
            }
        }
        if (beforeCommit)
            beforeCommit();
        tx.Commit();
    } catch (...) {
        if (caseFile && outermost)
            dm->RecWriteFailed();
        throw;
    }
    // Kept until after the commit, so that a failed commit leaves every set with its changes
    // pending for another try.
    for (const TDataSetPtr& ds : pending)
        ds->AcceptWrittenUpdates();
}

void PrepareRecWrite() {
    if (TDataMain* dm = TDataMain::Instance())
        dm->PrepareRecWrite();
}

void NoteRecWriteFailed() {
    if (TDataMain* dm = TDataMain::Instance())
        dm->RecWriteFailed();
}

// "3; 5,,7" gives 3, 5 and 7, while "3;x" throws. Order and duplicates are kept.
QList<qint64> ParseIdList(const QString& text) {
    QList<qint64> ids;
    static const QRegularExpression sep(QStringLiteral("[;,]"));
    for (const QString& part : text.split(sep, Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        // An entry of spaces passes SkipEmptyParts and is only recognised as blank after trimming.
        if (item.isEmpty())
            continue;
        bool ok = false;
        const qint64 id = item.toLongLong(&ok);
        if (!ok)
            throw EQxError(QStringLiteral("编号列表 \"%1\" 中的 \"%2\" 不是整数").arg(text, item));
        ids << id;
    }
    return ids;
}

// A count of 3 gives "?,?,?". For 0, "in (NULL)" matches no row, but "not in (NULL)" matches none
// either, because comparing with NULL is never true.
QString Placeholders(int count) {
    if (count <= 0)
        return QStringLiteral("NULL");
    QString s;
    s.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        if (i)
            s += u',';
        s += u'?';
    }
    return s;
}

// Keeps the order and length of ids, so the result lines up with Placeholders(ids.size()).
QVariantList ToVariants(const QList<qint64>& ids) {
    QVariantList values;
    for (qint64 id : ids)
        values << QVariant::fromValue(qlonglong(id));
    return values;
}
