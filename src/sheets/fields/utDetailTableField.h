#pragma once

#include "platform/qxServices.h"

class TCustomField;

// The import and export buttons of detail tables (kinds 102 and 116) hand their
// field to the detail import and export of the program, which registers itself at
// start-up (the sheets cannot reach it directly).

bool IsDetailTableKind(int fieldTypeId);

// What the detail import and export of the program do for a detail field; installed
// as TService<IDetailTransfer>.
class IDetailTransfer {
public:
    virtual ~IDetailTransfer() = default;
    virtual void ExportRows(TCustomField& field) = 0;
    virtual void ImportRows(TCustomField& field) = 0;
};
// The button actions: hand over to the registered import or export (nothing without
// one, or for a field that is no detail table).
void ExportDetailRows(TCustomField& field);
void ImportDetailRows(TCustomField& field);
