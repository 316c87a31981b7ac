/*
 * Builds the main window's task pane and turns clicks on its items into commands. Build stores a
 * command in each item's Tag and, where one is needed, a BizID or list index in its Value;
 * ItemClick reads them back to choose the call. Visibility starts from the registry, then runs
 * through the checked state of the main window's action when there is one, and is written back on
 * destruction.
 */
#include "utNavigationPane.h"

#include "data/utAppState.h"
#include "fmReportDataMain.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"
#include "platform/utRegistry.h"
#include "qxTaskPane.h"
#include "utRecFile.h"

#include <QAction>
#include <QFileInfo>
#include <QStyle>

const QString kTaskPaneKey = QStringLiteral("Software\\Norvalis\\QX700\\ReportData\\TaskPane");

namespace {

const QString kVisible = QStringLiteral("Visible");

// Positions in the icon list passed to SetImages, so both must keep the same order: imgOpen is 4
// and picks the fifth icon.
enum TImage { imgBiz, imgNew, imgOutside, imgRecent, imgOpen };

// The file name of a stored path, whichever separator it was written with.
QString FileNameOf(const QString& path) {
    // The later separator wins: for "C:\a/b.mdb" the indexes are 4 and 2, so the name starts at 5.
    // With no separator cut is -1 and the whole string is returned.
    const qsizetype cut = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

} // namespace

TNavigationPane::TNavigationPane(TReportDataMainForm& main) : QObject(&main), FMain(main) {
    TRegistry registry;
    bool shown = true;
    if (registry.ValueExists(kTaskPaneKey, kVisible))
        shown = registry.ReadBool(kTaskPaneKey, kVisible, true);
    else
        registry.WriteBool(kTaskPaneKey, kVisible, true);

    FWindow = new TPaneForm(&main);
    TqxTaskPane* pane = FWindow->Pane();
    pane->SetMainForm(&main);
    pane->SetBorderIcons(biClose);
    QStyle* style = main.style();
    pane->SetImages(
        {style->standardIcon(QStyle::SP_FileIcon), style->standardIcon(QStyle::SP_FileDialogNewFolder),
         style->standardIcon(QStyle::SP_ComputerIcon), style->standardIcon(QStyle::SP_DirClosedIcon),
         style->standardIcon(QStyle::SP_DialogOpenButton)});
    Build();
    FWindow->setVisible(shown);
    pane->DockTo(&main, TqxDockSide::Right);
    connect(pane, &TqxTaskPane::ItemClick, this, &TNavigationPane::ItemClick);

    FToggle = main.Action(QStringLiteral("TaskPaneBtn"));
    if (FToggle) {
        FToggle->setEnabled(true);
        // Set before toggled is connected, so restoring the stored state does not call SetShown.
        FToggle->setChecked(shown);
        connect(FToggle, &QAction::toggled, this, &TNavigationPane::SetShown);
    }
    // Closing the pane unchecks the command.
    connect(pane, &TqxTaskPane::CloseWindow, this, [this] {
        // Unchecking emits toggled, which reaches SetShown(false) and hides the window too.
        if (FToggle)
            FToggle->setChecked(false);
    });
}

TNavigationPane::~TNavigationPane() {
    // Shown() may fall back to the window's own state, so it has to be read before the window is
    // deleted.
    TRegistry().WriteBool(kTaskPaneKey, kVisible, Shown());
    delete FWindow;
}

TqxTaskPane* TNavigationPane::Pane() const {
    return FWindow ? FWindow->Pane() : nullptr;
}

bool TNavigationPane::Shown() const {
    // The command follows the pane; a main window that is hidden or shutting down
    // does not make the pane count as closed.
    return FToggle ? FToggle->isChecked() : FWindow && !FWindow->isHidden();
}

void TNavigationPane::SetShown(bool shown) {
    // Changing the action re-enters SetShown through toggled; the nested call finds the states
    // equal, which ends the recursion.
    if (FToggle && FToggle->isChecked() != shown)
        FToggle->setChecked(shown);
    if (FWindow)
        FWindow->setVisible(shown);
}

void TNavigationPane::Build() {
    TqxTaskPanePage* page = FWindow->Pane()->AddPage(QStringLiteral("电子报件"));
    TqxTaskPaneGroup* group = page->AddGroup(QStringLiteral("新建"));
    for (const TBizEntry& biz : FMain.BizList()) {
        TqxTaskPaneItem* item = group->AddItem(biz.Name, imgBiz);
        item->Tag = cmdNewOfBiz;
        item->Value = biz.BizID;
    }
    group->AddItem(QStringLiteral("新建..."), imgNew)->Tag = cmdNew;

    const TExternalPrograms& programs = FMain.ExternalPrograms();
    if (programs.Count() > 0) {
        group = page->AddGroup(QStringLiteral("部下发电子报盘系统"));
        for (int i = 0; i < programs.Count(); ++i) {
            TqxTaskPaneItem* item = group->AddItem(programs.Names.at(i), imgOutside);
            item->Tag = cmdOutsideProgram;
            // An index into the program list, which ItemClick fetches again, so the list must keep
            // its order while the pane exists.
            item->Value = i;
        }
    }

    group = page->AddGroup(QStringLiteral("打开已有..."));
    // Kept as a copy because opening a case can change the stored recent list, while the items'
    // indexes must still match what the pane shows.
    FRecentFiles = FMain.MruList();
    for (int i = 0; i < FRecentFiles.size(); ++i) {
        TqxTaskPaneItem* item = group->AddItem(FileNameOf(FRecentFiles.at(i)), imgRecent);
        item->Tag = cmdOpenRecent;
        item->Value = i;
        item->setToolTip(FRecentFiles.at(i));
    }
    group->AddItem(QStringLiteral("其他电子报件..."), imgOpen)->Tag = cmdOpen;
}

void TNavigationPane::ItemClick(TqxTaskPaneItem* item) {
    if (!item)
        return;
    TWaitCursor wait;
    // Taken before the command runs, since creating or opening a case replaces CurrentRecFile.
    const QString before = AppState().CurrentRecFile;
    switch (item->Tag) {
    case cmdOpenRecent: {
        FMain.OpenRecentFile(FRecentFiles.value(item->Value.toInt()));
        break;
    }
    case cmdOpen:
        FMain.OpenBtnClick();
        break;
    case cmdNewOfBiz:
        // The caption is the business name and becomes the alias that starts the new file's name.
        CreateRecFile(item->Value.toInt(), item->Caption());
        break;
    case cmdNew:
        FMain.NewBtnClick();
        break;
    case cmdOutsideProgram:
        FMain.ExternalPrograms().Launch(
            item->Value.toInt(), AppState().Files().SettingsFile(QStringLiteral("OutReportProgram.Ini")));
        break;
    default:
        break;
    }
    // As with the New and Open commands: a package made for another case is not
    // offered for upload any more.
    FMain.ForgetPackageOfOtherCase(before);
}
