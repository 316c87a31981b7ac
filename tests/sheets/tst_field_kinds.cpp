// Field kinds that copy, show or state: copy fields (109) with their four pairings,
// the system date (113), check boxes (123) acting as a choice in a group box,
// document check and property fields (160, 161), browse fields (108) and browse
// grids (115).

#include "qxSheetStandIn.h"
#include "sheets/controls/qxDBControls.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/utControlBinding.h"
#include "sheets/controls/utDataLink.h"
#include "sheets/controls/utLayoutClasses.h"
#include "sheets/fields/utBrowseFields.h"
#include "sheets/fields/utDetailTableField.h"
#include "sheets/fields/utSheetHooks.h"
#include "sheets/fields/utStateFields.h"

#include "data/utAppState.h"
#include "platform/qxPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The control is made by its class name through the layout registry and then cast, so className
// and T have to name the same class: qobject_cast gives null for another one, and the tests here
// dereference the result at once. A control with a data link gets its column name before it has a
// data source, so a later SetControlDataSource finds the name in place. Controls without a link,
// such as one made for layout alone, can leave dataField out.
template <class T>
T* Make(const char* className, QWidget* parent, const QString& dataField = QString()) {
    QWidget* w = TLayoutClassRegistry::Instance().Create(QLatin1String(className), parent);
    if (TLayoutControl* lc = LayoutControl(w); lc && lc->DataLink())
        lc->DataLink()->DataField = dataField;
    return qobject_cast<T*>(w);
}

// Row literals for these tables are positional: {1, 2, 0, "b"} is record 1, detail row 2, no
// senior row, value "b". DetailNum1 is what the pairing tests match on, and SeniorDetailNum is 0
// except where a test sets up master tables. The last column has size 20, on which the length test
// relies.
QList<TFieldDef> DetailDefs(const QString& column) {
    return {Col(QStringLiteral("RecID"), TFieldKind::Integer),
            Col(QStringLiteral("DetailNum1"), TFieldKind::Integer),
            Col(QStringLiteral("SeniorDetailNum"), TFieldKind::Integer),
            Col(column, TFieldKind::WideString, 20)};
}

// Reads by row index, with no cursor move of its own, because several tests check RecNo after
// calling it. Indexes start at 0 here while RecNo starts at 1. RecordCount follows the filter in
// force, so a test that wants the rows hidden by a filter has to lift it first.
QStringList Column(TSheetData* data, const QString& column) {
    TDataSet* ds = data->DataSet();
    QStringList values;
    const int c = ds->FieldByName(column).Index();
    for (int row = 0; row < ds->RecordCount(); ++row) {
        const QVariant v = ds->ValueAt(row, c);
        // A null has to stay distinct from an empty string, since the copy and check fields treat
        // a null column as not yet filled.
        values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    return values;
}

// Builds the copy field shared by the copy tests: field 20 on column C of the own table, kind 109,
// reading SRC from the table named by source. A nonzero senior is passed where C belongs to rows
// of a detail table; the default 0 is used for main tables and for the tests that fill an empty
// table. The own table must exist already, while the source is given by name and not by pointer.
TCopyField* AddCopy(TStandInSheet* sheet, TSheetData* own, const QString& source, int senior = 0) {
    auto* copy = sheet->AddField<TCopyField>(20, QStringLiteral("C"), own, 109, 4, senior);
    copy->SourcePhyName = source;
    copy->SourceFieldName = QStringLiteral("SRC");
    // Goes through the setter because the field derives DependsOn from the number;
    // copyBetweenMainTables expects the text "55" from it.
    copy->SetIntInfo(55);
    // A row holding exactly this text counts as unfilled and may be overwritten. The expected
    // results with "待定" in the own column depend on it.
    copy->DefaultValue = QStringLiteral("待定");
    return copy;
}

} // namespace

class TestFieldKinds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyBetweenMainTables_data();
    void copyBetweenMainTables();
    void copyIntoEveryDetailRow();
    void copyPairsDetailRowsByNumber();
    void copyIntoARefusedRowIsReportedOnce_data();
    void copyIntoARefusedRowIsReportedOnce();
    void copyFromCurrentDetailRow();
    void copyFillsEmptyTable();
    void copyFillsEmptyTableUnderMasters();
    void copyNotIntoDetailTableOfKind102();
    void sysDate();
    void sysDateBits_data();
    void sysDateBits();
    void checkBoxesOfAGroupBoxAreAChoice();
    void checkField();
    void documentCheck();
    void stateFieldsOnEveryDetailRow();
    void documentRowOpensTheRelationWindow();
    void browseField();
    void browseFollowsDetailRow();
    void browseDetailGrid();
    void detailTableHandOver();
};

// The own value gives way when it is null or equals the default, and then only to a source with
// visible text. Two blanks count as no text, so a null stays null and does not become "  ", and a
// null source leaves "待定" standing. QVariant turns the char literals into QString, so the expected
// values compare as strings.
void TestFieldKinds::copyBetweenMainTables_data() {
    QTest::addColumn<QVariant>("own");
    QTest::addColumn<QVariant>("source");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("empty is filled") << QVariant() << QVariant("甲") << QVariant("甲");
    QTest::newRow("typed value stays") << QVariant("用户") << QVariant("甲") << QVariant("用户");
    QTest::newRow("default is refilled") << QVariant("待定") << QVariant("甲") << QVariant("甲");
    QTest::newRow("blank source") << QVariant() << QVariant("  ") << QVariant();
    QTest::newRow("no source value") << QVariant("待定") << QVariant() << QVariant("待定");
}

