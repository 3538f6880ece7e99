/*
 * Draws wind barbs and arrows on a white bitmap and looks for ink at places worked out beforehand.
 * The fixture scales a west wind so that its staff is 100 pixels long at any speed; a barb's
 * position along the staff then falls on a known column, and the speed bands can be read from five
 * probes. The other tests cover calm, the cut of long vectors and a golden picture.
 */
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/ChartView/QvWindBarb.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "tests/ChartView/OverlayTestView.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kBarbBackground = 0xFFFFFFFF;
constexpr uint32_t kBarbInk = 0xFF000000;
// A knot is 1852 m an hour, about 0.514 m/s.
constexpr float kBarbKnot = 1852.0f / 3600.0f;   // m/s
const CGeoPos kBarbCentre = OverlayTestPosition(53.3, 5.2);

class WindBarbTest : public ::testing::Test {
protected:
    WindBarbTest()
    {
        // Dividing by the cosine of the latitude makes it 10 ground metres a pixel at the centre.
        m_calibration = MakeOverlayViewCalibration(240, 320, kBarbCentre, 10.0 / std::cos(kBarbCentre.latitude));
        m_target.Fill(kBarbBackground);
    }

    // A wind from the west (blowing east) of `knots`, its staff 100 px long
    // (the factor is the speed over 100 px) from (170, 160) west to (70, 160).
    bool DrawFromWest(double knots)
    {
        // The same speed goes into the wind and, over 100, into the factor, so the staff length
        // does not depend on the knots.
        const float speed = static_cast<float>(knots) * kBarbKnot;
        return DrawWindBarb(m_target, m_calibration, {170.0, 160.0}, {speed, 0.0f}, kBarbInk, speed / 100.0f, m_scale,
                            WindGlyph::Barb);
    }
    // Whether a barb leaves the staff at f (0 at the position, 1 at the
    // staff's end): barbs turn -75 degrees from the vector, so from this
    // westward staff they rise to the upper left; 10 rows up a barb from
    // x0 = 170 - 100 f passes about x0 - 2.7.
    bool BarbAt(double f) const
    {
        // For f = 0.9 the staff column is 80 and columns 76 to 79 are searched. Probes 0.05 apart
        // are 5 pixels apart, so these windows of 4 columns do not overlap.
        const int32_t x0 = static_cast<int32_t>(std::lround(170.0 - 100.0 * f));
        for (int32_t x = x0 - 4; x <= x0 - 1; ++x)
            if (OverlayTestColour(m_target, x, 150) != 0xFFFFFF) return true;
        return false;
    }

    OverlayTestRuntime m_runtime;
    OverlayTestScreen m_screen{240, 320};
    CGeodeticCalibration m_calibration;
    CVectorScale m_scale;
    CBmp32 m_target{240, 320};
};

} // namespace

TEST_F(WindBarbTest, BarbsByTheSpeedBands)
{
    struct Row {
        const char* name;
        double knots;
        bool at100, at95, at90, at85, at80;   // a barb (or the pennant) at f = 1.0, 0.95, 0.9, 0.85, 0.8
    };
    // A lone half barb sits at 0.9, not at the end of the staff. A pennant fills 1.0 to 0.9, which
    // moves the first full barb after it to 0.85. 100 knots gives the same pattern as 50.
    const Row rows[] = {
        {"2_9_staff_only", 2.9, false, false, false, false, false},
        {"3_0_half_at_0_9", 3.0, false, false, true, false, false},
        {"10_one_full", 10.0, true, false, false, false, false},
        {"15_full_and_half", 15.0, true, false, true, false, false},
        {"45_four_and_half", 45.0, true, false, true, false, true},
        {"50_pennant_alone", 50.0, true, true, true, false, false},
        {"60_pennant_and_full", 60.0, true, true, true, true, false},
        {"100_pennant_alone", 100.0, true, true, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Ink from the row before would answer the probes.
        m_target.Fill(kBarbBackground);
        ASSERT_TRUE(DrawFromWest(row.knots));
        EXPECT_EQ(BarbAt(1.0), row.at100);
        EXPECT_EQ(BarbAt(0.95), row.at95);
        EXPECT_EQ(BarbAt(0.9), row.at90);
        EXPECT_EQ(BarbAt(0.85), row.at85);
        EXPECT_EQ(BarbAt(0.8), row.at80);
    }
}

TEST_F(WindBarbTest, CalmDrawsNothing)
{
    // 0.09 knot is about 0.046 m/s, or 2.3 pixels at this factor, so calm also covers winds that
    // are not quite zero.
    EXPECT_FALSE(DrawWindBarb(m_target, m_calibration, {120.0, 160.0}, {0.09f * kBarbKnot, 0.0f}, kBarbInk, 0.02f,
                              m_scale, WindGlyph::Barb));
    for (int32_t y = 0; y < 320; ++y)
        for (int32_t x = 0; x < 240; ++x) ASSERT_EQ(m_target.Row(y)[x], kBarbBackground);
}

TEST_F(WindBarbTest, LongVectorsAreCutTo300PixelsUnlessFixed)
{
    for (const int32_t fixedMode : {0, 1}) {
        SCOPED_TRACE(fixedMode);
        m_scale.FixedMode = fixedMode;
        CBmp32 big(600, 600);
        big.Fill(kBarbBackground);
        // 600 pixels wide, so that the uncut arrow of 400, from about 100 to 500, fits inside.
        const CGeodeticCalibration view = MakeOverlayViewCalibration(600, 600, kBarbCentre, 10.0);
        // 8 m/s at 0.02 m/s a pixel: 400 px; an arrow centred on the point.
        ASSERT_TRUE(DrawWindBarb(big, view, {299.5, 299.5}, {8.0f, 0.0f}, kBarbInk, 0.02f, m_scale, WindGlyph::Arrow));
        // Starting values that no ink would leave at a width of -601, which fails the check below.
        int32_t left = 600;
        int32_t right = -1;
        // The arrow lies at y = 299.5, between two rows, so both are searched.
        for (int32_t x = 0; x < 600; ++x)
            if ((big.Row(300)[x] & 0xFFFFFF) != 0xFFFFFF || (big.Row(299)[x] & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_NEAR(right - left, fixedMode != 0 ? 400.0 : 300.0, 2.0);
    }
}

TEST_F(WindBarbTest, OverlayGoldenWindBarbs)
{
    const double knots[] = {2.0, 5.0, 10.0, 15.0, 25.0, 35.0, 45.0, 50.0, 55.0, 65.0, 85.0, 100.0};
    for (int32_t i = 0; i < 12; ++i) {
        // Steps of 30 degrees, clockwise from north: the sine gives the east part and the cosine
        // the north part.
        const double direction = i * kPi / 6.0;   // where the wind blows to
        const float speed = static_cast<float>(knots[i]) * kBarbKnot;
        const CPoint2F wind{speed * static_cast<float>(std::sin(direction)), speed * static_cast<float>(std::cos(direction))};
        // Three columns and four rows, with each staff 30 pixels long whatever its speed.
        DrawWindBarb(m_target, m_calibration, {40.0 + 80.0 * (i % 3), 40.0 + 70.0 * (i / 3)}, wind, kBarbInk,
                     speed / 30.0f, m_scale, WindGlyph::Barb);
    }
    DrawWindBarb(m_target, m_calibration, {200.0, 300.0}, {3.0f, 3.0f}, 0xFF0000C0, 0.1f, m_scale, WindGlyph::Arrow);
    EXPECT_TRUE(MatchesGoldenPicture(m_target, OverlayGoldenPath("wind-barbs.png"), {}, "wind-barbs.actual.png"));
}
