/*
 * Runs the main window of a desktop program that works on one case at a time, with the case window
 * and its dependent windows as MDI children. The constructor builds actions, then menus and bars
 * that fetch those actions by object name, and ends in FormCreate, which checks the configuration
 * database and loads the lists and options. Commands that replace the case note
 * AppState().CurrentRecFile first and compare it afterwards, so that a package path never outlives
 * its case. AppState().ConfigDbPresent is the shared switch: a failed start clears it, and most of
 * the teardown is then skipped.
 */
#include "fmReportDataMain.h"

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utMru.h"
#include "data/utSqlite.h"
#include "data/utUserConfigDb.h"
#include "fmAbout.h"
#include "fmRecBizSel.h"
#include "fmSetting.h"
#include "package/utPackage.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "qxMdiWallpaper.h"
#include "sheets/windows/fmInSheetEdit.h"
#include "utNavigationPane.h"
#include "utProgramIcon.h"
#include "utRecFile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <cmath>

namespace {
// Only forms registered under this list name get an entry in the window menu; the menu items carry
// it as their object name too.
const QString kWindowListName = QStringLiteral("dxBarListWindows");

// A case window is the filling window of a case; the other MDI children (documents,
// print preview) belong to the case that is open.
bool IsCaseWindow(const QMdiSubWindow* sub) {
    // The mark is a dynamic property of the inner form, not of the MDI frame. A form that never
    // set it gives an invalid variant, which reads as false.
    return sub && sub->widget() && sub->widget()->property(kCaseWindowProperty).toBool();
}

// Handlers can run in here and windows can disappear, so a window list taken before this call must
// be read again after it.
void PumpMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // Windows closed with delete-on-close go now, so the count of children is true.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// This title stands while FormCreate runs; a start that gets through replaces it with a shorter
// one.
QString TReportDataMainForm::ApplicationTitle() {
    return QStringLiteral("Tarvex03") + QStringLiteral("[") + QStringLiteral("电子报件") +
           QStringLiteral("平台]");
}

// The order counts: CreateActions connects the cascade command to FMdiArea, and CreateMenusAndBars
// looks up the finished actions by name. FormCreate comes last because it uses both. A failed
// start does not throw; it shows up as ConfigDbPresent() being false.
TReportDataMainForm::TReportDataMainForm(const QString& programDir, QWidget* parent)
    : QMainWindow(parent), FProgramDir(programDir) {
    // An empty folder stays empty, since a lone slash would name the root of the file system.
    if (!FProgramDir.isEmpty() && !FProgramDir.endsWith(QLatin1Char('/')))
        FProgramDir += QLatin1Char('/');
    setObjectName(QStringLiteral("ReportDataMainForm"));
    // Every window of the program (child windows and dialogs included) shows its icon.
    QApplication::setWindowIcon(ProgramIcon());
    setWindowIcon(ProgramIcon());
    FMdiArea = new QMdiArea(this);
    FMdiArea->setObjectName(QStringLiteral("MDIClient"));
    FMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(FMdiArea);
    CreateActions();
    CreateMenusAndBars();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    FStatusText = new QLabel(statusBar());
    FStatusText->setObjectName(QStringLiteral("StatusText"));
    statusBar()->addWidget(FStatusText, 1);
    FProgressBar = new QProgressBar(statusBar());
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    FProgressBar->setMaximumWidth(240);
    statusBar()->addPermanentWidget(FProgressBar);
    resize(1024, 720);
    FormCreate();
}

TReportDataMainForm::~TReportDataMainForm() {
    // Child windows go first, while this window and the data module they use are
    // whole; their close handler must not run on a window being taken down.
    for (QMdiSubWindow* sub : FMdiArea->subWindowList()) {
        // This also cuts the destroyed handler of InstallCaseCloseHandler, which would otherwise
        // start closing the sibling windows in the middle of this loop.
        disconnect(sub, nullptr, this, nullptr);
        delete sub;
    }
    // Runs after the children are gone but before the data module is deleted, and writes the
    // options to disk.
    FormDestroy();
    // A start that failed never registered this window, and another host may have been set since,
    // so only its own registration is withdrawn.
    if (MainHost() == this) {
        SetMainHost(nullptr);
    }
    // A data module that existed before this window was made belongs to its creator and is left
    // alone.
    if (FOwnsDataMain)
        delete FDataMain;
}

// The object name is the key under which Action() finds the command again. The window is the
// parent and deletes the action; menus and bars only refer to it.
QAction* TReportDataMainForm::MakeAction(const QString& name, const QString& caption,
                                         const QString& shortcut) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    return action;
}

// The name must be one given to MakeAction and unique among the window's actions. An unknown name
// yields null, and the callers use the result directly.
QAction* TReportDataMainForm::Action(const QString& name) const {
    return findChild<QAction*>(name);
}

