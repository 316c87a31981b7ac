#pragma once

// A program folder whose configuration is the demo's plus the print test business
// (BizID 7, tests/printing/data/prnbiz), and a report-data file of one case with the
// business's tables, connected through the data module.

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utSqlite.h"
#include "platform/qxPrompter.h"
#include "printing/model/utPrnSheetHost.h"
#include "qxTestSupport.h"
#include "utConfigDbBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

class TPrintFixture {
public:
    TTestProgramDir Dir;
    std::unique_ptr<TDataMain> Dm;
    QString RecFile;

    QString Setup(const QStringList& tables = {"tbP7Main", "tbP7Ver", "TBP7VERD70202", "tbP7Note"}) {
        if (QString error = Dir.CopyConfig({DemoDir(), QStringLiteral(QX_TEST_DATA_DIR "/prnbiz")});
            !error.isEmpty())
            return error;
        Dm = std::make_unique<TDataMain>();
        Dm->ConnectMain(Dir.File(QStringLiteral("ReportData.MDB")));
        RecFile = Dir.File(QStringLiteral("case.mdb"));
        Dm->CreateRec(RecFile);
        for (const QString& t : tables) {
            if (t != QLatin1String("*")) {
                CopyTemplate(t);
                continue;
            }
            // Every sheet table of the configuration and the case's document list.
            TSqlStatement all(MainH(),
                              QStringLiteral("select name from sqlite_master where type = 'table' and "
                                             "(name like 'tb%' or name = 'toRecImpDoc')"));
            QStringList names;
            while (all.Step())
                names << all.Value(0).toString();
            for (const QString& name : std::as_const(names))
                CopyTemplate(name);
        }
        AppState().CurrentRecFile = RecFile;
        return QString();
    }

    ~TPrintFixture() { AppState().CurrentRecFile.clear(); }

    sqlite3* MainH() const { return Sql::Handle(Dm->MainConn()); }
    sqlite3* RecH() const { return Sql::Handle(Dm->RecConn()); }

    void CopyTemplate(const QString& table) {
        TSqlStatement q(MainH(),
                        QStringLiteral("select sql from sqlite_master where tbl_name = ?1 collate nocase and "
                                       "type = 'table'"));
        q.Bind(1, table);
        while (q.Step())
            Sql::Exec(RecH(), q.Value(0).toString());
    }

    void Rec(const QString& sql) const { Sql::Exec(RecH(), sql); }
    void Main(const QString& sql) const { Sql::Exec(MainH(), sql); }
};

// The print window's side of the model, scripted: previews without widgets, the
// version dialog answered by a function, print dialogs accepted.
class TScriptedPrnHost : public IPrnSheetHost {
public:
    std::function<bool(QList<TPrnVerInfo>&, bool&)> OnSelectVersions;
    QList<QList<TPrnVerInfo>> Offered;
    int PrintDialogs = 0;
    int ProgressCalls = 0;
    bool CancelPrint = false;

    std::unique_ptr<TReportView> CreateReportView(QWidget*) override {
        return std::make_unique<TReportViewState>();
    }
    bool SelectVersions(QList<TPrnVerInfo>& versions, bool& blankOutput) override {
        Offered << versions;
        return OnSelectVersions ? OnSelectVersions(versions, blankOutput) : false;
    }
    bool ConfirmPrint(QPrinter&, int) override {
        ++PrintDialogs;
        return true;
    }
    bool PrintProgress(const QString&, int, int) override {
        ++ProgressCalls;
        return !CancelPrint;
    }
};
