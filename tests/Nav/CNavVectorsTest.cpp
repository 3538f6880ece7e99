// CNavVectors: the device-value cases 8 to 15 under the current and leeway
// switches, the triangle relations after every kind of update (checked with
// north/east sums in double), change notification and nesting, the raw
// setters' limits and the unknown-case failures.
#include "QvLibC/Nav/QvNavVectors.h"

#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr double kPiD = 3.141592653589793;
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();   // "not checked" in a table

struct NorthEast {
    double north;
    double east;
};

NorthEast Components(const CPolarVector& v)
{
    return {v.Length() * std::cos(static_cast<double>(v.Angle())), v.Length() * std::sin(static_cast<double>(v.Angle()))};
}

double WrapD(double a)
{
    return std::remainder(a, 2.0 * kPiD);
}

// a = b - c for vectors, from their lengths and angles; tolerance in m/s.
void ExpectDifference(const CPolarVector& a, const CPolarVector& b, const CPolarVector& c, const char* what)
{
    SCOPED_TRACE(what);
    const NorthEast na = Components(a), nb = Components(b), nc = Components(c);
    const double tolerance = 2e-5 * (std::fabs(b.Length()) + std::fabs(c.Length())) + 1e-5;
    EXPECT_NEAR(na.north, nb.north - nc.north, tolerance);
    EXPECT_NEAR(na.east, nb.east - nc.east, tolerance);
}

// Every relation the setters keep; the current only where it is not held at
// zero by hand-set values that break it on purpose (none here).
void ExpectTrianglesClosed(const CNavVectors& v)
{
    ExpectDifference(v.WaterTrack(), v.GroundTrack(), v.Current(), "water track = ground - current");
    ExpectDifference(v.WindRel(), v.WindAbs(), v.GroundTrack(), "apparent = true - ground");
    ExpectDifference(v.WindOverWater(), v.WindAbs(), v.Current(), "over water = true - current");
    if (v.WindRel().Length() > 1e-3f) {
        EXPECT_NEAR(v.WindRelToBow().length, v.WindRel().Length(), 1e-4f);
        EXPECT_NEAR(WrapD(v.WindRelToBow().angle - (static_cast<double>(v.WindRel().Angle()) - v.Heading())), 0.0,
                    1e-5);
    }
    // Zero-length tacks (the setting's speed 0) have no direction to check.
    const double from = v.WindOverWater().Angle() + kPiD;
    if (v.Tack1Setting().length != 0.0f) {
        EXPECT_NEAR(WrapD(v.Tack1().Angle() - (from - v.Tack1Setting().angle)), 0.0, 1e-5);
    }
    if (v.Tack2Setting().length != 0.0f) {
        EXPECT_NEAR(WrapD(v.Tack2().Angle() - (from + v.Tack2Setting().angle)), 0.0, 1e-5);
    }
}

// The device inputs of the case table: course 0.5 rad at 5 m/s over ground,
// compass 0.3 rad, log 4.5 m/s, wind sensor 8 m/s at 1.0 rad from the bow.
const CPolarPair kGround{5.0f, 0.5f};
constexpr float kCompass = 0.3f;
constexpr float kLog = 4.5f;
const CPolarPair kBowWind{8.0f, 1.0f};

enum class Switches { BothSet, LeewayOffOnly, BothClear };

struct CaseRow {
    const char* name;
    uint32_t mode;
    Switches switches;
    float heading;      // kNone: not checked
    float run;
    float driftAngle;
    float currentLength;
};

