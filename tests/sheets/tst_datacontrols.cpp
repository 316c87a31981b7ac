// Grids and single controls over data sets: the table model and the field data links.

#include "data/utDataSource.h"
#include "sheets/controls/utDataLink.h"
#include "sheets/controls/utDataSetModel.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds two rows with no pending changes and the cursor on the first. The rows give six values
// for seven columns, so Pic stays null in both; the second row also has a null date and memo.
TDataSetPtr Parcels() {
    auto ds = TDataSet::CreateInMemory(
        {TFieldDef::Make("DetailNum1", TFieldKind::Integer),
         TFieldDef::Make("DKBH", TFieldKind::WideString, 20),
         TFieldDef::FromDeclared("DKMJ", "NUMERIC(12,4)"), TFieldDef::Make("SQRQ", TFieldKind::DateTime),
         TFieldDef::Make("BZ", TFieldKind::Memo), TFieldDef::Make("HasMap", TFieldKind::WideString, 1),
         TFieldDef::Make("Pic", TFieldKind::Blob)});
    const QList<QVariantList> rows = {
        {1, "A-1", 1.5, QDateTime(QDate(2024, 3, 1), QTime(9, 30)), "备注一", "1"},
        {2, "A-2", 2.25, QVariant(), QVariant(), "0"}};
    for (const QVariantList& r : rows) {
        ds->Append();
        for (int i = 0; i < r.size(); ++i)
            ds->Field(i)->SetValue(r.at(i));
        ds->Post();
    }
    ds->AcceptChanges();
    ds->First();
    return ds;
}

} // namespace

// Each test builds its own table, so edits in one cannot reach another. The data set is declared
// before the source, the models and the controls, because the source gets just a raw pointer and
// the data set has to be destroyed last.
class TestDataControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modelShowsLabelsAndRespectsReadOnly();
    void modelEditsMoveAndPost();
    void modelFollowsTheDataSet();
    void pickListDelegateOffersItems();
    void lineEditLink();
    void lineEditWithMaskAndFormat();
    void memoComboAndCheckBoxLinks();
    void imageLabelLink();
};

void TestDataControls::modelShowsLabelsAndRespectsReadOnly() {
    TDataSetPtr ds = Parcels();
    TDataSource source(ds.get());
    ds->FieldByName("DKBH").SetDisplayLabel("地块编号");
    ds->FieldByName("DetailNum1").SetReadOnly(true);
    // Hidden before the model is built, which leaves six of the seven columns. Pic is the last
    // one, so the indexes used below are the same as in the table definition.
    ds->FieldByName("Pic").SetVisible(false);
    TDataSetModel model(&source);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("地块编号"));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("DetailNum1"));
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    // Changed after the model exists: the format has to be read when the cell is asked for its
    // text, so 1.5 turns into "1.50" without a rebuild.
    ds->FieldByName("DKMJ").SetDisplayFormat("0.00");
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("1.50"));
    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("2024-03-01 09:30:00"));
    // Three independent locks are checked: on the column above, on the model here and on the data
    // set below. One is enough to block editing, so this one is released before the next is tried.
    model.SetReadOnly(true);
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    model.SetReadOnly(false);
    ds->SetReadOnly(true);
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    // Flags merely advise a view, so the write itself has to be refused as well.
    QVERIFY(!model.setData(model.index(0, 1), "x"));
}

void TestDataControls::modelEditsMoveAndPost() {
    TDataSetPtr ds = Parcels();
    TDataSource source(ds.get());
    TDataSetModel model(&source);
    QSignalSpy current(&model, &TDataSetModel::CurrentRowChanged);
    // The cursor is still on the first record, so writing to model row 1 has to move it first.
    // Model rows count from 0 and RecNo from 1, hence record 2 below.
    QVERIFY(model.setData(model.index(1, 1), "B-9"));
    QCOMPARE(ds->RecNo(), 2);
    QCOMPARE(ds->State(), TDataSetState::Edit);
    QVERIFY(current.count() >= 1);
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("B-9"));
    // Moving to another row posts the edit.
    QVERIFY(model.SetCurrentRow(0));
    QCOMPARE(ds->State(), TDataSetState::Browse);
    // One row was edited and posted; the rows loaded by Parcels do not count, because it accepted
    // them.
    QCOMPARE(ds->ChangeCount(), 1);
    // A value the column refuses is reported, not stored.
    QVERIFY(!model.setData(model.index(0, 0), "abc"));
    QVERIFY(!model.LastError().isEmpty());
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("1"));
}

