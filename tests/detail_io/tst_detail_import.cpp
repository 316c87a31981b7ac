// Importing detail rows from delimited text files and workbooks: the import itself
// (table of cases), and the whole command as a clerk goes through it, typing into
// the real settings dialogs.

#include "qxDetailFixture.h"

#include "data/utAppState.h"
#include "detail_io/fmImpDetailFromExcel.h"
#include "detail_io/fmImpDetailFromText.h"
#include "detail_io/utDetailImport.h"
#include "detail_io/utDetailImportSettings.h"
#include "detail_io/utDetailIoCommands.h"
#include "platform/qxPrompter.h"
#include "platform/utGbk.h"
#include "qxTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Truncate matters because the tests share one folder and several write points.txt; the rest of a
// longer earlier file must not remain. The file is closed, and so flushed, when f goes out of
// scope.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList FileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Carriage returns and empty lines are dropped, so a comparison with this list says nothing
    // about them. A file that cannot be opened gives an empty list.
    return Gbk::DecodeText(f.readAll()).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
}

template <class T>
T* Child(QWidget& form, const QString& name) {
    // Returns null after the warning, so callers check the pointer before they use it.
    T* child = form.findChild<T*>(name);
    if (!child)
        qWarning("no %s", qPrintable(name));
    return child;
}

// Clicks a button; check boxes on their box, where they take a click.
void Click(QWidget& form, const QString& name) {
    if (auto* w = Child<QAbstractButton>(form, name))
        QTest::mouseClick(w, Qt::LeftButton, {},
                          qobject_cast<QCheckBox*>(w) ? QPoint(6, w->height() / 2) : QPoint());
}

// A window a test left open fails the test instead of waiting for ever.
void CloseIfOpen(QDialog& form) {
    if (form.isVisible())
        form.reject();
}

// Replaces what an edit holds by typed text.
void Retype(QWidget* edit, const QString& text) {
    // SpinEdit and ColumnEdit may hand over null; their lookup has already given the warning.
    if (!edit)
        return;
    edit->setFocus();
    // Selecting and deleting by key goes through the widget's own handling of input, as a clerk's
    // typing does, which setting the text directly would bypass.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeText(edit, text);
}

QLineEdit* SpinEdit(QWidget& form, const QString& name) {
    auto* spin = Child<QSpinBox>(form, name);
    // A spin box keeps its text in an inner line edit, and the typing has to go there.
    return spin ? spin->findChild<QLineEdit*>() : nullptr;
}

QLineEdit* ColumnEdit(QWidget& form, int row) {
    // The rows count from 0, in the order in which the dialog lists the fields.
    auto* combo = Child<QComboBox>(form, QStringLiteral("ColumnEdit%1").arg(row));
    return combo ? combo->lineEdit() : nullptr;
}

// Types the settings a clerk gives: start and end row, the file column of each listed
// field (empty: left as it is) and which fields are chosen.
void TypeSettings(QWidget& form, const QString& start, const QString& end, const QStringList& columns,
                  const QList<int>& choose) {
    // Just a null QString leaves the entry alone. A text given as "" is empty but not null and
    // would clear it.
    if (!start.isNull())
        Retype(SpinEdit(form, QStringLiteral("StartRowEdit")), start);
    if (!end.isNull())
        Retype(SpinEdit(form, QStringLiteral("EndRowEdit")), end);
    for (int row = 0; row < columns.size(); ++row)
        if (!columns.at(row).isNull())
            Retype(ColumnEdit(form, row), columns.at(row));
    // A click toggles the box, so a field already chosen by kept settings would be switched off.
    // The tests that pass rows here start without a settings file.
    for (int row : choose)
        Click(form, QStringLiteral("ChooseCheck%1").arg(row));
}

// The texts of the message boxes and questions (not of the file dialogs).
QStringList Messages(const TScriptedPrompter& prompter) {
    QStringList texts;
    for (const TScriptedPrompter::TCall& call : prompter.Calls())
        if (call.What == u"message")
            texts << call.Text;
    return texts;
}

} // namespace

