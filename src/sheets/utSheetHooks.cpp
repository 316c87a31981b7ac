/*
 * Keeps one hook set for the whole program, built on first use, and words the notice for a
 * function that cannot run.
 */
#include "utSheetHooks.h"

#include "platform/qxPrompter.h"

TSheetHooks& SheetHooks() {
    static TSheetHooks hooks;
    return hooks;
}

void ShowNotAvailable(const QString& what) {
    ShowInfo(QStringLiteral("“%1”功能暂不可用！").arg(what));
}