void TestDataControls::modelFollowsTheDataSet() {
    TDataSetPtr ds = Parcels();
    TDataSource source(ds.get());
    TDataSetModel model(&source);
    // Append, Cancel and the filter each change the number of rows, so at least three resets are
    // expected. The lower bound leaves room for extra ones.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    ds->Append();
    QCOMPARE(model.rowCount(), 3);
    ds->Cancel();
    QCOMPARE(model.rowCount(), 2);
    // Model rows are positions among the records that pass the filter, so the second parcel now
    // appears as row 0.
    ds->ApplyFilter("DetailNum1 = 2");
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("A-2"));
    QVERIFY(reset.count() >= 3);
    // Created after the filter so that it counts the edit alone. Exactly one signal is expected:
    // entering edit state reports no changed cell, storing the value does.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ds->Edit();
    ds->FieldByName("DKBH").SetValue("Z");
    QCOMPARE(changed.count(), 1);
    source.SetDataSet(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

void TestDataControls::pickListDelegateOffersItems() {
    TDataSetPtr ds = Parcels();
    TDataSource source(ds.get());
    TDataSetModel model(&source);
    // The name is given in lower case on purpose of the check: it has to match the column DKBH
    // regardless of case.
    model.SetPickList("dkbh", {"A-1", "A-2", "A-3"});
    const QModelIndex cell = model.index(0, 1);
    QCOMPARE(cell.data(TDataSetModel::PickListRole).toStringList(), (QStringList{"A-1", "A-2", "A-3"}));
    TPickListDelegate delegate;
    // Owns the editors created below, which are deleted together with it.
    QWidget parent;
    QWidget* editor = delegate.createEditor(&parent, QStyleOptionViewItem(), cell);
    auto* box = qobject_cast<QComboBox*>(editor);
    QVERIFY(box);
    QCOMPARE(box->count(), 3);
    // The box is not attached to a view, so the choice reaches the data set only through the
    // explicit setModelData call that follows.
    box->setCurrentText("A-3");
    delegate.setModelData(box, &model, cell);
    QCOMPARE(ds->FieldByName("DKBH").AsString(), QStringLiteral("A-3"));
    // Column 4 is BZ, which has no pick list, so the delegate must not offer a combo box there.
    QVERIFY(
        !qobject_cast<QComboBox*>(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 4))));
}

void TestDataControls::lineEditLink() {
    TDataSetPtr ds = Parcels();
    TDataSource source(ds.get());
    QLineEdit edit;
    auto* link = new TFieldDataLink(&edit, &source, "DKBH");
    QCOMPARE(TFieldDataLink::Of(&edit), link);
    QCOMPARE(edit.text(), QStringLiteral("A-1"));
    ds->Next();
    QCOMPARE(edit.text(), QStringLiteral("A-2"));
    // Typing puts the data set into edit state; the value is stored when the data set posts.
    edit.setText("A-2x");
    // QLineEdit emits textEdited for user input but not for setText, so the signal is sent by hand
    // to imitate typing.
    Q_EMIT edit.textEdited("A-2x");
    QCOMPARE(ds->State(), TDataSetState::Edit);
    QVERIFY(link->Modified());
    // Nothing has pushed the text into the column yet; posting makes the link hand over its
    // pending value first.
    QVERIFY(ds->Post());
    QCOMPARE(ds->FieldByName("DKBH").AsString(), QStringLiteral("A-2x"));
    // Read-only column: the edit cannot be typed into.
    ds->FieldByName("DKBH").SetReadOnly(true);
    // The link follows a change of the column's flag at once, in both directions, without being
    // created again.
    QVERIFY(edit.isReadOnly());
    ds->FieldByName("DKBH").SetReadOnly(false);
    QVERIFY(!edit.isReadOnly());
    // A value the column refuses stays in the control and is reported.
    QLineEdit number;
    auto* numberLink = new TFieldDataLink(&number, &source, "DetailNum1");
    QSignalSpy failed(numberLink, &TFieldDataLink::StoreFailed);
    number.setText("abc");
    Q_EMIT number.textEdited("abc");
    QVERIFY(!numberLink->UpdateRecord());
    QCOMPARE(failed.count(), 1);
    // Cancelling drops the refused text and reloads the control. The cursor is on the second
    // record since Next above, hence "2".
    ds->Cancel();
    QCOMPARE(number.text(), QStringLiteral("2"));
    // A missing column leaves the control read-only and empty.
    QLineEdit none;
    new TFieldDataLink(&none, &source, "NoSuchColumn");
    QVERIFY(none.isReadOnly());
    QVERIFY(none.text().isEmpty());
}

