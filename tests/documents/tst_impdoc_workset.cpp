// The work set of the documents window, driven without a window: opening, rows,
// groups, adding, deleting and editing documents, validation, ordering, closing.

#include "data/utImpDocFiles.h"
#include "data/utSortUtils.h"
#include "documents/utImpDocRecovery.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "qxDocCaseFixture.h"

#include <QFileInfo>
#include <QTest>

namespace {

// Reverses the items it is shown.
class TReverseDialog : public TOrderDialog {
public:
    // The texts as they arrived, before the reversal. Empty means that the dialog has not been
    // run, which the reorder tests use to show that a question or a failed check came first.
    QStringList Texts;
    // The answer of the dialog; false plays a user who cancels.
    bool Confirm = true;
    // The list is changed in place through the reference, as a user dragging items would leave it.
    // Texts is cleared first, so it describes only the latest run.
    bool Execute(const QString&, const QString&, QList<TSortItem>& items) override {
        Texts.clear();
        for (const TSortItem& i : items)
            Texts << i.Text;
        // The reversal also happens when Confirm is false. A caller that ignored the result would
        // then apply the order, and reorderDocuments would see it.
        std::reverse(items.begin(), items.end());
        return Confirm;
    }
};

// Names in the order of the document list, so a comparison checks the order as well as the
// content.
QStringList Names(const TImpDocWorkSet& set) {
    QStringList names;
    for (const TImpDoc* doc : set.Documents())
        names << doc->ImpDocName;
    return names;
}

// One line per row: ticked, enabled, sequence, document number, type ID, name, copies.
// "-:d:0:0:1004:勘测定界图:2" is a type the case lacks: no sequence, no number, two copies by default.
// The arg calls are chained, so a name containing a marker such as %7 would be filled in too; keep
// such names out of the tests.
QStringList RowText(const TImpDocWorkSet& set) {
    QStringList rows;
    for (const TImpDocRow& r : set.Rows())
        rows << QStringLiteral("%1:%2:%3:%4:%5:%6:%7")
                    .arg(r.Ticked ? QStringLiteral("x") : QStringLiteral("-"))
                    .arg(r.Enabled ? QStringLiteral("e") : QStringLiteral("d"))
                    .arg(r.Sequence)
                    .arg(r.ImpDocNum)
                    .arg(r.ImpDocID)
                    .arg(r.Name)
                    .arg(r.Count);
    return rows;
}

} // namespace

// Tests share no case: Qt Test calls init and cleanup around each slot, and around each row of
// validate_data, so no test may rely on what another left behind. Many of them check twice, the
// state in memory and then the record file after Save, because a set can look right and still be
// stored wrongly.
class TestImpDocWorkSet : public TWorkSetTestBase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void openResults();
    void openBuildsRowsAndPages();
    void readOnlyCaseShowsOnlyPresentDocuments();
    void aliasRestrictsTheTypes();
    void groupFilter();
    void changingGroupDiscardsUnsavedPages();
    void addingDocuments();
    void untickingRenumbers();
    void deleteRights();
    void edits();
    // Qt Test pairs this with validate by its name; renaming one without the other would leave
    // validate without its rows.
    void validate_data();
    void validate();
    void reorderDocuments();
    void reorderPages();
    void reorderAsksToSaveFirst();
    void closeDeletesWorkingCopies();
    void caseWindowsHearOpenAndSave();
    void noDocumentFolderPathRefusesSave();
};

