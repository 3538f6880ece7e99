/*
 * Feeds MWV and VWR sentences to a wind sensor and checks speed, direction, validity and change
 * bits. Each table row has its own bench, so a refused sentence must leave the initial no-value
 * state and set no bit. The second test covers the speed factor, the loss of the wind on Close and
 * the exception for an unsupported formatter.
 */
#include "QvLibC/NavMsg/QvNavMsgWindSensor.h"
#include "tests/NavMsg/support/NMEADeviceBench.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

namespace {


using WindBench = NMEADeviceBench<CNavMsgWindSensor>;

TEST(CNavMsgWindSensor, RelativeWind)
{
    struct Row {
        const char* name;
        const char* sentence;
        bool valid;
        double speed;                                  // m/s
        double directionDeg;                           // toward which the air moves, wrapped
    };
    // The sentences tell where the wind comes from, so the result is turned by 180 degrees and
    // wrapped: 45 becomes 225, then -135; 270 becomes 450, then 90. VWR's L counts as negative:
    // -30 becomes 150. In the row with both units, 36 km/h is 10 m/s while 12.6 knots would be
    // 6.48.
    constexpr Row kRows[] = {
        {"mwv_knots", "$WIMWV,45.0,R,10.0,N,A", true, 5.144, -135.0},
        {"mwv_metres", "$WIMWV,270.0,R,7.5,M,A", true, 7.5, 90.0},
        {"mwv_true_ignored", "$WIMWV,45.0,T,10.0,N,A", false, kNavMsgNoValue, kNavMsgNoValue / kRadPerDeg},
        {"mwv_void_ignored", "$WIMWV,45.0,R,10.0,N,V", false, kNavMsgNoValue, kNavMsgNoValue / kRadPerDeg},
        {"mwv_no_status", "$WIMWV,45.0,R,10.0,N,", false, kNavMsgNoValue, kNavMsgNoValue / kRadPerDeg},
        {"mwv_no_speed", "$WIMWV,45.0,R,,N,A", false, kNavMsgNoValue, kNavMsgNoValue / kRadPerDeg},
        {"vwr_port", "$IIVWR,30.0,L,,N,6.5,M,,K", true, 6.5, 150.0},
        {"vwr_starboard", "$IIVWR,30.0,R,,N,6.5,M,,K", true, 6.5, -150.0},
        {"vwr_kmh_before_knots", "$IIVWR,30.0,R,12.6,N,,M,36.0,K", true, 10.0, -150.0},
        {"vwr_knots", "$IIVWR,30.0,R,10.0,N,,M,,K", true, 5.144, -150.0},
        {"vwr_no_side", "$IIVWR,30.0,,,N,6.5,M,,K", false, kNavMsgNoValue, kNavMsgNoValue / kRadPerDeg},
        {"vwr_no_speed", "$IIVWR,30.0,R,,N,,M,,K", false, kNavMsgNoValue, kNavMsgNoValue / kRadPerDeg},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        WindBench bench;
        bench.Feed(row.sentence);
        const CNavMsgWindSensor& sensor = *bench.device;
        EXPECT_EQ(sensor.WindValid(), row.valid);
        EXPECT_NEAR(sensor.Wind().speed, row.speed, 1e-3);
        // Directions are in radians. The invalid rows hold kNavMsgNoValue divided by the same
        // factor, so this product gives it back.
        EXPECT_NEAR(sensor.Wind().direction, row.directionDeg * kRadPerDeg, 1e-4);
        EXPECT_EQ(sensor.ChangeBits, row.valid ? kWindChangeWind : 0U);
    }
}

TEST(CNavMsgWindSensor, SpeedFactorAndDisconnect)
{
    WindBench bench;
    CNavMsgWindSensor& sensor = *bench.device;
    sensor.SpeedFactor = 1.1F;
    bench.Feed("$WIMWV,0.0,R,10.0,M,A");
    EXPECT_NEAR(sensor.Wind().speed, 11.0, 1e-5);
    // Half a turn may come out as +180 or -180 degrees, hence the absolute value.
    EXPECT_NEAR(std::fabs(sensor.Wind().direction), 180.0 * kRadPerDeg, 1e-5);
    sensor.ChangeBits = 0;
    sensor.Close(0);
    EXPECT_FALSE(sensor.WindValid());
    EXPECT_EQ(sensor.Wind().speed, kNavMsgNoValue);
    EXPECT_EQ(sensor.ChangeBits, kWindChangeWind);
    EXPECT_EQ(ExceptionMessageOf([&] { sensor.HandleWind(0x1, 1, {}); }),
              "CNavMsgWindSensor::HandleWind: unsupported formatter");
}

}  // namespace
