// CNavMsgGPSReplayTest.cpp: public receiver logs (tests/fixtures/nmea/
// receivers, GPSD's regression logs) written sentence by sentence into a
// pseudo-terminal, read by the serial port, assembled by the NMEA protocol
// and handled by the GPS device with its filters off. After every sentence
// the device's changes are checked against the sentence's own text, decoded
// here independently: a new position is that sentence's latitude and
// longitude, a new velocity its speed and course (or one derived from two
// positions), a new fix state what its quality, status or fix type says.
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgSerialPort.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/NavMsg/support/ScopedNavMsgProtocols.h"
#include "tests/NavMsg/support/SentenceFields.h"
#include "tests/support/ScopedLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "platform/SystemTime.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace gps_replay_test {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kKnot = 0.5144444;               // m/s
constexpr double kKmh = 0.2777778;                // m/s
constexpr int32_t kSentencesPerLog = 150;         // keeps the suite fast

// ---- the oracle: what one sentence says, decoded from its text ----------

std::optional<double> Number(const std::string& text)
{
    // Only a field that parses completely counts: "12x" and an empty field both give nullopt, so a
    // missing value is never mistaken for zero.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "5213.1439", "N" -> radians.
std::optional<double> Angle(const std::string& value, const std::string& hemisphere)
{
    const std::optional<double> v = Number(value);
    if (!v || hemisphere.empty()) return std::nullopt;
    // The last two digits before the point are whole minutes: 5213.1439 splits into 52 degrees and
    // 13.1439 minutes, and 13.1439 / 60 gives 52.219065 degrees.
    const double degrees = std::trunc(*v / 100.0) + std::fmod(*v, 100.0) / 60.0;
    return (hemisphere == "S" || hemisphere == "W" ? -degrees : degrees) * kDegree;
}

// An empty optional means the sentence says nothing on that point, and a change the device reports
// there fails the check in Observed. Course is filled in wherever speed is, so testing speed
// covers both.
struct Expected {
    std::string formatter;
    std::optional<int32_t> fixState;      // what the sentence says; 1: "valid" of unknown dimension
    std::optional<CGeoPos> position;      // when the sentence may deliver one
    std::optional<double> speed;          // m/s
    std::optional<double> course;         // radians
};

// Sentences may end before their optional trailing fields; a field past the end reads as empty,
// which Number and Angle turn into nullopt.
std::string Field(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

Expected Decode(const std::string& line)
{
    const std::vector<std::string> f = SplitSentenceFields(line);
    Expected e;
    // The address field holds a two-letter talker and then the formatter, so "GPGGA" gives "GGA"
    // and the talker plays no part in decoding.
    e.formatter = f[0].size() >= 5 ? f[0].substr(2, 3) : "";
    // Reads four consecutive fields from `at`: latitude, hemisphere, longitude, hemisphere. A
    // coordinate of exactly zero counts as no position.
    const auto position = [&](std::size_t at) -> std::optional<CGeoPos> {
        const auto lat = Angle(Field(f, at), Field(f, at + 1));
        const auto lon = Angle(Field(f, at + 2), Field(f, at + 3));
        if (!lat || !lon || *lat == 0.0 || *lon == 0.0) return std::nullopt;
        return CGeoPos{*lat, *lon};
    };
    // Sets the fix state as a side effect and returns whether the position may be used. "V" alone
    // or with mode "N" rules it out, but "V" with another mode gives fix state 0 and still allows
    // a position. A status other than "A" or "V" leaves the fix state empty.
    const auto statusFix = [&](const std::string& status, const std::string& mode) {
        if (status == "A") e.fixState = 1;
        if (status == "V") e.fixState = 0;
        return !(status == "V" && (mode.empty() || mode == "N"));
    };
    if (e.formatter == "GGA") {
        const std::optional<double> quality = Number(Field(f, 6));
        if (quality) e.fixState = *quality >= 1 && *quality <= 8 ? 1 : 0;
        // A missing quality says nothing about the fix, so a position is still allowed; a quality
        // given outside 1 to 8 rules it out.
        if (!quality || e.fixState == 1) e.position = position(2);
    } else if (e.formatter == "GLL") {
        if (statusFix(Field(f, 6), Field(f, 7))) e.position = position(1);
    } else if (e.formatter == "RMC") {
        if (statusFix(Field(f, 2), Field(f, 12))) {
            e.position = position(3);
            const auto knots = Number(Field(f, 7));
            const auto degrees = Number(Field(f, 8));
            if (knots && degrees) {
                e.speed = *knots * kKnot;
                // remainder brings the course into -pi to pi: 270 degrees becomes -pi/2.
                e.course = std::remainder(*degrees * kDegree, 2 * std::numbers::pi);
            }
        }
    } else if (e.formatter == "VTG") {
        const auto degrees = Number(Field(f, 1));
        const auto kmh = Number(Field(f, 7));
        const auto knots = Number(Field(f, 5));
        if (degrees && Field(f, 9) != "N" && (kmh || knots)) {
            // The km/h field wins when both are present; knots are the fallback. 36 km/h gives 10
            // m/s.
            e.speed = kmh ? *kmh * kKmh : *knots * kKnot;
            e.course = std::remainder(*degrees * kDegree, 2 * std::numbers::pi);
        }
    } else if (e.formatter == "GSA") {
        const auto type = Number(Field(f, 2));
        // GSA is the one sentence here that names the dimension, so its 2 or 3 is later compared
        // exactly, unlike the 1 from the others.
        if (type) e.fixState = *type == 2 ? 2 : *type == 3 ? 3 : 0;
    }
    return e;
}

bool ChecksumValid(const std::string& line)
{
    const std::size_t star = line.find('*');
    // star + 3 may equal the length but not exceed it, which guarantees two characters after the
    // star for the parse below. A doubled "$" is refused here.
    if (line.size() < 4 || line[0] != '$' || line[1] == '$' || star == std::string::npos || star + 3 > line.size())
        return false;
    uint8_t sum = 0;
    // The checksum is the XOR of the characters strictly between "$" and "*".
    for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(line[i]);
    unsigned given = 0;
    const auto [end, error] = std::from_chars(line.data() + star + 1, line.data() + star + 3, given, 16);
    return error == std::errc() && end == line.data() + star + 3 && given == sum;
}

bool IsGPSSentence(const std::string& line)
{
    // The length check comes first because line[1] and the three letters at index 3 are read
    // without further tests. A "P" after the "$" marks a proprietary sentence, which has no talker
    // and formatter in these places.
    if (line.size() < 7 || line[1] == 'P') return false;
    const std::string formatter = line.substr(3, 3);
    for (const char* accepted : {"GGA", "GLL", "GSA", "GSV", "RMC", "VTG"})
        if (formatter == accepted) return true;
    return false;
}

// ---- the chain: pty -> serial port -> NMEA protocol -> GPS device --------

struct Observed {
    // The test fills in gps once, and expected and line before each sentence goes out; Check
    // dereferences both pointers without testing them.
    CNavMsgGPS* gps = nullptr;
    const Expected* expected = nullptr;
    std::string line;
    int handled = 0;
    int positions = 0;
    int velocities = 0;
    int fixChanges = 0;

    void OnPacket(CNavMsgDevice*, const CNMEAPacket*) { Check(); }

    void Check()
    {
        ++handled;
        SCOPED_TRACE(line);
        const Expected& e = *expected;
        const uint32_t bits = gps->ChangeBits;
        // Cleared before the first assertion, because a failing ASSERT returns from Check at once
        // and would otherwise leave these bits to be blamed on the next sentence.
        gps->ChangeBits = 0;
        if ((bits & kGPSChangeFix) != 0 && gps->FixState().valid) {
            ++fixChanges;
            ASSERT_TRUE(e.fixState.has_value());
            const int32_t state = gps->FixState().value;
            // An expected 1 means a fix of unknown dimension, so states 1 to 3 all satisfy it; 0,
            // 2 and 3 must match exactly.
            if (*e.fixState == 1) EXPECT_TRUE(state >= 1 && state <= 3) << state;
            else EXPECT_EQ(state, *e.fixState);
        }
        if ((bits & kGPSChangePosition) != 0 && gps->Position().valid) {
            ++positions;
            ASSERT_TRUE(e.position.has_value());
            // 1e-9 radians is about 6 mm on the ground.
            EXPECT_NEAR(gps->Position().value.latitude, e.position->latitude, 1e-9);
            EXPECT_NEAR(gps->Position().value.longitude, e.position->longitude, 1e-9);
        }
        if ((bits & kGPSChangeVelocity) != 0 && gps->Velocity().valid) {
            ++velocities;
            const CNavMsgVelocity& v = gps->Velocity().value;
            // At speed zero the course is not compared. Otherwise the difference goes through
            // remainder, so courses just either side of pi count as close.
            const bool measured = e.speed && std::fabs(v.speed - *e.speed) < 1e-3 &&
                                  (v.speed == 0.0F || std::fabs(std::remainder(v.course - *e.course, 2 * std::numbers::pi)) < 1e-4);
            // Otherwise it is derived from this sentence's position and the last one.
            EXPECT_TRUE(measured || (e.position.has_value() && std::isfinite(v.speed) && v.speed >= 0.0F))
                << "speed " << v.speed << " course " << v.course;
        }
    }
};

class CNavMsgGPSReplayTest : public testing::TestWithParam<const char*> {
protected:
    // Fixture members are built before the test body runs and destroyed after it, so the database
    // and the protocol outlast the manager, port and device declared there.
    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}}}};
    ScopedNMEAProtocol m_nmea{&MakeConnectAtOnce};
};

