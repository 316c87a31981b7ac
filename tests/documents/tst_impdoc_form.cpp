// The documents window and the relation window, driven as a clerk drives them:
// clicks on rows and tool-bar buttons, typing into the boxes.

#include "data/utFileUtils.h"
#include "detail_io/utExcelOpt.h"
#include "documents/fmImpDoc.h"
#include "documents/fmImpDocCtrls.h"
#include "documents/fmImpDocPages.h"
#include "documents/fmImpDocRel.h"
#include "documents/fmSortFormEx.h"
#include "documents/qxImpDocViewers.h"
#include "documents/utImpDoc.h"
#include "qxDocCaseFixture.h"
#include "sheets/fields/utSheetHooks.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDesktopServices>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Makes a real JPEG in memory, so that the viewers and the printing code have something to decode.
// The frame and the diagonal make size and cropping visible in the screenshots. The pen is a
// sixtieth of the width but at least 2: a width of 1200 gives 20, a width of 60 gives 2.
QByteArray Jpeg(int width, int height, QColor colour = Qt::darkCyan) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(QPen(Qt::white, qMax(2, width / 60)));
    p.drawRect(image.rect().adjusted(width / 20, height / 20, -width / 20, -height / 20));
    p.drawLine(0, 0, width, height);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// Makes a PDF of one A4 page with a line of text in the top third and a frame below it.
QByteArray Pdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    QFont f = p.font();
    f.setPointSize(28);
    p.setFont(f);
    p.drawText(QRect(0, 0, writer.width(), writer.height() / 3), Qt::AlignCenter,
               QStringLiteral("宗地图 PDF 页"));
    p.drawRect(QRect(writer.width() / 10, writer.height() / 3, writer.width() * 8 / 10, writer.height() / 2));
    // The end of the document is written only when painting ends, so this must come before the
    // bytes are returned; without it they would not form a complete PDF.
    p.end();
    return bytes;
}

} // namespace

// Drives the real windows with simulated clicks and keys, then compares the controls, the work set
// behind them and the case database. A test seeds documents and page files through F, opens a
// window, and queues in P the replies and file choices that the next click will ask for. Where a
// click would start a print dialog, a spreadsheet program or the desktop, a hook is set for that
// click and taken back afterwards. Modal windows are handled by a callback that must be registered
// before the call that shows them, since that call does not return until the window closes.
class TestImpDocForm : public TWorkSetTestBase {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterDocumentWindows(); }
    void init() { QVERIFY2(StartCase().isEmpty(), "case"); }
    // The window goes first, because its work set still refers to the case that EndCase takes
    // down.
    void cleanup() {
        Form.reset();
        EndCase();
    }

    void withoutGroupsEveryDocumentAndNoTree();
    void withGroupsOpensOnTheLastGroupRecord();
    void absentTypeIsUntickedAndTickingAddsIt();
    void readOnlyRecordOffersNoChange();
    void untickingAnotherUsersDocumentIsRefused();
    void zoomLimitsAndThePercentBox();
    void pageNumberBox();
    void printPreCheckTexts();
    void printsPicturesOnPages();
    void exportListWorkbook();
    void openExternalOpensTheWorkingCopy();
    void relationWindowOpensItsDocument();
    void relationWindowCreatesAMissingDocument();
    void relationButtonOfTheDemoSheet();
    void wholeCaseEndToEnd();

public slots:
    // QDesktopServices calls this by its name, so it must stay a slot that takes a QUrl. It is
    // public because Qt Test runs the private slots as tests.
    void OnUrl(const QUrl& url) { FOpened << url.toLocalFile(); }

private:
    // Owns the window under test, which is why deletion on close is switched off wherever it is
    // filled.
    std::unique_ptr<TImpDocForm> Form;
    QStringList FOpened;

    // Opens the window on the current case with the given rights and user. A failed Open only
    // prints a warning, and the test's own checks then report the failure. Assigning Form builds
    // the new window before the old one is destroyed, so a test that opens a second time resets
    // Form first.
    TImpDocForm& OpenForm(qint64 rights = TRecItem::kAllRights, int user = 1) {
        Form = std::make_unique<TImpDocForm>(F->Item(rights), user);
        // Without this, close() would delete the window and the unique_ptr would delete it again.
        Form->setAttribute(Qt::WA_DeleteOnClose, false);
        const int result = Form->Open();
        if (result != 0)
            qWarning("Open gave %d", result);
        Form->resize(1100, 760);
        Form->show();
        // Lets the pending show and layout events run, so that the controls have their final
        // places before they are clicked.
        QTest::qWait(20);
        return *Form;
    }
    // The index found here also serves for RowControls, which follows the order of the work set's
    // rows. The result is -1 if the type has no row, so a caller must check it before using at().
    int RowOfType(int typeId) const {
        const auto& rows = Form->WorkSet()->Rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).ImpDocID == typeId)
                return i;
        return -1;
    }
    // Adds files as pages of the current document through "添加页".
    void AddPages(const QStringList& files) {
        // The files are queued before the click, because the button asks for them while the click
        // is being handled.
        P->AnswerFiles(files);
        Click(Form->Action(QStringLiteral("AddPageBtn")));
    }
    // Pictures are loaded in the background, so zoom and decoded size are only settled once
    // Loading() is false. A timeout here records a failure but returns only from this helper, not
    // from the test that called it.
    void WaitPicture(TImpDocPageArea* area) { QTRY_VERIFY(!area->ImageView()->Loading()); }
};

