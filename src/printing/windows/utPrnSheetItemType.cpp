/*
 * Opens the print window for the current record, or prints its sheets at once without showing a
 * window. CanExecute turns down a multiple selection, and Execute looks for an open child window
 * with the same caption before it builds a new form. The form must be opened before its sheets can
 * be counted and started.
 */
#include "utPrnSheetItemType.h"

#include "fmPrnSheet.h"
#include "platform/qxError.h"
#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"

#include <QMdiSubWindow>

QString TPrnSheetItemType::WindowCaption() const {
    return RecData ? TPrnSheetForm::CaptionFor(*RecData) : TPrnSheetForm::CaptionFor(TRecData());
}

bool TPrnSheetItemType::Execute() {
    if (!TActItemType::Execute() || !RecData)
        return false;
    if (FindChildWindow("TPrnSheetForm", WindowCaption(), true))
        return true;
    auto* form = new TPrnSheetForm(MainHost() ? MainHost()->MainWindow() : nullptr);
    form->RecData = *RecData;
    // Until the form is handed to a window below, it belongs to this method, so the early returns
    // delete it.
    try {
        form->Open(0);
    } catch (const EQxError& e) {
        delete form;
        ShowError(e.Message());
        return false;
    }
    if (form->Ctrl().Count() == 0) {
        delete form;
        ShowInfo(QStringLiteral("未配置可操作的输出表单！"));
        return false;
    }
    if (ActionCode == 205) {
        // Printed without showing the window, which goes when done.
        form->Start(true);
        delete form;
        return true;
    }
    if (MainHost()) {
        QMdiSubWindow* sub = MainHost()->AddChildWindow(form);
        if (sub)
            sub->showMaximized();
    } else {
        // Without a main window the form has no parent to free it, so it deletes itself on
        // closing.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
    form->Start(false);
    return true;
}

bool TPrnSheetItemType::CanExecute(int flags) {
    if (!(flags & kOneCase)) {
        ShowInfo(QStringLiteral("多案卷同时选择时，不能进行打印操作！"));
        return false;
    }
    return true;
}

void RegisterPrintingClasses() {
    RegisterActItemType<TPrnSheetItemType>(QStringLiteral("TPrnSheetItemType"));
}
