/*
 * Starts the program in a fixed order: the data module and the class registration first, then the
 * single-instance check, then the main window and the message loop. Both early returns give exit
 * code 0, so a nonzero code can only come from the message loop.
 */
#include "utStartup.h"

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "fmReportDataMain.h"
#include "platform/qxPrompter.h"
#include "platform/qxSingleInstance.h"
#include "utRecFile.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>

int RunReportData(const QString& programDir, const QString& lockFolder, const QString& openFile) {
    TDataMain dataMain;
    RegisterProgramClasses();
    const QString title = TReportDataMainForm::ApplicationTitle();
    TSingleInstance instance(title, lockFolder);
    if (instance.AlreadyRunning()) {
        Prompter().Message(TMsgKind::Information, title + QStringLiteral("已在本机运行！"), TMsgButtons::Ok,
                           title);
        return 0;
    }
    if (instance.Failed()) {
        // Whether another copy runs cannot be told; the clerk is told why and may go on.
        Prompter().Message(TMsgKind::Warning,
                           QStringLiteral("无法确认本程序是否已在本机运行：%1。请勿同时运行两个%2。")
                               .arg(instance.ErrorText(), title),
                           TMsgButtons::Ok, title);
    }
    int code = 0;
    {
        // The form lives in its own block, so it is destroyed as soon as the loop ends, ahead of
        // the instance lock and the data module.
        TReportDataMainForm mainForm(programDir);
        if (!AppState().ConfigDbPresent)
            return 0;
        mainForm.showMaximized();
        // A relative path is resolved against the current folder here, so the form receives an
        // absolute one.
        if (!openFile.isEmpty())
            mainForm.OpenRecentFile(QFileInfo(openFile).absoluteFilePath());
        else if (QAction* newBtn = mainForm.Action(QStringLiteral("NewBtn")); newBtn && newBtn->isEnabled())
            mainForm.NewBtnClick();
        code = QApplication::exec();
    }
    return code;
}
