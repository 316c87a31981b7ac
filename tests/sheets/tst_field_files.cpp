// Attached files (118) and pictures (101 with data type 8): the file dialog rules,
// stored names, the temporary and document folders, FileMap, clearing, what the
// container shows, and the picture window with its .bmp/.jpg rules and 500K limit.

#include "data/utAppState.h"
#include "platform/qxPrompter.h"
#include "platform/utRegistry.h"
#include "qxSheetStandIn.h"
#include "qxTestSupport.h"
#include "sheets/controls/qxDBControls.h"
#include "sheets/controls/qxDBImage.h"
#include "sheets/controls/qxStdControls.h"
#include "sheets/controls/utControlBinding.h"
#include "sheets/controls/utLayoutClasses.h"
#include "sheets/fields/utFileField.h"
#include "sheets/fields/utImageField.h"
#include "sheets/windows/fmInSheetImageEdit.h"
#include "sheets/windows/fmSheetWindows.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Builds a control by its registered class name and sets the data column only where the control
// has a data link. The cast gives null when the registered class is not a T, so className and T
// must name the same class.
template <class T>
T* Make(const char* className, QWidget* parent, const QString& dataField = QString()) {
    QWidget* w = TLayoutClassRegistry::Instance().Create(QLatin1String(className), parent);
    if (TLayoutControl* lc = LayoutControl(w); lc && lc->DataLink())
        lc->DataLink()->DataField = dataField;
    return qobject_cast<T*>(w);
}

// Creates the folders on the way to path first, so a test can write straight into a document
// folder nobody has made yet. A failed QVERIFY leaves only this helper: the calling test is marked
// as failed but runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The format is passed explicitly, so the bytes written do not depend on how the suffix is
// spelled. RGB888 has no alpha channel, so a bitmap takes three bytes a pixel, which the size test
// counts on.
void WritePicture(const QString& path, const char* format, QSize size = QSize(20, 10)) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::blue);
    QVERIFY(image.save(path, format));
}

// Filters out the file dialog calls that the prompter also records, so a test that answers a
// dialog can still check that no message appeared.
QStringList Messages(const TScriptedPrompter& prompter) {
    QStringList texts;
    for (const TScriptedPrompter::TCall& call : prompter.Calls())
        if (call.What == QLatin1String("message"))
            texts << call.Text;
    return texts;
}

// A case with a main table and a detail table holding file columns.
struct TFileFixture {
    TStandInController C;
    TStandInSheet* Sheet;
    TSheetData* Main;
    TSheetData* Detail;
    // Declared after C and therefore destroyed before it, so widgets parented to Host go while the
    // controller still exists.
    QWidget Host;
    Layout::TOleContainer* Container;
    TFileField* MainFile;
    TFileField* DetailFile;
    TFileFixture() {
        Sheet = C.AddSheet(1);
        // The one row starts with a null file column, so a value found there later was put there
        // by the test or by the field.
        Main = C.AddTable(QStringLiteral("T"),
                          {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                           Col(QStringLiteral("SQFJ"), TFieldKind::WideString, 255)},
                          {{1, QVariant()}}, Sheet);
        // The DetailNum1 value becomes a part of the stored name that main table files do not
        // have: field 20 in row 3 stores a.doc as F1_20_3_a.doc. Row 4 starts with a stored file,
        // row 3 with none.
        Detail = C.AddTable(QStringLiteral("TD9"),
                            {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                             Col(QStringLiteral("DetailNum1"), TFieldKind::Integer),
                             Col(QStringLiteral("FJ"), TFieldKind::WideString, 255)},
                            {{1, 3, QVariant()}, {1, 4, "F1_20_4_old.doc"}}, Sheet);
        Container = Make<Layout::TOleContainer>("TOleContainer", &Host);
        Container->resize(120, 120);
        MainFile = Sheet->AddField<TFileField>(10510, QStringLiteral("SQFJ"), Main, 118);
        MainFile->AttachControl(Container);
        // No control is attached to this field, so its tests check the column and FileMap without
        // any display.
        DetailFile = Sheet->AddField<TFileField>(20, QStringLiteral("FJ"), Detail, 118, 4, 9);
    }
    // A null column reads as an empty string here, so comparing with QString() covers both null
    // and empty.
    QString MainValue() const { return Main->DataSet()->FieldByName(QStringLiteral("SQFJ")).AsString(); }
};

} // namespace

