/*
 * Fills NMEA data structs by hand, has the builders turn them into packets and compares the
 * resulting text with literal sentences. A value counts only when its Valid flag is set, so most
 * tests also show which fields stay empty. Angles go in as radians, distances as metres and speeds
 * as metres per second; the expected text holds degrees, nautical miles, knots and the like.
 * Several tests pass one packet to builder after builder, which works only if each call replaces
 * the fields left by the one before.
 */
#include "NMEATestSupport.h"

#include "QvLibC/NavMsg/NMEA/QvNMEABuilders.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"
#include "tests/support/ScopedLocaleSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

namespace {


std::string Render(const CNMEAPacket& packet)
{
    char buffer[kNMEAMaxSentenceLength];
    return std::string(buffer, static_cast<size_t>(packet.PrepareForSend(buffer, sizeof buffer,
                                                                        NMEAChecksumMode::Normal, nullptr)));
}

// The user's locale writes decimal commas; sentences never do.
class NMEABuilders : public ::testing::Test {
    // As a fixture member it is constructed before each test body and destroyed after it, so the
    // builders run with it in place.
    ScopedLocaleSettings m_locale{platform::kLocaleGerman};
};

TEST_F(NMEABuilders, HeadingTrue)
{
    NMEAHeadingData heading;
    // -0.5 rad is -28.65 degrees; a heading is written in 0 to 360, so 331.35 is rounded to 331.4.
    heading.heading = -0.5f;
    heading.headingValid = 1;
    CNMEAPacket packet;
    NMEABuildHDT(packet, heading, NMEATalkerId("HC"), 1);
    EXPECT_EQ(Render(packet), WithChecksum("$HCHDT,331.4,T"));
    // The number stays in the struct; clearing the flag alone must empty both the value and its T.
    heading.headingValid = 0;
    NMEABuildHDT(packet, heading, NMEATalkerId("HC"), 1);
    EXPECT_EQ(Render(packet), WithChecksum("$HCHDT,,"));
}

TEST_F(NMEABuilders, SatellitesInViewUpToTheLastValidSlot)
{
    NMEAGSVData r;
    r.sentenceCount = 1; r.sentenceCountValid = 1;
    r.sentenceNumber = 1; r.sentenceNumberValid = 1;
    r.satellitesInView = 3; r.satellitesInViewValid = 1;
    // Slot 1 is left invalid between two valid ones. It must still take up four empty fields, or
    // satellite 7 would move into its place; slot 3, after the last valid one, is left out. That
    // gives 3 + 3 * 4 = 15 fields.
    for (int j : {0, 2}) {
        r.numbers[j] = static_cast<uint8_t>(5 + j); r.numbersValid[j] = 1;
        r.elevations[j] = static_cast<float>(45 * kRadPerDeg); r.elevationsValid[j] = 1;
        r.azimuths[j] = static_cast<float>(-90 * kRadPerDeg); r.azimuthsValid[j] = 1;
        r.signalToNoise[j] = 40; r.signalToNoiseValid[j] = 1;
    }
    CNMEAPacket packet;
    NMEABuildGSV(packet, r, NMEATalkerId("GP"));
    EXPECT_EQ(packet.Fields.Count(), 15);
    EXPECT_EQ(FieldsText(packet.Fields), "1|1|03|05|45|270|40|||||07|45|270|40");
}

TEST_F(NMEABuilders, DopFieldsOfGSA)
{
    NMEAGSAData r;
    r.selectionMode = 'A'; r.selectionModeValid = 1;
    r.fixType = 3; r.fixTypeValid = 1;
    // The unused satellite slots are written as empty fields, which keeps the three DOP values at
    // their fixed positions.
    r.satellites[0] = 4; r.satellitesValid[0] = 1;
    r.pdop = 2.5f; r.pdopValid = 1;
    r.hdop = 1.3f; r.hdopValid = 1;
    r.vdop = 2.1f; r.vdopValid = 1;
    CNMEAPacket packet;
    NMEABuildGSA(packet, r, NMEATalkerId("GP"), 1);
    EXPECT_EQ(Render(packet), WithChecksum("$GPGSA,A,3,04,,,,,,,,,,,,2.5,1.3,2.1"));
}

TEST_F(NMEABuilders, RMCWithoutDateAndItsRoundTrip)
{
    NMEARMCData r;
    r.time = EncodeTime(8, 18, 36, 0); r.timeValid = 1;
    r.status = 'A'; r.statusValid = 1;
    r.latitude = (52 + 22.5 / 60) * kRadPerDeg; r.latitudeValid = 1;
    r.longitude = -(4 + 53.25 / 60) * kRadPerDeg; r.longitudeValid = 1;
    r.speed = 2.572222f; r.speedValid = 1;
    // -1.553343 rad is -89 degrees and comes out as 271.0, whereas the negative variation below
    // keeps its size, 1.5, and puts its sign into the letter W.
    r.course = -1.553343f; r.courseValid = 1;
    r.variation = -0.0261799f; r.variationValid = 1;
    CNMEAPacket packet;
    NMEABuildRMC(packet, r, NMEATalkerId("GP"), 0, 4, 1);
    EXPECT_EQ(Render(packet), WithChecksum("$GPRMC,081836,A,5222.5000,N,00453.2500,W,5.0,271.0,,1.5,W,"));

    NMEARMCData back;
    // The last two characters are the line end, cut off before the sentence is parsed again.
    NMEAParseRMC(MakePacket(Render(packet).substr(0, Render(packet).size() - 2)), back);
    // So tight a tolerance works because 22.5 and 53.25 minutes fit into four decimals exactly; a
    // position with more decimals could come back up to 1.5e-8 rad off.
    EXPECT_NEAR(back.latitude, r.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, r.longitude, 1e-9);
    EXPECT_NEAR(back.speed, r.speed, 1e-6f);
    EXPECT_FALSE(back.dateValid);
}

TEST_F(NMEABuilders, RouteSentences)
{
    NMEAAPBData apb;
    // 926 m is half a nautical mile of 1852 m, hence 0.500.
    apb.crossTrackError = 926.0f; apb.crossTrackErrorValid = 1;
    apb.status1 = 'A'; apb.status1Valid = 1;
    apb.status2 = 'A'; apb.status2Valid = 1;
    apb.directionToSteer = 'L'; apb.directionValid = 1;
    apb.arrivalCircleEntered = 1;
    std::strcpy(apb.destination, "DEST");
    apb.destinationValid = 1;
    CNMEAPacket packet;
    NMEABuildAPB(packet, apb);
    EXPECT_EQ(Render(packet), WithChecksum("$GPAPB,A,A,0.500,L,N,A,,,,DEST,,,,,"));

    NMEAWPLData wpl;
    // A comma would split the name into two fields and an asterisk would announce the checksum, so
    // both are dropped: HOME1.
    std::strcpy(wpl.name, "HOME,1*");
    wpl.nameValid = 1;
    wpl.latitude = (52 + 22.5 / 60) * kRadPerDeg; wpl.latitudeValid = 1;
    wpl.longitude = (4 + 53.25 / 60) * kRadPerDeg; wpl.longitudeValid = 1;
    NMEABuildWPL(packet, wpl, 3);
    EXPECT_EQ(Render(packet), WithChecksum("$GPWPL,5222.500,N,00453.250,E,HOME1"));

    NMEAXTEData xte;
    xte.crossTrackError = 1852.0f; xte.crossTrackErrorValid = 1;
    NMEABuildXTE(packet, xte);
    EXPECT_EQ(Render(packet), WithChecksum("$GPXTE,,,1.000,,N,"));

    NMEABODData bod;
    bod.bearingTrue = static_cast<float>(90 * kRadPerDeg); bod.bearingTrueValid = 1;
    std::strcpy(bod.destination, "DEST");
    bod.destinationValid = 1;
    NMEABuildBOD(packet, bod);
    EXPECT_EQ(Render(packet), WithChecksum("$GPBOD,90.0,T,,,DEST,"));

    NMEABWCData bwc;
    bwc.bearingMagnetic = static_cast<float>(45 * kRadPerDeg); bwc.bearingMagneticValid = 1;
    bwc.distance = 1852.0f; bwc.distanceValid = 1;
    NMEABuildBWC(packet, bwc);
    EXPECT_EQ(Render(packet), WithChecksum("$GPBWC,,,,,,,,45.0,M,1.0,N,,"));
}

TEST_F(NMEABuilders, DepthAndWind)
{
    NMEADepthData depth;
    depth.depthMetres = 3.0f; depth.depthMetresValid = 1;
    // Each depth unit has its own member, held in metres: 3.048 m gives 10.0 feet. The fathoms are
    // not set, so their value and unit letter stay empty.
    depth.depthFromFeet = 3.048f; depth.depthFromFeetValid = 1;
    CNMEAPacket packet;
    NMEABuildDBT(packet, depth, NMEATalkerId("SD"), 1);
    EXPECT_EQ(Render(packet), WithChecksum("$SDDBT,10.0,f,3.0,M,,"));

    NMEAMWVData wind;
    wind.angle = static_cast<float>(-90 * kRadPerDeg); wind.angleValid = 1;
    wind.reference = 'R'; wind.referenceValid = 1;
    wind.speed = 5.144445f; wind.unit = 'N'; wind.speedValid = 1;
    wind.status = 'A'; wind.statusValid = 1;
    NMEABuildMWV(packet, wind, NMEATalkerId("WI"), 1);
    EXPECT_EQ(Render(packet), WithChecksum("$WIMWV,270.0,R,10.0,N,A"));

    NMEAVTGData vtg;
    vtg.courseTrue = static_cast<float>(54.7 * kRadPerDeg); vtg.courseTrueValid = 1;
    // The knots and km/h fields are filled from separate members, both in metres per second, so
    // each must return its own number, 5.5 and 10.2.
    vtg.speedFromKnots = 5.5f * 0.5144445f; vtg.speedFromKnotsValid = 1;
    vtg.speedFromKmh = 10.2f * 0.2777778f; vtg.speedFromKmhValid = 1;
    vtg.mode = 'A'; vtg.modeValid = 1;
    NMEABuildVTG(packet, vtg, NMEATalkerId("GP"), 1);
    EXPECT_EQ(Render(packet), WithChecksum("$GPVTG,54.7,T,,,5.5,N,10.2,K,A"));
}

} // namespace
