/*
 * Compares an imported SQLite database with the schema the program carries in its resources and
 * gathers the differences as lines of text. The schema scripts are run in an in-memory database,
 * which is then asked for its tables, columns and views, and the import is held against that list.
 * Tables are compared first, then absent views are created in the checked database, and last the
 * stored layouts are parsed. A built-in schema that cannot be loaded throws, whereas a missing
 * table or column, a view that cannot be built or an unreadable layout becomes an entry in
 * Problems.
 */
#include "utConfigCheck.h"

#include "data/utSqlite.h"
#include "platform/qxError.h"
#include "platform/utComponentStream.h"

#include <QFile>
#include <sqlite3.h>

namespace {

// The program's own schema of a configuration database, compiled into the tool.
const char* const kSchemaFiles[] = {":/mdbimport/schema/01_config.sql",
                                    ":/mdbimport/schema/02_templates.sql"};

struct TSchemaObject {
    QString Type; // "table" or "view"
    QString Name;
    QString Sql;
    QStringList Columns;
};

// Lets SQLite itself parse the scripts, so the expected columns come from the same
// Sql::TableColumns call that later reads the import and both lists are formed alike. Throws
// EQxError when a script is absent from the resources or does not execute.
QList<TSchemaObject> ReferenceSchema() {
    sqlite3* ref = nullptr;
    sqlite3_open(":memory:", &ref);
    // Closes the database on the throws below as well. It has to outlive the statement q, because
    // sqlite3_close fails while a prepared statement is still open; being declared earlier, it is
    // destroyed later.
    struct TClose {
        sqlite3* Db;
        ~TClose() { sqlite3_close(Db); }
    } close{ref};
    for (const char* name : kSchemaFiles) {
        QFile file(QString::fromLatin1(name));
        if (!file.open(QIODevice::ReadOnly))
            throw EQxError(QStringLiteral("程序的数据库结构定义 %1 缺失").arg(QString::fromLatin1(name)));
        const QByteArray sql = file.readAll();
        char* error = nullptr;
        if (sqlite3_exec(ref, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The text is copied before sqlite3_free releases the buffer it lives in.
            const QString text = QString::fromUtf8(error);
            sqlite3_free(error);
            throw EQxError(QStringLiteral("程序的数据库结构定义无法读取：%1").arg(text));
        }
    }
    QList<TSchemaObject> objects;
    // Rowid order follows creation order. This matters later, when each new view is probed at
    // once: a view that selects from another one needs that one to exist already.
    TSqlStatement q(ref, QStringLiteral("select type, name, sql from sqlite_schema "
                                        "where type in ('table','view') order by rowid"));
    while (q.Step()) {
        TSchemaObject o{q.Value(0).toString(), q.Value(1).toString(), q.Value(2).toString(), {}};
        if (o.Type == QLatin1String("table"))
            for (const Sql::TColumnInfo& c : Sql::TableColumns(ref, o.Name))
                o.Columns << c.Name;
        objects << o;
    }
    return objects;
}

// SQLite treats column names without regard to case, so "insheetid" satisfies "InSheetID" here
// too.
bool HasColumn(const QList<Sql::TColumnInfo>& columns, const QString& name) {
    for (const Sql::TColumnInfo& c : columns)
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Parses the bytes only to learn whether the reader accepts them and drops the outcome. An empty
// string means readable; otherwise it is the reader's message.
QString CheckStream(const QByteArray& bytes) {
    try {
        ComponentStream::ReadBinary(bytes);
        return QString();
    } catch (const EQxError& e) {
        return e.Message();
    }
}

// Adds one line per stream that does not parse, so a sheet can appear twice. Without the table or
// one of its two required columns the check ends with no line of its own.
void CheckSheetLayouts(sqlite3* db, TConfigCheckResult& result) {
    const QString table = Sql::FindTable(db, QStringLiteral("tcInSheetDesign"), false);
    if (table.isEmpty())
        return;
    const auto columns = Sql::TableColumns(db, table);
    if (!HasColumn(columns, QStringLiteral("InSheetID")) || !HasColumn(columns, QStringLiteral("Content")))
        return;
    const bool hasFlag = HasColumn(columns, QStringLiteral("NewSaveFlag"));
    const bool hasScript = HasColumn(columns, QStringLiteral("Script"));
    // Optional columns are replaced by constants, so the result keeps four positions and the reads
    // by index below stay valid. Without NewSaveFlag the mode is 0 for each row, and the Script
    // stream is then not examined.
    TSqlStatement q(db, QStringLiteral("select InSheetID, Content, %1, %2 from %3 order by InSheetID")
                            .arg(hasScript ? QStringLiteral("Script") : QStringLiteral("null"),
                                 hasFlag ? QStringLiteral("NewSaveFlag") : QStringLiteral("0"),
                                 Sql::QuoteName(table)));
    while (q.Step()) {
        const QString id = q.Value(0).toString();
        const QByteArray content = q.Value(1).toByteArray();
        const QByteArray script = q.Value(2).toByteArray();
        const int mode = q.Value(3).toInt();
        if (!content.isEmpty())
            if (const QString error = CheckStream(content); !error.isEmpty())
                result.Problems << QStringLiteral("表单 %1 的布局无法读取：%2").arg(id, error);
        if (mode != 0 && !script.isEmpty())
            if (const QString error = CheckStream(script); !error.isEmpty())
                result.Problems << QStringLiteral("表单 %1 的第二个布局流无法读取：%2").arg(id, error);
    }
}

// Needs two tables: the design rows hold the bytes, the sheet rows hold the type that decides
// whether they are parsed. The inner join leaves out designs with no matching sheet.
void CheckPrintLayouts(sqlite3* db, TConfigCheckResult& result) {
    const QString sheets = Sql::FindTable(db, QStringLiteral("tcPrnSheet"), false);
    const QString designs = Sql::FindTable(db, QStringLiteral("tcPrnSheetDesign"), false);
    if (sheets.isEmpty() || designs.isEmpty())
        return;
    if (!HasColumn(Sql::TableColumns(db, designs), QStringLiteral("Content")) ||
        !HasColumn(Sql::TableColumns(db, sheets), QStringLiteral("PrnSheetTypeID")))
        return;
    // Report layouts follow a 1000-byte head; type 5 holds a word-processor document.
    constexpr int kHead = 1000;
    // A type of NULL is read as 0 and the row is kept; comparing NULL with 5 directly would yield
    // NULL and drop the row.
    TSqlStatement q(db, QStringLiteral("select d.PrnSheetID, d.Content from %1 d join %2 s "
                                       "on s.PrnSheetID = d.PrnSheetID "
                                       "where ifnull(s.PrnSheetTypeID, 0) <> 5 order by d.PrnSheetID")
                            .arg(Sql::QuoteName(designs), Sql::QuoteName(sheets)));
    while (q.Step()) {
        const QByteArray content = q.Value(1).toByteArray();
        if (content.isEmpty())
            continue;
        const QString id = q.Value(0).toString();
        // Content of exactly 1000 bytes is all head and counts as too short; with 1001 bytes the
        // single byte left after the head goes to the parser.
        if (content.size() <= kHead)
            result.Problems
                << QStringLiteral("打印表单 %1 的布局太短（%2 字节）").arg(id).arg(content.size());
        else if (const QString error = CheckStream(content.mid(kHead)); !error.isEmpty())
            result.Problems << QStringLiteral("打印表单 %1 的布局无法读取：%2").arg(id, error);
    }
}

} // namespace

// Writes to db as well as reading it, since absent views are created here. A problem with one
// table or view does not keep the next from being checked.
TConfigCheckResult CheckImportedConfiguration(sqlite3* db, const QStringList& accessQueries) {
    TConfigCheckResult result;
    const QList<TSchemaObject> reference = ReferenceSchema();
    for (const TSchemaObject& o : reference) {
        if (o.Type != QLatin1String("table"))
            continue;
        const QString found = Sql::FindTable(db, o.Name);
        if (found.isEmpty()) {
            result.Problems << QStringLiteral("缺少表 %1").arg(o.Name);
            continue;
        }
        const auto columns = Sql::TableColumns(db, found);
        QStringList missing;
        for (const QString& c : o.Columns)
            if (!HasColumn(columns, c))
                missing << c;
        if (!missing.isEmpty())
            result.Problems
                << QStringLiteral("表 %1 缺少字段 %2").arg(o.Name, missing.join(QStringLiteral("、")));
    }
    for (const TSchemaObject& o : reference) {
        if (o.Type != QLatin1String("view") || !Sql::FindTable(db, o.Name).isEmpty())
            continue;
        // Jet queries do not run in SQLite; the program's own definition takes their place.
        try {
            // Each view has its own transaction, committed only after the probe, so a view that
            // fails never reaches Commit and those committed before it stay.
            TSqlTransaction step(db);
            Sql::Exec(db, o.Sql);
            // SQLite accepts a CREATE VIEW that names absent tables or columns and complains only
            // when the view is used. Selecting from it with limit 0 makes those names resolve
            // without fetching a row.
            TSqlStatement probe(db, QStringLiteral("select * from %1 limit 0").arg(Sql::QuoteName(o.Name)));
            probe.Run();
            step.Commit();
            result.CreatedViews << o.Name;
        } catch (const EQxError& e) {
            const bool wasQuery = accessQueries.contains(o.Name, Qt::CaseInsensitive);
            result.Problems << QStringLiteral("视图 %1%2无法按本程序的定义建立：%3")
                                   .arg(o.Name,
                                        wasQuery ? QStringLiteral("（Access文件中是查询）") : QString(),
                                        e.Message());
        }
    }
    CheckSheetLayouts(db, result);
    CheckPrintLayouts(db, result);
    return result;
}
