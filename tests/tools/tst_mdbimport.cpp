#include "data/utDataField.h"
#include "data/utDataSet.h"
#include "data/utSqlite.h"
#include "dbutil/utMdbImportRunner.h"
#include "platform/qxError.h"
#include "qxTestSupport.h"
#include "utConfigCheck.h"
#include "utConfigDbBuilder.h"
#include "utJetTypes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

// Imports of Access files: the sample files of the mdbtools project against what
// mdbtools' own programs read from them, damaged files, a child that crashes or hangs,
// the check of an imported configuration, and a whole installation folder.

namespace {

// The sample files are outside the repository; without them the import is untested,
// which must show as a failure naming the folder.
QString AccessFile(const QString& name) {
    return AccessSampleFile(name);
}

// Returns the standard output of a program. A caller that passes exitCode judges the result
// itself; without it a non-zero exit ends the whole test program, with the error output in the
// message.
QByteArray Run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    // Also false when the program could not be started, so missing mdbtools programs end the run
    // here.
    if (!p.waitForFinished(120000))
        qFatal("%s did not finish", qPrintable(program));
    if (exitCode)
        *exitCode = p.exitCode();
    else if (p.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(args.join(u' ')),
               p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

// Quoted keeps a difference that Text loses: a quoted empty field is an empty text, an unquoted
// one is NULL, and both have an empty Text.
struct TCsvField {
    QString Text;
    bool Quoted = false;
};

// mdb-export's CSV: fields quoted with doubled quotes (text may span lines); an
// unquoted empty field is NULL.
QList<QList<TCsvField>> ParseCsv(const QByteArray& bytes) {
    const QString s = QString::fromUtf8(bytes);
    QList<QList<TCsvField>> rows;
    QList<TCsvField> row;
    TCsvField field;
    int i = 0;
    // True until a character of the current field has been taken. A quote opens a quoted field in
    // that position alone; later in an unquoted field it is ordinary text.
    bool atStart = true;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (atStart && c == u'"') {
            field.Quoted = true;
            ++i;
            // Commas and line breaks are plain text in this loop. The input "a ""b""",5 gives the
            // quoted field a "b" and then the unquoted field 5.
            while (i < s.size()) {
                if (s.at(i) == u'"') {
                    // Two quotes stand for one in the text; a single one closes the field.
                    if (i + 1 < s.size() && s.at(i + 1) == u'"') {
                        field.Text += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.Text += s.at(i++);
            }
            atStart = false;
        } else if (c == u',') {
            row << field;
            field = TCsvField();
            atStart = true;
            ++i;
        } else if (c == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field = TCsvField();
            atStart = true;
            ++i;
        } else {
            field.Text += c;
            atStart = false;
            ++i;
        }
    }
    // Takes in a last row without a line break. After the input 1, the row already holds one field
    // and an empty second one is added. After a final line break the row is empty and atStart is
    // true, so no extra row appears.
    if (!row.isEmpty() || !atStart) {
        row << field;
        rows << row;
    }
    return rows;
}

// One statement's rows from an SQLite file, values as stored.
QList<QVariantList> ReadAll(sqlite3* db, const QString& sql) {
    // NULL becomes an invalid QVariant, which callers tell from an empty text or a zero with
    // isValid().
    QList<QVariantList> rows;
    TSqlStatement q(db, sql);
    while (q.Step()) {
        QVariantList row;
        for (int c = 0; c < q.ColumnCount(); ++c)
            row << (q.IsNull(c) ? QVariant() : q.Value(c));
        rows << row;
    }
    return rows;
}

// Owns one SQLite handle for the length of a test. Statements on it have to be finished before the
// object goes, since sqlite3_close() refuses while one is open; ReadAll() ends its own before it
// returns.
class TSqliteFile {
public:
    explicit TSqliteFile(const QString& path) {
        // Without the flag to create a file, a target that was not written is an error here and
        // not a new empty database.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &FDb, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~TSqliteFile() { sqlite3_close(FDb); }
    sqlite3* Db() const { return FDb; }

private:
    sqlite3* FDb = nullptr;
};

// The runner belongs to the caller, who reads its error, notes and table list after the run. The
// limit of 120 seconds without progress leaves room for a slow machine.
bool Import(const QString& source, const QString& target, TMdbImportRunner& runner) {
    runner.StallSeconds = 120;
    return runner.Run(source, target);
}

// Hidden files are included, so that a leftover whose name starts with a dot is seen as well.
QStringList FilesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The first line names the shell and the execute permission is added, so the file can be started
// like a compiled program.
void WriteScript(const QString& path, const QByteArray& body) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

} // namespace

// Qt Test runs these slots in the order of declaration, after initTestCase(). A slot whose name
// ends in _data supplies the rows for the test of the same name.
class TestMdbImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void typeMapping_data();
    void typeMapping();
    void dateValues_data();
    void dateValues();
    void sampleFiles_data();
    void sampleFiles();
    void datesOutsideTheUsualRange();
    void keysAndIndexes();
    void damagedFiles_data();
    void damagedFiles();
    void childThatCrashesOrHangs_data();
    void childThatCrashesOrHangs();
    void configurationCheck();
    void installationFolder();
};

void TestMdbImport::initTestCase() {
    // The path of the real importer is a macro set by the build.
    TMdbImportRunner::SetProgram(QStringLiteral(QX_MDBIMPORT));
    // Looks up one sample before anything else runs, so that absent test data shows at once.
    AccessFile(QStringLiteral("nwind.mdb"));
}

// Each Jet column type, the declared type it gets and what the data set makes of that
// declared type when it reads the imported table.
void TestMdbImport::typeMapping_data() {
    // The first five columns describe the Jet column given to JetDeclaredType(). The next is the
    // declared type it must return, and the three after that are what the field of an opened data
    // set must report.
    QTest::addColumn<int>("jetType");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("jet3");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("fieldSize");
    QTest::addColumn<int>("fieldScale");
    QTest::addColumn<QVariant>("value"); // stored, then read back unchanged

    using K = TFieldKind;
    QTest::newRow("yes/no") << 0x01 << 1 << 0 << 0 << false << "BIT" << int(K::Boolean) << 2 << 0
                            << QVariant(true);
    QTest::newRow("byte") << 0x02 << 1 << 0 << 0 << false << "TINYINT" << int(K::Integer) << 1 << 0
                          << QVariant(200);
    QTest::newRow("integer") << 0x03 << 2 << 0 << 0 << false << "SMALLINT" << int(K::Integer) << 2 << 0
                             << QVariant(-32768);
    QTest::newRow("long") << 0x04 << 4 << 0 << 0 << false << "INTEGER" << int(K::Integer) << 4 << 0
                          << QVariant(2147483647);
    QTest::newRow("currency") << 0x05 << 8 << 0 << 0 << false << "CURRENCY" << int(K::Bcd) << 0 << 4
                              << QVariant(1234.5678);
    // The field size is 8 although a Jet single has 4 bytes: SQLite stores a REAL as a double, so
    // 1.1 comes back exactly as it was bound.
    QTest::newRow("single") << 0x06 << 4 << 0 << 0 << false << "REAL" << int(K::Float) << 8 << 0
                            << QVariant(1.1);
    QTest::newRow("double") << 0x07 << 8 << 0 << 0 << false << "DOUBLE" << int(K::Float) << 8 << 0
                            << QVariant(3.141592653589793);
    QTest::newRow("date/time") << 0x08 << 8 << 0 << 0 << false << "DATETIME" << int(K::DateTime) << 0 << 0
                               << QVariant(QDateTime(QDate(2003, 5, 17), QTime(8, 30, 5)));
    QTest::newRow("binary") << 0x09 << 16 << 0 << 0 << false << "VARBINARY(16)" << int(K::Blob) << 16 << 0
                            << QVariant(QByteArray("\x00\x01\xff", 3));
    // Jet gives the size in bytes. At two bytes a character, 100 bytes become VARCHAR(50).
    QTest::newRow("text, Jet 4 (two bytes a character)")
        << 0x0a << 100 << 0 << 0 << false << "VARCHAR(50)" << int(K::WideString) << 50 << 0
        << QVariant("土地登记");
    // The same 100 bytes in Jet 3 are counted as 100 characters. The value checks that leading
    // zeros survive in a text column.
    QTest::newRow("text, Jet 3 (code page bytes)") << 0x0a << 100 << 0 << 0 << true << "VARCHAR(100)"
                                                   << int(K::WideString) << 100 << 0 << QVariant("0012");
    // The length 13 is made up of 4 characters, one byte and the 8 characters of TInSheet.
    QTest::newRow("OLE object") << 0x0b << 0 << 0 << 0 << false << "LONGBINARY" << int(K::Blob) << 0 << 0
                                << QVariant(QByteArray("TPF0\x0bTInSheet", 13));
    // Memo text that looks like a number must stay text.
    QTest::newRow("memo") << 0x0c << 0 << 0 << 0 << false << "LONGTEXT" << int(K::Memo) << 0 << 0
                          << QVariant("007");
    // The 16 bytes are held as text: 32 hexadecimal digits, 4 hyphens and 2 braces make the field
    // size 38.
    QTest::newRow("replication id") << 0x0f << 16 << 0 << 0 << false << "GUID" << int(K::WideString) << 38
                                    << 0 << QVariant("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    // The declared type comes from precision 18 and scale 2; the size of 17 bytes does not appear
    // in it.
    QTest::newRow("decimal") << 0x10 << 17 << 18 << 2 << false << "NUMERIC(18,2)" << int(K::Bcd) << 0 << 2
                             << QVariant(12.5);
    QTest::newRow("attachment") << 0x12 << 4 << 0 << 0 << false << "INTEGER" << int(K::Integer) << 4 << 0
                                << QVariant(7);
}

void TestMdbImport::typeMapping() {
    QFETCH(int, jetType);
    QFETCH(int, size);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(bool, jet3);
    QFETCH(QString, declared);
    QFETCH(int, kind);
    QFETCH(int, fieldSize);
    QFETCH(int, fieldScale);
    QFETCH(QVariant, value);

    TJetColumn column;
    column.Name = QStringLiteral("C");
    column.Type = jetType;
    column.Size = size;
    column.Precision = precision;
    column.Scale = scale;
    QCOMPARE(JetDeclaredType(column, jet3), declared);

    QTemporaryDir dir;
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(dir.filePath(QStringLiteral("t.db"))).constData(), &db),
             SQLITE_OK);
    // The table gets exactly the type compared above, so the data set sees the declaration an
    // import would make.
    Sql::Exec(db, QStringLiteral("create table t (C %1)").arg(declared));
    {
        // The inner blocks end the statement, and later the data set, before sqlite3_close(),
        // which refuses to close a handle with open statements.
        TSqlStatement insert(db, QStringLiteral("insert into t values (?1)"));
        insert.Bind(1, value);
        insert.Run();
    }
    {
        TDataSet set;
        set.Open(db, QStringLiteral("select C from t"));
        const TDataField* f = set.Field(0);
        QCOMPARE(int(f->Kind()), kind);
        QCOMPARE(f->Size(), fieldSize);
        QCOMPARE(f->Scale(), fieldScale);
        // The type of the expected value decides how the two are compared. Integers and texts go
        // through strings: a memo "007" that had turned into the number 7 would come back as "7"
        // and fail.
        if (value.metaType().id() == QMetaType::QByteArray)
            QCOMPARE(f->AsBytes(), value.toByteArray());
        else if (value.metaType().id() == QMetaType::Double)
            QCOMPARE(f->Value().toDouble(), value.toDouble());
        else if (value.metaType().id() == QMetaType::QDateTime)
            QCOMPARE(f->Value().toDateTime(), value.toDateTime());
        else if (value.metaType().id() == QMetaType::Bool)
            QCOMPARE(f->Value().toBool(), value.toBool());
        else
            QCOMPARE(f->AsString(), value.toString());
    }
    sqlite3_close(db);
}

void TestMdbImport::dateValues_data() {
    // Days since 1899-12-30, with the time of day as the fraction: 2.5 is two days later at noon,
    // 1900-01-01 12:00:00.
    QTest::addColumn<double>("days");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("epoch") << 0.0 << QVariant("1899-12-30 00:00:00");
    QTest::newRow("noon") << 2.5 << QVariant("1900-01-01 12:00:00");
    // The fraction is 8.5 / 24, which has no exact binary form. The result has to be rounded;
    // cutting it off could give 08:29:59.
    QTest::newRow("a time that is not a whole binary fraction")
        << 37758.354166666664 << QVariant("2003-05-17 08:30:00");
    // The added part is half a second as a fraction of a day. Milliseconds appear in the text
    // here, while the rows with whole seconds have none.
    QTest::newRow("milliseconds") << 1.0 + 0.0005 / 86400.0 * 1000 << QVariant("1899-12-31 00:00:00.500");
    // Before 1899-12-30 the days count back while the time still counts forward.
    QTest::newRow("before the epoch") << -1.25 << QVariant("1899-12-29 06:00:00");
    // About 9 microseconds short of day 2. Rounding must carry into the date and not leave a time
    // of 24:00:00.
    QTest::newRow("rounding into the next day") << 1.9999999999 << QVariant("1900-01-01 00:00:00");
    QTest::newRow("year 100") << -657434.0 << QVariant("0100-01-01 00:00:00");
    // The fraction is one second short of a full day, which gives the last second of the year
    // 9999.
    QTest::newRow("year 9999") << 2958465.999988426 << QVariant("9999-12-31 23:59:59");
    // No calendar date fits this number, so the value has to stay a double instead of becoming a
    // text.
    QTest::newRow("damage is kept as the number") << 1.0e300 << QVariant(1.0e300);
    QTest::newRow("not a number") << std::nan("") << QVariant(std::nan(""));
}

void TestMdbImport::dateValues() {
    QFETCH(double, days);
    QFETCH(QVariant, expected);
    const QVariant got = JetDateTimeValue(days);
    if (expected.metaType().id() == QMetaType::Double) {
        // The type is checked first, because a text holding the same digits would also convert to
        // an equal double.
        QCOMPARE(got.metaType().id(), int(QMetaType::Double));
        // NaN is not equal to itself, so it is recognised by isnan().
        if (std::isnan(expected.toDouble()))
            QVERIFY(std::isnan(got.toDouble()));
        else
            QCOMPARE(got.toDouble(), expected.toDouble());
    } else {
        QCOMPARE(got.toString(), expected.toString());
    }
}

void TestMdbImport::sampleFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("version");
    QTest::newRow("Jet 3 (Access 97)") << "nwind.mdb"
                                       << "Jet 3";
    QTest::newRow("Jet 4 (Access 2000)") << "date.mdb"
                                         << "Jet 4";
    QTest::newRow("ACE 12 (Access 2007)") << "sample.accdb"
                                          << "ACE 12";
}

