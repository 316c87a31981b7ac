// The filing query "数据上报查询" as a clerk uses it: identifiers typed into the
// window, answers from the real review service on a free loopback port, the history
// in the test's own configuration database, replies fetched into a folder of the
// test's own and handed to a recording opener instead of the desktop.

#include "qxCaseFixture.h"
#include "qxReviewServer.h"
#include "qxTestSupport.h"

#include "data/utDataAccess.h"
#include "data/utDataSet.h"
#include "exchange/client/utDataExchangeSRV.h"
#include "exchange/client/utPackageUpload.h"
#include "exchange/client/utReplyDownload.h"
#include "exchange/fmReportCheckReturn.h"
#include "exchange/fmReportQuery.h"
#include "exchange/utFilingCommands.h"
#include "exchange/utReportQuery.h"
#include "platform/qxPrompter.h"
#include "platform/utIniFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {
// The seed depends on the size alone, so a given size yields the same bytes in every run and a
// failure can be repeated. The bytes span the whole range 0 to 255, zeros included, so a transfer
// that treats them as text would show.
QByteArray RandomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(quint32(size) + 3);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// A file that cannot be opened reads as empty. For a reply of 0 bytes the content alone thus does
// not prove that the file exists; the folder listing from FilesBelow does.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Finds a widget by object name at any depth below the parent. A missing one ends the whole test
// program through qFatal, so callers use the result without a null check.
template <class T>
T* Child(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

QPushButton* Btn(QWidget* parent, const char* name) {
    return Child<QPushButton>(parent, name);
}

QString Text(QWidget* parent, const char* name) {
    return Child<QLineEdit>(parent, name)->text();
}

// Every file below a folder, relative to it.
QStringList FilesBelow(const QString& dir) {
    QStringList files;
    // Hidden files are included so that a leftover temporary file would be noticed. Folders are
    // not listed: an empty reply folder still counts as nothing.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    // The iterator promises no order; sorting makes the list comparable.
    files.sort();
    return files;
}
} // namespace

// Each test gets its own program folder, configuration database, review service and reply folder
// from init(). A typical test starts the service, files a package with Upload, shapes the
// service's answer with Review or GiveReply, and then works the form with real key and mouse
// events. What the form did is read back from the history table, the scripted prompter, the
// recorded opener calls and the service's call_log.
class TestReportQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void replyLocalName_data();
    void replyLocalName();
    void queryTwiceLeavesOneHistoryRow();
    void queryVerdicts_data();
    void queryVerdicts();
    void queryMessages();
    void queryServiceFault();
    void reviewResultInModeOne();
    void batchQueryTouchesOnlyPendingRows();
    void batchQueryReportsFailuresOnce();
    void batchQueryCancel();
    void historyPageAndClearing();
    void receiptButtonsNeedTheTemplate();
    void replyArrivesWhole_data();
    void replyArrivesWhole();
    void replyCutShortLeavesNothing();
    void replyNameRefused();
    void replyOpenFailures_data();
    void replyOpenFailures();

private:
    // Has to run before Upload or a query, because it writes the service's address into the
    // program's settings. It is not part of init() since tests start the service with different
    // fault options, and some do not need it running.
    void StartService(const QStringList& options = {});
    // A package filed with the service through the client; its receive identifier.
    int Upload(const QString& unit, const QString& item);
    void Review(int id, const QStringList& options);
    // A reply of that many bytes for the filing, under the name the service announces.
    QByteArray GiveReply(int id, qsizetype size, const QString& announcedName = QString());
    // Types the identifier into the form and presses the query button.
    void Query(TReportQueryForm& form, const QString& id);
    // "id|flag|unit|item|date|check|reply" ordered by identifier.
    QStringList HistoryRows() const;
    // Writes a history row straight into the local database; the service learns nothing of it.
    void AddHistory(const QString& id, const QString& flag, const QString& unit);

    std::unique_ptr<TTestProgramDir> FDir;
    std::unique_ptr<TScriptedPrompter> FPrompter;
    std::unique_ptr<TDataMain> FData;
    std::unique_ptr<TReviewServer> FServer;
    std::unique_ptr<QTemporaryDir> FReplies;
    // The paths handed to the opener, in order of the calls.
    QStringList FOpened;
    // The code the opener answers with. 42 stands for a successful opening: replyOpenFailures
    // shows that 33 brings no message while 32 still does.
    int FOpenResult = 42;
    // Numbers the packages and is not reset by init(), so it goes on counting across the tests of
    // one run. queryTwiceLeavesOneHistoryRow expects "package1-1.zip" and must therefore stay the
    // first test that uploads.
    int FUploads = 0;
};

void TestReportQuery::init() {
    FDir = std::make_unique<TTestProgramDir>();
    QCOMPARE(FDir->BuildConfig(), QString());
    FData = std::make_unique<TDataMain>();
    FData->ConnectMain(FDir->File(QStringLiteral("ReportData.MDB")));
    AppState().ProgramDir = FDir->Path();
    FPrompter = std::make_unique<TScriptedPrompter>();
    FServer = std::make_unique<TReviewServer>();
    // The service's data is seeded here, before any test starts the service.
    QVERIFY2(FServer->Seed(QString()), qPrintable(FServer->Error()));
    FReplies = std::make_unique<QTemporaryDir>();
    // Replies go one level below the temporary folder. The tests list the temporary folder itself,
    // so a file that climbed out of "Reply" by one step would be seen as well.
    SetReplyRootDir(FReplies->filePath(QStringLiteral("Reply")));
    FOpened.clear();
    FOpenResult = 42;
    // The result is read when the opener is called, not when it is set, so a test may change
    // FOpenResult at any time after init().
    SetReplyOpener([this](const QString& path) {
        FOpened << path;
        return FOpenResult;
    });
}

