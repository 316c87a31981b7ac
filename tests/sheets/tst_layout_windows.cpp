#include "data/utDataSet.h"
#include "platform/qxPrompter.h"
#include "platform/utGbk.h"
#include "sheets/controllers/utOutsideCall.h"
#include "sheets/controls/fmSelect.h"
#include "sheets/controls/fmSheetSearch.h"
#include "sheets/windows/fmSetDispRecName.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
TDataSetPtr Parcels() {
    TDataSetPtr ds =
        TDataSet::CreateInMemory({TFieldDef::Make(QStringLiteral("DetailNum1"), TFieldKind::Integer, 4),
                                  TFieldDef::Make(QStringLiteral("DKBH"), TFieldKind::String, 20),
                                  TFieldDef::Make(QStringLiteral("DKYT"), TFieldKind::String, 50)});
    ds->Field(1)->SetTag(1);
    ds->Field(1)->SetDisplayLabel(QStringLiteral("地块编号"));
    ds->Field(2)->SetTag(1);
    ds->Field(2)->SetDisplayLabel(QStringLiteral("规划用途"));
    const QList<QStringList> rows{{QStringLiteral("A-1"), QStringLiteral("住宅用地")},
                                  {QStringLiteral("A-2"), QStringLiteral("商服用地")},
                                  {QStringLiteral("B-1"), QStringLiteral("住宅用地")},
                                  {QStringLiteral("A-12"), QStringLiteral("工矿仓储用地")}};
    int n = 0;
    for (const QStringList& row : rows) {
        ds->Append();
        ds->Field(0)->SetValue(++n);
        ds->Field(1)->SetValue(row.at(0));
        ds->Field(2)->SetValue(row.at(1));
        ds->Post();
    }
    ds->First();
    return ds;
}
} // namespace

class TestLayoutWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void searchListsDescribedColumns();
    void searchWalksForwardAndEnds();
    void searchWholeWordAndMessages();
    void searchWindowIsSingle();
    void recordNameMustNotBeEmpty();
    void selectionTreeFollowsLevels();
    void outsideCallPassesTheArgumentsInOrder();
    void outsideLibraryByThePlatformsName();
    void outsideCallFailures_data();
    void outsideCallFailures();

private:
    QString CopyTestLibrary(const QString& dir, const QString& name);
};

void TestLayoutWindows::searchListsDescribedColumns() {
    TDataSetPtr ds = Parcels();
    TSheetSearchForm form(*ds);
    QCOMPARE(form.windowTitle(), QStringLiteral("查找"));
    QStringList items;
    for (int i = 0; i < form.FieldBox()->count(); ++i)
        items << form.FieldBox()->itemText(i);
    QCOMPARE(items, (QStringList{QString(), QStringLiteral("地块编号"), QStringLiteral("规划用途")}));
    QCOMPARE(form.WholeWordCK()->text(), QStringLiteral("全词匹配"));
}

void TestLayoutWindows::searchWalksForwardAndEnds() {
    TScriptedPrompter prompter;
    TDataSetPtr ds = Parcels();
    TSheetSearchForm form(*ds);
    form.FieldBox()->setCurrentIndex(2);
    form.SearchEdit()->setText(QStringLiteral("住宅"));
    form.SearchBtnClick();
    QCOMPARE(ds->RecNo(), 1);
    form.SearchBtnClick();
    QCOMPARE(ds->RecNo(), 3);
    QCOMPARE(form.HitCount(), 2);
    // Nothing more below: back where this search started, and the end is told.
    form.SearchBtnClick();
    QCOMPARE(ds->RecNo(), 3);
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("查找结束")});

    // Found once, the second search says so; a new text starts over.
    ds->First();
    form.SearchEdit()->setText(QStringLiteral("工矿"));
    QCOMPARE(form.HitCount(), 0);
    form.SearchBtnClick();
    QCOMPARE(ds->RecNo(), 4);
    form.SearchBtnClick();
    QCOMPARE(prompter.Texts().last(), QStringLiteral("查找结束"));
    QCOMPARE(ds->RecNo(), 4);
}

