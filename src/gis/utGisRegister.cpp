/*
 * Makes the map control and the button actions available to sheet layouts.
 */
#include "utGisRegister.h"

#include "gis/qxGisMap.h"
#include "gis/utCoordButtons.h"
#include "sheets/controls/utLayoutClasses.h"

void RegisterGisClasses() {
    TLayoutClassRegistry::Instance().Register(QStringLiteral("TQXGISControl"),
                                              [](QWidget* parent) { return new TqxGisMapControl(parent); });
    // Static because Set is given only its address, so the object must outlive this call.
    static TCoordButtonActions actions;
    TService<IqxButtonActions>::Set(&actions);
}
