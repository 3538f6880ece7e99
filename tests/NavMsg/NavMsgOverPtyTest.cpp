// The instrument link end to end over a pseudo-terminal: a device attached
// through the device manager to "COM1:", speaking the real NMEA 0183
// protocol, receives the sentences written into the pty; the port closes
// with the last device and leaves no descriptor open.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/ProcessResources.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/NavMsg/support/ScopedNavMsgProtocols.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(NavMsgOverPty, ARealNMEADeviceReceivesThePtysSentencesAndClosesThePort)
{
    ScopedLibrary library;
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    pty.Register("COM1:");
    ScopedNMEAProtocol nmea(&MakeConnectAtOnce);
    const int before = DescriptorsOn(pty.SlavePath());                  // the test's own slave end

    {
        CNavMsgDeviceManager manager;
        auto* gps = new TestDevice(&manager);
        auto* second = new TestDevice(&manager);
        manager.AddDevice(gps);
        manager.AddDevice(second);
        int32_t error = -1;
        gps->SetPort(manager.GetPort("COM1:"), error);
        ASSERT_EQ(error, ErrNone);
        second->SetPort(manager.GetPort("com1:"), error);
        ASSERT_EQ(error, ErrNone);
        gps->OpenRecorded();
        second->OpenRecorded();
        ASSERT_EQ(gps->OpenState(), kNavMsgDeviceOpen);
        EXPECT_EQ(DescriptorsOn(pty.SlavePath()), before + 1);

        pty.Send("$GPGLL,5222.500,N,00453.250,E,123519,A,A*4D\r\n"
                 "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
                 "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
        ASSERT_TRUE(PumpUntil([&] { return gps->formatters.size() >= 2; }));
        EXPECT_EQ(gps->formatters, (std::vector<uint32_t>{NMEAFormatterId("GLL"), NMEAFormatterId("RMC")}));
        EXPECT_EQ(second->formatters, gps->formatters);

        gps->Close(ErrNone);
        EXPECT_EQ(DescriptorsOn(pty.SlavePath()), before + 1);       // the second device still uses it
        second->Close(ErrNone);
        EXPECT_EQ(DescriptorsOn(pty.SlavePath()), before);
    }
    EXPECT_EQ(DescriptorsOn(pty.SlavePath()), before);
}

} // namespace
