#pragma once

#include "data/utRecData.h"

// Action 208: the required documents of the case.
class TImpDocItemType : public TActItemType {
public:
    bool Execute() override;
    bool CanExecute(int flags) override;
    // "要件-当前案卷" + the display name of the first record.
    QString WindowCaption() const;
};

// Registers the document library's classes by name.
void RegisterDocumentClasses();
