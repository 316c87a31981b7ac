/*
 * Checks the builder that turns folders of SQL scripts into an SQLite configuration database. Two
 * tests build the demo configuration through TTestProgramDir, open the result with Open() and
 * query its tables and views. The other three write small scripts into a temporary folder, run
 * TConfigDbBuilder on them directly and look at the error text, the stored bytes and the files
 * left behind. The tests share no database file, but those that read one go through the same named
 * Qt connection, which Open() points at a new path.
 */
#include "qxTestSupport.h"
#include "utConfigDbBuilder.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

class TestConfigDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void demoHasEveryTableAndView_data();
    void demoHasEveryTableAndView();
    void viewsAnswerTheirColumns();
    void errorNamesFileAndLine();
    void failedBuildLeavesNoFile();
    void readFileStaysInsideTheSourceFolder();

private:
    QSqlDatabase Open(const QString& path);
};

// Reuses one connection for the whole test object: the name contains the object's address, so a
// second call finds the connection made by the first. A changed database name takes effect at the
// next open(), hence the order close, set the name, open.
QSqlDatabase TestConfigDb::Open(const QString& path) {
    const QString name = QStringLiteral("cfg%1").arg(quintptr(this));
    // The false keeps database() from opening the connection at once, which would go to the file
    // of an earlier test.
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.close();
    db.setDatabaseName(path);
    db.open();
    return db;
}

// One row for each table or view, with the columns to be asked for separated by commas. SQLite
// ignores the case of table and column names, so the mixed spellings here need not match the
// schema letter for letter.
void TestConfigDb::demoHasEveryTableAndView_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("columns");
    QTest::newRow("tcBiz") << "tcBiz"
                           << "BizID,BizName,DisplayOrder";
    QTest::newRow("tcbizalias") << "tcbizalias"
                                << "bizid,bizaliasname,impdocgroupid";
    QTest::newRow("tcWFProcDef") << "tcWFProcDef"
                                 << "ProcDefID,BizID";
    QTest::newRow("vcReceiveGroupExpand") << "vcReceiveGroupExpand"
                                          << "GroupID,GroupName,GroupLevel";
    QTest::newRow("vcReceiveGroupBiz") << "vcReceiveGroupBiz"
                                       << "GroupID,BizID,BizName,DisplayOrder";
    QTest::newRow("tcInSheet") << "tcInSheet"
                               << "InSheetID,InSheetName,InSheetTypeID,InSheetPhyName,DisplayOrder";
    QTest::newRow("tcBizInSheet") << "tcBizInSheet"
                                  << "BizID,InSheetID";
    // Adjacent literals are joined into one string, so a piece that is continued must end in a
    // comma. Without it "DataTypeID" and "InFieldProperty" would be asked for as one column.
    QTest::newRow("tcInField")
        << "tcInField"
        << "InFieldID,InSheetID,InFieldName,InFieldDescription,InFieldTypeID,"
           "InFieldTypeIntInfo,InFieldTypeCharInfo,SeniorInFieldID,DataTypeID,"
           "InFieldProperty,InFieldDefault,ListTypeContent,UpdateField,AppendOperationInfo";
    QTest::newRow("vcInField")
        << "vcInField"
        << "InFieldID,InSheetID,InFieldName,InFieldTypeID,SeniorInFieldID,InSheetPhyName,"
           "InSheetOwner,SourceOwner,SourcePhyName,SourceSheetID,SourceFieldName,"
           "SourceFieldTypeID,AppendOperationInfo";
    QTest::newRow("tcInSheetDesign")
        << "tcInSheetDesign"
        << "InSheetID,FormColor,FieldBackColor,FieldForeColor,Content,Script,NewSaveFlag";
    QTest::newRow("TcInSheetGroup")
        << "TcInSheetGroup"
        << "GroupID,GroupName,SeniorGroupID,DisplayOrder,GroupTypeID,GroupProperty,"
           "AddRecordHint,BizID";
    QTest::newRow("tcInsheetGroupDetail") << "tcInsheetGroupDetail"
                                          << "GroupID,InSheetID,SeniorInFieldID,Property";
    QTest::newRow("TcGroupDisplayField") << "TcGroupDisplayField"
                                         << "GroupID,InFieldID,DisplayOrder";
    QTest::newRow("tcImpDocType")
        << "tcImpDocType"
        << "ImpDocID,BizID,ImpDocName,ImpDocDescription,DefaultCount,AppendDes,DisplayOrder";
    QTest::newRow("tcimpdocgroupdetail") << "tcimpdocgroupdetail"
                                         << "impdocgroupid,impdocid";
    QTest::newRow("tcPrnSheet")
        << "tcPrnSheet"
        << "PrnSheetID,PrnSheetName,PrnSheetTypeID,DefaultPrintName,BizID,InSheetID,DisplayOrder";
    QTest::newRow("tcPrnSheetDesign") << "tcPrnSheetDesign"
                                      << "PrnSheetID,FormTag,Content,InSheetIDs,Property";
    QTest::newRow("tcPhrase") << "tcPhrase"
                              << "PhraseID,PhraseCode,PhraseContent,BizID,DisplayOrder";
    QTest::newRow("tcCanton") << "tcCanton"
                              << "CantonID,CantonName,CantonCode,SeniorID";
    QTest::newRow("tcSysInfoOption") << "tcSysInfoOption"
                                     << "OptionID,IntOption";
    QTest::newRow("tcReportHistory")
        << "tcReportHistory"
        << "ReceiveID,ReceiveFlag,UnitName,ItemName,UploadDate,CheckResult,ReplyResult";
    QTest::newRow("toRec") << "toRec"
                           << "RecID,BizID,RecYear,RecYearNum,ProcDefID,RecGUID,RecDispNum";
    QTest::newRow("toRecAct") << "toRecAct"
                              << "RecID";
    QTest::newRow("toRecPub") << "toRecPub"
                              << "RecID,BizAliasName,AcceptNo";
    QTest::newRow("toRecImpDoc")
        << "toRecImpDoc"
        << "RecID,ImpDocNum,ImpDocID,ImpDocName,ImpDocDescription,ImpDocCount,AppendDes,"
           "ImpDocPages,DisplayOrder,RecordGUID,PartID";
    QTest::newRow("toRecImpDocPage")
        << "toRecImpDocPage"
        << "RecID,ImpDocNum,ImpDocPage,DisplayOrder,ImpDocSaveType,ImpDocStorageLoc,"
           "ImpDocContentID,PartID";
    QTest::newRow("toBiz1GroupInfo") << "toBiz1GroupInfo"
                                     << "RecID,GroupID,DetailNum1,GroupSeniorID,RecordGUID";
}

