// Loaders of the data layer: the column lists they promise, the values they decode,
// and names from the configuration that are refused.

#include "data/utDataAccess.h"
#include "data/utDocLoaders.h"
#include "data/utFixedAnswers.h"
#include "data/utPrintLoaders.h"
#include "data/utSheetLoaders.h"
#include "platform/qxError.h"
#include "qxCaseFixture.h"

#include <QTest>
#include <functional>

using TLoader = std::function<TDataSetPtr()>;
// QTest::addColumn and QFETCH pass the loader through Qt's meta-type system, so a whole call can
// stand in one cell of the data table. The declaration has to be at global scope and ahead of the
// first use of the type as a column.
Q_DECLARE_METATYPE(TLoader)

class TestLoaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and each data row, so a table
    // dropped or a row inserted in one test is not seen by the next.
    void init();
    void cleanup();
    void columnLists_data();
    void columnLists();
    void sheetFieldsDecodePropertyBits();
    void sheetDataListsReadableTables();
    void sortStrings();
    void sortStringsWithoutSortableFieldsAreEmpty();
    void printDataKeysAndNames();
    void documentTypesFollowTheAlias();
    void recHeaderSubtitle();
    void numbersOfAnEmptyCase();
    void idListsMustBeIntegers_data();
    void idListsMustBeIntegers();
    void hostileTableNameIsRefused();
    void fixedAnswers();
    void fieldValuesFromTheFile();
    void execSwallowsAndOpenRaises();

private:
    // The loaders are called without a connection, so the fixture has to be set up before a test
    // calls them. Tests also use it to change the case data with Rec, to look at it with RecText
    // and to reach the main database with Dm and MainH.
    std::unique_ptr<TCaseFixture> F;
};

