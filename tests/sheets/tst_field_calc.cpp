// Calculated fields: template splitting, arithmetic expressions (104), text templates
// (106) and aggregates of detail columns (105), with the common write rule.

#include "qxSheetStandIn.h"
#include "sheets/fields/utCalcFields.h"

#include <QTest>

// Registers the list as a metatype, so that a parts list can be a test data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(QList<TTemplatePart>)

namespace {

// Builds the part expected for text between a pair of # signs. The id comes without its signs, so
// "#12#" is R("12").
TTemplatePart R(const QString& id) {
    return {id, true};
}
TTemplatePart L(const QString& text) {
    return {text, false};
}

// A main table (F5, F3, F4 and the result R) and a detail table (V) on one sheet.
struct TCalcFixture {
    TStandInController C;
    TStandInSheet* Sheet;
    TSheetData* Main;
    TSheetData* Detail;
    // The tests vary just the result column and the detail column. The main table gets one row,
    // with F5, F3 and F4 null and R holding resultValue, so a test can tell a write from no write
    // by choosing a start value that the calculation would not give.
    TCalcFixture(TFieldKind resultKind, int resultSize, int resultScale, const QVariant& resultValue,
                 TFieldKind detailKind = TFieldKind::Float, const QVariantList& detailValues = {}) {
        Sheet = C.AddSheet(1);
        Main = C.AddTable(QStringLiteral("T"),
                          {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                           Col(QStringLiteral("F5"), TFieldKind::Float),
                           Col(QStringLiteral("F3"), TFieldKind::WideString, 10),
                           Col(QStringLiteral("F4"), TFieldKind::WideString, 10),
                           Col(QStringLiteral("R"), resultKind, resultSize, resultScale)},
                          {{1, QVariant(), QVariant(), QVariant(), resultValue}}, Sheet);
        // Each value becomes one row numbered from 1: {1.0, null} gives the rows (1, 1, 1.0) and
        // (1, 2, null). The default empty list leaves the detail table without rows.
        QList<QVariantList> rows;
        for (int i = 0; i < detailValues.size(); ++i)
            rows << QVariantList{1, i + 1, detailValues.at(i)};
        Detail = C.AddTable(QStringLiteral("TD9"),
                            {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                             Col(QStringLiteral("DetailNum1"), TFieldKind::Integer),
                             Col(QStringLiteral("V"), detailKind, detailKind == TFieldKind::Float ? 0 : 20)},
                            rows, Sheet);
        // The first argument is the id that templates name between # signs, so #5# reads F5 and
        // #9# reads V. No field is made for R here; the tests add their calculated fields
        // themselves.
        Sheet->AddField(5, QStringLiteral("F5"), Main, 101, 2);
        Sheet->AddField(3, QStringLiteral("F3"), Main);
        Sheet->AddField(4, QStringLiteral("F4"), Main);
        Sheet->AddField(9, QStringLiteral("V"), Detail, 101, 2, 8);
    }
    // Posts at once, so the value is stored and the row is out of edit state before a calculation
    // starts.
    void Set(const char* column, const QVariant& value) {
        Main->DataSet()->Edit();
        Main->DataSet()->FieldByName(QLatin1String(column)).SetValue(value);
        Main->DataSet()->Post();
    }
    QVariant Result() const { return Main->DataSet()->FieldByName(QStringLiteral("R")).Value(); }
};

} // namespace

class TestFieldCalc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitTemplate_data();
    void splitTemplate();
    void numCalc_data();
    void numCalc();
    void numCalcColumnIsReadOnly();
    void numCalcOnEveryDetailRow();
    void calculationsRespectReadOnlyAndEmptyDetails();
    void strCalc_data();
    void strCalc();
    void funCalc_data();
    void funCalc();
    void funCalcKeepsPosition();
    void funCalcNeedsItsColumn();
    void funCalcReadsRowBeingTyped();
};