// Expected values follow from the inputs: with the current held at zero the
// water track is the ground track, so the drift is the angle from the heading
// to the course (0.2 rad) and the along-heading speed 5 cos 0.2.
const float kAlong = 5.0f * std::cos(0.2f);
const CaseRow kCaseRows[] = {
    {"8_course_is_heading", 0, Switches::BothSet, 0.5f, 5.0f, 0.0f, 0.0f},
    {"9_compass", 1, Switches::BothSet, kCompass, kAlong, 0.2f, 0.0f},
    {"10_log", 2, Switches::BothSet, 0.5f, kLog, 0.0f, 0.0f},
    {"11_compass_log_drift_from_course", 3, Switches::BothSet, kCompass, kLog, 0.2f, 0.0f},
    {"12_wind", 4, Switches::BothSet, 0.5f, 5.0f, 0.0f, 0.0f},
    {"13_compass_wind", 5, Switches::BothSet, kCompass, kAlong, 0.2f, 0.0f},
    {"14_log_wind", 6, Switches::BothSet, 0.5f, kLog, 0.0f, 0.0f},
    {"15_all", 7, Switches::BothSet, kCompass, kLog, 0.2f, 0.0f},
    // Current free, no leeway: compass and log give the water track, the
    // current closes the triangle: |(5, 0.5) - (4.5, 0.3)| =
    // |(4.38791 - 4.29901, 2.39713 - 1.32984)| = 1.07098.
    {"11_current_from_log", 3, Switches::LeewayOffOnly, kCompass, kLog, kNone, 1.07098f},
    {"15_current_from_log", 7, Switches::LeewayOffOnly, kCompass, kLog, kNone, 1.07098f},
    {"9_current_free", 1, Switches::LeewayOffOnly, kCompass, kAlong, 0.2f, 0.0f},
    // Both clear: the solvers run; the measured values stay measured.
    {"8_solver", 0, Switches::BothClear, kNone, kNone, kNone, kNone},
    {"10_solver_keeps_log", 2, Switches::BothClear, kNone, kLog, kNone, kNone},
    {"11_solver_keeps_compass_log", 3, Switches::BothClear, kCompass, kLog, kNone, kNone},
    {"12_solver", 4, Switches::BothClear, kNone, kNone, kNone, kNone},
    {"13_solver", 5, Switches::BothClear, kCompass, kNone, kNone, kNone},
    {"14_solver_keeps_log", 6, Switches::BothClear, kNone, kLog, kNone, kNone},
    {"15_solver_keeps_all", 7, Switches::BothClear, kCompass, kLog, kNone, kNone},
};

void ExpectIfGiven(float actual, float expected, float tolerance, const char* what)
{
    if (std::isnan(expected)) return;
    EXPECT_NEAR(actual, expected, tolerance) << what;
}

TEST(CNavVectors, DeviceValueCasesUnderTheSwitches)
{
    for (const CaseRow& row : kCaseRows) {
        SCOPED_TRACE(row.name);
        CNavVectors v;
        v.Init(CPolarPair{0.0f, 0.0f}, 0.0f, 0.0f, 0.05f);
        // A true wind to start from where no sensor measures it.
        v.SetWindAbs(CPolarPair{9.0f, 1.6f});
        v.SetCurrentOff(row.switches == Switches::BothSet);
        v.SetLeewayOff(row.switches != Switches::BothClear);
        v.SetMode(row.mode);
        EXPECT_EQ(v.Case(), static_cast<int32_t>(8 | row.mode));
        v.SetDeviceValues(kGround, true, kBowWind, true, kCompass, true, kLog, true);
        ExpectIfGiven(v.Heading(), row.heading, 1e-5f, "heading");
        ExpectIfGiven(v.Run(), row.run, 1e-4f, "run");
        ExpectIfGiven(v.DriftAngle(), row.driftAngle, 1e-5f, "drift angle");
        ExpectIfGiven(v.Current().Length(), row.currentLength, 1e-3f, "current");
        EXPECT_NEAR(v.GroundTrack().Length(), 5.0f, 1e-6f);
        if (row.mode & CNavVectors::kWindMeasured) {
            EXPECT_FLOAT_EQ(v.WindRelToBow().length, kBowWind.length);
            EXPECT_NEAR(v.WindRelToBow().angle, kBowWind.angle, 1e-6f);
        }
        EXPECT_TRUE(std::isfinite(v.Heading()) && std::isfinite(v.Run()) && std::isfinite(v.DriftAngle()));
        ExpectTrianglesClosed(v);
    }
}

TEST(CNavVectors, SetDeviceValuesReportsChangesWithoutCallback)
{
    int calls = 0;
    auto count = [&calls](CNavVectors*) { ++calls; };
    CNavVectors v;
    v.OnChange = CNavVectors::ChangeCallback::To(count);
    v.Init(CPolarPair{0.0f, 0.0f}, 0.0f, 0.0f, 0.0f);
    calls = 0;

    // Every case sets the heading (measured or derived), and the heading
    // setter always marks a change; cases 9 and 13 also set the flag
    // themselves. So the same values a second time still report a change.
    for (uint32_t mode = 0; mode < 8; ++mode) {
        SCOPED_TRACE(mode);
        v.SetMode(mode);
        calls = 0;
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_TRUE(v.SetDeviceValues(CPolarPair{3.0f, 1.0f}, true, kBowWind, true, kCompass, true, kLog, true));
        EXPECT_FALSE(v.Changed());
        EXPECT_EQ(calls, 0);
    }
    v.SetMode(1);
    EXPECT_TRUE(v.SetDeviceValues(CPolarPair{}, false, CPolarPair{}, false, 0.0f, false, 0.0f, false));
}

