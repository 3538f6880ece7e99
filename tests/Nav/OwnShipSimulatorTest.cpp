// The own ship end to end on the NMEA simulator, without a display: the
// simulator's worker "NMEASimulator" makes the sentences, the port hands
// them to the NMEA 0183 protocol, the GPS device takes the fixes and the own
// ship records them and updates once a second. The worker runs on a stepped
// fake clock: ten ticks of 100 ms, then the test delivers what was queued
// and runs the own ship's update, like the scheduler's device channel.
//
// - The simulated boat's run ends up in a track file that reads back with
//   every point on the boat's course.
// - Route following: the own ship follows a three-leg route with the
//   simulated set and the simulator's autopilot; the legs switch where the
//   boat enters each arrival circle, and the route turns back at its end.
#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavClock.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavRoutePoint.h"
#include "QvLibC/Nav/QvNavRouter.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvTrackPoint.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgRouteOutput.h"
#include "tests/Nav/WaypointTestSupport.h"
#include "tests/Nav/support/SimulatorVoyage.h"
#include "tests/Nav/support/SteppedWorkerClock.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace own_ship_simulator_test {

constexpr double kSimulatorOriginLat = 53.2 * kDegree;     // the Wadden Sea of the demo charts
constexpr double kSimulatorOriginLon = 5.1 * kDegree;
constexpr int kSimulatorTicksPerSecond = 10;
const char* const kSimulatorTrackPath = "\\Tracks\\Track.trk";

// Metres north and east of `from` in its horizontal frame.
CPoint3D LocalOf(const CGeoPos& from, const CGeoPos& to)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, {from.latitude, from.longitude, 0.0});
    CPoint3D local;
    Geodetic3ToHorizontal(local, {to.latitude, to.longitude, 0.0}, frame);
    return local;
}

CGeoPos SimulatorAt(double north, double east)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, {kSimulatorOriginLat, kSimulatorOriginLon, 0.0});
    CGeoPos3 out;
    HorizontalToGeodetic(out, {north, east, 0.0}, frame);
    return {out.latitude, out.longitude};
}

class OwnShipSimulatorTest : public ::testing::Test {
protected:
    OwnShipSimulatorTest()
    {
        m_library.Device().MakeFolder("Tracks");
        m_savedProtocol = SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, nullptr);
        RegisterNMEAProtocol();
        m_savedSimulator = SetNavMsgSimulatorPortMaker(nullptr);
        RegisterNMEASimulator();
        m_image = SolidBitmap(1, 1, 0xFF000000);
        m_waypoints = std::make_unique<CWaypointManager>(*m_image, *m_image, 0.0f, 0.0f, CStr("Tahoma"), &m_scheme);
        CNavBoat::Callbacks callbacks;
        callbacks.RouteArrival = CNavBoat::RouteArrivalCallback::Bind<&OwnShipSimulatorTest::OnRouteArrival>(*this);
        m_boat = std::make_unique<CNavBoat>(m_waypoints.get(), &m_devices, callbacks);
        m_simulator = dynamic_cast<CNMEASimulatorPort*>(m_boat->SimulatorPort());
    }
    ~OwnShipSimulatorTest() override
    {
        // The worker waits in its sleep: let it go before the port stops it.
        m_clock.RunFree();
        m_boat.reset();
        m_plan.reset();
        m_waypoints.reset();
        SetNavMsgSimulatorPortMaker(m_savedSimulator);
        SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, m_savedProtocol);
    }

    // One second of the simulator, its sentences delivered, then the own
    // ship's update.
    void RunSecond()
    {
        ASSERT_TRUE(m_clock.Run(kSimulatorTicksPerSecond));
        while (PumpQueuedMessages() > 0) {
        }
        uint32_t changes = 0;
        m_boat->Update(OneSecondTick(), 0.0F, changes);
    }

    CGeoPos SimulatedTruePosition()
    {
        CCriticalSectionLock guard(m_simulator->Lock());
        return m_simulator->Boat().TruePosition;
    }

    ScopedSeededGuids m_guids{20261217};
    FakeTimeSource m_time{FakeTimeSource::UtcMs(2026, 6, 12, 9, 0, 0, 0)};
    ScopedLibrary m_library{{{StartupSlot::InitLocaleSettings, {&InitLocaleSettings}},
                             {StartupSlot::InitPixelTables, {&InitPixelTables}},
                             {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}},
                             {StartupSlot::InitWaypointNamePrefix, {&InitWaypointNamePrefix, &ReleaseWaypointNamePrefix}},
                             {StartupSlot::GPSClockCreate, {&CGPSClock::Create}}}};
    SteppedWorkerClock m_clock{m_time};
    FakeColourScheme m_scheme;
    std::unique_ptr<CBmp32> m_image;
    std::unique_ptr<CWaypointManager> m_waypoints;
    CNavMsgDeviceManager m_devices;
    std::unique_ptr<CNavRoutePlan> m_plan;
    std::unique_ptr<FakeNavMsgPort> m_navigatorPort;            // outlives the own ship's devices
    std::unique_ptr<CNavBoat> m_boat;
    CNMEASimulatorPort* m_simulator = nullptr;
    int m_routeArrivals = 0;

