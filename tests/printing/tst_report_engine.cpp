/*
 * Runs the report engine over small layouts written as text and in-memory rows, then compares the
 * page items it makes with positions and texts worked out by hand. In a typical test Report()
 * parses the layout, Rows() builds the data set, Generate() prints one over the other, and
 * AllText() or FindText() reads the result; tests that need other pipelines or none drive
 * TReportEngine themselves. Positions are millimetres from the page's corner, so a layout's
 * margins and the bands above have to be added. One test goes on to write a PDF and measures it
 * with an outside tool.
 */
#include "data/utDataSet.h"
#include "data/utDataSource.h"
#include "platform/qxError.h"
#include "platform/utComponentStream.h"
#include "printing/utReportEngine.h"
#include "printing/utReportOutput.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The banded report engine on small layouts: where items land, bands that grow, page
// breaks with their headers, groups, page numbers, over-print, sub-reports, and the
// millimetres of the layout measured again in a written PDF.
class TReportEngineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void placesComponentsInMillimetres();
    void memoStretchesBandAndShiftsBelow();
    void pageBreaksRepeatHeaders();
    void groupBreaks();
    void groupKeepTogetherAndNewPage();
    void pageNumberOfPageCount();
    void overPrintLeavesFormOut();
    void noRowsPrintsBlankForm();
    void tallBandSplitsBetweenLines();
    void newPageBeforeAndAfter();
    void columnsFlowSideBySide();
    void childSubReportFollowsMaster();
    void sectionSubReportStartsNewPage();
    void displayFormatsOfDataTexts();
    void imagesStaticAndFromField();
    void layoutErrors_data();
    void layoutErrors();
    void storedLayoutSkipsHeader();
    void pdfMeasuresWhatLayoutSays();

private:
    static std::shared_ptr<TRptSection> Report(const QString& text);
    static TDataSetPtr Rows(const QStringList& columns, const QList<QVariantList>& rows,
                            const QList<TFieldKind>& kinds = {});
    // The report printed over the rows as its main pipeline "p".
    static TReportDocument Generate(const std::shared_ptr<TRptSection>& report, TDataSet* rows);
    static QStringList AllText(const TReportDocument& doc, bool overPrint = false);
    static const TRptItem* FindText(const TReportDocument& doc, int page, const QString& text);
};

void TReportEngineTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

// Only the first root component of the text is used, so the text must hold at least one. Errors in
// the layout come out of here as EQxError, which layoutErrors() relies on.
std::shared_ptr<TRptSection> TReportEngineTest::Report(const QString& text) {
    const std::vector<TStreamComponent> roots = ComponentStream::ReadText(text);
    return ReportFromComponent(roots.front());
}

// Builds an in-memory table with one field per column. A column with no entry in kinds becomes
// WideString, so purely textual tests pass none. A row may hold fewer values than there are
// columns, but not more, as its values go to the fields by position.
TDataSetPtr TReportEngineTest::Rows(const QStringList& columns, const QList<QVariantList>& rows,
                                    const QList<TFieldKind>& kinds) {
    QList<TFieldDef> defs;
    for (int i = 0; i < columns.size(); ++i)
        defs << TFieldDef::Make(columns.at(i), kinds.value(i, TFieldKind::WideString), 100);
    TDataSetPtr ds = TDataSet::CreateInMemory(defs);
    for (const QVariantList& row : rows) {
        ds->Append();
        for (int i = 0; i < row.size(); ++i)
            ds->Field(i)->SetValue(row.at(i));
        ds->Post();
    }
    ds->AcceptChanges();
    ds->First();
    return ds;
}

// The engine gets a bare pointer to the rows, which the caller keeps alive during the call.
// Layouts used with this helper have to name their pipeline 'p', the name it is registered and
// iterated under.
TReportDocument TReportEngineTest::Generate(const std::shared_ptr<TRptSection>& report, TDataSet* rows) {
    TReportEngine engine(report);
    engine.AddPipeline(QStringLiteral("p"), rows);
    engine.MainPipeline = QStringLiteral("p");
    return engine.Generate();
}

// Joins the page texts in page order, so a comparison also proves the order across page breaks.
// With overPrint set the form's own parts are left out.
QStringList TReportEngineTest::AllText(const TReportDocument& doc, bool overPrint) {
    QStringList all;
    for (int i = 0; i < doc.PageCount(); ++i)
        all << doc.PageText(i, overPrint);
    return all;
}

// Looks for an exact match of the whole item text, with wrapped lines joined by a newline, and
// returns the first matching item of the page, or null. The pointer leads into doc and is valid
// only while doc lives unchanged; callers that need a later match walk the items themselves.
const TRptItem* TReportEngineTest::FindText(const TReportDocument& doc, int page, const QString& text) {
    for (const TRptItem& item : doc.Pages.at(size_t(page)).Items)
        if (item.Kind == TRptItemKind::Text && item.Lines.join(u'\n') == text)
            return &item;
    return nullptr;
}