// StartCase reports a failure as text and success as an empty string. A failed check here makes Qt
// Test skip the test function, so no test runs on a case that is half made.
void TestImpDocWorkSet::init() {
    const QString error = StartCase();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Runs after a failed check too, since a failing QVERIFY only returns from the test function.
// Clearing up at the end of a test instead would be missed then.
void TestImpDocWorkSet::cleanup() {
    EndCase();
}

// Walks through the results of Open: 0 for success, kOpenNoPath without a current file,
// kOpenNoFolder when the document folder cannot be made. The refused cases use new sets, because
// the first one is already open.
void TestImpDocWorkSet::openResults() {
    // The document folder is made when it is missing.
    QVERIFY(!QFileInfo::exists(F->DocFolder));
    QCOMPARE(OpenSet().Open(), 0);
    QVERIFY(QFileInfo(F->DocFolder).isDir());
    QCOMPARE(W->DocFolderName(), QStringLiteral("a"));
    QCOMPARE(W->RecFolder(), F->RecFolder);

    // No current file: no path.
    AppState().CurrentRecFile.clear();
    TImpDocWorkSet noPath(F->Item(), 1);
    QCOMPARE(noPath.Open(), TImpDocWorkSet::kOpenNoPath);
    QCOMPARE(TImpDocWorkSet::OpenResultMessage(1),
             QStringLiteral("未定义要件的存储路径，请与系统管理员联系！"));

    // A file where the folder should be: it cannot be made.
    AppState().CurrentRecFile = F->RecFolder + QStringLiteral("/b.mdb");
    // The document folder is named after the case file without its extension: b.mdb needs a folder
    // b. A plain file of that name occupies the place, so the folder cannot be made.
    TDocCaseFixture::WriteFile(F->RecFolder + QStringLiteral("/b"), "not a folder");
    TImpDocWorkSet blocked(F->Item(), 1);
    QCOMPARE(blocked.Open(), TImpDocWorkSet::kOpenNoFolder);
    QCOMPARE(TImpDocWorkSet::OpenResultMessage(2),
             QStringLiteral("定义的要件存储路径不存在，请与系统管理员联系！"));
    // A refused open leaves an empty set, not one that is partly loaded.
    QVERIFY(blocked.Documents().isEmpty());

    // Only one level is made: a missing report-data folder is not.
    AppState().CurrentRecFile = F->RecFolder + QStringLiteral("/missing/c.mdb");
    // For missing/c.mdb two levels would be needed, missing and then missing/c. Open gives up and
    // leaves neither behind, so a wrong path does not grow a new folder tree.
    TImpDocWorkSet deep(F->Item(), 1);
    QCOMPARE(deep.Open(), TImpDocWorkSet::kOpenNoFolder);
    QVERIFY(!QFileInfo::exists(F->RecFolder + QStringLiteral("/missing")));
}

void TestImpDocWorkSet::openBuildsRowsAndPages() {
    F->AddDocRow(1, QStringLiteral("建设用地申请表"), 1001);
    F->AddDocRow(3, QStringLiteral("补充说明"));
    F->Rec("update toRecImpDoc set PartID = 5 where ImpDocNum = 3");
    // Page 2 is stored before page 1 on purpose: the a.jpg, b.jpg order checked below must come
    // from sorting when loading, not from the order of insertion.
    F->StorePage(1, 2, QStringLiteral("b.jpg"), 2, "b");
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 1, "a");
    F->StorePage(3, 1, QStringLiteral("c.pdf"), 3, "c");
    // A page of a document that does not exist is skipped.
    F->StorePage(9, 1, QStringLiteral("z.jpg"), 4, "z");
    TImpDocWorkSet& w = OpenSet();
    // Rights 3 goes with the full rights of the case. Without the bit 2048 the same call gives 1,
    // as readOnlyCaseShowsOnlyPresentDocuments checks.
    QCOMPARE(w.Rights(), 3);
    QCOMPARE(w.MaxFileSizeMB(), 20);
    // The highest document number, not the count: the case has two documents, numbered 1 and 3.
    // The stray page of document 9 does not raise it.
    QCOMPARE(w.MaxImpDocNum(), 3);
    QVERIFY(!w.Modified());
    // Present documents first, then the configured types the case lacks, with their
    // default copies (0 and empty give 1).
    QCOMPARE(RowText(w), QStringList({
                             QStringLiteral("x:e:1:1:1001:建设用地申请表:1"),
                             QStringLiteral("x:e:2:3:0:补充说明:1"),
                             QStringLiteral("-:d:0:0:1002:建设项目批准文件:1"),
                             QStringLiteral("-:d:0:0:1003:土地权属证明材料:1"),
                             QStringLiteral("-:d:0:0:1004:勘测定界图:2"),
                             QStringLiteral("-:d:0:0:1005:土地利用现状图:1"),
                             QStringLiteral("-:d:0:0:1006:补充耕地方案:1"),
                             QStringLiteral("-:d:0:0:1007:征地听证材料:1"),
                         }));
    // Row 2 is the first type that the case lacks, 1002, after the two present documents.
    QCOMPARE(w.Rows().at(2).Description, QStringLiteral("项目审批、核准或备案文件"));
    QCOMPARE(w.Rows().at(2).AppendDes, QStringLiteral("复印件"));

    TImpDoc* first = w.FindDocument(1);
    QCOMPARE(first->Pages.size(), 2);
    const TImpDocPage* page = first->Pages.at(0).get();
    QCOMPARE(page->ImpDocPage, 1);
    QCOMPARE(page->ImpDocFileName, QStringLiteral("R1_1_1_a.jpg"));
    // The prefix carries the document and page numbers: R1_1_1_ is document 1, page 1, and page 2
    // gets R1_1_2_. PageTexts shows the name without it, so R1_1_1_a.jpg reads a.jpg.
    QCOMPARE(page->ImpDocPrefix, QStringLiteral("R1_1_1_"));
    // The stored location is relative, folder name and file name, and joined by a backslash on
    // every platform.
    QCOMPARE(page->ImpDocStorageLoc, QStringLiteral("a\\R1_1_1_a.jpg"));
    QCOMPARE(page->ImpDocContentID, 1);
    QCOMPARE(page->PartID, 0); // empty: anybody's
    QCOMPARE(w.PageTexts(first), QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    QCOMPARE(w.FindDocument(3)->PartID, 5);
    // Two pages of document 1 and one of document 3; the page of the absent document 9 is not
    // among them.
    QCOMPARE(w.LoadedPages().size(), 3);
    QVERIFY(w.NewPages().isEmpty());
    // One more than the loaded pages: the content row of the skipped page is still read, only no
    // page is built on it.
    QCOMPARE(w.ContentsData()->RecordCount(), 4);
    QVERIFY(w.ServerContentsData()->IsEmpty());
}

void TestImpDocWorkSet::readOnlyCaseShowsOnlyPresentDocuments() {
    // With the bit 2048 cleared nothing can be added, so the configured types that the case lacks
    // are not offered as rows. Compare the six unticked rows in openBuildsRowsAndPages.
    F->AddDocRow(1, QStringLiteral("建设用地申请表"), 1001);
    TImpDocWorkSet& w = OpenSet(TRecItem::kAllRights & ~qint64(2048));
    QCOMPARE(w.Rights(), 1);
    QCOMPARE(RowText(w), QStringList({QStringLiteral("x:e:1:1:1001:建设用地申请表:1")}));
}

void TestImpDocWorkSet::aliasRestrictsTheTypes() {
    // The alias "城市分批次建设用地" has a document group of three types.
    F->Rec("update toRecPub set BizAliasName = '城市分批次建设用地'");
    TImpDocWorkSet& w = OpenSet();
    // The case has no documents here, so the rows are configured types only.
    QStringList ids;
    for (const TImpDocRow& r : w.Rows())
        ids << QString::number(r.ImpDocID);
    QCOMPARE(ids, QStringList({"1001", "1004", "1005"}));
}

void TestImpDocWorkSet::groupFilter() {
    F->AddDocRow(1, QStringLiteral("普通"), 0);
    F->AddDocRow(2, QStringLiteral("组一"), 0, QStringLiteral("G1"));
    F->AddDocRow(3, QStringLiteral("组二"), 0, QStringLiteral("G2"));
    // Built by hand and not by OpenSet, because the filter has to be set before Open for the first
    // load to use it.
    W = std::make_unique<TImpDocWorkSet>(F->Item(), 1);
    W->SetGroupFilter(TImpDocGroupFilter::GroupRecord, QStringLiteral("G1"));
    QCOMPARE(W->Open(), 0);
    QCOMPARE(Names(*W), QStringList({QStringLiteral("组一")}));
    // A new document belongs to the group and gets the number after every document
    // of the case.
    const int row = W->AddFreeDocumentRow();
    // Only document 2 is visible through the filter, yet the number is 4. Counting just the
    // visible ones would give 3, which the hidden document 3 already has.
    QCOMPARE(W->Rows().at(row).ImpDocNum, 4);
    QVERIFY(W->Save());
    QCOMPARE(F->RecText("select ImpDocNum, RecordGUID from toRecImpDoc where ImpDocNum = 4"),
             QStringLiteral("4|G1"));
    // The save reloaded the rows and kept the filter.
    QCOMPARE(W->DocumentsData()->RecordCount(), 2);

    // Ordinary shows the documents without a group GUID, here only number 1.
    W->ChangeGroup(TImpDocGroupFilter::Ordinary, QString());
    QCOMPARE(Names(*W), QStringList({QStringLiteral("普通")}));
    W->ChangeGroup(TImpDocGroupFilter::None, QString());
    // Without a filter the three first documents and the saved new one appear.
    QCOMPARE(Names(*W).size(), 4);
    // A GUID with a quote stays one value.
    W->ChangeGroup(TImpDocGroupFilter::GroupRecord, QStringLiteral("G1' or '1'='1"));
    QVERIFY(W->Documents().isEmpty());
}

void TestImpDocWorkSet::changingGroupDiscardsUnsavedPages() {
    F->AddDocRow(1, QStringLiteral("组一"), 0, QStringLiteral("G1"));
    W = std::make_unique<TImpDocWorkSet>(F->Item(), 1);
    W->SetGroupFilter(TImpDocGroupFilter::GroupRecord, QStringLiteral("G1"));
    QCOMPARE(W->Open(), 0);
    TImpDoc* doc = W->FindDocument(1);
    W->AddPagesFromFiles(doc, {Source(QStringLiteral("p.jpg"))});
    // The path is taken as text before the change, since the page it belongs to is gone
    // afterwards. For the same reason the document is looked up again by number below instead of
    // through doc.
    const QString copy = W->WorkingCopyPath(doc->Pages.at(0).get());
    QVERIFY(QFileInfo::exists(copy));
    W->SetName(doc, QStringLiteral("改名"));
    // The user did not save before the change: the page and the edit are gone, and a
    // later save writes no row without a file.
    W->ChangeGroup(TImpDocGroupFilter::GroupRecord, QStringLiteral("G1"));
    QVERIFY(!W->Modified());
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(W->FindDocument(1)->ImpDocName, QStringLiteral("组一"));
    QVERIFY(W->FindDocument(1)->Pages.isEmpty());
    QVERIFY(W->Save());
    // Saving right after the discard shows that no trace of the page waited in memory to be
    // written later.
    QCOMPARE(F->RecText("select count(*) from toRecImpDocPage"), QStringLiteral("0"));
    QCOMPARE(F->RecText("select ImpDocName from toRecImpDoc"), QStringLiteral("组一"));
}

void TestImpDocWorkSet::addingDocuments() {
    // The only document has number 2, so the next number, 3, can only come from the highest number
    // plus one; the count plus one would give 2.
    F->AddDocRow(2, QStringLiteral("建设用地申请表"), 1001);
    TImpDocWorkSet& w = OpenSet();
    // A free document.
    const int free = w.AddFreeDocumentRow();
    // Sequence 2, number 3 and type ID 0, because a free document has no configured type. The
    // default name ends in the document number.
    QCOMPARE(RowText(w).at(free), QStringLiteral("x:e:2:3:0:新增要件3:1"));
    QCOMPARE(w.CurrentDocument(), w.FindDocument(3));
    QCOMPARE(w.CurrentRow(), free);
    QVERIFY(w.Modified());
    // Ticking a configured type: its name, copies and kind; the description reaches
    // the row only when the user edits it.
    int typeRow = -1;
    for (int i = 0; i < w.Rows().size(); ++i)
        if (w.Rows().at(i).ImpDocID == 1004)
            typeRow = i;
    // This fails for -1, type not found, and for 0, which is the row of the document already
    // present.
    QVERIFY(typeRow > 0);
    TImpDoc* doc = w.TickRow(typeRow);
    QVERIFY(doc);
    QCOMPARE(doc->ImpDocNum, 4);
    // The row keeps its place and becomes ticked in it: sequence 3, number 4, and the two copies
    // come from the type.
    QCOMPARE(RowText(w).at(typeRow), QStringLiteral("x:e:3:4:1004:勘测定界图:2"));
    QCOMPARE(w.CurrentDocument(), doc);
    QCOMPARE(doc->CurPage, 0);
    QVERIFY(w.Save());
    // The new documents are stored with DisplayOrder 1 and 2, one less than their sequences 2 and
    // 3, and with PartID 1. The ifnull calls tell NULL from an empty text: the descriptions were
    // never edited, so they must stay NULL.
    QCOMPARE(F->RecText("select ImpDocNum, ImpDocID, ImpDocName, ImpDocCount, ifnull(AppendDes,''), "
                        "ifnull(ImpDocDescription,'<null>'), ImpDocPages, DisplayOrder, PartID, "
                        "ifnull(RecordGUID,'<null>') from toRecImpDoc order by ImpDocNum"),
             QStringLiteral("2|1001|建设用地申请表|1||<null>|0|2|<null>|<null>\n"
                            "3|0|新增要件3|1||<null>|0|1|1|<null>\n"
                            "4|1004|勘测定界图|2|原件|<null>|0|2|1|<null>"));
    // The next number keeps counting.
    QCOMPARE(w.NextDocumentNumber(), 5);
    // A number that exists is refused.
    QVERIFY_THROWS_EXCEPTION(EQxError, w.AddDocument(QStringLiteral("x"), 3, QString(), 1, 0));
}

void TestImpDocWorkSet::untickingRenumbers() {
    F->AddDocRow(1, QStringLiteral("一"));
    F->AddDocRow(2, QStringLiteral("二"));
    F->AddDocRow(3, QStringLiteral("三"));
    TImpDocWorkSet& w = OpenSet();
    // Document 2 is made current first, so that unticking it has to clear the current document as
    // well; a pointer to the deleted document must not remain.
    w.SelectRow(1);
    QVERIFY(w.UntickRow(1));
    QVERIFY(!w.CurrentDocument());
    // The unticked row stays in place with its name but loses sequence and number. The row after
    // it moves from sequence 3 to 2 and keeps its document number 3, because numbers identify
    // documents and sequences only order them.
    QCOMPARE(RowText(w).mid(0, 3),
             QStringList({QStringLiteral("x:e:1:1:0:一:1"), QStringLiteral("-:d:0:0:0:二:1"),
                          QStringLiteral("x:e:2:3:0:三:1")}));
    QVERIFY(w.Save());
    // DisplayOrder counts from 0: sequences 1 and 2 are stored as 0 and 1.
    QCOMPARE(F->RecText("select ImpDocNum, DisplayOrder from toRecImpDoc order by ImpDocNum"),
             QStringLiteral("1|0\n3|1"));
    // Ticking the row again makes a new document with the row's name.
    TImpDoc* again = w.TickRow(1);
    // Number 2 is free again but is not reused; numbering goes on after the highest, 3.
    QCOMPARE(again->ImpDocNum, 4);
    QCOMPARE(again->ImpDocName, QStringLiteral("二"));
}

void TestImpDocWorkSet::deleteRights() {
    F->AddDocRow(1, QStringLiteral("别人的"));
    F->AddDocRow(2, QStringLiteral("无主的"));
    F->Rec("update toRecImpDoc set PartID = 5 where ImpDocNum = 1");
    F->Rec("update toRecImpDoc set PartID = 0 where ImpDocNum = 2");
    // The user's part is 7. Document 1 belongs to part 5 and may not be deleted, while PartID 0
    // belongs to nobody and bars no one.
    W = std::make_unique<TImpDocWorkSet>(F->Item(), 7);
    QCOMPARE(W->Open(), 0);
    QVERIFY(!W->MayDeleteDocument(W->FindDocument(1)));
    QVERIFY(W->MayDeleteDocument(W->FindDocument(2)));
    W->AddPagesFromFiles(W->FindDocument(2), {Source(QStringLiteral("p.jpg"))});
    QVERIFY(W->MayDeletePage(W->FindDocument(2)->Pages.at(0).get()));
}

void TestImpDocWorkSet::edits() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    TImpDocWorkSet& w = OpenSet();
    TImpDoc* doc = w.FindDocument(1);
    // The same value changes nothing.
    w.SetName(doc, QStringLiteral("申请书"));
    QVERIFY(!w.Modified());
    w.SetName(doc, QStringLiteral("申请书（新）"));
    w.SetDescription(doc, QStringLiteral("说明"));
    // Copies run from 1 to 100. 100 is accepted here, and 0 and 101 below are the nearest values
    // outside; SetCount answers false for them and leaves the old count.
    QVERIFY(w.SetCount(doc, 100));
    w.SetAppendDes(doc, QStringLiteral("复印件"));
    QVERIFY(w.Modified());
    QVERIFY(!w.SetCount(doc, 0));
    QVERIFY(!w.SetCount(doc, 101));
    QCOMPARE(doc->ImpDocCount, 100);
    // The row shows the new name without a reload: editing the document updates its row too.
    QCOMPARE(w.Rows().at(0).Name, QStringLiteral("申请书（新）"));
    // A name longer than its column (255 bytes) is refused and changes nothing.
    QVERIFY_THROWS_EXCEPTION(EQxError, w.SetName(doc, QString(128, QChar(0x4E00))));
    // The limit counts bytes, not characters: 128 of these characters take 256 bytes at two each
    // and 384 in UTF-8, so a check for 255 characters would have let the name through.
    QCOMPARE(doc->ImpDocName, QStringLiteral("申请书（新）"));
    QVERIFY(w.Save());
    QCOMPARE(F->RecText("select ImpDocName, ImpDocDescription, ImpDocCount, AppendDes from toRecImpDoc"),
             QStringLiteral("申请书（新）|说明|100|复印件"));
    // Row edits of an absent type's row are kept for the tick.
    int typeRow = w.Rows().size() - 1;
    // The last row is an absent type, as those follow the present documents. It has no document
    // yet, so the edit goes through the row and not through SetName.
    w.SetRowName(typeRow, QStringLiteral("自定名称"));
    QVERIFY(w.SetRowCount(typeRow, 3));
    TImpDoc* ticked = w.TickRow(typeRow);
    QCOMPARE(ticked->ImpDocName, QStringLiteral("自定名称"));
    QCOMPARE(ticked->ImpDocCount, 3);
}