// Both tables have a single row, so both flags of Calculate reach the same value and must agree.
// The case "default is refilled" runs 待定 to 甲 in the first pass; in the second, 甲 is neither null
// nor the default and stays.
void TestFieldKinds::copyBetweenMainTables() {
    QFETCH(QVariant, own);
    QFETCH(QVariant, source);
    QFETCH(QVariant, result);
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* o = c.AddTable(QStringLiteral("O"),
                               {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                                Col(QStringLiteral("C"), TFieldKind::WideString, 20)},
                               {{1, own}}, sheet);
    c.AddTable(QStringLiteral("S"),
               {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                Col(QStringLiteral("SRC"), TFieldKind::WideString, 20)},
               {{1, source}});
    TCopyField* copy = AddCopy(sheet, o, QStringLiteral("S"));
    QCOMPARE(copy->DependsOn, QStringLiteral("55"));
    // A copy field is not a plain kind, in contrast to the document property field checked at the
    // end of documentCheck.
    QVERIFY(!copy->PlainKind);
    copy->Calculate(true);
    QCOMPARE(o->DataSet()->FieldByName(QStringLiteral("C")).Value(), result);
    // The repeat shows that the copy is stable: a value it has written itself is treated from then
    // on like a typed one.
    copy->Calculate(false);
    QCOMPARE(o->DataSet()->FieldByName(QStringLiteral("C")).Value(), result);
}

// One source row feeds a whole detail table. Row 1 is null and row 3 holds the default, so both
// take 甲, while the typed 用户 in row 2 stays. The walk has to visit rows other than the current one
// and come back.
void TestFieldKinds::copyIntoEveryDetailRow() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* o = c.AddTable(QStringLiteral("OD"), DetailDefs(QStringLiteral("C")),
                               {{1, 1, 0, QVariant()}, {1, 2, 0, "用户"}, {1, 3, 0, "待定"}}, sheet);
    c.AddTable(QStringLiteral("S"),
               {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                Col(QStringLiteral("SRC"), TFieldKind::WideString, 20)},
               {{1, "甲"}});
    TCopyField* copy = AddCopy(sheet, o, QStringLiteral("S"), 9);
    // The cursor is put in the middle, so a walk that ended on the first or last row would fail
    // the RecNo check below.
    o->DataSet()->SetRecNo(2);
    copy->Calculate(false);
    QCOMPARE(Column(o, QStringLiteral("C")), (QStringList{"甲", "用户", "甲"}));
    QCOMPARE(o->DataSet()->RecNo(), 2);
}

// Rows meet by DetailNum1 and not by position. Own rows 1, 2, 3 face source rows 2, 3, 4: row 1
// has no partner and stays null, row 2 takes "b", row 3 has a partner but keeps its "x", and
// source row 4 adds no own row. By position, row 1 would have taken "b".
void TestFieldKinds::copyPairsDetailRowsByNumber() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* o = c.AddTable(QStringLiteral("OD"), DetailDefs(QStringLiteral("C")),
                               {{1, 1, 0, QVariant()}, {1, 2, 0, QVariant()}, {1, 3, 0, "x"}}, sheet);
    TSheetData* s = c.AddTable(QStringLiteral("SD"), DetailDefs(QStringLiteral("SRC")),
                               {{1, 2, 0, "b"}, {1, 3, 0, "c"}, {1, 4, 0, "d"}});
    TCopyField* copy = AddCopy(sheet, o, QStringLiteral("SD"), 9);
    // The source cursor stands on its third row before the copy and must stand there afterwards,
    // whatever lookups the pairing makes.
    s->DataSet()->Last();
    // The flag is true and the own cursor stands on row 1, yet row 2 is filled: with both sides
    // detail tables the copy goes through the rows in either mode.
    copy->Calculate(true);
    QCOMPARE(Column(o, QStringLiteral("C")), (QStringList{"<null>", "b", "x"}));
    QCOMPARE(o->DataSet()->RecNo(), 1);
    QCOMPARE(s->DataSet()->RecNo(), 3);
    // Both tables must come out with change tracking and scroll events on. Were one left off,
    // later edits or row moves on that table would go unnoticed by the sheet.
    QVERIFY(o->ChangeTracking && s->ChangeTracking && o->ScrollEventsEnabled() && s->ScrollEventsEnabled());
}

// The name chosen here selects the source table as well as the calculation mode: "S" is a single
// row copied to the own rows, "SD" a detail table matched by number. Both routes have to stop at
// the first refusal.
void TestFieldKinds::copyIntoARefusedRowIsReportedOnce_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("into every row") << "S";
    QTest::newRow("paired by number") << "SD";
}

