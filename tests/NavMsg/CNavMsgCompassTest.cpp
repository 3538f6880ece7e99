/*
 * Feeds HDG, HDM and HDT sentences to a compass device and checks the true heading it derives,
 * with its time stamp and change bits. HDG and HDM carry a magnetic heading that still needs
 * variation, and for HDG deviation too, whereas HDT is true already. When several sentence types
 * arrive, a tracker decides which one supplies the heading, so those tests depend on the feed
 * times. The device works in radians; the tables are in degrees and converted at the point of use.
 */
#include "QvLibC/NavMsg/QvNavMsgCompass.h"
#include "tests/NavMsg/support/NMEADeviceBench.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kHeadingTolRad = 1e-5;                       // about 0.0006 degrees

using CompassBench = NMEADeviceBench<CNavMsgCompass>;

struct HeadingRow {
    const char* name;
    const char* sentence;
    bool useOwnVariation;
    float ownVariationDeg;
    double headingDeg;                                 // wrapped into [-180, 180]
};
// East is added and west subtracted: 10.0 + 2.0 - 3.0 = 9.0. With the own variation switched on,
// the sentence's 3.0 W is ignored: 10.0 + 5.0 = 15.0. HDM has no variation field, so the own value
// applies even with the switch off: 200.0 - 4.0 = 196.0, which wraps to -164.0.
constexpr HeadingRow kHeadingRows[] = {
    {"hdg_variation_west", "$HCHDG,101.2,,,3.5,W", false, 0.0F, 97.7},
    {"hdg_deviation_and_variation", "$HCHDG,10.0,2.0,E,3.0,W", false, 0.0F, 9.0},
    {"hdg_own_variation_replaces", "$HCHDG,10.0,,,3.0,W", true, 5.0F, 15.0},
    {"hdg_wraps_past_north", "$HCHDG,359.0,,,2.0,E", false, 0.0F, 1.0},
    {"hdm_own_variation_always", "$HCHDM,200.0,M", false, -4.0F, -164.0},
    {"hdt_taken_as_is", "$HEHDT,274.07,T", false, 0.0F, -85.93},
};

TEST(CNavMsgCompass, TrueHeadingFromEachSentence)
{
    for (const HeadingRow& row : kHeadingRows) {
        SCOPED_TRACE(row.name);
        CompassBench bench;
        CNavMsgCompass& compass = *bench.device;
        compass.UseOwnVariation = row.useOwnVariation;
        compass.OwnVariation = static_cast<float>(row.ownVariationDeg * kRadPerDeg);
        bench.Feed(row.sentence, 2.0);
        ASSERT_TRUE(compass.HeadingValid());
        EXPECT_NEAR(compass.Heading(), row.headingDeg * kRadPerDeg, kHeadingTolRad);
        EXPECT_EQ(compass.ChangeBits, kCompassChangeHeading);
        EXPECT_EQ(compass.HeadingTimeStamp(), CompassBench::Ticks(2.0));
    }
}

TEST(CNavMsgCompass, SentencesWithoutHeadingChangeNothing)
{
    CompassBench bench;
    // The first three have an empty heading field. The last has good HDG fields, but its address
    // starts with P, the NMEA mark of a proprietary sentence.
    for (const char* sentence : {"$HCHDG,,,,3.5,W", "$HCHDM,,M", "$HEHDT,,T", "$PHDG,101.2,,,3.5,W"})
        bench.Feed(sentence);
    EXPECT_FALSE(bench.device->HeadingValid());
    EXPECT_EQ(bench.device->Heading(), kNavMsgNoValue);
    EXPECT_EQ(bench.device->ChangeBits, 0U);
}

