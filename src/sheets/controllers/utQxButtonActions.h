#pragma once

#include "platform/qxServices.h"

class TCustomSheet;
class TqxButton;

// What the command buttons (TqxButton) of sheet layouts do beyond the layout's own
// click: checking and drawing a parcel's boundary points and linking fields from a
// list belong to the coordinate library, which sits above the sheets and installs its
// implementation at start-up. Until one is installed the buttons do nothing more.
class IqxButtonActions {
public:
    virtual ~IqxButtonActions() = default;
    // The button was clicked on the sheet whose layout holds it.
    virtual void ButtonClick(TqxButton& button, TCustomSheet& sheet) = 0;
};

// Installed by the coordinate library as TService<IqxButtonActions>.

// The binding pass: every click of the button goes to the installed actions together
// with the button's sheet. The actions are looked up at the click, so the order in
// which sheets load and libraries register does not matter.
void BindqxButton(TqxButton* button, TCustomSheet* sheet);
