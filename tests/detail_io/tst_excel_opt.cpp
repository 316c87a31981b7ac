// The spreadsheet writer: what it writes is read back from the .xlsx file itself
// (the zip's sheet, shared strings and styles), not from the writer's memory.

#include "detail_io/utExcelOpt.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Runs the external unzip tool with -p, which sends one member's raw bytes to standard output. A
// tool that cannot start or takes over 30 seconds gives empty bytes, and so does a member that is
// absent. The XML loops in ReadWorkbook then end at once and leave their part of the result empty.
QByteArray ZipMember(const QString& zip, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!unzip.waitForFinished(30000))
        return {};
    return unzip.readAllStandardOutput();
}

// The cells, merges and column widths of the first sheet of a workbook.
struct TSheetRead {
    // Filled only for cells that carry a value element, so a formatted but blank cell shows up in
    // Styles and not here.
    QMap<QString, QString> Cells; // "A1" -> text
    QMap<QString, int> Styles;    // "A1" -> style index
    QStringList Merged;
    QMap<int, double> Widths; // 1-based column
    QMap<int, double> Heights;
    QStringList CellFonts; // font name of each cell style index
};

// Reads the shared strings and styles before the sheet, because a text cell stores only an index
// into the string list. Fonts are resolved in two hops: a cell's style index selects an entry of
// CellFonts, which was looked up by the font id of that style.
TSheetRead ReadWorkbook(const QString& path) {
    TSheetRead sheet;
    QStringList shared;
    {
        QXmlStreamReader xml(ZipMember(path, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        // Text elements count only inside an si entry; the flag keeps any others out of the list.
        bool inSi = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == u"t" && inSi) {
                // Appends instead of assigning, since one entry may split its text over several
                // formatted runs, each with its own t element.
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == u"si") {
                // Added at the closing tag, even when the text is empty, so that list positions
                // keep matching the indexes used by the cells.
                shared << current;
                inSi = false;
            }
        }
    }
    {
        QStringList fonts;
        QXmlStreamReader xml(ZipMember(path, QStringLiteral("xl/styles.xml")));
        // Both flags narrow the search by section: name and xf elements also occur elsewhere in
        // styles.xml, and xf entries outside cellXfs would shift the style indexes. The fonts
        // section comes before cellXfs, so the font list is complete when it is looked up.
        bool inFonts = false, inXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"fonts")
                    inFonts = true;
                else if (xml.name() == u"cellXfs")
                    inXfs = true;
                else if (inFonts && xml.name() == u"name")
                    fonts << xml.attributes().value(QLatin1String("val")).toString();
                else if (inXfs && xml.name() == u"xf")
                    sheet.CellFonts << fonts.value(xml.attributes().value(QLatin1String("fontId")).toInt());
            } else if (xml.isEndElement()) {
                if (xml.name() == u"fonts")
                    inFonts = false;
                else if (xml.name() == u"cellXfs")
                    inXfs = false;
            }
        }
    }
    QXmlStreamReader xml(ZipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Kept outside the loop because the value arrives as a later element than the cell that holds
    // its reference and type.
    QString ref, type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"c") {
            ref = a.value(QLatin1String("r")).toString();
            type = a.value(QLatin1String("t")).toString();
            // A cell without a style attribute converts to 0, the default style.
            sheet.Styles[ref] = a.value(QLatin1String("s")).toInt();
        } else if (xml.name() == u"v") {
            const QString v = xml.readElementText();
            // Type s marks an index into the shared strings; anything else is taken as the literal
            // text of the value.
            sheet.Cells[ref] = type == u"s" ? shared.value(v.toInt()) : v;
        } else if (xml.name() == u"mergeCell") {
            sheet.Merged << a.value(QLatin1String("ref")).toString();
        } else if (xml.name() == u"col") {
            // One col element may cover a run of columns: min 3 and max 4 with width 14 fills
            // entries 3 and 4.
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt();
                 ++c)
                sheet.Widths[c] = a.value(QLatin1String("width")).toDouble();
        } else if (xml.name() == u"row" && a.hasAttribute(QLatin1String("ht"))) {
            // Only rows with an explicit height get an entry; for others a lookup gives 0.
            sheet.Heights[a.value(QLatin1String("r")).toInt()] = a.value(QLatin1String("ht")).toDouble();
        }
    }
    return sheet;
}

