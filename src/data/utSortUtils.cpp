/*
 * Reads rows as key and text pairs for reordering and writes their new order back as numbers.
 * Prepare joins each row's key columns into one comma-separated string, and Save splits that
 * string again to find the row, so both need the same key fields in the same order. Save resolves
 * every name against the database before it opens its transaction, then runs one prepared update
 * per item. The overloads without a connection use RecDb().
 */
#include "utSortUtils.h"

#include "platform/qxError.h"
#include "utDataAccess.h"
#include "utSqlite.h"

namespace {

// Blanks around names and empty parts are dropped, so "recid, impdocnum," gives two names.
QStringList SplitNames(const QString& names) {
    QStringList out;
    for (const QString& n : names.split(u',', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            out << n.trimmed();
    return out;
}
} // namespace

QList<TSortItem> TSortUtils::Prepare(const QString& sql, const QVariantList& params, const QString& keyFields,
                                     const QString& textField) {
    return Prepare(sql, params, keyFields, textField, RecDb());
}

QList<TSortItem> TSortUtils::Prepare(const QString& sql, const QVariantList& params, const QString& keyFields,
                                     const QString& textField, const QSqlDatabase& connection) {
    TDataSetPtr rows = OpenRecordset(sql, params, connection);
    // The fields are looked up once, and AsString in the loop reads them for whichever row the
    // data set stands on.
    QList<TDataField*> keys;
    for (const QString& k : SplitNames(keyFields))
        keys << &rows->FieldByName(k);
    TDataField& text = rows->FieldByName(textField);
    QList<TSortItem> items;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        QStringList values;
        for (TDataField* k : keys)
            values << k->AsString();
        items << TSortItem{values.join(u','), text.AsString()};
    }
    return items;
}

void TSortUtils::Save(const QString& table, const QString& orderField, const QString& keyFields,
                      const QList<TSortItem>& items) {
    Save(table, orderField, keyFields, items, RecDb());
}

void TSortUtils::Save(const QString& table, const QString& orderField, const QString& keyFields,
                      const QList<TSortItem>& items, const QSqlDatabase& connection) {
    sqlite3* db = Sql::Handle(connection);
    const QString realTable = Sql::CheckedTable(db, table, false);
    const QString order = Sql::CheckedColumn(db, realTable, orderField);
    QStringList keys;
    for (const QString& k : SplitNames(keyFields))
        keys << Sql::CheckedColumn(db, realTable, k);
    // Without key columns the update would have no condition to pick out a row.
    if (keys.isEmpty())
        throw EQxError(QStringLiteral("排序没有关键字段"));
    QStringList where;
    for (const QString& k : keys)
        where << Sql::QuoteName(k) + QStringLiteral("=?");
    // The statement is declared after the transaction, so when an exception leaves this function
    // it is finalized before the rollback runs.
    TSqlTransaction tx(db);
    TSqlStatement q(
        db, QStringLiteral("update %1 set %2=? where %3")
                .arg(Sql::QuoteName(realTable), Sql::QuoteName(order), where.join(QStringLiteral(" and "))));
    for (int i = 0; i < items.size(); ++i) {
        // With keys recid and impdocnum, "12,3" at index 0 binds 0, 12 and 3 to parameters 1 to 3.
        // A different number of parts throws, which also undoes the updates already made.
        const QStringList values = items.at(i).Key.split(u',');
        if (values.size() != keys.size())
            throw EQxError(
                QStringLiteral("排序项 \"%1\" 的关键字与字段 %2 不符").arg(items.at(i).Key, keyFields));
        q.Reset();
        q.Bind(1, i);
        for (int k = 0; k < values.size(); ++k) {
            bool ok = false;
            const qlonglong number = values.at(k).toLongLong(&ok);
            q.Bind(k + 2, ok ? QVariant(number) : QVariant(values.at(k)));
        }
        q.Run();
    }
    tx.Commit();
}