void TestDataControls::lineEditWithMaskAndFormat() {
    TDataSetPtr ds = Parcels();
    TDataSource source(ds.get());
    ds->FieldByName("SQRQ").SetDisplayFormat("yyyy-MM-dd hh:mm");
    // The mask has the same 16 positions as the display format, so the formatted value fits into
    // it character by character.
    ds->FieldByName("SQRQ").SetEditMask("9999-99-99 99:99");
    QLineEdit edit;
    auto* link = new TFieldDataLink(&edit, &source, "SQRQ");
    QCOMPARE(edit.text(), QStringLiteral("2024-03-01 09:30"));
    QVERIFY(!edit.inputMask().isEmpty());
    edit.setText("2024-04-02 18:05");
    Q_EMIT edit.textEdited(edit.text());
    QVERIFY(link->UpdateRecord());
    // The mask has no places for seconds, so they come back as zero.
    QCOMPARE(ds->FieldByName("SQRQ").AsDateTime(), QDateTime(QDate(2024, 4, 2), QTime(18, 5)));
    // Clearing the masked edit clears the value.
    edit.clear();
    // With an input mask the text of a QLineEdit keeps its separators after clear, so the link
    // cannot rely on an empty string to recognise a missing value.
    Q_EMIT edit.textEdited(edit.text());
    QVERIFY(link->UpdateRecord());
    QVERIFY(ds->FieldByName("SQRQ").IsNull());
}

void TestDataControls::memoComboAndCheckBoxLinks() {
    TDataSetPtr ds = Parcels();
    TDataSource source(ds.get());
    QPlainTextEdit memo;
    auto* memoLink = new TFieldDataLink(&memo, &source, "BZ");
    QCOMPARE(memo.toPlainText(), QStringLiteral("备注一"));
    // Unlike the line edit, QPlainTextEdit signals a change made from code too, so no signal has
    // to be emitted by hand.
    memo.setPlainText("多行\n备注");
    QVERIFY(memoLink->Modified());
    QVERIFY(ds->Post());
    QCOMPARE(ds->FieldByName("BZ").AsString(), QStringLiteral("多行\n备注"));

    QComboBox box;
    box.addItems({"A-1", "A-2", "C-3"});
    new TFieldDataLink(&box, &source, "DKBH");
    QCOMPARE(box.currentText(), QStringLiteral("A-1"));
    box.setCurrentIndex(2);
    // Selecting an index from code does not emit activated, which stands for the user's choice.
    // The link stores on it at once: the column is checked before any post.
    Q_EMIT box.activated(2);
    QCOMPARE(ds->FieldByName("DKBH").AsString(), QStringLiteral("C-3"));
    ds->Post();

    QCheckBox check;
    new TFieldDataLink(&check, &source, "HasMap");
    QVERIFY(check.isChecked());
    check.click(); // unticks and stores "0"
    QCOMPARE(ds->FieldByName("HasMap").AsString(), QStringLiteral("0"));
    ds->Post();
    ds->Next();
    QVERIFY(!check.isChecked());
    ds->FieldByName("HasMap").SetReadOnly(true);
    // A check box has no read-only mode, so the link disables it instead.
    QVERIFY(!check.isEnabled());
}

void TestDataControls::imageLabelLink() {
    TDataSetPtr ds = Parcels();
    TDataSource source(ds.get());
    QLabel label;
    auto* link = new TFieldDataLink(&label, &source, "Pic");
    QVERIFY(label.pixmap().isNull());
    // Width and height differ so that a swapped size would show in the comparison below.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QVERIFY(link->SetImageData(png));
    // The column must hold the very bytes handed in, not a picture decoded and encoded again.
    QCOMPARE(ds->FieldByName("Pic").AsBytes(), png);
    QCOMPARE(label.pixmap().size(), QSize(4, 3));
    // An empty array means no picture and has to be stored as null.
    QVERIFY(link->SetImageData(QByteArray()));
    QVERIFY(ds->FieldByName("Pic").IsNull());
}

// The controls need a QApplication, which this macro creates. The moc include is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDataControls)
#include "tst_datacontrols.moc"
