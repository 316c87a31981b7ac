// A case's whole way out of the filing unit, through the main window as a clerk
// takes it: the demo case opened and checked (数据检查), packed by the packing command,
// filed (数据上报) with the identity and filing-unit dialogs, and the review result.
// The package is the one the packing command wrote, the plug-in the demo's own and
// the review service the real one on a free loopback port. With QX_SHOT_DIR set,
// every step is saved as a picture there.

#include "qxCaseFixture.h"
#include "qxReviewServer.h"
#include "qxShellTestSupport.h"
#include "qxTestSupport.h"

#include "exchange/client/utDataCheckPlugin.h"
#include "exchange/fmConfirm.h"
#include "exchange/fmReportCheckResult.h"
#include "exchange/fmReportCheckReturn.h"
#include "exchange/fmReportDataInfo.h"
#include "exchange/qxCheckMarks.h"
#include "exchange/utFilingState.h"
#include "package/utPackage.h"
#include "platform/qxPrompter.h"
#include "platform/utIniFile.h"
#include "shell/fmReportDataMain.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {
QString PluginFile(const QString& dir, const QString& base) {
    return dir + base + QLatin1Char('.') + QFileInfo(DataCheckPluginFile(QString(), 0)).suffix();
}

QByteArray Md5Of(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&f);
    return hash.result().toHex();
}

void Type(QWidget* parent, const char* name, const QString& text) {
    auto* edit = parent->findChild<QLineEdit*>(QLatin1String(name));
    QVERIFY2(edit, name);
    edit->clear();
    TypeText(edit, text);
}

void Click(QWidget* parent, const char* name) {
    auto* button = parent->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList TreeTexts(QTreeWidget* tree) {
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}
} // namespace

class TestFilingWalk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void demoCaseFromPackToReviewResult();
};

void TestFilingWalk::initTestCase() {
    RegisterProgramClasses();
}

