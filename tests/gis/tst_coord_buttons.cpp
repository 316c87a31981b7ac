// The command buttons of the demo's parcel sheets at work: the coordinate check with
// its messages and the conversion of relative coordinates, the parcel drawn in the
// layout's map control (宗地情况) or in the preview window (界址调查), and the field
// linkage through the list selection window. With QX_SHOT_DIR set, the drawn parcel is
// also saved as pictures there.

#include "gis/fmPreviewLand.h"
#include "gis/qxGisMap.h"
#include "gis/utCoordButtons.h"
#include "gis/utGisRegister.h"
#include "platform/qxPrompter.h"
#include "qxSheetCase.h"
#include "sheets/controls/fmSelect.h"
#include "sheets/controls/qxButton.h"
#include "sheets/controls/qxDBGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace {

// AddParcel spells both table names out in its SQL instead of using these constants, so a renamed
// table has to be changed in both places. The constants serve the reads through TSheetCase::Rows,
// where the unsaved values of the open sheet are found.
const QString kPoints = QStringLiteral("TBTDDJZDD20211");
const QString kParcel = QStringLiteral("tbTddjZd");

// X and Y are variants so that a test row can leave a coordinate empty: a default QVariant reaches
// the table as SQL null, which is not the same as 0. Kind fills the DLX column, where "E" on a row
// that others follow closes a ring.
struct TPoint {
    QVariant X, Y;
    QString Kind;
};

// A parcel of the land-registration case with its coordinate system, control point
// and boundary points (J1, J2, … in order).
void AddParcel(TSheetCase& c, const QString& system, double ox, double oy, const QList<TPoint>& points) {
    // Three fixed decimals keep large offsets out of exponent notation: 2500000 is written as
    // 2500000.000. RecID 1 ties this row to the boundary points inserted below.
    c.Rec(
        QStringLiteral("insert into tbTddjZd (RecID, ZDH, ZBXT, KZDX, KZDY) values (1, '0101', '%1', %2, %3)")
            .arg(system)
            .arg(ox, 0, 'f', 3)
            .arg(oy, 0, 'f', 3));
    // A null variant has to become the bare word null, since its toString() would give an empty
    // string and leave a gap in the values list.
    auto sql = [](const QVariant& v) {
        return v.isNull() ? QStringLiteral("null") : v.toString();
    };
    // DetailNum1 counts from 1, as do the row numbers in the messages, while Value() counts rows
    // from 0. One arg(i + 1) fills both places of %1, so the first point gets number 1 and label
    // J1. The last three values are filled in by a single arg call.
    for (int i = 0; i < points.size(); ++i)
        c.Rec(QStringLiteral("insert into TBTDDJZDD20211 (RecID, DetailNum1, JZDH, XZB, YZB, DLX) values "
                             "(1, %1, 'J%1', %2, %3, '%4')")
                  .arg(i + 1)
                  .arg(sql(points.at(i).X), sql(points.at(i).Y), points.at(i).Kind));
}

// A real parcel of about 1.2 ha in absolute coordinates of system 54.
const QList<TPoint> kAbsolute{{512000.0, 2563000.0, {}},
                              {512120.0, 2563010.0, {}},
                              {512110.0, 2563105.0, {}},
                              {512005.0, 2563098.5, {}}};

// Brings up the host of one sheet and waits until the window system has exposed it, so that the
// mouse clicks that follow meet a visible, laid-out button. A failed QVERIFY in this helper marks
// the test as failed but returns from the helper alone; the calling test goes on.
void Show(TSheetCase& c, int sheetId) {
    QWidget* host = c.Hosts[sheetId].get();
    host->resize(700, 540);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
}

// Sends a real left click to the named button, so the whole way from the widget to the installed
// actions is exercised. An unknown name fails with that name as the message, and the return built
// into QVERIFY2 keeps the null pointer from being clicked.
void Click(TSheetCase& c, int sheetId, const QString& button) {
    auto* b = c.Control<TqxButton>(sheetId, button);
    QVERIFY2(b, qPrintable(button));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Reads a field from the sheet's open data set, so edits that are not yet saved are seen; RecValue
// is used where a test wants what has been stored. The row counts from 0, so row 2 is the point
// J3.
QVariant Value(TSheetCase& c, const QString& table, int row, const QString& column) {
    TDataSet* rows = c.Rows(table);
    return rows->ValueAt(row, rows->FieldByName(column).Index());
}

// Picks a tree item by its exact text at any depth and confirms with OK. Without MatchRecursive
// just the top-level items would be searched, and a second-level entry such as 零售商业用地 would not be
// found. The check on the empty list has to come before first().
void ChooseNode(TSelectForm& form, const QString& text) {
    const auto found = form.Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    form.Tree()->setCurrentItem(found.first());
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
}

} // namespace

