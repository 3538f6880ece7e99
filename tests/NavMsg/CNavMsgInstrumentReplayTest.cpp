// CNavMsgInstrumentReplayTest.cpp: a sailing yacht's plotter log (GPSD's
// bundg_zeus_9.log: HDG, MWV, VHW, DBT, DPT, MWD among GPS sentences)
// written sentence by sentence into a pseudo-terminal, read by the serial
// port and dispatched by one shared NMEA host to the heading sensor, the
// wind sensor, the speed log and the echo sounder. After every sentence the
// device that took it must hold what the sentence's own fields say, decoded
// here from the text.
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgCompass.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgSerialPort.h"
#include "QvLibC/NavMsg/QvNavMsgSounder.h"
#include "QvLibC/NavMsg/QvNavMsgSpeedLog.h"
#include "QvLibC/NavMsg/QvNavMsgWindSensor.h"
#include "platform/SystemTime.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/NavMsg/support/ScopedNavMsgProtocols.h"
#include "tests/NavMsg/support/SentenceFields.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace instrument_replay_test {

constexpr double kReplayDegree = std::numbers::pi / 180.0;
constexpr double kReplayKnot = 0.5144444;        // m/s
constexpr int kReplaySentences = 400;            // keeps the suite fast

// The data fields, after the address field ("SDHDG").
std::vector<std::string> ReplayFields(const std::string& line)
{
    std::vector<std::string> fields = SplitSentenceFields(line);
    fields.erase(fields.begin());
    return fields;
}

// Locale-free, as the sentences are (the suite also runs with a decimal comma).
double ReplayNumber(const std::string& text)
{
    double value = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

double Wrapped(double radians) { return std::remainder(radians, 2.0 * std::numbers::pi); }

// Angles compared on the circle, in radians.
void ExpectAngle(double actual, double expected, const std::string& line)
{
    EXPECT_NEAR(Wrapped(actual - expected), 0.0, 1e-4) << line;
}

class InstrumentReplayTest : public ::testing::Test {
protected:
    InstrumentReplayTest()
    {
        m_savedFrequency = CHighResolutionClock::Frequency;
        platform::QueryPerformanceFrequency(CHighResolutionClock::Frequency);   // the stamps' own rate
    }
    ~InstrumentReplayTest() override
    {
        CHighResolutionClock::Frequency = m_savedFrequency;
    }

    ScopedLibrary m_library;
    ScopedNMEAProtocol m_nmea{&MakeConnectAtOnce};

private:
    int64_t m_savedFrequency = 0;
};

TEST_F(InstrumentReplayTest, HeadingWindSpeedAndDepthAreTheSentencesOwn)
{
    std::ifstream log(std::string(QV_SOURCE_DIR) + "/tests/fixtures/nmea/receivers/bundg_zeus_9.log");
    ASSERT_TRUE(log);
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    pty.Register("COM1:");

    CNavMsgDeviceManager manager;
    CNavMsgSerialPort port(&manager, "COM1:", "COM1", 1, true);
    CNavMsgCompass compass(&manager);
    CNavMsgWindSensor wind(&manager);
    CNavMsgSpeedLog speedLog(&manager);
    CNavMsgSounder sounder(&manager);
    std::vector<CNavMsgDevice*> devices{&compass, &wind, &speedLog, &sounder};
    for (CNavMsgDevice* device : devices) {
        int32_t error = -1;
        device->SetPort(&port, error);
        ASSERT_EQ(error, 0);
        device->Open({}, {});
        ASSERT_EQ(device->OpenState(), kNavMsgDeviceOpen);
    }
    ASSERT_EQ(compass.Host(), sounder.Host());       // one shared NMEA host
    int monitored = 0;
    auto countMonitored = [&monitored](CNavMsgProtocol*, const CNMEAPacket*) { ++monitored; };
    compass.Host()->Protocol()->MonitorCallback = CNavMsgPacketObserver::To(countMonitored);

    std::map<std::string, int> checked;
    std::string line;
    int sent = 0;
    while (sent < kReplaySentences && std::getline(log, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 8 || line[0] != '$' || line.find('*') == std::string::npos) continue;
        pty.Send(line + "\r\n");
        ++sent;
        ASSERT_TRUE(PumpUntil([&] { return monitored == sent; }, 5000)) << line;
        const std::string formatter = line.substr(3, 3);
        const std::vector<std::string> f = ReplayFields(line);
        if (formatter == "HDG") {
            // heading, deviation, E/W, variation, E/W
            const double variation = ReplayNumber(f[3]) * (f[4] == "W" ? -1.0 : 1.0);
            ExpectAngle(compass.Heading(), (ReplayNumber(f[0]) + variation) * kReplayDegree, line);
            ++checked[formatter];
        } else if (formatter == "MWV" && f[1] == "R" && f[4] == "A" && f[3] == "N") {
            ASSERT_TRUE(wind.WindValid()) << line;
            EXPECT_NEAR(wind.Wind().speed, ReplayNumber(f[2]) * kReplayKnot, 1e-3) << line;
            ExpectAngle(wind.Wind().direction, (ReplayNumber(f[0]) + 180.0) * kReplayDegree, line);
            ++checked[formatter];
        } else if (formatter == "VHW") {
            const double expected = f[6].empty() ? ReplayNumber(f[4]) * kReplayKnot : ReplayNumber(f[6]) / 3.6;
            EXPECT_NEAR(speedLog.SpeedThroughWater(), expected, 1e-3) << line;
            ++checked[formatter];
        } else if ((formatter == "DBT" && sounder.ClearanceTracker().CurrentSource() == kSounderSourceDBT) ||
                   (formatter == "DPT" && sounder.ClearanceTracker().CurrentSource() == kSounderSourceDPT)) {
            // Offsets 0: the clearance is the depth below the transducer.
            const double metres = ReplayNumber(formatter == "DBT" ? f[2] : f[0]);
            if (sounder.ClearanceTimeStamp() != 0 && !std::isnan(metres)) {
                EXPECT_NEAR(sounder.Clearance(), metres, 1e-4) << line;
                ++checked[formatter];
            }
        }
    }
    for (const char* formatter : {"HDG", "MWV", "VHW"}) EXPECT_GT(checked[formatter], 0) << formatter;
    EXPECT_GT(checked["DBT"] + checked["DPT"], 0);
    for (CNavMsgDevice* device : devices) device->Close(0);
    PumpQueuedMessages();
}

}  // namespace instrument_replay_test
