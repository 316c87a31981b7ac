#pragma once

#include "platform/qxError.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Copying tables between databases: the table's columns with their declared types
// (sizes and scales kept), its indexes, and the rows a filter selects. Used to build
// a new report-data file from the template tables of the configuration database.
// Both sides are SQLite databases.

// The source table is missing: "源数据库中 "<name>" 不存在!".
class ESrcTableNotExist : public EQxError {
public:
    explicit ESrcTableNotExist(const QString& name);
};

// The destination table exists already where it is to be created:
// "目标数据库中 "<name>" 已存在!".
class EDesTableExist : public EQxError {
public:
    explicit EDesTableExist(const QString& name);
};

// An index of a table definition. An index is a primary key when it is the table's
// PRIMARY KEY, or a unique index named "PrimaryKey" (the name files converted from
// Access give their primary key).
struct TIndexDef {
    QString Name;
    QStringList Columns; // in index order
    bool Unique = false;
    bool Primary = false;
};

struct TTableColumnDef {
    QString Name;
    QString DeclaredType;
    bool NotNull = false;
    QString DefaultValue; // SQL text of the default; empty when none
};

struct TTableDef {
    QString Name;
    QList<TTableColumnDef> Columns;
    QList<TIndexDef> Indexes; // in the order they were made; primary keys first
};

// The definition of a table (or view: columns only). EQxError when there is none.
TTableDef ReadTableDef(const QSqlDatabase& connection, const QString& table);

// True when the database holds a table (or view) of that name; a schema prefix
// ("dbo.") is ignored and names compare without regard to case.
bool TableExists(const QSqlDatabase& connection, const QString& name);

// Builds destName (tableName when empty) in the destination like tableName of the
// source: the columns of fieldList (";"-separated, without regard to case; every
// column when empty; names the source lacks are passed over) with their declared
// types, NOT NULL and defaults; with indexes also the indexes whose columns all came
// along, in their column order, unique and primary flags kept, except that only the
// first primary key stays primary (a later one becomes a unique index).
// ESrcTableNotExist / EDesTableExist for the preconditions.
void CreateTableLike(const QSqlDatabase& source, const QSqlDatabase& destination, const QString& tableName,
                     bool withIndexes, const QString& fieldList, const QString& destName = QString());

// Called now and then while rows are copied, with the number copied so far.
using TCopyProgress = std::function<void(qint64 rows)>;

// Creates the destination table when it does not exist (CreateTableLike), then copies
// the rows that pass the filter (an SQL condition such as "RecID = 0"; empty = all
// rows; its values may be bound as ?1, ?2 … from filterParams) in the columns of
// fieldList. Creation and rows form one transaction on the destination: a failure
// leaves the destination as it was. Database errors raise EQxError.
void CopyTableAs(const QSqlDatabase& source, const QSqlDatabase& destination, const QString& tableName,
                 bool withIndexes, const QString& filter, const QString& fieldList, const QString& destName,
                 const QVariantList& filterParams = {}, const TCopyProgress& progress = {});
// CopyTableAs with the destination named like the source.
void CopyTable(const QSqlDatabase& source, const QSqlDatabase& destination, const QString& tableName,
               bool withIndexes, const QString& filter, const QString& fieldList,
               const QVariantList& filterParams = {}, const TCopyProgress& progress = {});