// Qt Test calls initTestCase once and init before each test function, and again before each row of
// a data-driven one. Slots ending in _data supply the rows for the slot of the same name.
class TestFieldFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void safeStoredName_data();
    void safeStoredName();
    void chooseFile_data();
    void chooseFile();
    void chooseCancelled();
    void detailNamesAndFileMap();
    void loadFromDocumentFolder();
    void documentFolderFromMachineSettings();
    void clearFile();
    void commands();
    void nameBesideContainer();
    void doubleClickOpensDocument();
    void checkImageFile_data();
    void checkImageFile();
    void pictureWindow();
    void pictureTooLargeIsRefused();
    void pictureWindowReadOnly();
    void jpegOnlyWherePicturesShowIt();

private:
    TTestProgramDir FProgram;
    // Holds the temporary root only while initTestCase runs; after that it is the folder of the
    // open case, where the copies land.
    QString FTemp;
    QString FSource;
    QString FDocs;
};

void TestFieldFiles::initTestCase() {
    QVERIFY(FProgram.IsValid());
    // Image fields reach the picture window through the sheet hooks, as in the program.
    RegisterSheetWindows();
    FTemp = FProgram.File(QStringLiteral("tmp"));
    FSource = FProgram.File(QStringLiteral("chosen"));
    QDir().mkpath(FTemp);
    QDir().mkpath(FSource);
    // Qt takes the temporary folder from TMPDIR on Unix. It has to be set before the first
    // FileFieldTempFolder call, or the copies would land outside the test's own folder.
    qputenv("TMPDIR", FTemp.toLocal8Bit());
    // The copies go to a folder of this run below the temporary folder, private to its
    // user, and to one of the open case below that.
    AppState().CurrentRecFile = FProgram.File(QStringLiteral("cases/2009-002.mdb"));
    // Asking under two case files shows that the folder follows CurrentRecFile: the last parts
    // differ and the parent is shared. Case 2009-001 is opened second because it must stay open
    // for the tests that follow.
    const QString other = FileFieldTempFolder();
    AppState().CurrentRecFile = FProgram.File(QStringLiteral("cases/2009-001.mdb"));
    const QString own = FileFieldTempFolder();
    QVERIFY(own != other);
    QCOMPARE(QFileInfo(own).absolutePath(), QFileInfo(other).absolutePath());
    QVERIFY2(QFileInfo(own).absolutePath().startsWith(QDir(FTemp).absolutePath() + u'/'), qPrintable(own));
    // Masks out three bits, read for the group and read and execute for others, and expects none
    // of them on the folder of this run.
    QCOMPARE(QFileInfo(QFileInfo(own).absolutePath()).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
             QFileDevice::Permissions());
    // Asking again must give the same folder, since the tests look for copies under the path kept
    // in FTemp.
    QCOMPARE(FileFieldTempFolder(), own);
    FTemp = own;
    // With no machine setting, documents lie in a folder named after the case file without its
    // suffix: cases/2009-001.mdb gives cases/2009-001.
    FDocs = FProgram.File(QStringLiteral("cases/2009-001"));
    QCOMPARE(CaseDocumentFolder(), FDocs);
}

void TestFieldFiles::init() {
    // documentFolderFromMachineSettings writes this value. Left in place, it would send
    // CaseDocumentFolder to another folder in the tests that run later.
    TRegistry(TRegistry::LocalMachine)
        .DeleteValue(QStringLiteral("SOFTWARE\\Norvalis\\QX700\\Client"), QStringLiteral("TempSysPath"));
    // A copy left by an earlier test could satisfy an exists check, or stand in for a document
    // that should be missing. Files directly in the two folders are removed; the folders stay.
    for (const QString& dir : {FTemp, FDocs})
        for (const QString& name : QDir(dir).entryList(QDir::Files))
            QFile::remove(dir + u'/' + name);
}

