// CNavBoatTest.cpp: the own ship's construction, its communication state
// machine (with connects that finish at once, late, or fail) and its
// once-a-second update, on fake ports and protocols.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/Nav/QvDepthProfile.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNavMsgAISReceiver.h"
#include "QvLibC/NavMsg/QvNavMsgCompass.h"
#include "QvLibC/NavMsg/QvNavMsgDataOutput.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgRouteOutput.h"
#include "QvLibC/NavMsg/QvNavMsgSounder.h"
#include "QvLibC/NavMsg/QvNavMsgSpeedLog.h"
#include "QvLibC/NavMsg/QvNavMsgWindSensor.h"
#include "tests/Nav/support/FakeSimulatorPort.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nav_boat_test {

// Logs the own ship's callbacks in the order they arrive, so tests can check which device was
// reported, with which error and through which callback. A failed open and a close during running
// land in different lists.
struct Recorded {
    int started = 0;
    std::vector<std::pair<CNavMsgDevice*, int32_t>> deviceErrors;
    std::vector<std::pair<CNavMsgDevice*, int32_t>> stopped;
    std::vector<std::pair<CNavMsgDevice*, int32_t>> noData;
    // Called from the device-error callback when set (a Stop during Start).
    bool stopOnDeviceError = false;

    void OnStarted(CNavBoat*, int32_t) { ++started; }
    void OnDeviceError(CNavBoat* boat, CNavMsgDevice* device, int32_t error, bool)
    {
        deviceErrors.emplace_back(device, error);
        // This calls back into the own ship while its Start is still on the stack, which is the
        // case the deferred stop has to handle.
        if (stopOnDeviceError) boat->Stop();
    }
    void OnNoData(CNavBoat*, CNavMsgDevice* device, int32_t state) { noData.emplace_back(device, state); }
    void OnStopped(CNavBoat*, CNavMsgDevice* device, int32_t, int32_t error) { stopped.emplace_back(device, error); }
};

// The callbacks are bound to r itself, so r must outlive the own ship that receives them.
CNavBoat::Callbacks RecordingCallbacks(Recorded& r)
{
    CNavBoat::Callbacks c;
    c.Started = CNavBoat::StartedCallback::Bind<&Recorded::OnStarted>(r);
    c.DeviceError = CNavBoat::DeviceErrorCallback::Bind<&Recorded::OnDeviceError>(r);
    c.NoData = CNavBoat::DeviceStateCallback::Bind<&Recorded::OnNoData>(r);
    c.CommunicationStopped = CNavBoat::CommunicationStoppedCallback::Bind<&Recorded::OnStopped>(r);
    return c;
}

// Members are destroyed from the bottom up: the ports go before the manager they were built with,
// and the manager before the fake protocols and the library. An own ship is a local of the test
// body, so it is gone before any of them.
class CNavBoatTest : public ::testing::Test {
protected:
    CNavBoatTest()
    {
        // The clock frequency is global. It is put back in the destructor so that tests outside
        // this fixture keep the real one.
        m_savedFrequency = CHighResolutionClock::Frequency;
        // With 1000 ticks to the second, the tick values in the tests read as milliseconds.
        CHighResolutionClock::Frequency = kFrequency;
    }
    ~CNavBoatTest() override { CHighResolutionClock::Frequency = m_savedFrequency; }

    // Switches the device on and puts it on a fake port of its own.
    FakeNavMsgPort& Attach(CNavMsgDevice* device, const char* path)
    {
        // The fixture owns the port and the device only gets a pointer to it, so the port has to
        // stay in m_ports for as long as the device may use it.
        m_ports.push_back(std::make_unique<FakeNavMsgPort>(&m_manager, path));
        int32_t error = -1;
        // The error starts at -1, so the check below fails if SetPort does not write it.
        device->SetPort(m_ports.back().get(), error);
        EXPECT_EQ(error, ErrNone);
        device->SetEnabled(true);
        return *m_ports.back();
    }

