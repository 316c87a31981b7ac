// The pages of the documents work set, driven without a window: naming, the size
// limit, numbering, removing, saving with its failures, edited pages, working copies.

#include "data/utImpDocFiles.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "qxDocCaseFixture.h"

#include <QFileInfo>
#include <QTest>

// Cases for the document pages, run by Qt Test: every private slot other than init, cleanup and
// the _data tables is one case, with init before it and cleanup after it, once per data row. A
// case usually writes rows and stored files through F, opens the set, drives it, saves, and then
// compares three places: the set's own lists, the database text and the files in the document
// folder. Messages that the set shows are collected in P. Rows belong before OpenSet, unless the
// case wants a change that the set has not seen.
class TestImpDocPages : public TWorkSetTestBase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void firstImportedAndScannedPage();
    // Qt Test finds this table by its name, the case's name plus _data. Renaming one without the
    // other leaves the QFETCH calls with no data to read.
    void sizeLimit_data();
    void sizeLimit();
    void unstorableFilesAreReported();
    void nextPageNumber();
    void pageNumberOfRemovedPageStaysTaken();
    void currentPageAfterDelete_data();
    void currentPageAfterDelete();
    void removingStoredPage();
    void removingNewPage();
    void failingCopyIsReportedAndRetried();
    void databaseFailureKeepsFiles();
    void failedSynchronisationLeavesEverythingAsBefore();
    void deletingDocumentWithTwoUnsavedPages();
    void deletingDocumentWithStoredPages();
    void editedStoredPageReplacesItsFile();
    void failedReplacementKeepsTheOldFile();
    void editedThenRemovedPageLosesItsFile();
    void fetchingWorkingCopies();
    void hostileLocationsStayInside();
};

