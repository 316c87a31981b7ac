// Reading workbooks: the .xls and .xlsx fixtures were written by a spreadsheet
// program (see data/README); damaged files are refused with the file and the reason.

#include "detail_io/utSpreadsheet.h"
#include "platform/qxError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Slots ending in _data supply the rows for the slot of the same name, which runs once per row.
class TestSpreadsheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixture_data();
    void fixture();
    void damaged_data();
    void damaged();
    void dates_data();
    void dates();
    void numbers_data();
    void numbers();
};

void TestSpreadsheet::fixture_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << "points.xls";
    QTest::newRow("xlsx") << "points.xlsx";
}

// Both formats go through the same checks, so they must yield identical text. Sheets are counted
// from 0, rows and columns from 1.
void TestSpreadsheet::fixture() {
    QFETCH(QString, file);
    const TSpreadsheet book = TSpreadsheet::Load(QStringLiteral(QX_TEST_DATA_DIR "/") + file);
    QCOMPARE(book.SheetNames(), (QStringList{QStringLiteral("界址点"), QStringLiteral("说明")}));
    QCOMPARE(book.CellText(0, 1, 1), QStringLiteral("点号"));
    QCOMPARE(book.CellText(0, 1, 5), QStringLiteral("测量日期"));
    QCOMPARE(book.CellText(0, 2, 1), QStringLiteral("J1"));
    QCOMPARE(book.CellText(0, 2, 2), QStringLiteral("3512345.678"));
    QCOMPARE(book.CellText(0, 2, 3), QStringLiteral("40512345.123"));
    QCOMPARE(book.CellText(0, 2, 4), QStringLiteral("界址点"));
    QCOMPARE(book.CellText(0, 2, 5), QStringLiteral("2024-03-05"));
    // Whole numbers come back without a decimal point, and the date above as ISO text.
    QCOMPARE(book.CellText(0, 3, 3), QStringLiteral("40512351"));
    QCOMPARE(book.CellText(0, 3, 4), QString()); // an empty cell
    QCOMPARE(book.CellText(0, 4, 2), QStringLiteral("3512360"));
    QCOMPARE(book.CellText(0, 4, 3), QStringLiteral("40512340.25"));
    QCOMPARE(book.CellText(0, 5, 2), QStringLiteral("孤立值"));
    // Counts row 5 as well, although its first cell is empty.
    QCOMPARE(book.RowCount(0), 6);
    // Row 5 has no first cell: an import up to "the end" stops before it.
    QCOMPARE(book.RowsBeforeEmptyFirstCell(0), 4);
    QCOMPARE(book.CellText(1, 1, 1), QStringLiteral("宗地"));
    QCOMPARE(book.CellText(1, 1, 2), QStringLiteral("42"));
    QCOMPARE(book.CellText(2, 1, 1), QString()); // no such sheet
}

// The expected reason follows the file extension: the same plain text is refused as not 97-2003
// when named .xls and as not 2007 or later when named .xlsx.
void TestSpreadsheet::damaged_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("text named xls") << "a.xls" << QByteArray("J1,1,2\r\n") << "不是Excel 97-2003格式";
    QTest::newRow("text named xlsx") << "a.xlsx" << QByteArray("J1,1,2\r\n") << "不是Excel 2007及以上格式";
    QTest::newRow("empty xlsx") << "b.xlsx" << QByteArray() << "不是Excel 2007及以上格式";
    QTest::newRow("zip without workbook")
        << "c.xlsx" << QByteArray::fromHex("504b0506000000000000000000000000000000000000")
        << "不是Excel 2007及以上格式";
}

void TestSpreadsheet::damaged() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the bytes to disk before Load opens the file by path.
    f.close();
    try {
        TSpreadsheet::Load(path);
        // Reached only if Load did not throw; any exception other than EQxError escapes and fails
        // the test as well.
        QFAIL("a damaged workbook was read");
    } catch (const EQxError& e) {
        // The message shows the path with the platform's separators, so the expected path is
        // converted the same way.
        QVERIFY2(e.Message().contains(QDir::toNativeSeparators(path)), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
    }
}

// Serial 1 is the first day of 1900. Serial 60 stands for a 29 February that year did not have, so
// later serials run one ahead: 1 March is the 60th day but has serial 61.
void TestSpreadsheet::dates_data() {
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("timeOnly");
    QTest::addColumn<QString>("text");
    QTest::newRow("first day") << 1.0 << false << "1900-01-01";
    QTest::newRow("before the day that never was") << 59.0 << false << "1900-02-28";
    QTest::newRow("after it") << 61.0 << false << "1900-03-01";
    QTest::newRow("a filing day") << 45356.0 << false << "2024-03-05";
    // The fraction is a share of 24 hours: .5 is 12:00 and .75 is 18:00. Without one, the time is
    // left out.
    QTest::newRow("with a time") << 45356.5 << false << "2024-03-05 12:00:00";
    QTest::newRow("time only") << 0.75 << true << "18:00:00";
    // A serial below zero has no date and gives empty text.
    QTest::newRow("negative") << -3.0 << false << "";
}

void TestSpreadsheet::dates() {
    QFETCH(double, serial);
    QFETCH(bool, timeOnly);
    QFETCH(QString, text);
    QCOMPARE(SpreadsheetDateText(serial, timeOnly), text);
}

// Text must show neither binary rounding noise nor an exponent: 3512345.678 keeps three decimals
// and 0.0001 stays in plain notation.
void TestSpreadsheet::numbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 40512351.0 << "40512351";
    QTest::newRow("coordinate") << 3512345.678 << "3512345.678";
    QTest::newRow("negative fraction") << -0.25 << "-0.25";
    QTest::newRow("tiny") << 0.0001 << "0.0001";
    // Written with 1.0, because 1 / 3 would be integer division and give 0. Sixteen digits are
    // expected.
    QTest::newRow("one third") << 1.0 / 3 << "0.3333333333333333";
}

void TestSpreadsheet::numbers() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(SpreadsheetNumberText(value), text);
}

// Runs without a GUI application. The class is declared in a .cpp file, so its generated moc code
// has to be included below.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