TEST(CNavVectors, Case8WithoutValidInputsRecomputesFromTheStoredGround)
{
    CNavVectors v;
    v.Init(CPolarPair{6.0f, -2.0f}, 0.0f, 0.0f, 0.0f);
    v.SetWindAbs(CPolarPair{4.0f, 0.0f});
    v.SetDeviceValues(CPolarPair{1.0f, 1.0f}, false, CPolarPair{}, false, 1.0f, false, 1.0f, false);
    EXPECT_NEAR(v.Heading(), -2.0f, 1e-6f);
    EXPECT_NEAR(v.Run(), 6.0f, 1e-5f);
    EXPECT_NEAR(v.GroundTrack().Angle(), -2.0f, 1e-6f);
    ExpectTrianglesClosed(v);
}

TEST(CNavVectors, NestedUpdatesNotifyOnceAtTheOutermostEnd)
{
    int calls = 0;
    auto count = [&calls](CNavVectors* vectors) {
        ++calls;
        EXPECT_EQ(vectors->Nesting(), 0);
    };
    CNavVectors v;
    v.OnChange = CNavVectors::ChangeCallback::To(count);
    v.Init(CPolarPair{5.0f, 0.5f}, 0.5f, 5.0f, 0.0f);
    EXPECT_EQ(calls, 1);

    calls = 0;
    v.BeginUpdate();
    v.SetHDGTrue(0.4f);
    v.SetRun(3.0f);
    v.SetWindAbs(CPolarPair{7.0f, 2.0f});
    EXPECT_EQ(calls, 0);
    v.EndUpdate();
    EXPECT_EQ(calls, 1);

    // Nothing changed: no call. The mode already in force does nothing.
    calls = 0;
    v.SetMode(0);
    v.SetLeftTack(v.Tack1Setting());
    v.SetCurrent(CPolarPair{0.0f, 0.0f});   // case 8 with the current held at zero: same values again
    v.SetMode(0);
    EXPECT_EQ(calls, 1);   // only SetCurrent marks (the heading setter always does)
}

TEST(CNavVectors, RawSetterLimits)
{
    CNavVectors v;
    v.SetWaterTrack(CPolarVector(6000.0f, 0.5f));
    EXPECT_FLOAT_EQ(v.WaterTrack().Length(), 5000.0f);
    v.SetWaterTrack(CPolarVector(-3.0f, 0.5f));
    EXPECT_FLOAT_EQ(v.WaterTrack().Length(), -3.0f);   // only the upper limit
    v.SetGroundTrack(CPolarVector(-7000.0f, 0.0f));
    EXPECT_FLOAT_EQ(v.GroundTrack().Length(), -5000.0f);
    EXPECT_FALSE(v.SetLeewayFactor(0.0f));
    EXPECT_TRUE(v.SetLeewayFactor(3.0f));
    EXPECT_EQ(v.LeewayFactor(), 1.0f);

    // Values that are not finite never enter the set.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    v.SetHeadingValue(nan);
    EXPECT_EQ(v.Heading(), 0.0f);
    v.SetDriftAngleValue(std::numeric_limits<float>::infinity());
    EXPECT_EQ(v.DriftAngle(), 0.0f);
    v.SetRunValue(nan);
    EXPECT_EQ(v.Run(), 0.0f);
    v.SetGroundTrack(CPolarVector(nan, 0.3f));
    EXPECT_EQ(v.GroundTrack().Length(), 0.0f);
    EXPECT_TRUE(std::isfinite(v.GroundTrack().X()));

    // A GPS with a fix but a missing course (NaN) leaves the vectors finite.
    CNavVectors w;
    w.Init(CPolarPair{2.0f, 0.1f}, 0.1f, 2.0f, 0.1f);
    w.SetCurrentOff(false);
    w.SetLeewayOff(false);
    w.SetMode(0);
    w.SetDeviceValues(CPolarPair{nan, nan}, true, CPolarPair{nan, 1.0f}, true, nan, true, nan, true);
    EXPECT_TRUE(std::isfinite(w.Heading()));
    EXPECT_TRUE(std::isfinite(w.Run()));
    EXPECT_TRUE(std::isfinite(w.DriftAngle()));
    EXPECT_TRUE(std::isfinite(w.WaterTrack().Length()));
}

