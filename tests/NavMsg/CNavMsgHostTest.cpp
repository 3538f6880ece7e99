// CNavMsgHost and the attachment rules of CNavMsgDevice: shared NMEA hosts,
// refused Garmin and mixed-protocol attachments, the port opening with the
// first open device and closing with the last, hosts deleted with their
// last device; the device's own open, close, silence watch and filters.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using DeviceEvents = std::vector<std::string>;

// Checks how devices attached to a port share a host, and what attaching, opening and closing
// report. SetPort finds or makes the host for a port and protocol, Open passes through the opening
// state to open, and the host counts its open devices to decide when the port itself opens and
// closes. The recorded events are texts such as "closed 2 0": the state before the close, then the
// error. Fixture members are built in the order declared and destroyed in reverse, so the ports go
// before the manager they point to, and devices local to a test go before both.
class CNavMsgHostTest : public ::testing::Test {
protected:
    ScopedLibrary m_library;
    ScopedFakeProtocols m_protocols;
    CNavMsgDeviceManager m_manager;             // the empty device profile: no serial ports
    FakeNavMsgPort m_port{&m_manager, "COM1:"};
    FakeNavMsgPort m_otherPort{&m_manager, "COM2:"};
};

TEST_F(CNavMsgHostTest, TwoNMEADevicesShareOneHostAndThePortFollowsTheirOpens)
{
    TestDevice first(&m_manager);
    TestDevice second(&m_manager);
    int32_t error = -1;
    first.SetPort(&m_port, error);
    EXPECT_EQ(error, ErrNone);
    second.SetPort(&m_port, error);
    EXPECT_EQ(error, ErrNone);
    ASSERT_EQ(m_manager.Hosts().size(), 1U);
    EXPECT_EQ(first.Host(), second.Host());
    EXPECT_EQ(m_port.Host(), first.Host());

    first.OpenRecorded();
    second.OpenRecorded();
    EXPECT_EQ(first.events, DeviceEvents{"opened"});            // an NMEA connect finishes inside Open
    EXPECT_EQ(m_port.opens, 1);
    EXPECT_EQ(first.Host()->OpenCount, 2);
    // The host counts two open devices, so this close only lowers the count to one; the port
    // closes when the second device takes it to zero.
    first.Close(ErrNone);
    EXPECT_TRUE(m_port.IsOpen());
    second.Close(ErrNone);
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_EQ(m_port.closes, 1);
    EXPECT_EQ(second.events, (DeviceEvents{"opened", "closed 2 0"}));

    // Detaching is separate from closing: the host outlives both closes and stays in the manager's
    // list while one device is still attached.
    first.SetPort(nullptr, error);
    EXPECT_EQ(m_manager.Hosts().size(), 1U);
    second.SetPort(nullptr, error);                        // the last device: the host goes
    EXPECT_TRUE(m_manager.Hosts().empty());
    EXPECT_EQ(m_port.Host(), nullptr);
}

TEST_F(CNavMsgHostTest, RefusedAttachmentsChangeNothing)
{
    TestDevice nmea(&m_manager, true);
    int32_t error = -1;
    nmea.SetPort(&m_port, error);
    ASSERT_EQ(error, ErrNone);
    CNavMsgHost* nmeaHost = nmea.Host();

    TestDevice garmin(&m_manager, true);
    garmin.SetProtocol(kNavMsgProtocolGarmin);
    garmin.SetPort(&m_port, error);                        // Garmin never shares a port
    EXPECT_EQ(error, ErrNavPortAttached);
    EXPECT_EQ(garmin.Host(), nullptr);
    // The refusal above left the device unattached, so the same device can still take a free port
    // and get a second host there.
    garmin.SetPort(&m_otherPort, error);
    ASSERT_EQ(error, ErrNone);

    TestDevice late(&m_manager);
    late.SetPort(&m_otherPort, error);                     // NMEA on the Garmin host
    EXPECT_EQ(error, ErrNavProtocolMismatch);
    EXPECT_EQ(late.Host(), nullptr);

    nmea.SetPort(&m_port, error);                          // the same port again: nothing to do
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(nmea.Host(), nmeaHost);
    EXPECT_EQ(m_manager.Hosts().size(), 2U);

    nmea.OpenRecorded();
    // CheckPort only answers whether a change would be allowed: it returns null and puts the
    // reason in error.
    EXPECT_EQ(nmea.CheckPort(false, &m_port, kNavMsgProtocolNMEA0183, error), nullptr);
    EXPECT_EQ(error, ErrNavDeviceOpened);                  // the enabled flag of an open device
}

