// Vector editing: each setter acts only where its value is not measured,
// the heading drag stays inside the drift sectors, the drift angle drag stays
// to leeward and within atan2(100, |Run|), and the wind setters with both
// switches set touch only the wind triangle.
#include "QvLibC/Nav/QvNavVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct Snapshot {
    float heading, run, drift, driftSpeed, factor;
    float current[2], water[2], ground[2], windAbs[2], windRel[2], overWater[2];

    explicit Snapshot(const CNavVectors& v)
        : heading(v.Heading()), run(v.Run()), drift(v.DriftAngle()), driftSpeed(v.DriftSpeed()),
          factor(v.LeewayFactor()), current{v.Current().X(), v.Current().Y()},
          water{v.WaterTrack().X(), v.WaterTrack().Y()}, ground{v.GroundTrack().X(), v.GroundTrack().Y()},
          windAbs{v.WindAbs().X(), v.WindAbs().Y()}, windRel{v.WindRel().X(), v.WindRel().Y()},
          overWater{v.WindOverWater().X(), v.WindOverWater().Y()}
    {
    }
    bool operator==(const Snapshot&) const = default;
};

// A boat on course 0.5 rad at 5 m/s with a true wind, in the given mode,
// both switches as Init leaves them (set).
void Prepare(CNavVectors& v, uint32_t mode)
{
    v.Init(CPolarPair{5.0f, 0.5f}, 0.5f, 5.0f, 0.0f);
    v.SetWindAbs(CPolarPair{8.0f, 2.0f});
    v.SetMode(mode);
    v.SetDeviceValues(CPolarPair{5.0f, 0.5f}, true, CPolarPair{6.0f, 1.2f}, true, 0.3f, true, 4.0f, true);
}

