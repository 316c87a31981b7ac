// Reading a data set from a statement and writing its pending changes back.

#include "utDataSet.h"

#include "platform/qxError.h"
#include "utDataSetStore.h"
#include "utSqlite.h"

#include <QMap>
#include <QSet>
#include <functional>
#include <sqlite3.h>
#include <unordered_map>

// Reads a query result into a new row store that records which table and column each field came
// from, and later replays the pending changes on that table as SQL. Open fills the store first and
// hands it over as its last step; Requery runs Open again with the stored text and parameters.
// Writing back has two halves: WriteUpdates does the database work in one transaction and leaves
// generated row numbers in FGenerated and FGeneratedColumn, then AcceptWrittenUpdates copies them
// into the rows and accepts the changes. ApplyUpdates runs both; accepting must come before
// another WriteUpdates, which clears those numbers.
void TDataSet::Open(sqlite3* db, const QString& sql, const QVariantList& params) {
    auto store = std::make_shared<TRowStore>();
    TSqlStatement q(db, sql);
    q.BindAll(params);
    const int n = q.ColumnCount();
    QSet<QString> used;
    QMap<QString, int> tableVotes;
    for (int i = 0; i < n; ++i) {
        TFieldDef d = TFieldDef::FromDeclared(q.ColumnName(i), q.DeclaredType(i));
        // Two columns of one name ("select a.*, b.*") get a number, as grids expect.
        QString name = d.Name;
        // The check ignores case and the suffix goes on the original name, so ID, id, ID become
        // ID, id_1, ID_2.
        for (int k = 1; used.contains(name.toLower()); ++k)
            name = d.Name + u'_' + QString::number(k);
        d.Name = name;
        used.insert(name.toLower());
        d.BaseTable = q.OriginTable(i);
        d.BaseColumn = q.OriginColumn(i);
        if (!d.BaseTable.isEmpty()) {
            const char* dbName = sqlite3_column_database_name(q.Raw(), i);
            int notNull = 0;
            int primaryKey = 0;
            int autoInc = 0;
            const QByteArray table = d.BaseTable.toUtf8();
            const QByteArray column = d.BaseColumn.toUtf8();
            // A failed lookup is not an error here: the field simply keeps the flags it got from
            // FromDeclared.
            if (sqlite3_table_column_metadata(db, dbName, table.constData(), column.constData(), nullptr,
                                              nullptr, &notNull, &primaryKey, &autoInc) == SQLITE_OK) {
                d.Required = notNull != 0;
                d.InPrimaryKey = primaryKey != 0;
            }
            if (tableVotes.isEmpty())
                tableVotes.insert(d.BaseTable, 0);
            // Counts columns per origin table: "select a.x, a.y, b.z" gives a two votes and b one.
            tableVotes[d.BaseTable] += 1;
        }
        store->Defs << d;
    }
    QList<TFieldKind> kinds;
    for (const TFieldDef& d : store->Defs)
        kinds << d.Kind;
    while (q.Step()) {
        auto row = store->NewRow();
        for (int i = 0; i < n; ++i)
            row->Values[i] = q.Value(i, kinds.at(i));
        // Taken before the push, so the numbering starts at 0 and follows the order of the result.
        row->Seq = qint64(store->Rows.size());
        store->Rows.push_back(std::move(row));
    }
    // Expressions have no declared type: their first value decides.
    for (int i = 0; i < n; ++i) {
        TFieldDef& d = store->Defs[i];
        if (d.Kind != TFieldKind::Unknown)
            continue;
        // This stays the kind when the column has no rows, holds only nulls, or starts with text.
        d.Kind = TFieldKind::WideString;
        for (const auto& r : store->Rows) {
            const QVariant& v = r->Values.at(i);
            if (!v.isValid() || v.isNull())
                continue;
            switch (v.metaType().id()) {
            case QMetaType::LongLong:
                d.Kind = TFieldKind::LargeInt;
                d.Size = 8;
                break;
            case QMetaType::Double:
                d.Kind = TFieldKind::Float;
                d.Size = 8;
                break;
            case QMetaType::QByteArray:
                d.Kind = TFieldKind::Blob;
                break;
            default:
                break;
            }
            // The breaks above only leave the switch; this one ends the row loop, so the first
            // non-null value decides alone. A column holding NULL, 3, 'x' becomes LargeInt.
            break;
        }
    }
    // The table most columns come from is the one the rows are written back to.
    QString updateTable;
    // Without any origin table nothing exceeds 0 and the name stays empty, which WriteUpdates
    // later refuses.
    int best = 0;
    for (auto it = tableVotes.cbegin(); it != tableVotes.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            updateTable = it.key();
        }
    // Keep the first column's table when the votes tie.
    for (const TFieldDef& d : store->Defs)
        if (!d.BaseTable.isEmpty()) {
            // The map is sorted by name, so for "select b.x, a.y" the loop above picks a with one
            // vote; b has as many and comes first in the query, so it replaces a.
            if (tableVotes.value(d.BaseTable) == best)
                updateTable = d.BaseTable;
            break;
        }
    store->InMemory = false;
    store->CommandText = sql;
    store->Params = params;
    store->UpdateTable = updateTable;
    // Key fields set on the old store survive a reload of the same statement text, even when the
    // parameters differ. Another text drops them, as its columns may not match.
    if (FStore && !FStore->KeyFields.isEmpty() && FStore->CommandText == sql)
        store->KeyFields = FStore->KeyFields;
    AdoptStore(std::move(store));
}