// Checks the import at two levels. The first tests hand lines and settings straight to
// TDetailImporter; the later ones run ImportDetailCommand, with a scripted prompter for the file
// dialog and the questions and a registered step that fills in the settings dialog. That step must
// be registered before the command, which blocks while the dialog is open. Between tests init()
// removes the kept settings, since they would otherwise preset the next dialog.
class TestDetailImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void textImport_data();
    void textImport();
    void importStateRestored();
    void sameRowsFromGbkAndUtf8_data();
    void sameRowsFromGbkAndUtf8();
    void textDialogRefuses_data();
    void textDialogRefuses();
    void settingsWrittenAndReadBack();
    void settingsPresetByDescription();
    void spreadsheetImport_data();
    void spreadsheetImport();
    void spreadsheetEmptyRowAsks();
    void unreadableWorkbook();
    void missingFileAsksAgain();

private:
    // One folder for all tests, holding the input files and the settings files. It is removed with
    // the test object.
    QTemporaryDir FDir;
};

void TestDetailImport::init() {
    QVERIFY(FDir.isValid());
    // The settings files are looked for in the program folder, so it is pointed at the temporary
    // one. The slash at the end is part of the value.
    AppState().ProgramDir = FDir.path() + u'/';
    // QTest calls init() before each row of data too, so not even two rows of one test share kept
    // settings.
    QFile::remove(FDir.filePath(QStringLiteral("InSheetImpText.ini")));
    QFile::remove(FDir.filePath(QStringLiteral("InSheetImpExcel.ini")));
}

void TestDetailImport::cleanup() {
    // The state is global to the program and must not keep naming the temporary folder.
    AppState().ProgramDir.clear();
}

