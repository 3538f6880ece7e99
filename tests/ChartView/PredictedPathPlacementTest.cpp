// Where the own-ship and AIS layers put a predicted path, checked against
// positions that GeographicLib computes: the geodesic from the start along
// the course for speed x vector time (straight), or the turn about the
// motion's centre in a local east-north frame (turning), projected with
// GeographicLib's transverse Mercator and the view's affine written out
// here. The path is what one picture with the path has more than the same
// picture without it.
#include "QvLibC/ChartView/QvAisTargetLayer.h"
#include "QvLibC/ChartView/QvOwnShipLayer.h"
#include "QvLibC/ChartView/QvScreenItemArray.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvAisShip.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "tests/ChartView/ShipLayersTestSupport.h"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LocalCartesian.hpp>
#include <GeographicLib/TransverseMercator.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kPathPi = 3.14159265358979323846;
constexpr double kPathDegree = kPathPi / 180.0;
constexpr int32_t kPathWidth = 240;
constexpr int32_t kPathHeight = 320;
constexpr double kPathMetresPerPixel = 2.0;
constexpr double kPathNorthAngle = 0.3;        // true north, clockwise from screen up
constexpr double kPathVectorSeconds = 600.0;   // the vector scale's 5 x 120 s
const CGeoPos kPathCentre{53.0 * kPathDegree, 4.8 * kPathDegree};
// How far from its ideal line an anti-aliased line one pixel wide still
// tints a pixel's centre: half the width plus half a pixel's diagonal.
constexpr double kPathSpread = 0.5 + 0.7072;

// The test view of ShipLayersView, computed without our projection code:
// GeographicLib's transverse Mercator (scale 1 on the centre's meridian,
// northings from the centre's parallel), then pixels of 2 m with true north
// turned 0.3 rad clockwise from screen up.
CPoint2D PathOraclePixel(double latitudeDeg, double longitudeDeg)
{
    const GeographicLib::TransverseMercator tm(GeographicLib::Constants::WGS84_a(),
                                               GeographicLib::Constants::WGS84_f(), 1.0);
    const double lon0 = kPathCentre.longitude / kPathDegree;
    double x0 = 0.0, y0 = 0.0, x = 0.0, y = 0.0;
    tm.Forward(lon0, kPathCentre.latitude / kPathDegree, lon0, x0, y0);
    tm.Forward(lon0, latitudeDeg, longitudeDeg, x, y);
    const double east = x - x0, north = y - y0;
    const double c = std::cos(kPathNorthAngle), s = std::sin(kPathNorthAngle);
    return {(kPathWidth - 1) / 2.0 + (east * c + north * s) / kPathMetresPerPixel,
            (kPathHeight - 1) / 2.0 + (east * s - north * c) / kPathMetresPerPixel};
}

// One path: where it starts, how it moves, and where GeographicLib puts its
// end and (turning) its centre.
struct PathMotion {
    CPoint2D start;            // view pixel of the object
    float course = 0.0f;       // radians true
    float speed = 0.0f;        // m/s
    float turnRate = 0.0f;     // rad/s, clockwise positive
};

struct PathOracle {
    CPoint2D start;
    CPoint2D end;
    CPoint2D centre;           // turning only
    double turn = 0.0;         // radians, clockwise positive; 0 straight
};

// The motion record the layers read: the turn centre to starboard (for a
// positive rate), speed / rate metres from the object.
CNavMsgMotion PathMotionRecord(const PathMotion& m)
{
    CNavMsgMotion motion;
    motion.course = m.course;
    motion.speed = m.speed;
    motion.turnRate = m.turnRate;
    if (m.turnRate != 0.0f) {
        const double radius = static_cast<double>(m.speed) / m.turnRate;
        motion.centreNorth = -radius * std::sin(m.course);
        motion.centreEast = radius * std::cos(m.course);
    }
    return motion;
}

PathOracle PathOracleOf(const CGeoPos& position, const PathMotion& m)
{
    const double lat = position.latitude / kPathDegree, lon = position.longitude / kPathDegree;
    PathOracle oracle;
    oracle.start = PathOraclePixel(lat, lon);
    double lat2 = 0.0, lon2 = 0.0;
    if (m.turnRate == 0.0f) {
        GeographicLib::Geodesic::WGS84().Direct(lat, lon, m.course / kPathDegree, m.speed * kPathVectorSeconds, lat2,
                                                lon2);
        oracle.end = PathOraclePixel(lat2, lon2);
        return oracle;
    }
    // At most 45 degrees of turn over the vector time.
    oracle.turn = std::clamp(m.turnRate * kPathVectorSeconds, -kPathPi / 4.0, kPathPi / 4.0);
    const CNavMsgMotion motion = PathMotionRecord(m);
    const double ce = motion.centreEast, cn = motion.centreNorth;
    // The object relative to the centre, turned clockwise (seen from above).
    const double c = std::cos(oracle.turn), s = std::sin(oracle.turn);
    const double e = -ce * c + -cn * s, n = ce * s + -cn * c;
    const GeographicLib::LocalCartesian local(lat, lon, 0.0);
    double h = 0.0;
    local.Reverse(ce + e, cn + n, 0.0, lat2, lon2, h);
    oracle.end = PathOraclePixel(lat2, lon2);
    local.Reverse(ce, cn, 0.0, lat2, lon2, h);
    oracle.centre = PathOraclePixel(lat2, lon2);
    return oracle;
}