void TDataSet::Requery(sqlite3* db) {
    CheckActive();
    if (FStore->InMemory || FStore->CommandText.isEmpty())
        throw EQxError(QStringLiteral("内存中的数据集不能重新读取"));
    // Copies are needed: Open takes references and hands over a new store while it still runs, so
    // references into the old one could dangle.
    const QString sql = FStore->CommandText;
    const QVariantList params = FStore->Params;
    Open(db, sql, params);
}

namespace {

// Built once per write and then shared by every statement. Columns pairs with ColumnNames and Keys
// with KeyNames by position, so each pair must grow and be cleared together. The numbers are
// indexes into the store's Defs, not positions within Columns.
struct TApplyPlan {
    QString Table;
    QList<int> Columns;      // data-set columns written to the table
    QStringList ColumnNames; // their names in the table, same order
    QList<int> Keys;         // data-set columns that identify a row
    QStringList KeyNames;
    int RowIdColumn = -1; // a single INTEGER primary key column the database numbers
};

// Uses IS instead of = so that a null key value matches a stored null. Parameters are numbered
// from firstParam: keys A and B with firstParam 3 give A IS ?3 AND B IS ?4.
QString KeyWhere(const TApplyPlan& plan, int firstParam) {
    QStringList parts;
    for (int i = 0; i < plan.KeyNames.size(); ++i)
        parts << Sql::QuoteName(plan.KeyNames.at(i)) + QStringLiteral(" IS ?") +
                     QString::number(firstParam + i);
    return parts.join(QStringLiteral(" AND "));
}

// Must be called right after the statement has run, because sqlite3_changes reports only the
// latest insert, update or delete. Anything but one row throws, which takes WriteUpdates out of
// its try block before the commit.
void CheckOneRow(sqlite3* db, const QString& table, bool deleting) {
    const int changes = sqlite3_changes(db);
    if (changes == 1)
        return;
    if (changes == 0)
        throw EQxError(deleting ? QStringLiteral("表 %1 中已找不到要删除的行").arg(table)
                                : QStringLiteral("表 %1 中已找不到要更新的行").arg(table));
    throw EQxError(QStringLiteral("表 %1 中有多行与要写回的行相同，无法确定是哪一行").arg(table));
}

} // namespace

// Returns an empty string on success. On an error the changes are not accepted, so they remain
// pending for another attempt.
QString TDataSet::ApplyUpdates(sqlite3* db) {
    const QString error = WriteUpdates(db);
    if (error.isEmpty())
        AcceptWrittenUpdates();
    return error;
}

void TDataSet::AcceptWrittenUpdates() {
    // Numbers the database gave to new rows are taken over.
    if (FStore && FGeneratedColumn >= 0 && !FGenerated.empty()) {
        // One index of the rows, not a search per new row: a long import gives many.
        QHash<quint64, TRowData*> byId;
        byId.reserve(qsizetype(FStore->Rows.size()));
        for (const auto& r : FStore->Rows)
            byId.insert(r->Id, r.get());
        for (const auto& [id, value] : FGenerated) {
            TRowData* row = byId.value(id);
            QVariant v;
            // A row no longer in the store is skipped, and a number that cannot be converted to
            // the field's kind leaves the old value in place.
            if (row && ConvertToKind(qlonglong(value), FStore->Defs.at(FGeneratedColumn).Kind, v))
                row->Values[FGeneratedColumn] = v;
        }
        FStore->ForgetHighest();
    }
    // Cleared so that a second call cannot apply the same numbers again.
    FGenerated.clear();
    FGeneratedColumn = -1;
    AcceptChanges();
}

