// CNMEASimulatorPortTest.cpp: the NMEA simulator port. The schedule and the
// sentence contents are stepped by hand (Tick with the test's own times, no
// thread); the worker "NMEASimulator" runs on a fake clock, so no test waits
// for real seconds.
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNMEASimulatorProgramSentences.h"

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvMainThreadEventQueue.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Base/QvThread.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "tests/NavMsg/NMEATestSupport.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ScopedLibrary.h"
#include "tests/support/ScopedLocaleSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace simulator_port_test {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kKnot = 1852.0 / 3600.0;                  // m/s
// DateTime counts in days, so a step of 0.1 s has to be scaled down before it is added to a time.
constexpr double kTickDays = 0.1 / kSecondsPerDay;
// The quarter second gives the GGA time check a fraction to find: a time cut to whole seconds
// would miss its tolerance of 0.001 s by far.
const DateTime kStart = EncodeDate(2024, 5, 17) + EncodeTime(10, 30, 15, 250);

// Skips the "$" and the two talker letters, so "$GPRMC,..." gives "RMC". A text shorter than three
// characters makes substr throw.
std::string FormatterOf(const std::string& sentence) { return sentence.substr(3, 3); }

// Empties the port's queue in sending order, so a later call returns only what was queued after
// this one. The time stamps are dropped.
std::vector<std::string> TakeAll(CNMEASimulatorPort& port)
{
    std::vector<std::string> sentences;
    std::string text;
    int64_t stamp = 0;
    while (port.TakeSentence(text, stamp)) sentences.push_back(text);
    return sentences;
}

// Holds a port that is never opened: no worker runs, and the test's own Tick calls are the only
// source of sentences. Members are destroyed in reverse order, so the port goes before the manager
// it points to, and the geodetic database outlives both.
class CNMEASimulatorPortTest : public testing::Test {
protected:
    // Ticks of 0.1 s from kStart; returns the sentences of each tick.
    std::vector<std::vector<std::string>> RunTicks(int ticks)
    {
        std::vector<std::vector<std::string>> perTick;
        for (int i = 0; i < ticks; ++i) {
            // The first argument is a time in days, the second a step in seconds. The time comes
            // from the tick index, not from a running sum, so rounding does not build up; m_ticks
            // lives in the fixture, so a second call continues where the first stopped.
            m_port.Tick(kStart + m_ticks++ * kTickDays, 0.1);
            // Draining after each tick is what ties a sentence to the tick that produced it.
            perTick.push_back(TakeAll(m_port));
        }
        return perTick;
    }

    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}}}};
    ScopedLocaleSettings m_locale{platform::kLocaleGerman};         // a decimal comma must not reach the sentences
    CNavMsgDeviceManager m_manager;
    CNMEASimulatorPort m_port{&m_manager, CStr()};
    int m_ticks = 0;
};

TEST_F(CNMEASimulatorPortTest, IsASimulatorPortForNMEAOnly)
{
    EXPECT_EQ(m_port.PortClass(), kNavMsgPortClassSimulator);
    EXPECT_TRUE(m_port.SupportsProtocol(2));
    EXPECT_FALSE(m_port.SupportsProtocol(1));
    EXPECT_FALSE(m_port.SupportsProtocol(0));
    // The worker appears only when the port is opened, so here nothing else touches the boat or
    // the schedule.
    EXPECT_EQ(m_port.Worker(), nullptr);
}

// Thirty ticks pass three sending points (ticks 0, 10 and 20), so the silence is not just the gap
// between two of them.
TEST_F(CNMEASimulatorPortTest, SendsNothingUntilABlockIsEnabled)
{
    for (const auto& sentences : RunTicks(30)) EXPECT_TRUE(sentences.empty());
}

TEST_F(CNMEASimulatorPortTest, PanelSettingsSendRMCEverySecondAndGSAWithGSVEveryFifth)
{
    UseProgramSimulatorSentences(m_port);
    const std::vector<std::vector<std::string>> perTick = RunTicks(100);
    const std::vector<std::string> everySecond{"RMC"};
    // The whole vector is compared, so the order within one tick is checked too, not only which
    // sentences come.
    const std::vector<std::string> fifthSecond{"GSA", "GSV", "GSV", "RMC"};     // 8 satellites: two GSV
    for (int tick = 0; tick < 100; ++tick) {
        std::vector<std::string> formatters;
        for (const std::string& sentence : perTick[static_cast<std::size_t>(tick)])
            formatters.push_back(FormatterOf(sentence));
        // Ten ticks make one second and sending falls on the first of them. An interval of five is
        // first due on the fifth sending point, second 4 (tick 40), and again at second 9 (tick
        // 90), so 100 ticks show two rounds.
        const int second = tick / 10;
        if (tick % 10 != 0) EXPECT_TRUE(formatters.empty()) << "tick " << tick;
        else if (second % 5 == 4) EXPECT_EQ(formatters, fifthSecond) << "second " << second;
        else EXPECT_EQ(formatters, everySecond) << "second " << second;
    }
}

