// The data set: metadata from declared types, filters, sort, locate, bookmarks,
// events, row states, clones, master links and the transactional apply.

#include "data/utDataAccess.h"
#include "data/utDataSet.h"
#include "data/utDataSource.h"
#include "data/utSqlite.h"
#include "platform/qxError.h"
#include "qxTestSupport.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// Rows used by the filter, sort and locate tests.
TDataSetPtr DetailRows() {
    auto ds = TDataSet::CreateInMemory({TFieldDef::Make("RecID", TFieldKind::Integer),
                                        TFieldDef::Make("DetailNum1", TFieldKind::Integer),
                                        TFieldDef::Make("SeniorDetailNum", TFieldKind::Integer),
                                        TFieldDef::Make("GroupSeniorID", TFieldKind::Integer),
                                        TFieldDef::Make("RecordGUID", TFieldKind::WideString, 32),
                                        TFieldDef::Make("SeniorID", TFieldKind::Integer),
                                        TFieldDef::Make("Name", TFieldKind::WideString, 50)});
    // The values hold the near cases the tests need: ABC and abc differ only in case,
    // GroupSeniorID has a zero and a null, row 4 has no SeniorDetailNum, and rows 1 and 3 share
    // the first character of Name.
    const QList<QVariantList> rows = {
        {1, 1, 4, 0, QVariant(), 0, QStringLiteral("张三")},
        {1, 2, 4, 2, QStringLiteral("ABC"), 1, QStringLiteral("李四")},
        {1, 3, 5, QVariant(), QStringLiteral("abc"), 0, QStringLiteral("张五")},
        {1, 4, QVariant(), 2, QStringLiteral("O'Brien"), 2, QStringLiteral("Zed")},
    };
    for (const QVariantList& r : rows) {
        ds->Append();
        for (int i = 0; i < r.size(); ++i)
            ds->Field(i)->SetValue(r.at(i));
        ds->Post();
    }
    // Appended rows count as inserted until they are accepted. Without this call the rows would
    // not pass for data as read, and ChangeCount would start at 4 instead of 0.
    ds->AcceptChanges();
    return ds;
}

// Walks the visible rows in their current order, so it reflects filter, sort and master link at
// once. It leaves the cursor at the end: a test that needs a certain row afterwards must locate it
// again.
QList<int> Column(TDataSet& ds, const QString& name) {
    QList<int> values;
    ds.First();
    while (!ds.Eof()) {
        values << ds.FieldByName(name).AsInteger();
        ds.Next();
    }
    return values;
}

// Each object opens its own connection. The serial number makes the name unique, since addDatabase
// with a name already in use would replace the earlier connection.
class TDb {
public:
    explicit TDb(const QString& path) : FName(QStringLiteral("tst%1").arg(++Serial)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(path);
        db.open();
    }
    // The inner block ends the temporary QSqlDatabase before removeDatabase runs, because Qt wants
    // no copy of a connection left in use when it is removed.
    ~TDb() {
        { QSqlDatabase::database(FName, false).close(); }
        QSqlDatabase::removeDatabase(FName);
    }
    // The false argument keeps Qt from reopening a connection that was closed.
    QSqlDatabase Database() const { return QSqlDatabase::database(FName, false); }
    sqlite3* Handle() const { return Sql::Handle(Database()); }
    void Exec(const QString& sql) const { Sql::Exec(Handle(), sql); }
    // Without a row this gives an invalid QVariant, which reads as 0 or as empty text. A test that
    // expects 0 therefore cannot tell a zero from a missing row.
    QVariant Scalar(const QString& sql) const {
        TSqlStatement q(Handle(), sql);
        return q.Step() ? q.Value(0) : QVariant();
    }

private:
    static inline int Serial = 0;
    QString FName;
};

} // namespace

// Tests of the cursor, filters and row states work in memory, mostly on DetailRows; tests of
// metadata, applying and transactions open a SQLite file through TDb. Each test builds its own
// data, so none depends on what an earlier one left behind.
class TestDataSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void metadataFromDeclaredTypes_data();
    void metadataFromDeclaredTypes();
    void filters_data();
    void filters();
    void badFiltersAreRefused_data();
    void badFiltersAreRefused();
    void sortStrings_data();
    void sortStrings();
    void locateByOneOrSeveralKeys();
    void bookmarksFollowTheRow();
    void eventsRunInOrderAndCanStop();
    void postErrorGoesToHandler();
    void driverRunsTheProgramsSqlite();
    void rowStatesKeepOriginalValues();
    void insertShowsAtCursorAndCancelReturns();
    void clonesShareRows();
    void highestNumberFollowsEveryChange();
    void masterLinkFollowsMaster();
    void suspendedEventsAndDisabledControls();
    void applyWritesEveryChange();
    void failingApplyRollsBackAndKeepsChanges();
    void valuesRoundTrip();
    void applyWithoutPrimaryKey();
    void severalDataSetsInOneTransaction();
};

// Each row names one column of the table created in the test and the metadata it must get; the
// row's title is the declared type. Only NUMERIC fills precision and scale, and its size stays 0.
void TestDataSet::metadataFromDeclaredTypes_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::newRow("varchar") << "A" << int(TFieldKind::WideString) << 100 << 0 << 0;
    QTest::newRow("char") << "B" << int(TFieldKind::WideString) << 32 << 0 << 0;
    QTest::newRow("numeric") << "C" << int(TFieldKind::Bcd) << 0 << 14 << 2;
    QTest::newRow("integer") << "D" << int(TFieldKind::Integer) << 4 << 0 << 0;
    QTest::newRow("datetime") << "E" << int(TFieldKind::DateTime) << 0 << 0 << 0;
    QTest::newRow("memo") << "F" << int(TFieldKind::Memo) << 0 << 0 << 0;
    QTest::newRow("longbinary") << "G" << int(TFieldKind::Blob) << 0 << 0 << 0;
    // For whole numbers the size is in bytes: 2 for SMALLINT, 4 for INTEGER and 8 for an integer
    // expression. It also sets the range that Post enforces.
    QTest::newRow("smallint") << "H" << int(TFieldKind::Integer) << 2 << 0 << 0;
    QTest::newRow("bit") << "I" << int(TFieldKind::Boolean) << 2 << 0 << 0;
    QTest::newRow("date") << "J" << int(TFieldKind::Date) << 0 << 0 << 0;
    QTest::newRow("text(20)") << "K" << int(TFieldKind::WideString) << 20 << 0 << 0;
    QTest::newRow("real") << "L" << int(TFieldKind::Float) << 8 << 0 << 0;
    QTest::newRow("time") << "M" << int(TFieldKind::Time) << 0 << 0 << 0;
    // SQLite reports no declared type for an expression, so X and Y cannot be typed as the columns
    // are. The integer gets the widest kind, and the text gets size 0 as it has no declared
    // length.
    QTest::newRow("expression integer") << "X" << int(TFieldKind::LargeInt) << 8 << 0 << 0;
    QTest::newRow("expression text") << "Y" << int(TFieldKind::WideString) << 0 << 0 << 0;
}