// Compares lengths with an absolute tolerance of 0.01 mm, since the expected values are sums of
// doubles. It expands to QVERIFY2, so a failure ends the function it stands in, and the arguments
// may be evaluated a second time for the message.
#define QCOMPARE_MM(actual, expected)                                                                        \
    QVERIFY2(qAbs((actual) - (expected)) < 0.01,                                                             \
             qPrintable(QStringLiteral("%1 is not %2").arg(actual).arg(expected)))

void TReportEngineTest::placesComponentsInMillimetres() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  PaperName = 'A4'
  MarginLeft = 20.0
  MarginTop = 15.0
  object T: TqrBand
    BandType = btTitle
    Height = 20.0
    object L: TqrLabel
      Left = 10.0
      Top = 5.0
      Width = 50.0
      Height = 8.0
      Caption = '建设用地审批表'
      Border = [bsLeft, bsTop, bsRight, bsBottom]
    end
    object Rule: TqrLine
      Left = 0.0
      Top = 18.0
      Width = 170.0
      Height = 2.0
      Position = lpBottom
    end
  end
  object D: TqrBand
    BandType = btDetail
    Height = 7.0
    object Name: TqrDBText
      Left = 0.0
      Top = 1.0
      Width = 40.0
      Height = 5.0
      DataPipeline = 'tbMain'
      DataField = 'XMMC'
    end
  end
end)"));
    TDataSetPtr rows = Rows({"XMMC"}, {{"城东地块"}});
    TReportEngine engine(report);
    // Registered in capitals and looked up as tbMain by the layout and by MainPipeline: pipeline
    // names must match without regard to case.
    engine.AddPipeline(QStringLiteral("TBMAIN"), rows.get());
    engine.MainPipeline = QStringLiteral("tbMain");
    const TReportDocument doc = engine.Generate();
    QCOMPARE(doc.PageCount(), 1);
    QCOMPARE(doc.Pages[0].Size, QSizeF(210, 297));
    const TRptItem* label = FindText(doc, 0, QStringLiteral("建设用地审批表"));
    QVERIFY(label);
    // 20 margin + 10 left = 30 mm across, 15 margin + 5 top = 20 mm down; the border does not
    // change the size of the box.
    QCOMPARE(label->Box, QRectF(30, 20, 50, 8));
    QCOMPARE(label->Border, rsLeft | rsTop | rsRight | rsBottom);
    const TRptItem* value = FindText(doc, 0, QStringLiteral("城东地块"));
    QVERIFY(value);
    // The detail band follows the 20 mm title.
    QCOMPARE(value->Box, QRectF(20, 15 + 20 + 1, 40, 5));
    bool rule = false;
    // lpBottom puts the stroke on the lower edge of the component's box: 15 + 18 + 2 = 35 mm down,
    // and the resulting item has no height.
    for (const TRptItem& item : doc.Pages[0].Items)
        if (item.Kind == TRptItemKind::Line && item.Box == QRectF(20, 35, 170, 0))
            rule = true;
    QVERIFY(rule);
}

void TReportEngineTest::memoStretchesBandAndShiftsBelow() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  MarginTop = 10.0
  object D: TqrBand
    BandType = btDetail
    Height = 20.0
    object Memo: TqrDBMemo
      Left = 0.0
      Top = 2.0
      Width = 40.0
      Height = 6.0
      DataPipeline = 'p'
      DataField = 'TEXT'
      Font.Size = 10.5
    end
    object Below: TqrLabel
      Left = 100.0
      Top = 10.0
      Width = 30.0
      Height = 5.0
      Caption = '下方'
    end
    object Beside: TqrLabel
      Left = 100.0
      Top = 2.0
      Width = 30.0
      Height = 5.0
      Caption = '旁边'
    end
    object Frame: TqrShape
      Left = 0.0
      Top = 0.0
      Width = 170.0
      Height = 20.0
      StretchWithParent = True
    end
  end
end)"));
    const QString longText = QString(60, QChar(0x5730)); // 60 × 地 in a 40 mm box
    TDataSetPtr rows = Rows({"TEXT"}, {{longText}, {"短"}});
    const TReportDocument doc = Generate(report, rows.get());
    QCOMPARE(doc.PageCount(), 1);
    const TRptPage& page = doc.Pages[0];
    const TRptItem* memo = nullptr;
    for (const TRptItem& item : page.Items)
        if (item.Kind == TRptItemKind::Text && item.Lines.join(QString()) == longText)
            memo = &item;
    QVERIFY(memo);
    QVERIFY2(memo->Lines.size() >= 5, qPrintable(QString::number(memo->Lines.size())));
    // Line height is the font size in millimetres times 1.2: 10.5 / 72 × 25.4 × 1.2 = 4.445. The
    // memo's height becomes its lines plus 1 mm, and what exceeds the 6 mm of the layout is the
    // growth; six lines would give 26.67 + 1 − 6 = 21.67 mm.
    const double lineH = 10.5 / 72 * 25.4 * 1.2;
    const double grow = memo->Lines.size() * lineH + 1.0 - 6.0;
    QCOMPARE_MM(memo->Box.height(), 6.0 + grow);
    QVERIFY(!memo->Clip);
    // Everything that starts under the memo moves down by its growth; what is beside it stays.
    const TRptItem* below = FindText(doc, 0, QStringLiteral("下方"));
    QCOMPARE_MM(below->Box.top(), 10.0 + 10.0 + grow);
    QCOMPARE_MM(FindText(doc, 0, QStringLiteral("旁边"))->Box.top(), 10.0 + 2.0);
    // The frame follows the band, and the next row starts under the grown band.
    const TRptItem* frame = nullptr;
    for (const TRptItem& item : page.Items)
        if (item.Kind == TRptItemKind::Rect && !frame)
            frame = &item;
    QVERIFY(frame);
    QCOMPARE_MM(frame->Box.height(), 20.0 + grow);
    const TRptItem* second = FindText(doc, 0, QStringLiteral("短"));
    QCOMPARE_MM(second->Box.top(), 10.0 + 20.0 + grow + 2.0);
}

