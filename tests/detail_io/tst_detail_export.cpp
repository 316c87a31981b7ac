// Exporting detail rows: the refusals, the export window as a clerk uses it, the
// text files (every line ends with the separator) and the workbook read back.

#include "qxDetailFixture.h"

#include "detail_io/fmExpDetail.h"
#include "detail_io/utDetailIoCommands.h"
#include "detail_io/utSpreadsheet.h"
#include "platform/qxPrompter.h"
#include "platform/utGbk.h"
#include "qxTestSupport.h"
#include "sheets/controls/qxDBGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Clicks a button; check boxes and radio buttons on their box, where they take a click.
void Click(QWidget& form, const QString& name) {
    // The button is found by its object name, so renaming a widget in the form breaks the tests
    // that click it. A missing button gives a warning and the test goes on to its checks.
    auto* w = form.findChild<QAbstractButton*>(name);
    if (!w) {
        qWarning("no button %s", qPrintable(name));
        return;
    }
    const bool box = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
    // A null point makes QTest click the centre of the widget, which suits push buttons; on a wide
    // check box or radio button the centre may lie beside the box and its caption.
    QTest::mouseClick(w, Qt::LeftButton, {}, box ? QPoint(6, w->height() / 2) : QPoint());
}

// A window a test left open fails the test instead of waiting for ever.
void CloseIfOpen(QDialog& form) {
    // A form closed by its OK button is hidden already. Rejecting it then would replace the
    // accepted result, hence the check.
    if (form.isVisible())
        form.reject();
}

// The fixture's table with three rows and a grid showing 点号, 备注 and X.
struct TExportFixture : TDetailFixture {
    // Parent of the grid, which is deleted together with it.
    QWidget Host;
    TExportFixture() {
        TDataSet* ds = Rows->DataSet();
        // The values cover three cases of the output: a number with decimals, a null note that
        // must leave an empty column, and the integer 3, which must be written as "3" and not
        // "3.0".
        const QList<QVariantList> values{
            {"J1", 3512345.678, "界址点"}, {"J2", 2.5, QVariant()}, {"J3", 3, "钢钉"}};
        for (const QVariantList& v : values) {
            ds->Append();
            ds->FieldByName(QStringLiteral("DH")).SetValue(v.at(0));
            ds->FieldByName(QStringLiteral("X")).SetValue(v.at(1));
            ds->FieldByName(QStringLiteral("BZ")).SetValue(v.at(2));
            ds->Post();
        }
        // Appending leaves the table at its end. Row 2 is neither first nor last, so a test can
        // tell whether the export came back to it.
        ds->SetRecNo(2);
        auto* grid = new Layout::TDBGrid(&Host);
        // The order differs from that of the table, where X comes before BZ. The expected files
        // have 备注 before X坐标, which shows that the columns offered follow the grid.
        for (const auto& [field, caption] :
             {std::pair{"DH", "点号"}, std::pair{"BZ", "备注"}, std::pair{"X", "X坐标"}}) {
            Layout::TDBGridColumn column;
            column.FieldName = QLatin1String(field);
            column.TitleCaption = QString::fromUtf8(caption);
            grid->Columns.push_back(column);
        }
        // The grid is reached through the detail field, so it must be set before the export
        // command runs.
        Detail->Control = grid;
    }
};

QByteArray ReadAll(const QString& path) {
    // A file that cannot be opened reads as empty, so tests that need a file to be absent ask
    // QFile::exists instead. Without the Text flag the line ends are compared byte for byte.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The texts of the message boxes and questions (not of the file dialogs).
QStringList Messages(const TScriptedPrompter& prompter) {
    // The prompter records file dialogs in the same list, so the calls are filtered by kind while
    // their order is kept.
    QStringList texts;
    for (const TScriptedPrompter::TCall& call : prompter.Calls())
        if (call.What == u"message")
            texts << call.Text;
    return texts;
}

} // namespace

// Each test queues its answers in a scripted prompter, registers what to do once the export window
// shows, and then runs ExportDetailCommand, which returns after the window has closed. The
// registration has to come first, because nothing after the command runs while the window is open.
// Results are then checked on the disk and in the recorded messages.
class TestDetailExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyTableRefused();
    void textExport_data();
    void textExport();
    void windowRefuses_data();
    void windowRefuses();
    void columnsReordered();
    void spreadsheetExport_data();
    void spreadsheetExport();
    void existingFile();
};

void TestDetailExport::emptyTableRefused() {
    TDetailFixture f;
    TScriptedPrompter prompter;
    // No path is queued and no window is expected: an empty table is refused before either is
    // needed.
    ExportDetailCommand(*f.Detail);
    QCOMPARE(Messages(prompter), QStringList{"明细表数据为空，无法导出！"});
    QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Error);
}

