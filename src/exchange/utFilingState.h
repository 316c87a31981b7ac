#pragma once

#include <QString>

// The filing particulars of the run, from the filing-unit dialog to the upload; they
// keep their last values until the next dialog or upload.
struct TFilingState {
    QString UnitName;
    QString ItemName;
    QString CantonCode;
    int ReceiveID = 0;
};

TFilingState& FilingState();