void TestFieldKinds::copyIntoARefusedRowIsReportedOnce() {
    // The copied text is longer than the own column holds: the first row it goes into
    // is refused by the sheet's length check, which says so once; that row keeps what
    // it had, and the walk goes no further.
    QFETCH(QString, source);
    // Twenty characters, which would fit a size of 20 if characters were counted. Column sizes are
    // measured in bytes with two for such a character, as the cutting test of the field model
    // shows, so this is 40 against 20.
    const QString tooLong = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* o = c.AddTable(QStringLiteral("OD"), DetailDefs(QStringLiteral("C")),
                               {{1, 1, 0, QVariant()}, {1, 2, 0, "用户"}, {1, 3, 0, QVariant()}}, sheet);
    if (source == QLatin1String("S"))
        c.AddTable(QStringLiteral("S"),
                   {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                    Col(QStringLiteral("SRC"), TFieldKind::WideString, 100)},
                   {{1, tooLong}});
    else
        c.AddTable(QStringLiteral("SD"),
                   {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                    Col(QStringLiteral("DetailNum1"), TFieldKind::Integer),
                    Col(QStringLiteral("SeniorDetailNum"), TFieldKind::Integer),
                    Col(QStringLiteral("SRC"), TFieldKind::WideString, 100)},
                   {{1, 1, 0, tooLong}, {1, 3, 0, tooLong}});
    // Both routes hold two rows that would be refused, numbers 1 and 3, so a walk that carried on
    // past the first refusal would raise a second message.
    TCopyField* copy = AddCopy(sheet, o, source, 9);
    // Has to exist before Calculate, since it is what records the message raised during the copy.
    TScriptedPrompter prompter;
    copy->Calculate(source == QLatin1String("SD"));
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Error);
    // Row 1 is back to null with no shortened text in it, row 2 was typed and is not a target, and
    // row 3 was not reached.
    QCOMPARE(Column(o, QStringLiteral("C")), (QStringList{"<null>", "用户", "<null>"}));
    // The edit begun for the refused row must be closed again; left open, it would be carried into
    // the next move or post.
    QCOMPARE(o->DataSet()->State(), TDataSetState::Browse);
    QVERIFY(o->ChangeTracking && o->ScrollEventsEnabled());
}

// With a main table as the own side there is no row number to pair by, so the source's current row
// decides. The cursor is moved to the last row, and "c" arrives instead of the "a" of the first.
void TestFieldKinds::copyFromCurrentDetailRow() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* o = c.AddTable(QStringLiteral("O"),
                               {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                                Col(QStringLiteral("C"), TFieldKind::WideString, 20)},
                               {{1, QVariant()}}, sheet);
    TSheetData* s =
        c.AddTable(QStringLiteral("SD"), DetailDefs(QStringLiteral("SRC")), {{1, 1, 0, "a"}, {1, 2, 0, "c"}});
    TCopyField* copy = AddCopy(sheet, o, QStringLiteral("SD"));
    s->DataSet()->Last();
    copy->Calculate(true);
    QCOMPARE(o->DataSet()->FieldByName(QStringLiteral("C")).AsString(), QStringLiteral("c"));
}

// An empty own table gets a new row for each source row, carrying the row number over with the
// value: (1, "a") and (2, "b"). Afterwards the table must be at rest, with no record pending and
// no edit open.
void TestFieldKinds::copyFillsEmptyTable() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 3);
    TSheetData* o = c.AddTable(QStringLiteral("OV"), DetailDefs(QStringLiteral("C")), {}, sheet);
    c.AddTable(QStringLiteral("SV"), DetailDefs(QStringLiteral("SRC")), {{1, 1, 0, "a"}, {1, 2, 0, "b"}});
    // States the precondition: the filling route is taken for a table that has no rows.
    QVERIFY(o->Empty);
    TCopyField* copy = AddCopy(sheet, o, QStringLiteral("SV"));
    copy->Calculate(false);
    QCOMPARE(Column(o, QStringLiteral("C")), (QStringList{"a", "b"}));
    QCOMPARE(Column(o, QStringLiteral("DetailNum1")), (QStringList{"1", "2"}));
    QVERIFY(!o->NewRecordPending);
    QCOMPARE(o->DataSet()->State(), TDataSetState::Browse);
    // Once filled, rows are paired by number.
    copy->Calculate(false);
    // The second pass finds rows 1 and 2 present and matches them to source rows 1 and 2.
    // Appending again would give four rows.
    QCOMPARE(o->DataSet()->RecordCount(), 2);
}

// Source and own table both hang under a master, and a filter shows the rows of master row 1
// alone. The copy has to reach source row (2, "b") under master row 2, which the filter hides, and
// still leave the filter of the source as it was.
void TestFieldKinds::copyFillsEmptyTableUnderMasters() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 3);
    TSheetData* ownMaster =
        c.AddTable(QStringLiteral("OM"), DetailDefs(QStringLiteral("X")), {{1, 1, 0, "m"}});
    TSheetData* sourceMaster =
        c.AddTable(QStringLiteral("SM"), DetailDefs(QStringLiteral("X")), {{1, 1, 0, "m"}});
    TSheetData* o = c.AddTable(QStringLiteral("OMD"), DetailDefs(QStringLiteral("C")), {}, sheet);
    TSheetData* s = c.AddTable(QStringLiteral("SMD"), DetailDefs(QStringLiteral("SRC")),
                               {{1, 1, 1, "a"}, {1, 2, 2, "b"}});
    o->Master = ownMaster;
    s->Master = sourceMaster;
    // The two filters are set by hand here and play the part of a master positioned on its row 1.
    o->DataSet()->ApplyFilter(QStringLiteral("SeniorDetailNum = 1"));
    s->DataSet()->ApplyFilter(QStringLiteral("SeniorDetailNum = 1"));
    TCopyField* copy = AddCopy(sheet, o, QStringLiteral("SMD"));
    copy->Calculate(false);
    // Every source row was copied, each under the master row of its source.
    o->DataSet()->ApplyFilter(QString());
    // With the own filter lifted both rows can be counted; under it, "b" with senior number 2
    // would be missing from the list.
    QCOMPARE(Column(o, QStringLiteral("C")), (QStringList{"a", "b"}));
    QCOMPARE(Column(o, QStringLiteral("SeniorDetailNum")), (QStringList{"1", "2"}));
    // The filter text and the count of 1 together show that the source view was restored, and not
    // just its text.
    QCOMPARE(s->DataSet()->Filter(), QStringLiteral("SeniorDetailNum = 1"));
    QCOMPARE(s->DataSet()->RecordCount(), 1);
}