private:
    void OnRouteArrival(CNavBoat*) { ++m_routeArrivals; }

    NavMsgProtocolMaker m_savedProtocol = nullptr;
    NavMsgSimulatorPortMaker m_savedSimulator = nullptr;
};

// The program's own arrangement: the real GPS put on the simulator port.
// The boat runs up to speed on a fixed heading; every fix goes into the
// track being recorded, whose file reads back point for point, each point
// on the boat's course line.
TEST_F(OwnShipSimulatorTest, SimulatedRunIsRecordedIntoATrackFileOnTheBoatsCourse)
{
    ASSERT_NE(m_simulator, nullptr);
    const CGeoPos start = SimulatorAt(0.0, 0.0);
    const float heading = 0.9F;                                 // radians, about 52 degrees
    UseProgramSimulatorSentences(*m_simulator);
    m_simulator->SetPosition(start);
    m_simulator->SetThrottle(0.2F);                             // 10 m/s at full
    {
        CCriticalSectionLock guard(m_simulator->Lock());
        m_simulator->Boat().Heading = heading;
        m_simulator->Boat().Recalculate();
    }
    int32_t error = -1;
    m_boat->GPS()->SetPort(m_simulator, error);
    ASSERT_EQ(error, ErrNone);
    m_boat->GPS()->SetEnabled(true);
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::Yes);
    track->SetPath(CStr(kSimulatorTrackPath));
    m_boat->RecordingTrack = track.get();

    m_boat->Start();
    ASSERT_EQ(m_boat->GetState(), CNavBoat::Running);
    ASSERT_TRUE(m_clock.WaitForWorker());
    constexpr int kSeconds = 90;
    for (int s = 0; s < kSeconds; ++s) RunSecond();
    const CGeoPos end = SimulatedTruePosition();
    m_clock.RunFree();
    m_boat->Stop();
    m_boat->RecordingTrack = nullptr;

    // The own ship followed the boat: position within the sentences'
    // resolution (0.0001 minutes) of where the boat was at the last RMC,
    // and a distance run close to the boat's.
    const CPoint3D run = LocalOf(start, end);
    const double runM = std::hypot(run.x, run.y);
    EXPECT_GT(runM, 600.0);
    EXPECT_NEAR(std::atan2(run.y, run.x), heading, 1e-3);
    EXPECT_NEAR(m_boat->TotalDistance(), runM, 0.03 * runM);

    // Several points (the boat accelerates, so the recording adds points as
    // the speed grows), the last one where the boat was at its last fix.
    ASSERT_GE(track->Count(), 3);
    const CPoint3D lastOff = LocalOf(end, TrackPointPosition(track->Point(track->Count() - 1)));
    EXPECT_LT(std::hypot(lastOff.x, lastOff.y), 1.0);

    auto loaded = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    loaded->LoadFile(CStr(kSimulatorTrackPath), error);
    ASSERT_EQ(error, ErrNone);
    ASSERT_EQ(loaded->Count(), track->Count());
    double lastAlong = -1.0;
    for (int32_t i = 0; i < loaded->Count(); ++i) {
        SCOPED_TRACE(i);
        const CTrackPoint& read = loaded->Point(i);
        EXPECT_EQ(read.latitude, track->Point(i).latitude);
        EXPECT_EQ(read.longitude, track->Point(i).longitude);
        EXPECT_NEAR(read.time, track->Point(i).time, 0.006 / 86400.0);     // 5 ms steps in the file
        // On the course line from the start, in order along it.
        const CPoint3D p = LocalOf(start, TrackPointPosition(read));
        const double along = p.x * std::cos(heading) + p.y * std::sin(heading);
        const double across = -p.x * std::sin(heading) + p.y * std::cos(heading);
        EXPECT_LT(std::fabs(across), 0.5);
        EXPECT_GE(along, lastAlong);
        EXPECT_LE(along, runM + 1.0);
        lastAlong = along;
    }
}