void TestDetailImport::textImport_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("separators");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QList<int>>("answers"); // 1 yes, 0 no
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("messages");
    const QStringList three{"J1,1,a", "J2,2,b", "J3,3,c"};
    const QString done1 = QStringLiteral("导入结束，共导入1行数据！");
    // The expected rows read DH|X|BZ|DetailNum1, so the empty middle leaves X empty and 钢钉 still
    // lands in 备注.
    QTest::newRow("two commas: empty middle") << QStringList{"J1,,钢钉"} << "," << 1 << 0 << QList<int>{}
                                              << QStringList{"J1||钢钉|1"} << QStringList{done1};
    // With ",;" the line has three columns: J1, 3.5 and 木桩.
    QTest::newRow("other with ,; splits on both")
        << QStringList{"J1,3.5;木桩"} << ",;" << 1 << 0 << QList<int>{} << QStringList{"J1|3.5|木桩|1"}
        << QStringList{done1};
    // Start row 2 skips the heading, yet DetailNum1 starts at 1: it numbers the imported rows, not
    // the lines of the file.
    QTest::newRow("end row 0 reads to the end")
        << (QStringList{"点号,X,备注"} + three) << "," << 2 << 0 << QList<int>{}
        << QStringList{"J1|1|a|1", "J2|2|b|2", "J3|3|c|3"} << QStringList{"导入结束，共导入3行数据！"};
    // The end row is included: rows 1 to 2 bring in two lines and J3 is left out.
    QTest::newRow("end row stops") << three << "," << 1 << 2 << QList<int>{}
                                   << QStringList{"J1|1|a|1", "J2|2|b|2"}
                                   << QStringList{"导入结束，共导入2行数据！"};
    const QString shortLine = QStringLiteral("第2行数据不正确，可能是分隔符设置错误，是否继续？");
    // No takes back the row begun for J2 and ends the import, so J3 is not read either. The
    // closing message still comes and counts the one row kept.
    QTest::newRow("short line, No removes the row")
        << QStringList{"J1,1,a", "J2,2", "J3,3,c"} << "," << 1 << 0 << QList<int>{0}
        << QStringList{"J1|1|a|1"} << QStringList{shortLine, done1};
    // Yes keeps J2 with what its two columns gave and an empty 备注, and the import goes on to J3.
    QTest::newRow("short line, Yes keeps what was set")
        << QStringList{"J1,1,a", "J2,2", "J3,3,c"} << "," << 1 << 0 << QList<int>{1}
        << QStringList{"J1|1|a|1", "J2|2||2", "J3|3|c|3"}
        << QStringList{shortLine, "导入结束，共导入3行数据！"};
    // 二 cannot go into the number field X, and this asks the same question as a line that is too
    // short.
    QTest::newRow("not a number, No") << QStringList{"J1,1,a", "J2,二,b"} << "," << 1 << 0 << QList<int>{0}
                                      << QStringList{"J1|1|a|1"} << QStringList{shortLine, done1};
    const QString emptyLine = QStringLiteral("第2行没有数据，是否继续？");
    // A line of blanks counts as empty. Yes skips it without adding a row, so J3 gets the number 2
    // and not 3.
    QTest::newRow("empty line asks, Yes")
        << QStringList{"J1,1,a", "  ", "J3,3,c"} << "," << 1 << 0 << QList<int>{1}
        << QStringList{"J1|1|a|1", "J3|3|c|2"} << QStringList{emptyLine, "导入结束，共导入2行数据！"};
    QTest::newRow("empty line asks, No")
        << QStringList{"J1,1,a", "", "J3,3,c"} << "," << 1 << 0 << QList<int>{0} << QStringList{"J1|1|a|1"}
        << QStringList{emptyLine, done1};
    // With an end row given, running out of lines is reported in other words than a finished
    // import: 3 was asked for and 1 was there.
    QTest::newRow("end row past the file")
        << QStringList{"J1,1,a"} << "," << 1 << 3 << QList<int>{} << QStringList{"J1|1|a|1"}
        << QStringList{"已读到文件尾，共导入1行数据。"};
    // Nothing is read when the start row lies behind the last line, and the table stays empty.
    QTest::newRow("start row past the file") << QStringList{"J1,1,a"} << "," << 3 << 0 << QList<int>{}
                                             << QStringList{} << QStringList{"文件总共只有1行，小于起始行！"};
}

void TestDetailImport::textImport() {
    QFETCH(QStringList, lines);
    QFETCH(QString, separators);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    TDetailFixture f;
    TScriptedPrompter prompter;
    // The answers are queued before the import, in the order in which the questions will come.
    for (int a : answers)
        prompter.Answer(a ? TMsgResult::Yes : TMsgResult::No);
    TDetailImportSettings settings;
    settings.Columns = TDetailImportSettings::CandidateColumns(*f.Detail);
    QCOMPARE(settings.Columns.size(), 3); // 点号, X坐标, 备注: not the table field, not other tables
    for (int i = 0; i < 3; ++i) {
        // File columns count from 1, so field 0 takes column 1.
        settings.Columns[i].Column = i + 1;
        settings.Columns[i].Chosen = true;
    }
    // All cases go through the free separators, the plain comma included, so one set of settings
    // serves the whole table.
    settings.Other = true;
    settings.OtherSep = separators;
    settings.StartRow = start;
    settings.EndRow = end;
    TDetailImporter(*f.Detail).ImportText(lines, settings);
    QCOMPARE(f.Values(), rows);
    QCOMPARE(Messages(prompter), messages);
    // An answer left over means that an expected question was never asked.
    QCOMPARE(prompter.Pending(), 0);
}

