/*
 * Opens the required documents window for a single selected case and registers the classes it
 * depends on. Execute first looks for an open window by class name and caption, and creates one
 * only when none is found.
 */
#include "utImpDocItemType.h"

#include "data/utAppState.h"
#include "documents/fmImpDoc.h"
#include "documents/fmImpDocRel.h"
#include "documents/fmSortFormEx.h"
#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"

QString TImpDocItemType::WindowCaption() const {
    const QString name = RecData && RecData->Count() > 0 ? RecData->Item(0).DispName : QString();
    return QStringLiteral("要件-当前案卷") + name;
}

bool TImpDocItemType::Execute() {
    if (!TActItemType::Execute() || !RecData)
        return false;
    if (FindChildWindow("TImpDocForm", WindowCaption(), true))
        return true;
    // A record set without a positive UserID falls back to the user of the session.
    const int user = RecData->UserID > 0 ? RecData->UserID : AppState().SessionUserID;
    return TImpDocForm::OpenForCase(RecData->Item(0), user) != nullptr;
}

bool TImpDocItemType::CanExecute(int flags) {
    if (!(flags & kOneCase)) {
        ShowInfo(QStringLiteral("多案卷同时选择时，不能进行要件操作！"));
        return false;
    }
    return true;
}

void RegisterDocumentClasses() {
    RegisterActItemType<TImpDocItemType>(QStringLiteral("TImpDocItemType"));
    RegisterDocumentWindows();
    RegisterImpDocRelation();
}