void TestFieldCalc::splitTemplate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<TTemplatePart>>("parts");
    QTest::addColumn<QString>("references");
    QTest::newRow("number") << "#12#年#13#号" << QList<TTemplatePart>{R("12"), L("年"), R("13"), L("号")}
                            << "12;13";
    QTest::newRow("dash") << "#3#-#4#" << QList<TTemplatePart>{R("3"), L("-"), R("4")} << "3;4";
    QTest::newRow("expression") << "#5#*2" << QList<TTemplatePart>{R("5"), L("*2")} << "5";
    // Two adjoining signs enclose an empty id. It stays as a reference part, but adds nothing to
    // the list of references.
    QTest::newRow("empty reference stays") << "A##B" << QList<TTemplatePart>{L("A"), R(""), L("B")} << "";
    // A # without a partner is dropped and only ends the literal before it, so "7" comes out as a
    // second literal and not as a reference to field 7.
    QTest::newRow("open reference is literal") << "abc#7" << QList<TTemplatePart>{L("abc"), L("7")} << "";
    QTest::newRow("trailing hash") << "x#" << QList<TTemplatePart>{L("x")} << "";
    QTest::newRow("empty") << "" << QList<TTemplatePart>{} << "";
}

void TestFieldCalc::splitTemplate() {
    QFETCH(QString, text);
    QFETCH(QList<TTemplatePart>, parts);
    QFETCH(QString, references);
    QCOMPARE(SplitTemplate(text), parts);
    TNumCalField field;
    field.SetCharInfo(text);
    QCOMPARE(field.DependsOn, references);
    QCOMPARE(field.InFieldTypeCharInfo, text);
}

void TestFieldCalc::numCalc_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("field5");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QVariant>("result");
    const QVariant untouched(99.0);
    // An empty operand counts as 0, so 0 * 2 stores 0 in place of 99; it is not treated as a
    // failure.
    QTest::newRow("#5#*2 with 5 empty") << "#5#*2" << QVariant() << 2 << QVariant(0.0);
    QTest::newRow("#5#*2 with 3.5") << "#5#*2" << QVariant(3.5) << 2 << QVariant(7.0);
    QTest::newRow("division by zero") << "#5#/0" << QVariant(3.0) << 2 << untouched;
    QTest::newRow("syntax error") << "#5#+" << QVariant(3.0) << 2 << untouched;
    // Unlike a division by zero, a result beyond the limit is not skipped: 0 is stored over the
    // old value.
    QTest::newRow("above 1e39") << "#5#*100000000000000000000000000000000000000000" << QVariant(10.0) << 2
                                << QVariant(0.0);
    // Data type 3 rounds to the scale of the column, which the test makes 2: 1 / 3 becomes 0.33.
    QTest::newRow("rounded to the scale") << "#5#/3" << QVariant(1.0) << 3 << QVariant(0.33);
    QTest::newRow("type 2 unrounded") << "#5#/4" << QVariant(1.0) << 2 << QVariant(0.25);
    QTest::newRow("same value writes nothing") << "#5#" << QVariant(99.0) << 2 << untouched;
    QTest::newRow("unknown reference") << "#5#+#77#" << QVariant(1.0) << 2 << QVariant(1.0);
}

void TestFieldCalc::numCalc() {
    QFETCH(QString, expression);
    QFETCH(QVariant, field5);
    QFETCH(int, dataType);
    QFETCH(QVariant, result);
    TCalcFixture f(TFieldKind::Bcd, 0, 2, 99.0);
    f.Set("F5", field5);
    auto* calc = f.Sheet->AddField<TNumCalField>(10, QStringLiteral("R"), f.Main, 104, dataType);
    calc->SetCharInfo(expression);
    // Cleared after the set-up has written F5, so the flag checked at the end tells only what
    // Calculate did.
    f.Sheet->Modified = false;
    calc->Calculate(true);
    // Holds for the failing rows too: after a division by zero or a syntax error the field still
    // counts as calculated, though its column keeps 99.
    QVERIFY(calc->Calculated);
    QCOMPARE(f.Result(), result);
    QCOMPARE(f.Sheet->Modified, result != QVariant(99.0));
}

