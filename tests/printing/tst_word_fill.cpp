// Template filling against a real LibreOffice: one office process serves the whole
// program, as it does in the client.

#include "platform/qxError.h"
#include "printing/model/utPrnSheetCtrl.h"
#include "printing/office/utEditor.h"
#include "printing/office/utOffice.h"
#include "printing/office/utOfficeEditor.h"

#include "printing/windows/fmPrnSheet.h"
#include "printing/windows/qxPdfPreview.h"
#include "qxPrintFixture.h"

#include <QLineEdit>
#include <QTabBar>
#include <QToolBar>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// The path is fixed at build time by QX_TEST_DATA_DIR. Tests open this template directly only when
// they do not save; initTestCase makes a copy for the pass that does.
const QString Template = QStringLiteral(QX_TEST_DATA_DIR "/fill_template.fodt");

// Stands in for the case data during a fill. Each lookup has its own way to say that there is no
// value: SingleText clears readable, SinglePicture returns false and ColumnTexts throws.
struct TFakeSource : IFillSource {
    QHash<QString, QString> Singles;
    QHash<QString, QByteArray> Pictures;
    QHash<QString, QStringList> Columns;
    QStringList Formats;

    QString SingleText(const QString& name, const QString& format, bool& readable) override {
        Formats << name + u'=' + format;
        // A name held only in Columns, such as Name, gives readable = false and an empty string,
        // so a column can be told from a single value that is merely empty.
        readable = Singles.contains(name);
        return Singles.value(name);
    }
    bool SinglePicture(const QString& name, QByteArray& bytes) override {
        if (!Pictures.contains(name))
            return false;
        bytes = Pictures.value(name);
        // An unknown picture and a known one without data both give false. NoPhoto takes this
        // second path, because its stored QByteArray is null; Photo holds JPG bytes and gives
        // true.
        return !bytes.isNull();
    }
    QStringList ColumnTexts(const QString& name, const QString& format) override {
        Formats << name + u'=' + format;
        // An unknown column throws, while a known one without records returns an empty list. Note
        // relies on the second case, and failureStopsTheFill provokes the first by removing Name.
        if (!Columns.contains(name))
            throw EQxError(QStringLiteral("no column ") + name);
        return Columns.value(name);
    }
};

// Pairs of field name and description, the two parts a placeholder is recognised by. The order
// matters: failureStopsTheFill needs Name to come before Money. The description of AreaSum holds
// parentheses and a star on purpose, since these are special characters in a regular expression.
QList<TFillField> Fields() {
    return {{"UnitName", "单位名称"}, {"ItemName", "项目名称"}, {"AreaSum", "面积(公顷)*"},
            {"Photo", "照片"},        {"NoPhoto", "空照片"},    {"Name", "名称"},
            {"Use", "用途"},          {"Area", "面积值"},       {"Money", "金额"},
            {"Note", "备注"},         {"Year", "年份"}};
}