// A name is either kept whole or refused with an empty result. It is not cut down to its last
// part, so a path ending in passwd gives an empty string and not "passwd".
void TestFieldFiles::safeStoredName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "F1_2_a.doc"
                           << "F1_2_a.doc";
    // The backslash counts as a separator here even on systems where it is an ordinary character
    // in a file name.
    QTest::newRow("backslash path") << "..\\..\\etc\\passwd"
                                    << "";
    QTest::newRow("slash path") << "../x.doc"
                                << "";
    // There is no slash in this name, but on Windows it means x.doc in the current folder of drive
    // C, so the colon alone is reason to refuse it.
    QTest::newRow("drive") << "C:x.doc"
                           << "";
    QTest::newRow("dots") << ".."
                          << "";
    QTest::newRow("blank") << "  "
                           << "";
}

void TestFieldFiles::safeStoredName() {
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(SafeStoredName(name), safe);
}

// The content column chooses the bytes independently of the file's suffix. An empty message means
// the file is accepted, and picture then tells whether the container shows a picture or a
// document.
void TestFieldFiles::chooseFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("content"); // "bmp", "jpg", "doc", "empty", "junk"
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("picture");
    QTest::newRow("bitmap") << "map.bmp"
                            << "bmp"
                            << "" << true;
    QTest::newRow("JPEG in capitals") << "photo.JPEG"
                                      << "jpg"
                                      << "" << true;
    QTest::newRow("jpg") << "photo.jpg"
                         << "jpg"
                         << "" << true;
    QTest::newRow("Word document") << "报告.doc"
                                   << "doc"
                                   << "" << false;
    QTest::newRow("other type") << "plan.txt"
                                << "doc"
                                << "只能添加Word文档和指定格式的图片文件" << false;
    // The suffix has to match as a whole; beginning with "doc" is not enough.
    QTest::newRow("docx is not doc") << "plan.docx"
                                     << "doc"
                                     << "只能添加Word文档和指定格式的图片文件" << false;
    QTest::newRow("empty file") << "empty.doc"
                                << "empty"
                                << "所添加的文件大小为零，添加文件失败。" << false;
    // This file passes the suffix and size rules and fails only when the picture is decoded, so it
    // covers an error that comes after those checks.
    QTest::newRow("picture that cannot be read") << "broken.bmp"
                                                 << "junk"
                                                 << "加载文件失败" << false;
}

void TestFieldFiles::chooseFile() {
    QFETCH(QString, file);
    QFETCH(QString, content);
    QFETCH(QString, message);
    QFETCH(bool, picture);
    const QString path = FSource + u'/' + file;
    if (content == QLatin1String("bmp"))
        WritePicture(path, "BMP");
    else if (content == QLatin1String("jpg"))
        WritePicture(path, "JPG");
    else if (content == QLatin1String("doc"))
        WriteFile(path, QByteArray("\xd0\xcf\x11\xe0 a document", 15));
    else if (content == QLatin1String("empty"))
        WriteFile(path, QByteArray());
    else
        WriteFile(path, QByteArray("not a picture"));
    // The source is made read-only because QFile::copy carries permissions over to the copy. The
    // isWritable check below would fail if the field left them as they came.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    TScriptedPrompter prompter;
    // The answer is queued before ChooseFile runs, since the dialog takes it during that call.
    prompter.AnswerText(path);
    TFileFixture f;
    f.MainFile->ChooseFile();
    QCOMPARE(prompter.Calls().first().Dialog.Filter,
             QStringLiteral("Word文档(*.doc)|*.doc|图片文件(*.bmp;*.jpg;*.jpeg)|*.bmp;*.jpg;*.jpeg"));
    // The stored name puts the field number before the chosen name, so map.bmp becomes
    // F1_10510_map.bmp. The case of the suffix and Chinese characters are kept.
    const QString stored = QStringLiteral("F1_10510_") + file;
    // A refused file must leave no trace: the column stays empty, the container shows nothing and
    // the data set is back in Browse, not left in Edit.
    if (!message.isEmpty()) {
        QCOMPARE(prompter.Texts().last(), message);
        QCOMPARE(f.MainValue(), QString());
        QVERIFY(f.Container->FileName().isEmpty());
        QCOMPARE(f.Main->DataSet()->State(), TDataSetState::Browse);
        return;
    }
    // The single call is the file dialog itself, so a second one would mean an unexpected message.
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(f.MainValue(), stored);
    QCOMPARE(f.Main->DataSet()->State(), TDataSetState::Browse);
    QCOMPARE(f.MainFile->StoredName, stored);
    QVERIFY(f.MainFile->FileChanged);
    const QFileInfo copy(FTemp + u'/' + stored);
    QVERIFY(copy.exists());
    QVERIFY(copy.isWritable());
    // An accepted file is shown either as a picture or as a document, and these two checks
    // together rule out both and neither.
    QCOMPARE(!f.Container->Picture().isNull(), picture);
    QCOMPARE(f.Container->ShowsDocument(), !picture);
    // A JPEG is shown through a bitmap: for photo.jpg the container's file is F1_10510_photo.bmp,
    // while the column and StoredName keep the .jpg name.
    if (content == QLatin1String("jpg"))
        QCOMPARE(QFileInfo(f.Container->FileName()).fileName(),
                 QFileInfo(stored).completeBaseName() + ".bmp");
}

