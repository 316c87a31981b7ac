// Data-check plug-ins: the loader's contract (verdicts, GBK texts both ways, a
// missing library, a library without the export) with plug-ins made for the test,
// and the demo business types' own plug-ins on real cases and packages.

#include "qxCaseFixture.h"
#include "qxTestSupport.h"

#include "exchange/client/utDataCheckPlugin.h"
#include "exchange/client/utExchangeDocs.h"
#include "package/utPackage.h"

#include <QCryptographicHash>
#include <QTest>

namespace {
// Borrows the platform's library suffix from the loader's own naming, so the tests need no
// platform switch: where that suffix is so, dc901 becomes dc901.so.
QString PluginFileName(const QString& base) {
    return QFileInfo(DataCheckPluginFile(QString(), 0)).suffix().prepend(base + QLatin1Char('.'));
}

// toDir is joined without a separator and must end with one, while fromDir gets its slash here.
// The old target is removed first because QFile::copy() does not overwrite.
bool CopyPlugin(const QString& fromDir, const QString& name, const QString& toDir, const QString& as) {
    QFile::remove(toDir + PluginFileName(as));
    return QFile::copy(fromDir + QLatin1Char('/') + PluginFileName(name), toDir + PluginFileName(as));
}

// Taken before and after a check, equal digests show that the plug-in left the file's bytes alone.
QByteArray Digest(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// "desc=state" of every item, in order.
QStringList Items(const QString& report) {
    QStringList out;
    const TCheckReport r = ParseCheckReport(report);
    for (const TCheckSection& s : r.Sections)
        for (const TCheckItem& i : s.Items)
            out << i.Desc + QLatin1Char('=') + i.State;
    // Items outside any section come after those of all sections, whatever their place in the
    // report.
    for (const TCheckItem& i : r.Items)
        out << i.Desc + QLatin1Char('=') + i.State;
    return out;
}

// Keeps the items with state 0 and cuts the two characters "=0" off again, so 勘测定界图：未提交=0 becomes
// 勘测定界图：未提交.
QStringList Failed(const QString& report) {
    QStringList out;
    for (const QString& item : Items(report))
        if (item.endsWith(QStringLiteral("=0")))
            out << item.chopped(2);
    return out;
}
} // namespace

// One program directory, built in initTestCase(), serves all the tests. Each function with a _data
// partner runs once per row, and the cases are kept apart by file name, so a new test should
// choose a name of its own.
class TestDataCheckPlugin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void verdictsAndTextsCrossTheBoundary_data();
    void verdictsAndTextsCrossTheBoundary();
    void unusablePlugins_data();
    void unusablePlugins();
    void demoPluginChecksACase();
    void demoPluginChecksAPackage_data();
    void demoPluginChecksAPackage();
    void demoPluginRefusesBadPackages_data();
    void demoPluginRefusesBadPackages();
    void everyDemoBusinessHasItsPlugin();

private:
    // Declared first and therefore destroyed last, after the data module that is connected to a
    // file inside it.
    TTestProgramDir FDir;
    TDataMain FDataMain;
    QString FCase;
};

// Puts every kind of plug-in side by side: the three demo ones, dc901 that answers, dc902 without
// the exports and dc903 that is plain text. No file is made for business 77, which stands for the
// missing one. The configuration is connected before MakeCase(), which needs it to build a case.
void TestDataCheckPlugin::initTestCase() {
    QCOMPARE(FDir.BuildConfig(), QString());
    AppState().ProgramDir = FDir.Path();
    FDataMain.ConnectMain(FDir.File(QStringLiteral("ReportData.MDB")));
    for (const char* p : {"dc1", "dc2", "dc3"})
        QVERIFY(CopyPlugin(QStringLiteral(QX_PROGRAM_DIR), QLatin1String(p), FDir.Path(), QLatin1String(p)));
    QVERIFY(CopyPlugin(QStringLiteral(QX_TEST_PLUGIN_DIR), QStringLiteral("dc901"), FDir.Path(),
                       QStringLiteral("dc901")));
    QVERIFY(CopyPlugin(QStringLiteral(QX_TEST_PLUGIN_DIR), QStringLiteral("dc902"), FDir.Path(),
                       QStringLiteral("dc902")));
    QFile junk(FDir.Path() + PluginFileName(QStringLiteral("dc903")));
    QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a library") > 0);
    junk.close();
    FCase = FDir.File(QStringLiteral("城西项目.mdb"));
    MakeCase(1, QStringLiteral("建设用地审批"), FCase);
}

