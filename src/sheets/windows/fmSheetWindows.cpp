/*
 * Installs one instance of each window service. They are function statics because the services
 * receive plain addresses, which must stay valid after the call returns.
 */
#include "fmSheetWindows.h"

#include "sheets/fields/utSheetHooks.h"
#include "sheets/windows/fmDetailSheetFieldSelect.h"
#include "sheets/windows/fmInSheetImageEdit.h"
#include "sheets/windows/fmPhrase.h"

void RegisterSheetWindows() {
    static TPhrasePicker phrasePicker;
    static TDisplayFieldChooser displayFieldChooser;
    static TPictureEditor pictureEditor;
    TService<IPhrasePicker>::Set(&phrasePicker);
    TService<IDisplayFieldChooser>::Set(&displayFieldChooser);
    TService<IPictureEditor>::Set(&pictureEditor);
}
