// The case's documents: synchronisation with the sheets in both directions, the
// document part of deleting a group record, saving, the ordering support.

#include "data/utDataAccess.h"
#include "data/utDocLoaders.h"
#include "data/utDocSync.h"
#include "data/utSheetLoaders.h"
#include "data/utSortUtils.h"
#include "platform/qxError.h"
#include "qxCaseFixture.h"

#include <QFile>
#include <QTest>

namespace {

// Reverses the items and records what it was shown.
class TReverseDialog : public TOrderDialog {
public:
    // What the latest Execute call was given. Each call overwrites these three, so a check must
    // come before the next dialog is opened.
    QString Caption;
    QString Column;
    QStringList Texts;
    // The answer Execute gives; false plays a user who cancels.
    bool Confirm = true;
    bool Execute(const QString& caption, const QString& columnCaption, QList<TSortItem>& items) override {
        Caption = caption;
        Column = columnCaption;
        Texts.clear();
        for (const TSortItem& i : items)
            Texts << i.Text;
        // The texts are recorded before this, so Texts holds the order the caller offered, not the
        // reversed one. The reversal happens even when Confirm is false; only the return value
        // tells the caller to drop it.
        std::reverse(items.begin(), items.end());
        return Confirm;
    }
};

// The folder must exist already, since opening a file for writing creates no directories. The
// function has to return void because QVERIFY leaves it with a plain return, and that ends only
// this helper, not the test that called it.
void WriteFile(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("page");
}

} // namespace

// Qt Test runs init before and cleanup after each of the test slots, so every test starts with a
// new fixture and can insert rows under fixed keys such as RecID 1 without meeting those of
// another test. Tests reach the data through F and through the functions under test, which take no
// database handle.
class TestDocSync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void checkFieldsAddAndRemoveDocuments();
    void documentListDetailTableNamesDocuments();
    void sheetFollowsDocuments();
    void hostileConfigurationIsRefused();
    void saveSheetDataIsAllOrNothing();
    void recDocumentsContents();
    void saveRecDocumentsThenSync();
    void deleteGroupRecordRemovesItsDocuments();
    void orderingDialogs();

private:
    // Owned here and alive only between init and cleanup.
    std::unique_ptr<TCaseFixture> F;
};