// Route following through the simulator: the own ship uses its simulated
// set, the simulator's autopilot steers the course the router gives it.
// Every leg switches at the update that first finds the boat inside the
// arrival circle of the point it was heading for; at the last point the
// route turns back (autopilot on), which is no arrival at the route's end.
TEST_F(OwnShipSimulatorTest, FollowingAThreeLegRouteSwitchesLegsAtTheArrivalCircles)
{
    ASSERT_NE(m_simulator, nullptr);
    constexpr float kRadiusM = 40.0F;
    int32_t error = -1;
    CWaypointDatabase& database = m_waypoints->CreateDatabase();
    CRoute* route = database.CreateRoute(error);
    ASSERT_EQ(error, ErrNone);
    const std::vector<CGeoPos> points = {SimulatorAt(250.0, 0.0), SimulatorAt(250.0, 350.0),
                                         SimulatorAt(-150.0, 350.0), SimulatorAt(-150.0, 0.0)};
    for (const CGeoPos& p : points) {
        route->InsertPointAtLatLon(route->PointCount(), p, kRadiusM, error);
        ASSERT_EQ(error, ErrNone);
    }
    CRoutePlanSettings settings;
    settings.planSpeed = 5.0F;
    settings.usePlanSpeed = true;
    m_plan = std::make_unique<CNavRoutePlan>(*route, settings);

    UseProgramSimulatorSentences(*m_simulator);
    m_simulator->SetPosition(SimulatorAt(0.0, 0.0));
    m_simulator->SetThrottle(0.1F);                             // 5 m/s at full
    {
        CCriticalSectionLock guard(m_simulator->Lock());
        m_simulator->Boat().Autopilot = true;
    }
    m_boat->UseSimulatedSet();
    ASSERT_EQ(m_boat->GPS(), m_boat->GPSDevices().Simulated.get());
    m_boat->GPS()->SetEnabled(true);
    // The route output goes to an instrument of its own (a fake line that
    // keeps what is written).
    m_navigatorPort = std::make_unique<FakeNavMsgPort>(&m_devices, "NAV1:");
    m_boat->RouteOutput()->SetPort(m_navigatorPort.get(), error);
    ASSERT_EQ(error, ErrNone);
    m_boat->RouteOutput()->SetEnabled(true);
    m_boat->Start();
    ASSERT_EQ(m_boat->GetState(), CNavBoat::Running);
    ASSERT_TRUE(m_boat->IsAutopilotEngaged());
    ASSERT_TRUE(m_clock.WaitForWorker());
    // The router's first leg starts where the own ship is: attach it once
    // the first fix has given the own ship its position.
    RunSecond();
    ASSERT_TRUE(m_boat->PositionValid());
    m_boat->AttachRouter(std::make_unique<CNavRouter>(*m_plan, m_boat->RouterOwnShip()));
    CNavRouter& router = *m_boat->Router();

    struct Switch {
        int32_t from;
        int32_t to;
        float distanceBefore;      // from the point left, one update before the switch (m)
        float distanceAt;          // at the switch
    };
    std::vector<Switch> switches;
    int32_t active = router.ActivePoint()->GetIndex();
    EXPECT_EQ(active, 0);
    float lastDistance = 0.0F;
    for (int s = 0; s < 600 && m_plan->Forward; ++s) {
        RunSecond();
        const int32_t now = router.ActivePoint()->GetIndex();
        const CPoint3D off = LocalOf(m_boat->Position(), points[static_cast<std::size_t>(active)]);
        const auto distance = static_cast<float>(std::hypot(off.x, off.y));
        if (now != active) {
            switches.push_back({active, now, lastDistance, distance});
            const CPoint3D next = LocalOf(m_boat->Position(), points[static_cast<std::size_t>(now)]);
            lastDistance = static_cast<float>(std::hypot(next.x, next.y));
            active = now;
        } else {
            lastDistance = distance;
            // Between switches the autopilot keeps the boat near the leg.
            if (router.CrossTrackValid && router.AlongTrackDistance > 60.0F) {
                EXPECT_LT(std::fabs(router.CrossTrackError), 25.0F) << "second " << s;
            }
        }
    }
    m_clock.RunFree();

    // A -> B, B -> C, C -> D, then D turns the route back towards C.
    ASSERT_EQ(switches.size(), 4U);
    const int32_t expected[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 2}};
    for (std::size_t i = 0; i < switches.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(switches[i].from, expected[i][0]);
        EXPECT_EQ(switches[i].to, expected[i][1]);
        EXPECT_GT(switches[i].distanceBefore, kRadiusM);
        EXPECT_LE(switches[i].distanceAt, kRadiusM);
    }
    EXPECT_FALSE(m_plan->Forward);
    EXPECT_EQ(m_routeArrivals, 0);
    // While the route is followed the route output sends, each time, the
    // own ship's RMC and VTG and then the route sentences.
    const std::string& written = m_navigatorPort->written;
    std::vector<std::string> formatters;
    for (std::size_t at = written.find('$'); at != std::string::npos; at = written.find('$', at + 1))
        formatters.push_back(written.substr(at + 3, 3));
    const std::vector<std::string> oneSecond = {"RMC", "VTG", "APB", "BOD", "BWC", "RMB", "WPL", "XTE"};
    ASSERT_GE(formatters.size(), 10 * oneSecond.size());
    ASSERT_EQ(formatters.size() % oneSecond.size(), 0U);
    for (std::size_t i = 0; i < formatters.size(); ++i) ASSERT_EQ(formatters[i], oneSecond[i % oneSecond.size()]) << i;
    EXPECT_GT(router.DistanceSailed, 1000.0);
    m_boat->Stop();
    EXPECT_FALSE(m_boat->SimulatedSetInUse());
}

} // namespace own_ship_simulator_test
