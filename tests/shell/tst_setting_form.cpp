/*
 * Works the settings dialog with simulated clicks and keys, then checks the result in its widgets,
 * in the options held by the main form and in ReportData.Ini on disk. Tests that go through the
 * main form first arm a WhenModalShows callback and then trigger the ConfBtn action; the callback
 * fills in and closes the dialog, and the code after trigger() checks what is left. The picture
 * loop is tested on a dialog built directly. Each test makes its own program folder, so none
 * relies on another's files.
 */
#include "platform/qxPrompter.h"
#include "platform/utIniFile.h"
#include "platform/utIniOptions.h"
#include "qxTestSupport.h"
#include "shell/fmReportDataMain.h"
#include "shell/fmSetting.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The marker text keeps a file that cannot be opened distinct from an empty one when contents are
// compared.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The parent folder is made first because QImage::save does not create directories. The image
// format follows from the file suffix, so the path needs one. A failed QVERIFY here leaves only
// this helper, not the calling test, though the test is still marked as failed.
void MakePicture(const QString& path, const QColor& color) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(path));
}

// Searches all descendants by object name and yields null unless both the name and type T match,
// so a widget renamed in the form must be renamed in these tests too.
template <class T>
T* Child(QWidget& form, const char* name) {
    return form.findChild<T*>(QString::fromLatin1(name));
}

// A check box takes a click on its box or its caption, not on the empty rest of its row.
void Tick(QCheckBox* box) {
    // Six pixels from the left edge at half height lands on the box: a height of 20 gives (6, 10).
    // Without a position mouseClick would aim at the centre of the widget.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

QString IniValue(const QString& file, const QString& section, const QString& key) {
    return TIniFile(file).ReadString(section, key, QStringLiteral("<none>"));
}
} // namespace

// QTest runs the private slots as tests, except that a slot ending in _data only supplies rows to
// the test of the same name.
class TestSettingForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshProgramFolderShowsTheDefaults();
    void okTakesTheOptionsAndWritesTheServiceAtOnce();
    void pictureChoiceRepeatsUntilAFileExists();
    void pictureInTheProgramFolderIsWrittenAsDot_data();
    void pictureInTheProgramFolderIsWrittenAsDot();
    void cancelLeavesTheIniFileUnchanged();
};

void TestSettingForm::freshProgramFolderShowsTheDefaults() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    TReportDataMainForm form(dir.Path());
    // Building the main form alone must not create the file; the same check at the end extends
    // this to opening and cancelling the dialog.
    QVERIFY(!QFile::exists(dir.File(QStringLiteral("ReportData.Ini"))));
    // The checks in the callback would be skipped without notice if the dialog never appeared;
    // this flag turns that into a failure.
    bool seen = false;
    WhenModalShows<TSettingForm>([&](TSettingForm& dialog) {
        seen = true;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("电子报件设置"));
        QVERIFY(!Child<QCheckBox>(dialog, "chkOpenAuto")->isChecked());
        QVERIFY(!Child<QCheckBox>(dialog, "chkDeleteMDB")->isChecked());
        QVERIFY(!Child<QCheckBox>(dialog, "chkAutoName")->isChecked());
        QVERIFY(Child<QCheckBox>(dialog, "chkDispHelp")->isChecked());
        QCOMPARE(Child<QLineEdit>(dialog, "edtHelpJPG")->text(),
                 QDir::toNativeSeparators(dir.File(QStringLiteral("help.jpg"))));
        QVERIFY(Child<QLineEdit>(dialog, "edtHelpJPG")->isReadOnly());
        QVERIFY(Child<QLineEdit>(dialog, "edtWSURL")->text().isEmpty());
        QVERIFY(Child<QPushButton>(dialog, "btnOK")->isDefault());
        QCOMPARE(Child<QPushButton>(dialog, "btnOK")->text(), QStringLiteral("确定(&O)"));
        QCOMPARE(Child<QPushButton>(dialog, "btnCancel")->text(), QStringLiteral("取消(&C)"));
        SaveShot(&dialog, QStringLiteral("setting_form"));
        QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    });
    form.Action(QStringLiteral("ConfBtn"))->trigger();
    QVERIFY(seen);
    QVERIFY(!QFile::exists(dir.File(QStringLiteral("ReportData.Ini"))));
}

