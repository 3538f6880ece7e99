// CNMEASimulatorBoatTest.cpp: the simulated boat and GPS, stepped by hand in
// ticks of 0.1 s (no thread, no clock): speed curves, rudder and autopilot,
// the ground track, the satellite constellation, the position run and the
// wandering GPS error.
#include "QvLibC/NavMsg/QvNMEASimulatorBoat.h"

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace simulator_boat_test {

constexpr float kTickSeconds = 0.1F;
constexpr double kDeg = std::numbers::pi / 180.0;
const DateTime kNoon = EncodeDate(2024, 5, 17) + 0.5;

// Advances the boat by `seconds` in ticks of 0.1 s.
void Sail(CNMEASimulatorBoat& boat, double seconds)
{
    const int ticks = static_cast<int>(std::lround(seconds / kTickSeconds));
    for (int i = 0; i < ticks; ++i) boat.Advance(kNoon + i * kTickSeconds / kSecondsPerDay, kTickSeconds);
}

TEST(CNMEASimulatorBoat, SpeedFollowsTheThrottleAlongItsCurves)
{
    struct Row {
        const char* name;
        float startSpeed;
        float throttle;
        double seconds;
        float expected;          // m/s
        float tolerance;
    };
    const Row rows[] = {
        // A quarter sine from standstill: sin(pi/4) x 50 after 12.5 s.
        {"half way up", 0.0F, 1.0F, 12.5, 35.3553F, 0.05F},
        {"full speed after 25 s", 0.0F, 1.0F, 25.0, 50.0F, 1e-3F},
        {"stays at the target", 0.0F, 0.5F, 40.0, 25.0F, 1e-4F},
        // 1 - cos down from full speed: standstill after 15 s.
        {"stopped after 15 s", 50.0F, 0.0F, 15.0, 0.0F, 1e-4F},
        {"half the stopping time", 50.0F, 0.0F, 7.5, 50.0F * (1.0F - std::cos(7.5F / 9.549296F)), 0.05F},
        {"reverse throttle only stops", 20.0F, -1.0F, 30.0, 0.0F, 0.0F},
    };
    for (const Row& row : rows) {
        CNMEASimulatorBoat boat;
        boat.Speed = row.startSpeed;
        boat.SetThrottle(row.throttle);
        Sail(boat, row.seconds);
        EXPECT_NEAR(boat.Speed, row.expected, row.tolerance) << row.name;
        EXPECT_GE(boat.Speed, 0.0F) << row.name;
    }
}

TEST(CNMEASimulatorBoat, RudderTurnsBySpeedOverTurningRadius)
{
    struct Row {
        const char* name;
        float speed;
        float rudder;
        float expectedTurn;      // rad in one second
    };
    const Row rows[] = {
        {"full rudder at 5 m/s", 5.0F, 1.0F, 0.5F},
        {"half port rudder at 5 m/s", 5.0F, -0.5F, -0.25F},
        {"full rudder standing", 0.0F, 1.0F, std::numbers::pi_v<float> / 6.0F},
    };
    for (const Row& row : rows) {
        CNMEASimulatorBoat boat;
        boat.Speed = row.speed;
        boat.SetThrottle(row.speed / boat.MaximumSpeed);
        boat.SetRudder(row.rudder);
        Sail(boat, 1.0);
        EXPECT_NEAR(boat.Heading, row.expectedTurn, 1e-4F) << row.name;
        // Without current or leeway the boat goes where it points.
        EXPECT_NEAR(boat.CourseOverGround, boat.Heading, 1e-5F) << row.name;
    }
}

TEST(CNMEASimulatorBoat, AutopilotRudderIsProportionalToTheCourseError)
{
    struct Row {
        const char* name;
        float speed;
        float courseError;
        float expectedRudder;
    };
    const Row rows[] = {
        {"small error", 5.0F, 0.1F, 0.15F},              // 0.1 x 0.75 x 10 / 5
        {"error to port", 5.0F, -0.1F, -0.15F},
        {"large error saturates", 5.0F, 1.0F, 1.0F},
        {"standing still: no rudder", 0.0F, 1.0F, 0.0F},
    };
    for (const Row& row : rows) {
        CNMEASimulatorBoat boat;
        boat.Speed = row.speed;
        boat.SetThrottle(row.speed / boat.MaximumSpeed);
        boat.Recalculate();
        boat.Autopilot = true;
        boat.SetRudder(0.3F);
        boat.SetCourseToSteer(boat.CourseOverGround + row.courseError);
        boat.Advance(kNoon, 0.0F);
        EXPECT_NEAR(boat.Rudder, row.expectedRudder, 1e-5F) << row.name;
    }
}

TEST(CNMEASimulatorBoat, AutopilotBringsTheCourseOntoTheCourseToSteer)
{
    CNMEASimulatorBoat boat;
    boat.SetThrottle(0.2F);
    boat.Autopilot = true;
    boat.SetCourseToSteer(1.2F);
    Sail(boat, 60.0);
    EXPECT_NEAR(boat.CourseOverGround, 1.2F, 1e-3F);
}

TEST(CNMEASimulatorBoat, ControlsAreClampedAndTheCourseToSteerWrapped)
{
    struct Row {
        const char* name;
        float value;
        float stored;
    };
    const Row rows[] = {
        {"above", 2.5F, 1.0F},
        {"below", -7.0F, -1.0F},
        {"inside", 0.25F, 0.25F},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), -1.0F},
    };
    for (const Row& row : rows) {
        CNMEASimulatorBoat boat;
        boat.SetRudder(row.value);
        boat.SetThrottle(row.value);
        EXPECT_EQ(boat.Rudder, row.stored) << row.name;
        EXPECT_EQ(boat.Throttle, row.stored) << row.name;
    }
    CNMEASimulatorBoat boat;
    boat.SetCourseToSteer(7.0F);
    EXPECT_NEAR(boat.CourseToSteer, 7.0F - 2.0F * std::numbers::pi_v<float>, 1e-6F);
}

