/*
 * Keeps the page and zoom of a report preview without a widget and tells OnPageChange about
 * updates.
 */
#include "utPrnSheetHost.h"

void TReportViewState::SetDocument(std::shared_ptr<const TReportDocument> document) {
    FDocument = std::move(document);
    const int count = FDocument ? FDocument->PageCount() : 0;
    // The page is kept across documents where possible: page 7 of a new 5-page document becomes 5,
    // and 0 becomes 1 once there are pages.
    FPageNo = count > 0 ? qBound(1, FPageNo, count) : 0;
    Changed();
}

void TReportViewState::GotoPage(int page) {
    const int count = FDocument ? FDocument->PageCount() : 0;
    const int target = count > 0 ? qBound(1, page, count) : 0;
    if (target == FPageNo)
        return;
    FPageNo = target;
    Changed();
}

void TReportViewState::SetZoomMode(int mode) {
    FZoomMode = mode;
    FZoomPercent = 100;
    Changed();
}

void TReportViewState::SetZoomPercent(int percent) {
    FZoomPercent = percent;
    FZoomMode = zmOther;
    Changed();
}

void TReportViewState::Changed() {
    if (OnPageChange)
        OnPageChange();
}
