// The event logic of a sheet table: numbering and carrying values into new rows,
// length checks before a post, master and detail tables, defaults and calculations
// of new rows, versioned sheets, reopening and taking over another table.

#include "data/dmDataMain.h"
#include "data/utDataAccess.h"
#include "data/utSqlite.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "qxSheetStandIn.h"
#include "sheets/fields/utCalcFields.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The order here is also the order of the values in each row given to AddTable. {1, 7, 3, 0,
// QVariant(), "x"} is thus RecID 1, row number 7, under master row 3, GroupSeniorID 0, no display
// text, X "x". Moving a column means changing the detail rows below.
QList<TFieldDef> DetailColumns() {
    return {Col(QStringLiteral("RecID"), TFieldKind::Integer),
            Col(QStringLiteral("DetailNum1"), TFieldKind::Integer),
            Col(QStringLiteral("SeniorDetailNum"), TFieldKind::Integer),
            Col(QStringLiteral("GroupSeniorID"), TFieldKind::Integer),
            Col(QStringLiteral("DisplayField"), TFieldKind::WideString, 100),
            Col(QStringLiteral("X"), TFieldKind::WideString, 50)};
}

// Lacks SeniorDetailNum, as these rows have no parent: {1, 3, 0, "c"} is RecID 1, row number 3,
// GroupSeniorID 0, Name "c".
QList<TFieldDef> MasterColumns() {
    return {Col(QStringLiteral("RecID"), TFieldKind::Integer),
            Col(QStringLiteral("DetailNum1"), TFieldKind::Integer),
            Col(QStringLiteral("GroupSeniorID"), TFieldKind::Integer),
            Col(QStringLiteral("Name"), TFieldKind::WideString, 50)};
}

// Reads the row the cursor is on, so the result depends on the last move, append or delete made
// before the call.
int IntOf(TSheetData* data, const char* column) {
    return data->DataSet()->FieldByName(QLatin1String(column)).AsInteger();
}

} // namespace

// Each test builds its own controller and tables, so no rows or sheet state pass from one to the
// next. checkLengths_data is no test itself: Qt Test pairs it by name with checkLengths, which
// runs once for each of its rows.
class TestSheetData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newRowUnderMaster();
    void newRowNeverReusesANumber();
    void newDetailRowMakesMasterRow();
    void checkLengths_data();
    void checkLengths();
    void checkLengthsMessage();
    void integerColumnRefusesHugeValue();
    void postErrorKeepsTheRow();
    void insertAndDeleteCanBeForbidden();
    void deletingMasterDeletesItsDetails();
    void scrollingFiltersDetails();
    void newRowGetsDefaultsAndCalculations();
    void insertRefusedWhileRowIsInvalid();
    void multiRecordSheetSavesBeforeInsert();
    void carriedValues();
    void versionedSheetEditableOnNewest();
    void versionedDetailFollowsMaster();
    void openKeepsColumnSettings();
    void assignSharesRows();
    void readOnlyAndSort();
};

void TestSheetData::newRowUnderMaster() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 1);
    TSheetData* master =
        c.AddTable(QStringLiteral("M"), MasterColumns(), {{1, 1, 0, "a"}, {1, 3, 0, "c"}}, sheet);
    TSheetData* detail =
        c.AddTable(QStringLiteral("MD5"), DetailColumns(), {{1, 7, 3, 0, QVariant(), "x"}}, sheet);
    // The link is made by hand on both sides, and before Last(), so that the master moves to row 3
    // with its detail already attached.
    detail->Master = master;
    master->Details << detail;
    detail->DisplayFieldText = QStringLiteral("5,6");
    master->DataSet()->Last();
    QCOMPARE(master->CurrentDetailNum, 3);
    // Taken from the loaded rows, whose highest number is 7. The next detail row therefore gets 8,
    // whatever the number of the master row.
    QCOMPARE(detail->LastDetailNum, 7);

    QVERIFY(detail->DataSet()->Append());
    QCOMPARE(IntOf(detail, "DetailNum1"), 8);
    QCOMPARE(IntOf(detail, "GroupSeniorID"), 0);
    // The parent number comes from the master's CurrentDetailNum, 3 after Last(), and not from the
    // master's first row or from the detail's own numbering.
    QCOMPARE(IntOf(detail, "SeniorDetailNum"), 3);
    QCOMPARE(IntOf(detail, "RecID"), 1);
    QCOMPARE(detail->DataSet()->FieldByName(QStringLiteral("DisplayField")).AsString(),
             QStringLiteral("5,6"));
    QCOMPARE(detail->LastDetailNum, 8);
    QCOMPARE(detail->CurrentDetailNum, 8);
    // The new row was given its defaults and calculations on arrival.
    QVERIFY(!detail->NewRecordPending);
    QVERIFY(detail->DataSet()->Post());
}

