#pragma once

#include "platform/qxServices.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// One row offered for reordering: its key (the key columns' values joined by ",")
// and the text shown for it.
struct TSortItem {
    QString Key;
    QString Text;
};

// Support of the ordering dialog: reading the rows to order and writing their new
// positions back.
class TSortUtils {
public:
    // Runs the statement on the report-data file; every row gives an item whose key is
    // the values of keyFields ("recid,impdocnum") joined by "," and whose text is the
    // textField column, in statement order.
    static QList<TSortItem> Prepare(const QString& sql, const QVariantList& params, const QString& keyFields,
                                    const QString& textField);
    static QList<TSortItem> Prepare(const QString& sql, const QVariantList& params, const QString& keyFields,
                                    const QString& textField, const QSqlDatabase& connection);
    // Writes position i (from 0) of each item into orderField of its row, found by
    // the key columns, all in one transaction. Table and column names are checked
    // against the database; the key values are bound (numbers as numbers).
    static void Save(const QString& table, const QString& orderField, const QString& keyFields,
                     const QList<TSortItem>& items);
    static void Save(const QString& table, const QString& orderField, const QString& keyFields,
                     const QList<TSortItem>& items, const QSqlDatabase& connection);
};

// The ordering dialog, registered by the window layer at start-up. Execute shows the
// items in their order under the caption, with the column caption over the list; the
// user reorders them; true (items in the new order) when confirmed.
class TOrderDialog {
public:
    virtual ~TOrderDialog() = default;
    virtual bool Execute(const QString& caption, const QString& columnCaption, QList<TSortItem>& items) = 0;
};

// The window layer installs it as TService<TOrderDialog>.