// A pixel that the path changed, with how much (0 to 1).
struct PathInkPixel {
    CPoint2D p;
    double weight;
};

std::vector<PathInkPixel> PathInk(const CBmp32& without, const CBmp32& with)
{
    std::vector<PathInkPixel> ink;
    for (int32_t y = 0; y < with.Height(); ++y)
        for (int32_t x = 0; x < with.Width(); ++x) {
            const uint32_t a = without.Row(y)[x], b = with.Row(y)[x];
            int32_t most = 0;
            for (const int32_t shift : {0, 8, 16})
                most = std::max(most, std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)));
            if (most != 0) ink.push_back({{double(x), double(y)}, most / 255.0});
        }
    return ink;
}

double PathDot(const CPoint2D& a, const CPoint2D& b) { return a.x * b.x + a.y * b.y; }
CPoint2D PathMinus(const CPoint2D& a, const CPoint2D& b) { return {a.x - b.x, a.y - b.y}; }
double PathLength(const CPoint2D& v) { return std::hypot(v.x, v.y); }

// A straight path: dashes from the start to the end with ticks across, the
// first gap 0.375 of a dash step (8 px or a little more) long.
void ExpectStraightPath(const std::vector<PathInkPixel>& ink, const PathOracle& oracle)
{
    ASSERT_FALSE(ink.empty());
    const CPoint2D d = PathMinus(oracle.end, oracle.start);
    const double length = PathLength(d);
    const CPoint2D along{d.x / length, d.y / length};
    const CPoint2D across{-along.y, along.x};
    const double step = length / std::floor(length / 8.0);
    double first = 1e9, last = -1e9, widest = 0.0, weight = 0.0, weightedAcross = 0.0;
    for (const PathInkPixel& pixel : ink) {
        const CPoint2D v = PathMinus(pixel.p, oracle.start);
        first = std::min(first, PathDot(v, along));
        last = std::max(last, PathDot(v, along));
        widest = std::max(widest, std::fabs(PathDot(v, across)));
        weight += pixel.weight;
        weightedAcross += pixel.weight * PathDot(v, across);
    }
    EXPECT_NEAR(last, length, 1.5) << "the path ends where speed and time put it";
    EXPECT_NEAR(first, 0.375 * step, 1.0) << "the path starts at the object, after the first gap";
    EXPECT_LE(widest, ScaleX(3) + kPathSpread) << "nothing but the ticks leaves the course line";
    EXPECT_NEAR(weightedAcross / weight, 0.0, 0.25) << "the path runs along the course";
}

// A turning path: an arc about the centre from the start through the turn,
// without ticks (the first would come after the 45 degrees).
void ExpectTurningPath(const std::vector<PathInkPixel>& ink, const PathOracle& oracle)
{
    ASSERT_FALSE(ink.empty());
    const CPoint2D fromCentre = PathMinus(oracle.start, oracle.centre);
    const double radius = PathLength(fromCentre);
    double furthest = 0.0, offArc = 0.0, nearestToEnd = 1e9;
    for (const PathInkPixel& pixel : ink) {
        const CPoint2D v = PathMinus(pixel.p, oracle.centre);
        // Clockwise on the screen (y down) is a positive cross product.
        const double angle = std::atan2(fromCentre.x * v.y - fromCentre.y * v.x, PathDot(fromCentre, v));
        furthest = std::max(furthest, std::copysign(1.0, oracle.turn) * angle);
        offArc = std::max(offArc, std::fabs(PathLength(v) - radius));
        nearestToEnd = std::min(nearestToEnd, PathLength(PathMinus(pixel.p, oracle.end)));
    }
    EXPECT_LE(offArc, kPathSpread) << "the path keeps to the circle about the turn centre";
    EXPECT_NEAR(furthest * radius, std::fabs(oracle.turn) * radius, 1.2) << "the arc turns as far as it should";
    EXPECT_LE(nearestToEnd, 1.0) << "the path ends at the turned position";
}

void ExpectPathAt(const std::vector<PathInkPixel>& ink, const PathOracle& oracle)
{
    if (oracle.turn == 0.0)
        ExpectStraightPath(ink, oracle);
    else
        ExpectTurningPath(ink, oracle);
}

// 0.25 m/s for 600 s at 2 m/px: 75 px (9 dashes, ticks every 15 px).
// 1 m/s turning at 0.01 rad/s: a circle of 50 px, cut at 45 degrees (4
// dashes).
struct PathRow {
    const char* name;
    PathMotion motion;
};

void PrintTo(const PathRow& row, std::ostream* os) { *os << row.name; }

