// CSerialPortList over the "COMn:" devices of the emulated handheld's
// device profile.
#include "QvLibC/Base/QvSerialPortList.h"

#include "QvLibC/Base/QvHeap.h"
#include "platform/DeviceProfile.h"
#include "tests/support/ScopedHeapRefusal.h"
#include "tests/support/TempDeviceRoot.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Puts device names into the emulated profile, lets CSerialPortList enumerate them and compares
// the records as pairs of name and number. SetSerialDevices has to run after a TempDeviceRoot is
// made and before Enumerate. The ownership tests need no profile: they fill the list with
// CountedInfo records, whose destructor raises g_deleted, and so observe when the list deletes
// what it was given.
void SetSerialDevices(const std::vector<std::string>& names)
{
    platform::DeviceProfile profile;
    for (const std::string& name : names) profile.serialPorts.push_back({name, "/dev/null"});
    ASSERT_EQ(platform::SaveDeviceProfile(profile), platform::kErrorNone);
}

std::vector<std::pair<std::string, int32_t>> Records(const CSerialPortList& list)
{
    std::vector<std::pair<std::string, int32_t>> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.emplace_back(std::string(list[i]->PortName.View()), list[i]->PortNumber);
    return out;
}

// Shared by the ownership tests, each of which sets it to 0 before creating records.
int g_deleted = 0;

class CountedInfo : public CSerialPortInfo {
public:
    ~CountedInfo() override { ++g_deleted; }
};

} // namespace

TEST(CSerialPortList, EnumeratesTheProfilesDevicesInOrder)
{
    TempDeviceRoot root;
    SetSerialDevices({"COM3:", "COM1:", "COM10:"});
    CSerialPortList list;
    list.Enumerate();
    EXPECT_EQ(Records(list), (std::vector<std::pair<std::string, int32_t>>{{"COM3:", 3}, {"COM1:", 1}, {"COM10:", 10}}));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0]->DeviceName, "COM3:");
    EXPECT_EQ(list[0]->Skip, 0);
    EXPECT_TRUE(list[0]->Present);
    // A second run appends the same three devices, so index 3 holds COM3: again.
    list.Enumerate();
    EXPECT_EQ(list.Count(), 6) << "not cleared first; duplicates allowed";
    EXPECT_EQ(list[3]->PortName, "COM3:");
}

TEST(CSerialPortList, ADeviceWithoutANumberIsSkipped)
{
    TempDeviceRoot root;
    // A name needs the prefix COM and a number that fits the port number. COM99999999999: exceeds
    // the int32_t range, COM-2: has a sign, and LPT1: has another prefix. Skipping one must not
    // end the enumeration, since COM3: still follows.
    SetSerialDevices({"COM1:", "COMX:", "COM:", "COM-2:", "COM99999999999:", "COM3:", "LPT1:"});
    CSerialPortList list;
    list.Enumerate();
    EXPECT_EQ(Records(list), (std::vector<std::pair<std::string, int32_t>>{{"COM1:", 1}, {"COM3:", 3}}));
}

TEST(CSerialPortList, NoDevicesLeavesTheListAsItWas)
{
    TempDeviceRoot root;
    CSerialPortList list;
    list.Add(new CSerialPortInfo);
    list.Enumerate();
    EXPECT_EQ(list.Count(), 1);
}

TEST(CSerialPortList, ClearingDeletesEveryRecord)
{
    g_deleted = 0;
    {
        CSerialPortList list;
        EXPECT_EQ(list.Add(new CountedInfo), 0);
        EXPECT_EQ(list.Add(new CountedInfo), 1);
        EXPECT_EQ(list.Add(new CountedInfo), 2);
        list.SetCapacity(1);
        EXPECT_EQ(g_deleted, 2) << "the records beyond the new capacity";
        list.Clear();
        EXPECT_EQ(g_deleted, 3);
        EXPECT_EQ(list.Count(), 0);
        list.Add(new CountedInfo);
    }
    EXPECT_EQ(g_deleted, 4) << "the destructor clears";
}

TEST(CSerialPortList, ARecordTheListCannotTakeIsDeleted)
{
    g_deleted = 0;
    const CHeap::OutOfMemoryCallback saved = PrivateHeap().GetOutOfMemoryCallback();
    // Without the callback a refused allocation goes straight to the exception. The heap is
    // shared, so the saved callback is put back at the end.
    PrivateHeap().SetOutOfMemoryCallback({});
    {
        CSerialPortList list;
        // Allocated before the refusal begins, so that the refused allocation is the list's and
        // not the record's.
        auto record = std::make_unique<CountedInfo>();
        {
            ScopedHeapRefusal refusal(1);   // the list's first slot array
            // The record is handed over before the list finds it has no room, so Add must delete
            // it on the way out.
            EXPECT_ANY_THROW(list.Add(std::move(record)));
        }
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(g_deleted, 1);
    }
    PrivateHeap().SetOutOfMemoryCallback(saved);
}
