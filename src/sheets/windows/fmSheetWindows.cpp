#include "fmSheetWindows.h"

#include "sheets/fields/utSheetHooks.h"
#include "sheets/windows/fmDetailSheetFieldSelect.h"
#include "sheets/windows/fmInSheetImageEdit.h"
#include "sheets/windows/fmPhrase.h"

void RegisterSheetWindows() {
    static TPhrasePicker phrasePicker;
    static TDisplayFieldChooser displayFieldChooser;
    static TPictureEditor pictureEditor;
    SheetHooks().PhrasePicker = &phrasePicker;
    SheetHooks().DisplayFieldChooser = &displayFieldChooser;
    SheetHooks().PictureEditor = &pictureEditor;
}
