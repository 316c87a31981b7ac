/*
 * Exercises the phrase picker from the parsing of a phrase up to its insertion into a sheet's
 * field. A phrase is plain text with "#name#" slots that the clerk fills in and "$id$" or "&id&"
 * references that are replaced by the case's values. The form resolves the references first,
 * splits the result into fixed parts and slots, and puts the typed values back between the fixed
 * parts. The parser is checked directly with TPhraseSlots, the form through its widgets, and
 * TPhrasePicker as the sheet's command runs it. The form and picker tests share a fixture that
 * replaces the phrase table, and where a field is needed they write the case's row, open the case
 * and activate the sheet in that order.
 */
#include "data/utSheetLoaders.h"
#include "platform/qxPrompter.h"
#include "qxSheetCase.h"
#include "sheets/controls/utSheetCommandBar.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utSheetHooks.h"
#include "sheets/windows/fmPhrase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

// Reads only the first column of the top-level items, which is enough because each part of a
// phrase is one top-level node.
QStringList NodeTexts(const QTreeWidget* tree) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// A case of 土地登记 (sheet 201 with the applicant 20101) whose business has the
// phrases given, in the order given.
struct TPhraseCase {
    TSheetCase C;
    // The result of Setup, empty on success. Each test compares it first, because a failed Setup
    // leaves the phrase table unfilled.
    QString Error;

    explicit TPhraseCase(const QStringList& phrases) {
        Error = C.Setup(2);
        if (!Error.isEmpty())
            return;
        // The demo's own phrases are removed, so that row numbers, codes and the empty list depend
        // only on the argument.
        Sql::Exec(C.Main(), QStringLiteral("delete from tcPhrase"));
        for (int i = 0; i < phrases.size(); ++i) {
            TSqlStatement q(C.Main(),
                            QStringLiteral("insert into tcPhrase (PhraseID, PhraseCode, PhraseContent, "
                                           "BizID, DisplayOrder) values (?1, ?2, ?3, 2, ?1)"));
            // Parameter 1 fills both PhraseID and DisplayOrder. The phrase at index 0 thus gets ID
            // 1, code P1 and the first place, and the one at index 2 is found as P3 in grid row 2.
            q.Bind(1, i + 1);
            q.Bind(2, QStringLiteral("P%1").arg(i + 1));
            q.Bind(3, phrases.at(i));
            q.Step();
        }
    }
    // The caller owns the form. Tests hold it in a unique_ptr declared after the case, so it is
    // destroyed before the case it reads from.
    TPhraseForm* Form(TCustomField* field = nullptr) { return new TPhraseForm(LoadPhrases(2), field, 1); }
};

} // namespace

class TestPhrase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and data row. Clearing the clipboard ensures
    // that the text found after a paste was put there by that test.
    void init() { QApplication::clipboard()->clear(); }
    void slotsOfAPhrase_data();
    void slotsOfAPhrase();
    void enterGoesToTheNextSlot_data();
    void enterGoesToTheNextSlot();
    void typingIntoASlot();
    void enterInTheInputEditMovesOn();
    void lengthLimitInBytes_data();
    void lengthLimitInBytes();
    void referencesTakeTheFieldsTexts();
    void resolvedOncePerPhrase();
    void locateByCode();
    void noPhrasesLeavesTheField();
    void phrasePastedAtTheCaret();
    void cancelLeavesTheField();
};