// Each test that opens a sheet builds its own case, so no data passes from one test or data row to
// the next. The usual order is Setup, inserting the records, Open, Activate, Show and then the
// click; records have to be in place before Open for the sheet to load them. A slot ending in
// _data supplies the rows with which Qt Test runs the slot of the same name.
class TestCoordButtons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void buttonsReachTheInstalledActions();
    void checkFindings_data();
    void checkFindings();
    void conversion_data();
    void conversion();
    void conversionIsAllOrNothing_data();
    void conversionIsAllOrNothing();
    void readOnlySheetIsOnlyChecked();
    void valuesInTheGridsColumnOrder();
    void sheetWithoutCoordinates();
    void previewInTheLayoutsMap_data();
    void previewInTheLayoutsMap();
    void previewWindowOfABoundarySheet();
    void linkage_data();
    void linkage();
};

// Qt Test calls this once before the first test, so the registration is done before any sheet is
// opened. previewInTheLayoutsMap relies on it when it expects the layout's map control to be a
// TqxGisMapControl.
void TestCoordButtons::initTestCase() {
    RegisterGisClasses();
}

void TestCoordButtons::buttonsReachTheInstalledActions() {
    // A stand-in for the coordinate library hears every click with the button's sheet.
    struct TFake : IqxButtonActions {
        // Name and sheet number are kept together, so the comparison below proves the order of the
        // clicks as well as the sheet handed over with each one.
        QList<QPair<QString, int>> Clicks;
        void ButtonClick(TqxButton& button, TCustomSheet& sheet) override {
            Clicks << qMakePair(button.objectName(), sheet.InSheetID());
        }
    };
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    c.Activate(202);
    Show(c, 202);
    // Remembered before the override, to be compared once the guard is gone.
    IqxButtonActions* installed = TService<IqxButtonActions>::Get();
    {
        TFake fake;
        // Declared after the fake and therefore destroyed before it: the service is put back while
        // the fake still exists, and no pointer to a dead object stays installed.
        TServiceOverride<IqxButtonActions> guard(&fake);
        Click(c, 202, QStringLiteral("btnPreviewLand"));
        Click(c, 202, QStringLiteral("btnTdyt"));
        QCOMPARE(fake.Clicks, (QList<QPair<QString, int>>{{QStringLiteral("btnPreviewLand"), 202},
                                                          {QStringLiteral("btnTdyt"), 202}}));
        // Without any actions a click does nothing more.
        TService<IqxButtonActions>::Set(nullptr);
        Click(c, 202, QStringLiteral("btnCheckCoord"));
        QCOMPARE(fake.Clicks.size(), 2);
    }
    // The guard has to restore what it found at its start, even though the service was set to null
    // in the meantime. The empty prompter then shows that none of the three clicks led to a
    // message.
    QCOMPARE(TService<IqxButtonActions>::Get(), installed);
    QCOMPARE(prompter.Calls().size(), 0);
}

