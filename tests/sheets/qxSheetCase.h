#pragma once

// A case of a business type in a report-data file of its own, as the case window gets
// it: a configuration database built from sources, a report-data file holding copies
// of the template tables, the case row, and a sheet controller over it with a host
// widget for every sheet.

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utDataSet.h"
#include "data/utSqlite.h"
#include "qxTestSupport.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/fields/utFieldFactory.h"
#include "sheets/fields/utSheetData.h"

#include <QDir>
#include <QWidget>
#include <map>
#include <memory>

class TSheetCase {
public:
    TTestProgramDir Dir;
    std::unique_ptr<TDataMain> Dm;
    std::unique_ptr<TInSheetCtrl> Ctrl;
    std::map<int, std::unique_ptr<QWidget>> Hosts;
    QString RecFile;
    int BizID = 0;

    ~TSheetCase() {
        Ctrl.reset();
        Hosts.clear();
        AppState().CurrentRecFile.clear();
        AppState().ProgramDir.clear();
    }

    // Builds the configuration (data/demo when no folders are given), makes the
    // report-data file of a case of the business and its case row. Empty on success.
    QString Setup(int bizId, const QStringList& sources = {}, const QStringList& skipTables = {}) {
        BizID = bizId;
        if (QString error = Dir.BuildConfig(sources); !error.isEmpty())
            return error;
        RegisterFieldClasses();
        Dm = std::make_unique<TDataMain>();
        Dm->ConnectMain(Dir.File(QStringLiteral("ReportData.MDB")));
        QDir(Dir.Path()).mkpath(QStringLiteral("cases"));
        RecFile = Dir.File(QStringLiteral("cases/2009-001.mdb"));
        Dm->CreateRec(RecFile);
        AppState().CurrentRecFile = RecFile;
        AppState().ProgramDir = Dir.Path();
        QStringList tables{QStringLiteral("toRec"), QStringLiteral("toRecPub"), QStringLiteral("toRecImpDoc"),
                           QStringLiteral("toRecImpDocPage"), QStringLiteral("toBiz%1GroupInfo").arg(bizId)};
        TSqlStatement q(
            Main(), QStringLiteral("select distinct InSheetPhyName from vcInField where InSheetID in (select "
                                   "InSheetID from tcBizInSheet where BizID = ?1) union select distinct "
                                   "SourcePhyName from vcInField where SourcePhyName is not null and "
                                   "InSheetID in (select InSheetID from tcBizInSheet where BizID = ?1)"));
        q.Bind(1, bizId);
        while (q.Step())
            if (!tables.contains(q.Value(0).toString(), Qt::CaseInsensitive))
                tables << q.Value(0).toString();
        for (const QString& t : tables)
            if (!skipTables.contains(t, Qt::CaseInsensitive))
                CopyTemplate(t);
        Rec(QStringLiteral("insert into toRec (RecID, BizID, RecYear, RecYearNum) values (1, %1, 2003, 1)")
                .arg(bizId));
        return QString();
    }

    sqlite3* Main() const { return Sql::Handle(Dm->MainConn()); }
    sqlite3* RecHandle() const { return Sql::Handle(Dm->RecConn()); }
    void Rec(const QString& sql) { Sql::Exec(RecHandle(), sql); }
    // The first value of a statement on the report-data file.
    QVariant RecValue(const QString& sql) {
        TSqlStatement q(RecHandle(), sql);
        return q.Step() ? q.Value(0) : QVariant();
    }
    int RecCount(const QString& table, const QString& where = QString()) {
        return RecValue(QStringLiteral("select count(*) from %1%2")
                            .arg(table, where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
            .toInt();
    }

    void CopyTemplate(const QString& table) {
        TSqlStatement q(Main(),
                        QStringLiteral("select sql from sqlite_master where tbl_name = ?1 collate nocase "
                                       "and type = 'table'"));
        q.Bind(1, table);
        while (q.Step())
            Sql::Exec(RecHandle(), q.Value(0).toString());
    }

    // A controller for the case (all rights unless given), not opened yet.
    TInSheetCtrl* MakeController(qint64 rights = TRecItem::kAllRights, int recId = 1) {
        Ctrl = std::make_unique<TInSheetCtrl>();
        Ctrl->RecItem.RecID = recId;
        Ctrl->RecItem.BizID = BizID;
        Ctrl->RecItem.DocBizID = BizID;
        Ctrl->RecItem.Rights = rights;
        Ctrl->RecItem.DispName = QStringLiteral("2009-001.mdb");
        Ctrl->UserID = 7;
        return Ctrl.get();
    }

    // Opens the controller and gives every sheet a host; the result of Open.
    int Open(qint64 rights = TRecItem::kAllRights) {
        MakeController(rights);
        const int result = Ctrl->Open();
        for (TCustomSheet* sheet : Ctrl->Sheets()) {
            auto host = std::make_unique<QWidget>();
            host->setObjectName(QStringLiteral("InSheetEditForm"));
            host->resize(680, 520);
            sheet->Host = host.get();
            Hosts[sheet->InSheetID()] = std::move(host);
        }
        return result;
    }

    TInSheet* Sheet(int inSheetId) const { return Ctrl->InSheet(Ctrl->SheetIndexByID(inSheetId)); }
    TInSheet* Activate(int inSheetId) {
        Ctrl->SwitchTo(Ctrl->SheetIndexByID(inSheetId));
        return Sheet(inSheetId);
    }
    TSheetData* Table(const QString& name) const {
        for (int i = 0; i < Ctrl->SheetDataCount(); ++i)
            if (Ctrl->SheetData(i)->PhysicalName.compare(name, Qt::CaseInsensitive) == 0)
                return Ctrl->SheetData(i);
        return nullptr;
    }
    TDataSet* Rows(const QString& name) const {
        TSheetData* t = Table(name);
        return t ? t->DataSet() : nullptr;
    }
    // A control of a sheet's layout by component name.
    template <class T = QWidget>
    T* Control(int inSheetId, const QString& name) const {
        const auto it = Hosts.find(inSheetId);
        return it == Hosts.end() ? nullptr : it->second->findChild<T*>(name);
    }
    // Whether a grid shows the column of that name.
    static bool ColumnVisible(const Layout::TDBGrid* grid, const QString& column) {
        for (const Layout::TDBGridColumn& col : grid->Columns)
            if (col.FieldName == column)
                return col.Visible;
        return false;
    }
    // Types a value into a column of the current row through the data set.
    static void Put(TDataSet* ds, const QString& column, const QVariant& value) {
        if (ds->State() == TDataSetState::Browse)
            ds->Edit();
        ds->FieldByName(column).SetValue(value);
    }
};