// Every table, its row count as mdb-count reports it and every value as mdb-export
// reads it: dates, currency, non-ASCII text, memos, OLE objects byte for byte.
void TestMdbImport::sampleFiles() {
    QFETCH(QString, file);
    QFETCH(QString, version);
    const QString source = AccessFile(file);
    // Hash of the source before the import, compared with a second one afterwards. The bytes are
    // read by a separate program both times.
    const QByteArray before =
        QCryptographicHash::hash(Run(QStringLiteral("cat"), {source}), QCryptographicHash::Sha1);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.mdb"));
    TMdbImportRunner runner;
    int progressReports = 0;
    // Counts the reports that reach the parent while the child works; a single one is enough for
    // the check below.
    runner.OnProgress = [&](const TMdbImportStatus&) {
        ++progressReports;
    };
    QVERIFY2(Import(source, target, runner), qPrintable(runner.Error()));
    QVERIFY(progressReports > 0);
    // The target is the sole file in the folder, so no temporary or journal file was left beside
    // it.
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("out.mdb")});
    // The original is only read.
    QCOMPARE(QCryptographicHash::hash(Run(QStringLiteral("cat"), {source}), QCryptographicHash::Sha1),
             before);

    // The option -1 prints one table a line; the empty piece after the last line break is dropped.
    QStringList tables = QString::fromUtf8(Run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), source}))
                             .split(u'\n', Qt::SkipEmptyParts);
    // The lists are compared with their order, so the importer must report the tables in the order
    // of mdb-tables.
    QStringList imported;
    for (const auto& t : runner.Tables())
        imported << t.first;
    QCOMPARE(imported, tables);

    TSqliteFile out(target);
    for (const QString& table : tables) {
        const qint64 count = Run(QStringLiteral("mdb-count"), {source, table}).trimmed().toLongLong();
        const auto columns = Sql::TableColumns(out.Db(), table);
        // A single INTEGER primary key becomes SQLite's row id, and rows then come in
        // key order rather than in the order the Access file stores them.
        int rowidKey = -1;
        // Counted because a key of several columns does not become the row id. "Order Details"
        // with OrderID and ProductID keeps its insertion order, even if one of them is an INTEGER.
        int keyColumns = 0;
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c).PrimaryKey) {
                ++keyColumns;
                if (columns.at(c).DeclaredType == QLatin1String("INTEGER"))
                    rowidKey = c;
            }
        if (keyColumns != 1)
            rowidKey = -1;
        // No "order by": SQLite delivers the rows by row id, which the expected rows are arranged
        // to match below. The name is quoted because table names may contain spaces.
        const auto rows = ReadAll(out.Db(), QStringLiteral("select * from %1").arg(Sql::QuoteName(table)));
        QCOMPARE(qint64(rows.size()), count);

        // -H leaves out the heading line, so that the parsed rows can be counted against
        // mdb-count. -b hex prints binary data as digits, and both date options ask for the form
        // the importer stores.
        auto expected =
            ParseCsv(Run(QStringLiteral("mdb-export"),
                         {QStringLiteral("-H"), QStringLiteral("-b"), QStringLiteral("hex"),
                          QStringLiteral("-D"), QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-T"),
                          QStringLiteral("%Y-%m-%d %H:%M:%S"), source, table}));
        QCOMPARE(qint64(expected.size()), count);
        if (rowidKey >= 0)
            std::stable_sort(expected.begin(), expected.end(), [rowidKey](const auto& a, const auto& b) {
                // Compared as numbers, since as text "10" would come before "9".
                return a.at(rowidKey).Text.toLongLong() < b.at(rowidKey).Text.toLongLong();
            });
        for (int r = 0; r < rows.size(); ++r) {
            // Must hold before the fields are taken by column number below.
            QCOMPARE(expected.at(r).size(), columns.size());
            for (int c = 0; c < columns.size(); ++c) {
                const TCsvField& want = expected.at(r).at(c);
                const QVariant& got = rows.at(r).at(c);
                const QString type = columns.at(c).DeclaredType;
                const QString where = QStringLiteral("%1 row %2 column %3 (%4): got %5, mdb-export %6")
                                          .arg(table)
                                          .arg(r + 1)
                                          .arg(columns.at(c).Name, type, got.toString(), want.Text);
                // An unquoted empty field means NULL and requires an invalid value here. BIT is
                // left out of the rule: a NULL and an empty text both count as 0 in the comparison
                // further down.
                if (!want.Quoted && want.Text.isEmpty() && type != QLatin1String("BIT")) {
                    QVERIFY2(!got.isValid(), qPrintable(where));
                    continue;
                }
                // The other direction: where mdb-export has a value, the import may not have NULL.
                QVERIFY2(got.isValid() || type == QLatin1String("BIT"), qPrintable(where));
                if (type == QLatin1String("LONGBINARY") || type.startsWith(QLatin1String("VARBINARY"))) {
                    // Both sides are put in capitals, so the case of the hexadecimal digits does
                    // not matter. The bytes 00 01 ff compare as 0001FF.
                    QVERIFY2(got.toByteArray().toHex().toUpper() == want.Text.toLatin1().toUpper(),
                             qPrintable(where));
                } else if (type == QLatin1String("DATETIME")) {
                    // mdbtools cannot render dates before 1899-12-30 or past year 2700;
                    // those are checked on their own below.
                    if (!QDateTime::fromString(want.Text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid() ||
                        want.Text.startsWith(QLatin1String("1900-01-00")))
                        continue;
                    QCOMPARE(got.toString(), want.Text);
                } else if (type == QLatin1String("REAL")) {
                    // Singles: mdb-export prints 8 significant digits of the single.
                    QVERIFY2(float(got.toDouble()) == want.Text.toFloat(), qPrintable(where));
                } else if (type == QLatin1String("DOUBLE")) {
                    const double w = want.Text.toDouble();
                    // The printed number may differ from the stored double in the last digits. The
                    // tolerance grows with the value: 1000 allows a difference of 1e-12, while
                    // zero must match exactly.
                    QVERIFY2(std::fabs(got.toDouble() - w) <= 1e-15 * std::fabs(w), qPrintable(where));
                } else if (type == QLatin1String("CURRENCY") || type.startsWith(QLatin1String("NUMERIC"))) {
                    // Compared as numbers, so 12.5 and 12.5000 are equal.
                    QVERIFY2(got.toDouble() == want.Text.toDouble(), qPrintable(where));
                } else if (type == QLatin1String("BIT")) {
                    QVERIFY2(got.toInt() == want.Text.toInt(), qPrintable(where));
                } else if (type.startsWith(QLatin1String("VARCHAR")) || type == QLatin1String("LONGTEXT")) {
                    // Checked before the text, because toString() would hide a value stored as a
                    // number.
                    QVERIFY2(got.metaType().id() == QMetaType::QString, qPrintable(where));
                    QCOMPARE(got.toString(), want.Text);
                } else {
                    // What remains, such as the integer types and GUID, is compared as text.
                    QVERIFY2(got.toString() == want.Text, qPrintable(where));
                }
            }
        }
    }
    Q_UNUSED(version);
}