// Asks for one column at a time, so that a failure names the column. The condition 1 = 0 yields no
// rows: the statement succeeds on an empty table too and fails when the table or the column does
// not exist. For tcBiz this makes three statements.
void TestConfigDb::demoHasEveryTableAndView() {
    QFETCH(QString, name);
    QFETCH(QString, columns);
    TTestProgramDir dir;
    // BuildConfig() returns an empty string on success, so a failed build shows the builder's
    // message in the comparison.
    QCOMPARE(dir.BuildConfig(), QString());
    QSqlDatabase db = Open(dir.File(QStringLiteral("ReportData.MDB")));
    QSqlQuery q(db);
    for (const QString& column : columns.split(QLatin1Char(','))) {
        QVERIFY2(q.exec(QStringLiteral("select %1 from %2 where 1 = 0").arg(column, name)),
                 qPrintable(name + QLatin1Char('.') + column));
    }
}

void TestConfigDb::viewsAnswerTheirColumns() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    QSqlDatabase db = Open(dir.File(QStringLiteral("ReportData.MDB")));
    QSqlQuery q(db);

    // Parents come before their children, with their levels.
    QVERIFY(q.exec(QStringLiteral("select GroupID, GroupLevel from vcReceiveGroupExpand")));
    // Pairs of group and level in the order the view itself delivers them, as the query has no
    // "order by". Group 2 at level 2 has to come straight after group 1 at level 1.
    QList<QPair<int, int>> tree;
    while (q.next())
        tree.append({q.value(0).toInt(), q.value(1).toInt()});
    // The extra parentheses keep the commas of the template and the list from being taken as
    // separators of macro arguments.
    QCOMPARE(tree, (QList<QPair<int, int>>{{1, 1}, {2, 2}, {3, 1}, {4, 1}}));

    // A detail-table field and its columns live in the table named after the sheet and the field.
    QVERIFY(q.exec(QStringLiteral("select InFieldID, InSheetPhyName from vcInField where InSheetID = 102 "
                                  "order by InFieldID")));
    // Fields 10201 and 10202 share a detail table, whose name is the sheet's table name in
    // capitals, a D and the field number 10201. Field 10205 stays in the sheet's own table. A
    // field the view does not return gives an empty string here and fails the comparison.
    QMap<int, QString> tables;
    while (q.next())
        tables.insert(q.value(0).toInt(), q.value(1).toString());
    QCOMPARE(tables.value(10201), QStringLiteral("TBJSYDYDQKD10201"));
    QCOMPARE(tables.value(10202), QStringLiteral("TBJSYDYDQKD10201"));
    QCOMPARE(tables.value(10205), QStringLiteral("tbJsydYdqk"));

    // Every table a field lives in exists as a template table.
    QVERIFY(q.exec(QStringLiteral("select distinct InSheetPhyName from vcInField")));
    QStringList missing;
    while (q.next()) {
        // A second query object, because running a statement on q would discard the rows still to
        // be read from it.
        QSqlQuery t(db);
        if (!t.exec(QStringLiteral("select * from \"%1\" where 1 = 0").arg(q.value(0).toString())))
            missing << q.value(0).toString();
    }
    QCOMPARE(missing, QStringList());

    // And every field has its column there.
    QVERIFY(q.exec(QStringLiteral("select InSheetPhyName, InFieldName from vcInField "
                                  "where InFieldTypeID not in (102, 116)")));
    while (q.next()) {
        QSqlQuery t(db);
        QVERIFY2(t.exec(QStringLiteral("select \"%1\" from \"%2\" where 1 = 0")
                            .arg(q.value(1).toString(), q.value(0).toString())),
                 qPrintable(q.value(0).toString() + QLatin1Char('.') + q.value(1).toString()));
    }
}