// StartCase hands back an error text, empty when the case is ready. The check has to stand in init
// itself, because a failing QVERIFY2 returns only from the function it is in; Qt Test then skips
// the case instead of running it on a half-built fixture.
void TestImpDocPages::init() {
    const QString error = StartCase();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestImpDocPages::cleanup() {
    EndCase();
}

void TestImpDocPages::firstImportedAndScannedPage() {
    F->AddDocRow(3, QStringLiteral("土地权属证明材料"), 1003);
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(3);
    w.AddPagesFromFiles(doc, {Source(QStringLiteral("scan 1.TIF"), "tif")});
    QCOMPARE(doc->Pages.size(), 1);
    TImpDocPage* first = doc->Pages.at(0).get();
    // The name is R, the record number 1, the document number 3 and the page number 1, joined by
    // underscores, followed by the source name. The blank and the upper-case extension of the
    // source survive unchanged.
    QCOMPARE(first->ImpDocFileName, QStringLiteral("R1_3_1_scan 1.TIF"));
    QCOMPARE(first->ImpDocStorageLoc, QStringLiteral("a\\R1_3_1_scan 1.TIF"));
    QCOMPARE(first->ImpDocPrefix, QStringLiteral("R1_3_1_"));
    // The content number stays 0 until the save gives one out; the rows read back below carry 1
    // and 2.
    QCOMPARE(first->ImpDocContentID, 0);
    QCOMPARE(doc->CurPage, 1);
    QCOMPARE(w.PageTexts(doc), QStringList({QStringLiteral("scan 1.TIF")}));
    QVERIFY(QFileInfo::exists(w.WorkFolder() + QStringLiteral("/R1_3_1_scan 1.TIF")));

    // A scanned page: the scanner writes the working copy, then hands over its name.
    const QString scanName = w.NewPageFileName(doc, ImpDocFiles::ScanSourceName(w.NextPageNumber(doc)));
    QCOMPARE(scanName, QStringLiteral("R1_3_2_S2.jpg"));
    TDocCaseFixture::WriteFile(w.WorkFolder() + u'/' + scanName, "jpeg");
    TImpDocPage* second = w.AddPageFile(doc, scanName);
    QCOMPARE(second->ImpDocPage, 2);
    QCOMPARE(doc->CurPage, 2);
    QVERIFY(w.Save());
    QCOMPARE(TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_3_1_scan 1.TIF")),
             QByteArray("tif"));
    QCOMPARE(TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_3_2_S2.jpg")), QByteArray("jpeg"));
    // RecText puts a bar between columns and a line break between rows. The first row therefore
    // reads document 3, page 1, save type 0, the location with its single backslash, content
    // number 1 and part 1.
    QCOMPARE(F->RecText("select ImpDocNum, ImpDocPage, ImpDocSaveType, ImpDocStorageLoc, ImpDocContentID, "
                        "PartID from toRecImpDocPage order by ImpDocPage"),
             QStringLiteral("3|1|0|a\\R1_3_1_scan 1.TIF|1|1\n3|2|0|a\\R1_3_2_S2.jpg|2|1"));
    QCOMPARE(F->RecText("select ImpDocPages from toRecImpDoc"), QStringLiteral("2"));
    QVERIFY(!w.Modified());
    // A successful save moves the pages from the new ones to the loaded ones, so a second save
    // would have nothing to store.
    QCOMPARE(w.LoadedPages().size(), 2);
    QVERIFY(w.NewPages().isEmpty());
}

// The limit counts decimal megabytes and includes its last byte: option 2 allows 2 * 1,000,000 =
// 2,000,000 bytes, so 2,000,001 is refused and so is 2 * 1024 * 1024 = 2,097,152. A missing option
// row and the value 0 both mean that there is no limit.
void TestImpDocPages::sizeLimit_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    // The qint64 casts are needed because Qt Test checks each value against the type of its
    // column, and a plain int would not match.
    QTest::newRow("2 MB, one byte over") << "2" << qint64(2000001) << false;
    QTest::newRow("2 MB, exactly") << "2" << qint64(2000000) << true;
    QTest::newRow("2 MB is not 2 MiB") << "2" << qint64(2097152) << false;
    QTest::newRow("no option row") << "" << qint64(2000001) << true;
    QTest::newRow("option 0") << "0" << qint64(2000001) << true;
}

void TestImpDocPages::sizeLimit() {
    QFETCH(QString, option);
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    // An empty option stands for a database without the row, which is a different state from a row
    // holding 0.
    if (option.isEmpty())
        F->Main("delete from tcSysInfoOption where OptionID = 7");
    else
        F->Main(QStringLiteral("update tcSysInfoOption set IntOption = %1 where OptionID = 7").arg(option));
    F->AddDocRow(1, QStringLiteral("申请书"));
    TImpDocWorkSet& w = OpenSet();
    // Only the length matters here, so the file is resized and not filled. The inner block closes
    // it before the set reads its size.
    const QString big = Sources.filePath(QStringLiteral("big scan.jpg"));
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size));
    }
    const QString small = Source(QStringLiteral("small.jpg"));
    // The big file comes first, so a refusal that ended the whole run would also lose the small
    // one and show up below.
    w.AddPagesFromFiles(w.FindDocument(1), {big, small});
    const QStringList pages = w.PageTexts(w.FindDocument(1));
    if (accepted) {
        QCOMPARE(pages, QStringList({QStringLiteral("big scan.jpg"), QStringLiteral("small.jpg")}));
        QVERIFY(P->Calls().isEmpty());
    } else {
        // The others are added; the refused ones are reported together afterwards.
        QCOMPARE(pages, QStringList({QStringLiteral("small.jpg")}));
        QCOMPARE(P->Calls().size(), 1);
        QCOMPARE(P->Calls().at(0).Kind, TMsgKind::Information);
        // The text is compared whole: the full source path in quotes, a carriage return, then the
        // limit as 2M, taken from the option value.
        QCOMPARE(P->Calls().at(0).Text,
                 QStringLiteral("文件：\"") + big +
                     QStringLiteral("\"\r文件大小超出系统规定的最大值:2M, 不能添加到系统中。"));
        // The refused file took no page number.
        QCOMPARE(w.FindDocument(1)->Pages.at(0)->ImpDocPage, 1);
    }
}