// An empty message means that the names are accepted; otherwise it is the exact text the user must
// see.
void TestImpDocWorkSet::validate_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("message");
    // Names are compared exactly, without trimming or ignoring case. Only the check for an empty
    // name disregards blanks, as the row "all blank" shows.
    QTest::newRow("trailing blank differs") << QStringList{"申请书", "申请书 "} << QString();
    QTest::newRow("case differs") << QStringList{"Map", "map"} << QString();
    QTest::newRow("empty") << QStringList{"甲", ""} << QStringLiteral("要件名称不能为空！");
    QTest::newRow("all blank") << QStringList{"   "} << QStringLiteral("要件名称不能为空！");
    QTest::newRow("duplicate") << QStringList{"乙", "甲", "乙"}
                               << QStringLiteral("要件名称\"乙\"有重复，请修正！");
    // In the given order b is the first name to repeat. Sorted, the names are a, a, b, b, and so a
    // is the one reported.
    QTest::newRow("first duplicate in sorted order")
        << QStringList{"b", "a", "b", "a"} << QStringLiteral("要件名称\"a\"有重复，请修正！");
}

void TestImpDocWorkSet::validate() {
    QFETCH(QStringList, names);
    QFETCH(QString, message);
    // The stored name is a placeholder that no data row uses. If it is still in the file after a
    // refused save, nothing was written.
    F->AddDocRow(1, QStringLiteral("占位"));
    TImpDocWorkSet& w = OpenSet();
    w.SetName(w.FindDocument(1), names.at(0));
    for (int i = 1; i < names.size(); ++i)
        w.AddDocument(names.at(i), w.NextDocumentNumber(), QString(), 1, 0);
    // Validate answers true when it has found a problem, not when the names are good, hence the
    // negated isEmpty.
    QCOMPARE(w.Validate(), !message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(P->Calls().isEmpty());
        QVERIFY(w.Save());
        QCOMPARE(F->RecText("select count(*) from toRecImpDoc"), QString::number(names.size()));
        return;
    }
    QCOMPARE(P->Texts(), QStringList({message}));
    QCOMPARE(P->Calls().at(0).Kind, TMsgKind::Information);
    // Saving stops at the same check and writes nothing.
    P->Clear();
    QVERIFY(!w.Save());
    QCOMPARE(P->Texts(), QStringList({message}));
    QCOMPARE(F->RecText("select ImpDocName from toRecImpDoc"), QStringLiteral("占位"));
    // The refused edits are still pending, so the user can correct the name and save again.
    QVERIFY(w.Modified());
}