// Each command exists once and is shared by menu and toolbar, so hiding or disabling it takes
// effect in both places.
void TReportDataMainForm::CreateActions() {
    QStyle* st = style();
    auto icon = [st](QStyle::StandardPixmap p) {
        return st->standardIcon(p);
    };

    QAction* a = MakeAction(QStringLiteral("NewBtn"), QStringLiteral("新建(&N)"));
    a->setIcon(icon(QStyle::SP_FileIcon));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::NewBtnClick);
    a = MakeAction(QStringLiteral("OpenBtn"), QStringLiteral("打开(&O)"));
    a->setIcon(icon(QStyle::SP_DialogOpenButton));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::OpenBtnClick);
    a = MakeAction(QStringLiteral("C1"), QStringLiteral("关闭所有窗口(&X)"));
    a->setIcon(icon(QStyle::SP_DialogCloseButton));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::C1Click);
    a = MakeAction(QStringLiteral("ZipBtn"), QStringLiteral("数据打包(&C)"), QStringLiteral("F5"));
    a->setIcon(icon(QStyle::SP_DriveFDIcon));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::ZipBtnClick);
    a = MakeAction(QStringLiteral("UnZipBtn"), QStringLiteral("数据解包(&D)"), QStringLiteral("F6"));
    a->setIcon(icon(QStyle::SP_DirOpenIcon));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::UnZipBtnClick);
    a = MakeAction(QStringLiteral("BtnModPassword"), QStringLiteral("修改密码"));
    a->setIcon(icon(QStyle::SP_DialogResetButton));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::BtnModPasswordClick);
    a = MakeAction(QStringLiteral("BtnDataCheck"), QStringLiteral("数据检查"));
    a->setIcon(icon(QStyle::SP_DialogApplyButton));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::BtnDataCheckClick);
    a = MakeAction(QStringLiteral("BtnUpLoad"), QStringLiteral("数据上报"));
    a->setIcon(icon(QStyle::SP_ArrowUp));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::BtnUpLoadClick);
    a = MakeAction(QStringLiteral("BtnReportQuery"), QStringLiteral("报件查询"));
    a->setIcon(icon(QStyle::SP_FileDialogContentsView));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::BtnReportQueryClick);
    a = MakeAction(QStringLiteral("ConfBtn"), QStringLiteral("设置(&S)"));
    a->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::ConfBtnClick);
    a = MakeAction(QStringLiteral("TaskPaneBtn"), QStringLiteral("任务窗格(&T)"));
    a->setCheckable(true);
    a->setIcon(icon(QStyle::SP_FileDialogListView));
    a = MakeAction(QStringLiteral("ExitBtn"), QStringLiteral("退出"));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::ExitBtnClick);
    a = MakeAction(QStringLiteral("CascadeBtn"), QStringLiteral("层叠(&C)"));
    connect(a, &QAction::triggered, FMdiArea, &QMdiArea::cascadeSubWindows);
    a = MakeAction(QStringLiteral("HorizontalBtn"), QStringLiteral("水平(&H)"));
    connect(a, &QAction::triggered, this, [this] {
        // Side by side rows: each child the full width, the height shared.
        const QList<QMdiSubWindow*> subs = FMdiArea->subWindowList();
        // Also keeps the division below from dividing by zero.
        if (subs.isEmpty())
            return;
        const QRect area = FMdiArea->viewport()->rect();
        // Whole pixels only: a height of 700 for three windows gives rows of 233 at 0, 233 and
        // 466, with one pixel left over at the bottom.
        const int h = area.height() / int(subs.size());
        for (int i = 0; i < subs.size(); ++i) {
            // A minimised or maximised child is restored first, so that the geometry set next
            // applies to its normal state.
            subs[i]->showNormal();
            subs[i]->setGeometry(0, i * h, area.width(), h);
        }
    });
    a = MakeAction(QStringLiteral("VerticalBtn"), QStringLiteral("垂直(&V)"));
    connect(a, &QAction::triggered, this, [this] {
        const QList<QMdiSubWindow*> subs = FMdiArea->subWindowList();
        if (subs.isEmpty())
            return;
        const QRect area = FMdiArea->viewport()->rect();
        // The same split across the width: 1000 for three windows gives columns of 333 at 0, 333
        // and 666.
        const int w = area.width() / int(subs.size());
        for (int i = 0; i < subs.size(); ++i) {
            subs[i]->showNormal();
            subs[i]->setGeometry(i * w, 0, w, area.height());
        }
    });
    a = MakeAction(QStringLiteral("CloseActiveWinBtn"), QStringLiteral("关闭活动窗口(&L)"));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::CloseActiveWinBtnClick);
    a = MakeAction(QStringLiteral("HelpBtn"), QStringLiteral("文件帮助"), QStringLiteral("F1"));
    connect(a, &QAction::triggered, this, [] {
        // The help document is looked up in the current folder, like a shell open of a bare name.
        const QString doc = QDir::current().absoluteFilePath(QStringLiteral("qxReporthelp.doc"));
        if (!QFileInfo::exists(doc) || !QDesktopServices::openUrl(QUrl::fromLocalFile(doc)))
            ShowInfo(QStringLiteral("打开帮助文件出现问题"));
    });
    a = MakeAction(QStringLiteral("ImgHelpBtn"), QStringLiteral("图片帮助"), QStringLiteral("F2"));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::ImgHelpBtnClick);
    a = MakeAction(QStringLiteral("dxBarButton1"), QStringLiteral("关于"));
    connect(a, &QAction::triggered, this, &TReportDataMainForm::AboutClick);

    // Items the frame carries for the child windows; they have no handlers here.
    MakeAction(QStringLiteral("SaveBtn"), QStringLiteral("保存(&S)"));
    a = MakeAction(QStringLiteral("SaveAsBtn"), QStringLiteral("另存为(&A)…"));
    // No case is open yet; UpdateCaseCommands switches the command from here on.
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, &TReportDataMainForm::SaveAsBtnClick);
    MakeAction(QStringLiteral("PrintViewBtn"), QStringLiteral("打印预览(&V)"));
    MakeAction(QStringLiteral("Tree"), QStringLiteral("目录"));
    MakeAction(QStringLiteral("page"), QStringLiteral("页"));

    // The four filing commands are hidden until the window is created.
    for (const char* name : {"BtnModPassword", "BtnDataCheck", "BtnUpLoad", "BtnReportQuery"})
        Action(QString::fromLatin1(name))->setVisible(false);
}

