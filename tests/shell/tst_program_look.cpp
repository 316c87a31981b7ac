// What a clerk sees of the program around the sheets: Qt's own dialogs and menus in
// Chinese, the program's icon on every window, an About box and child windows sized
// from what they show, the recent files in the File menu, and commands that cannot
// work shown disabled with the reason.

#include "data/utMru.h"
#include "platform/qxPrompter.h"
#include "platform/utTranslations.h"
#include "qxShellTestSupport.h"
#include "shell/fmAbout.h"
#include "shell/utProgramIcon.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

namespace {
// The texts of a menu's actions without their "&" marks.
QStringList MenuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text().remove(u'&').section(u'\t', 0, 0);
    return texts;
}
} // namespace

class TestProgramLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void qtSpeaksChinese();
    void fileDialogInChineseWithWholeColumns();
    void programIconOnEveryWindow();
    void aboutBoxFitsItsText();
    void recentFilesInTheFileMenu();
    void restoredCaseWindowShowsItsTree();
    void commandsWithoutTheirWindowAreDisabled();
};

void TestProgramLook::initTestCase() {
    RegisterProgramClasses();
    QVERIFY2(!InstallQtTranslations(QString()).isEmpty(),
             "qtbase_zh_CN.qm (qt6-translations-l10n) not found");
}