TEST(CNMEASimulatorBoat, GroundTrackAddsCurrentAndApparentWindSubtractsIt)
{
    CNMEASimulatorBoat boat;
    boat.Speed = 3.0F;                                   // heading 0: north
    boat.Recalculate();
    EXPECT_NEAR(boat.SpeedOverGround, 3.0F, 1e-6F);
    EXPECT_NEAR(boat.CourseOverGround, 0.0F, 1e-6F);
    // No wind: the apparent wind is the ground vector reversed.
    EXPECT_NEAR(boat.ApparentWind.Length(), 3.0F, 1e-6F);
    EXPECT_NEAR(std::fabs(boat.ApparentWind.Angle()), std::numbers::pi_v<float>, 1e-6F);

    boat.Current = CPolarVector(1.0F, std::numbers::pi_v<float> / 2.0F);   // 1 m/s setting east
    boat.TrueWind = CPolarVector(4.0F, std::numbers::pi_v<float> / 2.0F);  // blowing towards east
    boat.Recalculate();
    EXPECT_NEAR(boat.SpeedOverGround, std::sqrt(10.0F), 1e-5F);
    EXPECT_NEAR(boat.CourseOverGround, std::atan2(1.0F, 3.0F), 1e-5F);
    // Apparent = (0, 4) - (3, 1) = (-3, 3).
    EXPECT_NEAR(boat.ApparentWind.X(), -3.0F, 1e-5F);
    EXPECT_NEAR(boat.ApparentWind.Y(), 3.0F, 1e-5F);
}

TEST(CNMEASimulatorBoat, LeewayPushesTheBoatAwayFromTheWind)
{
    CNMEASimulatorBoat boat;
    boat.Speed = 5.0F;
    boat.LeewayFactor = 0.1F;
    boat.TrueWind = CPolarVector(10.0F, -std::numbers::pi_v<float> / 2.0F);   // from the east, going west
    boat.Recalculate();
    // o = 0.1 x 10 x sin(0 - (-pi/2 + pi)) = -1: set to the west.
    EXPECT_NEAR(boat.CourseOverGround, std::atan2(-1.0F, 5.0F), 1e-5F);
    EXPECT_NEAR(boat.SpeedOverGround, std::sqrt(26.0F), 1e-5F);
}