void TestDetailImport::importStateRestored() {
    // The after-insert step (carrying kept values into new rows) is off while the
    // import runs and back afterwards, also when the clerk stops it; the controls are
    // enabled again and the table is on its first row.
    TDetailFixture f;
    TDataSet* ds = f.Rows->DataSet();
    int afterInserts = 0;
    // Counts its calls. The count must stay 0 during the import and rise with the first row added
    // after it.
    ds->AfterInsert = [&afterInserts](TDataSet&) {
        ++afterInserts;
    };
    TScriptedPrompter prompter;
    prompter.Answer(TMsgResult::No);
    TDetailImportSettings settings;
    settings.Columns = TDetailImportSettings::CandidateColumns(*f.Detail);
    // Columns 1 and 2 are given to the first two fields. The third is not chosen, so two values
    // make a full line here.
    settings.Columns[0] = {settings.Columns[0].Description, settings.Columns[0].FieldName, 1, true};
    settings.Columns[1] = {settings.Columns[1].Description, settings.Columns[1].FieldName, 2, true};
    settings.Comma = true;
    // J3 lacks its second column, so the import asks, and the queued No stops it after two rows.
    TDetailImporter(*f.Detail).ImportText({"J1,1", "J2,2", "J3"}, settings);
    QCOMPARE(f.Values(), (QStringList{"J1|1||1", "J2|2||2"}));
    QCOMPARE(afterInserts, 0);
    QVERIFY(!ds->ControlsDisabled());
    QCOMPARE(ds->State(), TDataSetState::Browse);
    QCOMPARE(ds->RecNo(), 1);
    // Shows that the handler itself was put back and not just left out of the count; Cancel then
    // drops the row again.
    ds->Append();
    QCOMPARE(afterInserts, 1);
    ds->Cancel();
}

void TestDetailImport::sameRowsFromGbkAndUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    // Chinese text stands in the heading and in both rows, so a wrongly recognised encoding would
    // change the imported values and not just the label.
    const QString text =
        QStringLiteral("点号,X坐标,备注\r\n界址点一,3512345.678,钢钉\r\n界址点二,3512350.5,木桩\r\n");
    QTest::newRow("GBK") << Gbk::Encode(text) << "GBK";
    QTest::newRow("UTF-8") << text.toUtf8() << "UTF-8";
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << "UTF-8";
}

void TestDetailImport::sameRowsFromGbkAndUtf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    TDetailFixture f;
    const QString path = FDir.filePath(QStringLiteral("points.txt"));
    // The ending .txt leads to the text dialog, .xls and .xlsx to the one for workbooks.
    WriteFile(path, bytes);
    TScriptedPrompter prompter;
    prompter.AnswerText(path);
    QString shownEncoding;
    WhenModalShows<TImpDetailFromTextForm>([&](TImpDetailFromTextForm& form) {
        shownEncoding = Child<QLabel>(form, QStringLiteral("EncodingLabel"))->text();
        Click(form, QStringLiteral("CommaCheck"));
        // The null end row stays as the dialog set it. No field is ticked here, because the button
        // below chooses them all.
        TypeSettings(form, QStringLiteral("2"), QString(), {"1", "2", "3"}, {});
        Click(form, QStringLiteral("SelectAllBtn"));
        SaveShot(&form, QStringLiteral("detail_import_text"));
        Click(form, QStringLiteral("OkBtn"));
        CloseIfOpen(form);
    });
    ImportDetailCommand(*f.Detail);
    QCOMPARE(shownEncoding, QStringLiteral("文件编码：") + encoding);
    QCOMPARE(f.Values(), (QStringList{"界址点一|3512345.678|钢钉|1", "界址点二|3512350.5|木桩|2"}));
    QCOMPARE(Messages(prompter).last(), QStringLiteral("导入结束，共导入2行数据！"));
}