void TestDataSet::metadataFromDeclaredTypes() {
    QFETCH(QString, column);
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(int, precision);
    QFETCH(int, scale);
    TTestProgramDir dir;
    TDb db(dir.File("m.db"));
    db.Exec("create table T (A VARCHAR(100) NOT NULL, B CHAR(32), C NUMERIC(14,2), D INTEGER, E DATETIME, F "
            "MEMO, "
            "G LONGBINARY, H SMALLINT, I BIT, J DATE, K TEXT(20), L REAL, M TIME)");
    db.Exec("insert into T (A) values ('x')");
    TDataSet ds;
    // The table has an alias in the query, yet UpdateTable must come out as the real name T, since
    // changes are written back to that table.
    ds.Open(db.Handle(), "select t.*, 1 + 1 as X, 'a' || A as Y from T t");
    TDataField& f = ds.FieldByName(column);
    QCOMPARE(int(f.Kind()), kind);
    QCOMPARE(f.Size(), size);
    QCOMPARE(f.Precision(), precision);
    QCOMPARE(f.Scale(), scale);
    QCOMPARE(ds.FieldByName("A").Required(), true);
    // Field names are found without regard to case, while the field keeps the spelling of the
    // table.
    QCOMPARE(ds.FieldByName("a").FieldName(), QStringLiteral("A"));
    QCOMPARE(ds.UpdateTable(), QStringLiteral("T"));
}

void TestDataSet::filters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("equal") << "DetailNum1 = 3" << QList<int>{3};
    QTest::newRow("or") << "DetailNum1=1 or DetailNum1=2" << QList<int>{1, 2};
    // No row holds -1. The two rows check that the minus is read as a sign, with or without a
    // blank before it.
    QTest::newRow("minus one") << "DetailNum1 = -1" << QList<int>{};
    QTest::newRow("minus one tight") << "DetailNum1= -1" << QList<int>{};
    // Row 4 has a null here. A null does not equal 4, so only rows 1 and 2 remain.
    QTest::newRow("senior detail") << "SeniorDetailNum = 4" << QList<int>{1, 2};
    QTest::newRow("group senior") << "GroupSeniorID = 2" << QList<int>{2, 4};
    // Text compares without case in a filter, so 'ABC' also finds row 3 with abc. Locate differs:
    // it is exact unless told otherwise.
    QTest::newRow("guid text") << "RecordGUID='ABC'" << QList<int>{2, 3};
    // Unlike in SQL, where a comparison with null matches nothing, "= null" finds the null values
    // and "<> null" finds all others.
    QTest::newRow("guid null") << "RecordGUID = null" << QList<int>{1};
    QTest::newRow("guid not null") << "RecordGUID <> null" << QList<int>{2, 3, 4};
    QTest::newRow("senior id") << "SeniorID = 0" << QList<int>{1, 3};
    QTest::newRow("zero or null") << "GroupSeniorID = 0 or GroupSeniorID = null" << QList<int>{1, 3};
    QTest::newRow("quote in text") << "RecordGUID = 'O''Brien'" << QList<int>{4};
    // Row 1 passes through its null RecordGUID and row 2 through the parentheses. Row 3 fails
    // because its SeniorDetailNum is 5, and row 4 because a null does not satisfy "<> 5".
    QTest::newRow("parentheses") << "(DetailNum1 > 1 and SeniorDetailNum <> 5) or RecordGUID is null"
                                 << QList<int>{1, 2};
    // The "not" covers the whole "in" test, not the column alone.
    QTest::newRow("not in") << "not DetailNum1 in (1, 2)" << QList<int>{3, 4};
    QTest::newRow("like chinese") << "Name like '张%'" << QList<int>{1, 3};
    // A quoted number is converted when the column is numeric, so '2' finds 2.
    QTest::newRow("number as text") << "DetailNum1 = '2'" << QList<int>{2};
    QTest::newRow("brackets") << "[DetailNum1] >= 3" << QList<int>{3, 4};
    // An empty text means no filter and shows every row.
    QTest::newRow("empty") << "" << QList<int>{1, 2, 3, 4};
}

void TestDataSet::filters() {
    QFETCH(QString, filter);
    QFETCH(QList<int>, expected);
    TDataSetPtr ds = DetailRows();
    ds->ApplyFilter(filter);
    QCOMPARE(ds->RecordCount(), expected.size());
    QCOMPARE(Column(*ds, "DetailNum1"), expected);
    // Switching the filter off shows every row again.
    ds->SetFiltered(false);
    QCOMPARE(ds->RecordCount(), 4);
}

void TestDataSet::badFiltersAreRefused_data() {
    QTest::addColumn<QString>("filter");
    QTest::newRow("missing column") << "Nope = 1";
    QTest::newRow("no value") << "DetailNum1 = ";
    // A filter is a single expression. Text after a semicolon makes the whole filter invalid; it
    // is neither run nor dropped silently.
    QTest::newRow("second statement") << "DetailNum1 = 1; drop table toRec";
    QTest::newRow("open quote") << "RecordGUID = 'abc";
    QTest::newRow("open parenthesis") << "(DetailNum1 = 1";
}