void TestFieldFiles::chooseCancelled() {
    TScriptedPrompter prompter;
    prompter.AnswerCancel();
    TFileFixture f;
    f.MainFile->ChooseFile();
    QCOMPARE(f.MainValue(), QString());
    QVERIFY(!f.MainFile->FileChanged);
}

void TestFieldFiles::detailNamesAndFileMap() {
    // The stored document has to exist before the rows are loaded, because row 4 of the detail
    // table already names it.
    WriteFile(FDocs + QStringLiteral("/F1_20_4_old.doc"), "old document");
    for (const char* name : {"a.doc", "b.doc", "new.doc"})
        WriteFile(FSource + u'/' + QLatin1String(name), "document");
    TScriptedPrompter prompter;
    TFileFixture f;
    // Loading the rows copies each stored file once.
    f.DetailFile->Calculate(false);
    f.Detail->DataSet()->Last();
    f.DetailFile->Calculate(true);
    // An entry reads "name at load=name now", so both sides are equal until another file is
    // chosen. The row without a file adds no entry.
    QCOMPARE(f.DetailFile->FileMap, QStringList{QStringLiteral("F1_20_4_old.doc=F1_20_4_old.doc")});
    QVERIFY(QFile::exists(FTemp + QStringLiteral("/F1_20_4_old.doc")));

    f.Detail->DataSet()->First();
    prompter.AnswerText(FSource + QStringLiteral("/a.doc"));
    f.DetailFile->ChooseFile();
    QCOMPARE(f.Detail->DataSet()->FieldByName(QStringLiteral("FJ")).AsString(),
             QStringLiteral("F1_20_3_a.doc"));
    // A second choice in the same row must update the entry made for a.doc and not add another.
    prompter.AnswerText(FSource + QStringLiteral("/b.doc"));
    f.DetailFile->ChooseFile();
    f.Detail->DataSet()->Last();
    prompter.AnswerText(FSource + QStringLiteral("/new.doc"));
    f.DetailFile->ChooseFile();
    // Row 4 keeps its loaded name on the left and gets the new one on the right. Row 3 had no file
    // at load, so its left side is a placeholder, and only b.doc, the last choice, remains on the
    // right.
    QCOMPARE(f.DetailFile->FileMap, (QStringList{QStringLiteral("F1_20_4_old.doc=F1_20_4_new.doc"),
                                                 QStringLiteral("A@#$%1=F1_20_3_b.doc")}));
    // StoredName stays empty for a detail field, whose names are tracked per row in FileMap.
    QCOMPARE(f.DetailFile->StoredName, QString());
    QVERIFY(prompter.Texts().filter(QStringLiteral("失败")).isEmpty());
}