void TestLayoutWindows::searchWholeWordAndMessages() {
    TScriptedPrompter prompter;
    TDataSetPtr ds = Parcels();
    TSheetSearchForm form(*ds);
    form.SearchBtnClick();
    form.FieldBox()->setCurrentIndex(1);
    form.SearchBtnClick();
    QCOMPARE(prompter.Texts(),
             (QStringList{QStringLiteral("请选择查找的字段"), QStringLiteral("请填写查找的字符")}));
    form.SearchEdit()->setText(QStringLiteral("A-1"));
    form.WholeWordCK()->setChecked(true);
    ds->SetRecNo(2);
    form.SearchBtnClick(); // A-12 contains A-1 but is not equal to it
    QCOMPARE(prompter.Texts().last(), QStringLiteral("未找到匹配的字符"));
    QCOMPARE(ds->RecNo(), 2);
    form.WholeWordCK()->setChecked(false);
    form.SearchBtnClick();
    QCOMPARE(ds->RecNo(), 4);
}

void TestLayoutWindows::searchWindowIsSingle() {
    TDataSetPtr ds = Parcels();
    QPointer<TSheetSearchForm> first = TSheetSearchForm::Open(*ds);
    QPointer<TSheetSearchForm> second = TSheetSearchForm::Open(*ds);
    QTRY_VERIFY(!first);
    QCOMPARE(TSheetSearchForm::Current(), second.data());
    TSheetSearchForm::CloseCurrent();
    QTRY_VERIFY(!second);
}

void TestLayoutWindows::recordNameMustNotBeEmpty() {
    TScriptedPrompter prompter;
    TSetDispRecNameForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("设置显示字段"));
    form.Setup(QStringLiteral("请填写地块的名称:  "), QStringLiteral("   "));
    form.OKBtnClick();
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("记录名称不能为空，请重新填写!")});
    QCOMPARE(prompter.Calls().first().Kind, TMsgKind::Warning);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    form.NameEdit()->setText(QStringLiteral("  一号地块 "));
    form.OKBtnClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.Result(), QStringLiteral("一号地块"));
}

void TestLayoutWindows::selectionTreeFollowsLevels() {
    TDataSetPtr rows =
        TDataSet::CreateInMemory({TFieldDef::Make(QStringLiteral("iLevel"), TFieldKind::Integer, 4),
                                  TFieldDef::Make(QStringLiteral("ItemText"), TFieldKind::String, 50),
                                  TFieldDef::Make(QStringLiteral("ItemID"), TFieldKind::Integer, 4)});
    const QList<QPair<int, QString>> items{{1, QStringLiteral("杭州市")},
                                           {2, QStringLiteral("西湖区")},
                                           {3, QStringLiteral("转塘街道")},
                                           {2, QStringLiteral("余杭区")},
                                           {1, QStringLiteral("宁波市")}};
    int id = 0;
    for (const auto& item : items) {
        rows->Append();
        rows->Field(0)->SetValue(item.first);
        rows->Field(1)->SetValue(item.second);
        rows->Field(2)->SetValue(++id);
        rows->Post();
    }
    TSelectForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("字段选择"));
    form.Load(*rows);
    QTreeWidget* tree = form.Tree();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("转塘街道"));
    QCOMPARE(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("余杭区"));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QVERIFY(tree->topLevelItem(0)->child(0)->isExpanded());
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
    form.OKBtnClick();
    QCOMPARE(form.Result(), QStringLiteral("转塘街道"));
    TSelectForm withAncestors;
    withAncestors.SetWithAncestors(true);
    withAncestors.Load(*rows);
    withAncestors.Tree()->setCurrentItem(withAncestors.Tree()->topLevelItem(0)->child(0)->child(0));
    withAncestors.OKBtnClick();
    QCOMPARE(withAncestors.Result(), QStringLiteral("转塘街道;西湖区;杭州市"));
}

QString TestLayoutWindows::CopyTestLibrary(const QString& dir, const QString& name) {
    const QString source = QStringLiteral(QX_TEST_PROC_LIB);
    const QString target = dir + QLatin1Char('/') + name + QLatin1Char('.') + QFileInfo(source).suffix();
    QFile::copy(source, target);
    return target;
}

void TestLayoutWindows::outsideLibraryByThePlatformsName() {
    QTemporaryDir dir;
    const QString platformName = OutsideLibraryName(QStringLiteral("qxArea.dll"));
#if defined(Q_OS_WIN)
    QCOMPARE(platformName, QStringLiteral("qxArea.dll"));
#elif !defined(Q_OS_MACOS)
    QCOMPARE(platformName, QStringLiteral("libqxArea.so"));
#endif
    QCOMPARE(OutsideLibraryFile(dir.path(), QStringLiteral("qxArea.dll")), QString());
    QFile lib(dir.filePath(platformName));
    QVERIFY(lib.open(QIODevice::WriteOnly));
    lib.close();
    QCOMPARE(OutsideLibraryFile(dir.path(), QStringLiteral("qxArea.dll")), dir.filePath(platformName));
    // Only the program folder is searched.
    QCOMPARE(OutsideLibraryFile(dir.path() + QStringLiteral("/sub"), QStringLiteral("../qxArea.dll")),
             QString());
}