TEST_F(CNMEASimulatorPortTest, IntervalsCountWholeSecondsAndZeroActsAsOne)
{
    {
        // The settings are shared with the port's worker and are written under its lock. The inner
        // block ends the guard before ticking starts, since Tick enters the lock itself.
        CCriticalSectionLock guard(m_port.Lock());
        m_port.Sentences().HDT.Enabled = true;
        m_port.Sentences().HDT.Interval = 0;
        m_port.Sentences().DBT.Enabled = true;
        m_port.Sentences().DBT.Interval = 3;
    }
    std::map<std::string, std::vector<int>> seconds;
    const auto perTick = RunTicks(100);
    for (int tick = 0; tick < 100; ++tick)
        for (const std::string& sentence : perTick[static_cast<std::size_t>(tick)])
            seconds[FormatterOf(sentence)].push_back(tick / 10);
    EXPECT_EQ(seconds["HDT"], (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // An interval of 3 lets two sending points pass and sends on the third: seconds 2, 5 and 8,
    // not 0, 3 and 6.
    EXPECT_EQ(seconds["DBT"], (std::vector<int>{2, 5, 8}));
    EXPECT_EQ(m_port.TickCounter(), 100U);
}

// Every sentence, rendered and read back through the program's own receiver
// and parsers, carries the boat's values; the checksums are the XOR of the
// text (computed here).
TEST_F(CNMEASimulatorPortTest, EverySentenceReadsBackAsTheBoatsValues)
{
    const CGeoPos start{52.5 * kDeg, 4.3 * kDeg};
    m_port.SetPosition(start);
    {
        CCriticalSectionLock guard(m_port.Lock());
        m_port.Sentences().EnableAll(true);
        m_port.Sentences().DPT.MaximumRange = true;
        // All checks feed on a single tick, and a longer interval would not yet be due on the
        // first one.
        m_port.Sentences().GSV.Interval = 1;
        CNMEASimulatorBoat& boat = m_port.Boat();
        boat.Heading = 0.7F;
        boat.Speed = 6.0F;
        // The speed settles at throttle times MaximumSpeed, so this throttle holds the 6 m/s set
        // above.
        boat.SetThrottle(6.0F / boat.MaximumSpeed);
        boat.TrueWind = CPolarVector(5.0F, 2.0F);
    }
    // Heading, speed and wind were written straight into the fields. The ground track and the
    // apparent wind derived from them have to be brought up to date before they serve as expected
    // values.
    m_port.Recalculate();
    m_port.Tick(kStart, 0.0);                       // dt 0: the boat stays where it was set
    const CNMEASimulatorBoat& boat = m_port.Boat();
    // The apparent wind vector points where the air flows to, while the sentence tells where it
    // comes from, relative to the bow: hence the half turn and the subtracted heading. Heading
    // north in still air, the vector's angle is pi, and pi - 0 + pi wraps to 0, wind from dead
    // ahead.
    const float windAngle = NormalizeAngleF(boat.ApparentWind.Angle() - boat.Heading + kPiF);
    // Normalises the difference, not the two angles, so values on either side of north compare as
    // close: 359.97 degrees against 0 is an error of 0.03 degrees, not of nearly a full turn.
    const auto angleNear = [](float parsed, float expected, float tolerance) {
        return std::fabs(NormalizeAngleF(parsed - expected)) <= tolerance;
    };
    // Angles are sent with one decimal, so rounding costs up to 0.05 degrees; the extra 0.001
    // absorbs float error. The other odd-looking tolerances below are built the same way, from
    // half a unit of the last digit.
    constexpr float kTenthDegree = static_cast<float>(0.051 * kDeg);
    // Half a unit of the fourth decimal is 0.00005 minutes, rounded up a little and converted to
    // radians. On the ground this is about 0.1 m of latitude.
    constexpr double kMinuteDigits = 0.00006 / 60.0 * kDeg;        // 4 decimals of the minutes

    using Check = std::function<void(const CNMEAPacket&)>;
    // One check per sentence formatter. The lambdas capture the boat, the start position and the
    // wind angle by reference, which holds because they are called only within this test.
    const std::map<std::string, Check> checks{
        {"DBK", [&](const CNMEAPacket& p) { NMEADepthData r; NMEAParseDBK(p, r);
             // Depth is measured from the surface; DBT and DPT report 1.5 m less and DBK 3.0 m
             // less. A Depth of 20 m would be sent as 20.0 in DBS, 18.5 in DBT and 17.0 in DBK.
             EXPECT_NEAR(r.depthMetres, boat.Depth - 3.0F, 0.051F);
             // Each unit has its own field with its own rounding: half of 0.1 ft is 0.015 m, which
             // is finer than the metre field.
             EXPECT_NEAR(r.depthFromFeet, boat.Depth - 3.0F, 0.02F); }},
        {"DBS", [&](const CNMEAPacket& p) { NMEADepthData r; NMEAParseDBS(p, r);
             // Fathoms are the coarsest unit: half of 0.1 fathom is already 0.091 m, hence the
             // wider tolerance.
             EXPECT_NEAR(r.depthMetres, boat.Depth, 0.051F); EXPECT_NEAR(r.depthFromFathoms, boat.Depth, 0.1F); }},
        {"DBT", [&](const CNMEAPacket& p) { NMEADepthData r; NMEAParseDBT(p, r);
             EXPECT_NEAR(r.depthMetres, boat.Depth - 1.5F, 0.051F); }},
        {"DPT", [&](const CNMEAPacket& p) { NMEADPTData r; NMEAParseDPT(p, r);
             // Depth and offset belong together: (Depth - 1.5) + (-1.5) is Depth - 3.0, the same
             // value that DBK carries.
             EXPECT_NEAR(r.depth, boat.Depth - 1.5F, 0.051F); EXPECT_FLOAT_EQ(r.offset, -1.5F);
             EXPECT_FLOAT_EQ(r.maximumRange, 100.0F); }},
        {"GGA", [&](const CNMEAPacket& p) { NMEAGGAData r; NMEAParseGGA(p, r);
             EXPECT_NEAR(r.latitude, start.latitude, kMinuteDigits);
             EXPECT_NEAR(r.longitude, start.longitude, kMinuteDigits);
             // Taking off the whole days leaves the time of day, here 37815.25 s for 10:30:15.250.
             EXPECT_NEAR(r.time * kSecondsPerDay, (kStart - std::floor(kStart)) * kSecondsPerDay, 0.001);
             EXPECT_EQ(r.fixQuality, 1); EXPECT_EQ(r.satellitesInUse, 8); EXPECT_FLOAT_EQ(r.hdop, 2.2F);
             EXPECT_FLOAT_EQ(r.altitude, 36.4F); EXPECT_FLOAT_EQ(r.geoidalSeparation, 29.8F);
             EXPECT_FALSE(r.differentialAgeValid); }},
        {"GLL", [&](const CNMEAPacket& p) { NMEAGLLData r; NMEAParseGLL(p, r);
             EXPECT_NEAR(r.latitude, start.latitude, kMinuteDigits);
             EXPECT_EQ(r.status, 'A'); EXPECT_EQ(r.mode, 'A'); }},
        {"GSA", [&](const CNMEAPacket& p) {
             // PDOP, HDOP and VDOP in their own fields, in that order.
             EXPECT_EQ(p.Fields.View(14), "1.9000");
             EXPECT_EQ(p.Fields.View(15), "2.2000");
             EXPECT_EQ(p.Fields.View(16), "1.4000");
             NMEAGSAData r; NMEAParseGSA(p, r);
             EXPECT_EQ(r.fixType, 3); EXPECT_EQ(r.selectionMode, 'A');
             // The satellite slots take fields 2 to 13, which is why the DOP values start at field
             // 14. The eight satellites in use, PRN 5 to 12, fill the slots from the front and the
             // ninth stays empty.
             for (int i = 0; i < 8; ++i) EXPECT_EQ(r.satellites[i], 5 + i);
             EXPECT_FALSE(r.satellitesValid[8]); }},
        {"GSV", [&](const CNMEAPacket& p) { NMEAGSVData r; NMEAParseGSV(p, r);
             EXPECT_EQ(r.sentenceCount, 2); EXPECT_EQ(r.satellitesInView, 8);
             // Eight satellites fill both GSV sentences completely, so all four slots can be read
             // without asking whether they are valid.
             for (int i = 0; i < 4; ++i) {
                 // The constellation is stored by PRN, so PRN n is found at index n - 1.
                 const CNMEASimulatorSatellite& s = boat.Satellites[static_cast<std::size_t>(r.numbers[i] - 1)];
                 EXPECT_NEAR(r.elevations[i], s.Elevation, 0.51 * kDeg); EXPECT_EQ(r.signalToNoise[i], 56);
             } }},
        {"HDG", [&](const CNMEAPacket& p) { NMEAHDGData r; NMEAParseHDG(p, r);
             // HDG carries the raw compass reading, so both corrections are taken off the true
             // heading. HDM takes off only the variation and HDT sends the true heading itself.
             EXPECT_TRUE(angleNear(r.heading, boat.Heading - boat.Variation - boat.Deviation, kTenthDegree));
             EXPECT_NEAR(r.deviation, boat.Deviation, kTenthDegree);
             EXPECT_NEAR(r.variation, boat.Variation, kTenthDegree); }},
        {"HDM", [&](const CNMEAPacket& p) { NMEAHeadingData r; NMEAParseHDM(p, r);
             EXPECT_TRUE(angleNear(r.heading, boat.Heading - boat.Variation, kTenthDegree)); }},
        {"HDT", [&](const CNMEAPacket& p) { NMEAHeadingData r; NMEAParseHDT(p, r);
             EXPECT_TRUE(angleNear(r.heading, boat.Heading, kTenthDegree)); }},
        {"MWV", [&](const CNMEAPacket& p) { NMEAMWVData r; NMEAParseMWV(p, r);
             EXPECT_TRUE(angleNear(r.angle, windAngle, kTenthDegree)); EXPECT_EQ(r.reference, 'R');
             EXPECT_NEAR(r.speed, boat.ApparentWind.Length(), 0.051F); EXPECT_EQ(r.status, 'A'); }},
        {"RMC", [&](const CNMEAPacket& p) { NMEARMCData r; NMEAParseRMC(p, r);
             EXPECT_EQ(r.date, EncodeDate(2024, 5, 17)); EXPECT_EQ(r.status, 'A');
             EXPECT_NEAR(r.longitude, start.longitude, kMinuteDigits);
             EXPECT_NEAR(r.speed, boat.SpeedOverGround, 0.051 * kKnot);
             EXPECT_TRUE(angleNear(r.course, boat.CourseOverGround, kTenthDegree));
             EXPECT_NEAR(r.variation, boat.Variation, kTenthDegree); }},
        {"VHW", [&](const CNMEAPacket& p) { NMEAVHWData r; NMEAParseVHW(p, r);
             EXPECT_TRUE(angleNear(r.headingTrue, boat.Heading, kTenthDegree));
             // Knots and km/h are rounded separately. 6 m/s is 11.66 knots, sent as 11.7, which
             // reads back as 6.019 m/s and lies within the 0.026 allowed; in km/h it is exactly
             // 21.6.
             EXPECT_NEAR(r.speedFromKnots, 6.0, 0.051 * kKnot); EXPECT_NEAR(r.speedFromKmh, 6.0, 0.051 / 3.6); }},
        {"VTG", [&](const CNMEAPacket& p) { NMEAVTGData r; NMEAParseVTG(p, r);
             EXPECT_TRUE(angleNear(r.courseTrue, boat.CourseOverGround, kTenthDegree));
             EXPECT_TRUE(angleNear(r.courseMagnetic, boat.CourseOverGround - boat.Variation, kTenthDegree));
             EXPECT_NEAR(r.speedFromKnots, boat.SpeedOverGround, 0.051 * kKnot); EXPECT_EQ(r.mode, 'A'); }},
        {"VWR", [&](const CNMEAPacket& p) { NMEAVWRData r; NMEAParseVWR(p, r);
             EXPECT_NEAR(r.speedMetresPerSecond, boat.ApparentWind.Length(), 0.051F); EXPECT_FALSE(r.sideValid); }},
    };

    const std::vector<std::string> sentences = TakeAll(m_port);
    std::map<std::string, int> seen;
    for (const std::string& sentence : sentences) {
        SCOPED_TRACE(sentence);
        // The shortest frame is "$", five address letters, "*", two checksum digits, CR and LF: 11
        // characters. Stopping here keeps the position arithmetic below from running past the
        // front of the string.
        ASSERT_GE(sentence.size(), 11U);
        // NMEA 0183 allows 82 characters including the "$" and the line end.
        EXPECT_LE(sentence.size(), 82U);
        ASSERT_EQ(sentence.substr(sentence.size() - 5, 1), "*");
        EXPECT_EQ(sentence.substr(sentence.size() - 2), "\r\n");
        const std::string body = sentence.substr(0, sentence.size() - 5);
        EXPECT_EQ(sentence, WithChecksum(body));
        // A fresh receiver for each sentence, so the front packet is the one just fed and not a
        // leftover.
        CollectingReceiver receiver;
        ASSERT_EQ(receiver.Feed(sentence).size(), 1U);
        const CNMEAPacket& packet = receiver.packets.front();
        EXPECT_FALSE(packet.HasChecksumError());
        const std::string formatter = FormatterOf(sentence);
        ++seen[formatter];
        // A formatter without a check makes at() throw, so an unexpected sentence cannot pass
        // unnoticed.
        checks.at(formatter)(packet);
    }
    // Catches a sentence that was not sent at all, which the loop alone would miss. With GSV
    // coming twice, the tick yields 17 sentences.
    EXPECT_EQ(seen.size(), 16U);
    EXPECT_EQ(seen["GSV"], 2);
    // The talkers of the instruments.
    std::map<std::string, std::string> talkers;
    for (const std::string& sentence : sentences) talkers[FormatterOf(sentence)] = sentence.substr(1, 2);
    EXPECT_EQ(talkers["HDT"], "HC");
    EXPECT_EQ(talkers["RMC"], "GP");
    EXPECT_EQ(talkers["VHW"], "VM");
    EXPECT_EQ(talkers["DBT"], "SD");
    EXPECT_EQ(talkers["MWV"], "WI");
}

TEST_F(CNMEASimulatorPortTest, DerivedGPSFieldsFollowTheFixMode)
{
    {
        CCriticalSectionLock guard(m_port.Lock());
        CNMEASimulatorSentenceSettings& s = m_port.Sentences();
        s.GGA.Enabled = s.GLL.Enabled = s.GSA.Enabled = s.RMC.Enabled = true;
        s.GGA.QualityValue = kNMEASimulatorDerived;
        s.GLL.StatusValue = s.RMC.StatusValue = static_cast<char>(kNMEASimulatorDerived);
        s.GSA.ModeValue = static_cast<char>(kNMEASimulatorDerived);
        // A derived mode covers the fix type as well: this 3 is not sent, and field 1 below reads
        // "1" for no fix.
        s.GSA.FixTypeValue = 3;
        // The setting overrules the satellites, so there is no fix although eight of them are in
        // view.
        m_port.Boat().FixModeSetting = kNMEASimulatorNoFix;
    }
    m_port.Tick(kStart, 0.1);
    std::map<std::string, CNMEAPacket> packets;
    for (const std::string& sentence : TakeAll(m_port))
        packets[FormatterOf(sentence)] = MakePacket(sentence.substr(0, sentence.size() - 2));
    // Fields are counted from 0 after the address: in GGA the time, latitude, N/S, longitude and
    // E/W come first, so the quality is field 5.
    EXPECT_EQ(packets["GGA"].Fields.View(5), "0");
    EXPECT_EQ(packets["GLL"].Fields.View(5), "V");
    EXPECT_EQ(packets["RMC"].Fields.View(1), "V");
    EXPECT_EQ(packets["GSA"].Fields.View(0), "A");
    EXPECT_EQ(packets["GSA"].Fields.View(1), "1");
}

TEST_F(CNMEASimulatorPortTest, GSVSplitsNineSatellitesIntoFourFourAndOne)
{
    {
        CCriticalSectionLock guard(m_port.Lock());
        m_port.Sentences().GSV.Enabled = true;
        m_port.Sentences().GSV.Interval = 1;
        m_port.Boat().Satellites[0].OrbitPlane = static_cast<float>(75.0 * kDeg);   // PRN 1 rises too
    }
    m_port.Tick(kStart, 0.1);
    const std::vector<std::string> sentences = TakeAll(m_port);
    ASSERT_EQ(sentences.size(), 3U);
    // Satellites are listed by ascending PRN; 2, 3 and 4 are below the horizon and left out. The
    // last sentence still counts as one of three, with a single valid slot.
    const std::vector<std::vector<int>> expectedPrns{{1, 5, 6, 7}, {8, 9, 10, 11}, {12}};
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        NMEAGSVData r;
        NMEAParseGSV(MakePacket(sentences[i].substr(0, sentences[i].size() - 2)), r);
        EXPECT_EQ(r.sentenceCount, 3);
        EXPECT_EQ(r.sentenceNumber, i + 1);
        EXPECT_EQ(r.satellitesInView, 9);
        std::vector<int> prns;
        for (int slot = 0; slot < 4; ++slot)
            if (r.numbersValid[slot]) prns.push_back(r.numbers[slot]);
        EXPECT_EQ(prns, expectedPrns[i]) << sentences[i];
    }
}

// About one sentence in twenty gets the checksum + 1; the receiver flags
// exactly those, so the protocol drops them.
TEST_F(CNMEASimulatorPortTest, ChecksumErrorRateSpoilsAboutOneSentenceInTwenty)
{
    struct Row {
        const char* name;
        float rate;
        double low, high;        // share of spoiled sentences
    };
    const Row rows[] = {
        {"no errors", 0.0F, 0.0, 0.0},
        {"five percent", 0.05F, 0.035, 0.065},
        {"all", 1.0F, 1.0, 1.0},
    };
    for (const Row& row : rows) {
        CNMEASimulatorPort port(&m_manager, CStr());
        // A fixed seed makes the share the same on every run. For a rate of 0.05 over some 3400
        // sentences the standard deviation is about 0.004, so the bounds lie nearly four of them
        // away.
        port.SeedRandom(2024);
        {
            CCriticalSectionLock guard(port.Lock());
            port.Sentences().EnableAll(true);
            port.ChecksumErrorRate = row.rate;
        }
        int total = 0, spoiled = 0;
        for (int second = 0; second < 200; ++second) {           // 200 x 17 sentences
            port.Tick(kStart + second / kSecondsPerDay, 0.1);
            // The other nine ticks of the second send nothing but are needed to bring the schedule
            // to its next sending point.
            for (int tick = 1; tick < 10; ++tick) port.Tick(kStart + (second + tick * 0.1) / kSecondsPerDay, 0.1);
            for (const std::string& sentence : TakeAll(port)) {
                ++total;
                const std::string body = sentence.substr(0, sentence.size() - 5);
                // The two hex digits stand before CR and LF, four characters from the end.
                const auto sent = static_cast<uint8_t>(std::stoi(sentence.substr(sentence.size() - 4, 2), nullptr, 16));
                const bool wrong = sent != NMEAChecksumOf(body);
                if (wrong) {
                    // The cast matters at the top of the range: 0xFF + 1 is 256 as an int, but the
                    // checksum byte wraps to 0x00.
                    EXPECT_EQ(sent, static_cast<uint8_t>(NMEAChecksumOf(body) + 1)) << sentence;
                }
                CollectingReceiver receiver;
                ASSERT_EQ(receiver.Feed(sentence).size(), 1U);
                // A spoiled sentence still arrives as a packet and is only flagged, so one packet
                // is expected in both cases.
                EXPECT_EQ(receiver.packets.front().HasChecksumError(), wrong) << sentence;
                spoiled += wrong ? 1 : 0;
            }
        }
        // Without enough sentences the share would say little, and with none it would be a
        // division by zero.
        ASSERT_GT(total, 3000) << row.name;
        const double share = static_cast<double>(spoiled) / total;
        EXPECT_GE(share, row.low) << row.name << ": " << spoiled << " of " << total;
        EXPECT_LE(share, row.high) << row.name << ": " << spoiled << " of " << total;
    }
}

TEST_F(CNMEASimulatorPortTest, RestoreSettingsTakesBackTheNewestSavedRecord)
{
    int32_t error = -1;
    // The error starts at -1, so the 0 expected afterwards proves that the call sets it even with
    // nothing to restore.
    m_port.RestoreSettings(error);                          // nothing saved: nothing happens
    EXPECT_EQ(error, 0);

    m_port.SetPosition({0.9, 0.07});
    {
        CCriticalSectionLock guard(m_port.Lock());
        m_port.Boat().Heading = 1.0F;
        m_port.Sentences().RMC.Enabled = true;
    }
    m_port.SaveSettings();
    m_port.SetPosition({0.5, 0.01});
    {
        CCriticalSectionLock guard(m_port.Lock());
        m_port.Boat().Heading = -2.0F;
        m_port.Boat().Autopilot = true;
        m_port.Sentences().RMC.Enabled = false;
        m_port.Sentences().HDT.Enabled = true;          // not part of the record
        m_port.Talkers.GPS = NMEATalkerId("GN");
    }
    // Saving adds a record and restoring uses it up, so the count goes from 1 back to 0.
    EXPECT_EQ(m_port.SavedSettingsCount(), 1);
    m_port.RestoreSettings(error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(m_port.SavedSettingsCount(), 0);
    CCriticalSectionLock guard(m_port.Lock());
    EXPECT_EQ(m_port.Boat().Heading, 1.0F);
    EXPECT_EQ(m_port.Boat().CourseOverGround, 1.0F);         // recalculated
    EXPECT_EQ(m_port.Boat().TruePosition.latitude, 0.9);
    EXPECT_FALSE(m_port.Boat().Autopilot);
    EXPECT_TRUE(m_port.Sentences().RMC.Enabled);
    EXPECT_TRUE(m_port.Sentences().HDT.Enabled);
    EXPECT_EQ(m_port.Talkers.GPS, NMEATalkerId("GP"));
}

TEST_F(CNMEASimulatorPortTest, OverlongSentenceThrowsFromTheTick)
{
    {
        CCriticalSectionLock guard(m_port.Lock());
        m_port.Sentences().GGA.Enabled = true;
        m_port.Sentences().GGA.PositionDecimals = 9;
        m_port.Sentences().GGA.ValueDecimals = 9;
        m_port.Sentences().GGA.TimeDecimals = 9;
    }
    // Nine decimals in every number push GGA past the 82 characters. With no worker in between,
    // the exception comes straight out of Tick.
    EXPECT_THROW(m_port.Tick(kStart, 0.1), CException);
    // The lock was released on the way out.
    EXPECT_TRUE(m_port.Lock().TryEnter());
    m_port.Lock().Leave();
}

// ---- the worker, on a fake clock ----------------------------------------------------------------

class CNMEASimulatorWorkerTest : public testing::Test {
protected:
    // The worker's one-second sleeps pass at once on the fake clock but take
    // a little real time, so the test's pump keeps up with the worker.
    CNMEASimulatorWorkerTest() { m_clock.SetRealSleep(500); }

    // Declared first and so destroyed last. The ports are locals of the tests, which means their
    // workers are gone before the clock they run on.
    FakeTimeSource m_clock{FakeTimeSource::UtcMs(2024, 5, 17, 10, 30, 0, 0)};
    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}}}};
    ScopedLocaleSettings m_locale{platform::kLocaleGerman};         // a decimal comma must not reach the sentences
    CNavMsgDeviceManager m_manager;
};

