// Dictionary fields (124): both definition forms, display widths, the companion
// columns, the lookup combo box, and linked dictionaries ("DicLinkage",
// "UpdateFieldFromDic").

#include "data/dmDataMain.h"
#include "data/utSqlite.h"
#include "qxSheetStandIn.h"
#include "sheets/controls/qxDBControls.h"
#include "sheets/controls/utControlBinding.h"
#include "sheets/controls/utLayoutClasses.h"
#include "sheets/controls/utLookupComboLink.h"
#include "sheets/fields/utDicTableField.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

// The dictionaries live in a small database that initTestCase builds and all tests read.
// definitionForms and widths parse a definition with a bare field; the other tests make their own
// TDicFixture, so an edit in one test does not reach the next. A field reads its dictionary
// through the main connection, which must therefore be open before SetCharInfo is called.
class TestFieldDictionary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void definitionForms_data();
    void definitionForms();
    void widths();
    void companionColumns();
    void lookupComboBox();
    void linkedDictionaries();
    void linkageFilterOnlyWhenChanged();

private:
    // The directory is declared before the connection, so it is destroyed after it and the
    // database is closed before its file is removed.
    QTemporaryDir FDir;
    std::unique_ptr<TDataMain> FDm;
};

namespace {

// One sheet and one table with a single row. Each dictionary column has two companions, for
// example DL with DL_Index and DL_Name, in which the field keeps the key and the shown text.
struct TDicFixture {
    TStandInController C;
    TStandInSheet* Sheet;
    TSheetData* Table;
    TDicFixture() {
        Sheet = C.AddSheet(1);
        QList<TFieldDef> defs{Col(QStringLiteral("RecID"), TFieldKind::Integer)};
        for (const char* name : {"DL", "SZS", "SZX", "DM"})
            for (const char* suffix : {"", "_Index", "_Name"})
                defs << Col(QLatin1String(name) + QLatin1String(suffix), TFieldKind::WideString, 20);
        // The row needs one value for each column: RecID 1, then NULL for the 4 times 3 dictionary
        // columns.
        QVariantList row{1};
        for (int i = 1; i < defs.size(); ++i)
            row << QVariant();
        Table = C.AddTable(QStringLiteral("T"), defs, {row}, Sheet);
    }
    // The field is bound to the table first and then given its definition, which also loads the
    // dictionary. Tracking stays off until a test turns it on.
    TDicTableField* Add(int id, const char* name, const QString& definition) {
        auto* f = Sheet->AddField<TDicTableField>(id, QLatin1String(name), Table, 124);
        f->SetCharInfo(definition);
        return f;
    }
    // Starts an edit and sets the value but does not post, so what the tests see afterwards is the
    // reaction to the change itself.
    void Set(const char* column, const QVariant& value) {
        Table->DataSet()->Edit();
        Table->DataSet()->FieldByName(QLatin1String(column)).SetValue(value);
    }
    QString Text(const QString& column) const { return Table->DataSet()->FieldByName(column).AsString(); }
};

} // namespace

void TestFieldDictionary::initTestCase() {
    const QString config = FDir.filePath(QStringLiteral("ReportData.MDB"));
    {
        // CreateRec serves here to make an empty database file. The file is closed at the end of
        // this block, before FDm opens it as the main database.
        TDataMain builder;
        builder.CreateRec(config);
        sqlite3* db = Sql::Handle(builder.RecConn());
        Sql::Exec(db, QStringLiteral("create table tdLand (DLBM varchar(10), DLMC varchar(50))"));
        // The key '0131' is one character longer than the others so that the width of the key
        // column can be told from the usual length.
        Sql::Exec(db, QStringLiteral(
                          "insert into tdLand values ('011', '水田'), ('012', '水浇地'), ('0131', '旱')"));
        Sql::Exec(db, QStringLiteral("create table tdCanton (CantonID integer, CantonName varchar(50), "
                                     "CantonCode varchar(12), SeniorID integer)"));
        Sql::Exec(db,
                  QStringLiteral(
                      "insert into tdCanton values (1, '杭州市', '330100', 0), (2, '宁波市', '330200', 0), "
                      "(11, '上城区', '330102', 1), (21, '海曙区', '330203', 2)"));
        // The view holds the two cities only, so a dictionary can be shown to read from a view as
        // well as from a table.
        Sql::Exec(db, QStringLiteral("create view vdCity as select * from tdCanton where SeniorID = 0"));
        builder.CloseRec();
    }
    FDm = std::make_unique<TDataMain>();
    FDm->ConnectMain(config);
}

