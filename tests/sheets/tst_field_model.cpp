// The field model: loading order and the factory, defaults, change handling (rounding,
// cutting, dependents, append operations), references and the operations other parts
// call.

#include "platform/qxPrompter.h"
#include "qxSheetStandIn.h"
#include "sheets/fields/utBrowseFields.h"
#include "sheets/fields/utCalcFields.h"
#include "sheets/fields/utFieldFactory.h"
#include "sheets/fields/utImageField.h"
#include "sheets/fields/utStateFields.h"

#include <QTest>

namespace {

// A row as LoadSheetFields gives it.
TDataSetPtr FieldRow(const QVariantMap& values) {
    // These are the columns the loader may ask for, so a column newly read by LoadFieldFromRow has
    // to be added here too, or the lookup by name will not find it.
    static const QStringList names = {"InFieldID",           "InSheetID",
                                      "InFieldName",         "InFieldDescription",
                                      "InFieldTypeID",       "InFieldTypeIntInfo",
                                      "InFieldTypeCharInfo", "SeniorInFieldID",
                                      "DataTypeID",          "IfNULL",
                                      "InFieldDefault",      "ListTypeContent",
                                      "UpdateField",         "CoreUnique",
                                      "CheckField",          "RelUpdateField",
                                      "FieldWrite",          "FieldReWrite",
                                      "InSecurityID",        "InSheetPhyName",
                                      "SourcePhyName",       "SourceSheetID",
                                      "SourceFieldName",     "SourceFieldTypeID",
                                      "InFieldProperty",     "AppendOperationInfo"};
    QList<TFieldDef> defs;
    for (const QString& n : names)
        defs << Col(n, TFieldKind::Unknown);
    TDataSetPtr row = TDataSet::CreateInMemory(defs);
    row->Append();
    // A name missing from the map yields an invalid QVariant, so the column is null. Tests
    // therefore need to list just the values that matter to them.
    for (const QString& n : names)
        row->FieldByName(n).SetValue(values.value(n));
    // Posting leaves an ordinary stored row; without it the loader would read from a record still
    // being inserted.
    row->Post();
    return row;
}

// Describes a writable, editable date field: number 7, column D of table T, with bit 1 of the date
// kind set. loadingOrder replaces the security level, the bits and the default for its cases.
// Columns not named here, such as the source ones, load as null.
QVariantMap BaseRow() {
    return {{"InFieldID", 7},
            {"InFieldName", "D"},
            {"InFieldDescription", "日期"},
            {"InFieldTypeID", 113},
            {"InFieldTypeIntInfo", 1},
            {"DataTypeID", 6},
            {"IfNULL", 0},
            {"UpdateField", "8=1"},
            {"CoreUnique", 0},
            {"CheckField", 0},
            {"RelUpdateField", 0},
            {"FieldWrite", 1},
            {"FieldReWrite", 1},
            {"InSecurityID", 2},
            {"InSheetPhyName", "T"},
            {"InFieldProperty", 512},
            {"AppendOperationInfo", "x"}};
}

} // namespace

// The plain functions for splitting, rounding and class names are tested alone, then the factory
// and the loader, then the behaviour of fields on a sheet. The change tests follow one path:
// SetTracking hooks the field to its column, the data set is put into edit, and SetValue sets off
// rounding, cutting, dependents and append operations. A step missing from that chain means that
// nothing happens.
class TestFieldModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitDelimited_data();
    void splitDelimited();
    void roundToScale_data();
    void roundToScale();
    void fieldClassNames_data();
    void fieldClassNames();
    void factory_data();
    void factory();
    void loadingOrder_data();
    void loadingOrder();
    void descriptionLabels();
    void applyDefault_data();
    void applyDefault();
    void changeRoundsAndCuts_data();
    void changeRoundsAndCuts();
    void changeNeedsTracking();
    void badNumberIsRefused();
    void changeNotifiesDependents();
    void appendOperations();
    void resolveReferences();
    void handleUpdateField();
    void clearValue();
    void displayText();
};

