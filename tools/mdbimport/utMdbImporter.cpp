/*
 * Copies the user tables of an Access file into a new SQLite file, one after another inside a
 * single transaction. For each table the definition from TMdbReader becomes a CREATE TABLE, the
 * rows flow from the reader's callback straight into one prepared INSERT, and the remaining
 * indexes are built last. An error thrown anywhere ends the whole import before the commit.
 * Progress is reported by direct calls to OnProgress, so a slow handler slows the copy.
 */
#include "utMdbImporter.h"

#include "data/utSqlite.h"
#include "platform/qxError.h"
#include "utMdbReader.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sqlite3.h>

namespace {

// An SQLite database of our own, closed on the way out.
class TTargetDb {
public:
    explicit TTargetDb(const QString& path) {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &FDb,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite may hand back a handle even when opening fails. The error text is read from
            // it before it is closed, and it is closed here because a destructor does not run for
            // an object whose constructor throws.
            const QString error = Sql::ErrorText(FDb);
            sqlite3_close(FDb);
            FDb = nullptr;
            throw EQxError(QStringLiteral("无法建立文件 %1：%2").arg(path, error));
        }
    }
    ~TTargetDb() { sqlite3_close(FDb); }
    TTargetDb(const TTargetDb&) = delete;
    TTargetDb& operator=(const TTargetDb&) = delete;
    sqlite3* Db() const { return FDb; }

private:
    sqlite3* FDb = nullptr;
};

// Turns positions in table.Columns into quoted names for a key or index. The descending list may
// be shorter than positions or absent, and names without an entry stay ascending: positions {2, 0}
// with {true} give the third column DESC, then the first.
QString ColumnList(const TJetTable& table, const QList<int>& positions, const QList<bool>& descending = {}) {
    QStringList names;
    for (int i = 0; i < positions.size(); ++i) {
        QString name = Sql::QuoteName(table.Columns.at(positions.at(i)).Name);
        if (i < descending.size() && descending.at(i))
            name += QStringLiteral(" DESC");
        names << name;
    }
    return names.join(QStringLiteral(", "));
}

// Columns keep the order of table.Columns, on which the INSERT by position in Import relies.
QString CreateTableSql(const TJetTable& table, bool jet3) {
    QStringList parts;
    for (const TJetColumn& c : table.Columns)
        parts << Sql::QuoteName(c.Name) + u' ' + JetDeclaredType(c, jet3);
    for (const TJetIndex& x : table.Indexes)
        if (x.Primary) {
            // SQLite allows one primary key per table, so the loop stops at the first. A key over
            // a single INTEGER column becomes the table's rowid.
            parts << QStringLiteral("PRIMARY KEY (%1)").arg(ColumnList(table, x.Columns));
            break;
        }
    return QStringLiteral("CREATE TABLE %1 (\n    %2\n)")
        .arg(Sql::QuoteName(table.Name), parts.join(QStringLiteral(",\n    ")));
}

// SQLite reserves the sqlite_ prefix and ignores case in table names, so seen holds lower-case
// names and "Orders" collides with "ORDERS". Import calls this before creating a table, so the
// message can name the cause.
void CheckTableName(const QString& name, QSet<QString>& seen) {
    if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        throw EQxError(QStringLiteral("表名 %1 在新格式中是保留名称，不能导入").arg(name));
    if (seen.contains(name.toLower()))
        throw EQxError(QStringLiteral("表名 %1 出现了两次，不能导入").arg(name));
    seen.insert(name.toLower());
}

} // namespace

