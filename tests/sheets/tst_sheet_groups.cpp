// The sheet groups of the demo's 土地登记: parcels (type 0) with their buildings
// (a type-0 sub-group repeated under each parcel) and the survey sheets shown as tabs
// (type 1); adding, captioning, showing and deleting group records.

#include "platform/qxPrompter.h"
#include "qxSheetCase.h"

#include <QTest>

namespace {

// SQLite takes table names in any letter case, so these spellings serve the queries as they stand.
// The group's own FirstTable is upper-cased, which is why one check below compares it with
// kParcels.toUpper().
const QString kParcels = QStringLiteral("tbTddjZdxx");
const QString kBuildings = QStringLiteral("tbTddjJzw");
const QString kSurvey = QStringLiteral("tbTddjQsdc");
const QString kBoundary = QStringLiteral("tbTddjJzdc");
const QString kPoints = QStringLiteral("TBTDDJJZDCD20803");
const QString kGroupInfo = QStringLiteral("toBiz2GroupInfo");

} // namespace

// Each test builds its own TSheetCase, so record numbers start at 1 again and a trigger left in
// one case file can't reach the next test.
class TestSheetGroups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void groupsOfTheBusiness();
    void addingRecords();
    void failedAddKeepsNothing();
    void recordsInTabSheets();
    void deletingARecordTakesItsSubRecords();
    void failedDeleteKeepsTheClerksChanges();
    void subRecordsWithoutDisplayField();
    void captionChangesItsDisplayField();
};

void TestSheetGroups::groupsOfTheBusiness() {
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    TInSheetCtrl* ctrl = c.Ctrl.get();
    // The comparison is of whole lists, so it pins the order in which Groups() hands out the
    // groups as well as their IDs.
    QList<int> ids;
    for (const TInsheetGroup* g : ctrl->Groups())
        ids << g->GroupID;
    QCOMPARE(ids, (QList<int>{21, 22, 23}));
    TInsheetGroup* parcels = ctrl->GroupByID(21);
    TInsheetGroup* buildings = ctrl->GroupByID(22);
    TInsheetGroup* survey = ctrl->GroupByID(23);
    QCOMPARE(parcels->GroupTypeID, 0);
    QCOMPARE(parcels->SeniorGroupID, 0);
    QVERIFY(!parcels->ParentGroup);
    // A parent keeps sub-groups of both types in one list: the repeated buildings (type 0) and the
    // survey tabs (type 1). Code walking SubGroups has to look at GroupTypeID to tell them apart.
    QCOMPARE(parcels->SubGroups, (QList<TInsheetGroup*>{buildings, survey}));
    QCOMPARE(buildings->ParentGroup, parcels);
    QCOMPARE(survey->GroupTypeID, 1);
    QVERIFY(parcels->IsInRecordNode && !parcels->NoAutoRecord);
    // NoAutoRecord is what separates the two record groups here: both stand in the record node,
    // but it is set for buildings and clear for parcels.
    QVERIFY(buildings->IsInRecordNode && buildings->NoAutoRecord);
    // A blank hint becomes "记录".
    QCOMPARE(survey->AddRecordHint, QStringLiteral("记录"));
    QCOMPARE(parcels->AddRecordHint, QStringLiteral("宗地"));
    // The first display field names the records.
    QCOMPARE(parcels->FirstFieldID, 20501);
    QCOMPARE(parcels->FirstFieldName, QStringLiteral("ZDMC"));
    QCOMPARE(parcels->FirstTable, kParcels.toUpper());
    QCOMPARE(parcels->DisplayFields.size(), 2);
    // -1 marks a group with no display field at all; the survey group has none to name its records
    // by.
    QCOMPARE(survey->FirstFieldID, -1);
    // Type-0 details by sheet, type-1 details apart; owned rows are the group's alone.
    QList<int> sheets0;
    // The two lists split the details by group type: 205 and 206 are the parcel and building
    // sheets, 207 and 208 the survey tabs. The order within each list is checked too.
    for (const TInsheetGroupDetail* d : ctrl->GroupSheets)
        sheets0 << d->InSheetID;
    QList<int> sheets1;
    for (const TInsheetGroupDetail* d : ctrl->GroupSheets1)
        sheets1 << d->InSheetID;
    QCOMPARE(sheets0, (QList<int>{205, 206}));
    QCOMPARE(sheets1, (QList<int>{207, 208}));
    TInsheetGroupDetail* detail = parcels->DetailOf(205);
    QVERIFY(detail->OwnsRows);
    // This compares pointers: the detail works on the very data set the case has open for the
    // parcel table. Inserting and deleting are switched off on it, and rows come and go through
    // AddGroupRecord and DeleteGroupRecord instead.
    QCOMPARE(detail->SheetData, c.Table(kParcels));
    QVERIFY(!detail->SheetData->AllowInsert && !detail->SheetData->AllowDelete);
    QVERIFY(ctrl->GroupInfoData && ctrl->GroupInfoData->Active());
}