// Collects what the port delivers. The owner is the thread that constructs the object, here the
// test's, and offThread stays set once a single delivery has come from another thread.
struct Delivered {
    std::vector<std::string> sentences;
    bool offThread = false;
    uint32_t ownerThread = platform::CurrentThreadId();
    void OnReceive(CNavMsgPort*, const uint8_t* bytes, int32_t length, int64_t)
    {
        offThread |= platform::CurrentThreadId() != ownerThread;
        sentences.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    }
};

TEST_F(CNMEASimulatorWorkerTest, WorkerStartsDeliversOnTheOwnersThreadAndStops)
{
    CNMEASimulatorPort port(&m_manager, CStr());
    UseProgramSimulatorSentences(port);
    Delivered delivered;
    // The monitor and the observer are set before the port is opened, so no worker is running
    // while they are written and no early delivery is missed.
    port.ReceiveMonitor = CNavMsgPortDataMonitor::Bind<&Delivered::OnReceive>(delivered);
    int stateChanges = 0;
    auto countStateChange = [&stateChanges](CNMEASimulatorPort*) { ++stateChanges; };
    port.StateObserver = CNMEASimulatorPort::CStateObserver::To(countStateChange);

    ASSERT_TRUE(port.OpenForHost({}, nullptr));
    ASSERT_NE(port.Worker(), nullptr);
    CStr name;
    GetThreadName(port.Worker()->ThreadId, name);
    EXPECT_EQ(name, "NMEASimulator");
    // Deliveries wait in the main thread's event queue, so they arrive only while this thread
    // pumps; merely sleeping would never fill the list.
    ASSERT_TRUE(PumpUntil([&] { return delivered.sentences.size() >= 3; }));
    port.CloseForHost();
    EXPECT_EQ(port.Worker(), nullptr);
    const std::size_t atClose = delivered.sentences.size();
    // Pumping once more gives an event that was still queued at Close the chance to run, which
    // must not deliver anything.
    PumpQueuedMessages();
    EXPECT_EQ(delivered.sentences.size(), atClose);           // nothing after Close
    EXPECT_FALSE(delivered.offThread);
    EXPECT_GT(stateChanges, 0);
    // The worker ran on the fake clock: its date is the fake one.
    NMEARMCData rmc;
    // The first sentence is known to be an RMC: with the panel settings nothing else is due before
    // the fifth second.
    NMEAParseRMC(MakePacket(delivered.sentences.front().substr(0, delivered.sentences.front().size() - 2)), rmc);
    EXPECT_EQ(rmc.date, EncodeDate(2024, 5, 17));

    // Reopening goes on where the boat stopped: the tick counter is kept. The
    // worker counts under the port's lock, so the test reads it there too.
    const uint32_t ticks = port.TickCounter();
    ASSERT_TRUE(port.OpenForHost({}, nullptr));
    ASSERT_TRUE(PumpUntil([&] {
        // The lock is held only for one look at the counter, so between two polls the worker is
        // free to tick.
        CCriticalSectionLock guard(port.Lock());
        return port.TickCounter() > ticks + 20;
    }));
    port.CloseForHost();
    EXPECT_EQ(port.Worker(), nullptr);
}

