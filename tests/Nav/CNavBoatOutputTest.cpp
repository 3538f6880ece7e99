// CNavBoatOutputTest.cpp: what the own ship tells the outside while it
// runs: the alarm list as the monitor of every NMEA 0183 protocol, and the
// own-ship sentences of the once-a-second update, read back with the
// sentence layer's own parsers (fake ports and protocols, no thread).
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNavMsgCompass.h"
#include "QvLibC/NavMsg/QvNavMsgDataOutput.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgRouteOutput.h"
#include "QvLibC/NavMsg/QvNavMsgWindSensor.h"
#include "tests/Nav/support/FakeSimulatorPort.h"
#include "tests/NavMsg/NMEATestSupport.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace nav_boat_output_test {

constexpr float kOutputDegree = 3.14159265F / 180.0F;

// The sentences written to a port, without "\r\n", in order.
std::vector<std::string> OutputLines(const std::string& written)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < written.size();) {
        const std::size_t end = written.find("\r\n", at);
        lines.push_back(written.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return lines;
}

std::vector<std::string> Formatters(const std::vector<std::string>& lines)
{
    std::vector<std::string> formatters;
    for (const std::string& line : lines) formatters.push_back(line.substr(3, 3));
    return formatters;
}

class CNavBoatOutputTest : public ::testing::Test {
protected:
    FakeNavMsgPort& Attach(CNavMsgDevice* device, const char* path)
    {
        m_ports.push_back(std::make_unique<FakeNavMsgPort>(&m_manager, path));
        int32_t error = -1;
        device->SetPort(m_ports.back().get(), error);
        EXPECT_EQ(error, ErrNone);
        device->SetEnabled(true);
        return *m_ports.back();
    }
    void Update(CNavBoat& boat)
    {
        m_tick.tick += CHighResolutionClock::Frequency + 1;
        m_tick.time += 1.0 / 86400.0;
        uint32_t changes = 0;
        boat.Update(m_tick, 0.0F, changes);
    }

    ScopedLibrary m_library{{{StartupSlot::InitLocaleSettings, StartupEntry{&InitLocaleSettings}},
                             {StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}},
                             {StartupSlot::GPSClockCreate, StartupEntry{&CGPSClock::Create}}}};
    ScopedFakeProtocols m_protocols;
    ScopedFakeSimulatorPorts m_simulator;
    CNavMsgDeviceManager m_manager;
    std::vector<std::unique_ptr<FakeNavMsgPort>> m_ports;
    CNavSchedulerChannel m_tick{0, 46000.5, {1.0F, 1.0F, 1.0F}, 1.0F};
};

// One update's sentences through the data output, read back: the GPS has
// five satellites (three in use) and an HDOP but no VDOP and no fix; the
// compass gives 90 degrees true with 2 degrees of east variation. The
// GSA received says "no fix", so RMC goes out as void.
TEST_F(CNavBoatOutputTest, DataOutputSentencesCarryTheGPSAndCompassValues)
{
    CNavBoat boat(nullptr, &m_manager, {});
    FakeNavMsgPort& out = Attach(boat.DataOutput(), "OUT1:");
    Attach(boat.Compass(), "HDG1:");
    CNavMsgGPS& gps = *boat.GPS();
    for (const char* text : {"$GPGSV,2,1,05,04,45,120,44,17,30,200,40,23,60,300,38,31,10,020,20",
                             "$GPGSV,2,2,05,09,05,090,00"}) {
        NMEAGSVData gsv;
        NMEAParseGSV(MakePacket(text), gsv);
        gps.HandleGSV(gsv, 1);
    }
    NMEAGSAData gsa;
    NMEAParseGSA(MakePacket("$GPGSA,A,1,04,17,23,,,,,,,,,,,,"), gsa);
    gps.HandleGSA(gsa, 1);
    gps.SetHDOP(1.3F, true, 1);
    gps.SetVDOP(0.0F, false, 1);
    boat.Compass()->UseOwnVariation = true;
    boat.Compass()->OwnVariation = 2.0F * kOutputDegree;
    boat.Compass()->SetHeading(90.0F * kOutputDegree, true, 1);
    boat.Start();
    ASSERT_EQ(boat.GetState(), CNavBoat::Running);
    Update(boat);

    const std::vector<std::string> lines = OutputLines(out.written);
    ASSERT_EQ(Formatters(lines), (std::vector<std::string>{"GSA", "GSV", "GSV", "RMC", "HDT", "HDM", "HDG"}))
        << out.written;
    NMEAGSAData sentGsa;
    NMEAParseGSA(MakePacket(lines[0]), sentGsa);
    // HDOP in the HDOP field; without a VDOP neither VDOP nor PDOP.
    EXPECT_FALSE(sentGsa.pdopValid);
    ASSERT_TRUE(sentGsa.hdopValid);
    EXPECT_NEAR(sentGsa.hdop, 1.3F, 1e-6F);
    EXPECT_FALSE(sentGsa.vdopValid);
    ASSERT_TRUE(sentGsa.fixTypeValid);                         // the GSA received said: no fix
    EXPECT_EQ(sentGsa.fixType, 1);
    const std::vector<uint8_t> used(sentGsa.satellites, sentGsa.satellites + 3);
    EXPECT_EQ(used, (std::vector<uint8_t>{4, 17, 23}));
    NMEAGSVData first;
    NMEAGSVData second;
    NMEAParseGSV(MakePacket(lines[1]), first);
    NMEAParseGSV(MakePacket(lines[2]), second);
    EXPECT_EQ(first.satellitesInView, 5);
    EXPECT_EQ(first.sentenceCount, 2);
    EXPECT_EQ(second.sentenceNumber, 2);
    EXPECT_EQ(second.numbers[0], 9);
    EXPECT_FALSE(second.numbersValid[1]);
    NMEARMCData rmc;
    NMEAParseRMC(MakePacket(lines[3]), rmc);
    EXPECT_EQ(rmc.status, 'V');
    EXPECT_FALSE(rmc.speedValid);
    EXPECT_FALSE(rmc.courseValid);
    NMEAHDGData hdg;
    NMEAParseHDG(MakePacket(lines[6]), hdg);
    EXPECT_NEAR(hdg.heading, 88.0F * kOutputDegree, 1e-3F);    // magnetic: true - variation
    ASSERT_TRUE(hdg.deviationValid);
    EXPECT_EQ(hdg.deviation, 0.0F);
    ASSERT_TRUE(hdg.variationValid);
    EXPECT_NEAR(hdg.variation, 2.0F * kOutputDegree, 1e-3F);

    // With both precision values PDOP = sqrt(HDOP^2 + VDOP^2) leads the three.
    gps.SetVDOP(2.1F, true, 2);
    out.written.clear();
    Update(boat);
    NMEAParseGSA(MakePacket(OutputLines(out.written)[0]), sentGsa);
    ASSERT_TRUE(sentGsa.pdopValid && sentGsa.hdopValid && sentGsa.vdopValid);
    EXPECT_NEAR(sentGsa.pdop, std::sqrt(1.3F * 1.3F + 2.1F * 2.1F), 0.051F);
    EXPECT_NEAR(sentGsa.hdop, 1.3F, 1e-6F);
    EXPECT_NEAR(sentGsa.vdop, 2.1F, 1e-6F);
}