// Blanks separate items as the delimiter does, unless they stand inside quotes; that is why a
// filter such as "SeniorID = %s" is written in quotes. A doubled quote inside quotes stands for
// one quote. Empty items between or after delimiters are kept, so positions stay meaningful, but
// an empty text gives no item at all.
void TestFieldModel::splitDelimited_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("quoted blanks") << "DicLinkage#10502=105#0#\"SeniorID = %s\""
                                   << "#" << QStringList{"DicLinkage", "10502=105", "0", "SeniorID = %s"};
    QTest::newRow("blank splits") << "a b#c"
                                  << "#" << QStringList{"a", "b", "c"};
    QTest::newRow("empty item") << "a##b"
                                << "#" << QStringList{"a", "", "b"};
    QTest::newRow("trailing delimiter") << "a#"
                                        << "#" << QStringList{"a", ""};
    QTest::newRow("doubled quote") << "\"x\"\"y\"#z"
                                   << "#" << QStringList{"x\"y", "z"};
    QTest::newRow("empty") << ""
                           << "#" << QStringList{};
    // The blank before the comma is swallowed with it: the result is one empty item and "a", not
    // two empty items.
    QTest::newRow("leading delimiter") << " ,a"
                                       << "," << QStringList{"", "a"};
    QTest::newRow("pick list") << "国有,集体"
                               << "," << QStringList{"国有", "集体"};
}

void TestFieldModel::splitDelimited() {
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, items);
    // Takes the first character of the delimiter column, so a data row must not leave it empty.
    QCOMPARE(SplitDelimited(text, delimiter.at(0)), items);
}

void TestFieldModel::roundToScale_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("scale");
    QTest::addColumn<double>("rounded");
    QTest::newRow("half up") << 1.235 << 2 << 1.24;
    QTest::newRow("negative half") << -1.235 << 2 << -1.24;
    QTest::newRow("below half") << 1.2349 << 2 << 1.23;
    QTest::newRow("just under half goes up") << 1.23499995 << 2 << 1.24;
    // Scale 0 means that no rounding is asked for: 1.5 comes back as it is and does not become 2.
    QTest::newRow("no scale") << 1.5 << 0 << 1.5;
    // Scaled by 10000 this would be 1e21, beyond the roughly 9.2e18 of a signed 64-bit integer, so
    // the value has to be returned untouched.
    QTest::newRow("too large for 64 bits") << 1e17 << 4 << 1e17;
    QTest::newRow("exact") << 2.5 << 1 << 2.5;
}

void TestFieldModel::roundToScale() {
    QFETCH(double, value);
    QFETCH(int, scale);
    QFETCH(double, rounded);
    // For doubles QCOMPARE allows a tiny relative difference, so a remainder in the last binary
    // digits does not fail a case.
    QCOMPARE(RoundToScale(value, scale), rounded);
}

// The data type matters for kind 101, where 8 means a picture and 4 a plain field. The last case
// pairs 8 with an unknown kind and still gets TCustomField, so the type must not be tested before
// the kind.
void TestFieldModel::fieldClassNames_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("name");
    QTest::newRow("image") << 101 << 8 << "TImageField";
    QTest::newRow("plain") << 101 << 4 << "TCustomField";
    QTest::newRow("104") << 104 << 3 << "TNumCalField";
    QTest::newRow("105") << 105 << 3 << "TFunCalField";
    QTest::newRow("106") << 106 << 4 << "TStrCalField";
    QTest::newRow("108") << 108 << 4 << "TBrowseField";
    QTest::newRow("109") << 109 << 4 << "TCopyField";
    QTest::newRow("113") << 113 << 6 << "TSysDateField";
    QTest::newRow("115") << 115 << 4 << "TBrowseDetailField";
    QTest::newRow("118") << 118 << 4 << "TFileField";
    QTest::newRow("123") << 123 << 1 << "TCheckField";
    QTest::newRow("124") << 124 << 4 << "TDicTableField";
    QTest::newRow("160") << 160 << 1 << "TImpDocCheckField";
    QTest::newRow("161") << 161 << 4 << "TImpDocPropertyField";
    QTest::newRow("102") << 102 << 0 << "TCustomField";
    QTest::newRow("unknown") << 1006 << 8 << "TCustomField";
}

void TestFieldModel::fieldClassNames() {
    QFETCH(int, type);
    QFETCH(int, dataType);
    QFETCH(QString, name);
    QCOMPARE(FieldClassName(type, dataType), name);
}

