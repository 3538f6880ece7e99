// CNavMsgGPSStandingStillTest.cpp: a receiver below the minimum speed of the
// velocity rules (0.1 m/s) stands still: its course is held, smoothing on or
// off, and is no course. Real ones: the u-blox ZED-F9P of the public logs,
// standing in Dunedin with its course fields empty and 0.01 to 0.05 m/s,
// whose only velocity is derived from the centimetres between its
// positions, and a SiRFstarV sending each position under two talkers.
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "tests/support/GeoOffset.h"
#include "tests/support/ScopedLibrary.h"
#include "NMEATestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace gps_standing_still_test {

constexpr int64_t kTicksPerSecond = 1000;
constexpr float kDegree = std::numbers::pi_v<float> / 180.0F;

class CNavMsgGPSStandingStillTest : public testing::Test {
protected:
    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}}}};
};

// Velocities a second apart, speeds in m/s and courses in degrees.
struct Step {
    float speed, course;
};

TEST_F(CNavMsgGPSStandingStillTest, BelowTheMinimumSpeedTheCourseIsHeld)
{
    struct Row {
        const char* name;
        bool smoothing;
        std::vector<Step> steps;
        bool sailed;
        float heldCourse;                      // degrees, once sailed
    };
    const std::vector<Step> jitter = {{0.05F, 10.0F}, {0.02F, 270.0F}, {0.08F, 180.0F}, {0.0F, 0.0F}, {0.03F, 42.0F}};
    const auto sailedThenStopped = [&](int standingSeconds) {
        std::vector<Step> steps = {{2.0F, 100.0F}};
        steps.insert(steps.end(), static_cast<std::size_t>(standingSeconds), Step{0.0F, 0.0F});
        steps.insert(steps.end(), jitter.begin(), jitter.end());
        return steps;
    };
    const Row rows[] = {
        {"sailed_then_stopped", false, sailedThenStopped(0), true, 100.0F},
        // Smoothed, the speed falls below the minimum after about 14 s.
        {"sailed_then_stopped_smoothed", true, sailedThenStopped(20), true, 100.0F},
        {"never_moved", false, jitter, false, 0.0F},
        {"never_moved_smoothed", true, jitter, false, 0.0F},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNavMsgGPS gps(nullptr, kTicksPerSecond);
        gps.VelocitySmoothing = row.smoothing;
        int64_t stamp = 0;
        std::vector<float> courses;
        for (const Step& step : row.steps) {
            ASSERT_TRUE(gps.SetVelocity(CNavMsgVelocity::FromSpeedCourse(step.speed, step.course * kDegree), true,
                                        stamp += kTicksPerSecond));
            float speed = 0, course = 0;
            ASSERT_TRUE(gps.GetVelocity(speed, course));
            courses.push_back(course);
        }
        float speed = 0, course = 0;
        ASSERT_TRUE(gps.GetVelocity(speed, course));
        EXPECT_EQ(speed, 0.0F) << "standing";
        // Standing, the course held is where the boat points, no course.
        EXPECT_FALSE(gps.CourseKnown());
        if (row.sailed) {
            EXPECT_NEAR(course, row.heldCourse * kDegree, 1e-3F);
        }
        // Not one swing: every course after the first is the held one.
        for (std::size_t i = 1; i < courses.size(); ++i) EXPECT_NEAR(courses[i], course, 1e-5F) << i;
        EXPECT_EQ(gps.Motion().course, course);
    }
}