void TestFieldCalc::numCalcColumnIsReadOnly() {
    TCalcFixture f(TFieldKind::Float, 0, 0, QVariant());
    auto* calc = f.Sheet->AddField<TNumCalField>(10, QStringLiteral("R"), f.Main, 104, 2);
    calc->SetCharInfo(QStringLiteral("#5#+1"));
    calc->SetReadOnly(false);
    TDataField& column = f.Main->DataSet()->FieldByName(QStringLiteral("R"));
    QVERIFY(column.ReadOnly());
    QVERIFY(!calc->ReadOnly);
    // F5 is empty, so the result is 0 + 1. Calculate gets through the column's lock, and the lock
    // has to be on again afterwards.
    calc->Calculate(true);
    QCOMPARE(column.AsFloat(), 1.0);
    QVERIFY(column.ReadOnly());
}

void TestFieldCalc::numCalcOnEveryDetailRow() {
    TCalcFixture f(TFieldKind::Float, 0, 0, QVariant(), TFieldKind::Float, {1.0, 2.0, QVariant()});
    TDataSet* ds = f.Detail->DataSet();
    // A second calculated column of the detail table: V * 15 on every row.
    auto twice = TDataSet::CreateInMemory({Col(QStringLiteral("RecID"), TFieldKind::Integer),
                                           Col(QStringLiteral("DetailNum1"), TFieldKind::Integer),
                                           Col(QStringLiteral("V"), TFieldKind::Float),
                                           Col(QStringLiteral("W"), TFieldKind::Float)});
    {
        TSuspendEvents quiet(*twice);
        for (int i = 0; i < 3; ++i) {
            twice->Append();
            twice->FieldByName(QStringLiteral("DetailNum1")).SetValue(i + 1);
            if (i < 2)
                twice->FieldByName(QStringLiteral("V")).SetValue(double(i + 1));
            twice->Post();
        }
    }
    // Replaces the set built by the fixture, so ds has to be fetched again: the pointer taken
    // above refers to the replaced set.
    f.Detail->SetRecordset(twice);
    ds = f.Detail->DataSet();
    auto* w = f.Sheet->AddField<TNumCalField>(11, QStringLiteral("W"), f.Detail, 104, 2, 8);
    w->SetCharInfo(QStringLiteral("#9#*15"));
    // Row 2 of 3 is made current, so that the walk over all rows has to come back to a place that
    // is neither its start nor its end.
    ds->SetRecNo(2);
    w->Calculate(false);
    QStringList values;
    for (int row = 0; row < ds->RecordCount(); ++row)
        values << ds->ValueAt(row, ds->FieldByName(QStringLiteral("W")).Index()).toString();
    // 1 * 15, 2 * 15, and 0 for the third row, whose V is null.
    QCOMPARE(values, (QStringList{"15", "30", "0"}));
    QCOMPARE(ds->RecNo(), 2);
}

void TestFieldCalc::calculationsRespectReadOnlyAndEmptyDetails() {
    TCalcFixture f(TFieldKind::Float, 0, 0, 99.0);
    f.Set("F5", 2.0);
    auto* calc = f.Sheet->AddField<TNumCalField>(10, QStringLiteral("R"), f.Main, 104, 2);
    calc->SetCharInfo(QStringLiteral("#5#*2"));
    // The field's own flag stops the calculation; otherwise R would become 4. This differs from
    // numCalcColumnIsReadOnly, where only the column is locked and the result is still written.
    calc->ReadOnly = true;
    calc->Calculate(true);
    QCOMPARE(f.Result(), QVariant(99.0));
    // A calculated column of a detail table without rows makes no row.
    auto* detailCalc = f.Sheet->AddField<TNumCalField>(11, QStringLiteral("V"), f.Detail, 104, 2, 8);
    detailCalc->SetCharInfo(QStringLiteral("#5#*2"));
    detailCalc->Calculate(true);
    detailCalc->Calculate(false);
    QVERIFY(f.Detail->DataSet()->IsEmpty());
    // Nor does a field whose column is missing.
    auto* lost = f.Sheet->AddField<TNumCalField>(12, QStringLiteral("Nope"), f.Main, 104, 2);
    // A constant needs no other field, so the missing column is the only obstacle. Calculate must
    // pass over it and still mark the field as calculated.
    lost->SetCharInfo(QStringLiteral("1"));
    lost->Calculate(true);
    QVERIFY(lost->Calculated);
}

