/*
 * Checks reading and rewriting of INI files in GBK and UTF-8, the option set stored in them, and
 * the GBK length and cutting helpers. Qt Test calls each slot ending in _data first and then runs
 * the slot of the same name once per row of its table. Test files are written as raw bytes into
 * one temporary directory that the slots share, so a name such as ReportData.Ini is reused and a
 * test has to write its own content before loading it. Where layout matters, the bytes left on
 * disk are compared, not just the values read back.
 */
#include "platform/utGbk.h"
#include "platform/utIniFile.h"
#include "platform/utIniOptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIni : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsGbkAndUtf8Files_data();
    void readsGbkAndUtf8Files();
    void keepsFileOrderAndEncodingOnWrite();
    void namesIgnoreLetterCase();
    void untouchedLinesStayByteForByte_data();
    void untouchedLinesStayByteForByte();
    void unchangedSettingsAreNotWritten();
    void optionsDefaults();
    void optionsRoundTrip();
    void imagePathDotConversion_data();
    void imagePathDotConversion();
    void optionsWithoutFileDoNothing();
    void gbkByteLength_data();
    void gbkByteLength();
    void gbkTruncateNeverSplitsACharacter();

private:
    // Lives as long as the test object, so files left by earlier slots are still there when later
    // ones run.
    QTemporaryDir FDir;
    QString Write(const QString& name, const QByteArray& bytes);
};