void TReportEngineTest::pageBreaksRepeatHeaders() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  MarginTop = 10.0
  MarginBottom = 10.0
  object PH: TqrBand
    BandType = btPageHeader
    Height = 10.0
    object L: TqrLabel
      Caption = '页眉'
    end
  end
  object T: TqrBand
    BandType = btTitle
    Height = 30.0
    object L: TqrLabel
      Caption = '标题'
    end
  end
  object CH: TqrBand
    BandType = btColumnHeader
    Height = 8.0
    object L: TqrLabel
      Caption = '编号'
    end
  end
  object D: TqrBand
    BandType = btDetail
    Height = 10.0
    object V: TqrDBText
      DataPipeline = 'p'
      DataField = 'N'
    end
  end
  object PF: TqrBand
    BandType = btPageFooter
    Height = 12.0
    object L: TqrLabel
      Caption = '页脚'
    end
  end
  object S: TqrBand
    BandType = btSummary
    Height = 10.0
    object L: TqrLabel
      Caption = '合计'
    end
  end
end)"));
    // Rows 1 to 21 fill page 1, 22 to 45 page 2, and 46 to 60 go to page 3, where 18 + 150 mm
    // leave room for the 10 mm summary.
    QList<QVariantList> data;
    for (int i = 1; i <= 60; ++i)
        data << QVariantList{QString::number(i)};
    TDataSetPtr rows = Rows({"N"}, data);
    const TReportDocument doc = Generate(report, rows.get());
    // Content: 297 - 10 - 10 - 12 (footer) = 265 mm; page 1 after header, title and
    // column header: 265 - 48 = 217 → 21 rows; later pages 265 - 18 = 247 → 24 rows.
    QCOMPARE(doc.PageCount(), 3);
    const QStringList p1 = doc.PageText(0);
    const QStringList p2 = doc.PageText(1);
    const QStringList p3 = doc.PageText(2);
    QCOMPARE(p1.mid(0, 4), (QStringList{"页眉", "标题", "编号", "1"}));
    // contains() on a string list compares whole entries, so a lookup of 22 is not satisfied by a
    // longer text that has these digits in it.
    QVERIFY(p1.contains("21") && !p1.contains("22"));
    QCOMPARE(p2.mid(0, 3), (QStringList{"页眉", "编号", "22"}));
    QVERIFY(!p2.contains("标题"));
    QVERIFY(p2.contains("45") && !p2.contains("46"));
    QCOMPARE(p3.mid(0, 3), (QStringList{"页眉", "编号", "46"}));
    QVERIFY(p3.contains("合计"));
    for (const QStringList& page : {p1, p2, p3})
        QVERIFY(page.contains("页脚"));
    // The footer sits at the bottom of every page.
    const TRptItem* footer = FindText(doc, 1, QStringLiteral("页脚"));
    QCOMPARE_MM(footer->Box.top(), 297.0 - 10.0 - 12.0);
    // Every row of page 2 lies above the footer.
    const TRptItem* last = FindText(doc, 1, QStringLiteral("45"));
    QVERIFY(last->Box.bottom() <= 297.0 - 10.0 - 12.0 + 0.001);
}

void TReportEngineTest::groupBreaks() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  object G: TqrGroup
    BreakName = 'YT'
    object GH: TqrBand
      BandType = btGroupHeader
      Height = 8.0
      object V: TqrDBText
        DataPipeline = 'p'
        DataField = 'YT'
        DisplayFormat = '用途：%s'
      end
    end
    object GF: TqrBand
      BandType = btGroupFooter
      Height = 8.0
      object V: TqrDBText
        DataPipeline = 'p'
        DataField = 'YT'
        DisplayFormat = '%s小计'
      end
    end
  end
  object D: TqrBand
    BandType = btDetail
    Height = 6.0
    object V: TqrDBText
      DataPipeline = 'p'
      DataField = 'BH'
    end
  end
