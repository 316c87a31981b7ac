#pragma once

#include "data/utDataSet.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

// The statement primitives of the data layer, over the two connections of the data
// module (dmDataMain.h): MainConn on the configuration database, RecConn on the
// report-data file of the open case. Values always travel as bound parameters
// (?1, ?2, … or plain ? in the order of the list); a statement text holding more
// than one statement is refused.

// Runs a statement; 0 on success, -1 on any failure (nothing is raised or shown;
// LastExecError() tells what went wrong).
int ExecSql(const QString& sql, const QVariantList& params, const QSqlDatabase& connection);
int ExecSql(const QString& sql, const QSqlDatabase& connection);
int ExecMain(const QString& sql, const QVariantList& params = {});
int ExecRec(const QString& sql, const QVariantList& params = {});
// The error text of the last failed ExecSql (empty after a success).
QString LastExecError();

// Reads the rows of a statement into a detached data set; EQxError on failure.
TDataSetPtr OpenRecordset(const QString& sql, const QVariantList& params, const QSqlDatabase& connection);
TDataSetPtr OpenMain(const QString& sql, const QVariantList& params = {});
TDataSetPtr OpenRec(const QString& sql, const QVariantList& params = {});
// Reads a data set's statement again on the report-data file (or the connection given).
void ReopenRecordset(TDataSet& dataSet);
void ReopenRecordset(TDataSet& dataSet, const QSqlDatabase& connection);

// Writes the pending changes of a data set to the report-data file in one
// transaction. Returns 0; EQxError with the database's text when the write failed
// (then nothing was written and the data set keeps its pending changes).
int ApplyRecordset(TDataSet& dataSet);
// Several data sets in one transaction: all or none are written. beforeCommit, when
// given, runs inside the transaction after the writes (even when nothing was
// pending); an exception from it undoes the writes, and the data sets keep their
// pending changes. On the report-data file the connection is made ready for the
// write first (TDataMain::PrepareRecWrite), and a failure is noted for the next one.
void ApplyRecordsets(const QList<TDataSetPtr>& dataSets, const QSqlDatabase& connection,
                     const std::function<void()>& beforeCommit = {});

// For a write of the report-data file in a transaction of the caller's own: the
// connection made ready first (TDataMain::PrepareRecWrite; EQxError when it cannot
// be opened again), and a failure noted for the next write.
void PrepareRecWrite();
void NoteRecWriteFailed();

// A list of ids as the callers pass them ("3;5;7", "3,5,7"): every entry must be an
// integer, else EQxError. Blank entries are skipped.
QList<qint64> ParseIdList(const QString& text);
// "?,?,?" for a list of n values (at least one "NULL" so that "in ()" stays valid).
QString Placeholders(int count);
QVariantList ToVariants(const QList<qint64>& ids);

// The configuration and report-data connections of the data module; EQxError when
// the module does not exist.
QSqlDatabase MainDb();
QSqlDatabase RecDb();
