// Table copy from the configuration database into a new report-data file.

#include "data/utSqlite.h"
#include "dbutil/utTableCopy.h"
#include "qxTestSupport.h"

#include <QSqlDatabase>
#include <QTest>

namespace {

// Holds a Qt connection by name for the life of the object. A QSqlDatabase kept as a member would
// still refer to the connection when removeDatabase runs, so Db() looks it up each time.
class TConn {
public:
    // The counter gives names such as copy1 and copy2, so the source and destination of a test can
    // be open together. Opening a path that does not exist creates an empty database file.
    explicit TConn(const QString& path) : FName(QStringLiteral("copy%1").arg(++Serial)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(path);
        db.open();
    }
    ~TConn() {
        { QSqlDatabase::database(FName, false).close(); }
        // Copies handed out by Db() have to be gone by now, or Qt reports the connection as still
        // in use.
        QSqlDatabase::removeDatabase(FName);
    }
    // The false keeps the lookup from opening the connection again if it is closed.
    QSqlDatabase Db() const { return QSqlDatabase::database(FName, false); }
    sqlite3* Handle() const { return Sql::Handle(Db()); }
    // Reads through the SQLite handle and not through QSqlQuery. Columns are joined by a bar and
    // rows by a line break, and a null is written as <null> so that it differs from an empty text.
    QString Text(const QString& sql) const {
        TSqlStatement q(Handle(), sql);
        QStringList rows;
        while (q.Step()) {
            QStringList cols;
            for (int i = 0; i < q.ColumnCount(); ++i)
                cols << (q.IsNull(i) ? QStringLiteral("<null>") : q.Value(i).toString());
            rows << cols.join(u'|');
        }
        return rows.join(u'\n');
    }

private:
    // Shared by all objects and not set back between tests, so a name is not used twice in one
    // run.
    static inline int Serial = 0;
    QString FName;
};

// "name TYPE notnull pk" per column.
QString Columns(const TConn& c, const QString& table) {
    // The word notnull is an SQLite keyword and has to be quoted to be read as a column. pk is 0
    // outside the primary key and otherwise the position in it, counted from 1.
    return c.Text(QStringLiteral("select name || ' ' || type || ' ' || \"notnull\" || ' ' || pk from "
                                 "pragma_table_info('%1')")
                      .arg(table));
}

// "columns unique" per index that is not the primary key, by name.
QString Indexes(const TConn& c, const QString& table) {
    // The inner select sorts by seqno before group_concat joins the names, so the text shows the
    // column order of the index: C,B,A 1 is a unique index on C, then B, then A.
    return c.Text(QStringLiteral("select (select group_concat(name, ',') from (select name from "
                                 "pragma_index_info(l.name) order by seqno)) || ' ' || l.\"unique\" from "
                                 "pragma_index_list('%1') l where l.origin <> 'pk' order by 1")
                      .arg(table));
}

} // namespace

class TestTableCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void templateTablesWithNoMatchingRowKeepIndexes();
    void filteredRowsAreCopiedExactly();
    void declaredTypesSurvive();
    void fieldListNamingMissingColumnCopiesTheOthers();
    void twoPrimaryKeysBecomeOne();
    void indexColumnsKeepTheirOrder();
    void preconditionsRaiseTheirTexts();
    void existingTableReceivesRows();
    void failedRowCopyLeavesDestinationUnchanged();
    void filterCannotRunAStatement();

private:
    // Members are destroyed in reverse order, so the connections go before the folder that holds
    // their files, even without cleanup().
    std::unique_ptr<TTestProgramDir> FDir;
    std::unique_ptr<TConn> FSrc;
    std::unique_ptr<TConn> FDst;
};