void TestPhrase::slotsOfAPhrase_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<QString>("kinds"); // F fixed, S slot
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("first");
    // The memo leaves out the slot's name, since an unfilled slot contributes nothing: "共" + "" +
    // "平方米". The last column is the index of the first slot among the parts.
    QTest::newRow("area") << "共#面积#平方米" << QStringList{"共", "面积", "平方米"} << "FSF"
                          << "共平方米" << 1;
    QTest::newRow("plain") << "同意" << QStringList{"同意"} << "F"
                           << "同意" << -1;
    // A phrase that starts with a slot gets no empty fixed part before it, so the first slot has
    // index 0.
    QTest::newRow("slot first") << "#姓名#申请登记" << QStringList{"姓名", "申请登记"} << "SF"
                                << "申请登记" << 0;
    // Two adjacent marks still form a slot, with an empty name. It keeps its node, so that a value
    // can be typed there.
    QTest::newRow("empty slot") << "甲##乙" << QStringList{"甲", "", "乙"} << "FSF"
                                << "甲乙" << 1;
    // Without a closing mark there is no slot: the "#" is dropped, the text after it becomes a
    // second fixed part, and FirstSlot gives -1.
    QTest::newRow("open slot stays text") << "共#面积" << QStringList{"共", "面积"} << "FF"
                                          << "共面积" << -1;
}

void TestPhrase::slotsOfAPhrase() {
    QFETCH(QString, text);
    QFETCH(QStringList, nodes);
    QFETCH(QString, kinds);
    QFETCH(QString, memo);
    QFETCH(int, first);
    TPhraseSlots parts;
    parts.SetText(text);
    QStringList texts;
    QString actualKinds;
    for (const TPhrasePart& part : parts.Parts()) {
        texts << part.Text;
        actualKinds += part.Kind == TPhrasePart::Slot ? u'S' : u'F';
    }
    // Texts and kinds are compared separately, because a fixed part and a slot may carry the same
    // text.
    QCOMPARE(texts, nodes);
    QCOMPARE(actualKinds, kinds);
    QCOMPARE(parts.Text(), memo);
    QCOMPARE(parts.FirstSlot(), first);
}

void TestPhrase::enterGoesToTheNextSlot_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // 甲 #a# 乙 #b# 丙 #c#
    QTest::newRow("first to second") << 1 << 3;
    QTest::newRow("second to third") << 3 << 5;
    // NextSlot does not wrap round to the first slot. From part 5, the last slot, it steps back to
    // part 3.
    QTest::newRow("last goes back to the one before it") << 5 << 3;
    QTest::newRow("from fixed text") << 0 << 1;
}

void TestPhrase::enterGoesToTheNextSlot() {
    QFETCH(int, from);
    QFETCH(int, to);
    TPhraseSlots parts;
    parts.SetText(QStringLiteral("甲#a#乙#b#丙#c#"));
    QCOMPARE(parts.NextSlot(from), to);
    TPhraseSlots single;
    single.SetText(QStringLiteral("共#面积#平方米"));
    // A lone slot has neither a following nor a preceding one, so -1 tells that there is nowhere
    // to go.
    QCOMPARE(single.NextSlot(1), -1);
}

void TestPhrase::typingIntoASlot() {
    TScriptedPrompter prompter;
    TPhraseCase p({QStringLiteral("同意"), QStringLiteral("共#面积#平方米")});
    QCOMPARE(p.Error, QString());
    std::unique_ptr<TPhraseForm> form(p.Form());
    form->show();
    QCOMPARE(form->windowTitle(), QStringLiteral("取习惯用语"));
    // A phrase without slots: one node, nothing to type.
    QCOMPARE(NodeTexts(form->PhraseTree()), QStringList{QStringLiteral("同意")});
    QVERIFY(!form->InputEdit()->isEnabled());
    QCOMPARE(form->PhraseMemo()->toPlainText(), QStringLiteral("同意"));

    // The click needs a position within the viewport, so the centre of the cell in row 1, column 2
    // (the content) is used. Choosing the row rebuilds the tree and the memo.
    QTest::mouseClick(form->PhraseGrid()->viewport(), Qt::LeftButton, {},
                      form->PhraseGrid()->visualRect(form->PhraseGrid()->model()->index(1, 2)).center());
    QCOMPARE(NodeTexts(form->PhraseTree()),
             (QStringList{QStringLiteral("共"), QStringLiteral("面积"), QStringLiteral("平方米")}));
    QCOMPARE(form->PhraseMemo()->toPlainText(), QStringLiteral("共平方米"));
    // The first slot, not the first node, becomes current, so the clerk can type at once.
    QCOMPARE(form->PhraseTree()->currentItem()->text(0), QStringLiteral("面积"));
    QVERIFY(form->InputEdit()->isEnabled());
    QTest::keyClicks(form->InputEdit(), QStringLiteral("12"));
    QCOMPARE(form->PhraseMemo()->toPlainText(), QStringLiteral("共12平方米"));
    // A filled slot's node shows name and value as "面积:12", while the memo takes only the value.
    QCOMPARE(form->PhraseTree()->topLevelItem(1)->text(0), QStringLiteral("面积:12"));
    SaveShot(form.get(), QStringLiteral("phrase_picker"));
    // Choosing a fixed node disables the edit; back on the slot it shows its value.
    form->PhraseTree()->setCurrentItem(form->PhraseTree()->topLevelItem(2));
    QVERIFY(!form->InputEdit()->isEnabled());
    form->PhraseTree()->setCurrentItem(form->PhraseTree()->topLevelItem(1));
    // The value belongs to the slot and not to the edit, so it survives a visit to a fixed node.
    QCOMPARE(form->InputEdit()->text(), QStringLiteral("12"));
    QTest::mouseClick(form->OKButton(), Qt::LeftButton);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(form->Result(), QStringLiteral("共12平方米"));
    QVERIFY(prompter.Calls().isEmpty());
}