void TestFieldFiles::loadFromDocumentFolder() {
    // The picture is put only in the document folder, so finding it in the temporary folder
    // afterwards proves that Calculate copied it.
    WritePicture(FDocs + QStringLiteral("/F1_10510_map.bmp"), "BMP");
    TScriptedPrompter prompter;
    TFileFixture f;
    f.Main->DataSet()->Edit();
    f.Main->DataSet()->FieldByName(QStringLiteral("SQFJ")).SetValue(QStringLiteral("F1_10510_map.bmp"));
    f.Main->DataSet()->Post();
    f.MainFile->Calculate(true);
    QCOMPARE(f.MainFile->StoredName, QStringLiteral("F1_10510_map.bmp"));
    QVERIFY(QFile::exists(FTemp + QStringLiteral("/F1_10510_map.bmp")));
    QVERIFY(!f.Container->Picture().isNull());
    QVERIFY(prompter.Calls().isEmpty());

    // A stored file that is gone: a warning and an empty container.
    TFileFixture g;
    // The row is left in Edit without a Post, so Calculate has to work from the value in the edit
    // buffer.
    g.Main->DataSet()->Edit();
    g.Main->DataSet()->FieldByName(QStringLiteral("SQFJ")).SetValue(QStringLiteral("F1_10510_gone.doc"));
    g.MainFile->Calculate(true);
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("OLE字段文件已不存在")});
    QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Warning);
    QVERIFY(g.Container->FileName().isEmpty());
    // A name with a folder part is never followed.
    prompter.Clear();
    TFileFixture h;
    h.Main->DataSet()->Edit();
    // From the document folder this path leads back to cases/2009-001/F1_10510_map.bmp, a file
    // that exists. The empty container is therefore due to the refused name, not to a missing
    // file.
    h.Main->DataSet()
        ->FieldByName(QStringLiteral("SQFJ"))
        .SetValue(QStringLiteral("../2009-001/F1_10510_map.bmp"));
    h.MainFile->Calculate(true);
    QVERIFY(h.Container->FileName().isEmpty());
    QCOMPARE(h.MainFile->StoredName, QString());
}

void TestFieldFiles::documentFolderFromMachineSettings() {
    const QString elsewhere = FProgram.File(QStringLiteral("server"));
    // The document exists only below the configured folder, so loading it without a warning shows
    // that the setting was used.
    WriteFile(elsewhere + QStringLiteral("/2009-001/F1_10510_x.doc"), "document");
    TRegistry(TRegistry::LocalMachine)
        .WriteString(QStringLiteral("SOFTWARE\\Norvalis\\QX700\\Client"), QStringLiteral("TempSysPath"),
                     elsewhere);
    // The setting replaces the folder above the case, and the case name is still added: server
    // becomes server/2009-001.
    QCOMPARE(CaseDocumentFolder(), elsewhere + QStringLiteral("/2009-001"));
    TScriptedPrompter prompter;
    TFileFixture f;
    f.Main->DataSet()->Edit();
    f.Main->DataSet()->FieldByName(QStringLiteral("SQFJ")).SetValue(QStringLiteral("F1_10510_x.doc"));
    f.MainFile->Calculate(true);
    QVERIFY(prompter.Calls().isEmpty());
    QVERIFY(f.Container->ShowsDocument());
}

void TestFieldFiles::clearFile() {
    WritePicture(FSource + QStringLiteral("/map.bmp"), "BMP");
    TScriptedPrompter prompter;
    TFileFixture f;
    prompter.AnswerText(FSource + QStringLiteral("/map.bmp"));
    f.MainFile->ChooseFile();
    QVERIFY(!f.Container->Picture().isNull());
    // Both names are set to known values first. With OldStoredName empty beforehand, the name
    // found there at the end can only have been moved by ClearFile.
    f.MainFile->StoredName = QStringLiteral("F1_10510_map.bmp");
    f.MainFile->OldStoredName.clear();
    f.MainFile->ClearFile();
    QCOMPARE(f.MainValue(), QString());
    QVERIFY(f.MainFile->FileChanged);
    QCOMPARE(f.MainFile->StoredName, QString());
    QCOMPARE(f.MainFile->OldStoredName, QStringLiteral("F1_10510_map.bmp"));
    QVERIFY(f.Container->Picture().isNull());
    QCOMPARE(f.Main->DataSet()->State(), TDataSetState::Browse);
}

