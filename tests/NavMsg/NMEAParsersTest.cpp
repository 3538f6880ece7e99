/*
 * Feeds sentences through MakePacket to the NMEAParse functions and checks the structures they
 * fill. Each value has its own valid flag, and the tests read it to tell a missing or unreadable
 * field from a zero. Values are expected in radians, metres, metres per second and fractions of a
 * day, with directions brought into the range of -180 to 180 degrees. Several tests parse twice
 * into the same structure, so a parser must also clear what the former sentence left.
 */
#include "NMEATestSupport.h"

#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {


// Sets the shared reference year to 2009, so that two-digit years in the sentences do not depend
// on when the tests run. TearDown puts the old year back and runs even after a fatal assertion in
// the test body.
class NMEAParsers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedYear = CNMEAFields::ReferenceYear();
        CNMEAFields::SetReferenceYear(2009);
    }
    void TearDown() override { CNMEAFields::SetReferenceYear(m_savedYear); }

private:
    int32_t m_savedYear = 0;
};

TEST_F(NMEAParsers, RMCExample)
{
    NMEARMCData r;
    NMEAParseRMC(MakePacket("$GPRMC,081836,A,5222.500,N,00453.250,E,005.0,271.0,150609,001.5,W"), r);
    EXPECT_TRUE(r.timeValid && r.statusValid && r.latitudeValid && r.longitudeValid && r.speedValid &&
                r.courseValid && r.dateValid && r.variationValid);
    EXPECT_NEAR(r.time, (8 * 3600 + 18 * 60 + 36) / 86400.0, 1e-9);
    EXPECT_EQ(r.status, 'A');
    EXPECT_NEAR(r.latitude, (52 + 22.5 / 60) * kRadPerDeg, 1e-12);
    EXPECT_NEAR(r.longitude, (4 + 53.25 / 60) * kRadPerDeg, 1e-12);
    // 5 knots * 0.5144445 = 2.572222 m/s.
    EXPECT_NEAR(r.speed, 2.572222f, 1e-6f);
    // A course of 271 degrees is kept as 271 - 360 = -89 degrees, that is -1.553343 rad.
    EXPECT_NEAR(r.course, -1.553343f, 1e-6f);
    EXPECT_EQ(r.date, EncodeDate(2009, 6, 15));
    EXPECT_NEAR(r.variation, -0.0261799f, 1e-7f);
    // The sentence ends with the letter of the variation, so there is no mode field to read.
    EXPECT_FALSE(r.modeValid);
}

