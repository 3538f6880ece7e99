// The triangle functions and the leeway solvers: the edge cases of their
// definitions, identities on random vectors checked against plain north/east
// sums in double, the three solvers agreeing with one another on one sailing
// situation, and input that is not finite.
#include "QvLibC/Nav/QvNavVectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr double kPiD = 3.141592653589793;

struct NorthEast {
    double north;
    double east;
};

NorthEast ToNorthEast(double length, double angle)
{
    return {length * std::cos(angle), length * std::sin(angle)};
}

double WrapD(double a)
{
    return std::remainder(a, 2.0 * kPiD);
}

// Angles compared on the circle, radians.
void ExpectSameDirection(double a, double b, double tolerance)
{
    EXPECT_NEAR(WrapD(a - b), 0.0, tolerance) << a << " vs " << b;
}

TEST(NavVectorMath, SplitAlongHeadingEdgeCases)
{
    // Water track exactly astern of the heading: folded 0, along negative.
    const CHeadingSplit astern = SplitAlongHeading(CPolarVector(3.0f, 0.5f - kNavPi), 0.5f);
    EXPECT_NEAR(astern.folded, 0.0f, 1e-6f);
    EXPECT_NEAR(astern.along, -3.0f, 1e-5f);
    EXPECT_NEAR(astern.lateral, 0.0f, 1e-5f);

    // 30 degrees to starboard ahead, and 30 degrees to starboard of the stern.
    const CHeadingSplit ahead = SplitAlongHeading(CPolarVector(2.0f, 0.5236f), 0.0f);
    EXPECT_NEAR(ahead.folded, 0.5236f, 1e-6f);
    EXPECT_NEAR(ahead.lateral, 1.0f, 1e-4f);
    EXPECT_NEAR(ahead.along, 1.7320508f, 1e-4f);
    const CHeadingSplit back = SplitAlongHeading(CPolarVector(2.0f, kNavPi - 0.5236f), 0.0f);
    EXPECT_NEAR(back.folded, -0.5236f, 1e-5f);
    EXPECT_NEAR(back.lateral, 1.0f, 1e-4f);    // still Lt sin of the unfolded angle
    EXPECT_NEAR(back.along, -1.7320508f, 1e-4f);
}

