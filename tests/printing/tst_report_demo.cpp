/*
 * Fills record tables with one case per business type, loads that type's print sheets through a
 * sheet controller and checks the pages they produce. Each test creates F and inserts its rows,
 * then calls Render(), which builds the prompter, host and controller, and passes the returned
 * sheets to Check() for box limits and to Save() for optional PDFs. The rows have to be in place
 * before Render(), since the checks look for their values in the pages. cleanup() takes the four
 * shared objects down in reverse order of creation.
 */
#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utSqlite.h"
#include "printing/model/utPrnSheetCtrl.h"
#include "printing/utReportOutput.h"
#include "qxPrintFixture.h"

#include <QBuffer>
#include <QPainter>
#include <QtTest>

// Every print sheet of the demo configuration over a filled case of its business type:
// each loads and renders, no text is cut off by its box, values come out formatted, long
// tables run over several pages. With QX_SHOT_DIR set the sheets are also written there
// as PDF files to be looked at.
class TReportDemoTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void constructionLand();
    void landRegistration();
    void miningRight();

private:
    // The demo's sheets of a business type over the case; returns the report sheets.
    QList<TReportPrnSheet*> Render(int bizId);
    void Check(TReportPrnSheet* sheet);
    void Save(TReportPrnSheet* sheet, const QString& name);

    // F is made by the test itself, the other three by Render(). Ctrl is given a bare pointer to
    // Host, so Host is declared before it and outlives it when the members are destroyed in
    // reverse order.
    std::unique_ptr<TPrintFixture> F;
    std::unique_ptr<TScriptedPrompter> P;
    std::unique_ptr<TScriptedPrnHost> Host;
    std::unique_ptr<TPrnSheetCtrl> Ctrl;
};

void TReportDemoTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("CUPS_SERVER", "127.0.0.1:9"); // nothing of the machine's printing is asked
}

void TReportDemoTest::cleanup() {
    // The controller goes first because it was built with a raw pointer to Host; the fixture that
    // holds the records goes last.
    Ctrl.reset();
    Host.reset();
    P.reset();
    F.reset();
}

// Expects F to be set up and filled already; bizId 1, 2 and 3 are the types the tests use. The
// returned pointers come from Ctrl, so they are to be used before cleanup() or a second Render()
// replaces it.
QList<TReportPrnSheet*> TReportDemoTest::Render(int bizId) {
    P = std::make_unique<TScriptedPrompter>();
    Host = std::make_unique<TScriptedPrnHost>();
    Ctrl = std::make_unique<TPrnSheetCtrl>(Host.get());
    Ctrl->RecID = 1;
    Ctrl->RecItem.RecID = 1;
    Ctrl->RecItem.BizID = Ctrl->RecItem.PrnBizID = bizId;
    Ctrl->RecItem.Rights = TRecItem::kAllRights;
    Ctrl->LoadSheets(0);
    QList<TReportPrnSheet*> sheets;
    for (int i = 0; i < Ctrl->Count(); ++i) {
        // Word-processor templates have their own test (tst_word_fill).
        if (Ctrl->Sheet(i)->PrnSheetTypeID == 5)
            continue;
        Ctrl->Select(i);
        // A sheet of another class gives null here and is left out, so the sizes the tests compare
        // count report sheets only.
        auto* sheet = dynamic_cast<TReportPrnSheet*>(Ctrl->Sheet(i));
        if (sheet)
            sheets << sheet;
    }
    return sheets;
}

// Takes a generated sheet and walks its pages. A failing QVERIFY by default returns from this
// helper alone, so the calling test goes on to its next lines with the failure recorded.
void TReportDemoTest::Check(TReportPrnSheet* sheet) {
    QVERIFY2(sheet->Document() && sheet->PageCount() > 0, qPrintable(sheet->ErrorText));
    for (int p = 0; p < sheet->PageCount(); ++p) {
        const TRptPage& page = sheet->Document()->Pages.at(size_t(p));
        for (const TRptItem& item : page.Items) {
            QVERIFY2(!item.Clip, qPrintable(QStringLiteral("%1 page %2: \"%3\" does not fit its box")
                                                .arg(sheet->PrnSheetName)
                                                .arg(p + 1)
                                                .arg(item.Lines.join(u' '))));
            // The slack of 0.001 mm absorbs rounding in the summed positions: on a page 210 mm
            // wide a right edge of 210.0005 passes, 210.002 does not.
            QVERIFY(item.Box.left() >= -0.001 && item.Box.right() <= page.Size.width() + 0.001);
            QVERIFY(item.Box.bottom() <= page.Size.height() + 0.001);
        }
    }
}

