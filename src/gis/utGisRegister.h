#pragma once

// Gives the sheets what the coordinate library adds: the map control for the layout
// class TQXGISControl and the actions of the layouts' command buttons. Run once at
// start-up, after the sheet classes are registered.
void RegisterGisClasses();