void TReportDataMainForm::CreateMenusAndBars() {
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(Action(QStringLiteral("NewBtn")));
    file->addAction(Action(QStringLiteral("OpenBtn")));
    file->addAction(Action(QStringLiteral("SaveAsBtn")));
    file->addAction(Action(QStringLiteral("C1")));
    file->addSeparator();
    file->addAction(Action(QStringLiteral("ZipBtn")));
    file->addAction(Action(QStringLiteral("UnZipBtn")));
    file->addSeparator();
    file->addAction(Action(QStringLiteral("ConfBtn")));
    file->addSeparator();
    // The recent case files come above "退出", read again whenever the menu opens.
    file->addAction(Action(QStringLiteral("ExitBtn")));
    // Kept for FillRecentFiles, which inserts its entries into this menu.
    FFileMenu = file;
    connect(file, &QMenu::aboutToShow, this, &TReportDataMainForm::FillRecentFiles);
    // The signal also comes with a null window when no child is active any more, so the command is
    // switched off again after the last window goes.
    connect(FMdiArea, &QMdiArea::subWindowActivated, this, &TReportDataMainForm::UpdateCaseCommands);

    QMenu* view = menuBar()->addMenu(QStringLiteral("视图(&V)"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    view->addAction(Action(QStringLiteral("TaskPaneBtn")));

    FWindowMenu = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    FWindowMenu->setObjectName(QStringLiteral("WindowMenu"));
    connect(FWindowMenu, &QMenu::aboutToShow, this, &TReportDataMainForm::FillWindowMenu);
    // Filled once now, so that the menu has its fixed commands before it is opened for the first
    // time.
    FillWindowMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->addAction(Action(QStringLiteral("HelpBtn")));
    help->addAction(Action(QStringLiteral("ImgHelpBtn")));
    help->addSeparator();
    help->addAction(Action(QStringLiteral("dxBarButton1")));

    FStandardBar = addToolBar(QStringLiteral("常规"));
    FStandardBar->setObjectName(QStringLiteral("StandardBar"));
    FStandardBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FStandardBar->addAction(Action(QStringLiteral("NewBtn")));
    FStandardBar->addAction(Action(QStringLiteral("OpenBtn")));
    FStandardBar->addAction(Action(QStringLiteral("C1")));
    FStandardBar->addSeparator();
    for (const char* name :
         {"ZipBtn", "UnZipBtn", "BtnModPassword", "BtnDataCheck", "BtnUpLoad", "BtnReportQuery"})
        FStandardBar->addAction(Action(QString::fromLatin1(name)));
    FStandardBar->addSeparator();
    FStandardBar->addAction(Action(QStringLiteral("ConfBtn")));
    FStandardBar->addSeparator();
    FStandardBar->addAction(Action(QStringLiteral("TaskPaneBtn")));

    // The preview row belongs to the print window; the frame keeps it hidden.
    FPreviewBar = addToolBar(QStringLiteral("预览"));
    FPreviewBar->setObjectName(QStringLiteral("PreviewBar"));
    for (const QString& caption :
         {QStringLiteral("打印"), QStringLiteral("整页"), QStringLiteral("页宽"), QStringLiteral("100%"),
          QStringLiteral("首页"), QStringLiteral("上一页"), QStringLiteral("下一页"), QStringLiteral("末页"),
          QStringLiteral("页码"), QStringLiteral("百分比"), QStringLiteral("返回")})
        FPreviewBar->addAction(caption);
    FPreviewBar->hide();
}

// Looks through all the children instead of the active one, so that the command stays enabled
// while a document or preview of the case is in front.
void TReportDataMainForm::UpdateCaseCommands() {
    // "另存为" needs a case window.
    bool caseOpen = false;
    for (QMdiSubWindow* sub : FMdiArea->subWindowList())
        caseOpen = caseOpen || IsCaseWindow(sub);
    Action(QStringLiteral("SaveAsBtn"))->setEnabled(caseOpen);
}

// Rebuilds the numbered entries from the stored list each time the file menu is about to show, so
// files opened since the last time appear without further notice.
void TReportDataMainForm::FillRecentFiles() {
    UpdateCaseCommands();
    QMenu* file = FFileMenu;
    // Deleting an action takes it out of the menu, so this removes the entries of the last round
    // together with their separator. It comes before the early return so that no old entries stay
    // behind.
    qDeleteAll(FRecentActions);
    FRecentActions.clear();
    if (!file || !AppState().ConfigDbPresent)
        return;
    // The fixed anchor: each entry goes in directly before it, which keeps the entries in list
    // order.
    QAction* exit = Action(QStringLiteral("ExitBtn"));
    FMruList = LoadMru();
    for (int i = 0; i < FMruList.size(); ++i) {
        // For i = 0 and a path ending in "/a.dat" the caption becomes "&1 a.dat", with 1 as its
        // access key.
        const QString path = FMruList.at(i);
        // "&1 name" as menus number their recent files; the full path is the tip.
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()), file);
        a->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        a->setToolTip(QDir::toNativeSeparators(path));
        a->setStatusTip(QDir::toNativeSeparators(path));
        // The path is captured by value, because FMruList is read again each time the menu opens.
        connect(a, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
        file->insertAction(exit, a);
        FRecentActions << a;
    }
    // The separator is added only when there are entries to set apart, and it joins FRecentActions
    // so that the next round deletes it as well.
    if (!FRecentActions.isEmpty()) {
        auto* end = new QAction(file);
        end->setSeparator(true);
        file->insertAction(exit, end);
        FRecentActions << end;
    }
    // A QMenu does not show the tool tips of its actions unless told to.
    file->setToolTipsVisible(true);
}

void TReportDataMainForm::OpenRecentFile(const QString& path) {
    // Must be read before CloseCaseWindows, which clears CurrentRecFile when it succeeds.
    const QString before = AppState().CurrentRecFile;
    if (!CloseCaseWindows())
        return;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        OpenRecFile(path);
    else
        ShowWarning(QStringLiteral("文件") + path + QStringLiteral("不存在！"));
    // Also needed when the file was missing: the earlier case is closed by then, so its package
    // path must go.
    ForgetPackageOfOtherCase(before);
}

void TReportDataMainForm::SaveAsBtnClick() {
    QMdiSubWindow* caseSub = nullptr;
    for (QMdiSubWindow* sub : FMdiArea->subWindowList())
        if (IsCaseWindow(sub))
            caseSub = sub;
    // The property alone does not do: the form must really be a TInSheetEditForm to offer SaveAs.
    // Without a case window the command does nothing.
    auto* form = caseSub ? qobject_cast<TInSheetEditForm*>(caseSub->widget()) : nullptr;
    if (!form)
        return;
    // The case's other windows (documents, printing) work on its file and folder:
    // they close first, asking their own questions.
    for (QMdiSubWindow* sub : FMdiArea->subWindowList())
        if (sub != caseSub && !sub->close())
            return;
    // Closing only schedules the deletion, so this lets the dependent windows really go before
    // SaveAs works with the case.
    PumpMessages();
    const QString before = AppState().CurrentRecFile;
    form->SaveAs();
    ForgetPackageOfOtherCase(before);
}

// Each early return leaves ConfigDbPresent false, and FormDestroy reads that flag to know that the
// navigation pane, the options and the help panel were never set up. A new step that needs the
// database belongs after the ConfigProblem check.
void TReportDataMainForm::FormCreate() {
    // 1. The help document is not shipped; its command stays hidden.
    Action(QStringLiteral("HelpBtn"))->setVisible(false);
    // 2.
    setWindowTitle(ApplicationTitle());
    TAppState& state = AppState();
    // Resets the whole shared state, so nothing may be stored in it before this line.
    state = TAppState();
    state.SessionUserID = 1;
    state.SessionUserName = QStringLiteral("系统录入员");
    // 3.
    // A program folder that cannot be written is an installation: what the program
    // writes goes to the user's own folders.
    FFiles = TProgramFiles::Detect(FProgramDir);
    // The folder as TProgramFiles holds it replaces the constructor's value, so that the window,
    // the shared state and FFiles agree.
    FProgramDir = FFiles.ProgramDir();
    state.ProgramDir = FProgramDir;
    state.Paths = FFiles;
    const QString shippedConfig = FFiles.ShippedFile(QStringLiteral("ReportData.MDB"));
    // Either copy is enough to go on at this point; whether it can be used is tested further down.
    state.ConfigDbPresent = QFileInfo::exists(shippedConfig) || QFileInfo::exists(ConfigDbFile());
    if (!state.ConfigDbPresent) {
        // The entry sees ConfigDbPresent false and ends the run without showing the window.
        ShowInfo(QStringLiteral("数据文件不存在，请与软件供应者联系！"));
        return;
    }
    // 4.
    FDataMain = TDataMain::Instance();
    if (!FDataMain) {
        FDataMain = new TDataMain;
        FOwnsDataMain = true;
    }
    // A configuration database that cannot be read or holds no configuration stops
    // the program as a missing one does: going on would offer no business types.
    QString configDb = shippedConfig;
    // Otherwise the shipped database is opened directly. An installation works on the copy that
    // PrepareUserConfigDb returns; a warning from it is shown but does not stop the start, while
    // an exception does.
    if (FFiles.Installed()) {
        try {
            const TUserConfigDb own = PrepareUserConfigDb(shippedConfig, ConfigDbFile());
            configDb = own.Path;
            if (!own.Warning.isEmpty())
                ShowWarning(own.Warning);
        } catch (const EQxError& e) {
            state.ConfigDbPresent = false;
            ShowInfo(QStringLiteral("数据文件不存在，请与软件供应者联系！\n") + e.Message());
            return;
        }
    }
    // More than a check: on success the main connection stays open on this database, and
    // LoadBizList reads through it.
    const QString problem = ConfigProblem(*FDataMain, configDb);
    if (!problem.isEmpty()) {
        // The check can fail after the connection was made, so it is closed here.
        FDataMain->CloseMain();
        state.ConfigDbPresent = false;
        ShowInfo(QStringLiteral("数据文件已损坏，请与软件供应者联系！\n") + problem);
        return;
    }
    // Registered only once the configuration has passed; the destructor withdraws it.
    SetMainHost(this);
    // 5.
    FMruList = LoadMru();
    LoadBizList();
    FExternalPrograms.Load(FFiles.ReadFile(QStringLiteral("OutReportProgram.Ini")));
    // Made after the business list and the outside programs are loaded. It refers to this window,
    // and FormDestroy deletes it while the window is still whole.
    FNavigationPane = new TNavigationPane(*this);
    // 6.
    setWindowTitle(QStringLiteral("电子报件平台"));
    // 7.
    FIniOptions.Load(FFiles.SettingsFile(QStringLiteral("ReportData.Ini")));
    // Must follow Load, because HelpImageFolder works from the ImageName just read. SaveIniOptions
    // does the reverse before writing.
    FIniOptions.ExpandImagePath(HelpImageFolder());
    // 8. Help picture: a panel on the MDI background, below every child window.
    FWallpaper = new TMDIWallpaper(this);
    FHelpPanel = new QWidget(FMdiArea->viewport());
    FHelpPanel->setObjectName(QStringLiteral("HelpPanel"));
    FImgHelp = new QLabel(FHelpPanel);
    FImgHelp->setObjectName(QStringLiteral("imgHelp"));
    // The panel is positioned by hand and not by a layout, so eventFilter has to see the resizes
    // of the viewport.
    FMdiArea->viewport()->installEventFilter(this);
    // 9.
    LoadHelpImage();
    // Comes after LoadHelpImage, since the position depends on the panel size that call has just
    // set.
    PlaceHelpPanel();
    FHelpPanel->lower();
    FHelpPanel->show();
    // Only the label is switched; the panel around it stays shown, and ImgHelpBtnClick later needs
    // to turn on nothing but the label.
    FImgHelp->setVisible(FIniOptions.ImageDisp == 1);
    // 10.
    for (const char* name : {"BtnModPassword", "BtnDataCheck", "BtnUpLoad", "BtnReportQuery"})
        Action(QString::fromLatin1(name))->setVisible(true);
}

// Takes the case file noted before a command. A command that was cancelled with the same case
// still open keeps the package path; a new case, or none, clears it.
void TReportDataMainForm::ForgetPackageOfOtherCase(const QString& caseBefore) {
    if (AppState().CurrentRecFile != caseBefore)
        FPackage.LastPackagePath.clear();
}

// Returns an empty text for a usable database and otherwise the reason as text for the user. It
// connects dataMain on the way and does not disconnect it when a problem is found; that is left to
// the caller.
QString TReportDataMainForm::ConfigProblem(TDataMain& dataMain, const QString& path) {
    try {
        dataMain.ConnectMain(path);
        sqlite3* db = Sql::Handle(dataMain.MainConn());
        {
            // SQLite answers a passed check with a single row "ok"; otherwise the first row
            // describes the first problem and goes into the message. The inner block ends the
            // statement before the table lookups begin.
            TSqlStatement check(db, QStringLiteral("PRAGMA quick_check"));
            if (!check.Step() || check.Value(0).toString() != u"ok")
                return QStringLiteral("数据库检查未通过：%1").arg(check.Value(0).toString());
        }
        // An intact database can still lack the configuration, so these tables must exist as well.
        // The first one missing is reported.
        for (const char* table : {"tcBiz", "tcBizInSheet", "tcInSheet", "tcInField", "vcInField"})
            if (Sql::FindTable(db, QString::fromLatin1(table)).isEmpty())
                return QStringLiteral("缺少表 %1。").arg(QString::fromLatin1(table));
    } catch (const EQxError& e) {
        // Errors thrown while connecting or reading become a reason like the others, so the caller
        // has one path for all of them.
        return e.Message();
    }
    return QString();
}

// A second call does nothing. After a failed start only the outside programs are reset: the
// options were never loaded, and saving them would overwrite the user's settings with defaults.
void TReportDataMainForm::FormDestroy() {
    if (FDestroyed)
        return;
    FDestroyed = true;
    FExternalPrograms = TExternalPrograms();
    if (!AppState().ConfigDbPresent)
        return;
    delete FNavigationPane;
    FNavigationPane = nullptr;
    FMruList.clear();
    FBizList.clear();
    SaveIniOptions();
    // The label is a child of the panel and goes with it, so both pointers are cleared. The
    // viewport can still report a resize afterwards, which is why PlaceHelpPanel tests for null.
    delete FHelpPanel;
    FHelpPanel = nullptr;
    FImgHelp = nullptr;
}

QString TReportDataMainForm::ConfigDbFile() const {
    return FFiles.DataFile(QStringLiteral("ReportData.MDB"));
}

QString TReportDataMainForm::HelpImageFolder() const {
    // "." names the folder the help picture is found in: the program folder, or the
    // user's own folder when it holds its own copy.
    return FFiles.ReadFolder(FIniOptions.ImageName);
}

bool TReportDataMainForm::ConfigDbPresent() const {
    return AppState().ConfigDbPresent;
}

void TReportDataMainForm::LoadBizList() {
    FBizList.clear();
    QSqlQuery query(FDataMain->MainConn());
    // The third column serves only the ordering and is not read. A failed query leaves the list
    // empty.
    if (!query.exec(QStringLiteral("Select BizName, BizID, Displayorder from tcBiz order by Displayorder")))
        return;
    while (query.next())
        FBizList.append({query.value(0).toString(), query.value(1).toInt()});
}

void TReportDataMainForm::LoadHelpImage() {
    QImageReader reader(FIniOptions.HelpImageFile());
    const QImage image = reader.read();
    // A picture that cannot be read leaves the help image empty, silently.
    FImgHelp->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    // The label first, then the panel, because the panel's size is worked out from the label
    // inside it.
    FImgHelp->adjustSize();
    FHelpPanel->adjustSize();
}

void TReportDataMainForm::PlaceHelpPanel() {
    if (!FHelpPanel)
        return;
    const QSize client = FMdiArea->viewport()->size();
    // Slightly below the middle: a client height of 700 and a panel height of 300 leave 400, of
    // which 0.55 gives a top of 220. A panel larger than the area gets negative offsets and is cut
    // off on both sides.
    const int top = int(std::lround((client.height() - FHelpPanel->height()) * 0.55));
    const int left = (client.width() - FHelpPanel->width()) / 2;
    FHelpPanel->move(left, top);
}

bool TReportDataMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (FMdiArea && watched == FMdiArea->viewport() && event->type() == QEvent::Resize)
        PlaceHelpPanel();
    // The event is only observed; the viewport still handles its own resize.
    return QMainWindow::eventFilter(watched, event);
}

