// The demo business 建设用地审批 filled in through its fields: tables loaded as the
// sheet controller loads them, fields made by the factory in the configured order,
// layouts built and bound, everything calculated; then a clerk's changes ripple
// through detail rows, aggregates, other sheets and linked dictionaries, and the
// sheet is saved.

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utDataAccess.h"
#include "data/utSheetLoaders.h"
#include "data/utSqlite.h"
#include "platform/qxPrompter.h"
#include "qxSheetStandIn.h"
#include "qxTestSupport.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/qxDBNavBtn.h"
#include "sheets/controls/qxDBNavigator.h"
#include "sheets/controls/qxDBTextBtn.h"
#include "sheets/controls/qxStdControls.h"
#include "sheets/controls/utControlBinding.h"
#include "sheets/controls/utFormBuilder.h"
#include "sheets/controls/utLayoutControl.h"
#include "sheets/fields/utDicTableField.h"
#include "sheets/fields/utFieldFactory.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <functional>

namespace {

// These are the sheets whose tables LoadData reads. Setup adds the same five ids to the
// controller, and both lists must change together, because LoadData asks the controller for the
// sheet of each writable table.
const QString kSheets = QStringLiteral("101,102,103,104,105");

// The case of the demo, loaded the way the case window loads it.
class TDemoCase {
public:
    // The order of these members matters. They are destroyed from the last to the first: the
    // widgets in Hosts, then the controller with its sheets and data, then the database
    // connections, and the directory holding the files at the end.
    TTestProgramDir Dir;
    std::unique_ptr<TDataMain> Dm;
    TStandInController C;
    std::map<int, std::unique_ptr<QWidget>> Hosts;

    // Returns an error text, or an empty string on success. The steps build on each other:
    // configuration, connection, case file, tables, rows, sheets, and then LoadData, which needs
    // both the rows and the sheets.
    QString Setup() {
        if (QString error = Dir.BuildConfig(); !error.isEmpty())
            return error;
        Dm = std::make_unique<TDataMain>();
        Dm->ConnectMain(Dir.File(QStringLiteral("ReportData.MDB")));
        // SQLite creates a missing file but not a missing folder, so the folder has to exist
        // before CreateRec.
        QDir(Dir.Path()).mkpath(QStringLiteral("cases"));
        const QString recFile = Dir.File(QStringLiteral("cases/2009-001.mdb"));
        Dm->CreateRec(recFile);
        // This is program-wide state, not a member of the case. cleanupTestCase clears it again.
        AppState().CurrentRecFile = recFile;
        // These three tables are needed whatever the sheets use. The query adds the tables of the
        // sheets, including sheet 190, which is not among the sheets loaded.
        QStringList tables{"toRec", "toRecImpDoc", "toRecImpDocPage"};
        TSqlStatement q(Sql::Handle(Dm->MainConn()),
                        QStringLiteral("select distinct InSheetPhyName from vcInField where InSheetID in "
                                       "(101, 102, 103, 104, 105, 190)"));
        // SQLite ignores case in table names while "distinct" may keep two spellings of one.
        // Without the case-insensitive test the second spelling would try to create a table that
        // already exists.
        while (q.Step())
            if (!tables.contains(q.Value(0).toString(), Qt::CaseInsensitive))
                tables << q.Value(0).toString();
        for (const QString& t : tables)
            CopyTemplate(t);
        // RecID 1 ties all these rows together. It is the record that LoadSheetData, InitKeyState
        // and SaveSheetData are later called with.
        Rec("insert into toRec (RecID, BizID, RecYear, RecYearNum) values (1, 1, 2003, 1)");
        Rec("insert into tbJsydXmxx (RecID, XMMC, YDDW) values (1, '城东安置房项目', '城东建设公司')");
        Rec("insert into tbJsydZdbc (RecID, ZDBCBZ) values (1, 30000)");
        // Only the two parts of the document number are given. The totals, the copied YDDW and
        // PWWH are left out, so the tests can tell that calculation filled them.
        Rec("insert into tbJsydMjhz (RecID, WHNF, WHXH) values (1, 2009, 12)");
        // The third row has no area on purpose. It shows how the aggregates treat NULL, and
        // changesRipple later types a value into it.
        Rec("insert into TBJSYDMJHZD10404 (RecID, DetailNum1, DLBM, DLMC, MJ) values "
            "(1, 1, '011', '水田', 1.5), (1, 2, '013', '旱地', 0.5), (1, 3, '201', '城市', NULL)");
        Rec("insert into TBJSYDYDQKD10201 (RecID, DetailNum1, DKBH, DKMJ) values (1, 1, 'D-01', 1.2), "
            "(1, 2, 'D-02', 0.8)");
        Rec("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocCount) values "
            "(1, 1, 1004, '勘测定界图', 2)");
        for (int id : {101, 102, 103, 104, 105})
            C.AddSheet(id);
        LoadData();
        return QString();
    }