// WriteOnly truncates, so an earlier file of the same name is replaced in full. Without the Text
// flag, line ends reach the disk exactly as given. The local QFile closes, and so flushes, before
// the caller uses the path.
QString TestIni::Write(const QString& name, const QByteArray& bytes) {
    const QString path = FDir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

void TestIni::readsGbkAndUtf8Files_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("[0]\r\nSysName=部下发报盘系统\r\nExeFileName=C:\\报盘\\a.exe\r\n");
    QTest::newRow("gbk") << Gbk::Encode(text);
    QTest::newRow("utf8") << text.toUtf8();
    // The mark has to be dropped before parsing; kept, it would stand in front of the bracket that
    // opens the first section.
    QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("lf only") << Gbk::Encode(
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TestIni::readsGbkAndUtf8Files() {
    QFETCH(QByteArray, bytes);
    const TIniFile ini(Write(QStringLiteral("a.ini"), bytes));
    // The section name is the text 0, not an index. The empty default makes a missing key fail the
    // compare.
    QCOMPARE(ini.ReadString(QStringLiteral("0"), QStringLiteral("SysName"), QString()),
             QStringLiteral("部下发报盘系统"));
    QCOMPARE(ini.ReadString(QStringLiteral("0"), QStringLiteral("ExeFileName"), QString()),
             QStringLiteral("C:\\报盘\\a.exe"));
}

void TestIni::keepsFileOrderAndEncodingOnWrite() {
    const QString gbkText = QStringLiteral("; 注释\r\n[Zeta]\r\nB=2\r\nA=1\r\n\r\n[Alpha]\r\nK=值\r\n");
    const QString path = Write(QStringLiteral("order.ini"), Gbk::Encode(gbkText));
    {
        TIniFile ini(path);
        // Sorted lists would give Alpha before Zeta and A before B, so both compares fail if the
        // order of the file is lost.
        QCOMPARE(ini.ReadSections(), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha")}));
        QCOMPARE(ini.ReadSection(QStringLiteral("Zeta")),
                 (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
        ini.WriteString(QStringLiteral("Zeta"), QStringLiteral("C"), QStringLiteral("三"));
        // No section New exists yet, so this write has to add the header as well as the key.
        ini.WriteInteger(QStringLiteral("New"), QStringLiteral("N"), 7);
        QVERIFY(ini.UpdateFile());
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Still GBK, comment kept, new key after the last key of its section, new section last.
    QCOMPARE(
        Gbk::Decode(bytes),
        QStringLiteral("; 注释\r\n[Zeta]\r\nB=2\r\nA=1\r\nC=三\r\n\r\n[Alpha]\r\nK=值\r\n[New]\r\nN=7\r\n"));
    // The GBK bytes of this text do not form valid UTF-8, so a file converted to UTF-8 on writing
    // would fail here.
    QVERIFY(!Gbk::IsValidUtf8(bytes));
}

// Files edited by other tools: a GBK file with a byte that is no GBK character, a
// UTF-8 file with one stray byte, a UTF-8 file with a byte-order mark. Reading them
// gets the text right, and writing one changed value leaves every other line, and the
// encoding, as it was.
void TestIni::untouchedLinesStayByteForByte_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("utf8");
    const QByteArray gbkName = Gbk::Encode(QStringLiteral("帮助图片.jpg"));
    // The literal is split after \xFF because a hex escape takes in all hex digits that follow,
    // and the letter b would become part of it. The blanks around the equals sign of ImagePath
    // must also survive.
    QTest::newRow("gbk with an invalid byte")
        << QByteArray("[Help]\r\nImagePath = .\r\nImageName=") + gbkName +
               "\r\nNote=a\x80\xFF"
               "b\r\n[Package]\r\nAutoName=0\r\n"
        << QByteArray("[Help]\r\nImagePath = .\r\nImageName=") + gbkName +
               "\r\nNote=a\x80\xFF"
               "b\r\n[Package]\r\nAutoName=1\r\n"
        << false;
    const QByteArray utf8Name = QStringLiteral("帮助图片.jpg").toUtf8();
    // The comment line holds one complete three-byte character and then a lone continuation byte.
    // Strict validation would reject the file, yet it must still count as UTF-8. The last line has
    // no line end, and none may be added.
    QTest::newRow("utf8 with a stray byte")
        << QByteArray("[Help]\nImageName=") + utf8Name + "\n; \xE5\x9B\xBE stray\xB0\n[Package]\nAutoName=0"
        << QByteArray("[Help]\nImageName=") + utf8Name + "\n; \xE5\x9B\xBE stray\xB0\n[Package]\nAutoName=1"
        << true;
    // The three mark bytes are not part of any value, but they have to be written back in front of
    // the first section.
    QTest::newRow("utf8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Help]\r\nImageName=") + utf8Name + "\r\n[Package]\r\nAutoName=0\r\n"
        << QByteArray("\xEF\xBB\xBF[Help]\r\nImageName=") + utf8Name + "\r\n[Package]\r\nAutoName=1\r\n"
        << true;
}

void TestIni::untouchedLinesStayByteForByte() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, utf8);
    const QString path = Write(QStringLiteral("ReportData.Ini"), before);
    TIniOptions options;
    options.Load(path);
    QCOMPARE(options.ImageName, QStringLiteral("帮助图片.jpg"));
    {
        TIniFile ini(path);
        // Checks the detected encoding before anything is written, because the changed line has to
        // be saved in that same encoding.
        QCOMPARE(ini.IsUtf8(), utf8);
        ini.WriteInteger(QStringLiteral("Package"), QStringLiteral("AutoName"), 1);
        QVERIFY(ini.Changed());
        QVERIFY(ini.UpdateFile());
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), after);
}

// Saving settings that did not change writes nothing: not even the spacing of a line
// changes.
void TestIni::unchangedSettingsAreNotWritten() {
    const QByteArray bytes("[Package]\r\nAutoOpen = 0\r\nAutoDel=0\r\nAutoName=0\r\n[Help]\r\nImagePath=.\r\n"
                           "ImageName=help.jpg\r\nImageDisp=1\r\n");
    const QString path = Write(QStringLiteral("ReportData.Ini"), bytes);
    // With the file read-only, an attempt to open it for writing would normally fail, so a
    // successful Save shows that no write was tried.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    TIniOptions options;
    options.Load(path);
    QString error;
    QVERIFY(options.Save(path, &error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
    // Write access must come back because optionsRoundTrip runs later and writes a file of the
    // same name in this directory.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A file without the settings gets them.
    const QString empty = Write(QStringLiteral("empty.ini"), QByteArray());
    // The options still hold the values loaded above. help.jpg equals the default, but the key is
    // absent from this file, so Save must write it all the same.
    QVERIFY(options.Save(empty, &error));
    QCOMPARE(TIniFile(empty).ReadString(QStringLiteral("Help"), QStringLiteral("ImageName"), QString()),
             QStringLiteral("help.jpg"));
}

void TestIni::namesIgnoreLetterCase() {
    // The text comes from SetText, so no path is needed. The braces matter: with QString() this
    // line would declare a function.
    TIniFile ini(QString{});
    ini.SetText(QStringLiteral("[Package]\nAutoOpen=1\n"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("package"), QStringLiteral("AUTOOPEN"), 0), 1);
    // Must change the existing entry. Adding a second section in capitals would make the count 2.
    ini.WriteInteger(QStringLiteral("PACKAGE"), QStringLiteral("autoopen"), 2);
    QCOMPARE(ini.ReadSections().size(), 1);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Package"), QStringLiteral("AutoOpen"), 0), 2);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Package"), QStringLiteral("Missing"), 5), 5);
    ini.SetText(QStringLiteral("[P]\nX=abc\n"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("P"), QStringLiteral("X"), 9), 9); // not a number: the default
}

void TestIni::optionsDefaults() {
    TIniOptions options;
    // No slot creates this file, so the values compared are those in force when there is nothing
    // to read.
    options.Load(FDir.filePath(QStringLiteral("missing.ini")));
    QCOMPARE(options.AutoOpen, 0);
    QCOMPARE(options.AutoDel, 0);
    QCOMPARE(options.AutoName, 0);
    QCOMPARE(options.ImagePath, QStringLiteral("."));
    QCOMPARE(options.ImageName, QStringLiteral("help.jpg"));
    QCOMPARE(options.ImageDisp, 1);
}

void TestIni::optionsRoundTrip() {
    const QString path =
        Write(QStringLiteral("ReportData.Ini"),
              Gbk::Encode(QStringLiteral("[DXPWS]\r\nWSURL=http://x/\r\nUserCode=单位\r\n")));
    TIniOptions options;
    // Each value differs from its default, so a setting lost in saving or loading comes back as
    // the default and fails its compare.
    options.AutoOpen = 1;
    options.AutoDel = 2;
    options.AutoName = 3;
    options.ImagePath = QStringLiteral("/pictures/");
    options.ImageName = QStringLiteral("说明.jpg");
    options.ImageDisp = 0;
    QVERIFY(options.Save(path));
    TIniOptions loaded;
    loaded.Load(path);
    QCOMPARE(loaded.AutoOpen, 1);
    QCOMPARE(loaded.AutoDel, 2);
    QCOMPARE(loaded.AutoName, 3);
    QCOMPARE(loaded.ImagePath, QStringLiteral("/pictures/"));
    QCOMPARE(loaded.ImageName, QStringLiteral("说明.jpg"));
    QCOMPARE(loaded.ImageDisp, 0);
    // Keys of other parts of the program survive the save.
    const TIniFile ini(path);
    QCOMPARE(ini.ReadString(QStringLiteral("DXPWS"), QStringLiteral("UserCode"), QString()),
             QStringLiteral("单位"));
    // Reads the stored text itself, which ties the setting to its section and key; the round trip
    // alone would also pass if both sides used a wrong name.
    QCOMPARE(ini.ReadString(QStringLiteral("Package"), QStringLiteral("AutoDel"), QString()),
             QStringLiteral("2"));
}

// The column working is the path after expanding, storedAgain the path after compacting that
// result.
void TestIni::imagePathDotConversion_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("working");
    QTest::addColumn<QString>("storedAgain");
    const QString program = QStringLiteral("/opt/报件/");
    QTest::newRow("dot") << "." << program << ".";
    QTest::newRow("program folder written out") << program << program << ".";
    // Expanding leaves this path as it is, without adding a slash, but compacting must still see
    // it as the program folder and return the dot.
    QTest::newRow("program folder without slash") << "/opt/报件"
                                                  << "/opt/报件"
                                                  << ".";
    QTest::newRow("elsewhere") << "/srv/help/"
                               << "/srv/help/"
                               << "/srv/help/";
}

