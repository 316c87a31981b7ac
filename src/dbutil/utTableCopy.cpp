/*
 * Copies the structure and the rows of a table from one SQLite connection to another. ReadDef
 * collects columns and indexes from the source, CreateLike turns them into CREATE statements, and
 * CopyTableAs uses it when the target is missing before moving the rows one at a time. The public
 * functions that write open a savepoint on the destination first, so an exception on the way
 * undoes the table, its indexes and its rows together. CreateLike opens none and relies on its
 * caller for that.
 */
#include "utTableCopy.h"

#include "data/utSqlite.h"

#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

ESrcTableNotExist::ESrcTableNotExist(const QString& name)
    : EQxError(QStringLiteral("源数据库中 \"%1\" 不存在!").arg(name)) {}

EDesTableExist::EDesTableExist(const QString& name)
    : EQxError(QStringLiteral("目标数据库中 \"%1\" 已存在!").arg(name)) {}

namespace {

// "dbo.toRec" names toRec: everything up to and including the first "." goes.
QString StripSchema(const QString& name) {
    // Only the first dot counts: "a.b.c" becomes "b.c".
    const int dot = name.indexOf(u'.');
    return (dot < 0 ? name : name.mid(dot + 1)).trimmed();
}

// " A ; ;B" gives A and B. Callers take an empty result as no restriction, so that all columns are
// copied.
QStringList FieldListNames(const QString& fieldList) {
    QStringList names;
    for (const QString& n : fieldList.split(u';', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    return names;
}

bool ContainsName(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

// A declared type may only be a type name with an optional size and scale; it is
// written into the new table's definition as it stands.
QString CheckedType(const QString& type) {
    // "double precision", "varchar(20)" and "decimal(10, 2)" pass; a quote, a semicolon or text
    // after the closing bracket does not.
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_ ]*(\\(\\s*\\d+\\s*(,\\s*\\d+\\s*)?\\))?$"));
    const QString t = type.trimmed();
    // SQLite allows a column without a declared type, so an empty one is returned and not refused.
    if (t.isEmpty())
        return t;
    if (!re.match(t).hasMatch())
        throw EQxError(QStringLiteral("字段类型 \"%1\" 无法复制").arg(type));
    return t;
}

TTableDef ReadDef(sqlite3* db, const QString& table) {
    TTableDef def;
    def.Name = Sql::FindTable(db, table);
    if (def.Name.isEmpty())
        throw EQxError(QStringLiteral("数据库中没有表 \"%1\"").arg(table));
    // Two lists in step: the name at i has the key position at i.
    QStringList pkColumns;
    QList<int> pkOrder;
    for (const Sql::TColumnInfo& c : Sql::TableColumns(db, def.Name)) {
        def.Columns << TTableColumnDef{c.Name, c.DeclaredType, c.NotNull, c.DefaultValue};
        if (c.PrimaryKey > 0) {
            pkColumns << c.Name;
            pkOrder << c.PrimaryKey;
        }
    }
    // Indexes in the order they were made (the table's own constraints first).
    TSqlStatement list(db,
                       QStringLiteral("select l.name, l.\"unique\", l.origin from pragma_index_list(?1) l "
                                      "left join sqlite_master m on m.type = 'index' and m.name = l.name "
                                      "order by ifnull(m.rowid, 0), l.seq desc"));
    list.Bind(1, def.Name);
    bool pkSeen = false;
    while (list.Step()) {
        TIndexDef index;
        index.Name = list.Value(0).toString();
        index.Unique = list.Value(1).toInt() != 0;
        const QString origin = list.Value(2).toString();
        // A unique index that is merely named PrimaryKey counts as the key as well, although
        // SQLite reports another origin for it.
        index.Primary =
            origin == QLatin1String("pk") ||
            (index.Unique && index.Name.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0);
        // Only a real key constraint sets this. A table with an INTEGER PRIMARY KEY and a separate
        // index named PrimaryKey therefore still gets its row id key added below.
        pkSeen = pkSeen || origin == QLatin1String("pk");
        TSqlStatement info(db, QStringLiteral("select name from pragma_index_info(?1) order by seqno"));
        info.Bind(1, index.Name);
        while (info.Step())
            index.Columns << info.Value(0).toString();
        if (index.Columns.isEmpty())
            continue; // an index on expressions has no columns to copy
        def.Indexes << index;
    }
    if (!pkColumns.isEmpty() && !pkSeen) {
        // An INTEGER PRIMARY KEY is the row id: it has no index of its own.
        QList<QPair<int, QString>> ordered;
        for (int i = 0; i < pkColumns.size(); ++i)
            ordered << qMakePair(pkOrder.at(i), pkColumns.at(i));
        // Sorting by key position puts the columns in key order, not table order: (2, a), (1, b)
        // becomes b, a.
        std::sort(ordered.begin(), ordered.end());
        TIndexDef pk;
        pk.Name = QStringLiteral("PrimaryKey");
        pk.Unique = true;
        pk.Primary = true;
        for (const auto& p : ordered)
            pk.Columns << p.second;
        // Placed first so that CreateLike meets it before any index named PrimaryKey and keeps
        // this one as the key.
        def.Indexes.prepend(pk);
    }
    return def;
}

// The search is not limited to indexes, because SQLite does not let an index share its name with a
// table either.
bool IndexExists(sqlite3* db, const QString& name) {
    TSqlStatement q(db, QStringLiteral("select 1 from sqlite_master where name = ?1 collate nocase"));
    q.Bind(1, name);
    return q.Step();
}

// Builds the target table and, on request, its indexes. The source must exist and the target must
// not; both errors show the name as the caller gave it. Names in the field list that the source
// does not have are passed over, and an error follows only when no column is left.
void CreateLike(sqlite3* src, sqlite3* dst, const QString& tableName, bool withIndexes,
                const QString& fieldList, const QString& destName) {
    const QString sourceName = StripSchema(tableName);
    const QString targetName = StripSchema(destName.trimmed().isEmpty() ? tableName : destName);
    if (Sql::FindTable(src, sourceName).isEmpty())
        throw ESrcTableNotExist(tableName);
    if (!Sql::FindTable(dst, targetName).isEmpty())
        throw EDesTableExist(destName.trimmed().isEmpty() ? tableName : destName);
    const TTableDef def = ReadDef(src, sourceName);
    const QStringList wanted = FieldListNames(fieldList);
    QStringList columns;
    QStringList parts;
    for (const TTableColumnDef& c : def.Columns) {
        if (!wanted.isEmpty() && !ContainsName(wanted, c.Name))
            continue;
        QString part = Sql::QuoteName(c.Name);
        const QString type = CheckedType(c.DeclaredType);
        if (!type.isEmpty())
            part += u' ' + type;
        if (c.NotNull)
            part += QStringLiteral(" NOT NULL");
        // The brackets let SQLite accept an expression as well as a plain literal: a default of
        // 1+1 is valid only as DEFAULT (1+1).
        if (!c.DefaultValue.isEmpty())
            part += QStringLiteral(" DEFAULT (") + c.DefaultValue + u')';
        parts << part;
        columns << c.Name;
    }
    if (columns.isEmpty())
        throw EQxError(QStringLiteral("表 \"%1\" 中没有要复制的字段").arg(tableName));
    QList<TIndexDef> indexes;
    bool primaryDone = false;
    if (withIndexes) {
        // Taken by value, because a second primary key is altered below without touching the
        // definition.
        for (TIndexDef index : def.Indexes) {
            // An index is carried over only when all its columns are: with the field list "a;b",
            // an index on a and c is left out.
            bool complete = true;
            for (const QString& c : index.Columns)
                complete = complete && ContainsName(columns, c);
            if (!complete)
                continue;
            if (index.Primary && primaryDone) {
                // Only the first primary key stays one; the other becomes a unique
                // index under a name that no longer claims to be the key.
                index.Primary = false;
                index.Unique = true;
                // The sqlite_ prefix is deliberate: the naming loop below replaces such names, so
                // on table T with column A the index ends up as T_A.
                if (index.Name.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0)
                    index.Name = QStringLiteral("sqlite_demoted");
            }
            // The key becomes part of the table definition and not an index of its own. For a
            // single column declared INTEGER, this makes it the row id again.
            if (index.Primary) {
                primaryDone = true;
                QStringList keys;
                for (const QString& c : index.Columns)
                    keys << Sql::QuoteName(c);
                parts << QStringLiteral("PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + u')';
                continue;
            }
            indexes << index;
        }
    }
    Sql::Exec(dst, QStringLiteral("CREATE TABLE ") + Sql::QuoteName(targetName) + QStringLiteral(" (") +
                       parts.join(QStringLiteral(", ")) + u')');
    // Holds names in lower case, since SQLite compares index names without regard to case.
    QSet<QString> used;
    for (const TIndexDef& index : indexes) {
        QString name = index.Name;
        // SQLite reserves this prefix and refuses it in CREATE INDEX. The automatic index of a
        // unique constraint on A and B of table T is therefore recreated as T_A_B.
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            name = targetName + u'_' + index.Columns.join(u'_');
        // Index names are unique across the whole database, not per table, so copying within one
        // database collides at once. If IX is taken, T_IX is tried, then T_IX_2, T_IX_3 and so on.
        if (IndexExists(dst, name) || used.contains(name.toLower()))
            name = targetName + u'_' + name;
        for (int n = 2; IndexExists(dst, name) || used.contains(name.toLower()); ++n)
            name = targetName + u'_' + index.Name + u'_' + QString::number(n);
        used.insert(name.toLower());
        QStringList keys;
        for (const QString& c : index.Columns)
            keys << Sql::QuoteName(c);
        Sql::Exec(dst, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                           .arg(index.Unique ? QStringLiteral("UNIQUE ") : QString(), Sql::QuoteName(name),
                                Sql::QuoteName(targetName), keys.join(QStringLiteral(", "))));
    }
}

} // namespace

// Throws when the table is missing, where TableExists would answer false.
TTableDef ReadTableDef(const QSqlDatabase& connection, const QString& table) {
    return ReadDef(Sql::Handle(connection), StripSchema(table));
}

bool TableExists(const QSqlDatabase& connection, const QString& name) {
    // FindTable includes views by default, so a view of that name counts as existing too.
    return !Sql::FindTable(Sql::Handle(connection), StripSchema(name)).isEmpty();
}

void CreateTableLike(const QSqlDatabase& source, const QSqlDatabase& destination, const QString& tableName,
                     bool withIndexes, const QString& fieldList, const QString& destName) {
    sqlite3* dst = Sql::Handle(destination);
    // Table and indexes are separate statements; the savepoint makes them appear together or not
    // at all.
    TSqlTransaction tx(dst);
    CreateLike(Sql::Handle(source), dst, tableName, withIndexes, fieldList, destName);
    tx.Commit();
}

// Adds the selected rows to the target, creating it only if it is missing. Rows already in an
// existing target stay, and withIndexes then has no effect.
void CopyTableAs(const QSqlDatabase& source, const QSqlDatabase& destination, const QString& tableName,
                 bool withIndexes, const QString& filter, const QString& fieldList, const QString& destName,
                 const QVariantList& filterParams, const TCopyProgress& progress) {
    sqlite3* src = Sql::Handle(source);
    sqlite3* dst = Sql::Handle(destination);
    const QString sourceName = StripSchema(tableName);
    const QString targetName = StripSchema(destName.trimmed().isEmpty() ? tableName : destName);
    const QString realSource = Sql::FindTable(src, sourceName);
    if (realSource.isEmpty())
        throw ESrcTableNotExist(tableName);
    // On the same handle the loop would insert into the very table it is reading from.
    if (src == dst && realSource.compare(targetName, Qt::CaseInsensitive) == 0)
        throw EQxError(QStringLiteral("不能把表 \"%1\" 复制到它自己").arg(tableName));

    TSqlTransaction tx(dst);
    if (Sql::FindTable(dst, targetName).isEmpty())
        CreateLike(src, dst, tableName, withIndexes, fieldList, destName);
    // Looked up again because the table may have been created just now, and to get the spelling
    // the database uses.
    const QString realTarget = Sql::FindTable(dst, targetName);

    // The columns to copy: the source's, narrowed by the field list; each must exist
    // in the destination.
    const QStringList wanted = FieldListNames(fieldList);
    const QList<Sql::TColumnInfo> targetColumns = Sql::TableColumns(dst, realTarget);
    QStringList sourceColumns;
    QStringList targetNames;
    // Columns are paired by name, not by position, so the two tables may order them differently.
    // Target columns without a counterpart are left out of the insert and take their defaults.
    for (const Sql::TColumnInfo& c : Sql::TableColumns(src, realSource)) {
        if (!wanted.isEmpty() && !ContainsName(wanted, c.Name))
            continue;
        QString match;
        for (const Sql::TColumnInfo& t : targetColumns)
            if (t.Name.compare(c.Name, Qt::CaseInsensitive) == 0)
                match = t.Name;
        if (match.isEmpty())
            throw EQxError(QStringLiteral("目标表 \"%1\" 中没有字段 \"%2\"").arg(realTarget, c.Name));
        // Both lists grow together; the row loop relies on entry i of one belonging to entry i of
        // the other.
        sourceColumns << Sql::QuoteName(c.Name);
        targetNames << Sql::QuoteName(match);
    }
    if (sourceColumns.isEmpty())
        throw EQxError(QStringLiteral("表 \"%1\" 中没有要复制的字段").arg(tableName));

    QString select = QStringLiteral("select ") + sourceColumns.join(u',') + QStringLiteral(" from ") +
                     Sql::QuoteName(realSource);
    // The filter joins the statement as SQL text; its ? places are filled from filterParams.
    if (!filter.trimmed().isEmpty())
        select += QStringLiteral(" where ") + filter;
    TSqlStatement read(src, select);
    // Testing both sides passes a mismatch on to BindAll, whether values are missing or there are
    // too many.
    if (read.ParameterCount() > 0 || !filterParams.isEmpty())
        read.BindAll(filterParams);
    QStringList marks;
    for (int i = 0; i < targetNames.size(); ++i)
        marks << QStringLiteral("?");
    TSqlStatement write(dst, QStringLiteral("insert into ") + Sql::QuoteName(realTarget) +
                                 QStringLiteral(" (") + targetNames.join(u',') +
                                 QStringLiteral(") values (") + marks.join(u',') + u')');
    const int n = int(sourceColumns.size());
    qint64 rows = 0;
    while (read.Step()) {
        // The value passes from one statement to the other in its stored class, without a detour
        // through QVariant. Result columns count from 0 and parameters from 1, hence i + 1.
        for (int i = 0; i < n; ++i)
            if (sqlite3_bind_value(write.Raw(), i + 1, sqlite3_column_value(read.Raw(), i)) != SQLITE_OK)
                throw EQxError(Sql::ErrorText(dst));
        write.Run();
        // SQLite refuses to bind new values to a statement that has been stepped and not reset.
        sqlite3_reset(write.Raw());
        ++rows;
        // For 600 rows the calls report 256, 512 and, after the commit, 600. An empty result still
        // gets the final call, with 0.
        if (progress && rows % 256 == 0)
            progress(rows);
    }
    tx.Commit();
    if (progress)
        progress(rows);
}

void CopyTable(const QSqlDatabase& source, const QSqlDatabase& destination, const QString& tableName,
               bool withIndexes, const QString& filter, const QString& fieldList,
               const QVariantList& filterParams, const TCopyProgress& progress) {
    // The empty destName makes the target take the source's name, without its schema prefix.
    CopyTableAs(source, destination, tableName, withIndexes, filter, fieldList, QString(), filterParams,
                progress);
}