end)"));
    // The rows arrive group by group. A break shows only when the next row has another YT, yet the
    // footer still has to print the finished group's value: 住宅小计 comes out although 商服 is the next
    // row.
    TDataSetPtr rows =
        Rows({"YT", "BH"}, {{"住宅", "A1"}, {"住宅", "A2"}, {"商服", "B1"}, {"工业", "C1"}, {"工业", "C2"}});
    const TReportDocument doc = Generate(report, rows.get());
    QCOMPARE(AllText(doc), (QStringList{"用途：住宅", "A1", "A2", "住宅小计", "用途：商服", "B1", "商服小计",
                                        "用途：工业", "C1", "C2", "工业小计"}));
    // Printing must leave the caller's data set with no sort order set and its rows in the
    // original order, here with A1 first.
    QVERIFY(rows->Sort().isEmpty());
    rows->First();
    QCOMPARE(rows->FieldByName("BH").AsString(), QStringLiteral("A1"));
}

void TReportEngineTest::groupKeepTogetherAndNewPage() {
    const QString layout = QStringLiteral(R"(
object R: TqrReport
  MarginTop = 10.0
  MarginBottom = 10.0
  object G: TqrGroup
    BreakName = 'K'
    KeepTogether = True
    NewPage = %1
    object GH: TqrBand
      BandType = btGroupHeader
      Height = 10.0
      object V: TqrDBText
        DataPipeline = 'p'
        DataField = 'K'
      end
    end
  end
  object D: TqrBand
    BandType = btDetail
    Height = 20.0
    object V: TqrDBText
      DataPipeline = 'p'
      DataField = 'N'
    end
  end
end)");
    // Group A: 10 + 10 × 20 = 210 mm; group B: 10 + 4 × 20 = 90 mm; the page holds 277 mm.
    QList<QVariantList> data;
    for (int i = 0; i < 10; ++i)
        data << QVariantList{"A", QStringLiteral("a%1").arg(i)};
    for (int i = 0; i < 4; ++i)
        data << QVariantList{"B", QStringLiteral("b%1").arg(i)};
    // After group A 277 − 210 = 67 mm are left, too little for the 90 mm of group B. KeepTogether
    // alone therefore moves B whole to page 2, and NewPage gives the same result. Two pages in
    // both runs also mean that NewPage adds no empty page before the first group.
    for (const bool newPage : {false, true}) {
        TDataSetPtr rows = Rows({"K", "N"}, data);
        TReportEngine engine(Report(layout.arg(newPage ? "True" : "False")));
        engine.AddPipeline(QStringLiteral("p"), rows.get());
        engine.MainPipeline = QStringLiteral("p");
        const TReportDocument doc = engine.Generate();
        QCOMPARE(doc.PageCount(), 2);
        QCOMPARE(doc.PageText(1).first(), QStringLiteral("B"));
        QCOMPARE(doc.PageText(1).size(), 5);
    }
}

void TReportEngineTest::pageNumberOfPageCount() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  object D: TqrBand
    BandType = btDetail
    Height = 100.0
    object V: TqrDBText
      DataPipeline = 'p'
      DataField = 'N'
    end
  end
  object PF: TqrBand
    BandType = btPageFooter
    Height = 10.0
    object Desc: TqrSysVar
      Width = 60.0
      VarType = vtPageNoDesc
    end
    object No: TqrSysVar
      Left = 80.0
      VarType = vtPageNo
      DisplayFormat = '- %d -'
    end
    object Count: TqrSysVar
      Left = 120.0
      VarType = vtPageCount
    end
    object Day: TqrSysVar
      Left = 140.0
      Width = 40.0
      VarType = vtDate
      DisplayFormat = 'pdddd'
    end
  end
end)"));
    // Five rows at two a page make three pages. The first page already names the total, which is
    // known only once the last page has been laid out.
    TDataSetPtr rows = Rows({"N"}, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
    const TReportDocument doc = Generate(report, rows.get());
    // 297 - 30 margins - 10 footer = 257 mm: two rows a page.
    QCOMPARE(doc.PageCount(), 3);
    QVERIFY(doc.PageText(0).contains("第 1 页 共 3 页"));
    QVERIFY(doc.PageText(2).contains("第 3 页 共 3 页"));
    QVERIFY(doc.PageText(1).contains("- 2 -"));
    QVERIFY(doc.PageText(1).contains("3"));
    // The date differs from day to day, so only the character for year is looked for.
    QVERIFY(doc.PageText(1).join(QString()).contains(QStringLiteral("年")));
}

void TReportEngineTest::overPrintLeavesFormOut() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  object D: TqrBand
    BandType = btDetail
    Height = 20.0
    object Caption: TqrLabel
      Width = 30.0
      Caption = '申请人'
      Border = [bsLeft, bsTop, bsRight, bsBottom]
      FormPart = True
    end
    object Box: TqrShape
      Width = 100.0
      Height = 10.0
      FormPart = True
    end
    object V: TqrDBText
      Left = 30.0
      Width = 60.0
      DataPipeline = 'p'
      DataField = 'SQR'
    end
  end
