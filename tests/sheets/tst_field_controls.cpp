// Fields and their layout controls: binding a control to its table, what a field
// sets on its control, the change, enter and exit events, and the keyboard rules
// (Enter, numeric filters, Chinese and Roman numerals).

#include "platform/qxPrompter.h"
#include "qxSheetStandIn.h"
#include "sheets/controls/qxDBControls.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/qxDBNavigator.h"
#include "sheets/controls/utControlBinding.h"
#include "sheets/controls/utDataLink.h"
#include "sheets/controls/utDataSetModel.h"
#include "sheets/controls/utLayoutClasses.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace {

// A field that counts what reaches it.
class TRecordingField : public TCustomField {
public:
    using TCustomField::TCustomField;
    int DblClicks = 0;
    // Counts first and then hands the event on, so the count comes on top of the normal handling
    // and does not replace it.
    void ControlDblClick(QWidget* sender) override {
        ++DblClicks;
        TCustomField::ControlDblClick(sender);
    }
};

// Creates a control through the registry by its layout class name and sets its data field before
// any source is bound; binding is left to SetControlDataSource. A className that does not fit T
// gives null, since the cast at the end fails. A control without a data link gets no field name.
template <class T>
T* Make(const char* className, QWidget* parent, const QString& dataField = QString()) {
    QWidget* w = TLayoutClassRegistry::Instance().Create(QLatin1String(className), parent);
    if (TLayoutControl* lc = LayoutControl(w)) {
        lc->SetClassName(QLatin1String(className));
        if (lc->DataLink())
            lc->DataLink()->DataField = dataField;
    }
    return qobject_cast<T*>(w);
}

// The order of the calls is the order in which the grid shows its columns. The tests call it
// before they bind the grid.
void AddColumn(Layout::TDBGrid* grid, const QString& field, const QString& title) {
    Layout::TDBGridColumn column;
    column.FieldName = field;
    column.TitleCaption = title;
    grid->Columns.push_back(column);
}

// A shown, active window for the focus and keyboard tests.
std::unique_ptr<QWidget> ActiveHost() {
    // Keys and focus need an active window, so the host is activated and waited for. If that fails
    // there is just a warning and the test runs on; its focus checks may then fail for that
    // reason.
    auto host = std::make_unique<QWidget>();
    host->resize(500, 400);
    host->show();
    host->activateWindow();
    if (!QTest::qWaitForWindowActive(host.get()))
        qWarning("the host window did not become active");
    return host;
}

struct TFixture {
    TStandInController C;
    TStandInSheet* Sheet;
    TSheetData* Main;
    TSheetData* Detail;
    // The main row has empty texts, 7, 1.5, a date, a set flag and a null picture, so the tests
    // can pick a column of the kind they need. The detail rows (甲, 1) and (乙, 2) differ in both
    // columns, which lets a test tell by value which row is current.
    TFixture() {
        Sheet = C.AddSheet(1);
        Main = C.AddTable(
            QStringLiteral("T"),
            {Col(QStringLiteral("RecID"), TFieldKind::Integer), Col(QStringLiteral("Memo"), TFieldKind::Memo),
             Col(QStringLiteral("Text"), TFieldKind::WideString, 20),
             Col(QStringLiteral("N"), TFieldKind::Integer), Col(QStringLiteral("F"), TFieldKind::Float),
             Col(QStringLiteral("D"), TFieldKind::DateTime),
             Col(QStringLiteral("Flag"), TFieldKind::WideString, 1),
             Col(QStringLiteral("Pic"), TFieldKind::Blob)},
            {{1, "", "", 7, 1.5, QDateTime(QDate(2009, 3, 4), QTime(0, 0)), "1", QVariant()}}, Sheet);
        Detail = C.AddTable(QStringLiteral("TD5"),
                            {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                             Col(QStringLiteral("DetailNum1"), TFieldKind::Integer),
                             Col(QStringLiteral("A"), TFieldKind::WideString, 20),
                             Col(QStringLiteral("B"), TFieldKind::Integer)},
                            {{1, 1, "甲", 1}, {1, 2, "乙", 2}}, Sheet);
    }
};

} // namespace

class TestFieldControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each of its data rows, so text left on the clipboard by a numeral
    // or paste test cannot reach the next one.
    void init() { QGuiApplication::clipboard()->clear(); }
    void bindingShowsValues();
    void navigatorActs();
    void pictureFitsItsBox_data();
    void pictureFitsItsBox();
    void visibilityAndReadOnlyColours();
    void dateFormats_data();
    void dateFormats();
    void comboItems();
    void gridColumnsAndPickLists();
    void gridOfReadOnlyColumnsIsReadOnly();
    void emptiedDateClearsColumn();
    void phraseCommand();
    void chineseNumerals_data();
    void chineseNumerals();
    void numeralsInGrid();
    void numericKeys_data();
    void numericKeys();
    void enterMovesOn();
    void gridDoubleClickGoesToColumnField();
};

void TestFieldControls::bindingShowsValues() {
    TFixture f;
    QWidget host;
    auto* edit = Make<Layout::TDBEdit>("TDBEdit", &host, QStringLiteral("N"));
    auto* check = Make<Layout::TDBCheckBox>("TDBCheckBox", &host, QStringLiteral("Flag"));
    // The stored texts that count as checked and unchecked. They are set before binding, so that
    // the "1" in Flag shows as checked.
    check->ValueChecked = QStringLiteral("1");
    check->ValueUnchecked = QStringLiteral("0");
    auto* image = Make<Layout::TDBImage>("TDBImage", &host, QStringLiteral("Pic"));
    auto* grid = Make<Layout::TDBGrid>("TDBGrid", &host);
    AddColumn(grid, QStringLiteral("B"), QStringLiteral("序号"));
    AddColumn(grid, QStringLiteral("A"), QStringLiteral("名称"));
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    // The picture goes into the column as BMP bytes built in memory. Its size of 8 by 6 shows
    // below that the image control has decoded them.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    f.Main->DataSet()->Edit();
    f.Main->DataSet()->FieldByName(QStringLiteral("Pic")).SetValue(bytes);
    f.Main->DataSet()->Post();

    for (QWidget* w :
         {static_cast<QWidget*>(edit), static_cast<QWidget*>(check), static_cast<QWidget*>(image)})
        SetControlDataSource(w, f.Main->DataSource());
    SetControlDataSource(grid, f.Detail->DataSource());
    QCOMPARE(ControlDataSource(edit), f.Main->DataSource());
    QCOMPARE(edit->text(), QStringLiteral("7"));
    QVERIFY(check->isChecked());
    QCOMPARE(image->Picture().size(), QSize(8, 6));
    QCOMPARE(ControlField(edit), &f.Main->DataSet()->FieldByName(QStringLiteral("N")));

    QAbstractItemModel* model = grid->model();
    QCOMPARE(model->rowCount(), 2);
    // The grid finds its columns by name and shows them in the stored order, titled.
    const int b = grid->ViewColumnOf(QStringLiteral("B"));
    const int a = grid->ViewColumnOf(QStringLiteral("A"));
    QVERIFY(a >= 0 && b >= 0);
    // B was added first and so stands first, whatever its place in the table. The model's column
    // numbers need not follow the stored order; the header's visual index is what the user sees.
    QCOMPARE(grid->horizontalHeader()->visualIndex(b), 0);
    QCOMPARE(grid->horizontalHeader()->visualIndex(a), 1);
    QCOMPARE(model->headerData(a, Qt::Horizontal).toString(), QStringLiteral("名称"));
    // RecID is a column of the table that was not added to the grid, so the view must hide it.
    QVERIFY(grid->isColumnHidden(model->columnCount() > 0 ? grid->ViewColumnOf(QStringLiteral("RecID")) : 0));
    // Moving in the table moves the grid and back.
    f.Detail->DataSet()->Last();
    QCOMPARE(grid->currentIndex().row(), 1);
    // The table has just moved to its last row, so reading 甲 below proves that selecting a cell in
    // the grid moves the table back.
    grid->setCurrentIndex(model->index(0, a));
    QCOMPARE(f.Detail->DataSet()->FieldByName(QStringLiteral("A")).AsString(), QStringLiteral("甲"));

    // Unbinding empties the control.
    SetControlDataSource(edit, nullptr);
    QCOMPARE(edit->text(), QString());
}