TEST(CNavVectorsEditing, SettersDoNothingWhereTheValueIsMeasured)
{
    struct Row {
        const char* name;
        uint32_t mode;
        std::function<void(CNavVectors&)> edit;
    };
    const Row rows[] = {
        {"current_with_compass_9", 1, [](CNavVectors& v) { v.SetCurrent(CPolarPair{1.0f, 2.0f}); }},
        {"current_with_log_10", 2, [](CNavVectors& v) { v.SetCurrent(CPolarPair{1.0f, 2.0f}); }},
        {"heading_with_compass_11", 3, [](CNavVectors& v) { v.SetHDGTrue(1.0f); }},
        {"heading_with_compass_13", 5, [](CNavVectors& v) { v.SetHDGTrue(1.0f); }},
        {"run_with_log_10", 2, [](CNavVectors& v) { v.SetRun(2.0f); }},
        {"run_with_log_14", 6, [](CNavVectors& v) { v.SetRun(2.0f); }},
        {"wind_abs_with_sensor_12", 4, [](CNavVectors& v) { v.SetWindAbs(CPolarPair{3.0f, 0.0f}); }},
        {"wind_rel_with_sensor_15", 7, [](CNavVectors& v) { v.SetWindRel(CPolarPair{3.0f, 0.0f}); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int calls = 0;
        auto count = [&calls](CNavVectors*) { ++calls; };
        CNavVectors v;
        Prepare(v, row.mode);
        v.OnChange = CNavVectors::ChangeCallback::To(count);
        const Snapshot before(v);
        row.edit(v);
        EXPECT_TRUE(Snapshot(v) == before);
        EXPECT_EQ(calls, 0);
    }
}

TEST(CNavVectorsEditing, HeadingDragStaysInsideTheDriftSectors)
{
    // Case 8, both switches set: course north at 5 m/s, true wind blowing to
    // the east at 10 m/s, so the apparent wind blows to the south-east and
    // comes from the north-west. A heading of 1.0 rad lies in neither sector
    // and moves to the nearest limit, the course.
    CNavVectors v;
    v.Init(CPolarPair{5.0f, 0.0f}, 0.0f, 5.0f, 0.0f);
    v.SetWindAbs(CPolarPair{10.0f, 1.5707964f});
    const float fromNorthWest = std::remainder(v.WindRel().Angle() + 3.1415927f, 6.2831853f);
    int calls = 0;
    auto count = [&calls](CNavVectors*) { ++calls; };
    v.OnChange = CNavVectors::ChangeCallback::To(count);
    v.SetHDGTrue(1.0f);
    EXPECT_NEAR(v.Heading(), 0.0f, 1e-6f);
    EXPECT_EQ(calls, 1);

    // Inside the sector between the course and the wind's from-direction the
    // heading stays, and the drift follows from the ground track.
    const float inside = fromNorthWest / 2.0f;   // half-way, to port of the course
    v.SetHDGTrue(inside);
    EXPECT_NEAR(v.Heading(), inside, 1e-6f);
    EXPECT_NEAR(v.DriftAngle(), -inside, 1e-6f);   // water track (= course) lies to starboard
    EXPECT_NEAR(v.DriftSpeed(), 5.0f * std::sin(-inside), 1e-4f);
    EXPECT_NEAR(v.Run(), 5.0f * std::cos(inside), 1e-4f);
    EXPECT_GT(v.LeewayFactor(), 0.0f);
    EXPECT_EQ(v.Current().Length(), 0.0f);
}

TEST(CNavVectorsEditing, DriftDragStaysToLeewardAndWithinTheLimit)
{
    CNavVectors v;
    v.Init(CPolarPair{5.0f, 0.0f}, 0.0f, 5.0f, 0.0f);
    v.SetWindAbs(CPolarPair{10.0f, 1.5707964f});   // blowing to the east: leeward is starboard
    struct Row {
        const char* name;
        float drag;
        float expected;
    };
    const float limit = static_cast<float>(std::atan2(100.0, 5.0));
    const Row rows[] = {
        {"windward_becomes_zero", -0.2f, 0.0f},
        {"leeward_kept", 0.1f, 0.1f},
        {"beyond_limit", 1.56f, limit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        v.SetDriftAngle(row.drag);
        EXPECT_NEAR(v.DriftAngle(), row.expected, 1e-6f);
        // The water track follows heading, Run and drift; the current closes
        // the triangle, and the leeway factor is that of the new drift.
        EXPECT_NEAR(v.WaterTrack().Angle(), row.expected, 1e-6f);
        EXPECT_NEAR(v.WaterTrack().Length(), 5.0f / std::max(0.0001f, std::cos(row.expected)), 1e-2f);
        EXPECT_NEAR(v.DriftSpeed(), v.WaterTrack().Length() * std::sin(row.expected), 1e-3f);
        EXPECT_GE(v.LeewayFactor(), 0.0f);
        EXPECT_LE(v.LeewayFactor(), 1.0f);
    }
}

TEST(CNavVectorsEditing, WindSetterWithBothSwitchesTouchesOnlyTheWindTriangle)
{
    CNavVectors v;
    Prepare(v, 1);   // case 9: compass
    const Snapshot before(v);
    v.SetWindAbs(CPolarPair{12.0f, -1.0f});
    const Snapshot after(v);
    EXPECT_EQ(after.water[0], before.water[0]);
    EXPECT_EQ(after.water[1], before.water[1]);
    EXPECT_EQ(after.current[0], before.current[0]);
    EXPECT_EQ(after.current[1], before.current[1]);
    EXPECT_EQ(after.heading, before.heading);
    EXPECT_FLOAT_EQ(v.WindAbs().Length(), 12.0f);
    EXPECT_NEAR(v.WindRelToBow().angle, std::remainder(v.WindRel().Angle() - v.Heading(), 6.2831853f), 1e-5f);

    // The same through the apparent wind: the true wind follows.
    v.SetWindRel(CPolarPair{4.0f, 0.0f});
    EXPECT_NEAR(v.WindAbs().X(), 4.0f + v.GroundTrack().X(), 1e-5f);
    EXPECT_NEAR(v.WindAbs().Y(), v.GroundTrack().Y(), 1e-5f);
    EXPECT_EQ(v.WaterTrack().X(), before.water[0]);
}

TEST(CNavVectorsEditing, CurrentAndRunCloseTheTriangleWhereTheyAct)
{
    // Case 8 with the current free: a current moves the water track and the
    // heading with it.
    CNavVectors v;
    v.Init(CPolarPair{5.0f, 0.0f}, 0.0f, 5.0f, 0.0f);
    v.SetCurrentOff(false);
    v.SetCurrent(CPolarPair{1.0f, 1.5707964f});   // setting east at 1 m/s
    EXPECT_NEAR(v.WaterTrack().X(), 5.0f, 1e-5f);
    EXPECT_NEAR(v.WaterTrack().Y(), -1.0f, 1e-5f);
    EXPECT_NEAR(v.Heading(), std::atan2(-1.0f, 5.0f), 1e-6f);
    EXPECT_NEAR(v.Run(), std::sqrt(26.0f), 1e-5f);

    // Case 13 (compass and wind): a Run by hand makes the water track and
    // the current follow.
    CNavVectors w;
    Prepare(w, 5);
    w.SetCurrentOff(false);
    w.SetRun(3.0f);
    EXPECT_FLOAT_EQ(w.Run(), 3.0f);
    EXPECT_NEAR(w.WaterTrack().Length(), 3.0f, 1e-5f);
    EXPECT_NEAR(w.WaterTrack().Angle(), 0.3f, 1e-6f);
    EXPECT_NEAR(w.Current().X(), w.GroundTrack().X() - w.WaterTrack().X(), 1e-5f);
}

} // namespace