// The counterpart to copyFillsEmptyTable: the own table is empty and the source has a row, but the
// senior field of the copy is a detail table of kind 102. No row may be added then, so the own
// table stays empty.
void TestFieldKinds::copyNotIntoDetailTableOfKind102() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* o = c.AddTable(QStringLiteral("OD"), DetailDefs(QStringLiteral("C")), {}, sheet);
    c.AddTable(QStringLiteral("SD"), DetailDefs(QStringLiteral("SRC")), {{1, 1, 0, "a"}});
    // Number 9 is the link between the two fields: AddCopy is given the same number as its senior,
    // and the kind is found through it.
    sheet->AddField(9, QStringLiteral("OD"), o, 102);
    TCopyField* copy = AddCopy(sheet, o, QStringLiteral("SD"), 9);
    copy->Calculate(false);
    QVERIFY(o->DataSet()->IsEmpty());
}

// Covers three rules in turn: an empty column takes the current time, a column with a value keeps
// it, and a read-only field writes nothing even into an empty column.
void TestFieldKinds::sysDate() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* t = c.AddTable(
        QStringLiteral("T"),
        {Col(QStringLiteral("RecID"), TFieldKind::Integer), Col(QStringLiteral("D"), TFieldKind::DateTime)},
        {{1, QVariant()}}, sheet);
    auto* date = sheet->AddField<TSysDateField>(1, QStringLiteral("D"), t, 113, 6);
    date->SetReadOnly(false);
    // With no bits set the field is neither editable nor shown with a time, which is why the
    // column ends up read-only further down although the field itself is writable.
    date->SetIntInfo(0);
    // One second of slack on both sides absorbs any loss of fractions when the value is stored.
    // The lower bound also demands the time of day: a bare date at midnight would fall below it at
    // nearly any hour.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    date->Calculate(true);
    TDataField& column = t->DataSet()->FieldByName(QStringLiteral("D"));
    QVERIFY(column.AsDateTime() >= before && column.AsDateTime() <= QDateTime::currentDateTime().addSecs(1));
    QVERIFY(sheet->Modified);
    // The field has to write through a column that users cannot edit and leave it locked
    // afterwards.
    QVERIFY(column.ReadOnly());
    // A value once set stays.
    t->DataSet()->Post();
    const QDateTime set(QDate(2001, 2, 3), QTime(4, 5));
    t->DataSet()->Edit();
    // The column is read-only at this point, so a plain assignment will not do; the edit is opened
    // first because the value is forced into the current record.
    ForceColumnValue(&column, set);
    date->Calculate(true);
    QCOMPARE(column.AsDateTime(), set);
    // A read-only field writes nothing.
    ForceColumnValue(&column, QVariant());
    // The column has just been emptied, so a writable field would fill it here. The null that
    // remains is due to the read-only state and not to a value already present.
    date->SetReadOnly(true);
    date->Calculate(true);
    QVERIFY(column.IsNull());
}

// Bit 1 makes the date editable and bit 2 adds the time, so 3 gives both. The column is read-only
// unless bit 1 is set and the field is writable: the last case sets the bit and is still locked.
// Format and mask depend on bit 2 alone and have to match position by position.
void TestFieldKinds::sysDateBits_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("fieldReadOnly");
    QTest::addColumn<bool>("columnReadOnly");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("mask");
    QTest::newRow("fixed date") << 0 << false << true << "yyyy-MM-dd"
                                << "9999-99-99";
    QTest::newRow("editable date") << 1 << false << false << "yyyy-MM-dd"
                                   << "9999-99-99";
    QTest::newRow("fixed date and time") << 2 << false << true << "yyyy-MM-dd hh:mm"
                                         << "9999-99-99 99:99";
    QTest::newRow("editable date and time") << 3 << false << false << "yyyy-MM-dd hh:mm"
                                            << "9999-99-99 99:99";
    QTest::newRow("editable but read-only field") << 1 << true << true << "yyyy-MM-dd"
                                                  << "9999-99-99";
}

// Read-only state and bits are set before the control is attached, and the results are then read
// from the column, since format, mask and lock live there and not on the edit.
void TestFieldKinds::sysDateBits() {
    QFETCH(int, bits);
    QFETCH(bool, fieldReadOnly);
    QFETCH(bool, columnReadOnly);
    QFETCH(QString, format);
    QFETCH(QString, mask);
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* t =
        c.AddTable(QStringLiteral("T"), {Col(QStringLiteral("D"), TFieldKind::DateTime)}, {{QVariant()}});
    auto* date = sheet->AddField<TSysDateField>(1, QStringLiteral("D"), t, 113, 6);
    date->SetReadOnly(fieldReadOnly);
    date->SetIntInfo(bits);
    QWidget host;
    auto* edit = Make<Layout::TDBEdit>("TDBEdit", &host, QStringLiteral("D"));
    SetControlDataSource(edit, t->DataSource());
    date->AttachControl(edit);
    const TDataField& column = t->DataSet()->FieldByName(QStringLiteral("D"));
    QCOMPARE(column.ReadOnly(), columnReadOnly);
    QCOMPARE(column.DisplayFormat(), format);
    QCOMPARE(column.EditMask(), mask);
    // Editable repeats the bit as loaded and does not take the read-only state into account; for
    // the last case it is true while the column is locked.
    QCOMPARE(date->Editable, bool(bits & 1));
    QCOMPARE(date->WithTime, bool(bits & 2));
}