void TestImpDocPages::unstorableFilesAreReported() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    TImpDocWorkSet& w = OpenSet();
    const QString missing = Sources.filePath(QStringLiteral("missing.jpg"));
    // With its extension the name has 244 characters: short enough for the source file to be
    // created, yet the set does not take it as a page.
    const QString longName = Source(QString(240, u'n') + QStringLiteral(".jpg"));
    w.AddPagesFromFiles(w.FindDocument(1), {missing, Source(QStringLiteral("ok.jpg")), longName});
    QCOMPARE(w.PageTexts(w.FindDocument(1)), QStringList({QStringLiteral("ok.jpg")}));
    // Both failures share one message, each path preceded by a line break pair, in the order in
    // which the files were given. The good file between them is still added.
    QCOMPARE(P->Texts(), QStringList({QStringLiteral("以下文件添加失败:\n\r") + missing +
                                      QStringLiteral("\n\r") + longName}));
    QCOMPARE(P->Calls().at(0).Kind, TMsgKind::Warning);
    // Files that failed leave no row behind in the pages data; the single record is that of
    // ok.jpg.
    QCOMPARE(w.PagesData()->RecordCount(), 1);
}

void TestImpDocPages::nextPageNumber() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 1, "a");
    F->StorePage(1, 2, QStringLiteral("b.jpg"), 2, "b");
    F->StorePage(1, 7, QStringLiteral("c.jpg"), 3, "c");
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    // The next number is the highest one plus one: 7 + 1 = 8. Counting the pages would give 4 and
    // filling the gap would give 3.
    QCOMPARE(w.NextPageNumber(doc), 8);
    w.AddPagesFromFiles(doc, {Source(QStringLiteral("d.jpg"))});
    QCOMPARE(doc->Pages.last()->ImpDocFileName, QStringLiteral("R1_1_8_d.jpg"));
    // Without a document the answer is 1, the same as for a document that has no pages yet.
    QCOMPARE(w.NextPageNumber(nullptr), 1);
    TImpDoc* empty = w.AddDocument(QStringLiteral("空"), w.NextDocumentNumber(), QString(), 1, 0);
    QCOMPARE(w.NextPageNumber(empty), 1);
}

void TestImpDocPages::pageNumberOfRemovedPageStaysTaken() {
    // Removing the highest stored page before the save must not hand its number (and
    // so its key and file name) to a new page.
    F->AddDocRow(1, QStringLiteral("申请书"));
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 1, "a");
    F->StorePage(1, 2, QStringLiteral("a.jpg"), 2, "old");
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    // The order matters: ShowPage takes no document and works on the current one, and
    // DeleteCurrentPage removes the page shown last. Page 2 is therefore the one that goes.
    w.SetCurrentDocument(doc);
    w.ShowPage(2);
    w.DeleteCurrentPage(doc);
    w.AddPagesFromFiles(doc, {Source(QStringLiteral("a.jpg"), "new")});
    // The removed page 2 still counts until the save, so the new page gets 2 + 1 = 3. With number
    // 2 it would be named R1_1_2_a.jpg, the very file that the save is about to delete.
    QCOMPARE(doc->Pages.last()->ImpDocPage, 3);
    QVERIFY(w.Save());
    // Saving does not close the gap: the remaining page stays 1 and the new one stays 3.
    QCOMPARE(F->RecText("select ImpDocPage, ImpDocStorageLoc from toRecImpDocPage order by ImpDocPage"),
             QStringLiteral("1|a\\R1_1_1_a.jpg\n3|a\\R1_1_3_a.jpg"));
    QVERIFY(!QFileInfo::exists(F->DocFolder + QStringLiteral("/R1_1_2_a.jpg")));
    QCOMPARE(TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_1_3_a.jpg")), QByteArray("new"));
}

// The column "after" is a position in the list, not a page number. Deleting the middle one of
// pages 1, 2, 3 leaves 1 and 3 with position 2 current, which is now the page numbered 3. Deleting
// the last page steps back from 3 to 2, and deleting the only page gives 0, meaning no current
// page.
void TestImpDocPages::currentPageAfterDelete_data() {
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("left");
    QTest::newRow("only page") << 1 << 1 << 0 << "";
    QTest::newRow("last page") << 3 << 3 << 2 << "1,2";
    QTest::newRow("first page") << 3 << 1 << 1 << "2,3";
    QTest::newRow("middle page") << 3 << 2 << 2 << "1,3";
}