    void Rec(const char* sql) { Sql::Exec(Sql::Handle(Dm->RecConn()), QString::fromUtf8(sql)); }

    // Copies the structure of a table from the main database into the case file, without its rows,
    // by running the stored create statement again. Indexes carry the table's name in tbl_name
    // too, hence the condition on type. A name that matches nothing creates nothing.
    void CopyTemplate(const QString& table) {
        TSqlStatement q(Sql::Handle(Dm->MainConn()),
                        QStringLiteral("select sql from sqlite_master where tbl_name = ?1 collate nocase and "
                                       "type = 'table'"));
        q.Bind(1, table);
        while (q.Step())
            Sql::Exec(Sql::Handle(Dm->RecConn()), q.Value(0).toString());
    }

    // LoadSheetData returns parallel lists. Entry 0 of Sets is a directory of tables, and its row
    // k describes the data, SQL and parameters at index k.
    void LoadData() {
        TRecordsetArray data = LoadSheetData(kSheets, 1);
        TDataSet& list = *data.Sets.at(0);
        int k = 1;
        // The index starts at 1 to step over the directory itself, and it moves on together with
        // the directory's current row.
        for (list.First(); !list.Eof(); ++k) {
            auto table = std::make_unique<TSheetData>();
            table->PhysicalName = list.FieldByName(QStringLiteral("InSheetPhyName")).AsString();
            table->TableOwner = list.FieldByName(QStringLiteral("InSheetOwner")).AsString();
            table->SheetID = list.FieldByName(QStringLiteral("InSheetID")).AsInteger();
            const bool writable = list.FieldByName(QStringLiteral("ReadFlag")).AsInteger() != 0;
            table->SetRecordset(data.Sets.at(k), data.Sqls.at(k), data.Params.at(k));
            table->SetReadOnly(!writable);
            // Only writable tables are linked to their sheet. savedIntoTheCase picks its tables by
            // this link, so read-only tables are not among those it saves.
            if (writable)
                table->Sheet = C.SheetByID(table->SheetID);
            table->InitKeyState(1);
            // The tests address detail rows by position, for example row 2 for the third land
            // class, so the order has to be fixed by DetailNum1.
            if (!table->DetailFieldName.isEmpty())
                table->SetSortString(QStringLiteral("DetailNum1 ASC"));
            C.Data.push_back(std::move(table));
            if (!list.Next())
                break;
        }
    }