void TestDetailImport::textDialogRefuses_data() {
    QTest::addColumn<QString>("separator"); // "," clicks 逗号; "other:x" 其他 with x
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<int>>("choose");
    QTest::addColumn<QString>("message");
    // Null texts, so TypeSettings leaves the three column entries untouched.
    const QStringList noColumns{QString(), QString(), QString()};
    QTest::newRow("no separator") << ""
                                  << "1"
                                  << "0" << QStringList{"1", QString(), QString()} << QList<int>{0}
                                  << "没有指定分隔符号，无法导入！";
    // Ticking 其他 without typing a character counts as having no separator.
    QTest::newRow("other without characters")
        << "other:"
        << "1"
        << "0" << QStringList{"1", QString(), QString()} << QList<int>{0} << "没有指定分隔符号，无法导入！";
    // An end row of 2 lies before start row 3. The 0 in other cases is no such error, as it stands
    // for the end of the file.
    QTest::newRow("end before start") << ","
                                      << "3"
                                      << "2" << noColumns << QList<int>{} << "结束行不能小于起始行！";
    // The 3 at the end of the message is the number of lines in the file.
    QTest::newRow("start past the file") << ","
                                         << "5"
                                         << "0" << noColumns << QList<int>{} << "起始行不能大于文件的总行数3";
    // Fields 0 and 1 are chosen but just field 0 has a column, so the message names the second
    // field, X坐标.
    QTest::newRow("chosen without column") << ","
                                           << "1"
                                           << "0" << QStringList{"1", QString(), QString()}
                                           << QList<int>{0, 1} << "请指定X坐标列与文本文件中的哪一列对应";
    // The first line a,b,c has three columns, so 4 is one too many.
    QTest::newRow("column past the start row") << ","
                                               << "1"
                                               << "0" << QStringList{"4", QString(), QString()}
                                               << QList<int>{0} << "对应列不能超过文本文件起始行的总列数3";
    // 1000 is still within the range allowed for an entry, so the refusal comes from the file:
    // split at ";", the line a,b,c is a single column, hence the 1 in the message.
    QTest::newRow("1000 is a column number") << "other:;"
                                             << "1"
                                             << "0" << QStringList{"1000", QString(), QString()}
                                             << QList<int>{0} << "对应列不能超过文本文件起始行的总列数1";
    // Column numbers alone do not choose a field; its box must be ticked.
    QTest::newRow("nothing chosen") << ","
                                    << "1"
                                    << "0" << QStringList{"1", "2", QString()} << QList<int>{}
                                    << "请选择要导入的列！";
    QTest::newRow("column 0") << ","
                              << "1"
                              << "0" << QStringList{"0", QString(), QString()} << QList<int>{0}
                              << "列序号应为1至1000的正整数";
    QTest::newRow("column 1001") << ","
                                 << "1"
                                 << "0" << QStringList{"1001", QString(), QString()} << QList<int>{0}
                                 << "列序号应为1至1000的正整数";
    // Typed for X坐标, the second field; the text as a whole has to be a number, so the leading 2
    // does not help.
    QTest::newRow("column not a number")
        << ","
        << "1"
        << "0" << QStringList{QString(), "2a", QString()} << QList<int>{1} << "列序号应为1至1000的正整数";
}

