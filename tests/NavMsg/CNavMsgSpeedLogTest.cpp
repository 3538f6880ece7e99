/*
 * Drives a speed log with single VHW sentences and checks the speed in metres per second, its
 * validity and the change bits. The table gives each sentence a fresh bench, so no row sees an
 * earlier one's speed; the second test keeps one bench and tells a repeated speed from a lost one.
 */
#include "QvLibC/NavMsg/QvNavMsgSpeedLog.h"
#include "tests/NavMsg/support/NMEADeviceBench.h"

#include <gtest/gtest.h>

namespace {

using SpeedLogBench = NMEADeviceBench<CNavMsgSpeedLog>;

TEST(CNavMsgSpeedLog, SpeedThroughWater)
{
    struct Row {
        const char* name;
        const char* sentence;
        bool valid;
        double metresPerSecond;
    };
    // In the first row 3.5 knots is 1.8006 m/s and 6.5 km/h is 1.8056 m/s; the 5e-4 tolerance
    // below is tight enough to tell which field was used.
    constexpr Row kRows[] = {
        {"kmh_preferred", "$VWVHW,,T,,M,3.5,N,6.5,K", true, 6.5 / 3.6},
        {"knots_only", "$VWVHW,,T,,M,5.0,N,,K", true, 2.572},
        {"kmh_only", "$VWVHW,231.3,T,229.9,M,,N,12.3,K", true, 12.3 / 3.6},
        {"no_speed", "$VWVHW,231.3,T,229.9,M,,N,,K", false, kNavMsgNoValue},
        {"malformed_knots", "$VWVHW,,T,,M,5.x,N,,K", false, kNavMsgNoValue},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        SpeedLogBench bench;
        bench.Feed(row.sentence);
        EXPECT_EQ(bench.device->SpeedValid(), row.valid);
        EXPECT_NEAR(bench.device->SpeedThroughWater(), row.metresPerSecond, 5e-4);
        EXPECT_EQ(bench.device->ChangeBits, row.valid ? kSpeedLogChangeSpeed : 0U);
    }
}

TEST(CNavMsgSpeedLog, SameSpeedSetsNoChangeBitAndDisconnectDrops)
{
    SpeedLogBench bench;
    CNavMsgSpeedLog& log = *bench.device;
    bench.Feed("$VWVHW,,T,,M,5.0,N,,K", 1.0);
    log.ChangeBits = 0;
    bench.Feed("$VWVHW,,T,,M,5.0,N,,K", 2.0);
    EXPECT_EQ(log.ChangeBits, 0U);
    // The repeat still renews the time stamp, although it sets no bit.
    EXPECT_EQ(log.SpeedTimeStamp(), SpeedLogBench::Ticks(2.0));
    log.Close(0);
    EXPECT_FALSE(log.SpeedValid());
    EXPECT_EQ(log.SpeedThroughWater(), kNavMsgNoValue);
    EXPECT_EQ(log.ChangeBits, kSpeedLogChangeSpeed);
}

}  // namespace