// ---- window list ----

QMdiSubWindow* TReportDataMainForm::AddChildWindow(QWidget* form) {
    // The area owns the subwindow and the subwindow owns the form, so closing the child deletes
    // both.
    QMdiSubWindow* sub = FMdiArea->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Restored (not maximised), a child is as large as its content asks, as far as the
    // area allows: the frame's title bar and borders come on top of the form's size.
    const QSize hint = form->sizeHint();
    // What the frame adds is the difference of the two hints: 608x430 for the subwindow and
    // 600x400 for the form give 8x30. A form without a valid hint gets no addition.
    const QSize frame = hint.isValid() ? sub->sizeHint() - hint : QSize(0, 0);
    // Continuing those numbers, a form currently 500x500 grows to 600x500, and with the frame the
    // subwindow asks for 608x530.
    const QSize want =
        form->size().expandedTo(hint.isValid() ? hint : QSize(0, 0)) + frame.expandedTo(QSize(0, 0));
    // In a viewport of 1000x480 that request is cut to 608x480.
    sub->resize(want.boundedTo(FMdiArea->viewport()->size()));
    form->show();
    sub->show();
    return sub;
}

// The caption is set whatever the list name is. A form is listed once: registering it again only
// renames its entry. The list holds a QPointer, so a form deleted without unregistering leaves a
// null entry and not a dangling one.
void TReportDataMainForm::RegisterChildWindow(const QString& listName, const QString& caption,
                                              QWidget* form) {
    if (!form)
        return;
    form->setWindowTitle(caption);
    if (listName != kWindowListName)
        return;
    for (auto& entry : FWindowList) {
        if (entry.second == form) {
            entry.first = caption;
            return;
        }
    }
    FWindowList.append({caption, QPointer<QWidget>(form)});
}

