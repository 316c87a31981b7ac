#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One boundary point of a parcel: its coordinates and its label (point number).
struct TqxPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
    QString Label;
};

// A rectangle of world coordinates; empty until something is added.
struct TGisExtent {
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
    bool Valid = false;

    void Add(double x, double y);
    void Add(const TGisExtent& other);
    double Width() const { return Valid ? MaxX - MinX : 0; }
    double Height() const { return Valid ? MaxY - MinY : 0; }
};

// One ring of a boundary: the index of its first point and whether it is a hole.
struct TqxRing {
    int Start = 0;
    bool Hole = false;
};

// Where the rings of a boundary start, from the point kinds of its rows: the first
// ring starts at 0, and a kind "+", "-", "D" or "E" on a row other than the last ends
// its ring, so that the next point starts a new one.
QList<int> RingStartsFromKinds(const QStringList& kinds);

// The rings of a boundary of `count` points as [first, end) index pairs.
QList<QPair<int, int>> RingRanges(const QList<int>& starts, int count);

// Shoelace area of the points [first, end), the ring closing on its own.
double RingArea(const QList<TqxPoint>& points, int first, int end);

// An area rounded to two decimals, half up (the 0.00001 added before the cut keeps
// values such as 0.125 from falling to 0.12 through binary representation).
double RoundArea(double area);

// Area text of the map's status bar: "面积：" + the area with two decimals + "平方米".
QString AreaText(double area);

// The fixed notation of the program's "%f" format texts: two decimals.
QString FormatFixed(double value);