// Setup reports failure as text, and an empty string means success. If the check fails here, Qt
// Test skips the test function instead of running it on a half-built fixture.
void TestDocSync::init() {
    F = std::make_unique<TCaseFixture>();
    const QString error = F->Setup();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestDocSync::cleanup() {
    F.reset();
}

// In sheet 901 a tick field stands for a document: HasApp for 9001 and HasMap for 9002, while
// AppCopies feeds ImpDocCount. The new document gets 5 because document 4 still counts when the
// number is taken, although the same call removes it.
void TestDocSync::checkFieldsAddAndRemoveDocuments() {
    F->Rec("insert into tbT9Main (RecID, SQR, HasApp, AppCopies, HasMap) values (1, '张三', '1', 3, '0')");
    F->Rec("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName) values (1, 4, 9002, '地图')");
    SyncDocumentsFromSheet(901, 1);
    // The ticked document arrives with the next number and its property value; the
    // unticked one goes.
    QCOMPARE(
        F->RecText("select ImpDocNum, ImpDocID, ImpDocName, ImpDocCount from toRecImpDoc order by ImpDocNum"),
        QStringLiteral("5|9001|申请书|3"));
    // Running again changes nothing but the property.
    F->Rec("update tbT9Main set AppCopies = 2");
    // The document keeps number 5, which shows that it was matched to the existing row and not
    // removed and added again; only its count moves from 3 to 2.
    SyncDocumentsFromSheet(901, 1);
    QCOMPARE(F->RecText("select ImpDocNum, ImpDocCount from toRecImpDoc"), QStringLiteral("5|2"));
    F->Rec("update tbT9Main set HasApp = '0', HasMap = '1'");
    // This time the application document, number 5, is already gone when the map document is
    // numbered, so counting starts at 1 again. Together with the first call, which gave 5, this
    // pins the sequence of removing and adding.
    SyncDocumentsFromSheet(901, 1);
    QCOMPARE(F->RecText("select ImpDocNum, ImpDocID, ImpDocName from toRecImpDoc"),
             QStringLiteral("1|9002|地图"));
}

// Here documents are named by rows of a detail table and not by ticks. A row whose name matches a
// document keeps that document and passes its kind to AppendDes; a document without a row goes.
void TestDocSync::documentListDetailTableNamesDocuments() {
    F->Rec("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName) values (1, 1, 9001, '申请书'), "
           "(1, 2, 0, '作废的要件')");
    F->Rec("insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocStorageLoc) values (1, 1, 1, "
           "'2009-001\\R1_1_1_a.jpg'), (1, 2, 1, '2009-001\\R1_2_1_b.jpg')");
    F->Rec(
        "insert into TBT9LISTD90401 (RecID, DetailNum1, DocName, DocKind) values (1, 1, '申请书', '原件'), "
        "(1, 2, '宗地图', '复印件'), (1, 3, NULL, NULL), (2, 1, '别的案卷', NULL)");
    // Document 1 matches by name and keeps its number and ID. The new one gets 3, not 2, as the
    // document being dropped still holds 2 at that point, and its ID is 0. The row with a NULL
    // name adds nothing, and neither does the row of record 2.
    SyncDocumentsFromSheet(904, 1);
    QCOMPARE(F->RecText("select ImpDocNum, ImpDocID, ImpDocName, ifnull(AppendDes, '') from toRecImpDoc "
                        "order by ImpDocNum"),
             QStringLiteral("1|9001|申请书|原件\n3|0|宗地图|复印件"));
    // The pages of the document that went are gone too.
    QCOMPARE(F->RecText("select ImpDocNum from toRecImpDocPage"), QStringLiteral("1"));
}

void TestDocSync::sheetFollowsDocuments() {
    F->Rec("insert into tbT9Main (RecID, HasApp, HasMap) values (1, '0', '1')");
    F->Rec("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocCount, AppendDes) values "
           "(1, 1, 9001, '申请书', 5, '原件'), (1, 2, 0, '补充说明', 1, '复印件')");
    F->Rec("insert into TBT9LISTD90401 (RecID, DetailNum1, DocName, DocKind) values (1, 4, '申请书', NULL), "
           "(1, 5, '已删除的要件', NULL)");
    // The reverse direction. One call updates both the main table and the detail list: document
    // 9001 exists, so HasApp turns to 1 and its count 5 goes to AppCopies, while 9002 is absent,
    // so HasMap is cleared. In the list the new row gets 6, because 5 is still taken when it is
    // numbered.
    SyncSheetFromDocuments(9, 1);
    QCOMPARE(F->RecText("select HasApp, HasMap, AppCopies from tbT9Main"), QStringLiteral("1|0|5"));
    // Every document has a row, numbered on from the highest; kinds are copied; the
    // row of the document that no longer exists is gone.
    QCOMPARE(F->RecText("select DetailNum1, DocName, DocKind from TBT9LISTD90401 where RecID = 1 order by "
                        "DetailNum1"),
             QStringLiteral("4|申请书|原件\n6|补充说明|复印件"));
}

void TestDocSync::hostileConfigurationIsRefused() {
    // Sheet 903 names its table "x; drop table toRec".
    try {
        // A try block is used because the text of the exception is checked too: it has to quote
        // the refused table name so that the bad setting can be found.
        SyncDocumentsFromSheet(903, 1);
        QFAIL("no exception");
    } catch (const EQxError& e) {
        QVERIFY2(e.Message().contains("x; drop table toRec"), qPrintable(e.Message()));
    }
    // The fixture starts with one row in toRec. Had the table been dropped, this query could not
    // return 1.
    QCOMPARE(F->RecText("select count(*) from toRec"), QStringLiteral("1"));
    // A property field naming a document column that does not exist is refused, and
    // the synchronisation leaves nothing half done.
    F->Rec("insert into tbT9Main (RecID, HasApp, AppCopies) values (1, '1', 3)");
    // The field settings are changed through MainH, while the case's own rows go through F->Rec.
    // Field 90103 normally names the document column that receives its value.
    Sql::Exec(F->MainH(),
              "update tcInField set InFieldTypeCharInfo = 'ImpDocCount = 0; drop table toRec' where "
              "InFieldID = 90103");
    // HasApp is ticked, so this call has a document to add. The count of 0 afterwards shows that
    // the refusal leaves no document row behind.
    QVERIFY_THROWS_EXCEPTION(EQxError, SyncDocumentsFromSheet(901, 1));
    QCOMPARE(F->RecText("select count(*) from toRecImpDoc"), QStringLiteral("0"));
    QCOMPARE(F->RecText("select count(*) from toRec"), QStringLiteral("1"));
}

void TestDocSync::saveSheetDataIsAllOrNothing() {
    F->Rec("insert into tbT9Ver (RecID, DetailNum1, BBMC) values (1, 1, '初稿')");
    // The sets are picked by position: 1 is written to tbT9Main, 2 to TBT9VERD90202 and 3 to
    // tbT9Ver.
    TRecordsetArray data = LoadSheetData("902", 1);
    TDataSetPtr main = data.Sets.at(1);
    TDataSetPtr ver = data.Sets.at(3);
    TDataSetPtr detail = data.Sets.at(2);
    main->Append();
    main->FieldByName("RecID").SetValue(1);
    main->FieldByName("HasApp").SetValue("1");
    main->Post();
    ver->First();
    ver->Edit();
    ver->FieldByName("BBMC").SetValue("改稿");
    ver->Post();
    // A duplicate key in the detail table fails the whole save.
    for (int i = 0; i < 2; ++i) {
        detail->Append();
        detail->FieldByName("RecID").SetValue(1);
        detail->FieldByName("DetailNum1").SetValue(1);
        detail->Post();
    }
    // The edits to main and ver are valid by themselves, yet neither reaches its table, because
    // all the sets stand or fall together.
    QVERIFY_THROWS_EXCEPTION(EQxError, SaveSheetData({main, ver, detail}, 901, 1));
    QCOMPARE(F->RecText("select BBMC from tbT9Ver"), QStringLiteral("初稿"));
    QCOMPARE(F->RecText("select count(*) from tbT9Main"), QStringLiteral("0"));
    // One new main row, one edited version row and two new detail rows make 4. The failed save
    // must leave them pending, or the retry below would have nothing to write.
    QCOMPARE(main->ChangeCount() + ver->ChangeCount() + detail->ChangeCount(), 4);
    // Mended, everything is written and the document list follows the sheet.
    detail->Last();
    // Only the second detail row changes, from 1 to 2, which ends the clash of keys. The same sets
    // are then saved again without reloading.
    detail->Edit();
    detail->FieldByName("DetailNum1").SetValue(2);
    detail->Post();
    SaveSheetData({main, ver, detail}, 901, 1);
    QCOMPARE(F->RecText("select BBMC from tbT9Ver"), QStringLiteral("改稿"));
    QCOMPARE(F->RecText("select count(*) from TBT9VERD90202"), QStringLiteral("2"));
    QCOMPARE(F->RecText("select ImpDocName from toRecImpDoc"), QStringLiteral("申请书"));
    QCOMPARE(main->ChangeCount(), 0);
}

void TestDocSync::recDocumentsContents() {
    F->Rec("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocName, DisplayOrder) values (1, 3, 'b', 0), "
           "(1, 1, 'a', 1)");
    F->Rec("insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, DisplayOrder, ImpDocStorageLoc, "
           "ImpDocContentID) values (1, 3, 1, 0, '2009-001\\R1_3_1_scan 1.TIF', 7), (1, 3, 2, 1, "
           "'2009-001\\R1_3_2_S2.jpg', 8)");
    // Document 3 has DisplayOrder 0 and document 1 has 1, so 3 comes first in spite of its higher
    // number.
    const TRecDocuments docs = LoadRecDocuments(1);
    QCOMPARE(docs.Docs->FieldByName("ImpDocNum").AsInteger(), 3); // by DisplayOrder first
    TDataSet& c = *docs.Contents;
    QCOMPARE(c.RecordCount(), 2);
    c.First();
    QCOMPARE(c.FieldByName("ImpDocContentID").AsInteger(), 7);
    // The stored location splits at the backslash: the file name is what follows it, space and
    // capitals kept. The prefix is R, then record 1, document 3 and page 1, each followed by an
    // underscore.
    QCOMPARE(c.FieldByName("ImpDocFileName").AsString(), QStringLiteral("R1_3_1_scan 1.TIF"));
    QCOMPARE(c.FieldByName("ImpDocPrefix").AsString(), QStringLiteral("R1_3_1_"));
    QCOMPARE(c.FieldByName("ImpDocStorageLoc").AsString(), QStringLiteral("2009-001\\R1_3_1_scan 1.TIF"));
    QCOMPARE(c.FieldByName("MD5").AsString(), QString());
    QCOMPARE(c.FieldByName("RefCount").AsInteger(), 1);
    QVERIFY(c.InMemory());
    // Filling the set while loading must not count as a change.
    QCOMPARE(c.ChangeCount(), 0);
    // The contents never go back to the database.
    c.Edit();
    c.FieldByName("RefCount").SetValue(2);
    c.Post();
    // The edit above gives ApplyUpdates something to write; a result that is not empty is its
    // refusal.
    QVERIFY(!c.ApplyUpdates(F->RecH()).isEmpty());
}

void TestDocSync::saveRecDocumentsThenSync() {
    F->Rec("insert into tbT9Main (RecID, HasApp) values (1, '0')");
    TRecDocuments docs = LoadRecDocuments(1);
    docs.Docs->Append();
    docs.Docs->FieldByName("RecID").SetValue(1);
    docs.Docs->FieldByName("ImpDocNum").SetValue(1);
    docs.Docs->FieldByName("ImpDocID").SetValue(9001);
    docs.Docs->FieldByName("ImpDocName").SetValue("申请书");
    docs.Docs->Post();
    docs.Pages->Append();
    docs.Pages->FieldByName("RecID").SetValue(1);
    docs.Pages->FieldByName("ImpDocNum").SetValue(1);
    docs.Pages->FieldByName("ImpDocPage").SetValue(1);
    docs.Pages->FieldByName("ImpDocStorageLoc").SetValue("2009-001\\R1_1_1_a.jpg");
    docs.Pages->Post();
    // Saving also brings the sheet into line: HasApp goes from 0 to 1 because document 9001 now
    // exists. Columns left unset above end up with values, a count of 1 and zeros elsewhere;
    // ImpDocPages reads 0 even though a page was saved.
    SaveRecDocuments(*docs.Docs, *docs.Pages, 9, 1);
    QCOMPARE(F->RecText("select ImpDocCount, ImpDocPages from toRecImpDoc"), QStringLiteral("1|0"));
    QCOMPARE(F->RecText("select ImpDocSaveType, ImpDocContentID from toRecImpDocPage"),
             QStringLiteral("0|0"));
    QCOMPARE(F->RecText("select HasApp from tbT9Main"), QStringLiteral("1"));
    // A page whose document row fails keeps both unsaved.
    docs.Docs->Append();
    docs.Docs->FieldByName("RecID").SetValue(1);
    docs.Docs->FieldByName("ImpDocNum").SetValue(2); // no name: NOT NULL fails
    docs.Docs->Post();
    docs.Pages->Append();
    docs.Pages->FieldByName("RecID").SetValue(1);
    docs.Pages->FieldByName("ImpDocNum").SetValue(2);
    docs.Pages->FieldByName("ImpDocPage").SetValue(1);
    docs.Pages->Post();
    // The first document and page were cleared from the pending changes by the earlier save, so
    // the one change left in Pages is the new page, still waiting for a retry.
    QVERIFY_THROWS_EXCEPTION(EQxError, SaveRecDocuments(*docs.Docs, *docs.Pages, 9, 1));
    QCOMPARE(F->RecText("select count(*) from toRecImpDocPage"), QStringLiteral("1"));
    QCOMPARE(docs.Pages->ChangeCount(), 1);
}

void TestDocSync::deleteGroupRecordRemovesItsDocuments() {
    const TDocFolderPath folder = DocFolderPath();
    QCOMPARE(folder.FolderName, QStringLiteral("2009-001"));
    // WriteFile needs this folder.
    QVERIFY(QDir().mkpath(folder.Path));
    for (const char* name : {"R1_1_1_a.jpg", "R1_1_2_b.jpg", "R1_2_1_c.jpg"})
        WriteFile(folder.Path + "/" + name);
    // The fourth argument is the record's own number, the fifth its senior number, here 0, and the
    // last the GUID by which documents point to the record.
    AddGroupRecord(9, 1, 91, 1, 0, "AAAA");
    AddGroupRecord(9, 1, 91, 2, 0, "BBBB");
    QCOMPARE(F->RecText("select DetailNum1, RecordGUID from toBiz9GroupInfo order by DetailNum1"),
             QStringLiteral("1|AAAA\n2|BBBB"));
    F->Rec("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocName, RecordGUID) values (1, 1, 'a', 'AAAA'), "
           "(1, 2, 'c', 'BBBB'), (1, 3, 'd', NULL)");
    F->Rec("insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocStorageLoc, ImpDocContentID) "
           "values "
           "(1, 1, 1, '2009-001\\R1_1_1_a.jpg', 1), (1, 1, 2, '2009-001\\R1_1_2_b.jpg', 2), "
           "(1, 2, 1, '2009-001\\R1_2_1_c.jpg', 3)");
    // With -1 as the last argument, the number before it is the record's own. Record 1 has GUID
    // AAAA, so document 1 goes with both its pages and both files, while document 2 of BBBB and
    // document 3 without a GUID stay.
    DeleteGroupRecord(9, 1, 91, 1, -1);
    QCOMPARE(F->RecText("select ImpDocNum from toRecImpDoc order by ImpDocNum"), QStringLiteral("2\n3"));
    QCOMPARE(F->RecText("select ImpDocNum || '-' || ImpDocPage from toRecImpDocPage"), QStringLiteral("2-1"));
    QCOMPARE(F->RecText("select DetailNum1 from toBiz9GroupInfo"), QStringLiteral("2"));
    QVERIFY(!QFile::exists(folder.Path + "/R1_1_1_a.jpg"));
    QVERIFY(!QFile::exists(folder.Path + "/R1_1_2_b.jpg"));
    QVERIFY(QFile::exists(folder.Path + "/R1_2_1_c.jpg"));
    // By senior number: the records under group record 0.
    DeleteGroupRecord(9, 1, 91, 0, 1);
    QCOMPARE(F->RecText("select count(*) from toBiz9GroupInfo"), QStringLiteral("0"));
    QCOMPARE(F->RecText("select ImpDocNum from toRecImpDoc"), QStringLiteral("3"));
    QVERIFY(!QFile::exists(folder.Path + "/R1_2_1_c.jpg"));
    QVERIFY_THROWS_EXCEPTION(EQxError, AddGroupRecord(77, 1, 1, 1, 0, "X"));
}

void TestDocSync::orderingDialogs() {
    F->Rec("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocName, DisplayOrder, RecordGUID) values "
           "(1, 1, '甲', 0, NULL), (1, 2, '乙', 1, NULL), (1, 3, '丙', 2, NULL), (1, 4, '组内', 0, 'AAAA')");
    F->Rec(
        "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, DisplayOrder, ImpDocStorageLoc) values "
        "(1, 2, 1, 0, '2009-001\\R1_2_1_first page.jpg'), (1, 2, 2, 1, '2009-001\\R1_2_2_S2.jpg'), "
        "(11, 2, 1, 0, 'x\\R11_2_1_other.jpg')");
    // This has to run before the override below: with no dialog installed the call throws instead
    // of returning false.
    QVERIFY_THROWS_EXCEPTION(EQxError, EditDocumentOrder(1, QString()));
    TReverseDialog dialog;
    // The dialog is declared first so that it outlives the override, which holds a pointer to it.
    TServiceOverride<TOrderDialog> installed(&dialog);
    // An empty GUID selects the documents outside any group, so the one with AAAA is not offered.
    // The reversed order is then written back to DisplayOrder.
    QVERIFY(EditDocumentOrder(1, QString()));
    QCOMPARE(dialog.Caption, QStringLiteral("调整要件排序"));
    QCOMPARE(dialog.Column, QStringLiteral("要件名称"));
    QCOMPARE(dialog.Texts, (QStringList{"甲", "乙", "丙"}));
    QCOMPARE(F->RecText("select ImpDocNum from toRecImpDoc where RecordGUID is null order by DisplayOrder"),
             QStringLiteral("3\n2\n1"));
    // Page names are shown without folder and prefix: R1_2_1_first page.jpg becomes first
    // page.jpg. The page of record 11 shares document number 2 but must not appear.
    QVERIFY(EditPageOrder(1, 2));
    QCOMPARE(dialog.Caption, QStringLiteral("调整要件页排序"));
    QCOMPARE(dialog.Column, QStringLiteral("要件页名称"));
    QCOMPARE(dialog.Texts, (QStringList{"first page.jpg", "S2.jpg"}));
    QCOMPARE(F->RecText("select ImpDocPage from toRecImpDocPage where RecID = 1 order by DisplayOrder"),
             QStringLiteral("2\n1"));
    // Cancelled: nothing is written.
    dialog.Confirm = false;
    // With a GUID given, only that group's documents are offered. The dialog is still shown, so
    // Texts changes although the result is false.
    QVERIFY(!EditDocumentOrder(1, "AAAA"));
    QCOMPARE(dialog.Texts, (QStringList{"组内"}));
    // The key of an item must fit the key columns.
    QVERIFY_THROWS_EXCEPTION(
        EQxError, TSortUtils::Save("torecimpdoc", "displayorder", "recid,impdocnum", {TSortItem{"1", "x"}}));
    // The item list is empty, so the exception comes from the table name alone: names are checked
    // even when there is nothing to save.
    QVERIFY_THROWS_EXCEPTION(
        EQxError, TSortUtils::Save("torecimpdoc; drop table toRec", "displayorder", "recid,impdocnum", {}));
}

// Supplies main and runs the slots above. The moc output is included after it because the Q_OBJECT
// class is declared in a source file, not in a header.
QTEST_MAIN(TestDocSync)
#include "tst_docsync.moc"
