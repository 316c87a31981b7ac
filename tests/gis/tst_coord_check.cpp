// The rules of the coordinate check: the control point, every row against the
// system's ranges and the relative digits of its offset, the messages.

#include "gis/utCoordCheck.h"

#include <QTest>

// Qt Test pairs a slot ending in _data with the slot of the same name without that ending and runs
// the latter once for each row of the table. Column names and types must match the QFETCH lines of
// the partner, so change both together.
class TestCoordCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void systemFromText_data();
    void systemFromText();
    void powerOfTen_data();
    void powerOfTen();
    void rows_data();
    void rows();
    void controlPoint_data();
    void controlPoint();
    void messagesNameRowsAndValuesInGridOrder();
};

void TestCoordCheck::systemFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("system");
    QTest::newRow("54") << "1954北京坐标系" << int(TCoordSystem::System54);
    QTest::newRow("87") << "1987地方坐标系" << int(TCoordSystem::System87);
    QTest::newRow("80 is neither") << "1980西安坐标系" << int(TCoordSystem::Other);
    QTest::newRow("empty") << "" << int(TCoordSystem::Other);
    // Both numbers occur in this text, so the row fixes the order of the decision: 54 is looked
    // for before 87.
    QTest::newRow("54 wins over 87") << "87-54" << int(TCoordSystem::System54);
}

void TestCoordCheck::systemFromText() {
    QFETCH(QString, text);
    QFETCH(int, system);
    QCOMPARE(int(CoordSystemOf(text)), system);
}

void TestCoordCheck::powerOfTen_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("power");
    QTest::newRow("500000") << 500000.0 << 100000.0;
    // 523000 is 523 times 1000, while 10000 leaves a remainder of 3000, so the answer is 1000.
    QTest::newRow("523000") << 523000.0 << 1000.0;
    QTest::newRow("2500000") << 2500000.0 << 100000.0;
    QTest::newRow("800000") << 800000.0 << 100000.0;
    QTest::newRow("no ten") << 523457.0 << 1.0;
    // The value is rounded before its zeros count: 499999.6 becomes 500000 and gives 100000.
    // Cutting off the fraction would leave 499999 and give 1.
    QTest::newRow("nearest integer") << 499999.6 << 100000.0;
    QTest::newRow("negative") << -30000.0 << 10000.0;
}

void TestCoordCheck::powerOfTen() {
    QFETCH(double, value);
    QFETCH(double, power);
    QCOMPARE(LargestPowerOfTen(value), power);
}

void TestCoordCheck::rows_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<double>("ox");
    QTest::addColumn<double>("oy");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("bad");
    // System 54: X 500000…800000, Y 2500000…3000000.
    QTest::newRow("54 relative x 150000 above P(500000)")
        << "54" << 500000.0 << 0.0 << 150000.0 << 2600000.0 << true;
    // A good relative value meets two conditions: 15000 is below 100000, the power of ten of the
    // offset 500000, and the sum 515000 lies in the range.
    QTest::newRow("54 relative x 15000") << "54" << 500000.0 << 0.0 << 15000.0 << 2600000.0 << false;
    // The sum 600000 would be in range, but the relative value has to stay strictly below the
    // power of ten, so 100000 itself is bad.
    QTest::newRow("54 relative x equal to P") << "54" << 500000.0 << 0.0 << 100000.0 << 2600000.0 << true;
    // The digits are fine, since 50000 is below 100000; the sum 850000 passes the upper bound of
    // 800000.
    QTest::newRow("54 relative sum outside") << "54" << 800000.0 << 0.0 << 50000.0 << 2600000.0 << true;
    QTest::newRow("54 absolute inside") << "54" << 0.0 << 0.0 << 512345.67 << 2563456.78 << false;
    QTest::newRow("54 absolute x below") << "54" << 0.0 << 0.0 << 499999.0 << 2563456.78 << true;
    QTest::newRow("54 absolute y above") << "54" << 0.0 << 0.0 << 512345.0 << 3000000.5 << true;
    // Both ends of a range belong to it: x sits on the upper bound and y on the lower one.
    QTest::newRow("54 absolute bounds") << "54" << 0.0 << 0.0 << 800000.0 << 2500000.0 << false;
    QTest::newRow("54 relative y") << "54" << 0.0 << 2500000.0 << 512345.0 << 63456.78 << false;
    QTest::newRow("54 relative y above P") << "54" << 0.0 << 2500000.0 << 512345.0 << 163456.0 << true;
    // System 87: X 800000…900000, Y 2500000…2600000.
    QTest::newRow("87 absolute inside") << "87" << 0.0 << 0.0 << 850000.0 << 2550000.0 << false;
    QTest::newRow("87 absolute x at the upper bound") << "87" << 0.0 << 0.0 << 900000.0 << 2550000.0 << false;
    QTest::newRow("87 absolute x above the bound") << "87" << 0.0 << 0.0 << 900000.5 << 2550000.0 << true;
    QTest::newRow("87 absolute y above") << "87" << 0.0 << 0.0 << 850000.0 << 2600001.0 << true;
    // With the offset exactly on the lower bound of the range, a relative x up to and including
    // 10000 is bad, although the sum 810000 is in range. The next row shows that 10000.5 passes.
    QTest::newRow("87 on the lower control point, x small")
        << "87" << 800000.0 << 0.0 << 10000.0 << 2550000.0 << true;
    QTest::newRow("87 on the lower control point, x larger")
        << "87" << 800000.0 << 0.0 << 10000.5 << 2550000.0 << false;
    // The rule for small values depends on the offset being the lower bound. From 850000 even 5000
    // is accepted, with the sum 855000 in range.
    QTest::newRow("87 control point inside range") << "87" << 850000.0 << 0.0 << 5000.0 << 2550000.0 << false;
    QTest::newRow("87 y on the lower control point, small")
        << "87" << 0.0 << 2500000.0 << 850000.0 << 9000.0 << true;
    QTest::newRow("87 y relative") << "87" << 0.0 << 2500000.0 << 850000.0 << 50000.0 << false;
    // Other systems are not checked.
    QTest::newRow("other, anything") << "1980西安坐标系" << 0.0 << 0.0 << 1.0 << -5.0 << false;
    QTest::newRow("other with offsets") << "" << 500000.0 << 2500000.0 << 150000.0 << 900000.0 << false;
}

