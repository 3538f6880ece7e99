// The own ship on a real receiver's output: a public receiver log
// (tests/fixtures/nmea/receivers, GPSD's regression logs) written sentence
// by sentence into a pseudo-terminal registered as "COM1:", read by the
// serial port, assembled by the NMEA 0183 protocol, taken by the own ship's
// GPS and recorded into the track being written. Every point of the track,
// and of its file read back, is one of the log's own positions (decoded
// here from the sentence texts), and the last one is where the log ends.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvNavAlarmList.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavClock.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvTrackPoint.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNavMsgCompass.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/support/NMEASentencePositions.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace own_ship_replay_test {

const char* const kReplayTrackPath = "\\Tracks\\Track.trk";
constexpr double kReplayDegree = std::numbers::pi / 180.0;
// Track points are whole units of 1/63,781,370 rad; a log position and a
// point agree within one unit.
constexpr double kReplayUnit = 1.0 / 63781370.0;

bool ReplayChecksumValid(const std::string& line)
{
    const std::size_t star = line.find('*');
    if (line.size() < 4 || line[0] != '$' || star == std::string::npos || star + 3 > line.size()) return false;
    uint8_t sum = 0;
    for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(line[i]);
    unsigned given = 0;
    const auto [end, error] = std::from_chars(line.data() + star + 1, line.data() + star + 3, given, 16);
    return error == std::errc() && end == line.data() + star + 3 && given == sum;
}

bool ReplayIsGPSSentence(const std::string& line)
{
    if (line.size() < 7 || line[1] == 'P') return false;
    const std::string formatter = line.substr(3, 3);
    for (const char* accepted : {"GGA", "GLL", "GSA", "GSV", "RMC", "VTG"})
        if (formatter == accepted) return true;
    return false;
}

bool ReplaySamePosition(const CGeoPos& a, const CGeoPos& b)
{
    return std::fabs(a.latitude - b.latitude) <= kReplayUnit && std::fabs(a.longitude - b.longitude) <= kReplayUnit;
}

class OwnShipReplayTest : public testing::TestWithParam<const char*> {
protected:
    OwnShipReplayTest()
    {
        m_library.Device().MakeFolder("Tracks");
        m_savedProtocol = SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, nullptr);
        RegisterNMEAProtocol();
        m_savedSimulator = SetNavMsgSimulatorPortMaker(nullptr);
        RegisterNMEASimulator();
    }
    ~OwnShipReplayTest() override
    {
        SetNavMsgSimulatorPortMaker(m_savedSimulator);
        SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, m_savedProtocol);
    }

    ScopedLibrary m_library{{{StartupSlot::InitLocaleSettings, StartupEntry{&InitLocaleSettings}},
                             {StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}},
                             {StartupSlot::GPSClockCreate, StartupEntry{&CGPSClock::Create}}}};

private:
    NavMsgProtocolMaker m_savedProtocol = nullptr;
    NavMsgSimulatorPortMaker m_savedSimulator = nullptr;
};

