#pragma once

#include "gis/utGisGeometry.h"
#include "sheets/controllers/utQxButtonActions.h"

#include <QList>
#include <QString>

class TCustomField;
class TCustomSheet;
class TPreviewLandForm;
class TqxGisMapControl;

// Field kinds (InFieldTypeID) that give the fields of a sheet their part in the
// coordinate commands.
enum TCoordFieldKind {
    fkCoordinate = 205,   // IntInfo 1: X, 2: Y of a boundary point (detail column)
    fkPointLabel = 208,   // the point's label (detail column)
    fkCoordSystem = 209,  // the case's coordinate system (text)
    fkControlPoint = 210, // IntInfo 1: X, 2: Y offset of the control point
    fkPointKind = 211,    // the point's kind: "+", "-", "D" or "E" end a ring
};

// The fields of a sheet that the coordinate commands work with; null when the sheet
// has none of that role.
struct TCoordFields {
    TCustomField* Grid = nullptr; // the detail table whose grid shows the points
    TCustomField* X = nullptr;
    TCustomField* Y = nullptr;
    TCustomField* Label = nullptr;
    TCustomField* Kind = nullptr;
    TCustomField* System = nullptr;
    TCustomField* OffsetX = nullptr;
    TCustomField* OffsetY = nullptr;
    TCustomField* DwgFile = nullptr;

    static TCoordFields Of(const TCustomSheet& sheet);
};

// What the command buttons (TqxButton) of sheet layouts do, by their ClickStyle:
//   qxCheckCoord     the boundary points are checked against the case's coordinate
//                    system; relative coordinates can then be made absolute
//   qxPreviewLand    the boundary is drawn in the layout's map control, or in the
//                    preview window when the layout has none
//   qxBsCustomClick  with CantonInfo.TypeName "LinkageEditBtn": fields are filled from
//                    an entry of a list table and its ancestors
// The other styles have nothing beyond the layout's own click.
class TCoordButtonActions : public IqxButtonActions {
public:
    void ButtonClick(TqxButton& button, TCustomSheet& sheet) override;

    static void CheckCoord(TCustomSheet& sheet);
    static void PreviewLand(TqxButton& button, TCustomSheet& sheet);
    static void LinkFields(TqxButton& button, TCustomSheet& sheet);

    // The preview window a button has open, or null.
    static TPreviewLandForm* PreviewWindow(const TqxButton& button);
    // The map control of a sheet's layout, or null.
    static TqxGisMapControl* LayoutMap(const TCustomSheet& sheet);
};

// Draws a boundary into a map: a new layer in the parcel's colours holding one closed
// line with the points' rings, holes found among them.
void AddParcel(TqxGisMapControl& map, const QList<TqxPoint>& points, const QList<int>& ringStarts);