void TestPhrase::enterInTheInputEditMovesOn() {
    TScriptedPrompter prompter;
    TPhraseCase p({QStringLiteral("#宗地#位于#坐落#，面积#面积#平方米")});
    QCOMPARE(p.Error, QString());
    std::unique_ptr<TPhraseForm> form(p.Form());
    form->show();
    // The form opens on the first slot, part 0. The slots are parts 0, 2 and 4, with fixed text
    // between them, so the two Enter presses below lead to 2 and then 4.
    TypeText(form->InputEdit(), QStringLiteral("一号"));
    QTest::keyClick(form->InputEdit(), Qt::Key_Return);
    QCOMPARE(form->PhraseTree()->currentItem()->text(0), QStringLiteral("坐落"));
    TypeText(form->InputEdit(), QStringLiteral("城东"));
    // The keypad's Enter must act like Return, so both keys are used here.
    QTest::keyClick(form->InputEdit(), Qt::Key_Enter);
    QTest::keyClicks(form->InputEdit(), QStringLiteral("90"));
    // From the last slot Enter goes back to the one before it.
    QTest::keyClick(form->InputEdit(), Qt::Key_Return);
    QCOMPARE(form->PhraseTree()->currentItem()->text(0), QStringLiteral("坐落:城东"));
    QCOMPARE(form->InputEdit()->text(), QStringLiteral("城东"));
    QCOMPARE(form->PhraseMemo()->toPlainText(), QStringLiteral("一号位于城东，面积90平方米"));
    // Enter never closes the window.
    QVERIFY(form->isVisible());
    // A dialog that is still open and one that was rejected both give 0, which is why the
    // visibility is checked as well.
    QCOMPARE(form->result(), 0);
    QVERIFY(prompter.Calls().isEmpty());
}

void TestPhrase::lengthLimitInBytes_data() {
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("accepted");
    // A Chinese character counts as two bytes and a Latin letter as one: 127 * 2 + 1 = 255, the
    // longest text accepted. The next row has 128 * 2 = 256 and is refused.
    QTest::newRow("255 bytes") << QString(127, QChar(0x5730)) + u'a' << true;
    QTest::newRow("256 bytes") << QString(128, QChar(0x5730)) << false;
    // The filled text is what counts: 126 * 2 + 3 for the typed "123" = 255. The raw phrase with
    // its marks and the slot's name would come to 256 and be refused.
    QTest::newRow("255 bytes once the slot is filled")
        << QString(126, QChar(0x5730)) + QStringLiteral("#数#") << true;
}