// Covers dates that the comparison with mdb-export leaves out. Rows and columns count from 0: in
// each row, position 1 is DateTimeCol, 3 is TimeCol and 4 is the memo.
void TestMdbImport::datesOutsideTheUsualRange() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("date.mdb"));
    TMdbImportRunner runner;
    QVERIFY2(Import(AccessFile(QStringLiteral("date.mdb")), target, runner), qPrintable(runner.Error()));
    TSqliteFile out(target);
    const auto rows =
        ReadAll(out.Db(), QStringLiteral("select IDCol, DateTimeCol, DateCol, TimeCol, LongTextCol "
                                         "from DateTest order by IDCol"));
    QCOMPARE(rows.size(), 6);
    // The memo names the case, so the date after it is known to come from the intended row.
    QCOMPARE(rows.at(1).at(4).toString(), QStringLiteral("Year 9999"));
    QCOMPARE(rows.at(1).at(1).toString(), QStringLiteral("9999-01-01 00:00:00"));
    QCOMPARE(rows.at(2).at(4).toString(), QStringLiteral("Pre-1900 years"));
    QCOMPARE(rows.at(2).at(1).toString(), QStringLiteral("1898-01-01 00:00:00"));
    QCOMPARE(rows.at(2).at(3).toString(), QStringLiteral("1900-01-01 00:00:00"));
    QCOMPARE(rows.at(3).at(4).toString(), QStringLiteral("Pre-1000 years"));
    // The year is filled up to four digits, which keeps the stored texts in the order of the
    // dates.
    QCOMPARE(rows.at(3).at(1).toString(), QStringLiteral("0632-01-01 00:00:00"));
    // A line break inside a memo comes across as it is.
    QCOMPARE(rows.at(5).at(4).toString(), QStringLiteral("New line\r\nin field"));
}