void TestCoordCheck::rows() {
    QFETCH(QString, system);
    QFETCH(double, ox);
    QFETCH(double, oy);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, bad);
    TCoordCheckInput input;
    input.SystemText = system;
    input.OffsetX = ox;
    input.OffsetY = oy;
    input.Rows << TCoordRow{x, y};
    const TCoordCheckResult result = CheckCoordinates(input);
    // The offsets in the table are zero or inside their system's range, so a row's verdict is
    // never hidden by a control point error.
    QVERIFY(result.ControlPointError.isEmpty());
    QCOMPARE(result.RowMessages.size(), bad ? 1 : 0);
    // The same verdict is asked for directly, so the message list and the predicate cannot drift
    // apart. The row's own values come before the offsets in the argument list.
    QCOMPARE(RowIsBad(CoordSystemOf(system), x, y, ox, oy), bad);
}

void TestCoordCheck::controlPoint_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<double>("ox");
    QTest::addColumn<double>("oy");
    QTest::addColumn<QString>("error");
    const QString e54 = QStringLiteral("控制点坐标不正确");
    const QString e87 = QStringLiteral("控制点坐标不正确(x:800000~900000, y:2500000~2600000)");
    QTest::newRow("54 fine") << "54" << 500000.0 << 2500000.0 << "";
    QTest::newRow("54 none") << "54" << 0.0 << 0.0 << "";
    QTest::newRow("54 x low") << "54" << 400000.0 << 0.0 << e54;
    QTest::newRow("54 y high") << "54" << 0.0 << 3100000.0 << e54;
    QTest::newRow("87 fine") << "87" << 800000.0 << 2500000.0 << "";
    QTest::newRow("87 x above 900000") << "87" << 950000.0 << 0.0 << e87;
    QTest::newRow("87 y high") << "87" << 0.0 << 2700000.0 << e87;
    // An offset of 1 lies outside both known ranges, yet no error is expected, because a system
    // that is neither 54 nor 87 has no range to break.
    QTest::newRow("other never") << "2000" << 1.0 << 1.0 << "";
}

void TestCoordCheck::controlPoint() {
    QFETCH(QString, system);
    QFETCH(double, ox);
    QFETCH(double, oy);
    QFETCH(QString, error);
    TCoordCheckInput input;
    input.SystemText = system;
    input.OffsetX = ox;
    input.OffsetY = oy;
    // A wrong control point ends the check before the rows are looked at.
    input.Rows << TCoordRow{std::nullopt, std::nullopt};
    const TCoordCheckResult result = CheckCoordinates(input);
    QCOMPARE(result.ControlPointError, error);
    // The one row has two empty fields and gives a message whenever it is reached, so the count
    // tells whether the check went on. That holds for the unknown system as well: empty fields are
    // reported there too.
    QCOMPARE(result.RowMessages.size(), error.isEmpty() ? 1 : 0);
    if (!error.isEmpty())
        QCOMPARE(result.Text(), error);
}

void TestCoordCheck::messagesNameRowsAndValuesInGridOrder() {
    TCoordCheckInput input;
    input.SystemText = QStringLiteral("1954北京坐标系");
    // The rows are in turn good, without x, with x below 500000, and without y. The good first row
    // shows that messages carry the row's place in the grid, counted from 1, and not the place of
    // the message.
    input.Rows << TCoordRow{512000.0, 2563000.0} << TCoordRow{std::nullopt, 2563000.0}
               << TCoordRow{150000.0, 2563000.5} << TCoordRow{512000.0, std::nullopt};
    TCoordCheckResult result = CheckCoordinates(input);
    // The wording is compared to the letter: blanks surround the number only in the message about
    // wrong values, which prints both with two decimals.
    QCOMPARE(result.RowMessages,
             QStringList({QStringLiteral("明细表中第2行坐标字段为空"),
                          QStringLiteral("明细表中第 3 行坐标字段内容(150000.00, 2563000.50)不正确"),
                          QStringLiteral("明细表中第4行坐标字段为空")}));
    QCOMPARE(result.Text(), result.RowMessages.join(QStringLiteral("\r\n")));
    // The switch changes the order in which a message prints the pair. The row itself still holds
    // x first, and the same row is found bad.
    input.YColumnFirst = true;
    result = CheckCoordinates(input);
    QCOMPARE(result.RowMessages.at(1),
             QStringLiteral("明细表中第 3 行坐标字段内容(2563000.50, 150000.00)不正确"));
}

QTEST_APPLESS_MAIN(TestCoordCheck)
#include "tst_coord_check.moc"