void TestPhrase::lengthLimitInBytes() {
    QFETCH(QString, phrase);
    QFETCH(bool, accepted);
    TScriptedPrompter prompter;
    TPhraseCase p({phrase});
    QCOMPARE(p.Error, QString());
    std::unique_ptr<TPhraseForm> form(p.Form());
    form->show();
    // Only the row with a slot enables the edit; the other phrases are measured as they stand.
    if (form->InputEdit()->isEnabled())
        QTest::keyClicks(form->InputEdit(), QStringLiteral("123"));
    form->OKBtnClick();
    QCOMPARE(form->result() == QDialog::Accepted, accepted);
    if (accepted) {
        QVERIFY(prompter.Calls().isEmpty());
    } else {
        QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("习惯用语内容长度不能超过255！")});
        QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Warning);
        // A refusal leaves the form open, so the clerk can shorten the text or choose another
        // phrase.
        QVERIFY(form->isVisible());
    }
}

void TestPhrase::referencesTakeTheFieldsTexts() {
    TScriptedPrompter prompter;
    TPhraseCase p({QStringLiteral("$20101$申请#登记类型#，证件号码$20103$。"),
                   QStringLiteral("$99999$与&20101&之外$X;Y$无$"), QStringLiteral("A&B$C")});
    QCOMPARE(p.Error, QString());
    // The row is written before Open, so that the opened case has values for the references to
    // find.
    p.C.Rec(QStringLiteral("insert into tbTddjSqs (RecID, SQR, ZJHM) values (1, '张三', '3301')"));
    QCOMPARE(p.C.Open(), 0);
    // A sheet builds its fields when it is first activated, so field 20106 can be found only after
    // this.
    p.C.Activate(201);
    TCustomField* field = p.C.Sheet(201)->FindFieldByID(20106);
    QVERIFY(field);
    std::unique_ptr<TPhraseForm> form(p.Form(field));
    // References are resolved before slots are split off: the resolved text still has "#登记类型#",
    // whereas the memo below drops the unfilled slot.
    QCOMPARE(form->ResolvedText(), QStringLiteral("张三申请#登记类型#，证件号码3301。"));
    QCOMPARE(form->PhraseMemo()->toPlainText(), QStringLiteral("张三申请，证件号码3301。"));
    // A field no sheet knows has no value; "&" references take the case file's value;
    // an open reference at the end stays text.
    QVERIFY(form->LocateCode(QStringLiteral("P2")));
    QCOMPARE(form->ResolvedText(), QStringLiteral("与张三之外无"));
    QVERIFY(form->LocateCode(QStringLiteral("P3")));
    // Both marks are open here. They are dropped and the text around them is kept, so "A&B$C"
    // becomes "ABC".
    QCOMPARE(form->ResolvedText(), QStringLiteral("ABC"));
    // Without a field the case file answers alone (for its case only).
    QCOMPARE(ResolvePhrase(QStringLiteral("$20101$同意"), nullptr, 1), QStringLiteral("张三同意"));
    // Case 2 has no row in the applicant's table, so the reference becomes empty text instead of
    // borrowing case 1's value.
    QCOMPARE(ResolvePhrase(QStringLiteral("$20101$同意"), nullptr, 2), QStringLiteral("同意"));
    QCOMPARE(ResolvePhrase(QStringLiteral("同意，无$号"), nullptr, 1), QStringLiteral("同意，无号"));
    QCOMPARE(ResolvePhrase(QStringLiteral("照常"), nullptr, 1), QStringLiteral("照常"));
}