class CNMEASimulatorBoatGeodesyTest : public testing::Test {
protected:
    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}}}};
};

// Meridian radius of curvature of WGS 84, M = a (1 - e^2) / (1 - e^2 sin^2 phi)^1.5
// (any geodesy text, e.g. Torge, Geodesy, 2.2.2): a run north of d metres
// moves the latitude by d / M.
TEST_F(CNMEASimulatorBoatGeodesyTest, RunNorthAndEastMatchesTheEllipsoidsRadii)
{
    constexpr double a = 6378137.0;
    constexpr double f = 1.0 / 298.257223563;
    constexpr double e2 = f * (2.0 - f);
    const double latitude = 52.0 * kDeg;
    const double w = 1.0 - e2 * std::sin(latitude) * std::sin(latitude);
    const double meridianRadius = a * (1.0 - e2) / std::pow(w, 1.5);
    const double parallelRadius = a / std::sqrt(w) * std::cos(latitude);

    CNMEASimulatorBoat north;
    north.SetPosition({latitude, 4.0 * kDeg});
    north.Speed = 10.0F;
    north.SetThrottle(10.0F / north.MaximumSpeed);
    north.Recalculate();
    Sail(north, 100.0);
    EXPECT_NEAR((north.TruePosition.latitude - latitude) * meridianRadius, 1000.0, 0.5);
    EXPECT_NEAR(north.TruePosition.longitude, 4.0 * kDeg, 1e-12);

    CNMEASimulatorBoat east;
    east.SetPosition({latitude, 4.0 * kDeg});
    east.Heading = std::numbers::pi_v<float> / 2.0F;
    east.Speed = 10.0F;
    east.SetThrottle(10.0F / east.MaximumSpeed);
    east.Recalculate();
    Sail(east, 100.0);
    EXPECT_NEAR((east.TruePosition.longitude - 4.0 * kDeg) * parallelRadius, 1000.0, 0.5);
    // Following the heading, not the parallel: the run is a rhumb line only
    // to first order, so the latitude creeps by well under a metre.
    EXPECT_NEAR((east.TruePosition.latitude - latitude) * meridianRadius, 0.0, 0.5);
}

TEST_F(CNMEASimulatorBoatGeodesyTest, GPSErrorWandersNearTheTruePositionAndSetPositionResetsIt)
{
    CNMEASimulatorBoat boat;
    boat.Random.Seed(31);
    boat.SetPosition({52.0 * kDeg, 4.0 * kDeg});
    boat.GPSErrorSimulation = true;
    float longest = 0.0F;
    for (int second = 0; second < 600; ++second) {
        Sail(boat, 1.0);
        longest = std::max(longest, std::hypot(boat.GPSErrorOffset.x, boat.GPSErrorOffset.y));
        const double drift = std::hypot(boat.GPSErrorOffset.x, boat.GPSErrorOffset.y);
        // 6375150 m: the meridian radius at 52 N.
        const double northM = (boat.ReportedPosition.latitude - boat.TruePosition.latitude) * 6375150.0;
        EXPECT_NEAR(northM, boat.GPSErrorOffset.x, 0.01 + drift * 0.001);
    }
    // The offset moves at 0.05 to 0.25 m/s and is pulled back beyond 1.25 m.
    EXPECT_GT(longest, 0.5F);
    EXPECT_LT(longest, 15.0F);
    // Standing still, the measured course wanders and the speed is not 0.
    EXPECT_NE(boat.GPSCourseOverGround(), boat.CourseOverGround);

    boat.SetPosition({53.0 * kDeg, 5.0 * kDeg});
    EXPECT_EQ(boat.ReportedPosition.latitude, boat.TruePosition.latitude);
    EXPECT_EQ(boat.ReportedPosition.longitude, boat.TruePosition.longitude);
    EXPECT_EQ(boat.GPSErrorOffset.x, 0.0F);
    EXPECT_EQ(boat.GPSErrorOffset.y, 0.0F);
}

