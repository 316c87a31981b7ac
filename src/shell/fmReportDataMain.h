#pragma once

#include "platform/qxMainHost.h"
#include "platform/utIniOptions.h"
#include "platform/utProgramFiles.h"
#include "utExternalPrograms.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <optional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;
class TDataMain;
class TMDIWallpaper;
class TNavigationPane;

// One business type of the configuration as the new-case command offers it.
struct TBizEntry {
    QString Name;
    int BizID = 0;
};

// What the last packing or unpacking leaves for the commands after it: the upload
// sends the package, AutoDel and AutoOpen act on the case file.
struct TPackageState {
    QString LastPackagePath; // last data package made since start-up
    bool PackageDone = false;
    // Business of the case last packed: packing closes the case, and the upload that
    // follows still has to load that business's plug-in.
    int PackageBizID = 0;
    QString PackedMdbPath; // report-data file last packed or extracted
};

// The MDI frame of the program: menus and the "常规" tool bar, the help picture,
// the window list, and the process-wide state of the run.
class TReportDataMainForm : public QMainWindow, public TMainHost {
    Q_OBJECT
public:
    // programDir: the folder holding ReportData.MDB and the ini files.
    explicit TReportDataMainForm(const QString& programDir, QWidget* parent = nullptr);
    ~TReportDataMainForm() override;

    // The title the entry builds: edition name + "[电子报件平台]".
    static QString ApplicationTitle();
    // Why the configuration database at path cannot serve (it cannot be read, fails
    // SQLite's check, or lacks the configuration tables); empty when it can. Leaves
    // MainConn on it.
    static QString ConfigProblem(TDataMain& dataMain, const QString& path);

    // TMainHost
    QWidget* MainWindow() override { return this; }
    QMdiArea* MdiArea() override { return FMdiArea; }
    void RegisterChildWindow(const QString& listName, const QString& caption, QWidget* form) override;
    void UnregisterChildWindow(const QString& listName, QWidget* form) override;
    bool CloseCaseWindows() override;

    QMdiSubWindow* AddChildWindow(QWidget* form) override;
    // The main window's close handler for a case window it opened: when the case
    // window goes, the case's other windows (documents, print) go with it.
    void InstallCaseCloseHandler(QMdiSubWindow* caseWindow);

    bool ConfigDbPresent() const;
    // Where the program's files are found (decided at start-up).
    const TProgramFiles& Files() const { return FFiles; }
    // The configuration database the program works on: the program folder's, or in
    // installed mode the user's own copy.
    QString ConfigDbFile() const;
    const QList<TBizEntry>& BizList() const { return FBizList; }
    const QStringList& MruList() const { return FMruList; }
    TExternalPrograms& ExternalPrograms() { return FExternalPrograms; }
    TIniOptions& IniOptions() { return FIniOptions; }
    TPackageState& PackageState() { return FPackage; }
    // A package made for another case is not offered for upload any more: forgets it
    // when the open case is no longer caseBefore.
    void ForgetPackageOfOtherCase(const QString& caseBefore);
    QAction* Action(const QString& name) const;
    QLabel* HelpImage() const { return FImgHelp; }
    QWidget* HelpPanel() const { return FHelpPanel; }
    TNavigationPane* NavigationPane() const { return FNavigationPane; }
    // Entries of the window list: (caption, form).
    QList<QPair<QString, QWidget*>> WindowListEntries() const;

    // The status line of packing and unpacking: the running step's text, the text for
    // its end, and which run ended last (1 the report-data file, 2 the document folder).
    QString StatusText() const;
    // The status line's simple text, as the filing commands set it between their steps.
    void SetStatusText(const QString& text);
    int StatusTag() const { return FStatusTag; }
    QProgressBar* ProgressBar() const { return FProgressBar; }

    // Starts the outside program with the identifier (> 10000000).
    void LaunchExternalProgram(int id);
    // Places the help panel by the start-up formulas.
    void PlaceHelpPanel();

public Q_SLOTS:
    void NewBtnClick();
    void OpenBtnClick();
    void ExitBtnClick();
    void C1Click();
    void CloseActiveWinBtnClick();
    void ImgHelpBtnClick();
    void AboutClick();
    // "另存为(&A)…": the open case continues under a new name (its file and document
    // folder copied), the original left as it was.
    void SaveAsBtnClick();
    // Opens a file of the recent-file list (the File menu and the task pane); a file
    // that is gone is reported.
    void OpenRecentFile(const QString& path);
    // Packs the open case into a data package (also run by the upload).
    void ZipBtnClick();
    // Unpacks a package the clerk chooses beside it.
    void UnZipBtnClick();
    // The settings dialog.
    void ConfBtnClick();
    // Filing commands (utFilingHost.cpp).
    void BtnDataCheckClick();
    void BtnUpLoadClick();
    void BtnModPasswordClick();
    void BtnReportQueryClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void CreateActions();
    void CreateMenusAndBars();
    void LoadBizList();
    void LoadHelpImage();
    void FillWindowMenu();
    void FillRecentFiles();
    void UpdateCaseCommands();
    void ActivateListedWindow(QWidget* form);
    bool AskChildrenToClose();
    void CloseAllChildren();
    QAction* MakeAction(const QString& name, const QString& caption, const QString& shortcut = QString());
    // Writes the options to ReportData.Ini ("." for the program folder); a failure is shown.
    void SaveIniOptions();
    // Packing and unpacking (fmReportDataMainPackage.cpp).
    bool SaveCasesBeforePacking();
    std::optional<QString> AskPackageName(const QString& recFile);
    void PackCase(const QString& recFile, const QString& zipFile);
    void DeletePackedCase();
    void BeginStatusRun(const QString& text, const QString& hint, int tag);
    void SetStatusProgress(int percent);
    void EndStatusRun();

    QString HelpImageFolder() const;

    QString FProgramDir;
    TProgramFiles FFiles;
    QMdiArea* FMdiArea = nullptr;
    TDataMain* FDataMain = nullptr;
    bool FOwnsDataMain = false;
    QList<TBizEntry> FBizList;
    QStringList FMruList;
    TExternalPrograms FExternalPrograms;
    TIniOptions FIniOptions;
    TPackageState FPackage;
    QWidget* FHelpPanel = nullptr;
    QLabel* FImgHelp = nullptr;
    TMDIWallpaper* FWallpaper = nullptr;
    TNavigationPane* FNavigationPane = nullptr;
    QMenu* FWindowMenu = nullptr;
    QList<QAction*> FWindowListActions;
    QMenu* FFileMenu = nullptr;
    QList<QAction*> FRecentActions; // the recent files in the File menu, and their separator
    QList<QPair<QString, QPointer<QWidget>>> FWindowList;
    QToolBar* FStandardBar = nullptr;
    QToolBar* FPreviewBar = nullptr;
    bool FDestroyed = false;
    QLabel* FStatusText = nullptr;
    QProgressBar* FProgressBar = nullptr;
    QString FStatusHint;
    int FStatusTag = 0;
    QString FConfirmedPackage; // an existing package the save dialog's question allowed to replace
};