// Also runs after a failed test. The hooks are global and hold references into this object or, for
// the receipt handler, to a local of a finished test, so they are cleared before anything else.
void TestReportQuery::cleanup() {
    SetReplyOpener({});
    SetReplyRootDir(QString());
    SetReceiptHandler({});
    // The service stops first and the program folder goes last, since the database and the
    // uploaded packages lie in it.
    FServer.reset();
    FPrompter.reset();
    FData.reset();
    FReplies.reset();
    FDir.reset();
}

void TestReportQuery::StartService(const QStringList& options) {
    // The service must be running before its address is written: the port is picked as a free one,
    // so WsdlUrl is of use only after the start.
    QVERIFY2(FServer->Start(options), qPrintable(FServer->Error()));
    TIniFile ini(FDir->File(QStringLiteral("ReportData.Ini")));
    ini.WriteString(QStringLiteral("DXPWS"), QStringLiteral("WSURL"), FServer->WsdlUrl());
    ini.WriteString(QStringLiteral("DXPWS"), QStringLiteral("UserCode"), QStringLiteral("330000"));
    // The settings count only once they are in the file, where the program's own code looks for
    // them.
    QVERIFY(ini.UpdateFile());
}

// Builds a small protected zip, describes it in a request and sends it through the same client
// classes the program uses. Returns 0 when the zip cannot be written, otherwise what the uploader
// answers; a valid identifier is above 0.
int TestReportQuery::Upload(const QString& unit, const QString& item) {
    // The counter is raised before use: the first upload makes package1.zip, and with the number 1
    // passed to UploadNameOf it is filed as "package1-1.zip".
    const QString zip = FDir->File(QStringLiteral("package%1.zip").arg(++FUploads));
    if (!WriteZip(zip, {{QStringLiteral("case.mdb"), QByteArray(100, 'x')}},
                  QByteArrayLiteral("ZelkoReportData")))
        return 0;
    TUploadRequest r;
    r.PackagePath = zip;
    r.UploadName = UploadNameOf(QFileInfo(zip).fileName(), quint32(FUploads));
    r.UserCode = QStringLiteral("330000");
    r.UnitInfos = UnitInfosOf(unit, QStringLiteral("330106"), item, QStringLiteral("建设用地审批"));
    // A filing sent with these check values and not reviewed afterwards is shown as "通过";
    // queryTwiceLeavesOneHistoryRow relies on it.
    r.CheckFlag = 1;
    r.CheckResult = QStringLiteral("<r><i desc=\"a\" state=\"1\"/></r>");
    // The uploader works on a reference to the proxy, so the proxy is declared first and outlives
    // it.
    std::unique_ptr<DataExchangeSRVSoap> proxy = MakeProxy();
    TPackageUploader uploader(*proxy);
    return uploader.Upload(r);
}

// Runs the service's review command for one filing, playing the reviewer. Each option is an
// argument of its own, so an empty value, as in the "not reviewed" row, still arrives as an
// argument.
void TestReportQuery::Review(int id, const QStringList& options) {
    QVERIFY2(FServer->Run(QStringLiteral("review"),
                          QStringList{QStringLiteral("--id"), QString::number(id)} + options),
             qPrintable(FServer->Error()));
}

// Writes the bytes to a file, attaches it to the filing through Review and returns them for
// comparison with what the client saves. Without an announced name, the tests expect the file's
// own name, such as "批复12.doc" for filing 12.
QByteArray TestReportQuery::GiveReply(int id, qsizetype size, const QString& announcedName) {
    const QByteArray bytes = RandomBytes(size);
    const QString file = FServer->TempPath(QStringLiteral("批复%1.doc").arg(id));
    QFile f(file);
    // A size of 0 passes here: writing nothing returns 0, which equals the size.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the reply");
    // Closing flushes the buffer; the review command is another reader of the file and would
    // otherwise find it short.
    f.close();
    QStringList options{QStringLiteral("--reply-file"), file};
    // The option is left out, not passed empty, so the name then comes from the file.
    if (!announcedName.isEmpty())
        options << QStringLiteral("--reply-name") << announcedName;
    Review(id, options);
    return bytes;
}

void TestReportQuery::Query(TReportQueryForm& form, const QString& id) {
    auto* edit = Child<QLineEdit>(&form, "edtReceiveID");
    // Cleared first because a test may query twice on the same form, and typed keys would be added
    // to the old identifier.
    edit->clear();
    QTest::keyClicks(edit, id);
    // The tests look at the form as soon as this returns, so they count on the whole query being
    // finished within the click.
    QTest::mouseClick(Btn(&form, "BtnQuery"), Qt::LeftButton);
}

