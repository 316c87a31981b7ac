#include "utPrnSheetItemType.h"

#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"

QString TPrnSheetItemType::WindowCaption() const {
    const QString name = RecData && RecData->Count() > 0 ? RecData->Item(0).DispName : QString();
    return QStringLiteral("预览-当前案卷") + name;
}

bool TPrnSheetItemType::Execute() {
    if (!TActItemType::Execute() || !RecData)
        return false;
    if (FindChildWindow("TPrnSheetForm", WindowCaption(), true))
        return true;
    // The print and preview window is not part of the program yet.
    ShowInfo(QStringLiteral("打印功能尚未提供。"));
    return false;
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
