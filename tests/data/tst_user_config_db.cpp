// The installed program's own copy of the configuration database: made on the first
// start, kept while the shipped database stays the same, replaced by a new shipped one
// with the user's filing history carried over.

#include "data/utUserConfigDb.h"
#include "platform/qxError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs statements on a database file through a connection of its own.
void Run(const QString& path, const QStringList& statements) {
    {
        // The block ends the life of the database and query objects before removeDatabase is
        // called; while one of them exists, Qt warns that the connection is still in use. The
        // fixed name can be used again because it is removed on the way out.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            // The check macros return from the function they stand in, so they need a void
            // function. A statement that fails is printed, and the ones after it do not run.
            QVERIFY2(q.exec(sql), qPrintable(sql));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// Gives one string per row with the values joined by a bar. A null becomes an empty piece, so a
// row ending in null ends in a bar. A query that cannot run gives an empty list.
QStringList Rows(const QString& path, const QString& sql) {
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(sql);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            rows << values.join(u'|');
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return rows;
}

// ReceiveID is the primary key, and it decides which rows count as the same filing when the
// history is carried over.
const QString kHistory =
    QStringLiteral("create table tcReportHistory (ReceiveID varchar(50) not null primary key, "
                   "ReceiveFlag varchar(2), UnitName varchar(200), ItemName varchar(200), "
                   "UploadDate varchar(30), CheckResult memo, ReplyResult varchar(50))");

// A shipped configuration: one business and an empty history, stamped at the given time.
void Ship(const QString& path, const QString& bizName, const QDateTime& when, const QStringList& extra = {}) {
    // A second Ship in the same test starts from nothing; otherwise its create statements would
    // meet the tables of the first.
    QFile::remove(path);
    // The extra statements run last, so they can add rows to the history table or drop it and
    // create a different one.
    Run(path,
        QStringList{QStringLiteral("create table tcBiz (BizID integer primary key, BizName varchar(50))"),
                    QStringLiteral("insert into tcBiz values (1, '%1')").arg(bizName), kHistory} +
            extra);
    // The time is set after the database is closed, because writing the tables would renew it.
    // setFileTime needs an open file, and ReadWrite opens it without cutting the contents.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// Each test works in a temporary folder of its own: Ship writes the program's database,
// PrepareUserConfigDb makes or keeps the copy, and Rows looks at the result. The returned record
// tells which path to use, whether a copy was made, how many history rows were carried and what
// went wrong.
class TestUserConfigDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartCopiesTheShippedDatabase();
    void theSameShippedDatabaseLeavesTheCopyAlone();
    void aNewShippedDatabaseReplacesTheCopyKeepingHistory_data();
    void aNewShippedDatabaseReplacesTheCopyKeepingHistory();
    void aCopyThatCannotBeReadIsKeptAndReported();
    void withoutAnyDatabaseThereIsNoCopy();
};

void TestUserConfigDb::firstStartCopiesTheShippedDatabase() {
    QTemporaryDir dir;
    const QString shipped = dir.filePath(QStringLiteral("program/ReportData.MDB"));
    const QString copy = dir.filePath(QStringLiteral("user/data/ReportData.MDB"));
    // The program folder is created but user/data is not, so PrepareUserConfigDb has to make the
    // missing folders itself.
    QDir().mkpath(dir.filePath(QStringLiteral("program")));
    Ship(shipped, QStringLiteral("建设用地审批"), QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    // A plain QFile::copy takes the permissions along, which would leave the user with a copy that
    // cannot be written.
    QFile::setPermissions(shipped, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const TUserConfigDb own = PrepareUserConfigDb(shipped, copy);
    QCOMPARE(own.Path, copy);
    QVERIFY(own.Made);
    QVERIFY(own.Warning.isEmpty());
    QCOMPARE(Rows(copy, QStringLiteral("select BizName from tcBiz")),
             QStringList{QStringLiteral("建设用地审批")});
    // The copy takes the history the program writes, though the shipped file is read-only.
    Run(copy, {QStringLiteral("insert into tcReportHistory (ReceiveID, UnitName) values ('7', '某单位')")});
    QCOMPARE(Rows(copy, QStringLiteral("select ReceiveID from tcReportHistory")),
             QStringList{QStringLiteral("7")});
    // This file beside the copy is part of what a first start leaves behind; its contents are not
    // looked at here.
    QVERIFY(QFileInfo::exists(copy + QStringLiteral(".source")));
    // Write permission is given back so that the temporary folder can be removed; Windows does not
    // delete a read-only file.
    QFile::setPermissions(shipped, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestUserConfigDb::theSameShippedDatabaseLeavesTheCopyAlone() {
    QTemporaryDir dir;
    const QString shipped = dir.filePath(QStringLiteral("ReportData.MDB"));
    const QString copy = dir.filePath(QStringLiteral("user/ReportData.MDB"));
    Ship(shipped, QStringLiteral("土地登记"), QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    QVERIFY(PrepareUserConfigDb(shipped, copy).Made);
    // The insert changes the content and the time of the copy. The next start must not take that
    // difference from the shipped file as a reason to replace it, or this row would be lost.
    Run(copy, {QStringLiteral("insert into tcReportHistory (ReceiveID) values ('11')")});
    // Taken after the insert, so an equal time below shows that the second start did not write to
    // the copy.
    const QDateTime written = QFileInfo(copy).lastModified();
    const TUserConfigDb again = PrepareUserConfigDb(shipped, copy);
    QVERIFY(!again.Made);
    QCOMPARE(QFileInfo(copy).lastModified(), written);
    QCOMPARE(Rows(copy, QStringLiteral("select ReceiveID from tcReportHistory")),
             QStringList{QStringLiteral("11")});
    // A .bak file belongs to a replacement, and none took place.
    QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".bak")));
}

// In all three rows the user has the filings 21 and 22 from the test function; what varies is the
// history table in the new shipped database.
void TestUserConfigDb::aNewShippedDatabaseReplacesTheCopyKeepingHistory_data() {
    QTest::addColumn<QStringList>("shippedExtra"); // statements on the new shipped database
    QTest::addColumn<QStringList>("history");      // ReceiveID|UnitName|CheckResult afterwards
    // The second row ends in a bar because its CheckResult is null and has to stay so after the
    // move.
    QTest::newRow("empty shipped history")
        << QStringList() << QStringList{QStringLiteral("21|甲单位|通过"), QStringLiteral("22|乙单位|")};
    // The user's row wins over a shipped row with the same receive number; other shipped
    // rows stay.
    QTest::newRow("shipped rows") << QStringList{QStringLiteral(
                                         "insert into tcReportHistory (ReceiveID, UnitName) "
                                         "values ('21', '样例'), ('90', '样例')")}
                                  << QStringList{QStringLiteral("21|甲单位|通过"),
                                                 QStringLiteral("22|乙单位|"), QStringLiteral("90|样例|")};
    // A history table without a column the copy has: the columns both have are carried.
    QTest::newRow("narrower table")
        << QStringList{QStringLiteral("drop table tcReportHistory"),
                       QStringLiteral(
                           "create table tcReportHistory (ReceiveID varchar(50) not null primary key, "
                           "UnitName varchar(200), CheckResult memo, Extra integer)")}
        << QStringList{QStringLiteral("21|甲单位|通过"), QStringLiteral("22|乙单位|")};
}

void TestUserConfigDb::aNewShippedDatabaseReplacesTheCopyKeepingHistory() {
    QFETCH(QStringList, shippedExtra);
    QFETCH(QStringList, history);
    QTemporaryDir dir;
    const QString shipped = dir.filePath(QStringLiteral("ReportData.MDB"));
    const QString copy = dir.filePath(QStringLiteral("user/ReportData.MDB"));
    Ship(shipped, QStringLiteral("旧配置"), QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    QVERIFY(PrepareUserConfigDb(shipped, copy).Made);
    // The two filings are written to the copy and not to the shipped file, so the replacement is
    // the one way they can reach the new database.
    Run(copy, {QStringLiteral("insert into tcReportHistory (ReceiveID, UnitName, CheckResult, ReceiveFlag) "
                              "values ('21', '甲单位', '通过', '1'), ('22', '乙单位', null, '0')")});

    // Both the content and the file time differ from the first shipment, so the next start sees a
    // new shipped database.
    Ship(shipped, QStringLiteral("新配置"), QDateTime(QDate(2026, 3, 1), QTime(8, 30)), shippedExtra);
    const TUserConfigDb own = PrepareUserConfigDb(shipped, copy);
    QVERIFY(own.Made);
    QVERIFY2(own.Warning.isEmpty(), qPrintable(own.Warning));
    // Counts the user's rows and not the rows of the finished table: with the shipped rows 21 and
    // 90 the table ends with three, but two were carried.
    QCOMPARE(own.CarriedRows, 2);
    QCOMPARE(Rows(copy, QStringLiteral("select BizName from tcBiz")), QStringList{QStringLiteral("新配置")});
    // The list is compared in order, hence the sorting by ReceiveID. ReceiveFlag is left out of
    // the query because the narrower table does not have it.
    QCOMPARE(
        Rows(copy, QStringLiteral("select ReceiveID, UnitName, CheckResult from tcReportHistory order by 1")),
        history);
    // The copy it replaced stays beside it.
    QCOMPARE(Rows(copy + QStringLiteral(".bak"), QStringLiteral("select BizName from tcBiz")),
             QStringList{QStringLiteral("旧配置")});
    // The .new file has to be gone once the replacement is complete.
    QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".new")));
    // And the next start leaves it be.
    QVERIFY(!PrepareUserConfigDb(shipped, copy).Made);
}

void TestUserConfigDb::aCopyThatCannotBeReadIsKeptAndReported() {
    QTemporaryDir dir;
    const QString shipped = dir.filePath(QStringLiteral("ReportData.MDB"));
    const QString copy = dir.filePath(QStringLiteral("user/ReportData.MDB"));
    Ship(shipped, QStringLiteral("旧配置"), QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    QVERIFY(PrepareUserConfigDb(shipped, copy).Made);
    QFile damaged(copy);
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 4096 bytes of x are not an SQLite file, so the history in it cannot be read and carried
    // over.
    damaged.write(QByteArray(4096, 'x'));
    // Closing writes the buffered bytes out before PrepareUserConfigDb looks at the file.
    damaged.close();
    // Without a new shipment the copy would be left alone and the damage would not be met.
    Ship(shipped, QStringLiteral("新配置"), QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
    const TUserConfigDb own = PrepareUserConfigDb(shipped, copy);
    // The failure comes back as a warning and not as an exception, and Path still names the old
    // copy, so the caller has something to report and a path to go on with.
    QVERIFY(!own.Made);
    QVERIFY(!own.Warning.isEmpty());
    QCOMPARE(own.Path, copy);
    // Nothing of the user's was thrown away: the file is as it was, and no half-made copy is left.
    QFile kept(copy);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // A byte by byte comparison, because the file can no longer be queried.
    QCOMPARE(kept.readAll(), QByteArray(4096, 'x'));
    QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".new")));
}

void TestUserConfigDb::withoutAnyDatabaseThereIsNoCopy() {
    QTemporaryDir dir;
    // With neither a shipped file nor a copy there is no path to return, so this case raises
    // instead of giving a warning.
    QVERIFY_THROWS_EXCEPTION(EQxError,
                             PrepareUserConfigDb(dir.filePath(QStringLiteral("ReportData.MDB")),
                                                 dir.filePath(QStringLiteral("user/ReportData.MDB"))));
    // Opening a missing SQLite file for writing creates it, so a stray empty database would show
    // up here.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("user/ReportData.MDB"))));
}

// Files and the SQL driver need a core application but no screen, so the test can run without a
// display.
QTEST_GUILESS_MAIN(TestUserConfigDb)
#include "tst_user_config_db.moc"