void TestLoaders::init() {
    F = std::make_unique<TCaseFixture>();
    // Setup reports failure as text, and an empty string means success. A failed QVERIFY2 in
    // init() makes Qt Test skip the test function, so no loader runs on a half-built fixture.
    const QString error = F->Setup();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestLoaders::cleanup() {
    // This also runs after a test that returned early at a failed check, so the fixture is
    // released before init() builds the next one.
    F.reset();
}

// Qt Test calls this before init(), when there is no fixture to load from. The rows therefore hold
// lambdas and not finished sets; columnLists calls them later, once the fixture for that row is
// up.
void TestLoaders::columnLists_data() {
    QTest::addColumn<TLoader>("loader");
    QTest::addColumn<QString>("columns");
    // Set 0 is the list of tables and has a fixed column list. The sets after it hold rows of the
    // listed tables and take their columns from those tables, so they are not compared here.
    QTest::newRow("LoadSheetData table list")
        << TLoader([] { return LoadSheetData("901,902", 1).Sets.at(0); })
        << "InSheetOwner,InSheetPhyName,InSheetID,ReadFlag,InFieldID";
    QTest::newRow("LoadSheetFields")
        << TLoader([] { return LoadSheetFields(901); })
        << "InFieldID,InSheetID,InFieldName,InFieldDescription,InFieldTypeID,"
           "InFieldTypeIntInfo,InFieldTypeCharInfo,SeniorInFieldID,DataTypeID,IfNULL,"
           "InFieldDefault,ListTypeContent,UpdateField,CoreUnique,CheckField,"
           "RelUpdateField,FieldWrite,FieldReWrite,InSecurityID,InSheetPhyName,"
           "SourcePhyName,SourceSheetID,SourceFieldName,SourceFieldTypeID,"
           "InFieldProperty,AppendOperationInfo";
    QTest::newRow("LoadBizSheets") << TLoader([] { return LoadBizSheets(9); })
                                   << "InSheetID,InSheetName,InSheetTypeID,InSecurityID,IsSysSheet,MutexID";
    QTest::newRow("LoadPhrases") << TLoader([] { return LoadPhrases(9); })
                                 << "PhraseID,PhraseCode,PhraseContent,BizID,DisplayOrder";
    QTest::newRow("LoadGroups") << TLoader([] { return LoadGroups(9); })
                                << "GroupID,GroupName,SeniorGroupID,DisplayOrder,GroupTypeID,GroupProperty,"
                                   "AddRecordHint";
    QTest::newRow("LoadGroupSheets") << TLoader([] { return LoadGroupSheets(9); })
                                     << "GroupID,InSheetID,SeniorInFieldID,Property";
    QTest::newRow("LoadGroupDisplayFields")
        << TLoader([] { return LoadGroupDisplayFields(9); })
        << "GroupID,InFieldID,DisplayOrder,SeniorInFieldID,InFieldDescription,"
           "InSheetName,InSheetID,InFieldName,InSheetPhyName";
    QTest::newRow("LoadGroupInfo") << TLoader([] { return LoadGroupInfo(9, 1); })
                                   << "RecID,GroupID,DetailNum1,GroupSeniorID,RecordGUID";
    // The ids are separated by a semicolon here and by a comma in the LoadSheetData row above;
    // both forms go through the same kind of id list.
    QTest::newRow("LoadLinkedFields")
        << TLoader([] { return LoadLinkedFields("901;902"); })
        << "InFieldID,InSheetID,SeniorInFieldID,PhySheetName,SeniorPhySheetName,"
           "MainPhySheetName";
    QTest::newRow("LoadSortStrings") << TLoader([] { return LoadSortStrings("902,904"); })
                                     << "InSheetPhyName,SortString";
    QTest::newRow("LoadBizPrintSheets")
        << TLoader([] { return LoadBizPrintSheets(9); })
        << "PrnSheetID,PrnSheetName,PrnSheetTypeID,DefaultPrintName,PrnSecurityID,"
           "DefaultPrnPages";
    // The id list is empty in this row and in the next one. That is accepted as input, and the set
    // still has to come back with its full column list.
    QTest::newRow("LoadPrintDesigns") << TLoader([] { return LoadPrintDesigns(9, ""); })
                                      << "PrnSheetID,FormTag,WordTag,Content,InSheetIDs,Property";
    QTest::newRow("LoadSheetDesigns") << TLoader([] { return LoadSheetDesigns(9, ""); })
                                      << "InSheetID,FormColor,FieldBackColor,FieldForeColor,Content,Script,"
                                         "NewSaveFlag";
    // The three LoadRecDocuments rows each run the whole load again and keep one of its sets, so a
    // wrong column list is reported under the name of the set it belongs to.
    QTest::newRow("LoadRecDocuments docs")
        << TLoader([] { return LoadRecDocuments(1).Docs; })
        << "RecID,ImpDocNum,ImpDocID,ImpDocName,ImpDocDescription,ImpDocCount,"
           "AppendDes,ImpDocPages,DisplayOrder,RecordGUID,PartID";
    QTest::newRow("LoadRecDocuments pages") << TLoader([] { return LoadRecDocuments(1).Pages; })
                                            << "RecID,ImpDocNum,ImpDocPage,DisplayOrder,ImpDocSaveType,"
                                               "ImpDocStorageLoc,ImpDocContentID,PartID";
    QTest::newRow("LoadRecDocuments contents")
        << TLoader([] { return LoadRecDocuments(1).Contents; })
        << "ImpDocContentID,ImpDocStorageLoc,ImpDocPrefix,ImpDocFileName,MD5,"
           "RefCount";
    QTest::newRow("LoadRecHeader") << TLoader([] { return LoadRecHeader(1); })
                                   << "RecID,BizID,RecYear,RecYearNum,ProcDefID,RecGUID,RecDispNum,BizName,"
                                      "要件列表小标题";
    QTest::newRow("LoadBizDocTypes") << TLoader([] { return LoadBizDocTypes(9, "测试业务"); })
                                     << "ImpDocID,BizID,ImpDocName,ImpDocDescription,DefaultCount,AppendDes,"
                                        "DisplayOrder";
    QTest::newRow("LoadCaseDocTypes") << TLoader([] { return LoadCaseDocTypes(9, 1); })
                                      << "ImpDocID,BizID,ImpDocName,ImpDocDescription,DefaultCount,AppendDes,"
                                         "DisplayOrder";
    QTest::newRow("LoadBizGroups groups")
        << TLoader([] { return LoadBizGroups("1,2").Groups; }) << "GroupID,GroupName,GroupLevel";
    QTest::newRow("LoadBizGroups members")
        << TLoader([] { return LoadBizGroups("1,2").Members; }) << "GroupID,BizID,BizName,DisplayOrder";
    QTest::newRow("LoadListTable") << TLoader([] { return LoadListTable("tbList9"); })
                                   << "OrderID,iLevel,ItemText,ItemID";
    // The dictionary name carries a prefix before the dot, while LoadListTable above gets a bare
    // table name.
    QTest::newRow("LoadDictionaryTable")
        << TLoader([] { return LoadDictionaryTable("qxMis.tbDic9"); }) << "DM,MC";
}

// Joining the names into one string checks their number, order and spelling together: a column
// that is added, dropped or moved fails the row. A new column in a loader therefore needs the
// matching change in columnLists_data.
void TestLoaders::columnLists() {
    QFETCH(TLoader, loader);
    QFETCH(QString, columns);
    TDataSetPtr ds = loader();
    // A null pointer has to stop the test here, because the next statement dereferences it and
    // would crash the run instead of reporting a failure.
    QVERIFY(ds);
    // Names are compared without regard to case, as the callers look them up.
    QCOMPARE(ds->FieldNames().join(u',').toLower(), columns.toLower());
}

// Locate moves the cursor of the set to the named field's row, and the FieldByName calls after it
// read that row. Each Locate is verified, since otherwise the values of some other row would be
// compared.
void TestLoaders::sheetFieldsDecodePropertyBits() {
    TDataSetPtr f = LoadSheetFields(901);
    // SQR: 1536 = required + read-only; AppCopies: 0; HasApp: null.
    QVERIFY(f->Locate("InFieldName", QStringLiteral("SQR")));
    // 1536 is 512 + 1024. The required bit, 512, turns IfNULL to 0 and the read-only bit, 1024,
    // turns InSecurityID to 1. With neither bit set the values are 1 and 2, as AppCopies shows
    // below.
    QCOMPARE(f->FieldByName("IfNULL").AsInteger(), 0);
    QCOMPARE(f->FieldByName("InSecurityID").AsInteger(), 1);
    QVERIFY(f->Locate("InFieldName", QStringLiteral("AppCopies")));
    QCOMPARE(f->FieldByName("IfNULL").AsInteger(), 1);
    QCOMPARE(f->FieldByName("InSecurityID").AsInteger(), 2);
    // A null property has to decode like 0, with no bit set, and must not leave the decoded
    // columns null.
    QVERIFY(f->Locate("InFieldName", QStringLiteral("HasApp")));
    QCOMPARE(f->FieldByName("IfNULL").AsInteger(), 1);
    QCOMPARE(f->FieldByName("InSecurityID").AsInteger(), 2);
    QCOMPARE(f->FieldByName("FieldReWrite").AsInteger(), 1);
    // The browse field knows where it reads from.
    TDataSetPtr v = LoadSheetFields(902);
    QVERIFY(v->Locate("InFieldName", QStringLiteral("SQRView")));
    QCOMPARE(v->FieldByName("SourcePhyName").AsString(), QStringLiteral("tbT9Main"));
    QCOMPARE(v->FieldByName("SourceFieldName").AsString(), QStringLiteral("SQR"));
    // This field has a detail table of its own, so InSheetPhyName names that table and not
    // tbT9Ver, the table of sheet 902.
    QVERIFY(v->Locate("InFieldName", QStringLiteral("MX")));
    QCOMPARE(v->FieldByName("InSheetPhyName").AsString(), QStringLiteral("TBT9VERD90202"));
}

void TestLoaders::sheetDataListsReadableTables() {
    F->Rec("insert into tbT9Main (RecID, SQR) values (1, '张三')");
    // Two of the three rows belong to case 1. The row of case 2 is there to show that the load
    // filters by RecID.
    F->Rec("insert into tbT9Ver (RecID, DetailNum1, BBMC) values (1, 1, '初稿'), (1, 2, '二稿'), (2, 1, "
           "'别的案卷')");
    const TRecordsetArray data = LoadSheetData("902", 1);
    TDataSet& list = *data.Sets.at(0);
    // The versioned sheet's tables and the table its browse field reads (ReadFlag 0).
    QStringList rows;
    // Each list row is flattened to name:ReadFlag:InFieldID, so one comparison covers all three
    // columns and the row order. InFieldID stays blank for a table that is not the detail table of
    // a field.
    for (list.First(); !list.Eof(); list.Next())
        rows << list.FieldByName("InSheetPhyName").AsString() + u':' +
                    list.FieldByName("ReadFlag").AsString() + u':' + list.FieldByName("InFieldID").AsString();
    // The order is part of the check, and it differs from LoadPrintData, which puts tbT9Ver ahead
    // of its detail table.
    QCOMPARE(rows, (QStringList{"tbT9Main:0:", "TBT9VERD90202:1:90202", "tbT9Ver:1:"}));
    // Four sets are the list plus one for each of its three rows. List row i belongs to set i + 1:
    // tbT9Main is row 0 and set 1, tbT9Ver is row 2 and set 3, which holds the two version rows of
    // case 1.
    QCOMPARE(data.Sets.size(), 4);
    QCOMPARE(data.Sets.at(3)->RecordCount(), 2);
    QCOMPARE(data.Sets.at(1)->FieldByName("SQR").AsString(), QStringLiteral("张三"));
    // Sqls has an entry for set 0 too, so the same index picks the set, its statement and its
    // parameters. A shift by one would reopen another table.
    QCOMPARE(data.Sqls.size(), 4);
    // The statements reopen the same rows.
    TDataSetPtr again = OpenRec(data.Sqls.at(3), data.Params.at(3));
    QCOMPARE(again->RecordCount(), 2);
    // A table missing from the report-data file drops out of the list.
    F->Rec("drop table TBT9VERD90202");
    const TRecordsetArray fewer = LoadSheetData("902", 1);
    // The list and the sets shrink together: three sets and two list rows, so row i still belongs
    // to set i + 1.
    QCOMPARE(fewer.Sets.size(), 3);
    QCOMPARE(fewer.Sets.at(0)->RecordCount(), 2);
    // Taking the row of the missing table out of the list must not count as an edit, or the
    // freshly loaded list would look as if it had changes to save.
    QCOMPARE(fewer.Sets.at(0)->ChangeCount(), 0);
}

void TestLoaders::sortStrings() {
    TDataSetPtr s = LoadSortStrings("902,904");
    QStringList rows;
    for (s->First(); !s->Eof(); s->Next())
        rows << s->FieldByName("InSheetPhyName").AsString() + u'=' + s->FieldByName("SortString").AsString();
    // Each table gets one string with its sort field and direction. The rows come by table name,
    // not in the order of the ids: sheet 904's TBT9LISTD90401 stands before 902's tbT9Ver.
    QCOMPARE(rows, (QStringList{"TBT9LISTD90401=Seq DESC", "tbT9Ver=BBMC ASC"}));
    QCOMPARE(s->FieldByName("SortString").Size(), 2000);
    // The demo's parcel table: its sort key is also required (4096 + 512).
    TDataSetPtr demo = LoadSortStrings("102");
    // The property here is 4608, so the sort bit has to be tested with a mask; a comparison with
    // 4096 itself would miss this table and give no row.
    QCOMPARE(demo->RecordCount(), 1);
    QCOMPARE(demo->FieldByName("SortString").AsString(), QStringLiteral("DKBH ASC"));
}

void TestLoaders::sortStringsWithoutSortableFieldsAreEmpty() {
    TDataSetPtr s = LoadSortStrings("101;901");
    // No sortable field is a normal answer: the set is open, has both columns and has no rows, so
    // a caller can loop over it without a special case.
    QVERIFY(s->Active());
    QCOMPARE(s->RecordCount(), 0);
    QCOMPARE(s->FieldNames(), (QStringList{"InSheetPhyName", "SortString"}));
}

void TestLoaders::printDataKeysAndNames() {
    F->Rec("insert into tbT9Ver (RecID, DetailNum1, BBMC) values (1, 1, '初稿')");
    // PhyNames, SheetNames and Keys are lists joined with semicolons that run parallel to Sets.
    // Unlike LoadSheetData there is no list set in front, so entry i goes with set i.
    const TPrintData data = LoadPrintData("902", 1);
    // Within a sheet, names in order without regard to case: its own table first.
    QCOMPARE(data.PhyNames, QStringLiteral("tbT9Main;tbT9Ver;TBT9VERD90202"));
    QCOMPARE(data.SheetNames, QStringLiteral("申请表;版本表;版本表"));
    // InSheetID in the high word, InFieldID (0 when none) in the low word.
    const qint32 detail = qint32((902u << 16) | (90202u & 0xFFFFu));
    // The first key uses 901, because tbT9Main belongs to that sheet although 902 was asked for.
    // For the detail table, 90202 does not fit into 16 bits: 90202 - 65536 = 24666 stays in the
    // low word, and 902 * 65536 + 24666 gives 59138138.
    QCOMPARE(data.Keys, QStringLiteral("%1;%2;%3").arg(901 << 16).arg(902 << 16).arg(detail));
    QCOMPARE(data.Sets.size(), 3);
    QCOMPARE(data.Sets.at(1)->RecordCount(), 1); // the version row of tbT9Ver
    const TPrintData none = LoadPrintData("", 1);
    // An empty id list raises nothing, but PhyNames is then a single semicolon and not an empty
    // string. Code that tests for "no tables" has to know this.
    QCOMPARE(none.PhyNames, QStringLiteral(";"));
    const TPrintFieldList fields = LoadPrintFieldList(902);
    // Names and Descriptions are parallel as well: MX is second in one and 明细 second in the other.
    QCOMPARE(fields.Names, QStringLiteral("BBMC;MX;SQRView"));
    QCOMPARE(fields.Descriptions, QStringLiteral("版本名称;明细;申请人"));
}

void TestLoaders::documentTypesFollowTheAlias() {
    // Collects the names in the order of the set, so the comparisons below check the display order
    // along with the selection.
    auto names = [](TDataSetPtr ds) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName("ImpDocName").AsString();
        return out;
    };
    // The alias here is the name of the business itself, and it gives the full list. 分组别名 narrows
    // the list to one type, and an alias that matches nothing falls back to the full list instead
    // of an empty one.
    QCOMPARE(names(LoadBizDocTypes(9, "测试业务")), (QStringList{"申请书", "地图", "其他"}));
    QCOMPARE(names(LoadBizDocTypes(9, "分组别名")), (QStringList{"地图"}));
    QCOMPARE(names(LoadBizDocTypes(9, "没有的别名")), (QStringList{"申请书", "地图", "其他"}));
    // Quotes in the alias are part of its text, so this is one more unknown alias with the same
    // fallback.
    QCOMPARE(names(LoadBizDocTypes(9, "x' or '1'='1")), (QStringList{"申请书", "地图", "其他"}));
    F->Rec("update toRecPub set BizAliasName = '分组别名'");
    // LoadCaseDocTypes gets no alias argument. It takes the alias from the case's toRecPub row,
    // which the update above has just set.
    QCOMPARE(names(LoadCaseDocTypes(9, 1)), (QStringList{"地图"}));
}