// Removing the first match is enough, as RegisterChildWindow never lists a form twice. An unknown
// form is ignored.
void TReportDataMainForm::UnregisterChildWindow(const QString& listName, QWidget* form) {
    if (listName != kWindowListName)
        return;
    for (int i = 0; i < FWindowList.size(); ++i) {
        if (FWindowList.at(i).second == form) {
            FWindowList.removeAt(i);
            return;
        }
    }
}

// Skips entries whose form has been deleted meanwhile. The result holds plain pointers, so use it
// at once and do not store it.
QList<QPair<QString, QWidget*>> TReportDataMainForm::WindowListEntries() const {
    QList<QPair<QString, QWidget*>> entries;
    for (const auto& entry : FWindowList)
        if (entry.second)
            entries.append({entry.first, entry.second.data()});
    return entries;
}

void TReportDataMainForm::FillWindowMenu() {
    // clear() deletes the window entries, which the menu owns, but only detaches the four shared
    // commands, which belong to the main window. FWindowListActions then holds dead pointers and
    // is emptied next.
    FWindowMenu->clear();
    FWindowListActions.clear();
    for (const char* name : {"CascadeBtn", "HorizontalBtn", "VerticalBtn", "CloseActiveWinBtn"})
        FWindowMenu->addAction(Action(QString::fromLatin1(name)));
    const auto entries = WindowListEntries();
    if (entries.isEmpty())
        return;
    FWindowMenu->addSeparator();
    QMdiSubWindow* active = FMdiArea->activeSubWindow();
    for (const auto& entry : entries) {
        QAction* item = FWindowMenu->addAction(entry.first);
        item->setObjectName(kWindowListName);
        item->setCheckable(true);
        item->setChecked(active && active->widget() == entry.second);
        // Captured as a QPointer, so that a form deleted while the menu is open arrives as null
        // and not as a stale address.
        QPointer<QWidget> form = entry.second;
        connect(item, &QAction::triggered, this, [this, form] { ActivateListedWindow(form); });
        FWindowListActions.append(item);
    }
}