end)"));
    TDataSetPtr rows = Rows({"SQR"}, {{"张三"}});
    const TReportDocument doc = Generate(report, rows.get());
    // FormPart marks what the preprinted paper already carries. Label and shape have it, the data
    // text does not, so over-print keeps the name alone.
    QCOMPARE(doc.PageText(0), (QStringList{"申请人", "张三"}));
    QCOMPARE(doc.PageText(0, true), (QStringList{"张三"}));
    // Painting leaves the form's parts out too: over a white page only the value's pixels change.
    QImage full(420, 594, QImage::Format_RGB32);
    QImage over(420, 594, QImage::Format_RGB32);
    for (QImage* image : {&full, &over}) {
        image->fill(Qt::white);
        QPainter p(image);
        TRptPaintOptions options;
        // 50.8 dpi / 25.4 = 2 pixels per millimetre, so an A4 page of 210 × 297 mm fills the 420 ×
        // 594 image exactly.
        options.DpiX = options.DpiY = 50.8;
        options.OverPrint = image == &over;
        PaintReportPage(p, doc, 0, options);
    }
    // Counts pixels darker than middle grey; faint anti-aliased edges do not count.
    // QRect::bottom() and right() are the last pixel inside the rectangle, hence <= in the loops.
    auto dark = [](const QImage& image, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++n;
        return n;
    };
    // Caption box: 20..50 mm across, 15..20 mm down at 2 px/mm.
    QVERIFY(dark(full, QRect(40, 30, 60, 10)) > 0);
    QCOMPARE(dark(over, QRect(40, 30, 60, 10)), 0);
    // The value starts at 20 + 30 = 50 mm, pixel 100, and is 60 mm or 120 pixels wide. With the
    // shape left out, dark pixels there come from the text.
    QVERIFY(dark(over, QRect(100, 30, 120, 10)) > 0);
}

void TReportEngineTest::noRowsPrintsBlankForm() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  object D: TqrBand
    BandType = btDetail
    Height = 20.0
    object Caption: TqrLabel
      Caption = '申请人'
    end
    object V: TqrDBText
      Left = 30.0
      DataPipeline = 'p'
      DataField = 'SQR'
    end
  end
end)"));
    // By default an empty data set still gives one page with the fixed texts; the data text adds
    // no entry, not even an empty one.
    TDataSetPtr rows = Rows({"SQR"}, {});
    const TReportDocument doc = Generate(report, rows.get());
    QCOMPARE(doc.PageCount(), 1);
    QCOMPARE(doc.PageText(0), QStringList{"申请人"});
    // A report told to print nothing without rows makes no page.
    report->NoData = TRptNoData::NoPages;
    TReportEngine none(report);
    none.AddPipeline(QStringLiteral("p"), rows.get());
    none.MainPipeline = QStringLiteral("p");
    QCOMPARE(none.Generate().PageCount(), 0);
}

void TReportEngineTest::tallBandSplitsBetweenLines() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  MarginTop = 10.0
  MarginBottom = 10.0
  object D: TqrBand
    BandType = btDetail
    Height = 10.0
    object Memo: TqrDBMemo
      Width = 170.0
      Height = 10.0
      DataPipeline = 'p'
      DataField = 'T'
      Border = [bsLeft, bsTop, bsRight, bsBottom]
    end
  end
end)"));
    // One field holds all 80 lines, so a single detail band is higher than the 277 mm between the
    // margins and has to be split inside its memo.
    QStringList paragraphs;
    for (int i = 1; i <= 80; ++i)
        paragraphs << QStringLiteral("第%1行").arg(i);
    TDataSetPtr rows = Rows({"T"}, {{paragraphs.join(u'\n')}});
    const TReportDocument doc = Generate(report, rows.get());
    // 80 lines of 4.445 mm = 356 mm: over two pages, nothing lost, nothing twice.
    QCOMPARE(doc.PageCount(), 2);
    // PageText() gives one entry per line here, so equality with the 80 paragraphs proves that the
    // cut falls between lines and that the order is kept.
    QCOMPARE(AllText(doc), paragraphs);
    // 287 mm is the page height less the bottom margin, 297 − 10; the bordered box of the split
    // memo has to stop there as well.
    for (int p = 0; p < 2; ++p)
        for (const TRptItem& item : doc.Pages[size_t(p)].Items)
            QVERIFY(item.Box.bottom() <= 287.001);
}

void TReportEngineTest::newPageBeforeAndAfter() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  object T: TqrBand
    BandType = btTitle
    Height = 10.0
    NewPageAfter = True
    object L: TqrLabel
      Caption = '封面'
    end
  end
  object D: TqrBand
    BandType = btDetail
    Height = 10.0
    object V: TqrDBText
      DataPipeline = 'p'
      DataField = 'N'
    end
  end
  object S: TqrBand
    BandType = btSummary
    Height = 10.0
    NewPageBefore = True
    object L: TqrLabel
      Caption = '汇总'
    end
  end