void TestIni::imagePathDotConversion() {
    QFETCH(QString, stored);
    QFETCH(QString, working);
    QFETCH(QString, storedAgain);
    // Must equal the folder used in the data rows, or their program paths would be treated as
    // lying elsewhere.
    const QString program = QStringLiteral("/opt/报件/");
    TIniOptions options;
    options.ImagePath = stored;
    options.ExpandImagePath(program);
    QCOMPARE(options.ImagePath, working);
    options.CompactImagePath(program);
    QCOMPARE(options.ImagePath, storedAgain);
}

void TestIni::optionsWithoutFileDoNothing() {
    TIniOptions options;
    options.AutoOpen = 4;
    // An empty path means there is no file: the 4 set above stays instead of going back to the
    // default 0, and Save reports success.
    options.Load(QString());
    QCOMPARE(options.AutoOpen, 4);
    QVERIFY(options.Save(QString()));
}

// ASCII characters count one byte and Chinese ones two, so the mixed row gives 1 + 2 + 1 + 2 = 6.
// Full-width punctuation also counts two.
void TestIni::gbkByteLength_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("ascii") << "abc 12" << 6;
    QTest::newRow("chinese") << "土地登记" << 8;
    QTest::newRow("mixed") << "A区1号" << 6;
    QTest::newRow("30 chinese") << QString(30, QChar(0x571F)) << 60;
    QTest::newRow("full-width punctuation") << "（，）" << 6;
    // This character is a surrogate pair, two QChar units, and has no two-byte GBK code. It counts
    // four bytes in total, not four per unit.
    QTest::newRow("emoji takes four") << QString::fromUtf8("\xF0\x9F\x98\x80") << 4;
    QTest::newRow("empty") << "" << 0;
}

void TestIni::gbkByteLength() {
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(Gbk::ByteLength(text), bytes);
    // Guards against a length that is right while the content is lost, as when a character is
    // replaced on encoding.
    QCOMPARE(Gbk::Decode(Gbk::Encode(text)), text);
}

// The limit is in bytes. The two Chinese characters take 4, so a limit of 3 leaves room for just
// the first and the result is 2 bytes long, while 6 adds two letters.
void TestIni::gbkTruncateNeverSplitsACharacter() {
    QCOMPARE(Gbk::Truncate(QStringLiteral("土地abc"), 3), QStringLiteral("土"));
    QCOMPARE(Gbk::Truncate(QStringLiteral("土地abc"), 4), QStringLiteral("土地"));
    QCOMPARE(Gbk::Truncate(QStringLiteral("土地abc"), 6), QStringLiteral("土地ab"));
    // The letter and the pair need 1 + 4 = 5 bytes. At a limit of 3 both halves of the pair must
    // go, or half a character would remain.
    QCOMPARE(Gbk::Truncate(QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x98\x80"), 3),
             QStringLiteral("a"));
    QCOMPARE(Gbk::Truncate(QStringLiteral("short"), 50), QStringLiteral("short"));
}

// Starts a QCoreApplication, so these tests need no display. The moc include has to follow the
// class because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
