// QvCalibrationValidation.cpp: the rules, each table row in the order its
// kind tests them.
#include "QvLibC/Geodesy/QvCalibrationValidation.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Geometry/QvVectorMath.h"

#include <cmath>
#include <initializer_list>

namespace {

// ---------------------------------------------------------------------------
// Coordinate system

enum class Rule { DatumKnown, K0, Lat0, Lat1, Lat2, Long0, RDDatum, End };

constexpr double kMinK0 = 0.001;
constexpr double kMaxK0 = 1000.0;

// Rules in order for kinds 0 to 8; Rule::End closes each row. Kind 0 and any
// kind beyond the table are unknown projections.
constexpr Rule kRules[][6] = {
    /* 0 */ {Rule::End},
    /* 1 */ {Rule::DatumKnown, Rule::Long0, Rule::End},
    /* 2 */ {Rule::DatumKnown, Rule::K0, Rule::Lat0, Rule::Long0, Rule::End},
    /* 3 */ {Rule::DatumKnown, Rule::Lat1, Rule::Long0, Rule::End},
    /* 4 */ {Rule::DatumKnown, Rule::Lat1, Rule::Lat2, Rule::Lat0, Rule::Long0, Rule::End},
    /* 5 */ {Rule::DatumKnown, Rule::Lat1, Rule::Long0, Rule::End},
    /* 6 */ {Rule::DatumKnown, Rule::K0, Rule::Lat1, Rule::Long0, Rule::End},
    /* 7 */ {Rule::RDDatum, Rule::End},
    /* 8 */ {Rule::DatumKnown, Rule::K0, Rule::Lat1, Rule::Long0, Rule::End},
};
constexpr uint32_t kKindCount = sizeof kRules / sizeof kRules[0];

// NaN is never within.
bool Within(double value, double low, double high) { return value >= low && value <= high; }

bool DatumKnown(const CDatum* datum)
{
    if (datum == nullptr || GeodeticDatabase == nullptr || GeodeticDatabase->DatumTable() == nullptr)
        return false;
    return GeodeticDatabase->DatumTable()->IsKnownDatum(datum);
}

// 0 when the rule passes, else its error code.
int32_t CheckRule(Rule rule, const CCoordinateSystem& s)
{
    switch (rule) {
    case Rule::DatumKnown: return DatumKnown(s.datum) ? 0 : ErrDatumInvalid;
    case Rule::K0: return Within(s.k0, kMinK0, kMaxK0) ? 0 : ErrCalibK0;
    case Rule::Lat0: return Within(s.lat0, -kPi, kPi) ? 0 : ErrCalibLat0;
    case Rule::Lat1: return Within(s.lat1, -kPi, kPi) ? 0 : ErrCalibLat1;
    case Rule::Lat2: return Within(s.lat2, -kPi, kPi) ? 0 : ErrCalibLat2;
    case Rule::Long0: return Within(s.long0, -kTwoPi, kTwoPi) ? 0 : ErrCalibLong0;
    case Rule::RDDatum: return (s.datum != nullptr && s.datum == RDOldDatum) ? 0 : ErrDatumInvalid;
    case Rule::End: break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Points

constexpr double kMinAxisFraction = 0.02;
constexpr double kWeakAxisFraction = 0.25;
constexpr double kMinAreaFraction = 1.0 / 512.0;
constexpr double kWeakAreaFraction = 1.0 / 16.0;

int32_t CheckSize(int32_t width, int32_t height)
{
    if (width <= 0) return ErrCalibWidth;
    if (height <= 0) return ErrCalibHeight;
    return 0;
}

bool RunOppositeWays(double p0, double p1, double g0, double g1)
{
    return !((p0 < p1 && g0 < g1) || (p0 > p1 && g0 > g1));
}

bool RunSameWay(double p0, double p1, double g0, double g1)
{
    return !((p0 < p1 && g0 > g1) || (p0 > p1 && g0 < g1));
}

// A chart file can hold any bits in its calibration points; an infinite or
// NaN point makes every later conversion NaN, so it is refused here, where
// loading a chart checks its points, with the code the calibration itself
// gives for reference points it cannot use.
bool AllFinite(std::initializer_list<CPoint2D> points)
{
    for (const CPoint2D& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    return true;
}

bool AnyTwoEqual(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c)
{
    return PointsEqual(a, b) || PointsEqual(b, c) || PointsEqual(a, c);
}

} // namespace

void ValidateCoordinateSystem(const CCoordinateSystem& system, int32_t& error)
{
    if (system.type != CoordinateSystemType::Projection) {
        error = ErrCoordinateSystem;
        return;
    }
    const uint32_t kind = static_cast<uint32_t>(system.kind);
    if (kind == 0 || kind >= kKindCount) {
        error = ErrProjectionUnknown;
        return;
    }
    error = 0;
    for (const Rule* rule = kRules[kind]; *rule != Rule::End && error == 0; ++rule)
        error = CheckRule(*rule, system);
}

bool ValidateCalibrationPoints2(const CPoint2D& p0, const CPoint2D& p1, const CPoint2D& g0,
                                const CPoint2D& g1, int32_t width, int32_t height, int32_t& error)
{
    error = CheckSize(width, height);
    if (error != 0) return false;
    if (!AllFinite({p0, p1, g0, g1})) {
        error = ErrCalibPointsTooClose;
        return false;
    }
    const double xFraction = std::fabs(p0.x - p1.x) / width;
    const double yFraction = std::fabs(p0.y - p1.y) / height;
    if (p0.x == p1.x || p0.y == p1.y)
        error = ErrCalibSamePixel;
    else if (g0.x == g1.x || g0.y == g1.y)
        error = ErrCalibSameProjected;
    else if (!RunOppositeWays(p0.y, p1.y, g0.y, g1.y))
        error = ErrCalibUpsideDown;
    else if (!RunSameWay(p0.x, p1.x, g0.x, g1.x))
        error = ErrCalibMirrored;
    else if (!(xFraction >= kMinAxisFraction) || !(yFraction >= kMinAxisFraction))
        error = ErrCalibPointsTooClose;   // written so that a NaN coordinate fails too
    if (error != 0) return false;
    return xFraction < kWeakAxisFraction || yFraction < kWeakAxisFraction;
}

bool ValidateCalibrationPoints3(const CPoint2D& p0, const CPoint2D& p1, const CPoint2D& p2,
                                const CPoint2D& g0, const CPoint2D& g1, const CPoint2D& g2,
                                int32_t width, int32_t height, int32_t& error)
{
    error = CheckSize(width, height);
    if (error != 0) return false;
    if (!AllFinite({p0, p1, p2, g0, g1, g2})) {
        error = ErrCalibPointsTooClose;
        return false;
    }
    if (AnyTwoEqual(p0, p1, p2)) {
        error = ErrCalibSamePixel;
        return false;
    }
    if (AnyTwoEqual(g0, g1, g2)) {
        error = ErrCalibSameProjected;
        return false;
    }
    // The image area as a 64-bit product: width x height of two int32
    // values can pass 2^31.
    const double imageArea = static_cast<double>(static_cast<int64_t>(width) * height);
    const double areaFraction = TriangleArea(p0, p1, p2) / imageArea;
    if (!(areaFraction >= kMinAreaFraction)) {
        error = ErrCalibPointsTooClose;
        return false;
    }
    return areaFraction < kWeakAreaFraction;
}

bool PointsEqual(const CPoint2D& a, const CPoint2D& b)
{
    return a.x == b.x && a.y == b.y;
}