end)"));
    TDataSetPtr rows = Rows({"N"}, {{"1"}, {"2"}});
    const TReportDocument doc = Generate(report, rows.get());
    QCOMPARE(doc.PageCount(), 3);
    QCOMPARE(doc.PageText(0), QStringList{"封面"});
    QCOMPARE(doc.PageText(1), (QStringList{"1", "2"}));
    QCOMPARE(doc.PageText(2), QStringList{"汇总"});
}

void TReportEngineTest::columnsFlowSideBySide() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  MarginLeft = 20.0
  MarginRight = 20.0
  MarginTop = 10.0
  MarginBottom = 10.0
  Columns = 2
  ColumnSpacing = 10.0
  object D: TqrBand
    BandType = btDetail
    Height = 100.0
    object V: TqrDBText
      DataPipeline = 'p'
      DataField = 'N'
    end
  end
end)"));
    TDataSetPtr rows = Rows({"N"}, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
    const TReportDocument doc = Generate(report, rows.get());
    // Two rows per column, two columns per page of 277 mm: 1,2 left, 3,4 right, 5 on page 2.
    QCOMPARE(doc.PageCount(), 2);
    QCOMPARE_MM(FindText(doc, 0, "1")->Box.left(), 20.0);
    // Column width is (210 − 20 − 20 − 10) / 2 = 80 mm, so the second column starts at 20 + 80 +
    // 10 = 110 mm.
    QCOMPARE_MM(FindText(doc, 0, "3")->Box.left(), 20.0 + 80.0 + 10.0);
    QCOMPARE_MM(FindText(doc, 0, "3")->Box.top(), 10.0);
    QCOMPARE_MM(FindText(doc, 1, "5")->Box.left(), 20.0);
}

void TReportEngineTest::childSubReportFollowsMaster() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  object D: TqrBand
    BandType = btDetail
    Height = 30.0
    object V: TqrDBText
      DataPipeline = 'ver'
      DataField = 'SHYJ'
    end
    object Sub: TqrSubReport
      Left = 10.0
      Top = 10.0
      Width = 150.0
      Height = 10.0
      DataPipeline = 'cl'
      object SubDetail: TqrBand
        BandType = btDetail
        Height = 6.0
        object C: TqrDBText
          DataPipeline = 'cl'
          DataField = 'CLMC'
        end
      end
    end
    object After: TqrLabel
      Top = 22.0
      Caption = '以上'
    end
  end
end)"));
    TDataSetPtr versions = Rows({"DetailNum1", "SHYJ"}, {{1, "同意"}, {2, "补正"}},
                                {TFieldKind::Integer, TFieldKind::WideString});
    TDataSetPtr materials = Rows({"DetailNum1", "SeniorDetailNum", "CLMC"},
                                 {{1, 1, "申请书"}, {2, 2, "身份证"}, {3, 2, "宗地图"}},
                                 {TFieldKind::Integer, TFieldKind::Integer, TFieldKind::WideString});
    TDataSource master(versions.get());
    // The link limits the materials to those whose SeniorDetailNum equals the DetailNum1 of the
    // version being printed. As the engine moves through the versions, the child report sees one
    // row for version 1 and two for version 2.
    materials->SetMasterLink(&master, QStringLiteral("DetailNum1"), QStringLiteral("SeniorDetailNum"));
    TReportEngine engine(report);
    engine.AddPipeline(QStringLiteral("ver"), versions.get());
    engine.AddPipeline(QStringLiteral("cl"), materials.get());
    engine.MainPipeline = QStringLiteral("ver");
    const TReportDocument doc = engine.Generate();
    QCOMPARE(AllText(doc), (QStringList{"同意", "申请书", "以上", "补正", "身份证", "宗地图", "以上"}));
    // The child prints at its place in the band, indented by its left edge; what lies
    // under it moves down by the rows it printed.
    const TRptItem* first = FindText(doc, 0, "申请书");
    QCOMPARE_MM(first->Box.left(), 20.0 + 10.0);
    QCOMPARE_MM(first->Box.top(), 15.0 + 10.0);
    // Version 1: its text at 15, its one row at 25 inside the 10 mm the layout gives
    // the child, "以上" at 15 + 22. Version 2 from 45: two rows (12 mm) grow the band by
    // 2 mm and push "以上" down by as much.
    QCOMPARE_MM(FindText(doc, 0, "以上")->Box.top(), 37.0);
    // The second material of version 2: band at 45, child 10 lower, first row 6 high, so 45 + 10 +
    // 6 = 61.
    QCOMPARE_MM(FindText(doc, 0, "宗地图")->Box.top(), 61.0);
    const TRptItem* lastAfter = nullptr;
    // The loop keeps the last match, the label of version 2; FindText() would return that of
    // version 1.
    for (const TRptItem& item : doc.Pages[0].Items)
        if (item.Kind == TRptItemKind::Text && item.Lines == QStringList{"以上"})
            lastAfter = &item;
    QCOMPARE_MM(lastAfter->Box.top(), 45.0 + 24.0);
    // master is declared after materials and so destroyed before it; the link to it is removed
    // while both exist.
    materials->ClearMasterLink();
}