void TestImpDocPages::currentPageAfterDelete() {
    QFETCH(int, pages);
    QFETCH(int, shown);
    QFETCH(int, after);
    QFETCH(QString, left);
    F->AddDocRow(1, QStringLiteral("申请书"));
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    QStringList files;
    for (int i = 1; i <= pages; ++i)
        files << Source(QStringLiteral("p%1.jpg").arg(i));
    w.AddPagesFromFiles(doc, files);
    w.SetCurrentDocument(doc);
    bool fetched = false;
    // The pages are fresh, so position and page number still agree and the same value can be used
    // for both. The flag starts as false, so that a true afterwards must come from ShowPage.
    QCOMPARE(w.ShowPage(shown, &fetched)->ImpDocPage, shown);
    QVERIFY(fetched);
    w.DeleteCurrentPage(doc);
    QCOMPARE(doc->CurPage, after);
    QStringList numbers;
    for (const TImpDocPagePtr& p : doc->Pages)
        numbers << QString::number(p->ImpDocPage);
    QCOMPARE(numbers.join(u','), left);
    // A page number outside the list shows page 1.
    if (!doc->Pages.isEmpty()) {
        QCOMPARE(w.ShowPage(99), doc->Pages.at(0).get());
        QCOMPARE(doc->CurPage, 1);
    } else {
        // With no pages left there is nothing to fall back to, and ShowPage returns null; callers
        // have to check for that.
        QVERIFY(!w.ShowPage(1));
    }
}