TEST(CNavMsgCompass, DeviationTableLookup)
{
    CompassBench bench;
    CNavMsgCompass& compass = *bench.device;
    for (std::size_t i = 0; i < compass.DeviationTable.size(); ++i)
        compass.DeviationTable[i] = static_cast<float>((static_cast<double>(i) + 1.0) * kRadPerDeg);   // 1 .. 16 degrees
    struct Row {
        const char* name;
        double headingDeg;
        double deviationDeg;
    };
    // The 16 entries lie 22.5 degrees apart and values between them are interpolated. 348.75 is
    // halfway from entry 15 to entry 0, so (16 + 1) / 2 = 8.5, and -11.25 is the same direction.
    // 5.625 is a quarter step: 1 + 0.25 = 1.25.
    constexpr Row kRows[] = {
        {"north", 0.0, 1.0},
        {"full_circle_wraps_to_entry_0", 360.0, 1.0},
        {"between_15_and_0", 348.75, 8.5},
        {"entry_1", 22.5, 2.0},
        {"west_negative", -11.25, 8.5},
        {"quarter_step", 5.625, 1.25},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(compass.GetDeviation(static_cast<float>(row.headingDeg * kRadPerDeg)), row.deviationDeg * kRadPerDeg, 1e-5);
    }
    compass.UseDeviationTable = true;
    bench.Feed("$HCHDG,22.5,9.0,E,,");                 // the table's 2 degrees, not the sentence's 9
    EXPECT_NEAR(compass.Heading(), 24.5 * kRadPerDeg, kHeadingTolRad);
}

TEST(CNavMsgCompass, FirstSourceKeepsHeadingUntilSilentOrClearlyFaster)
{
    // HDT at 10 Hz arrives first; HDG at 1 Hz from a second sensor never
    // takes over while HDT talks, and takes over once HDT has been silent.
    CompassBench bench;
    CNavMsgCompass& compass = *bench.device;
    double t = 1.0;
    // HDT runs from t = 1.0 to 5.9, with an HDG slipped in between at 1.55, 2.55 and so on up to
    // 5.55.
    for (int i = 0; i < 50; ++i, t += 0.1) {
        bench.Feed("$HEHDT,10.0,T", t);
        if (i % 10 == 5) bench.Feed("$HCHDG,50.0,,,,", t + 0.05);
    }
    EXPECT_NEAR(compass.Heading(), 10.0 * kRadPerDeg, kHeadingTolRad);
    EXPECT_EQ(compass.HeadingTracker().CurrentSource(), kCompassSourceHDT);
    // HDT falls silent at t = 5.9; HDG keeps its 1 s rhythm.
    for (double h = t + 0.05; h < t + 10.0; h += 1.0) bench.Feed("$HCHDG,50.0,,,,", h);
    EXPECT_NEAR(compass.Heading(), 50.0 * kRadPerDeg, kHeadingTolRad);
    EXPECT_EQ(compass.HeadingTracker().CurrentSource(), kCompassSourceHDG);

    // And the other way round: a 10 Hz HDT starting late is clearly faster.
    for (int i = 0; i < 5; ++i) bench.Feed("$HEHDT,20.0,T", t + 10.0 + 0.1 * i);
    EXPECT_NEAR(compass.Heading(), 20.0 * kRadPerDeg, kHeadingTolRad);
}

TEST(CNavMsgCompass, DisconnectDropsTheHeading)
{
    CompassBench bench;
    CNavMsgCompass& compass = *bench.device;
    bench.Feed("$HEHDT,10.0,T");
    // Cleared so that the bit checked below can only come from Close: losing the heading is
    // reported as a change too.
    compass.ChangeBits = 0;
    compass.Close(0);
    EXPECT_FALSE(compass.HeadingValid());
    EXPECT_EQ(compass.Heading(), kNavMsgNoValue);
    EXPECT_EQ(compass.ChangeBits, kCompassChangeHeading);
    EXPECT_EQ(compass.HeadingTracker().CurrentSource(), 0);
    EXPECT_EQ(compass.HeadingTracker().SourceCount(), 0);
}

}  // namespace