    // Brings a sheet to life in a fixed order: fields, layout, binding, calculation, tracking.
    // Binding finds fields by ID, so they must exist before it. Call it once for a sheet, since a
    // second call would add all its fields again and replace its host.
    TStandInSheet* Activate(int sheetId) {
        TStandInSheet* sheet = C.SheetByID(sheetId);
        TDataSetPtr rows = LoadSheetFields(sheetId);
        for (rows->First(); !rows->Eof();) {
            TCustomField* field =
                CreateSheetField(rows->FieldByName(QStringLiteral("InFieldTypeID")).AsInteger(),
                                 rows->FieldByName(QStringLiteral("DataTypeID")).AsInteger(), 0);
            field->Sheet = sheet;
            field->InFieldName = rows->FieldByName(QStringLiteral("InFieldName")).AsString();
            // The factory returns a raw pointer, which is handed to the sheet here, before the
            // rest of the row is read into the field.
            sheet->OwnedFields.emplace_back(field);
            LoadFieldFromRow(*field, *rows, sheet->ReadOnly);
            if (!rows->Next())
                break;
        }
        auto host = std::make_unique<QWidget>();
        host->setObjectName(QStringLiteral("InSheetEditForm"));
        host->resize(680, 700);
        TSqlStatement q(
            Sql::Handle(Dm->MainConn()),
            QStringLiteral("select Content, Script, NewSaveFlag from tcInSheetDesign where InSheetID = ?1"));
        q.Bind(1, sheetId);
        // A sheet without a design row keeps an empty host. Bind then finds no controls, but the
        // fields are still calculated.
        if (q.Step()) {
            TFormBuilder builder(host.get(), sheetId);
            // The flag selects the storage format of the layout: 0 means one component sequence in
            // Content, anything else means two streams, in Content and Script.
            if (q.Value(2).toInt() == 0)
                builder.LoadComponentSequence(q.Value(0).toByteArray());
            else
                builder.LoadContainerStreams(q.Value(0).toByteArray(), q.Value(1).toByteArray());
        }
        Bind(host.get(), sheet);
        CalculateAll(sheet);
        // Tracking starts only after the first calculation, so the values filled in during
        // activation are written while it is still off. From here on, edits ripple to other
        // fields.
        for (int i = 0; i < sheet->FieldCount(); ++i)
            sheet->Field(i)->SetTracking(true);
        Hosts[sheetId] = std::move(host);
        return sheet;
    }

    // The binding pass of a sheet over its controls.
    void Bind(QWidget* parent, TStandInSheet* sheet) {
        // Walks the control tree and joins controls to fields through Tag, which holds the field
        // ID. Containers are entered before they are looked at themselves, so nested controls are
        // bound first.
        for (QWidget* child : LayoutChildren(parent)) {
            TLayoutControl* control = LayoutControl(child);
            if (control->IsWindowed() && !LayoutChildren(child).isEmpty())
                Bind(child, sheet);
            TCustomField* field = sheet->FindFieldByID(control->Tag);
            // A container for files is attached even when it has no data source, because the check
            // below would otherwise skip it.
            if (qobject_cast<Layout::TOleContainer*>(child) && field)
                field->AttachControl(child);
            if (!control->HasDataSource() || !field)
                continue;
            // Browse fields are attached but get no data source from here, which is why
            // fieldsAndControls does not ask them for a dataset field.
            if (field->InFieldTypeID == fkBrowse || field->InFieldTypeID == fkBrowseDetail) {
                field->AttachControl(child);
                continue;
            }
            TSheetData* table = field->SheetDataOf();
            SetControlDataSource(child, table ? table->DataSource() : nullptr);
            // Navigators and buttons need the data source to act on the rows, but they are not
            // attached, so they do not take the place of the control that ControlOf should return.
            if (!qobject_cast<Layout::TDBNavigator*>(child) && !qobject_cast<TqxDBNavBtn*>(child) &&
                !qobject_cast<TqxDBTextBtn*>(child))
                field->AttachControl(child);
        }
    }

    // Calculates each field after the fields it depends on, whatever their order on the sheet. If
    // ZMJ stood first and depended on a later field, that field would be calculated first.
    void CalculateAll(TStandInSheet* sheet) {
        std::function<void(TCustomField*)> withDependencies = [&](TCustomField* field) {
            // The mark is set before the dependencies are visited, not after, so two fields that
            // depend on each other end the recursion instead of repeating it forever.
            field->Calculated = true;
            // DependsOn is a list of field IDs separated by semicolons. IDs that this sheet does
            // not have are passed over.
            for (const QString& id : field->DependsOn.split(u';', Qt::SkipEmptyParts))
                if (TCustomField* other = sheet->FindFieldByID(id.toInt()); other && !other->Calculated)
                    withDependencies(other);
            field->Calculate(field->SeniorInFieldID == 0);
        };
        for (int i = 0; i < sheet->FieldCount(); ++i)
            if (!sheet->Field(i)->Calculated)
                withDependencies(sheet->Field(i));
        // The OnChange operations wait for a second pass, so that they meet a sheet on which every
        // field has been calculated.
        for (int i = 0; i < sheet->FieldCount(); ++i)
            sheet->Field(i)->RunAppendOperations(QStringLiteral("OnChange"));
    }