void TestImpDocPages::removingStoredPage() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 1, "a");
    F->StorePage(1, 2, QStringLiteral("b.jpg"), 2, "b");
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    w.SetCurrentDocument(doc);
    w.ShowPage(1);
    // Showing the page has fetched its stored file into the work folder. The path is taken now
    // because the page leaves the document's list with the delete.
    const QString copy = w.WorkingCopyPath(doc->Pages.at(0).get());
    QVERIFY(QFileInfo::exists(copy));
    w.DeleteCurrentPage(doc);
    // The working copy goes now; the row and the stored file at the save.
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(w.RemovedPages().size(), 1);
    QCOMPARE(F->RecText("select count(*) from toRecImpDocPage"), QStringLiteral("2"));
    QVERIFY(QFileInfo::exists(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg")));
    QVERIFY(w.Save());
    QVERIFY(!QFileInfo::exists(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg")));
    QVERIFY(QFileInfo::exists(F->DocFolder + QStringLiteral("/R1_1_2_b.jpg")));
    // The result is the page number 2, not a count: the remaining page keeps its number, while the
    // document row's page count drops to 1.
    QCOMPARE(F->RecText("select ImpDocPage from toRecImpDocPage"), QStringLiteral("2"));
    QCOMPARE(F->RecText("select ImpDocPages from toRecImpDoc"), QStringLiteral("1"));
    QVERIFY(w.RemovedPages().isEmpty());
}

void TestImpDocPages::removingNewPage() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    w.AddPagesFromFiles(doc, {Source(QStringLiteral("a.jpg"))});
    const QString copy = w.WorkingCopyPath(doc->Pages.at(0).get());
    // Adding a page writes its row into the pages data at once, long before the database sees it,
    // so the delete has to take this row out again.
    QCOMPARE(w.PagesData()->RecordCount(), 1);
    w.DeleteCurrentPage(doc);
    // Only its working copy and its row go; nothing waits for the save.
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(w.PagesData()->RecordCount(), 0);
    QVERIFY(w.NewPages().isEmpty());
    QVERIFY(w.RemovedPages().isEmpty());
    // With the page gone before it was ever stored, the save still succeeds and leaves both the
    // table and the folder empty.
    QVERIFY(w.Save());
    QCOMPARE(F->RecText("select count(*) from toRecImpDocPage"), QStringLiteral("0"));
    QVERIFY(QDir(F->DocFolder).entryList(QDir::Files).isEmpty());
}

void TestImpDocPages::failingCopyIsReportedAndRetried() {
    F->AddDocRow(3, QStringLiteral("申请书"));
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(3);
    w.AddPagesFromFiles(doc, {Source(QStringLiteral("a.jpg"), "A"), Source(QStringLiteral("b.jpg"), "B")});
    // Something in the way of the second page's file: it cannot be put in place.
    const QString blocker = F->DocFolder + QStringLiteral("/R1_3_2_b.jpg");
    // A folder that is not empty stands under the name the second page needs, so no file can take
    // its place. The first page, R1_3_1_a.jpg, has a free way, which shows whether the save undoes
    // what it could already do.
    QVERIFY(QDir().mkpath(blocker + QStringLiteral("/inside")));
    QVERIFY(!w.Save());
    QCOMPARE(P->Calls().size(), 1);
    QCOMPARE(P->Calls().at(0).Kind, TMsgKind::Error);
    QVERIFY(P->Texts().at(0).startsWith(QStringLiteral("要件保存失败")));
    QVERIFY(P->Texts().at(0).contains(QStringLiteral("R1_3_2_b.jpg")));
    // Nothing was written: no row, no page file, no temporary file.
    QCOMPARE(F->RecText("select count(*) from toRecImpDocPage"), QStringLiteral("0"));
    // The listing takes files only, so the blocking folder does not appear in it and the expected
    // list is empty.
    QCOMPARE(QDir(F->DocFolder).entryList(QDir::Files), QStringList());
    QVERIFY(w.Modified());
    QCOMPARE(w.NewPages().size(), 2);
    // The working copies must outlive the failed save, since the retry stores the pages from them.
    for (const TImpDocPagePtr& page : w.NewPages())
        QVERIFY(QFileInfo::exists(w.WorkingCopyPath(page.get())));

    // The way is free again: the next save stores both.
    QVERIFY(QDir(blocker).removeRecursively());
    // Without this the message of the first save would still be in the list and the check for a
    // quiet retry would fail.
    P->Clear();
    QVERIFY(w.Save());
    QVERIFY(P->Calls().isEmpty());
    QCOMPARE(TDocCaseFixture::ReadFile(blocker), QByteArray("B"));
    QCOMPARE(TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_3_1_a.jpg")), QByteArray("A"));
    // The content numbers start at 1 as if the failed save had never happened; it used up none of
    // them.
    QCOMPARE(F->RecText("select ImpDocPage, ImpDocContentID from toRecImpDocPage order by ImpDocPage"),
             QStringLiteral("1|1\n2|2"));
    QVERIFY(!w.Modified());
    QVERIFY(w.NewPages().isEmpty());
}

void TestImpDocPages::databaseFailureKeepsFiles() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 1, "a");
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    w.SetCurrentDocument(doc);
    w.ShowPage(1);
    w.DeleteCurrentPage(doc);
    // The removed page 1 still counts, so b.jpg becomes page 2. That is the number taken by the
    // row inserted next.
    w.AddPagesFromFiles(doc, {Source(QStringLiteral("b.jpg"))});
    // Someone else wrote the row the new page needs: the write fails as a whole.
    F->Rec("insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocStorageLoc) values (1, 1, 2, "
           "'a\\R1_1_2_other.jpg')");
    QVERIFY(!w.Save());
    QCOMPARE(P->Calls().size(), 1);
    QCOMPARE(P->Calls().at(0).Kind, TMsgKind::Error);
    // The removed page's file stays as long as its row does; the new page's file did
    // not reach the folder.
    QVERIFY(QFileInfo::exists(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg")));
    QCOMPARE(QDir(F->DocFolder).entryList(QDir::Files), QStringList({QStringLiteral("R1_1_1_a.jpg")}));
    // Row 1 is still there although its page was removed in the set, and row 2 is the foreign one:
    // the deletion was undone together with the failed insert.
    QCOMPARE(F->RecText("select ImpDocPage from toRecImpDocPage order by ImpDocPage"),
             QStringLiteral("1\n2"));
    QVERIFY(w.Modified());
    // With the obstacle gone the same save goes through.
    F->Rec("delete from toRecImpDocPage where ImpDocPage = 2");
    QVERIFY(w.Save());
    QVERIFY(!QFileInfo::exists(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg")));
    QVERIFY(QFileInfo::exists(F->DocFolder + QStringLiteral("/R1_1_2_b.jpg")));
    QCOMPARE(F->RecText("select ImpDocPage from toRecImpDocPage"), QStringLiteral("2"));
}

// The sheets' document fields cannot be set (a sheet table the configuration names
// is missing from the case): the save stops as a whole, so no page row is left
// naming a file that was never stored and the clerk can save again once it is mended.
void TestImpDocPages::failedSynchronisationLeavesEverythingAsBefore() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 1, "old");
    // The stored page count is made to agree with the one stored page before the set opens.
    F->Rec("update toRecImpDoc set ImpDocPages = 1");
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    w.SetCurrentDocument(doc);
    TImpDocPage* page = w.ShowPage(1);
    TDocCaseFixture::WriteFile(w.WorkingCopyPath(page), "rotated");
    // Reporting the edit puts the stored page among the new ones, next to b.jpg added below. That
    // is why two pages are waiting after the failed save.
    w.PageEdited(page);
    w.AddPagesFromFiles(doc, {Source(QStringLiteral("b.jpg"), "B")});
    // All columns of both tables are kept as text, so a change to any field by the failed save
    // shows up, not just a row too many or too few.
    const QString before =
        F->RecText("select * from toRecImpDocPage") + F->RecText("select * from toRecImpDoc");

    // Renaming the table makes the step for the sheets fail while the pages themselves could be
    // stored. The error message has to name the table.
    F->Rec("alter table tbJsydFjhd rename to tbJsydFjhdAway");
    QVERIFY(!w.Save());
    QCOMPARE(P->Calls().size(), 1);
    QCOMPARE(P->Calls().at(0).Kind, TMsgKind::Error);
    QVERIFY(P->Texts().at(0).contains(QStringLiteral("tbJsydFjhd")));
    QCOMPARE(F->RecText("select * from toRecImpDocPage") + F->RecText("select * from toRecImpDoc"), before);
    QCOMPARE(QDir(F->DocFolder).entryList(QDir::Files), QStringList({QStringLiteral("R1_1_1_a.jpg")}));
    QCOMPARE(TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg")), QByteArray("old"));
    QVERIFY(w.Modified());
    QCOMPARE(w.NewPages().size(), 2);
    // The edit exists only in the working copy at this point; losing it here would leave the retry
    // nothing to store.
    QCOMPARE(TDocCaseFixture::ReadFile(w.WorkingCopyPath(page)), QByteArray("rotated"));

    F->Rec("alter table tbJsydFjhdAway rename to tbJsydFjhd");
    P->Clear();
    QVERIFY(w.Save());
    QVERIFY(P->Calls().isEmpty());
    QCOMPARE(TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg")),
             QByteArray("rotated"));
    QCOMPARE(TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_1_2_b.jpg")), QByteArray("B"));
    // The edited page does not keep content number 1: it gets the next one, 2, and the new page
    // gets 3.
    QCOMPARE(F->RecText("select ImpDocPage, ImpDocContentID from toRecImpDocPage order by ImpDocPage"),
             QStringLiteral("1|2\n2|3"));
    QCOMPARE(QDir(F->DocFolder).entryList(QDir::Files).size(), 2);
}

void TestImpDocPages::deletingDocumentWithTwoUnsavedPages() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    F->AddDocRow(2, QStringLiteral("地图"));
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(2);
    w.AddPagesFromFiles(doc, {Source(QStringLiteral("a.jpg")), Source(QStringLiteral("b.jpg"))});
    // The paths are collected first, because the document and its pages are gone after
    // DeleteDocument and doc must not be used any more. With two pages, a removal that skipped the
    // neighbour of a removed page would leave one copy behind for the loop below to find.
    const QStringList copies{w.WorkingCopyPath(doc->Pages.at(0).get()),
                             w.WorkingCopyPath(doc->Pages.at(1).get())};
    w.SetCurrentDocument(doc);
    QVERIFY(w.DeleteDocument(2));
    // Deleting the document that is current also clears the current document, so no caller is left
    // with a pointer to it.
    QVERIFY(!w.CurrentDocument());
    QVERIFY(!w.FindDocument(2));
    QCOMPARE(w.PagesData()->RecordCount(), 0);
    QVERIFY(w.NewPages().isEmpty());
    QVERIFY(w.RemovedPages().isEmpty());
    for (const QString& copy : copies)
        QVERIFY(!QFileInfo::exists(copy));
    // Deleting a number that no longer exists is answered with false.
    QVERIFY(!w.DeleteDocument(2));
    QVERIFY(w.Save());
    QCOMPARE(F->RecText("select ImpDocNum from toRecImpDoc"), QStringLiteral("1"));
    QCOMPARE(F->RecText("select count(*) from toRecImpDocPage"), QStringLiteral("0"));
}

void TestImpDocPages::deletingDocumentWithStoredPages() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 1, "a");
    F->StorePage(1, 2, QStringLiteral("b.jpg"), 2, "b");
    TImpDocWorkSet& w = OpenSet();
    // Neither the document nor a page has been made current here; the stored pages still go to the
    // removed ones, and their files wait there for the save.
    QVERIFY(w.DeleteDocument(1));
    QCOMPARE(w.RemovedPages().size(), 2);
    QVERIFY(QFileInfo::exists(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg")));
    QVERIFY(w.Save());
    QCOMPARE(F->RecText("select count(*) from toRecImpDoc"), QStringLiteral("0"));
    QCOMPARE(F->RecText("select count(*) from toRecImpDocPage"), QStringLiteral("0"));
    QVERIFY(QDir(F->DocFolder).entryList(QDir::Files).isEmpty());
}

void TestImpDocPages::editedStoredPageReplacesItsFile() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    // The content numbers 5 and 6 are chosen away from the page numbers, so the two cannot be
    // confused in the result: the edited page must end up with 6 + 1 = 7, and the untouched one
    // must stay at 6.
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 5, "old");
    F->StorePage(1, 2, QStringLiteral("b.jpg"), 6, "b");
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    w.SetCurrentDocument(doc);
    TImpDocPage* page = w.ShowPage(1);
    // The image edit writes the working copy, then tells the set.
    TDocCaseFixture::WriteFile(w.WorkingCopyPath(page), "rotated");
    w.PageEdited(page);
    // A page may be edited several times before a save; the second report must not list it again,
    // or the save would store it twice.
    w.PageEdited(page);
    QCOMPARE(w.NewPages().size(), 1);
    QVERIFY(w.Modified());
    QVERIFY(w.Save());
    QCOMPARE(TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg")),
             QByteArray("rotated"));
    QCOMPARE(F->RecText("select ImpDocPage, ImpDocStorageLoc, ImpDocContentID from toRecImpDocPage order by "
                        "ImpDocPage"),
             QStringLiteral("1|a\\R1_1_1_a.jpg|7\n2|a\\R1_1_2_b.jpg|6"));
    // The page object gets the new content number along with the row, so the set in memory and the
    // database agree without loading again.
    QCOMPARE(page->ImpDocContentID, 7);
    // Nothing else is left in the document folder (no temporary file).
    QCOMPARE(QDir(F->DocFolder).entryList(QDir::Files).size(), 2);
}

void TestImpDocPages::failedReplacementKeepsTheOldFile() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 1, "old");
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    w.SetCurrentDocument(doc);
    TImpDocPage* page = w.ShowPage(1);
    TDocCaseFixture::WriteFile(w.WorkingCopyPath(page), "rotated");
    w.PageEdited(page);
    // The edited copy is lost before the save: the stored page stays as it was.
    QFile::remove(w.WorkingCopyPath(page));
    QVERIFY(!w.Save());
    // A lost working copy gives its own message, listing the page by its file name and not by a
    // path, with a line break pair before and after it.
    QCOMPARE(P->Texts(), QStringList({QStringLiteral("以下文件保存失败:\n\rR1_1_1_a.jpg\n\r")}));
    QCOMPARE(TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg")), QByteArray("old"));
    QCOMPARE(QDir(F->DocFolder).entryList(QDir::Files).size(), 1);
    QVERIFY(w.Modified());
    // Written again, the retry replaces it.
    TDocCaseFixture::WriteFile(w.WorkingCopyPath(page), "rotated again");
    // The page was still waiting after the failed save, so writing the copy again is enough;
    // PageEdited is not called a second time.
    QVERIFY(w.Save());
    QCOMPARE(TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg")),
             QByteArray("rotated again"));
}

void TestImpDocPages::editedThenRemovedPageLosesItsFile() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 1, "old");
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    w.SetCurrentDocument(doc);
    w.PageEdited(w.ShowPage(1));
    w.DeleteCurrentPage(doc);
    // The edited page must leave the new ones when it is removed. Its working copy goes with the
    // delete, and a save that still listed it would look for a file that is no longer there.
    QVERIFY(w.NewPages().isEmpty());
    // Having a stored row and file, it has to wait among the removed pages, unlike a page that was
    // never saved.
    QCOMPARE(w.RemovedPages().size(), 1);
    QVERIFY(w.Save());
    QCOMPARE(F->RecText("select count(*) from toRecImpDocPage"), QStringLiteral("0"));
    QVERIFY(!QFileInfo::exists(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg")));
}

void TestImpDocPages::fetchingWorkingCopies() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 1, "a");
    F->StorePage(1, 2, QStringLiteral("gone.jpg"), 2, "g");
    // Save type 1 marks a page kept on a document server; the pages that this set stores itself
    // are written with 0.
    F->Rec(
        "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocSaveType, ImpDocStorageLoc) values "
        "(1, 1, 3, 1, 'a\\R1_1_3_server.jpg')");
    // The row of page 2 stays while its stored file goes, which makes this a fetch that must fail.
    QFile::remove(F->DocFolder + QStringLiteral("/R1_1_2_gone.jpg"));
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    // Missing files and pages of a document server are reported by name.
    const QStringList failed = w.FetchPages(doc);
    QCOMPARE(failed, QStringList({QStringLiteral("R1_1_2_gone.jpg"), QStringLiteral("R1_1_3_server.jpg")}));
    // The names are joined by a comma and a line break pair, with no comma after the last one.
    QCOMPARE(TImpDocWorkSet::FetchFailureText(failed),
             QStringLiteral("获取以下文件失败：\n\rR1_1_2_gone.jpg,\n\rR1_1_3_server.jpg"));
    // A fetched copy is reused until the set closes.
    TImpDocPage* first = doc->Pages.at(0).get();
    TDocCaseFixture::WriteFile(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg"), "changed outside");
    // The return value 1 means that a working copy is there, even though nothing was copied this
    // time. The content is still "a", not the text written outside since.
    QCOMPARE(w.FetchWorkingCopy(first), 1);
    QCOMPARE(TDocCaseFixture::ReadFile(w.WorkingCopyPath(first)), QByteArray("a"));
    w.SetCurrentDocument(doc);
    // The flag starts as true, so false afterwards proves that ShowPage set it. The page itself is
    // returned even when its file could not be fetched.
    bool fetched = true;
    QVERIFY(w.ShowPage(2, &fetched));
    QVERIFY(!fetched);
}