void TestFieldFiles::commands() {
    TScriptedPrompter prompter;
    TFileFixture f;
    // Entering the control sets the command states: choosing is 1, and clearing is -1 while the
    // column is empty and 1 once it holds a name. Leaving the control returns both to 0.
    f.MainFile->ControlEnter(f.Container);
    QCOMPARE(f.C.CommandState(cmdChooseFile), 1);
    QCOMPARE(f.C.CommandState(cmdClearFile), -1);
    prompter.AnswerCancel();
    // CommandHandler returns a callable and the second pair of parentheses runs it. The cancel
    // queued above ends the dialog at once.
    f.C.CommandHandler(cmdChooseFile)();
    QCOMPARE(prompter.Calls().size(), 1);
    f.MainFile->ControlExit(f.Container);
    QCOMPARE(f.C.CommandState(cmdChooseFile), 0);
    QCOMPARE(f.C.CommandState(cmdClearFile), 0);
    f.Main->DataSet()->Edit();
    f.Main->DataSet()->FieldByName(QStringLiteral("SQFJ")).SetValue(QStringLiteral("F1_10510_a.doc"));
    // The control is entered again after the column is filled, so that the state of the clear
    // command is worked out from the new value.
    f.MainFile->ControlEnter(f.Container);
    QCOMPARE(f.C.CommandState(cmdClearFile), 1);
    f.C.CommandHandler(cmdClearFile)();
    QCOMPARE(f.MainValue(), QString());
}

void TestFieldFiles::nameBesideContainer() {
    TFileFixture f;
    auto* edit = Make<Layout::TDBEdit>("TDBEdit", &f.Host, QStringLiteral("SQFJ"));
    SetControlDataSource(edit, f.Main->DataSource());
    // An edit attached to a field that already has a container must not take over as its Control;
    // it only shows the stored name.
    f.MainFile->AttachControl(edit);
    QCOMPARE(f.MainFile->Control.data(), static_cast<QWidget*>(f.Container));
    f.Main->DataSet()->Edit();
    f.Main->DataSet()->FieldByName(QStringLiteral("SQFJ")).SetValue(QStringLiteral("F1_10510_a.doc"));
    QCOMPARE(edit->text(), QStringLiteral("F1_10510_a.doc"));
    QVERIFY(edit->isReadOnly());
    // The other order ends the same way.
    TFileFixture g;
    auto* first = Make<Layout::TDBEdit>("TDBEdit", &g.Host, QStringLiteral("SQFJ"));
    // A second field on the same column is used because the fixture's own field already has its
    // container, and this case needs the edit to come first.
    auto* field = g.Sheet->AddField<TFileField>(7, QStringLiteral("SQFJ"), g.Main, 118);
    field->AttachControl(first);
    field->AttachControl(g.Container);
    QCOMPARE(field->Control.data(), static_cast<QWidget*>(g.Container));
}

void TestFieldFiles::doubleClickOpensDocument() {
    WriteFile(FSource + QStringLiteral("/a.doc"), "document");
    TScriptedPrompter prompter;
    QStringList opened;
    // The replacement opener records the path, so no real program is started. It refers to the
    // local list, so it is taken out again at the end, before the list goes out of scope.
    SetFileOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    TFileFixture f;
    // With no file chosen yet, a double click must open nothing.
    f.MainFile->ControlDblClick(f.Container);
    QVERIFY(opened.isEmpty());
    prompter.AnswerText(FSource + QStringLiteral("/a.doc"));
    f.MainFile->ChooseFile();
    QTest::mouseDClick(f.Container, Qt::LeftButton);
    // The temporary copy is opened under its stored name, not the file the user chose.
    QCOMPARE(opened, QStringList{FTemp + QStringLiteral("/F1_10510_a.doc")});
    SetFileOpener(nullptr);
}

void TestFieldFiles::checkImageFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("jpeg");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("bmp") << "a.bmp" << 100 << false << true;
    QTest::newRow("BMP") << "A.BMP" << 100 << false << true;
    QTest::newRow("jpg where not shown") << "a.jpg" << 100 << false << false;
    QTest::newRow("jpg where shown") << "a.JPG" << 100 << true << true;
    // The first three letters of this suffix are "jpe", which is not "jpg", so the picture window
    // refuses it even where JPEG is shown. The dialog for attached files does accept .jpeg.
    QTest::newRow("jpeg: first three letters") << "a.jpeg" << 100 << true << false;
    QTest::newRow("png") << "a.png" << 100 << true << false;
    QTest::newRow("no extension") << "bitmap" << 100 << true << false;
    // The 500K limit is 500 × 1024 = 512000 bytes and is inclusive, so this row passes and one
    // byte more is refused.
    QTest::newRow("512000 bytes") << "limit.bmp" << 512000 << false << true;
    QTest::newRow("512001 bytes") << "big.bmp" << 512001 << false << false;
}

