/*
 * Decides whether a user's copy of a database is still current and, if not, builds its successor
 * beside it before swapping. PrepareUserConfigDb compares a stamp of the shipped file with the
 * text saved next to the copy. On a difference it fills a ".new" file, CarryHistory merges the old
 * rows into that, and a rename puts it in place. The stamp is written last, so a run cut short
 * before then leaves a mismatch and the work is repeated at the next call.
 */
#include "utUserConfigDb.h"

#include "platform/qxError.h"
#include "platform/utLocalFiles.h"
#include "utSqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QUuid>
#include <filesystem>
#include <sqlite3.h>

namespace {

const QString kHistoryTable = QStringLiteral("tcReportHistory");

// A file changed at 1700000000000 ms with 40960 bytes gives "1700000000000 40960".
QString Stamp(const QString& shipped) {
    const QFileInfo info(shipped);
    return QString::number(info.lastModified().toMSecsSinceEpoch()) + u' ' + QString::number(info.size());
}

// A missing or unreadable stamp file reads as empty, which matches no stamp because a stamp
// contains a space; the copy is then rebuilt. Trimming takes off the newline WriteStamp adds.
QString ReadStamp(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll()).trimmed();
}

void WriteStamp(const QString& file, const QString& stamp) {
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(stamp.toUtf8() + '\n') < 0 || !f.commit())
        throw EQxError(
            QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(file), f.errorString()));
}

// A schema without the table yields no rows, hence an empty list and not an error.
QStringList Columns(sqlite3* db, const QString& schema) {
    QStringList names;
    TSqlStatement info(db, QStringLiteral("select name from pragma_table_info(?, ?)"));
    info.Bind(1, kHistoryTable);
    info.Bind(2, schema);
    while (info.Step())
        names << info.Value(0).toString();
    return names;
}

// Copies the history rows of oldDb into newDb, on the columns both tables have; a row
// of the user's replaces a shipped row with the same receive number. Returns the rows
// carried.
int CarryHistory(const QString& oldDb, const QString& newDb) {
    const QString name = QStringLiteral("qx-user-config-") + QUuid::createUuid().toString(QUuid::Id128);
    int carried = 0;
    {
        // The handle lives in an inner block because Qt wants every QSqlDatabase of a connection
        // gone before removeDatabase.
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        conn.setDatabaseName(newDb);
        if (!conn.open()) {
            const QString error = conn.lastError().text();
            conn = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw EQxError(
                QStringLiteral("无法读取数据库 %1：%2").arg(QDir::toNativeSeparators(newDb), error));
        }
        try {
            sqlite3* db = Sql::Handle(conn);
            {
                TSqlStatement attach(db, QStringLiteral("attach database ? as old"));
                attach.Bind(1, oldDb);
                attach.Run();
            }
            const QStringList mine = Columns(db, QStringLiteral("main"));
            QStringList common;
            // Names match regardless of case and keep the new table's spelling, which SQLite
            // accepts on both sides. With A, B here and a, C in the old table, only "A" is
            // carried.
            for (const QString& column : Columns(db, QStringLiteral("old")))
                for (const QString& own : mine)
                    if (own.compare(column, Qt::CaseInsensitive) == 0)
                        common << Sql::QuoteName(own);
            if (!common.isEmpty()) {
                TSqlTransaction transaction(db);
                const QString list = common.join(QStringLiteral(", "));
                // Both values go into one arg call, so a percent sign in a column name is not
                // taken for a placeholder.
                TSqlStatement copy(db,
                                   QStringLiteral("insert or replace into main.%1 (%2) select %2 from old.%1")
                                       .arg(Sql::QuoteName(kHistoryTable), list));
                copy.Run();
                // Rows deleted by the replace are not counted: five old rows, two of them
                // replacing shipped ones, give 5.
                carried = sqlite3_changes(db);
                transaction.Commit();
            }
            // Detaching has to wait for the commit, as SQLite refuses it while a transaction still
            // uses the attached database.
            Sql::Exec(db, QStringLiteral("detach database old"));
        } catch (...) {
            conn.close();
            conn = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        conn.close();
    }
    QSqlDatabase::removeDatabase(name);
    return carried;
}

void ReplaceFile(const QString& from, const QString& to) {
    std::error_code ec;
    // Unlike QFile::rename, this replaces an existing target.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    if (ec)
        throw EQxError(QStringLiteral("无法替换文件 %1：%2")
                           .arg(QDir::toNativeSeparators(to), QString::fromStdString(ec.message())));
}

} // namespace

TUserConfigDb PrepareUserConfigDb(const QString& shipped, const QString& copy) {
    TUserConfigDb result;
    result.Path = copy;
    const QString stampFile = copy + QStringLiteral(".source");
    const QString stamp = Stamp(shipped);
    const bool haveCopy = QFileInfo::exists(copy);
    if (haveCopy && ReadStamp(stampFile) == stamp)
        return result;
    // Without a shipped file an existing copy is used as it is, with no warning.
    if (!QFileInfo::exists(shipped)) {
        if (haveCopy)
            return result;
        throw EQxError(QStringLiteral("配置数据库 %1 不存在。").arg(QDir::toNativeSeparators(shipped)));
    }
    const QString fresh = copy + QStringLiteral(".new");
    QFile::remove(fresh);
    try {
        if (!CopyFileAs(shipped, fresh))
            throw EQxError(
                QStringLiteral("无法把配置数据库复制到 %1。").arg(QDir::toNativeSeparators(fresh)));
        if (haveCopy) {
            result.CarriedRows = CarryHistory(copy, fresh);
            const QString backup = copy + QStringLiteral(".bak");
            QFile::remove(backup);
            // QFile::copy does not overwrite, hence the removal of the previous backup first.
            // Copying instead of moving keeps the working copy in place until the swap.
            if (!QFile::copy(copy, backup))
                throw EQxError(
                    QStringLiteral("无法保留原配置数据库副本 %1。").arg(QDir::toNativeSeparators(backup)));
        }
        ReplaceFile(fresh, copy);
        WriteStamp(stampFile, stamp);
    } catch (const EQxError& e) {
        QFile::remove(fresh);
        if (!haveCopy)
            throw;
        // The old copy still serves; the new configuration is tried again at the next start.
        result.Warning = QStringLiteral("新的配置数据库未能启用，仍使用原来的副本：%1").arg(e.Message());
        return result;
    }
    result.Made = true;
    return result;
}