void TestSheetData::newRowNeverReusesANumber() {
    TStandInController c;
    TSheetData* data = c.AddTable(QStringLiteral("D"), DetailColumns(), {{1, 2, 0, 0, QVariant(), "x"}});
    QCOMPARE(data->LastDetailNum, 2);
    // A row numbered 5 came in behind the table's back (an import, a group operation).
    {
        // With events suspended the table does not number this row or notice it, so 5 is written
        // by hand. The braces end the suspension before the next Append, which must be handled
        // normally.
        TSuspendEvents quiet(*data->DataSet());
        data->DataSet()->Append();
        data->DataSet()->FieldByName(QStringLiteral("DetailNum1")).SetValue(5);
        data->DataSet()->Post();
    }
    data->DataSet()->Append();
    // Counting on from the remembered 2 would give 3, and later collide with 5. The number has to
    // come from the highest one really present: 5 + 1 = 6.
    QCOMPARE(IntOf(data, "DetailNum1"), 6);
}

void TestSheetData::newDetailRowMakesMasterRow() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 3);
    TSheetData* master = c.AddTable(QStringLiteral("M"), MasterColumns(), {}, sheet);
    TSheetData* detail = c.AddTable(QStringLiteral("MD5"), DetailColumns(), {}, sheet);
    detail->Master = master;
    master->Details << detail;
    sheet->MainData = master;
    // Both tables are empty, so the detail row has no parent to point to. Appending it must first
    // make the sheet add a group, which brings one master row numbered 1; only then can
    // SeniorDetailNum be filled with 1.
    QVERIFY(detail->DataSet()->Append());
    QCOMPARE(sheet->GroupAppends, 1);
    QCOMPARE(master->DataSet()->RecordCount(), 1);
    QCOMPARE(master->CurrentDetailNum, 1);
    QCOMPARE(IntOf(detail, "SeniorDetailNum"), 1);
    QCOMPARE(IntOf(detail, "DetailNum1"), 1);
}

void TestSheetData::checkLengths_data() {
    // Names and types must match the QFETCH lines in checkLengths. The field kind travels as an
    // int and is cast back there.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("fails");
    const int wide = int(TFieldKind::WideString);
    const int flt = int(TFieldKind::Float);
    // The size counts bytes, two for a Chinese character and one for a letter. 30 characters need
    // 60 bytes and fail, 25 need exactly 50 and pass, so the limit itself is allowed; 51 letters
    // are one byte too many.
    QTest::newRow("30 Chinese characters in 50 bytes") << wide << 50 << QVariant(QString(30, u'中')) << true;
    QTest::newRow("25 Chinese characters in 50 bytes") << wide << 50 << QVariant(QString(25, u'中')) << false;
    QTest::newRow("51 letters in 50 bytes") << wide << 50 << QVariant(QString(51, u'a')) << true;
    QTest::newRow("fixed text too long")
        << int(TFieldKind::String) << 4 << QVariant(QStringLiteral("abcde")) << true;
    QTest::newRow("memo has no limit")
        << int(TFieldKind::Memo) << 0 << QVariant(QString(5000, u'中')) << false;
    // For numbers the size plays no part. What counts is the magnitude, with a bound between 1e39
    // and 2e39 that holds for both signs and for Float and Bcd alike.
    QTest::newRow("2e39") << flt << 0 << QVariant(2e39) << true;
    QTest::newRow("1e39") << flt << 0 << QVariant(1e39) << false;
    QTest::newRow("-2e39") << flt << 0 << QVariant(-2e39) << true;
    QTest::newRow("numeric 2e39") << int(TFieldKind::Bcd) << 0 << QVariant(2e39) << true;
    QTest::newRow("empty text") << wide << 2 << QVariant(QString()) << false;
}