void TestMdbImport::keysAndIndexes() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("nwind.mdb"));
    TMdbImportRunner runner;
    QVERIFY2(Import(AccessFile(QStringLiteral("nwind.mdb")), target, runner), qPrintable(runner.Error()));
    // The queries of the Access file are not imported. The user is told so in a note, and the
    // import still succeeds.
    QVERIFY(runner.Notes().join(u'\n').contains(QStringLiteral("查询没有导入")));
    TSqliteFile out(target);
    // Collects the key columns in table order; both have to be there, since neither alone is the
    // key of this table.
    QStringList key;
    for (const auto& c : Sql::TableColumns(out.Db(), QStringLiteral("Order Details")))
        if (c.PrimaryKey)
            key << c.Name;
    QCOMPARE(key, (QStringList{QStringLiteral("OrderID"), QStringLiteral("ProductID")}));
    // Origin 'c' selects indexes made by "create index" and leaves out those SQLite adds for a
    // primary key or a unique constraint. The one for Categories must carry the table name in
    // front and remain unique.
    const auto unique =
        ReadAll(out.Db(), QStringLiteral("select name, \"unique\" from pragma_index_list('Categories') "
                                         "where origin = 'c'"));
    QCOMPARE(unique.size(), 1);
    QCOMPARE(unique.at(0).at(0).toString(), QStringLiteral("Categories_CategoryName"));
    QCOMPARE(unique.at(0).at(1).toInt(), 1);
    // Access names every primary key "PrimaryKey"; in SQLite index names are per database.
    QCOMPARE(ReadAll(out.Db(), QStringLiteral("select count(*) from sqlite_schema where type = 'index' and "
                                              "name = 'Orders_OrderDate'"))
                 .at(0)
                 .at(0)
                 .toInt(),
             1);
    // The non-ASCII table name and text of the German sample.
    QCOMPARE(ReadAll(out.Db(), QStringLiteral("select ShipCity from \"Umsätze\" where OrderID = 10249"))
                 .at(0)
                 .at(0),
             QVariant(QStringLiteral("Münster")));
}