TEST_F(NMEAParsers, GGAExample)
{
    NMEAGGAData r;
    NMEAParseGGA(MakePacket("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), r);
    EXPECT_NEAR(r.time, (12 * 3600 + 35 * 60 + 19) / 86400.0, 1e-9);
    EXPECT_NEAR(r.latitude, (48 + 7.038 / 60) * kRadPerDeg, 1e-12);
    EXPECT_NEAR(r.longitude, (11 + 31.0 / 60) * kRadPerDeg, 1e-12);
    EXPECT_EQ(r.fixQuality, 1);
    EXPECT_EQ(r.satellitesInUse, 8);
    EXPECT_FLOAT_EQ(r.hdop, 0.9f);
    EXPECT_FLOAT_EQ(r.altitude, 545.4f);
    EXPECT_FLOAT_EQ(r.geoidalSeparation, 46.9f);
    EXPECT_TRUE(r.timeValid && r.latitudeValid && r.longitudeValid && r.fixQualityValid &&
                r.satellitesInUseValid && r.hdopValid && r.altitudeValid && r.geoidalSeparationValid);
    // The last two fields are present but empty, which counts as not valid, just like a missing
    // field.
    EXPECT_FALSE(r.differentialAgeValid);
    EXPECT_FALSE(r.stationIdValid);

    // 300 satellites and station 70000 are whole numbers but too large to be accepted. The
    // structure is used again, so the satellite flag set by the first sentence has to be cleared,
    // while the good fields around it stay valid.
    NMEAParseGGA(MakePacket("$GPGGA,123519,4807.038,N,01131.000,E,1,300,0.9,545.4,M,46.9,M,1.5,70000"), r);
    EXPECT_FALSE(r.satellitesInUseValid);
    EXPECT_FALSE(r.stationIdValid);
    EXPECT_TRUE(r.differentialAgeValid);
    EXPECT_TRUE(r.latitudeValid);
}

// NMEA 4.10 receivers name the constellation of a GSA's numbers in a
// field after VDOP (ZED-F9P, Furuno); older ones end with VDOP.
TEST_F(NMEAParsers, GSASystemId)
{
    struct Row {
        const char* sentence;
        int systemId;                          // -1: none
        int firstSatellite;
    };
    // After the two mode fields come twelve satellite places and three dilution values, so the
    // system id can only be the field after those. Unused places are sent empty, which keeps the
    // position fixed however many satellites are listed.
    const Row rows[] = {
        {"$GNGSA,A,3,13,12,22,19,08,21,,,,,,,1.05,0.64,0.83,4*0B", 4, 13},
        {"$GNGSA,A,3,68,69,70,78,84,85,,,,,,,1.5,1.3,1.0,2*3D", 2, 68},
        {"$GNGSA,A,3,71,85,69,86,77,87,70,76,,,,,1.59,0.93,1.29*12", -1, 71},
        {"$GNGSA,A,1,,,,,,,,,,,,,,,*00", -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sentence);
        NMEAGSAData r;
        NMEAParseGSA(MakePacket(row.sentence), r);
        EXPECT_EQ(r.systemIdValid != 0, row.systemId >= 0);
        if (row.systemId >= 0) {
            EXPECT_EQ(r.systemId, row.systemId);
        }
        EXPECT_EQ(r.satellitesValid[0] != 0, row.firstSatellite >= 0);
        if (row.firstSatellite >= 0) {
            EXPECT_EQ(r.satellites[0], row.firstSatellite);
        }
    }
}

TEST_F(NMEAParsers, GSVWithTwoSatellites)
{
    NMEAGSVData r;
    // The 95 degrees are out of range for an elevation and spoil only that value; the azimuth of
    // the same satellite is still read, with 270 degrees given as -90. The second satellite ends
    // in an empty signal strength, which is not valid.
    NMEAParseGSV(MakePacket("$GPGSV,3,1,11,03,95,270,42,04,15,090,"), r);
    EXPECT_TRUE(r.numbersValid[0] && r.numbersValid[1]);
    EXPECT_FALSE(r.numbersValid[2] || r.numbersValid[3]);
    EXPECT_FALSE(r.elevationsValid[0]);                         // 95 degrees
    EXPECT_TRUE(r.azimuthsValid[0]);
    EXPECT_NEAR(r.azimuths[0], -90 * kRadPerDeg, 1e-6);
    EXPECT_EQ(r.signalToNoise[0], 42);
    EXPECT_NEAR(r.elevations[1], 15 * kRadPerDeg, 1e-6);
    EXPECT_NEAR(r.azimuths[1], 90 * kRadPerDeg, 1e-6);
    EXPECT_FALSE(r.signalToNoiseValid[1]);
    EXPECT_EQ(r.sentenceCount, 3);
    EXPECT_EQ(r.satellitesInView, 11);
}

// NMEA 4.10 receivers end GSV with a signal id; only whole blocks of four
// fields are satellites. Sentences from the public receiver logs.
TEST_F(NMEAParsers, GSVSignalIdIsNoSatellite)
{
    struct Satellite {
        int number, elevation, azimuth, snr;        // -1: empty field
    };
    struct Row {
        const char* sentence;
        std::vector<Satellite> satellites;
        int signal;                                  // kNone, kEmpty or the id
    };
    // Both markers are negative, so a signal of 0 or more means a readable id. They are kept apart
    // because an empty id field still counts as present.
    constexpr int kNone = -1, kEmpty = -2;
    // The number of fields after the satellite count decides: 5 are one block of four and an id,
    // 16 are four satellites without an id, 17 are four with one. A single field left over is the
    // id, but two left over are the start of a satellite.
    const Row rows[] = {
        {"$GPGSV,4,3,12,31,29,056,18,1*53", {{31, 29, 56, 18}}, 1},
        {"$GLGSV,3,3,10,71,23,216,,72,43,277,,0*7A", {{71, 23, 216, -1}, {72, 43, 277, -1}}, 0},
        {"$GAGSV,2,2,04,102,,,40,103,,,29,1*7F", {{102, -1, -1, 40}, {103, -1, -1, 29}}, 1},
        {"$GPGSV,3,3,10,06,,,40,09,,,27,30,,,39,8*6B", {{6, -1, -1, 40}, {9, -1, -1, 27}, {30, -1, -1, 39}}, 8},
        {"$GBGSV,3,3,10,21,41,301,,22,82,135,,*4F", {{21, 41, 301, -1}, {22, 82, 135, -1}}, kEmpty},
        // four satellites and the id: seventeen fields after the count
        {"$GPGSV,3,1,12,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45,1",
         {{1, 40, 83, 46}, {2, 17, 308, 41}, {12, 7, 344, 39}, {14, 22, 228, 45}},
         1},
        // NMEA 2 sentences without an id
        {"$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45",
         {{1, 40, 83, 46}, {2, 17, 308, 41}, {12, 7, 344, 39}, {14, 22, 228, 45}},
         kNone},
        {"$GPGSV,1,1,00,1", {}, 1},
        // a satellite cut short after its elevation is still read
        {"$GPGSV,1,1,01,05,20", {{5, 20, -1, -1}}, kNone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sentence);
        NMEAGSVData r;
        NMEAParseGSV(MakePacket(row.sentence), r);
        // The first flag tells that the field is there, the second that it holds a number; they
        // differ only for the row with the empty id.
        EXPECT_EQ(r.hasSignalField != 0, row.signal != kNone);
        EXPECT_EQ(r.signalIdValid != 0, row.signal >= 0);
        if (row.signal >= 0) {
            EXPECT_EQ(r.signalId, row.signal);
        }
        for (std::size_t j = 0; j < 4; ++j) {
            SCOPED_TRACE(j);
            // Places beyond the listed satellites must be marked not valid, so an id is not taken
            // for the number of one more satellite.
            if (j >= row.satellites.size()) {
                EXPECT_FALSE(r.numbersValid[j] || r.elevationsValid[j] || r.azimuthsValid[j] ||
                             r.signalToNoiseValid[j]);
                continue;
            }
            const Satellite& s = row.satellites[j];
            ASSERT_TRUE(r.numbersValid[j]);
            EXPECT_EQ(r.numbers[j], s.number);
            EXPECT_EQ(r.elevationsValid[j] != 0, s.elevation >= 0);
            if (s.elevation >= 0) {
                EXPECT_NEAR(r.elevations[j], s.elevation * kRadPerDeg, 1e-6);
            }
            EXPECT_EQ(r.azimuthsValid[j] != 0, s.azimuth >= 0);
            // Brings the azimuth into the range the parser uses: 308 becomes -52, and 180 itself
            // becomes -180.
            const int azimuth = s.azimuth >= 180 ? s.azimuth - 360 : s.azimuth;
            if (s.azimuth >= 0) {
                EXPECT_NEAR(r.azimuths[j], azimuth * kRadPerDeg, 1e-6);
            }
            EXPECT_EQ(r.signalToNoiseValid[j] != 0, s.snr >= 0);
            if (s.snr >= 0) {
                EXPECT_EQ(r.signalToNoise[j], s.snr);
            }
        }
    }
}

TEST_F(NMEAParsers, OneBadFieldSpoilsOnlyItsValue)
{
    NMEAMWVData wind;
    // X is no known unit, so the 10.0 cannot be scaled: the speed is not valid and the unit is 0,
    // while angle, reference and status around it are still read.
    NMEAParseMWV(MakePacket("$WIMWV,214.8,R,10.0,X,A"), wind);
    EXPECT_FALSE(wind.speedValid);
    EXPECT_EQ(wind.unit, 0);
    EXPECT_TRUE(wind.angleValid && wind.referenceValid && wind.statusValid);
    EXPECT_NEAR(wind.angle, (214.8 - 360) * kRadPerDeg, 1e-6);

    NMEADPTData depth;
    // Only two fields are sent; the missing third one leaves the maximum range not valid and does
    // not affect the other two.
    NMEAParseDPT(MakePacket("$SDDPT,3.4,-1.5"), depth);
    EXPECT_TRUE(depth.depthValid && depth.offsetValid);
    EXPECT_FLOAT_EQ(depth.depth, 3.4f);
    EXPECT_FLOAT_EQ(depth.offset, -1.5f);
    EXPECT_FALSE(depth.maximumRangeValid);

    NMEAGLLData gll;
    // A status is a single character, so AA is refused; the mode right after it is still read from
    // its own place.
    NMEAParseGLL(MakePacket("$GPGLL,4916.45,N,12311.12,W,225444,AA,A"), gll);
    EXPECT_FALSE(gll.statusValid);
    EXPECT_TRUE(gll.modeValid && gll.timeValid && gll.longitudeValid);
}

TEST_F(NMEAParsers, AlarmAndText)
{
    NMEAALRData alarm;
    NMEAParseALR(MakePacket("$IIALR,101530.00,003,A,V,Bilge alarm"), alarm);
    EXPECT_NEAR(alarm.time, (10 * 3600 + 15 * 60 + 30) / 86400.0, 1e-9);
    EXPECT_EQ(alarm.number, 3);
    EXPECT_EQ(alarm.condition, 'A');
    EXPECT_EQ(alarm.acknowledged, 'V');
    EXPECT_STREQ(alarm.text, "Bilge alarm");
    EXPECT_TRUE(alarm.timeValid && alarm.numberValid && alarm.conditionValid && alarm.acknowledgedValid &&
                alarm.textValid);

    NMEATXTData text;
    // The blanks at both ends belong to the message and have to come through.
    NMEAParseTXT(MakePacket("$GPTXT,01,01,02, ANTSTATUS=OK "), text);
    EXPECT_EQ(text.identifier, 2);
    EXPECT_STREQ(text.text, " ANTSTATUS=OK ");                 // not trimmed
}

TEST_F(NMEAParsers, RouteSlots)
{
    // A name and 26 waypoints are more than the structure takes: the first 21 are kept, so WP20 is
    // the last, and the others are left out.
    std::string thirty = "$GPRTE,2,1,c,ROUTE";
    for (int i = 0; i < 26; ++i) thirty += ",WP" + std::to_string(i);
    NMEARTEData r;
    NMEAParseRTE(MakePacket(thirty), r);
    EXPECT_EQ(r.waypointCount, 21);
    EXPECT_STREQ(r.waypoints[20], "WP20");
    EXPECT_STREQ(r.routeName, "ROUTE");
    EXPECT_EQ(r.mode, 'c');

    // Parsed into the structure that just held 21 waypoints, so the count must go back to 0.
    NMEAParseRTE(MakePacket("$GPRTE,1,1,w,R"), r);
    EXPECT_EQ(r.waypointCount, 0);
    // An empty waypoint keeps its place and is counted, so B stays third; its flag alone tells
    // that the name is missing.
    NMEAParseRTE(MakePacket("$GPRTE,1,1,w,R,A,,B"), r);
    EXPECT_EQ(r.waypointCount, 3);
    EXPECT_TRUE(r.waypointsValid[0] && r.waypointsValid[2]);
    EXPECT_FALSE(r.waypointsValid[1]);
}

TEST_F(NMEAParsers, AisAndDepthAndWind)
{
    NMEAVDMData ais;
    // Blanks around the payload are removed, unlike in the TXT message. The empty message id is
    // not valid, whereas the fill bits of 0 are a real value.
    NMEAParseVDM(MakePacket("!AIVDM,1,1,,A, 13u?etPv2;0n:dDPwUM1U1Cb069D ,0"), ais);
    EXPECT_STREQ(ais.payload, "13u?etPv2;0n:dDPwUM1U1Cb069D");
    EXPECT_FALSE(ais.messageIdValid);
    EXPECT_EQ(ais.channel, 'A');
    EXPECT_EQ(ais.fillBits, 0);
    EXPECT_TRUE(ais.fillBitsValid && ais.fragmentCountValid && ais.fragmentNumberValid && ais.payloadValid);

    NMEADepthData dbt;
    // Each depth comes from its own field and is not derived from another: 10 feet give 3.048 m
    // and 2 fathoms give 3.6576 m, although the metre field says 3.0.
    NMEAParseDBT(MakePacket("$SDDBT,10.0,f,3.0,M,2.0,F"), dbt);
    EXPECT_FLOAT_EQ(dbt.depthFromFeet, 3.048f);
    EXPECT_FLOAT_EQ(dbt.depthMetres, 3.0f);
    EXPECT_FLOAT_EQ(dbt.depthFromFathoms, 3.6576f);

    NMEAVWRData vwr;
    // The three speeds are likewise converted one by one, so they may differ slightly: 10 knots
    // are 5.144445 m/s, and 18.5 km/h are about 5.1389.
    NMEAParseVWR(MakePacket("$IIVWR,045.0,L,10.0,N,5.1,M,18.5,K"), vwr);
    EXPECT_EQ(vwr.side, 'L');
    EXPECT_FLOAT_EQ(vwr.speedFromKnots, 5.144445f);
    EXPECT_FLOAT_EQ(vwr.speedMetresPerSecond, 5.1f);
    EXPECT_NEAR(vwr.speedFromKmh, 18.5f * 0.2777778f, 1e-6f);

    NMEAHDGData hdg;
    // West makes the variation negative. The deviation of 0.0 is a valid reading, which only its
    // flag can tell from a missing one.
    NMEAParseHDG(MakePacket("$HCHDG,98.3,0.0,E,12.6,W"), hdg);
    EXPECT_NEAR(hdg.variation, -12.6f * 0.017453292f, 1e-7f);
    EXPECT_TRUE(hdg.deviationValid);
}

} // namespace