// Boxes 1 and 2 start checked, 3 unchecked, and 4, also checked, lies outside the group box.
// Checking 3 by mouse must clear 1 and 2 and leave 4 alone. What ties boxes together is their
// parent widget, and the clearing is bound to the focus, so a change made by program does not set
// it off.
void TestFieldKinds::checkBoxesOfAGroupBoxAreAChoice() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* t = c.AddTable(QStringLiteral("T"),
                               {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                                Col(QStringLiteral("C1"), TFieldKind::WideString, 1),
                                Col(QStringLiteral("C2"), TFieldKind::WideString, 1),
                                Col(QStringLiteral("C3"), TFieldKind::WideString, 1),
                                Col(QStringLiteral("C4"), TFieldKind::WideString, 1)},
                               {{1, "1", "1", "0", "1"}}, sheet);
    QWidget host;
    host.resize(400, 300);
    auto* box = Make<Layout::TGroupBox>("TGroupBox", &host);
    box->setGeometry(0, 0, 300, 200);
    QList<QCheckBox*> checks;
    for (int i = 1; i <= 4; ++i) {
        const QString name = QStringLiteral("C%1").arg(i);
        // The fourth box gets the host as parent while the others get the group box; this is the
        // sole difference that keeps it out of the choice.
        auto* check =
            Make<Layout::TDBCheckBox>("TDBCheckBox", i == 4 ? &host : static_cast<QWidget*>(box), name);
        // Real sizes and separate positions are needed because the test sends mouse events to
        // points inside the boxes.
        check->setGeometry(10, 20 * i, 100, 18);
        SetControlDataSource(check, t->DataSource());
        sheet->AddField<TCheckField>(i, name, t, 123)->AttachControl(check);
        checks << check;
    }
    host.show();
    host.activateWindow();
    // Focus can be given only inside an active window. Without this wait the hasFocus check
    // further down could fail at random.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    // A click without the focus (a program's) changes nothing else.
    checks[2]->click();
    QCOMPARE(Column(t, QStringLiteral("C1")), QStringList{"1"});
    // The second program click takes C3 back to "0", and posting ends the edit, so the mouse click
    // that follows starts from the opening values.
    checks[2]->click();
    t->DataSet()->Post();
    QCOMPARE(Column(t, QStringLiteral("C3")), QStringList{"0"});

    // A point five pixels from the left edge falls on the check mark's square. A mouse click moves
    // the focus to the box before it toggles, unlike click(), and so sets off the choice.
    QTest::mouseClick(checks[2], Qt::LeftButton, {}, QPoint(5, checks[2]->height() / 2));
    QVERIFY(checks[2]->hasFocus());
    QCOMPARE(Column(t, QStringLiteral("C3")), QStringList{"1"});
    QCOMPARE(Column(t, QStringLiteral("C1")), QStringList{"0"});
    QCOMPARE(Column(t, QStringLiteral("C2")), QStringList{"0"});
    // The widgets are checked besides the columns: clearing C1 and C2 in the data has to show in
    // their boxes too.
    QVERIFY(!checks[0]->isChecked() && !checks[1]->isChecked() && checks[2]->isChecked());
    // The box outside the group box is not part of the choice.
    QCOMPARE(Column(t, QStringLiteral("C4")), QStringList{"1"});
    QVERIFY(checks[3]->isChecked());
    // Unchecking one leaves the others alone.
    QTest::mouseClick(checks[2], Qt::LeftButton, {}, QPoint(5, checks[2]->height() / 2));
    QCOMPARE(Column(t, QStringLiteral("C3")), QStringList{"0"});
    QCOMPARE(Column(t, QStringLiteral("C4")), QStringList{"1"});
}

// Calculate gives a null column "0" and leaves an existing "1". As display text a checked field
// shows its description and an unchecked one shows nothing. The second half binds a box whose
// layout uses another value for checked.
void TestFieldKinds::checkField() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* t = c.AddTable(QStringLiteral("T"),
                               {Col(QStringLiteral("A"), TFieldKind::WideString, 1),
                                Col(QStringLiteral("B"), TFieldKind::WideString, 1)},
                               {{QVariant(), "1"}}, sheet);
    auto* a = sheet->AddField<TCheckField>(1, QStringLiteral("A"), t, 123);
    auto* b = sheet->AddField<TCheckField>(2, QStringLiteral("B"), t, 123);
    b->InFieldDescription = QStringLiteral("已告知");
    a->Calculate(true);
    b->Calculate(true);
    QCOMPARE(a->GetField()->AsString(), QStringLiteral("0"));
    QCOMPARE(b->GetField()->AsString(), QStringLiteral("1"));
    QCOMPARE(a->GetDisplayText(), QString());
    QCOMPARE(b->GetDisplayText(), QStringLiteral("已告知"));
    // The layout's own check values give way to "1" and "0".
    QWidget host;
    auto* check = Make<Layout::TDBCheckBox>("TDBCheckBox", &host, QStringLiteral("B"));
    check->ValueChecked = QStringLiteral("True");
    SetControlDataSource(check, t->DataSource());
    // The column holds "1" while the box looks for "True", so it starts unchecked. That makes the
    // next check meaningful: attaching must both replace the values and read the column again.
    QVERIFY(!check->isChecked());
    b->AttachControl(check);
    QVERIFY(check->isChecked());
    // Entering the box is no change (a clerk passing through with Tab).
    sheet->Modified = false;
    b->ControlEnter(check);
    QVERIFY(!sheet->Modified);
}