// Adds the mode to the choice by kind: in mode 2 a system date becomes a plain field, while a copy
// field remains a copy field. An unknown kind such as 4711 falls back to TCustomField and does not
// fail.
void TestFieldModel::factory_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("className");
    QTest::newRow("picture") << 101 << 8 << 0 << "TImageField";
    QTest::newRow("plain") << 101 << 4 << 0 << "TCustomField";
    QTest::newRow("detail table") << 102 << 0 << 0 << "TCustomField";
    QTest::newRow("number") << 104 << 3 << 0 << "TNumCalField";
    QTest::newRow("aggregate") << 105 << 3 << 0 << "TFunCalField";
    QTest::newRow("text") << 106 << 4 << 0 << "TStrCalField";
    QTest::newRow("browse") << 108 << 4 << 0 << "TBrowseField";
    QTest::newRow("copy") << 109 << 4 << 0 << "TCopyField";
    QTest::newRow("date") << 113 << 6 << 0 << "TSysDateField";
    QTest::newRow("date in mode 2") << 113 << 6 << 2 << "TCustomField";
    QTest::newRow("copy in mode 2") << 109 << 4 << 2 << "TCopyField";
    QTest::newRow("browse detail") << 115 << 0 << 0 << "TBrowseDetailField";
    QTest::newRow("file") << 118 << 4 << 0 << "TFileField";
    QTest::newRow("check") << 123 << 4 << 0 << "TCheckField";
    QTest::newRow("dictionary") << 124 << 4 << 0 << "TDicTableField";
    QTest::newRow("document") << 160 << 4 << 0 << "TImpDocCheckField";
    QTest::newRow("document property") << 161 << 4 << 0 << "TImpDocPropertyField";
    QTest::newRow("unknown") << 4711 << 4 << 0 << "TCustomField";
}

// Registers the classes, makes one field through the factory and compares the class it really has.
// Registration is repeated and undone for each data row, so the cases do not depend on one
// another.
void TestFieldModel::factory() {
    QFETCH(int, kind);
    QFETCH(int, dataType);
    QFETCH(int, mode);
    QFETCH(QString, className);
    RegisterFieldClasses();
    // A pinned count: adding or removing a field class means changing this number, and the loop
    // below then shows whether the names listed are registered as well.
    QCOMPARE(FieldClassNames().size(), 31);
    for (const QString& name : FieldClassNames())
        QVERIFY2(TFieldClassRegistry::Instance().IsRegistered(name), qPrintable(name));
    // The caller owns the new field, hence the unique_ptr; no sheet is involved that could take it
    // over.
    std::unique_ptr<TCustomField> field(CreateSheetField(kind, dataType, mode));
    // The name comes from the meta object, so a field class without Q_OBJECT would report its base
    // class here.
    QCOMPARE(QString::fromLatin1(field->metaObject()->className()), className);
    // Every registered class makes a field of its own class.
    std::unique_ptr<TCustomField> sign(TFieldClassRegistry::Instance().Create(QStringLiteral("tsignfield")));
    // The class was asked for as "tsignfield", so the registry has to ignore case and still report
    // the proper spelling.
    QCOMPARE(QString::fromLatin1(sign->metaObject()->className()), QStringLiteral("TSignField"));
    UnregisterFieldClasses();
    QVERIFY(!TFieldClassRegistry::Instance().IsRegistered(QStringLiteral("TCustomField")));
}

// Three locks combine: the sheet, the security level of the field (1 is read-only, 2 writable) and
// the date bits. The column is open in the one case where none of them applies. Were the read-only
// state set after the bits, "fixed date" would come out open.
void TestFieldModel::loadingOrder_data() {
    QTest::addColumn<bool>("sheetReadOnly");
    QTest::addColumn<int>("security");
    QTest::addColumn<int>("intInfo");
    QTest::addColumn<bool>("columnReadOnly");
    // The date field's bits decide after the read-only state is set.
    QTest::newRow("editable date") << false << 2 << 1 << false;
    QTest::newRow("fixed date") << false << 2 << 0 << true;
    QTest::newRow("read-only field") << false << 1 << 1 << true;
    QTest::newRow("read-only sheet") << true << 2 << 1 << true;
}

