#include "QvLibC/ChartView/QvOverlayVectors.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "tests/ChartView/OverlayTestView.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kVectorsBackground = 0xFFFFFFFF;
constexpr uint32_t kVectorsInk = 0xFF000000;
const CGeoPos kVectorsCentre = OverlayTestPosition(53.3, 5.2);
constexpr double kKnot = 1852.0 / 3600.0;   // m/s

class OverlayVectorsTest : public ::testing::Test {
protected:
    OverlayVectorsTest()
    {
        // 10 ground metres a pixel at the centre, north up.
        m_calibration = MakeOverlayViewCalibration(240, 320, kVectorsCentre, 10.0 / std::cos(kVectorsCentre.latitude));
        m_target.Fill(kVectorsBackground);
        m_scale.ViewScale = 10.0f;
    }

    bool Inked(int32_t x, int32_t y) const { return OverlayTestColour(m_target, x, y) != (kVectorsBackground & 0xFFFFFF); }
    // The inked pixels' extent.
    CRectI InkBox() const
    {
        CRectI box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int32_t y = 0; y < m_target.Height(); ++y)
            for (int32_t x = 0; x < m_target.Width(); ++x)
                if (Inked(x, y)) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }

    OverlayTestRuntime m_runtime;
    OverlayTestScreen m_screen{240, 320};
    CGeodeticCalibration m_calibration;
    CVectorScale m_scale;
    CBmp32 m_target{240, 320};
};

} // namespace

TEST_F(OverlayVectorsTest, ArrowIsCentredAndPointsWithTheCurrent)
{
    // 1 m/s north at 0.02 m/s a pixel: 50 px, from y + 25 up to y - 25.
    EXPECT_TRUE(DrawVectorArrow(m_target, m_calibration, {120.0, 160.0}, 0.0f, 1.0f, kVectorsInk, 0.02f, m_scale));
    const CRectI box = InkBox();
    EXPECT_NEAR(box.top, 135, 1);
    EXPECT_NEAR(box.bottom, 186, 1);
    // The barbs spread at the head (top) only: 0.2 x 50 x sin 30 = 5 px.
    EXPECT_TRUE(Inked(115, 143) || Inked(116, 143) || Inked(115, 144));
    EXPECT_FALSE(Inked(115, 180));
}

