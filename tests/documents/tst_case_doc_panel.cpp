/*
 * Checks the case document panel against a real record file and real page files on disk. Each test
 * builds its own fixture, loads a panel from the fixture's item and then selects documents by
 * their zero-based position in the tree. Page rows and page files are made separately, which lets
 * one test leave a file out. Messages to the user are read back from a scripted prompter.
 */
#include "documents/fmCaseDocPanel.h"
#include "platform/qxPrompter.h"
#include "qxDocCaseFixture.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

class TestCaseDocPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsDocumentsAndShowsPages();
    void missingFilesAreReported();
    void noDocumentFolderPathHidesThePanel();

private:
    void AddPage(TDocCaseFixture& f, int doc, int page, const QString& name);
};

// Inserts only the row, so the caller creates the file under the same name in DocFolder. The page
// number also serves as display order, and the content id is doc * 10 + page: document 2, page 1
// gives 21. The name is pasted into the SQL text, so it must not contain a single quote.
void TestCaseDocPanel::AddPage(TDocCaseFixture& f, int doc, int page, const QString& name) {
    f.Rec(QStringLiteral(
              "insert into toRecImpDocPage(RecID, ImpDocNum, ImpDocPage, DisplayOrder, ImpDocSaveType, "
              "ImpDocStorageLoc, ImpDocContentID) values(1, %1, %2, %2, 0, 'a\\%3', %4)")
              .arg(doc)
              .arg(page)
              .arg(name)
              .arg(doc * 10 + page));
}

void TestCaseDocPanel::listsDocumentsAndShowsPages() {
    TDocCaseFixture f;
    QCOMPARE(f.Setup(), QString());
    QDir().mkpath(f.DocFolder);
    // The third document gets no page row below, although its ImpDocCount is 1.
    f.Rec(QStringLiteral(
        "insert into toRecImpDoc(RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocCount, DisplayOrder) "
        "values(1, 1, 1001, '建设用地申请表', 1, 0), (1, 2, 1004, '勘测定界图', 1, 1), "
        "(1, 3, 0, '补充说明', 1, 2)"));
    // The zoom checks below depend on this size.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(f.DocFolder + QStringLiteral("/R1_1_1_申请表.jpg")));
    AddPage(f, 1, 1, QStringLiteral("R1_1_1_申请表.jpg"));
    {
        // The inner scope ends the painter and then the writer, so the PDF is complete on disk
        // before the panel opens it.
        QPdfWriter writer(f.DocFolder + QStringLiteral("/R1_2_1_定界图.pdf"));
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("勘测定界图"));
    }
    AddPage(f, 2, 1, QStringLiteral("R1_2_1_定界图.pdf"));

    // The host is declared before the panel so that the panel is destroyed first; in the other
    // order the host would delete a child that lives on the stack.
    QWidget host;
    TImpDocCasePanel panel(&host);
    QVERIFY(panel.Load(f.Item()));
    QTreeWidget* tree = panel.DocTree();
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("建设用地申请表"));
    QCOMPARE(panel.DocumentList()->objectName(), QStringLiteral("ImpDocPanel"));
    QCOMPARE(panel.PagePanel()->objectName(), QStringLiteral("ImpPagePanel"));

    TScriptedPrompter prompter;
    QSignalSpy selected(&panel, &TCaseDocPanel::DocumentSelected);
    panel.SelectDocument(0);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(panel.PageList()->count(), 1);
    // The list drops the R1_1_1_ prefix of the stored file name.
    QCOMPARE(panel.PageList()->item(0)->text(), QStringLiteral("申请表.jpg"));
    QVERIFY(!panel.ImageLabel()->pixmap().isNull());
    panel.ActualSize();
    QCOMPARE(panel.ImageLabel()->pixmap().size(), QSize(400, 300));
    // One step in multiplies by 1.25, 400 to 500, and one step out returns to 400.
    panel.ZoomIn();
    QCOMPARE(panel.ImageLabel()->pixmap().width(), 500);
    panel.ZoomOut();
    QCOMPARE(panel.ImageLabel()->pixmap().width(), 400);

    panel.SelectDocument(1);
    QCOMPARE(panel.PdfView()->document()->status(), QPdfDocument::Status::Ready);
    QCOMPARE(panel.PdfView()->document()->pageCount(), 1);

    // A document without pages says so.
    panel.SelectDocument(2);
    QCOMPARE(panel.PageList()->count(), 0);
    QVERIFY(!panel.PagePanel()->findChild<QLabel*>(QStringLiteral("NoPagesLabel"))->isHidden());
    QCOMPARE(prompter.Calls().size(), 0);

    // "刷新" reads the documents again.
    f.Rec(QStringLiteral(
        "insert into toRecImpDoc(RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocCount, DisplayOrder) "
        "values(1, 4, 0, '补充材料', 1, 3)"));
    // The tree pointer taken before the refresh is used again, so the refresh must refill the same
    // widget: 3 rows become 4.
    panel.DocumentList()->findChild<QPushButton*>(QStringLiteral("cxButton1"))->click();
    QCOMPARE(tree->topLevelItemCount(), 4);
}

void TestCaseDocPanel::missingFilesAreReported() {
    TDocCaseFixture f;
    QCOMPARE(f.Setup(), QString());
    QDir().mkpath(f.DocFolder);
    f.Rec(QStringLiteral(
        "insert into toRecImpDoc(RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocCount, DisplayOrder) "
        "values(1, 1, 1001, '建设用地申请表', 1, 0)"));
    // The row names a file that is never written.
    AddPage(f, 1, 1, QStringLiteral("R1_1_1_不见了.jpg"));
    QWidget host;
    TImpDocCasePanel panel(&host);
    QVERIFY(panel.Load(f.Item()));
    TScriptedPrompter prompter;
    panel.SelectDocument(0);
    QCOMPARE(prompter.Texts().size(), 2);
    QVERIFY(prompter.Texts().at(0).startsWith(QStringLiteral("获取以下文件失败：")));
    QVERIFY(prompter.Texts().at(0).contains(QStringLiteral("不见了.jpg")));
    QCOMPARE(prompter.Texts().at(1), QStringLiteral("该要件对应的文件已不存在或不可访问！"));
}

void TestCaseDocPanel::noDocumentFolderPathHidesThePanel() {
    TDocCaseFixture f;
    QCOMPARE(f.Setup(), QString());
    // Setup sets the current file, so it has to be cleared afterwards.
    AppState().CurrentRecFile.clear();
    QWidget host;
    TImpDocCasePanel panel(&host);
    QVERIFY(!panel.Load(f.Item()));
    QCOMPARE(panel.DocTree()->topLevelItemCount(), 0);
}

QTEST_MAIN(TestCaseDocPanel)
#include "tst_case_doc_panel.moc"