// The list of documents holds 1004 and 1001. Field A asks for 1004 and becomes "1", B asks for
// 1002 and becomes "0", and N asks for 1001 and goes from "0" to "1". So the result follows the
// list and overwrites what the column held, unlike TCheckField, which keeps a present value.
void TestFieldKinds::documentCheck() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* t = c.AddTable(QStringLiteral("T"),
                               {Col(QStringLiteral("A"), TFieldKind::WideString, 1),
                                Col(QStringLiteral("B"), TFieldKind::WideString, 1),
                                Col(QStringLiteral("N"), TFieldKind::WideString, 1)},
                               {{QVariant(), QVariant(), "0"}}, sheet);
    c.AddTable(QStringLiteral("toRecImpDoc"),
               {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                Col(QStringLiteral("ImpDocNum"), TFieldKind::Integer),
                Col(QStringLiteral("ImpDocID"), TFieldKind::Integer)},
               {{1, 1, 1004}, {1, 2, 1001}});
    // The document number is passed through SetIntInfo, which fills ImpDocID; the table to search
    // is set by name beforehand.
    auto add = [&](int id, const char* name, int docId) {
        auto* f = sheet->AddField<TImpDocCheckField>(id, QLatin1String(name), t, 160);
        f->SourcePhyName = QStringLiteral("toRecImpDoc");
        f->SetIntInfo(docId);
        return f;
    };
    auto* present = add(1, "A", 1004);
    auto* absent = add(2, "B", 1002);
    auto* unchecked = add(3, "N", 1001);
    QCOMPARE(present->ImpDocID, 1004);
    present->Calculate(true);
    absent->Calculate(true);
    unchecked->Calculate(true);
    QCOMPARE(present->GetField()->AsString(), QStringLiteral("1"));
    QCOMPARE(absent->GetField()->AsString(), QStringLiteral("0"));
    QCOMPARE(unchecked->GetField()->AsString(), QStringLiteral("1"));
    // The calculations above may have marked the sheet, so the flag is cleared to see the effect
    // of ControlEnter alone. That call also has to cope with a null control.
    sheet->Modified = false;
    present->ControlEnter(nullptr);
    QVERIFY(!sheet->Modified);

    // Needs neither sheet nor table: SetCharInfo alone determines DocColumn, the document column
    // this field stands for.
    TImpDocPropertyField property;
    property.SetCharInfo(QStringLiteral("ImpDocName"));
    QCOMPARE(property.DocColumn, QStringLiteral("ImpDocName"));
    QVERIFY(property.PlainKind);
}

// Shows the two modes of Calculate on a detail table. With the cursor on row 2, which holds "1",
// true changes nothing and rows 1 and 3 stay null; false gives those two "0", keeps the "1" and
// returns the cursor to row 2.
void TestFieldKinds::stateFieldsOnEveryDetailRow() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* rows = c.AddTable(QStringLiteral("TD"), DetailDefs(QStringLiteral("K")),
                                  {{1, 1, 0, QVariant()}, {1, 2, 0, "1"}, {1, 3, 0, QVariant()}}, sheet);
    auto* check = sheet->AddField<TCheckField>(1, QStringLiteral("K"), rows, 123, 4, 9);
    rows->DataSet()->SetRecNo(2);
    check->Calculate(true);
    QCOMPARE(Column(rows, QStringLiteral("K")), (QStringList{"<null>", "1", "<null>"}));
    check->Calculate(false);
    QCOMPARE(Column(rows, QStringLiteral("K")), (QStringList{"0", "1", "0"}));
    QCOMPARE(rows->DataSet()->RecNo(), 2);
}