// Every row expects exactly one message. In the rows with a wrong control point the text ends
// there and names no boundary point. For the 87 system, 950000 lies outside 800000~900000 while
// 2500000 sits on the lower bound of its range, so X is what fails.
void TestCoordButtons::checkFindings_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<double>("ox");
    QTest::addColumn<double>("oy");
    QTest::addColumn<QList<TPoint>>("points");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("absolute points pass")
        << "1954北京坐标系" << 0.0 << 0.0 << kAbsolute << int(TMsgKind::Information) << "坐标检查通过";
    QTest::newRow("wrong control point")
        << "1954北京坐标系" << 400000.0 << 0.0 << kAbsolute << int(TMsgKind::Error) << "控制点坐标不正确";
    QTest::newRow("87 control point")
        << "1987地方坐标系" << 950000.0 << 2500000.0 << kAbsolute << int(TMsgKind::Error)
        << "控制点坐标不正确(x:800000~900000, y:2500000~2600000)";
    // Offsets are added before a row is judged: row 1 becomes 515000 / 2563000 and passes, row 3
    // becomes 650000 / 2563000 and is reported. The message quotes the values as entered, not the
    // sums. An empty row does not end the check, so row 4 is still named. The differing blanks
    // around the row numbers are part of the expected text.
    QTest::newRow("empty and wrong rows, each named")
        << "1954北京坐标系" << 500000.0 << 2500000.0
        << QList<TPoint>{{15000.0, 63000.0, {}},
                         {QVariant(), 63000.0, {}},
                         {150000.0, 63000.0, {}},
                         {15100.0, QVariant(), {}}}
        << int(TMsgKind::Error)
        << "明细表中第2行坐标字段为空\r\n明细表中第 3 行坐标字段内容(150000.00, 63000.00)不正确\r\n"
           "明细表中第4行坐标字段为空";
    QTest::newRow("another system checks nothing")
        << "1980西安坐标系" << 0.0 << 0.0 << QList<TPoint>{{1.0, 2.0, {}}, {3.0, 4.0, {}}}
        << int(TMsgKind::Information) << "坐标检查通过";
}

void TestCoordButtons::checkFindings() {
    QFETCH(QString, system);
    QFETCH(double, ox);
    QFETCH(double, oy);
    QFETCH(QList<TPoint>, points);
    QFETCH(int, kind);
    QFETCH(QString, text);
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    AddParcel(c, system, ox, oy, points);
    QCOMPARE(c.Open(), 0);
    c.Activate(202);
    Show(c, 202);
    Click(c, 202, QStringLiteral("btnCheckCoord"));
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(int(prompter.Calls().first().Kind), kind);
    QCOMPARE(prompter.Calls().first().Text, text);
    // Checking must leave the sheet unmodified, whether it passes or finds errors.
    QVERIFY(!c.Sheet(202)->Modified());
}

void TestCoordButtons::conversion_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes, system 54") << "1954北京坐标系" << true;
    QTest::newRow("no changes nothing") << "1954北京坐标系" << false;
    // Another system checks no row, yet the offsets are still added when asked.
    QTest::newRow("yes, another system") << "1980西安坐标系" << true;
}

// With a control point present and all rows in order, the check asks whether to turn relative
// coordinates into absolute ones. Yes adds the control point to each point and then clears it; No
// leaves both as they were. The changes stay in the open sheet until SaveChecked stores them.
void TestCoordButtons::conversion() {
    QFETCH(QString, system);
    QFETCH(bool, yes);
    TScriptedPrompter prompter;
    // The answer is scripted before the click, because the question comes up while the click is
    // still being handled.
    prompter.Answer(yes ? TMsgResult::Yes : TMsgResult::No);
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    AddParcel(c, system, 500000, 2500000,
              {{12000.5, 63000.25, {}}, {12120.0, 63010.0, {}}, {12110.0, 63105.0, {}}});
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(202);
    Show(c, 202);
    Click(c, 202, QStringLiteral("btnCheckCoord"));
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Confirmation);
    QCOMPARE(prompter.Calls().first().Buttons, TMsgButtons::YesNo);
    QCOMPARE(prompter.Calls().first().Text,
             QStringLiteral("坐标检查通过，系统将自动把相对坐标转换为绝对坐标，\r\n是否继续？"));
    if (!yes) {
        QCOMPARE(Value(c, kPoints, 0, QStringLiteral("XZB")).toDouble(), 12000.5);
        QCOMPARE(Value(c, kParcel, 0, QStringLiteral("KZDX")).toDouble(), 500000.0);
        QVERIFY(!sheet->Modified());
        return;
    }
    // For the first point 12000.5 + 500000 gives 512000.5 and 63000.25 + 2500000 gives 2563000.25.
    // The third point is checked too, to show that the loop reaches the last row.
    QCOMPARE(Value(c, kPoints, 0, QStringLiteral("XZB")).toDouble(), 512000.5);
    QCOMPARE(Value(c, kPoints, 0, QStringLiteral("YZB")).toDouble(), 2563000.25);
    QCOMPARE(Value(c, kPoints, 2, QStringLiteral("XZB")).toDouble(), 512110.0);
    QCOMPARE(Value(c, kPoints, 2, QStringLiteral("YZB")).toDouble(), 2563105.0);
    // The control point has to become zero together with the conversion. If it stayed, the next
    // check would add 500000 and 2500000 to coordinates that already contain them.
    QCOMPARE(Value(c, kParcel, 0, QStringLiteral("KZDX")).toDouble(), 0.0);
    QCOMPARE(Value(c, kParcel, 0, QStringLiteral("KZDY")).toDouble(), 0.0);
    QVERIFY(sheet->Modified());
    // The clerk's save writes the converted case.
    QCOMPARE(sheet->SaveChecked(), QString());
    // The stored sum is 512000.5 + 512120 + 512110 = 1536230.5, so all three converted rows have
    // reached the table.
    QCOMPARE(c.RecValue(QStringLiteral("select sum(XZB) from TBTDDJZDD20211")).toDouble(), 1536230.5);
    QCOMPARE(c.RecValue(QStringLiteral("select KZDX + KZDY from tbTddjZd")).toDouble(), 0.0);
    // A second check finds absolute coordinates and no control point any more.
    prompter.Clear();
    Click(c, 202, QStringLiteral("btnCheckCoord"));
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("坐标检查通过")});
}