// The values 2 and -7 show that the verdict comes through as a number and is not reduced to passed
// or failed. The rows also divide the two exports between them.
void TestDataCheckPlugin::verdictsAndTextsCrossTheBoundary_data() {
    QTest::addColumn<QByteArray>("verdict");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("zip");
    QTest::newRow("1 data check") << QByteArray("1") << 1 << false;
    QTest::newRow("0 data check") << QByteArray("0") << 0 << false;
    QTest::newRow("2 upload check") << QByteArray("2") << 2 << true;
    QTest::newRow("-7 upload check") << QByteArray("-7") << -7 << true;
}

void TestDataCheckPlugin::verdictsAndTextsCrossTheBoundary() {
    QFETCH(QByteArray, verdict);
    QFETCH(int, expected);
    QFETCH(bool, zip);
    // dc901 reads the variable on each call, so it must be set before the plug-in runs. Without it
    // the verdict would be 1.
    qputenv("QX_TEST_VERDICT", verdict);
    // The name mixes Chinese characters, a space and brackets to strain the conversion. No such
    // file is created; dc901 only repeats the path.
    const QString path =
        FDir.File(QStringLiteral("申报 案卷[1].") + (zip ? QStringLiteral("zip") : QStringLiteral("mdb")));
    const TDataCheckResult r = RunDataCheckPlugin(
        FDir.Path(), 901, zip ? TDataCheckExport::ZipDataCheck : TDataCheckExport::DataCheck, path);
    QCOMPARE(r.Verdict, expected);
    // The path and the purpose arrive as GBK and the report comes back from GBK.
    QCOMPARE(Items(r.Report), (QStringList{QString::fromLatin1(zip ? "zip=1" : "mdb=1"),
                                           (zip ? QStringLiteral("网上审批") : QStringLiteral("数据检查")) +
                                               QStringLiteral("=1"),
                                           QDir::toNativeSeparators(path) + QStringLiteral("=0")}));
    qunsetenv("QX_TEST_VERDICT");
}

void TestDataCheckPlugin::unusablePlugins_data() {
    QTest::addColumn<int>("bizID");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // A missing file and a file that is no library give the same kind and message; only a library
    // that loads but lacks the function is told apart.
    QTest::newRow("missing") << 77 << int(EDataCheckPluginError::NotLoaded)
                             << QStringLiteral("无法载入数据检查模块，请联系系统管理员。");
    QTest::newRow("not a library") << 903 << int(EDataCheckPluginError::NotLoaded)
                                   << QStringLiteral("无法载入数据检查模块，请联系系统管理员。");
    QTest::newRow("without the export") << 902 << int(EDataCheckPluginError::NoExport)
                                        << QStringLiteral("无法执行数据检查，请联系系统管理员。");
}

void TestDataCheckPlugin::unusablePlugins() {
    QFETCH(int, bizID);
    QFETCH(int, kind);
    QFETCH(QString, message);
    // Both exports are tried, since each is looked up by its own name and dc902 has neither.
    for (TDataCheckExport which : {TDataCheckExport::DataCheck, TDataCheckExport::ZipDataCheck}) {
        try {
            RunDataCheckPlugin(FDir.Path(), bizID, which, FCase);
            // Reached only when nothing was thrown, which fails the row.
            QFAIL("no error");
        } catch (const EDataCheckPluginError& e) {
            QCOMPARE(int(e.Kind()), kind);
            QCOMPARE(e.Message(), message);
        }
    }
}