void TestFieldDictionary::definitionForms_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<int>("rows");
    // Splitting at "$" gives six items, the first and last empty. There is no owner among them, so
    // qxMis is taken.
    QTest::newRow("six items read from qxMis") << "$tdLand$DLBM$1$DLBM;DLMC$"
                                               << "qxMis"
                                               << "tdLand"
                                               << "DLBM" << 1 << "DLBM;DLMC" << 3;
    // The key DLBM is not in the list of fields, so it is added at the end. Index 0 still means
    // DLMC.
    QTest::newRow("seven items name the owner") << "$dbo$tdLand$DLBM$0$DLMC$"
                                                << "dbo"
                                                << "tdLand"
                                                << "DLBM" << 0 << "DLMC;DLBM" << 3;
    // Text outside the first and last "$" is ignored. Index 1 points to the key that was added to
    // the list.
    QTest::newRow("first and last items unused") << "x$tdLand$DLBM$1$DLMC$y"
                                                 << "qxMis"
                                                 << "tdLand"
                                                 << "DLBM" << 1 << "DLMC;DLBM" << 3;
    // The key matches DLBM without regard to case, so it is not added a second time, but KeyField
    // keeps the spelling of the definition.
    QTest::newRow("key named in other case") << "$dbo$tdLand$dlbm$0$DLBM;DLMC$"
                                             << "dbo"
                                             << "tdLand"
                                             << "dlbm" << 0 << "DLBM;DLMC" << 3;
    QTest::newRow("view") << "$dbo$vdCity$CantonID$1$CantonID;CantonName$"
                          << "dbo"
                          << "vdCity"
                          << "CantonID" << 1 << "CantonID;CantonName" << 2;
    // A table that does not exist gives an empty dictionary; the definition is still taken apart
    // in full.
    QTest::newRow("missing table") << "$dbo$nosuch$K$0$N$"
                                   << "dbo"
                                   << "nosuch"
                                   << "K" << 0 << "N;K" << 0;
    // The whole item is taken as one table name, and no table is called that. The tests that
    // follow still count on the three rows of tdLand.
    QTest::newRow("hostile table") << "$dbo$tdLand; drop table tdLand$K$0$N$"
                                   << "dbo"
                                   << "tdLand; drop table tdLand"
                                   << "K" << 0 << "N;K" << 0;
}

void TestFieldDictionary::definitionForms() {
    QFETCH(QString, definition);
    QFETCH(QString, owner);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(int, index);
    QFETCH(QString, fields);
    QFETCH(int, rows);
    TDicTableField field;
    field.SetCharInfo(definition);
    QCOMPARE(field.DicOwner, owner);
    QCOMPARE(field.DicTable, table);
    QCOMPARE(field.KeyField, key);
    QCOMPARE(field.ListFieldIndex, index);
    QCOMPARE(field.ListFields, fields);
    QCOMPARE(field.LookupData->RecordCount(), rows);
    QCOMPARE(field.LookupSource->DataSet(), field.LookupData.get());
    QVERIFY(field.PlainKind);
}

void TestFieldDictionary::widths() {
    TDicTableField field;
    field.SetCharInfo(QStringLiteral("$tdLand$DLBM$1$DLBM;DLMC$"));
    // Each width is the longest value plus 1, a Chinese character counting as 2: '0131' gives 4 +
    // 1 = 5 and '水浇地' gives 6 + 1 = 7.
    QCOMPARE(field.ListWidths(), (QList<int>{5, 7}));
    QCOMPARE(field.DropDownWidth, 12);
    // The definition's index 1 selects the second list field as the one shown.
    QCOMPARE(field.ShownField(), QStringLiteral("DLMC"));
}