void TestCoordButtons::conversionIsAllOrNothing_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("refusedRow");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the third point") << kPoints << 3 << "第3行未能保存";
    QTest::newRow("the control point") << kParcel << 0 << "控制点坐标未能保存";
}

// If a single row cannot be posted, the conversion has to take back whatever it has already
// changed. The data rows refuse once at a point and once at the control point, and both times the
// points, the control point and the stored record must keep their old values.
void TestCoordButtons::conversionIsAllOrNothing() {
    QFETCH(QString, table);
    QFETCH(int, refusedRow);
    QFETCH(QString, reason);
    TScriptedPrompter prompter;
    prompter.Answer(TMsgResult::Yes);
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    AddParcel(c, QStringLiteral("1954北京坐标系"), 500000, 2500000,
              {{12000.0, 63000.0, {}}, {12120.0, 63010.0, {}}, {12110.0, 63105.0, {}}});
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(202);
    Show(c, 202);
    // One row refuses to be posted, as a row the table checks would.
    TDataSet* refusing = c.Rows(table);
    // Kept so that the other rows still go through the sheet's own check, and so that the hook can
    // be removed before saving.
    const TDataSet::TCheckEvent original = refusing->BeforePost;
    refusing->BeforePost = [original, refusedRow](TDataSet& ds) {
        const TDataField* number = ds.FindField(QStringLiteral("DetailNum1"));
        // A table without DetailNum1 is refused at every post, which is how the control point's
        // row fails; in the points table just the row with the given number is refused. With
        // refusedRow 3, points 1 and 2 can be posted and have to be returned to 12000 and 12120.
        if (!number || number->AsInteger() == refusedRow)
            return false;
        return original ? original(ds) : true;
    };
    Click(c, 202, QStringLiteral("btnCheckCoord"));
    // The first call is the question answered with Yes, the second the report of the failure,
    // whose text ends with the row or control point that could not be saved.
    QCOMPARE(prompter.Calls().size(), 2);
    QCOMPARE(prompter.Calls().at(1).Kind, TMsgKind::Error);
    QCOMPARE(prompter.Calls().at(1).Text, QStringLiteral("坐标转换失败，坐标未作修改：") + reason);
    const QList<double> xs{12000.0, 12120.0, 12110.0};
    for (int row = 0; row < 3; ++row)
        QCOMPARE(Value(c, kPoints, row, QStringLiteral("XZB")).toDouble(), xs.at(row));
    QCOMPARE(Value(c, kPoints, 0, QStringLiteral("YZB")).toDouble(), 63000.0);
    QCOMPARE(Value(c, kParcel, 0, QStringLiteral("KZDX")).toDouble(), 500000.0);
    QCOMPARE(Value(c, kParcel, 0, QStringLiteral("KZDY")).toDouble(), 2500000.0);
    // Both data sets must be back in Browse: a refused post may not leave a row open for editing.
    QCOMPARE(c.Rows(kPoints)->State(), TDataSetState::Browse);
    QCOMPARE(c.Rows(kParcel)->State(), TDataSetState::Browse);
    // The hook must go before saving, or it would go on refusing posts and SaveChecked would be
    // tested against the artificial refusal.
    refusing->BeforePost = original;
    QCOMPARE(sheet->SaveChecked(), QString());
    // The largest stored X is still 12120, the second point's original value; a converted row
    // would have raised it above 512000.
    QCOMPARE(c.RecValue(QStringLiteral("select max(XZB) from TBTDDJZDD20211")).toDouble(), 12120.0);
    QCOMPARE(c.RecValue(QStringLiteral("select KZDX from tbTddjZd")).toDouble(), 500000.0);
}