void TestImpDocWorkSet::reorderDocuments() {
    F->AddDocRow(1, QStringLiteral("一"));
    F->AddDocRow(2, QStringLiteral("二"));
    F->AddDocRow(3, QStringLiteral("三"));
    TReverseDialog dialog;
    // Declared after the dialog, so it is destroyed first and never refers to a dialog that is
    // gone. Keep this order in the other reorder tests as well.
    TServiceOverride<TOrderDialog> installed(&dialog);
    TImpDocWorkSet& w = OpenSet();
    QVERIFY(w.ReorderDocuments());
    QCOMPARE(dialog.Texts, QStringList({"一", "二", "三"}));
    // Rebuilt from the file in the new order.
    QCOMPARE(Names(w), QStringList({"三", "二", "一"}));
    QCOMPARE(w.Rows().at(0).Sequence, 1);
    // The document takes its number along: 3 now stands first, and only the sequence is counted
    // anew.
    QCOMPARE(w.Rows().at(0).ImpDocNum, 3);
    dialog.Confirm = false;
    QVERIFY(!w.ReorderDocuments());
    QCOMPARE(Names(w), QStringList({"三", "二", "一"}));
}

void TestImpDocWorkSet::reorderPages() {
    F->AddDocRow(1, QStringLiteral("一"));
    F->AddDocRow(2, QStringLiteral("二"));
    F->StorePage(2, 1, QStringLiteral("a.jpg"), 1, "a");
    F->StorePage(2, 2, QStringLiteral("b.jpg"), 2, "b");
    TReverseDialog dialog;
    TServiceOverride<TOrderDialog> installed(&dialog);
    TImpDocWorkSet& w = OpenSet();
    // Without a document the call warns and returns false before the dialog is run, so
    // dialog.Texts stays empty.
    QVERIFY(!w.ReorderPages(nullptr));
    QCOMPARE(P->Texts(), QStringList({QStringLiteral("您没有选择任何要件！")}));
    QCOMPARE(P->Calls().at(0).Kind, TMsgKind::Warning);
    QVERIFY(dialog.Texts.isEmpty());
    QVERIFY(w.ReorderPages(w.FindDocument(2)));
    QCOMPARE(dialog.Texts, QStringList({"a.jpg", "b.jpg"}));
    // The reorder rebuilds the documents, so the current one is compared with a fresh lookup; it
    // must be the document whose pages were ordered.
    QCOMPARE(w.CurrentDocument(), w.FindDocument(2));
    QCOMPARE(w.PageTexts(w.CurrentDocument()), QStringList({"b.jpg", "a.jpg"}));
    // A page added after the reorder stays last when loaded again.
    w.AddPagesFromFiles(w.CurrentDocument(), {Source(QStringLiteral("c.jpg"))});
    QVERIFY(w.Save());
    // The list in memory would show c.jpg last in any case; only loading again proves that its
    // stored position follows the reordered pages.
    w.Rebuild(true);
    QCOMPARE(w.PageTexts(w.FindDocument(2)), QStringList({"b.jpg", "a.jpg", "c.jpg"}));
}

