/*
 * Builds a throwaway case for tests: it copies the configuration, connects the data module,
 * creates the report-data file and fills it by replaying the CREATE statements stored in the
 * configuration. CopyTemplate reads from the main connection and writes to the report-data one, so
 * both must be open first, and the tables must exist before Setup inserts rows. AppState is shared
 * by the whole process, so Setup points it at the case file and the destructor clears it again.
 */
#pragma once

// A program folder with a configuration database (demo + business type 9 of
// data/biz9) and a report-data file of one case whose tables are made from the
// configuration's template tables, connected through the data module.

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utSqlite.h"
#include "qxTestSupport.h"
#include "utConfigDbBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TCaseFixture {
public:
    // Declared ahead of Dm, so the data module is destroyed first and the folder object outlives
    // it.
    TTestProgramDir Dir;
    std::unique_ptr<TDataMain> Dm;
    QString RecFile;

    // Builds everything; returns an error text or an empty one.
    QString Setup() {
        if (QString error = Dir.CopyConfig({DemoDir(), QStringLiteral(QX_TEST_DATA_DIR "/biz9")});
            !error.isEmpty())
            return error;
        Dm = std::make_unique<TDataMain>();
        Dm->ConnectMain(Dir.File(QStringLiteral("ReportData.MDB")));
        QDir(Dir.Path()).mkpath(QStringLiteral("cases"));
        RecFile = Dir.File(QStringLiteral("cases/2009-001.mdb"));
        Dm->CreateRec(RecFile);
        for (const char* t :
             {"toRec", "toRecPub", "toRecImpDoc", "toRecImpDocPage", "tcBiz", "toBiz9GroupInfo", "tbT9Main",
              "tbT9Ver", "TBT9VERD90202", "tbT9List", "TBT9LISTD90401", "toBiz1GroupInfo", "tbJsydXmxx",
              "tbJsydYdqk", "TBJSYDYDQKD10201"})
            CopyTemplate(QString::fromLatin1(t));
        Rec(QStringLiteral(
            "insert into toRec (RecID, BizID, RecYear, RecYearNum, RecGUID, RecDispNum) values "
            "(1, 9, 2003, 1, '0123456789ABCDEF0123456789ABCDEF', '2009-001')"));
        Rec(QStringLiteral("insert into tcBiz (BizID, BizName, DisplayOrder) values (9, '测试业务', 9)"));
        Rec(QStringLiteral(
            "insert into toRecPub (RecID, BizAliasName, AcceptNo) values (1, '测试业务', NULL)"));
        AppState().CurrentRecFile = RecFile;
        return QString();
    }

    ~TCaseFixture() { AppState().CurrentRecFile.clear(); }

    // Both handles need a successful Setup; before that Dm is null.
    sqlite3* MainH() const { return Sql::Handle(Dm->MainConn()); }
    sqlite3* RecH() const { return Sql::Handle(Dm->RecConn()); }

    void CopyTemplate(const QString& table) {
        // The table's own statement runs before those of its indexes and triggers, which could not
        // be created without it. Automatic indexes have null sql and are left out, as SQLite makes
        // them itself.
        TSqlStatement q(MainH(),
                        QStringLiteral("select sql from sqlite_master where tbl_name = ?1 collate nocase and "
                                       "sql is not null order by case type when 'table' then 0 else 1 end, "
                                       "rowid"));
        q.Bind(1, table);
        while (q.Step())
            Sql::Exec(RecH(), q.Value(0).toString());
    }

    void Rec(const QString& sql) const { Sql::Exec(RecH(), sql); }

    // The rows of a statement on the report-data file, columns joined by "|", rows by "\n".
    QString RecText(const QString& sql) const { return Text(RecH(), sql); }
    QString MainText(const QString& sql) const { return Text(MainH(), sql); }

    // Nulls print as <null> to keep them apart from empty text: a row of 1 and null reads
    // "1|<null>". No rows at all gives an empty string.
    static QString Text(sqlite3* db, const QString& sql) {
        TSqlStatement q(db, sql);
        QStringList rows;
        while (q.Step()) {
            QStringList cols;
            for (int i = 0; i < q.ColumnCount(); ++i)
                cols << (q.IsNull(i) ? QStringLiteral("<null>") : q.Value(i).toString());
            rows << cols.join(u'|');
        }
        return rows.join(u'\n');
    }
};