void TestFieldFiles::checkImageFile() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(bool, jpeg);
    QFETCH(bool, accepted);
    const QString path = FSource + u'/' + name;
    // The content is plain filler and no picture, so the accepted rows show that CheckImageFile
    // goes by name and size without decoding.
    WriteFile(path, QByteArray(size, 'x'));
    const QString problem = TInSheetImageEditForm::CheckImageFile(path, jpeg);
    QCOMPARE(problem.isEmpty(), accepted);
    // Only the wording for an unknown type is compared here; pictureTooLargeIsRefused checks the
    // full text for an oversized file.
    if (!accepted)
        QVERIFY(problem == QStringLiteral("选择的文件不是可识别的文件！") || size > 512000);
}

void TestFieldFiles::pictureWindow() {
    const QString bmp = FSource + QStringLiteral("/pic.bmp");
    WritePicture(bmp, "BMP", QSize(64, 32));
    TScriptedPrompter prompter;
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* t = c.AddTable(
        QStringLiteral("T"),
        {Col(QStringLiteral("RecID"), TFieldKind::Integer), Col(QStringLiteral("WZSYT"), TFieldKind::Blob)},
        {{1, QVariant()}}, sheet);
    QWidget host;
    auto* image = Make<TqxDBImage>("TqxDBImage", &host, QStringLiteral("WZSYT"));
    SetControlDataSource(image, t->DataSource());
    auto* field = sheet->AddField<TImageField>(10511, QStringLiteral("WZSYT"), t, 101, 8);
    field->AttachControl(image);
    QVERIFY(field->PlainKind);

    int runs = 0;
    QStringList seen;
    // The callback has to be registered before the window opens, because a modal window blocks the
    // code that opened it and can only be driven from inside.
    WhenModalShows<TInSheetImageEditForm>([&](TInSheetImageEditForm& form) {
        ++runs;
        seen << form.windowTitle();
        // A button that is not found under its object name is left out of the list, and the
        // comparison after the window closes then fails.
        for (const char* name : {"LoadBtn", "ClearBtn", "OKBtn", "CancelBtn", "ZoomInBtn", "ZoomOutBtn",
                                 "FullSizeBtn", "FitImageBtn"})
            if (form.findChild<QPushButton*>(QLatin1String(name)))
                seen << QLatin1String(name);
        prompter.AnswerText(bmp);
        form.LoadBtn->click();
        seen << QStringLiteral("%1x%2").arg(form.Picture().width()).arg(form.Picture().height());
        // Zooming starts at 1 and a step is a factor of 1.25. One step in gives 1.25; two steps
        // out give 1 and then 0.8.
        form.ZoomInBtn->click();
        seen << QString::number(form.Zoom());
        form.ZoomOutBtn->click();
        form.ZoomOutBtn->click();
        seen << QString::number(form.Zoom());
        form.FullSizeBtn->click();
        seen << QString::number(form.Zoom());
        form.FitImageBtn->click();
        // The fitted zoom depends on the size of the window, so only a positive value is required.
        seen << (form.Zoom() > 0 ? QStringLiteral("fit") : QStringLiteral("no fit"));
        form.OKBtn->click();
    });
    QTest::mouseDClick(image, Qt::LeftButton);
    QCOMPARE(runs, 1);
    QCOMPARE(seen,
             (QStringList{"编辑图片", "LoadBtn", "ClearBtn", "OKBtn", "CancelBtn", "ZoomInBtn", "ZoomOutBtn",
                          "FullSizeBtn", "FitImageBtn", "64x32", "1.25", "0.8", "1", "fit"}));
    QFile file(bmp);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The column must hold the exact bytes of the file, so the picture is stored as it was read
    // and not encoded again.
    QCOMPARE(t->DataSet()->FieldByName(QStringLiteral("WZSYT")).AsBytes(), file.readAll());
    QCOMPARE(t->DataSet()->State(), TDataSetState::Browse);
    QCOMPARE(image->Picture().size(), QSize(64, 32));

    // Deleting the picture clears the column; cancelling keeps it.
    WhenModalShows<TInSheetImageEditForm>([](TInSheetImageEditForm& form) {
        form.ClearBtn->click();
        form.CancelBtn->click();
    });
    // Calculate(true) opens the same window as the double click. Clearing inside it touches only
    // the window's picture until OK is pressed.
    field->Calculate(true);
    QVERIFY(!t->DataSet()->FieldByName(QStringLiteral("WZSYT")).IsNull());
    bool hadPicture = false;
    // Noting that the window opened with a picture makes sure the null column afterwards comes
    // from ClearBtn and not from a failed load.
    WhenModalShows<TInSheetImageEditForm>([&hadPicture](TInSheetImageEditForm& form) {
        hadPicture = !form.Picture().isNull();
        form.ClearBtn->click();
        form.OKBtn->click();
    });
    field->Calculate(true);
    QVERIFY(hadPicture);
    QVERIFY(t->DataSet()->FieldByName(QStringLiteral("WZSYT")).IsNull());
    QVERIFY(image->Picture().isNull());
    QVERIFY(Messages(prompter).isEmpty());
}