TEST(CNMEASimulatorBoat, EightSatellitesOfTwoPlanesAreAlwaysInViewAndUsed)
{
    CNMEASimulatorBoat boat;
    boat.FixModeSetting = kNMEASimulatorFixAutomatic;
    for (int step = 0; step < 48; ++step) {           // every half hour of a day
        const DateTime now = kNoon + step / 48.0;
        boat.UpdateSatellites(now);
        EXPECT_EQ(boat.SatellitesInView, 8) << step;
        EXPECT_EQ(boat.SatellitesUsed, 8) << step;
        EXPECT_EQ(boat.FixMode, kNMEASimulatorFix3D) << step;
        for (const CNMEASimulatorSatellite& satellite : boat.Satellites) {
            const bool visible = satellite.PRN >= 5 && satellite.PRN <= 12;
            if (visible) {
                EXPECT_GE(satellite.Elevation, 21.0 * kDeg) << int(satellite.PRN);
                EXPECT_LE(satellite.Elevation, 68.5 * kDeg) << int(satellite.PRN);
                EXPECT_EQ(satellite.SignalToNoise, 56) << int(satellite.PRN);
            } else {
                EXPECT_LT(satellite.Elevation, 0.0F) << int(satellite.PRN);
                EXPECT_EQ(satellite.SignalToNoise, 0) << int(satellite.PRN);
            }
        }
    }
}

TEST(CNMEASimulatorBoat, AutomaticFixModeFollowsTheSatellitesUsed)
{
    struct Row {
        const char* name;
        int enabled;             // of the eight visible satellites
        int32_t setting;
        int32_t expected;
    };
    const Row rows[] = {
        {"four or more: 3D", 4, kNMEASimulatorFixAutomatic, kNMEASimulatorFix3D},
        {"three: 2D", 3, kNMEASimulatorFixAutomatic, kNMEASimulatorFix2D},
        {"two: no fix", 2, kNMEASimulatorFixAutomatic, kNMEASimulatorNoFix},
        {"a setting wins", 0, kNMEASimulatorFix2D, kNMEASimulatorFix2D},
    };
    for (const Row& row : rows) {
        CNMEASimulatorBoat boat;
        boat.FixModeSetting = row.setting;
        int kept = 0;
        for (CNMEASimulatorSatellite& satellite : boat.Satellites)
            if (satellite.PRN >= 5 && satellite.PRN <= 12) satellite.Enabled = kept++ < row.enabled;
        boat.UpdateSatellites(kNoon);
        EXPECT_EQ(boat.SatellitesInView, 8) << row.name;          // disabled ones are still in view
        EXPECT_EQ(boat.SatellitesUsed, row.enabled) << row.name;
        EXPECT_EQ(boat.FixMode, row.expected) << row.name;
    }
}

TEST(CNMEASimulatorBoat, LowSatelliteFadesBelowTenDegrees)
{
    // A plane whose highest point is about 5 degrees: 56 per 10 degrees.
    CNMEASimulatorSatellite satellite;
    satellite.OrbitPlane = static_cast<float>(std::asin(6371007.0 / 20186000.0) + 0.1);
    float best = -1.0F;
    for (int step = 0; step < 200; ++step) {
        CNMEASimulatorBoat::ComputeSatellite(satellite, step / 200.0);
        if (satellite.Elevation > best) best = satellite.Elevation;
        if (satellite.Elevation < 0.0F) EXPECT_EQ(satellite.SignalToNoise, 0);
        else EXPECT_NEAR(satellite.SignalToNoise, satellite.Elevation * 56.0 * 5.729578, 0.51);
    }
    EXPECT_GT(best, 0.0F);
    EXPECT_LT(best, 10.0 * kDeg);
}

} // namespace simulator_boat_test
