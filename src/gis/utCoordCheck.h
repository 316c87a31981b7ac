#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The reference systems the coordinate check knows, recognised by a part of the case's
// coordinate-system text: "54" and "87". Any other system is not checked.
enum class TCoordSystem { Other, System54, System87 };

TCoordSystem CoordSystemOf(const QString& systemText);

// Ranges of absolute coordinates. The upper X bound of system "87" is the one its
// control-point message names.
struct TCoordRange {
    double Min;
    double Max;
    bool Contains(double v) const { return v >= Min && v <= Max; }
};
constexpr TCoordRange kX54{500000, 800000};
constexpr TCoordRange kY54{2500000, 3000000};
constexpr TCoordRange kX87{800000, 900000};
constexpr TCoordRange kY87{2500000, 2600000};

// The largest power of ten that divides the value taken as the nearest integer (1 for
// values that no 10 divides, and for 0).
double LargestPowerOfTen(double value);

// One boundary point as read from its row: either coordinate may be empty.
struct TCoordRow {
    std::optional<double> X;
    std::optional<double> Y;
};

// What the check is given: the system text, the control point's offsets (0 when the
// case has none), the rows in table order and whether the grid shows Y before X.
struct TCoordCheckInput {
    QString SystemText;
    double OffsetX = 0;
    double OffsetY = 0;
    QList<TCoordRow> Rows;
    bool YColumnFirst = false;
};

// The check's findings. A wrong control point is reported alone and ends the check;
// otherwise every empty or wrong row gives one message.
struct TCoordCheckResult {
    QString ControlPointError;
    QStringList RowMessages;
    bool Passed() const { return ControlPointError.isEmpty() && RowMessages.isEmpty(); }
    // Every message for one dialog, a line each.
    QString Text() const;
};

TCoordCheckResult CheckCoordinates(const TCoordCheckInput& input);

// Whether a row's coordinates are wrong for the system, relative to the offsets when
// these are not 0.
bool RowIsBad(TCoordSystem system, double x, double y, double offsetX, double offsetY);