void TestFieldControls::navigatorActs() {
    // Answers the navigator's questions in place of a user. Each answer has to be given before the
    // click that asks, because the question comes up while the click is handled.
    TScriptedPrompter prompter;
    TFixture f;
    QWidget host;
    auto* nav = Make<Layout::TDBNavigator>("TDBNavigator", &host);
    SetControlDataSource(nav, f.Detail->DataSource());
    f.Detail->DataSet()->First();
    QVERIFY(!nav->Button(Layout::nbPrior)->isEnabled());
    QVERIFY(nav->Button(Layout::nbNext)->isEnabled());
    nav->Button(Layout::nbNext)->click();
    QCOMPARE(f.Detail->DataSet()->RecNo(), 2);
    prompter.Answer(TMsgResult::Cancel);
    nav->Button(Layout::nbDelete)->click();
    // One click asks one question, and Cancel must leave both rows in place.
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("删除记录吗?")});
    QCOMPARE(f.Detail->DataSet()->RecordCount(), 2);
    prompter.Answer(TMsgResult::Ok);
    nav->Button(Layout::nbDelete)->click();
    QCOMPARE(f.Detail->DataSet()->RecordCount(), 1);
    // "+" on the first row: the new row goes to the end, where it stays, and is current.
    f.Detail->DataSet()->Append();
    f.Detail->DataSet()->Post();
    f.Detail->DataSet()->First();
    // The table stands on row 1 of 2. Inserting before the current row would give record number 1;
    // the 3 shows that the row was added at the end.
    nav->Button(Layout::nbInsert)->click();
    QCOMPARE(f.Detail->DataSet()->RecordCount(), 3);
    QCOMPARE(f.Detail->DataSet()->RecNo(), 3);
    f.Detail->DataSet()->Post();
    QCOMPARE(f.Detail->DataSet()->RecNo(), 3);
}

void TestFieldControls::pictureFitsItsBox_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<QRect>("drawn");
    // A box of 100 × 100: wide and tall pictures are fitted whole, centred; a small
    // one keeps its size unless stretched, then it fills as far as its shape allows.
    QTest::newRow("wide") << QSize(400, 200) << false << QRect(0, 25, 100, 50);
    // The height of 200 shrinks to 100, a factor of 0.5, so the width is 25. The left edge is (100
    // - 25) / 2 = 37.5, rounded to 38.
    QTest::newRow("tall") << QSize(50, 200) << false << QRect(38, 0, 25, 100);
    QTest::newRow("small") << QSize(20, 10) << false << QRect(40, 45, 20, 10);
    // The factor is the smaller of 100 / 20 = 5 and 100 / 10 = 10, so the picture becomes 100 by
    // 50, with 25 free above and below.
    QTest::newRow("small stretched") << QSize(20, 10) << true << QRect(0, 25, 100, 50);
}

void TestFieldControls::pictureFitsItsBox() {
    QFETCH(QSize, picture);
    QFETCH(bool, stretch);
    QFETCH(QRect, drawn);
    QWidget host;
    auto* image = Make<Layout::TDBImage>("TDBImage", &host);
    // Without a frame the whole 100 by 100 belongs to the picture, as the expected rectangles
    // assume.
    image->setFrameStyle(QFrame::NoFrame);
    image->resize(100, 100);
    image->Stretch = stretch;
    QImage red(picture, QImage::Format_RGB32);
    red.fill(Qt::red);
    image->SetPicture(red);
    const QImage shot = image->grab().toImage();
    auto isRed = [&shot](int x, int y) {
        return shot.pixelColor(x, y) == QColor(Qt::red);
    };
    // Inside the expected rectangle red, just outside it not (the picture was neither
    // cut off nor drawn larger).
    const QRect inner = drawn.adjusted(2, 2, -2, -2);
    QVERIFY(isRed(inner.left(), inner.top()) && isRed(inner.right(), inner.bottom()));
    // Probed only where there is room: the wide picture starts at y 25 and is checked at y 23,
    // while the tall one starts at 0 and has nothing above it.
    if (drawn.top() > 2)
        QVERIFY(!isRed(drawn.center().x(), drawn.top() - 2));
    if (drawn.left() > 2)
        QVERIFY(!isRed(drawn.left() - 2, drawn.center().y()));
}