TEST(NavVectorMath, SimpleTriangleFunctions)
{
    // Drift angle of pi/2: divided by 0.0001, not by zero.
    const CPolarPair abeam = WaterTrackFromRunAndDrift(2.0f, kNavHalfPi, 0.0f);
    EXPECT_NEAR(abeam.length, 2.0f / 0.0001f, 1.0f);
    EXPECT_TRUE(std::isfinite(abeam.length));

    // Astern: the motion points to heading - pi, wrapped once.
    const CPolarPair astern = WaterTrackFromRun(-3.0f, -2.0f);
    EXPECT_FLOAT_EQ(astern.length, 3.0f);
    EXPECT_NEAR(astern.angle, -2.0f - kNavPi + kNavTwoPi, 1e-6f);

    const CHeadingAndSpeed reversed = HeadingFromWaterTrack(CPolarVector(4.0f, 1.0f), true);
    EXPECT_NEAR(reversed.heading, 1.0f + kNavPi, 1e-6f);
    EXPECT_FLOAT_EQ(reversed.speed, -4.0f);

    // Run 0 allows a drift of up to atan2(100, 0) = pi/2; the side follows
    // the wind (wind over water blowing to the east pushes to starboard).
    const CPolarVector eastWind(10.0f, kNavHalfPi);
    float drift = 1.7f;
    LimitDriftToLeeward(drift, eastWind, 0.0f, 0.0f);
    EXPECT_NEAR(drift, kNavHalfPi, 1e-6f);
    drift = -0.3f;
    LimitDriftToLeeward(drift, eastWind, 0.0f, 0.0f);
    EXPECT_EQ(drift, 0.0f);
    drift = 1.0f;
    LimitDriftToLeeward(drift, eastWind, 0.0f, 400.0f);
    EXPECT_NEAR(drift, std::atan2(100.0, 400.0), 1e-6);

    EXPECT_EQ(LeewayFactorFromLateralSpeed(0.5f, CPolarVector(), 1.0f), 1e10f);   // no wind
    EXPECT_NEAR(LeewayFactorFromLateralSpeed(0.5f, CPolarVector(10.0f, 0.0f), kNavHalfPi), 0.05f, 1e-7f);

    // Zero counts as the positive side.
    EXPECT_TRUE(OnSameSide(CPolarVector(1.0f, 0.0f), CPolarVector(1.0f, 0.5f), 0.0f));
    EXPECT_FALSE(OnSameSide(CPolarVector(1.0f, -0.1f), CPolarVector(1.0f, 0.0f), 0.0f));

    const CPolarPair northEast = PolarPairFromNorthEast(1.0f, 1.0f);
    EXPECT_NEAR(northEast.length, std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(northEast.angle, kNavPi / 4.0f, 1e-6f);
    const CPolarPair west = PolarPairFromNorthEast(0.0f, -2.0f);
    EXPECT_NEAR(west.angle, -kNavHalfPi, 1e-6f);
}

TEST(NavVectorMath, LimitHeadingToDriftSectors)
{
    // Course north, apparent wind blowing to the east (from the west): the
    // sectors are [-pi/2, 0] and [pi/2, pi].
    const CPolarPair ground{5.0f, 0.0f};
    const CPolarPair apparent{5.0f, kNavHalfPi};
    struct Row {
        const char* name;
        float heading;
        float expected;
    };
    const Row rows[] = {
        {"inside_first_sector", -0.2f, -0.2f},
        {"inside_second_sector", 2.0f, 2.0f},
        {"nearest_is_course", 0.3f, 0.0f},
        {"nearest_is_wind_to", 1.0f, kNavHalfPi},
        {"wrapped_first", -0.2f + kNavTwoPi, -0.2f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float heading = row.heading;
        LimitHeadingToDriftSectors(heading, ground, apparent);
        EXPECT_NEAR(heading, row.expected, 1e-5f);
    }
}

// Random vectors: the functions' results match sums of north/east components
// computed here in double.
TEST(NavVectorMath, IdentitiesOnRandomVectors)
{
    std::mt19937 random(20240517);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f);
    std::uniform_real_distribution<float> speed(0.05f, 15.0f);
    std::uniform_real_distribution<float> drift(-1.2f, 1.2f);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        const float run = (i % 5 == 0 ? -1.0f : 1.0f) * speed(random);
        const float heading = angle(random);
        const float d = drift(random);

        // Water track from Run and drift splits back into Run and drift speed.
        const CPolarVector track(WaterTrackFromRunAndDrift(run, d, heading));
        const double motion = heading + (run < 0.0f ? kPiD : 0.0);
        const NorthEast expected = ToNorthEast(std::fabs(run) / std::cos(static_cast<double>(d)), motion + d);
        EXPECT_NEAR(track.X(), expected.north, 2e-4 * track.Length() + 1e-5);
        EXPECT_NEAR(track.Y(), expected.east, 2e-4 * track.Length() + 1e-5);
        const CDriftSplit split = SplitByDriftAngle(track, d, run < 0.0f);
        EXPECT_NEAR(split.run, run, 1e-4 * std::fabs(run) + 1e-5);
        const CHeadingSplit along = SplitAlongHeading(track, heading);
        EXPECT_NEAR(along.along, run, 1e-4 * std::fabs(run) + 1e-5);
        EXPECT_NEAR(along.lateral, track.Length() * std::sin(WrapD(track.Angle() - heading)), 1e-4 * track.Length());

        // Bow-relative and back is the identity; the relative angle is the
        // difference of directions.
        const CPolarPair wind{speed(random), angle(random)};
        const CPolarPair relative = ToBowRelative(wind, heading);
        ExpectSameDirection(relative.angle, static_cast<double>(wind.angle) - heading, 1e-5);
        const CPolarPair back = FromBowRelative(relative, heading);
        ExpectSameDirection(back.angle, wind.angle, 1e-5);

        // The wind's from-direction seen from the direction of motion.
        const CPolarVector windVector(wind);
        ExpectSameDirection(AngleFromWind(windVector, heading, run < 0.0f), motion - (wind.angle + kPiD), 1e-5);
    }
}

// One sailing situation: boat at 5 m/s through the water, true wind 10 m/s
// blowing to the east, no current. The first solver finds heading and drift
// from the wind; the other two, given what a compass and log or a wind sensor
// would measure in that state, must find the same state again.
TEST(NavVectorMath, SolversAgreeOnOneSituation)
{
    const CPolarVector track(5.0f, 0.2f);
    const CPolarVector wind(10.0f, kNavHalfPi);
    const float factor = 0.05f;
    CLeewaySolution start;
    start.heading = 0.2f;
    const CLeewaySolution byWind = SolveDriftFromWindOverWater(start, false, wind, track, factor);
    ASSERT_TRUE(byWind.solved);
    EXPECT_GT(byWind.driftAngle, 0.0f);   // pushed to leeward, to starboard
    EXPECT_LT(byWind.driftAngle, 0.2f);
    EXPECT_NEAR(byWind.heading, 0.2f - byWind.driftAngle, 1e-6f);
    // The leeway model holds: lateral speed = factor x cross wind.
    const float cross = factor * wind.Length() *
                        std::fabs(std::sin(AngleFromWind(wind, byWind.heading, false)));
    EXPECT_NEAR(std::fabs(byWind.driftSpeed), cross, 2e-3f);
    EXPECT_NEAR(byWind.run, 5.0f * std::cos(byWind.driftAngle), 1e-4f);

    // Compass and log: heading and Run known, drift and water track found.
    const CPolarVector ground = track;   // no current
    const CLeewaySolution byHeading =
        SolveDriftFromHeadingAndRun(CLeewaySolution{}, byWind.heading, byWind.run, factor, ground, wind);
    ASSERT_TRUE(byHeading.solved);
    EXPECT_NEAR(byHeading.driftAngle, byWind.driftAngle, 2e-3f);
    EXPECT_NEAR(byHeading.waterTrack.Length(), 5.0f, 1e-2f);
    EXPECT_NEAR(byHeading.waterTrack.Angle(), 0.2f, 2e-3f);

    // Wind sensor: the apparent wind relative to the bow, heading found.
    const CPolarVector apparent = wind - ground;
    const CPolarPair toBow = ToBowRelative(PairOf(apparent), byWind.heading);
    const CLeewaySolution byBowWind =
        SolveHeadingFromRelativeWind(CLeewaySolution{}, false, toBow, track, CPolarVector(), ground, factor);
    ASSERT_TRUE(byBowWind.solved);
    EXPECT_NEAR(byBowWind.heading, byWind.heading, 2e-3f);
    EXPECT_NEAR(byBowWind.driftAngle, byWind.driftAngle, 2e-3f);
    EXPECT_NEAR(byBowWind.run, byWind.run, 1e-2f);
}

