#include "QvLibC/ChartView/QvOverlayVectors.h"

#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geometry/QvDoubleToInteger.h"
#include "QvLibC/Geodesy/QvGeocentric.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geometry/QvMatrixTransforms.h"
#include "QvLibC/Geometry/QvPoint3D.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOverlayVectorsMinKnots = 0.1;
constexpr float kOverlayVectorsMaxPixels = 300.0f;
constexpr float kOverlayVectorsBarbAngle = 2.6179940f;   // 150 degrees
constexpr float kOverlayVectorsBarbShare = 0.2f;
constexpr double kOverlayVectorsMinPath = 15.0;          // pixels
constexpr double kOverlayVectorsMinTickSpacing = 5.0;    // pixels
constexpr double kOverlayVectorsDashesPerPixel = 0.125;  // one dash and gap every 8 px
constexpr double kOverlayVectorsGapShare = 0.375;        // of each step, before its dash
constexpr double kOverlayVectorsMaxTurn = kPi / 4.0;
// Pixels around the bitmap that an antialiased line still touches.
constexpr double kOverlayVectorsReachMargin = 2.0;

// How near and how far the bitmap (with the margin) lies from a pixel.
struct OverlayVectorsReach {
    double nearest;
    double farthest;
};

OverlayVectorsReach OverlayVectorsReachFrom(const CBmp32& bitmap, const CPoint2D& pixel)
{
    const double left = -kOverlayVectorsReachMargin;
    const double top = -kOverlayVectorsReachMargin;
    const double right = bitmap.Width() + kOverlayVectorsReachMargin;
    const double bottom = bitmap.Height() + kOverlayVectorsReachMargin;
    const double outsideX = std::max({left - pixel.x, 0.0, pixel.x - right});
    const double outsideY = std::max({top - pixel.y, 0.0, pixel.y - bottom});
    const double acrossX = std::max(std::fabs(pixel.x - left), std::fabs(pixel.x - right));
    const double acrossY = std::max(std::fabs(pixel.y - top), std::fabs(pixel.y - bottom));
    return {std::hypot(outsideX, outsideY), std::hypot(acrossX, acrossY)};
}

// The dashes to draw, first to last (the loops run from last down to first).
struct OverlayVectorsDashes {
    int32_t first;
    int32_t last;
};

