// Splitting delimited lines, counting their columns and reading text files in the
// encodings the survey programs write.

#include "detail_io/utDelimitedText.h"
#include "platform/utGbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs tables of cases against the splitting, counting and line functions, then loads real files
// to check how the encoding is recognised. Split and ColumnCount differ on purpose at the end of a
// line: "a,b," splits into three parts but counts as two columns. The cases below fix both
// results, so a change to one function must not be carried over to the other unchecked.
class TestDelimitedText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void split_data();
    void split();
    void columnCount_data();
    void columnCount();
    void lines_data();
    void lines();
    void encodings_data();
    void encodings();
    void unreadableFile();
};

void TestDelimitedText::split_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("separators");
    QTest::addColumn<QStringList>("columns");
    // The empty middle keeps its place; if it were dropped, 3.5 would move from column 3 to column
    // 2.
    QTest::newRow("two commas in a row") << "J1,,3.5"
                                         << "," << QStringList{"J1", "", "3.5"};
    QTest::newRow("only two commas") << ",,"
                                     << "," << QStringList{"", "", ""};
    // Each character of the separators splits by itself; the two need not stand together as ",;".
    QTest::newRow("other with two characters") << "J1,3512345.6;40512345.1"
                                               << ",;" << QStringList{"J1", "3512345.6", "40512345.1"};
    // Blanks and tabs go from both ends of a part, so the first gives 界址点 without its blanks.
    QTest::newRow("blanks trimmed") << "  界址点 ,\t钢钉  "
                                    << "," << QStringList{"界址点", "钢钉"};
    QTest::newRow("separator at the end") << "a,b,"
                                          << "," << QStringList{"a", "b", ""};
    QTest::newRow("no separator") << "J1 3.5"
                                  << "," << QStringList{"J1 3.5"};
    // An empty line has no columns at all, not one empty column.
    QTest::newRow("empty line") << ""
                                << "," << QStringList{};
    // With ";" alone the comma is ordinary text, so 1,5 stays one value.
    QTest::newRow("semicolon only, comma kept") << "1,5;2"
                                                << ";" << QStringList{"1,5", "2"};
    // A tab named as separator must split, although tabs are trimmed elsewhere.
    QTest::newRow("tab") << "J1\t1\t2"
                         << "\t" << QStringList{"J1", "1", "2"};
}

void TestDelimitedText::split() {
    QFETCH(QString, line);
    QFETCH(QString, separators);
    QFETCH(QStringList, columns);
    QCOMPARE(DelimitedText::Split(line, separators), columns);
}

void TestDelimitedText::columnCount_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("count");
    QTest::newRow("three values") << "a,b,c" << 3;
    QTest::newRow("empty middle") << "a,,c" << 3;
    // What follows the last separator counts as a column just when it holds more than blanks, so
    // this gives 2, as does the next case.
    QTest::newRow("separator at the end") << "a,b," << 2;
    QTest::newRow("blank after the last") << "a,b,  " << 2;
    QTest::newRow("one value") << "abc" << 1;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("both separators") << "a;b,c" << 3;
}

void TestDelimitedText::columnCount() {
    QFETCH(QString, line);
    QFETCH(int, count);
    QCOMPARE(DelimitedText::ColumnCount(line, QStringLiteral(",;")), count);
}

void TestDelimitedText::lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // The line end after b closes that line and opens no third, empty one.
    QTest::newRow("windows") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("unix, no end") << "a\nb" << QStringList{"a", "b"};
    // Inner empty lines must stay, or the numbers of the lines after them would shift.
    QTest::newRow("empty line kept") << "a\n\nb\n" << QStringList{"a", "", "b"};
    QTest::newRow("old mac") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("nothing") << "" << QStringList{};
}

void TestDelimitedText::lines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(DelimitedText::Lines(text), lines);
}

void TestDelimitedText::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    // The Chinese characters make the encodings differ; plain ASCII has the same bytes in GBK and
    // UTF-8 and would prove nothing.
    const QString text = QStringLiteral("点号,X坐标,备注\r\nJ1,3512345.678,界址点钢钉\r\n");
    QTest::newRow("GBK") << Gbk::Encode(text) << "GBK";
    QTest::newRow("UTF-8") << text.toUtf8() << "UTF-8";
    // The three bytes of the mark must not end up in front of 点号, and the encoding name stays the
    // same as without them.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << "UTF-8";
}

void TestDelimitedText::encodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.txt"));
    QFile f(path);
    // Opened without the Text flag, so the bytes reach the disk as given, line ends included.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the bytes before Load opens the same path.
    f.close();
    TTextFile file;
    QVERIFY(file.Load(path));
    QCOMPARE(file.EncodingName(), encoding);
    QCOMPARE(file.Lines,
             (QStringList{QStringLiteral("点号,X坐标,备注"), QStringLiteral("J1,3512345.678,界址点钢钉")}));
}

void TestDelimitedText::unreadableFile() {
    QTemporaryDir dir;
    TTextFile file;
    // The path exists, so this is a failure to read and not a missing file.
    QVERIFY(!file.Load(dir.path())); // a folder
    QVERIFY(file.Error.contains(QDir::toNativeSeparators(dir.path())));
}

QTEST_GUILESS_MAIN(TestDelimitedText)
#include "tst_delimited_text.moc"