// A double-click on a document-list row hands its name and number to the relation
// window; the number the window showed goes back into an empty number field.
void TestFieldKinds::documentRowOpensTheRelationWindow() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    QList<TFieldDef> defs = DetailDefs(QStringLiteral("MC"));
    defs << Col(QStringLiteral("BH"), TFieldKind::Integer);
    // Row 1 has a name and no number, row 2 an empty name and number 4, so the two double-clicks
    // cover writing the answer back and withholding it.
    TSheetData* rows =
        c.AddTable(QStringLiteral("TD"), defs, {{1, 1, 0, "宗地图", QVariant()}, {1, 2, 0, "", 4}}, sheet);
    // Name and number are two fields with the same senior 9. SetCharInfo tells them apart by
    // document column, which is how a click on the name can supply the number as well.
    auto* name = sheet->AddField<TImpDocPropertyField>(1, QStringLiteral("MC"), rows, 161, 4, 9);
    name->SetCharInfo(QStringLiteral("ImpDocName"));
    auto* number = sheet->AddField<TImpDocPropertyField>(2, QStringLiteral("BH"), rows, 161, 1, 9);
    number->SetCharInfo(QStringLiteral("ImpDocNum"));
    QList<TImpDocRelRequest> asked;
    // Stands in for the relation window. It stores a copy of the request before changing it, so
    // the checks see what was sent, and then answers with number 7 through the same object.
    struct TRelation : IImpDocRelation {
        QList<TImpDocRelRequest>& Asked;
        explicit TRelation(QList<TImpDocRelRequest>& asked) : Asked(asked) {}
        int ShowRelation(TImpDocRelRequest& request) override {
            Asked << request;
            request.ImpDocNum = 7;
            return 0;
        }
    } relation(asked);
    TServiceOverride<IImpDocRelation> installed(&relation);
    QTableView grid;
    rows->DataSet()->SetRecNo(1);
    name->ControlDblClick(&grid);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().ImpDocName, QStringLiteral("宗地图"));
    // The null number travels as 0, and the document ID, for which this table has no field, as -1.
    QCOMPARE(asked.first().ImpDocNum, 0);
    QCOMPARE(asked.first().ImpDocID, -1);
    QCOMPARE(rows->DataSet()->FieldByName(QStringLiteral("BH")).AsInteger(), 7);
    // Not from a grid, a read-only number, or a row naming nothing: nothing written.
    rows->DataSet()->CheckBrowseMode();
    rows->DataSet()->SetRecNo(2);
    // Two things now stand against writing the 7 back: the number field is read-only and the row
    // already holds a 4.
    number->ReadOnly = true;
    name->ControlDblClick(&grid);
    QCOMPARE(asked.size(), 2);
    // The window is still asked, with the row's number; what is withheld is the writing of its
    // answer.
    QCOMPARE(asked.last().ImpDocNum, 4);
    QCOMPARE(rows->DataSet()->FieldByName(QStringLiteral("BH")).AsInteger(), 4);
    QLineEdit edit;
    // The event is taken from grids alone: from a line edit no request goes out, and the count
    // stays at 2.
    name->ControlDblClick(&edit);
    QCOMPARE(asked.size(), 2);
}

// A browse field shows a column of another table in a control laid out for the own column V.
// Attaching moves DataIndex to the source table, drops the control's data link, makes it read-only
// and keeps its text in step with the source.
void TestFieldKinds::browseField() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* own =
        c.AddTable(QStringLiteral("O"), {Col(QStringLiteral("V"), TFieldKind::WideString, 20)}, {{"own"}});
    TSheetData* source = c.AddTable(QStringLiteral("S"),
                                    {Col(QStringLiteral("XMMC"), TFieldKind::WideString, 20),
                                     Col(QStringLiteral("SQRQ"), TFieldKind::DateTime)},
                                    {{"项目甲", QDateTime(QDate(2009, 3, 4), QTime(8, 0))}});
    QWidget host;
    auto* edit = Make<Layout::TDBEdit>("TDBEdit", &host, QStringLiteral("V"));
    SetControlDataSource(edit, own->DataSource()); // what a careless binding would do
    auto* browse = sheet->AddField<TBrowseField>(1, QStringLiteral("V"), own, 108);
    browse->SourcePhyName = QStringLiteral("S");
    browse->SourceFieldName = QStringLiteral("XMMC");
    browse->AttachControl(edit);
    QCOMPARE(browse->DataIndex, c.IndexOfSheetData(source));
    QCOMPARE(edit->text(), QStringLiteral("项目甲"));
    QVERIFY(edit->isReadOnly());
    // A link left in place would let the control show the own column, here "own", in place of the
    // source value.
    QVERIFY(!TFieldDataLink::Of(edit));
    QCOMPARE(browse->GetDisplayText(), QStringLiteral("项目甲"));
    source->DataSet()->Edit();
    source->DataSet()->FieldByName(QStringLiteral("XMMC")).SetValue(QStringLiteral("项目乙"));
    // The new text appears while the source row is still being edited; no post is needed.
    QCOMPARE(edit->text(), QStringLiteral("项目乙"));

    auto* date = sheet->AddField<TBrowseField>(2, QStringLiteral("V"), own, 108, 6);
    date->SourcePhyName = QStringLiteral("S");
    date->SourceFieldName = QStringLiteral("SQRQ");
    auto* dateEdit = Make<Layout::TDBEdit>("TDBEdit", &host, QStringLiteral("V"));
    date->AttachControl(dateEdit);
    // Data type 6 shows the date part alone, so 08:00 is dropped both in the edit and in the
    // display text.
    QCOMPARE(dateEdit->text(), QStringLiteral("2009-03-04"));
    QCOMPARE(date->GetDisplayText(), QStringLiteral("2009-03-04"));

    // A source that is not loaded shows nothing.
    auto* lost = sheet->AddField<TBrowseField>(3, QStringLiteral("V"), own, 108);
    lost->SourcePhyName = QStringLiteral("Nope");
    lost->SourceFieldName = QStringLiteral("XMMC");
    auto* lostEdit = Make<Layout::TDBEdit>("TDBEdit", &host, QStringLiteral("V"));
    // Some text has to be present beforehand; an edit that was empty from the start would pass
    // even if attaching did nothing.
    lostEdit->setText(QStringLiteral("stale"));
    lost->AttachControl(lostEdit);
    QCOMPARE(lostEdit->text(), QString());
    QCOMPARE(lost->GetDisplayText(), QString());
}