void TestImpDocWorkSet::reorderAsksToSaveFirst() {
    F->AddDocRow(1, QStringLiteral("一"));
    F->AddDocRow(2, QStringLiteral("二"));
    TReverseDialog dialog;
    TServiceOverride<TOrderDialog> installed(&dialog);
    TImpDocWorkSet& w = OpenSet();
    w.SetName(w.FindDocument(1), QStringLiteral("甲"));
    // No: nothing happens.
    P->Answer(TMsgResult::No);
    QVERIFY(!w.ReorderDocuments());
    QCOMPARE(P->Calls().at(0).Text, QStringLiteral("要件内容发生改变，是否存盘？"));
    QCOMPARE(P->Calls().at(0).Kind, TMsgKind::Information);
    QVERIFY(dialog.Texts.isEmpty());
    // Answering No neither saves nor discards: the rename is still waiting.
    QVERIFY(w.Modified());
    // Yes with an invalid set: the save refuses and the order is not touched, so the
    // edits are not lost to the reload.
    w.SetName(w.FindDocument(2), QStringLiteral("甲"));
    // Both documents are now called 甲, so the save that follows the Yes stops at the duplicate
    // name.
    P->Answer(TMsgResult::Yes);
    QVERIFY(!w.ReorderDocuments());
    QVERIFY(dialog.Texts.isEmpty());
    QCOMPARE(w.FindDocument(2)->ImpDocName, QStringLiteral("甲"));
    // Yes with a valid set: saved, then ordered.
    w.SetName(w.FindDocument(2), QStringLiteral("乙"));
    P->Answer(TMsgResult::Yes);
    QVERIFY(w.ReorderDocuments());
    // The dialog shows the names as just saved, 甲 and 乙, not the ones the test began with.
    QCOMPARE(dialog.Texts, QStringList({"甲", "乙"}));
    QCOMPARE(Names(w), QStringList({"乙", "甲"}));
    QVERIFY(!w.Modified());
}