void TestSheetData::checkLengths() {
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(QVariant, value);
    QFETCH(bool, fails);
    // Takes the messages that would otherwise be shown to a user and records them, so the test can
    // count them and look at their kind.
    TScriptedPrompter prompter;
    TStandInController c;
    TSheetData* data = c.AddTable(QStringLiteral("T"), {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                                                        Col(QStringLiteral("V"), TFieldKind(kind), size)});
    // The message names a column by its display label. A label unlike the column name V shows that
    // the label is the one used.
    data->DataSet()->FieldByName(QStringLiteral("V")).SetDisplayLabel(QStringLiteral("面积"));
    QVERIFY(data->DataSet()->Append());
    data->DataSet()->FieldByName(QStringLiteral("V")).SetValue(value);
    // Called directly first, then reached again through Post. The single prompt expected after
    // both calls means the check itself only returns text, and the message is shown once for the
    // refused post.
    QCOMPARE(data->CheckLengths().contains(QStringLiteral("面积")), fails);
    // The post is refused with the message and the row stays being edited.
    QCOMPARE(data->DataSet()->Post(), !fails);
    // A refused row must stay in Insert so the user can correct it; an accepted one has left that
    // state.
    QCOMPARE(data->DataSet()->State() == TDataSetState::Insert, fails);
    QCOMPARE(prompter.Calls().size(), fails ? 1 : 0);
    if (fails)
        QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Error);
}

void TestSheetData::checkLengthsMessage() {
    TStandInController c;
    TSheetData* data = c.AddTable(QStringLiteral("T"), {Col(QStringLiteral("A"), TFieldKind::WideString, 4),
                                                        Col(QStringLiteral("B"), TFieldKind::WideString, 4),
                                                        Col(QStringLiteral("C"), TFieldKind::Float)});
    data->DataSet()->FieldByName(QStringLiteral("A")).SetDisplayLabel(QStringLiteral("甲"));
    data->DataSet()->Append();
    data->DataSet()->FieldByName(QStringLiteral("A")).SetValue(QStringLiteral("一二三"));
    data->DataSet()->FieldByName(QStringLiteral("B")).SetValue(QStringLiteral("ok"));
    data->DataSet()->FieldByName(QStringLiteral("C")).SetValue(5e39);
    // A needs 6 bytes where 4 are allowed, and C is beyond the number bound, while "ok" in B fits
    // and must not be named. A appears under its label, C under its column name because it was
    // given no label, both in column order.
    QCOMPARE(data->CheckLengths(), QStringLiteral("字段  甲 C  的输入值的长度超出了定义的长度!"));
}

void TestSheetData::integerColumnRefusesHugeValue() {
    // An integer column cannot even hold 2e39: the value is refused when typed.
    TStandInController c;
    TSheetData* data = c.AddTable(QStringLiteral("T"), {Col(QStringLiteral("N"), TFieldKind::Integer)});
    data->DataSet()->Append();
    // The refusal arrives as an exception from SetValue and not as a message at post time, so code
    // writing such a column has to be ready to catch it.
    QVERIFY_THROWS_EXCEPTION(EQxError, data->DataSet()->FieldByName(QStringLiteral("N")).SetValue(2e39));
}

void TestSheetData::postErrorKeepsTheRow() {
    TScriptedPrompter prompter;
    TStandInController c;
    TFieldDef def = Col(QStringLiteral("N"), TFieldKind::Bcd, 0, 2);
    // 123456 has six digits before the point, more than a precision of 5 can hold, yet lies far
    // below the bound CheckLengths uses. The error thus arises in the post itself and has its own
    // text.
    def.Precision = 5;
    TSheetData* data = c.AddTable(QStringLiteral("T"), {def});
    data->DataSet()->Append();
    data->DataSet()->FieldByName(QStringLiteral("N")).SetValue(123456.0);
    QVERIFY(!data->DataSet()->Post());
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("整型或实数类型数据的值超出了定义的长度！")});
    QCOMPARE(data->DataSet()->State(), TDataSetState::Insert);
}

