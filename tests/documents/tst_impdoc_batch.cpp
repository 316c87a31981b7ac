// Batch import of named page files: the naming rule, documents found or created by
// name, page numbers moved behind existing pages, the questions and the aborts.

#include "data/utImpDocFiles.h"
#include "qxDocCaseFixture.h"

#include <QtTest>

// Runs each import against a fresh test case and checks the outcome in several places: the return
// value, the work set in memory, the case database and the page files. A test seeds rows and
// stored pages through F, opens the work set, queues replies in P, and then hands ImportBatch the
// files made by Source. Replies must be queued before the import starts, because it asks its
// questions while it runs. The abort tests matter as much as the successful ones: they show that a
// refused batch leaves the case as it was.
class TestImpDocBatch : public TWorkSetTestBase {
    Q_OBJECT
private slots:
    void init() { QVERIFY2(StartCase().isEmpty(), "case"); }
    void cleanup() { EndCase(); }

    void namingRule_data();
    void namingRule();
    void twoPagesMakeOneNewDocument();
    void nameWithoutRuleIsADocumentOfItsOwn();
    void configuredTypeNamesTheNewDocument();
    void takenPageMovesBehindTheExistingPages();
    void shiftedPagesNeverShareANumber();
    void declinedCollisionChangesNothing();
    void duplicatePageNumbersAbortWithoutLeftovers();
    void oversizedFileIsAskedAbout_data();
    void oversizedFileIsAskedAbout();

private:
    // Gives one string per page in the form "page|location", sorted by page number, so last() is
    // the highest page number and not the page shown last. Empty parts are skipped so that a
    // document without pages gives an empty list instead of a list with one empty string.
    QStringList PageRows(int doc) const {
        return F
            ->RecText(QStringLiteral("select ImpDocPage, ImpDocStorageLoc from toRecImpDocPage where "
                                     "ImpDocNum = %1 order by ImpDocPage")
                          .arg(doc))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // Returns 0 when no document has the name, so callers test for a number above 0. Two documents
    // of the same name would give two lines, which toInt also turns into 0.
    int DocNumber(const QString& name) const {
        const QString n =
            F->RecText(QStringLiteral("select ImpDocNum from toRecImpDoc where ImpDocName = '%1'").arg(name));
        return n.isEmpty() ? 0 : n.toInt();
    }
};

void TestImpDocBatch::namingRule_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("rule");
    // The name is what stands before the bracket and the page is the number after the dash. The
    // text 原件1 before the dash and 扫描 after the underscore are dropped, which leaves 身份证明 and page
    // 2.
    QTest::newRow("ascii") << "身份证明(原件1-2)_扫描.jpg"
                           << "身份证明" << 2 << true;
    // Fullwidth brackets and the long dash count like the ASCII ones, and the page may have
    // several digits: 3—11 gives 11.
    QTest::newRow("fullwidth") << "土地证（3—11）_a.tif"
                               << "土地证" << 11 << true;
    QTest::newRow("fullwidth underscore") << "图（1-3）＿x.png"
                                          << "图" << 3 << true;
    // The opening bracket looks for "（" first, the closing one for "）"; each falls
    // back on its own.
    QTest::newRow("mixed brackets") << "甲（乙(1-4)_z.jpg"
                                    << "甲" << 4 << true;
    // From here on the names miss the rule. Such a file keeps its whole base name as the document
    // name, gets page 1 and reports false.
    QTest::newRow("no underscore") << "房产证.pdf"
                                   << "房产证" << 1 << false;
    QTest::newRow("page not a number") << "说明(a-x)_1.jpg"
                                       << "说明(a-x)_1" << 1 << false;
    QTest::newRow("no dash") << "图(12)_a.jpg"
                             << "图(12)_a" << 1 << false;
    QTest::newRow("no name") << "(1-2)_a.jpg"
                             << "(1-2)_a" << 1 << false;
    // Only the last extension is cut off, so a.b.jpg keeps the first dot in its name.
    QTest::newRow("two dots") << "a.b.jpg"
                              << "a.b" << 1 << false;
}

void TestImpDocBatch::namingRule() {
    QFETCH(QString, file);
    QFETCH(QString, document);
    QFETCH(int, page);
    QFETCH(bool, rule);
    const ImpDocFiles::TBatchName parsed = ImpDocFiles::ParseBatchName(file);
    QCOMPARE(parsed.DocumentName, document);
    QCOMPARE(parsed.Page, page);
    QCOMPARE(parsed.FollowsRule, rule);
}