void TReportDataMainForm::ActivateListedWindow(QWidget* form) {
    ShowChildWindow(form);
}

// Once the case window is destroyed, the other children that belong to the case are closed too.
// When destroyed is emitted only the QObject part of the sender is left, so dying may be compared
// but not used as a window.
void TReportDataMainForm::InstallCaseCloseHandler(QMdiSubWindow* caseWindow) {
    connect(caseWindow, &QObject::destroyed, this, [this](QObject* dying) {
        for (QMdiSubWindow* sub : FMdiArea->subWindowList())
            if (static_cast<QObject*>(sub) != dying && !IsCaseWindow(sub))
                sub->close();
    });
}

// ---- closing ----

bool TReportDataMainForm::CloseCaseWindows() {
    // Closes at most one case window, searching from the newest. With InstallCaseCloseHandler set
    // on it, its dependent windows are closed when PumpMessages carries out the deletion.
    const QList<QMdiSubWindow*> subs = FMdiArea->subWindowList();
    for (int i = int(subs.size()) - 1; i >= 0; --i) {
        if (IsCaseWindow(subs.at(i))) {
            subs.at(i)->close();
            break;
        }
    }
    PumpMessages();
    // Success means that the MDI area is empty, not just that the case window was asked. If the
    // user refuses, or some other child stays, CurrentRecFile is kept and the caller gives up its
    // command.
    if (FMdiArea->subWindowList().isEmpty()) {
        AppState().CurrentRecFile.clear();
        return true;
    }
    return false;
}

