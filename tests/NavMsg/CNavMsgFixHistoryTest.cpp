// CNavMsgFixHistoryTest.cpp: positions answered from the GPS's fix history:
// empty, one fix, the line through two, parabolas through more (a boat on a
// meridian at constant and at growing speed), clamping, the capacity and the
// device's use of it.
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/NavMsg/QvNavMsgFixHistory.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace fix_history_test {

constexpr double kOneSecond = 1.0 / 86400.0;      // days
constexpr DateTime kStart = 45656.5;
const CGeoPos kOrigin{53.0 * std::numbers::pi / 180.0, 4.8 * std::numbers::pi / 180.0};

// `northM` metres north of the origin.
CGeoPos North(double northM)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, {kOrigin.latitude, kOrigin.longitude, 0.0});
    CGeoPos3 out;
    HorizontalToGeodetic(out, {northM, 0.0, 0.0}, frame);
    return {out.latitude, out.longitude};
}

// Distance north of the origin, metres (east must stay near 0).
double NorthOf(const CGeoPos& position)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, {kOrigin.latitude, kOrigin.longitude, 0.0});
    CPoint3D local;
    GeodeticToHorizontal(local, position, frame);
    EXPECT_NEAR(local.y, 0.0, 0.01);
    return local.x;
}

class CNavMsgFixHistoryTest : public testing::Test {
protected:
    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}}}};
    CNavMsgFixHistory m_history;
};

TEST_F(CNavMsgFixHistoryTest, EmptyOneAndTwoFixes)
{
    CGeoPos position;
    EXPECT_FALSE(m_history.PositionAt(kStart, position));
    m_history.Add(North(0.0), kStart);
    ASSERT_TRUE(m_history.PositionAt(kStart + 10 * kOneSecond, position));
    EXPECT_NEAR(NorthOf(position), 0.0, 0.01);
    m_history.Add(North(5.0), kStart + kOneSecond);
    ASSERT_TRUE(m_history.PositionAt(kStart + 3 * kOneSecond, position));
    EXPECT_NEAR(NorthOf(position), 15.0, 0.01);
    // Before the oldest fix (lead window 0): the oldest position.
    ASSERT_TRUE(m_history.PositionAt(kStart - 100 * kOneSecond, position));
    EXPECT_NEAR(NorthOf(position), 0.0, 0.01);
}

TEST_F(CNavMsgFixHistoryTest, ParabolasFollowAnAcceleratingBoat)
{
    // s = 2 t + 0.5 t^2 metres, a fix every second.
    const auto s = [](double t) { return 2.0 * t + 0.5 * t * t; };
    struct Row {
        const char* name;
        int fixes;
        double at;                 // seconds after the first fix
    };
    const Row rows[] = {
        {"three_extrapolated", 3, 3.0},
        {"many_before_the_third", 8, 0.5},
        {"many_between", 8, 3.25},
        {"many_at_a_fix", 8, 4.0},
        {"many_extrapolated", 8, 9.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNavMsgFixHistory history;
        for (int i = 0; i < row.fixes; ++i) history.Add(North(s(i)), kStart + i * kOneSecond);
        CGeoPos position;
        ASSERT_TRUE(history.PositionAt(kStart + row.at * kOneSecond, position));
        EXPECT_NEAR(NorthOf(position), s(row.at), 0.01);
    }
}

TEST_F(CNavMsgFixHistoryTest, KeepsTheNewestFixesOnly)
{
    for (int i = 0; i < 70; ++i) m_history.Add(North(i), kStart + i * kOneSecond);
    EXPECT_EQ(m_history.Count(), CNavMsgFixHistory::kCapacity);
    CGeoPos position;
    ASSERT_TRUE(m_history.PositionAt(kStart, position));               // clamped to the oldest kept
    EXPECT_NEAR(NorthOf(position), 70.0 - CNavMsgFixHistory::kCapacity, 0.01);
}

TEST_F(CNavMsgFixHistoryTest, TheDeviceAnswersFromItsHistoryWhenSwitchedOn)
{
    CNavMsgGPS gps(nullptr, 1000);
    CNavMsgVelocity derived;
    bool hasDerived = false;
    gps.SetPosition(North(0.0), true, kStart, 1000, derived, hasDerived);
    gps.SetPosition(North(3.0), true, kStart + kOneSecond, 2000, derived, hasDerived);
    CGeoPos position;
    ASSERT_TRUE(gps.GetPositionAt(position, kStart + 5 * kOneSecond));
    EXPECT_NEAR(NorthOf(position), 3.0, 0.01);                       // history off: the last fix

    gps.FixHistoryOn = true;
    EXPECT_FALSE(gps.GetPositionAt(position, kStart));
    EXPECT_EQ(position.latitude, -9999.0);
    gps.SetPosition(North(6.0), true, kStart + 2 * kOneSecond, 3000, derived, hasDerived);
    gps.SetPosition(North(9.0), true, kStart + 3 * kOneSecond, 4000, derived, hasDerived);
    ASSERT_TRUE(gps.GetPositionAt(position, kStart + 5 * kOneSecond));
    EXPECT_NEAR(NorthOf(position), 15.0, 0.01);
    gps.OnDisconnected(0);
    EXPECT_EQ(gps.FixHistory.Count(), 0u);
}

} // namespace fix_history_test