void TestImpDocWorkSet::closeDeletesWorkingCopies() {
    F->AddDocRow(1, QStringLiteral("申请书"));
    F->StorePage(1, 1, QStringLiteral("a.jpg"), 1, "a");
    auto w = std::make_unique<TImpDocWorkSet>(F->Item(), 1);
    QCOMPARE(w->Open(), 0);
    const QString folder = w->WorkFolder();
    QCOMPARE(QFileInfo(folder).absolutePath(), ImpDocJournal::BaseFolder());
    // Each set has a folder of its own.
    TImpDocWorkSet other(F->Item(), 1);
    QVERIFY(other.WorkFolder() != folder);
    TImpDoc* doc = w->FindDocument(1);
    // This brings a copy of the stored page into the working folder, beside the copy that adding
    // b.jpg makes there; 1 is its result on success.
    QCOMPARE(w->FetchWorkingCopy(doc->Pages.at(0).get()), 1);
    w->AddPagesFromFiles(doc, {Source(QStringLiteral("b.jpg"))});
    // The two working copies, the journal naming the unsaved one, the owner's lock.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             QStringList({QStringLiteral("R1_1_1_a.jpg"), QStringLiteral("R1_1_2_b.jpg"),
                          QStringLiteral("journal.json"), QStringLiteral("owner.lock")}));
    w->Close();
    QVERIFY(!QFileInfo::exists(folder));
    // Stored files stay; the unsaved page is lost.
    QVERIFY(QFileInfo::exists(F->DocFolder + QStringLiteral("/R1_1_1_a.jpg")));
    QCOMPARE(F->RecText("select count(*) from toRecImpDocPage"), QStringLiteral("1"));
    // Destroying a set that is already closed has to work, as its folder no longer exists.
    w.reset();
}