void TestFieldControls::visibilityAndReadOnlyColours() {
    TFixture f;
    QWidget host;
    auto* edit = Make<Layout::TDBEdit>("TDBEdit", &host, QStringLiteral("Text"));
    SetControlDataSource(edit, f.Main->DataSource());
    TCustomField* field = f.Sheet->AddField(1, QStringLiteral("Text"), f.Main);
    // Both settings are made before AttachControl, the call that is to carry them over to the
    // edit.
    field->Visible = false;
    field->SetReadOnly(true);
    // The host is shown first, so that the hidden edit below is due to AttachControl and not to a
    // window that was never opened.
    host.show();
    field->AttachControl(edit);
    QVERIFY(edit->isHidden());
    QCOMPARE(edit->palette().color(QPalette::Base), f.Sheet->FieldBackColor());
    QCOMPARE(edit->palette().color(QPalette::Text), f.Sheet->FieldForeColor());
    QVERIFY(edit->isReadOnly());
    QCOMPARE(field->Control.data(), edit);
}

void TestFieldControls::dateFormats_data() {
    QTest::addColumn<QString>("charInfo");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("mask");
    QTest::newRow("date") << "" << false << "yyyy-MM-dd"
                          << "9999-99-99";
    QTest::newRow("ten characters") << "yyyy-MM-dd" << false << "yyyy-MM-dd"
                                    << "9999-99-99";
    // The mask follows the format: each letter becomes a 9, the place of a digit, and the
    // separators stay as they are.
    QTest::newRow("with time") << "yyyy-MM-dd hh:mm" << false << "yyyy-MM-dd hh:mm"
                               << "9999-99-99 99:99";
    // A read-only field cannot be typed in, so its column keeps the format but gets no mask.
    QTest::newRow("read-only") << "yyyy-MM-dd hh:mm" << true << "yyyy-MM-dd hh:mm"
                               << "";
}

void TestFieldControls::dateFormats() {
    QFETCH(QString, charInfo);
    QFETCH(bool, readOnly);
    QFETCH(QString, format);
    QFETCH(QString, mask);
    TFixture f;
    QWidget host;
    auto* edit = Make<Layout::TDBEdit>("TDBEdit", &host, QStringLiteral("D"));
    SetControlDataSource(edit, f.Main->DataSource());
    TCustomField* field = f.Sheet->AddField(1, QStringLiteral("D"), f.Main, 101, 6);
    field->SetCharInfo(charInfo);
    field->ReadOnly = readOnly;
    field->AttachControl(edit);
    // The edit is what was attached, but format and mask are read from the table's column, where
    // AttachControl leaves them.
    const TDataField& column = f.Main->DataSet()->FieldByName(QStringLiteral("D"));
    QCOMPARE(column.DisplayFormat(), format);
    QCOMPARE(column.EditMask(), mask);
    QVERIFY(edit->text().startsWith(QStringLiteral("2009-03-04")));
}

void TestFieldControls::comboItems() {
    TFixture f;
    QWidget host;
    auto* combo = Make<Layout::TDBComboBox>("TDBComboBox", &host, QStringLiteral("Text"));
    SetControlDataSource(combo, f.Main->DataSource());
    TCustomField* field = f.Sheet->AddField(1, QStringLiteral("Text"), f.Main);
    field->ListTypeContent = QStringLiteral("国有,集体");
    field->AttachControl(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("集体"));
    combo->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it itself. The chosen text has to be in the column right after it, without a change of
    // focus.
    Q_EMIT combo->activated(1);
    QCOMPARE(f.Main->DataSet()->FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("集体"));
}

