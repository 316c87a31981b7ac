#pragma once

// What the main-window tests share: the case windows of a main window, and a second
// connection on a report-data file to look at (or change) what it holds.

#include "sheets/fmInSheetEdit.h"
#include "shell/fmReportDataMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

// A connection of its own on a file; the same name reuses (and repoints) it.
inline QSqlDatabase OpenFile(const QString& path, const QString& name = QStringLiteral("check")) {
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.close();
    db.setDatabaseName(path);
    db.open();
    return db;
}

// The first value of a statement, or null.
inline QVariant Scalar(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

inline QList<TInSheetEditForm*> CaseWindows(TReportDataMainForm& form) {
    QList<TInSheetEditForm*> list;
    for (QMdiSubWindow* sub : form.MdiArea()->subWindowList())
        if (auto* c = qobject_cast<TInSheetEditForm*>(sub->widget()))
            list << c;
    return list;
}