void TestProgramLook::qtSpeaksChinese() {
    // An edit's context menu.
    QLineEdit edit;
    edit.setText(QStringLiteral("文字"));
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QStringList items = MenuTexts(menu.get());
    QVERIFY2(items.contains(QStringLiteral("撤消(U)")) || items.join(u' ').contains(QStringLiteral("撤")),
             qPrintable(items.join(u',')));
    QVERIFY2(items.join(u' ').contains(QStringLiteral("复制")), qPrintable(items.join(u',')));
    QVERIFY2(items.join(u' ').contains(QStringLiteral("粘贴")), qPrintable(items.join(u',')));
    // A message box's buttons.
    QMessageBox box(QMessageBox::Question, QStringLiteral("标题"), QStringLiteral("正文"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&').section(u'(', 0, 0),
             QStringLiteral("取消"));
    // The default locale is Chinese when the system's is not.
    QCOMPARE(QLocale().language(), QLocale::Chinese);
}

void TestProgramLook::fileDialogInChineseWithWholeColumns() {
    TTestProgramDir dir;
    {
        QFile file(dir.File(QStringLiteral("建设用地审批[20260101-120000].mdb")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The save dialog of a new case, as the program shows it (Qt's own dialog here).
    TFileDialogOptions options;
    options.Title = QStringLiteral("请输入报件文件名称");
    options.Filter = QStringLiteral("Access文件|*.mdb");
    options.InitialDir = dir.Path();
    QStringList labels;
    QStringList cut;
    QStringList titles;
    WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            if (auto* l = dialog.findChild<QLabel*>(QLatin1String(name)))
                labels << l->text().remove(u'&');
        // Once the folder is read, no column cuts its title or a value short.
        QTRY_VERIFY(view && view->model()->rowCount(view->rootIndex()) > 0);
        QTest::qWait(50);
        QHeaderView* header = view->header();
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
            titles << title;
            const QModelIndex first = view->model()->index(0, column, view->rootIndex());
            const int need = qMax(header->fontMetrics().horizontalAdvance(title),
                                  view->fontMetrics().horizontalAdvance(first.data().toString()));
            if (column > 0 && header->sectionSize(column) < need)
                cut << title + u'=' + first.data().toString();
        }
        SaveShot(&dialog, QStringLiteral("file-dialog"));
        dialog.reject();
    });
    TQtPrompter qt;
    QVERIFY(!qt.SaveFileName(options));
    QVERIFY2(labels.join(u' ').contains(QStringLiteral("查找范围")), qPrintable(labels.join(u',')));
    QVERIFY2(labels.join(u' ').contains(QStringLiteral("文件名")), qPrintable(labels.join(u',')));
    QVERIFY2(labels.join(u' ').contains(QStringLiteral("文件类型")), qPrintable(labels.join(u',')));
    QVERIFY2(titles.contains(QStringLiteral("名称")), qPrintable(titles.join(u',')));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u',')));

    QMessageBox box(QMessageBox::Question, QStringLiteral("电子报件平台"),
                    QStringLiteral("是否保存当前案卷数据？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    SaveShot(&box, QStringLiteral("message-box"));
    box.reject();

    QLineEdit edit(QStringLiteral("滨江路"));
    edit.show();
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    menu->popup(edit.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    SaveShot(menu.get(), QStringLiteral("edit-menu"));
    menu->close();
}

void TestProgramLook::programIconOnEveryWindow() {
    const QIcon icon = ProgramIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    const QImage picture = icon.pixmap(32, 32).toImage();
    if (const QString shots = qEnvironmentVariable("QX_SHOT_DIR"); !shots.isEmpty())
        icon.pixmap(128, 128).save(QDir(shots).filePath(QStringLiteral("program-icon.png")));
    // Drawn, not blank: the sky of the icon is blue.
    const QColor centre = picture.pixelColor(4, 16);
    QVERIFY2(centre.blue() > centre.red() && centre.alpha() == 255, qPrintable(centre.name()));

    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    auto samePicture = [&icon](const QIcon& other) {
        return !other.isNull() && other.pixmap(32, 32).toImage() == icon.pixmap(32, 32).toImage();
    };
    QVERIFY(samePicture(c.Main->windowIcon()));
    QVERIFY(samePicture(QApplication::windowIcon()));
    QMdiSubWindow* sub = c.Main->MdiArea()->subWindowList().value(0);
    QVERIFY(sub);
    QVERIFY(samePicture(sub->windowIcon()));
    // The desktop entry names the icon the program folder carries.
    QFile entry(SourcePath(QStringLiteral("src/app/ReportData.desktop")));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    QVERIFY(text.contains(QStringLiteral("\nIcon=ReportData\n")));
    QVERIFY(QFileInfo::exists(SourcePath(QStringLiteral("src/shell/icons/ReportData.svg"))));
}

void TestProgramLook::aboutBoxFitsItsText() {
    TAboutForm about;
    const QString longName = QStringLiteral("Debian GNU/Linux 12 (bookworm) 6.1.0-28-cloud-amd64 x86_64 ") +
                             QString(40, QLatin1Char('x'));
    about.SetOsText(longName);
    bool sawSystem = false;
    for (const TAboutForm::TLine& line : about.Lines()) {
        const QFontMetrics metrics(line.Font);
        QVERIFY2(line.Rect.width() >= metrics.horizontalAdvance(line.Text), qPrintable(line.Text));
        QVERIFY2(line.Rect.right() < about.width() && line.Rect.bottom() < about.height(),
                 qPrintable(line.Text));
        sawSystem = sawSystem || line.Text.endsWith(longName);
    }
    QVERIFY(sawSystem);
    // A short text keeps the box at its usual size.
    about.SetOsText(QStringLiteral("Linux"));
    QCOMPARE(about.size(), QSize(460, 260));
}

void TestProgramLook::recentFilesInTheFileMenu() {
    TTestProgramDir dir;
    QCOMPARE(dir.BuildConfig(), QString());
    TScriptedPrompter prompter;
    // A real case, saved, and another file.
    TReportDataMainForm form(dir.Path());
    form.show();
    QVERIFY(CreateRecFile(1, QStringLiteral("建设用地审批")));
    const QString kept = dir.File(QStringLiteral("留存.mdb"));
    prompter.AnswerText(kept);
    QVERIFY(CaseWindows(form).value(0)->CaseMessage(TInSheetEditForm::kMsgSaveAll, 1));
    QCOMPARE(AppState().CurrentRecFile, kept);
    QVERIFY(form.CloseCaseWindows());
    const QString gone = dir.File(QStringLiteral("丢失.mdb"));
    {
        QFile touched(gone);
        QVERIFY(touched.open(QIODevice::WriteOnly));
    }
    PushMru(gone);

    auto* file = form.findChild<QMenu*>(QStringLiteral("FileMenu"));
    QMetaObject::invokeMethod(file, "aboutToShow");
    QAction* first = form.findChild<QAction*>(QStringLiteral("RecentFile1"));
    QAction* second = form.findChild<QAction*>(QStringLiteral("RecentFile2"));
    QVERIFY(first && second);
    QCOMPARE(first->text(), QStringLiteral("&1 丢失.mdb"));
    QCOMPARE(second->text(), QStringLiteral("&2 留存.mdb"));
    QCOMPARE(second->toolTip(), QDir::toNativeSeparators(kept));
    // The recent files stand above "退出".
    const QList<QAction*> actions = file->actions();
    QVERIFY(actions.indexOf(second) < actions.indexOf(form.Action(QStringLiteral("ExitBtn"))));
    // A file that went while the menu was open is reported as the task pane reports
    // it; one that is there opens.
    QVERIFY(QFile::remove(gone));
    first->trigger();
    QCOMPARE(prompter.Texts().last(), QStringLiteral("文件") + gone + QStringLiteral("不存在！"));
    QVERIFY(CaseWindows(form).isEmpty());
    second->trigger();
    QCOMPARE(CaseWindows(form).size(), 1);
    QCOMPARE(AppState().CurrentRecFile, kept);
    // Shown again, the menu lists the files once each.
    QMetaObject::invokeMethod(file, "aboutToShow");
    int listed = 0;
    for (QAction* a : file->actions())
        listed += a->objectName().startsWith(QLatin1String("RecentFile")) ? 1 : 0;
    QCOMPARE(listed, LoadMru().size());
    QVERIFY(form.CloseCaseWindows());
}

void TestProgramLook::restoredCaseWindowShowsItsTree() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(2, QStringLiteral("土地登记")), QString());
    QMdiSubWindow* sub = c.Main->MdiArea()->subWindowList().value(0);
    QVERIFY(sub && sub->isMaximized());
    sub->showNormal();
    QCoreApplication::processEvents();
    // Every node's text ends inside the tree.
    QTreeWidget* tree = c.Tree();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        tree->scrollToItem(*it);
        const QRect rect = tree->visualItemRect(*it);
        const int picture = (*it)->icon(0).isNull() ? 0 : tree->iconSize().width();
        const int end = rect.left() + picture + tree->fontMetrics().horizontalAdvance((*it)->text(0));
        QVERIFY2(
            end <= tree->viewport()->width(),
            qPrintable(
                QStringLiteral("%1: %2 > %3").arg((*it)->text(0)).arg(end).arg(tree->viewport()->width())));
    }
    // The sheet beside it is not squeezed either.
    QVERIFY(sub->width() >= 640);
    QVERIFY(sub->height() >= 400);
}

void TestProgramLook::commandsWithoutTheirWindowAreDisabled() {
    TScriptedPrompter prompter;
    TCase c;
    QCOMPARE(c.Start(1, QStringLiteral("建设用地审批")), QString());
    // The map (203) and relation (250) item types do not exist in this program.
    for (const char* name : {"MapBtn", "RelBtn"}) {
        QAction* a = c.Window->BarItem(QString::fromLatin1(name));
        QVERIFY(a);
        QVERIFY2(!a->isEnabled(), name);
        QVERIFY2(a->toolTip().contains(QStringLiteral("尚未提供")), qPrintable(a->toolTip()));
    }
    // Printing and documents are there.
    QVERIFY(c.Window->BarItem(QStringLiteral("PrintBtn"))->isEnabled());
    QVERIFY(c.Window->BarItem(QStringLiteral("ImpDocBtn"))->isEnabled());
    QCOMPARE(prompter.Calls().size(), 0);
}

QTEST_MAIN(TestProgramLook)
#include "tst_program_look.moc"
