// Which own-ship vectors are drawn, how long and where they point, and
// which handles they leave behind.
#include "QvLibC/ChartView/QvOwnShipLayer.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "tests/ChartView/ShipLayersTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float kVectorsPi = 3.14159265f;

// The vector set's state as the model leaves it.
struct OwnShipVectorState {
    uint32_t mask;
    uint32_t modeBits;      // case = 8 | bits: 1 compass, 2 speed log
    bool startUpFlags;      // CNavVectors::Init sets both, the running program keeps them
    float windOverWater = 5.5f;
};

// A boat heading 0.3 rad at 2 m/s through the water, drifting with a 1 m/s
// current to the east, tacks of 600 and 200 m, wind from the north.
void FillOwnShipVectors(CNavVectors& v, const OwnShipVectorState& state)
{
    v.SetMode(state.modeBits);
    v.SetLeftTack({600.0f, kVectorsPi / 4});
    v.SetRightTack({200.0f, kVectorsPi / 4});
    v.SetHeadingValue(0.3f);
    v.SetRunValue(2.0f);
    v.SetWaterTrack(CPolarVector(2.0f, 0.3f));
    v.SetGroundTrack(CPolarVector(3.0f, 0.2f));
    v.SetCurrentVector(CPolarVector(1.0f, kVectorsPi / 2));
    v.SetWindAbsVector(CPolarVector(5.0f, kVectorsPi));
    v.SetWindRelVector(CPolarVector(6.0f, 3.0f));
    v.SetWindOverWater(CPolarVector(state.windOverWater, kVectorsPi));
    v.SetVectorMask(state.mask);
    v.SetCurrentOff(state.startUpFlags);
    v.SetLeewayOff(state.startUpFlags);
}

// A name for each line of the plan, from its handle or, for lines without
// one, its colour and end.
std::string OwnShipLineName(const COwnShipVectorLine& line)
{
    static const char* const kHandleNames[] = {"current",  "water-track",   "through-water", "heading",
                                               "true-wind", "relative-wind", "tack1",         "tack2"};
    if (line.handle != OwnShipHandle::None) return kHandleNames[static_cast<int32_t>(line.handle)];
    if (line.colour == OwnShipColours.heading) return "stern";
    if (line.colour == OwnShipColours.groundTrack) return "ground";
    if (line.decoration == 1) return "bar";
    return "wind-over-water";
}

std::string OwnShipPlanNames(const COwnShipVectorLines& plan)
{
    std::string names;
    for (int32_t i = 0; i < plan.count; ++i) {
        if (!names.empty()) names += ' ';
        names += OwnShipLineName(plan.lines[static_cast<std::size_t>(i)]);
    }
    return names;
}

constexpr uint32_t kAllVectorOptions = OwnShipOptionVectors | OwnShipOptionWindVectors | OwnShipOptionTackVectors |
                                       OwnShipOptionHeadingGroup;

struct OwnShipPlanRow {
    const char* name;
    OwnShipVectorState state;
    uint32_t options;
    const char* lines;
};

const OwnShipPlanRow kOwnShipPlanRows[] = {
    // 653: current, both tacks, true wind, wind over water.
    {"stopped_boat", {CNavBoat::kStoppedVectorMask, 0, false}, kAllVectorOptions,
     "tack1 bar tack2 current wind-over-water true-wind"},
    {"running_before_start_up", {CNavBoat::kRunningVectorMask, 0, false}, kAllVectorOptions,
     "tack1 bar tack2 heading stern through-water water-track current wind-over-water relative-wind true-wind "
     "ground"},
    // As the program runs: both start-up flags set, nothing measured.
    {"running_program", {CNavBoat::kRunningVectorMask, 0, true}, kAllVectorOptions,
     "tack1 bar tack2 relative-wind true-wind ground"},
    {"running_with_compass", {CNavBoat::kRunningVectorMask, 1, true}, kAllVectorOptions,
     "tack1 bar tack2 heading stern through-water water-track relative-wind true-wind ground"},
    // The speed log alone measures the run, not the heading.
    {"running_with_speed_log", {CNavBoat::kRunningVectorMask, 2, true}, kAllVectorOptions,
     "tack1 bar tack2 relative-wind true-wind ground"},
    {"calm_water_has_no_tacks", {CNavBoat::kRunningVectorMask, 0, false, 0.1f}, kAllVectorOptions,
     "heading stern through-water water-track current wind-over-water relative-wind true-wind ground"},
    {"vectors_without_groups", {CNavBoat::kRunningVectorMask, 0, false}, OwnShipOptionVectors, "ground"},
    {"tacks_only", {CNavBoat::kRunningVectorMask, 0, false}, OwnShipOptionTackVectors, "tack1 bar tack2 ground"},
};

} // namespace