// Reads the table afresh from the database, independent of what the form shows. Columns that were
// not set come out empty, so a row never queried ends in "||".
QStringList TestReportQuery::HistoryRows() const {
    QStringList rows;
    // The cast orders by number: 7 comes before 12, which a comparison as text would turn round.
    TDataSetPtr ds = OpenMain(QStringLiteral("select ReceiveID, ReceiveFlag, UnitName, ItemName, UploadDate, "
                                             "CheckResult, ReplyResult from tcReportHistory "
                                             "order by cast(ReceiveID as integer)"));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QStringList values;
        for (int i = 0; i < ds->FieldCount(); ++i)
            values << ds->Field(i)->AsString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Item and date are fixed old values, and the check and reply columns stay unset. A row rewritten
// from the service's answer is thus easy to tell from one left alone.
void TestReportQuery::AddHistory(const QString& id, const QString& flag, const QString& unit) {
    QCOMPARE(
        ExecMain(QStringLiteral("insert into tcReportHistory (ReceiveID, ReceiveFlag, UnitName, ItemName, "
                                "UploadDate) values (?, ?, ?, '旧项目', '2024-01-02')"),
                 {id, flag, unit}),
        0);
}

// The local name is what follows the last slash or backslash, whichever comes later: "a/b\c.pdf"
// gives "c.pdf". An empty result means there is no usable name, which the download reports as an
// error.
void TestReportQuery::replyLocalName_data() {
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<QString>("local");
    QTest::newRow("service path") << QStringLiteral("Reply\\12\\批复.doc") << QStringLiteral("批复.doc");
    QTest::newRow("plain") << QStringLiteral("批复.doc") << QStringLiteral("批复.doc");
    QTest::newRow("climbing") << QStringLiteral("..\\..\\x.doc") << QStringLiteral("x.doc");
    QTest::newRow("absolute") << QStringLiteral("/etc/x") << QStringLiteral("x");
    QTest::newRow("mixed") << QStringLiteral("a/b\\c.pdf") << QStringLiteral("c.pdf");
    QTest::newRow("empty") << QString() << QString();
    // Nothing follows the last separator, so no name is left.
    QTest::newRow("folder only") << QStringLiteral("Reply\\12\\") << QString();
    // "." and ".." are folders and not files; taking them as names would lead out of the reply
    // folder or to the folder itself.
    QTest::newRow("dot") << QStringLiteral("Reply\\.") << QString();
    QTest::newRow("dot dot") << QStringLiteral("Reply/..") << QString();
    // A name with a drive is refused outright and not shortened to "x.doc"; so is one with a
    // control character.
    QTest::newRow("drive") << QStringLiteral("C:x.doc") << QString();
    QTest::newRow("control") << QStringLiteral("a\nb.doc") << QString();
}

void TestReportQuery::replyLocalName() {
    QFETCH(QString, serverName);
    QFETCH(QString, local);
    QCOMPARE(ReplyLocalName(serverName), local);
}

// Follows one filing through two queries. The row that already exists must be rewritten each time,
// with no second row added.
void TestReportQuery::queryTwiceLeavesOneHistoryRow() {
    StartService();
    // The apostrophe in the unit name has to pass the service, the form and the history's SQL
    // unharmed.
    const int id = Upload(QStringLiteral("O'Neil 测绘有限公司"), QStringLiteral("城西安置房项目"));
    QVERIFY(id > 0);
    // The row the upload wrote.
    AddHistory(QString::number(id), QStringLiteral("否"), QStringLiteral("上报时的单位"));
    // The filing is made within this test, so the service's upload date is today's; the 2024 date
    // of the prepared row must disappear.
    const QString today = QDate::currentDate().toString(Qt::ISODate);

    TReportQueryForm form;
    form.show();
    QVERIFY(!Child<QGroupBox>(&form, "ReceiveInfo")->isVisible());
    QCOMPARE(Child<QTabWidget>(&form, "Pages")->currentIndex(), 0);
    // Enter in the identifier asks the service.
    QTest::keyClicks(Child<QLineEdit>(&form, "edtReceiveID"), QStringLiteral(" %1 ").arg(id));
    // The identifier was typed with a blank on either side, so this also shows that blanks around
    // it are ignored.
    QTest::keyClick(Child<QLineEdit>(&form, "edtReceiveID"), Qt::Key_Return);
    QVERIFY2(FPrompter->Calls().isEmpty(), qPrintable(FPrompter->Texts().join(QLatin1Char('\n'))));
    QVERIFY(Child<QGroupBox>(&form, "ReceiveInfo")->isVisible());
    QCOMPARE(Text(&form, "edtUnitName"), QStringLiteral("O'Neil 测绘有限公司"));
    QCOMPARE(Text(&form, "edtItemName"), QStringLiteral("城西安置房项目"));
    // Upload sent only the code 330106; the form shows the district's name for it.
    QCOMPARE(Text(&form, "edtCanton"), QStringLiteral("西湖区"));
    QCOMPARE(Text(&form, "edtBizName"), QStringLiteral("建设用地审批"));
    QCOMPARE(Text(&form, "edtFileName"), QStringLiteral("package1-1.zip"));
    QCOMPARE(Text(&form, "edtUploadDate"), today);
    QCOMPARE(Text(&form, "edtRecID"), QString::number(id));
    QVERIFY(!Child<QCheckBox>(&form, "chkIsReceive")->isChecked());
    QCOMPARE(Btn(&form, "GetReplyBtn")->text(), QStringLiteral("未批复"));
    // Without a reply the button serves only as a label and cannot be pressed.
    QVERIFY(!Btn(&form, "GetReplyBtn")->isEnabled());
    QCOMPARE(Btn(&form, "ViewCheckResultBtn")->text(), QStringLiteral("通过"));
    QVERIFY(Btn(&form, "ViewCheckResultBtn")->isVisible());
    // The receipt button stays hidden as this test has neither a receipt template in the program
    // folder nor a receipt handler.
    QVERIFY(!Btn(&form, "ReceiptOneBtn")->isVisible());
    // One row with the service's unit, item and date in place of the prepared ones.
    QCOMPARE(
        HistoryRows(),
        QStringList{
            QStringLiteral("%1|否|O'Neil 测绘有限公司|城西安置房项目|%2|通过|未批复").arg(id).arg(today)});

    // The service receives the filing and the reviewer answers: the same row, rewritten.
    Review(id, {QStringLiteral("--receive-flag"), QStringLiteral("1")});
    // The reply is attached while the form is open; the form learns of it only through the next
    // query.
    GiveReply(id, 1000);
    Query(form, QString::number(id));
    QVERIFY(Child<QCheckBox>(&form, "chkIsReceive")->isChecked());
    QCOMPARE(Btn(&form, "GetReplyBtn")->text(), QStringLiteral("打开批复"));
    QVERIFY(Btn(&form, "GetReplyBtn")->isEnabled());
    // Still a single row: the received flag went from "否" to "是" and the reply from "未批复" to
    // "已批复".
    QCOMPARE(
        HistoryRows(),
        QStringList{
            QStringLiteral("%1|是|O'Neil 测绘有限公司|城西安置房项目|%2|通过|已批复").arg(id).arg(today)});
    SaveShot(&form, QStringLiteral("report_query_found"));
}

// Each row sets the service's review flag and gives the text expected in the history, whether the
// result and reply buttons are shown, and the caption. Only "-1" hides the buttons, so its caption
// is not checked.
void TestReportQuery::queryVerdicts_data() {
    QTest::addColumn<QString>("censorFlag");
    QTest::addColumn<QString>("checkText");
    QTest::addColumn<bool>("buttonsShown");
    QTest::addColumn<QString>("caption");
    QTest::newRow("passed") << QStringLiteral("1") << QStringLiteral("通过") << true
                            << QStringLiteral("通过");
    QTest::newRow("failed") << QStringLiteral("0") << QStringLiteral("不通过") << true
                            << QStringLiteral("不通过");
    QTest::newRow("no online review")
        << QStringLiteral("-1") << QStringLiteral("不审批") << false << QString();
    // A review not made yet: the service leaves the flag out.
    QTest::newRow("not reviewed") << QString() << QStringLiteral("不通过") << true
                                  << QStringLiteral("不通过");
}

void TestReportQuery::queryVerdicts() {
    QFETCH(QString, censorFlag);
    QFETCH(QString, checkText);
    QFETCH(bool, buttonsShown);
    QFETCH(QString, caption);
    StartService();
    const int id = Upload(QStringLiteral("单位"), QStringLiteral("项目"));
    // For "not reviewed" the flag is passed as an empty argument.
    Review(id, {QStringLiteral("--censor-flag"), censorFlag});
    TReportQueryForm form;
    form.show();
    Query(form, QString::number(id));
    QVERIFY(FPrompter->Calls().isEmpty());
    QCOMPARE(Btn(&form, "ViewCheckResultBtn")->isVisible(), buttonsShown);
    QCOMPARE(Btn(&form, "GetReplyBtn")->isVisible(), buttonsShown);
    if (buttonsShown)
        QCOMPARE(Btn(&form, "ViewCheckResultBtn")->text(), caption);
    // An empty flag falls into the last case and gives 0, the same as a failed review.
    QCOMPARE(form.Verdict(), censorFlag == QLatin1String("1")    ? 1
                             : censorFlag == QLatin1String("-1") ? -1
                                                                 : 0);
    // Fields 0 to 4 are identifier, flag, unit, item and date, so section 5 onward is
    // "check|reply". No row was prepared here: the query itself has to add the missing one.
    QCOMPARE(HistoryRows().value(0).section(QLatin1Char('|'), 5), checkText + QStringLiteral("|未批复"));
}

void TestReportQuery::queryMessages() {
    StartService();
    TReportQueryForm form;
    form.show();
    form.activateWindow();
    // The focus check below works only in an active window, hence the wait.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Blanks only: nothing asked, the clerk is sent back to the edit.
    Btn(&form, "BtnQuery")->setFocus();
    // The focus was put on the button beforehand, and typed test keys go straight to the edit
    // without moving it. Finding the focus in the edit afterwards therefore shows that the form
    // set it.
    Query(form, QStringLiteral("   "));
    QCOMPARE(FPrompter->Texts(), QStringList{QStringLiteral("必须输入预收件标识！")});
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(&form, "edtReceiveID"));
    // An empty call log proves that the blank input was stopped before any call to the service.
    QCOMPARE(FServer->Scalar(QStringLiteral("select count(*) from call_log")).toInt(), 0);

    // An identifier the service does not know, and a text that is no number (asked as 0).
    for (const QString& id : {QStringLiteral("999999"), QStringLiteral("abc")}) {
        // Texts of the earlier query are dropped so that each round expects exactly one message.
        FPrompter->Clear();
        Query(form, id);
        QCOMPARE(FPrompter->Texts(), QStringList{QStringLiteral("没有查到相关的预收件信息！")});
        QCOMPARE(FPrompter->Calls().first().Kind, TMsgKind::Information);
        QVERIFY(!Child<QGroupBox>(&form, "ReceiveInfo")->isVisible());
    }
    // One call for each of the two identifiers. "abc" is not held back by the form; the service is
    // asked and finds nothing.
    QCOMPARE(
        FServer->Scalar(QStringLiteral("select count(*) from call_log where operation = 'QueryReceiveRecs'"))
            .toInt(),
        2);
    // An identifier that is not found leaves no trace in the history.
    QVERIFY(HistoryRows().isEmpty());
}