void TestSheetData::insertAndDeleteCanBeForbidden() {
    TStandInController c;
    TSheetData* data = c.AddTable(QStringLiteral("D"), DetailColumns(), {{1, 1, 0, 0, QVariant(), "x"}});
    data->AllowInsert = false;
    data->AllowDelete = false;
    // A forbidden insert or delete is reported by a false return, without an exception, and leaves
    // the rows untouched.
    QVERIFY(!data->DataSet()->Append());
    QVERIFY(!data->DataSet()->Delete());
    QCOMPARE(data->DataSet()->RecordCount(), 1);
}

void TestSheetData::deletingMasterDeletesItsDetails() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 3);
    TSheetData* master =
        c.AddTable(QStringLiteral("M"), MasterColumns(), {{1, 1, 0, "a"}, {1, 2, 0, "b"}}, sheet);
    TSheetData* detail = c.AddTable(
        QStringLiteral("MD9"), DetailColumns(),
        {{1, 1, 1, 0, QVariant(), "a1"}, {1, 2, 2, 0, QVariant(), "b1"}, {1, 3, 2, 0, QVariant(), "b2"}},
        sheet);
    detail->Master = master;
    master->Details << detail;
    TCustomField* name = sheet->AddField(11, QStringLiteral("Name"), master);
    name->UpdateField = QStringLiteral("99=1");
    master->DataSet()->Last(); // row 2: its two details are shown
    QCOMPARE(detail->DataSet()->RecordCount(), 2);

    // Drops whatever the setup and the move to row 2 recorded, so the list compared below holds
    // only what the delete caused.
    sheet->Recalculations.clear();
    QVERIFY(master->DataSet()->Delete());
    // Nothing is saved on the way: the master row and its details are written
    // together by the sheet's next save.
    QCOMPARE(sheet->Saves, 0);
    QVERIFY(sheet->Modified);
    // Every field of the table tells its dependents.
    QCOMPARE(sheet->Recalculations, QStringList{QStringLiteral("1|99=1")});
    // The detail still shows only the rows of one master row. Without taking the filter off, the
    // count would not tell deleted rows from hidden ones. Of the three rows only a1, which belongs
    // to master row 1, may be left.
    detail->DataSet()->ApplyFilter(QString());
    QCOMPARE(detail->DataSet()->RecordCount(), 1);
    QCOMPARE(detail->DataSet()->FieldByName(QStringLiteral("X")).AsString(), QStringLiteral("a1"));
    // Scrolling works again after the delete.
    master->DataSet()->First();
    QCOMPARE(master->CurrentDetailNum, 1);
}

void TestSheetData::scrollingFiltersDetails() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 3);
    TSheetData* master = c.AddTable(QStringLiteral("M"), MasterColumns(),
                                    {{1, 1, 0, "a"}, {1, 2, 0, "b"}, {1, 3, 0, "c"}}, sheet);
    TSheetData* detail = c.AddTable(
        QStringLiteral("MD9"), DetailColumns(),
        {{1, 1, 1, 0, QVariant(), "a1"}, {1, 2, 3, 0, QVariant(), "c1"}, {1, 3, 3, 0, QVariant(), "c2"}},
        sheet);
    detail->Master = master;
    master->Details << detail;
    master->DataSet()->First();
    // Only a1 has SeniorDetailNum 1. The filter compares that column with the master's current
    // number, not the detail's own DetailNum1.
    QCOMPARE(detail->DataSet()->RecordCount(), 1);
    master->DataSet()->Next();
    QCOMPARE(master->CurrentDetailNum, 2);
    // A master row without details must show an empty detail table and not keep the rows of the
    // one before.
    QCOMPARE(detail->DataSet()->RecordCount(), 0);
    // The last row counts too, although the cursor then reports the end.
    master->DataSet()->Last();
    QCOMPARE(master->CurrentDetailNum, 3);
    QCOMPARE(detail->DataSet()->RecordCount(), 2);
    // Without scroll events nothing follows.
    master->EnableScrollEvents(false);
    master->DataSet()->First();
    // The cursor is on row 1 now, but the number still says 3. Code that turns scroll events off
    // must expect CurrentDetailNum, and the details filtered by it, to lag behind.
    QCOMPARE(master->CurrentDetailNum, 3);
}