void TestFieldCalc::strCalc_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariant>("f3");
    QTest::addColumn<QVariant>("f4");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("result");
    QTest::newRow("#3#-#4# with 4 empty") << "#3#-#4#" << QVariant("A") << QVariant() << 10 << "A-";
    QTest::newRow("number") << "#3#年#4#号" << QVariant("2009") << QVariant("5") << 10 << "2009年5号";
    QTest::newRow("unresolved reference") << "#3#-#99#" << QVariant("A") << QVariant("B") << 10 << "A-";
    // The signs pair up from the left, so "#3##3#" is field 3 twice, without an empty reference.
    // The four characters count double, 8 against a size of 6; the text is then not cut, and "old"
    // stays.
    QTest::newRow("too long for the column") << "#3##3#" << QVariant("中中") << QVariant() << 6 << "old";
    QTest::newRow("just fits") << "#3##3#" << QVariant("中中") << QVariant() << 8 << "中中中中";
}

void TestFieldCalc::strCalc() {
    QFETCH(QString, pattern);
    QFETCH(QVariant, f3);
    QFETCH(QVariant, f4);
    QFETCH(int, size);
    QFETCH(QString, result);
    TCalcFixture f(TFieldKind::WideString, size, 0, QStringLiteral("old"));
    f.Set("F3", f3);
    f.Set("F4", f4);
    auto* calc = f.Sheet->AddField<TStrCalField>(10, QStringLiteral("R"), f.Main, 106);
    calc->SetCharInfo(pattern);
    calc->Calculate(true);
    QCOMPARE(f.Result().toString(), result);
}

void TestFieldCalc::funCalc_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<int>("detailKind");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QVariant>("result");
    const int flt = int(TFieldKind::Float);
    const int text = int(TFieldKind::WideString);
    const QVariant untouched(QStringLiteral("old"));
    const QVariant null;
    QTest::newRow("SUM") << "SUM#9#" << flt << QVariantList{1.0, 2.0, null} << QVariant("3");
    // AVG divides by the number of rows, not of values: (2 + 4) / 3 is 2, where skipping the null
    // would give 3.
    QTest::newRow("AVG 2,null,4") << "AVG#9#" << flt << QVariantList{2.0, null, 4.0} << QVariant("2");
    // Rows that hold no value give no maximum, so nothing is stored. An empty table gives 0
    // instead, as a later row shows.
    QTest::newRow("MAX of nulls") << "MAX#9#" << flt << QVariantList{null, null} << untouched;
    QTest::newRow("MAX") << "MAX#9#" << flt << QVariantList{1.0, 5.0, 3.0} << QVariant("5");
    QTest::newRow("MIN") << "MIN#9#" << flt << QVariantList{4.0, 2.0, 9.0} << QVariant("2");
    QTest::newRow("MIN of a null") << "MIN#9#" << flt << QVariantList{null} << untouched;
    QTest::newRow("COUNT of an empty table") << "COUNT#9#" << flt << QVariantList{} << QVariant("0");
    QTest::newRow("COUNT counts null rows") << "COUNT#9#" << flt << QVariantList{null, 1.0} << QVariant("2");
    QTest::newRow("SUM of an empty table") << "SUM#9#" << flt << QVariantList{} << QVariant("0");
    QTest::newRow("MAX of an empty table") << "MAX#9#" << flt << QVariantList{} << QVariant("0");
    QTest::newRow("AVG of an empty table") << "AVG#9#" << flt << QVariantList{} << QVariant("0");
    QTest::newRow("STRSUM") << "STRSUM#9#" << text << QVariantList{"水田", null, "旱地"}
                            << QVariant("水田旱地");
    QTest::newRow("STRSUM of an empty table") << "STRSUM#9#" << text << QVariantList{} << QVariant("");
    QTest::newRow("lower-case name") << "sum#9#" << flt << QVariantList{1.0, 2.0} << QVariant("3");
    QTest::newRow("unknown function") << "XYZ#9#" << flt << QVariantList{1.0} << untouched;
    // "1" can be added but "x" cannot; the partial sum of 1 must not be stored.
    QTest::newRow("failure in the walk") << "SUM#9#" << text << QVariantList{"1", "x"} << untouched;
    QTest::newRow("reference not an id") << "SUM#x#" << flt << QVariantList{1.0} << untouched;
    QTest::newRow("unknown field") << "SUM#77#" << flt << QVariantList{1.0} << untouched;
}