void TestDetailImport::textDialogRefuses() {
    QFETCH(QString, separator);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, columns);
    QFETCH(QList<int>, choose);
    QFETCH(QString, message);
    TDetailFixture f;
    const QString path = FDir.filePath(QStringLiteral("three.txt"));
    // Three lines of three columns: the messages that end in 3 depend on this content.
    WriteFile(path, "a,b,c\r\nd,e,f\r\ng,h,i\r\n");
    TScriptedPrompter prompter;
    prompter.AnswerText(path);
    bool stayedOpen = false;
    QStringList columnTexts;
    WhenModalShows<TImpDetailFromTextForm>([&](TImpDetailFromTextForm& form) {
        if (separator == u",") {
            Click(form, QStringLiteral("CommaCheck"));
        } else if (separator.startsWith(QLatin1String("other:"))) {
            Click(form, QStringLiteral("OtherSepCheck"));
            // Skips the six characters of "other:". For the case "other:" nothing is left, and the
            // edit stays empty.
            Retype(Child<QLineEdit>(form, QStringLiteral("OtherSepEdit")), separator.mid(6));
        }
        TypeSettings(form, start, end, columns, choose);
        Click(form, QStringLiteral("OkBtn"));
        // Read before Cancel closes the form. A refused OK must leave it visible and not accepted.
        stayedOpen = form.isVisible() && form.result() != QDialog::Accepted;
        // The texts are collected while the form still exists, to see whether a refused number was
        // taken back.
        for (int row = 0; row < 3; ++row)
            columnTexts << ColumnEdit(form, row)->text();
        Click(form, QStringLiteral("CancelBtn"));
        CloseIfOpen(form);
    });
    ImportDetailCommand(*f.Detail);
    QVERIFY(stayedOpen);
    // A refused column number is reported as soon as the entry is left (here: when the
    // clerk goes on to the next control).
    if (message == u"列序号应为1至1000的正整数")
        QCOMPARE(Messages(prompter).first(), message);
    else
        QCOMPARE(Messages(prompter), QStringList{message});
    // Whatever came before, the last thing shown has to be an error.
    QCOMPARE(prompter.Calls().last().Kind, TMsgKind::Error);
    if (message == u"列序号应为1至1000的正整数") // the refused entry is taken back
        QVERIFY(!columnTexts.contains(QStringLiteral("0")) && !columnTexts.contains(QStringLiteral("1001")) &&
                !columnTexts.contains(QStringLiteral("2a")));
    QVERIFY(f.Values().isEmpty());
    // A missing file has size 0 too, so this holds both when no settings file was created and when
    // it is empty.
    QVERIFY(!QFileInfo(FDir.filePath(QStringLiteral("InSheetImpText.ini"))).size());
}

void TestDetailImport::settingsWrittenAndReadBack() {
    TDetailFixture f;
    const QString path = FDir.filePath(QStringLiteral("points.txt"));
    // Two separators are mixed, so ";|" must be kept as a whole for the second import to split the
    // lines alike.
    WriteFile(path, "点号;X|备注\r\nJ1;1|a\r\nJ2;2|b\r\n");
    TScriptedPrompter prompter;
    prompter.AnswerText(path);
    WhenModalShows<TImpDetailFromTextForm>([&](TImpDetailFromTextForm& form) {
        Click(form, QStringLiteral("OtherSepCheck"));
        Retype(Child<QLineEdit>(form, QStringLiteral("OtherSepEdit")), QStringLiteral(";|"));
        // The third field gets column 9, which the file does not have, but it is not ticked. It
        // must neither block the import nor be kept.
        TypeSettings(form, QStringLiteral("2"), QStringLiteral("0"), {"1", "2", "9"}, {0, 1});
        Click(form, QStringLiteral("OkBtn"));
        CloseIfOpen(form);
    });
    ImportDetailCommand(*f.Detail);
    QCOMPARE(f.Values(), (QStringList{"J1|1||1", "J2|2||2"}));
    const QString ini = FDir.filePath(QStringLiteral("InSheetImpText.ini"));
    // The section is named after the detail field. An entry joins description and column, as in
    // X坐标_2, and 备注 is missing because it was not chosen.
    QCOMPARE(FileLines(ini),
             (QStringList{"[JZDMX]", "StartRow=2", "EndRow=0", "CommaCheck=0", "SemiCheck=0",
                          "OtherSepCheck=1", "OtherSep=;|", "ImpCol1=点号_1", "ImpCol2=X坐标_2"}));

    // The next import of the table starts from what was kept.
    prompter.AnswerText(path);
    QStringList shown;
    WhenModalShows<TImpDetailFromTextForm>([&](TImpDetailFromTextForm& form) {
        shown << SpinEdit(form, QStringLiteral("StartRowEdit"))->text()
              << Child<QLineEdit>(form, QStringLiteral("OtherSepEdit"))->text();
        // Joins the column text with + for a ticked box and - for an empty one, so "1+" is column
        // 1, chosen.
        for (int row = 0; row < 3; ++row)
            shown << ColumnEdit(form, row)->text() + (form.ChooseCheck(row)->isChecked() ? "+" : "-");
        Click(form, QStringLiteral("CancelBtn"));
        CloseIfOpen(form);
    });
    ImportDetailCommand(*f.Detail);
    // The 9 typed for 备注 is gone: the third field shows neither a column nor a tick.
    QCOMPARE(shown, (QStringList{"2", ";|", "1+", "2+", "-"}));
}