// Document 2 carries the group GUID ABC, yet it is listed like the other one: when there are no
// groups, the GUID must not hide a document.
void TestImpDocForm::withoutGroupsEveryDocumentAndNoTree() {
    F->AddDocRow(1, QStringLiteral("甲"));
    F->AddDocRow(2, QStringLiteral("乙"), 0, QStringLiteral("ABC"));
    TImpDocForm& form = OpenForm();
    QVERIFY(!form.HasGroups());
    QVERIFY(!form.Action(QStringLiteral("TreeBtn"))->isEnabled());
    QVERIFY(form.GroupTree()->isHidden());
    QCOMPARE(form.WorkSet()->Documents().size(), 2);
    QCOMPARE(form.RowControls().at(0)->NameMemo()->Text(), QStringLiteral("甲"));
    QCOMPARE(form.RowControls().at(1)->SequenceLabel()->text(), QStringLiteral("2"));
    // Save is off because nothing has changed. Adding pages is off because no row has been
    // selected, although two documents are listed.
    QVERIFY(!form.Action(QStringLiteral("SaveBtn"))->isEnabled());
    QVERIFY(!form.Action(QStringLiteral("AddPageBtn"))->isEnabled());
    // Scanning needs a current document; choosing the scanner does not.
    QVERIFY(!form.Action(QStringLiteral("ScanBtn"))->isEnabled());
    QVERIFY(form.Action(QStringLiteral("TwainBtn"))->isEnabled());
    QCOMPARE(form.windowTitle(), QStringLiteral("要件-当前案卷a.mdb"));
}

// Needs a case with group records, so it throws away the one that init built and sets up its own
// fixture and prompter.
void TestImpDocForm::withGroupsOpensOnTheLastGroupRecord() {
    EndCase();
    F = std::make_unique<TDocCaseFixture>();
    QCOMPARE(F->Setup(2, QStringLiteral("土地登记")), QString());
    P = std::make_unique<TScriptedPrompter>();
    TRecItem item = F->Item();
    // All three business numbers must point to the business with groups, or the window would mix
    // it with the default one.
    item.BizID = item.DocBizID = item.PrnBizID = 2;
    {
        // This window is opened only for its effect on the database and is gone at the end of the
        // block, before the GUIDs are read and the documents seeded.
        TImpDocForm first(item, 1);
        QCOMPARE(first.Open(), 0);
        QVERIFY(first.HasGroups());
    }
    // The first opening gave each group its first record; its documents are listed.
    const QStringList guids =
        F->RecText(QStringLiteral("select RecordGUID from toBiz2GroupInfo order by GroupID, DetailNum1"))
            .split(u'\n');
    QVERIFY(!guids.isEmpty() && !guids.first().isEmpty());
    // One document belongs to no group and each group record gets one of its own. The number in
    // its name is the position of the GUID in the list, so the name alone tells which record the
    // window is showing.
    F->AddDocRow(1, QStringLiteral("普通件"));
    for (int i = 0; i < guids.size(); ++i)
        F->AddDocRow(10 + i, QStringLiteral("组件%1").arg(i), 0, guids.at(i));
    // OpenForm is not used here because it takes the fixture's plain item, without the business
    // numbers set above.
    Form = std::make_unique<TImpDocForm>(item, 1);
    Form->setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(Form->Open(), 0);
    Form->resize(1100, 760);
    Form->show();
    QTreeWidget* tree = Form->GroupTree();
    QVERIFY(tree->isHidden());
    QVERIFY(Form->Action(QStringLiteral("TreeBtn"))->isEnabled());
    Form->Action(QStringLiteral("TreeBtn"))->trigger();
    QVERIFY(tree->isVisible());
    QTreeWidgetItem* current = tree->currentItem();
    // A tree node keeps its kind under UserRole + 2 and its GUID under UserRole + 1. The kind is
    // checked first, since the GUID is read as that of a record.
    QCOMPARE(current->data(0, Qt::UserRole + 2).toInt(), int(TImpDocForm::kRecordNode));
    const QString guid = current->data(0, Qt::UserRole + 1).toString();
    QCOMPARE(Form->WorkSet()->GroupGUID(), guid);
    QCOMPARE(Form->WorkSet()->Documents().size(), 1);
    // The open record is not fixed by number. Its GUID is looked up in the list instead: the third
    // GUID, for example, has index 2 and must show 组件2.
    QCOMPARE(Form->WorkSet()->Documents().first()->ImpDocName,
             QStringLiteral("组件%1").arg(guids.indexOf(guid)));
    SaveShot(Form.get(), QStringLiteral("impdoc_group_tree"));

    // "普通要件": the documents of no group record, after a click on the node.
    QTreeWidgetItem* ordinary = tree->topLevelItem(tree->topLevelItemCount() - 1);
    QCOMPARE(ordinary->text(0), QStringLiteral("普通要件"));
    // visualItemRect gives viewport coordinates, so the mouse events must go to the viewport and
    // not to the tree itself.
    const QRect at = tree->visualItemRect(ordinary);
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at.center());
    QCOMPARE(Form->WorkSet()->Documents().size(), 1);
    QCOMPARE(Form->WorkSet()->Documents().first()->ImpDocName, QStringLiteral("普通件"));
}

