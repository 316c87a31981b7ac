/*
 * Opens the cases of an action in a case window, or brings forward a window that already holds one
 * of them. A single case in common is enough for a window to match.
 */
#include "utInSheetItemType.h"

#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"
#include "sheets/windows/fmInSheetEdit.h"

#include <QMdiArea>
#include <QMdiSubWindow>

bool TInSheetItemType::Execute() {
    if (!TActItemType::Execute() || !RecData || !MainHost())
        return false;
    // A case already open in a case window is brought to the front instead.
    const QList<QMdiSubWindow*> subs = MainHost()->MdiArea()->subWindowList();
    // The list comes in order of creation, so walking it from the end prefers the newest matching
    // window.
    for (int i = int(subs.size()) - 1; i >= 0; --i) {
        auto* form = qobject_cast<TInSheetEditForm*>(subs.at(i)->widget());
        if (!form)
            continue;
        for (int k = 0; k < RecData->Count(); ++k) {
            if (form->RecData().IndexOf(RecData->Item(k).RecID) >= 0) {
                ShowChildWindow(form);
                return true;
            }
        }
    }
    return TInSheetEditForm::OpenCaseWindow(*RecData, false) != nullptr;
}

bool TInSheetItemType::CanExecute(int flags) {
    // This is tested first, so kOneCase passes even with kMixedActivities set beside it.
    if (flags & kOneCase)
        return true;
    if (flags & kMixedActivities) {
        ShowInfo(QStringLiteral("选择的案卷存在所在活动不一致的情况，不能同时填表！"));
        return false;
    }
    return true;
}

void RegisterSheetClasses() {
    RegisterActItemType<TInSheetItemType>(QStringLiteral("TInSheetItemType"));
}