void TestSettingForm::okTakesTheOptionsAndWritesTheServiceAtOnce() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    const QString ini = dir.File(QStringLiteral("ReportData.Ini"));
    {
        // The inner scope destroys this form before the file is read once more and a second form
        // is built on the same folder.
        TReportDataMainForm form(dir.Path());
        WhenModalShows<TSettingForm>([&](TSettingForm& dialog) {
            // Each click flips a default: the first two boxes go from off to on, giving 1, while
            // chkDispHelp goes from on to off, giving 0. chkDeleteMDB is left alone, so AutoDel
            // stays 0.
            Tick(Child<QCheckBox>(dialog, "chkOpenAuto"));
            Tick(Child<QCheckBox>(dialog, "chkAutoName"));
            Tick(Child<QCheckBox>(dialog, "chkDispHelp"));
            QTest::keyClicks(Child<QLineEdit>(dialog, "edtWSURL"),
                             QStringLiteral("http://127.0.0.1:8080/dx.asmx?wsdl"));
            TypeText(Child<QLineEdit>(dialog, "edtUserCode"), QStringLiteral("国土局01"));
            QTest::keyClick(&dialog, Qt::Key_Return); // the default button
        });
        form.Action(QStringLiteral("ConfBtn"))->trigger();
        QCOMPARE(form.IniOptions().AutoOpen, 1);
        QCOMPARE(form.IniOptions().AutoName, 1);
        QCOMPARE(form.IniOptions().AutoDel, 0);
        QCOMPARE(form.IniOptions().ImageDisp, 0);
        // isHidden() reads the label's own state, so the check holds even when the form itself is
        // not on screen.
        QVERIFY(form.HelpImage()->isHidden());
        // The service settings are in the file at once, and so are the options (a crash keeps them).
        QCOMPARE(IniValue(ini, QStringLiteral("DXPWS"), QStringLiteral("WSURL")),
                 QStringLiteral("http://127.0.0.1:8080/dx.asmx?wsdl"));
        QCOMPARE(IniValue(ini, QStringLiteral("DXPWS"), QStringLiteral("UserCode")),
                 QStringLiteral("国土局01"));
        QCOMPARE(IniValue(ini, QStringLiteral("Package"), QStringLiteral("AutoOpen")), QStringLiteral("1"));
        QCOMPARE(IniValue(ini, QStringLiteral("Help"), QStringLiteral("ImageDisp")), QStringLiteral("0"));
        QCOMPARE(prompter.Calls().size(), 0);
    }
    QCOMPARE(IniValue(ini, QStringLiteral("Package"), QStringLiteral("AutoName")), QStringLiteral("1"));
    // Opened again, the dialog shows what was chosen.
    TReportDataMainForm again(dir.Path());
    WhenModalShows<TSettingForm>([&](TSettingForm& dialog) {
        QVERIFY(Child<QCheckBox>(dialog, "chkOpenAuto")->isChecked());
        QVERIFY(!Child<QCheckBox>(dialog, "chkDispHelp")->isChecked());
        QCOMPARE(Child<QLineEdit>(dialog, "edtUserCode")->text(), QStringLiteral("国土局01"));
        dialog.reject();
    });
    again.Action(QStringLiteral("ConfBtn"))->trigger();
}

void TestSettingForm::pictureChoiceRepeatsUntilAFileExists() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    const QString picture = dir.File(QStringLiteral("pics/帮助.png"));
    MakePicture(picture, Qt::red);
    // Built without the main form, so the options have to be handed over by the test before the
    // button is clicked.
    TSettingForm dialog(dir.Path(), dir.File(QStringLiteral("ReportData.Ini")));
    TIniOptions options;
    options.ExpandImagePath(dir.Path());
    dialog.SetOptions(options);
    // Two answers lead to three recorded calls: the choice of the absent gone.png, the message
    // about it, and the second choice, which succeeds.
    prompter.AnswerText(dir.File(QStringLiteral("pics/gone.png")));
    prompter.AnswerText(picture);
    QTest::mouseClick(Child<QPushButton>(dialog, "btnHelpImage"), Qt::LeftButton);
    QCOMPARE(prompter.Unanswered(), 0);
    QCOMPARE(prompter.Pending(), 0);
    QCOMPARE(prompter.Calls().size(), 3);
    // Comparing as QDir rather than as text ignores a trailing slash.
    QCOMPARE(QDir(prompter.Calls().at(0).Dialog.InitialDir), QDir(dir.Path()));
    QCOMPARE(prompter.Calls().at(0).Dialog.FileName, dir.File(QStringLiteral("help.jpg")));
    QCOMPARE(prompter.Calls().at(1).Text, QStringLiteral("选择的文件不存在！"));
    QCOMPARE(prompter.Calls().at(1).Kind, TMsgKind::Information);
    QCOMPARE(Child<QLineEdit>(dialog, "edtHelpJPG")->text(), QDir::toNativeSeparators(picture));
    // Cancelling the next choice changes nothing.
    prompter.AnswerCancel();
    QTest::mouseClick(Child<QPushButton>(dialog, "btnHelpImage"), Qt::LeftButton);
    // The path comes back with forward slashes, whereas the edit field shows native separators.
    QCOMPARE(dialog.HelpImagePath(), picture);
}

