/*
 * Publishes one phrase picker and one field chooser through SheetHooks(); both are static, so the
 * stored pointers outlive this call.
 */
#include "fmSheetWindows.h"

#include "sheets/fmDetailSheetFieldSelect.h"
#include "sheets/fmPhrase.h"
#include "sheets/utSheetHooks.h"

void RegisterSheetWindows() {
    static TPhrasePicker phrasePicker;
    static TDisplayFieldChooser displayFieldChooser;
    SheetHooks().PhrasePicker = &phrasePicker;
    SheetHooks().DisplayFieldChooser = &displayFieldChooser;
}