void TestDetailExport::textExport_data() {
    QTest::addColumn<QString>("separator"); // the radio button; "|" types it into 其他分隔符
    QTest::addColumn<int>("encoding");      // index in the combo: 0 GBK, 1 UTF-8
    QTest::addColumn<QByteArray>("bytes");
    // Heading and rows both end with the separator. The null note of J2 shows as two commas in a
    // row.
    const QString lines =
        QStringLiteral("点号,备注,X坐标,\r\nJ1,界址点,3512345.678,\r\nJ2,,2.5,\r\nJ3,钢钉,3,\r\n");
    QTest::newRow("comma, GBK by default") << "CommaRadio" << 0 << Gbk::Encode(lines);
    // None of the values holds a comma, so replacing commas changes just the separators. UTF-8
    // files start with the byte order mark; GBK has none.
    QTest::newRow("semicolon, UTF-8")
        << "SemiRadio" << 1 << QByteArray("\xEF\xBB\xBF") + QString(lines).replace(u',', u';').toUtf8();
    QTest::newRow("other") << "|" << 0 << Gbk::Encode(QString(lines).replace(u',', QStringLiteral("|")));
}

void TestDetailExport::textExport() {
    QFETCH(QString, separator);
    QFETCH(int, encoding);
    QFETCH(QByteArray, bytes);
    TExportFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.txt"));
    TScriptedPrompter prompter;
    prompter.AnswerText(path);
    // Starts as false, so a window that never showed fails the check after the command.
    bool separatorsShown = false;
    WhenModalShows<TExpDetailForm>([&](TExpDetailForm& form) {
        separatorsShown = form.findChild<QGroupBox*>(QStringLiteral("SepGroup"))->isVisible();
        Click(form, QStringLiteral("AddAllBtn"));
        // The second click must add nothing, or the expected lines would have six columns instead
        // of three.
        Click(form, QStringLiteral("AddAllBtn")); // each column once
        SaveShot(&form, QStringLiteral("detail_export"));
        if (separator == u"|") {
            Click(form, QStringLiteral("OtherRadio"));
            auto* edit = form.findChild<QLineEdit*>(QStringLiteral("OtherSepEdit"));
            edit->setFocus();
            TypeText(edit, separator);
        } else {
            Click(form, separator);
        }
        auto* combo = form.findChild<QComboBox*>(QStringLiteral("EncodingCombo"));
        // The default is read before the index is set below, which would hide a wrong one.
        QCOMPARE(combo->currentText(), QStringLiteral("GBK"));
        combo->setCurrentIndex(encoding);
        Click(form, QStringLiteral("OkBtn"));
        CloseIfOpen(form);
    });
    ExportDetailCommand(*f.Detail);
    QVERIFY(separatorsShown);
    QCOMPARE(ReadAll(path), bytes);
    QCOMPARE(Messages(prompter), QStringList{"明细导出完成！"});
    // The first call is the file dialog, which comes before the export window.
    QCOMPARE(prompter.Calls().first().Dialog.DefaultExt, QStringLiteral("txt"));
    QCOMPARE(f.Rows->DataSet()->RecNo(), 2); // the table kept its row
}

void TestDetailExport::windowRefuses_data() {
    QTest::addColumn<bool>("chooseSeparator");
    QTest::addColumn<bool>("chooseColumn");
    QTest::addColumn<QString>("message");
    // Each case leaves out one setting and gives the other, so the message can have just one
    // cause.
    QTest::newRow("no separator") << false << true << "没有指定分隔符号，无法导出！";
    QTest::newRow("no column") << true << false << "请选择要导出的列！";
}

void TestDetailExport::windowRefuses() {
    QFETCH(bool, chooseSeparator);
    QFETCH(bool, chooseColumn);
    QFETCH(QString, message);
    TExportFixture f;
    QTemporaryDir dir;
    TScriptedPrompter prompter;
    prompter.AnswerText(dir.filePath(QStringLiteral("points.txt")));
    bool stayedOpen = false;
    WhenModalShows<TExpDetailForm>([&](TExpDetailForm& form) {
        if (chooseSeparator)
            Click(form, QStringLiteral("CommaRadio"));
        if (chooseColumn)
            Click(form, QStringLiteral("AddBtn"));
        Click(form, QStringLiteral("OkBtn"));
        // Has to be read before Cancel, which closes the window and lets the command return.
        stayedOpen = form.isVisible();
        Click(form, QStringLiteral("CancelBtn"));
    });
    ExportDetailCommand(*f.Detail);
    QVERIFY(stayedOpen);
    QCOMPARE(Messages(prompter), QStringList{message});
    // The path was already chosen, yet a refused export must not leave a file there.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("points.txt"))));
}