    TSheetData* Table(const QString& name) const { return C.SheetDataByName(name); }
    // Reads the current row of the table, so for a detail table the result depends on where the
    // cursor stands. The table must have been loaded.
    QString Value(const QString& table, const QString& column) const {
        return Table(table)->DataSet()->FieldByName(column).AsString();
    }
    // Reads every row by index and leaves the current row where it is, so a test can look at a
    // column without disturbing an edit.
    QStringList Column(const QString& table, const QString& column) const {
        TDataSet* ds = Table(table)->DataSet();
        QStringList values;
        for (int row = 0; row < ds->RecordCount(); ++row)
            values << ds->ValueAt(row, ds->FieldByName(column).Index()).toString();
        return values;
    }
    QWidget* ControlOf(int sheetId, int fieldId) const {
        TCustomField* f = C.SheetByID(sheetId)->FindFieldByID(fieldId);
        return f ? f->Control.data() : nullptr;
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and they all work on the one
// FCase. Later tests build on earlier ones: savedIntoTheCase expects the area 3.25 and the four
// rows that changesRipple leaves behind. Keep the order when adding a test, and check the later
// figures when changing an edit.
class TestFieldDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { AppState().CurrentRecFile.clear(); }
    void everyKindIsUsed();
    void fieldsAndControls();
    void calculatedOnActivation();
    void changesRipple();
    void dictionariesAndChoices();
    void pictures();
    void savedIntoTheCase();

private:
    TDemoCase FCase;
    TScriptedPrompter FPrompter;
};

void TestFieldDemo::initTestCase() {
    QVERIFY(FCase.Dir.IsValid());
    const QString error = FCase.Setup();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The classes are registered before Activate asks the factory for the first field.
    RegisterFieldClasses();
    // Sheet 102 is loaded but not activated; sheet 104 only shows its rows. Sheets 101 and 103
    // come before 104, which uses their values.
    for (int id : {101, 103, 104, 105})
        FCase.Activate(id);
}

// Checks the configuration, not the created fields. A kind is the field type, with "/8" added when
// the data type is 8, so "101" and "101/8" must both occur. Additional kinds do not fail the test.
void TestFieldDemo::everyKindIsUsed() {
    TSqlStatement q(Sql::Handle(FCase.Dm->MainConn()),
                    QStringLiteral("select distinct f.InFieldTypeID, f.DataTypeID = 8 from tcInField f "
                                   "join tcBizInSheet b on b.InSheetID = f.InSheetID where b.BizID = 1"));
    QSet<QString> kinds;
    while (q.Step())
        kinds << q.Value(0).toString() + (q.Value(1).toInt() ? QStringLiteral("/8") : QString());
    for (const char* kind : {"101", "101/8", "102", "104", "105", "106", "108", "109", "113", "115", "116",
                             "118", "123", "124", "160", "161"})
        QVERIFY2(kinds.contains(QLatin1String(kind)), kind);
}

void TestFieldDemo::fieldsAndControls() {
    for (int id : {104, 105}) {
        TStandInSheet* sheet = FCase.C.SheetByID(id);
        // Without a minimum the loop below would pass on a sheet that had loaded no fields.
        QVERIFY(sheet->FieldCount() > 10);
        for (int i = 0; i < sheet->FieldCount(); ++i) {
            TCustomField* f = sheet->Field(i);
            const QString expected = FieldClassName(f->InFieldTypeID, f->DataTypeID);
            QCOMPARE(QString::fromLatin1(f->metaObject()->className()), expected);
            // Columns of grids have their grid; every other field its own control.
            const TCustomField* senior =
                f->SeniorInFieldID ? sheet->FindFieldByID(f->SeniorInFieldID) : nullptr;
            // A senior ID that leads to no field on the sheet counts as having no senior, so such
            // a field needs its own control too.
            if (!senior)
                QVERIFY2(f->Control, qPrintable(f->InFieldName));
            if (f->InFieldTypeID != fkBrowse && f->InFieldTypeID != fkBrowseDetail)
                QVERIFY2(f->GetField() || f->InFieldTypeID == fkDetailTable ||
                             f->InFieldTypeID == fkDetailTable2,
                         qPrintable(f->InFieldName));
        }
    }
    // The file field shows its file in the container and its name beside it.
    QVERIFY(qobject_cast<Layout::TOleContainer*>(FCase.ControlOf(105, 10510)));
    // The read-only code field shows the read-only colours.
    QCOMPARE(FCase.ControlOf(105, 10503)->palette().color(QPalette::Base),
             FCase.C.SheetByID(105)->FieldBackColor());
}

void TestFieldDemo::calculatedOnActivation() {
    // Browse and copy over the project sheet; the copy replaced its default.
    QCOMPARE(qobject_cast<QLineEdit*>(FCase.ControlOf(104, 10401))->text(), QStringLiteral("城东安置房项目"));
    // The case row of this table has no YDDW; the name was only inserted into tbJsydXmxx, so it
    // must have been copied.
    QCOMPARE(FCase.Value("tbJsydMjhz", "YDDW"), QStringLiteral("城东建设公司"));
    // The inserted row had no TBRQ. Only its presence is checked, not its value.
    QVERIFY(!FCase.Table("tbJsydMjhz")->DataSet()->FieldByName(QStringLiteral("TBRQ")).IsNull());
    // The areas 1.5 and 0.5 times 15 give 22.5 and 7.5. The missing area gives 0, not NULL.
    QCOMPARE(FCase.Column("TBJSYDMJHZD10404", "MJMU"), (QStringList{"22.5", "7.5", "0"}));
    QCOMPARE(FCase.Value("tbJsydMjhz", "ZMJ"), QStringLiteral("2"));
    // The sum 2 is divided by all three rows, including the one without an area: 2 / 3, rounded to
    // four decimals.
    QCOMPARE(FCase.Value("tbJsydMjhz", "PJMJ"), QStringLiteral("0.6667"));
    QCOMPARE(FCase.Value("tbJsydMjhz", "ZDMJ"), QStringLiteral("1.5"));
    // The row without an area does not count as 0 here, or the minimum would be 0.
    QCOMPARE(FCase.Value("tbJsydMjhz", "ZXMJ"), QStringLiteral("0.5"));
    QCOMPARE(FCase.Value("tbJsydMjhz", "DLTS"), QStringLiteral("3"));
    QCOMPARE(FCase.Value("tbJsydMjhz", "DLLB"), QStringLiteral("水田旱地城市"));
    // The figure fits 2 times 15 times the standard 30000, divided by 10000.
    QCOMPARE(FCase.Value("tbJsydMjhz", "BCZE"), QStringLiteral("90"));
    QCOMPARE(FCase.Value("tbJsydMjhz", "PWWH"), QStringLiteral("浙土资〔2009〕12号"));
    // The parcels of sheet 102, read-only.
    auto* parcels = qobject_cast<Layout::TDBGrid*>(FCase.ControlOf(104, 10423));
    QVERIFY(parcels);
    QCOMPARE(parcels->model()->rowCount(), 2);
    QVERIFY(parcels->ReadOnly);
    // Check boxes start unchecked; the document check sees the map.
    QCOMPARE(FCase.Value("tbJsydFjhd", "XZJSYD"), QStringLiteral("0"));
    QCOMPARE(FCase.Value("tbJsydFjhd", "YFKCDJT"), QStringLiteral("1"));
}

void TestFieldDemo::changesRipple() {
    TSheetData* detail = FCase.Table("TBJSYDMJHZD10404");
    auto* grid = qobject_cast<Layout::TDBGrid*>(FCase.ControlOf(104, 10404));
    QVERIFY(grid);
    QAbstractItemModel* model = grid->model();
    // The clerk types an area into the third row of the grid.
    const QModelIndex cell = model->index(2, grid->ViewColumnOf(QStringLiteral("MJ")));
    // Setting the value through the grid's model takes the path of a typed entry. The third row
    // becomes 15, the sum 3 and the average 3 / 3 = 1, while the minimum stays 0.5.
    QVERIFY(model->setData(cell, 1.0));
    QCOMPARE(FCase.Column("TBJSYDMJHZD10404", "MJMU"), (QStringList{"22.5", "7.5", "15"}));
    QCOMPARE(FCase.Value("tbJsydMjhz", "ZMJ"), QStringLiteral("3"));
    QCOMPARE(FCase.Value("tbJsydMjhz", "PJMJ"), QStringLiteral("1"));
    QCOMPARE(FCase.Value("tbJsydMjhz", "ZXMJ"), QStringLiteral("0.5"));
    QCOMPARE(FCase.Value("tbJsydMjhz", "BCZE"), QStringLiteral("135"));
    // A new land class: numbered, counted and listed.
    QVERIFY(detail->DataSet()->Append());
    // The new number follows the highest one in the table, which is 3.
    QCOMPARE(detail->DataSet()->FieldByName(QStringLiteral("DetailNum1")).AsInteger(), 4);
    // The aggregates count the new row while it is being typed, and leave it being typed.
    QCOMPARE(FCase.Value("tbJsydMjhz", "DLTS"), QStringLiteral("4"));
    QCOMPARE(detail->DataSet()->State(), TDataSetState::Insert);
    detail->DataSet()->FieldByName(QStringLiteral("DLMC")).SetValue(QStringLiteral("村庄"));
    detail->DataSet()->FieldByName(QStringLiteral("MJ")).SetValue(0.25);
    QVERIFY(detail->DataSet()->Post());
    QCOMPARE(FCase.Value("tbJsydMjhz", "DLTS"), QStringLiteral("4"));
    QCOMPARE(FCase.Value("tbJsydMjhz", "DLLB"), QStringLiteral("水田旱地城市村庄"));
    // 1.5 + 0.5 + 1 + 0.25 = 3.25.
    QCOMPARE(FCase.Value("tbJsydMjhz", "ZMJ"), QStringLiteral("3.25"));
    // The compensation standard of sheet 103 enters the total of sheet 104.
    TSheetData* comp = FCase.Table("tbJsydZdbc");
    comp->DataSet()->Edit();
    comp->DataSet()->FieldByName(QStringLiteral("ZDBCBZ")).SetValue(20000.0);
    // 3.25 times 15 times 20000, divided by 10000, is 97.5. The standard has not been posted yet,
    // so the total follows the change of the value and does not wait for the row.
    QCOMPARE(FCase.Value("tbJsydMjhz", "BCZE"), QStringLiteral("97.5"));
    // The document number follows its parts.
    TSheetData* main = FCase.Table("tbJsydMjhz");
    main->DataSet()->Edit();
    main->DataSet()->FieldByName(QStringLiteral("WHXH")).SetValue(15);
    QCOMPARE(FCase.Value("tbJsydMjhz", "PWWH"), QStringLiteral("浙土资〔2009〕15号"));
    QVERIFY(FCase.C.SheetByID(104)->Modified);
}

void TestFieldDemo::dictionariesAndChoices() {
    TSheetData* t = FCase.Table("tbJsydFjhd");
    auto* county = qobject_cast<TDicTableField*>(FCase.C.SheetByID(105)->FindFieldByID(10502));
    QVERIFY(county);
    QCOMPARE(county->DicOwner, QStringLiteral("qxMis"));
    // All 16 rows are on offer as long as no city has been chosen; the linkage below cuts them to
    // 6.
    QCOMPARE(county->LookupData->RecordCount(), 16);
    t->DataSet()->Edit();
    t->DataSet()->FieldByName(QStringLiteral("SZX")).SetValue(23);
    QCOMPARE(FCase.Value("tbJsydFjhd", "XZQDM"), QStringLiteral("330212"));
    QCOMPARE(FCase.Value("tbJsydFjhd", "SZX_Name"), QStringLiteral("鄞州区"));
    // Choosing 杭州市 leaves only its districts and drops 鄞州区.
    t->DataSet()->FieldByName(QStringLiteral("SZS")).SetValue(1);
    QCOMPARE(FCase.Value("tbJsydFjhd", "SZS_Name"), QStringLiteral("杭州市"));
    QCOMPARE(county->LookupData->RecordCount(), 6);
    QVERIFY(t->DataSet()->FieldByName(QStringLiteral("SZX")).IsNull());
    QCOMPARE(qobject_cast<QComboBox*>(FCase.ControlOf(105, 10502))->count(), 6);
    // The land-class dictionary of the six-item form.
    t->DataSet()->FieldByName(QStringLiteral("ZYDL")).SetValue(QStringLiteral("013"));
    QCOMPARE(FCase.Value("tbJsydFjhd", "ZYDL_Name"), QStringLiteral("旱地"));
}

void TestFieldDemo::pictures() {
    // Pictures of the filled sheets (in $QX_GRAB_DIR, or a folder under the temporary folder).
    const QString dir = qEnvironmentVariableIsSet("QX_GRAB_DIR")
                            ? qEnvironmentVariable("QX_GRAB_DIR")
                            : QDir::tempPath() + QStringLiteral("/qx_field_demo");
    QDir().mkpath(dir);
    // The map is ordered by sheet ID, and the hosts hold the values left by the tests before this
    // one.
    for (auto& [id, host] : FCase.Hosts) {
        host->show();
        const QString file = QStringLiteral("%1/sheet_%2.png").arg(dir).arg(id);
        QVERIFY(host->grab().save(file));
        qInfo("%s", qPrintable(file));
    }
}

void TestFieldDemo::savedIntoTheCase() {
    TStandInSheet* sheet = FCase.C.SheetByID(104);
    QList<TDataSetPtr> sets;
    for (const auto& table : FCase.C.Data)
        if (table->Sheet == sheet) {
            // changesRipple left the main row in edit mode. The edit has to be finished before
            // saving, since the file is expected to hold its number 15.
            table->DataSet()->CheckBrowseMode();
            sets << table->DataSetPtr();
        }
    SaveSheetData(sets, 104, 1);
    // Asks the case file with its own SQL and not the dataset in memory, so the values must really
    // have been written.
    TSqlStatement q(Sql::Handle(FCase.Dm->RecConn()),
                    QStringLiteral("select ZMJ, DLTS, DLLB, PWWH, YDDW from tbJsydMjhz where RecID = 1"));
    QVERIFY(q.Step());
    QCOMPARE(q.Value(0).toDouble(), 3.25);
    QCOMPARE(q.Value(1).toInt(), 4);
    QCOMPARE(q.Value(2).toString(), QStringLiteral("水田旱地城市村庄"));
    QCOMPARE(q.Value(3).toString(), QStringLiteral("浙土资〔2009〕15号"));
    QCOMPARE(q.Value(4).toString(), QStringLiteral("城东建设公司"));
    TSqlStatement rows(Sql::Handle(FCase.Dm->RecConn()),
                       QStringLiteral("select count(*) from TBJSYDMJHZD10404 where RecID = 1"));
    QVERIFY(rows.Step());
    QCOMPARE(rows.Value(0).toInt(), 4);
    // Reopened, the rows and their settings are back.
    TSheetData* detail = FCase.Table("TBJSYDMJHZD10404");
    // Opening again replaces the rows in memory with those of the file. The last detail number,
    // the read-only flag and the label must then be set up anew.
    detail->Open();
    QCOMPARE(detail->DataSet()->RecordCount(), 4);
    QCOMPARE(detail->LastDetailNum, 4);
    QVERIFY(detail->DataSet()->FieldByName(QStringLiteral("MJMU")).ReadOnly());
    QCOMPARE(detail->DataSet()->FieldByName(QStringLiteral("MJ")).DisplayLabel(),
             QStringLiteral("面积(公顷)"));
}

QTEST_MAIN(TestFieldDemo)
#include "tst_field_demo.moc"