void TestPhrase::resolvedOncePerPhrase() {
    TScriptedPrompter prompter;
    TPhraseCase p({QStringLiteral("$20101$同意"), QStringLiteral("不同意")});
    QCOMPARE(p.Error, QString());
    p.C.Rec(QStringLiteral("insert into tbTddjSqs (RecID, SQR) values (1, '张三')"));
    QCOMPARE(p.C.Open(), 0);
    p.C.Activate(201);
    TCustomField* field = p.C.Sheet(201)->FindFieldByID(20106);
    std::unique_ptr<TPhraseForm> form(p.Form(field));
    QCOMPARE(form->ResolvedText(), QStringLiteral("张三同意"));
    // The applicant changes while the window is open: the phrase shown keeps the
    // text it was resolved with.
    TSheetCase::Put(p.C.Rows(QStringLiteral("tbTddjSqs")), QStringLiteral("SQR"), QStringLiteral("李四"));
    QVERIFY(form->LocateCode(QStringLiteral("P2")));
    QVERIFY(form->LocateCode(QStringLiteral("P1")));
    QCOMPARE(form->ResolvedText(), QStringLiteral("张三同意"));
    // The resolved texts are kept by the form, not shared: a new form for the same field reads the
    // changed applicant.
    std::unique_ptr<TPhraseForm> again(p.Form(field));
    QCOMPARE(again->ResolvedText(), QStringLiteral("李四同意"));
}

void TestPhrase::locateByCode() {
    TScriptedPrompter prompter;
    TPhraseCase p({QStringLiteral("同意"), QStringLiteral("不同意"), QStringLiteral("登记资料齐全。")});
    QCOMPARE(p.Error, QString());
    std::unique_ptr<TPhraseForm> form(p.Form());
    form->show();
    QCOMPARE(form->PhraseCodeEdit()->maxLength(), 10);
    QCOMPARE(form->InputEdit()->maxLength(), 200);
    // The code is typed in lower case on purpose; locating P3 with "p3" shows that case is
    // ignored.
    QTest::keyClicks(form->PhraseCodeEdit(), QStringLiteral("p3"));
    QTest::keyClick(form->PhraseCodeEdit(), Qt::Key_Return);
    QCOMPARE(form->PhraseGrid()->currentIndex().row(), 2);
    QCOMPARE(form->PhraseMemo()->toPlainText(), QStringLiteral("登记资料齐全。"));
    QVERIFY(prompter.Calls().isEmpty());
    QVERIFY(form->isVisible());

    // Emptied first, since keyClicks adds to what the edit already holds.
    form->PhraseCodeEdit()->clear();
    QTest::keyClicks(form->PhraseCodeEdit(), QStringLiteral("XX"));
    QTest::mouseClick(form->LocateButton(), Qt::LeftButton);
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("无法定位到简称为“XX”的惯用语！")});
    QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Warning);
    // A code that is not found leaves the current row where it was.
    QCOMPARE(form->PhraseGrid()->currentIndex().row(), 2);
    // The grid's columns.
    QAbstractItemModel* model = form->PhraseGrid()->model();
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("标识"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("简称"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("内容"));
    QVERIFY(!(model->flags(model->index(0, 2)) & Qt::ItemIsEditable));
}

void TestPhrase::noPhrasesLeavesTheField() {
    TScriptedPrompter prompter;
    TPhraseCase p({});
    QCOMPARE(p.Error, QString());
    p.C.Rec(QStringLiteral("insert into tbTddjSqs (RecID, TXDZ) values (1, '城东路1号')"));
    QCOMPARE(p.C.Open(), 0);
    p.C.Activate(201);
    TCustomField* field = p.C.Sheet(201)->FindFieldByID(20106);
    TPhrasePicker picker;
    // With no phrases the picker returns an empty string after its message. No handler for a modal
    // form is registered, as none is expected to open.
    QCOMPARE(picker.ShowPhrases(field, 1, 2, 7), QString());
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("该案卷无相应的惯用语")});
    QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Information);
    QCOMPARE(p.C.Rows(QStringLiteral("tbTddjSqs"))->FieldByName(QStringLiteral("TXDZ")).AsString(),
             QStringLiteral("城东路1号"));
    QVERIFY(!p.C.Sheet(201)->Modified());
}