const PathRow kPathRows[] = {
    {"straight", {{70.0, 250.0}, 0.5f, 0.25f, 0.0f}},
    {"straight_west", {{200.0, 150.0}, -1.9f, 0.25f, 0.0f}},
    {"turning_to_starboard", {{120.0, 200.0}, -0.4f, 1.0f, 0.01f}},
    {"turning_to_port", {{100.0, 120.0}, 2.0f, 1.0f, -0.01f}},
};

class PredictedPathPlacement : public testing::TestWithParam<PathRow> {
protected:
    PredictedPathPlacement() { m_scale.ViewScale = float(kPathMetresPerPixel); }

    CGeoPos StartPosition() const
    {
        CGeoPos position;
        m_view.PixelToGeo(position, GetParam().motion.start);
        return position;
    }
    // Two white pictures: without and with the path.
    struct Pictures {
        Pictures()
        {
            without.Fill(0xFFFFFFFF);
            with.Fill(0xFFFFFFFF);
        }
        CBmp32 without{kPathWidth, kPathHeight};
        CBmp32 with{kPathWidth, kPathHeight};
    };

    ShipLayersLibrary m_library;
    ShipLayersScreen m_screen{kPathWidth, kPathHeight};
    CGeodeticCalibration m_view = ShipLayersView(kPathWidth, kPathHeight, kPathCentre, kPathMetresPerPixel,
                                                 kPathNorthAngle);
    CVectorScale m_scale;
};

TEST_P(PredictedPathPlacement, OracleAndViewAgreeOnTheStart)
{
    const PathOracle oracle = PathOracleOf(StartPosition(), GetParam().motion);
    EXPECT_NEAR(oracle.start.x, GetParam().motion.start.x, 1e-3);
    EXPECT_NEAR(oracle.start.y, GetParam().motion.start.y, 1e-3);
}

// The own ship's path (option 0x400) from its pixel; nothing else of the
// own ship is drawn (no vector set).
TEST_P(PredictedPathPlacement, OwnShip)
{
    const CGeoPos position = StartPosition();
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, CGeoPos3{position.latitude, position.longitude, 0.0});
    COwnShipScene scene;
    scene.pixel = GetParam().motion.start;
    scene.position = position;
    scene.frame = &frame;
    scene.positionValid = true;
    scene.motion = PathMotionRecord(GetParam().motion);
    const COwnShipHandles handles{};
    Pictures pictures;
    scene.options = OwnShipOptionDraw;
    DrawOwnShip(pictures.without, m_view, m_scale, scene, handles);
    scene.options = OwnShipOptionDraw | OwnShipOptionPredictedPath;
    DrawOwnShip(pictures.with, m_view, m_scale, scene, handles);
    ExpectPathAt(PathInk(pictures.without, pictures.with), PathOracleOf(position, GetParam().motion));
}

// A fresh vessel's path starts at its last reported position, with the
// report's motion in the report's frame, also while the list draws it at a
// predicted position (here 40 px beside the path, heading away from it).
TEST_P(PredictedPathPlacement, AisVessel)
{
    const CGeoPos reported = StartPosition();
    const PathMotion& m = GetParam().motion;
    CAisTargetList list(1000);
    list.flags = AisPredictPositions;
    CAisShip* ship = list.CreateShip(244000001);
    ASSERT_NE(ship, nullptr);
    ship->positionValid = 1;
    ship->stale = 0;
    ship->reportedPosition = reported;
    m_view.PixelToGeo(ship->predictedPosition, {m.start.x - 40.0, m.start.y});
    ship->heading = -float(kPathPi / 2.0 + kPathNorthAngle);   // screen left
    ship->speed = m.speed;
    MakeHorizontalCoordinateSystem(ship->reportFrame, CGeoPos3{reported.latitude, reported.longitude, 0.0});
    const CNavMsgMotion motion = PathMotionRecord(m);
    ship->reportCourse = motion.course;
    ship->reportRateOfTurn = motion.turnRate;
    ship->turnCentre = {motion.centreNorth, motion.centreEast};

    CAisLayerSettings settings;
    CScreenItemArray items;
    Pictures fresh;
    ship->reportSpeed = 0.0f;   // no path
    DrawAISTargets(fresh.without, m_view, m_scale, list, settings, items);
    ship->reportSpeed = motion.speed;
    DrawAISTargets(fresh.with, m_view, m_scale, list, settings, items);
    ExpectPathAt(PathInk(fresh.without, fresh.with), PathOracleOf(reported, m));

    // A stale vessel has no path.
    ship->stale = 1;
    Pictures stale;
    ship->reportSpeed = 0.0f;
    DrawAISTargets(stale.without, m_view, m_scale, list, settings, items);
    ship->reportSpeed = motion.speed;
    DrawAISTargets(stale.with, m_view, m_scale, list, settings, items);
    EXPECT_TRUE(PathInk(stale.without, stale.with).empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, PredictedPathPlacement, testing::ValuesIn(kPathRows),
                         [](const testing::TestParamInfo<PathRow>& info) { return std::string(info.param.name); });

} // namespace