void TReportDemoTest::Save(TReportPrnSheet* sheet, const QString& name) {
    const QByteArray dir = qgetenv("QX_SHOT_DIR");
    if (dir.isEmpty())
        return;
    // The flag is the over-print switch: false writes the whole sheet, true writes the second file
    // without the parts of the preprinted form.
    WriteReportPdf(*sheet->Document(), false,
                   QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".pdf"), sheet->PrnSheetName);
    WriteReportPdf(*sheet->Document(), true,
                   QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral("_overprint.pdf"),
                   sheet->PrnSheetName);
}

void TReportDemoTest::constructionLand() {
    F = std::make_unique<TPrintFixture>();
    const QString error = F->Setup({"*"});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    F->Rec("insert into tbJsydXmxx (RecID, XMMC, YDDW, XMLX, SQRQ, XMWZ, TZE, LXR, LXDH) values (1, "
           "'城东新区安置房建设项目', '杭州市城东新城建设投资有限公司', '城市分批次', '2024-03-18 00:00:00', "
           "'上城区笕桥街道黎明社区、弄口社区', 125800.5, '王明', '0571-86001234')");
    F->Rec(
        "insert into tbJsydZdbc (RecID, ZDBCBZ, AZRK, AZTJ, SBFY, TZYJ) values (1, 58000, 326, '货币安置', "
        "2386.4, '听证会于2024年2月26日在笕桥街道办事处召开，被征地农村集体经济组织成员代表、村民代表共42人"
        "参加。与会代表对征地补偿标准和安置途径无异议，对社会保障费用的落实提出了意见，已作说明并记录在案。'"
        ")");
    QImage map(600, 400, QImage::Format_RGB32);
    map.fill(QColor(0xF4, 0xF1, 0xE8));
    {
        QPainter p(&map);
        p.setPen(QPen(QColor(0x40, 0x70, 0xC0), 6));
        p.drawLine(0, 300, 600, 220);
        p.setPen(QPen(Qt::red, 4));
        p.setBrush(QColor(255, 0, 0, 60));
        p.drawPolygon(QPolygon({QPoint(180, 90), QPoint(420, 110), QPoint(400, 260), QPoint(200, 240)}));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    map.save(&buffer, "PNG");
    {
        TSqlStatement q(F->RecH(),
                        QStringLiteral("insert into tbJsydFjhd (RecID, WZSYT, HDYJ) values (1, ?1, ?2)"));
        q.Bind(1, png);
        q.Bind(2, QStringLiteral("经核对，报件材料齐全，勘测定界图与用地范围一致。"));
        q.Step();
    }
    const char* uses[] = {"住宅用地", "商服用地", "公共管理与公共服务用地", "交通运输用地"};
    // Land use runs through uses[] by (i * 7) % 4: parcel 1 gets index 3, parcel 2 index 2, parcel
    // 3 index 1, parcel 4 index 0, then again from 3. Each use thus gets 30 of the 120 parcels,
    // and neighbouring rows belong to different groups. Areas run from 0.1234 (i = 17) to 2.0978
    // (i = 16).
    for (int i = 1; i <= 120; ++i)
        F->Rec(QStringLiteral("insert into TBJSYDYDQKD10201 (RecID, DetailNum1, DKBH, DKMJ, DKYT) values "
                              "(1, %1, 'DK-2024-%2', %3, '%4')")
                   .arg(i)
                   .arg(i, 3, 10, QLatin1Char('0'))
                   .arg(0.1234 * (i % 17 + 1), 0, 'f', 4)
                   .arg(QString::fromUtf8(uses[(i * 7) % 4])));
    const QList<TReportPrnSheet*> sheets = Render(1);
    // A text recorded by the prompter would mean that loading or rendering had something to tell
    // the user; its wording becomes the failure message.
    QVERIFY2(P->Texts().isEmpty(), qPrintable(P->Texts().join(u'\n')));
    QCOMPARE(sheets.size(), 2);
    for (TReportPrnSheet* sheet : sheets)
        Check(sheet);
    const QStringList cover = sheets[0]->Document()->PageText(0);
    // SQRQ 2024-03-18 has to come out in Chinese numerals, TZE 125800.5 and ZDBCBZ 58000 with
    // thousands separators, two decimals and their unit.
    QVERIFY(cover.contains(QStringLiteral("二○二四年三月十八日")));
    QVERIFY(cover.contains(QStringLiteral("125,800.50 万元")));
    QVERIFY(cover.contains(QStringLiteral("58,000.00 元/亩")));
    int images = 0;
    for (const TRptItem& item : sheets[0]->Document()->Pages[0].Items)
        if (item.Kind == TRptItemKind::Image)
            ++images;
    QCOMPARE(images, 2);
    // 120 parcels in four groups run over several pages; every page has its numbers.
    const int pages = sheets[1]->PageCount();
    QVERIFY(pages >= 4);
    // Both places are %1, so one arg() fills page number and total: with 5 pages the last page has
    // to say 第 5 页 共 5 页.
    QVERIFY(
        sheets[1]->Document()->PageText(pages - 1).contains(QStringLiteral("第 %1 页 共 %1 页").arg(pages)));
    QVERIFY(sheets[1]->Document()->PageText(1).contains(QStringLiteral("城东新区安置房建设项目")));
    Save(sheets[0], QStringLiteral("demo_101"));
    Save(sheets[1], QStringLiteral("demo_102"));
}

void TReportDemoTest::landRegistration() {
    F = std::make_unique<TPrintFixture>();
    const QString error = F->Setup({"*"});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    F->Rec(
        "insert into tbTddjSqs (RecID, SQR, ZJLX, ZJHM, DJLX, SQRQ, TXDZ) values (1, '李华', '居民身份证', "
        "'330102198805061234', '初始登记', '2024-05-06 00:00:00', '杭州市上城区清泰街100号')");
    F->Rec("insert into tbTddjZd (RecID, ZDH, ZL, ZDMJ, TDYT, QLXZ, SYQX) values (1, '330102001001GB00012', "
           "'上城区清泰街100号', 1268.35, '城镇住宅用地', '出让', 70)");
    // Two opinions for one case, told apart by DetailNum1; the materials below point to theirs
    // through SeniorDetailNum. Two belong to opinion 1 and one to opinion 2, which lets the checks
    // tell which version was printed.
    F->Rec("insert into tbTddjShyj (RecID, DetailNum1, SHYJ, SHR, SHRQ) values "
           "(1, 1, '材料不全，请补正。', '赵审', '2024-05-10 00:00:00'), "
           "(1, 2, '经审核，权属来源清楚，界址清楚，面积准确，无权属争议，符合登记条件，同意登记。', '钱核', "
           "'2024-05-20 00:00:00')");
    F->Rec("insert into TBTDDJSHYJD20304 (RecID, DetailNum1, SeniorDetailNum, CLMC, FS) values "
           "(1, 1, 1, '土地出让合同原件', 1), (1, 2, 1, '宗地图', 2), (1, 3, 2, '完税证明', 1)");
    for (int i = 1; i <= 40; ++i)
        F->Rec(QStringLiteral("insert into tbTddjQlr (RecID, DetailNum1, QLRMC, ZJHM, GYFS, FE) values "
                              "(1, %1, '权利人%1', '33010219800101%2', '按份共有', 2.5)")
                   .arg(i)
                   .arg(i, 4, 10, QLatin1Char('0')));
    // Coordinates step by 1.5 and 2.25 per point, so each row has its own values: J1 has XZB
    // 3345678.123 + 1.5 = 3345679.623, the number looked for on the first page of the third sheet.
    for (int i = 1; i <= 50; ++i)
        F->Rec(QStringLiteral("insert into TBTDDJZDD20211 (RecID, DetailNum1, JZDH, XZB, YZB) values "
                              "(1, %1, 'J%1', %2, %3)")
                   .arg(i)
                   .arg(3345678.123 + i * 1.5, 0, 'f', 3)
                   .arg(40512345.456 + i * 2.25, 0, 'f', 3));
    const QList<TReportPrnSheet*> sheets = Render(2);
    QVERIFY2(P->Texts().isEmpty(), qPrintable(P->Texts().join(u'\n')));
    QCOMPARE(sheets.size(), 3);
    for (TReportPrnSheet* sheet : sheets)
        Check(sheet);
    // The newest opinion prints with its own materials only.
    const QStringList approval = sheets[0]->Document()->PageText(0);
    QVERIFY(approval.contains(QStringLiteral("完税证明")));
    QVERIFY(!approval.contains(QStringLiteral("宗地图")));
    QVERIFY(approval.contains(QStringLiteral("二○二四年五月二十日")));
    QVERIFY(sheets[0]->HasTopDetail() && sheets[0]->HasSubDetail());
    QVERIFY(sheets[1]->PageCount() >= 2);
    QCOMPARE(sheets[1]->Document()->Pages[0].Size, QSizeF(297, 210));
    Save(sheets[0], QStringLiteral("demo_201"));
    Save(sheets[1], QStringLiteral("demo_202"));
    // Every boundary point of the parcel, under the parcel's number on every page.
    QVERIFY(sheets[2]->PageCount() >= 2);
    QVERIFY(sheets[2]->Document()->PageText(1).contains(QStringLiteral("330102001001GB00012")));
    QVERIFY(sheets[2]->Document()->PageText(sheets[2]->PageCount() - 1).contains(QStringLiteral("J50")));
    QVERIFY(sheets[2]->Document()->PageText(0).contains(QStringLiteral("3345679.623")));
    Save(sheets[2], QStringLiteral("demo_203"));
    // Both versions chosen: each with its own materials.
    Host->OnSelectVersions = [](QList<TPrnVerInfo>& versions, bool&) {
        // Stands in for the user's choice: both DetailNum1 values, joined by a semicolon, and true
        // to accept.
        versions[0].Selected = QStringLiteral("1;2");
        return true;
    };
    sheets[0]->SelectVersions();
    // Page texts are collected again after the new choice, from every page, as the two versions
    // need not share one.
    QStringList all;
    for (int i = 0; i < sheets[0]->PageCount(); ++i)
        all << sheets[0]->Document()->PageText(i);
    QVERIFY(all.contains(QStringLiteral("材料不全，请补正。")));
    QVERIFY(all.contains(QStringLiteral("宗地图")));
    Check(sheets[0]);
    Save(sheets[0], QStringLiteral("demo_201_both"));
}

void TReportDemoTest::miningRight() {
    F = std::make_unique<TPrintFixture>();
    const QString error = F->Setup({"*"});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    F->Rec(
        "insert into tbCkqSq (RecID, KSMC, CKQR, KZ, KCFS, SCGM, KQMJ) values (1, '桐庐县大源建筑用石料矿', "
        "'桐庐大源矿业有限公司', '建筑用石料', '露天开采', 50, 0.1832)");
    // This type has a single report sheet; SCGM 50 has to appear on it as 50.00 with its unit.
    const QList<TReportPrnSheet*> sheets = Render(3);
    QVERIFY2(P->Texts().isEmpty(), qPrintable(P->Texts().join(u'\n')));
    QCOMPARE(sheets.size(), 1);
    Check(sheets[0]);
    QVERIFY(sheets[0]->Document()->PageText(0).contains(QStringLiteral("50.00 万吨/年")));
    Save(sheets[0], QStringLiteral("demo_301"));
}

// The .moc included below holds the generated meta-object code of a Q_OBJECT class that is
// declared in a source file; without it the test does not link.
QTEST_MAIN(TReportDemoTest)
#include "tst_report_demo.moc"