TEST_P(OwnShipReplayTest, TrackPointsAreTheLogsPositions)
{
    std::string path(QV_SOURCE_DIR);
    path.append("/tests/fixtures/nmea/receivers/").append(GetParam());
    std::ifstream log(path);
    ASSERT_TRUE(log);
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    pty.Register("COM1:");

    CNavMsgDeviceManager manager;
    CNavBoat boat(nullptr, &manager, {});
    CNavMsgGPS& gps = *boat.GPS();
    int32_t error = -1;
    gps.SetPort(manager.GetPort("COM1:"), error);
    ASSERT_EQ(error, ErrNone);
    gps.SetEnabled(true);
    int handled = 0;
    auto countHandled = [&handled](CNavMsgDevice*, const CNMEAPacket*) { ++handled; };
    gps.OnPacket = CNavMsgDevice::PacketCallback::To(countHandled);
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::Yes);
    track->SetPath(CStr(kReplayTrackPath));
    boat.RecordingTrack = track.get();
    boat.Start();
    ASSERT_EQ(boat.GetState(), CNavBoat::Running);

    std::vector<CGeoPos> logPositions;
    std::string line;
    int sent = 0;
    while (std::getline(log, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!ReplayChecksumValid(line) || !ReplayIsGPSSentence(line)) continue;
        if (const std::optional<CGeoPos> p = NMEASentencePosition(line)) logPositions.push_back(*p);
        line.append("\r\n");
        pty.Send(line);
        ++sent;
        // One sentence at a time, so that each arrives with its own stamp.
        ASSERT_TRUE(PumpUntil([&] { return handled == sent; }, 5000)) << line;
        if (line.compare(3, 3, "RMC") != 0) continue;
        // A second of the log: the own ship's update.
        CNavSchedulerChannel tick;
        CHighResolutionClock::GetCounter(tick.tick);
        tick.time = NavUtcNow();
        tick.elapsed[0] = 1.0F;
        uint32_t changes = 0;
        boat.Update(tick, 0.0F, changes);
    }
    // Where the GPS ended (its values go when it closes).
    ASSERT_TRUE(gps.Position().valid);
    const CGeoPos last = gps.Position().value;
    EXPECT_TRUE(ReplaySamePosition(boat.Position(), last));
    boat.Stop();
    boat.RecordingTrack = nullptr;
    PumpQueuedMessages();

    ASSERT_GE(track->Count(), 2);
    EXPECT_TRUE(ReplaySamePosition(TrackPointPosition(track->Point(track->Count() - 1)), last));
    auto loaded = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    loaded->LoadFile(CStr(kReplayTrackPath), error);
    ASSERT_EQ(error, ErrNone);
    ASSERT_EQ(loaded->Count(), track->Count());
    for (int32_t i = 0; i < loaded->Count(); ++i) {
        SCOPED_TRACE(i);
        const CGeoPos point = TrackPointPosition(loaded->Point(i));
        EXPECT_TRUE(ReplaySamePosition(point, TrackPointPosition(track->Point(i))));
        bool inLog = false;
        for (const CGeoPos& p : logPositions) inLog = inLog || ReplaySamePosition(point, p);
        EXPECT_TRUE(inLog) << point.latitude << " " << point.longitude;
    }
}