// Runs the loader on a hand-made row and checks the plain properties first, then those that depend
// on the order of the steps.
void TestFieldModel::loadingOrder() {
    QFETCH(bool, sheetReadOnly);
    QFETCH(int, security);
    QFETCH(int, intInfo);
    QFETCH(bool, columnReadOnly);
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    sheet->ReadOnly = sheetReadOnly;
    TSheetData* data = c.AddTable(
        QStringLiteral("T"),
        {Col(QStringLiteral("RecID"), TFieldKind::Integer), Col(QStringLiteral("D"), TFieldKind::DateTime)},
        {{1, QVariant()}});
    QVariantMap values = BaseRow();
    values["InSecurityID"] = security;
    values["InFieldTypeIntInfo"] = intInfo;
    // The default is given as text and lands in a date column, so it has to be converted on the
    // way.
    values["InFieldDefault"] = "2020-01-02";
    TDataSetPtr row = FieldRow(values);
    std::unique_ptr<TCustomField> field(CreateSheetField(113, 6, 0));
    // Sheet and name are set before loading because the loader needs them to find the table and
    // the column. The field is held here and is not added to the sheet.
    field->Sheet = sheet;
    field->InFieldName = QStringLiteral("D");
    LoadFieldFromRow(*field, *row, sheet->ReadOnly);
    // The table is found through the name in InSheetPhyName, "T", and is kept as an index into the
    // controller's list.
    QCOMPARE(field->DataIndex, c.IndexOfSheetData(data));
    QCOMPARE(field->InFieldID, 7);
    QVERIFY(!field->IfNull);
    QCOMPARE(field->UpdateField, QStringLiteral("8=1"));
    QCOMPARE(field->InFieldProperty, 512);
    QCOMPARE(field->AppendOperationInfo, QStringLiteral("x"));
    QVERIFY(field->FieldWrite && field->FieldReWrite && !field->CoreUnique);
    QCOMPARE(data->DataSet()->FieldByName(QStringLiteral("D")).ReadOnly(), columnReadOnly);
    // Editable mirrors the bit even where sheet or security lock the column.
    QCOMPARE(static_cast<TSysDateField*>(field.get())->Editable, intInfo == 1);
    // The default reaches only a writable column of a writable field and sheet.
    const bool writable = !sheetReadOnly && security == 2 && intInfo == 1;
    // For "editable date" the column holds the default; in the other three cases it is still null,
    // so a lock has to be in force by the time the default is applied.
    QCOMPARE(data->DataSet()->FieldByName(QStringLiteral("D")).IsNull(), !writable);
}

// Setting the description of an ordinary field also writes it to the column as display label and
// puts the field number, 1 for A, into the column's Tag. Field B has kind 1006: its description is
// stored on the field, while label and Tag of the column remain as they were.
void TestFieldModel::descriptionLabels() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* data =
        c.AddTable(QStringLiteral("T"), {Col(QStringLiteral("A"), TFieldKind::WideString, 10),
                                         Col(QStringLiteral("B"), TFieldKind::WideString, 10)});
    TCustomField* a = sheet->AddField(1, QStringLiteral("A"), data, 101);
    TCustomField* b = sheet->AddField(2, QStringLiteral("B"), data, 1006);
    a->SetDescription(QStringLiteral("甲"));
    b->SetDescription(QStringLiteral("乙"));
    QCOMPARE(data->DataSet()->FieldByName(QStringLiteral("A")).DisplayLabel(), QStringLiteral("甲"));
    QCOMPARE(data->DataSet()->FieldByName(QStringLiteral("A")).Tag(), 1);
    // Kinds from 1000 on keep the column name as label.
    QCOMPARE(data->DataSet()->FieldByName(QStringLiteral("B")).DisplayLabel(), QStringLiteral("B"));
    QCOMPARE(data->DataSet()->FieldByName(QStringLiteral("B")).Tag(), 0);
    QCOMPARE(b->InFieldDescription, QStringLiteral("乙"));
}

