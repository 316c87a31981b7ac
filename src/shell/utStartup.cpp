#include "utStartup.h"

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "fmReportDataMain.h"
#include "platform/qxPrompter.h"
#include "platform/qxSingleInstance.h"
#include "utRecFile.h"

#include <QAction>
#include <QApplication>

int RunReportData(const QString& programDir) {
    TDataMain dataMain;
    RegisterProgramClasses();
    const QString title = TReportDataMainForm::ApplicationTitle();
    TSingleInstance instance(title);
    if (instance.AlreadyRunning()) {
        Prompter().Message(TMsgKind::Information, title + QStringLiteral("已在本机运行！"), TMsgButtons::Ok,
                           title);
        return 0;
    }
    int code = 0;
    {
        TReportDataMainForm mainForm(programDir);
        if (!AppState().ConfigDbPresent)
            return 0;
        mainForm.showMaximized();
        if (QAction* newBtn = mainForm.Action(QStringLiteral("NewBtn")); newBtn && newBtn->isEnabled())
            mainForm.NewBtnClick();
        code = QApplication::exec();
    }
    return code;
}