TEST(CNavVectors, TackVectorsFollowTheWindOverWater)
{
    CNavVectors v;
    v.Init(CPolarPair{0.0f, 0.0f}, 0.0f, 0.0f, 0.0f);
    v.SetLeftTack(CPolarPair{3.0f, 0.7f});
    v.SetRightTack(CPolarPair{4.0f, 0.8f});
    v.SetWindAbs(CPolarPair{10.0f, 0.0f});   // blowing to the north: from the south
    EXPECT_FLOAT_EQ(v.Tack1().Length(), 3.0f);
    EXPECT_NEAR(v.Tack1().Angle(), kPiD - 0.7, 1e-5);    // 0.7 rad west of the wind's from-direction
    EXPECT_NEAR(v.Tack2().Angle(), -kPiD + 0.8, 1e-5);   // 0.8 rad east of it
    ExpectTrianglesClosed(v);
}

TEST(CNavVectors, UnknownCaseThrowsWithTheOperationsText)
{
    CNavVectors v;
    EXPECT_EQ(ExceptionMessageOf([&] { v.SetMode(16); }), "CNavVectors::SetDeviceValues: unknown case");
    EXPECT_EQ(v.Nesting(), 0);   // the failed update does not stay open
    struct Row {
        const char* text;
        std::function<void()> action;
    };
    const Row rows[] = {
        {"CNavVectors::SetCurrent: unknown case", [&] { v.SetCurrent(CPolarPair{}); }},
        {"CNavVectors::SetDriftAngle: unknown case", [&] { v.SetDriftAngle(0.1f); }},
        {"CNavVectors::SetHDGTrue: unknown case", [&] { v.SetHDGTrue(0.1f); }},
        {"CNavVectors::SetRun: unknown case", [&] { v.SetRun(0.1f); }},
        {"CNavVectors::SetWindAbs: unknown case", [&] { v.SetWindAbs(CPolarPair{}); }},
        {"CNavVectors::SetWindRel: unknown case", [&] { v.SetWindRel(CPolarPair{}); }},
        {"CNavVectors::SetDeviceValues: unknown case",
         [&] { v.SetDeviceValues(CPolarPair{}, true, CPolarPair{}, true, 0.0f, true, 0.0f, true); }},
        {"CNavVectors::SetDeviceValues: unknown case", [&] { v.Recompute(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ExceptionMessageOf(row.action), row.text);
        EXPECT_EQ(v.Nesting(), 0);
    }
}

// Random device values and random edits in every case: after each, the
// triangles are closed (north/east sums in double).
TEST(CNavVectors, TrianglesStayClosedOnRandomUpdates)
{
    std::mt19937 random(4711);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f);
    std::uniform_real_distribution<float> speed(0.0f, 12.0f);
    std::uniform_int_distribution<int> pick(0, 6);
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        CNavVectors v;
        v.Init(CPolarPair{speed(random), angle(random)}, angle(random), 0.0f, 0.05f);
        v.SetCurrentOff(i % 3 == 0);
        v.SetLeewayOff(i % 2 == 0);
        v.SetMode(static_cast<uint32_t>(i % 8));
        v.SetDeviceValues(CPolarPair{speed(random), angle(random)}, true, CPolarPair{speed(random), angle(random)},
                          true, angle(random), true, speed(random) - 2.0f, true);
        switch (pick(random)) {
        case 0: v.SetCurrent(CPolarPair{speed(random) / 4.0f, angle(random)}); break;
        case 1: v.SetHDGTrue(angle(random)); break;
        case 2: v.SetRun(speed(random)); break;
        case 3: v.SetWindAbs(CPolarPair{speed(random), angle(random)}); break;
        case 4: v.SetWindRel(CPolarPair{speed(random), angle(random)}); break;
        case 5: v.SetDriftAngle(angle(random) / 3.0f); break;
        default: v.SetRightTack(CPolarPair{speed(random), angle(random)}); break;
        }
        ExpectTrianglesClosed(v);
    }
}

} // namespace