// Dash k covers the path from (k + gap share) to (k + 1) steps. Only those
// between `nearSteps` and `farSteps` steps from the start can reach the
// bitmap; the others are skipped rather than drawn one by one, as a path of
// absurd speed (a target whose reports jump across the globe) has millions.
// One dash of slack at either end.
OverlayVectorsDashes OverlayVectorsDashesWithin(int32_t dashes, double nearSteps, double farSteps)
{
    const double first = std::clamp(std::floor(nearSteps) - 1.0, 0.0, static_cast<double>(dashes));
    const double last = std::clamp(std::ceil(farSteps) + 1.0, -1.0, static_cast<double>(dashes - 1));
    return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

// The position turned about the centre by `angle` (clockwise on the screen).
CPoint2D OverlayVectorsTurned(const CPoint2D& position, const CPoint2D& centre, double angle)
{
    CPoint2D out;
    RotatePointAround(out, position, centre, std::sin(angle), std::cos(angle));
    return out;
}

// The turn centre's pixel: north and east metres in the object's frame,
// through geocentric coordinates to the frame's ellipsoid and the view.
CPoint2D OverlayVectorsTurnCentre(const CGeodeticCalibration& calibration, const CCoordinateSystem& frame,
                                  const CNavMsgMotion& motion)
{
    CPoint3D geocentric;
    TransformPoint3D(geocentric, CPoint3D{motion.centreNorth, motion.centreEast, 0.0}, frame.fromLocal);
    CGeoPos3 position;
    GeocentricToGeodetic(position, geocentric, *frame.datum->ellipsoid);
    CPoint2D pixel;
    calibration.GeoToPixel(pixel, {position.latitude, position.longitude});
    return pixel;
}

void OverlayVectorsArc(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CVectorScale& scale,
                       const CPoint2D& pixel, const CCoordinateSystem& frame, const CNavMsgMotion& motion,
                       double pixelSpeed, double pathLength, double northAngle, uint32_t colour)
{
    const CPoint2D centre = OverlayVectorsTurnCentre(calibration, frame, motion);
    // The circle drawn: its radius is the start's distance from the centre.
    const double drawnRadius = std::hypot(pixel.x - centre.x, pixel.y - centre.y);
    if (!std::isfinite(drawnRadius)) return;
    const double radius = std::fabs(pixelSpeed / motion.turnRate);
    const double turn = std::clamp(static_cast<double>(scale.SegmentCount) * motion.turnRate * scale.SegmentTime,
                                   -kOverlayVectorsMaxTurn, kOverlayVectorsMaxTurn);
    // No more dashes than twice the drawn arc's length holds: a centre far
    // from where the speed and turn rate put it (values beyond any vessel)
    // would otherwise cut a short arc into millions of invisible dashes.
    const double drawnDashes = drawnRadius * std::fabs(turn) * kOverlayVectorsDashesPerPixel * 2.0 + 2.0;
    const int32_t dashes = SaturatingDoubleToInt32(
        std::min(std::min(pathLength, radius * kPi / 4.0) * kOverlayVectorsDashesPerPixel, drawnDashes));
    if (dashes <= 0) return;
    const double step = turn / dashes;
    // A point turned by t lies 2 r sin(t / 2) from the start; the nearest
    // point of a dash is its first end (the turn stays below 45 degrees).
    OverlayVectorsDashes drawn{0, dashes - 1};
    if (drawnRadius > 0.0 && step != 0.0) {
        const OverlayVectorsReach reach = OverlayVectorsReachFrom(bitmap, pixel);
        const auto turnAt = [&](double distance) { return 2.0 * std::asin(std::min(1.0, distance / (2.0 * drawnRadius))); };
        drawn = OverlayVectorsDashesWithin(dashes, turnAt(reach.nearest) / std::fabs(step),
                                           turnAt(reach.farthest) / std::fabs(step));
    }
    for (int32_t k = drawn.last; k >= drawn.first; --k)
        bitmap.DrawLineAA(OverlayVectorsTurned(pixel, centre, k * step + kOverlayVectorsGapShare * step),
                          OverlayVectorsTurned(pixel, centre, k * step + step), colour);

    const double segmentTurn = static_cast<double>(scale.SegmentTime) * motion.turnRate;
    if (std::fabs(segmentTurn) * radius < kOverlayVectorsMinTickSpacing) return;
    const double tick = static_cast<double>(ScaleX(3));
    const int32_t ticks = std::max(0, SaturatingDoubleToInt32(turn / segmentTurn));
    for (int32_t j = 1; j <= ticks; ++j) {
        const CPoint2D q = OverlayVectorsTurned(pixel, centre, j * segmentTurn);
        const double across = NormalizeAngle(motion.course + j * segmentTurn + northAngle + kPi / 2.0);
        const double s = std::sin(across);
        const double c = std::cos(across);
        bitmap.DrawLineAA({q.x - tick * s, q.y + tick * c}, {q.x + tick * s, q.y - tick * c}, colour);
    }
}

void OverlayVectorsStraight(CBmp32& bitmap, const CVectorScale& scale, const CPoint2D& pixel,
                            const CNavMsgMotion& motion, double pathLength, double northAngle, uint32_t colour)
{
    const double direction = NormalizeAngle(motion.course + northAngle);
    const CPoint2D e{std::sin(direction), -std::cos(direction)};
    const int32_t dashes = SaturatingDoubleToInt32(pathLength * kOverlayVectorsDashesPerPixel);
    if (dashes <= 0) return;
    const double step = pathLength / dashes;
    const auto along = [&](double distance) { return CPoint2D{pixel.x + distance * e.x, pixel.y + distance * e.y}; };
    const OverlayVectorsReach reach = OverlayVectorsReachFrom(bitmap, pixel);
    if (!std::isfinite(reach.farthest)) return;
    const OverlayVectorsDashes drawn = OverlayVectorsDashesWithin(dashes, reach.nearest / step, reach.farthest / step);
    for (int32_t k = drawn.last; k >= drawn.first; --k)
        bitmap.DrawLineAA(along(k * step + kOverlayVectorsGapShare * step), along(k * step + step), colour);

    if (scale.SegmentCount <= 0) return;
    const double spacing = pathLength / scale.SegmentCount;
    if (spacing < kOverlayVectorsMinTickSpacing) return;
    const double tick = static_cast<double>(ScaleX(3));
    const CPoint2D across{tick * std::cos(direction), tick * std::sin(direction)};
    for (int32_t j = scale.SegmentCount; j >= 1; --j) {
        const CPoint2D q = along(j * spacing);
        bitmap.DrawLineAA({q.x + across.x, q.y + across.y}, {q.x - across.x, q.y - across.y}, colour);
    }
}

} // namespace