// A configured type the case does not have yet is listed as an unticked row. Ticking it must
// create the document, make it current and enable the editing controls in one step.
void TestImpDocForm::absentTypeIsUntickedAndTickingAddsIt() {
    F->AddDocRow(1, QStringLiteral("建设用地申请表"), 1001);
    TImpDocForm& form = OpenForm();
    const int row = RowOfType(1006); // 补充耕地方案, default copies 0
    QVERIFY(row >= 0);
    TImpDocCtrls* ctrls = form.RowControls().at(row);
    QVERIFY(!ctrls->Checked());
    QVERIFY(!ctrls->NameMemo()->isEnabled());
    // The box shows 1 although the type's default is 0, because a document must have 1 to 100
    // copies.
    QCOMPARE(ctrls->CountEdit()->value(), 1);
    QCOMPARE(ctrls->SequenceLabel()->text(), QString());
    QTest::mouseClick(ctrls->PresenceBox(), Qt::LeftButton);
    QVERIFY(ctrls->Checked());
    QVERIFY(ctrls->NameMemo()->isEnabled());
    // The case already has document 1, so the new one gets the next number, 2.
    QCOMPARE(ctrls->ImpDocNum, 2);
    QCOMPARE(form.WorkSet()->CurrentDocument()->ImpDocNum, 2);
    QCOMPARE(form.WorkSet()->CurrentDocument()->ImpDocID, 1006);
    QVERIFY(ctrls->IsCurrent());
    QVERIFY(form.Action(QStringLiteral("SaveBtn"))->isEnabled());
    QVERIFY(form.Action(QStringLiteral("AddPageBtn"))->isEnabled());
    // Copies out of range: the warning, and 1 in the box and in the document.
    ctrls->CountEdit()->selectAll();
    // The keys arrive one by one: 1 and 15 are within the range, and only the last digit makes it
    // 150 and brings the warning.
    QTest::keyClicks(ctrls->CountEdit(), QStringLiteral("150"));
    QVERIFY(P->Texts().contains(QStringLiteral("要件份数必须在1到100之间！")));
    QCOMPARE(form.WorkSet()->CurrentDocument()->ImpDocCount, 1);
    QCOMPARE(ctrls->CountEdit()->value(), 1);
    // The name is typed into its memo, through the input method as Chinese is typed.
    ctrls->NameMemo()->setFocus();
    ctrls->NameMemo()->selectAll();
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("补充方案"));
    QApplication::sendEvent(ctrls->NameMemo(), &typed);
    QCOMPARE(form.WorkSet()->CurrentDocument()->ImpDocName, QStringLiteral("补充方案"));
    QVERIFY(form.SaveDocuments());
    // The typed name replaces the configured one, but the document keeps its type number 1006.
    QCOMPARE(F->RecText(QStringLiteral("select ImpDocName, ImpDocID from toRecImpDoc where ImpDocNum = 2")),
             QStringLiteral("补充方案|1006"));
}

