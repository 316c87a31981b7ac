/*
 * Finds the page shown from the 1-based CurPage, and a page's 0-based position by comparing
 * pointers.
 */
#include "utImpDoc.h"

TImpDocPage* TImpDoc::CurrentPage() const {
    if (CurPage < 1 || CurPage > Pages.size())
        return nullptr;
    return Pages.at(CurPage - 1).get();
}

int TImpDoc::IndexOfPage(const TImpDocPage* page) const {
    for (int i = 0; i < Pages.size(); ++i)
        if (Pages.at(i).get() == page)
            return i;
    return -1;
}