// Each column serves one case: Name and Use have equal neighbours to merge, Money has a zero to
// blank, Note has no records, Year grows a table sideways, and Area has more records than one
// split step can take.
TFakeSource Source() {
    TFakeSource s;
    s.Singles = {{"UnitName", "县自然资源局"}, {"ItemName", "城西安置房"}, {"AreaSum", "12.50"}};
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpg;
    // The buffer writes straight into jpg, so the encoded picture is complete once image.save
    // returns.
    QBuffer buffer(&jpg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    s.Pictures = {{"Photo", jpg}, {"NoPhoto", QByteArray()}};
    s.Columns = {{"Name", {"X", "X", "Y"}},
                 {"Use", {"住宅", "住宅", "商业"}},
                 {"Money", {"0", "12"}},
                 {"Note", {}},
                 {"Year", {"2024", "2025", "2026"}}};
    QStringList areas;
    // Forty values need three split steps; see the SplitSteps checks in
    // patternQuotesTheDescription.
    for (int i = 1; i <= 40; ++i)
        areas << QString::number(i);
    s.Columns.insert("Area", areas);
    return s;
}

// A name not found gives a default-constructed cell, not a failure, so the tables' cell counts are
// checked separately.
TOfficeCell CellOf(const QList<TOfficeCell>& cells, const QString& name) {
    for (const TOfficeCell& c : cells)
        if (c.Name == name)
            return c;
    return {};
}

// The text of a PDF file as pdftotext reads it, in compatibility form (CJK radicals
// and full-width punctuation folded to their ordinary forms).
QString PdfText(const QString& pdf) {
    // The "-" makes pdftotext write to standard output. If it cannot start or takes over 30
    // seconds the result is empty, and the callers' contains checks then fail. Because of the
    // folding below, expected strings must be written with half-width punctuation: a full-width
    // colon in the document arrives here as ":". Line breaks are kept.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    // Glyph positions may put blanks between Chinese text and digits: they are not text.
    return QString::fromUtf8(p.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .remove(u' ');
}

} // namespace

// Qt Test runs the slots in the order they are declared, with initTestCase first. Most table and
// text checks only read the shared FDoc; a test that fills a document of its own must use its own
// editor, so that the shared one stays as it was stored.
class TstWordFill : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TOfficeEditor> FDoc; // the template filled once, saved and read back

private slots:
    void initTestCase() {
        // Redirects the standard paths to test locations, so the user's own settings and data are
        // left alone. It comes before the first use of the office.
        QStandardPaths::setTestModeEnabled(true);
        // Must be set before the office is launched, because a child process receives its
        // environment when it starts.
        qputenv("CUPS_SERVER", "127.0.0.1:9"); // nothing of the machine's printing is asked
        if (!TEditor::Installed())
            QSKIP("LibreOffice is not installed");
        // The filled document is saved and opened again: what is checked is what the
        // office stored.
        const QString work = FDir.filePath(QStringLiteral("work.odt"));
        {
            // The first pass covers merging and PDF export on the template itself. Nothing is
            // saved here, so the template in the data folder keeps its placeholders.
            TOfficeEditor editor;
            editor.Open(Template);
            TFakeSource source = Source();
            editor.Fill(Fields(), source);
            // The names X, X, Y contain an equal pair, so the fill has to report that it merged
            // something.
            QVERIFY(editor.Merged());
            editor.ExportPdf(FDir.filePath("filled.pdf"));
            // The size limit tells a real PDF from an empty or stub file.
            QVERIFY(QFileInfo(FDir.filePath("filled.pdf")).size() > 1000);
            editor.CloseDocument();
        }
        // ExportPdf works from the open document; read back through a saved copy.
        QFile::copy(Template, FDir.filePath("work.fodt"));
        FDoc = std::make_unique<TOfficeEditor>();
        FDoc->Open(FDir.filePath("work.fodt"));
        TFakeSource source = Source();
        FDoc->Fill(Fields(), source);
        // Save writes back to the opened file, which is why this pass works on the copy. Closing
        // and opening again makes the later checks read the file from disk instead of the document
        // still in memory.
        FDoc->Save();
        FDoc->CloseDocument();
        FDoc->Open(FDir.filePath("work.fodt"));
        Q_UNUSED(work);
    }

    // Lets go of the editor while the application and the work folder still exist, since FDir
    // deletes the folder holding the open document.
    void cleanupTestCase() { FDoc.reset(); }

    void singleValuesAndStrikeThrough() {
        const QString body = FDoc->BodyText();
        // Only struck-through placeholders are filled. This one names ItemName without a
        // strike-through and must survive literally, while the struck one below becomes the
        // project name.
        QVERIFY2(body.contains(QStringLiteral("未划线：项目名称(ItemName|)")), qPrintable(body));
        QVERIFY(body.contains(QStringLiteral("项目：城西安置房")));
        QVERIFY(body.contains(QStringLiteral("面积：12.50")));
        // A picture without data still has its placeholder removed, leaving nothing after the
        // label.
        QVERIFY(body.contains(QStringLiteral("空照片：\n")) || body.contains(QStringLiteral("空照片：")));
        QVERIFY(!body.contains(QStringLiteral("空照片(NoPhoto")));
        QVERIFY(!body.contains(QStringLiteral("照片(Photo")));
        // A mode outside the four leaves the placeholder as it is.
        QVERIFY(body.contains(QStringLiteral("未知方式：名称(Name||ZZ,)")));
        // Photo adds the one graphic; NoPhoto must not leave an empty frame behind.
        QCOMPARE(FDoc->GraphicCount(), 1);
    }

    void headerHoldsSingleValues() {
        const QString header = FDoc->HeaderText();
        QVERIFY2(header.contains(QStringLiteral("报送单位：县自然资源局")), qPrintable(header));
        // A table column in the header is a single value: the first table's value.
        QVERIFY2(!header.contains(QStringLiteral("名称(Name")), qPrintable(header));
    }

    void verticalWithMergeFlag() {
        const QList<TOfficeCell> t1 = FDoc->TableCells(0);
        // The records X, X, Y go to B2, B3 and B4. B3 repeats the value above it, so its text is
        // blanked and its top line dropped, which makes B2 and B3 look like one cell. B4 differs
        // and keeps both.
        QCOMPARE(CellOf(t1, "B2").Text, QStringLiteral("X"));
        QCOMPARE(CellOf(t1, "B3").Text, QString());
        QVERIFY(!CellOf(t1, "B3").TopLine);
        QCOMPARE(CellOf(t1, "B4").Text, QStringLiteral("Y"));
        QVERIFY(CellOf(t1, "B4").TopLine);
        QCOMPARE(CellOf(t1, "C3").Text, QString());
        QCOMPARE(CellOf(t1, "C4").Text, QStringLiteral("商业"));
        // Four rows of three cells are still there: merging changes text and borders but does not
        // join cells.
        QCOMPARE(t1.size(), 12);
    }

    void splitIntoFortyCells() {
        const QList<TOfficeCell> t2 = FDoc->TableCells(1);
        // One leading cell that is not a record, plus the forty values of Area. The leading cell
        // is why the value check starts at position 1.
        QCOMPARE(t2.size(), 41);
        QStringList texts;
        for (const TOfficeCell& c : t2)
            texts << c.Text;
        QCOMPARE(texts.mid(1, 3), QStringList({"1", "2", "3"}));
        QCOMPARE(texts.last(), QStringLiteral("40"));
    }

    // A cell split into rows takes the records down, equal ones merged.
    void splitIntoRowsWithMergeFlag() {
        const QList<TOfficeCell> t6 = FDoc->TableCells(5);
        // The records run down from B1 here, as no heading row stands above them; the blanked
        // repeat in B2 again loses its top line.
        QCOMPARE(CellOf(t6, "B1").Text, QStringLiteral("X"));
        QCOMPARE(CellOf(t6, "B2").Text, QString());
        QVERIFY(!CellOf(t6, "B2").TopLine);
        QCOMPARE(CellOf(t6, "B3").Text, QStringLiteral("Y"));
    }

    // What the records were written over, placeholder or empty cell, keeps no
    // strike-through, whichever way the cells were written.
    void filledCellsNotStruck() {
        // Goes through every table, so cells that were split, grown or blanked are covered too.
        // The message counts tables from 1, while TableCells counts from 0.
        for (int t = 0; t < FDoc->TableCount(); ++t)
            for (const TOfficeCell& c : FDoc->TableCells(t))
                QVERIFY2(!c.Struck, qPrintable(QStringLiteral("T%1 %2").arg(t + 1).arg(c.Name)));
    }

    void zeroBlankedAndEmptyDetail() {
        const QList<TOfficeCell> t3 = FDoc->TableCells(2);
        // The zero is blanked but keeps its row: "12" stays in A3 and does not move up to A2.
        QCOMPARE(CellOf(t3, "A2").Text, QString());
        QCOMPARE(CellOf(t3, "A3").Text, QStringLiteral("12"));
        const QList<TOfficeCell> t4 = FDoc->TableCells(3);
        // A column without records clears its placeholder and leaves the table at its two cells.
        QCOMPARE(t4.size(), 2);
        QCOMPARE(CellOf(t4, "B1").Text, QString());
    }

    void horizontalGrowsColumns() {
        const QList<TOfficeCell> t5 = FDoc->TableCells(4);
        // One leading cell and the three years: A1, then B1 to D1.
        QCOMPARE(t5.size(), 4);
        QCOMPARE(CellOf(t5, "B1").Text, QStringLiteral("2024"));
        QCOMPARE(CellOf(t5, "D1").Text, QStringLiteral("2026"));
    }

    void patternQuotesTheDescription() {
        const QRegularExpression re(PlaceholderPattern(QStringLiteral("面积(公顷)*"), QStringLiteral("A")));
        QVERIFY(re.match(QStringLiteral("面积(公顷)*(A|0.00)")).hasMatch());
        // Guards the quoting. Unquoted, "(公顷)*" would be a repeated group and would match the text
        // without parentheses.
        QVERIFY(!re.match(QStringLiteral("面积公顷(A|0.00)")).hasMatch());
        // The capture takes everything after the first bar up to the closing parenthesis, later
        // bars included, and is what ParsePlaceholderOptions receives.
        QCOMPARE(re.match(QStringLiteral("面积(公顷)*(A|0.00|VU,B)")).captured(1),
                 QStringLiteral("0.00|VU,B"));
        // The format ends at the bar, the mode ends at the comma and the rest are flags. Having a
        // mode makes the placeholder a column.
        const TPlaceholder p = ParsePlaceholderOptions(QStringLiteral("0.00|VU,AB"));
        QVERIFY(p.IsColumn);
        QCOMPARE(p.Format, QStringLiteral("0.00"));
        QCOMPARE(p.Mode, QStringLiteral("VU"));
        QCOMPARE(p.Flags, QStringLiteral("AB"));
        // A step makes at most 15 cells, and each further step splits one existing cell, so it
        // adds one less than its number: 15 + 14 + 11 = 40. In the same way 16 needs 15 and then
        // 2, while 15 fits in one step.
        QCOMPARE(SplitSteps(40), QList<int>({15, 15, 12}));
        QCOMPARE(SplitSteps(15), QList<int>({15}));
        QCOMPARE(SplitSteps(16), QList<int>({15, 2}));
    }

    void failureStopsTheFill() {
        TOfficeEditor editor;
        editor.Open(Template);
        TFakeSource source = Source();
        // Without this column ColumnTexts throws when the fill reaches Name, and the exception
        // must come out of Fill unchanged in type. Money comes later in Fields, so its placeholder
        // must still be in the text.
        source.Columns.remove("Name");
        QVERIFY_THROWS_EXCEPTION(EQxError, editor.Fill(Fields(), source));
        // Fields after the failing one were not reached.
        QVERIFY(editor.BodyText().contains(QStringLiteral("金额(Money||VU,B)")));
    }

    // A case of the demo's 建设用地审批 with eight parcels and their sketch map, the
    // project's location map and the attachment check.
    static void FillDemoCase(TPrintFixture& f) {
        // Parcels 3 to 5 share a use and form a run to merge. Parcel 7 repeats the use of parcels
        // 1 and 2 but is not next to them.
        const char* uses[] = {"住宅用地", "住宅用地",     "商服用地", "商服用地",
                              "商服用地", "交通运输用地", "住宅用地", "公共管理与公共服务用地"};
        // Numbers run from DK-01 to DK-08 and areas are 0.1234 times i with four decimals, for
        // example 0.2468 for parcel 2. Parcel 4 has area zero.
        for (int i = 1; i <= 8; ++i)
            f.Rec(QStringLiteral("insert into TBJSYDYDQKD10201 (RecID, DetailNum1, DKBH, DKMJ, DKYT) values "
                                 "(1, %1, 'DK-%2', %3, '%4')")
                      .arg(i)
                      .arg(i, 2, 10, QLatin1Char('0'))
                      .arg(i == 4 ? 0.0 : 0.1234 * i, 0, 'f', 4)
                      .arg(QString::fromUtf8(uses[i - 1])));
        QImage map(300, 200, QImage::Format_RGB32);
        map.fill(QColor(0xF4, 0xF1, 0xE8));
        {
            // The inner block ends the painter before the image is saved; a painter must be
            // finished before its image is used elsewhere.
            QPainter p(&map);
            p.setPen(QPen(Qt::red, 4));
            p.drawPolygon(QPolygon({QPoint(90, 45), QPoint(210, 55), QPoint(200, 130), QPoint(100, 120)}));
        }
        QByteArray jpg;
        QBuffer buffer(&jpg);
        buffer.open(QIODevice::WriteOnly);
        map.save(&buffer, "JPG");
        {
            // The same map serves as the parcels' sketch.
            TSqlStatement q(f.RecH(), QStringLiteral("insert into tbJsydYdqk (RecID, NYDMJ, GDMJ, JSYDMJ, "
                                                     "WLYDMJ, DKSYT) values (1, 3.2, 1.15, 0.8456, 0, ?1)"));
            // The picture is bound as a parameter because its bytes cannot be written into the SQL
            // text.
            q.Bind(1, jpg);
            q.Step();
        }
        {
            TSqlStatement q(
                f.RecH(), QStringLiteral("insert into tbJsydFjhd (RecID, SZS, SZX, XZQDM, KCDJTFS, "
                                         "WZSYT, HDYJ) values (1, '杭州市', '上城区', '330102', 2, ?1, ?2)"));
            q.Bind(1, jpg);
            q.Bind(2, QStringLiteral("经核对,报件材料齐全。"));
            q.Step();
        }
    }

    // The demo's template sheets over a filled case, through the print sheet model.
    void demoTemplateSheets() {
        TPrintFixture f;
        const QString error = f.Setup({"*"});
        // Setup returns an error text, empty on success.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        FillDemoCase(f);
        TScriptedPrompter prompter;
        TScriptedPrnHost host;
        TPrnSheetCtrl ctrl(&host);
        // The record number has to match the RecID 1 of the rows FillDemoCase inserted, both on
        // the controller and in its RecItem.
        ctrl.RecID = 1;
        ctrl.RecItem.RecID = 1;
        ctrl.RecItem.BizID = ctrl.RecItem.PrnBizID = 1;
        ctrl.RecItem.Rights = TRecItem::kAllRights;
        ctrl.LoadSheets(0);
        QList<TWordPrnSheet*> sheets;
        for (int i = 0; i < ctrl.Count(); ++i) {
            // Other kinds of sheet are passed over. Each template sheet is selected in turn before
            // its PDF is looked at.
            if (auto* word = dynamic_cast<TWordPrnSheet*>(ctrl.Sheet(i))) {
                ctrl.Select(i);
                sheets << word;
            }
        }
        QVERIFY2(prompter.Texts().isEmpty(), qPrintable(prompter.Texts().join(u'\n')));
        QCOMPARE(sheets.size(), 2);
        const QString parcels = PdfText(sheets[0]->PdfFile());
        // When QX_SHOT_DIR is set the PDFs are also copied there for viewing; the checks are the
        // same either way.
        const QByteArray shots = qgetenv("QX_SHOT_DIR");
        for (TWordPrnSheet* sheet : std::as_const(sheets)) {
            QVERIFY2(sheet->ErrorText.isEmpty() && QFileInfo(sheet->PdfFile()).size() > 0,
                     qPrintable(sheet->ErrorText));
            if (!shots.isEmpty())
                QFile::copy(sheet->PdfFile(), QString::fromLocal8Bit(shots) +
                                                  QStringLiteral("/word_%1.pdf").arg(sheet->PrnSheetID));
        }
        // Header, single values with formats, the parcels down and along the tables.
        QVERIFY2(parcels.contains(QStringLiteral("建设用地面积:0.8456公顷")), qPrintable(parcels));
        // The stored 3.2 must appear with the four decimals its placeholder asks for.
        QVERIFY(parcels.contains(QStringLiteral("农用地3.2000公顷")));
        QVERIFY(parcels.contains(QStringLiteral("DK-08")));
        // Neither the start of a parcel placeholder nor its mode may be left in the finished text.
        QVERIFY(!parcels.contains(QStringLiteral("(DK")));
        QVERIFY(!parcels.contains(QStringLiteral("|VU")));
        // Three neighbouring parcels have this use. Merged, they show it once in the table running
        // down and once in the one running along; unmerged there would be six.
        QCOMPARE(parcels.count(QStringLiteral("商服用地")), 1 + 1); // merged down, merged along
        QVERIFY(!parcels.contains(QStringLiteral("(DKSYT")));
        const QString attach = PdfText(sheets[1]->PdfFile());
        QVERIFY2(attach.contains(QStringLiteral("行政区代码:330102")), qPrintable(attach));
        QVERIFY(attach.contains(QStringLiteral("2份")));
        QVERIFY(attach.contains(QStringLiteral("经核对,报件材料齐全。")));
        // The work folder goes with the sheets.
        const QString work = QFileInfo(sheets[0]->PdfFile()).absolutePath();
        QVERIFY(QFileInfo::exists(work));
        ctrl.LoadSheets(0); // more sheets do not touch the first ones
        QVERIFY(QFileInfo::exists(work));
    }

    // The filled document in the print window: shown as PDF with the page and zoom
    // commands working on it, and offered for editing.
    void previewInTheWindow() {
        TPrintFixture f;
        const QString error = f.Setup({"*"});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        FillDemoCase(f);
        TScriptedPrompter prompter;
        TPrnSheetForm w;
        TRecItem& item = w.RecData.Add(1);
        item.BizID = item.PrnBizID = 1;
        item.Rights = TRecItem::kAllRights;
        item.DispName = QStringLiteral("2024-001.mdb");
        w.Open(0);
        w.resize(1000, 800);
        w.show();
        w.Start(false);
        const int index = 2; // 建设用地地块情况表
        // The index is fixed, so the name is checked first; a change in sheet order fails here and
        // not in some later step. The same index is used for the tab.
        QCOMPARE(w.Ctrl().Sheet(index)->PrnSheetName, QStringLiteral("建设用地地块情况表"));
        // A real click on the tab tests the path a user takes, including the change of
        // ActiveIndex.
        QTest::mouseClick(w.Tab(), Qt::LeftButton, {}, w.Tab()->tabRect(index).center());
        QCOMPARE(w.Ctrl().ActiveIndex, index);
        QVERIFY2(prompter.Texts().isEmpty(), qPrintable(prompter.Texts().join(u'\n')));
        // One preview per template sheet; the current sheet's is the one shown.
        TPdfPreview* preview = nullptr;
        for (TPdfPreview* p : w.SheetPanel()->findChildren<TPdfPreview*>()) {
            if (p->isVisible()) {
                // A second visible preview fails at this point.
                QVERIFY(!preview);
                preview = p;
            }
        }
        QVERIFY(preview);
        QVERIFY(w.PreviewBar()->isVisible());
        QVERIFY(!w.Item("OverPrintBtn")->isVisible());
        QVERIFY(w.Item("OpenEditBtn")->isVisible() && w.Item("OpenEditBtn")->isEnabled());
        const int pages = preview->PageCount();
        QVERIFY(pages >= 1);
        QCOMPARE(w.PageBox()->text(), QStringLiteral("1"));
        w.Item("LastPageBtn")->trigger();
        QCOMPARE(preview->PageNo(), pages);
        QCOMPARE(w.PageBox()->text(), QString::number(pages));
        QLineEdit* zoom = w.ZoomBox();
        zoom->setFocus();
        // The old text is selected and deleted so that the typed digits replace it; Return then
        // applies the value.
        zoom->selectAll();
        QTest::keyClick(zoom, Qt::Key_Backspace);
        QTest::keyClicks(zoom, QStringLiteral("50"));
        QTest::keyClick(zoom, Qt::Key_Return);
        QCOMPARE(preview->ZoomPercent(), 50);
        w.Item("WholePageBtn")->trigger();
        QCOMPARE(preview->ZoomMode(), int(zmWholePage));
        QLineEdit* page = w.PageBox();
        page->setFocus();
        page->selectAll();
        QTest::keyClick(page, Qt::Key_Backspace);
        // One page past the end must be refused with a message. The prompter was empty before, so
        // the comparison also proves it is the only message.
        QTest::keyClicks(page, QString::number(pages + 1));
        QTest::keyClick(page, Qt::Key_Return);
        QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("输入页数不能超过%1！").arg(pages)});
        if (qEnvironmentVariableIsSet("QX_SHOT_DIR")) {
            w.Item("PageWidthBtn")->trigger();
            w.Item("FirstPageBtn")->trigger();
            // The view draws its pages in the background: only for the picture.
            QTest::qWait(1500);
            w.grab().save(qEnvironmentVariable("QX_SHOT_DIR") + QStringLiteral("/word_window.png"));
        }
        // The work folder goes with the window's sheets.
        const QString work =
            QFileInfo(static_cast<TWordPrnSheet*>(w.Ctrl().Sheet(index))->PdfFile()).absolutePath();
        QVERIFY(QFileInfo::exists(work));
        // Detaches the callback first, so that no page change reaches the window while it closes.
        w.Ctrl().Sheet(index)->SetOnPageChange(nullptr);
        w.close();
    }

    // The office dies with the program, whether it exits or is killed.
    void officeEndsWithTheProgram_data() {
        // The two rows differ in what can still run: on "exit" the child ends normally, while
        // SIGKILL cannot be caught, so none of its own cleanup code gets a chance.
        QTest::addColumn<bool>("kill");
        QTest::newRow("exit") << false;
        QTest::newRow("killed") << true;
    }
    void officeEndsWithTheProgram() {
        // The local name hides the system function, hence the ::kill below.
        QFETCH(bool, kill);
        QProcess child;
        // Runs this same program again in the role handled by OfficeChild.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--office-child")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(60000));
        // The child's first output line is the office's process id. Text that is not a number
        // converts to 0 and fails the next check.
        const qint64 pid = child.readLine().trimmed().toLongLong();
        QVERIFY(pid > 0);
        // Proves the office was running beforehand; otherwise its absence at the end would mean
        // nothing.
        QVERIFY(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
        if (kill)
            ::kill(pid_t(child.processId()), SIGKILL);
        else
            child.write("exit\n");
        QVERIFY(child.waitForFinished(30000));
        // The office is our child's child: once gone it is reaped by init.
        QTRY_VERIFY_WITH_TIMEOUT(
            !QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(pid)) ||
                QFile(QStringLiteral("/proc/%1/stat").arg(pid)).open(QIODevice::ReadOnly) == false,
            20000);
    }
};

// As a child: start the office, tell its process id, wait for "exit".
static int OfficeChild(int argc, char** argv) {
    // Exit code 2 means the office did not start, 1 that standard input closed without a line, and
    // 0 that a line arrived. On a failed start nothing goes to standard output, so the parent's
    // wait for output fails.
    QCoreApplication app(argc, argv);
    try {
        TOffice::Instance().Ensure();
    } catch (const EQxError& e) {
        fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 2;
    }
    printf("%lld\n", TOffice::Instance().Pid());
    // Standard output is a pipe here and therefore fully buffered. Without the flush the id would
    // stay in the buffer while the child waits for input, and the parent would run into its
    // timeout.
    fflush(stdout);
    char line[16];
    if (!fgets(line, sizeof line, stdin))
        return 1;
    return 0;
}

int main(int argc, char** argv) {
    // Decided before QApplication and Qt Test see the arguments: the child needs no window system,
    // and Qt Test does not know this option.
    if (argc > 1 && qstrcmp(argv[1], "--office-child") == 0)
        return OfficeChild(argc, argv);
    QApplication app(argc, argv);
    // Declared after the application object, so it is destroyed before it.
    TstWordFill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_word_fill.moc"