void TestConfigDb::errorNamesFileAndLine() {
    QTemporaryDir src;
    QFile f(src.filePath(QStringLiteral("01_bad.sql")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("CREATE TABLE a (x INTEGER);\n\n-- a comment\nINSERT INTO a VALUES (1);\nINSERT INTO nosuch "
            "VALUES (2);\n");
    // Closing writes out the buffered text; the builder reads the script by its path.
    f.close();
    TConfigDbBuilder builder;
    QVERIFY(!builder.Build({src.path()}, src.filePath(QStringLiteral("out.db"))));
    QVERIFY2(builder.Error().contains(QStringLiteral("01_bad.sql:5:")), qPrintable(builder.Error()));
    QVERIFY(builder.Error().contains(QStringLiteral("nosuch")));
}

// The first statement is valid and the second is not, so the build fails with work already done.
// Neither the target nor the ".building" file beside it may remain.
void TestConfigDb::failedBuildLeavesNoFile() {
    QTemporaryDir src;
    QFile f(src.filePath(QStringLiteral("01_bad.sql")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("CREATE TABLE a (x INTEGER);\nSELEC 1;\n");
    f.close();
    const QString out = src.filePath(QStringLiteral("out.db"));
    TConfigDbBuilder builder;
    QVERIFY(!builder.Build({src.path()}, out));
    QVERIFY(builder.Error().contains(QStringLiteral(":2:")));
    QVERIFY(!QFile::exists(out));
    QVERIFY(!QFile::exists(out + QStringLiteral(".building")));
}

void TestConfigDb::readFileStaysInsideTheSourceFolder() {
    QTemporaryDir src;
    QFile blob(src.filePath(QStringLiteral("blob.bin")));
    QVERIFY(blob.open(QIODevice::WriteOnly));
    // The length is given because the first byte is zero: taken as a C string the data would be
    // empty.
    blob.write(QByteArray("\x00\x01\xff", 3));
    blob.close();
    QFile f(src.filePath(QStringLiteral("01.sql")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("CREATE TABLE a (x LONGBINARY);\nINSERT INTO a VALUES (readfile('blob.bin'));\n");
    f.close();
    TConfigDbBuilder builder;
    const QString out = src.filePath(QStringLiteral("out.db"));
    QVERIFY2(builder.Build({src.path()}, out), qPrintable(builder.Error()));
    {
        // The query and the database handle end with this block and the connection is closed, so
        // the file is no longer in use when the second build aims at the same path.
        QSqlDatabase db = Open(out);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select x from a")) && q.next());
        QCOMPARE(q.value(0).toByteArray(), QByteArray("\x00\x01\xff", 3));
        db.close();
    }
    QFile g(src.filePath(QStringLiteral("02.sql")));
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write("INSERT INTO a VALUES (readfile('../../etc/passwd'));\n");
    g.close();
    QVERIFY(!builder.Build({src.path()}, out));
    QVERIFY2(builder.Error().contains(QStringLiteral("02.sql:1:")), qPrintable(builder.Error()));
}

// Creates a core application without a GUI, so the tests run without a display. The moc file is
// included below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestConfigDb)
#include "tst_configdb.moc"