void TestReportQuery::queryServiceFault() {
    // The service answers this one operation with something the client cannot read.
    StartService({QStringLiteral("--garbage"), QStringLiteral("QueryReceiveRecs")});
    AddHistory(QStringLiteral("5"), QStringLiteral("否"), QStringLiteral("单位"));
    const QStringList before = HistoryRows();
    TReportQueryForm form;
    form.show();
    Query(form, QStringLiteral("5"));
    QCOMPARE(FPrompter->Texts(),
             QStringList{QStringLiteral("数据交换服务的应答无法识别，请联系系统管理员。")});
    QCOMPARE(FPrompter->Calls().first().Kind, TMsgKind::Error);
    QVERIFY(!Child<QGroupBox>(&form, "ReceiveInfo")->isVisible());
    // A failed query must not touch the row it was asked for.
    QCOMPARE(HistoryRows(), before);
}

// Opens the review result from the query form and checks that the window gets this filing's
// identifier and its check items.
void TestReportQuery::reviewResultInModeOne() {
    StartService();
    const int id = Upload(QStringLiteral("单位"), QStringLiteral("项目"));
    const QString report = FServer->TempPath(QStringLiteral("report.xml"));
    QFile f(report);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "<CheckResult><Section id=\"3\" desc=\"数据检查\"><Item id=\"301\" desc=\"界址点坐标\" state=\"0\"/>"
        "<Item id=\"302\" desc=\"权属来源\" state=\"1\"/></Section></CheckResult>");
    // Closed before the review command reads the file.
    f.close();
    Review(id, {QStringLiteral("--censor-flag"), QStringLiteral("0"), QStringLiteral("--censor-result-file"),
                report});
    TReportQueryForm form;
    form.show();
    Query(form, QString::number(id));
    // The window exists only while it is shown, so its state is copied into these locals and
    // compared after it has closed.
    int mode = 0, shownID = 0;
    QString verdict;
    QStringList checks;
    bool messageShown = true;
    // Has to be set up before the click below, since that click returns only after the modal
    // window is closed; pressing BtnOK at the end of the handler does that.
    WhenModalShows<TReportCheckReturnForm>([&](TReportCheckReturnForm& w) {
        mode = w.Mode();
        shownID = w.ReceiveID();
        verdict = Child<QLabel>(&w, "lblVerdict")->text();
        checks = w.ListRows(QStringLiteral("check"));
        messageShown = Child<QWidget>(&w, "MsgPanel")->isVisible();
        SaveShot(&w, QStringLiteral("report_query_review_result"));
        QTest::mouseClick(Child<QToolButton>(&w, "BtnOK"), Qt::LeftButton);
    });
    QTest::mouseClick(Btn(&form, "ViewCheckResultBtn"), Qt::LeftButton);
    QCOMPARE(mode, 1);
    QCOMPARE(shownID, id);
    QCOMPARE(verdict, QStringLiteral("不通过"));
    // Each item is listed as description=state, taken from the report's desc and state attributes.
    QCOMPARE(checks, (QStringList{QStringLiteral("界址点坐标=0"), QStringLiteral("权属来源=1")}));
    // In mode 1 the message panel is hidden.
    QVERIFY(!messageShown);
    QVERIFY(FPrompter->Calls().isEmpty());
}