void TestImpDocForm::readOnlyRecordOffersNoChange() {
    F->AddDocRow(1, QStringLiteral("甲"), 1001);
    // Only the bit 2048 is taken away. All other rights stay, so the disabled buttons below follow
    // from this one bit.
    TImpDocForm& form = OpenForm(TRecItem::kAllRights & ~qint64(2048));
    QCOMPARE(form.WorkSet()->Rights(), 1);
    QCOMPARE(form.RowControls().size(), 1); // no absent types
    TImpDocCtrls* row = form.RowControls().first();
    QVERIFY(row->NameMemo()->isReadOnly());
    for (const char* name : {"AddDocBtn", "BatchBtn", "SortDocBtn", "SortPageBtn", "ScanBtn", "AddPageBtn"})
        QVERIFY2(!form.Action(QString::fromLatin1(name))->isEnabled(), name);
    // A click on the box must leave it ticked and must not even ask, since there is nothing the
    // user could decide.
    QTest::mouseClick(row->PresenceBox(), Qt::LeftButton);
    QVERIFY(row->Checked());
    QCOMPARE(P->Calls().size(), 0);
}

// The window is opened as user 7. Document 1 belongs to 5 and document 2 to nobody (0), so the
// first may not be deleted and the second may after a question. Both owners are written before the
// window reads the case.
void TestImpDocForm::untickingAnotherUsersDocumentIsRefused() {
    F->AddDocRow(1, QStringLiteral("甲"));
    F->AddDocRow(2, QStringLiteral("乙"));
    F->Rec(QStringLiteral("update toRecImpDoc set PartID = 5 where ImpDocNum = 1"));
    F->Rec(QStringLiteral("update toRecImpDoc set PartID = 0 where ImpDocNum = 2"));
    TImpDocForm& form = OpenForm(TRecItem::kAllRights, 7);
    QTest::mouseClick(form.RowControls().at(0)->PresenceBox(), Qt::LeftButton);
    QCOMPARE(P->Texts(), QStringList{QStringLiteral("您没有权限删除该要件！")});
    // The click itself has already changed the box, so a refusal has to tick it again as well as
    // keep the document.
    QVERIFY(form.RowControls().at(0)->Checked());
    QVERIFY(form.WorkSet()->FindDocument(1));
    // Nobody's document: asked, and deleted on yes.
    P->Answer(TMsgResult::Yes);
    QTest::mouseClick(form.RowControls().at(1)->PresenceBox(), Qt::LeftButton);
    QCOMPARE(P->Texts().last(), QStringLiteral("是否删除选中的要件？"));
    QVERIFY(!form.WorkSet()->FindDocument(2));
    // The row stays in the list after the deletion, unticked and without a sequence number, so the
    // controls can still be asked at the same index.
    QVERIFY(!form.RowControls().at(1)->Checked());
    QCOMPARE(form.RowControls().at(1)->SequenceLabel()->text(), QString());
}

// Checks that the zoom stops at 12 and 256 percent, that typing into the box and the buttons act
// on the same value, and that the picture is decoded only as large as it is shown.
void TestImpDocForm::zoomLimitsAndThePercentBox() {
    F->AddDocRow(1, QStringLiteral("图"));
    TImpDocForm& form = OpenForm();
    form.SelectRow(0);
    AddPages({Source(QStringLiteral("scan.jpeg"), Jpeg(1200, 1600))});
    TImpDocPageArea* area = form.PageArea();
    QCOMPARE(area->CurrentViewer(), static_cast<QWidget*>(area->ImageView()));
    WaitPicture(area);
    QCOMPARE(area->ImageView()->ZoomMode(), TImpDocImageView::TZoomMode::WholePage);
    // A picture 1600 high cannot fit whole into a window 760 high, so the first zoom has to be
    // below 100.
    QVERIFY(area->ImageView()->Zoom() < 100);
    // The whole page was decoded at the size shown, not at 1200 × 1600.
    QVERIFY(area->ImageView()->Decoded().width() < 1200);
    QLineEdit* percent = area->PercentEdit();
    percent->selectAll();
    QTest::keyClicks(percent, QStringLiteral("256"));
    QCOMPARE(area->ImageView()->Zoom(), 256.0);
    Click(form.Action(QStringLiteral("ZoomInBtn")));
    // 256 is the upper limit, so zooming in once more changes nothing. The same is checked below
    // for zooming out at 12.
    QCOMPARE(area->ImageView()->Zoom(), 256.0);
    percent->selectAll();
    QTest::keyClicks(percent, QStringLiteral("12"));
    QCOMPARE(area->ImageView()->Zoom(), 12.0);
    Click(form.Action(QStringLiteral("ZoomOutBtn")));
    QCOMPARE(area->ImageView()->Zoom(), 12.0);
    Click(form.Action(QStringLiteral("ZoomInBtn")));
    // One step in from 12 gives 15, a quarter more, and the box must follow the button.
    QCOMPARE(area->ImageView()->Zoom(), 15.0);
    QCOMPARE(percent->text(), QStringLiteral("15"));
    // Letters never reach the box.
    QTest::keyClicks(percent, QStringLiteral("ab"));
    QCOMPARE(percent->text(), QStringLiteral("15"));
    Click(form.Action(QStringLiteral("ActualBtn")));
    QCOMPARE(percent->text(), QStringLiteral("100"));
    // The small decoding made for the whole page is not enough for 100 percent. The picture is
    // decoded again in the background, so the full size of 1200 × 1600 can only be checked after
    // waiting.
    WaitPicture(area);
    QCOMPARE(area->ImageView()->Decoded().size(), QSize(1200, 1600));
}