TEST(OwnShipVectors, WhichVectorsAreDrawn)
{
    const CVectorScale scale;   // fixed 0.02 m/s per pixel, 10 m per pixel
    for (const OwnShipPlanRow& row : kOwnShipPlanRows) {
        SCOPED_TRACE(row.name);
        CNavVectors vectors;
        FillOwnShipVectors(vectors, row.state);
        EXPECT_EQ(OwnShipPlanNames(PlanOwnShipVectors(vectors, 0.0f, scale, 1.0f, row.options)), row.lines);
    }
}

TEST(OwnShipVectors, AScaleWithoutFactorDrawsTheTacksOnly)
{
    CNavVectors vectors;
    FillOwnShipVectors(vectors, {CNavBoat::kRunningVectorMask, 0, false});
    CVectorScale fixedZero;
    fixedZero.FixedFactor = 0.0f;
    CVectorScale noSegments;
    noSegments.FixedMode = 0;
    noSegments.SegmentCount = 0;
    CVectorScale noSegmentTime;
    noSegmentTime.FixedMode = 0;
    noSegmentTime.SegmentTime = 0;
    for (const CVectorScale* scale : {&fixedZero, &noSegments, &noSegmentTime}) {
        EXPECT_EQ(OwnShipPlanNames(PlanOwnShipVectors(vectors, 0.0f, *scale, 1.0f, kAllVectorOptions)),
                  "tack1 bar tack2");
    }
}

namespace {

struct OwnShipGeometryRow {
    const char* name;
    float northAngle;
    const char* line;
    double lengthPx;
    double screenDirection;   // radians clockwise from screen up
};

const COwnShipVectorLine* FindOwnShipLine(const COwnShipVectorLines& plan, const std::string& name)
{
    for (int32_t i = 0; i < plan.count; ++i)
        if (OwnShipLineName(plan.lines[static_cast<std::size_t>(i)]) == name)
            return &plan.lines[static_cast<std::size_t>(i)];
    return nullptr;
}

// Fixed factor 0.02 m/s per pixel (50 px per m/s), view scale 10 m per pixel.
const OwnShipGeometryRow kOwnShipGeometryRows[] = {
    {"ground_track_3_mps", 0.0f, "ground", 150.0, 0.2},
    {"ground_track_on_a_turned_chart", kVectorsPi / 2, "ground", 150.0, 0.2 + kVectorsPi / 2},
    // The heading line runs 20 px past the water track (2 m/s), the stern line as far back.
    {"heading_line", 0.0f, "heading", 120.0, 0.3},
    {"stern_line", 0.0f, "stern", 100.0, 0.3 - kVectorsPi},
    {"through_water_along_the_heading", 0.5f, "through-water", 100.0, 0.8},
    // Drawn from the boat backwards.
    {"water_track_reversed", 0.0f, "water-track", 100.0, 0.3 - kVectorsPi},
    {"current_east", 0.0f, "current", 50.0, kVectorsPi / 2},
    {"true_wind_reversed", 0.0f, "true-wind", 250.0, 0.0},
    {"relative_wind", 0.0f, "relative-wind", 300.0, 3.0},
    // Tacks are metres: 600 m over 10 m per pixel, towards where the wind comes from, 45 degrees off.
    {"first_tack", 0.0f, "tack1", 60.0, -kVectorsPi / 4},
    {"first_tack_cross_bar", 0.0f, "bar", 35.0, -kVectorsPi / 4},
    {"second_tack", 0.0f, "tack2", 20.0, kVectorsPi / 4},
};

void ExpectOwnShipLine(const COwnShipVectorLine* line, double lengthPx, double direction)
{
    ASSERT_NE(line, nullptr);
    const double tolerancePx = 1e-3;
    EXPECT_NEAR(line->offset.x, lengthPx * std::sin(direction), tolerancePx);
    EXPECT_NEAR(line->offset.y, -lengthPx * std::cos(direction), tolerancePx);
}

} // namespace

TEST(OwnShipVectors, LengthsAndDirectionsOnTheScreen)
{
    CNavVectors vectors;
    FillOwnShipVectors(vectors, {CNavBoat::kRunningVectorMask, 0, false});
    const CVectorScale scale;
    for (const OwnShipGeometryRow& row : kOwnShipGeometryRows) {
        SCOPED_TRACE(row.name);
        const COwnShipVectorLines plan = PlanOwnShipVectors(vectors, row.northAngle, scale, 1.0f, kAllVectorOptions);
        ExpectOwnShipLine(FindOwnShipLine(plan, row.line), row.lengthPx, row.screenDirection);
    }
}

