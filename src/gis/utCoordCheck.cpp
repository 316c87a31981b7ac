/*
 * Decides whether the boundary points of a case fit its coordinate system. CheckCoordinates picks
 * the system from the text and tests the control point's offsets first, stopping there if they are
 * out of range. Each complete row then goes to RowIsBad, which has AxisIsBad test X and Y
 * separately against that system's ranges.
 */
#include "utCoordCheck.h"

#include "gis/utGisGeometry.h"

#include <cmath>

TCoordSystem CoordSystemOf(const QString& systemText) {
    // "54" is looked for first, so a text holding both numbers counts as System54.
    if (systemText.contains(QLatin1String("54")))
        return TCoordSystem::System54;
    if (systemText.contains(QLatin1String("87")))
        return TCoordSystem::System87;
    return TCoordSystem::Other;
}

double LargestPowerOfTen(double value) {
    // llround has no defined result beyond the range of long long, so such values and non-finite
    // ones answer 1 before the conversion.
    if (!std::isfinite(value) || std::fabs(value) >= 9e18)
        return 1;
    long long v = std::llround(std::fabs(value));
    double power = 1;
    // 2500000 loses five zeros and gives 100000. A 0 must not enter the loop: it stays 0 and the
    // loop would not end.
    while (v != 0 && v % 10 == 0) {
        v /= 10;
        power *= 10;
    }
    return power;
}

namespace {

// One axis of a row. A relative value must stay below the power of ten its offset
// is a multiple of (the offset's zeros are where the relative digits go), and the sum
// must lie in the system's range. In system "87" a control point on the lower bound
// of its range must also be left by more than 10000.
bool AxisIsBad(TCoordSystem system, double value, double offset, const TCoordRange& range) {
    // Without an offset the value is taken as absolute.
    if (offset == 0)
        return !range.Contains(value);
    // With offset 2500000 in kY54, 45000 passes (sum 2545000, below 100000), while 150000 fails
    // although its sum 2650000 is in range.
    if (!range.Contains(offset + value) || !(value < LargestPowerOfTen(offset)))
        return true;
    return system == TCoordSystem::System87 && offset == range.Min && !(value > 10000);
}

} // namespace

bool RowIsBad(TCoordSystem system, double x, double y, double offsetX, double offsetY) {
    switch (system) {
    case TCoordSystem::System54:
        return AxisIsBad(system, x, offsetX, kX54) || AxisIsBad(system, y, offsetY, kY54);
    case TCoordSystem::System87:
        return AxisIsBad(system, x, offsetX, kX87) || AxisIsBad(system, y, offsetY, kY87);
    // Rows of an unknown system pass here; CheckCoordinates still reports their empty cells.
    case TCoordSystem::Other:
        break;
    }
    return false;
}

QString TCoordCheckResult::Text() const {
    if (!ControlPointError.isEmpty())
        return ControlPointError;
    return RowMessages.join(QStringLiteral("\r\n"));
}

TCoordCheckResult CheckCoordinates(const TCoordCheckInput& input) {
    TCoordCheckResult result;
    const TCoordSystem system = CoordSystemOf(input.SystemText);
    const double ox = input.OffsetX;
    const double oy = input.OffsetY;
    if (system == TCoordSystem::System54 &&
        ((ox != 0 && !kX54.Contains(ox)) || (oy != 0 && !kY54.Contains(oy)))) {
        result.ControlPointError = QStringLiteral("控制点坐标不正确");
        return result;
    }
    if (system == TCoordSystem::System87 &&
        ((ox != 0 && !kX87.Contains(ox)) || (oy != 0 && !kY87.Contains(oy)))) {
        result.ControlPointError = QStringLiteral("控制点坐标不正确(x:800000~900000, y:2500000~2600000)");
        return result;
    }
    for (int i = 0; i < input.Rows.size(); ++i) {
        const TCoordRow& row = input.Rows.at(i);
        const int n = i + 1;
        if (!row.X || !row.Y) {
            result.RowMessages << QStringLiteral("明细表中第") + QString::number(n) +
                                      QStringLiteral("行坐标字段为空");
            continue;
        }
        if (!RowIsBad(system, *row.X, *row.Y, ox, oy))
            continue;
        // The message follows the grid's column order, whereas RowIsBad takes X first.
        const double first = input.YColumnFirst ? *row.Y : *row.X;
        const double second = input.YColumnFirst ? *row.X : *row.Y;
        result.RowMessages << QStringLiteral("明细表中第 %1 行坐标字段内容(%2, %3)不正确")
                                  .arg(n)
                                  .arg(FormatFixed(first), FormatFixed(second));
    }
    return result;
}