void TestImpDocBatch::twoPagesMakeOneNewDocument() {
    TImpDocWorkSet& w = OpenSet();
    const int before = int(w.Rows().size());
    QVERIFY(w.ImportBatch({Source(QStringLiteral("营业执照(1-1)_a.jpg"), "one"),
                           Source(QStringLiteral("营业执照(1-2)_b.jpg"), "two")}));
    QCOMPARE(P->Unanswered(), 0);
    const int doc = DocNumber(QStringLiteral("营业执照"));
    QVERIFY(doc > 0);
    QCOMPARE(PageRows(doc), (QStringList{QStringLiteral("1|a\\R1_%1_1_营业执照(1-1)_a.jpg").arg(doc),
                                         QStringLiteral("2|a\\R1_%1_2_营业执照(1-2)_b.jpg").arg(doc)}));
    // The content is compared as well as the name, so that a mix-up of the two sources would show:
    // page 2 must hold "two".
    QCOMPARE(
        TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_%1_2_营业执照(1-2)_b.jpg").arg(doc)),
        QByteArray("two"));
    // Saved and rebuilt: nothing pending, the document has its row in the list.
    QVERIFY(!w.Modified());
    QCOMPARE(w.Rows().size(), before + 1);
    QCOMPARE(w.FindDocument(doc)->Pages.size(), 2);
    QCOMPARE(
        F->RecText(
            QStringLiteral("select ImpDocPages, ImpDocCount from toRecImpDoc where ImpDocNum = %1").arg(doc)),
        QStringLiteral("2|1"));
}

// The first name has no bracket at all and the second has a bracket without a page number. Neither
// is rejected and no question is expected; each becomes page 1 of a document named after its file.
void TestImpDocBatch::nameWithoutRuleIsADocumentOfItsOwn() {
    TImpDocWorkSet& w = OpenSet();
    QVERIFY(w.ImportBatch({Source(QStringLiteral("房产证.pdf")), Source(QStringLiteral("说明(a-x)_1.jpg"))}));
    QCOMPARE(PageRows(DocNumber(QStringLiteral("房产证"))).size(), 1);
    QVERIFY(PageRows(DocNumber(QStringLiteral("房产证"))).first().startsWith(u'1'));
    QCOMPARE(PageRows(DocNumber(QStringLiteral("说明(a-x)_1"))).size(), 1);
}

// The name before the bracket equals that of a configured document type, so the new document must
// carry that type's number, 1004, and not just the name.
void TestImpDocBatch::configuredTypeNamesTheNewDocument() {
    TImpDocWorkSet& w = OpenSet();
    QVERIFY(w.ImportBatch({Source(QStringLiteral("勘测定界图(1-1)_x.jpg"))}));
    QCOMPARE(F->RecText(QStringLiteral("select ImpDocID from toRecImpDoc where ImpDocName = '勘测定界图'")),
             QStringLiteral("1004"));
}

// Document 3 already has pages 1 to 3 and the file asks for page 2. After a yes the page gets 2 +
// 3 = 5, so number 4 stays unused.
void TestImpDocBatch::takenPageMovesBehindTheExistingPages() {
    F->AddDocRow(3, QStringLiteral("X"));
    for (int p = 1; p <= 3; ++p)
        F->StorePage(3, p, QStringLiteral("p%1.jpg").arg(p), p, "old");
    TImpDocWorkSet& w = OpenSet();
    P->Answer(TMsgResult::Yes); // the page number exists already
    QVERIFY(w.ImportBatch({Source(QStringLiteral("X(1-2)_c.jpg"), "new")}));
    QCOMPARE(P->Calls().size(), 1);
    QVERIFY(
        P->Calls().first().Text.contains(QStringLiteral("  X(1-2)_c.jpg 中的要件页号已存在于同名要件中")));
    QCOMPARE(PageRows(3).last(), QStringLiteral("5|a\\R1_3_5_X(1-2)_c.jpg"));
    // Shown after the existing pages.
    QCOMPARE(w.PageTexts(w.FindDocument(3)).last(), QStringLiteral("X(1-2)_c.jpg"));
}

// The file that names page 5 keeps it, and the shifted one goes on to 6. A shift must therefore
// look at the numbers claimed within the batch as well as those already stored; otherwise both
// files would end up as page 5.
void TestImpDocBatch::shiftedPagesNeverShareANumber() {
    F->AddDocRow(3, QStringLiteral("X"));
    for (int p = 1; p <= 3; ++p)
        F->StorePage(3, p, QStringLiteral("p%1.jpg").arg(p), p, "old");
    TImpDocWorkSet& w = OpenSet();
    P->Answer(TMsgResult::Yes);
    // Page 2 is taken and moves to 2 + 3 = 5, which the second file names itself.
    QVERIFY(w.ImportBatch({Source(QStringLiteral("X(1-5)_d.jpg")), Source(QStringLiteral("X(1-2)_c.jpg"))}));
    const QStringList rows = PageRows(3);
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows.at(3), QStringLiteral("5|a\\R1_3_5_X(1-5)_d.jpg"));
    QCOMPARE(rows.at(4), QStringLiteral("6|a\\R1_3_6_X(1-2)_c.jpg"));
}