void TestFieldDictionary::companionColumns() {
    TDicFixture f;
    TDicTableField* dl = f.Add(1, "DL", QStringLiteral("$tdLand$DLBM$1$DLBM;DLMC$"));
    dl->UpdateField = QStringLiteral("9=1");
    dl->SetTracking(true);
    f.Set("DL", QStringLiteral("012"));
    QCOMPARE(f.Text(QStringLiteral("DL_Index")), QStringLiteral("012"));
    QCOMPARE(f.Text(QStringLiteral("DL_Name")), QStringLiteral("水浇地"));
    // One change asks for exactly one recalculation, and the field's UpdateField text is passed on
    // unchanged.
    QCOMPARE(f.Sheet->Recalculations, QStringList{QStringLiteral("0|9=1")});
    // A value the dictionary does not have clears both, also when they are read-only.
    f.Table->DataSet()->FieldByName(QStringLiteral("DL_Name")).SetReadOnly(true);
    f.Set("DL", QStringLiteral("999"));
    QVERIFY(f.Table->DataSet()->FieldByName(QStringLiteral("DL_Index")).IsNull());
    QVERIFY(f.Table->DataSet()->FieldByName(QStringLiteral("DL_Name")).IsNull());
    // The flag must be on again after the field has written through it.
    QVERIFY(f.Table->DataSet()->FieldByName(QStringLiteral("DL_Name")).ReadOnly());
}

void TestFieldDictionary::lookupComboBox() {
    TDicFixture f;
    TDicTableField* dl = f.Add(1, "DL", QStringLiteral("$tdLand$DLBM$1$DLBM;DLMC$"));
    dl->SetTracking(true);
    QWidget host;
    auto* combo = qobject_cast<Layout::TDBLookupComboBox*>(
        TLayoutClassRegistry::Instance().Create(QStringLiteral("TDBLookupComboBox"), &host));
    // The column name is set before the data source, so the combo box can find its field as soon
    // as it gets the data.
    combo->DataLink()->DataField = QStringLiteral("DL");
    // The box is made narrower than its list, otherwise the check of the list's minimum width
    // would prove little.
    combo->resize(40, 20);
    SetControlDataSource(combo, f.Table->DataSource());
    dl->AttachControl(combo);
    TLookupComboLink* link = TLookupComboLink::Of(combo);
    QVERIFY(link);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(1), QStringLiteral("水浇地"));
    // DL is NULL, so no entry is selected, although the list is filled.
    QCOMPARE(combo->currentIndex(), -1);
    // A narrow box drops down wide enough for every list field.
    const QFontMetrics metrics(combo->font());
    // The expected width is 12 times the letter S, from the column widths 5 + 7, and one average
    // character more.
    QCOMPARE(link->ListPixelWidth(),
             metrics.horizontalAdvance(QString(12, u'S')) + metrics.averageCharWidth());
    QVERIFY(combo->view()->minimumWidth() >= link->ListPixelWidth());

    // Choosing an entry writes its key to the column, not the text shown, and the companion
    // columns follow.
    QVERIFY(link->Choose(1));
    QCOMPARE(f.Text(QStringLiteral("DL")), QStringLiteral("012"));
    QCOMPARE(f.Text(QStringLiteral("DL_Name")), QStringLiteral("水浇地"));
    QCOMPARE(combo->currentIndex(), 1);
    // The Delete key empties the column itself, not just the display.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(combo, &del);
    QVERIFY(f.Table->DataSet()->FieldByName(QStringLiteral("DL")).IsNull());
    QCOMPARE(combo->currentIndex(), -1);
    // A value set elsewhere is shown.
    f.Set("DL", QStringLiteral("0131"));
    QCOMPARE(combo->currentText(), QStringLiteral("旱"));
    // Making the column read-only is enough to disable the box; nothing else has to tell it.
    f.Table->DataSet()->FieldByName(QStringLiteral("DL")).SetReadOnly(true);
    QVERIFY(!combo->isEnabled());
}