    static constexpr int64_t kFrequency = 1000;

    ScopedLibrary m_library{{{StartupSlot::InitLocaleSettings, StartupEntry{&InitLocaleSettings}},
                             {StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}},
                             {StartupSlot::GPSClockCreate, StartupEntry{&CGPSClock::Create}}}};
    ScopedFakeProtocols m_protocols;
    ScopedFakeSimulatorPorts m_simulator;
    CNavMsgDeviceManager m_manager;
    std::vector<std::unique_ptr<FakeNavMsgPort>> m_ports;   // outlive the boat (declared before it in tests)
    Recorded m_recorded;

private:
    int64_t m_savedFrequency = 0;
};

TEST_F(CNavBoatTest, ConstructionMakesSixteenSwitchedOffDevicesRealActiveSimulatedOnTheSimulatorPort)
{
    {
        CNavBoat boat(nullptr, &m_manager, RecordingCallbacks(m_recorded));
        const std::vector<CNavMsgDevice*>& devices = m_manager.Devices();
        ASSERT_EQ(devices.size(), 16U);
        // The order of this table is also the index that ActiveDevice takes.
        const int32_t kinds[] = {kNavMsgDeviceAISReceiver, kNavMsgDeviceRouteOutput, kNavMsgDeviceCompass,
                                 kNavMsgDeviceGPS,         kNavMsgDeviceSpeedLog,    kNavMsgDeviceDataOutput,
                                 kNavMsgDeviceSounder,     kNavMsgDeviceWindSensor};
        ASSERT_EQ(m_manager.SimulatorPorts().size(), 1U);
        CNavMsgPort* simulator = m_manager.SimulatorPorts()[0];
        EXPECT_EQ(boat.SimulatorPort(), simulator);
        // The manager lists the devices in pairs, the real one first: index 3, the GPS, is devices
        // 6 and 7.
        for (int32_t i = 0; i < CNavBoat::kDeviceKinds; ++i) {
            CNavMsgDevice* real = devices[static_cast<std::size_t>(2 * i)];
            CNavMsgDevice* simulated = devices[static_cast<std::size_t>(2 * i + 1)];
            SCOPED_TRACE(i);
            EXPECT_EQ(real->Kind(), kinds[i]);
            EXPECT_EQ(simulated->Kind(), kinds[i]);
            EXPECT_EQ(boat.ActiveDevice(i), real);
            EXPECT_FALSE(real->Enabled());
            EXPECT_FALSE(simulated->Enabled());
            // A real device starts without a port and gets one later through SetPort, while the
            // simulated one sits on the simulator port from the start.
            EXPECT_EQ(real->Port(), nullptr);
            EXPECT_EQ(simulated->Port(), simulator);
            EXPECT_FALSE(real->DataMonitoring());
        }
        EXPECT_EQ(boat.GetState(), CNavBoat::Stopped);
        EXPECT_EQ(boat.Vectors().VectorMask(), CNavBoat::kStoppedVectorMask);
        // -9999 stands for no distance, as opposed to 0 right after a start.
        EXPECT_EQ(boat.DistanceSinceStart(), -9999.0);
        EXPECT_FALSE(boat.PositionValid());
        // The real target list is the active one at first. Both lists write to the same alarm
        // list, so alarms end up together whichever is active.
        EXPECT_EQ(&boat.AisTargets(), &boat.RealAisTargets());
        EXPECT_EQ(boat.AisTargets().alarmList, &boat.AlarmList());
        EXPECT_EQ(boat.SimulatedAisTargets().alarmList, &boat.AlarmList());
    }
    // The own ship takes back everything it listed.
    EXPECT_TRUE(m_manager.Devices().empty());
    EXPECT_TRUE(m_manager.SimulatorPorts().empty());
    EXPECT_TRUE(m_manager.Hosts().empty());
}

