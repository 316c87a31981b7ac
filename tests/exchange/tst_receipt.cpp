// Filing receipts: the values from the history row and the review's answer, and the
// templates filled through a real LibreOffice and read back from their PDF.

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utSqlite.h"
#include "exchange/fmReceipt.h"
#include "exchange/utReceipt.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "printing/office/utEditor.h"
#include "qxTestSupport.h"

#include <QFile>
#include <QPdfDocument>
#include <QPdfView>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// Gives the value of the first pair whose placeholder matches. A name that is not in the list
// yields "<missing>" and not an empty string, so a test can tell a placeholder the receipt leaves
// out from one it fills with nothing; withoutHistoryRow checks both cases.
QString Value(const TReceipt& r, const QString& name) {
    for (const auto& [placeholder, value] : r.Values)
        if (placeholder == name)
            return value;
    return QStringLiteral("<missing>");
}

// Runs pdftotext with "-" as output, so the text comes over standard output and no file is left
// behind. Compatibility normalization folds variant forms, such as full-width digits, into the
// plain characters the tests compare with. Line breaks stay in the result; a caller whose text may
// wrap has to remove them.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // Glyph positions may put blanks between Chinese text and digits: they are not text.
    return QString::fromUtf8(p.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .remove(u' ');
}

// Items 1 and 3 carry state 0 and item 2 carries state 1. The expected reason therefore names the
// first and the third and counts 2.
const char* const Censor = "<GetCensorResult><item id=\"1\" desc=\"总体规划审核\" state=\"0\"/>"
                           "<item id=\"2\" desc=\"用地计划指标审核\" state=\"1\"/>"
                           "<item id=\"3\" desc=\"地块权属审核\" state=\"0\"/></GetCensorResult>";

} // namespace

class TestReceipt : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestProgramDir> FDir;
    std::unique_ptr<TDataMain> FData;

    // Adds a received row; the flag is fixed in the statement, while the other values are bound
    // and need no quoting.
    void AddHistory(const QString& id, const QString& unit, const QString& item, const QString& date) {
        TSqlStatement q(
            Sql::Handle(FData->MainConn()),
            QStringLiteral("insert into tcReportHistory (ReceiveID, ReceiveFlag, UnitName, ItemName, "
                           "UploadDate) values (?1, '是', ?2, ?3, ?4)"));
        q.Bind(1, id);
        q.Bind(2, unit);
        q.Bind(3, item);
        q.Bind(4, date);
        q.Step();
    }