// Four rows are prepared, three of them with "否". The batch asks for those three, updates the two
// the service knows and leaves the received one as it is.
void TestReportQuery::batchQueryTouchesOnlyPendingRows() {
    StartService();
    const int without = Upload(QStringLiteral("甲单位"), QStringLiteral("甲项目"));
    const int passed = Upload(QStringLiteral("乙单位"), QStringLiteral("乙项目"));
    const int received = Upload(QStringLiteral("丙单位"), QStringLiteral("丙项目"));
    // "-1" marks a filing without online review, which the batch and the single query record
    // differently; see the end of this test.
    Review(without, {QStringLiteral("--censor-flag"), QStringLiteral("-1")});
    Review(passed, {QStringLiteral("--receive-flag"), QStringLiteral("1")});
    GiveReply(passed, 10);
    AddHistory(QString::number(without), QStringLiteral("否"), QStringLiteral("上报时"));
    AddHistory(QString::number(passed), QStringLiteral("否"), QStringLiteral("上报时"));
    // Received at an earlier look: the batch leaves it as it is.
    AddHistory(QString::number(received), QStringLiteral("是"), QStringLiteral("不变"));
    AddHistory(QStringLiteral("7"), QStringLiteral("否"), QStringLiteral("服务没有"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);

    TReportQueryForm form;
    form.show();
    Child<QTabWidget>(&form, "Pages")->setCurrentIndex(1);
    // The click returns after the whole batch has run, so the results can be read at once.
    QTest::mouseClick(Btn(&form, "BatchQueryBtn"), Qt::LeftButton);
    // One account at the end for the identifier the service does not know.
    QCOMPARE(FPrompter->Texts(), QStringList{QStringLiteral("没有查到相关的预收件信息！（预收件标识：7）")});
    // The filing without online review gets its new unit, item and date, but its check and reply
    // columns stay empty. The row for 7 is unchanged.
    QCOMPARE(HistoryRows(),
             (QStringList{QStringLiteral("7|否|服务没有|旧项目|2024-01-02||"),
                          QStringLiteral("%1|否|甲单位|甲项目|%2||").arg(without).arg(today),
                          QStringLiteral("%1|是|乙单位|乙项目|%2|通过|已批复").arg(passed).arg(today),
                          QStringLiteral("%1|是|不变|旧项目|2024-01-02||").arg(received)}));
    // The calls are for the two pending filings and for 7; the received filing was not asked
    // about.
    QCOMPARE(
        FServer->Scalar(QStringLiteral("select count(*) from call_log where operation = 'QueryReceiveRecs'"))
            .toInt(),
        3);
    // The grid shows the rows again, those not received first, the highest identifier first.
    QCOMPARE(form.History()->RecordCount(), 4);
    auto* grid = Child<QTableView>(&form, "HistoryList");
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QString::number(without));
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("7"));
    // Of the two received rows, this one was uploaded later, has the higher identifier and so
    // comes first.
    QCOMPARE(grid->model()->index(2, 0).data().toString(), QString::number(received));
    SaveShot(&form, QStringLiteral("report_query_history"));

    // The single query of the filing without online review says "不审批".
    Child<QTabWidget>(&form, "Pages")->setCurrentIndex(0);
    // The message about identifier 7 is still recorded and would spoil the check below.
    FPrompter->Clear();
    Query(form, QString::number(without));
    QVERIFY(FPrompter->Calls().isEmpty());
    // The same row that the batch left without a verdict now reads "不审批" and "未批复".
    QVERIFY(HistoryRows().contains(
        QStringLiteral("%1|否|甲单位|甲项目|%2|不审批|未批复").arg(without).arg(today)));
}