// Two lines, GPS and heading sensor. While running the alarm list hears
// every sentence of both. The GPS's adapter then goes away (the pty's far
// end closes): the GPS ends in the port's error path and is reported, the
// own ship keeps running with the heading sensor on its own line, and the
// track recorded so far stays in its file. Stop takes the alarm list off
// the lines again.
TEST_F(OwnShipReplayTest, AGPSWhoseLineDiesIsReportedAndTheRestRunsOn)
{
    PseudoTerminal gpsLine;
    PseudoTerminal headingLine;
    ASSERT_TRUE(gpsLine.Ok() && headingLine.Ok());
    gpsLine.Register("COM1:");
    headingLine.Register("COM2:");
    struct Stopped {
        CNavMsgDevice* device = nullptr;
        int32_t error = 0;
        int calls = 0;
    } stopped;
    CNavBoat::Callbacks callbacks;
    auto onStopped = [&stopped](CNavBoat*, CNavMsgDevice* device, int32_t, int32_t error) {
        stopped.device = device;
        stopped.error = error;
        ++stopped.calls;
    };
    callbacks.CommunicationStopped = CNavBoat::CommunicationStoppedCallback::To(onStopped);
    CNavMsgDeviceManager manager;
    CNavBoat boat(nullptr, &manager, callbacks);
    int32_t error = -1;
    boat.GPS()->SetPort(manager.GetPort("COM1:"), error);
    ASSERT_EQ(error, ErrNone);
    boat.Compass()->SetPort(manager.GetPort("COM2:"), error);
    ASSERT_EQ(error, ErrNone);
    boat.GPS()->SetEnabled(true);
    boat.Compass()->SetEnabled(true);
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::Yes);
    track->SetPath(CStr(kReplayTrackPath));
    boat.RecordingTrack = track.get();
    boat.Start();
    ASSERT_EQ(boat.GetState(), CNavBoat::Running);

    gpsLine.Send("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
    ASSERT_TRUE(PumpUntil([&] { return track->Count() >= 1; }));
    gpsLine.Send("$GPRMC,123520,A,4807.138,N,01131.100,E,022.4,084.4,230394,003.1,W*60\r\n");
    ASSERT_TRUE(PumpUntil([&] { return track->Count() >= 2; }));
    // While running, the alarm list is the monitor of both lines' NMEA 0183
    // protocols: a text message on either line reaches it.
    headingLine.Send("$IITXT,01,01,01,ENGINE ROOM*68\r\n");
    ASSERT_TRUE(PumpUntil([&] { return boat.AlarmList().Count() == 1; }));
    gpsLine.Send("$GPTXT,01,01,03,MOB BUTTON*3A\r\n");
    ASSERT_TRUE(PumpUntil([&] { return boat.AlarmList().Count() == 2; }));
    gpsLine.CloseBoth();
    ASSERT_TRUE(PumpUntil([&] { return stopped.calls > 0; }));
    EXPECT_EQ(stopped.calls, 1);
    EXPECT_EQ(stopped.device, boat.GPS());
    EXPECT_EQ(stopped.error, ErrNavPortError);
    EXPECT_EQ(boat.GetState(), CNavBoat::Running);
    EXPECT_EQ(boat.GPS()->OpenState(), kNavMsgDeviceClosed);
    ASSERT_EQ(boat.Compass()->OpenState(), kNavMsgDeviceOpen);

    headingLine.Send("$HCHDT,123.4,T*2D\r\n");
    ASSERT_TRUE(PumpUntil([&] { return boat.Compass()->HeadingValid(); }));
    CNavSchedulerChannel tick;
    CHighResolutionClock::GetCounter(tick.tick);
    tick.time = NavUtcNow();
    tick.elapsed[0] = 1.0F;
    uint32_t changes = 0;
    boat.Update(tick, 0.0F, changes);
    EXPECT_NEAR(boat.Compass()->Heading(), 123.4 * kReplayDegree, 1e-4);
    EXPECT_EQ(boat.RecordingTrack, track.get());
    // A listener of our own keeps the heading line's host when the own ship
    // stops: Stop takes the monitor callback away.
    CNavMsgCompass listener(&manager);
    listener.SetPort(manager.GetPort("COM2:"), error);
    ASSERT_EQ(error, ErrNone);
    listener.Open({}, {});
    ASSERT_EQ(listener.OpenState(), kNavMsgDeviceOpen);
    boat.Stop();
    boat.RecordingTrack = nullptr;
    ASSERT_NE(listener.Host(), nullptr);
    const int32_t alarms = boat.AlarmList().Count();
    int heard = 0;
    auto countHeard = [&heard](CNavMsgDevice*, const CNMEAPacket*) { ++heard; };
    listener.OnPacket = CNavMsgDevice::PacketCallback::To(countHeard);
    headingLine.Send("$IITXT,01,01,02,BILGE PUMP*27\r\n$HCHDT,200.0,T*2B\r\n");
    ASSERT_TRUE(PumpUntil([&] { return heard > 0; }));               // the heading, after the text
    EXPECT_EQ(boat.AlarmList().Count(), alarms) << "the stopped own ship's alarm list no longer listens";
    listener.Close(ErrNone);

    auto loaded = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    loaded->LoadFile(CStr(kReplayTrackPath), error);
    ASSERT_EQ(error, ErrNone);
    EXPECT_EQ(loaded->Count(), track->Count());
}

INSTANTIATE_TEST_SUITE_P(Receivers, OwnShipReplayTest,
                         testing::Values("bundg_zeus_9.log", "haicom-305N.log", "nmea-rtk.log", "skytraq-dgps.log"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace own_ship_replay_test