void TestFieldDictionary::linkedDictionaries() {
    TDicFixture f;
    // The city is field 1 and the county field 2; the operation texts below address fields by
    // these numbers.
    TDicTableField* city = f.Add(1, "SZS", QStringLiteral("$dbo$vdCity$CantonID$1$CantonID;CantonName$"));
    TDicTableField* county = f.Add(2, "SZX", QStringLiteral("$tdCanton$CantonID$1$CantonID;CantonName$"));
    TCustomField* code = f.Sheet->AddField(3, QStringLiteral("DM"), f.Table);
    // When the city changes, its key replaces %s and the condition goes to field 2, so city 1
    // sends "SeniorID = 1".
    city->AppendOperationInfo = QStringLiteral("DicLinkage#2=1#0#\"SeniorID = %s\"");
    // When the county changes, the CantonCode of its dictionary row goes to field 3.
    county->AppendOperationInfo = QStringLiteral("UpdateFieldFromDic#3=1#CantonCode");
    // The code column is read-only to the user, yet the operation must still be able to fill and
    // clear it.
    f.Table->DataSet()->FieldByName(QStringLiteral("DM")).SetReadOnly(true);
    for (TCustomField* field : {static_cast<TCustomField*>(city), static_cast<TCustomField*>(county), code})
        field->SetTracking(true);
    QWidget host;
    auto* combo = qobject_cast<Layout::TDBLookupComboBox*>(
        TLayoutClassRegistry::Instance().Create(QStringLiteral("TDBLookupComboBox"), &host));
    combo->DataLink()->DataField = QStringLiteral("SZX");
    SetControlDataSource(combo, f.Table->DataSource());
    county->AttachControl(combo);
    QCOMPARE(combo->count(), 4);

    // The county's code follows the county.
    f.Set("SZX", 21);
    QCOMPARE(f.Text(QStringLiteral("DM")), QStringLiteral("330203"));
    QCOMPARE(f.Text(QStringLiteral("SZX_Name")), QStringLiteral("海曙区"));
    // A county of another city goes when the city is chosen, with its code.
    f.Set("SZS", 1);
    // The first entry comes from setting county 21 above; the linkage was recorded after it.
    QCOMPARE(f.Sheet->Dispatches.first(), QStringLiteral("UpdateField|3=1|330203"));
    QVERIFY(f.Sheet->Dispatches.contains(QStringLiteral("DicLinkage|2=1|SeniorID = 1")));
    // Only county 11 belongs to city 1. County 21 is no longer in the list, so its key, its name
    // and its code are all cleared.
    QCOMPARE(county->LookupData->RecordCount(), 1);
    QCOMPARE(combo->count(), 1);
    QVERIFY(f.Table->DataSet()->FieldByName(QStringLiteral("SZX")).IsNull());
    QVERIFY(f.Table->DataSet()->FieldByName(QStringLiteral("SZX_Name")).IsNull());
    QCOMPARE(f.Text(QStringLiteral("DM")), QString());
    QCOMPARE(county->ListWidths(), (QList<int>{3, 7}));
    // A county of the chosen city stays.
    f.Set("SZX", 11);
    QCOMPARE(f.Text(QStringLiteral("DM")), QStringLiteral("330102"));
    // Choosing the same city again must not clear a county that belongs to it.
    f.Set("SZS", 1);
    QCOMPARE(f.Text(QStringLiteral("SZX")), QStringLiteral("11"));
}

void TestFieldDictionary::linkageFilterOnlyWhenChanged() {
    TDicFixture f;
    TDicTableField* county = f.Add(2, "SZX", QStringLiteral("$tdCanton$CantonID$1$CantonID;CantonName$"));
    county->AppendOperationInfo = QStringLiteral("UpdateFieldFromDic#3=1#CantonCode");
    // County 21 has SeniorID 2, so the first filter keeps it, and the test can tell filtering from
    // clearing.
    f.Set("SZX", 21);
    county->HandleOperation(QStringLiteral("DicLinkage"), QStringLiteral("SeniorID = 2"));
    QCOMPARE(county->LookupData->RecordCount(), 1);
    QCOMPARE(f.Text(QStringLiteral("SZX")), QStringLiteral("21"));
    // The same filter again does nothing at all, not even the append operations.
    f.Sheet->Dispatches.clear();
    county->HandleOperation(QStringLiteral("DicLinkage"), QStringLiteral("SeniorID = 2"));
    QVERIFY(f.Sheet->Dispatches.isEmpty());
    // A filter the dictionary cannot read leaves it as it was.
    county->HandleOperation(QStringLiteral("DicLinkage"), QStringLiteral("Nope = 1"));
    // The table has no column Nope. The earlier filter stays in force, with its one row, instead
    // of an empty or a full list.
    QCOMPARE(county->LookupData->RecordCount(), 1);
    // An empty filter shows every row again.
    county->HandleOperation(QStringLiteral("DicLinkage"), QString());
    QCOMPARE(county->LookupData->RecordCount(), 4);
    // Other operations reach the base.
    county->HandleOperation(QStringLiteral("UpdateField"), 11);
    QCOMPARE(f.Text(QStringLiteral("SZX")), QStringLiteral("11"));
}

QTEST_MAIN(TestFieldDictionary)
#include "tst_field_dictionary.moc"