// The column "kept" tells whether the field remembers the default, which is separate from whether
// it was written. With a value present, nothing is written but the default is kept; on a read-only
// sheet or field, or with a blank default, it is neither written nor kept.
void TestFieldModel::applyDefault_data() {
    QTest::addColumn<bool>("sheetReadOnly");
    QTest::addColumn<bool>("fieldReadOnly");
    QTest::addColumn<bool>("multiRow");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("kept");
    QTest::newRow("empty value") << false << false << false << 1 << ""
                                 << "集体"
                                 << "集体" << true;
    QTest::newRow("value present") << false << false << false << 1 << "国有"
                                   << "集体"
                                   << "国有" << true;
    QTest::newRow("read-only sheet") << true << false << false << 1 << ""
                                     << "集体"
                                     << "" << false;
    QTest::newRow("read-only field") << false << true << false << 1 << ""
                                     << "集体"
                                     << "" << false;
    QTest::newRow("blank default") << false << false << false << 1 << ""
                                   << "  "
                                   << "" << false;
    // With no row in a single-row table, applying the default has to create the row. The next case
    // has the same empty start in a list of rows, where no row is made although the default is
    // kept.
    QTest::newRow("first row of a case") << false << false << false << 0 << ""
                                         << "集体"
                                         << "集体" << true;
    QTest::newRow("no row of a list") << false << false << true << 0 << ""
                                      << "集体"
                                      << "<none>" << true;
}

// Builds a table with one row or none, applies the default and reads back both the column and the
// remembered value.
void TestFieldModel::applyDefault() {
    QFETCH(bool, sheetReadOnly);
    QFETCH(bool, fieldReadOnly);
    QFETCH(bool, multiRow);
    QFETCH(int, rows);
    QFETCH(QString, current);
    QFETCH(QString, defaultText);
    QFETCH(QString, expected);
    QFETCH(bool, kept);
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    sheet->ReadOnly = sheetReadOnly;
    QList<TFieldDef> columns{Col(QStringLiteral("RecID"), TFieldKind::Integer),
                             Col(QStringLiteral("K"), TFieldKind::WideString, 20)};
    // The presence of DetailNum1 is what makes the table count as a list of rows.
    if (multiRow)
        columns << Col(QStringLiteral("DetailNum1"), TFieldKind::Integer);
    QList<QVariantList> data;
    // An empty text in the data stands for null, since a default goes into a column that has no
    // value.
    if (rows)
        data << QVariantList{1, current.isEmpty() ? QVariant() : QVariant(current)};
    TSheetData* table = c.AddTable(QStringLiteral("T"), columns, data);
    TCustomField* field = sheet->AddField(1, QStringLiteral("K"), table);
    field->ReadOnly = fieldReadOnly;
    field->ApplyDefault(defaultText);
    TDataSet* ds = table->DataSet();
    // The marker separates a table without rows from a row with an empty value; reading the column
    // of an empty table would blur the two.
    QCOMPARE(ds->IsEmpty() ? QStringLiteral("<none>") : ds->FieldByName(QStringLiteral("K")).AsString(),
             expected);
    QCOMPARE(field->DefaultValue.isValid(), kept);
}

// Data type 3 rounds to the scale of the column, here 2, while type 2 leaves 1.235 alone. Text is
// cut by bytes, two for a Chinese character: six of them are 12 bytes, and five fit into 10.
void TestFieldModel::changeRoundsAndCuts_data() {
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("type 3 rounds") << 3 << int(TFieldKind::Bcd) << 0 << QVariant(1.235) << QVariant(1.24);
    QTest::newRow("type 2 keeps") << 2 << int(TFieldKind::Bcd) << 0 << QVariant(1.235) << QVariant(1.235);
    QTest::newRow("cut to bytes") << 4 << int(TFieldKind::WideString) << 10 << QVariant(QString(6, u'地'))
                                  << QVariant(QString(5, u'地'));
    // The text takes 1 + 1 + 2 = 4 bytes. A cut at 3 would split the last character, so it is
    // dropped whole and "ab" is left; with size 4 in the next case the text fits as it is.
    QTest::newRow("never half a character")
        << 4 << int(TFieldKind::WideString) << 3 << QVariant(QStringLiteral("ab中"))
        << QVariant(QStringLiteral("ab"));
    QTest::newRow("fits") << 4 << int(TFieldKind::WideString) << 4 << QVariant(QStringLiteral("ab中"))
                          << QVariant(QStringLiteral("ab中"));
}