TEST_F(CNavMsgHostTest, OpeningWithoutPortOrWithAFailingPort)
{
    TestDevice device(&m_manager);
    // A failed open is reported through the closed event with state 1 (opening), and no "opened"
    // comes first.
    device.OpenRecorded();
    EXPECT_EQ(device.events, (DeviceEvents{"closed 1 " + std::to_string(ErrNavDeviceNotAttached)}));
    EXPECT_EQ(device.OpenState(), kNavMsgDeviceClosed);

    int32_t error = -1;
    device.SetPort(&m_port, error);
    // The device reports the general ErrNavPortError, not the port's own code, and the failed open
    // must not stay counted in the host.
    m_port.openError = ErrDeviceNotFound;
    device.events.clear();
    device.OpenRecorded();
    EXPECT_EQ(device.events, (DeviceEvents{"closed 1 " + std::to_string(ErrNavPortError)}));
    EXPECT_EQ(device.Host()->OpenCount, 0);

    m_port.openError = ErrNone;
    // The host already exists from SetPort above, yet the flag still takes effect, leaving the
    // device in the opening state after Open.
    FakeProtocol::FinishConnectAtOnce = false;
    device.events.clear();
    device.OpenRecorded();
    EXPECT_EQ(device.OpenState(), kNavMsgDeviceOpening);
    device.OpenRecorded();                                 // opening: a second Open does nothing
    EXPECT_TRUE(device.events.empty());
    device.Close(ErrNone);                                 // the handshake still runs
    EXPECT_EQ(device.events, (DeviceEvents{"closed 1 0"}));
}

TEST_F(CNavMsgHostTest, SilenceEntersANoDataStateThatEndsBeforeTheCloseIsReported)
{
    // A handheld's counter: 3,686,400 ticks per second.
    struct TickScale {
        // The exchange stores the old scale in saved while setting the new one, and the destructor
        // puts it back, so other tests keep their clock even when an assertion leaves this one
        // early.
        TickScale() : saved(std::exchange(CHighResolutionClock::SecondsPerTick, 1.0 / 3686400.0)) {}
        ~TickScale() { CHighResolutionClock::SecondsPerTick = saved; }
        double saved;
    } scale;
    TestDevice device(&m_manager);
    int32_t error = -1;
    device.SetPort(&m_port, error);
    device.OpenRecorded();
    device.SetDataMonitoring(true);
    // Gives the tick count that lies the given seconds after the last receive time. That time is
    // read at each call, so the base moves once data arrives. At this scale 9.9 s is 36,495,360
    // ticks and 10.1 s is 37,232,640, on either side of a 10 s limit, and nothing has to wait.
    const auto after = [&](double seconds) {
        return device.LastReceiveTime() + static_cast<int64_t>(std::llround(seconds / CHighResolutionClock::SecondsPerTick));
    };
    device.CheckDataTimeout(after(9.9));
    EXPECT_EQ(device.NoDataState(), kNavMsgDataFlowing);
    device.CheckDataTimeout(after(10.1));                  // nothing since the watch started
    EXPECT_EQ(device.NoDataState(), kNavMsgDataNeverReceived);

    device.NotifyDataReceived();
    EXPECT_EQ(device.NoDataState(), kNavMsgDataFlowing);
    // The same silence as before now gives "stopped" instead of "never received", because a block
    // has arrived since the watch started.
    device.CheckDataTimeout(after(10.1));
    EXPECT_EQ(device.NoDataState(), kNavMsgDataStopped);

    device.events.clear();
    device.Close(ErrNone);
    EXPECT_EQ(device.events, (DeviceEvents{"resumed 2", "closed 2 0"}));
}

TEST_F(CNavMsgHostTest, TalkerFilterAndSendingWhileClosed)
{
    TestDevice device(&m_manager);
    CNMEAPacket packet;
    packet.Talker = NMEATalkerId("II");
    packet.Formatter = NMEAFormatterId("RMC");
    // A new device has no talker filter, so the "II" talker passes; once "GP" is set, only the
    // talker decides here, since the formatter stays RMC.
    EXPECT_TRUE(device.AcceptsPacket(packet));
    device.TalkerFilter = NMEATalkerId("GP");
    EXPECT_FALSE(device.AcceptsPacket(packet));
    packet.Talker = NMEATalkerId("GP");
    EXPECT_TRUE(device.AcceptsPacket(packet));

    int32_t error = -1;
    device.SendNMEAPacket(packet, error);
    EXPECT_EQ(error, ErrNavDeviceNotOpened);
    EXPECT_EQ(m_port.written, "");
}

TEST_F(CNavMsgHostTest, AHostMadeForAnUnknownProtocolThrows)
{
    // A constructor that throws gets no destructor call, so the port must not be left holding a
    // pointer to the half-built host.
    EXPECT_THROW(CNavMsgHost(&m_manager, &m_port, 7), CException);
    EXPECT_EQ(m_port.Host(), nullptr);
}

TEST(CNavMsgTransferList, RemovingAnUnlistedTransferDeletesNothing)
{
    ScopedLibrary library;
    CNavMsgTransferList list;
    auto kept = std::make_unique<CNavMsgTransfer>(nullptr);
    // The list takes ownership in Add, so a plain pointer is kept to name the entry later; it must
    // not be used after the entry is removed.
    CNavMsgTransfer* keptView = kept.get();
    CNavMsgTransfer stranger(nullptr);
    list.Add(std::move(kept));
    // The stranger lives on the stack: deleting it would be an invalid free. Remove therefore has
    // to look it up first and answer -1 when it is not listed.
    EXPECT_EQ(list.Remove(&stranger), -1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Remove(keptView), 0);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
