#pragma once

#include "data/utRecData.h"
#include "printing/model/utPrnSheet.h"

#include <memory>
#include <vector>

class IPrnSheetHost;
class QWidget;

// The print sheets of the open case: creates them for the case's business type, keeps
// the current one and switches between them. The window that shows the sheets hands
// itself over as the host (previews, the version and print dialogs).
class TPrnSheetCtrl {
public:
    explicit TPrnSheetCtrl(IPrnSheetHost* host = nullptr);
    ~TPrnSheetCtrl();
    TPrnSheetCtrl(const TPrnSheetCtrl&) = delete;
    TPrnSheetCtrl& operator=(const TPrnSheetCtrl&) = delete;

    int RecID = 0;
    TRecItem RecItem;
    int ActiveIndex = -1;
    QWidget* HostPanel = nullptr;
    bool Printing = false;
    bool PreviewInPlace = true;
    bool ShowMessages = true;

    IPrnSheetHost* Host() const { return FHost; }

    // Creates one sheet per print sheet of the case's business type (only the first
    // when single is non-zero). Throws EQxError when the configuration cannot be read.
    void LoadSheets(int single);
    // A word-processor sheet for type 5, a report sheet otherwise.
    TCustomPrnSheet* AddSheet(int prnSheetId, int prnSheetTypeId);
    int Count() const { return int(FSheets.size()); }
    TCustomPrnSheet* Sheet(int index) const;
    TCustomPrnSheet* Current() const { return Sheet(ActiveIndex); }
    // Makes a sheet current, loading it on its first activation; a sheet that cannot
    // be shown reports why.
    void Select(int index);

private:
    IPrnSheetHost* FHost;
    std::vector<std::unique_ptr<TCustomPrnSheet>> FSheets;
};
