#pragma once

// What the main-window tests share: the case windows of a main window, a new case of
// a demo business in a main window, and a second connection on a report-data file to look at (or change) what
// it holds.

#include "data/utAppState.h"
#include "data/utDataSet.h"
#include "qxTestSupport.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/windows/fmInSheetEdit.h"
#include "shell/fmReportDataMain.h"
#include "shell/utRecFile.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <QVariant>
#include <memory>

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

inline QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& text, int kind = -1) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text && (kind < 0 || TInSheetEditForm::NodeKind(*it) == kind))
            return *it;
    return nullptr;
}

inline void Put(TDataSet* ds, const QString& column, const QVariant& value) {
    if (ds->State() == TDataSetState::Browse)
        ds->Edit();
    ds->FieldByName(column).SetValue(value);
}

// A new case of a business in the main window; its case window.
struct TCase {
    TTestProgramDir Dir;
    std::unique_ptr<TReportDataMainForm> Main;
    TInSheetEditForm* Window = nullptr;
    QString File;

    QString Start(int bizId, const QString& alias) {
        if (QString error = Dir.BuildConfig(); !error.isEmpty())
            return error;
        Main = std::make_unique<TReportDataMainForm>(Dir.Path());
        Main->resize(1200, 800);
        Main->show();
        if (!CreateRecFile(bizId, alias))
            return QStringLiteral("no case");
        File = AppState().CurrentRecFile;
        const QList<TInSheetEditForm*> windows = CaseWindows(*Main);
        if (windows.size() != 1)
            return QStringLiteral("no case window");
        Window = windows.first();
        QCoreApplication::processEvents();
        return QString();
    }
    TInSheetCtrl* Ctrl() const { return Window->Controller(); }
    QTreeWidget* Tree() const { return Window->Tree(); }
};