// Receivers at rest, each log replayed twice in a row as a replay tool loops
// it (its positions step back at the wrap), with the position filter (the
// smoothing and the jump filter) off and on: never a speed, never a course,
// the course held never swings. The u-blox ZED-F9P sends 35 lines a second,
// its course fields empty; the SiRFstarV sends each fix's position under
// two talkers (GP and GL) 20 ms apart, and RMC courses at 0.04 to 0.11 kn.
TEST_F(CNavMsgGPSStandingStillTest, AStationaryReceiverGetsNoSpeedAndNoCourse)
{
    struct Row {
        const char* log;
        int64_t lineTicks;
    };
    const Row rows[] = {{"ublox-zed-f9p-nmea.log", kTicksPerSecond / 35}, {"sirfstarv-nmea.log", kTicksPerSecond / 50}};
    for (const Row& row : rows) {
        for (const bool filter : {false, true}) {
            SCOPED_TRACE(std::string(row.log) + (filter ? ", filter on" : ", filter off"));
            std::ifstream log(std::string(QV_SOURCE_DIR) + "/tests/fixtures/nmea/receivers/" + row.log);
            ASSERT_TRUE(log);
            std::vector<std::string> lines;
            for (std::string line; std::getline(log, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.starts_with("$")) lines.push_back(line);
            }
            CNavMsgGPS gps(nullptr, kTicksPerSecond);
            gps.PositionSmoothing = gps.JumpFilter = filter;
            int64_t stamp = 1000;
            std::string fixTime;
            int velocities = 0;
            std::optional<float> heldCourse;
            for (int loop = 0; loop < 2; ++loop) {
                for (const std::string& line : lines) {
                    CNMEAPacket packet = MakePacket(line);
                    // A new fix (its GGA's time) a second after the last; its lines row.lineTicks apart.
                    const std::string time = line.substr(3, 3) == "GGA" ? line.substr(7, 6) : fixTime;
                    stamp = time != fixTime ? (stamp / kTicksPerSecond + 1) * kTicksPerSecond : stamp + row.lineTicks;
                    fixTime = time;
                    packet.TimeStamp = stamp;
                    gps.HandlePacket(packet);
                    float speed = 0, course = 0;
                    if (!gps.GetVelocity(speed, course)) continue;
                    SCOPED_TRACE(line);
                    ++velocities;
                    if (!heldCourse.has_value()) heldCourse = course;
                    EXPECT_EQ(course, *heldCourse) << "the course swung";
                    EXPECT_EQ(speed, 0.0F);
                    EXPECT_FALSE(gps.CourseKnown());
                    if (HasFailure()) break;
                }
            }
            EXPECT_GT(velocities, 0) << "velocities arrived";
        }
    }
}

// A receiver at rest whose fix steps once by half a metre, with the
// position filter on: the smoothed position creeps after the step for
// seconds, and that creeping is no speed of the boat (it used to give
// 0.4 m/s and a course for as long).
TEST_F(CNavMsgGPSStandingStillTest, TheSmoothedPositionCreepingAfterAStepIsNoSpeed)
{
    CNavMsgGPS gps(nullptr, kTicksPerSecond);
    gps.PositionSmoothing = gps.JumpFilter = true;
    const CGeoPos origin{52.97 * kDegree, 4.77 * kDegree};
    const double northM[] = {0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    int64_t stamp = 1000;
    for (const double north : northM) {
        gps.HandlePos(kGPSSourceGGA, 0.0, stamp += kTicksPerSecond, GeoOffset(origin, north, 0.0));
        float speed = 0, course = 0;
        if (!gps.GetVelocity(speed, course)) continue;
        EXPECT_EQ(speed, 0.0F) << stamp;
        EXPECT_FALSE(gps.CourseKnown()) << stamp;
    }
    EXPECT_TRUE(gps.Velocity().valid);
}

// Velocities derived from the positions: a boat under way 1 m/s north has
// its course once three fixes in a row over two seconds say so; one step of
// 0.2 m from a receiver at rest is no movement.
TEST_F(CNavMsgGPSStandingStillTest, ACourseFromThePositionsNeedsAMovementThatLasts)
{
    struct Row {
        const char* name;
        std::vector<double> northM;            // the fixes, a second apart
        std::vector<bool> courseKnown;         // after each
    };
    const Row rows[] = {
        {"under_way", {0.0, 1.0, 2.0, 3.0, 4.0}, {false, false, false, true, true}},
        {"one_step_at_rest", {0.0, 0.01, 0.2, 0.21, 0.2}, {false, false, false, false, false}},
    };
    const CGeoPos origin{52.97 * kDegree, 4.77 * kDegree};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNavMsgGPS gps(nullptr, kTicksPerSecond);
        int64_t stamp = 1000;
        for (std::size_t i = 0; i < row.northM.size(); ++i) {
            gps.HandlePos(kGPSSourceGGA, 0.0, stamp += kTicksPerSecond, GeoOffset(origin, row.northM[i], 0.0));
            EXPECT_EQ(gps.CourseKnown(), row.courseKnown[i]) << i;
            float speed = 0, course = 0;
            if (!gps.GetVelocity(speed, course)) continue;
            EXPECT_EQ(speed > 0.0F, row.courseKnown[i]) << "a speed only once it moves: " << i;
        }
    }
}

} // namespace gps_standing_still_test
