/*
 * Builds the case's sheets from the print configuration and moves the activation from one to
 * another. LoadSheets turns each row into a sheet through AddSheet, which copies RecID and
 * HostPanel into it, so both have to be set beforehand. Select activates a sheet when it is
 * chosen, so creating the sheets loads none of their tables here.
 */
#include "utPrnSheetCtrl.h"

#include "data/utPrintLoaders.h"
#include "platform/qxPrompter.h"

TPrnSheetCtrl::TPrnSheetCtrl(IPrnSheetHost* host) : FHost(host) {}

// The sheets point back at this controller through Ctrl, so they go while its members still exist.
TPrnSheetCtrl::~TPrnSheetCtrl() {
    FSheets.clear();
}

TCustomPrnSheet* TPrnSheetCtrl::Sheet(int index) const {
    return index >= 0 && index < Count() ? FSheets[size_t(index)].get() : nullptr;
}

TCustomPrnSheet* TPrnSheetCtrl::AddSheet(int prnSheetId, int prnSheetTypeId) {
    std::unique_ptr<TCustomPrnSheet> sheet;
    if (prnSheetTypeId == 5)
        sheet = std::make_unique<TWordPrnSheet>(this);
    else
        sheet = std::make_unique<TReportPrnSheet>(this);
    sheet->PrnSheetID = prnSheetId;
    sheet->PrnSheetTypeID = prnSheetTypeId;
    sheet->RecID = RecID;
    sheet->Ctrl = this;
    sheet->SetHostPanel(HostPanel);
    FSheets.push_back(std::move(sheet));
    return FSheets.back().get();
}

void TPrnSheetCtrl::LoadSheets(int single) {
    // A positive PrnBizID replaces BizID: 12 and 7 load the sheets of 12, while 0 and 7 load those
    // of 7.
    const int bizId = RecItem.PrnBizID > 0 ? RecItem.PrnBizID : RecItem.BizID;
    TDataSetPtr rows = LoadBizPrintSheets(bizId);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TCustomPrnSheet* sheet = AddSheet(rows->FieldByName(QStringLiteral("PrnSheetID")).AsInteger(),
                                          rows->FieldByName(QStringLiteral("PrnSheetTypeID")).AsInteger());
        sheet->PrnSheetName = rows->FieldByName(QStringLiteral("PrnSheetName")).AsString();
        sheet->DefaultPrintName = rows->FieldByName(QStringLiteral("DefaultPrintName")).AsString();
        sheet->Copies = rows->FieldByName(QStringLiteral("DefaultPrnPages")).AsInteger();
        const int security = rows->FieldByName(QStringLiteral("PrnSecurityID")).AsInteger();
        // With single set, the print right is not consulted; only security value 1 disables the
        // sheet.
        if (single == 0)
            sheet->Disabled = !RecItem.HasRight(TRecItem::kRightPrint) || security == 1;
        else
            sheet->Disabled = security == 1;
        sheet->AutoPrint = security == 4;
        if (single != 0)
            break;
    }
}

void TPrnSheetCtrl::Select(int index) {
    if (index == ActiveIndex || !Sheet(index))
        return;
    const int previous = ActiveIndex;
    ActiveIndex = index;
    TCustomPrnSheet* sheet = Sheet(index);
    // ActiveIndex has already moved, so Current() gives the new sheet while it loads. The old one
    // is deactivated afterwards; on the first selection previous is -1 and Sheet returns nullptr.
    if (!sheet->Active())
        sheet->SetActive(true);
    if (TCustomPrnSheet* old = Sheet(previous))
        old->SetActive(false);
    if (!sheet->Active() && ShowMessages) {
        // A sheet without a layout has no failure text; the clerk still learns why
        // nothing is shown.
        ShowWarning(sheet->ErrorText.isEmpty()
                        ? QStringLiteral("表格\"%1\"没有设计格式！").arg(sheet->PrnSheetName)
                        : sheet->ErrorText);
    }
}