void TestSheetGroups::addingRecords() {
    // Declared before the case, so it is destroyed after it and is there for as long as the case
    // lives. It also records each dialog, which lets a test prove that none was opened.
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    TInSheetCtrl* ctrl = c.Ctrl.get();
    TInsheetGroup* parcels = ctrl->GroupByID(21);
    TInsheetGroup* buildings = ctrl->GroupByID(22);

    // The first record is numbered 1, and its row carries the caption.
    QCOMPARE(ctrl->AddGroupRecord(parcels, 0, QStringLiteral("一号宗地")), 1);
    QCOMPARE(ctrl->AddGroupRecord(parcels, 0, QStringLiteral("二号宗地")), 2);
    // Asked of the case file by SQL and not of the open data set, so the add must have written the
    // row itself, without a separate save.
    QCOMPARE(c.RecValue(QStringLiteral("select ZDMC from tbTddjZdxx where DetailNum1 = 1")).toString(),
             QStringLiteral("一号宗地"));
    QCOMPARE(c.RecCount(kGroupInfo, QStringLiteral("GroupID = 21")), 2);
    // The GUID is stored bare: the usual 36 characters less four hyphens make 32, with no braces
    // and with letters in upper case.
    const QString guid =
        c.RecValue(QStringLiteral("select RecordGUID from toBiz2GroupInfo where DetailNum1 = 1")).toString();
    QCOMPARE(guid.size(), 32);
    QCOMPARE(guid, guid.toUpper());
    // The second argument is the number of the senior record. Parcels are a top-level group, so
    // theirs is 0.
    QCOMPARE(ctrl->GroupRecordNumbers(parcels, 0), (QList<int>{1, 2}));
    QCOMPARE(ctrl->RecordCaption(parcels, 2), QStringLiteral("二号宗地"));

    // Buildings are numbered across the case and hang under their parcel.
    QCOMPARE(ctrl->AddGroupRecord(buildings, 2, QStringLiteral("仓库")), 1);
    QCOMPARE(ctrl->AddGroupRecord(buildings, 1, QString()), 2);
    // Numbers don't restart under each parcel: the first add, under parcel 2, took 1, so the first
    // building of parcel 1 is number 2. A building's number alone therefore identifies it within
    // the case.
    QCOMPARE(ctrl->GroupRecordNumbers(buildings, 1), QList<int>{2});
    QCOMPARE(ctrl->GroupRecordNumbers(buildings, 2), QList<int>{1});
    // The link to the parcel is a column of the building's own row: GroupSeniorID holds 2, the
    // senior number passed to the add.
    QCOMPARE(c.RecValue(QStringLiteral("select GroupSeniorID from tbTddjJzw where DetailNum1 = 1")).toInt(),
             2);
    // Without a value in any display field the record is called by the group's hint.
    QCOMPARE(ctrl->RecordCaption(buildings, 2), QStringLiteral("建筑物"));
    QVERIFY(prompter.Calls().isEmpty());
    // Nothing is left modified by group work.
    QCOMPARE(ctrl->ModifiedCount(), 0);
}

void TestSheetGroups::failedAddKeepsNothing() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    TInSheetCtrl* ctrl = c.Ctrl.get();
    // The record row cannot be written: the parcel row written before it goes too.
    c.Rec(QStringLiteral("create trigger refuse before insert on toBiz2GroupInfo begin select "
                         "raise(abort, 'refused'); end"));
    // A failed add returns -1 instead of a record number and has already told the clerk, so a
    // caller has only to stop.
    QCOMPARE(ctrl->AddGroupRecord(ctrl->GroupByID(21), 0, QStringLiteral("一号宗地")), -1);
    QCOMPARE(prompter.Calls().size(), 1);
    QVERIFY(prompter.Texts().at(0).startsWith(QStringLiteral("增加记录失败：")));
    QCOMPARE(c.RecCount(kParcels), 0);
    // The open data set must drop the row as well as the file; otherwise the clerk would go on
    // seeing a parcel that was never stored.
    QVERIFY(c.Rows(kParcels)->IsEmpty());
    QCOMPARE(ctrl->ModifiedCount(), 0);
    c.Rec(QStringLiteral("drop trigger refuse"));
    // The same call now yields 1, so the failed attempt used up no number and left nothing behind
    // that blocks the next add.
    QCOMPARE(ctrl->AddGroupRecord(ctrl->GroupByID(21), 0, QStringLiteral("一号宗地")), 1);
    QCOMPARE(c.RecCount(kParcels), 1);
}