bool TReportDataMainForm::AskChildrenToClose() {
    // Only asks and closes nothing, so one refusal leaves all the windows as they were. The method
    // is found by its signature at run time, so a form must declare CloseQuery() as invokable and
    // returning bool.
    for (QMdiSubWindow* sub : FMdiArea->subWindowList()) {
        QWidget* form = sub->widget();
        if (!form)
            continue;
        // Forms without the method count as willing to close.
        bool mayClose = true;
        // Child windows that can refuse (the case window's save question) offer CloseQuery().
        const int index = form->metaObject()->indexOfMethod("CloseQuery()");
        if (index >= 0)
            QMetaObject::invokeMethod(form, "CloseQuery", Qt::DirectConnection, Q_RETURN_ARG(bool, mayClose));
        if (!mayClose)
            return false;
    }
    return true;
}

// Expects the consent gathered by AskChildrenToClose: the windows are deleted without a close
// event, so none can ask or refuse now. FormClose() is the form's chance to act before that.
void TReportDataMainForm::CloseAllChildren() {
    // The list is read again on each round, because deleting the case window can make its handler
    // close others.
    while (!FMdiArea->subWindowList().isEmpty()) {
        QMdiSubWindow* sub = FMdiArea->activeSubWindow();
        // No child need be active; taking the first one then keeps the loop moving.
        if (!sub)
            sub = FMdiArea->subWindowList().constFirst();
        if (QWidget* form = sub->widget()) {
            if (form->metaObject()->indexOfMethod("FormClose()") >= 0)
                QMetaObject::invokeMethod(form, "FormClose", Qt::DirectConnection);
        }
        delete sub;
        PumpMessages();
    }
}