void TestTableCopy::init() {
    FDir = std::make_unique<TTestProgramDir>();
    // The source database is built from two folders, the demo configuration and the tables made
    // for these tests, such as tbTwoKeys and tbOrdered.
    const QString error = FDir->BuildConfig({DemoDir(), QStringLiteral(QX_TEST_DATA_DIR "/copy")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    FSrc = std::make_unique<TConn>(FDir->File("ReportData.MDB"));
    // This file does not exist before, so each test begins with an empty destination.
    FDst = std::make_unique<TConn>(FDir->File("new.mdb"));
}

void TestTableCopy::cleanup() {
    // Both connections are closed before the folder is deleted, since Windows does not delete a
    // file that is still open.
    FDst.reset();
    FSrc.reset();
    FDir.reset();
}

void TestTableCopy::templateTablesWithNoMatchingRowKeepIndexes() {
    // The filter matches no row, which makes a pure template copy: columns, keys, indexes and
    // defaults without data. The flag before the filter asks for the indexes.
    for (const char* t : {"toRec", "toRecImpDoc", "toRecImpDocPage", "toBiz1GroupInfo", "TBJSYDYDQKD10201"})
        CopyTable(FSrc->Db(), FDst->Db(), t, true, "RecID = 0", "");
    QVERIFY(TableExists(FDst->Db(), "torecimpdocpage"));
    // A dbo. prefix is ignored in the lookup, as is the case of the name in the check above.
    QVERIFY(TableExists(FDst->Db(), "dbo.toRec"));
    QCOMPARE(FDst->Text("select count(*) from toRecImpDocPage"), QStringLiteral("0"));
    // Primary key columns in key order, and the secondary index.
    QCOMPARE(FDst->Text("select name from pragma_table_info('toRecImpDocPage') where pk > 0 order by pk"),
             QStringLiteral("RecID\nImpDocNum\nImpDocPage"));
    QCOMPARE(Indexes(*FDst, "toRecImpDocPage"), QStringLiteral("ImpDocContentID 0"));
    QCOMPARE(FDst->Text("select name from pragma_table_info('toRec') where pk > 0"), QStringLiteral("RecID"));
    // The copied file takes writes as the template would.
    Sql::Exec(FDst->Handle(), "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocName) values (1, 1, 'x')");
    // The insert named none of these three columns, so 1, 0 and 0 come from defaults that were
    // copied with the table.
    QCOMPARE(FDst->Text("select ImpDocCount || ',' || ImpDocPages || ',' || ImpDocID from toRecImpDoc"),
             QStringLiteral("1,0,0"));
}

void TestTableCopy::filteredRowsAreCopiedExactly() {
    CopyTable(FSrc->Db(), FDst->Db(), "tcBiz", true, "BizID = 2", "");
    QCOMPARE(FDst->Text("select * from tcBiz"), QStringLiteral("2|土地登记|2"));
    // Values bound into the filter, and text with quotes, backslashes and emoji.
    CopyTable(FSrc->Db(), FDst->Db(), "tbTwoKeys", true, "RecID = ?1", "", {5});
    // The 5 is bound to ?1 and picks two of the three rows in the source. A null has to arrive as
    // null and not as an empty text or 0.
    QCOMPARE(FDst->Text("select ItemNo, Code, Amount, Note from tbTwoKeys order by ItemNo"),
             QStringLiteral("1|C-1|2.25|it's \"quoted\" \\ 😀\n2|C-2|<null>|<null>"));
    // Text output alone would look the same for a number stored as text, so the storage class is
    // checked separately.
    QCOMPARE(FDst->Text("select typeof(Amount) from tbTwoKeys where ItemNo = 1"), QStringLiteral("real"));
}

void TestTableCopy::declaredTypesSurvive() {
    CopyTable(FSrc->Db(), FDst->Db(), "tbJsydXmxx", true, "RecID = 0", "");
    QCOMPARE(Columns(*FDst, "tbJsydXmxx"), Columns(*FSrc, "tbJsydXmxx"));
    // Length and scale stay in the declared type. The two zeros mean that the column may be null
    // and is not part of the key.
    QVERIFY(Columns(*FDst, "tbJsydXmxx").contains("TZE NUMERIC(14,2) 0 0"));
    QVERIFY(Columns(*FDst, "tbJsydXmxx").contains("XMMC VARCHAR(100) 0 0"));
    CopyTable(FSrc->Db(), FDst->Db(), "tbTwoKeys", false, "RecID = 0", "");
    // Without indexes nothing but the columns (NOT NULL and defaults included).
    QCOMPARE(FDst->Text("select count(*) from pragma_index_list('tbTwoKeys')"), QStringLiteral("0"));
    QCOMPARE(FDst->Text("select dflt_value from pragma_table_info('tbTwoKeys') where name = 'Amount'"),
             QStringLiteral("0"));
}

void TestTableCopy::fieldListNamingMissingColumnCopiesTheOthers() {
    CopyTable(FSrc->Db(), FDst->Db(), "tbTwoKeys", true, "", "recid;ITEMNO;Code;NoSuchColumn");
    // Names in the field list match without regard to case, and the copy takes the spelling of the
    // source. The unknown NoSuchColumn is passed over without an error.
    QCOMPARE(FDst->Text("select group_concat(name, ',') from pragma_table_info('tbTwoKeys')"),
             QStringLiteral("RecID,ItemNo,Code"));
    QCOMPARE(FDst->Text("select count(*) from tbTwoKeys"), QStringLiteral("3"));
    // The index over a column left out is left out too.
    QCOMPARE(Indexes(*FDst, "tbTwoKeys"), QStringLiteral("Code 1"));
}

void TestTableCopy::twoPrimaryKeysBecomeOne() {
    const TTableDef def = ReadTableDef(FSrc->Db(), "tbTwoKeys");
    int primaries = 0;
    for (const TIndexDef& i : def.Indexes)
        primaries += i.Primary ? 1 : 0;
    // Makes sure the source definition really has two primary keys, since otherwise the rest of
    // the test would prove nothing.
    QCOMPARE(primaries, 2);
    CopyTable(FSrc->Db(), FDst->Db(), "tbTwoKeys", true, "RecID = 0", "");
    // The first primary key, on RecID and ItemNo, stays the key because an SQLite table can have
    // just one.
    QCOMPARE(FDst->Text("select name from pragma_table_info('tbTwoKeys') where pk > 0 order by pk"),
             QStringLiteral("RecID\nItemNo"));
    // The second primary key is a unique index now.
    QCOMPARE(Indexes(*FDst, "tbTwoKeys"), QStringLiteral("Amount,Code 0\nCode 1"));
    const TTableDef copy = ReadTableDef(FDst->Db(), "tbTwoKeys");
    primaries = 0;
    for (const TIndexDef& i : copy.Indexes)
        primaries += i.Primary ? 1 : 0;
    QCOMPARE(primaries, 1);
    // When the first key's columns are left out, the second one is the key.
    CopyTableAs(FSrc->Db(), FDst->Db(), "tbTwoKeys", true, "", "Code;Note", "tbCodes");
    // With RecID and ItemNo left out, nothing competes with the key on Code, so it is promoted
    // instead of being turned into a unique index.
    QCOMPARE(FDst->Text("select name from pragma_table_info('tbCodes') where pk > 0"),
             QStringLiteral("Code"));
}

void TestTableCopy::indexColumnsKeepTheirOrder() {
    CopyTable(FSrc->Db(), FDst->Db(), "tbOrdered", true, "", "");
    QCOMPARE(Indexes(*FDst, "tbOrdered"), QStringLiteral("C,B,A 1"));
    // The index keeps its name in a new file. Index names are unique within an SQLite file, so the
    // copy into the same file below cannot use idxOrderedCBA again.
    QCOMPARE(FDst->Text("select name from sqlite_master where type = 'index' and tbl_name = 'tbOrdered'"),
             QStringLiteral("idxOrderedCBA"));
    // A copy under another name in the same file gets index names of its own.
    CopyTableAs(FDst->Db(), FDst->Db(), "tbOrdered", true, "", "", "tbOrdered2");
    QCOMPARE(Indexes(*FDst, "tbOrdered2"), QStringLiteral("C,B,A 1"));
}

void TestTableCopy::preconditionsRaiseTheirTexts() {
    try {
        CopyTable(FSrc->Db(), FDst->Db(), "tbMissing", true, "", "");
        QFAIL("no exception");
    } catch (const ESrcTableNotExist& e) {
        QCOMPARE(e.Message(), QStringLiteral("源数据库中 \"tbMissing\" 不存在!"));
    }
    // Creates the empty table that the next call has to run into. TCBIZ is the same table to
    // SQLite, and the message repeats the name as the caller wrote it.
    CreateTableLike(FSrc->Db(), FDst->Db(), "tcBiz", true, "");
    try {
        CreateTableLike(FSrc->Db(), FDst->Db(), "TCBIZ", true, "");
        QFAIL("no exception");
    } catch (const EDesTableExist& e) {
        QCOMPARE(e.Message(), QStringLiteral("目标数据库中 \"TCBIZ\" 已存在!"));
    }
    // Source and destination are the same table here. The same file is allowed as long as the new
    // name differs, as the copy to tbOrdered2 shows.
    QVERIFY_THROWS_EXCEPTION(EQxError, CopyTable(FDst->Db(), FDst->Db(), "tcBiz", true, "", ""));
}

void TestTableCopy::existingTableReceivesRows() {
    CopyTable(FSrc->Db(), FDst->Db(), "tcBiz", true, "BizID = 1", "");
    // CopyTable adds to a table that is already there, while CreateTableLike raises in that case.
    CopyTable(FSrc->Db(), FDst->Db(), "tcBiz", true, "BizID = 3", "");
    QCOMPARE(FDst->Text("select BizID from tcBiz order by BizID"), QStringLiteral("1\n3"));
}

void TestTableCopy::failedRowCopyLeavesDestinationUnchanged() {
    // Puts BizID 2 in place so that the full copy of 1, 2 and 3 collides with it. Rows added
    // before the collision have to be taken back as well.
    CopyTable(FSrc->Db(), FDst->Db(), "tcBiz", true, "BizID = 2", "");
    // BizID 2 again breaks the primary key half way through: nothing is added.
    QVERIFY_THROWS_EXCEPTION(EQxError, CopyTable(FSrc->Db(), FDst->Db(), "tcBiz", true, "", ""));
    QCOMPARE(FDst->Text("select BizID from tcBiz"), QStringLiteral("2"));
    // A failed copy into a new table leaves no table behind.
    QVERIFY_THROWS_EXCEPTION(EQxError,
                             CopyTable(FSrc->Db(), FDst->Db(), "tcPhrase", true, "NoColumn = 1", ""));
    // The wrong column shows up in the filter, so creating the table and filling it have to be
    // undone together.
    QVERIFY(!TableExists(FDst->Db(), "tcPhrase"));
}

void TestTableCopy::filterCannotRunAStatement() {
    QVERIFY_THROWS_EXCEPTION(
        EQxError, CopyTable(FSrc->Db(), FDst->Db(), "tcBiz", true, "BizID = 1; drop table tcBiz", ""));
    // The filter becomes part of a statement on the source, so the source table is counted as well
    // as looking for a leftover in the destination.
    QCOMPARE(FSrc->Text("select count(*) from tcBiz"), QStringLiteral("3"));
    QVERIFY(!TableExists(FDst->Db(), "tcBiz"));
}

QTEST_GUILESS_MAIN(TestTableCopy)
#include "tst_tablecopy.moc"