TEST_F(CNavBoatTest, WithoutASimulatorTheOwnShipCannotBeBuiltAndLeavesNothingListed)
{
    // Taking the maker away makes the simulator port impossible to create. The old maker is kept
    // because the setting is global and must be put back.
    const NavMsgSimulatorPortMaker saved = SetNavMsgSimulatorPortMaker(nullptr);
    // A constructor that throws gets no destructor call, so it has to take its devices off the
    // manager's list itself.
    EXPECT_THROW(CNavBoat(nullptr, &m_manager, {}), CException);
    SetNavMsgSimulatorPortMaker(saved);
    EXPECT_TRUE(m_manager.Devices().empty());
}

// With nothing to open there is no connect to wait for, so Start reaches Running and reports it
// before it returns.
TEST_F(CNavBoatTest, WithNoDeviceSwitchedOnStartRunsAtOnce)
{
    CNavBoat boat(nullptr, &m_manager, RecordingCallbacks(m_recorded));
    boat.Start();
    EXPECT_EQ(boat.GetState(), CNavBoat::Running);
    EXPECT_EQ(m_recorded.started, 1);
    EXPECT_EQ(boat.Vectors().VectorMask(), CNavBoat::kRunningVectorMask);
    // Start sets the distance from the no-value mark to zero, and Stop brings the mark back.
    EXPECT_EQ(boat.DistanceSinceStart(), 0.0);
    boat.Stop();
    EXPECT_EQ(boat.GetState(), CNavBoat::Stopped);
    EXPECT_EQ(boat.Vectors().VectorMask(), CNavBoat::kStoppedVectorMask);
    EXPECT_EQ(boat.DistanceSinceStart(), -9999.0);
}

TEST_F(CNavBoatTest, StartRunsWhenTheLastOpenReportsAndStopClosesEverything)
{
    CNavBoat boat(nullptr, &m_manager, RecordingCallbacks(m_recorded));
    Attach(boat.GPS(), "GPS1:");
    Attach(boat.Compass(), "HDG1:");
    // Each connect now stays pending as a transfer until the test finishes it by hand, which makes
    // the Starting state visible.
    FakeProtocol::FinishConnectAtOnce = false;     // connects answer later
    boat.Start();
    EXPECT_EQ(boat.GetState(), CNavBoat::Starting);
    boat.Start();                                   // a second Start does nothing
    EXPECT_EQ(boat.GPS()->OpenState(), kNavMsgDeviceOpening);
    ASSERT_EQ(boat.GPS()->Host()->Protocol()->Transfers().Count(), 1);
    // The GPS is done but the compass is still opening, so the state must not change yet.
    boat.GPS()->Host()->Protocol()->Transfers()[0]->Finish(ErrNone);
    EXPECT_EQ(boat.GetState(), CNavBoat::Starting);
    // The last outstanding open moves the own ship to Running, from inside this call and not from
    // Start.
    boat.Compass()->Host()->Protocol()->Transfers()[0]->Finish(ErrNone);
    EXPECT_EQ(boat.GetState(), CNavBoat::Running);
    EXPECT_EQ(m_recorded.started, 1);
    // The compass is switched on: heading measured (case 8 + 1).
    EXPECT_EQ(boat.Vectors().Case(), 9);
    // Instruments are watched while running, outputs and the AIS receiver never.
    EXPECT_TRUE(boat.GPS()->DataMonitoring());
    EXPECT_TRUE(boat.Compass()->DataMonitoring());
    EXPECT_FALSE(boat.AISReceiver()->DataMonitoring());
    // The simulated GPS is not the active device, so it is not watched even while the real one is.
    EXPECT_FALSE(boat.GPSDevices().Simulated->DataMonitoring());

    boat.Stop();
    EXPECT_EQ(boat.GetState(), CNavBoat::Stopped);
    EXPECT_EQ(boat.GPS()->OpenState(), kNavMsgDeviceClosed);
    EXPECT_EQ(boat.Compass()->OpenState(), kNavMsgDeviceClosed);
    // Stop takes the measured heading out again and goes back to case 8, although the compass
    // stays switched on.
    EXPECT_EQ(boat.Vectors().Case(), 8);
    EXPECT_FALSE(boat.GPS()->DataMonitoring());
    EXPECT_TRUE(m_recorded.stopped.empty());       // our own Stop is no communication failure
    boat.Stop();                                    // nothing while stopped
    EXPECT_EQ(boat.GetState(), CNavBoat::Stopped);
}