// An owner that does not keep up (here: one that does not pump at all while
// the worker runs unpaced on the fake clock) finds at most one delivery and
// one state-change event waiting, and the sentences held for it bounded.
TEST_F(CNMEASimulatorWorkerTest, AnOwnerThatFallsBehindIsNotFlooded)
{
    m_clock.SetRealSleep(0);
    CNMEASimulatorPort port(&m_manager, CStr());
    UseProgramSimulatorSentences(port);
    ASSERT_TRUE(port.OpenForHost({}, nullptr));
    const auto ticks = [&] {
        CCriticalSectionLock guard(port.Lock());
        return port.TickCounter();
    };
    // Sleeps instead of pumping, so every event posted meanwhile stays in the queue. 2000 ticks
    // are 200 simulated seconds, or 320 sentences with the panel settings; the limit on the waits
    // ends the test if the worker hangs.
    for (int waits = 0; waits < 10000 && ticks() < 2000; ++waits) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(ticks(), 2000U);
    ASSERT_NE(MainThreadEventQueue, nullptr);
    EXPECT_LE(MainThreadEventQueue->Count(), 2);
    EXPECT_LE(port.QueuedSentenceCount(), CNMEASimulatorPort::kMaxQueuedSentences);
    port.CloseForHost();
    EXPECT_EQ(port.Worker(), nullptr);
    // Closing also discards the sentences that the owner never collected.
    EXPECT_EQ(port.QueuedSentenceCount(), 0U);
}