void TestFieldModel::changeRoundsAndCuts() {
    QFETCH(int, dataType);
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(QVariant, typed);
    QFETCH(QVariant, stored);
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* table =
        c.AddTable(QStringLiteral("T"), {Col(QStringLiteral("V"), TFieldKind(kind), size, 2)}, {{1}});
    TCustomField* field = sheet->AddField(1, QStringLiteral("V"), table, 101, dataType);
    // Hooks the field to the change event of its column. It has to come before the value is set,
    // or the typed value would be stored as it is.
    field->SetTracking(true);
    table->DataSet()->Edit();
    table->DataSet()->FieldByName(QStringLiteral("V")).SetValue(typed);
    QCOMPARE(table->DataSet()->FieldByName(QStringLiteral("V")).Value(), stored);
    // The sheet is marked by the change in every case, also where the value went in unaltered.
    QVERIFY(sheet->Modified);
}

// Two switches stand between a change and its handling. With the table's ChangeTracking off, the
// field's handler is in place but does nothing: 1.235 stays unrounded and the sheet unmarked.
// SetTracking(false) on the field takes the handler off the column altogether.
void TestFieldModel::changeNeedsTracking() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* table =
        c.AddTable(QStringLiteral("T"), {Col(QStringLiteral("V"), TFieldKind::Bcd, 0, 2)}, {{1}});
    TCustomField* field = sheet->AddField(1, QStringLiteral("V"), table, 101, 3);
    field->SetTracking(true);
    table->ChangeTracking = false;
    table->DataSet()->Edit();
    table->DataSet()->FieldByName(QStringLiteral("V")).SetValue(1.235);
    QCOMPARE(table->DataSet()->FieldByName(QStringLiteral("V")).AsFloat(), 1.235);
    QVERIFY(!sheet->Modified);
    // Tracking off removes the handler.
    table->ChangeTracking = true;
    field->SetTracking(false);
    QVERIFY(!table->DataSet()->FieldByName(QStringLiteral("V")).OnChange);
}

// The column is text, so "abc" gets as far as the field, whose data type 3 demands a number. The
// field reports it once and cancels the edit: the state returns to Browse and the former "1" is
// back.
void TestFieldModel::badNumberIsRefused() {
    // Created first so that it is there to record the message when the change is refused.
    TScriptedPrompter prompter;
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* table =
        c.AddTable(QStringLiteral("T"), {Col(QStringLiteral("V"), TFieldKind::WideString, 10, 2)}, {{"1"}});
    TCustomField* field = sheet->AddField(1, QStringLiteral("V"), table, 101, 3);
    field->SetTracking(true);
    table->DataSet()->Edit();
    table->DataSet()->FieldByName(QStringLiteral("V")).SetValue(QStringLiteral("abc"));
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("输入的浮点数不正确，请重新输入。")});
    QCOMPARE(table->DataSet()->State(), TDataSetState::Browse);
    QCOMPARE(table->DataSet()->FieldByName(QStringLiteral("V")).AsString(), QStringLiteral("1"));
}

// B adds field 1 from its own table and field 3 from a detail table. Setting A to 5 with C at 2
// gives 7; setting C to 4 then gives 9. B is never calculated directly, so both results come from
// the change of another field.
void TestFieldModel::changeNotifiesDependents() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* main =
        c.AddTable(QStringLiteral("T"),
                   {Col(QStringLiteral("A"), TFieldKind::Float), Col(QStringLiteral("B"), TFieldKind::Float)},
                   {{1.0, QVariant()}});
    TSheetData* detail = c.AddTable(
        QStringLiteral("TD9"),
        {Col(QStringLiteral("DetailNum1"), TFieldKind::Integer), Col(QStringLiteral("C"), TFieldKind::Float)},
        {{1, 2.0}});
    TCustomField* a = sheet->AddField(1, QStringLiteral("A"), main, 101, 2);
    auto* b = sheet->AddField<TNumCalField>(2, QStringLiteral("B"), main, 104, 2);
    // The formula refers to fields by number between # signs, so the numbers given to AddField
    // must match it.
    b->SetCharInfo(QStringLiteral("#1#+#3#"));
    TCustomField* cField = sheet->AddField(3, QStringLiteral("C"), detail, 101, 2, 9);
    // UpdateField names the field to recalculate, here 2. A formula alone does not bring a
    // recalculation about; the field that changes has to list its dependents.
    a->UpdateField = QStringLiteral("2=1");
    cField->UpdateField = QStringLiteral("2=1");
    a->SetTracking(true);
    cField->SetTracking(true);
    main->DataSet()->Edit();
    main->DataSet()->FieldByName(QStringLiteral("A")).SetValue(5.0);
    QCOMPARE(main->DataSet()->FieldByName(QStringLiteral("B")).AsFloat(), 7.0);
    detail->DataSet()->Edit();
    detail->DataSet()->FieldByName(QStringLiteral("C")).SetValue(4.0);
    QCOMPARE(main->DataSet()->FieldByName(QStringLiteral("B")).AsFloat(), 9.0);
    // A detail column asks for its own row, a main field for every row.
    QCOMPARE(sheet->Recalculations, (QStringList{QStringLiteral("0|2=1"), QStringLiteral("1|2=1")}));
}

