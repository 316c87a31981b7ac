/*
 * A double click and a calculation take the same path: both open the image editor on the field's
 * data column, for looking only when the field, the column or the sheet forbids changes.
 */
#include "utImageField.h"

#include "data/utDataSet.h"
#include "sheets/fmInSheetImageEdit.h"
#include "sheets/qxDBControls.h"
#include "sheets/qxDBImage.h"
#include "sheets/utSheetHost.h"

bool TImageField::AcceptsJpeg() const {
    return qobject_cast<Layout::TEDBImage*>(Control.data()) || qobject_cast<TqxDBImage*>(Control.data());
}

void TImageField::ControlDblClick(QWidget*) {
    Calculate(true);
}

void TImageField::Calculate(bool) {
    Calculated = true;
    TDataField* column = GetField();
    // Without a data column nothing opens, yet the field already counts as calculated.
    if (!column)
        return;
    const bool readOnly =
        ReadOnly || column->ReadOnly() || (Sheet && (Sheet->IsReadOnly() || !Sheet->IsEditable()));
    TInSheetImageEditForm form(column, readOnly, AcceptsJpeg(), Control ? Control->window() : nullptr);
    TInSheetImageEditForm::Run(form);
}