void TestFieldControls::gridColumnsAndPickLists() {
    TFixture f;
    QWidget host;
    auto* grid = Make<Layout::TDBGrid>("TDBGrid", &host);
    AddColumn(grid, QStringLiteral("A"), QStringLiteral("名称"));
    AddColumn(grid, QStringLiteral("B"), QStringLiteral("序号"));
    SetControlDataSource(grid, f.Detail->DataSource());
    // The grid belongs to this field of kind 102, whose id is 5. The column fields carry the same
    // 5 as their last argument, which ties them to it; they have no controls of their own and
    // reach the grid through this field.
    TCustomField* table = f.Sheet->AddField(5, QStringLiteral("TD"), f.Detail, 102);
    TCustomField* a = f.Sheet->AddField(6, QStringLiteral("A"), f.Detail, 101, 4, 5);
    f.Sheet->AddField(7, QStringLiteral("B"), f.Detail, 101, 1, 5);
    // The list is set on the column's field, but the grid's model gets it when the table field is
    // attached, so it has to be there by then.
    a->ListTypeContent = QStringLiteral("甲,乙,丙");
    table->AttachControl(grid);
    auto* model = qobject_cast<TDataSetModel*>(grid->model());
    QVERIFY(model);
    QCOMPARE(model->PickList(QStringLiteral("A")), (QStringList{"甲", "乙", "丙"}));
    QVERIFY(model->PickList(QStringLiteral("B")).isEmpty());
    QVERIFY(!grid->ReadOnly);
    QVERIFY(grid->isVisible() == host.isVisible());
}

void TestFieldControls::gridOfReadOnlyColumnsIsReadOnly() {
    TFixture f;
    QWidget host;
    auto* grid = Make<Layout::TDBGrid>("TDBGrid", &host);
    AddColumn(grid, QStringLiteral("A"), QStringLiteral("名称"));
    AddColumn(grid, QStringLiteral("B"), QStringLiteral("序号"));
    SetControlDataSource(grid, f.Detail->DataSource());
    // Both shown columns are locked before AttachControl, which derives the grid's own read-only
    // state from them.
    f.Detail->DataSet()->FieldByName(QStringLiteral("A")).SetReadOnly(true);
    f.Detail->DataSet()->FieldByName(QStringLiteral("B")).SetReadOnly(true);
    TCustomField* table = f.Sheet->AddField(5, QStringLiteral("TD"), f.Detail, 102);
    table->AttachControl(grid);
    QVERIFY(grid->ReadOnly);
    // The lock has to show in three places: the flag of the grid, the triggers that open an
    // editor, and the flags of the cells.
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));
}

void TestFieldControls::emptiedDateClearsColumn() {
    TFixture f;
    auto host = ActiveHost();
    auto* edit = Make<Layout::TDBEdit>("TDBEdit", host.get(), QStringLiteral("D"));
    edit->show();
    SetControlDataSource(edit, f.Main->DataSource());
    TCustomField* field = f.Sheet->AddField(1, QStringLiteral("D"), f.Main, 101, 6);
    field->AttachControl(edit);
    QCOMPARE(edit->inputMask().isEmpty(), false);
    edit->setFocus();
    f.Sheet->Modified = false;
    edit->selectAll();
    // With an input mask an emptied edit still holds the separators, so its text is not simply an
    // empty string. The column must become null at once, while the edit still has the focus.
    QTest::keyClick(edit, Qt::Key_Delete);
    QVERIFY(f.Main->DataSet()->FieldByName(QStringLiteral("D")).IsNull());
    QVERIFY(f.Sheet->Modified);
    // A read-only column is left alone.
    f.Main->DataSet()->Cancel();
    // The Cancel above brought the date back, so a column that is still not null shows that the
    // emptied edit did not reach it.
    f.Main->DataSet()->FieldByName(QStringLiteral("D")).SetReadOnly(true);
    edit->setText(QString());
    QVERIFY(!f.Main->DataSet()->FieldByName(QStringLiteral("D")).IsNull());
}

