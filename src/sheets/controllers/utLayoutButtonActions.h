#pragma once

class TCustomField;
class TCustomSheet;
class TqxDBTextBtn;

// Gives a text button of a sheet layout the click action of its style, pointed at its
// field (binding pass of the sheet):
//   qxbsRefresh      the field is cleared and calculated again
//   qxbsImpdata,     detail rows are imported into / exported from a detail table
//   qxbsExpData      (kinds 102 and 116 only)
//   qxbsCustomEx     "setdisplayfield": the columns a detail grid shows are chosen;
//                    any other ProcName: the function of an outside library is called
//                    (DLLName and ProcName both needed)
//   qxbsImpDocRel    the document relation window for the document named in AppInfo
//   qxbsParcelCode   the list selection window on the list table named by ProcName;
//                    the chosen text becomes the field's value
// The other styles have no action. A button without a field keeps none.
void BindTextButton(TqxDBTextBtn* button, TCustomField* field, TCustomSheet* sheet);