// Takes one case through its states in order: empty, complete, with a page missing, then checked
// as another business. Each step builds on the file the step before left behind. Verdict 1 means
// passed, 0 means that rules failed, and -1 comes back for files that could not be checked as a
// case.
void TestDataCheckPlugin::demoPluginChecksACase() {
    const QString file = FDir.File(QStringLiteral("检查案卷.mdb"));
    MakeCase(1, QStringLiteral("建设用地审批"), file);
    TDataCheckResult r = RunDataCheckPlugin(FDir.Path(), 1, TDataCheckExport::DataCheck, file);
    QCOMPARE(r.Verdict, 0);
    // A fresh case breaks all eight rules at once: three fields of the project, the area and the
    // parcel rows, and three documents. The order counts too, as the lists are compared item by
    // item.
    QCOMPARE(Failed(r.Report),
             (QStringList{"项目基本情况：项目名称未填写", "项目基本情况：用地单位未填写",
                          "项目基本情况：项目位置未填写", "用地情况：建设用地面积未填写",
                          "用地情况：地块明细共 0 行，至少需要 1 行", "建设用地申请表：未提交",
                          "建设项目批准文件：未提交", "勘测定界图：未提交"}));
    QVERIFY(CompleteConstructionCase(file));
    const QByteArray before = Digest(file);
    r = RunDataCheckPlugin(FDir.Path(), 1, TDataCheckExport::DataCheck, file);
    QCOMPARE(r.Verdict, 1);
    QVERIFY(Failed(r.Report).isEmpty());
    QVERIFY(Items(r.Report).contains(QStringLiteral("建设用地申请表：共 2 页=1")));
    QVERIFY(ParseCheckReport(r.Report).Section(QStringLiteral("3")));
    // The plug-in only reads.
    QCOMPARE(Digest(file), before);
    // A page file gone from the folder is named.
    QVERIFY(QFile::remove(DocFolderOf(file) + QStringLiteral("/R1_3_1_页1.jpg")));
    r = RunDataCheckPlugin(FDir.Path(), 1, TDataCheckExport::DataCheck, file);
    QCOMPARE(r.Verdict, 0);
    QCOMPARE(Failed(r.Report),
             QStringList{QStringLiteral("勘测定界图：页面文件缺失（检查案卷\\R1_3_1_页1.jpg）")});
    // A file of another business, and a file that is no case.
    r = RunDataCheckPlugin(FDir.Path(), 2, TDataCheckExport::DataCheck, file);
    QCOMPARE(r.Verdict, 0);
    QCOMPARE(Failed(r.Report), QStringList{QStringLiteral("报件业务类型为“土地登记”")});
    // The configuration database exists but is not a case, so the verdict is -1 and not 0.
    r = RunDataCheckPlugin(FDir.Path(), 1, TDataCheckExport::DataCheck,
                           FDir.File(QStringLiteral("ReportData.MDB")));
    QCOMPARE(r.Verdict, -1);
    r = RunDataCheckPlugin(FDir.Path(), 1, TDataCheckExport::DataCheck,
                           FDir.File(QStringLiteral("nothing.mdb")));
    QCOMPARE(r.Verdict, -1);
    // SQLite creates a missing database when it opens one by default, so a check of an absent file
    // must be shown not to leave an empty one behind.
    QVERIFY(!QFile::exists(FDir.File(QStringLiteral("nothing.mdb"))));
}

void TestDataCheckPlugin::demoPluginChecksAPackage_data() {
    QTest::addColumn<bool>("packer");
    // The packing command stores names in the filing tools' code page (GBK); other
    // tools mark them as UTF-8. Both are read as the names they are.
    QTest::newRow("packing command, GBK names") << true;
    QTest::newRow("UTF-8 names") << false;
}

void TestDataCheckPlugin::demoPluginChecksAPackage() {
    QFETCH(bool, packer);
    // Each row has its own base name, so neither finds the case or the package of the other.
    const QString base = packer ? QStringLiteral("打包案卷") : QStringLiteral("另行打包的案卷");
    const QString file = FDir.File(base + QStringLiteral(".mdb"));
    MakeCase(1, QStringLiteral("建设用地审批"), file);
    QVERIFY(CompleteConstructionCase(file));
    const QString zip = FDir.File(base + QStringLiteral(".zip"));
    if (packer)
        PackPackage(file, zip);
    else
        QVERIFY(MakePackage(file, zip));
    const QByteArray before = Digest(zip);
    TDataCheckResult r = RunDataCheckPlugin(FDir.Path(), 1, TDataCheckExport::ZipDataCheck, zip);
    // Checked before the verdict so that a failure prints the items concerned and not just a
    // number.
    QVERIFY2(Failed(r.Report).isEmpty(), qPrintable(Failed(r.Report).join(QLatin1Char(';'))));
    QCOMPARE(r.Verdict, 1);
    QVERIFY(Items(r.Report).contains(QStringLiteral("数据包标识=1")));
    QVERIFY(Items(r.Report).contains(QStringLiteral("数据包结构（%1.mdb 及其要件文件夹）=1").arg(base)));
    QCOMPARE(Digest(zip), before);
    // The package stands on its own: the checked pages are those inside it.
    QVERIFY(QDir(DocFolderOf(file)).removeRecursively());
    QCOMPARE(RunDataCheckPlugin(FDir.Path(), 1, TDataCheckExport::ZipDataCheck, zip).Verdict, 1);
}