void TestSettingForm::pictureInTheProgramFolderIsWrittenAsDot_data() {
    QTest::addColumn<bool>("inProgramFolder");
    QTest::newRow("program folder") << true;
    QTest::newRow("elsewhere") << false;
}

void TestSettingForm::pictureInTheProgramFolderIsWrittenAsDot() {
    QFETCH(bool, inProgramFolder);
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    QTemporaryDir elsewhere;
    TScriptedPrompter prompter;
    // QTemporaryDir gives its path without a trailing slash, so one is added; the file name is
    // then appended directly in both cases.
    const QString folder = inProgramFolder ? dir.Path() : elsewhere.path() + QLatin1Char('/');
    const QString picture = folder + QStringLiteral("map.png");
    MakePicture(picture, Qt::blue);
    const QString ini = dir.File(QStringLiteral("ReportData.Ini"));
    {
        TReportDataMainForm form(dir.Path());
        // Queued before the trigger, since the click inside the callback already uses it up.
        prompter.AnswerText(picture);
        WhenModalShows<TSettingForm>([&](TSettingForm& dialog) {
            QTest::mouseClick(Child<QPushButton>(dialog, "btnHelpImage"), Qt::LeftButton);
            QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        });
        form.Action(QStringLiteral("ConfBtn"))->trigger();
        // The picture is loaded again and shown.
        QVERIFY(!form.HelpImage()->pixmap().isNull());
        // The size matches the 40 by 30 image from MakePicture, which shows that the chosen file
        // was loaded.
        QCOMPARE(form.HelpImage()->pixmap().size(), QSize(40, 30));
        QVERIFY(!form.HelpImage()->isHidden());
    }
    // A folder elsewhere is stored with its trailing separator: /tmp/x/map.png would be split into
    // "/tmp/x/" and "map.png".
    const QString expected = inProgramFolder ? QStringLiteral(".") : QDir::toNativeSeparators(folder);
    QCOMPARE(IniValue(ini, QStringLiteral("Help"), QStringLiteral("ImagePath")), expected);
    QCOMPARE(IniValue(ini, QStringLiteral("Help"), QStringLiteral("ImageName")), QStringLiteral("map.png"));
}

void TestSettingForm::cancelLeavesTheIniFileUnchanged() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    const QString ini = dir.File(QStringLiteral("ReportData.Ini"));
    {
        // The block closes the file, so its contents are flushed before the snapshot is taken and
        // the form is built.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[DXPWS]\r\nWSURL=http://old/\r\nUserCode=1\r\n");
    }
    // Taken before the form exists, so the byte comparison also catches a rewrite during
    // construction, even one that changes only line endings or key order.
    const QByteArray before = ReadFile(ini);
    TReportDataMainForm form(dir.Path());
    WhenModalShows<TSettingForm>([&](TSettingForm& dialog) {
        QLineEdit* url = Child<QLineEdit>(dialog, "edtWSURL");
        // Selecting the old address makes the typed text replace it instead of being added to it.
        url->selectAll();
        QTest::keyClicks(url, QStringLiteral("http://new/"));
        Tick(Child<QCheckBox>(dialog, "chkDeleteMDB"));
        QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    });
    form.Action(QStringLiteral("ConfBtn"))->trigger();
    QCOMPARE(ReadFile(ini), before);
    QCOMPARE(form.IniOptions().AutoDel, 0);
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSettingForm)
#include "tst_setting_form.moc"