void TestFieldCalc::funCalc() {
    QFETCH(QString, definition);
    QFETCH(int, detailKind);
    QFETCH(QVariantList, values);
    QFETCH(QVariant, result);
    TCalcFixture f(TFieldKind::WideString, 20, 0, QStringLiteral("old"), TFieldKind(detailKind), values);
    auto* calc = f.Sheet->AddField<TFunCalField>(10, QStringLiteral("R"), f.Main, 105, 4);
    calc->SetCharInfo(definition);
    calc->Calculate(false);
    QCOMPARE(f.Result().toString(), result.toString());
}

void TestFieldCalc::funCalcKeepsPosition() {
    TCalcFixture f(TFieldKind::Float, 0, 0, QVariant(), TFieldKind::Float, {1.0, 2.0, 4.0});
    auto* calc = f.Sheet->AddField<TFunCalField>(10, QStringLiteral("R"), f.Main, 105, 2);
    calc->SetCharInfo(QStringLiteral("SUM#9#"));
    QCOMPARE(calc->DependsOn, QStringLiteral("9"));
    QCOMPARE(calc->FunctionName(), QStringLiteral("SUM"));
    f.Detail->DataSet()->SetRecNo(2);
    const int scrolls = f.Detail->CurrentDetailNum;
    calc->Calculate(true);
    QCOMPARE(f.Result().toDouble(), 7.0);
    QCOMPARE(f.Detail->DataSet()->RecNo(), 2);
    QCOMPARE(f.Detail->CurrentDetailNum, scrolls);
    // If the scroll events stayed off after the walk, later moves in the detail table would go
    // unnoticed.
    QVERIFY(f.Detail->ScrollEventsEnabled());
}

void TestFieldCalc::funCalcNeedsItsColumn() {
    TCalcFixture f(TFieldKind::Float, 0, 0, 5.0, TFieldKind::Float, {1.0});
    auto* calc = f.Sheet->AddField<TFunCalField>(10, QStringLiteral("R"), f.Main, 105, 2);
    // The closing sign is missing, so 9 is a literal and DependsOn stays empty. With no column to
    // sum, R keeps its 5; a sum would have made it 1.
    calc->SetCharInfo(QStringLiteral("SUM#9"));
    QCOMPARE(calc->DependsOn, QString());
    calc->Calculate(true);
    QCOMPARE(f.Result().toDouble(), 5.0);
}

void TestFieldCalc::funCalcReadsRowBeingTyped() {
    TCalcFixture f(TFieldKind::Float, 0, 0, QVariant(), TFieldKind::Float, {1.0, 2.0});
    auto* calc = f.Sheet->AddField<TFunCalField>(10, QStringLiteral("R"), f.Main, 105, 2);
    calc->SetCharInfo(QStringLiteral("SUM#9#"));
    TDataSet* ds = f.Detail->DataSet();
    ds->SetRecNo(2);
    ds->Edit();
    // Not posted yet: the sum has to take 10 from the open row and not the stored 2, so 1 + 10 =
    // 11.
    ds->FieldByName(QStringLiteral("V")).SetValue(10.0);
    calc->Calculate(true);
    QCOMPARE(f.Result().toDouble(), 11.0);
    // Calculating must neither post nor cancel the row that the user is typing in.
    QCOMPARE(ds->State(), TDataSetState::Edit);
    // A row being appended counts too.
    ds->Post();
    // The edited row was posted first, so the stored values are 1 and 10; the open new row adds 4,
    // which makes 15.
    ds->Append();
    ds->FieldByName(QStringLiteral("V")).SetValue(4.0);
    calc->Calculate(true);
    QCOMPARE(f.Result().toDouble(), 15.0);
    QCOMPARE(ds->State(), TDataSetState::Insert);
}

QTEST_MAIN(TestFieldCalc)
#include "tst_field_calc.moc"