void TReportEngineTest::sectionSubReportStartsNewPage() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  object PH: TqrBand
    BandType = btPageHeader
    Height = 10.0
    object L: TqrLabel
      Caption = '主页眉'
    end
  end
  object D: TqrBand
    BandType = btDetail
    Height = 10.0
    object L: TqrLabel
      Caption = '封面'
    end
    object Sec: TqrSubReport
      Top = 10.0
      Height = 1.0
      PrintBehavior = pbSection
      Orientation = poLandscape
      DataPipeline = 'p'
      object SPH: TqrBand
        BandType = btPageHeader
        Height = 10.0
        object L: TqrLabel
          Caption = '附表页眉'
        end
      end
      object SD: TqrBand
        BandType = btDetail
        Height = 10.0
        object V: TqrDBText
          DataPipeline = 'p'
          DataField = 'N'
        end
      end
    end
  end
  object S: TqrBand
    BandType = btSummary
    Height = 10.0
    object L: TqrLabel
      Caption = '结束'
    end
  end
end)"));
    TDataSetPtr rows = Rows({"N"}, {{"1"}, {"2"}});
    TReportEngine engine(report);
    // No MainPipeline is set, so the outer detail band prints once, while the section goes through
    // both rows of its own pipeline.
    engine.AddPipeline(QStringLiteral("p"), rows.get());
    const TReportDocument doc = engine.Generate();
    QCOMPARE(doc.PageCount(), 3);
    QCOMPARE(doc.PageText(0), (QStringList{"主页眉", "封面"}));
    QCOMPARE(doc.PageText(1), (QStringList{"附表页眉", "1", "2"}));
    QCOMPARE(doc.Pages[1].Size, QSizeF(297, 210));
    // After the section the main report goes on with a new page in its own portrait format and
    // with its own header.
    QCOMPARE(doc.PageText(2), (QStringList{"主页眉", "结束"}));
    QCOMPARE(doc.Pages[2].Size, QSizeF(210, 297));
}

void TReportEngineTest::displayFormatsOfDataTexts() {
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  object D: TqrBand
    BandType = btDetail
    Height = 10.0
    object Money: TqrDBText
      DataPipeline = 'p'
      DataField = 'JE'
      DisplayFormat = '人民币大写'
    end
    object Area: TqrDBText
      Left = 40.0
      DataPipeline = 'p'
      DataField = 'MJ'
      DisplayFormat = '#,0.00'
    end
    object Day: TqrDBText
      Left = 80.0
      Width = 60.0
      DataPipeline = 'p'
      DataField = 'RQ'
      DisplayFormat = 'yyyy年m月d日'
    end
    object Plain: TqrDBText
      Left = 140.0
      DataPipeline = 'p'
      DataField = 'RQ'
    end
    object Missing: TqrDBText
      Left = 160.0
      DataPipeline = 'p'
      DataField = 'NOSUCH'
    end
  end
end)"));
    // A Bcd, a Float and a DateTime field each meet a format of their kind: 1234.5 is spelled out
    // as an amount in words and 12345.678 is rounded to 12,345.68. NOSUCH is in the layout but not
    // in the data.
    TDataSetPtr rows =
        Rows({"JE", "MJ", "RQ"}, {{1234.5, 12345.678, QDateTime(QDate(2024, 3, 5), QTime(0, 0))}},
             {TFieldKind::Bcd, TFieldKind::Float, TFieldKind::DateTime});
    const TReportDocument doc = Generate(report, rows.get());
    // Four entries for five components: the text bound to the missing field prints nothing and
    // raises no error. The date without a format comes out as 2024-03-05, with its midnight time
    // left off.
    QCOMPARE(doc.PageText(0),
             (QStringList{"壹仟贰佰叁拾肆元伍角", "12,345.68", "2024年3月5日", "2024-03-05"}));
}

void TReportEngineTest::imagesStaticAndFromField() {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QByteArray data;
    // A stored picture begins with the length of its class name, the name itself and then the
    // image bytes; TPngImage has 9 characters, hence the 9. The data field below gets the bare PNG
    // instead, and both forms have to load.
    data.append(char(9)).append("TPngImage").append(png);
    const QString hex = QString::fromLatin1(data.toHex().toUpper());
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  object D: TqrBand
    BandType = btDetail
    Height = 40.0
    object Logo: TqrImage
      Width = 20.0
      Height = 20.0
      Picture.Data = {%1}
    end
    object Map: TqrDBImage
      Left = 50.0
      Width = 30.0
      Height = 30.0
      DataPipeline = 'p'
      DataField = 'TU'
    end
  end
end)")
                             .arg(hex));
    TDataSetPtr rows = Rows({"TU"}, {{png}}, {TFieldKind::Blob});
    const TReportDocument doc = Generate(report, rows.get());
    int images = 0;
    for (const TRptItem& item : doc.Pages[0].Items) {
        if (item.Kind != TRptItemKind::Image)
            continue;
        ++images;
        // Items keep the picture in its own pixels: 40 × 20, whatever the size of the box.
        QCOMPARE(item.Image.size(), QSize(40, 20));
    }
    QCOMPARE(images, 2);
}