TEST(OwnShipVectors, TenfoldLengthensTheCurrentAlone)
{
    CNavVectors vectors;
    FillOwnShipVectors(vectors, {CNavBoat::kRunningVectorMask, 0, false});
    CVectorScale scale;
    scale.Tenfold = true;
    const COwnShipVectorLines plan = PlanOwnShipVectors(vectors, 0.0f, scale, 1.0f, kAllVectorOptions);
    ExpectOwnShipLine(FindOwnShipLine(plan, "current"), 500.0, kVectorsPi / 2);
    ExpectOwnShipLine(FindOwnShipLine(plan, "ground"), 150.0, 0.2);
}

TEST(OwnShipVectors, TimeScaleDrawsTheDistanceOfTenMinutes)
{
    CNavVectors vectors;
    FillOwnShipVectors(vectors, {CNavBoat::kRunningVectorMask, 0, false});
    CVectorScale scale;
    scale.FixedMode = 0;   // 5 x 120 s at 10 m per pixel: 3 m/s covers 1800 m, 180 px
    const COwnShipVectorLines plan = PlanOwnShipVectors(vectors, 0.0f, scale, 1.0f, kAllVectorOptions);
    ExpectOwnShipLine(FindOwnShipLine(plan, "ground"), 180.0, 0.2);
}

TEST(OwnShipVectors, FixedRelativeWindIsTwentyPixelsTimesTheSizeWithoutArrowhead)
{
    CNavVectors vectors;
    FillOwnShipVectors(vectors, {CNavBoat::kRunningVectorMask, 0, false});
    const COwnShipVectorLines plan = PlanOwnShipVectors(vectors, 0.0f, CVectorScale{}, 1.5f,
                                                        kAllVectorOptions | OwnShipOptionFixedRelativeWind);
    const COwnShipVectorLine* line = FindOwnShipLine(plan, "relative-wind");
    ExpectOwnShipLine(line, 30.0, 3.0);
    EXPECT_EQ(line->decoration, 0);
}

TEST(OwnShipVectors, HandlesOfDrawnVectorsOnlyAreWritten)
{
    ShipLayersLibrary library;
    CNavVectors vectors;
    FillOwnShipVectors(vectors, {CNavBoat::kRunningVectorMask, 0, true});   // as the program runs
    std::array<CScreenHandle, kOwnShipHandleCount> records{};
    COwnShipHandles handles{};
    for (int32_t i = 0; i < kOwnShipHandleCount; ++i) {
        records[static_cast<std::size_t>(i)] = {-77, -77, false};
        handles[static_cast<std::size_t>(i)] = &records[static_cast<std::size_t>(i)];
    }
    CBmp32 screen(240, 320);
    const CPoint2D boat{100.3, 200.6};
    DrawOwnShipVectors(screen, 0.0f, CVectorScale{}, boat, vectors, 1.0f, kAllVectorOptions, handles);

    const auto at = [&](OwnShipHandle h) { return records[static_cast<std::size_t>(h)]; };
    for (OwnShipHandle kept : {OwnShipHandle::CurrentEnd, OwnShipHandle::WaterTrackEnd,
                               OwnShipHandle::ThroughWaterEnd, OwnShipHandle::HeadingEnd}) {
        EXPECT_EQ(at(kept).x, -77);
        EXPECT_EQ(at(kept).y, -77);
    }
    // Ends rounded to the nearest pixel centre: the true wind 250 px straight up.
    EXPECT_EQ(at(OwnShipHandle::TrueWindEnd).x, 100);
    EXPECT_EQ(at(OwnShipHandle::TrueWindEnd).y, static_cast<int32_t>(std::floor(200.6 - 250.0 + 0.5)));
    EXPECT_EQ(at(OwnShipHandle::FirstTackEnd).x, static_cast<int32_t>(std::floor(100.3 - 60.0 * std::sqrt(0.5) + 0.5)));
    EXPECT_EQ(at(OwnShipHandle::SecondTackEnd).x, static_cast<int32_t>(std::floor(100.3 + 20.0 * std::sqrt(0.5) + 0.5)));
    EXPECT_NE(at(OwnShipHandle::RelativeWindEnd).x, -77);
    EXPECT_FALSE(at(OwnShipHandle::TrueWindEnd).Hit);
}