void TestLoaders::recHeaderSubtitle() {
    TDataSetPtr h = LoadRecHeader(1);
    QCOMPARE(h->RecordCount(), 1);
    QCOMPARE(h->FieldByName("BizName").AsString(), QStringLiteral("测试业务"));
    // Without an acceptance number the subtitle falls back to 2009-001. Once AcceptNo is filled
    // in, it takes precedence, as the second half of the test shows.
    QCOMPARE(h->FieldByName("要件列表小标题").AsString(), QStringLiteral("2009-001"));
    F->Rec("update toRecPub set AcceptNo = '受理-7'");
    h = LoadRecHeader(1);
    QCOMPARE(h->FieldByName("要件列表小标题").AsString(), QStringLiteral("受理-7"));
}

void TestLoaders::numbersOfAnEmptyCase() {
    // With no pages stored, content ids start at 1. MaxDocNum instead returns no value at all, so
    // a caller can tell a case without documents from one whose highest number is 0.
    QCOMPARE(NextContentID(), 1);
    QVERIFY(!MaxDocNum(1).has_value());
    F->Rec("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocName) values (1, 3, 'a'), (1, 7, 'b')");
    F->Rec(
        "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocContentID) values (1, 3, 1, NULL), "
        "(1, 3, 2, 4), (1, 7, 1, 0)");
    // The pages hold NULL, 4 and 0 as content ids. The highest is 4, so the next one is 5; the
    // NULL must not turn the result into null or 1.
    QCOMPARE(NextContentID(), 5);
    // The highest number counts, not the number of documents: 3 and 7 give 7, not 2.
    QCOMPARE(MaxDocNum(1).value(), 7);
    QCOMPARE(ReadSysOption7(), 20);
    // The main connection is closed and opened again on the fixture's ReportData.MDB. The delete
    // below goes through MainH because the option table is in the main database, while F->Rec
    // works on the case data.
    F->Dm->MainConn().close();
    F->Dm->ConnectMain(F->Dir.File("ReportData.MDB"));
    Sql::Exec(F->MainH(), "delete from tcSysInfoOption");
    // A missing option row reads as 0 and raises nothing.
    QCOMPARE(ReadSysOption7(), 0);
}