// The same system and control point make an editable sheet ask about the conversion, as the
// conversion test shows. Here the check has to end with the plain pass message, without a question
// and without touching the values.
void TestCoordButtons::readOnlySheetIsOnlyChecked() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    AddParcel(c, QStringLiteral("1954北京坐标系"), 500000, 2500000, {{12000.0, 63000.0, {}}});
    // Without right 2 every sheet is read-only.
    QCOMPARE(c.Open(TRecItem::kAllRights & ~2), 0);
    c.Activate(202);
    Show(c, 202);
    Click(c, 202, QStringLiteral("btnCheckCoord"));
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("坐标检查通过")});
    QCOMPARE(Value(c, kPoints, 0, QStringLiteral("XZB")).toDouble(), 12000.0);
}

// The message lists the two coordinates in the order the grid shows them, so a moved column
// changes the text. The X of 400000 is out of range for this system, which provokes a message that
// contains both numbers.
void TestCoordButtons::valuesInTheGridsColumnOrder() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    AddParcel(c, QStringLiteral("1954北京坐标系"), 0, 0, {{400000.0, 2563000.0, {}}});
    QCOMPARE(c.Open(), 0);
    c.Activate(202);
    Show(c, 202);
    // The clerk drags the Y column in front of the X column.
    auto* grid = c.Control<Layout::TDBGrid>(202, QStringLiteral("grdJZD"));
    QHeaderView* header = grid->horizontalHeader();
    // moveSection wants visual positions, while ViewColumnOf gives the logical column, hence the
    // translation through visualIndex for both ends of the move.
    header->moveSection(header->visualIndex(grid->ViewColumnOf(QStringLiteral("YZB"))),
                        header->visualIndex(grid->ViewColumnOf(QStringLiteral("XZB"))));
    Click(c, 202, QStringLiteral("btnCheckCoord"));
    QCOMPARE(prompter.Texts(),
             QStringList{QStringLiteral("明细表中第 1 行坐标字段内容(2563000.00, 400000.00)不正确")});
}

// Calls the two actions directly on sheet 201, with a button that belongs to no sheet, and expects
// each to refuse with its own message.
void TestCoordButtons::sheetWithoutCoordinates() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(201);
    TCoordButtonActions::CheckCoord(*sheet);
    TqxButton button;
    TCoordButtonActions::PreviewLand(button, *sheet);
    QCOMPARE(prompter.Texts(), (QStringList{QStringLiteral("表单中没有X或Y坐标字段，不能执行检查！"),
                                            QStringLiteral("表单中没有X或Y坐标字段，不能生成预览图形！")}));
    QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Warning);
}