void TestDetailImport::settingsPresetByDescription() {
    // Entries name fields by description, compared without regard to case; the first
    // entry for a field wins; a description with "_" but no number chooses the field
    // without a column.
    TDetailFixture f;
    // ImpCol3 stands before ImpCol1 in the file, yet 8 must win over 7 for X坐标: the entries go by
    // their number and not by their place. 点号 is named just in the section Other, which belongs to
    // no field of this sheet, so it stays unset.
    WriteFile(FDir.filePath(QStringLiteral("InSheetImpExcel.ini")),
              Gbk::Encode(QStringLiteral("[Other]\r\nImpCol1=点号_5\r\n[JZDMX]\r\nStartRow=3\r\nEndRow=7\r\n"
                                         "ImpCol3=x坐标_7\r\nImpCol1=X坐标_8\r\nImpCol2=备注_\r\n")));
    TScriptedPrompter prompter;
    prompter.AnswerText(QStringLiteral(QX_TEST_DATA_DIR "/points.xlsx"));
    QStringList shown;
    WhenModalShows<TImpDetailFromExcelForm>([&](TImpDetailFromExcelForm& form) {
        shown << SpinEdit(form, QStringLiteral("StartRowEdit"))->text()
              << SpinEdit(form, QStringLiteral("EndRowEdit"))->text();
        for (int row = 0; row < 3; ++row)
            shown << ColumnEdit(form, row)->text() + (form.ChooseCheck(row)->isChecked() ? "+" : "-");
        SaveShot(&form, QStringLiteral("detail_import_excel"));
        Click(form, QStringLiteral("CancelBtn"));
        CloseIfOpen(form);
    });
    ImportDetailCommand(*f.Detail);
    // Start row, end row, then the fields: 点号 unset, X坐标 from column 8, and 备注 ticked without a
    // column.
    QCOMPARE(shown, (QStringList{"3", "7", "-", "8+", "+"}));
}

void TestDetailImport::spreadsheetImport_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("filterIndex");
    // Both formats hold the same points and must give the same rows; what differs is the file kind
    // remembered for the next dialog.
    QTest::newRow("xls") << "points.xls" << 2;
    QTest::newRow("xlsx") << "points.xlsx" << 3;
}

void TestDetailImport::spreadsheetImport() {
    QFETCH(QString, file);
    QFETCH(int, filterIndex);
    TDetailFixture f;
    TScriptedPrompter prompter;
    prompter.AnswerText(QStringLiteral(QX_TEST_DATA_DIR "/") + file);
    QStringList sheets;
    WhenModalShows<TImpDetailFromExcelForm>([&](TImpDetailFromExcelForm& form) {
        for (int i = 0; i < form.SheetCombo()->count(); ++i)
            sheets << form.SheetCombo()->itemText(i);
        // End row 0: up to the row before the first empty cell in column 1.
        TypeSettings(form, QStringLiteral("2"), QStringLiteral("0"), {"1", "2", "4"}, {0, 1, 2});
        // 备注 was given file column 4, so the columns used need not follow each other without a
        // gap.
        Click(form, QStringLiteral("OkBtn"));
        CloseIfOpen(form);
    });
    ImportDetailCommand(*f.Detail);
    QCOMPARE(sheets, (QStringList{"界址点", "说明"}));
    QCOMPARE(f.Values(), (QStringList{"J1|3512345.678|界址点|1", "J2|3512350.5||2", "J3|3512360|钢钉|3"}));
    // The workbook import ends its message with 。 where the text import uses ！, so the two texts
    // are not interchangeable.
    QCOMPARE(Messages(prompter), QStringList{"导入结束，共导入3行数据。"});
    // The kind of file just imported is kept, so that the next file dialog can open on it.
    QCOMPARE(DetailImportFilterIndex(), filterIndex);
    const QString ini = FDir.filePath(QStringLiteral("InSheetImpExcel.ini"));
    // Without the separator entries that the text import writes, as a workbook has no use for
    // them.
    QCOMPARE(FileLines(ini), (QStringList{"[JZDMX]", "StartRow=2", "EndRow=0", "ImpCol1=点号_1",
                                          "ImpCol2=X坐标_2", "ImpCol3=备注_4"}));
}