// Operations are divided by & and their parts by #. The first part is the operation, the second
// the target; %s in the quoted condition takes the new value, so '%s' becomes '02'. From four
// operations one dispatch results: there is no dictionary to read MC from, the unknown name is
// skipped, and the last one leaves Z null.
void TestFieldModel::appendOperations() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* table = c.AddTable(QStringLiteral("T"),
                                   {Col(QStringLiteral("K"), TFieldKind::WideString, 10),
                                    Col(QStringLiteral("Z"), TFieldKind::WideString, 10)},
                                   {{"01", QVariant()}});
    TCustomField* k = sheet->AddField(1, QStringLiteral("K"), table);
    TCustomField* z = sheet->AddField(2, QStringLiteral("Z"), table);
    table->DataSet()->FieldByName(QStringLiteral("Z")).SetReadOnly(true);
    k->AppendOperationInfo =
        QStringLiteral("DicLinkage#2=1#unused#\"SeniorID = '%s'\"&UpdateFieldFromDic#2=1#MC&"
                       "Nonsense#2=1&UpdateField#2=1#x");
    k->SetTracking(true);
    table->DataSet()->Edit();
    table->DataSet()->FieldByName(QStringLiteral("K")).SetValue(QStringLiteral("02"));
    // A plain field has no dictionary: only the linkage goes out.
    QCOMPARE(sheet->Dispatches, QStringList{QStringLiteral("DicLinkage|2=1|SeniorID = '02'")});
    QVERIFY(z->GetField()->IsNull());
}

// Each number is looked up on the own sheet first and then on the others. Field 7 exists on both
// and gives the own 本表; 8 is found on the other sheet alone; 99 exists nowhere and gives an empty
// value, not a missing entry. The answers follow the order asked, and the former content of the
// list is dropped.
void TestFieldModel::resolveReferences() {
    TStandInController c;
    TStandInSheet* own = c.AddSheet(1);
    TStandInSheet* other = c.AddSheet(2);
    TSheetData* a = c.AddTable(
        QStringLiteral("A"),
        {Col(QStringLiteral("X"), TFieldKind::Float), Col(QStringLiteral("Y"), TFieldKind::WideString, 10)},
        {{3.5, "本表"}});
    TSheetData* b =
        c.AddTable(QStringLiteral("B"), {Col(QStringLiteral("Y"), TFieldKind::WideString, 10)}, {{"A"}});
    TCustomField* x = own->AddField(5, QStringLiteral("X"), a);
    own->AddField(7, QStringLiteral("Y"), a);
    other->AddField(7, QStringLiteral("Y"), b);
    other->AddField(8, QStringLiteral("Y"), b);
    QStringList list{QStringLiteral("old")};
    x->ResolveReferences(QStringLiteral("8;5;99;7"), list);
    QCOMPARE(list, (QStringList{QStringLiteral("8=A"), QStringLiteral("5=3.5"), QStringLiteral("99="),
                                QStringLiteral("7=本表")}));
}