// The areas follow the shoelace formula. Measured from its first corner, kAbsolute is (0,0),
// (120,10), (110,105), (5,98.5): 11500 + 10310 = 21810, and half of that is 10905. A refused
// drawing leaves no layer and an area of 0.00. Small values such as 0 and 40 are drawn without
// complaint, so the preview does not apply the range check of btnCheckCoord.
void TestCoordButtons::previewInTheLayoutsMap_data() {
    QTest::addColumn<QList<TPoint>>("points");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("drawnPoints");
    QTest::addColumn<int>("rings");
    QTest::addColumn<QString>("area");
    QTest::newRow("parcel") << kAbsolute << QStringList() << 4 << 1 << "面积：10905.00平方米";
    QTest::newRow("three points draw a triangle")
        << QList<TPoint>{{0.0, 0.0, {}}, {40.0, 0.0, {}}, {0.0, 30.0, {}}} << QStringList() << 3 << 1
        << "面积：600.00平方米";
    QTest::newRow("two points are not an area")
        << QList<TPoint>{{0.0, 0.0, {}}, {40.0, 0.0, {}}} << QStringList{"点数小于３，无法生成面状图形"} << 0
        << 0 << "面积：0.00平方米";
    QTest::newRow("an empty coordinate stops")
        << QList<TPoint>{{0.0, 0.0, {}}, {40.0, QVariant(), {}}, {0.0, 30.0, {}}}
        << QStringList{"明细表中坐标字段为空!请检查重试。"} << 0 << 0 << "面积：0.00平方米";
    QTest::newRow("E on the last row starts no ring")
        << QList<TPoint>{{0.0, 0.0, {}}, {40.0, 0.0, {}}, {0.0, 30.0, "E"}} << QStringList() << 3 << 1
        << "面积：600.00平方米";
    // The outer square of 10000 less the inner one of 400 gives 9600. Both rings run the same way
    // round, so simply adding signed areas would give 10400 and fail this row.
    QTest::newRow("a hole marked by E")
        << QList<TPoint>{{0.0, 0.0, {}},   {100.0, 0.0, {}}, {100.0, 100.0, {}}, {0.0, 100.0, "E"},
                         {40.0, 40.0, {}}, {60.0, 40.0, {}}, {60.0, 60.0, {}},   {40.0, 60.0, "E"}}
        << QStringList() << 8 << 2 << "面积：9600.00平方米";
    // The edges 1-2 and 3-4 cross at (5,5). The two halves cancel each other, so the area is 0.00
    // although four points are drawn.
    QTest::newRow("a bow-tie is reported and still drawn")
        << QList<TPoint>{{0.0, 0.0, {}}, {10.0, 10.0, {}}, {10.0, 0.0, {}}, {0.0, 10.0, {}}}
        << QStringList{"界址点坐标有以下问题，请检查：\r\n第1行至第2行的界址线与第3行至第4行的界址线相交"}
        << 4 << 1 << "面积：0.00平方米";
}

void TestCoordButtons::previewInTheLayoutsMap() {
    QFETCH(QList<TPoint>, points);
    QFETCH(QStringList, messages);
    QFETCH(int, drawnPoints);
    QFETCH(int, rings);
    QFETCH(QString, area);
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    AddParcel(c, QStringLiteral("1954北京坐标系"), 0, 0, points);
    QCOMPARE(c.Open(), 0);
    c.Activate(202);
    Show(c, 202);
    auto* map = c.Control<TqxGisMapControl>(202, QStringLiteral("gisParcel"));
    QVERIFY(map); // the layout's TQXGISControl is the coordinate library's map
    Click(c, 202, QStringLiteral("btnPreviewLand"));
    QCOMPARE(prompter.Texts(), messages);
    QCOMPARE(map->LayerCount(), drawnPoints > 0 ? 1 : 0);
    QCOMPARE(map->StatusText(1), area);
    // A sheet whose layout holds a map must draw there and open no preview window for the button.
    QVERIFY(
        !TCoordButtonActions::PreviewWindow(*c.Control<TqxButton>(202, QStringLiteral("btnPreviewLand"))));
    if (drawnPoints == 0)
        return;
    auto* line = dynamic_cast<TqxPLine*>(map->Layer(0)->Object(0));
    QVERIFY(line && line->Closed);
    // The outline is closed by its flag, not by repeating the first point: four boundary points
    // stay four. Rings counts the outer ring as well, so a parcel with one hole has two.
    QCOMPARE(line->Points.size(), drawnPoints);
    QCOMPARE(line->Rings.size(), rings);
    QCOMPARE(line->Points.first().Label, QStringLiteral("J1"));
    // The whole parcel is in view.
    const TGisViewport view = map->View();
    const TGisExtent extent = map->Extent();
    // The fit leaves a margin of 10 pixels: the left edge of the extent lands exactly on it, and
    // the right edge may not pass the same margin on the other side.
    QCOMPARE(view.WorldToScreen(extent.MinX, extent.MinY).x(), 10);
    QVERIFY(view.WorldToScreen(extent.MaxX, extent.MaxY).x() <= view.Width - 10);
    // One data row takes the picture, since every row would use the same name.
    if (QTest::currentDataTag() == QLatin1String("parcel"))
        SaveShot(c.Hosts[202].get(), QStringLiteral("gis_layout_map"));
}

