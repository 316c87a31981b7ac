#pragma once

#include "platform/utComponentTree.h"

#include <QList>
#include <vector>

class TCustomField;

// The plain layout a sheet falls back on when its stored layout cannot be read: for
// every field of the main record that is shown, in configuration order, a label with
// its description and a control bound to it (a grid for a detail table, a check box
// for a check field, an edit otherwise), one under the other. The clerk can fill and
// save the case with it; it is built by the form builder like any stored layout.
std::vector<TStreamComponent> PlainLayout(const QList<TCustomField*>& fields);
