#include "printing/model/utPrintService.h"
#include "printing/model/utPrnSheetCtrl.h"
#include "qxPrintFixture.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

// Printing through a real CUPS scheduler: a private cupsd on a loopback port of its own,
// with a queue of the cups-pdf printer writing into a temporary folder. A sheet whose
// named printer is not installed prints on the default printer, and the PDF that comes
// out holds the text of the preview.
class TCupsPrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void printsOnDefaultPrinterWhatThePreviewShows();

private:
    QString FReason;
    QTemporaryDir FRoot;
    QProcess FCupsd;
    QString FQueueConf;
    QString FOut;
    QString FQueue;
};

namespace {

quint16 FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort();
}

bool WriteFile(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

} // namespace

void TCupsPrintTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
    const QString backend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
    const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"));
    if (!QFileInfo::exists(cupsd) || !QFileInfo::exists(backend) || !QFileInfo::exists(ppd) ||
        lpadmin.isEmpty()) {
        FReason = QStringLiteral("cupsd, lpadmin or the cups-pdf printer is not installed "
                                 "(cups-daemon, cups-client, printer-driver-cups-pdf)");
        return;
    }
    if (getuid() != 0) {
        FReason = QStringLiteral("a private cupsd with the cups-pdf backend can only be started as root");
        return;
    }
    const QString root = FRoot.path();
    for (const char* d : {"etc", "spool/tmp", "cache", "run", "log", "out", "home"})
        QDir(root).mkpath(QLatin1String(d));
    // cupsd runs its filters as the user lp: the folders they use must be reachable.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("1777"), root + QStringLiteral("/out"),
                                                root + QStringLiteral("/spool/tmp")});
    QProcess::execute(QStringLiteral("chmod"),
                      {QStringLiteral("0755"), root + QStringLiteral("/spool"),
                       root + QStringLiteral("/cache"), root + QStringLiteral("/etc")});
    const quint16 port = FreePort();
    FQueue = QStringLiteral("QxPdf%1").arg(QCoreApplication::applicationPid());
    FOut = root + QStringLiteral("/out");
    WriteFile(
        root + QStringLiteral("/etc/cupsd.conf"),
        QStringLiteral("Listen 127.0.0.1:%1\nLogLevel warn\nWebInterface No\nBrowsing Off\n"
                       "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
            .arg(port));
    WriteFile(root + QStringLiteral("/etc/cups-files.conf"),
              QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/run\n"
                             "TempDir %1/spool/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                             "PageLog %1/log/page_log\nSandboxing Relaxed\nSystemGroup root\n")
                  .arg(root));
    // cups-pdf reads the settings of a queue from its own file beside the system's
    // (named by the device URI); it is removed when the test ends.
    FQueueConf = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(FQueue.toLower());
    if (!WriteFile(FQueueConf, QStringLiteral("Out %1\nAnonDirName %1\nLabel 0\n").arg(FOut))) {
        FReason = QStringLiteral("cannot write %1").arg(FQueueConf);
        FQueueConf.clear();
        return;
    }
    FCupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/etc/cupsd.conf"),
                         QStringLiteral("-s"), root + QStringLiteral("/etc/cups-files.conf")});
    if (!FCupsd.waitForStarted(10000)) {
        FReason = QStringLiteral("cupsd did not start: %1").arg(FCupsd.errorString());
        return;
    }
    const QString server = QStringLiteral("127.0.0.1:%1").arg(port);
    qputenv("CUPS_SERVER", server.toLatin1());
    // The user's own printer choices (~/.cups/lpoptions) stay out of it.
    qputenv("HOME", (root + QStringLiteral("/home")).toLocal8Bit());
    bool up = false;
    for (int i = 0; i < 50 && !up; ++i) {
        up = PrintSchedulerRunning();
        if (!up)
            QTest::qWait(100);
    }
    if (!up) {
        FReason = QStringLiteral("cupsd did not answer on %1").arg(server);
        return;
    }
    const int added = QProcess::execute(lpadmin, {QStringLiteral("-h"), server, QStringLiteral("-p"), FQueue,
                                                  QStringLiteral("-E"), QStringLiteral("-v"),
                                                  QStringLiteral("cups-pdf:/") + FQueue.toLower(),
                                                  QStringLiteral("-P"), ppd});
    const int defaulted =
        QProcess::execute(lpadmin, {QStringLiteral("-h"), server, QStringLiteral("-d"), FQueue});
    if (added != 0 || defaulted != 0)
        FReason = QStringLiteral("lpadmin could not set up the cups-pdf queue");
}

void TCupsPrintTest::cleanupTestCase() {
    if (FCupsd.state() != QProcess::NotRunning) {
        FCupsd.terminate();
        if (!FCupsd.waitForFinished(10000))
            FCupsd.kill();
    }
    if (!FQueueConf.isEmpty())
        QFile::remove(FQueueConf);
}