void TestDataSet::badFiltersAreRefused() {
    QFETCH(QString, filter);
    TDataSetPtr ds = DetailRows();
    // A valid filter goes in first. Only then can the test see that a refused one changes neither
    // the visible rows nor the filter text.
    ds->ApplyFilter("DetailNum1 = 2");
    QVERIFY_THROWS_EXCEPTION(EQxError, ds->ApplyFilter(filter));
    // The filter in force stays.
    QCOMPARE(ds->RecordCount(), 1);
    QCOMPARE(ds->Filter(), QStringLiteral("DetailNum1 = 2"));
}

void TestDataSet::sortStrings_data() {
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("desc") << "DetailNum1 DESC" << QList<int>{4, 3, 2, 1};
    QTest::newRow("asc") << "DetailNum1 ASC" << QList<int>{1, 2, 3, 4};
    // Row 4 leads with its null, rows 1 and 2 tie at 4 and row 3 has 5. The second key turns the
    // tie around, which gives 4, 2, 1, 3.
    QTest::newRow("nulls first, then second key")
        << "SeniorDetailNum ASC,DetailNum1 DESC" << QList<int>{4, 2, 1, 3};
    // The null of row 1 leads. ABC and abc count as equal, so DetailNum1 decides and puts 3 before
    // 2, and O'Brien ends the list.
    QTest::newRow("text without case") << "RecordGUID ASC,DetailNum1 DESC" << QList<int>{1, 3, 2, 4};
    QTest::newRow("none") << "" << QList<int>{1, 2, 3, 4};
}

void TestDataSet::sortStrings() {
    QFETCH(QString, sort);
    QFETCH(QList<int>, expected);
    TDataSetPtr ds = DetailRows();
    ds->SetSort(sort);
    QCOMPARE(Column(*ds, "DetailNum1"), expected);
    // An unknown column is refused before anything changes, so the earlier sort stays in force.
    QVERIFY_THROWS_EXCEPTION(EQxError, ds->SetSort("Missing ASC"));
    QCOMPARE(ds->Sort(), sort);
}

void TestDataSet::locateByOneOrSeveralKeys() {
    TDataSetPtr ds = DetailRows();
    // Column names may be separated by a semicolon or a comma, and the list needs one value for
    // each of them.
    QVERIFY(ds->Locate("RecID;DetailNum1", {1, 3}));
    QCOMPARE(ds->FieldByName("Name").AsString(), QStringLiteral("张五"));
    // Rows 1 and 2 both match; the first one wins.
    QVERIFY(ds->Locate("RecID,SeniorDetailNum", {1, 4}));
    QCOMPARE(ds->FieldByName("DetailNum1").AsInteger(), 1);
    // Not found: the cursor stays.
    QVERIFY(!ds->Locate("RecID;DetailNum1", {1, 9}));
    QCOMPARE(ds->FieldByName("DetailNum1").AsInteger(), 1);
    // Text: exact by default, without case or by prefix on request.
    QVERIFY(!ds->Locate("RecordGUID", QStringLiteral("o'brien")));
    QVERIFY(ds->Locate("RecordGUID", QStringLiteral("o'brien"), loCaseInsensitive));
    QCOMPARE(ds->FieldByName("DetailNum1").AsInteger(), 4);
    QVERIFY(ds->Locate("Name", QStringLiteral("李"), loPartialKey));
    QCOMPARE(ds->FieldByName("DetailNum1").AsInteger(), 2);
    // Null key finds the null value; a value given as text finds the number.
    QVERIFY(ds->Locate("GroupSeniorID", QVariant()));
    QCOMPARE(ds->FieldByName("DetailNum1").AsInteger(), 3);
    QVERIFY(ds->Locate("DetailNum1", QStringLiteral("4")));
    // Only visible rows are found.
    ds->ApplyFilter("DetailNum1 < 3");
    QVERIFY(!ds->Locate("DetailNum1", 4));
    // Lookup returns the named result columns as a list in the order asked. Row 2 is still visible
    // under the filter, so it can be found.
    QCOMPARE(ds->Lookup("DetailNum1", {2}, "Name;SeniorID"), (QVariantList{QStringLiteral("李四"), 1}));
    QVERIFY_THROWS_EXCEPTION(EQxError, ds->Locate("Nope", 1));
    // Two key columns with a single value is a wrong call and throws, where a key that merely
    // matches nothing returns false.
    QVERIFY_THROWS_EXCEPTION(EQxError, ds->Locate("RecID;DetailNum1", QVariantList{1}));
}

void TestDataSet::bookmarksFollowTheRow() {
    TDataSetPtr ds = DetailRows();
    ds->Locate("DetailNum1", 3);
    const TBookmark mark = ds->GetBookmark();
    ds->SetSort("DetailNum1 DESC");
    ds->First();
    QVERIFY(ds->GotoBookmark(mark));
    QCOMPARE(ds->FieldByName("DetailNum1").AsInteger(), 3);
    // RecNo counts from 1 in the current order. Descending, the rows run 4, 3, 2, 1, so the marked
    // row is second, though it was third when the bookmark was taken.
    QCOMPARE(ds->RecNo(), 2);
    // A row hidden by the filter cannot be reached; a deleted row is gone.
    ds->ApplyFilter("DetailNum1 <> 3");
    QVERIFY(!ds->BookmarkValid(mark));
    QVERIFY(!ds->GotoBookmark(mark));
    // Hiding a row only suspends its bookmark. The same mark works again once the filter is
    // cleared, and only the deletion below ends it.
    ds->ApplyFilter("");
    QVERIFY(ds->GotoBookmark(mark));
    ds->Delete();
    QVERIFY(!ds->BookmarkValid(mark));
}

