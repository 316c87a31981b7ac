/*
 * Checks a field's kind and passes the field to IDetailTransfer, which is looked up afresh on each
 * call, so a service registered after the field was created is still found.
 */
#include "utDetailTableField.h"

#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utSheetHost.h"

bool IsDetailTableKind(int fieldTypeId) {
    return fieldTypeId == fkDetailTable || fieldTypeId == fkDetailTable2;
}

void ExportDetailRows(TCustomField& field) {
    if (IDetailTransfer* transfer = TService<IDetailTransfer>::Get();
        transfer && IsDetailTableKind(field.InFieldTypeID))
        transfer->ExportRows(field);
}

void ImportDetailRows(TCustomField& field) {
    if (IDetailTransfer* transfer = TService<IDetailTransfer>::Get();
        transfer && IsDetailTableKind(field.InFieldTypeID))
        transfer->ImportRows(field);
}
