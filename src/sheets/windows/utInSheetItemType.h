#pragma once

#include "data/utRecData.h"

// Action 201: fill the input sheets of the case in the case window.
class TInSheetItemType : public TActItemType {
public:
    bool Execute() override;
    bool CanExecute(int flags) override;
};

// Registers the sheet library's classes (item types) by name.
void RegisterSheetClasses();