// Each list starts with the valid id 101, so the rows show that one bad entry refuses the whole
// list instead of being skipped.
void TestLoaders::idListsMustBeIntegers_data() {
    QTest::addColumn<QString>("ids");
    QTest::newRow("words") << "101,abc";
    QTest::newRow("injection") << "101) or (1=1";
    QTest::newRow("decimal") << "101;1.5";
}

void TestLoaders::idListsMustBeIntegers() {
    QFETCH(QString, ids);
    QVERIFY_THROWS_EXCEPTION(EQxError, LoadSheetData(ids, 1));
    QVERIFY_THROWS_EXCEPTION(EQxError, LoadSortStrings(ids));
    QVERIFY_THROWS_EXCEPTION(EQxError, LoadLinkedFields(ids));
    QVERIFY_THROWS_EXCEPTION(EQxError, LoadPrintData(ids, 1));
    QVERIFY_THROWS_EXCEPTION(EQxError, LoadSheetDesigns(1, ids));
    // Blanks and both separators are fine.
    QCOMPARE(ParseIdList(" 101 ;; 102,103 "), (QList<qint64>{101, 102, 103}));
}

void TestLoaders::hostileTableNameIsRefused() {
    // Sheet 903's table is called "x; drop table toRec".
    const TRecordsetArray data = LoadSheetData("903", 1);
    // No table of that name exists in the file yet, so LoadSheetData leaves it out of the list as
    // it does with any missing table. LoadPrintData below raises for the same sheet and names the
    // table in its message.
    QCOMPARE(data.Sets.at(0)->RecordCount(), 0);
    try {
        LoadPrintData("903", 1);
        // QFAIL records the failure and leaves the test, so a call that returns normally does not
        // pass as success.
        QFAIL("no exception");
    } catch (const EQxError& e) {
        QVERIFY2(e.Message().contains("x; drop table toRec"), qPrintable(e.Message()));
    }
    // The two direct loaders differ: LoadListTable raises on such a name, while
    // LoadDictionaryTable answers with an empty set.
    QVERIFY_THROWS_EXCEPTION(EQxError, LoadListTable("x; drop table toRec"));
    QCOMPARE(LoadDictionaryTable("dbo.x; drop table toRec")->RecordCount(), 0);
    // Both the table and its one row are checked, since a toRec that was dropped and created again
    // would still be found by name.
    QCOMPARE(F->RecText("select count(*) from sqlite_master where name = 'toRec'"), QStringLiteral("1"));
    QCOMPARE(F->RecText("select RecID from toRec"), QStringLiteral("1"));
    // Even a table that really has such a name is only ever read, quoted.
    F->Rec("create table \"x; drop table toRec\" (RecID INTEGER, Evil VARCHAR(1))");
    F->Rec("insert into \"x; drop table toRec\" values (1, '1')");
    const TRecordsetArray real = LoadSheetData("903", 1);
    // Now that the table exists, the list has one row and its data follows as set 1.
    QCOMPARE(real.Sets.size(), 2);
    QCOMPARE(real.Sets.at(1)->FieldByName("Evil").AsString(), QStringLiteral("1"));
    QCOMPARE(F->RecText("select RecID from toRec"), QStringLiteral("1"));
}

