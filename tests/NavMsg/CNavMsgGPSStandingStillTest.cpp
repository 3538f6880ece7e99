// CNavMsgGPSStandingStillTest.cpp: a receiver below the minimum speed of the
// velocity rules (0.1 m/s) stands still: its course is held, smoothing on or
// off, and a receiver that has not moved has no course. A real one: the
// u-blox ZED-F9P of the public logs, standing in Dunedin with its course
// fields empty and 0.01 to 0.05 m/s, whose only velocity is derived from
// the centimetres between its positions.
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "tests/support/ScopedLibrary.h"
#include "NMEATestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numbers>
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
        bool courseKnown;
        float heldCourse;                      // degrees, while known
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
        EXPECT_EQ(gps.CourseKnown(), row.courseKnown);
        if (row.courseKnown) {
            EXPECT_NEAR(course, row.heldCourse * kDegree, 1e-3F);
        }
        // Not one swing: every course after the first is the held one.
        for (std::size_t i = 1; i < courses.size(); ++i) EXPECT_NEAR(courses[i], course, 1e-5F) << i;
        EXPECT_EQ(gps.Motion().course, course);
    }
}

TEST_F(CNavMsgGPSStandingStillTest, AStationaryReceiverWithoutCourseGetsNone)
{
    std::ifstream log(std::string(QV_SOURCE_DIR) + "/tests/fixtures/nmea/receivers/ublox-zed-f9p-nmea.log");
    ASSERT_TRUE(log);
    CNavMsgGPS gps(nullptr, kTicksPerSecond);
    std::string line;
    int lines = 0;
    int velocities = 0;
    bool first = true;
    float heldCourse = 0.0F;
    while (std::getline(log, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.starts_with("$")) continue;
        CNMEAPacket packet = MakePacket(line);
        // 35 lines a second, as the receiver sent them: its fixes a second apart.
        packet.TimeStamp = 1000 + ++lines * kTicksPerSecond / 35;
        gps.HandlePacket(packet);
        float speed = 0, course = 0;
        if (!gps.GetVelocity(speed, course)) continue;
        SCOPED_TRACE(line);
        ++velocities;
        if (first) heldCourse = course;
        first = false;
        EXPECT_EQ(course, heldCourse) << "the course swung";
        EXPECT_EQ(speed, 0.0F);
        EXPECT_FALSE(gps.CourseKnown());
        if (HasFailure()) break;
    }
    EXPECT_GT(velocities, 0) << "velocities derived from the positions arrived";
}

} // namespace gps_standing_still_test