// An UpdateField operation from another field writes into a column even though it is read-only,
// and the lock is back afterwards. An operation of another name changes nothing.
void TestFieldModel::handleUpdateField() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* table =
        c.AddTable(QStringLiteral("T"), {Col(QStringLiteral("V"), TFieldKind::WideString, 10)}, {{"a"}});
    TCustomField* field = sheet->AddField(1, QStringLiteral("V"), table);
    TDataField& v = table->DataSet()->FieldByName(QStringLiteral("V"));
    v.SetReadOnly(true);
    field->HandleOperation(QStringLiteral("UpdateField"), QStringLiteral("b"));
    QCOMPARE(v.AsString(), QStringLiteral("b"));
    QVERIFY(v.ReadOnly());
    field->HandleOperation(QStringLiteral("Other"), QStringLiteral("c"));
    QCOMPARE(v.AsString(), QStringLiteral("b"));
    // A read-only field does not start an edit; it writes into one that runs.
    table->DataSet()->Post();
    // The running edit has just been posted, so the next call would have to open one itself, which
    // a read-only field must not do: the value stays "b".
    field->ReadOnly = true;
    field->HandleOperation(QStringLiteral("UpdateField"), QStringLiteral("d"));
    QCOMPARE(v.AsString(), QStringLiteral("b"));
    // Now the edit is opened from outside, and the same call goes through: the lock of the field
    // governs the starting of an edit, not the writing into one.
    table->DataSet()->Edit();
    field->HandleOperation(QStringLiteral("UpdateField"), QStringLiteral("d"));
    QCOMPARE(v.AsString(), QStringLiteral("d"));
}

// Clearing works through the locked column and leaves no edit open. B starts at 9, which does not
// fit its formula; after clearing and recalculating it is 2 * 3 = 6.
void TestFieldModel::clearValue() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* table =
        c.AddTable(QStringLiteral("T"),
                   {Col(QStringLiteral("A"), TFieldKind::Float), Col(QStringLiteral("B"), TFieldKind::Float)},
                   {{2.0, 9.0}});
    sheet->AddField(1, QStringLiteral("A"), table, 101, 2);
    auto* b = sheet->AddField<TNumCalField>(2, QStringLiteral("B"), table, 104, 2);
    b->SetCharInfo(QStringLiteral("#1#*3"));
    // Makes the field writable, yet the column of a calculated field stays read-only, as the next
    // check shows. ClearValue thus has a lock to get past and to restore.
    b->SetReadOnly(false);
    TDataField& column = table->DataSet()->FieldByName(QStringLiteral("B"));
    QVERIFY(column.ReadOnly());
    b->ClearValue();
    QVERIFY(column.IsNull());
    QCOMPARE(table->DataSet()->State(), TDataSetState::Browse);
    QVERIFY(column.ReadOnly());
    b->ClearAndRecalculate();
    QCOMPARE(column.AsFloat(), 6.0);
}

// With the default data type a date column shows its date alone, so 13:30 is dropped. A null
// value, a column the table does not have and a field without a table all give an empty text, so
// callers need no check of their own.
void TestFieldModel::displayText() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* table = c.AddTable(QStringLiteral("T"),
                                   {Col(QStringLiteral("D"), TFieldKind::DateTime),
                                    Col(QStringLiteral("F"), TFieldKind::Float),
                                    Col(QStringLiteral("N"), TFieldKind::WideString, 5)},
                                   {{QDateTime(QDate(2009, 3, 4), QTime(13, 30)), 3.5, QVariant()}});
    QCOMPARE(sheet->AddField(1, QStringLiteral("D"), table)->GetDisplayText(), QStringLiteral("2009-03-04"));
    QCOMPARE(sheet->AddField(2, QStringLiteral("F"), table)->GetDisplayText(), QStringLiteral("3.5"));
    QCOMPARE(sheet->AddField(3, QStringLiteral("N"), table)->GetDisplayText(), QString());
    QCOMPARE(sheet->AddField(4, QStringLiteral("Missing"), table)->GetDisplayText(), QString());
    QCOMPARE(sheet->AddField(5, QStringLiteral("D"), nullptr)->GetDisplayText(), QString());
}

// Supplies main and the application object and runs the private slots of the class, each with the
// rows of its _data function where there is one.
QTEST_MAIN(TestFieldModel)
#include "tst_field_model.moc"