void TestFieldControls::phraseCommand() {
    TFixture f;
    auto host = ActiveHost();
    auto* memo = Make<Layout::TDBMemo>("TDBMemo", host.get(), QStringLiteral("Memo"));
    auto* other = Make<Layout::TDBEdit>("TDBEdit", host.get(), QStringLiteral("Text"));
    auto* check = Make<Layout::TDBCheckBox>("TDBCheckBox", host.get(), QStringLiteral("Flag"));
    for (QWidget* w :
         {static_cast<QWidget*>(memo), static_cast<QWidget*>(other), static_cast<QWidget*>(check)}) {
        w->show();
        SetControlDataSource(w, f.Main->DataSource());
    }
    TCustomField* field = f.Sheet->AddField(1, QStringLiteral("Memo"), f.Main);
    TCustomField* flag = f.Sheet->AddField(2, QStringLiteral("Flag"), f.Main);
    field->AttachControl(memo);
    flag->AttachControl(check);
    memo->setFocus();
    // State 1 means enabled and 0 disabled; -1 means that nothing has set the command since
    // Commands was cleared.
    QCOMPARE(f.C.CommandState(cmdPhrases), 1);
    f.C.CommandHandler(cmdPhrases)();
    QCOMPARE(f.C.PhraseCalls, QList<TCustomField*>{field});
    // The other edit has no field attached, so the state falls to 0 because the memo's field
    // switches the command off as it loses the focus.
    other->setFocus();
    QCOMPARE(f.C.CommandState(cmdPhrases), 0);
    // Check boxes and read-only columns take no phrases.
    f.C.Commands.clear();
    // Commands was cleared just before, so -1 tells that entering the check box did not touch the
    // command, where a 0 could be left over from the memo.
    check->setFocus();
    QCOMPARE(f.C.CommandState(cmdPhrases), -1);
    f.Main->DataSet()->FieldByName(QStringLiteral("Memo")).SetReadOnly(true);
    memo->setFocus();
    QCOMPARE(f.C.CommandState(cmdPhrases), -1);
    // Nor does a version of a sheet that cannot be edited.
    f.Main->DataSet()->FieldByName(QStringLiteral("Memo")).SetReadOnly(false);
    // The focus has to leave the memo first: setting it on a control that already has it sends no
    // new event, and the check below would then pass for nothing.
    other->setFocus();
    f.C.Commands.clear();
    f.Sheet->Editable = false;
    memo->setFocus();
    QCOMPARE(f.C.CommandState(cmdPhrases), -1);
}

void TestFieldControls::chineseNumerals_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    const int ctrl = int(Qt::ControlModifier);
    const int ctrlAlt = int(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("memo Ctrl+5") << "Memo" << int(Qt::Key_5) << ctrl << "五";
    // Ctrl alone gives the Chinese numeral, and Alt added to it gives the Roman one as a single
    // character, not as the letter V.
    QTest::newRow("memo Ctrl+Alt+5") << "Memo" << int(Qt::Key_5) << ctrlAlt << "Ⅴ";
    QTest::newRow("text Ctrl+0") << "Text" << int(Qt::Key_0) << ctrl << "零";
    QTest::newRow("text Ctrl+point") << "Text" << int(Qt::Key_Period) << ctrl << "点";
    QTest::newRow("keypad Ctrl+9") << "Text" << int(Qt::Key_9)
                                   << int(Qt::ControlModifier | Qt::KeypadModifier) << "九";
    QTest::newRow("text Ctrl+Alt+9") << "Text" << int(Qt::Key_9) << ctrlAlt << "Ⅸ";
    // The empty text means that nothing is added: an integer column takes neither kind of numeral,
    // so the 7 shown in it stays.
    QTest::newRow("integer Ctrl+5") << "N" << int(Qt::Key_5) << ctrl << "";
    QTest::newRow("integer Ctrl+Alt+5") << "N" << int(Qt::Key_5) << ctrlAlt << "";
}