void TCupsPrintTest::printsOnDefaultPrinterWhatThePreviewShows() {
    if (!FReason.isEmpty())
        QSKIP(qPrintable(FReason));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QCOMPARE(QPrinterInfo::defaultPrinterName(), FQueue);
    QCOMPARE(ChoosePrinter(QStringLiteral("qx-no-such-printer")), FQueue);

    TPrintFixture fixture;
    const QString error = fixture.Setup();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    fixture.Rec("insert into tbP7Main (RecID, SQR, JE) values (1, 'Zhang San 张三', 1234.5)");
    fixture.Rec(
        "insert into tbP7Ver (RecID, DetailNum1, SHYJ) values (1, 1, 'Opinion 1'), (1, 2, 'Opinion 2 同意')");
    fixture.Rec("insert into TBP7VERD70202 (RecID, DetailNum1, SeniorDetailNum, CLMC) values (1, 1, 2, "
                "'Material A')");
    TScriptedPrompter prompter;
    TScriptedPrnHost host;
    TPrnSheetCtrl ctrl(&host);
    ctrl.RecID = 1;
    ctrl.RecItem.RecID = 1;
    ctrl.RecItem.BizID = ctrl.RecItem.PrnBizID = 7;
    ctrl.RecItem.Rights = TRecItem::kAllRights;
    ctrl.LoadSheets(0);
    ctrl.Printing = true; // printed as automatic printing does: no dialog
    ctrl.Select(1);       // 审核意见表, whose named printer does not exist
    QVERIFY2(prompter.Texts().isEmpty(), qPrintable(prompter.Texts().join(u'\n')));
    auto* sheet = dynamic_cast<TReportPrnSheet*>(ctrl.Sheet(1));
    QVERIFY(sheet && sheet->Document());
    QCOMPARE(host.PrintDialogs, 0);
    QVERIFY(host.ProgressCalls >= 1);

    QString printed;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QDirIterator it(FOut, {QStringLiteral("*.pdf")}, QDir::Files);
            if (!it.hasNext())
                return false;
            printed = it.next();
            // cups-pdf writes the file in one go when the job is done.
            return QFileInfo(printed).size() > 0;
        }(),
        90000);
    QTest::qWait(500);
    // The printer's PDF went through PostScript and Ghostscript, which keep the glyphs
    // but not the characters they stand for: its text cannot be read back. So the
    // pages are compared as pictures, after the count of pages.
    QProcess run;
    run.start(pdftotext, {printed, QStringLiteral("-")});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(int(run.readAllStandardOutput().count('\f')), sheet->Document()->PageCount());

    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    QProcess raster;
    raster.start(pdftoppm,
                 {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-gray"), QStringLiteral("-png"),
                  QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                  printed, FRoot.filePath(QStringLiteral("printed"))});
    QVERIFY(raster.waitForFinished(30000));
    QImage paper(FRoot.filePath(QStringLiteral("printed-1.png")));
    QVERIFY(!paper.isNull());
    QImage preview(paper.size(), QImage::Format_RGB32);
    preview.fill(Qt::white);
    {
        QPainter p(&preview);
        TRptPaintOptions options;
        options.DpiX = paper.width() / (sheet->Document()->Pages[0].Size.width() / 25.4);
        options.DpiY = paper.height() / (sheet->Document()->Pages[0].Size.height() / 25.4);
        PaintReportPage(p, *sheet->Document(), 0, options);
    }
    // Ink per block of 4 × 4 pixels (2 mm). Glyphs come out a little wider or narrower
    // from Ghostscript, so a block inked on one side is matched by ink in it or next to
    // it on the other: what the preview shows stands in the same place on paper.
    const int bw = paper.width() / 4;
    const int bh = paper.height() / 4;
    auto blocks = [bw, bh](const QImage& image) {
        QList<bool> ink(bw * bh, false);
        for (int y = 0; y < bh * 4; ++y)
            for (int x = 0; x < bw * 4; ++x)
                if (qGray(image.pixel(x, y)) < 160)
                    ink[(y / 4) * bw + x / 4] = true;
        return ink;
    };
    const QList<bool> onPaper = blocks(paper);
    const QList<bool> onScreen = blocks(preview);
    auto near = [bw, bh](const QList<bool>& ink, int bx, int by) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = bx + dx;
                const int y = by + dy;
                if (x >= 0 && y >= 0 && x < bw && y < bh && ink[y * bw + x])
                    return true;
            }
        return false;
    };
    int inked = 0;
    int unmatched = 0;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const bool a = onPaper[by * bw + bx];
            const bool b = onScreen[by * bw + bx];
            if (a || b)
                ++inked;
            if ((a && !near(onScreen, bx, by)) || (b && !near(onPaper, bx, by)))
                ++unmatched;
        }
    QVERIFY(inked > 20);
    QVERIFY2(unmatched == 0,
             qPrintable(QStringLiteral("%1 of %2 blocks unmatched").arg(unmatched).arg(inked)));
}

QTEST_MAIN(TCupsPrintTest)
#include "tst_cups_print.moc"