// The data output's RMC carries a course only while the GPS knows one: a
// receiver standing still since the start sends its speed (0) without a
// course, not the course it holds; once it moves its course goes out, and
// once it stops again none.
TEST_F(CNavBoatOutputTest, RMCCarriesACourseOnlyWhileTheGPSKnowsOne)
{
    CNavBoat boat(nullptr, &m_manager, {});
    FakeNavMsgPort& out = Attach(boat.DataOutput(), "OUT1:");
    boat.DataOutput()->EnableGSA = boat.DataOutput()->EnableGSV = false;
    CNavMsgGPS& gps = *boat.GPS();
    boat.Start();
    ASSERT_EQ(boat.GetState(), CNavBoat::Running);
    struct Step {
        const char* name;
        float speed;                               // m/s, the receiver's own
        float courseDegrees;
        bool courseSent;
    };
    const Step steps[] = {
        {"standing_since_the_start", 0.03F, 140.0F, false},
        {"under_way", 3.0F, 75.0F, true},
        {"stopped", 0.02F, 300.0F, false},
    };
    int64_t stamp = 1000;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        gps.SetVelocity(CNavMsgVelocity::FromSpeedCourse(step.speed, step.courseDegrees * kOutputDegree), true,
                        stamp += 1000);
        out.written.clear();
        Update(boat);
        const std::vector<std::string> lines = OutputLines(out.written);
        ASSERT_EQ(Formatters(lines), (std::vector<std::string>{"RMC"})) << out.written;
        NMEARMCData rmc;
        NMEAParseRMC(MakePacket(lines[0]), rmc);
        EXPECT_TRUE(rmc.speedValid);
        ASSERT_EQ(rmc.courseValid, step.courseSent) << lines[0];
        if (step.courseSent) {
            EXPECT_NEAR(rmc.course, NormalizeAngleF(step.courseDegrees * kOutputDegree), 1e-3F);
        }
    }
}

// Without a route follower the route output sends only the apparent wind.
TEST_F(CNavBoatOutputTest, RouteOutputAloneSendsOnlyTheWind)
{
    CNavBoat boat(nullptr, &m_manager, {});
    FakeNavMsgPort& out = Attach(boat.RouteOutput(), "NAV1:");
    Attach(boat.WindSensor(), "WND1:");
    Attach(boat.Compass(), "HDG1:");
    boat.WindSensor()->SetWind(CNavMsgWind{7.5F, 0.5F}, true, 1);
    boat.Start();
    ASSERT_EQ(boat.GetState(), CNavBoat::Running);
    Update(boat);
    const std::vector<std::string> lines = OutputLines(out.written);
    ASSERT_EQ(Formatters(lines), std::vector<std::string>{"MWV"}) << out.written;
    NMEAMWVData mwv;
    NMEAParseMWV(MakePacket(lines[0]), mwv);
    EXPECT_TRUE(mwv.speedValid);
}

} // namespace nav_boat_output_test