void TReportEngineTest::layoutErrors_data() {
    QTest::addColumn<QString>("text");
    // Each row breaks one rule of the layout: a wrong root, an unknown component inside a band, a
    // band without BandType, a group header outside a group and a group without BreakName.
    QTest::newRow("not a report") << "object F: TForm\nend";
    QTest::newRow("unknown component") << "object R: TqrReport\n object B: TqrBand\n BandType = btDetail\n "
                                          "object X: TButton\n end\n end\nend";
    QTest::newRow("band without type") << "object R: TqrReport\n object B: TqrBand\n end\nend";
    QTest::newRow("group band outside group")
        << "object R: TqrReport\n object B: TqrBand\n BandType = btGroupHeader\n end\nend";
    QTest::newRow("group without field") << "object R: TqrReport\n object G: TqrGroup\n end\nend";
}

void TReportEngineTest::layoutErrors() {
    QFETCH(QString, text);
    // Report() both parses and converts, so the exception may come from either step; a layout that
    // is accepted fails the row.
    QVERIFY_THROWS_EXCEPTION(EQxError, Report(text));
}

void TReportEngineTest::storedLayoutSkipsHeader() {
    const QByteArray stream = ComponentStream::ToBinary(
        "object R: TqrReport\n DataPipeline = 'p'\n object B: TqrBand\n BandType = btDetail\n end\nend\n");
    const TRptReport report = ReadReportLayout(StoredReportLayout(stream));
    QCOMPARE(report.Header.size(), kReportHeaderSize);
    QCOMPARE(report.Root->Pipeline, QStringLiteral("p"));
    // A bare stream has no header, so skipping kReportHeaderSize bytes would start reading in the
    // wrong place; it must be refused, not misread. The same goes for a header of the right size
    // with no readable stream after it.
    QVERIFY_THROWS_EXCEPTION(EQxError, ReadReportLayout(stream));
    QVERIFY_THROWS_EXCEPTION(EQxError, ReadReportLayout(QByteArray(kReportHeaderSize, '\0') + "garbage"));
}

void TReportEngineTest::pdfMeasuresWhatLayoutSays() {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    auto report = Report(QStringLiteral(R"(
object R: TqrReport
  MarginLeft = 0.0
  MarginTop = 0.0
  object D: TqrBand
    BandType = btDetail
    Height = 100.0
    object A: TqrLabel
      Left = 30.0
      Top = 40.0
      Width = 60.0
      Height = 10.0
      Padding = 0.0
      Caption = 'MARK'
      Font.Name = 'DejaVu Sans'
      Font.Size = 12.0
    end
    object B: TqrLabel
      Left = 100.0
      Top = 80.0
      Width = 60.0
      Height = 10.0
      Padding = 0.0
      Caption = '面积'
      Font.Size = 10.5
    end
  end
end)"));
    // Margins and padding are 0 in this layout, so the Left and Top of a label are also its
    // distance from the page's edge. No pipeline is registered; the detail band prints once.
    TReportEngine engine(report);
    const TReportDocument doc = engine.Generate();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    WriteReportPdf(doc, false, pdf, QStringLiteral("测试"));
    QProcess run;
    // -bbox makes the tool write words with their boxes in points, 1/72 inch, and the dash sends
    // them to standard output.
    run.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVERIFY(run.waitForFinished(30000));
    const QString html = QString::fromUtf8(run.readAllStandardOutput());
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    const auto pm = page.match(html);
    QVERIFY(pm.hasMatch());
    // Points become millimetres by 25.4 / 72: an A4 width of about 595.3 points gives 210.
    QVERIFY(qAbs(pm.captured(1).toDouble() * 25.4 / 72 - 210.0) < 0.2);
    const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" "
                                                 "yMax=\"([0-9.]+)\">MARK<"));
    const auto wm = word.match(html);
    QVERIFY2(wm.hasMatch(), qPrintable(html));
    // The word starts at the box's left edge; its line (12 pt × 1.2) sits in the top of the box.
    QVERIFY(qAbs(wm.captured(1).toDouble() * 25.4 / 72 - 30.0) < 0.3);
    const double top = wm.captured(2).toDouble() * 25.4 / 72;
    const double bottom = wm.captured(3).toDouble() * 25.4 / 72;
    // The line is 12 × 1.2 points = 5.08 mm high, so with 0.5 mm of slack the word has to lie
    // between 39.5 and 45.58 mm. In a box from 40 to 50 mm that means at the top, not in the
    // middle.
    QVERIFY2(top > 39.5 && bottom < 40.0 + 12 * 1.2 * 25.4 / 72 + 0.5, qPrintable(QString::number(top)));
    // Chinese text has to be extractable as characters too, not just drawn; one character of the
    // label is enough for that.
    QVERIFY(html.contains(QStringLiteral("积")));
}

QTEST_MAIN(TReportEngineTest)
#include "tst_report_engine.moc"