void TestSheetGroups::recordsInTabSheets() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    TInSheetCtrl* ctrl = c.Ctrl.get();
    TInsheetGroup* parcels = ctrl->GroupByID(21);
    ctrl->AddGroupRecord(parcels, 0, QStringLiteral("一号宗地"));
    ctrl->AddGroupRecord(parcels, 0, QStringLiteral("二号宗地"));
    // The survey tabs repeat per parcel: shown for parcel 2, their rows exist and only
    // parcel 2's row is seen.
    const int survey = ctrl->SheetIndexByID(207);
    // ShowRecordInSheet takes a sheet index, not an ID, hence the lookup through SheetIndexByID.
    // It writes the missing tab row to the file while showing it, as the count by SQL on the next
    // line proves.
    ctrl->ShowRecordInSheet(survey, parcels, 2);
    QCOMPARE(c.RecCount(kSurvey, QStringLiteral("DetailNum1 = 2")), 1);
    QCOMPARE(c.Rows(kSurvey)->RecordCount(), 1);
    QCOMPARE(c.Rows(kSurvey)->FieldByName(QStringLiteral("DetailNum1")).AsInteger(), 2);
    ctrl->ShowRecordInSheet(survey, parcels, 1);
    // Both tab rows are in the file now, yet the set stands on number 1: showing another parcel
    // switches the view and leaves parcel 2's row stored.
    QCOMPARE(c.RecCount(kSurvey), 2);
    QCOMPARE(c.Rows(kSurvey)->FieldByName(QStringLiteral("DetailNum1")).AsInteger(), 1);

    // A sheet of a type-0 group is put on the record's row.
    const int buildingSheet = ctrl->SheetIndexByID(206);
    QCOMPARE(ctrl->AddGroupRecord(ctrl->GroupByID(22), 1, QStringLiteral("仓库")), 1);
    // The arguments after the sheet are the record's number and its senior's number. Both are 1
    // here: building 1 under parcel 1.
    QVERIFY(ctrl->PositionOnRecord(buildingSheet, 1, 1));
    QCOMPARE(c.Rows(kBuildings)->FieldByName(QStringLiteral("JZWMC")).AsString(), QStringLiteral("仓库"));
    QVERIFY(prompter.Calls().isEmpty());
}