void TestSheetData::newRowGetsDefaultsAndCalculations() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 1);
    TSheetData* detail =
        c.AddTable(QStringLiteral("D"),
                   {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                    Col(QStringLiteral("DetailNum1"), TFieldKind::Integer),
                    Col(QStringLiteral("Kind"), TFieldKind::WideString, 20),
                    Col(QStringLiteral("A"), TFieldKind::Float), Col(QStringLiteral("B"), TFieldKind::Float)},
                   {{1, 1, "国有", 2.0, 4.0}}, sheet);
    TCustomField* kind = sheet->AddField(1, QStringLiteral("Kind"), detail, 101, 4, 9);
    TCustomField* a = sheet->AddField(2, QStringLiteral("A"), detail, 101, 2, 9);
    auto* b = sheet->AddField<TNumCalField>(3, QStringLiteral("B"), detail, 104, 2, 9);
    // #2# stands for the value of the sheet's field number 2, which is column A, so B is twice A.
    b->SetCharInfo(QStringLiteral("#2#*2"));
    // The first row already has a value: the default is kept for new rows all the same.
    kind->ApplyDefault(QStringLiteral("集体"));
    QCOMPARE(detail->DataSet()->FieldByName(QStringLiteral("Kind")).AsString(), QStringLiteral("国有"));
    // A's default feeds B's formula, so on a new row the defaults must be in before the
    // calculation runs: 1.5 * 2 = 3. The first row holds 2 and 4, so a B of 3 cannot have been
    // copied from it.
    a->ApplyDefault(QStringLiteral("1.5"));

    QVERIFY(detail->DataSet()->Append());
    QCOMPARE(detail->DataSet()->FieldByName(QStringLiteral("Kind")).AsString(), QStringLiteral("集体"));
    QCOMPARE(detail->DataSet()->FieldByName(QStringLiteral("B")).AsFloat(), 3.0);
}

void TestSheetData::insertRefusedWhileRowIsInvalid() {
    TScriptedPrompter prompter;
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 1);
    TSheetData* data =
        c.AddTable(QStringLiteral("D"), DetailColumns(), {{1, 1, 0, 0, QVariant(), "x"}}, sheet);
    sheet->ValidateMessage = QStringLiteral("表单[测试表]的字段：“X”不能为空");
    // Validation before an insert applies only to a row being edited, so the refusal needs this
    // step.
    data->DataSet()->Edit();
    QVERIFY(!data->DataSet()->Append());
    QCOMPARE(prompter.Texts(), QStringList{sheet->ValidateMessage});
    QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Warning);
    QCOMPARE(data->DataSet()->RecordCount(), 1);
    // In browse state nothing is validated.
    data->DataSet()->Cancel();
    // The validation text is still set, yet the insert goes through, because Cancel has put the
    // table back into browse state.
    QVERIFY(data->DataSet()->Append());
}

void TestSheetData::multiRecordSheetSavesBeforeInsert() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 3);
    TSheetData* data = c.AddTable(QStringLiteral("M"), MasterColumns(), {{1, 1, 0, "a"}}, sheet);
    data->DataSet()->Edit();
    QVERIFY(data->DataSet()->Append());
    QCOMPARE(sheet->Saves, 1);
}

void TestSheetData::carriedValues() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 3);
    TSheetData* data = c.AddTable(QStringLiteral("M"), MasterColumns(), {{1, 1, 0, "上一条"}}, sheet);
    TCustomField* name = sheet->AddField(1, QStringLiteral("Name"), data);
    // False marks the field as one whose value passes from the previous row into a new one.
    name->FieldReWrite = false;
    // The carried value has to be written even though the column is read-only, and the flag must
    // be back in place afterwards.
    data->DataSet()->FieldByName(QStringLiteral("Name")).SetReadOnly(true);
    QVERIFY(data->DataSet()->Append());
    QCOMPARE(data->DataSet()->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("上一条"));
    QVERIFY(data->DataSet()->FieldByName(QStringLiteral("Name")).ReadOnly());
    // The values held for carrying must be used up by the new row, or they could turn up in a
    // later one.
    QVERIFY(sheet->Carry.isEmpty());
    // Fields that may be rewritten (what the loader gives every field) are not carried.
    name->FieldReWrite = true;
    data->DataSet()->Post();
    QVERIFY(data->DataSet()->Append());
    // The row posted just before holds the carried name, so a null here shows that nothing was
    // taken over.
    QVERIFY(data->DataSet()->FieldByName(QStringLiteral("Name")).IsNull());
}