private slots:
    // Runs before each test function and each data row, so no test sees the history rows or the
    // removed template of another. BuildConfig answers with an error text; empty means success.
    void init() {
        FDir = std::make_unique<TTestProgramDir>();
        QCOMPARE(FDir->BuildConfig(), QString());
        FData = std::make_unique<TDataMain>();
        FData->ConnectMain(FDir->File(QStringLiteral("ReportData.MDB")));
        AppState().ProgramDir = FDir->Path();
        // The templates are copied into the test's folder because missingTemplate deletes one of
        // them.
        for (const char* name : {"ReportDataReceipt.rtf", "ReportDataUnPassReceipt.rtf"})
            QVERIFY(QFile::copy(SourcePath(QStringLiteral("data/demo/files/")) + QLatin1String(name),
                                FDir->File(QLatin1String(name))));
    }
    void cleanup() {
        // The data module goes before the folder that holds its database file.
        FData.reset();
        FDir.reset();
    }

    void withoutHistoryRow() {
        // No row has identifier 41, so unit and item are present but empty and the date is the one
        // passed in. That date is written without padding: 4 December gives "12月4日".
        const TReceipt r = MakeReceipt(41, QString(), FDir->Path(), QDate(2026, 12, 4));
        QVERIFY(!r.UnPassed);
        QVERIFY(r.TemplateFile.endsWith(QStringLiteral("/ReportDataReceipt.rtf")));
        QCOMPARE(Value(r, "UnitName"), QString());
        QCOMPARE(Value(r, "ItemName"), QString());
        QCOMPARE(Value(r, "PreReceiveID"), QStringLiteral("41"));
        QCOMPARE(Value(r, "SysDate"), QStringLiteral("2026年12月4日"));
        QCOMPARE(Value(r, "UnPassReason"), QStringLiteral("<missing>"));
    }

    // A stored date keeps its leading zeros ("2024-03-05" becomes "03月05日") and loses a time part.
    // An empty one falls back to the date handed to MakeReceipt.
    void fromHistoryRow_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("service date") << "2024-03-05"
                                      << "2024年03月05日";
        QTest::newRow("with time") << "2024-11-20T09:30:00"
                                   << "2024年11月20日";
        QTest::newRow("no date") << ""
                                 << "2026年12月4日";
    }
    void fromHistoryRow() {
        QFETCH(QString, date);
        QFETCH(QString, shown);
        AddHistory(QStringLiteral("42"), QStringLiteral("县自然资源局"), QStringLiteral("城西安置房"), date);
        const TReceipt r = MakeReceipt(42, QString(), FDir->Path(), QDate(2026, 12, 4));
        QCOMPARE(Value(r, "UnitName"), QStringLiteral("县自然资源局"));
        QCOMPARE(Value(r, "ItemName"), QStringLiteral("城西安置房"));
        QCOMPARE(Value(r, "SysDate"), shown);
    }

    void unpassedListsFailedItems() {
        // A review answer with failed items selects the other template and adds UnPassReason,
        // which an accepted receipt does not have at all.
        const TReceipt r = MakeReceipt(43, QString::fromUtf8(Censor), FDir->Path());
        QVERIFY(r.UnPassed);
        QVERIFY(r.TemplateFile.endsWith(QStringLiteral("/ReportDataUnPassReceipt.rtf")));
        QCOMPARE(Value(r, "UnPassReason"), QStringLiteral("总体规划审核、地块权属审核等2项审查未通过"));
    }

    // Both templates through the office: Chinese values, each placeholder replaced once.
    void filledThroughTheOffice() {
        if (!TEditor::Installed())
            QSKIP("LibreOffice is not installed");
        AddHistory(QStringLiteral("44"), QStringLiteral("县自然资源局"), QStringLiteral("城西安置房"),
                   QStringLiteral("2024-03-05"));
        TReceipt accepted = MakeReceipt(44, QString(), FDir->Path());
        TReceiptForm form(accepted);
        const QString text = PdfText(form.PdfFile());
        QVERIFY2(text.contains(QStringLiteral("县自然资源局")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("城西安置房")));
        QVERIFY2(text.contains(QStringLiteral("2024年03月05日")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("44")));
        // The placeholder's own name must be gone. An empty text would pass this too, so it counts
        // only together with the checks for the values above.
        QVERIFY(!text.contains(QStringLiteral("UnitName")));
        QCOMPARE(form.View()->document()->pageCount(), 1);
        QVERIFY(form.findChild<QPushButton*>(QStringLiteral("PrintBtn")));
        QVERIFY(form.findChild<QPushButton*>(QStringLiteral("CloseBtn")));

        TReceiptForm unpassed(MakeReceipt(44, QString::fromUtf8(Censor), FDir->Path()));
        // The long reason may wrap in the PDF, so line breaks are removed before the search.
        const QString reason = PdfText(unpassed.PdfFile()).remove(u'\n');
        QVERIFY2(reason.contains(QStringLiteral("总体规划审核、地块权属审核等2项审查未通过")),
                 qPrintable(reason));
        // With QX_SHOT_DIR set, both PDFs are kept for a look by eye. QFile::copy does not
        // overwrite, so files from an earlier run stay as they are.
        if (qEnvironmentVariableIsSet("QX_SHOT_DIR")) {
            const QString dir = qEnvironmentVariable("QX_SHOT_DIR");
            QFile::copy(form.PdfFile(), dir + QStringLiteral("/receipt.pdf"));
            QFile::copy(unpassed.PdfFile(), dir + QStringLiteral("/receipt_unpassed.pdf"));
        }
    }

    void missingTemplate() {
        QFile::remove(FDir->File(QStringLiteral("ReportDataReceipt.rtf")));
        // MakeReceipt only names the template and must succeed without it; the error is due when
        // the form is built.
        const TReceipt r = MakeReceipt(45, QString(), FDir->Path());
        QVERIFY_THROWS_EXCEPTION(EQxError, TReceiptForm form(r));
    }
};

QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