// A port that cannot be opened is reported too: no close follows a failed
// open, so this report is the only one the owner gets.
TEST_F(CNavBoatTest, OpenFailuresAreAllReportedTheUnopenablePortIncludedAndStillCountAsDone)
{
    CNavBoat boat(nullptr, &m_manager, RecordingCallbacks(m_recorded));
    // Attach returns the port, so the failure is set before Start tries to open it.
    Attach(boat.GPS(), "GPS1:").openError = ErrDeviceNotFound;   // the port cannot be opened: 0xc0010
    boat.WindSensor()->SetEnabled(true);                           // on no port: 0xc000f
    boat.Start();
    // A failed open counts as finished, so one bad device can't hold the own ship in Starting.
    EXPECT_EQ(boat.GetState(), CNavBoat::Running);
    ASSERT_EQ(m_recorded.deviceErrors.size(), 2U);
    // Reports follow the device order: the GPS has index 3 and the wind sensor index 7.
    EXPECT_EQ(m_recorded.deviceErrors[0].first, boat.GPS());
    // The owner gets the general port error, not the ErrDeviceNotFound that the port itself
    // returned.
    EXPECT_EQ(m_recorded.deviceErrors[0].second, ErrNavPortError);
    EXPECT_EQ(m_recorded.deviceErrors[1].first, boat.WindSensor());
    EXPECT_EQ(m_recorded.deviceErrors[1].second, ErrNavDeviceNotAttached);
    EXPECT_EQ(m_recorded.started, 1);
}

TEST_F(CNavBoatTest, AStopFromADeviceCallbackDuringStartTakesEffectWhenStartEnds)
{
    CNavBoat boat(nullptr, &m_manager, RecordingCallbacks(m_recorded));
    m_recorded.stopOnDeviceError = true;
    // The AIS receiver has index 0 and the compass index 2, so the stop is asked for before the
    // compass gets its turn to open.
    boat.AISReceiver()->SetEnabled(true);          // fails first (no port) and asks for the stop
    Attach(boat.Compass(), "HDG1:");
    boat.Start();
    EXPECT_EQ(boat.GetState(), CNavBoat::Stopped);
    // Start ends in Stopped without ever reporting a start, so the owner sees no start that is
    // withdrawn at once.
    EXPECT_EQ(m_recorded.started, 0);
    // No open after the request, and SetMode left the compass case out.
    EXPECT_EQ(boat.Compass()->OpenState(), kNavMsgDeviceClosed);
    EXPECT_EQ(boat.Vectors().Case(), 8);
    EXPECT_EQ(boat.Vectors().VectorMask(), CNavBoat::kStoppedVectorMask);
    // The request was used up: the next Start runs.
    m_recorded.stopOnDeviceError = false;
    // The AIS receiver still has no port and fails again, but this time no stop is asked for, and
    // a failed open does not keep Start from running.
    boat.Start();
    EXPECT_EQ(boat.GetState(), CNavBoat::Running);
}

