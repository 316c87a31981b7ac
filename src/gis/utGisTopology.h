#pragma once

#include "gis/utGisGeometry.h"

#include <QList>
#include <QStringList>

// Shape checks of a parcel's boundary, done with GEOS. Points are the rows of the
// boundary table in order (point i is row i + 1); rings start where `starts` says.

// Which rings are holes: a ring lying inside an odd number of the other rings (an
// island in a hole is land again). Rings that cannot form an area are never holes.
QList<bool> HoleRings(const QList<TqxPoint>& points, const QList<int>& starts);

// What is wrong with the rings, one line each naming the rows: the same point twice in
// a row, a ring with fewer than three different points, edges of a ring that cross or
// touch each other. A last point equal to its ring's first closes the ring and is not
// reported. Empty when every ring is a simple polygon.
QStringList CheckRings(const QList<TqxPoint>& points, const QList<int>& starts);