void TestSheetData::versionedSheetEditableOnNewest() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 2);
    TSheetData* data = c.AddTable(QStringLiteral("V"), MasterColumns(),
                                  {{1, 1, 0, "v1"}, {1, 2, 0, "v2"}, {1, 3, 0, "v3"}}, sheet);
    data->DataSet()->First();
    QVERIFY(!sheet->Editable);
    data->DataSet()->Last();
    QVERIFY(sheet->Editable);
    // Going back to version 2 must take the right to edit away again, not merely fail to grant it.
    // The append that follows therefore starts from a locked version.
    data->DataSet()->Prior();
    QVERIFY(!sheet->Editable);
    // A new version is the newest.
    data->DataSet()->Append();
    QVERIFY(sheet->Editable);
}

void TestSheetData::versionedDetailFollowsMaster() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 2);
    // The master is added without the sheet and is never scrolled here, so Editable can only
    // follow the detail's moves. Detail rows 1 and 2 belong to versions 1 and 2, and only the
    // second of these is the newest.
    TSheetData* master = c.AddTable(QStringLiteral("V"), MasterColumns(), {{1, 1, 0, "v1"}, {1, 2, 0, "v2"}});
    TSheetData* detail = c.AddTable(QStringLiteral("VD2"), DetailColumns(),
                                    {{1, 1, 1, 0, QVariant(), "a"}, {1, 2, 2, 0, QVariant(), "b"}}, sheet);
    detail->Master = master;
    detail->DataSet()->First();
    QVERIFY(!sheet->Editable);
    detail->DataSet()->Last();
    QVERIFY(sheet->Editable);
}

void TestSheetData::openKeepsColumnSettings() {
    // Declared before the data module so that it is destroyed after it: the directory goes only
    // once the module using the file is gone.
    QTemporaryDir dir;
    TDataMain dm;
    dm.CreateRec(dir.filePath(QStringLiteral("case.mdb")));
    sqlite3* db = Sql::Handle(dm.RecConn());
    Sql::Exec(db, QStringLiteral("create table T (RecID integer not null, DetailNum1 integer not null, "
                                 "Name varchar(20), primary key (RecID, DetailNum1))"));
    // The row with RecID 2 must be kept out by the bound key. If it came in, LastDetailNum would
    // be 9 instead of 2.
    Sql::Exec(db, QStringLiteral("insert into T values (1, 1, 'a'), (1, 2, 'b'), (2, 9, 'other case')"));
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 3);
    // Built by hand because this table needs a real query behind it. The controller owns the
    // object, and the raw pointer stays good as long as the controller lives.
    c.Data.push_back(std::make_unique<TSheetData>());
    TSheetData* data = c.Data.back().get();
    data->PhysicalName = QStringLiteral("T");
    data->Sheet = sheet;
    const QString sql = QStringLiteral("select * from T where RecID = ?");
    // The query text and its values are handed over along with the opened rows, since Open later
    // has to run the same query again. The key state is set up after this, as the last number is
    // read from the rows.
    data->SetRecordset(OpenRec(sql, {1}), sql, {1});
    data->InitKeyState(1);
    QCOMPARE(data->LastDetailNum, 2);
    TDataField& name = data->DataSet()->FieldByName(QStringLiteral("Name"));
    name.SetReadOnly(true);
    name.SetDisplayLabel(QStringLiteral("名称"));
    name.SetTag(1);
    name.SetEditMask(QStringLiteral(">LL"));
    int changes = 0;
    name.OnChange = [&changes](TDataField&) {
        ++changes;
    };
    data->DataSet()->First();
    QCOMPARE(data->CurrentDetailNum, 1);

    // Written straight to the database, so the table cannot know of it until it is opened again.
    // The gap after 2 makes the last number 5 although there are only three rows.
    Sql::Exec(db, QStringLiteral("insert into T values (1, 5, 'e')"));
    data->Open();
    QCOMPARE(data->DataSet()->RecordCount(), 3);
    QCOMPARE(data->LastDetailNum, 5);
    QCOMPARE(data->SortString, QStringLiteral("DetailNum1 ASC"));
    QVERIFY(!data->Empty);
    // Looked up afresh instead of using the earlier reference, which is not relied on once Open
    // has replaced the rows. The settings and the change handler must be found on whatever column
    // object is there now.
    TDataField& again = data->DataSet()->FieldByName(QStringLiteral("Name"));
    QVERIFY(again.ReadOnly());
    QCOMPARE(again.DisplayLabel(), QStringLiteral("名称"));
    QCOMPARE(again.Tag(), 1);
    QCOMPARE(again.EditMask(), QStringLiteral(">LL"));
    QVERIFY(again.OnChange);
    // The row shown before is shown again.
    QCOMPARE(data->DataSet()->FieldByName(QStringLiteral("DetailNum1")).AsInteger(), 1);

    // A table that went away leaves the rows as they were.
    Sql::Exec(db, QStringLiteral("drop table T"));
    // The query now fails. Open must neither throw nor empty the table, so the three rows read
    // before remain.
    data->Open();
    QCOMPARE(data->DataSet()->RecordCount(), 3);
}