// When every call fails, the batch still goes through all pending rows and reports them in one
// warning, a line for each identifier.
void TestReportQuery::batchQueryReportsFailuresOnce() {
    StartService({QStringLiteral("--garbage"), QStringLiteral("QueryReceiveRecs")});
    AddHistory(QStringLiteral("11"), QStringLiteral("否"), QStringLiteral("单位"));
    AddHistory(QStringLiteral("12"), QStringLiteral("否"), QStringLiteral("单位"));
    const QStringList before = HistoryRows();
    TReportQueryForm form;
    form.show();
    Child<QTabWidget>(&form, "Pages")->setCurrentIndex(1);
    QTest::mouseClick(Btn(&form, "BatchQueryBtn"), Qt::LeftButton);
    QCOMPARE(FPrompter->Calls().size(), 1);
    QCOMPARE(FPrompter->Calls().first().Kind, TMsgKind::Warning);
    const QString text = FPrompter->Texts().first();
    QVERIFY2(text.startsWith(QStringLiteral("以下预收件标识查询失败：\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("11：数据交换服务的应答无法识别")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("12：数据交换服务的应答无法识别")), qPrintable(text));
    // Neither row may be altered, not even in part, by an answer that could not be read.
    QCOMPARE(HistoryRows(), before);
}

void TestReportQuery::batchQueryCancel() {
    // The service never answers the record question: only the cancel ends the wait.
    StartService({QStringLiteral("--stall"), QStringLiteral("QueryReceiveRecs")});
    AddHistory(QStringLiteral("21"), QStringLiteral("否"), QStringLiteral("单位"));
    AddHistory(QStringLiteral("22"), QStringLiteral("否"), QStringLiteral("单位"));
    const QStringList before = HistoryRows();
    TReportQueryForm form;
    form.show();
    Child<QTabWidget>(&form, "Pages")->setCurrentIndex(1);
    QString label;
    QTimer timer;
    // The click on the batch button does not return while the batch waits, so the cancel has to
    // come from a timer running inside that wait.
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, [&] {
        // Waits for two things: the progress window is visible, and the service has logged the
        // stalled call. Cancelling earlier could end the batch before the request was sent, and
        // the call count at the end would not be 1.
        auto* progress = form.findChild<QProgressDialog*>(QStringLiteral("BatchProgress"));
        if (!progress || !progress->isVisible() ||
            FServer->Scalar(QStringLiteral("select count(*) from call_log where "
                                           "outcome = 'stalled'"))
                    .toInt() == 0)
            return;
        // Stopped first, so the handler cannot run again should the steps below process events.
        timer.stop();
        label = progress->labelText();
        SaveShot(progress, QStringLiteral("report_query_batch_progress"));
        // The progress window's only push button is its cancel button.
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    timer.start();
    QTest::mouseClick(Btn(&form, "BatchQueryBtn"), Qt::LeftButton);
    // Taken while the first of the two pending rows was being asked: 21, number 1 of 2.
    QCOMPARE(label, QStringLiteral("正在查询预收件标识 21（第 1 个，共 2 个）..."));
    QCOMPARE(FPrompter->Texts(), QStringList{QStringLiteral("批量查询已取消，已更新 0 条记录。")});
    QCOMPARE(HistoryRows(), before);
    // Only 21 was asked; after the cancel the batch does not go on to 22.
    QCOMPARE(
        FServer->Scalar(QStringLiteral("select count(*) from call_log where operation = 'QueryReceiveRecs'"))
            .toInt(),
        1);
}

// The service is not started here: showing and clearing the history, and a batch with nothing
// pending, need none.
void TestReportQuery::historyPageAndClearing() {
    AddHistory(QStringLiteral("31"), QStringLiteral("是"), QStringLiteral("甲"));
    AddHistory(QStringLiteral("32"), QStringLiteral("否"), QStringLiteral("乙"));
    TReportQueryForm form;
    form.show();
    // The history's buttons belong to its page.
    for (const char* name : {"BatchQueryBtn", "DelHistoryBtn"})
        QVERIFY2(!Btn(&form, name)->isVisible(), name);
    // Switches the page by a real click on the second tab, not by setting the index, so the path a
    // clerk takes is covered.
    QTest::mouseClick(Child<QTabWidget>(&form, "Pages")->tabBar(), Qt::LeftButton, {},
                      Child<QTabWidget>(&form, "Pages")->tabBar()->tabRect(1).center());
    QCOMPARE(Child<QTabWidget>(&form, "Pages")->currentIndex(), 1);
    for (const char* name : {"BatchQueryBtn", "DelHistoryBtn"})
        QVERIFY2(Btn(&form, name)->isVisible(), name);
    // Being on the history page is not enough for this button; it also needs the receipt template,
    // as receiptButtonsNeedTheTemplate shows.
    QVERIFY(!Btn(&form, "ReceiptBtn")->isVisible());
    auto* grid = Child<QTableView>(&form, "HistoryList");
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers,
             (QStringList{QStringLiteral("上报标识"), QStringLiteral("是否收件"), QStringLiteral("报件单位"),
                          QStringLiteral("项目名称"), QStringLiteral("上报日期"), QStringLiteral("是否通过"),
                          QStringLiteral("是否批复")}));
    QCOMPARE(grid->model()->rowCount(), 2);
    // Row 32 is pending and so stands above the received 31.
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("32"));
    // Several rows can be selected, so a command meant for a single row has to check the selection
    // itself.
    QCOMPARE(grid->selectionMode(), QAbstractItemView::ExtendedSelection);

    // Emptying the history is asked first: "否" keeps every row.
    FPrompter->Answer(TMsgResult::No);
    // The answer is set before the click because the question is asked and answered within it.
    QTest::mouseClick(Btn(&form, "DelHistoryBtn"), Qt::LeftButton);
    QCOMPARE(FPrompter->Calls().size(), 1);
    QCOMPARE(FPrompter->Calls().first().Kind, TMsgKind::Confirmation);
    QCOMPARE(HistoryRows().size(), 2);
    // Both the table and the grid are checked after each answer: the grid must follow the database
    // when rows go and stay when they do not.
    QCOMPARE(grid->model()->rowCount(), 2);
    FPrompter->Answer(TMsgResult::Yes);
    QTest::mouseClick(Btn(&form, "DelHistoryBtn"), Qt::LeftButton);
    QVERIFY(HistoryRows().isEmpty());
    QCOMPARE(grid->model()->rowCount(), 0);

    // Nothing pending: the batch asks nobody and has nothing to say.
    FPrompter->Clear();
    // No message may appear, although no service is running; a call would have failed and been
    // reported.
    QTest::mouseClick(Btn(&form, "BatchQueryBtn"), Qt::LeftButton);
    QVERIFY(FPrompter->Calls().isEmpty());

    // Back on the query page the history's buttons go.
    Child<QTabWidget>(&form, "Pages")->setCurrentIndex(0);
    QVERIFY(!Btn(&form, "DelHistoryBtn")->isVisible());
    // "取消" closes the window; the command's answer is -1.
    WhenModalShows<TReportQueryForm>([](TReportQueryForm& w) {
        QCOMPARE(w.findChild<QTabWidget*>(QStringLiteral("Pages"))->currentIndex(), 0);
        // Closing the window here lets ShowFilingQuery below return.
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("BtnCancel")), Qt::LeftButton);
    });
    // Shows the window modally and returns only when it is closed, so the handler had to be set up
    // first.
    QCOMPARE(ShowFilingQuery(nullptr), -1);
}

