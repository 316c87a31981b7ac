/*
 * Runs the configuration builder over small directories written for the test and checks what dfm()
 * puts into the database. One test reads the stored blobs back through SQLite, and another expects
 * a failed build with a precise error message. The last needs no database: it sends the demo
 * layouts through text, binary and text again and expects no change. Each builder test has its own
 * temporary directory, removed when the test returns.
 */
#include "platform/utComponentStream.h"
#include "platform/utGbk.h"
#include "qxTestSupport.h"
#include "utConfigDbBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

// dfm() of the configuration builder: text layouts are stored as binary streams.
class TestComponentStreamTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutsAreStoredBinary();
    void brokenLayoutNamesFileAndLine();
    void demoLayoutsAreCanonicalText();

private:
    // The file closes when f goes out of scope, so the bytes are written out before the builder
    // reads them.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

void TestComponentStreamTools::layoutsAreStoredBinary() {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("layouts"));
    const QString text = QStringLiteral("object lbl: TLabel\n  Caption = '宗地号：'\nend\n");
    Write(dir.filePath(QStringLiteral("layouts/a.dfm")), Gbk::Encode(text)); // GBK files are read too
    // The expected bytes are compiled from the Unicode text, so row 1 matches only if the GBK file
    // was decoded to the same characters.
    const QByteArray binary = ComponentStream::WriteBinary(ComponentStream::ReadText(text));
    Write(dir.filePath(QStringLiteral("layouts/b.bin")), binary);
    Write(dir.filePath(QStringLiteral("01.sql")),
          "CREATE TABLE t (id INTEGER, content BLOB);\n"
          "INSERT INTO t VALUES (1, dfm('layouts/a.dfm')), (2, dfm('layouts/b.bin'));\n");
    TConfigDbBuilder builder;
    const QString db = dir.filePath(QStringLiteral("out.db"));
    QVERIFY2(builder.Build({dir.path()}, db), qPrintable(builder.Error()));
    sqlite3* c = nullptr;
    QCOMPARE(sqlite3_open_v2(db.toUtf8().constData(), &c, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    QCOMPARE(sqlite3_prepare_v2(c, "SELECT content FROM t ORDER BY id", -1, &q, nullptr), SQLITE_OK);
    QList<QByteArray> stored;
    // SQLite's blob pointer is valid only until the next step, so QByteArray takes a copy here.
    while (sqlite3_step(q) == SQLITE_ROW)
        stored << QByteArray(static_cast<const char*>(sqlite3_column_blob(q, 0)), sqlite3_column_bytes(q, 0));
    sqlite3_finalize(q);
    sqlite3_close(c);
    // Text is compiled; binary input passes through after a check.
    QCOMPARE(stored, QList<QByteArray>({binary, binary}));
}

void TestComponentStreamTools::brokenLayoutNamesFileAndLine() {
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("bad.dfm")), "object a: TLabel\n  Caption = 'open\nend\n");
    Write(dir.filePath(QStringLiteral("01.sql")),
          "CREATE TABLE t (content BLOB);\n\nINSERT INTO t VALUES (dfm('bad.dfm'));\n");
    TConfigDbBuilder builder;
    QVERIFY(!builder.Build({dir.path()}, dir.filePath(QStringLiteral("out.db"))));
    QVERIFY2(builder.Error().contains(QStringLiteral("01.sql:3")), qPrintable(builder.Error()));
    QVERIFY2(builder.Error().contains(QStringLiteral("bad.dfm: component text, line 2")),
             qPrintable(builder.Error()));
    // A failed build must leave no output file behind.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.db"))));
}

// The demo's layouts are kept in the writer's own form, so converting them back from
// the database gives the files unchanged.
void TestComponentStreamTools::demoLayoutsAreCanonicalText() {
    const QDir layouts(DemoDir() + QStringLiteral("/layouts"));
    const QStringList files = layouts.entryList({QStringLiteral("*.dfm")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString& name : files) {
        QFile f(layouts.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = ComponentStream::DecodeTextFile(f.readAll());
        const QByteArray binary = ComponentStream::WriteBinary(ComponentStream::ReadText(text));
        QCOMPARE(ComponentStream::WriteText(ComponentStream::ReadBinary(binary)), text);
    }
}

QTEST_GUILESS_MAIN(TestComponentStreamTools)
#include "tst_component_stream_tools.moc"
