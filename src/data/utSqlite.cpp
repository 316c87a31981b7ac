/*
 * Runs SQL through the SQLite C interface on connections that Qt opened. Sql::Handle takes the raw
 * pointer out of a QSqlDatabase, and the other helpers use it to resolve table and column names
 * and to quote them for statement text. TSqlStatement prepares exactly one statement, binds
 * parameters from 1, steps through the rows and converts columns, numbered from 0, to Qt values.
 * TSqlTransaction wraps a group of statements in a savepoint that is undone unless Commit
 * succeeds. Failures surface as EQxError, except in Rollback, which reports nothing.
 */
#include "utSqlite.h"

#include "platform/qxError.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <atomic>
#include <climits>
#include <sqlite3.h>

namespace Sql {

namespace {
std::atomic<bool> GDriverLibraryChecked{false};
}

QString DriverLibraryMismatch(const QString& driverSourceId) {
    return QStringLiteral("Qt 的 SQLite 驱动使用的 SQLite 库（%1）与本程序的（%2）不是同一个，"
                          "不能安全地读写数据库，请安装与程序配套的 Qt SQLite 驱动。")
        .arg(driverSourceId.isEmpty() ? QStringLiteral("未知") : driverSourceId,
             QString::fromLatin1(sqlite3_sourceid()));
}

// The query is answered by the library inside Qt's driver, while sqlite3_sourceid() comes from the
// one this program calls directly. The raw pointer is used with the latter's functions, so both
// must be the same build. A failed query leaves an empty id, which counts as a mismatch.
void CheckDriverLibrary(const QSqlDatabase& db) {
    QSqlQuery q(db);
    const QString theirs =
        q.exec(QStringLiteral("select sqlite_source_id()")) && q.next() ? q.value(0).toString() : QString();
    if (theirs != QLatin1String(sqlite3_sourceid()))
        throw EQxError(DriverLibraryMismatch(theirs));
}

sqlite3* Handle(const QSqlDatabase& db) {
    if (!db.isValid() || !db.isOpen())
        throw EQxError(QStringLiteral("数据库没有连接"));
    // The driver returns its pointer in a QVariant, and the type name is compared before the cast
    // because another driver would hold a different handle type. Qt still owns the connection, so
    // callers must not close the pointer.
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw EQxError(QStringLiteral("数据库连接不是 SQLite 连接"));
    sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
    if (!handle)
        throw EQxError(QStringLiteral("数据库没有连接"));
    // Once per run, with the first connection (the configuration at start-up).
    if (!GDriverLibraryChecked.load(std::memory_order_acquire)) {
        CheckDriverLibrary(db);
        // Set only after the check has passed, so a mismatch throws again on the next call. Two
        // threads arriving together may both run the check, which does no harm.
        GDriverLibraryChecked.store(true, std::memory_order_release);
    }
    return handle;
}

// Doubles inner quotes and wraps the result, so a"b becomes "a""b" and stays a single identifier.
QString QuoteName(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString ErrorText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("数据库没有连接");
}

// Returns the name as the database spells it, whatever the case of the argument, or an empty
// string when nothing matches. With views included, ordering by type puts a table ahead of a view.
QString FindTable(sqlite3* db, const QString& name, bool includeViews) {
    if (name.trimmed().isEmpty())
        return QString();
    TSqlStatement q(db, includeViews
                            ? QStringLiteral("select name from sqlite_master where type in ('table','view') "
                                             "and name = ?1 collate nocase order by type, name")
                            : QStringLiteral("select name from sqlite_master where type = 'table' "
                                             "and name = ?1 collate nocase order by name"));
    q.Bind(1, name);
    return q.Step() ? q.Value(0).toString() : QString();
}

QString CheckedTable(sqlite3* db, const QString& name, bool includeViews) {
    const QString found = FindTable(db, name, includeViews);
    if (found.isEmpty())
        throw EQxError(QStringLiteral("数据库中没有表 \"%1\"").arg(name));
    return found;
}

QList<TColumnInfo> TableColumns(sqlite3* db, const QString& table) {
    QList<TColumnInfo> columns;
    TSqlStatement q(
        db, QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(?1)"));
    q.Bind(1, table);
    while (q.Step()) {
        TColumnInfo c;
        c.Name = q.Value(0).toString();
        c.DeclaredType = q.Value(1).toString();
        c.NotNull = q.Value(2).toInt() != 0;
        // The default arrives as SQL text, so a text default keeps its own quotes; a column
        // without one gets an empty string.
        c.DefaultValue = q.IsNull(3) ? QString() : q.Value(3).toString();
        // 0 means not part of the primary key; otherwise this is the column's position in the key,
        // counted from 1.
        c.PrimaryKey = q.Value(4).toInt();
        columns << c;
    }
    return columns;
}

// Reads the table's column list on every call and returns the stored spelling. An unknown table
// ends in the same exception as an unknown column, since its list is empty.
QString CheckedColumn(sqlite3* db, const QString& table, const QString& column) {
    for (const TColumnInfo& c : TableColumns(db, table))
        if (c.Name.compare(column, Qt::CaseInsensitive) == 0)
            return c.Name;
    throw EQxError(QStringLiteral("表 \"%1\" 中没有字段 \"%2\"").arg(table, column));
}

void Exec(sqlite3* db, const QString& sql) {
    TSqlStatement q(db, sql);
    q.Run();
}

} // namespace Sql

TSqlStatement::TSqlStatement(sqlite3* db, const QString& sql) : FDb(db), FSql(sql) {
    if (!db)
        throw EQxError(QStringLiteral("数据库没有连接"));
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &FStmt, &tail) != SQLITE_OK) {
        // The message is copied before other calls on the connection can replace it. The
        // constructor finalizes the statement itself on its error paths because the destructor
        // does not run for an object whose constructor throws.
        const QString error = Sql::ErrorText(db);
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        throw EQxError(error);
    }
    // SQLite reports success but gives no statement for text holding only blanks or comments.
    if (!FStmt)
        throw EQxError(QStringLiteral("SQL 语句为空"));
    // Anything after the first statement other than blanks and comments is refused.
    if (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* rest = tail;
        // Preparing the rest tells the cases apart: blanks and comments give success with no
        // statement, while a second statement or a syntax error counts as more text.
        const int rc = sqlite3_prepare_v2(db, rest, -1, &next, &tail);
        const bool more = rc != SQLITE_OK || next != nullptr;
        sqlite3_finalize(next);
        if (more) {
            sqlite3_finalize(FStmt);
            FStmt = nullptr;
            throw EQxError(QStringLiteral("SQL 文本只能包含一条语句"));
        }
    }
}