// Each row adds its entries to an otherwise complete package of case A and names the start of the
// first failed item. The mark must match exactly: other letter case fails, and so does one
// trailing space.
void TestDataCheckPlugin::demoPluginRefusesBadPackages_data() {
    QTest::addColumn<QList<TZipEntry>>("entries");
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("failed");
    const QList<TZipEntry> empty{{QStringLiteral("A.mdb"), QByteArray()}};
    QTest::newRow("no mark") << QList<TZipEntry>{} << QByteArray() << 0 << "数据包标识";
    QTest::newRow("mark in other letters")
        << QList<TZipEntry>{} << QByteArray("zelkoreportdata") << 0 << "数据包标识";
    QTest::newRow("mark with more") << QList<TZipEntry>{} << QByteArray("ZelkoReportData ") << 0
                                    << "数据包标识";
    // With two case files it is not settled which one to check, so the verdict is -1, while the
    // other rows give 0.
    QTest::newRow("two case files") << QList<TZipEntry>{{QStringLiteral("B.mdb"), QByteArray("x")}}
                                    << QByteArray("ZelkoReportData") << -1
                                    << "数据包结构（应恰有一个报件数据文件）";
    QTest::newRow("file outside the folder")
        << QList<TZipEntry>{{QStringLiteral("other/x.jpg"), QByteArray("x")}} << QByteArray("ZelkoReportData")
        << 0 << "数据包结构";
    // The name begins with A/ like a proper page, but its two steps up lead from A to the root and
    // then above it. Comparing the prefix alone would let it through.
    QTest::newRow("climbing out") << QList<TZipEntry>{{QStringLiteral("A/../../x.jpg"), QByteArray("x")}}
                                  << QByteArray("ZelkoReportData") << 0 << "数据包结构";
}

void TestDataCheckPlugin::demoPluginRefusesBadPackages() {
    QFETCH(QList<TZipEntry>, entries);
    QFETCH(QByteArray, comment);
    QFETCH(int, verdict);
    QFETCH(QString, failed);
    const QString file = FDir.File(QStringLiteral("A.mdb"));
    // The first row builds the case and the later ones reuse it; it is only read after that.
    if (!QFile::exists(file)) {
        MakeCase(1, QStringLiteral("建设用地审批"), file);
        QVERIFY(CompleteConstructionCase(file));
    }
    QFile mdb(file);
    QVERIFY(mdb.open(QIODevice::ReadOnly));
    QList<TZipEntry> all{{QStringLiteral("A.mdb"), mdb.readAll()}};
    for (const QString& page : QDir(DocFolderOf(file)).entryList(QDir::Files)) {
        QFile f(DocFolderOf(file) + QLatin1Char('/') + page);
        QVERIFY(f.open(QIODevice::ReadOnly));
        all << TZipEntry{QStringLiteral("A/") + page, f.readAll()};
    }
    // The extra entries follow the valid ones, so the row's own entries or mark are all that can
    // make the package fail.
    all += entries;
    // All rows share this name, as WriteZip() removes the previous archive first.
    const QString zip = FDir.File(QStringLiteral("bad.zip"));
    QVERIFY(WriteZip(zip, all, comment));
    const TDataCheckResult r = RunDataCheckPlugin(FDir.Path(), 1, TDataCheckExport::ZipDataCheck, zip);
    QCOMPARE(r.Verdict, verdict);
    // Only the beginning is compared because the full text can go on, as in 数据包结构（A.mdb 及其要件文件夹）.
    // Further failures may follow the first.
    QVERIFY2(Failed(r.Report).first().startsWith(failed),
             qPrintable(Failed(r.Report).join(QLatin1Char(';'))));
}

void TestDataCheckPlugin::everyDemoBusinessHasItsPlugin() {
    // A fresh case of each business fails its own rules and names them; a file that is
    // not a zip cannot be checked as a package.
    for (int biz : {1, 2, 3}) {
        const QString file = FDir.File(QStringLiteral("biz%1.mdb").arg(biz));
        MakeCase(biz, QStringLiteral("x"), file);
        const TDataCheckResult r = RunDataCheckPlugin(FDir.Path(), biz, TDataCheckExport::DataCheck, file);
        QCOMPARE(r.Verdict, 0);
        // A lower bound serves all three businesses, whose rules differ; business 1 alone gives
        // the eight failures listed in demoPluginChecksACase().
        QVERIFY(Failed(r.Report).size() >= 4);
        // The same case file is handed to the package check, so the -1 is due to its format and
        // not to a missing file.
        QCOMPARE(RunDataCheckPlugin(FDir.Path(), biz, TDataCheckExport::ZipDataCheck, file).Verdict, -1);
    }
}

QTEST_MAIN(TestDataCheckPlugin)
#include "tst_data_check_plugin.moc"