void TestSheetGroups::deletingARecordTakesItsSubRecords() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    TInSheetCtrl* ctrl = c.Ctrl.get();
    TInsheetGroup* parcels = ctrl->GroupByID(21);
    TInsheetGroup* buildings = ctrl->GroupByID(22);
    ctrl->AddGroupRecord(parcels, 0, QStringLiteral("一号宗地"));
    ctrl->AddGroupRecord(parcels, 0, QStringLiteral("二号宗地"));
    // Numbering runs across parcels, so buildings 1 and 2 belong to parcel 1 and building 3 to
    // parcel 2. Deleting parcel 1 must leave just building 3.
    ctrl->AddGroupRecord(buildings, 1, QStringLiteral("仓库"));
    ctrl->AddGroupRecord(buildings, 1, QStringLiteral("厂房"));
    ctrl->AddGroupRecord(buildings, 2, QStringLiteral("住宅"));
    // A tab gets its row by being shown: sheet 207 is shown for parcel 1 alone and 208 for both.
    // That is why the survey table is empty after the delete while the boundary table keeps parcel
    // 2's row.
    ctrl->ShowRecordInSheet(ctrl->SheetIndexByID(207), parcels, 1);
    ctrl->ShowRecordInSheet(ctrl->SheetIndexByID(208), parcels, 1);
    ctrl->ShowRecordInSheet(ctrl->SheetIndexByID(208), parcels, 2);
    // Boundary points under parcel 1's boundary row.
    c.Rec(QStringLiteral("insert into TBTDDJJZDCD20803 (RecID, DetailNum1, SeniorDetailNum, JZDH) values "
                         "(1, 1, 1, 'J1'), (1, 2, 1, 'J2'), (1, 3, 2, 'K1')"));
    // The points were inserted by SQL behind the open data sets, which must be read again before
    // the delete works on them.
    ctrl->ReopenAll();
    QCOMPARE(c.RecCount(kBoundary), 2);

    QVERIFY(ctrl->DeleteGroupRecord(parcels, 1));
    // Parcel 1, its two buildings, its tab rows and their points are gone.
    QCOMPARE(c.RecCount(kParcels), 1);
    QCOMPARE(c.RecValue(QStringLiteral("select ZDMC from tbTddjZdxx")).toString(),
             QStringLiteral("二号宗地"));
    QCOMPARE(c.RecCount(kBuildings), 1);
    QCOMPARE(c.RecValue(QStringLiteral("select JZWMC from tbTddjJzw")).toString(), QStringLiteral("住宅"));
    QCOMPARE(c.RecCount(kGroupInfo, QStringLiteral("GroupID = 22")), 1);
    QCOMPARE(c.RecCount(kGroupInfo, QStringLiteral("GroupID = 21")), 1);
    QCOMPARE(c.RecCount(kSurvey), 0);
    QCOMPARE(c.RecCount(kBoundary, QStringLiteral("DetailNum1 = 1")), 0);
    QCOMPARE(c.RecCount(kBoundary, QStringLiteral("DetailNum1 = 2")), 1);
    // group_concat joins the codes of all remaining rows, so a plain K1 proves two things at once:
    // J1 and J2 are gone, and the point of parcel 2 was not touched.
    QCOMPARE(c.RecValue(QStringLiteral("select group_concat(JZDH) from TBTDDJJZDCD20803")).toString(),
             QStringLiteral("K1"));
    QCOMPARE(ctrl->GroupRecordNumbers(parcels, 0), QList<int>{2});
    QCOMPARE(ctrl->ModifiedCount(), 0);

    // A new parcel numbered like a deleted one finds no rows of the old one.
    QCOMPARE(ctrl->AddGroupRecord(parcels, 0, QStringLiteral("三号宗地")), 3);
    // The next number is one above the highest in use, and gaps stay open: with parcel 2 left, the
    // add gives 3 and not 1. Once 3 is deleted, the highest is 2 again, so the following add gets
    // 3 a second time.
    QVERIFY(ctrl->DeleteGroupRecord(parcels, 3));
    QCOMPARE(ctrl->AddGroupRecord(parcels, 0, QStringLiteral("四号宗地")), 3);
    ctrl->ShowRecordInSheet(ctrl->SheetIndexByID(208), parcels, 3);
    // K1 is still in the table under parcel 2, so an empty set here also shows that the points
    // follow the parcel on show.
    QVERIFY(c.Rows(kPoints)->IsEmpty());
    QVERIFY(prompter.Calls().isEmpty());
}

void TestSheetGroups::failedDeleteKeepsTheClerksChanges() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    TInSheetCtrl* ctrl = c.Ctrl.get();
    TInsheetGroup* parcels = ctrl->GroupByID(21);
    ctrl->AddGroupRecord(parcels, 0, QStringLiteral("一号宗地"));
    ctrl->AddGroupRecord(parcels, 0, QStringLiteral("二号宗地"));
    // The clerk is typing a parcel code when the delete of the other parcel fails.
    TInSheet* sheet = c.Activate(205);
    // Parcels have no senior record, so the senior number is 0. The sheet must stand on parcel 2
    // before the code is typed, or it would land in another row.
    QVERIFY(ctrl->PositionOnRecord(ctrl->SheetIndexByID(205), 2, 0));
    TSheetCase::Put(c.Rows(kParcels), QStringLiteral("ZDBM"), QStringLiteral("330106002"));
    QVERIFY(sheet->Modified());
    // The trigger refuses deletes from the record table alone. Saving the typed code updates the
    // parcel table and still goes through, so just the delete fails.
    c.Rec(QStringLiteral("create trigger refuse before delete on toBiz2GroupInfo begin select "
                         "raise(abort, 'refused'); end"));
    QVERIFY(!ctrl->DeleteGroupRecord(parcels, 1));
    QCOMPARE(prompter.Calls().size(), 1);
    QVERIFY(prompter.Texts().at(0).startsWith(QStringLiteral("删除记录失败：")));
    // Parcel 1 is all there; the code typed for parcel 2 was kept.
    QCOMPARE(c.RecCount(kParcels), 2);
    QCOMPARE(c.RecCount(kGroupInfo), 2);
    // The typed code is in the file although the delete was undone: the clerk's change is saved
    // apart from the delete and does not go back with it.
    QCOMPARE(c.RecValue(QStringLiteral("select ZDBM from tbTddjZdxx where DetailNum1 = 2")).toString(),
             QStringLiteral("330106002"));
    QVERIFY(!sheet->Modified());
}

