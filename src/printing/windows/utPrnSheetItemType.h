#pragma once

#include "data/utRecData.h"

// Actions 202 (print sheets with preview) and 205 (print at once).
class TPrnSheetItemType : public TActItemType {
public:
    bool Execute() override;
    bool CanExecute(int flags) override;
    // "预览-当前案卷" + the display name of the first record.
    QString WindowCaption() const;
};

// Registers the printing library's classes by name.
void RegisterPrintingClasses();