void TestDetailExport::columnsReordered() {
    TExportFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.txt"));
    TScriptedPrompter prompter;
    prompter.AnswerText(path);
    WhenModalShows<TExpDetailForm>([&](TExpDetailForm& form) {
        auto* source = form.findChild<QListWidget*>(QStringLiteral("SourceList"));
        // The list follows the grid: row 0 is 点号, row 1 备注 and row 2 X坐标.
        source->setCurrentRow(2);
        Click(form, QStringLiteral("AddBtn")); // X坐标
        source->setCurrentRow(0);
        Click(form, QStringLiteral("AddBtn")); // 点号
        // Nothing is selected among the chosen columns here, so the button has to act on the one
        // added last. The order goes from X坐标, 点号 to 点号, X坐标; 备注 was never added and stays out.
        Click(form, QStringLiteral("UpBtn"));  // 点号 first
        Click(form, QStringLiteral("CommaRadio"));
        Click(form, QStringLiteral("OkBtn"));
        CloseIfOpen(form);
    });
    ExportDetailCommand(*f.Detail);
    QCOMPARE(ReadAll(path),
             Gbk::Encode(QStringLiteral("点号,X坐标,\r\nJ1,3512345.678,\r\nJ2,2.5,\r\nJ3,3,\r\n")));
}

void TestDetailExport::spreadsheetExport_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("xlsx") << "points.xlsx"
                          << "points.xlsx";
    QTest::newRow("xls name becomes xlsx") << "points.xls"
                                           << "points.xlsx";
}

void TestDetailExport::spreadsheetExport() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    TExportFixture f;
    QTemporaryDir dir;
    TScriptedPrompter prompter;
    prompter.AnswerText(dir.filePath(chosen));
    // Starts as true, because here the group must be hidden: a window that never showed fails the
    // check.
    bool separatorsShown = true;
    WhenModalShows<TExpDetailForm>([&](TExpDetailForm& form) {
        separatorsShown = form.findChild<QGroupBox*>(QStringLiteral("SepGroup"))->isVisible();
        Click(form, QStringLiteral("AddAllBtn"));
        Click(form, QStringLiteral("OkBtn"));
        CloseIfOpen(form);
    });
    ExportDetailCommand(*f.Detail);
    QVERIFY(!separatorsShown);
    const QString path = dir.filePath(written);
    QVERIFY(QFile::exists(path));
    QCOMPARE(Messages(prompter).size(), 1);
    QVERIFY(Messages(prompter).first().startsWith(QStringLiteral("保存EXCEL文件成功")));
    // The message names the full path just when the file got another name than the clerk chose, as
    // with points.xls written as points.xlsx.
    QCOMPARE(Messages(prompter).first().contains(QDir::toNativeSeparators(path)), chosen != written);
    if (chosen != written)
        QVERIFY(!QFile::exists(dir.filePath(chosen)));
    const TSpreadsheet book = TSpreadsheet::Load(path);
    QCOMPARE(book.SheetNames(), QStringList{"导出明细信息"});
    QStringList cells;
    // Rows and columns count from 1, but the sheet from 0. Four rows of three columns give twelve
    // texts, with the empty note of J2 as "".
    for (int row = 1; row <= book.RowCount(0); ++row)
        for (int col = 1; col <= 3; ++col)
            cells << book.CellText(0, row, col);
    QCOMPARE(cells, (QStringList{"点号", "备注", "X坐标", "J1", "界址点", "3512345.678", "J2", "", "2.5",
                                 "J3", "钢钉", "3"}));
}

void TestDetailExport::existingFile() {
    TExportFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.txt"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    TScriptedPrompter prompter;
    prompter.AnswerText(path);
    // Answers the question about overwriting. No export window is expected after No, so none is
    // prepared.
    prompter.Answer(TMsgResult::No);
    ExportDetailCommand(*f.Detail);
    QCOMPARE(Messages(prompter), QStringList{"指定文件已经存在，是否覆盖已有文件？"});
    QCOMPARE(ReadAll(path), QByteArray("old"));
    // A target that cannot be deleted (a folder of that name).
    const QString folder = dir.filePath(QStringLiteral("busy.txt"));
    // The folder has content, so removing it as a file fails even after the clerk agreed to
    // overwrite.
    QDir().mkpath(folder + QStringLiteral("/inside"));
    prompter.Clear();
    prompter.AnswerText(folder);
    prompter.Answer(TMsgResult::Yes);
    ExportDetailCommand(*f.Detail);
    QCOMPARE(Messages(prompter).last(),
             QStringLiteral("删除文件失败，请检查该文件是否正在使用或其属性为只读！"));
}

QTEST_MAIN(TestDetailExport)
#include "tst_detail_export.moc"