void TestSheetGroups::subRecordsWithoutDisplayField() {
    TScriptedPrompter prompter;
    TSheetCase c;
    // The second folder is given after the demo's own; with it the building group has no display
    // field, as the -1 below confirms before the test relies on it.
    QCOMPARE(c.Setup(2, {DemoDir(), SourcePath(QStringLiteral("tests/sheets/data/groups"))}), QString());
    QCOMPARE(c.Open(), 0);
    TInSheetCtrl* ctrl = c.Ctrl.get();
    TInsheetGroup* parcels = ctrl->GroupByID(21);
    TInsheetGroup* buildings = ctrl->GroupByID(22);
    QCOMPARE(buildings->FirstFieldID, -1);
    ctrl->AddGroupRecord(parcels, 0, QStringLiteral("一号宗地"));
    ctrl->AddGroupRecord(parcels, 0, QStringLiteral("二号宗地"));
    // The owning sheet still gets a row per building.
    QCOMPARE(ctrl->AddGroupRecord(buildings, 1, QString()), 1);
    QCOMPARE(ctrl->AddGroupRecord(buildings, 2, QString()), 2);
    QCOMPARE(c.RecCount(kBuildings), 2);
    QCOMPARE(ctrl->RecordCaption(buildings, 1), QStringLiteral("建筑物"));
    QVERIFY(ctrl->DeleteGroupRecord(parcels, 1));
    // Record rows and sheet rows are deleted through the number, not through a caption: building 1
    // goes with parcel 1, and building 2 stays under parcel 2.
    QCOMPARE(c.RecValue(QStringLiteral("select group_concat(DetailNum1) from tbTddjJzw")).toString(),
             QStringLiteral("2"));
    QCOMPARE(c.RecCount(kGroupInfo, QStringLiteral("GroupID = 22")), 1);
    QVERIFY(prompter.Calls().isEmpty());
}

void TestSheetGroups::captionChangesItsDisplayField() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    TInSheetCtrl* ctrl = c.Ctrl.get();
    TInsheetGroup* parcels = ctrl->GroupByID(21);
    ctrl->AddGroupRecord(parcels, 0, QString());
    // No name yet: the second display field (the parcel code) is next, then the hint.
    QCOMPARE(ctrl->RecordCaption(parcels, 1), QStringLiteral("宗地"));
    c.Rec(QStringLiteral("update tbTddjZdxx set ZDBM = '330106001' where DetailNum1 = 1"));
    // The code was set by SQL, past the open data sets, so the caption would still be worked out
    // from the old row without this.
    ctrl->ReopenAll();
    QCOMPARE(ctrl->RecordCaption(parcels, 1), QStringLiteral("330106001"));
    QVERIFY(ctrl->SetRecordCaption(parcels, 1, QStringLiteral("  东区宗地 ")));
    QCOMPARE(ctrl->RecordCaption(parcels, 1), QStringLiteral("东区宗地"));
    // The new caption goes to the first display field, ZDMC, even though the caption shown before
    // came from ZDBM. It is stored trimmed, without the blanks around it.
    QCOMPARE(c.RecValue(QStringLiteral("select ZDMC from tbTddjZdxx where DetailNum1 = 1")).toString(),
             QStringLiteral("东区宗地"));
    // A caption of blanks is empty once trimmed and is refused by the return value alone; no
    // dialog is opened.
    QVERIFY(!ctrl->SetRecordCaption(parcels, 1, QStringLiteral("  ")));
    QVERIFY(prompter.Calls().isEmpty());
}

// Q_OBJECT in a .cpp file needs the generated moc code included in that same file, here after the
// class.
QTEST_MAIN(TestSheetGroups)
#include "tst_sheet_groups.moc"