TEST_F(OverlayVectorsTest, ArrowLengthLimits)
{
    struct Row {
        const char* name;
        float speedMps;
        int32_t fixedMode;
        bool drawn;
        double length;   // pixels of the shaft, head to tail
    };
    const Row rows[] = {
        {"calm_0_09_knot", static_cast<float>(0.09 * kKnot), 1, false, 0.0},
        {"just_0_1_knot", static_cast<float>(0.1001 * kKnot), 1, true, 0.0},
        {"400px_limited", 8.0f, 0, true, 300.0},
        {"400px_fixed_mode", 8.0f, 1, true, 400.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_target.Fill(kVectorsBackground);
        m_scale.FixedMode = row.fixedMode;
        CBmp32 big(600, 600);
        big.Fill(kVectorsBackground);
        const CGeodeticCalibration view = MakeOverlayViewCalibration(600, 600, kVectorsCentre, 10.0);
        EXPECT_EQ(DrawVectorArrow(big, view, {299.5, 299.5}, row.speedMps, 0.0f, kVectorsInk, 0.02f, m_scale), row.drawn);
        if (row.length == 0.0) continue;
        // East: the shaft runs along row 299/300 from 299.5 - L/2 to 299.5 + L/2.
        int32_t left = 600;
        int32_t right = -1;
        for (int32_t x = 0; x < 600; ++x)
            if ((big.Row(300)[x] & 0xFFFFFF) != 0xFFFFFF || (big.Row(299)[x] & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_NEAR(right - left, row.length, 2.0);
    }
}

TEST_F(OverlayVectorsTest, StraightPathHasItsDashesAndTicks)
{
    // 0.5 m/s at 10 m/px over 10 minutes: 30 px north, 3 dashes of 6.25 px
    // after gaps of 3.75 px, ticks every 6 px.
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, {kVectorsCentre.latitude, kVectorsCentre.longitude, 0.0});
    CNavMsgMotion motion;
    motion.speed = 0.5f;
    DrawPredictedPath(m_target, m_calibration, m_scale, {120.0, 200.0}, frame, motion, kVectorsInk);
    for (const int32_t dy : {7, 17, 27}) EXPECT_TRUE(Inked(120, 200 - dy)) << "dash at " << dy;
    for (const int32_t dy : {2, 22}) EXPECT_FALSE(Inked(120, 200 - dy)) << "gap at " << dy;   // clear of dash ends and ticks
    for (const int32_t dy : {6, 12, 18, 24, 30}) EXPECT_TRUE(Inked(122, 200 - dy)) << "tick at " << dy;
    for (const int32_t dy : {9, 15, 36}) EXPECT_FALSE(Inked(122, 200 - dy)) << "no tick at " << dy;

    m_target.Fill(kVectorsBackground);
    motion.speed = 0.2f;   // 12 px: too short
    DrawPredictedPath(m_target, m_calibration, m_scale, {120.0, 200.0}, frame, motion, kVectorsInk);
    EXPECT_EQ(InkBox().right, INT32_MIN);
}

TEST_F(OverlayVectorsTest, TurningPathStopsAt45Degrees)
{
    // 5 m/s north turning right at 1 degree a second around a centre 286.5 m
    // east: over 600 s the turn would be 600 degrees; the arc ends at 45.
    const double rate = kPi / 180.0;
    const double radiusM = 5.0 / rate;
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, {kVectorsCentre.latitude, kVectorsCentre.longitude, 0.0});
    CNavMsgMotion motion;
    motion.speed = 5.0f;
    motion.turnRate = static_cast<float>(rate);
    motion.centreEast = radiusM;
    const CPoint2D start{119.5, 159.5};   // the view centre shows the object
    DrawPredictedPath(m_target, m_calibration, m_scale, start, frame, motion, kVectorsInk);
    const CPoint2D centre{start.x + radiusM / 10.0, start.y};
    double largest = 0.0;
    for (int32_t y = 0; y < 320; ++y)
        for (int32_t x = 0; x < 240; ++x)
            if (Inked(x, y)) largest = std::max(largest, std::atan2(-(y - centre.y), -(x - centre.x)));
    // The angle turned from the start (due west of the centre) clockwise.
    EXPECT_NEAR(largest * 180.0 / kPi, 45.0, 3.0);
}

// A path far longer than the view draws in the view exactly what a shorter
// one with the same dashes draws: 2^30 m/s at 64 m/px over 600 s is a path
// of 75 x 2^27 px in dashes of exactly 8 px, as 256 m/s (2400 px) is. The
// ticks of both lie outside the view. Drawing every one of the long path's
// billion dashes would take minutes; only those the view can show are drawn.
TEST_F(OverlayVectorsTest, APathFarLongerThanTheViewDrawsWhatAShorterOneDraws)
{
    struct Row {
        const char* name;
        CPoint2D start;
        float course;
    };
    const Row rows[] = {
        {"from inside the view, north-east", {120.0, 160.0}, 0.6f},
        {"from 1000 px west of the view, east", {-1000.0, 150.0}, static_cast<float>(kPi / 2.0)},
        {"from 1480 px below the view, north", {100.0, 1800.0}, 0.0f},
    };
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, {kVectorsCentre.latitude, kVectorsCentre.longitude, 0.0});
    m_scale.ViewScale = 64.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNavMsgMotion motion;
        motion.course = row.course;
        motion.speed = 256.0f;
        CBmp32 shorter(240, 320);
        shorter.Fill(kVectorsBackground);
        DrawPredictedPath(shorter, m_calibration, m_scale, row.start, frame, motion, kVectorsInk);
        motion.speed = 1073741824.0f;
        m_target.Fill(kVectorsBackground);
        DrawPredictedPath(m_target, m_calibration, m_scale, row.start, frame, motion, kVectorsInk);
        EXPECT_NE(InkBox().right, INT32_MIN) << "the path crosses the view";
        int32_t differing = 0;
        for (int32_t y = 0; y < 320; ++y)
            for (int32_t x = 0; x < 240; ++x) differing += m_target.Row(y)[x] != shorter.Row(y)[x] ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

// Speed and turn rate beyond any vessel (reports that jump across the globe
// give a target millions of metres a second) with the turn centre where the
// frame puts it, 100 px east: the arc drawn is that circle's, in dashes of a
// few pixels, and it ends at 45 degrees.
TEST_F(OverlayVectorsTest, AnAbsurdSpeedTurningAboutANearCentreDrawsTheArcInDashes)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, {kVectorsCentre.latitude, kVectorsCentre.longitude, 0.0});
    CNavMsgMotion motion;
    motion.speed = 9.3e6f;
    motion.turnRate = 0.0022f;
    motion.centreEast = 1000.0;
    const CPoint2D start{119.5, 159.5};   // the view centre shows the object
    DrawPredictedPath(m_target, m_calibration, m_scale, start, frame, motion, kVectorsInk);
    const CPoint2D centre{start.x + 100.0, start.y};
    double largest = 0.0;
    int32_t inked = 0;
    for (int32_t y = 0; y < 320; ++y)
        for (int32_t x = 0; x < 240; ++x) {
            if (!Inked(x, y)) continue;
            ++inked;
            EXPECT_NEAR(std::hypot(x - centre.x, y - centre.y), 100.0, 4.5) << x << "," << y;   // ticks reach 3 px out
            largest = std::max(largest, std::atan2(-(y - centre.y), -(x - centre.x)));
        }
    EXPECT_GT(inked, 20);
    EXPECT_NEAR(largest * 180.0 / kPi, 45.0, 3.0);
}

TEST_F(OverlayVectorsTest, OverlayGoldenVectors)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, {kVectorsCentre.latitude, kVectorsCentre.longitude, 0.0});
    m_scale.FixedMode = 0;
    const float factor = m_scale.GetFactor();
    for (int32_t i = 0; i < 8; ++i) {
        const double angle = i * kPi / 4.0;
        DrawVectorArrow(m_target, m_calibration, {40.0 + 50.0 * (i % 4), 50.0 + 60.0 * (i / 4)},
                        static_cast<float>(0.2 * std::sin(angle)), static_cast<float>(0.2 * std::cos(angle)), 0xFF0040C0,
                        factor, m_scale);
    }
    CNavMsgMotion motion;
    motion.speed = 1.5f;
    motion.course = 0.6f;
    DrawPredictedPath(m_target, m_calibration, m_scale, {40.0, 300.0}, frame, motion, 0xFF000000);
    // Turning left, the centre 375 m west of the object.
    CGeoPos turning;
    m_calibration.PixelToGeo(turning, {180.0, 300.0});
    MakeHorizontalCoordinateSystem(frame, {turning.latitude, turning.longitude, 0.0});
    motion.turnRate = -0.004f;
    motion.course = 0.0f;
    motion.centreEast = -1.5 / 0.004;
    DrawPredictedPath(m_target, m_calibration, m_scale, {180.0, 300.0}, frame, motion, 0xFFC00000);
    EXPECT_TRUE(MatchesGoldenPicture(m_target, OverlayGoldenPath("vectors.png"), {}, "vectors.actual.png"));
}