void TReportDataMainForm::closeEvent(QCloseEvent* event) {
    // A refusal ends here, before any child has been deleted.
    if (!AskChildrenToClose()) {
        event->ignore();
        return;
    }
    CloseAllChildren();
    event->accept();
}

void TReportDataMainForm::ExitBtnClick() {
    // The windows put their questions during this call; when it succeeds, closeEvent finds no
    // child left to ask.
    if (CloseCaseWindows())
        close();
}

void TReportDataMainForm::C1Click() {
    CloseCaseWindows();
}

void TReportDataMainForm::CloseActiveWinBtnClick() {
    if (QMdiSubWindow* sub = FMdiArea->activeSubWindow())
        sub->close();
}

void TReportDataMainForm::NewBtnClick() {
    const QString before = AppState().CurrentRecFile;
    if (CloseCaseWindows()) {
        QList<TBizEntry> list = FBizList;
        int id = -1;
        QString name;
        // An empty list or a cancelled dialog gives -1, and no new case is made; the earlier one
        // is already closed by then.
        if (SelectBiz(list, QStringLiteral("电子报件数据类型"), &FExternalPrograms, id, name) == 0) {
            // One choice covers both kinds: identifiers up to the threshold are business types
            // from the database, those above it are outside programs.
            if (id <= TExternalPrograms::kIdThreshold)
                CreateRecFile(id, name);
            else
                LaunchExternalProgram(id);
        }
    }
    // Runs on every path: with no new case chosen, the closing alone has changed CurrentRecFile.
    ForgetPackageOfOtherCase(before);
}

void TReportDataMainForm::OpenBtnClick() {
    const QString before = AppState().CurrentRecFile;
    OpenRecFileDialog();
    ForgetPackageOfOtherCase(before);
}

void TReportDataMainForm::LaunchExternalProgram(int id) {
    // An identifier that matches no configured program is ignored without a message.
    const int index = FExternalPrograms.IndexOfId(id);
    if (index < 0)
        return;
    FExternalPrograms.Launch(index, FFiles.SettingsFile(QStringLiteral("OutReportProgram.Ini")));
}

// ---- help picture and About ----

void TReportDataMainForm::ImgHelpBtnClick() {
    FImgHelp->setVisible(true);
    const QString file = FIniOptions.HelpImageFile();
    if (file.isEmpty())
        ShowInfo(QStringLiteral("未定义的图片帮助文件，请先进行文件设置！"));
    QImageReader reader(file);
    const QImage image = file.isEmpty() ? QImage() : reader.read();
    // The previous picture stays when loading fails, whereas LoadHelpImage would empty the label.
    if (image.isNull()) {
        ShowInfo(QStringLiteral("加载图片帮助文件失败，请检查文件设置！"));
        return;
    }
    FImgHelp->setPixmap(QPixmap::fromImage(image));
    FImgHelp->adjustSize();
    FHelpPanel->adjustSize();
    PlaceHelpPanel();
    // Written by the next SaveIniOptions, so the picture is shown again at the next start.
    FIniOptions.ImageDisp = 1;
    // The panel lies below the child windows, so they are minimised to uncover it.
    for (QMdiSubWindow* sub : FMdiArea->subWindowList())
        sub->showMinimized();
}

void TReportDataMainForm::SaveIniOptions() {
    // The path is shortened in a copy, so that FIniOptions keeps the expanded one for the rest of
    // the run.
    TIniOptions stored = FIniOptions;
    stored.CompactImagePath(HelpImageFolder());
    QString error;
    const QString iniFile = FFiles.SettingsFile(QStringLiteral("ReportData.Ini"));
    // A failed save is only reported; closing the program or applying the settings goes on.
    if (!stored.Save(iniFile, &error))
        ShowError(QStringLiteral("设置无法保存到 %1：%2").arg(QDir::toNativeSeparators(iniFile), error));
}

void TReportDataMainForm::ConfBtnClick() {
    TSettingForm form(FProgramDir, FFiles.SettingsFile(QStringLiteral("ReportData.Ini")), this);
    form.SetOptions(FIniOptions);
    if (form.exec() != QDialog::Accepted)
        return;
    // Reached only after the dialog was accepted; cancelling leaves FIniOptions untouched.
    form.GetOptions(FIniOptions);
    // Written now as well as on the way out, so that a crash does not lose them.
    SaveIniOptions();
    // The same order as in FormCreate: the new picture sets the size, and the size sets the
    // position.
    LoadHelpImage();
    PlaceHelpPanel();
    FImgHelp->setVisible(FIniOptions.ImageDisp == 1);
}

void TReportDataMainForm::AboutClick() {
    TAboutForm about(this);
    // Only an installation works on a separate copy of the configuration, so only then is there a
    // path to hand over.
    if (FFiles.Installed())
        about.SetConfigCopy(ConfigDbFile());
    about.exec();
}