TEST_F(CNMEASimulatorWorkerTest, DestroyingAnOpenPortStopsTheWorker)
{
    uint32_t threadId = 0;
    {
        // The inner scope ends with the port still open, so the destructor alone has to stop the
        // worker.
        CNMEASimulatorPort port(&m_manager, CStr());
        ASSERT_TRUE(port.OpenForHost({}, nullptr));
        // The id is kept because the worker object cannot be asked once the port is gone. An empty
        // name for it afterwards shows that the thread has ended.
        threadId = port.Worker()->ThreadId;
        // Waits until the worker is well inside its loop, so that a running thread is stopped and
        // not one just starting.
        ASSERT_TRUE(PumpUntil([&] {
            CCriticalSectionLock guard(port.Lock());        // the worker counts under it
            return port.TickCounter() > 5;
        }));
    }
    CStr name;
    GetThreadName(threadId, name);
    EXPECT_TRUE(name.IsEmpty());
}

// A failing worker (here: a sentence too long for 82 characters) reaches the
// port's owner as a port error, on the owner's thread.
TEST_F(CNMEASimulatorWorkerTest, WorkerFailureIsReportedOnTheOwnersThread)
{
    CNMEASimulatorPort port(&m_manager, CStr());
    {
        CCriticalSectionLock guard(port.Lock());
        port.Sentences().GGA.Enabled = true;
        port.Sentences().GGA.PositionDecimals = 9;
        port.Sentences().GGA.ValueDecimals = 9;
    }
    struct Report {
        int calls = 0;
        int32_t error = 0;
        bool withException = false;
        uint32_t thread = 0;
    } report;
    auto record = [&report](CNavMsgPort*, int32_t error, uint8_t openFailed, CException* exception) {
        ++report.calls;
        report.error = error;
        // An openFailed of 0 separates a failure while running from a port that could not be
        // opened.
        report.withException = exception != nullptr && openFailed == 0;
        report.thread = platform::CurrentThreadId();
    };
    // Opening succeeds, because the overlong sentence is only noticed when the worker renders it.
    ASSERT_TRUE(port.OpenForHost(CNavMsgPortEventCallback::To(record), nullptr));
    ASSERT_TRUE(PumpUntil([&] { return report.calls > 0; }));
    // The failure is reported once, not again for each later second.
    EXPECT_EQ(report.calls, 1);
    EXPECT_NE(report.error, 0);
    EXPECT_TRUE(report.withException);
    EXPECT_EQ(report.thread, platform::CurrentThreadId());
    // A port whose worker has failed still counts as open and is closed in the usual way, which
    // clears the worker.
    port.CloseForHost();
    EXPECT_EQ(port.Worker(), nullptr);
}

} // namespace simulator_port_test