void TestLayoutWindows::outsideCallPassesTheArgumentsInOrder() {
    QTemporaryDir dir;
    CopyTestLibrary(dir.path(), QStringLiteral("qxArea"));
    TScriptedPrompter prompter;
    TOutsideCallRequest request;
    request.DLLName = QStringLiteral("qxArea.dll");
    request.ProcName = QStringLiteral("WriteArguments");
    request.AppInfo = QStringLiteral("CoreBizID=7;类型=宗地");
    request.ProgramDir = dir.path();
    request.WindowHandle = 4242;
    request.RecFile = dir.filePath(QStringLiteral("案卷.mdb"));
    request.UserID = 1;
    request.RecID = 1;
    request.DisplayText = QStringLiteral("一号地块");
    request.InSheetID = 102;
    int saved = 0;
    int reopened = 0;
    request.CanLeave = [&saved] {
        ++saved;
        return true;
    };
    request.ReopenAll = [&reopened] {
        ++reopened;
    };
    QVERIFY(RunOutsideCall(request));
    QCOMPARE(prompter.Calls().size(), 0);
    QCOMPARE(saved, 1);
    QCOMPARE(reopened, 1);
    QFile out(request.RecFile + QStringLiteral(".calls"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    // The path as the file system spells it, the texts in GBK.
    const QList<QByteArray> lines = out.readAll().split('\n');
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.at(0), QByteArray("4242"));
    QCOMPARE(QFile::decodeName(lines.at(1)), request.RecFile);
    QCOMPARE(lines.at(2), QByteArray("1"));
    QCOMPARE(lines.at(3), QByteArray("1"));
    QCOMPARE(lines.at(4), Gbk::Encode(QStringLiteral("一号地块")));
    QCOMPARE(lines.at(5), Gbk::Encode(QStringLiteral("CoreBizID=7;类型=宗地")));
    QCOMPARE(lines.at(6), QByteArray("102"));

    // "classareatable" gets the row's GroupSeniorID appended to its argument.
    request.ProcName = QStringLiteral("ClassAreaTable");
    request.GroupSeniorID = [] {
        return QStringLiteral("3");
    };
    QCOMPARE(OutsideCallArgument(request), QStringLiteral("CoreBizID=7;类型=宗地&GroupSeniorID=3"));
}

void TestLayoutWindows::outsideCallFailures_data() {
    QTest::addColumn<QString>("dll");
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("message");
    QTest::newRow("no library") << "nosuch.dll"
                                << "WriteArguments"
                                << "无法加载动态链接库：nosuch.dll";
    QTest::newRow("library elsewhere") << "../qxArea.dll"
                                       << "WriteArguments"
                                       << "无法加载动态链接库：../qxArea.dll";
    QTest::newRow("no function") << "qxArea.dll"
                                 << "Missing"
                                 << "无法执行方法：Missing";
}

void TestLayoutWindows::outsideCallFailures() {
    QFETCH(QString, dll);
    QFETCH(QString, proc);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("program"));
    CopyTestLibrary(dir.path() + QStringLiteral("/program"), QStringLiteral("qxArea"));
    CopyTestLibrary(dir.path(), QStringLiteral("qxArea")); // one folder up: never loaded
    TScriptedPrompter prompter;
    TOutsideCallRequest request;
    request.DLLName = dll;
    request.ProcName = proc;
    request.ProgramDir = dir.path() + QStringLiteral("/program");
    request.RecFile = dir.filePath(QStringLiteral("案卷.mdb"));
    bool saved = false;
    request.CanLeave = [&saved] {
        return saved = true;
    };
    QVERIFY(!RunOutsideCall(request));
    QCOMPARE(prompter.Texts(), QStringList{message});
    QVERIFY(!saved); // nothing is saved when the call cannot be made
    QVERIFY(!QFile::exists(request.RecFile + QStringLiteral(".calls")));
}

QTEST_MAIN(TestLayoutWindows)
#include "tst_layout_windows.moc"