void TestCoordButtons::previewWindowOfABoundarySheet() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    // This detail row has to exist because the points below refer to it: their SeniorDetailNum 1
    // is its DetailNum1.
    c.Rec(QStringLiteral("insert into tbTddjJzdc (RecID, DetailNum1) values (1, 1)"));
    for (int i = 0; i < kAbsolute.size(); ++i)
        c.Rec(QStringLiteral(
                  "insert into TBTDDJJZDCD20803 (RecID, DetailNum1, SeniorDetailNum, JZDH, XZB, YZB) "
                  "values (1, %1, 1, 'J%1', %2, %3)")
                  .arg(i + 1)
                  .arg(kAbsolute.at(i).X.toString(), kAbsolute.at(i).Y.toString()));
    QCOMPARE(c.Open(), 0);
    c.Activate(208);
    Show(c, 208);
    auto* button = c.Control<TqxButton>(208, QStringLiteral("btnJzdPreview"));
    QVERIFY(button);
    Click(c, 208, QStringLiteral("btnJzdPreview"));
    QCOMPARE(prompter.Texts(), QStringList());
    // A QPointer turns null by itself when the window is deleted, which is what the checks after
    // close() and after the teardown wait for.
    QPointer<TPreviewLandForm> window = TCoordButtonActions::PreviewWindow(*button);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->parent()); // its own task-bar button
    QVERIFY(!window->DwgPanelShown());
    QCOMPARE(window->Map()->LayerCount(), 1);
    QCOMPARE(window->Map()->StatusText(1), QStringLiteral("面积：10905.00平方米"));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    SaveShot(window, QStringLiteral("gis_preview_window"));

    // One window a button: a second click draws into the same window again.
    Click(c, 208, QStringLiteral("btnJzdPreview"));
    QCOMPARE(TCoordButtonActions::PreviewWindow(*button), window.data());
    // Still one layer: the second click replaces the drawing instead of putting another on top.
    QCOMPARE(window->Map()->LayerCount(), 1);
    window->close();
    // Closing has to delete the window, not just hide it. The deletion may come later from the
    // event loop, so the check is repeated until it holds or times out. The next click must then
    // open a window again.
    QTRY_VERIFY(window.isNull());
    Click(c, 208, QStringLiteral("btnJzdPreview"));
    window = TCoordButtonActions::PreviewWindow(*button);
    QVERIFY(window);
    // The window goes with the sheet's controls.
    c.Ctrl.reset();
    c.Hosts.clear();
    QTRY_VERIFY(window.isNull());
}

void TestCoordButtons::linkage_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("use");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("second level fills both") << "零售商业用地"
                                             << "商服用地"
                                             << "零售商业用地" << QStringList();
    QTest::newRow("first level is not enough") << "商服用地"
                                               << ""
                                               << "" << QStringList{"请选择第2级的项目！"};
    QTest::newRow("cancel") << ""
                            << ""
                            << "" << QStringList();
}

// A choice on the second level of the list fills two fields at once, the item itself into TDYT and
// its parent into TDYTDL. A first-level choice brings a message and, like Cancel, leaves both
// fields empty.
void TestCoordButtons::linkage() {
    QFETCH(QString, choice);
    QFETCH(QString, group);
    QFETCH(QString, use);
    QFETCH(QStringList, messages);
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    c.Rec(QStringLiteral("insert into tbTddjZd (RecID, ZDH) values (1, '0101')"));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(202);
    Show(c, 202);
    QStringList offered;
    // Has to be set up before the click, because the modal form keeps control inside Click until
    // it is closed. The lambda works on this function's locals by reference, which is sound as
    // they outlive that call.
    WhenModalShows<TSelectForm>([&](TSelectForm& form) {
        offered << form.windowTitle();
        if (choice.isEmpty())
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
        else
            ChooseNode(form, choice);
    });
    Click(c, 202, QStringLiteral("btnTdyt"));
    // Exactly one title shows that the form came up once and was not offered again after the
    // unsuitable first-level choice.
    QCOMPARE(offered, QStringList{QStringLiteral("字段选择")});
    QCOMPARE(prompter.Texts(), messages);
    QCOMPARE(Value(c, kParcel, 0, QStringLiteral("TDYTDL")).toString(), group);
    QCOMPARE(Value(c, kParcel, 0, QStringLiteral("TDYT")).toString(), use);
    // Without a full choice the sheet must stay unmodified, and in all three cases no row may be
    // left in edit state.
    QCOMPARE(sheet->Modified(), !group.isEmpty());
    QCOMPARE(c.Rows(kParcel)->State(), TDataSetState::Browse);
}

QTEST_MAIN(TestCoordButtons)
#include "tst_coord_buttons.moc"