// One no stops the whole batch. The second file collides with nothing and would have become
// document 4, yet it must not appear in memory or in the database either.
void TestImpDocBatch::declinedCollisionChangesNothing() {
    F->AddDocRow(3, QStringLiteral("X"));
    F->StorePage(3, 1, QStringLiteral("p1.jpg"), 1, "old");
    TImpDocWorkSet& w = OpenSet();
    const int rows = int(w.Rows().size());
    P->Answer(TMsgResult::No);
    QVERIFY(
        !w.ImportBatch({Source(QStringLiteral("X(1-1)_c.jpg")), Source(QStringLiteral("新件(1-1)_a.jpg"))}));
    QVERIFY(!w.Modified());
    QCOMPARE(w.Rows().size(), rows);
    QVERIFY(!w.FindDocument(4));
    QCOMPARE(PageRows(3).size(), 1);
    QCOMPARE(DocNumber(QStringLiteral("新件")), 0);
    // The number the aborted batch took is free again.
    QCOMPARE(w.NextDocumentNumber(), 4);
}

// Both 合同 files claim page 2 of a document that does not exist yet, so there is no existing page
// to move behind and the batch ends with a message instead of a question. The file for 其他 has no
// conflict and is dropped with them.
void TestImpDocBatch::duplicatePageNumbersAbortWithoutLeftovers() {
    TImpDocWorkSet& w = OpenSet();
    const int rows = int(w.Rows().size());
    QVERIFY(
        !w.ImportBatch({Source(QStringLiteral("合同(1-2)_a.jpg")), Source(QStringLiteral("合同(1-2)_b.jpg")),
                        Source(QStringLiteral("其他(1-1)_a.jpg"))}));
    QCOMPARE(P->Texts(), QStringList{QStringLiteral("要件下存在相同页号的要件页,无法批量添加要件页！")});
    QCOMPARE(w.Documents().size(), 0);
    QCOMPARE(w.Rows().size(), rows);
    QVERIFY(!w.Modified());
    // The record data behind the work set is checked apart from the document list, since a record
    // left there could still be written by a later save.
    QCOMPARE(w.DocumentsData()->RecordCount(), 0);
    QCOMPARE(w.PagesData()->RecordCount(), 0);
    QCOMPARE(F->RecText(QStringLiteral("select count(*) from toRecImpDoc")), QStringLiteral("0"));
    // No page file is left; the folder holds only its owner's lock.
    QCOMPARE(QDir(w.WorkFolder()).entryList(QDir::Files), QStringList{QStringLiteral("owner.lock")});
}

void TestImpDocBatch::oversizedFileIsAskedAbout_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes imports the others") << true;
    QTest::newRow("no imports nothing") << false;
}

void TestImpDocBatch::oversizedFileIsAskedAbout() {
    QFETCH(bool, yes);
    // Option 7 holds the size limit in MB. It is deleted first so that exactly one row remains,
    // and set before OpenSet so that the work set sees it.
    F->Main(QStringLiteral("delete from tcSysInfoOption where OptionID = 7"));
    F->Main(QStringLiteral("insert into tcSysInfoOption (OptionID, IntOption) values (7, 1)"));
    TImpDocWorkSet& w = OpenSet();
    QCOMPARE(w.MaxFileSizeMB(), 1);
    P->Answer(yes ? TMsgResult::Yes : TMsgResult::No);
    // 1,500,000 bytes exceed the limit of 1 MB whether a megabyte is counted as 1,000,000 or
    // 1,048,576 bytes.
    const bool imported = w.ImportBatch({Source(QStringLiteral("大图(1-1)_a.jpg"), QByteArray(1500000, 'x')),
                                         Source(QStringLiteral("小图(1-1)_a.jpg"), "small")});
    QCOMPARE(imported, yes);
    QCOMPARE(P->Calls().size(), 1);
    QCOMPARE(P->Calls().first().Text,
             QStringLiteral("要件文件名  大图(1-1)_a.jpg 不符合命名规则或文件过大，如果继续增加要件，"
                            "系统将忽略这些文件。继续吗？"));
    // The small file follows the answer, while the oversized one is left out in both cases.
    QCOMPARE(DocNumber(QStringLiteral("小图")) > 0, yes);
    QCOMPARE(DocNumber(QStringLiteral("大图")), 0);
}

QTEST_MAIN(TestImpDocBatch)
#include "tst_impdoc_batch.moc"