// Reading the display text positions the source on the row with the same DetailNum1 as the own
// current row: own row 2 gives "s2" and sets CurrentDetailNum to 2, own row 1 gives "s1".
void TestFieldKinds::browseFollowsDetailRow() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1, 3);
    TSheetData* own = c.AddTable(QStringLiteral("OV"), DetailDefs(QStringLiteral("V")),
                                 {{1, 1, 0, "o1"}, {1, 2, 0, "o2"}}, sheet);
    TSheetData* source = c.AddTable(QStringLiteral("SV"), DetailDefs(QStringLiteral("SRC")),
                                    {{1, 1, 0, "s1"}, {1, 2, 0, "s2"}});
    auto* browse = sheet->AddField<TBrowseField>(1, QStringLiteral("V"), own, 108);
    browse->SourcePhyName = QStringLiteral("SV");
    browse->SourceFieldName = QStringLiteral("SRC");
    own->DataSet()->Last();
    QCOMPARE(browse->GetDisplayText(), QStringLiteral("s2"));
    QCOMPARE(source->CurrentDetailNum, 2);
    own->DataSet()->First();
    QCOMPARE(browse->GetDisplayText(), QStringLiteral("s1"));
    // A column of a browse grid shows the source rows itself and is never moved.
    sheet->AddField(7, QStringLiteral("G"), own, 115);
    // From here the field belongs to a browse grid, field 7 of kind 115. The own cursor moves to
    // row 2, but the source stays on row 1 and the text remains "s1".
    browse->SeniorInFieldID = 7;
    own->DataSet()->Last();
    QCOMPARE(browse->GetDisplayText(), QStringLiteral("s1"));
}

// Attaching a grid to a browse detail field turns it into a read-only view of the source. The
// layout names the own column LLDKBH; the field of that name below the view translates it to DKBH,
// and the grid is bound to PARCELS.
void TestFieldKinds::browseDetailGrid() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* own = c.AddTable(QStringLiteral("ODD"), DetailDefs(QStringLiteral("LLDKBH")), {}, sheet);
    TSheetData* source = c.AddTable(QStringLiteral("PARCELS"), DetailDefs(QStringLiteral("DKBH")),
                                    {{1, 1, 0, "D-1"}, {1, 2, 0, "D-2"}});
    QWidget host;
    auto* grid = Make<Layout::TDBGrid>("TDBGrid", &host);
    Layout::TDBGridColumn column;
    column.FieldName = QStringLiteral("LLDKBH");
    grid->Columns.push_back(column);
    auto* view = sheet->AddField<TBrowseDetailField>(30, QStringLiteral("DKLL"), own, 115);
    view->SourcePhyName = QStringLiteral("PARCELS");
    // Number 30 makes this a column of the view above. It gives a source column but no table, and
    // it has to be added before the grid is attached, as the renaming looks it up then.
    auto* col = sheet->AddField<TBrowseField>(31, QStringLiteral("LLDKBH"), own, 108, 4, 30);
    col->SourceFieldName = QStringLiteral("DKBH");
    view->AttachControl(grid);
    QCOMPARE(grid->Columns.front().FieldName, QStringLiteral("DKBH"));
    QVERIFY(grid->Columns.front().ReadOnly);
    QVERIFY(grid->ReadOnly);
    QCOMPARE(ControlDataSource(grid), source->DataSource());
    // The own table is empty, so two rows can come only from the source.
    QCOMPARE(grid->model()->rowCount(), 2);
    const QModelIndex cell = grid->model()->index(0, grid->ViewColumnOf(QStringLiteral("DKBH")));
    QCOMPARE(cell.data().toString(), QStringLiteral("D-1"));
    QVERIFY(!(cell.flags() & Qt::ItemIsEditable));
}

// Two fields on one table differ in kind, 101 and 116, and both are passed to export and import.
// The recorder must see two calls, both for the table field "TD", and none for "A".
void TestFieldKinds::detailTableHandOver() {
    // The buttons hand detail tables, and only them, to the registered import and export.
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* rows = c.AddTable(QStringLiteral("TD"), DetailDefs(QStringLiteral("A")), {}, sheet);
    TCustomField* plain = sheet->AddField(1, QStringLiteral("A"), rows, 101);
    TCustomField* table = sheet->AddField(2, QStringLiteral("TD"), rows, 116);
    struct TTransfer : IDetailTransfer {
        QStringList Calls;
        void ExportRows(TCustomField& field) override {
            Calls << QStringLiteral("export ") + field.InFieldName;
        }
        void ImportRows(TCustomField& field) override {
            Calls << QStringLiteral("import ") + field.InFieldName;
        }
    } transfer;
    {
        // The inner block limits how long the recorder is registered; leaving it ends the
        // override, on which the last checks rely.
        TServiceOverride<IDetailTransfer> installed(&transfer);
        ExportDetailRows(*plain);
        ImportDetailRows(*plain);
        ExportDetailRows(*table);
        ImportDetailRows(*table);
    }
    QCOMPARE(transfer.Calls, (QStringList{"export TD", "import TD"}));
    // Once the override ends, the buttons have nothing to hand over to.
    QVERIFY(!TService<IDetailTransfer>::Get());
    // With no service registered the call must return quietly. The count of 2 shows that the
    // recorder, still alive, was not reached.
    ExportDetailRows(*table);
    QCOMPARE(transfer.Calls.size(), 2);
}

// Supplies main with a QApplication, which the widgets in these tests need. The moc file is
// included below because the test class is declared in this source file.
QTEST_MAIN(TestFieldKinds)
#include "tst_field_kinds.moc"