void TestMdbImport::damagedFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("cut in the middle of a page") << "cut";
    QTest::newRow("cut at a page boundary") << "cut-page";
    QTest::newRow("random bytes") << "random";
    QTest::newRow("random bytes after a valid first page") << "random-after-header";
    QTest::newRow("empty file") << "empty";
}

void TestMdbImport::damagedFiles() {
    QFETCH(QString, kind);
    QFile original(AccessFile(QStringLiteral("nwind.mdb")));
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QByteArray damaged;
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    QRandomGenerator random(27);
    auto noise = [&random](int size) {
        QByteArray b(size, '\0');
        for (char& c : b)
            c = char(random.bounded(256));
        return b;
    };
    // With pages of 2048 bytes, "cut-page" keeps exactly 300 of them, while half the file plus
    // 1000 bytes ends inside a page. "random-after-header" is one genuine page and 63 of noise, 64
    // in all. "empty" matches no branch and leaves the data empty.
    if (kind == QLatin1String("cut"))
        damaged = bytes.left(bytes.size() / 2 + 1000);
    else if (kind == QLatin1String("cut-page"))
        damaged = bytes.left(2048 * 300);
    else if (kind == QLatin1String("random"))
        damaged = noise(64 * 1024);
    else if (kind == QLatin1String("random-after-header"))
        damaged = bytes.left(2048) + noise(2048 * 63);

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("damaged.mdb"));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(damaged);
    f.close();
    // A folder apart from the source, so that what FilesIn() lists afterwards can come from the
    // import alone.
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    const QString target = dir.filePath(QStringLiteral("out/imported.mdb"));
    TMdbImportRunner runner;
    runner.StallSeconds = 30;
    QVERIFY(!runner.Run(source, target));
    // The message has to name the source file, so that a user importing several knows which one is
    // damaged.
    QVERIFY2(runner.Error().contains(QStringLiteral("damaged.mdb")), qPrintable(runner.Error()));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(FilesIn(dir.filePath(QStringLiteral("out"))), QStringList());
}