// The receipt buttons need the template file in the program folder. A first form is opened without
// it and a second one after it has been written, both with the handler set.
void TestReportQuery::receiptButtonsNeedTheTemplate() {
    StartService();
    const int id = Upload(QStringLiteral("单位"), QStringLiteral("项目"));
    AddHistory(QString::number(id), QStringLiteral("否"), QStringLiteral("单位"));
    AddHistory(QStringLiteral("41"), QStringLiteral("否"), QStringLiteral("单位"));
    QList<int> receipts;
    // The handler records the identifier and opens no window. It refers to a local list, so
    // cleanup() must remove it.
    SetReceiptHandler([&receipts](int receiveID) { receipts << receiveID; });
    {
        // A receipt window but no template: no receipt buttons.
        TReportQueryForm form;
        form.show();
        Query(form, QString::number(id));
        QVERIFY(!Btn(&form, "ReceiptOneBtn")->isVisible());
        Child<QTabWidget>(&form, "Pages")->setCurrentIndex(1);
        QVERIFY(!Btn(&form, "ReceiptBtn")->isVisible());
    }
    QFile templ(FDir->File(QStringLiteral("ReportDataReceipt.rtf")));
    QVERIFY(templ.open(QIODevice::WriteOnly));
    // A minimal file is enough, since the recording handler does not fill the template.
    templ.write("{\\rtf1 UnitName}");
    templ.close();
    TReportQueryForm form;
    form.show();
    Query(form, QString::number(id));
    QVERIFY(Btn(&form, "ReceiptOneBtn")->isVisible());
    QTest::mouseClick(Btn(&form, "ReceiptOneBtn"), Qt::LeftButton);
    QCOMPARE(receipts, QList<int>{id});
    Child<QTabWidget>(&form, "Pages")->setCurrentIndex(1);
    QVERIFY(Btn(&form, "ReceiptBtn")->isVisible());
    auto* grid = Child<QTableView>(&form, "HistoryList");
    // Two rows chosen: which receipt is meant is not clear.
    grid->selectAll();
    QTest::mouseClick(Btn(&form, "ReceiptBtn"), Qt::LeftButton);
    QCOMPARE(FPrompter->Texts(), QStringList{QStringLiteral("请在历史记录中选择一条上报记录。")});
    // The count is still the 1 from the query page: the handler was not called for the unclear
    // selection.
    QCOMPARE(receipts.size(), 1);
    grid->clearSelection();
    // A click at the row's place in the viewport selects it as a clerk would, leaving exactly one
    // row chosen.
    const QRect second = grid->visualRect(grid->model()->index(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseClick(Btn(&form, "ReceiptBtn"), Qt::LeftButton);
    // The expected identifier is read from the grid, so the test does not depend on which filing
    // stands in the second row.
    QCOMPARE(receipts, (QList<int>{id, grid->model()->index(1, 0).data().toInt()}));
}

// The sizes lie around the 1 MiB piece: 2621440 bytes take 3 calls, 1048576 exactly 1, and 0 none
// at all. In the last column %1 stands for the filing's identifier; the announced names must be
// reduced to their last part.
void TestReportQuery::replyArrivesWhole_data() {
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("local");
    QTest::newRow("2.5 MiB") << qsizetype(2621440) << QString() << QStringLiteral("批复%1.doc");
    QTest::newRow("exactly 1 MiB") << qsizetype(1048576) << QString() << QStringLiteral("批复%1.doc");
    QTest::newRow("empty") << qsizetype(0) << QString() << QStringLiteral("批复%1.doc");
    QTest::newRow("climbing name") << qsizetype(5000) << QStringLiteral("..\\..\\x.doc")
                                   << QStringLiteral("x.doc");
    QTest::newRow("absolute name") << qsizetype(5000) << QStringLiteral("/etc/x") << QStringLiteral("x");
}

void TestReportQuery::replyArrivesWhole() {
    QFETCH(qsizetype, size);
    QFETCH(QString, announced);
    QFETCH(QString, local);
    StartService();
    const int id = Upload(QStringLiteral("单位"), QStringLiteral("项目"));
    const QByteArray bytes = GiveReply(id, size, announced);
    TReportQueryForm form;
    form.show();
    Query(form, QString::number(id));
    QTest::mouseClick(Btn(&form, "GetReplyBtn"), Qt::LeftButton);
    QVERIFY2(FPrompter->Calls().isEmpty(), qPrintable(FPrompter->Texts().join(QLatin1Char('\n'))));
    // Only the default names hold a place for the identifier; arg() on a text without one would
    // print a warning.
    const QString name = local.contains(QLatin1Char('%')) ? local.arg(id) : local;
    const QString expected = ReplyFolder(id) + QLatin1Char('/') + name;
    // The opener is called once, with the full path of the saved file.
    QCOMPARE(FOpened, QStringList{expected});
    QVERIFY(ReadAll(expected) == bytes);
    // Nothing but the reply, and nothing outside its folder.
    QCOMPARE(FilesBelow(FReplies->path()), QStringList{QStringLiteral("Reply/%1/").arg(id) + name});
    // Pieces of 1 MiB: one call per started MiB.
    QCOMPARE(FServer
                 ->Scalar(QStringLiteral("select count(*) from call_log where operation = "
                                         "'ReportGetReplyFileContent' and outcome = 'ok'"))
                 .toInt(),
             int((size + 1048575) / 1048576));

    // Fetched again: the old copy is replaced.
    FOpened.clear();
    // No second query is needed: the form still knows the filing, and the fetch must cope with the
    // file already being there.
    QTest::mouseClick(Btn(&form, "GetReplyBtn"), Qt::LeftButton);
    QCOMPARE(FOpened, QStringList{expected});
    QVERIFY(ReadAll(expected) == bytes);
}

void TestReportQuery::replyCutShortLeavesNothing() {
    // The service hands out only the first 1048576 bytes while still announcing the full size.
    StartService({QStringLiteral("--cut-reply"), QStringLiteral("1048576")});
    const int id = Upload(QStringLiteral("单位"), QStringLiteral("项目"));
    GiveReply(id, 2621440);
    TReportQueryForm form;
    form.show();
    Query(form, QString::number(id));
    QTest::mouseClick(Btn(&form, "GetReplyBtn"), Qt::LeftButton);
    QCOMPARE(FPrompter->Calls().size(), 1);
    QCOMPARE(FPrompter->Calls().first().Kind, TMsgKind::Error);
    // 2621440 bytes were announced and 1048576 came. The client compares the two and refuses the
    // file, naming both numbers.
    QCOMPARE(FPrompter->Texts().first(), QStringLiteral("打开批复文件失败！\n服务送来的批复文件不完整（应为 "
                                                        "2621440 字节，只收到 1048576 字节），未保存。"));
    QVERIFY(FOpened.isEmpty());
    // Neither a partial reply nor a temporary file may remain, hidden ones included.
    QCOMPARE(FilesBelow(FReplies->path()), QStringList());
}

void TestReportQuery::replyNameRefused() {
    StartService();
    const int id = Upload(QStringLiteral("单位"), QStringLiteral("项目"));
    // The last part of this name is "..", for which ReplyLocalName gives an empty result.
    GiveReply(id, 100, QStringLiteral("Reply\\..\\.."));
    TReportQueryForm form;
    form.show();
    Query(form, QString::number(id));
    QTest::mouseClick(Btn(&form, "GetReplyBtn"), Qt::LeftButton);
    // The message quotes the name as the service sent it, not the part left after cutting.
    QCOMPARE(FPrompter->Texts(),
             QStringList{QStringLiteral("打开批复文件失败！\n批复文件名“Reply\\..\\..”不是有效的文件名。")});
    QVERIFY(FOpened.isEmpty());
    QCOMPARE(FilesBelow(FReplies->path()), QStringList());
    // Apart from asking for the name, no operation starting with ReportGetReplyFile was called:
    // the name is checked before any content is fetched.
    QCOMPARE(FServer
                 ->Scalar(QStringLiteral(
                     "select count(*) from call_log where operation like 'ReportGetReplyFile%' "
                     "and operation <> 'ReportGetReplyFileName'"))
                 .toInt(),
             0);
}

// Codes the opener may return and the message each brings. The border lies between 32, still an
// error, and 33, a success without a message; 12 stands for a code without a text of its own.
void TestReportQuery::replyOpenFailures_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("opened") << 33 << QString();
    QTest::newRow("not found") << 2 << QStringLiteral("错误：文件未发现");
    QTest::newRow("no association") << 31 << QStringLiteral("错误：给定的文件没有关联");
    QTest::newRow("out of memory") << 0 << QStringLiteral("错误：操作系统内存资源不足");
    QTest::newRow("dll") << 32 << QStringLiteral("错误：指定的DLL未发现");
    QTest::newRow("other") << 12 << QStringLiteral("错误：未知错误");
}

void TestReportQuery::replyOpenFailures() {
    QFETCH(int, result);
    QFETCH(QString, message);
    StartService();
    const int id = Upload(QStringLiteral("单位"), QStringLiteral("项目"));
    GiveReply(id, 100);
    // Set after init(), which puts 42 back before each row.
    FOpenResult = result;
    TReportQueryForm form;
    form.show();
    Query(form, QString::number(id));
    QTest::mouseClick(Btn(&form, "GetReplyBtn"), Qt::LeftButton);
    // The reply was saved and the opener tried once; a failure is not followed by a second
    // attempt.
    QCOMPARE(FOpened.size(), 1);
    QCOMPARE(FPrompter->Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // A file that arrived but could not be opened is reported as information, whereas a failed
    // download is reported as an error.
    if (!message.isEmpty())
        QCOMPARE(FPrompter->Calls().first().Kind, TMsgKind::Information);
}

// Supplies main() with the application object the widgets need. The include below brings in the
// meta-object code for the class, which is required because it is declared in a source file and
// not in a header.
QTEST_MAIN(TestReportQuery)
#include "tst_report_query.moc"