bool DrawVectorArrow(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CPoint2D& pixel, float east,
                     float north, uint32_t colour, float factor, const CVectorScale& scale)
{
    const float length = std::sqrt(east * east + north * north);
    if (!(ConvertQuantity(length, kUnitMetrePerSecond, kUnitKnot) >= kOverlayVectorsMinKnots)) return false;

    const float northAngle = static_cast<float>(calibration.GetNorthAngle(pixel));
    float sine = 0.0f;
    float cosine = 0.0f;
    SinCosF(-northAngle, sine, cosine);
    CPoint2F v;
    RotateVectorF(v, {east, north}, sine, cosine);
    DivideVectorF(v, factor);
    const float pixels = VectorLengthF(v);
    if (scale.FixedMode == 0 && pixels > kOverlayVectorsMaxPixels) ScaleVectorF(v, kOverlayVectorsMaxPixels / pixels);

    // Screen y grows downward: a north vector points up.
    const CPoint2D tail{pixel.x - v.x / 2.0, pixel.y + v.y / 2.0};
    const CPoint2D head{pixel.x + v.x / 2.0, pixel.y - v.y / 2.0};
    bitmap.DrawLineAA(tail, head, colour);
    for (const float angle : {kOverlayVectorsBarbAngle, -kOverlayVectorsBarbAngle}) {
        CPoint2F barb;
        RotateVectorByAngleF(barb, v, angle);
        bitmap.DrawLineAA(head, {head.x + kOverlayVectorsBarbShare * barb.x, head.y - kOverlayVectorsBarbShare * barb.y},
                          colour);
    }
    return true;
}

void DrawPredictedPath(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CVectorScale& scale,
                       const CPoint2D& pixel, const CCoordinateSystem& localFrame, const CNavMsgMotion& motion,
                       uint32_t colour)
{
    const double seconds = static_cast<double>(scale.SegmentCount) * scale.SegmentTime;
    const double pixelSpeed = motion.speed / static_cast<double>(scale.ViewScale);
    const double pathLength = seconds * pixelSpeed;
    // Also false for NaN and an infinite path (a view scale of 0).
    if (!(pathLength >= kOverlayVectorsMinPath && std::isfinite(pathLength))) return;
    const double northAngle = calibration.GetNorthAngle(pixel);
    if (motion.turnRate != 0.0f) {
        if (localFrame.datum == nullptr || localFrame.datum->ellipsoid == nullptr) return;
        OverlayVectorsArc(bitmap, calibration, scale, pixel, localFrame, motion, pixelSpeed, pathLength, northAngle,
                          colour);
    } else {
        OverlayVectorsStraight(bitmap, scale, pixel, motion, pathLength, northAngle, colour);
    }
}