// Builds an in-memory table whose values follow from the row number, so expected cells can be
// worked out: row 3 holds 3, 要件3, 1 and 6. Zero rows gives a table with fields but no records.
TDataSetPtr DocumentTable(int rows) {
    auto d =
        TDataSet::CreateInMemory({TFieldDef::Make(QStringLiteral("ImpDocNum"), TFieldKind::Integer, 4),
                                  TFieldDef::Make(QStringLiteral("ImpDocName"), TFieldKind::WideString, 255),
                                  TFieldDef::Make(QStringLiteral("ImpDocCount"), TFieldKind::Integer, 4),
                                  TFieldDef::Make(QStringLiteral("ImpDocPages"), TFieldKind::Integer, 4)});
    for (int i = 1; i <= rows; ++i) {
        d->Append();
        d->FieldByName(QStringLiteral("ImpDocNum")).SetValue(i);
        d->FieldByName(QStringLiteral("ImpDocName")).SetValue(QStringLiteral("要件%1").arg(i));
        d->FieldByName(QStringLiteral("ImpDocCount")).SetValue(1);
        d->FieldByName(QStringLiteral("ImpDocPages")).SetValue(i * 2);
        d->Post();
    }
    return d;
}

// Each entry pairs a field name with the caption expected above its column.
const QStringList kCaptions{QStringLiteral("ImpDocNum=要件编号"), QStringLiteral("ImpDocName=要件名称"),
                            QStringLiteral("ImpDocCount=要件份数"), QStringLiteral("ImpDocPages=要件页数")};

} // namespace

class TestExcelOpt : public QObject {
    Q_OBJECT
private slots:
    void cellNames_data();
    void cellNames();
    void documentListWorkbook();
    void emptyTableWritesOnlyTheTitle();
    void mergeKeepsTheFirstValue();
    void visibleWritesATemporaryWorkbookAndOpensIt();
    void openFailsWithoutATemporaryFolder();
    void failedWriteLeavesTheOldFile();
};

// Column letters count without a zero digit, so the cases sit where the length or the leading
// letter changes: 26 is Z and 27 is AA, 52 is AZ and 53 is BA, 702 (26 * 26 + 26) is ZZ and 703 is
// AAA.
void TestExcelOpt::cellNames_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("name");
    QTest::newRow("A1") << 1 << 1 << "A1";
    QTest::newRow("Z") << 7 << 26 << "Z7";
    QTest::newRow("AA") << 3 << 27 << "AA3";
    QTest::newRow("AZ") << 1 << 52 << "AZ1";
    QTest::newRow("BA") << 1 << 53 << "BA1";
    QTest::newRow("ZZ") << 2 << 702 << "ZZ2";
    QTest::newRow("AAA") << 2 << 703 << "AAA2";
}

void TestExcelOpt::cellNames() {
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, name);
    QCOMPARE(TExcelOpt::CellName(row, col), name);
}

