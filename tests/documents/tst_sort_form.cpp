// The ordering dialog: its moves, and the data layer's ordering of documents and
// pages through the registered dialog.

#include "data/utDocLoaders.h"
#include "data/utSortUtils.h"
#include "documents/fmSortFormEx.h"
#include "qxDocCaseFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace {

QStringList Texts(const QList<TSortItem>& items) {
    QStringList texts;
    for (const TSortItem& i : items)
        texts << i.Text;
    return texts;
}

} // namespace

class TestSortForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each test function, also after a failed one, so no registered dialog
    // or case outlives its test. After moves() there is no case, and resetting the null pointer
    // does nothing.
    void cleanup();
    void moves();
    void documentOrderThroughTheDialog();
    void cancelChangesNothing();
    void pageOrderShowsSourceNames();

private:
    std::unique_ptr<TDocCaseFixture> F;
    // Documents 1 to 3 are outside any group and document 4 is in group G1, so a test can see
    // whether ordering the ungrouped ones leaves the grouped one alone. Each row starts with a
    // DisplayOrder equal to its number, the state cancelChangesNothing() expects to find again.
    void MakeCase() {
        F = std::make_unique<TDocCaseFixture>();
        const QString error = F->Setup();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        F->AddDocRow(1, QStringLiteral("一"));
        F->AddDocRow(2, QStringLiteral("二"));
        F->AddDocRow(3, QStringLiteral("三"));
        F->AddDocRow(4, QStringLiteral("组里的"), 0, QStringLiteral("G1"));
        RegisterDocumentWindows();
    }
};

void TestSortForm::cleanup() {
    TService<TOrderDialog>::Set(nullptr);
    F.reset();
}

void TestSortForm::moves() {
    TSortFormEx form;
    form.SetItems(QStringLiteral("调整要件排序"), QStringLiteral("要件名称"),
                  {{"1,1", "a"}, {"1,2", "b"}, {"1,3", "c"}, {"1,4", "d"}});
    QCOMPARE(form.windowTitle(), QStringLiteral("调整要件排序"));
    QCOMPARE(form.List()->headerItem()->text(0), QStringLiteral("要件名称"));
    QCOMPARE(form.CurrentIndex(), 0);
    auto* up = form.findChild<QPushButton*>(QStringLiteral("UpBtn"));
    auto* down = form.findChild<QPushButton*>(QStringLiteral("DownBtn"));
    QVERIFY(!up->isEnabled());
    QVERIFY(down->isEnabled());
    form.UpBtnClick(); // nothing above the first
    QCOMPARE(Texts(form.Items()), QStringList({"a", "b", "c", "d"}));
    // The selection follows the moved row: a goes from 0 to 1, so the next move acts on a again
    // and takes it to the end.
    form.DownBtnClick();
    QCOMPARE(Texts(form.Items()), QStringList({"b", "a", "c", "d"}));
    QCOMPARE(form.CurrentIndex(), 1);
    form.BottomBtnClick();
    QCOMPARE(Texts(form.Items()), QStringList({"b", "c", "d", "a"}));
    QVERIFY(!down->isEnabled());
    // Row 2 of b, c, d, a is d, which jumps to the front while the others keep their relative
    // order.
    form.SetCurrentIndex(2);
    form.TopBtnClick();
    QCOMPARE(Texts(form.Items()), QStringList({"d", "b", "c", "a"}));
    form.SetCurrentIndex(1);
    // A real click, unlike the direct calls above, also proves that the button is wired to its
    // handler and enabled for row 1.
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(Texts(form.Items()), QStringList({"b", "d", "c", "a"}));
    // The keys travel with their texts.
    QCOMPARE(form.Items().at(0).Key, QStringLiteral("1,2"));
    QCOMPARE(form.Items().at(3).Key, QStringLiteral("1,1"));
}

void TestSortForm::documentOrderThroughTheDialog() {
    MakeCase();
    QStringList shown;
    // The handler has to be in place before EditDocumentOrder(), which does not return until the
    // dialog is closed.
    WhenModalShows<TSortFormEx>([&](TSortFormEx& form) {
        shown = Texts(form.Items());
        form.SetCurrentIndex(2);
        form.TopBtnClick();
        form.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    });
    QVERIFY(EditDocumentOrder(1, QString()));
    // Only the ordinary documents, in their order.
    QCOMPARE(shown, QStringList({"一", "二", "三"}));
    // Positions are written from zero: the new order 三, 一, 二 gives document 3 the value 0,
    // document 1 the value 1 and document 2 the value 2. Document 4 keeps its 4.
    QCOMPARE(F->RecText("select ImpDocNum, DisplayOrder from toRecImpDoc order by ImpDocNum"),
             QStringLiteral("1|1\n2|2\n3|0\n4|4"));
}

void TestSortForm::cancelChangesNothing() {
    MakeCase();
    WhenModalShows<TSortFormEx>([](TSortFormEx& form) {
        // The move makes the dialog's list differ from the stored order, so unchanged rows
        // afterwards prove that Cancel discarded it.
        form.BottomBtnClick();
        form.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    });
    QVERIFY(!EditDocumentOrder(1, QString()));
    QCOMPARE(F->RecText("select ImpDocNum, DisplayOrder from toRecImpDoc order by ImpDocNum"),
             QStringLiteral("1|1\n2|2\n3|3\n4|4"));
}

void TestSortForm::pageOrderShowsSourceNames() {
    MakeCase();
    F->StorePage(2, 1, QStringLiteral("扫描 1.jpg"), 1, "a");
    F->StorePage(2, 2, QStringLiteral("b_c.pdf"), 2, "b");
    QStringList shown;
    QString caption;
    WhenModalShows<TSortFormEx>([&](TSortFormEx& form) {
        shown = Texts(form.Items());
        caption = form.windowTitle();
        // Row 0 is selected when the dialog opens, so page 1 drops below page 2; the rows then
        // hold 1 for page 1 and 0 for page 2.
        form.DownBtnClick();
        form.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    });
    QVERIFY(EditPageOrder(1, 2));
    QCOMPARE(caption, QStringLiteral("调整要件页排序"));
    QCOMPARE(shown, QStringList({"扫描 1.jpg", "b_c.pdf"}));
    QCOMPARE(F->RecText("select ImpDocPage, DisplayOrder from toRecImpDocPage order by ImpDocPage"),
             QStringLiteral("1|1\n2|0"));
}

QTEST_MAIN(TestSortForm)
#include "tst_sort_form.moc"