int64_t CounterFrequency()
{
    int64_t frequency = 0;
    platform::QueryPerformanceFrequency(frequency);
    return frequency;
}

TEST_P(CNavMsgGPSReplayTest, EveryReportedFixIsTheLogsOwn)
{
    std::ifstream log(std::string(QV_SOURCE_DIR) + "/tests/fixtures/nmea/receivers/" + GetParam());
    ASSERT_TRUE(log);
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    // The same name is given to the serial port below, which is how opening it reaches the
    // pseudo-terminal.
    pty.Register("COM1:");

    CNavMsgDeviceManager manager;
    CNavMsgSerialPort port(&manager, "COM1:", "COM1", 1, true);
    CNavMsgGPS gps(&manager, CounterFrequency());
    // Starts nonzero so that the zero checked below must have been written by SetPort.
    int32_t error = -1;
    gps.SetPort(&port, error);
    ASSERT_EQ(error, 0);
    gps.Open({}, {});
    ASSERT_EQ(gps.OpenState(), kNavMsgDeviceOpen);
    int monitored = 0;
    // Counts packets at the protocol, while Observed counts them at the device. The loop waits on
    // this count, and comparing the two afterwards shows whether each packet got through.
    auto countMonitored = [&monitored](CNavMsgProtocol*, const CNMEAPacket*) { ++monitored; };
    gps.Host()->Protocol()->MonitorCallback = CNavMsgPacketObserver::To(countMonitored);
    Observed observed;
    observed.gps = &gps;
    gps.OnPacket = CNavMsgDevice::PacketCallback::Bind<&Observed::OnPacket>(observed);

    std::string line;
    int sent = 0;
    bool logHasPosition = false, logHasFixState = false;
    // Lines skipped below do not count towards the limit.
    while (sent < kSentencesPerLog && std::getline(log, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!ChecksumValid(line) || !IsGPSSentence(line)) continue;
        const Expected expected = Decode(line);
        logHasPosition |= expected.position.has_value();
        logHasFixState |= expected.fixState.has_value();
        // Set before sending, since the callback reads it while the loop pumps; it points to this
        // iteration's local.
        observed.expected = &expected;
        observed.line = line;
        pty.Send(line + "\r\n");
        // Raised before the wait, whose condition is that the monitor count has caught up with it.
        ++sent;
        // One sentence at a time, so that each arrives with its own stamp.
        ASSERT_TRUE(PumpUntil([&] { return monitored == sent; }, 5000)) << line;
    }
    EXPECT_EQ(observed.handled, sent);
    // The first position and the first fix state are always taken (no
    // source is current yet): a log with either must show it.
    EXPECT_EQ(observed.positions > 0, logHasPosition);
    // Compared as booleans, this works both ways: a log without any fix state must not produce
    // one.
    EXPECT_EQ(observed.fixChanges > 0, logHasFixState);
    gps.Close(0);
    // Handles what is still queued while the device, port and manager exist.
    PumpQueuedMessages();
}

INSTANTIATE_TEST_SUITE_P(Receivers, CNavMsgGPSReplayTest,
                         testing::Values("garmin17n.log", "GPSmap-76S.log", "bn-9015.log", "bundg_zeus_9.log",
                                         "mtk-3301.log", "skytraq-fix.log", "nmea-rtk.log", "quectel-L70.log",
                                         "quectel-eg25-g.log", "hemi.log", "haicom-305N.log"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names: "GPSmap-76S.log" becomes "GPSmap_76S_log".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace gps_replay_test
