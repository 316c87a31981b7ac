#pragma once

#include "data/utFieldType.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// Thin helpers over the SQLite handle behind a Qt SQL connection. The data layer
// works on the handle itself so that it can read the declared type and the origin of
// every result column (the column metadata of the data set) and bind values without
// a detour. Qt's QSQLITE driver must use the same SQLite library as the program (the
// system library on Debian; a Qt built with -system-sqlite elsewhere).
namespace Sql {

// The SQLite handle of an open connection; throws EQxError when it is not open, or
// when the driver runs another SQLite library than the program (checked once).
sqlite3* Handle(const QSqlDatabase& db);

// EQxError unless the connection's driver runs the SQLite library the program links
// (the same release of the same source): Handle gives the driver's sqlite3* to the
// program's own SQLite, which a second copy inside the driver would misread and whose
// files it could damage.
void CheckDriverLibrary(const QSqlDatabase& db);
// The message for a driver whose SQLite (its sqlite_source_id()) is not the program's.
QString DriverLibraryMismatch(const QString& driverSourceId);

// "name" with embedded quotes doubled: the only way a name reaches a statement.
QString QuoteName(const QString& name);

// The text of the last error of the connection.
QString ErrorText(sqlite3* db);

// The table (or view) of that name as the database spells it, compared without
// regard to case; empty when there is none.
QString FindTable(sqlite3* db, const QString& name, bool includeViews = true);
// The same, but a name that is no table or view of the database is refused with a
// clear EQxError instead of ever reaching a statement.
QString CheckedTable(sqlite3* db, const QString& name, bool includeViews = true);

struct TColumnInfo {
    QString Name;
    QString DeclaredType;
    bool NotNull = false;
    QString DefaultValue; // the default's SQL text, empty when none
    int PrimaryKey = 0;   // position in the primary key (1-based), 0 when not a key column
};
QList<TColumnInfo> TableColumns(sqlite3* db, const QString& table);
// The column as the table spells it; EQxError when the table has no such column.
QString CheckedColumn(sqlite3* db, const QString& table, const QString& column);

// Runs one statement without results (no values bound); throws EQxError on failure.
void Exec(sqlite3* db, const QString& sql);

} // namespace Sql

// One prepared statement. A text holding more than one statement is refused, so a
// value that slipped into the text can never run a statement of its own.
class TSqlStatement {
public:
    TSqlStatement(sqlite3* db, const QString& sql);
    ~TSqlStatement();
    TSqlStatement(const TSqlStatement&) = delete;
    TSqlStatement& operator=(const TSqlStatement&) = delete;

    // Binds by 1-based position. Dates become ISO text (see utFieldType.h), booleans
    // 0/1, byte arrays blobs; an invalid or null variant binds NULL.
    void Bind(int position, const QVariant& value);
    void BindAll(const QVariantList& values);
    int ParameterCount() const;

    // Next row: true when a row is ready, false at the end; throws EQxError on failure.
    bool Step();
    // Runs to completion (for statements without rows).
    void Run();
    void Reset();

    int ColumnCount() const;
    QString ColumnName(int column) const;
    QString DeclaredType(int column) const;
    QString OriginTable(int column) const;
    QString OriginColumn(int column) const;
    // The value of the current row, read as the kind asks (TFieldKind::Unknown: as stored).
    QVariant Value(int column, TFieldKind kind = TFieldKind::Unknown) const;
    bool IsNull(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL of the current value.
    int StorageClass(int column) const;

    sqlite3_stmt* Raw() const { return FStmt; }
    sqlite3* Db() const { return FDb; }
    const QString& Sql() const { return FSql; }

private:
    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
    QString FSql;
};

// A savepoint: everything between construction and Commit() is kept together, and
// rolled back when the object goes away without Commit() (an exception on the way).
// Works inside or outside an open transaction.
class TSqlTransaction {
public:
    explicit TSqlTransaction(sqlite3* db);
    ~TSqlTransaction();
    TSqlTransaction(const TSqlTransaction&) = delete;
    TSqlTransaction& operator=(const TSqlTransaction&) = delete;
    void Commit();
    void Rollback();

private:
    sqlite3* FDb;
    QString FName;
    bool FDone = false;
};
