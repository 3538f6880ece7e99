// CNavMsgGPSTest.cpp: the GPS device's quantities from parsed sentence
// records and Garmin records, on a counter of 1000 ticks per second (stamps
// are milliseconds); the fix sounds through the recording player.
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Base/QvWaveSound.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "platform/Sound.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/GeoOffset.h"
#include "tests/support/ScopedLibrary.h"
#include "NMEATestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace gps_device_test {

// Each device here gets this as its counter rate, and the tests write stamps as literals such as
// second * 1000 + 500 for half past a second. Another rate would change what those literals mean,
// and with them the timeouts and derived speeds.
constexpr int64_t kTicksPerSecond = 1000;
// Radians in one degree. The records and CGeoPos hold angles in radians, while the sentences and
// the tables below give degrees.
constexpr double kDegree = std::numbers::pi / 180.0;
// The common starting point. Tests that need a movement offset it by metres with GeoOffset, so an
// expected speed is simply metres over seconds.
const CGeoPos kMarsdiep{52.96 * kDegree, 4.78 * kDegree};

// Builds the record directly, without the parser, so each valid flag has to be set beside its
// value. It carries no speed: a velocity seen after GGA records alone was derived from two
// positions.
NMEAGGAData GGA(uint8_t quality, const CGeoPos& position = kMarsdiep)
{
    NMEAGGAData gga;
    gga.fixQuality = quality;
    gga.fixQualityValid = 1;
    gga.latitude = position.latitude;
    gga.longitude = position.longitude;
    gga.latitudeValid = gga.longitudeValid = 1;
    gga.satellitesInUse = 7;
    gga.satellitesInUseValid = 1;
    return gga;
}

// A record with position, speed and course all valid, so a test that sees one of them refused
// knows that status, mode or the device's state was the reason, not a missing field.
NMEARMCData RMC(char status, char mode, const CGeoPos& position = kMarsdiep)
{
    NMEARMCData rmc;
    rmc.status = status;
    rmc.statusValid = 1;
    rmc.mode = mode;
    // Mode 0 stands for a sentence without a mode field: the flag is then clear, which differs
    // from a mode 'N' that is present and says none.
    rmc.modeValid = mode != 0;
    rmc.latitude = position.latitude;
    rmc.longitude = position.longitude;
    rmc.latitudeValid = rmc.longitudeValid = 1;
    rmc.speed = 3.0F;
    rmc.course = 0.5F;
    rmc.speedValid = rmc.courseValid = 1;
    return rmc;
}

// Gives only the fix dimension, 2 or 3. The satellite slots stay unset, and a test that needs them
// fills in satellites and satellitesValid afterwards.
NMEAGSAData GSA(uint8_t fixType)
{
    NMEAGSAData gsa;
    gsa.fixType = fixType;
    gsa.fixTypeValid = 1;
    return gsa;
}

// Sentence number of a group of total, with four satellites numbered consecutively from firstPrn.
// Called with number * 4, sentences 1, 2 and 3 give 4 to 7, 8 to 11 and 12 to 15, so no satellite
// repeats within the group.
NMEAGSVData GSV(uint8_t total, uint8_t number, uint8_t firstPrn)
{
    NMEAGSVData gsv;
    gsv.sentenceCount = total;
    gsv.sentenceNumber = number;
    gsv.sentenceCountValid = gsv.sentenceNumberValid = 1;
    for (int i = 0; i < 4; ++i) {
        gsv.numbers[i] = static_cast<uint8_t>(firstPrn + i);
        gsv.numbersValid[i] = 1;
        gsv.signalToNoise[i] = 40;
        gsv.signalToNoiseValid[i] = 1;
    }
    return gsv;
}

// A 44-byte RIFF wave of PCM, mono, 16 bits, 22,050 Hz, no samples.
std::string MinimalWave()
{
    // The header contains zero bytes, so the length must be passed on: a string built from the
    // pointer alone would stop after the fifth byte. Subtracting 1 drops the literal's own
    // terminator and leaves exactly 44 bytes.
    static constexpr char kBytes[] = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xAC\0\0\x02\0\x10\0data\0\0\0\0";
    return std::string(kBytes, sizeof kBytes - 1);
}

// Lays a horizontal frame at a, converts b into it and takes the length in the plane; height is
// ignored. Meant for the short distances of these tests, where the plane and the ground hardly
// differ.
double DistanceM(const CGeoPos& a, const CGeoPos& b)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, {a.latitude, a.longitude, 0.0});
    CPoint3D p;
    GeodeticToHorizontal(p, b, frame);
    return std::hypot(p.x, p.y);
}

// Members are built in the order declared and destroyed in reverse, so the library is set up
// before the device exists and outlives it. Tests with a table make a fresh device per row instead
// of using m_gps, so that no state passes from one row to the next.
class CNavMsgGPSTest : public testing::Test {
protected:
    // The constructor body runs after the members are built, so the registered player already
    // exists.
    CNavMsgGPSTest() { platform::SetSoundPlayer(&m_player); }
    // The destructor body runs before the members are destroyed; the global pointer is cleared
    // while m_player still lives and never dangles into the next test.
    ~CNavMsgGPSTest() override { platform::SetSoundPlayer(nullptr); }

    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}}}};
    platform::RecordingSoundPlayer m_player;
    CNavMsgGPS m_gps{nullptr, kTicksPerSecond};
};