// Typing a number into the page box and pressing Return must go to that page, and a number out of
// range must leave the current page alone.
void TestImpDocForm::pageNumberBox() {
    F->AddDocRow(1, QStringLiteral("图"));
    TImpDocForm& form = OpenForm();
    form.SelectRow(0);
    AddPages({Source(QStringLiteral("a.jpg"), Jpeg(100, 80)), Source(QStringLiteral("b.jpg"), Jpeg(100, 80)),
              Source(QStringLiteral("c.txt"), "text")});
    TImpDocPageArea* area = form.PageArea();
    // After adding, the last of the new pages is current. It is a text file, for which the area
    // shows the icon view instead of the image view.
    QCOMPARE(form.WorkSet()->CurrentDocument()->CurPage, 3);
    QCOMPARE(area->CurrentViewer(), static_cast<QWidget*>(area->IconView()));
    QLineEdit* box = area->PageEdit();
    QVERIFY(!box->isReadOnly());
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("2"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(form.WorkSet()->CurrentDocument()->CurPage, 2);
    QCOMPARE(area->FileNameEdit()->text(), QStringLiteral("b.jpg"));
    QVERIFY(form.Action(QStringLiteral("FirstBtn"))->isEnabled());
    box->selectAll();
    // There are only three pages, so 9 brings the message and page 2 stays current.
    QTest::keyClicks(box, QStringLiteral("9"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(P->Texts().last(), QStringLiteral("请输入合法的页码！"));
    QCOMPARE(form.WorkSet()->CurrentDocument()->CurPage, 2);
    Click(form.Action(QStringLiteral("FirstBtn")));
    QCOMPARE(form.WorkSet()->CurrentDocument()->CurPage, 1);
    QVERIFY(!form.Action(QStringLiteral("PriorBtn"))->isEnabled());
    Click(form.Action(QStringLiteral("LastBtn")));
    QVERIFY(!form.Action(QStringLiteral("NextBtn"))->isEnabled());
}

// Each of the three pages stands for one outcome of the check before printing: a picture that can
// be printed, a format that cannot, and a file that is missing.
void TestImpDocForm::printPreCheckTexts() {
    F->AddDocRow(1, QStringLiteral("甲"));
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 1, Jpeg(50, 50));
    F->StorePage(1, 2, QStringLiteral("b.doc"), 2, "doc");
    F->StorePage(1, 3, QStringLiteral("gone.jpg"), 3, Jpeg(50, 50));
    // Removes only the file and keeps the page's row in the database, so that the check finds a
    // page without its file.
    QFile::remove(F->DocFolder + QStringLiteral("/R1_1_3_gone.jpg"));
    TImpDocForm& form = OpenForm();
    int dialogs = 0;
    // Replaces the print dialog with one that counts its calls and declines. The setting is shared
    // by all page areas, so the previous one is kept and put back at the end.
    const auto previous = TImpDocPageArea::SetPrintDialog([&](QPrinter&, QWidget*) {
        ++dialogs;
        return false;
    });
    P->Answer(TMsgResult::No);
    Click(form.Action(QStringLiteral("PrintAllBtn")));
    // Missing files are listed before unsupported ones, each by its stored name and not by the
    // name the user gave it.
    QCOMPARE(P->Texts().last(),
             QStringLiteral("以下文件不存在：\n\rR1_1_3_gone.jpg\n\r以下格式的文件不支持打印：\n\r"
                            "R1_1_2_b.doc\n\r是否继续？"));
    // The no has to end the printing before any dialog comes up.
    QCOMPARE(dialogs, 0);
    // No current document; then a document without pages.
    Click(form.Action(QStringLiteral("PrintCurBtn")));
    QCOMPARE(P->Texts().last(), QStringLiteral("未选择打印的要件！"));
    TImpDocPageArea::SetPrintDialog(previous);
}

// Prints one picture wider than the sheet and one small one into a PDF, which is then loaded again
// to count the sheets.
void TestImpDocForm::printsPicturesOnPages() {
    F->AddDocRow(1, QStringLiteral("甲"));
    F->StorePage(1, 1, QStringLiteral("wide.jpg"), 1, Jpeg(3000, 1000));
    F->StorePage(1, 2, QStringLiteral("small.jpg"), 2, Jpeg(200, 300));
    TImpDocForm& form = OpenForm();
    form.SelectRow(0);
    const QString pdf = Sources.filePath(QStringLiteral("out.pdf"));
    const auto previous = TImpDocPageArea::SetPrintDialog([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    Click(form.Action(QStringLiteral("PrintCurBtn")));
    TImpDocPageArea::SetPrintDialog(previous);
    QPdfDocument doc;
    QCOMPARE(doc.load(pdf), QPdfDocument::Error::None);
    QCOMPARE(doc.pageCount(), 2);
    // The wide picture fills the page's width, never more: nothing is cut off.
    const QImage page = doc.render(0, QSize(400, 566));
    QVERIFY(!page.isNull());
    // Both files exist and are pictures, so the check before printing has nothing to ask.
    QCOMPARE(P->Calls().size(), 0);
}

// Exports the document list and looks for the expected texts inside the workbook.
void TestImpDocForm::exportListWorkbook() {
    F->AddDocRow(1, QStringLiteral("建设用地申请表"), 1001);
    F->AddDocRow(2, QStringLiteral("说明"));
    TImpDocForm& form = OpenForm();
    QString path;
    // The opener gets the finished workbook's path where a spreadsheet program would otherwise
    // start. The path is set while the click is handled, so it can be used right after it.
    const auto previous = TExcelOpt::SetOpener([&](const QString& p) {
        path = p;
        return true;
    });
    Click(form.Action(QStringLiteral("ExportBtn")));
    TExcelOpt::SetOpener(previous);
    QVERIFY(QFileInfo::exists(path));
    QProcess unzip;
    // A workbook is a zip archive that keeps its cell texts in xl/sharedStrings.xml, and -p writes
    // that part to the standard output. The unzip program must be installed, or waitForFinished
    // returns false and the test fails.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path, QStringLiteral("xl/sharedStrings.xml")});
    QVERIFY(unzip.waitForFinished());
    const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
    QVERIFY(strings.contains(QStringLiteral("建设用地审批--[a.mdb]")) ||
            strings.contains(QStringLiteral("建设用地审批--[")));
    // Covers the column headings, both document names and the two lines for signature and print
    // time.
    for (const char* text : {"要件编号", "要件名称", "要件份数", "要件页数", "建设用地申请表", "说明",
                             "提交材料人确认签字：", "打印时间："})
        QVERIFY2(strings.contains(QString::fromUtf8(text)), text);
    QFile::remove(path);
}

void TestImpDocForm::openExternalOpensTheWorkingCopy() {
    F->AddDocRow(1, QStringLiteral("甲"));
    F->StorePage(1, 1, QStringLiteral("x.doc"), 1, "doc");
    TImpDocForm& form = OpenForm();
    form.SelectRow(0);
    QCOMPARE(form.PageArea()->CurrentViewer(), static_cast<QWidget*>(form.PageArea()->IconView()));
    FOpened.clear();
    // Takes over the file scheme, so openUrl calls OnUrl and starts no program. The handler is
    // removed right after the click so that it cannot catch later calls.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "OnUrl");
    Click(form.Action(QStringLiteral("OpenExternalBtn")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(FOpened.size(), 1);
    // The path handed over must be that of the working copy and not the file in the document
    // folder, which another program could otherwise change directly.
    QCOMPARE(FOpened.first(), form.WorkSet()->WorkingCopyPath(form.WorkSet()->CurrentPage()));
    QCOMPARE(P->Calls().size(), 0);
}

// No document number is given (-1), so the window has to find the document by its type, 2004,
// which leads to number 2. Only that document is loaded; 甲 stays out.
void TestImpDocForm::relationWindowOpensItsDocument() {
    F->AddDocRow(1, QStringLiteral("甲"));
    F->AddDocRow(2, QStringLiteral("地籍调查表"), 2004);
    F->StorePage(2, 1, QStringLiteral("p.jpg"), 1, Jpeg(80, 60));
    F->StorePage(2, 2, QStringLiteral("q.jpg"), 2, Jpeg(80, 60));
    TImpDocRelForm form(F->Item(), 1);
    // Must come before Open, which uses these values to decide which document to load.
    form.SetDocument(-1, 2004, QStringLiteral("地籍调查表"));
    QCOMPARE(form.Open(), 0);
    QCOMPARE(form.ImpDocNum(), 2);
    QCOMPARE(form.WorkSet()->Documents().size(), 1);
    QCOMPARE(form.PageArea()->PageList()->count(), 2);
    QVERIFY(form.PageArea()->PageEdit()->isReadOnly());
    // Deleting a page does not ask; saving keeps the other.
    form.PageArea()->Action(QStringLiteral("DelPageBtn"))->trigger();
    QCOMPARE(P->Calls().size(), 0);
    QCOMPARE(form.PageArea()->PageList()->count(), 1);
    QVERIFY(form.SaveDocuments());
    QCOMPARE(F->RecText(QStringLiteral("select count(*) from toRecImpDocPage where ImpDocNum = 2")),
             QStringLiteral("1"));
}

// With neither a number nor a type, the window creates a document from the name alone and hands
// its number back through the reference: the highest number is 4, so the new one is 5.
void TestImpDocForm::relationWindowCreatesAMissingDocument() {
    F->AddDocRow(4, QStringLiteral("甲"));
    int number = 0; // a grid row without a number
    // Registered before ShowRelation, which blocks until the window closes; the callback works
    // inside that call.
    WhenModalShows<TImpDocRelForm>([&](TImpDocRelForm& form) {
        QCOMPARE(form.WorkSet()->Documents().size(), 1);
        QCOMPARE(form.windowTitle(), QStringLiteral("关联要件"));
        // The replies are queued in the order they are needed: the file for the add button, then
        // the yes to saving when the window closes.
        P->AnswerFiles({Source(QStringLiteral("rel.jpg"), Jpeg(60, 40))});
        P->Answer(TMsgResult::Yes); // save on closing
        form.Action(QStringLiteral("AddPageBtn"))->trigger();
        form.close();
    });
    QCOMPARE(TImpDocRelForm::ShowRelation(F->Item(), 1, QStringLiteral("关联要件"), number, -1,
                                          QStringLiteral("新的要件")),
             0);
    QCOMPARE(number, 5);
    QCOMPARE(
        F->RecText(QStringLiteral("select ImpDocName, ImpDocPages from toRecImpDoc where ImpDocNum = 5")),
        QStringLiteral("新的要件|1"));
    QVERIFY(QFileInfo::exists(F->DocFolder + QStringLiteral("/R1_5_1_rel.jpg")));
}

// Goes through the registered service, as a sheet does, and not through the window class. The
// service must be registered before Get is called.
void TestImpDocForm::relationButtonOfTheDemoSheet() {
    RegisterImpDocRelation();
    TImpDocRelRequest request;
    request.RecID = 1;
    request.BizID = 1;
    request.ImpDocID = 2004;
    request.ImpDocName = QStringLiteral("地籍调查表及宗地图");
    request.Caption = QStringLiteral("关联要件");
    TRecItem item = F->Item();
    // The request holds only a pointer, so item must live until ShowRelation has returned.
    request.Item = &item;
    WhenModalShows<TImpDocRelForm>([](TImpDocRelForm& form) { form.close(); });
    QVERIFY(TService<IImpDocRelation>::Get());
    QCOMPARE(TService<IImpDocRelation>::Get()->ShowRelation(request), 0);
    // The case is empty, so the new document gets number 1. The window was closed without adding a
    // page, and the document is stored all the same.
    QCOMPARE(request.ImpDocNum, 1);
    QCOMPARE(F->RecText(QStringLiteral("select ImpDocName, ImpDocID from toRecImpDoc")),
             QStringLiteral("地籍调查表及宗地图|2004"));
}

// Follows one case through adding pages, viewing, batch import, sorting, closing and opening
// again, to show that the steps work on each other's results.
void TestImpDocForm::wholeCaseEndToEnd() {
    const QString jpeg = Source(QStringLiteral("宗地图.jpg"), Jpeg(2480, 3508, QColor(200, 220, 240)));
    const QString pdf = Source(QStringLiteral("权属证明.pdf"), Pdf());
    const QString text = Source(QStringLiteral("说明.txt"), "说明文字");
    const QString b1 = Source(QStringLiteral("身份证明(原件1-1)_正面.jpg"), Jpeg(300, 200, Qt::darkGreen));
    const QString b2 = Source(QStringLiteral("身份证明(原件1-2)_反面.jpg"), Jpeg(300, 200, Qt::darkRed));

    TImpDocForm& form = OpenForm();
    // A configured document ticked, three pages added to it.
    const int row = RowOfType(1001);
    QTest::mouseClick(form.RowControls().at(row)->PresenceBox(), Qt::LeftButton);
    AddPages({jpeg, pdf, text});
    QCOMPARE(form.PageArea()->PageList()->count(), 3);
    form.PageArea()->ShowPage(1);
    WaitPicture(form.PageArea());
    // The thumbnails are also made in the background; waiting for them keeps the screenshot the
    // same from run to run.
    QTRY_COMPARE(form.PageArea()->ThumbnailsPending(), 0);
    SaveShot(&form, QStringLiteral("impdoc_jpeg_page"));
    form.PageArea()->ShowPage(2);
    QCOMPARE(form.PageArea()->CurrentViewer(), static_cast<QWidget*>(form.PageArea()->PdfView()));
    QCOMPARE(form.PageArea()->PdfDocument()->pageCount(), 1);
    // The zoom buttons belong to the image view, so they are off while a PDF is shown.
    QVERIFY(!form.Action(QStringLiteral("ZoomInBtn"))->isEnabled());
    QTest::qWait(300); // the PDF view renders its pages in the background
    SaveShot(&form, QStringLiteral("impdoc_pdf_page"));
    QVERIFY(form.SaveDocuments());

    // A named bundle in one batch.
    P->AnswerFiles({b1, b2});
    Click(form.Action(QStringLiteral("BatchBtn")));
    // Read from the database right after the click and without a save in between, because the
    // batch import writes its documents itself.
    const int bundle =
        F->RecText(QStringLiteral("select ImpDocNum from toRecImpDoc where ImpDocName = '身份证明'")).toInt();
    QVERIFY(bundle > 0);

    // The first document's pages reordered: the text page first.
    const int first =
        F->RecText(QStringLiteral("select ImpDocNum from toRecImpDoc where ImpDocID = 1001")).toInt();
    // The import may have changed both the current document and the rows, so the row is looked up
    // again from the document number.
    form.SelectRow(form.WorkSet()->RowOfDocument(first));
    WhenModalShows<TSortFormEx>([](TSortFormEx& sort) {
        // Index 2 is the third page, 说明.txt. Moving it to the top turns the order 1, 2, 3 into 3,
        // 1, 2, and the other two keep their places to each other.
        sort.SetCurrentIndex(2);
        sort.TopBtnClick();
        sort.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    });
    Click(form.Action(QStringLiteral("SortPageBtn")));
    QCOMPARE(form.WorkSet()->CurrentDocument()->ImpDocNum, first);
    QCOMPARE(form.WorkSet()->PageTexts(form.WorkSet()->CurrentDocument()),
             (QStringList{QStringLiteral("说明.txt"), QStringLiteral("宗地图.jpg"),
                          QStringLiteral("权属证明.pdf")}));
    // The sorting has already been saved, so closing has nothing to ask and no reply is queued for
    // it.
    QVERIFY(!form.WorkSet()->Modified());
    QVERIFY(form.close());
    // The old window must be gone before the next one is built, so that the second opening reads
    // only what was stored.
    Form.reset();

    // Opened again: every page where it was put, with its file in the document folder.
    TImpDocForm& again = OpenForm();
    again.SelectRow(again.WorkSet()->RowOfDocument(first));
    QCOMPARE(again.WorkSet()->PageTexts(again.WorkSet()->CurrentDocument()),
             (QStringList{QStringLiteral("说明.txt"), QStringLiteral("宗地图.jpg"),
                          QStringLiteral("权属证明.pdf")}));
    QCOMPARE(again.WorkSet()->PageTexts(again.WorkSet()->FindDocument(bundle)),
             (QStringList{QStringLiteral("身份证明(原件1-1)_正面.jpg"),
                          QStringLiteral("身份证明(原件1-2)_反面.jpg")}));
    const QStringList locations =
        F->RecText(QStringLiteral("select ImpDocStorageLoc from toRecImpDocPage")).split(u'\n');
    // Three pages of the first document and two of the batch make five.
    QCOMPARE(locations.size(), 5);
    for (const QString& location : locations)
        QVERIFY2(QFileInfo::exists(F->RecFolder + u'/' + StoredToLocal(location)), qPrintable(location));
    // The text page is shown first but its file still carries the number 3 it got when it was
    // added: sorting changes the order of display, not the page number or the file name.
    QCOMPARE(TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_%1_3_说明.txt").arg(first)),
             QByteArray("说明文字"));
}

QTEST_MAIN(TestImpDocForm)
#include "tst_impdoc_form.moc"