// These calls give the same answers whatever they are asked. 1+1 is not evaluated but yields an
// invalid QVariant, and the three checks answer false.
void TestLoaders::fixedAnswers() {
    QVERIFY(!EvaluateExpression("1+1", 1).isValid());
    QCOMPARE(GetRecState(1), -1);
    QCOMPARE(PassThrough("x", "y"), QStringLiteral("x"));
    QCOMPARE(CountRelated("a", 1), 0);
    QCOMPARE(GetClientClass(), 3);
    QVERIFY(!LookupRecord("t", "k"));
    QVERIFY(!CheckRight(1) && !CheckLocked(1) && !CheckOnline());
    // The two clock readings are taken one after the other, so a few seconds of difference in
    // either direction are allowed.
    QVERIFY(qAbs(GetSysDateTime().secsTo(QDateTime::currentDateTime())) < 5);
}

void TestLoaders::fieldValuesFromTheFile() {
    F->Rec("insert into tbJsydXmxx (RecID, YDDW, SQRQ, TZE) values (1, '城建局;规划科', '2009-03-15 "
           "00:00:00', 12.5)");
    F->Rec("insert into tbT9Ver (RecID, DetailNum1, BBMC) values (1, 1, '初稿'), (1, 2, '定稿')");
    // Text (a ";" inside stays one value), a date, a number, an unknown field, a column
    // of a detail table, the newest version of a versioned table, an empty table.
    QCOMPARE(LoadFieldValues({10102, 10104, 10106, 99999, 10203, 90201, 10205}, 1),
             (QStringList{QStringLiteral("城建局;规划科"), QStringLiteral("2009-03-15"),
                          QStringLiteral("12.5"), QString(), QString(), QStringLiteral("定稿"), QString()}));
    // Another case has no row.
    QCOMPARE(LoadFieldValues({10102}, 2), QStringList{QString()});
}