void TestFilingWalk::demoCaseFromPackToReviewResult() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    QVERIFY(QFile::copy(PluginFile(QStringLiteral(QX_PROGRAM_DIR "/"), QStringLiteral("dc1")),
                        PluginFile(dir.Path(), QStringLiteral("dc1"))));
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    form.resize(1100, 720);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    FilingState() = TFilingState();

    TReviewServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    {
        TIniFile ini(dir.File(QStringLiteral("ReportData.Ini")));
        ini.WriteString(QStringLiteral("DXPWS"), QStringLiteral("WSURL"), server.WsdlUrl());
        ini.WriteString(QStringLiteral("DXPWS"), QStringLiteral("UserCode"), QStringLiteral("330000"));
        QVERIFY(ini.UpdateFile());
    }

    // The clerk's case, with Chinese names in the file and the page names.
    const QString recFile = dir.File(QStringLiteral("城西项目.mdb"));
    MakeCase(1, QStringLiteral("建设用地审批"), recFile);
    QVERIFY(CompleteConstructionCase(recFile));
    QVERIFY(OpenRecFile(recFile));
    QCOMPARE(CaseWindows(form).size(), 1);
    SaveShot(&form, QStringLiteral("walk_1_case_open"));

    // 数据检查 of the case file: the demo plug-in passes it.
    QString verdict;
    QStringList nodes;
    WhenModalShows<TReportCheckResultForm>([&](TReportCheckResultForm& check) {
        verdict = check.VerdictLabel()->text();
        nodes = TreeTexts(check.InfoTree());
        SaveShot(&check, QStringLiteral("walk_2_data_check"));
        Click(&check, "BtnOK");
    });
    form.Action(QStringLiteral("BtnDataCheck"))->trigger();
    QVERIFY2(prompter.Calls().isEmpty(), qPrintable(prompter.Texts().join(QLatin1Char('\n'))));
    QCOMPARE(verdict, QStringLiteral("符合规范"));
    QVERIFY(nodes.contains(QStringLiteral("建设用地申请表：共 2 页")));

    // 数据打包 with the package named after the case.
    form.IniOptions().AutoName = 1;
    form.Action(QStringLiteral("ZipBtn"))->trigger();
    QVERIFY2(prompter.Calls().isEmpty(), qPrintable(prompter.Texts().join(QLatin1Char('\n'))));
    const QString zipFile = dir.File(QStringLiteral("城西项目.zip"));
    QVERIFY(IsDataPackage(zipFile));
    QCOMPARE(form.PackageState().LastPackagePath, zipFile);
    QCOMPARE(form.StatusText(), QStringLiteral("压缩电子报件要件文件夹完成！"));
    SaveShot(&form, QStringLiteral("walk_3_packed"));

    // Packing closed the case, so a check of the case file has nothing to check now.
    form.Action(QStringLiteral("BtnDataCheck"))->trigger();
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("MDB文件不存在！")});
    prompter.Clear();

    // 数据上报 right after packing: the plug-in of the packed case's business checks
    // the package the packing command wrote, then the identity, the filing unit and
    // the upload.
    WhenModalShows<TConfirmForm>([](TConfirmForm& confirm) {
        Type(&confirm, "EdtHumanID", QStringLiteral("330106001"));
        Type(&confirm, "EdtPassword", QStringLiteral("demo1234"));
        SaveShot(&confirm, QStringLiteral("walk_4_identity"));
        Click(&confirm, "BtnOK");
        WhenModalShows<TReportDataInfoForm>([](TReportDataInfoForm& info) {
            if (info.EdtUnitName()->isEnabled())
                Type(&info, "edtUnitName", QStringLiteral("杭州市城西建设公司"));
            Type(&info, "edtItemName", QStringLiteral("城西安置房项目"));
            SaveShot(&info, QStringLiteral("walk_5_filing_unit"));
            Click(&info, "BtnOK");
        });
    });
    bool returnShown = false;
    QString returnTitle, returnMessage, returnVerdict;
    QStringList returnChecks;
    WhenModalShows<TReportCheckReturnForm>([&](TReportCheckReturnForm& result) {
        returnShown = true;
        returnTitle = result.windowTitle();
        returnMessage = result.MessageText();
        returnVerdict = result.findChild<QLabel*>(QStringLiteral("lblVerdict"))->text();
        returnChecks = result.ListRows(QStringLiteral("check"));
        SaveShot(&result, QStringLiteral("walk_6_review_result"));
        QTest::mouseClick(result.findChild<QToolButton*>(QStringLiteral("BtnOK")), Qt::LeftButton);
    });
    form.Action(QStringLiteral("BtnUpLoad"))->trigger();
    QVERIFY2(prompter.Calls().isEmpty(), qPrintable(prompter.Texts().join(QLatin1Char('\n'))));
    QVERIFY(returnShown);
    const int id = FilingState().ReceiveID;
    QVERIFY(id > 0);
    QCOMPARE(returnTitle, QStringLiteral("网上审批结果"));
    QCOMPARE(
        returnMessage,
        QStringLiteral("网上申报成功，申报材料的预收件标识为：%1，请记录该标识号码，以供查询！").arg(id));
    QCOMPARE(returnVerdict, QStringLiteral("通过"));
    QCOMPARE(form.StatusText(), QStringLiteral("数据上传已完成。"));
    QVERIFY(!returnChecks.isEmpty());
    SaveShot(&form, QStringLiteral("walk_7_after_upload"));

    // The service holds exactly the package the clerk made, filed for the unit chosen.
    QCOMPARE(Md5Of(server.TempPath(QStringLiteral("review-files/package-%1.zip").arg(id))), Md5Of(zipFile));
    QVERIFY(server.Scalar(QStringLiteral("select unit_infos from receive where id = ?"), {id})
                .toString()
                .endsWith(QStringLiteral("'城西安置房项目','建设用地审批'")));
    QCOMPARE(server.Scalar(QStringLiteral("select check_flag from receive where id = ?"), {id}).toInt(), 1);
}

QTEST_MAIN(TestFilingWalk)
#include "tst_filing_walk.moc"
