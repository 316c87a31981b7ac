/*
 * Opens the picture editor on a blob column, after working out whether the picture may be changed
 * and whether the control can show JPEG files.
 */
#include "utImageField.h"

#include "data/utDataSet.h"
#include "sheets/controls/qxDBControls.h"
#include "sheets/controls/qxDBImage.h"
#include "sheets/fields/utSheetHooks.h"
#include "sheets/fields/utSheetHost.h"

bool TImageField::AcceptsJpeg() const {
    return qobject_cast<Layout::TEDBImage*>(Control.data()) || qobject_cast<TqxDBImage*>(Control.data());
}

void TImageField::ControlDblClick(QWidget*) {
    Calculate(true);
}

void TImageField::Calculate(bool) {
    Calculated = true;
    TDataField* column = GetField();
    if (!column)
        return;
    // One read-only flag among field, column and sheet is enough; without a sheet the first two
    // decide.
    const bool readOnly =
        ReadOnly || column->ReadOnly() || (Sheet && (Sheet->IsReadOnly() || !Sheet->IsEditable()));
    IPictureEditor* editor = TService<IPictureEditor>::Get();
    if (!editor) {
        ShowNotAvailable(QStringLiteral("编辑图片"));
        return;
    }
    editor->EditPicture(column, readOnly, AcceptsJpeg(), Control ? Control->window() : nullptr);
}