void TestImpDocWorkSet::caseWindowsHearOpenAndSave() {
    struct TListener : IImpDocCaseNotifier {
        QStringList Heard;
        void Notify(int message, int recId) override {
            // The message is written in base 16, so 530 and 531 in the expected texts are
            // hexadecimal; the part after the colon is the record.
            Heard << QStringLiteral("%1:%2").arg(message, 0, 16).arg(recId);
        }
    } listener;
    // A reference and not a copy, so that notifications arriving later are seen through it.
    const QStringList& heard = listener.Heard;
    TServiceOverride<IImpDocCaseNotifier> installed(&listener);
    F->AddDocRow(1, QStringLiteral("申请书"));
    TImpDocWorkSet& w = OpenSet();
    QCOMPARE(heard, QStringList({"530:1"}));
    w.SetName(w.FindDocument(1), QStringLiteral("改"));
    QVERIFY(w.Save());
    // Two entries in total: opening and saving are announced, the rename between them is not.
    QCOMPARE(heard, QStringList({"530:1", "531:1"}));
}

void TestImpDocWorkSet::noDocumentFolderPathRefusesSave() {
    // Open is deliberately not called: there are no loaded tables and no document folder, so
    // adding throws and saving is refused with a message.
    TImpDocWorkSet w(F->Item(), 1);
    // Nothing is loaded before Open.
    QVERIFY_THROWS_EXCEPTION(EQxError, w.AddDocument(QStringLiteral("x"), 1, QString(), 1, 0));
    QVERIFY(!w.Save());
    QCOMPARE(P->Texts(), QStringList({QStringLiteral("系统未定义保存要件路径，无法保存！")}));
    QCOMPARE(P->Calls().at(0).Kind, TMsgKind::Error);
}

// Only a QCoreApplication is created, and widgets cannot be made under it. Code reached from these
// tests must therefore talk to the user through replaceable services, as the ordering dialog does.
QTEST_GUILESS_MAIN(TestImpDocWorkSet)
#include "tst_impdoc_workset.moc"