TEST(NavVectorMath, WindFromAsternWithBalanceGivesQuarterWithoutSearch)
{
    // Wind blowing the way the track goes, within a degree, and f Lw - Lt
    // within 0.1: plus or minus pi/2 at once, on the side of the wind.
    const CPolarVector track(5.0f, 1.0f);
    const float factor = 0.5f;   // f Lw = 5.04
    struct Row {
        const char* name;
        float windAngle;
        float startHeading;
        float expectedDrift;
    };
    const Row rows[] = {
        {"wind_slightly_left", 1.0f - 0.01f, 1.0f + kNavHalfPi, -kNavHalfPi},
        {"wind_slightly_right", 1.0f + 0.01f, 1.0f - kNavHalfPi, kNavHalfPi},
        // The heading the boat had lies on the other side: the drift flips.
        {"flipped_to_keep_heading_side", 1.0f + 0.01f, 1.0f + kNavHalfPi, -kNavHalfPi},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CLeewaySolution start;
        start.heading = row.startHeading;
        const CLeewaySolution result =
            SolveDriftFromWindOverWater(start, false, CPolarVector(10.08f, row.windAngle), track, factor);
        EXPECT_TRUE(result.solved);
        EXPECT_FLOAT_EQ(result.driftAngle, row.expectedDrift);
        EXPECT_NEAR(result.heading, 1.0f - row.expectedDrift, 1e-6f);
    }
}

TEST(NavVectorMath, HeadWindHasNoEligibleDriftAndKeepsTheCentre)
{
    // Wind over water straight against the track: no candidate of the first
    // pass lies to leeward, so it keeps its centre, 0; the finer passes
    // around it stay within their grid step of it.
    const CPolarVector track(4.0f, 0.7f);
    const CPolarVector wind(6.0f, 0.7f - kNavPi + 1e-4f);
    CLeewaySolution start;
    start.driftAngle = 0.3f;
    start.heading = 0.4f;
    const CLeewaySolution result = SolveDriftFromWindOverWater(start, false, wind, track, 0.1f);
    EXPECT_NEAR(result.driftAngle, 0.0f, 1e-4f);
    EXPECT_NEAR(result.heading, 0.7f, 1e-4f);
    EXPECT_NEAR(result.run, 4.0f, 1e-5f);

    // A water track too short to tell a drift keeps the drift angle it had.
    const CLeewaySolution still = SolveDriftFromWindOverWater(start, false, wind, CPolarVector(0.0005f, 0.0f), 0.1f);
    EXPECT_EQ(still.driftAngle, 0.3f);
}

TEST(NavVectorMath, SolversRefuseInputThatIsNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    CLeewaySolution start;
    start.driftAngle = 0.1f;
    start.heading = 0.2f;
    start.run = 3.0f;
    start.driftSpeed = 0.3f;
    const CPolarVector good(5.0f, 0.2f);
    const CPolarVector missing(nan, 0.3f);
    struct Row {
        const char* name;
        CLeewaySolution result;
    };
    const Row rows[] = {
        {"wind_over_water_nan", SolveDriftFromWindOverWater(start, false, missing, good, 0.1f)},
        {"factor_nan", SolveDriftFromWindOverWater(start, false, good, good, nan)},
        {"bow_wind_nan", SolveHeadingFromRelativeWind(start, false, CPolarPair{nan, 0.0f}, good, CPolarVector(),
                                                      good, 0.1f)},
        {"ground_nan", SolveHeadingFromRelativeWind(start, false, CPolarPair{3.0f, 0.0f}, good, CPolarVector(),
                                                    missing, 0.1f)},
        {"run_infinite", SolveDriftFromHeadingAndRun(start, 0.2f, inf, 0.1f, good, good)},
        {"heading_nan", SolveDriftFromHeadingAndRun(start, nan, 3.0f, 0.1f, good, good)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.result.solved);
        EXPECT_EQ(row.result.driftAngle, 0.1f);
        EXPECT_EQ(row.result.heading, 0.2f);
        EXPECT_EQ(row.result.run, 3.0f);
        EXPECT_EQ(row.result.driftSpeed, 0.3f);
    }
}

} // namespace