void TestDataSet::eventsRunInOrderAndCanStop() {
    TDataSetPtr ds = DetailRows();
    QStringList log;
    bool allowInsert = true;
    bool allowPost = true;
    bool allowDelete = true;
    TDataSetState stateSeenByBeforeInsert = TDataSetState::Inactive;
    // The Before handlers return a bool, and false stops the operation; the After handlers and
    // OnNewRecord only observe or fill in values. The flags are captured by reference, so the test
    // can change the answer between calls.
    ds->BeforeInsert = [&](TDataSet& d) {
        log << "BeforeInsert";
        stateSeenByBeforeInsert = d.State();
        return allowInsert;
    };
    ds->OnNewRecord = [&](TDataSet& d) {
        log << "NewRecord";
        d.FieldByName("DetailNum1").SetValue(99);
    };
    ds->AfterInsert = [&](TDataSet&) {
        log << "AfterInsert";
    };
    ds->BeforePost = [&](TDataSet&) {
        log << "BeforePost";
        return allowPost;
    };
    ds->AfterPost = [&](TDataSet&) {
        log << "AfterPost";
    };
    ds->BeforeDelete = [&](TDataSet&) {
        log << "BeforeDelete";
        return allowDelete;
    };
    ds->AfterDelete = [&](TDataSet&) {
        log << "AfterDelete";
    };
    ds->BeforeScroll = [&](TDataSet&) {
        log << "BeforeScroll";
        return true;
    };
    ds->AfterScroll = [&](TDataSet&) {
        log << "AfterScroll";
    };
    ds->FieldByName("DetailNum1").OnChange = [&](TDataField& f) {
        log << "Change:" + f.AsString();
    };

    // The order matters to handlers: OnNewRecord runs once the new row exists but before
    // AfterInsert, so defaults set there are in place when AfterInsert runs. Setting a default
    // also fires the field's OnChange.
    QVERIFY(ds->Append());
    QCOMPARE(log, (QStringList{"BeforeInsert", "BeforeScroll", "NewRecord", "Change:99", "AfterInsert",
                               "AfterScroll"}));
    log.clear();
    // A new insert while the row is unposted: BeforeInsert still sees it being inserted.
    allowInsert = false;
    // The refusal comes before the pending row is posted, so the first insert stays open and can
    // still be posted or cancelled.
    QVERIFY(!ds->Append());
    QCOMPARE(stateSeenByBeforeInsert, TDataSetState::Insert);
    QCOMPARE(ds->State(), TDataSetState::Insert);
    allowPost = false;
    log.clear();
    // A refused Post keeps the row in the insert state with its values.
    QVERIFY(!ds->Post());
    QCOMPARE(ds->State(), TDataSetState::Insert);
    allowPost = true;
    // Moving posts first.
    log.clear();
    // Leaving an unposted row posts it first, and the scroll events follow only after that. The
    // count of 5 below confirms that the new row was kept.
    QVERIFY(ds->First());
    QCOMPARE(log, (QStringList{"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}));
    QCOMPARE(ds->RecordCount(), 5);
    allowDelete = false;
    log.clear();
    QVERIFY(!ds->Delete());
    QCOMPARE(ds->RecordCount(), 5);
    allowDelete = true;
    log.clear();
    // First left the cursor on row 1, so that row goes and the cursor lands on row 2. The scroll
    // is announced before the row is removed and completed after AfterDelete.
    QVERIFY(ds->Delete());
    QCOMPARE(log, (QStringList{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    QCOMPARE(ds->FieldByName("DetailNum1").AsInteger(), 2);
}

void TestDataSet::driverRunsTheProgramsSqlite() {
    // The handle the data layer takes from Qt's driver is only safe with one SQLite in
    // the process; a Qt with its own copy would be refused at the first connection.
    QTemporaryDir dir;
    TDb db(dir.filePath(QStringLiteral("x.db")));
    QVERIFY(db.Handle());
    // Returns nothing and reports a mismatch by an exception, so getting past this line is the
    // check.
    Sql::CheckDriverLibrary(db.Database());
    // A made-up source id stands for another library, so the message can be tested with one SQLite
    // in the process. It has to name both ids for the reader to compare.
    const QString message = Sql::DriverLibraryMismatch(QStringLiteral("2010-01-01 other"));
    QVERIFY(message.contains(QStringLiteral("2010-01-01 other")));
    QVERIFY(message.contains(QString::fromLatin1(sqlite3_sourceid())));
}

void TestDataSet::postErrorGoesToHandler() {
    // The size of 2 bytes limits N to 16 bits. M takes its precision and scale from the declared
    // text, as a column read from a table would.
    auto ds = TDataSet::CreateInMemory(
        {TFieldDef::Make("N", TFieldKind::Integer, 2), TFieldDef::FromDeclared("M", "NUMERIC(5,2)")});
    ds->Append();
    ds->FieldByName("N").SetValue(40000); // beyond a 16-bit column
    // Range limits are checked by Post, not by SetValue: 40000 is taken at first and refused here,
    // above the 16-bit maximum of 32767. Without an OnPostError handler the error is thrown.
    QVERIFY_THROWS_EXCEPTION(EQxError, ds->Post());
    QString seen;
    // With a handler set, the error text goes to it instead. Abort makes Post return false and
    // leaves the row open, so the value can be mended and posted again.
    ds->OnPostError = [&](TDataSet&, const QString& error) {
        seen = error;
        return TDataAction::Abort;
    };
    QVERIFY(!ds->Post());
    QVERIFY(seen.contains("N"));
    QCOMPARE(ds->State(), TDataSetState::Insert);
    ds->FieldByName("N").SetValue(12);
    ds->FieldByName("M").SetValue(1000.0); // NUMERIC(5,2) holds at most 999.99
    QVERIFY(!ds->Post());
    ds->FieldByName("M").SetValue(999.99);
    QVERIFY(ds->Post());
    // Values that do not fit the kind are refused at once.
    ds->Edit();
    // Text that is no number fails in SetValue itself, before Post is reached.
    QVERIFY_THROWS_EXCEPTION(EQxError, ds->FieldByName("N").SetValue("abc"));
    // Text is trimmed and converted to the kind of the column: " 7 " becomes the integer 7, and
    // empty text becomes null rather than 0.
    ds->FieldByName("N").SetValue(" 7 ");
    QCOMPARE(ds->FieldByName("N").Value(), QVariant(7));
    ds->FieldByName("N").SetValue("");
    QVERIFY(ds->FieldByName("N").IsNull());
    // Read-only columns and browse state refuse values.
    ds->Cancel();
    QVERIFY_THROWS_EXCEPTION(EQxError, ds->FieldByName("N").SetValue(1));
    // The row is in edit state again, so the refusal below can only come from the read-only flag.
    ds->Edit();
    ds->FieldByName("N").SetReadOnly(true);
    QVERIFY_THROWS_EXCEPTION(EQxError, ds->FieldByName("N").SetValue(1));
}

void TestDataSet::rowStatesKeepOriginalValues() {
    TDataSetPtr ds = DetailRows();
    QCOMPARE(ds->ChangeCount(), 0);
    ds->Locate("DetailNum1", 2);
    ds->Edit();
    ds->FieldByName("Name").SetValue(QStringLiteral("王二"));
    // OldValue gives the value as read, even while the edit is still open.
    QCOMPARE(ds->FieldByName("Name").OldValue(), QVariant(QStringLiteral("李四")));
    ds->Post();
    QCOMPARE(ds->UpdateStatus(), TRowState::Modified);
    // A second edit keeps the value as read.
    ds->Edit();
    ds->FieldByName("Name").SetValue(QStringLiteral("王三"));
    ds->Post();
    QCOMPARE(ds->FieldByName("Name").OldValue(), QVariant(QStringLiteral("李四")));
    // Cancel drops only the edit in progress.
    ds->Edit();
    ds->FieldByName("Name").SetValue(QStringLiteral("丢弃"));
    ds->Cancel();
    QCOMPARE(ds->FieldByName("Name").AsString(), QStringLiteral("王三"));
    ds->Append();
    ds->FieldByName("DetailNum1").SetValue(5);
    ds->Post();
    QCOMPARE(ds->UpdateStatus(), TRowState::Inserted);
    ds->First();
    ds->Delete();
    // The three changes are row 2 modified, row 5 inserted and row 1 deleted. The two posted edits
    // of row 2 count as one, since changes are counted by row.
    QCOMPARE(ds->ChangeCount(), 3);
    // An edit that changes nothing leaves the row unchanged.
    ds->Locate("DetailNum1", 3);
    ds->Edit();
    // Writes the value the row already has. The state comes from comparing with the original
    // values, not from the fact that a Post took place.
    ds->FieldByName("Name").SetValue(QStringLiteral("张五"));
    ds->Post();
    QCOMPARE(ds->UpdateStatus(), TRowState::Unchanged);
    // CancelUpdates goes back to the data as read, undoing posted changes as well: row 1 returns
    // to its place, row 5 goes, and row 2 gets its first name back.
    ds->CancelUpdates();
    QCOMPARE(ds->ChangeCount(), 0);
    QCOMPARE(Column(*ds, "DetailNum1"), (QList<int>{1, 2, 3, 4}));
    ds->Locate("DetailNum1", 2);
    QCOMPARE(ds->FieldByName("Name").AsString(), QStringLiteral("李四"));
}

void TestDataSet::insertShowsAtCursorAndCancelReturns() {
    TDataSetPtr ds = DetailRows();
    ds->Locate("DetailNum1", 3);
    ds->Insert();
    // The new row takes position 3 at once and pushes the old third row to 4. It is already
    // counted while it is unposted.
    QCOMPARE(ds->RecNo(), 3);
    QCOMPARE(ds->RecordCount(), 5);
    ds->Cancel();
    QCOMPARE(ds->RecordCount(), 4);
    // Cancel puts the cursor back on the row that was current before the insert.
    QCOMPARE(ds->FieldByName("DetailNum1").AsInteger(), 3);
    ds->Insert();
    // The value 25 belongs nowhere in the number order, so the list below shows that the place
    // comes from the cursor and not from a sort.
    ds->FieldByName("DetailNum1").SetValue(25);
    ds->Post();
    // The posted row keeps its place before the row it was inserted at.
    QCOMPARE(Column(*ds, "DetailNum1"), (QList<int>{1, 2, 25, 3, 4}));
    // Edit on an empty data set appends.
    auto empty = TDataSet::CreateInMemory({TFieldDef::Make("A", TFieldKind::Integer)});
    QVERIFY(empty->IsEmpty());
    QVERIFY(empty->Bof() && empty->Eof());
    // With no row to edit, Edit begins an insert instead, so callers need not check for an empty
    // data set first.
    QVERIFY(empty->Edit());
    QCOMPARE(empty->State(), TDataSetState::Insert);
}

void TestDataSet::clonesShareRows() {
    TDataSetPtr ds = DetailRows();
    // A clone has its own filter and cursor but no rows of its own.
    TDataSetPtr clone = ds->Clone();
    clone->ApplyFilter("DetailNum1 > 2");
    QCOMPARE(clone->RecordCount(), 2);
    QCOMPARE(ds->RecordCount(), 4);
    // A change through one is seen by the other, filter included.
    ds->Locate("DetailNum1", 1);
    ds->Edit();
    ds->FieldByName("DetailNum1").SetValue(7);
    ds->Post();
    // Changing 1 to 7 moves that row into the clone's filter "DetailNum1 > 2", so the clone now
    // shows 7, 3 and 4.
    QCOMPARE(clone->RecordCount(), 3);
    QVERIFY(clone->Locate("DetailNum1", 7));
    // The delete goes through the clone, yet the row is gone from the first data set too.
    clone->Delete();
    QCOMPARE(ds->RecordCount(), 3);
    QVERIFY(!ds->Locate("DetailNum1", 7));
    // A copy is separate.
    TDataSetPtr copy = ds->Copy();
    copy->First();
    copy->Delete();
    QCOMPARE(ds->RecordCount(), 3);
    // The copy began with the three rows left and lost one of its own, while the source still has
    // three.
    QCOMPARE(copy->RecordCount(), 2);
    QVERIFY(copy->InMemory());
}

// The highest number is kept between calls; every way the rows change must show.
void TestDataSet::highestNumberFollowsEveryChange() {
    TDataSetPtr ds = DetailRows();
    TDataSetPtr clone = ds->Clone();
    clone->ApplyFilter("DetailNum1 < 3");
    // The clone shows only rows 1 and 2, yet the answer is 4: the number is taken over all shared
    // rows, whatever the filter hides.
    QCOMPARE(clone->HighestInt("DetailNum1"), std::optional<qint64>(4));   // filter ignored
    QCOMPARE(ds->HighestInt("SeniorDetailNum"), std::optional<qint64>(5)); // nulls skipped
    QCOMPARE(ds->HighestInt("RecordGUID"), std::nullopt);                  // no numbers
    // An unknown column gives no value here instead of an exception, unlike Locate and SetSort.
    QCOMPARE(ds->HighestInt("NoSuchColumn"), std::nullopt);
    // Added through the clone, while the row being inserted is not counted yet.
    clone->Append();
    clone->FieldByName("DetailNum1").SetValue(9);
    QCOMPARE(ds->HighestInt("DetailNum1"), std::optional<qint64>(4));
    clone->Post();
    QCOMPARE(ds->HighestInt("DetailNum1"), std::optional<qint64>(9));
    // Lowered by an edit, then the highest deleted.
    QVERIFY(ds->Locate("DetailNum1", 9));
    ds->Edit();
    ds->FieldByName("DetailNum1").SetValue(3);
    ds->Post();
    // After the edit from 9 to 3 the highest is 4 again. A kept maximum that could only rise would
    // still say 9.
    QCOMPARE(clone->HighestInt("DetailNum1"), std::optional<qint64>(4));
    QVERIFY(ds->Locate("DetailNum1", 4));
    ds->Delete();
    // The rows left hold 1, 2, 3 and the edited 3, so deleting the 4 lowers the result to 3.
    QCOMPARE(ds->HighestInt("DetailNum1"), std::optional<qint64>(3));
    // Cancelling every change brings back what was read.
    ds->CancelUpdates();
    QCOMPARE(ds->HighestInt("DetailNum1"), std::optional<qint64>(4));
}

void TestDataSet::masterLinkFollowsMaster() {
    auto master = TDataSet::CreateInMemory({TFieldDef::Make("DetailNum1", TFieldKind::Integer)});
    for (int n : {4, 5}) {
        master->Append();
        master->FieldByName("DetailNum1").SetValue(n);
        master->Post();
    }
    // The source gets a plain pointer and does not own the master, so the master must live longer;
    // it is declared first and therefore destroyed last.
    TDataSource masterSource(master.get());
    TDataSetPtr detail = DetailRows();
    int scrolls = 0;
    detail->AfterScroll = [&](TDataSet&) {
        ++scrolls;
    };
    master->First();
    // The names give the master's column first, then the detail's. With the master on 4, only the
    // rows with SeniorDetailNum 4 remain, which are 1 and 2.
    detail->SetMasterLink(&masterSource, "DetailNum1", "SeniorDetailNum");
    QCOMPARE(Column(*detail, "DetailNum1"), (QList<int>{1, 2}));
    // Setting the link and walking the rows both scroll the detail, so the counter starts again to
    // catch only what the master's move causes.
    scrolls = 0;
    master->Next();
    // The master now stands on 5, and row 3 is the only detail with that number.
    QCOMPARE(detail->RecordCount(), 1);
    QCOMPARE(detail->FieldByName("DetailNum1").AsInteger(), 3);
    QVERIFY(scrolls > 0);
    // A new detail row takes the master's value.
    detail->Append();
    // The linked column is filled in by the data set, so the new row belongs to the current master
    // and stays visible after Post.
    QCOMPARE(detail->FieldByName("SeniorDetailNum").AsInteger(), 5);
    detail->Post();
    QCOMPARE(detail->RecordCount(), 2);
    detail->ClearMasterLink();
    // The four rows from the start and the new one.
    QCOMPARE(detail->RecordCount(), 5);
    // Linked to a master without rows, the detail shows none of its rows.
    auto empty = TDataSet::CreateInMemory({TFieldDef::Make("DetailNum1", TFieldKind::Integer)});
    TDataSource emptySource(empty.get());
    QCOMPARE(detail->RecordCount(), 5);
    detail->SetMasterLink(&emptySource, "DetailNum1", "SeniorDetailNum");
    QVERIFY(detail->IsEmpty());
    // The source is declared after the detail and so is destroyed before it. Clearing the link
    // first keeps the detail from holding a pointer to a source that is gone.
    detail->ClearMasterLink();
}

void TestDataSet::suspendedEventsAndDisabledControls() {
    TDataSetPtr ds = DetailRows();
    TDataSource source(ds.get());
    // The spies watch what the source tells its controls, while afterScroll counts the data set's
    // own handler. The two channels are silenced separately.
    QSignalSpy scrolled(&source, &TDataSource::DataSetScrolled);
    QSignalSpy changed(&source, &TDataSource::DataSetChanged);
    int afterScroll = 0;
    ds->AfterScroll = [&](TDataSet&) {
        ++afterScroll;
    };
    {
        // TSuspendEvents holds back the handlers and TDisableControls the signals. They end in
        // reverse order, so the controls are told while the handlers are still suspended.
        TSuspendEvents quiet(*ds);
        TDisableControls frozen(*ds);
        ds->First();
        ds->Next();
        ds->Next();
        QCOMPARE(afterScroll, 0);
        QCOMPARE(scrolled.count(), 0);
    }
    // Enabling the controls again tells them once.
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(changed.count(), 1);
    ds->Next();
    // The count is 1 after a single move, so the handler calls held back in the block are not made
    // up for later.
    QCOMPARE(afterScroll, 1);
}

void TestDataSet::applyWritesEveryChange() {
    TTestProgramDir dir;
    TDb db(dir.File("a.db"));
    // The table has a key of two columns, so each write has to match both RecID and ImpDocNum.
    db.Exec("create table toRecImpDoc (RecID INTEGER NOT NULL, ImpDocNum INTEGER NOT NULL, ImpDocName "
            "VARCHAR(255) "
            "NOT NULL, ImpDocCount INTEGER DEFAULT 1, PRIMARY KEY (RecID, ImpDocNum))");
    db.Exec("insert into toRecImpDoc values (1, 1, 'a', 1), (1, 2, 'b', 1), (1, 3, 'c', 1)");
    TDataSet ds;
    ds.Open(db.Handle(), "select * from toRecImpDoc where RecID = ?1 order by ImpDocNum", {1});
    QCOMPARE(ds.RecordCount(), 3);
    ds.Locate("RecID;ImpDocNum", {1, 2});
    ds.Edit();
    // The key itself changes: the row is found by its original key.
    ds.FieldByName("ImpDocNum").SetValue(20);
    ds.FieldByName("ImpDocName").SetValue("B");
    ds.Post();
    ds.Locate("ImpDocNum", 3);
    ds.Delete();
    // ImpDocCount is left unset in this row. The insert must leave the column to the database, or
    // the default of 1 would not apply.
    ds.Append();
    ds.FieldByName("RecID").SetValue(1);
    ds.FieldByName("ImpDocNum").SetValue(4);
    ds.FieldByName("ImpDocName").SetValue("d");
    ds.Post();
    // ApplyUpdates returns an empty text on success and marks the rows as unchanged, so a second
    // call would have nothing to write.
    QCOMPARE(ds.ApplyUpdates(db.Handle()), QString());
    QCOMPARE(ds.ChangeCount(), 0);
    // The inner query sorts by number before the values are joined. Row 1 is untouched, 3 is
    // deleted, 4 is new and 2 has become 20 with the name B, which gives 1a1, 4d1, 20B1.
    QCOMPARE(db.Scalar("select group_concat(ImpDocNum || ImpDocName || ImpDocCount, ',') from "
                       "(select * from toRecImpDoc order by ImpDocNum)")
                 .toString(),
             QStringLiteral("1a1,4d1,20B1")); // the database default filled ImpDocCount
    // Requery reads the written rows and keeps the field settings.
    ds.FieldByName("ImpDocName").SetDisplayLabel(QStringLiteral("要件名称"));
    ds.Requery(db.Handle());
    QCOMPARE(ds.RecordCount(), 3);
    QCOMPARE(ds.FieldByName("ImpDocName").DisplayLabel(), QStringLiteral("要件名称"));
}

void TestDataSet::failingApplyRollsBackAndKeepsChanges() {
    TTestProgramDir dir;
    TDb db(dir.File("f.db"));
    db.Exec("create table T (ID INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(20) NOT NULL UNIQUE)");
    db.Exec("insert into T values (1, 'a'), (2, 'b')");
    TDataSet ds;
    ds.Open(db.Handle(), "select * from T order by ID");
    ds.First();
    ds.Edit();
    ds.FieldByName("Name").SetValue("changed");
    ds.Post();
    ds.Append();
    ds.FieldByName("ID").SetValue(3);
    ds.FieldByName("Name").SetValue("b"); // breaks the unique index
    ds.Post();
    // The error comes back as text rather than as an exception, so a caller must look at the
    // result. ApplyRecordsets throws instead.
    const QString error = ds.ApplyUpdates(db.Handle());
    QVERIFY2(error.contains("UNIQUE"), qPrintable(error));
    // Nothing was written, the data set still has both changes.
    QCOMPARE(db.Scalar("select Name from T where ID = 1").toString(), QStringLiteral("a"));
    // The edit of row 1 could be written by itself, yet the failed insert takes it back too: one
    // call writes all changes or none.
    QCOMPARE(db.Scalar("select count(*) from T").toInt(), 2);
    QCOMPARE(ds.ChangeCount(), 2);
    // Mended, the same data set writes both.
    ds.Locate("ID", 3);
    ds.Edit();
    ds.FieldByName("Name").SetValue("c");
    ds.Post();
    // The edit of row 1 reaches the database only now. Had the failed attempt marked it as
    // written, it would be lost.
    QCOMPARE(ds.ApplyUpdates(db.Handle()), QString());
    QCOMPARE(db.Scalar("select group_concat(Name, ',') from (select Name from T order by ID)").toString(),
             QStringLiteral("changed,b,c"));
    // A row changed in the database meanwhile is not found: the apply fails whole.
    ds.Locate("ID", 2);
    ds.Edit();
    ds.FieldByName("Name").SetValue("x");
    ds.Post();
    // The row is deleted behind the data set's back. Its update then matches no row, which counts
    // as an error and not as nothing to do.
    db.Exec("delete from T where ID = 2");
    QVERIFY(!ds.ApplyUpdates(db.Handle()).isEmpty());
    QCOMPARE(ds.ChangeCount(), 1);
}

void TestDataSet::valuesRoundTrip() {
    TTestProgramDir dir;
    TDb db(dir.File("r.db"));
    db.Exec("create table T (ID INTEGER PRIMARY KEY, S VARCHAR(255), D DATETIME, DD DATE, N NUMERIC(14,4), B "
            "LONGBINARY, F BIT)");
    // Quotes, backslashes, characters outside the 16-bit range and text that looks like SQL must
    // all come back unchanged, which holds only if values are never taken for part of a statement.
    const QStringList texts = {QStringLiteral("it's \"quoted\""),
                               QStringLiteral("C:\\cases\\2009-001\\R1_3_1_a.TIF"),
                               QStringLiteral("建设用地审批 — 宗地"), QStringLiteral("😀 emoji 𠀀"),
                               QStringLiteral("x'); drop table T; --")};
    TDataSet ds;
    ds.Open(db.Handle(), "select * from T");
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 7));
    // The length is given because the first byte is zero and would otherwise end the array at
    // once. 0xff is not valid in UTF-8, so bytes treated as text would not come back the same.
    const QByteArray bytes("\x00\x01\xff\x7f", 4);
    for (const QString& t : texts) {
        ds.Append();
        ds.FieldByName("S").SetValue(t);
        ds.FieldByName("D").SetValue(when);
        // A date may be given as text without leading zeros. It becomes a date at once and is
        // written in the padded form, 2024-01-05.
        ds.FieldByName("DD").SetValue(QStringLiteral("2024-1-5"));
        ds.FieldByName("N").SetValue(12.3456);
        ds.FieldByName("B").SetValue(bytes);
        ds.FieldByName("F").SetValue(true);
        ds.Post();
    }
    QCOMPARE(ds.ApplyUpdates(db.Handle()), QString());
    // The database numbered the rows; the data set took the numbers over.
    ds.Last();
    // ID was never set. Five texts were inserted into an empty table, so the last row has number
    // 5.
    QCOMPARE(ds.FieldByName("ID").AsInteger(), int(texts.size()));
    // Dates are stored as text with a blank between date and time and no fraction of a second.
    QCOMPARE(db.Scalar("select D from T where ID = 1").toString(), QStringLiteral("2024-02-29 13:45:07"));
    QCOMPARE(db.Scalar("select DD from T where ID = 1").toString(), QStringLiteral("2024-01-05"));
    TDataSet back;
    back.Open(db.Handle(), "select * from T order by ID");
    QStringList read;
    // Sorting by ID gives the order of insertion, so the list can be compared with texts directly.
    for (back.First(); !back.Eof(); back.Next()) {
        read << back.FieldByName("S").AsString();
        QCOMPARE(back.FieldByName("D").AsDateTime(), when);
        QCOMPARE(back.FieldByName("DD").Value(), QVariant(QDate(2024, 1, 5)));
        QCOMPARE(back.FieldByName("N").AsFloat(), 12.3456);
        QCOMPARE(back.FieldByName("B").AsBytes(), bytes);
        QCOMPARE(back.FieldByName("F").AsBoolean(), true);
    }
    QCOMPARE(read, texts);
    // The table still exists, so the drop statement in the last text was stored and not run.
    QCOMPARE(db.Scalar("select count(*) from sqlite_master where name = 'T'").toInt(), 1);
}

void TestDataSet::applyWithoutPrimaryKey() {
    TTestProgramDir dir;
    TDb db(dir.File("k.db"));
    // No key, and a date stored in a form other than the one written back.
    db.Exec("create table T (RecID INTEGER, Name VARCHAR(20), Made DATETIME, Area NUMERIC(10,3))");
    // The first row is unique by its name. The second and third differ in Area alone, 0.2 against
    // 0.3, which the deletion below depends on.
    db.Exec("insert into T values (1, 'a', '2024-05-01', 0.1), (1, 'b', '2024-05-02', 0.2), (1, 'b', "
            "'2024-05-02', 0.3)");
    TDataSet ds;
    ds.Open(db.Handle(), "select * from T");
    ds.First();
    ds.Edit();
    ds.FieldByName("Area").SetValue(7.5);
    ds.Post();
    QCOMPARE(ds.ApplyUpdates(db.Handle()), QString());
    QCOMPARE(db.Scalar("select Area from T where Name = 'a'").toDouble(), 7.5);
    // A written date and time would carry a time part, as in the round-trip test. The short text
    // is still there, so the update left the unchanged column alone.
    QCOMPARE(db.Scalar("select Made from T where Name = 'a'").toString(), QStringLiteral("2024-05-01"));
    // Two rows that cannot be told apart are refused rather than guessed.
    ds.Last();
    // The cursor is on the third row. Without a key, rows are matched by their original values,
    // and here that does not separate the second from the third by Area.
    ds.Delete();
    const QString error = ds.ApplyUpdates(db.Handle());
    QVERIFY(!error.isEmpty());
    // The refused delete removed neither row.
    QCOMPARE(db.Scalar("select count(*) from T").toInt(), 3);
    // With key columns named, the row is found.
    ds.CancelUpdates();
    // RecID 1 with Area 0.3 fits one row only, as the others hold 7.5 and 0.2.
    ds.SetKeyFields("RecID;Area");
    ds.Last();
    ds.Delete();
    QCOMPARE(ds.ApplyUpdates(db.Handle()), QString());
    QCOMPARE(db.Scalar("select count(*) from T").toInt(), 2);
}

void TestDataSet::severalDataSetsInOneTransaction() {
    TTestProgramDir dir;
    const QString path = dir.File("m.db");
    // This second connection to the same file does the checking. It sees only committed data, so
    // its counts show what the transaction really left behind.
    TDb db(path);
    db.Exec("create table A (ID INTEGER PRIMARY KEY, V VARCHAR(10))");
    db.Exec("create table B (ID INTEGER PRIMARY KEY, V VARCHAR(10) NOT NULL)");
    QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("several"));
    conn.setDatabaseName(path);
    QVERIFY(conn.open());
    {
        // The data sets live in an inner block and are gone before the connection they were opened
        // on is closed and removed.
        auto a = std::make_shared<TDataSet>();
        a->Open(Sql::Handle(conn), "select * from A");
        auto b = std::make_shared<TDataSet>();
        b->Open(Sql::Handle(conn), "select * from B");
        a->Append();
        a->FieldByName("ID").SetValue(1);
        a->FieldByName("V").SetValue("x");
        a->Post();
        b->Append();
        b->FieldByName("ID").SetValue(1); // V missing: NOT NULL fails
        b->Post();
        // The row for A is written first and B then fails. The rollback has to remove A's row as
        // well, and both data sets keep their changes for another try.
        QVERIFY_THROWS_EXCEPTION(EQxError, ApplyRecordsets({a, a->Clone(), b}, conn));
        QCOMPARE(db.Scalar("select count(*) from A").toInt(), 0);
        QCOMPARE(a->ChangeCount(), 1);
        b->Edit();
        b->FieldByName("V").SetValue("y");
        b->Post();
        // A clone in the list does not write the rows twice.
        ApplyRecordsets({a, a->Clone(), b}, conn);
        QCOMPARE(db.Scalar("select count(*) from A").toInt(), 1);
        QCOMPARE(db.Scalar("select V from B").toString(), QStringLiteral("y"));
        QCOMPARE(a->ChangeCount() + b->ChangeCount(), 0);
    }
    conn.close();
    // Assigning an empty object drops the last copy of the connection, which must happen before
    // removeDatabase.
    conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("several"));
}

// The data set needs no window system, so a core application is enough and the tests can run
// without a display.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