void TestMdbImport::childThatCrashesOrHangs_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("message");
    // The script reports a table, writes to the file given as its fourth argument and then sends
    // itself the signal. The parent thus sees an end by signal, with a half-written file to clear
    // away.
    QTest::newRow("crash half way") << QByteArray("echo '@table 1 2 10 T'\necho x > \"$4\"\nkill -SEGV $$\n")
                                    << QStringLiteral("异常终止");
    // exec puts sleep in place of the shell, so that stopping the child stops the sleep itself.
    // Its 60 seconds are far beyond the limit of 1 second set in the test.
    QTest::newRow("hang") << QByteArray("echo '@table 1 2 10 T'\necho x > \"$4\"\nexec sleep 60\n")
                          << QStringLiteral("没有任何进展");
    // The text after @error has to reach the user in the runner's message.
    QTest::newRow("failure it reports")
        << QByteArray("echo '@error 表 T 无法读取'\nexit 1\n") << QStringLiteral("表 T 无法读取");
    // Exit code 0 is not enough for success: the child wrote something but did not report that it
    // had finished.
    QTest::newRow("exit without finishing")
        << QByteArray("echo x > \"$4\"\nexit 0\n") << QStringLiteral("失败");
}

// The parent's side on its own: whatever the child does, the import ends with a clear
// message and leaves nothing behind.
void TestMdbImport::childThatCrashesOrHangs() {
    QFETCH(QByteArray, script);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("stand-in"));
    WriteScript(program, script);
    const QString source = dir.filePath(QStringLiteral("case.mdb"));
    // An empty file is sufficient as the source, since the scripts do not read it.
    QFile(source).open(QIODevice::WriteOnly);
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    TMdbImportRunner::SetProgram(program);
    TMdbImportRunner runner;
    // Keeps the case that hangs short; the other scripts end by themselves.
    runner.StallSeconds = 1;
    const bool ok = runner.Run(source, dir.filePath(QStringLiteral("out/case.mdb")));
    // Put back before the first check: a failing QVERIFY returns at once, and the tests after this
    // one would then run the script instead of the importer. For the same reason the result is
    // kept in ok.
    TMdbImportRunner::SetProgram(QStringLiteral(QX_MDBIMPORT));
    QVERIFY(!ok);
    QVERIFY2(runner.Error().contains(message), qPrintable(runner.Error()));
    QVERIFY2(runner.Error().contains(QStringLiteral("case.mdb")), qPrintable(runner.Error()));
    QCOMPARE(FilesIn(dir.filePath(QStringLiteral("out"))), QStringList());
}