void TestLoaders::execSwallowsAndOpenRaises() {
    // ExecRec returns 0 for success and not the number of rows changed; one row is updated here.
    // The values are bound, so the apostrophe needs no escaping.
    QCOMPARE(ExecRec("update toRec set RecDispNum = ? where RecID = ?", {QStringLiteral("it's"), 1}), 0);
    QCOMPARE(F->RecText("select RecDispNum from toRec"), QStringLiteral("it's"));
    QCOMPARE(ExecRec("update nothing set a = 1"), -1);
    // ExecRec raises nothing, so the reason for a -1 has to be fetched from LastExecError.
    QVERIFY(LastExecError().contains("nothing"));
    // Two statements in one text are refused as a whole: the delete in front does not run either,
    // and the row is still counted below.
    QCOMPARE(ExecRec("delete from toRec; drop table toRec"), -1);
    QCOMPARE(F->RecText("select count(*) from toRec"), QStringLiteral("1"));
    QVERIFY_THROWS_EXCEPTION(EQxError, OpenRec("select * from nothing"));
    // The statement has one placeholder and gets no value. That raises too, instead of running
    // with null and finding nothing.
    QVERIFY_THROWS_EXCEPTION(EQxError, OpenMain("select * from tcBiz where BizID = ?", {}));
}

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// after it, or the meta-object would be missing at link time.
QTEST_MAIN(TestLoaders)
#include "tst_loaders.moc"