TSqlStatement::~TSqlStatement() {
    sqlite3_finalize(FStmt);
}

int TSqlStatement::ParameterCount() const {
    return sqlite3_bind_parameter_count(FStmt);
}

// Positions count from 1. A binding stays until it is replaced or Reset clears it, and an unset or
// null variant becomes SQL NULL.
void TSqlStatement::Bind(int position, const QVariant& value) {
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(FStmt, position);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(FStmt, position, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int(FStmt, position, value.toInt());
            break;
        // Unsigned 32-bit values take the 64-bit call because 3000000000, for example, does not
        // fit a signed int.
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(FStmt, position, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(FStmt, position, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the data at once, which is needed here and in the
            // text cases below because the buffers are local and gone before the statement runs.
            rc = sqlite3_bind_blob64(FStmt, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate:
        case QMetaType::QTime: {
            const int id = value.metaType().id();
            const QString text = id == QMetaType::QDateTime ? DateTimeToStorage(value.toDateTime())
                                 : id == QMetaType::QDate   ? DateToStorage(value.toDate())
                                                            : TimeToStorage(value.toTime());
            const QByteArray utf8 = text.toUtf8();
            rc = sqlite3_bind_text(FStmt, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString text = value.toString();
            // The length is given in bytes, not characters, so "ab" passes 4.
            rc = sqlite3_bind_text16(FStmt, position, text.utf16(), int(text.size() * sizeof(char16_t)),
                                     SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw EQxError(Sql::ErrorText(FDb));
}

void TSqlStatement::BindAll(const QVariantList& values) {
    // The count is SQLite's highest parameter number, so a statement that uses ?1 twice still
    // takes one value.
    const int count = ParameterCount();
    if (values.size() != count)
        throw EQxError(
            QStringLiteral("SQL 语句需要 %1 个参数，实际给出 %2 个").arg(count).arg(values.size()));
    for (int i = 0; i < values.size(); ++i)
        Bind(i + 1, values.at(i));
}

// True means a row is ready for the column methods; false means the statement has finished. On an
// error the statement is reset before the exception, so it does not stay active.
bool TSqlStatement::Step() {
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString error = Sql::ErrorText(FDb);
    sqlite3_reset(FStmt);
    throw EQxError(error);
}

// Steps to the end and discards any rows, so a statement that returns rows also completes.
void TSqlStatement::Run() {
    while (Step()) {
    }
}

// SQLite refuses new bindings on a statement that has been stepped and not reset, so a loop must
// call this before binding the next values. Bindings are cleared too, so a parameter left unbound
// is NULL rather than the previous value.
void TSqlStatement::Reset() {
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

int TSqlStatement::ColumnCount() const {
    return sqlite3_column_count(FStmt);
}

QString TSqlStatement::ColumnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(FStmt, column));
}

// Empty for an expression such as count(*), which has no declared type.
QString TSqlStatement::DeclaredType(int column) const {
    const char* t = sqlite3_column_decltype(FStmt, column);
    return t ? QString::fromUtf8(t) : QString();
}

QString TSqlStatement::OriginTable(int column) const {
    const char* t = sqlite3_column_table_name(FStmt, column);
    return t ? QString::fromUtf8(t) : QString();
}

// For "select a as b" this gives a, while ColumnName gives b. Expressions have no origin and give
// an empty string.
QString TSqlStatement::OriginColumn(int column) const {
    const char* t = sqlite3_column_origin_name(FStmt, column);
    return t ? QString::fromUtf8(t) : QString();
}

bool TSqlStatement::IsNull(int column) const {
    return sqlite3_column_type(FStmt, column) == SQLITE_NULL;
}

int TSqlStatement::StorageClass(int column) const {
    return sqlite3_column_type(FStmt, column);
}

QVariant TSqlStatement::Value(int column, TFieldKind kind) const {
    // The storage type is read before anything else because fetching text or a blob may convert
    // the value in place, after which SQLite no longer defines what the type call returns.
    const int type = sqlite3_column_type(FStmt, column);
    if (type == SQLITE_NULL)
        return QVariant();
    auto text = [&]() {
        const auto* p = reinterpret_cast<const char16_t*>(sqlite3_column_text16(FStmt, column));
        // The byte count must follow the text16 call, which may convert the value to UTF-16. Six
        // bytes make three characters.
        const int bytes = sqlite3_column_bytes16(FStmt, column);
        return QString(reinterpret_cast<const QChar*>(p), bytes / 2);
    };
    switch (kind) {
    case TFieldKind::Unknown:
        break;
    case TFieldKind::Integer:
    case TFieldKind::LargeInt:
        if (type == SQLITE_INTEGER) {
            const qint64 v = sqlite3_column_int64(FStmt, column);
            // A value outside the int range, such as 3000000000, comes back as qlonglong instead
            // of being cut off.
            if (kind == TFieldKind::Integer && v >= INT_MIN && v <= INT_MAX)
                return int(v);
            return qlonglong(v);
        }
        break;
    case TFieldKind::Float:
    case TFieldKind::Bcd:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_column_double(FStmt, column);
        break;
    case TFieldKind::Boolean:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_column_double(FStmt, column) != 0;
        break;
    case TFieldKind::String:
    case TFieldKind::WideString:
    case TFieldKind::Memo:
        // Numbers are turned into text by SQLite, so 42 reads as "42"; blobs go to the general
        // conversion below.
        if (type == SQLITE_BLOB)
            break;
        return text();
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime:
        if (type == SQLITE_TEXT) {
            QVariant out;
            const QString t = text();
            if (ConvertToKind(t, kind, out))
                return out;
            // Text that does not convert to the requested kind is returned unchanged, so callers
            // can receive a string from a date column.
            return t;
        }
        break;
    case TFieldKind::Blob: {
        const void* p = sqlite3_column_blob(FStmt, column);
        const int n = sqlite3_column_bytes(FStmt, column);
        // QByteArray copies the bytes, as SQLite's pointer is valid only until the next step,
        // reset or conversion.
        return QByteArray(static_cast<const char*>(p), n);
    }
    }
    // As stored, with a conversion to the column kind where the value allows one.
    QVariant raw;
    switch (type) {
    case SQLITE_INTEGER:
        raw = qlonglong(sqlite3_column_int64(FStmt, column));
        break;
    case SQLITE_FLOAT:
        raw = sqlite3_column_double(FStmt, column);
        break;
    case SQLITE_TEXT:
        raw = text();
        break;
    default: {
        const void* p = sqlite3_column_blob(FStmt, column);
        const int n = sqlite3_column_bytes(FStmt, column);
        raw = QByteArray(static_cast<const char*>(p), n);
        break;
    }
    }
    // Reached when the stored type does not suit the kind, for example text in an integer column.
    // If the conversion fails the raw value is returned, so the result's type may differ from the
    // kind.
    if (kind != TFieldKind::Unknown) {
        QVariant out;
        if (ConvertToKind(raw, kind, out))
            return out;
    }
    return raw;
}

namespace {
// Gives each savepoint of the process its own name, starting with qx_sp1, so nested transactions
// do not address each other's savepoint.
std::atomic<int> GSavepointSerial{0};
}

// Savepoints can nest, which a plain BEGIN cannot. Outside a transaction the savepoint starts one;
// inside one, its changes become final only when the outermost transaction commits.
TSqlTransaction::TSqlTransaction(sqlite3* db)
    : FDb(db), FName(QStringLiteral("qx_sp%1").arg(++GSavepointSerial)) {
    Sql::Exec(FDb, QStringLiteral("SAVEPOINT ") + FName);
}

TSqlTransaction::~TSqlTransaction() {
    if (!FDone) {
        // Rollback reports nothing: a savepoint SQLite already ended is simply gone.
        Rollback();
    }
}

// FDone is set only after RELEASE succeeds. If it throws, the destructor still rolls the work
// back.
void TSqlTransaction::Commit() {
    Sql::Exec(FDb, QStringLiteral("RELEASE ") + FName);
    FDone = true;
}

// Setting FDone first keeps the destructor from rolling back a second time after an explicit call.
void TSqlTransaction::Rollback() {
    FDone = true;
    // Some failures end the transaction inside SQLite already; the savepoint is
    // then gone and there is nothing left to undo.
    const QByteArray back = (QStringLiteral("ROLLBACK TO ") + FName).toUtf8();
    const QByteArray release = (QStringLiteral("RELEASE ") + FName).toUtf8();
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow to
    // remove it; otherwise the transaction would stay open. Both results are ignored, which also
    // lets the destructor call this without throwing.
    sqlite3_exec(FDb, back.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(FDb, release.constData(), nullptr, nullptr, nullptr);
}
