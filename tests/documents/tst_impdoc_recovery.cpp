// Recovery of unsaved pages: a child process (this program started again) adds,
// scans and edits pages of a case and is killed before it saves; the next documents
// window of the case offers exactly those pages back.

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utImpDocFiles.h"
#include "documents/fmImpDoc.h"
#include "documents/fmSortFormEx.h"
#include "documents/utImpDoc.h"
#include "documents/utImpDocRecovery.h"
#include "documents/utImpDocWorkSet.h"
#include "qxDocCaseFixture.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QtTest>
#include <iostream>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QByteArray Picture(QColor colour, const char* format) {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TRecItem CaseItem() {
    TRecItem item;
    item.RecID = 1;
    item.BizID = item.DocBizID = item.PrnBizID = 1;
    item.DispName = QStringLiteral("a.mdb");
    item.Rights = TRecItem::kAllRights;
    return item;
}

// The child: opens the case as the program does, makes five unsaved pages and one
// that it deletes again, says so and waits to be killed.
int RunChild(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString program = qEnvironmentVariable("QX_RECOVERY_PROGRAM");
    const QString sources = qEnvironmentVariable("QX_RECOVERY_SOURCES");
    AppState().ProgramDir = program;
    TDataMain dm;
    dm.ConnectMain(program + QStringLiteral("ReportData.MDB"));
    dm.ConnectRec(qEnvironmentVariable("QX_RECOVERY_REC"));
    AppState().CurrentRecFile = qEnvironmentVariable("QX_RECOVERY_REC");
    TScriptedPrompter prompter;
    TImpDocWorkSet set(CaseItem(), 1);
    if (set.Open() != 0)
        return 2;
    TImpDoc* first = set.FindDocument(1);
    set.SetCurrentDocument(first);
    set.AddPagesFromFiles(first, {sources + QStringLiteral("/a.png"), sources + QStringLiteral("/b.jpg")});
    // A scanned page, written into the working folder as the scanner does.
    const QString scan = set.NewPageFileName(first, ImpDocFiles::ScanSourceName(set.NextPageNumber(first)));
    TDocCaseFixture::WriteFile(set.WorkFolder() + u'/' + scan, Picture(Qt::red, "JPEG"));
    set.AddPageFile(first, scan);
    // A page added and deleted again is nothing to recover.
    set.AddPagesFromFiles(first, {sources + QStringLiteral("/gone.png")});
    set.ShowPage(int(first->Pages.size()));
    set.DeleteCurrentPage(first);
    // The stored page of document 2, edited.
    set.SetCurrentDocument(set.FindDocument(2));
    TImpDocPage* stored = set.ShowPage(1);
    TDocCaseFixture::WriteFile(set.WorkingCopyPath(stored), Picture(Qt::blue, "PNG"));
    set.PageEdited(stored);
    // A document of the clerk's own, never saved, with one page.
    TImpDoc* own = set.AddDocument(QStringLiteral("补充说明"), set.NextDocumentNumber(), QString(), 1, 0);
    set.AddPagesFromFiles(own, {sources + QStringLiteral("/c.png")});
    std::cout << "READY " << set.WorkFolder().toStdString() << std::endl;
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace

class TestImpDocRecovery : public TWorkSetTestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void killedChildsPagesComeBack();
    void declinedPagesAreDeleted();
    void liveWindowsAndCleanClosesAreLeftAlone();
    void workingFoldersArePrivateToTheUser();

private:
    QTemporaryDir FTemp;
    std::unique_ptr<TImpDocForm> Form;

    // Runs the child on this case and kills it once its pages are made; its
    // working folder.
    QString RunAndKillChild() {
        TDocCaseFixture::WriteFile(Sources.filePath(QStringLiteral("a.png")), Picture(Qt::green, "PNG"));
        TDocCaseFixture::WriteFile(Sources.filePath(QStringLiteral("b.jpg")), Picture(Qt::yellow, "JPEG"));
        TDocCaseFixture::WriteFile(Sources.filePath(QStringLiteral("c.png")), Picture(Qt::cyan, "PNG"));
        TDocCaseFixture::WriteFile(Sources.filePath(QStringLiteral("gone.png")), Picture(Qt::black, "PNG"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QX_RECOVERY_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("QX_RECOVERY_PROGRAM"), F->Dir.Path());
        env.insert(QStringLiteral("QX_RECOVERY_REC"), F->RecFile);
        env.insert(QStringLiteral("QX_RECOVERY_SOURCES"), Sources.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QByteArray out;
        while (!out.contains('\n') && child.waitForReadyRead(30000))
            out += child.readAllStandardOutput();
        if (!out.startsWith("READY ")) {
            qWarning("child said: %s", out.constData());
            return QString();
        }
        child.kill();
        child.waitForFinished();
        return QString::fromLocal8Bit(out.mid(6).trimmed());
    }
    void OpenForm() {
        Form = std::make_unique<TImpDocForm>(F->Item(), 1);
        Form->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(Form->Open(), 0);
    }
    QString Names(int doc) const {
        QStringList names;
        if (const TImpDoc* d = Form->WorkSet()->FindDocument(doc))
            for (const TImpDocPagePtr& p : d->Pages)
                names << p->ImpDocFileName;
        return names.join(u',');
    }
};

void TestImpDocRecovery::initTestCase() {
    RegisterDocumentWindows();
    // Working folders of this test's own, for this process and its children: the
    // folders of a program running on the machine are never looked at.
    QVERIFY(FTemp.isValid());
    qputenv("TMPDIR", FTemp.path().toLocal8Bit());
    QCOMPARE(QDir::tempPath(), QDir(FTemp.path()).canonicalPath());
}

void TestImpDocRecovery::init() {
    QVERIFY2(StartCase().isEmpty(), "case");
    F->AddDocRow(1, QStringLiteral("身份证明"));
    F->AddDocRow(2, QStringLiteral("宗地图"));
    F->StorePage(2, 1, QStringLiteral("map.png"), 1, Picture(Qt::white, "PNG"));
}

void TestImpDocRecovery::cleanup() {
    Form.reset();
    EndCase();
}

void TestImpDocRecovery::killedChildsPagesComeBack() {
    const QString folder = RunAndKillChild();
    QVERIFY(!folder.isEmpty());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/journal.json")));

    P->Answer(TMsgResult::Yes);
    OpenForm();
    QCOMPARE(P->Texts(), QStringList{QStringLiteral("发现上次未保存的要件页 5 页，是否恢复？")});
    QCOMPARE(P->Calls().at(0).Buttons, TMsgButtons::YesNo);
    // The pages are back as new pages of their documents, and saved.
    QCOMPARE(Names(1), QStringLiteral("R1_1_1_a.png,R1_1_2_b.jpg,R1_1_3_S3.jpg"));
    QCOMPARE(Names(2), QStringLiteral("R1_2_1_map.png,R1_2_2_map.png"));
    QCOMPARE(Names(3), QStringLiteral("R1_3_1_c.png"));
    QCOMPARE(Form->WorkSet()->FindDocument(3)->ImpDocName, QStringLiteral("补充说明"));
    QVERIFY(!Form->WorkSet()->Modified());
    QCOMPARE(QImage(F->DocFolder + QStringLiteral("/R1_1_3_S3.jpg")).pixelColor(5, 5).red() > 200, true);
    QCOMPARE(QImage(F->DocFolder + QStringLiteral("/R1_2_2_map.png")).pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(QImage(F->DocFolder + QStringLiteral("/R1_2_1_map.png")).pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(F->RecText("select count(*) from toRecImpDocPage"), QStringLiteral("6"));
    QVERIFY(!QFileInfo::exists(folder));

    // Offered once only.
    Form.reset();
    P->Clear();
    OpenForm();
    QCOMPARE(P->Texts(), QStringList());
}

void TestImpDocRecovery::declinedPagesAreDeleted() {
    const QString folder = RunAndKillChild();
    QVERIFY(!folder.isEmpty());
    P->Answer(TMsgResult::No);
    OpenForm();
    QCOMPARE(P->Texts().size(), 1);
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(Names(1), QString());
    QCOMPARE(F->RecText("select count(*) from toRecImpDocPage"), QStringLiteral("1"));
    Form.reset();
    P->Clear();
    OpenForm();
    QCOMPARE(P->Texts(), QStringList());
}

void TestImpDocRecovery::liveWindowsAndCleanClosesAreLeftAlone() {
    // Another window of this program, still open, with an unsaved page.
    auto live = std::make_unique<TImpDocWorkSet>(F->Item(), 1);
    QCOMPARE(live->Open(), 0);
    TDocCaseFixture::WriteFile(Sources.filePath(QStringLiteral("x.png")), Picture(Qt::red, "PNG"));
    live->AddPagesFromFiles(live->FindDocument(1), {Sources.filePath(QStringLiteral("x.png"))});
    QVERIFY(QFileInfo::exists(live->WorkFolder() + QStringLiteral("/journal.json")));
    {
        TImpDocRecovery recovery(F->RecFile, 1);
        QCOMPARE(recovery.PageCount(), 0);
    }
    OpenForm();
    QCOMPARE(P->Texts(), QStringList());
    // A journal names only what is unsaved: after a save there is none.
    QVERIFY(live->Save());
    QVERIFY(!QFileInfo::exists(live->WorkFolder() + QStringLiteral("/journal.json")));
    const QString folder = live->WorkFolder();
    live->Close();
    QVERIFY(!QFileInfo::exists(folder));
    // Another case's journal is not this case's business.
    {
        TImpDocRecovery other(F->RecFolder + QStringLiteral("/b.mdb"), 1);
        QCOMPARE(other.PageCount(), 0);
    }
}

void TestImpDocRecovery::workingFoldersArePrivateToTheUser() {
#ifndef Q_OS_UNIX
    QSKIP("the temporary folder is shared between accounts only on Unix");
#else
    const QString base = ImpDocJournal::BaseFolder();
    QCOMPARE(base, QDir::tempPath() + QStringLiteral("/ImpDoc-") + QString::number(::getuid()));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    {
        TImpDocWorkSet set(F->Item(), 1);
        QCOMPARE(QFileInfo(set.WorkFolder()).absolutePath(), base);
        QCOMPARE(QFileInfo(base).permissions() & others, QFile::Permissions());
    }
    // A folder left open to others by an older version is closed again.
    QVERIFY(QFile::setPermissions(base, QFile::Permissions(0x7777)));
    {
        TImpDocWorkSet set(F->Item(), 1);
        QCOMPARE(QFileInfo(set.WorkFolder()).absolutePath(), base);
        QCOMPARE(QFileInfo(base).permissions() & others, QFile::Permissions());
    }
    // A link planted under the name (by anyone: the temporary folder is shared) is not
    // followed: pages go to a private folder of the work set's own, the planted
    // folder gets nothing, and recovery looks at nothing there.
    QVERIFY(QDir(base).removeRecursively());
    QTemporaryDir planted;
    QVERIFY(QDir(planted.path()).mkdir(QStringLiteral("0123456789abcdef")));
    const QString plantedJournalFolder = planted.filePath(QStringLiteral("0123456789abcdef"));
    QVERIFY(ImpDocJournal::Write(
        plantedJournalFolder, F->RecFile, 1,
        {TImpDocJournalPage{1, 1, QStringLiteral("身份证明"), QString(), QStringLiteral("x.png")}}));
    TDocCaseFixture::WriteFile(plantedJournalFolder + QStringLiteral("/x.png"), Picture(Qt::red, "PNG"));
    QVERIFY(QFile::link(planted.path(), base));
    QCOMPARE(ImpDocJournal::BaseFolder(), QString());
    {
        TImpDocRecovery recovery(F->RecFile, 1);
        QCOMPARE(recovery.PageCount(), 0);
    }
    QString folder;
    {
        TImpDocWorkSet set(F->Item(), 1);
        QCOMPARE(set.Open(), 0);
        folder = set.WorkFolder();
        QVERIFY(!folder.isEmpty());
        QVERIFY(!folder.startsWith(base));
        QVERIFY(!folder.startsWith(planted.path()));
        QCOMPARE(QFileInfo(folder).permissions() & others, QFile::Permissions());
        TDocCaseFixture::WriteFile(Sources.filePath(QStringLiteral("y.png")), Picture(Qt::red, "PNG"));
        set.AddPagesFromFiles(set.FindDocument(1), {Sources.filePath(QStringLiteral("y.png"))});
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    }
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(QDir(planted.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("0123456789abcdef")});
    QVERIFY(QFile::remove(base));
#endif
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QX_RECOVERY_CHILD"))
        return RunChild(argc, argv);
    QApplication app(argc, argv);
    TestImpDocRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_impdoc_recovery.moc"
