#pragma once

#include <functional>

class TCustomField;

// The import and export buttons of detail tables (kinds 102 and 116) hand their
// field to the detail import and export of the program, which registers itself at
// start-up (the sheets cannot reach it directly).

bool IsDetailTableKind(int fieldTypeId);

// What the detail import and export of the program do for a detail field.
using TDetailTransferHook = std::function<void(TCustomField& field)>;
void SetDetailExportHook(TDetailTransferHook hook);
void SetDetailImportHook(TDetailTransferHook hook);
// Whether the program has registered the export and the import.
bool HasDetailExportHook();
bool HasDetailImportHook();
// The button actions: hand over to the registered import or export (nothing without
// one, or for a field that is no detail table).
void ExportDetailRows(TCustomField& field);
void ImportDetailRows(TCustomField& field);
