// CNavMsgDeviceManager: ports by device path, rescans that follow the
// device profile (devices coming and going, ports kept while a host uses
// them), and the order of destruction.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgSerialPort.h"
#include "platform/DeviceProfile.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Replaces only the port list and keeps the rest of the stored profile. An existing manager
// notices the change at its next Rescan. A failed ASSERT leaves just this helper, so the calling
// test would carry on.
void SetProfileSerialPorts(const std::vector<platform::SerialPortMapping>& ports)
{
    platform::DeviceProfile profile = platform::LoadDeviceProfile();
    profile.serialPorts = ports;
    ASSERT_EQ(platform::SaveDeviceProfile(profile), platform::kErrorNone);
}

// Copies the names in the manager's own order, so comparing the result checks the order of the
// ports too.
std::vector<std::string> ManagerPortNames(const CNavMsgDeviceManager& manager)
{
    std::vector<std::string> names;
    for (const CNavMsgPort* port : manager.Ports()) names.emplace_back(port->Name().View());
    return names;
}

class CNavMsgDeviceManagerTest : public ::testing::Test {
protected:
    // Members are built in this order before the test body and destroyed in reverse after it, so
    // the library outlives both the protocols and a manager local to a test.
    ScopedLibrary m_library;
    ScopedFakeProtocols m_protocols;
};

TEST_F(CNavMsgDeviceManagerTest, GetPortIsCaseInsensitiveAndMakesAPortOnce)
{
    SetProfileSerialPorts({{"COM1:", "/dev/no-such-serial-device"}});
    CNavMsgDeviceManager manager;
    ASSERT_EQ(ManagerPortNames(manager), (std::vector<std::string>{"COM1:"}));
    EXPECT_EQ(manager.GetPort("com1:"), manager.Ports()[0]);          // the one made at construction

    // A valid name that the profile lacks still gets a port: it is marked absent, takes its number
    // 7 from the name and joins the list, so asking again in other letter case returns the same
    // object.
    CNavMsgPort* made = manager.GetPort("COM7:");
    EXPECT_EQ(manager.GetPort("cOm7:"), made);
    EXPECT_FALSE(made->IsPresent());
    EXPECT_EQ(made->PortNumber(), 7);
    EXPECT_EQ(manager.SerialPorts().size(), 2U);

    EXPECT_EQ(ExceptionMessageOf([&] { manager.GetPort("USB1:"); }),
              "QvNavMsgDeviceManager(82): Unknown error (Invalid device path)");
    // The refused path left nothing behind in the list.
    EXPECT_EQ(manager.Ports().size(), 2U);

    // An absent host device still has its port; opening it says why not.
    int32_t error = -1;
    // The error starts at -1, so the value checked next must have been written by Open.
    manager.Ports()[0]->Open(error);
    EXPECT_EQ(error, ErrDeviceNotFound);
}

TEST_F(CNavMsgDeviceManagerTest, RescanFollowsTheProfileAndKeepsPortsInUse)
{
    SetProfileSerialPorts({{"COM1:", "/dev/serial/by-id/usb-one"}, {"COM2:", "/dev/serial/by-id/usb-two"}});
    CNavMsgDeviceManager manager;
    ASSERT_EQ(ManagerPortNames(manager), (std::vector<std::string>{"COM1:", "COM2:"}));
    CNavMsgPort* used = manager.GetPort("COM2:");
    TestDevice device(&manager);
    int32_t error = -1;
    // Giving the port a device is what puts it in use, and that alone decides its fate in the
    // rescan below.
    device.SetPort(used, error);
    ASSERT_EQ(error, ErrNone);

    // An adapter plugged in, both others unplugged.
    SetProfileSerialPorts({{"COM3:", "/dev/serial/by-id/usb-three"}});
    // COM1 has no user and goes, COM2 is in use and stays though marked absent, and COM3 is new.
    manager.Rescan();
    EXPECT_EQ(ManagerPortNames(manager), (std::vector<std::string>{"COM2:", "COM3:"}));
    EXPECT_EQ(manager.GetPort("COM2:"), used);             // kept: a host uses it
    EXPECT_FALSE(used->IsPresent());

    SetProfileSerialPorts({{"COM2:", "/dev/serial/by-id/usb-two"}, {"COM3:", "/dev/serial/by-id/usb-three"}});
    // The returning device revives the existing port object: the old pointer turns present again
    // and COM2 is listed once, not twice.
    manager.Rescan();
    EXPECT_TRUE(used->IsPresent());
    EXPECT_EQ(ManagerPortNames(manager), (std::vector<std::string>{"COM2:", "COM3:"}));
}

TEST_F(CNavMsgDeviceManagerTest, DestructionClosesTheDevicesThroughTheirHostsFirst)
{
    // Declared outside the inner block so that it outlives the manager and can still be examined
    // after the destructor has run.
    FakeNavMsgPort port(nullptr, "FAKE1:");
    std::vector<std::string> events;
    {
        CNavMsgDeviceManager manager;
        auto* first = new TestDevice(&manager);
        auto* second = new TestDevice(&manager);
        manager.AddDevice(first);
        manager.AddDevice(second);
        int32_t error = -1;
        first->SetPort(&port, error);
        // Both devices share one port, so the two opens below must end in a single close, with no
        // host left on the port.
        second->SetPort(&port, error);
        first->OpenRecorded();
        second->OpenRecorded();
        ASSERT_TRUE(port.IsOpen());
    }
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.closes, 1);
    EXPECT_EQ(port.Host(), nullptr);
}

} // namespace

namespace {

CNavMsgPort* MakeFakeSimulatorPort(CNavMsgDeviceManager* manager, const CStr& name)
{
    return new FakeNavMsgPort(manager, name.Text());
}

TEST_F(CNavMsgDeviceManagerTest, SimulatorPortsComeFromTheRegisteredMakerAndGoWithTheManager)
{
    CNavMsgDeviceManager manager;
    // The maker is registered globally, not per manager, so the previous one is kept and put back
    // at the end for later tests. Clearing it first gives the case where creation throws.
    const NavMsgSimulatorPortMaker previous = SetNavMsgSimulatorPortMaker(nullptr);
    EXPECT_EQ(ExceptionMessageOf([&] { manager.CreateSimulatorPort(); }),
              "CNavMsgDeviceManager::CreateSimulatorPort: no simulator");
    SetNavMsgSimulatorPortMaker(&MakeFakeSimulatorPort);
    CNavMsgPort* simulator = manager.CreateSimulatorPort();
    // Simulator ports are kept in a list of their own and have an empty name, so the serial port
    // list stays empty.
    EXPECT_EQ(manager.SimulatorPorts(), (std::vector<CNavMsgPort*>{simulator}));
    EXPECT_TRUE(simulator->Name().IsEmpty());
    EXPECT_TRUE(manager.Ports().empty());                  // not a serial port
    SetNavMsgSimulatorPortMaker(previous);
}

} // namespace
