/*
 * Finds fields of a sheet and tables of a controller by a linear search that gives an index or -1.
 * The first match wins, so of two fields with one name the lower index is returned. Null entries
 * are skipped wherever a member has to be read.
 */
#include "utSheetHost.h"

#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utSheetData.h"

int ISheetHost::FieldByID(int id) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (TCustomField* f = Field(i); f && f->InFieldID == id)
            return i;
    return -1;
}

int ISheetHost::FieldIndexByName(const QString& name) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (TCustomField* f = Field(i); f && f->InFieldName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ISheetController::SheetDataIndexByName(const QString& physicalName) const {
    for (int i = 0; i < SheetDataCount(); ++i)
        if (TSheetData* d = SheetData(i); d && d->PhysicalName == physicalName)
            return i;
    return -1;
}

int ISheetController::IndexOfSheetData(const TSheetData* data) const {
    for (int i = 0; i < SheetDataCount(); ++i)
        if (SheetData(i) == data)
            return i;
    return -1;
}