void TestPhrase::phrasePastedAtTheCaret() {
    TScriptedPrompter prompter;
    TPhraseCase p({QStringLiteral("同意"), QStringLiteral("宗地位于#坐落#，$20101$申请")});
    QCOMPARE(p.Error, QString());
    p.C.Rec(QStringLiteral("insert into tbTddjSqs (RecID, SQR, TXDZ) values (1, '张三', '前后')"));
    QCOMPARE(p.C.Open(), 0);
    TActionCommandBar bar;
    QAction phrases(QStringLiteral("取惯用语"));
    phrases.setData(1002);
    bar.AddItem(&phrases);
    p.C.Ctrl->SetBarManager(&bar);
    TPhrasePicker picker;
    // Held by pointer so that the override can be ended in the middle of the test, as soon as the
    // command has run.
    auto installed = std::make_unique<TServiceOverride<IPhrasePicker>>(&picker);
    TInSheet* sheet = p.C.Activate(201);
    QWidget* host = p.C.Hosts[201].get();
    host->show();
    host->activateWindow();
    // Without an active window the edit cannot get the keyboard focus that the steps below wait
    // for.
    QVERIFY(QTest::qWaitForWindowActive(host));
    auto* edit = qobject_cast<QLineEdit*>(sheet->FindFieldByID(20106)->Control.data());
    QVERIFY(edit);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // The caret stands between "前" and "后", so an insertion differs from a replacement or an
    // append.
    edit->setCursorPosition(1);
    QCoreApplication::processEvents();
    QVERIFY(phrases.isEnabled());

    // Registered before the trigger, because the modal form holds up trigger() until this handler
    // has filled the slot and clicked OK.
    WhenModalShows<TPhraseForm>([](TPhraseForm& form) {
        QVERIFY(form.LocateCode(QStringLiteral("P2")));
        TypeText(form.InputEdit(), QStringLiteral("城东"));
        QTest::mouseClick(form.OKButton(), Qt::LeftButton);
    });
    phrases.trigger();
    installed.reset();
    // The bar is a local declared after the case and is destroyed first, so the controller lets go
    // of it here.
    p.C.Ctrl->SetBarManager(nullptr);
    QCOMPARE(edit->text(), QStringLiteral("前宗地位于城东，张三申请后"));
    // The row is being edited; posting it stores what the edit shows.
    TDataSet* rows = p.C.Rows(QStringLiteral("tbTddjSqs"));
    // Pasting only puts the row into edit state; the value reaches the row with the Post below.
    QCOMPARE(rows->State(), TDataSetState::Edit);
    QVERIFY(rows->Post());
    QCOMPARE(rows->FieldByName(QStringLiteral("TXDZ")).AsString(),
             QStringLiteral("前宗地位于城东，张三申请后"));
    // Posting the row does not clear the sheet's modified mark, so the change still counts as
    // unsaved.
    QVERIFY(sheet->Modified());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("宗地位于城东，张三申请"));
    QVERIFY(prompter.Calls().isEmpty());
}

void TestPhrase::cancelLeavesTheField() {
    TScriptedPrompter prompter;
    TPhraseCase p({QStringLiteral("同意")});
    QCOMPARE(p.Error, QString());
    p.C.Rec(QStringLiteral("insert into tbTddjSqs (RecID, TXDZ) values (1, '原文')"));
    QCOMPARE(p.C.Open(), 0);
    TInSheet* sheet = p.C.Activate(201);
    TCustomField* field = sheet->FindFieldByID(20106);
    // The button is looked up by its object name, so renaming "CancelBtn" in the form breaks this
    // test.
    WhenModalShows<TPhraseForm>(
        [](TPhraseForm& form) { form.findChild<QPushButton*>("CancelBtn")->click(); });
    TPhrasePicker picker;
    // A cancelled form gives the same empty result as an empty phrase list, but without a message.
    QCOMPARE(picker.ShowPhrases(field, 1, 2, 7), QString());
    QCOMPARE(qobject_cast<QLineEdit*>(field->Control.data())->text(), QStringLiteral("原文"));
    QVERIFY(!sheet->Modified());
    QVERIFY(prompter.Calls().isEmpty());
}

// Supplies main() with the QApplication that widgets and the clipboard need. The moc file is
// included after it because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestPhrase)
#include "tst_phrase.moc"
