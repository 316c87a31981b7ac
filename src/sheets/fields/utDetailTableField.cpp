#include "utDetailTableField.h"

#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utSheetHost.h"

namespace {

TDetailTransferHook& ExportHook() {
    static TDetailTransferHook hook;
    return hook;
}

TDetailTransferHook& ImportHook() {
    static TDetailTransferHook hook;
    return hook;
}

} // namespace

bool IsDetailTableKind(int fieldTypeId) {
    return fieldTypeId == fkDetailTable || fieldTypeId == fkDetailTable2;
}

void SetDetailExportHook(TDetailTransferHook hook) {
    ExportHook() = std::move(hook);
}

void SetDetailImportHook(TDetailTransferHook hook) {
    ImportHook() = std::move(hook);
}

bool HasDetailExportHook() {
    return bool(ExportHook());
}

bool HasDetailImportHook() {
    return bool(ImportHook());
}

void ExportDetailRows(TCustomField& field) {
    if (IsDetailTableKind(field.InFieldTypeID) && ExportHook())
        ExportHook()(field);
}

void ImportDetailRows(TCustomField& field) {
    if (IsDetailTableKind(field.InFieldTypeID) && ImportHook())
        ImportHook()(field);
}