// What the documents window's "输出要件列表" does, read back from the file.
void TestExcelOpt::documentListWorkbook() {
    QTemporaryDir dir;
    TDataSetPtr table = DocumentTable(3);
    TExcelOpt excel;
    QVERIFY(excel.Open(QStringLiteral("要件列表"), *table, kCaptions));
    const QString title = QStringLiteral("建设用地审批--[2024-001]");
    excel.WriteTitle(title);
    // The argument is the sheet row for the captions; records follow from the row after it, here
    // row 4.
    excel.WriteTable(3);
    int rows = 0, cols = 0;
    excel.UsedSize(rows, cols);
    QCOMPARE(rows, 6); // title in 1–2, captions in 3, rows in 4–6
    QCOMPARE(cols, 4);
    // Columns are addressed from the right edge; with cols at 4 these four calls set columns 1 to
    // 4.
    excel.SetColumnWidth(cols - 3, 10);
    excel.SetColumnWidth(cols - 2, 25);
    excel.SetColumnWidth(cols - 1, 14);
    excel.SetColumnWidth(cols, 14);
    // The size was taken before these lines were added, so both footers are placed from the last
    // record: 6 + 4 gives C10 and 6 + 8 gives C14, each merged over the last two columns.
    excel.SetCell(rows + 4, cols - 1, QStringLiteral("提交材料人确认签字："));
    excel.MergeRange(rows + 4, cols - 1, rows + 4, cols);
    excel.SetCell(rows + 8, cols - 1, QStringLiteral("打印时间：2024-05-06 07:08:09"));
    excel.MergeRange(rows + 8, cols - 1, rows + 8, cols);
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    QVERIFY2(excel.SaveAs(path), qPrintable(excel.Error()));

    const TSheetRead sheet = ReadWorkbook(path);
    QCOMPARE(sheet.Cells.value(QStringLiteral("A1")), title);
    QVERIFY(sheet.Merged.contains(QStringLiteral("A1:D2")));
    QCOMPARE(sheet.Cells.value(QStringLiteral("A3")), QStringLiteral("要件编号"));
    QCOMPARE(sheet.Cells.value(QStringLiteral("B3")), QStringLiteral("要件名称"));
    QCOMPARE(sheet.Cells.value(QStringLiteral("C3")), QStringLiteral("要件份数"));
    QCOMPARE(sheet.Cells.value(QStringLiteral("D3")), QStringLiteral("要件页数"));
    // Reads the same whether the writer stored a number or a shared string, so the cell type is
    // not pinned here.
    QCOMPARE(sheet.Cells.value(QStringLiteral("A4")), QStringLiteral("1"));
    QCOMPARE(sheet.Cells.value(QStringLiteral("B5")), QStringLiteral("要件2"));
    QCOMPARE(sheet.Cells.value(QStringLiteral("D6")), QStringLiteral("6"));
    QCOMPARE(sheet.Cells.value(QStringLiteral("C10")), QStringLiteral("提交材料人确认签字："));
    QCOMPARE(sheet.Cells.value(QStringLiteral("C14")), QStringLiteral("打印时间：2024-05-06 07:08:09"));
    QVERIFY(sheet.Merged.contains(QStringLiteral("C10:D10")));
    QVERIFY(sheet.Merged.contains(QStringLiteral("C14:D14")));
    QCOMPARE(sheet.Widths.value(1), 10.0 + 0.7109375); // the file holds width + padding
    QCOMPARE(sheet.Widths.value(2), 25.0 + 0.7109375);
    QCOMPARE(sheet.Widths.value(3), 14.0 + 0.7109375);
    QCOMPARE(sheet.Widths.value(4), 14.0 + 0.7109375);
    // 160 / 7 is about 22.857 and has no finite decimal form, hence the tolerance.
    QVERIFY(qAbs(sheet.Heights.value(1) - 160.0 / 7.0) < 0.01);
    // Title and captions share one font, while the records below use another.
    QCOMPARE(sheet.CellFonts.value(sheet.Styles.value(QStringLiteral("A1"))), QStringLiteral("黑体"));
    QCOMPARE(sheet.CellFonts.value(sheet.Styles.value(QStringLiteral("B3"))), QStringLiteral("黑体"));
    QCOMPARE(sheet.CellFonts.value(sheet.Styles.value(QStringLiteral("B4"))), QStringLiteral("宋体"));
}

void TestExcelOpt::emptyTableWritesOnlyTheTitle() {
    QTemporaryDir dir;
    TDataSetPtr table = DocumentTable(0);
    TExcelOpt excel;
    QVERIFY(excel.Open(QStringLiteral("x"), *table, kCaptions));
    excel.WriteTitle(QStringLiteral("标题"));
    excel.WriteTable(3);
    int rows = 0, cols = 0;
    excel.UsedSize(rows, cols);
    QCOMPARE(rows, 2);
    // The title alone spans the four fields, so the width of the used area does not depend on
    // records.
    QCOMPARE(cols, 4);
    // Title widths: text columns 36, the others 10.
    QCOMPARE(excel.ColumnWidth(1), 10.0);
    // ImpDocName is the table's one text field; column 1 is an integer.
    QCOMPARE(excel.ColumnWidth(2), 36.0);
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    QVERIFY(excel.SaveAs(path));
    const TSheetRead sheet = ReadWorkbook(path);
    QCOMPARE(sheet.Cells.value(QStringLiteral("A1")), QStringLiteral("标题"));
    // Tests for the key, since value() would return an empty string for a missing cell as well as
    // for a blank one.
    QVERIFY(!sheet.Cells.contains(QStringLiteral("A3")));
}

void TestExcelOpt::mergeKeepsTheFirstValue() {
    QTemporaryDir dir;
    TDataSetPtr table = DocumentTable(0);
    TExcelOpt excel;
    QVERIFY(excel.Open(QStringLiteral("x"), *table));
    // The text goes into C2, not the top-left cell of the range merged next, so the merge has to
    // move it to B2 and clear C2.
    excel.SetCell(2, 3, QStringLiteral("右"));
    excel.MergeRange(2, 2, 3, 4);
    // Together the last two arguments must produce the right and top alignment looked for in
    // styles.xml below.
    excel.FormatRange(2, 2, 3, 4, 4, 1);
    QCOMPARE(excel.CellText(2, 2), QStringLiteral("右"));
    QCOMPARE(excel.CellText(2, 3), QString());
    const QString path = dir.filePath(QStringLiteral("m.xlsx"));
    QVERIFY(excel.SaveAs(path));
    const TSheetRead sheet = ReadWorkbook(path);
    // Compares the whole list, so an extra merge would fail too; no title is written here that
    // could add one.
    QCOMPARE(sheet.Merged, QStringList{QStringLiteral("B2:D3")});
    QCOMPARE(sheet.Cells.value(QStringLiteral("B2")), QStringLiteral("右"));
    const QByteArray styles = ZipMember(path, QStringLiteral("xl/styles.xml"));
    QVERIFY(styles.contains("horizontal=\"right\""));
    QVERIFY(styles.contains("vertical=\"top\""));
}

