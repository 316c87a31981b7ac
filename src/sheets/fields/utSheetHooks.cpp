/*
 * Opens the document relation window through its registered service and turns results 1 and 2 into
 * warnings for the clerk; the caller gets the code back, with -1 when no service is registered.
 */
#include "utSheetHooks.h"

#include "platform/qxPrompter.h"

void ShowNotAvailable(const QString& what) {
    ShowInfo(QStringLiteral("“%1”功能暂不可用！").arg(what));
}

int OpenImpDocRelation(TImpDocRelRequest& request) {
    IImpDocRelation* relation = TService<IImpDocRelation>::Get();
    if (!relation) {
        ShowNotAvailable(QStringLiteral("要件关联"));
        return -1;
    }
    const int result = relation->ShowRelation(request);
    switch (result) {
    case 1:
        ShowWarning(QStringLiteral("未定义要件的存储路径，请与系统管理员联系！"));
        break;
    case 2:
        ShowWarning(QStringLiteral("定义的要件存储路径不存在，请与系统管理员联系！"));
        break;
    default:
        break;
    }
    return result;
}