// An imported configuration: the views the program needs are made from its own
// definitions, a layout the reader cannot read and a missing column are listed.
void TestMdbImport::configurationCheck() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ReportData.MDB"));
    TConfigDbBuilder builder;
    QVERIFY2(builder.Build({SchemaDir(), DemoDir()}, path), qPrintable(builder.Error()));
    TSqliteFile file(path);
    sqlite3* db = file.Db();
    // Takes away the views, leaving the database as an import would, since queries do not come
    // across from Access.
    for (const char* view : {"vcInField", "vcInFieldTable", "vcReceiveGroupExpand", "vcReceiveGroupBiz"})
        Sql::Exec(db, QStringLiteral("drop view %1").arg(QLatin1String(view)));
    Sql::Exec(db,
              QStringLiteral("update tcInSheetDesign set Content = x'5450463000ff' where InSheetID = 101"));

    // The second argument names the views that exist as queries in the Access file; the message
    // checked at the end of this test mentions that.
    TConfigCheckResult result = CheckImportedConfiguration(db, {QStringLiteral("vcInField")});
    // The unreadable layout is the one problem. Views that were absent but could be made are
    // listed in CreatedViews and are not reported as problems.
    QCOMPARE(result.Problems.size(), 1);
    QVERIFY2(result.Problems.at(0).startsWith(QStringLiteral("表单 101 的布局无法读取")),
             qPrintable(result.Problems.at(0)));
    QCOMPARE(result.CreatedViews.size(), 4);
    // Reads through the new view, as SQLite accepts a view definition without running it.
    QVERIFY(ReadAll(db, QStringLiteral("select InSheetPhyName from vcInField where InSheetID = 101")).size() >
            0);

    // A configuration whose field table lacks a column the view needs.
    Sql::Exec(db, QStringLiteral("drop view vcInField"));
    Sql::Exec(db, QStringLiteral("drop view vcInFieldTable"));
    // Both field views are dropped first, because SQLite refuses to drop a column that a view
    // still uses.
    Sql::Exec(db, QStringLiteral("alter table tcInField drop column SourceInFieldID"));
    result = CheckImportedConfiguration(db, {QStringLiteral("vcInField")});
    const QString all = result.Problems.join(u'\n');
    QVERIFY2(all.contains(QStringLiteral("表 tcInField 缺少字段 SourceInFieldID")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("视图 vcInField（Access文件中是查询）无法按本程序的定义建立")),
             qPrintable(all));
    // One view that cannot be made does not keep the other from being created. The two group views
    // are still there from the first check and so are not listed again.
    QCOMPARE(result.CreatedViews, QStringList{QStringLiteral("vcInFieldTable")});
}