void TestExcelOpt::visibleWritesATemporaryWorkbookAndOpensIt() {
    QStringList opened;
    // The replacement records the path instead of starting a program. It is static, shared by all
    // writers, and refers to a local list, so the previous opener is put back at the end.
    const auto previous = TExcelOpt::SetOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    TDataSetPtr table = DocumentTable(2);
    {
        // Lives in an inner block so that its destructor has run before the file is checked for
        // survival.
        TExcelOpt excel;
        QVERIFY(excel.Open(QStringLiteral("要件列表"), *table, kCaptions));
        excel.WriteTitle(QStringLiteral("标题"));
        excel.WriteTable(3);
        QVERIFY(excel.SetVisible(true));
        // Exactly one call is expected, with the writer's own file name.
        QCOMPARE(opened, QStringList{excel.FileName()});
        QVERIFY(excel.FileName().endsWith(QLatin1String(".xlsx")));
        QCOMPARE(QFileInfo(excel.FileName()).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QCOMPARE(ReadWorkbook(excel.FileName()).Cells.value(QStringLiteral("B4")), QStringLiteral("要件1"));
    }
    // Shown workbooks are the user's now: they stay after the writer is gone.
    QVERIFY(QFileInfo::exists(opened.first()));
    // Nothing else removes a shown workbook, so the test does.
    QFile::remove(opened.first());

    // Two workbooks never share a file; an opener that fails is reported.
    TExcelOpt a, b;
    QVERIFY(a.Open(QStringLiteral("同名"), *table));
    QVERIFY(b.Open(QStringLiteral("同名"), *table));
    // The same caption is used for both, and the names must differ although neither workbook has
    // been shown yet.
    QVERIFY(a.FileName() != b.FileName());
    TExcelOpt::SetOpener([](const QString&) { return false; });
    QVERIFY(!a.SetVisible(true));
    QVERIFY(!a.Error().isEmpty());
    TExcelOpt::SetOpener(previous);
}

void TestExcelOpt::openFailsWithoutATemporaryFolder() {
    // On Unix, Qt takes the temporary folder from TMPDIR, so pointing it at a missing path makes
    // Open fail.
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent-folder-of-this-test/x");
    TDataSetPtr table = DocumentTable(1);
    TExcelOpt excel;
    const bool opened = excel.Open(QStringLiteral("x"), *table);
    // Restored before the checks, because a failing QVERIFY returns at once and would leave the
    // bad path to later tests.
    qputenv("TMPDIR", saved);
    // An unset variable reads back as empty, so it is removed again rather than left defined and
    // empty.
    if (saved.isEmpty())
        qunsetenv("TMPDIR");
    QVERIFY(!opened);
    // Showing must also fail on a writer that never opened.
    QVERIFY(!excel.SetVisible(true));
}

void TestExcelOpt::failedWriteLeavesTheOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // These bytes are no workbook, so reading a cell back later proves that the file was
        // replaced.
        f.write("old");
    }
    TDataSetPtr table = DocumentTable(1);
    TExcelOpt excel;
    QVERIFY(excel.Open(QStringLiteral("x"), *table));
    excel.SetCell(1, 1, QStringLiteral("new"));
    // The parent folders do not exist; the save must fail with a message, yet leave the writer
    // usable for the next one.
    QVERIFY(!excel.SaveAs(dir.filePath(QStringLiteral("missing/sub/new.xlsx"))));
    QVERIFY(!excel.Error().isEmpty());
    QVERIFY(excel.SaveAs(path));
    QCOMPARE(ReadWorkbook(path).Cells.value(QStringLiteral("A1")), QStringLiteral("new"));
    // No partial file may remain beside the target after a successful save.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".part")));
}

QTEST_GUILESS_MAIN(TestExcelOpt)
#include "tst_excel_opt.moc"