// Reports an EQxError as the returned text; an empty string means success. It does not mark rows
// as written, which is left to AcceptWrittenUpdates.
QString TDataSet::WriteUpdates(sqlite3* db) {
    FGenerated.clear();
    FGeneratedColumn = -1;
    if (!FStore || !Active())
        return QStringLiteral("数据集没有打开");
    try {
        if (!CheckBrowseMode())
            return QStringLiteral("当前行没有保存，不能写回数据库");
    } catch (const EQxError& e) {
        return e.Message();
    }
    // Nothing to write counts as success, even for a data set that has no update table.
    if (ChangeCount() == 0)
        return QString();
    if (FStore->UpdateTable.isEmpty())
        return QStringLiteral("数据集不对应数据库中的表，不能写回");

    // Collected locally and moved to the member only after the commit, so a failed write leaves no
    // numbers behind.
    std::vector<std::pair<quint64, qint64>> generated;
    int rowIdColumn = -1;
    try {
        TApplyPlan plan;
        plan.Table = Sql::FindTable(db, FStore->UpdateTable, false);
        if (plan.Table.isEmpty())
            throw EQxError(QStringLiteral("数据库中没有表 \"%1\"").arg(FStore->UpdateTable));
        const QList<Sql::TColumnInfo> tableColumns = Sql::TableColumns(db, plan.Table);
        // Looks a name up without regard to case but returns the table's own spelling, which the
        // exact search for key columns below relies on.
        auto tableColumn = [&](const QString& name) -> QString {
            for (const Sql::TColumnInfo& c : tableColumns)
                if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
                    return c.Name;
            return QString();
        };
        for (int i = 0; i < FStore->Defs.size(); ++i) {
            const TFieldDef& d = FStore->Defs.at(i);
            QString name;
            // An in-memory set is matched by field name, a query by origin: "select name as n" is
            // written to name. Columns that came from other tables of a join are left out.
            if (FStore->InMemory)
                name = tableColumn(d.Name);
            else if (d.BaseTable.compare(plan.Table, Qt::CaseInsensitive) == 0 && !d.BaseColumn.isEmpty())
                name = tableColumn(d.BaseColumn);
            if (name.isEmpty())
                continue;
            plan.Columns << i;
            plan.ColumnNames << name;
        }
        if (plan.Columns.isEmpty())
            throw EQxError(QStringLiteral("数据集中没有表 %1 的字段").arg(plan.Table));
        auto planName = [&](int column) {
            const int at = plan.Columns.indexOf(column);
            return at < 0 ? QString() : plan.ColumnNames.at(at);
        };
        if (!FStore->KeyFields.isEmpty()) {
            // Explicit key fields take precedence over the table's primary key. Each must be among
            // the written columns, or the whole write is refused.
            for (int c : ColumnList(FStore->KeyFields)) {
                const QString name = planName(c);
                if (name.isEmpty())
                    throw EQxError(QStringLiteral("关键字段 %1 不是表 %2 的字段")
                                       .arg(FFields[size_t(c)]->FieldName(), plan.Table));
                plan.Keys << c;
                plan.KeyNames << name;
            }
        } else {
            QList<Sql::TColumnInfo> pk;
            for (const Sql::TColumnInfo& c : tableColumns)
                if (c.PrimaryKey > 0)
                    pk << c;
            // PrimaryKey holds the column's position within the key, so sorting puts a composite
            // key in its declared order.
            std::sort(pk.begin(), pk.end(),
                      [](const auto& a, const auto& b) { return a.PrimaryKey < b.PrimaryKey; });
            bool complete = !pk.isEmpty();
            for (const Sql::TColumnInfo& c : pk) {
                const int at = plan.ColumnNames.indexOf(c.Name);
                // One missing part makes the whole key unusable, since the remaining parts could
                // match several rows.
                if (at < 0) {
                    complete = false;
                    break;
                }
                plan.Keys << plan.Columns.at(at);
                plan.KeyNames << c.Name;
            }
            if (complete && pk.size() == 1 &&
                pk.first().DeclaredType.contains(QLatin1String("INT"), Qt::CaseInsensitive))
                plan.RowIdColumn = plan.Keys.first();
            if (!complete) {
                // Without a usable key the row is identified by its written columns,
                // leaving out those whose stored form may differ from the value read
                // (dates, fractions, long text, pictures). A match of several rows is
                // refused rather than guessed.
                plan.Keys.clear();
                plan.KeyNames.clear();
                for (int i = 0; i < plan.Columns.size(); ++i) {
                    const TFieldKind kind = FStore->Defs.at(plan.Columns.at(i)).Kind;
                    if (kind == TFieldKind::Integer || kind == TFieldKind::LargeInt ||
                        kind == TFieldKind::String || kind == TFieldKind::WideString ||
                        kind == TFieldKind::Boolean) {
                        plan.Keys << plan.Columns.at(i);
                        plan.KeyNames << plan.ColumnNames.at(i);
                    }
                }
                // With no column of a comparable kind, all written columns have to serve as the
                // key.
                if (plan.Keys.isEmpty()) {
                    plan.Keys = plan.Columns;
                    plan.KeyNames = plan.ColumnNames;
                }
            }
        }
        const QString table = Sql::QuoteName(plan.Table);
        std::unordered_map<std::string, std::unique_ptr<TSqlStatement>> cache;
        // Rows that need the same SQL share one prepared statement. The key describes its shape:
        // an update of columns 1 and 4 is "U1,4,". The text is built only on first use; later uses
        // reset the statement for new values.
        auto statement = [&](const std::string& key, const std::function<QString()>& make) -> TSqlStatement& {
            auto it = cache.find(key);
            if (it == cache.end())
                it = cache.emplace(key, std::make_unique<TSqlStatement>(db, make())).first;
            else
                it->second->Reset();
            return *it->second;
        };

        TSqlTransaction tx(db);
        // Deletes go first, so a key value they free can be taken by an updated or inserted row in
        // the same write.
        for (const auto& row : FStore->Deleted) {
            TSqlStatement& q = statement("D", [&] {
                return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + KeyWhere(plan, 1);
            });
            for (int k = 0; k < plan.Keys.size(); ++k)
                q.Bind(k + 1, row->OldValue(plan.Keys.at(k)));
            q.Run();
            CheckOneRow(db, plan.Table, true);
        }
        for (const auto& rowPtr : FStore->Rows) {
            TRowData* row = rowPtr.get();
            if (row->State == TRowState::Modified) {
                std::string key = "U";
                QList<int> changed;
                for (int c : plan.Columns)
                    if (!SameValue(row->OldValue(c), row->Values.at(c))) {
                        changed << c;
                        key += std::to_string(c) + ',';
                    }
                // Happens when the edits touched only columns that are not written to this table.
                if (changed.isEmpty())
                    continue;
                TSqlStatement& q = statement(key, [&] {
                    QStringList sets;
                    for (int i = 0; i < changed.size(); ++i)
                        sets << Sql::QuoteName(planName(changed.at(i))) + QStringLiteral(" = ?") +
                                    QString::number(i + 1);
                    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                           sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                           KeyWhere(plan, int(changed.size()) + 1);
                });
                // Values are bound in the order the SQL numbers them, changed columns first and
                // keys after. Changing the key id from 5 to 7 gives SET id = ?1 WHERE id IS ?2,
                // bound to 7 and 5; the old value is needed because the database still holds it.
                int p = 1;
                for (int c : changed)
                    q.Bind(p++, row->Values.at(c));
                for (int k : plan.Keys)
                    q.Bind(p++, row->OldValue(k));
                q.Run();
                CheckOneRow(db, plan.Table, false);
            } else if (row->State == TRowState::Inserted) {
                std::string key = "I";
                QList<int> present;
                for (int c : plan.Columns) {
                    const QVariant& v = row->Values.at(c);
                    // Null cells are left out of the insert, so the table's defaults apply and the
                    // database can number an integer key.
                    if (v.isValid() && !v.isNull()) {
                        present << c;
                        key += std::to_string(c) + ',';
                    }
                }
                TSqlStatement& q = statement(key, [&] {
                    // SQLite accepts no empty column list, so a row without values needs this
                    // form.
                    if (present.isEmpty())
                        return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES");
                    QStringList names;
                    QStringList marks;
                    for (int i = 0; i < present.size(); ++i) {
                        names << Sql::QuoteName(planName(present.at(i)));
                        marks << u'?' + QString::number(i + 1);
                    }
                    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u',') +
                           QStringLiteral(") VALUES (") + marks.join(u',') + u')';
                });
                int p = 1;
                for (int c : present)
                    q.Bind(p++, row->Values.at(c));
                q.Run();
                // Read at once, because the next insert would replace the number. A key the row
                // already supplied needs no taking over.
                if (plan.RowIdColumn >= 0 && !present.contains(plan.RowIdColumn))
                    generated.emplace_back(row->Id, sqlite3_last_insert_rowid(db));
            }
        }
        tx.Commit();
        rowIdColumn = plan.RowIdColumn;
    } catch (const EQxError& e) {
        return e.Message();
    }
    FGenerated = std::move(generated);
    FGeneratedColumn = rowIdColumn;
    return QString();
}