TEST_F(CNavBoatTest, ADeviceClosedWhileRunningIsReportedAndTheOthersKeepRunning)
{
    CNavBoat boat(nullptr, &m_manager, RecordingCallbacks(m_recorded));
    Attach(boat.GPS(), "GPS1:");
    FakeNavMsgPort& compassPort = Attach(boat.Compass(), "HDG1:");
    boat.Start();
    ASSERT_EQ(boat.GetState(), CNavBoat::Running);
    // The read error comes in at the port. The port closes its device, and the owner hears of it
    // as ErrNavPortError.
    compassPort.NotifyPortError(ErrDeviceRead, nullptr);
    ASSERT_EQ(m_recorded.stopped.size(), 1U);
    EXPECT_EQ(m_recorded.stopped[0].first, boat.Compass());
    EXPECT_EQ(m_recorded.stopped[0].second, ErrNavPortError);
    // Losing one device does not stop the own ship: the GPS stays open and the state stays
    // Running.
    EXPECT_EQ(boat.GetState(), CNavBoat::Running);
    EXPECT_EQ(boat.GPS()->OpenState(), kNavMsgDeviceOpen);
    // A close while running goes through the stopped callback only, so the same failure is not
    // reported twice.
    EXPECT_TRUE(m_recorded.deviceErrors.empty());
}