// A quality of 0 or an unknown one still gives a valid fix state, namely "no fix", but position
// and satellite count are then left alone. The accepted qualities all give state 1, because GGA
// does not tell 2D from 3D.
TEST_F(CNavMsgGPSTest, GGAQualityDecidesTheFixAndWhetherAnythingElseIsTaken)
{
    struct Row {
        const char* name;
        uint8_t quality;
        int32_t state;
        bool positionTaken;
    };
    const Row rows[] = {
        {"no_fix", 0, 0, false},
        {"gps", 1, 1, true},
        {"estimated", 6, 1, true},
        {"manual", 7, 1, true},
        {"simulation", 8, 1, true},
        {"unknown_9", 9, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNavMsgGPS gps(nullptr, kTicksPerSecond);
        gps.HandleGGA(GGA(row.quality), 1000);
        EXPECT_TRUE(gps.FixState().valid);
        EXPECT_EQ(gps.FixState().value, row.state);
        EXPECT_EQ(gps.Position().valid, row.positionTaken);
        EXPECT_EQ(gps.SatellitesInUse().valid, row.positionTaken);
    }
}

// Status and mode are judged separately: 'V' sets the fix state to 0 in each case, but with mode
// 'E' the position and velocity are still taken. With mode 'N', or with no mode to overrule the
// status, the position is refused.
TEST_F(CNavMsgGPSTest, RMCStatusVoidStillCarriesDataUnlessTheModeSaysNone)
{
    m_gps.HandleRMC(RMC('V', 'E'), 1000);
    EXPECT_EQ(m_gps.FixState().value, 0);
    EXPECT_TRUE(m_gps.Position().valid);
    EXPECT_TRUE(m_gps.Velocity().valid);
    EXPECT_FLOAT_EQ(m_gps.Velocity().value.speed, 3.0F);

    CNavMsgGPS other(nullptr, kTicksPerSecond);
    other.HandleRMC(RMC('V', 'N'), 1000);
    EXPECT_EQ(other.FixState().value, 0);
    EXPECT_FALSE(other.Position().valid);
    CNavMsgGPS noMode(nullptr, kTicksPerSecond);
    noMode.HandleRMC(RMC('V', 0), 1000);
    EXPECT_FALSE(noMode.Position().valid);
}

// While GGA is heard, its position has precedence and RMC's is ignored. The RMC position lies 20 m
// further north, so the latitude alone tells which sentence was used.
TEST_F(CNavMsgGPSTest, RMCTakesOverThePositionAboutThreeAndAHalfSecondsAfterGGAStops)
{
    const CGeoPos ggaPosition = kMarsdiep;
    const CGeoPos rmcPosition = GeoOffset(kMarsdiep, 20.0, 0.0);
    for (int64_t second = 1; second < 10; ++second) {
        m_gps.HandleGGA(GGA(1, ggaPosition), second * 1000);
        // The RMC comes half a second after each GGA and is the newer of the two, yet must not
        // replace it.
        m_gps.HandleRMC(RMC('A', 'A', rmcPosition), second * 1000 + 500);
        EXPECT_EQ(m_gps.Position().value.latitude, ggaPosition.latitude) << second;
    }
    // GGA heard last at 9.0 s: 0.4 x its silence must exceed 1 s / 0.75.
    m_gps.HandleRMC(RMC('A', 'A', rmcPosition), 10500);
    // At 11.5 s GGA has been silent for 2.5 s: 0.4 x 2.5 = 1.0, still below 1 / 0.75 = 1.33, so
    // its position stays.
    m_gps.HandleRMC(RMC('A', 'A', rmcPosition), 11500);
    EXPECT_EQ(m_gps.Position().value.latitude, ggaPosition.latitude);
    // At 12.5 s the silence is 3.5 s: 0.4 x 3.5 = 1.4 exceeds 1.33, and RMC takes over. The
    // turning point is 3.33 s.
    m_gps.HandleRMC(RMC('A', 'A', rmcPosition), 12500);
    EXPECT_EQ(m_gps.Position().value.latitude, rmcPosition.latitude);
}

// GGA can only say "valid" (1), GSA says 2 or 3. A later 1 must not overwrite the dimension while
// GSA is still heard, or the state would flicker between 1 and 3 every second.
TEST_F(CNavMsgGPSTest, GSAKeepsTheDimensionWhileGGASaysOnlyValid)
{
    for (int64_t second = 1; second < 5; ++second) {
        m_gps.HandleGGA(GGA(1), second * 1000);
        // Only in the first second has no GSA been heard yet, so only then does GGA's plain 1
        // show.
        if (second == 1) {
            EXPECT_EQ(m_gps.FixState().value, 1);
        }
        m_gps.HandleGSA(GSA(3), second * 1000 + 100);
        EXPECT_EQ(m_gps.FixState().value, 3) << second;
    }
    m_gps.HandleGGA(GGA(1), 5000);
    EXPECT_EQ(m_gps.FixState().value, 3);
    m_gps.HandleGSA(GSA(2), 5100);
    EXPECT_EQ(m_gps.FixState().value, 2);
    // GSA silent for more than the tracker's 20 s: GGA's "valid" counts again.
    for (int64_t second = 6; second < 30; ++second) m_gps.HandleGGA(GGA(1), second * 1000);
    // The last GSA came at 5.1 s and the last GGA at 29 s, a silence of 23.9 s. At 25 s it was
    // still 19.9 s, within the limit.
    EXPECT_EQ(m_gps.FixState().value, 1);
}

// The sentences of a group are collected and published together when the last one arrives, so a
// reader never sees half a sky. Each call advances the stamp by 10 ms, which keeps the sentences
// in time order.
TEST_F(CNavMsgGPSTest, GSVGroupsAreTakenOnlyWholeAndInOrder)
{
    int64_t stamp = 1000;
    // 1, 2, 1, 2, 3: the first partial group and the restarting 1 are lost.
    for (uint8_t number : {1, 2, 1, 2, 3}) m_gps.HandleGSV(GSV(3, number, static_cast<uint8_t>(number * 4)), stamp += 10);
    EXPECT_FALSE(m_gps.SatellitesValid());
    EXPECT_TRUE(m_gps.Satellites().empty());
    // A complete group after the broken ones is taken: three sentences of four satellites give the
    // twelve expected below.
    for (uint8_t number : {1, 2, 3}) m_gps.HandleGSV(GSV(3, number, static_cast<uint8_t>(number * 4)), stamp += 10);
    EXPECT_TRUE(m_gps.SatellitesValid());
    ASSERT_EQ(m_gps.Satellites().size(), 12u);
    EXPECT_EQ(m_gps.Satellites().front().prn, 4);
    EXPECT_EQ(m_gps.Satellites().front().signalToNoise, 40);

    // A later group without PRN 4 .. 7 removes them.
    for (uint8_t number : {1, 2}) m_gps.HandleGSV(GSV(2, number, static_cast<uint8_t>(number * 4 + 4)), stamp += 10);
    // This group covers 8 to 11 and 12 to 15. A complete group replaces its talker's earlier list
    // instead of adding to it, so eight remain of twelve.
    EXPECT_EQ(m_gps.Satellites().size(), 8u);

    // GSA marks the satellites in use.
    NMEAGSAData gsa = GSA(3);
    gsa.satellites[0] = 9;
    gsa.satellites[1] = 30;               // not in view: counted, not marked
    gsa.satellitesValid[0] = gsa.satellitesValid[1] = 1;
    m_gps.HandleGSA(gsa, stamp += 10);
    // The count comes from the GSA's own list, not from the satellites in view, so 30 is included
    // although no GSV named it. Only 9 can be marked, hence one satellite in use below.
    EXPECT_EQ(m_gps.SatellitesInUse().value, 2);
    int inUse = 0;
    for (const CNavMsgSatellite& s : m_gps.Satellites()) inUse += s.inUse ? 1 : 0;
    EXPECT_EQ(inUse, 1);
}

TEST_F(CNavMsgGPSTest, GSVGroupsLargerThanTheBufferAreRefused)
{
    // Multi-constellation receivers announce up to 16 or more sentences.
    int64_t stamp = 1000;
    // The sentences arrive complete and in order, so the size of the group is the only reason for
    // refusing it.
    for (uint8_t number = 1; number <= 12; ++number) m_gps.HandleGSV(GSV(12, number, number), stamp += 10);
    EXPECT_FALSE(m_gps.SatellitesValid());
    // A total that shrinks during a group ends it instead of overrunning.
    for (uint8_t number = 1; number <= 9; ++number) m_gps.HandleGSV(GSV(number == 1 ? 9 : 2, number, number), stamp += 10);
    // Sentence 1 announces nine, sentence 2 announces two and is thereby the last of its group.
    // Sentences 3 to 9 exceed their own total and must not undo the result.
    EXPECT_TRUE(m_gps.SatellitesValid());
}

// Sentences through the device's packet handler, one stamp each.
void HandleSentences(CNavMsgGPS& gps, const std::vector<std::string>& sentences, int64_t& stamp)
{
    // The stamp belongs to the caller and keeps advancing, so successive calls continue one
    // timeline.
    for (const std::string& sentence : sentences) {
        CNMEAPacket packet = MakePacket(sentence);
        // The stamp is advanced before it is stored: starting from 1000, the first sentence is
        // stamped 1010.
        packet.TimeStamp = stamp += 10;
        gps.HandlePacket(packet);
    }
}

// A field the sentence leaves empty is expected as 0, as for GP 5 with only a signal strength:
// {"GP", 5, 0, 0, 14}.
struct ExpectedSatellite {
    const char* talker;
    int prn, elevation, azimuth, snr;          // degrees, dB-Hz
};

// Compares as a set: equal sizes first, then a search for each expected satellite, so the order in
// the device's table does not matter and an extra one still fails. Number and talker together form
// the key, since two constellations may use the same number.
void ExpectSatellites(const CNavMsgGPS& gps, const std::vector<ExpectedSatellite>& expected)
{
    ASSERT_EQ(gps.Satellites().size(), expected.size());
    for (const ExpectedSatellite& e : expected) {
        SCOPED_TRACE(std::string(e.talker) + " " + std::to_string(e.prn));
        // The talker is packed with its first letter in the low byte: "GP" is 0x47 and 0x50,
        // giving 0x5047.
        const uint32_t talker = static_cast<uint32_t>(e.talker[0]) | static_cast<uint32_t>(e.talker[1]) << 8;
        const auto found = std::find_if(gps.Satellites().begin(), gps.Satellites().end(), [&](const CNavMsgSatellite& s) {
            return s.prn == e.prn && s.talker == talker;
        });
        // Stops here if the satellite is missing, as the lines below dereference the iterator.
        ASSERT_NE(found, gps.Satellites().end());
        EXPECT_NEAR(found->elevation, e.elevation * kDegree, 1e-5);
        // The device keeps azimuths within half a turn either side of north, so the table's
        // degrees are wrapped the same way: 216 becomes -144.
        EXPECT_NEAR(found->azimuth, std::remainder(e.azimuth * kDegree, 2 * std::numbers::pi), 1e-5);
        EXPECT_EQ(found->signalToNoise, e.snr);
    }
}

// NMEA 4.10 and multi-constellation receivers: each talker's satellites are
// its own, a trailing signal id is no satellite, and a satellite listed again
// for another signal keeps what its first listing gave. Sentences from the
// public receiver logs (LC79D, ZED-F9P) and the ones of issue reports.
TEST_F(CNavMsgGPSTest, SatellitesOfSeveralTalkersAndSignals)
{
    struct Row {
        const char* name;
        std::vector<std::string> sentences;
        std::vector<ExpectedSatellite> satellites;
    };
    // In the long row, GP's third sentence lists 6, 9 and 30 again with a strength only; 6 keeps
    // 12, 215 and 45 from its first listing and does not take the 40. In the signal rows a group
    // with id 6 after id 1 adds satellite 13, while a second group with id 1 starts a new cycle
    // and drops what the last one gave. Without ids, each group replaces the one before.
    const Row rows[] = {
        {"signal_id_is_no_satellite", {"$GPGSV,1,1,01,31,29,056,18,1"}, {{"GP", 31, 29, 56, 18}}},
        {"signal_id_zero_is_no_satellite",
         {"$GLGSV,1,1,02,71,23,216,,72,43,277,,0"},
         {{"GL", 71, 23, 216, 0}, {"GL", 72, 43, 277, 0}}},
        {"signal_id_equal_to_a_listed_number",
         {"$GPGSV,1,1,02,01,40,083,46,02,17,308,41,1"},
         {{"GP", 1, 40, 83, 46}, {"GP", 2, 17, 308, 41}}},
        {"same_number_in_two_constellations",
         {"$GPGSV,1,1,01,07,80,137,44", "$GAGSV,1,1,01,07,11,134,11"},
         {{"GP", 7, 80, 137, 44}, {"GA", 7, 11, 134, 11}}},
        {"every_talker_of_a_cycle_kept",
         {"$GPGSV,3,1,10,02,25,260,39,04,15,092,27,05,,,14,06,12,215,45",
          "$GPGSV,3,2,10,07,80,137,44,09,53,089,27,30,55,211,49", "$GPGSV,3,3,10,06,,,40,09,,,27,30,,,39,8",
          "$GLGSV,2,1,06,74,20,191,42,70,38,115,43,73,64,151,49,88,15,341,22", "$GLGSV,2,2,06,71,,,27,72,32,310,16",
          "$QZGSV,1,1,01,02,05,042,29", "$GAGSV,2,1,04,102,28,167,40,103,69,097,33",
          "$GAGSV,2,2,04,102,,,40,103,,,29,1"},
         {{"GP", 2, 25, 260, 39}, {"GP", 4, 15, 92, 27}, {"GP", 5, 0, 0, 14}, {"GP", 6, 12, 215, 45},
          {"GP", 7, 80, 137, 44}, {"GP", 9, 53, 89, 27}, {"GP", 30, 55, 211, 49}, {"GL", 74, 20, 191, 42},
          {"GL", 70, 38, 115, 43}, {"GL", 73, 64, 151, 49}, {"GL", 88, 15, 341, 22}, {"GL", 71, 0, 0, 27},
          {"GL", 72, 32, 310, 16}, {"QZ", 2, 5, 42, 29}, {"GA", 102, 28, 167, 40}, {"GA", 103, 69, 97, 33}}},
        {"group_of_a_second_signal_adds",
         {"$GPGSV,1,1,02,05,06,110,19,10,24,284,,1", "$GPGSV,1,1,02,05,06,110,,13,37,124,29,6"},
         {{"GP", 5, 6, 110, 19}, {"GP", 10, 24, 284, 0}, {"GP", 13, 37, 124, 29}}},
        {"next_cycle_replaces",
         {"$GPGSV,1,1,02,05,06,110,19,10,24,284,,1", "$GPGSV,1,1,02,05,06,110,,13,37,124,29,6",
          "$GPGSV,1,1,01,10,25,285,33,1"},
         {{"GP", 10, 25, 285, 33}}},
        {"groups_without_signal_id_replace",
         {"$GPGSV,1,1,02,05,06,110,19,10,24,284,", "$GPGSV,1,1,01,13,37,124,29"},
         {{"GP", 13, 37, 124, 29}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNavMsgGPS gps(nullptr, kTicksPerSecond);
        int64_t stamp = 1000;
        HandleSentences(gps, row.sentences, stamp);
        ExpectSatellites(gps, row.satellites);
    }
}

TEST_F(CNavMsgGPSTest, AConstellationNoLongerReportedGoesAfterTheTrackerTime)
{
    int64_t stamp = 1000;
    // GL is stamped 1010 and GP 1020. From here only GP is repeated, so GL ages while the device
    // goes on receiving.
    HandleSentences(m_gps, {"$GLGSV,1,1,01,74,20,191,42", "$GPGSV,1,1,01,07,80,137,44"}, stamp);
    ASSERT_EQ(m_gps.Satellites().size(), 2u);
    for (int second = 1; second <= 20; ++second) {
        // Set afresh each round, because HandleSentences has advanced it; GP is thus stamped 2010,
        // 3010 and so on up to 21010.
        stamp = 1000 + second * 1000;
        HandleSentences(m_gps, {"$GPGSV,1,1,01,07,80,137,44"}, stamp);
    }
    EXPECT_EQ(m_gps.Satellites().size(), 2u);          // GL heard 20 s ago
    // At 21010 GL's age was exactly 20 s and it was still kept. The next sentence is stamped
    // 22020, an age of 21.01 s, which is past the limit.
    stamp += 1000;
    HandleSentences(m_gps, {"$GPGSV,1,1,01,07,80,137,44"}, stamp);
    ExpectSatellites(m_gps, {{"GP", 7, 80, 137, 44}});
}

TEST_F(CNavMsgGPSTest, TheTableHoldsABoundedNumberOfTalkers)
{
    int64_t stamp = 1000;
    // 26 talkers, GA to GZ, with one satellite each, so the number of satellites equals the number
    // of talkers kept.
    for (char second = 'A'; second <= 'Z'; ++second)
        HandleSentences(m_gps, {std::string("$G") + second + "GSV,1,1,01,07,80,137,44"}, stamp);
    EXPECT_EQ(m_gps.Satellites().size(), kGPSSatelliteTalkers);
    // The newest talker is in the table although it was full: an older one gives way, and a
    // constellation that appears late is not shut out.
    EXPECT_EQ(m_gps.Satellites().back().talker, NMEATalkerId("GZ"));
}

// A speed over ground is a magnitude: a negative one is no speed, and the
// sentence gives no velocity (it would point against its own course).
TEST_F(CNavMsgGPSTest, NegativeSpeedOverGroundGivesNoVelocity)
{
    struct Row {
        const char* sentence;
        bool velocity;
        double knots;
    };
    // The RMC rows leave the status empty, and a missing status is not treated as void: the
    // velocity is still taken. -0.0 equals zero in a comparison and so passes as standing still.
    // In VTG a usable knots value is enough, whatever the km/h field holds.
    const Row rows[] = {
        {"$GPRMC,,,,,,,-2,1", false, 0},
        {"$GPRMC,,,,,,,2,1", true, 2},
        {"$GPRMC,,,,,,,-0.0,1", true, 0},
        {"$GPVTG,90,T,,M,-2,N,,K", false, 0},
        {"$GPVTG,90,T,,M,2,N,,K", true, 2},
        {"$GPVTG,90,T,,M,-2,N,-3.7,K", false, 0},
        {"$GPVTG,90,T,,M,2,N,-3.7,K", true, 2},   // the km/h value is no speed: the knots are taken
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sentence);
        CNavMsgGPS gps(nullptr, kTicksPerSecond);
        int64_t stamp = 1000;
        HandleSentences(gps, {row.sentence}, stamp);
        EXPECT_EQ(gps.Velocity().valid, row.velocity);
        if (!row.velocity) continue;
        // Knots to metres per second: 2 x 0.5144445 = 1.028889.
        EXPECT_NEAR(gps.Velocity().value.speed, row.knots * 0.5144445, 1e-5);
        EXPECT_GE(gps.Velocity().value.speed, 0.0F);
    }
}

// A sound marks a change between having and not having a fix, not each report. The recording
// player keeps the bytes of each sound played, so count and size show what was heard.
TEST_F(CNavMsgGPSTest, FixSoundsPlayOnceOnLossAndOnReturn)
{
    const std::string lost = MinimalWave();
    // One byte longer, 45 against 44, so that the recorded size tells the two sounds apart. The
    // extra byte lies behind the data chunk and does no harm.
    const std::string restored = lost + std::string(1, '\0');       // a different image, still valid
    CWaveSound lostSound, restoredSound;
    lostSound.SetData(reinterpret_cast<const uint8_t*>(lost.data()), static_cast<int32_t>(lost.size()));
    restoredSound.SetData(reinterpret_cast<const uint8_t*>(restored.data()), static_cast<int32_t>(restored.size()));
    m_gps.FixLostSound = &lostSound;
    m_gps.FixRestoredSound = &restoredSound;

    m_gps.SetFixState(3, true, 1, true);
    ASSERT_EQ(m_player.played.size(), 1u);            // the first fix is a return
    // The first report of state 0 is the loss and plays; the same state again on the next line
    // must add nothing, so the count goes from 1 to 2 only.
    m_gps.SetFixState(0, true, 2, true);
    m_gps.SetFixState(0, true, 3, true);
    ASSERT_EQ(m_player.played.size(), 2u);
    EXPECT_EQ(m_player.played[1].size(), lost.size());
    m_gps.SetFixState(2, true, 4, true);
    ASSERT_EQ(m_player.played.size(), 3u);
    EXPECT_EQ(m_player.played[2].size(), restored.size());

    // 3D-only: 2D counts as lost; a disabled sound stays silent.
    m_gps.ThreeDOnly = true;
    // The state before was 2, which counts as no fix once ThreeDOnly is set. Reaching 3 therefore
    // plays the restored sound as the fourth, and falling back to 2 plays the lost sound as the
    // fifth.
    m_gps.SetFixState(3, true, 5, true);
    m_gps.SetFixState(2, true, 6, true);
    ASSERT_EQ(m_player.played.size(), 5u);
    EXPECT_EQ(m_player.played[4].size(), lost.size());
    restoredSound.Enabled = false;
    m_gps.SetFixState(3, true, 7, true);
    EXPECT_EQ(m_player.played.size(), 5u);
    // Without sounds asked for, nothing plays.
    m_gps.SetFixState(0, true, 8, false);
    EXPECT_EQ(m_player.played.size(), 5u);
}

TEST_F(CNavMsgGPSTest, ThreeDOnlyRefusesPositionsAndVelocitiesOfATwoDimensionalFix)
{
    m_gps.ThreeDOnly = true;
    // The GSA must come first: RMC's 'A' says valid without a dimension, so the refusal rests on
    // the 2 that GSA left as the fix state.
    m_gps.HandleGSA(GSA(2), 900);
    m_gps.HandleRMC(RMC('A', 'A'), 1000);
    EXPECT_FALSE(m_gps.Position().valid);
    EXPECT_FALSE(m_gps.Velocity().valid);
    m_gps.HandleGSA(GSA(3), 1900);
    m_gps.HandleRMC(RMC('A', 'A'), 2000);
    EXPECT_TRUE(m_gps.Position().valid);
}

// Two fixes: the jump filter refuses one 200 m off within 0.5 s; without
// it the fix is taken, but 400 m/s is a jump of the position, not a speed
// (no velocity faster than 100 knots is derived). 20 m in a second is one.
TEST_F(CNavMsgGPSTest, JumpFilterRefusesAFarFixAndAJumpGivesNoVelocity)
{
    // A row gives the second fix by its distance north and its delay; the first is always at
    // kMarsdiep at 1000.
    struct Row {
        const char* name;
        bool filter;
        double northM;
        int64_t afterMs;
        bool taken;
        float speed;                               // derived, m/s; 0: none
    };
    // 200 m in 0.5 s is 400 m/s, far above 100 knots, about 51 m/s. 20 m in 1 s is about 39 knots
    // and passes with the filter on or off.
    const Row rows[] = {
        {"far_filter_on", true, 200.0, 500, false, 0.0F},
        {"far_filter_off", false, 200.0, 500, true, 0.0F},
        {"twenty_metres_in_a_second", false, 20.0, 1000, true, 20.0F},
        {"twenty_metres_in_a_second_filter_on", true, 20.0, 1000, true, 20.0F},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CGeoPos next = GeoOffset(kMarsdiep, row.northM, 0.0);
        CNavMsgGPS gps(nullptr, kTicksPerSecond);
        gps.JumpFilter = row.filter;
        gps.HandleGGA(GGA(1, kMarsdiep), 1000);
        gps.HandleGGA(GGA(1, next), 1000 + row.afterMs);
        // A refused fix leaves the first position in place unchanged, so exact comparison is
        // possible either way.
        EXPECT_EQ(gps.Position().value.latitude, row.taken ? next.latitude : kMarsdiep.latitude);
        ASSERT_EQ(gps.Velocity().valid, row.speed > 0.0F);
        // The table's literal 0 marks "no velocity", so comparing a float exactly is sound here;
        // there is no speed left to check.
        if (row.speed == 0.0F) continue;
        EXPECT_NEAR(gps.Velocity().value.speed, row.speed, 0.01F);
        EXPECT_NEAR(gps.Velocity().value.course, 0.0F, 1e-4F);
    }
}

// A velocity is derived only between two fixes of one connection: after the
// device closed (the simulator's run, or another receiver, before) the
// first fix is a start, not a movement from the last one.
TEST_F(CNavMsgGPSTest, AVelocityIsDerivedOnlyBetweenFixesOfOneConnection)
{
    m_gps.HandleGGA(GGA(1, kMarsdiep), 1000);
    m_gps.OnDisconnected(0);
    m_gps.HandleGGA(GGA(1, GeoOffset(kMarsdiep, 30.0, 0.0)), 2000);
    EXPECT_TRUE(m_gps.Position().valid);
    EXPECT_FALSE(m_gps.Velocity().valid) << "no 30 m/s from the fix before the disconnection";
    // The second fix since the connection: 3 m north in 1 s gives 3 m/s. Had the device kept the
    // fix from before the disconnection, the line above would already have shown 30 m/s.
    m_gps.HandleGGA(GGA(1, GeoOffset(kMarsdiep, 33.0, 0.0)), 3000);
    ASSERT_TRUE(m_gps.Velocity().valid);
    EXPECT_NEAR(m_gps.Velocity().value.speed, 3.0F, 0.01F);
}

// With the position smoothed, the position lags the fixes; the velocity is
// the fixes' own, not the lag's: a boat at 2 m/s north after standing.
TEST_F(CNavMsgGPSTest, SmoothingLeavesTheDerivedVelocityTheFixesOwn)
{
    m_gps.PositionSmoothing = true;
    int64_t stamp = 1000;
    // Six fixes, one second apart, at 0, 2, 4, 6, 8 and 10 m north. Each step is 2 m in 1 s, so
    // the velocity from the fixes is 2 m/s, while one derived from the lagging position would be
    // smaller.
    for (int second = 0; second < 6; ++second)
        m_gps.HandleGGA(GGA(1, GeoOffset(kMarsdiep, 2.0 * second, 0.0)), stamp += kTicksPerSecond);
    ASSERT_TRUE(m_gps.Velocity().valid);
    EXPECT_NEAR(m_gps.Velocity().value.speed, 2.0F, 0.01F);
    EXPECT_NEAR(m_gps.Velocity().value.course, 0.0F, 1e-3F);
    EXPECT_LT(DistanceM(kMarsdiep, m_gps.Position().value), 10.0) << "the smoothed position lags";
}

// A speed over ground no vessel reaches is a broken field: RMC and VTG
// leave it out and keep the rest; a Garmin record's velocity is dropped;
// velocity smoothing never turns one into an infinite speed.
TEST_F(CNavMsgGPSTest, ASpeedBeyondAnyVesselsIsNoSpeed)
{
    // Both settings are needed: with smoothing on, one absurd value would be mixed into the
    // average and stay there, while without it the value would simply replace the last.
    for (const bool smoothing : {false, true}) {
        SCOPED_TRACE(smoothing ? "smoothed" : "not smoothed");
        CNavMsgGPS gps(nullptr, kTicksPerSecond);
        gps.VelocitySmoothing = smoothing;
        int64_t stamp = 1000;
        HandleSentences(gps, {"$GPVTG,000.0,T,357.0,M,5.0,N,,K,A"}, stamp);
        ASSERT_TRUE(gps.Velocity().valid);
        // Three rounds, so that a bad speed taken into the smoothed value even once would have
        // time to show. 301 kn is refused here and 299 kn accepted below, which puts the limit
        // between them.
        for (int i = 0; i < 3; ++i)
            HandleSentences(gps, {"$GPVTG,000.0,T,357.0,M,40000000000000000000,N,,K,A*26",
                                  "$GPVTG,000.0,T,357.0,M,301,N,,K,A",
                                  "$GPRMC,120000,A,5257.600,N,00446.800,E,40000000000000000000,45.0,170524,,,A"},
                            stamp);
        // With smoothing off, SmoothedVelocity is expected to give the plain velocity, so one
        // check serves both runs.
        EXPECT_NEAR(gps.SmoothedVelocity().value.speed, 5.0F * 0.5144445F, 1e-4F) << "the 5 kn kept";
        EXPECT_TRUE(std::isfinite(gps.SmoothedVelocity().value.speed));
        EXPECT_TRUE(gps.Position().valid) << "the rest of the RMC is taken";
        CGarminPvtData pvt;
        pvt.timeStamp = stamp += kTicksPerSecond;
        pvt.fix = kGarminFix3D;
        // The same place as the RMC above: 52 degrees 57.6 minutes is 52.96, and 4 degrees 46.8
        // minutes is 4.78. The record therefore brings no movement from which another velocity
        // could be derived.
        pvt.latitude = kMarsdiep.latitude;
        pvt.longitude = kMarsdiep.longitude;
        // Each component is finite, but together they make about 4.2e38, beyond the largest float
        // of 3.4e38, so the speed overflows to infinity. A check of the components alone would
        // miss it.
        pvt.north = 3e38F;
        pvt.east = 3e38F;
        gps.HandleGarminPvt(pvt);
        EXPECT_NEAR(gps.SmoothedVelocity().value.speed, 5.0F * 0.5144445F, 1e-4F) << "the record's velocity dropped";
    }
    NMEAVTGData vtg;
    // Parsed without a device to show that the limit is applied field by field: 1000 km/h is about
    // 540 kn and is left out, while the knots and the course of the same sentence stay valid.
    NMEAParseVTG(MakePacket("$GPVTG,000.0,T,357.0,M,299,N,1000,K,A"), vtg);
    EXPECT_TRUE(vtg.speedFromKnotsValid) << "299 kn may be a boat";
    EXPECT_FALSE(vtg.speedFromKmhValid) << "1000 km/h is none";
    EXPECT_TRUE(vtg.courseTrueValid);
}

TEST_F(CNavMsgGPSTest, SmoothingAtMinimumSpeedMovesFivePercent)
{
    m_gps.PositionSmoothing = true;
    m_gps.HandleGGA(GGA(1, kMarsdiep), 1000);
    m_gps.HandleGGA(GGA(1, GeoOffset(kMarsdiep, 10.0, 0.0)), 2000);
    // The second fix lies 10 m away and the position moves 0.05 x 10 = 0.5 m towards it.
    EXPECT_NEAR(DistanceM(kMarsdiep, m_gps.Position().value), 0.5, 1e-3);
}

TEST_F(CNavMsgGPSTest, VelocitySmoothingTurnRateAndMotion)
{
    m_gps.VelocitySmoothing = true;
    m_gps.TurnCompensation = true;
    // The result tells whether the velocity was taken. The repeat with the same stamp is refused,
    // which also keeps a time step of zero out of the turn rate.
    EXPECT_TRUE(m_gps.SetVelocity(CNavMsgVelocity::FromSpeedCourse(5.0F, 0.0F), true, 1000));
    EXPECT_FALSE(m_gps.SetVelocity(CNavMsgVelocity::FromSpeedCourse(5.0F, 0.0F), true, 1000));   // not later
    EXPECT_TRUE(m_gps.SetVelocity(CNavMsgVelocity::FromSpeedCourse(5.0F, 0.1F), true, 2000));
    // 0.1 rad of course change over 1 s; the rate uses the unsmoothed courses.
    EXPECT_NEAR(m_gps.TurnRate().value, 0.1F, 1e-6F);
    // w = 1 s / 5 s: a fifth of the way in north and east.
    const float north = 0.8F * 5.0F + 0.2F * 5.0F * std::cos(0.1F);
    const float east = 0.2F * 5.0F * std::sin(0.1F);
    // North and east are averaged, not the angles, so a course near the wrap at half a turn causes
    // no jump. Here north is about 4.995 and east 0.0998, a course of about 0.02.
    EXPECT_NEAR(m_gps.SmoothedVelocity().value.course, std::atan2(east, north), 1e-5F);
    // Turn compensation: course ahead by half the last change, centre to starboard.
    EXPECT_NEAR(m_gps.Motion().course, 0.15F, 1e-5F);
    // The radius is speed over turn rate, 5 / 0.1 = 50 m. The centre lies at a right angle to the
    // course of 0.15, so its east part is 50 x cos 0.15, about 49.4 m.
    EXPECT_NEAR(m_gps.Motion().centreEast, std::cos(0.15) * 50.0, 1e-3);
    float speed = 0, course = 0;
    EXPECT_TRUE(m_gps.GetVelocity(speed, course));
}

TEST_F(CNavMsgGPSTest, GarminRecordSetsFixPositionVelocityAndErrors)
{
    CGarminPvtData pvt;
    pvt.timeStamp = 1000;
    // A differential 3D fix is reported as state 3, like a plain one.
    pvt.fix = kGarminFix3DDifferential;
    pvt.latitude = kMarsdiep.latitude;
    pvt.longitude = kMarsdiep.longitude;
    pvt.north = 3.0F;
    pvt.east = 4.0F;
    pvt.horizontalPositionError = 2.5F;
    pvt.verticalPositionError = 4.5F;
    int calls = 0;
    auto countCall = [&calls](DateTime, const CGeoPos&) { ++calls; };
    m_gps.OnPosition = CNavMsgGPS::PositionCallback::To(countCall);
    m_gps.HandleGarminPvt(pvt);
    EXPECT_EQ(m_gps.FixState().value, 3);
    EXPECT_TRUE(m_gps.Position().valid);
    // North 3 and east 4 combine to a speed of 5.
    EXPECT_FLOAT_EQ(m_gps.Velocity().value.speed, 5.0F);
    // The record's error estimates are passed on unchanged as the precision values.
    EXPECT_FLOAT_EQ(m_gps.HDOP().value, 2.5F);
    EXPECT_FLOAT_EQ(m_gps.VDOP().value, 4.5F);
    EXPECT_EQ(calls, 1);

    pvt.timeStamp = 2000;
    pvt.fix = kGarminFixInvalid;
    // A latitude far from the 0.924 rad of kMarsdiep, so the check below would notice if the
    // invalid record's position were taken.
    pvt.latitude = 0.1;
    m_gps.HandleGarminPvt(pvt);
    EXPECT_EQ(m_gps.FixState().value, 0);
    EXPECT_EQ(m_gps.Position().value.latitude, kMarsdiep.latitude);
}

TEST_F(CNavMsgGPSTest, DisconnectDropsEveryValueWithItsChangeBit)
{
    m_gps.HandleGGA(GGA(1), 1000);
    m_gps.HandleRMC(RMC('A', 'A'), 1100);
    // Cleared after the device has been filled, so the bits checked below can only come from the
    // disconnection.
    m_gps.ChangeBits = 0;
    m_gps.OnDisconnected(0);
    // Masked to four bits: other bits may be set as well without failing the test.
    EXPECT_EQ(m_gps.ChangeBits & (kGPSChangeFix | kGPSChangePosition | kGPSChangeVelocity | kGPSChangePrecision),
              kGPSChangeFix | kGPSChangePosition | kGPSChangeVelocity | kGPSChangePrecision);
    EXPECT_FALSE(m_gps.FixState().valid);
    EXPECT_EQ(m_gps.FixState().value, kGPSNoFixState);
    // Dropped values are overwritten with a marker besides being flagged invalid, so a reader that
    // ignores the flag does not get an old position.
    EXPECT_EQ(m_gps.Position().value.latitude, -9999.0);
    EXPECT_EQ(m_gps.Velocity().value.speed, -9999.0F);
    EXPECT_EQ(m_gps.SatellitesInUse().value, -9999);
    // The trackers start afresh: a GLL is the first source again.
    NMEAGLLData gll;
    gll.status = 'A';
    gll.statusValid = 1;
    gll.latitude = kMarsdiep.latitude;
    gll.longitude = kMarsdiep.longitude;
    gll.latitudeValid = gll.longitudeValid = 1;
    // Only 200 ms after the GGA. A tracker that still remembered GGA would give it precedence over
    // this sentence, as it does over RMC.
    m_gps.HandleGLL(gll, 1200);
    EXPECT_TRUE(m_gps.Position().valid);
}

TEST_F(CNavMsgGPSTest, UnknownSourcesThrowNamedErrors)
{
    // Each call passes a source that the handler in question does not know. It is wrapped in a
    // lambda so that the exception is thrown inside the helper, which returns its text; that text
    // names the method and is compared exactly.
    EXPECT_EQ(ExceptionMessageOf([&] { m_gps.HandleFix(0x1, 1, 1); }), "CNavMsgGPS::HandleFix: unsupported formatter");
    EXPECT_EQ(ExceptionMessageOf([&] { m_gps.HandlePos(0x40, 0, 1, kMarsdiep); }),
              "CNavMsgGPS::HandlePos: unsupported formatter");
    EXPECT_EQ(ExceptionMessageOf([&] { m_gps.HandleTime(0x40, 0, false, 0.5, true, 1); }),
              "CNavMsgGPS::HandleTime: unsupported formatter");
    EXPECT_EQ(ExceptionMessageOf([&] { m_gps.HandleV(0x10, 1, {}); }), "CNavMsgGPS::HandleV: unsupported formatter");
    EXPECT_EQ(ExceptionMessageOf([&] { m_gps.HandleSatsUsedCount(0x20, 1, 3); }),
              "CNavMsgGPS::HandleSatsUsedCount: unsupported formatter");
}

TEST(CWaveSound, TheProgramsSoundsAreValidWavesThatSdlReads)
{
    for (const char* name : {"GPS lost.wav", "GPS restored.wav"}) {
        SCOPED_TRACE(name);
        std::ifstream file(std::string(QV_SOUNDS_DIR) + "/" + name, std::ios::binary);
        ASSERT_TRUE(file);
        // The extra parentheses around the first iterator keep the line from being read as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        platform::WaveFormat format;
        // Must succeed before the fields of format are looked at. The project's own reader and
        // SDL's loader are both tried, since a file could satisfy one and not the other.
        ASSERT_TRUE(platform::ReadWaveFormat(bytes.data(), bytes.size(), format));
        EXPECT_EQ(format.channels, 1);
        EXPECT_EQ(format.bitsPerSample, 16);
        // With one channel of 16 bits, more than 10000 bytes means over 5000 samples, which rules
        // out a file with a header and hardly any sound.
        EXPECT_GT(format.dataBytes, 10000u);
        EXPECT_TRUE(platform::SdlLoaderReadsWave(bytes.data(), bytes.size()));
    }
}

TEST(CWaveSound, SdlPlayerQueuesTheSoundOnAnAudioDevice)
{
    // SDL's dummy driver consumes the samples like a sound card, silently.
    const char* savedDriver = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because the pointer from getenv need not stay valid after setenv changes the
    // variable.
    const std::string saved = savedDriver != nullptr ? savedDriver : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        std::ifstream file(std::string(QV_SOUNDS_DIR) + "/GPS lost.wav", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        platform::WaveFormat format;
        ASSERT_TRUE(platform::ReadWaveFormat(bytes.data(), bytes.size(), format));
        // Made after the driver variable is set, and destroyed at the end of the block, before the
        // variable is restored.
        const std::unique_ptr<platform::SoundPlayer> player = platform::MakeSdlSoundPlayer();
        EXPECT_TRUE(player->Play(bytes.data(), bytes.size(), format));
        EXPECT_TRUE(player->Play(bytes.data(), bytes.size(), format));     // replaces the first
    }
    // The pointer is only compared with null here, to tell an unset variable from an empty one;
    // the value comes from the copy.
    if (savedDriver != nullptr) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

TEST(CWaveSound, MalformedImagesPlayNothing)
{
    platform::RecordingSoundPlayer player;
    // This test has no fixture, so it registers its own player and clears the pointer at the end,
    // before the local player goes out of scope.
    platform::SetSoundPlayer(&player);
    const std::string good = MinimalWave();
    struct Row {
        const char* name;
        std::string bytes;
    };
    std::string dataPastTheEnd = good;
    // Byte 40 is the low byte of the data chunk's size, which was 0.
    dataPastTheEnd[40] = 8;                       // data chunk claims 8 bytes that are not there
    std::string noFmt = good;
    // Byte 12 starts the name of the format chunk. The replacement has the same length, so sizes
    // and offsets still hold and the reader meets data without a known format.
    noFmt.replace(12, 4, "junk");
    std::string compressed = good;
    // Byte 20 is the low byte of the format tag, which is 1 for PCM.
    compressed[20] = 2;                           // ADPCM
    const Row rows[] = {
        {"empty", ""},
        {"not_riff", "RIFX" + good.substr(4)},
        {"truncated_header", good.substr(0, 30)},
        {"data_past_the_end", dataPastTheEnd},
        {"no_fmt_before_data", noFmt},
        {"not_pcm", compressed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CWaveSound sound;
        sound.SetData(reinterpret_cast<const uint8_t*>(row.bytes.data()), static_cast<int32_t>(row.bytes.size()));
        // Refusal must happen before the player is reached: Play returns false, and the player's
        // list is still empty after the loop.
        EXPECT_FALSE(sound.Play());
    }
    EXPECT_TRUE(player.played.empty());
    // The counterpart: the unaltered image plays through the same player, so the refusals above
    // come from the images and not from the setup. It has no samples, and that alone is no reason
    // to refuse it.
    CWaveSound sound;
    sound.SetData(reinterpret_cast<const uint8_t*>(good.data()), static_cast<int32_t>(good.size()));
    EXPECT_TRUE(sound.Play());
    EXPECT_EQ(player.played.size(), 1u);
    platform::SetSoundPlayer(nullptr);
}

} // namespace gps_device_test