void TestFieldControls::chineseNumerals() {
    QFETCH(QString, column);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    TFixture f;
    auto host = ActiveHost();
    QWidget* control = column == QLatin1String("Memo")
                           ? static_cast<QWidget*>(Make<Layout::TDBMemo>("TDBMemo", host.get(), column))
                           : static_cast<QWidget*>(Make<Layout::TDBEdit>("TDBEdit", host.get(), column));
    control->show();
    SetControlDataSource(control, f.Main->DataSource());
    TCustomField* field = f.Sheet->AddField(1, column, f.Main, 101, column == QLatin1String("N") ? 1 : 4);
    field->AttachControl(control);
    control->setFocus();
    // A line edit and a memo give their text through different calls; this lets the checks below
    // treat them alike.
    auto current = [control] {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit->text();
        return qobject_cast<QPlainTextEdit*>(control)->toPlainText();
    };
    const QString before = current();
    QTest::keyClick(control, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(current(), before + text);
    if (!text.isEmpty()) {
        // Besides appearing in the control, the numeral is left on the clipboard and replaces what
        // was there.
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // Typed like any text: stored when the control lets go.
        TFieldDataLink::Of(control)->UpdateRecord();
        QCOMPARE(f.Main->DataSet()->FieldByName(column).AsString(), before + text);
    }
}

void TestFieldControls::numeralsInGrid() {
    TFixture f;
    auto host = ActiveHost();
    auto* grid = Make<Layout::TDBGrid>("TDBGrid", host.get());
    AddColumn(grid, QStringLiteral("A"), QStringLiteral("名称"));
    AddColumn(grid, QStringLiteral("B"), QStringLiteral("序号"));
    grid->resize(300, 200);
    grid->show();
    SetControlDataSource(grid, f.Detail->DataSource());
    TCustomField* table = f.Sheet->AddField(5, QStringLiteral("TD"), f.Detail, 102);
    table->AttachControl(grid);
    grid->setFocus();
    // On an integer column nothing happens.
    grid->setCurrentIndex(grid->model()->index(0, grid->ViewColumnOf(QStringLiteral("B"))));
    // Browse state afterwards means that the key did not even start an edit of the row.
    QTest::keyClick(grid, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(f.Detail->DataSet()->State(), TDataSetState::Browse);
    // On a text column the numeral goes into the cell's editor.
    grid->setCurrentIndex(grid->model()->index(0, grid->ViewColumnOf(QStringLiteral("A"))));
    QTest::keyClick(grid, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(f.Detail->DataSet()->State(), TDataSetState::Edit);
    QLineEdit* editor = nullptr;
    // The cell's editor is a child of the viewport. An editor closed earlier may still be there
    // but hidden, so the visible one is taken.
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    QVERIFY(editor);
    QVERIFY2(editor->text().endsWith(QStringLiteral("三")), qPrintable(editor->text()));
    // Further keys typed in the editor follow the same rule.
    QTest::keyClick(editor, Qt::Key_4, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY2(editor->text().endsWith(QStringLiteral("三Ⅳ")), qPrintable(editor->text()));
}

void TestFieldControls::numericKeys_data() {
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    const int paste = int(Qt::Key_V);
    QTest::newRow("point in integer") << 1 << "" << int(Qt::Key_Period) << "";
    // Data types 2 and 3 take a decimal point and type 1 does not. A plus sign is refused in the
    // rows below, while a minus is accepted.
    QTest::newRow("point in number") << 2 << "" << int(Qt::Key_Period) << ".";
    QTest::newRow("plus in integer") << 1 << "" << int(Qt::Key_Plus) << "";
    QTest::newRow("plus in number") << 3 << "" << int(Qt::Key_Plus) << "";
    QTest::newRow("minus in integer") << 1 << "" << int(Qt::Key_Minus) << "-";
    // Blanks are dropped, full-width digits (a Chinese input method's) taken as digits.
    QTest::newRow("paste ' 12 ' into integer") << 1 << " 12 " << paste << "12";
    // The Chinese full stop counts as a decimal point here, so the whole text turns into 12.5.
    QTest::newRow("paste full-width digits") << 3 << QStringLiteral("１２。５") << paste << "12.5";
    // A text that is no number is refused as a whole; it is not cut down to the part that fits,
    // which would be 1.2.
    QTest::newRow("paste a second point") << 3 << "1.2.3" << paste << "";
    QTest::newRow("paste 1.5 into integer") << 1 << "1.5" << paste << "";
    QTest::newRow("paste 1.5 into number") << 2 << "1.5" << paste << "1.5";
    QTest::newRow("paste blanks") << 1 << "   " << paste << "";
    QTest::newRow("paste text") << 3 << "abc" << paste << "";
    QTest::newRow("text column takes anything") << 4 << "abc" << paste << "abc";
}

void TestFieldControls::numericKeys() {
    QFETCH(int, dataType);
    QFETCH(QString, clipboard);
    QFETCH(int, key);
    QFETCH(QString, result);
    TFixture f;
    auto host = ActiveHost();
    // The numeric types all share the Float column F, so any difference between their rows comes
    // from the field's data type and not from the column.
    const QString column = dataType == 4 ? QStringLiteral("Text") : QStringLiteral("F");
    auto* edit = Make<Layout::TDBEdit>("TDBEdit", host.get(), column);
    edit->show();
    SetControlDataSource(edit, f.Main->DataSource());
    TCustomField* field = f.Sheet->AddField(1, column, f.Main, 101, dataType);
    field->AttachControl(edit);
    edit->setFocus();
    edit->clear();
    QGuiApplication::clipboard()->setText(clipboard);
    // Key_V stands for the paste command. The other keys are turned into their character, so that
    // keyClick sends the text which the edit would get from a keyboard.
    if (key == Qt::Key_V)
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    else
        QTest::keyClick(edit, QChar(QKeySequence(key).toString().at(0)).toLatin1());
    QCOMPARE(edit->text(), result);
}

void TestFieldControls::enterMovesOn() {
    TFixture f;
    auto host = ActiveHost();
    // Creation order is the default focus order in Qt, so the hidden and the disabled edit stand
    // between the first one and the memo and have to be skipped.
    auto* first = Make<Layout::TDBEdit>("TDBEdit", host.get(), QStringLiteral("Text"));
    auto* hidden = Make<Layout::TDBEdit>("TDBEdit", host.get(), QStringLiteral("Text"));
    auto* disabled = Make<Layout::TDBEdit>("TDBEdit", host.get(), QStringLiteral("Text"));
    auto* memo = Make<Layout::TDBMemo>("TDBMemo", host.get(), QStringLiteral("Memo"));
    auto* grid = Make<Layout::TDBGrid>("TDBGrid", host.get());
    for (QWidget* w :
         {static_cast<QWidget*>(first), static_cast<QWidget*>(hidden), static_cast<QWidget*>(disabled),
          static_cast<QWidget*>(memo), static_cast<QWidget*>(grid)})
        w->show();
    hidden->hide();
    disabled->setEnabled(false);
    SetControlDataSource(first, f.Main->DataSource());
    SetControlDataSource(memo, f.Main->DataSource());
    SetControlDataSource(grid, f.Detail->DataSource());
    f.Sheet->AddField(1, QStringLiteral("Text"), f.Main)->AttachControl(first);
    f.Sheet->AddField(2, QStringLiteral("Memo"), f.Main)->AttachControl(memo);
    f.Sheet->AddField(5, QStringLiteral("TD"), f.Detail, 102)->AttachControl(grid);
    QCOMPARE(TCustomField::NextControl(first), static_cast<QWidget*>(memo));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(memo));
    // A memo moves on too, without a new line.
    QTest::keyClick(memo, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    QVERIFY(!memo->toPlainText().contains(u'\n'));
    // A grid keeps Enter for itself.
    QTest::keyClick(grid, Qt::Key_Return);
    // Enter may open a cell editor, which then has the focus inside the viewport. Both that and
    // the grid itself count as not having moved on.
    QCOMPARE(QApplication::focusWidget()->parentWidget() == grid->viewport() ||
                 QApplication::focusWidget() == grid,
             true);
}

void TestFieldControls::gridDoubleClickGoesToColumnField() {
    TFixture f;
    auto host = ActiveHost();
    auto* grid = Make<Layout::TDBGrid>("TDBGrid", host.get());
    AddColumn(grid, QStringLiteral("A"), QStringLiteral("名称"));
    AddColumn(grid, QStringLiteral("B"), QStringLiteral("序号"));
    grid->resize(300, 200);
    grid->show();
    SetControlDataSource(grid, f.Detail->DataSource());
    auto* table = f.Sheet->AddField<TRecordingField>(5, QStringLiteral("TD"), f.Detail, 102);
    auto* a = f.Sheet->AddField<TRecordingField>(6, QStringLiteral("A"), f.Detail, 101, 4, 5);
    auto* b = f.Sheet->AddField<TRecordingField>(7, QStringLiteral("B"), f.Detail, 101, 1, 5);
    table->AttachControl(grid);
    const QModelIndex cell = grid->model()->index(1, grid->ViewColumnOf(QStringLiteral("B")));
    grid->setCurrentIndex(cell);
    // Item views receive mouse events on their viewport, and visualRect gives the place of the
    // cell in the coordinates of that widget.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QCOMPARE(table->DblClicks, 1);
    // The table's field gets the event, and so does the field of the column under the mouse,
    // though B has no control of its own. A, in the same grid, gets nothing.
    QCOMPARE(b->DblClicks, 1);
    QCOMPARE(a->DblClicks, 0);
}

QTEST_MAIN(TestFieldControls)
#include "tst_field_controls.moc"