void TestSheetData::assignSharesRows() {
    TStandInController c;
    TSheetData* old = c.AddTable(QStringLiteral("D"), DetailColumns(), {{1, 4, 0, 0, QVariant(), "x"}});
    TDataField& x = old->DataSet()->FieldByName(QStringLiteral("X"));
    x.SetReadOnly(true);
    x.SetEditMask(QStringLiteral("999"));
    x.OnChange = [](TDataField&) {
    };
    // A local object outside the controller, destroyed before it and thus before the table it was
    // assigned from.
    TSheetData copy;
    copy.Assign(*old);
    QCOMPARE(copy.KeyValue, 1);
    QCOMPARE(copy.LastDetailNum, 4);
    QCOMPARE(copy.DetailFieldName, QStringLiteral("DetailNum1"));
    TDataField& mine = copy.DataSet()->FieldByName(QStringLiteral("X"));
    // The column settings and the change handler come over along with the rows, not just the data.
    QVERIFY(mine.ReadOnly());
    QCOMPARE(mine.EditMask(), QStringLiteral("999"));
    QVERIFY(mine.OnChange);
    // One set of rows behind both.
    {
        // Appending through the old table alone is what shows the sharing: the copy counts two
        // rows without being opened or assigned again.
        TSuspendEvents quiet(*old->DataSet());
        old->DataSet()->Append();
        old->DataSet()->FieldByName(QStringLiteral("DetailNum1")).SetValue(5);
        old->DataSet()->Post();
    }
    QCOMPARE(copy.DataSet()->RecordCount(), 2);
}

void TestSheetData::readOnlyAndSort() {
    TStandInController c;
    TSheetData* data = c.AddTable(QStringLiteral("D"), DetailColumns(),
                                  {{1, 1, 0, 0, QVariant(), "b"}, {1, 2, 0, 0, QVariant(), "a"}});
    // Set once on the table, the flag has to reach each of its columns.
    data->SetReadOnly(true);
    for (int i = 0; i < data->DataSet()->FieldCount(); ++i)
        QVERIFY(data->DataSet()->Field(i)->ReadOnly());
    // The rows were loaded as "b", "a", so "a" can come first only if the sort took effect.
    data->SetSortString(QStringLiteral("X ASC"));
    data->DataSet()->First();
    QCOMPARE(data->DataSet()->FieldByName(QStringLiteral("X")).AsString(), QStringLiteral("a"));
    // A sort on a column the table lacks is kept as text and changes nothing.
    data->SetSortString(QStringLiteral("Nope DESC"));
    QCOMPARE(data->SortString, QStringLiteral("Nope DESC"));
}

// Supplies main() and runs the slots. The moc include after it is needed because a class with
// Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestSheetData)
#include "tst_sheet_data.moc"