void TestImpDocPages::hostileLocationsStayInside() {
    // Locations written by someone else must not reach outside the case's folders.
    const QString outside = F->Dir.File(QStringLiteral("secret.txt"));
    TDocCaseFixture::WriteFile(outside, "secret");
    F->AddDocRow(1, QStringLiteral("申请书"));
    // The first location climbs out of its folder to the file written above; the second has two
    // dots where the file name should be and so names a folder.
    F->Rec("insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocStorageLoc, ImpDocContentID) "
           "values "
           "(1, 1, 1, '..\\secret.txt', 1), (1, 1, 2, 'a\\..', 2)");
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    // Both rows are loaded as pages all the same, so they can be seen and removed; it is the fetch
    // that turns the locations down with 0.
    QCOMPARE(doc->Pages.size(), 2);
    QCOMPARE(w.FetchWorkingCopy(doc->Pages.at(0).get()), 0);
    QCOMPARE(w.FetchWorkingCopy(doc->Pages.at(1).get()), 0);
    QVERIFY(!QFileInfo::exists(w.WorkFolder() + QStringLiteral("/secret.txt")));
    // Removing them deletes their rows and nothing outside.
    QVERIFY(w.DeleteDocument(1));
    QVERIFY(w.Save());
    QCOMPARE(TDocCaseFixture::ReadFile(outside), QByteArray("secret"));
    QCOMPARE(F->RecText("select count(*) from toRecImpDocPage"), QStringLiteral("0"));
    // Had the location ending in two dots been followed during the removal, it would have led to a
    // folder instead of a page file, so the record folder is checked as well.
    QVERIFY(QFileInfo(F->RecFolder).isDir());
    TImpDoc* other = w.AddDocument(QStringLiteral("另一个"), w.NextDocumentNumber(), QString(), 1, 0);
    // A new page's name that points out of the work folder raises an exception instead of a
    // message, and the document must be left without a half-added page.
    QVERIFY_THROWS_EXCEPTION(EQxError, w.AddPageFile(other, QStringLiteral("../x.jpg")));
    QVERIFY(other->Pages.isEmpty());
}

// This main creates a QCoreApplication, so the cases run without a display. The moc file has to be
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestImpDocPages)
#include "tst_impdoc_pages.moc"