// An exception out of the owner's start callback (a setting that cannot be
// saved, a full disk) leaves Start; the owner then stops and destroys the own
// ship, or destroys it at once: no device's close reaches the owner, which
// may already be half gone.
TEST_F(CNavBoatTest, AnExceptionOutOfStartLeavesNoCallbackForTheEnd)
{
    struct Row {
        const char* what;
        const char* port;
        bool stopFirst;
    };
    const Row rows[] = {{"destroyed at once", "GPS1:", false}, {"stopped, then destroyed", "GPS2:", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Declared before the own ship, so the callbacks still have a target while it is being
        // destroyed.
        Recorded recorded;
        CNavBoat::Callbacks callbacks = RecordingCallbacks(recorded);
        auto failStart = [](CNavBoat*, int32_t) { throw CException("the storage is full"); };
        // Only the start callback is replaced. The others still record, so any late report would
        // show up in the lists.
        callbacks.Started = CNavBoat::StartedCallback::To(failStart);
        auto boat = std::make_unique<CNavBoat>(nullptr, &m_manager, callbacks);
        // The port of the first row stays in m_ports until the fixture ends, so the second row
        // uses a path of its own.
        Attach(boat->GPS(), row.port);
        EXPECT_THROW(boat->Start(), CException);
        if (row.stopFirst) {
            boat->Stop();
            EXPECT_EQ(boat->GetState(), CNavBoat::Stopped);
            EXPECT_EQ(boat->GPS()->OpenState(), kNavMsgDeviceClosed);
        }
        // Destroyed before the checks, so that reports made by the destructor are covered too.
        boat.reset();
        EXPECT_TRUE(recorded.stopped.empty());
        EXPECT_TRUE(recorded.deviceErrors.empty());
    }
}

TEST_F(CNavBoatTest, SetPositionMarksValidEvenWhenUnchanged)
{
    CNavBoat boat(nullptr, &m_manager, {});
    const CGeoPos p{0.9, 0.1};
    boat.SetPosition(p);
    EXPECT_TRUE(boat.PositionValid());
    // The horizontal frame follows the position: latitude goes to lat1 and longitude to long0.
    EXPECT_EQ(boat.HorizontalFrame().lat1, 0.9);
    EXPECT_EQ(boat.HorizontalFrame().long0, 0.1);
    // Setting the same position again must not take a path that leaves the position invalid.
    boat.SetPosition(p);
    EXPECT_TRUE(boat.PositionValid());
    EXPECT_TRUE(PositionsEqual(boat.Position(), p));
}

TEST(NavBoatFunctions, PositionsAreEqualOnlyWhenExactlyEqual)
{
    EXPECT_TRUE(PositionsEqual(CGeoPos{1.0, 2.0}, CGeoPos{1.0, 2.0}));
    // The comparison has no tolerance: 1e-10 radians is less than a millimetre on the ground and
    // still counts as a change.
    EXPECT_FALSE(PositionsEqual(CGeoPos{1.0, 2.0}, CGeoPos{1.0, 2.0000000001}));
}

// ---- the update -------------------------------------------------------------------------

class CNavBoatUpdateTest : public CNavBoatTest {
protected:
    // Builds a scheduler tick. The counter is in clock ticks and also moves the time of day: 1000
    // is one second after 45000.5. The elapsed seconds are passed separately and need not match
    // the step between counters.
    CNavSchedulerChannel Tick(int64_t counter, double elapsedS = 1.0)
    {
        CNavSchedulerChannel tick;
        tick.tick = counter;
        tick.time = 45000.5 + static_cast<double>(counter) / kFrequency / 86400.0;
        tick.elapsed[0] = static_cast<float>(elapsedS);
        return tick;
    }
};

TEST_F(CNavBoatUpdateTest, APositionChangeSetsBitsEightAndSixteenWithoutADepth)
{
    CNavBoat boat(nullptr, &m_manager, {});
    CNavMsgVelocity derived;
    bool wasDerived = false;
    // The last two arguments are outputs for a velocity derived from positions. This test does not
    // look at them.
    boat.GPS()->SetPosition(CGeoPos{0.9, 0.1}, true, 45000.5, 1, derived, wasDerived);
    uint32_t bits = 0;
    boat.Update(Tick(1000), 0.0F, bits);
    EXPECT_EQ(bits & (CNavBoat::kChangePosition | CNavBoat::kChangeDepth),
              CNavBoat::kChangePosition | CNavBoat::kChangeDepth);
    EXPECT_TRUE(boat.PositionValid());
    EXPECT_EQ(boat.Position().latitude, 0.9);
    EXPECT_FALSE(boat.GetLookAhead().valid);        // look-ahead 0 s: nothing predicted
    // The depth bit was set with the position, yet without a sounder value no sample is added.
    EXPECT_EQ(boat.DepthProfile().Samples().Count(), 0);
    // Nothing new: no position or depth bits (in case 8 the vectors always
    // recompute the heading, so bit 4 stays set).
    boat.Update(Tick(2000), 0.0F, bits);
    // bits still holds the first result when it is passed in again, so this also shows that Update
    // replaces the old bits instead of adding to them.
    EXPECT_EQ(bits & ~CNavBoat::kChangeVectors, 0U);
}

TEST_F(CNavBoatUpdateTest, DepthGoesIntoTheProfileBelowTheSurface)
{
    CNavBoat boat(nullptr, &m_manager, {});
    CNavMsgSounder& sounder = *boat.Sounder();
    // The clearance is measured from the keel, so the depth below the surface is 0.5 + 1.0 + 3.0 =
    // 4.5 m. That is under the 5 m limit and makes the profile shallow.
    sounder.TransducerDepth = 0.5F;
    sounder.KeelDepthBelowTransducer = 1.0F;
    CNavMsgVelocity derived;
    bool wasDerived = false;
    // A depth sample needs a place along the track, so a position is set along with the clearance.
    boat.GPS()->SetPosition(CGeoPos{0.9, 0.1}, true, 45000.5, 1, derived, wasDerived);
    sounder.SetClearance(3.0F, true, 1);
    uint32_t bits = 0;
    boat.Update(Tick(1000), 0.0F, bits);
    EXPECT_NE(bits & CNavBoat::kChangeDepth, 0U);
    ASSERT_EQ(boat.DepthProfile().Samples().Count(), 1);
    EXPECT_FLOAT_EQ(boat.DepthProfile().Samples()[0].depth, 4.5F);
    EXPECT_EQ(boat.DepthProfile().GetState(), CDepthProfile::Shallow);
}

// The distance is speed times the elapsed seconds of the tick, not the difference between
// counters: 2.5 m/s for 2 s gives 5 m. The total also grows while stopped, whereas the distance
// since start counts only from Start on. That is why the second update gives 2.5 and 7.5.
TEST_F(CNavBoatUpdateTest, DistanceRunCountsGroundSpeedTimesTheElapsedSecondsWhileRunning)
{
    CNavBoat boat(nullptr, &m_manager, {});
    boat.GPS()->SetVelocity(CNavMsgVelocity::FromSpeedCourse(2.5F, 0.0F), true, 1);
    uint32_t bits = 0;
    boat.Update(Tick(1000, 2.0), 0.0F, bits);
    EXPECT_DOUBLE_EQ(boat.TotalDistance(), 5.0);
    EXPECT_EQ(boat.DistanceSinceStart(), -9999.0);  // stopped: no distance since start
    boat.Start();
    boat.Update(Tick(2000, 1.0), 0.0F, bits);
    EXPECT_DOUBLE_EQ(boat.DistanceSinceStart(), 2.5);
    EXPECT_DOUBLE_EQ(boat.TotalDistance(), 7.5);
}

TEST_F(CNavBoatUpdateTest, NMEAOutputSkipsAnUpdateExactlyOneSecondAfterTheLastAndRunsOnTheNext)
{
    CNavBoat boat(nullptr, &m_manager, {});
    FakeNavMsgPort& port = Attach(boat.DataOutput(), "OUT1:");
    boat.Start();
    ASSERT_EQ(boat.GetState(), CNavBoat::Running);
    // Counts the RMC sentences written so far. The port's text is not cleared between updates, so
    // the count only grows.
    const auto rmcCount = [&] {
        int n = 0;
        for (std::size_t at = port.written.find("RMC"); at != std::string::npos; at = port.written.find("RMC", at + 1)) ++n;
        return n;
    };
    uint32_t bits = 0;
    // The first update after the start sends at once and sets the time from which the next
    // interval is measured.
    boat.Update(Tick(5000), 0.0F, bits);
    EXPECT_EQ(rmcCount(), 1);
    boat.Update(Tick(5000 + kFrequency), 0.0F, bits);       // exactly one second: skipped
    EXPECT_EQ(rmcCount(), 1);
    // The gap is taken from the last update that sent: 6001 - 5000 = 1001 ticks, more than 1000.
    // If the skipped update had moved the reference, the gap would be 1 tick and nothing would go
    // out.
    boat.Update(Tick(5000 + kFrequency + 1), 0.0F, bits);
    EXPECT_EQ(rmcCount(), 2);
}

TEST_F(CNavBoatUpdateTest, LookAheadPredictsAlongTheGroundTrack)
{
    CNavBoat boat(nullptr, &m_manager, {});
    // The position is set directly and the GPS supplies just the velocity. The prediction needs
    // both.
    boat.SetPosition(CGeoPos{0.9, 0.1});
    boat.GPS()->SetVelocity(CNavMsgVelocity::FromSpeedCourse(10.0F, 0.0F), true, 1);
    uint32_t bits = 0;
    // 10 m/s over 60 s gives the 600 m. The tolerance of 2e-6 radians, about 13 m, leaves room for
    // the difference between a sphere and the ellipsoid.
    boat.Update(Tick(1000), 60.0F, bits);
    ASSERT_TRUE(boat.GetLookAhead().valid);
    // 600 m north: about 600 / 6.37e6 rad of latitude.
    EXPECT_NEAR(boat.GetLookAhead().position.latitude - 0.9, 600.0 / 6.37e6, 2e-6);
    EXPECT_NEAR(boat.GetLookAhead().position.longitude, 0.1, 1e-9);
    // The counter is the tick at which the predicted position is reached: 1000 + 60 x 1000 =
    // 61000.
    EXPECT_EQ(boat.GetLookAhead().counter, 1000 + 60 * kFrequency);
}

// The values shown are current only while the own ship runs with a GPS
// that sends, holds a fix and a position; stopped, without a fix, silent or
// closed by a port error (the cable pulled) they are the last known.
TEST_F(CNavBoatTest, TheGPSValuesAreCurrentOnlyWhileTheGPSSendsAFix)
{
    CNavBoat boat(nullptr, &m_manager, RecordingCallbacks(m_recorded));
    Attach(boat.GPS(), "COM1:");
    CNavMsgGPS& gps = *boat.GPS();
    int64_t stamp = 1000;
    // Feeds a fix state and a position under one time stamp that moves on by a second with each
    // call. With state 0 the position still arrives as valid, so only the missing fix makes the
    // values not current.
    const auto fix = [&](int32_t state) {
        gps.SetFixState(state, true, stamp += kFrequency, false);
        CNavMsgVelocity derived;
        bool wasDerived = false;
        gps.SetPosition(CGeoPos{0.9, 0.1}, true, 45000.5, stamp, derived, wasDerived);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        bool current, stale;
    };
    // The steps run in order on one own ship, and each starts from the state the one before left.
    // Stale means a running own ship whose GPS went silent or was closed. Without a fix, or when
    // stopped, the values are neither current nor stale.
    const Step steps[] = {
        {"stopped", [] {}, false, false},
        {"running_without_a_fix", [&] { boat.Start(); }, false, false},
        {"fix_and_position", [&] { fix(1); }, true, false},
        {"silent_beyond_the_time_out", [&] { gps.SetDataTimeoutState(kNavMsgDataStopped); }, false, true},
        {"data_back", [&] { gps.ClearDataTimeout(); }, true, false},
        {"fix_lost", [&] { fix(0); }, false, false},
        {"fix_back", [&] { fix(3); }, true, false},
        {"cable_pulled", [&] { gps.Close(ErrNavPortError); }, false, true},
        {"communication_stopped", [&] { boat.Stop(); }, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(boat.GPSValuesCurrent(), step.current);
        EXPECT_EQ(boat.GPSDataStale(), step.stale);
    }
    // Only the close with an error is reported. The Stop in the last step adds no second entry.
    EXPECT_EQ(m_recorded.stopped.size(), 1U) << "the pulled cable was reported";
}

// A receiver standing still since it started has no course: the ground
// track keeps the direction it had (the stored course) and says it is no
// course; once the boat moves its course is taken, and when it stops the
// direction is held but is no course any more.
TEST_F(CNavBoatUpdateTest, AGPSStandingStillSinceItStartedGivesTheGroundTrackNoCourse)
{
    CNavBoat boat(nullptr, &m_manager, {});
    const float storedCourse = 1.2F;
    // Gives the vectors a stored course to hold on to, as there is no earlier movement to take one
    // from.
    boat.Vectors().Init(CPolarPair{0.0F, storedCourse}, storedCourse, 0.0F, 0.0F);
    CNavMsgGPS& gps = *boat.GPS();
    struct Step {
        float speed, course;                   // m/s, radians
        bool courseKnown;
        float shownCourse;
    };
    // The order matters, as each step builds on the direction held before. The first three speeds,
    // up to 0.06 m/s, count as standing still, so their courses are ignored. At 3 m/s the course
    // 0.5 is taken, and the last step keeps it instead of taking -2.0.
    const Step steps[] = {
        {0.03F, 2.5F, false, storedCourse}, {0.06F, -1.0F, false, storedCourse}, {0.0F, 0.3F, false, storedCourse},
        {3.0F, 0.5F, true, 0.5F},           {0.04F, -2.0F, false, 0.5F},
    };
    int64_t counter = 1000;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.speed);
        // The counter moves on inside the call, so the velocity and the tick below carry the same
        // time.
        gps.SetVelocity(CNavMsgVelocity::FromSpeedCourse(step.speed, step.course), true, counter += kFrequency);
        uint32_t bits = 0;
        boat.Update(Tick(counter), 0.0F, bits);
        EXPECT_EQ(boat.GroundCourseKnown(), step.courseKnown);
        // The direction shown stays usable even when it is no course. GroundCourseKnown is what
        // tells the two apart.
        EXPECT_NEAR(boat.Vectors().GroundTrack().Angle(), step.shownCourse, 1e-6F);
    }
}

} // namespace nav_boat_test