void TestFieldFiles::pictureTooLargeIsRefused() {
    const QString big = FSource + QStringLiteral("/big.bmp");
    // 400 × 500 pixels at three bytes each are 600000 bytes before the header, well above the
    // limit of 512000. A row takes 1200 bytes, a multiple of four, so there is no padding.
    WritePicture(big, "BMP", QSize(400, 500));
    QVERIFY(QFileInfo(big).size() >= 600000);
    TScriptedPrompter prompter;
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* t =
        c.AddTable(QStringLiteral("T"), {Col(QStringLiteral("P"), TFieldKind::Blob)}, {{QVariant()}}, sheet);
    auto* field = sheet->AddField<TImageField>(1, QStringLiteral("P"), t, 101, 8);
    bool empty = false;
    WhenModalShows<TInSheetImageEditForm>([&](TInSheetImageEditForm& form) {
        prompter.AnswerText(big);
        form.LoadBtn->click();
        empty = form.Picture().isNull();
        // Pressing OK after the refusal must not write anything, so the column is still null at
        // the end.
        form.OKBtn->click();
    });
    field->Calculate(true);
    QVERIFY(empty);
    QCOMPARE(Messages(prompter),
             QStringList{QStringLiteral("文件") + big + u'\n' +
                         QStringLiteral("文件超出系统规定的最大值500K,不能添加到系统中")});
    QVERIFY(t->DataSet()->FieldByName(QStringLiteral("P")).IsNull());
}

void TestFieldFiles::pictureWindowReadOnly() {
    TStandInController c;
    TStandInSheet* sheet = c.AddSheet(1);
    TSheetData* t =
        c.AddTable(QStringLiteral("T"), {Col(QStringLiteral("P"), TFieldKind::Blob)}, {{QVariant()}}, sheet);
    auto* field = sheet->AddField<TImageField>(1, QStringLiteral("P"), t, 101, 8);
    field->SetReadOnly(true);
    bool checked = false;
    WhenModalShows<TInSheetImageEditForm>([&](TInSheetImageEditForm& form) {
        // Read-only turns off what could change the column, including OK, while zooming and
        // closing still work.
        checked = !form.LoadBtn->isEnabled() && !form.ClearBtn->isEnabled() && !form.OKBtn->isEnabled() &&
                  form.CancelBtn->isEnabled() && form.ZoomInBtn->isEnabled();
        // The window has to be closed from in here, or ControlDblClick would not return.
        form.reject();
    });
    // The window opens even though this field has no control and none is passed.
    field->ControlDblClick(nullptr);
    QVERIFY(checked);
}

void TestFieldFiles::jpegOnlyWherePicturesShowIt() {
    QWidget host;
    TImageField field;
    // The answer depends on the class of the attached control alone: the field has no sheet or
    // table here, and only Control changes between the checks.
    field.Control = Make<Layout::TDBImage>("TDBImage", &host);
    QVERIFY(!field.AcceptsJpeg());
    field.Control = Make<Layout::TEDBImage>("TEDBImage", &host);
    QVERIFY(field.AcceptsJpeg());
    field.Control = Make<TqxDBImage>("TqxDBImage", &host);
    QVERIFY(field.AcceptsJpeg());
}

// The tests create widgets, so they need the application object that QTEST_MAIN sets up. The class
// is declared in a .cpp file, which is why its moc output is included below.
QTEST_MAIN(TestFieldFiles)
#include "tst_field_files.moc"