void TestDetailImport::spreadsheetEmptyRowAsks() {
    TDetailFixture f;
    TScriptedPrompter prompter;
    prompter.AnswerText(QStringLiteral(QX_TEST_DATA_DIR "/points.xls"));
    // Answers the question about the empty row 5. One answer is enough, as rows 4 and 6 have a
    // value.
    prompter.Answer(TMsgResult::Yes);
    WhenModalShows<TImpDetailFromExcelForm>([&](TImpDetailFromExcelForm& form) {
        // An end row of 0 would stop before the empty row 5, so 6 is given to reach J9 behind it.
        TypeSettings(form, QStringLiteral("4"), QStringLiteral("6"), {"1", QString(), "4"}, {0, 2});
        Click(form, QStringLiteral("OkBtn"));
        CloseIfOpen(form);
    });
    ImportDetailCommand(*f.Detail);
    // Row 5 adds nothing, so J9 gets the number 2. X was not chosen and stays empty, although the
    // workbook has a value for J3.
    QCOMPARE(f.Values(), (QStringList{"J3||钢钉|1", "J9|||2"}));
    QCOMPARE(Messages(prompter), (QStringList{"第5为空，是否继续？", "导入结束，共导入2行数据。"}));
}

void TestDetailImport::unreadableWorkbook() {
    TDetailFixture f;
    const QString path = FDir.filePath(QStringLiteral("points.xlsx"));
    // Plain text under a workbook's name: the ending picks the reader, and the content must then
    // be refused.
    WriteFile(path, "J1,1,a\r\n");
    TScriptedPrompter prompter;
    prompter.AnswerText(path);
    ImportDetailCommand(*f.Detail);
    // The file dialog and the warning, and nothing more: the settings dialog is not reached, so no
    // step is registered for it.
    QCOMPARE(prompter.Calls().size(), 2);
    QCOMPARE(prompter.Calls().last().Kind, TMsgKind::Warning);
    QVERIFY(Messages(prompter).last().contains(QDir::toNativeSeparators(path)));
    QVERIFY(Messages(prompter).last().contains(QStringLiteral("不是Excel 2007及以上格式(.xlsx)的文件")));
    QVERIFY(f.Values().isEmpty());
}

void TestDetailImport::missingFileAsksAgain() {
    TDetailFixture f;
    TScriptedPrompter prompter;
    prompter.AnswerText(FDir.filePath(QStringLiteral("missing.txt")));
    // Ends the loop: after the warning the file dialog opens again, and cancelling it leaves the
    // command.
    prompter.AnswerCancel();
    ImportDetailCommand(*f.Detail);
    QCOMPARE(prompter.Calls().size(), 3);
    QCOMPARE(prompter.Calls().at(0).What, QStringLiteral("open"));
    QCOMPARE(prompter.Calls().at(0).Dialog.Filter, DetailFileFilter());
    QCOMPARE(prompter.Calls().at(1).Text, QStringLiteral("选择的文件不存在,请重新选择！"));
    QCOMPARE(prompter.Calls().at(1).Kind, TMsgKind::Warning);
    QCOMPARE(prompter.Calls().at(2).What, QStringLiteral("open"));
    // The dialog opens on the kind of the previous import.
    QCOMPARE(prompter.Calls().at(2).Dialog.FilterIndex, DetailImportFilterIndex());
}

// Needs the full application object, because the tests open real dialogs and type into them.
QTEST_MAIN(TestDetailImport)
#include "tst_detail_import.moc"