// mdbimport <folder> <out-folder>: every Access file keeps its place, each case its
// document folder; a file that is no Access file is named and skipped.
void TestMdbImport::installationFolder() {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("install"));
    // The documents of a case lie in a folder with the name of its database: cases/nwind belongs
    // to cases/nwind.mdb.
    QDir().mkpath(in + QStringLiteral("/cases/nwind"));
    QDir().mkpath(in + QStringLiteral("/old"));
    QVERIFY(QFile::copy(AccessFile(QStringLiteral("nwind.mdb")), in + QStringLiteral("/cases/nwind.mdb")));
    QVERIFY(QFile::copy(AccessFile(QStringLiteral("date.mdb")), in + QStringLiteral("/old/date.mdb")));
    {
        // The block closes both files, so their contents are on disk before the importer starts.
        QFile page(in + QStringLiteral("/cases/nwind/R1_1_1_scan.jpg"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("page");
        QFile other(in + QStringLiteral("/notes.mdb"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not a database");
    }
    const QString out = dir.filePath(QStringLiteral("converted"));
    int code = -1;
    const QString log = QString::fromUtf8(Run(QStringLiteral(QX_MDBIMPORT), {in, out}, &code));
    // A skipped file does not make the run a failure; it shows up in the log alone.
    QCOMPARE(code, 0);
    QVERIFY2(log.contains(QStringLiteral("跳过 notes.mdb")), qPrintable(log));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/cases/nwind.mdb")));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/old/date.mdb")));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/notes.mdb")));
    QFile page(out + QStringLiteral("/cases/nwind/R1_1_1_scan.jpg"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    // A document is copied as it is, to the same place below the output folder.
    QCOMPARE(page.readAll(), QByteArray("page"));
    TSqliteFile imported(out + QStringLiteral("/old/date.mdb"));
    QCOMPARE(ReadAll(imported.Db(), QStringLiteral("select count(*) from DateTest")).at(0).at(0).toInt(), 6);

    // The output folder is never written into twice.
    Run(QStringLiteral(QX_MDBIMPORT), {in, out}, &code);
    // The second run finds the output folder already there and refuses with exit code 2. The code
    // is fetched through the pointer, as Run() would otherwise end the test program.
    QCOMPARE(code, 2);
}

QTEST_GUILESS_MAIN(TestMdbImport)
#include "tst_mdbimport.moc"