TMdbImportResult TMdbImporter::Import(const QString& source, const QString& target) {
    // SQLITE_OPEN_CREATE opens a file that is already there and would add the tables to it, hence
    // this test.
    if (QFileInfo::exists(target))
        throw EQxError(QStringLiteral("目标文件 %1 已经存在").arg(target));
    // The source is opened before the target is created, so an unreadable Access file leaves no
    // new file behind.
    TMdbReader reader(source, Jet3Charset);
    TMdbImportResult result;
    result.Version = reader.VersionName();
    result.Queries = reader.QueryNames();
    const bool jet3 = reader.IsJet3();

    TTargetDb out(target);
    sqlite3* db = out.Db();
    Sql::Exec(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
    TSqlTransaction transaction(db);

    const QStringList names = reader.TableNames();
    QSet<QString> seenTables;
    QSet<QString> seenIndexes;
    TMdbImportProgress progress;
    progress.TableCount = int(names.size());
    for (int t = 0; t < names.size(); ++t) {
        const QString& name = names.at(t);
        CheckTableName(name, seenTables);
        const TJetTable table = reader.ReadTable(name);
        progress.Table = t + 1;
        progress.TableName = name;
        progress.Rows = 0;
        progress.RowCount = table.RowCount;
        if (OnProgress)
            OnProgress(progress);

        Sql::Exec(db, CreateTableSql(table, jet3));
        QStringList marks;
        // Parameters are numbered from ?1 in column order; a table of three columns gets ?1, ?2,
        // ?3.
        for (int i = 0; i < table.Columns.size(); ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        TSqlStatement insert(db, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                     .arg(Sql::QuoteName(name), marks.join(QStringLiteral(", "))));
        qint64 rows = 0;
        reader.ReadRows(name, [&](const QVariantList& values) {
            // A statement that has run must be reset before new values can be bound to it.
            insert.Reset();
            for (int i = 0; i < values.size(); ++i)
                insert.Bind(i + 1, values.at(i));
            try {
                insert.Run();
            } catch (const EQxError& e) {
                // The counter goes up only after a successful insert, so rows + 1 is the number of
                // the row that failed.
                throw EQxError(
                    QStringLiteral("表 %1 第 %2 行无法写入：%3").arg(name).arg(rows + 1).arg(e.Message()));
            }
            ++rows;
            // With a step of 500, a table of 1200 rows reports at 500 and 1000, and the report
            // after its indexes gives 1200. A step of zero or less turns the reports in between
            // off and also keeps the modulo from dividing by zero.
            if (OnProgress && ProgressStep > 0 && rows % ProgressStep == 0) {
                progress.Rows = rows;
                OnProgress(progress);
            }
        });

        // Indexes after the rows: faster, and a unique index the rows break is named.
        for (const TJetIndex& x : table.Indexes) {
            if (x.Primary)
                continue;
            // Index names are per table in Access but per database in SQLite.
            QString indexName = name + u'_' + x.Name;
            // Joined names can still clash: table "A_B" with index "C" and table "A" with index
            // "B_C" both give "A_B_C". The second then becomes "A_B_C2", a third "A_B_C3".
            for (int n = 2; seenIndexes.contains(indexName.toLower()); ++n)
                indexName = name + u'_' + x.Name + QString::number(n);
            seenIndexes.insert(indexName.toLower());
            try {
                Sql::Exec(db, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                  .arg(x.Unique ? QStringLiteral("UNIQUE ") : QString(),
                                       Sql::QuoteName(indexName), Sql::QuoteName(name),
                                       ColumnList(table, x.Columns, x.Descending)));
            } catch (const EQxError& e) {
                throw EQxError(QStringLiteral("表 %1 的索引 %2 无法建立：%3").arg(name, x.Name, e.Message()));
            }
        }
        progress.Rows = rows;
        if (OnProgress)
            OnProgress(progress);
        // Both lists grow together, so entry i of one belongs to entry i of the other. The count
        // is of rows inserted, not the number the table definition records.
        result.Tables << name;
        result.RowCounts << rows;
        if (name.compare(QLatin1String("tcInSheet"), Qt::CaseInsensitive) == 0)
            result.IsConfiguration = true;
    }
    transaction.Commit();
    return result;
}
