/*
 * Turns the platform's serial device names into an owned list of port records. Enumerate asks for
 * the matching devices, PortNumberOf takes the number out of each name, and Add hands the finished
 * record to the list. A second Enumerate without a Clear between them appends the same devices
 * again.
 */
#include "QvLibC/Base/QvSerialPortList.h"

#include "QvLibC/Base/QvNumberConversions.h"
#include "platform/CodePage.h"
#include "platform/DeviceProfile.h"
#include "platform/Log.h"

#include <memory>
#include <string>

namespace {

constexpr const char* kSerialDeviceMask = "COM*:";
constexpr std::size_t kNumberStart = 3;      // after "COM"

// The number of "COM<n>:"; false when the middle part is no decimal number.
bool PortNumberOf(const std::string& device, int32_t& number)
{
    // "COM:" has four characters and leaves nothing between prefix and colon; "COM1:" with five is
    // the shortest name accepted.
    if (device.size() <= kNumberStart + 1) return false;
    // For "COM12:" this takes 6 - 3 - 1 = 2 characters from index 3, giving "12".
    const std::string middle = device.substr(kNumberStart, device.size() - kNumberStart - 1);
    return StrToIntTryDec(middle.c_str(), number) && number >= 0;
}

} // namespace

CSerialPortList::CSerialPortList()
    : m_records(ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow)
{
}

CSerialPortList::~CSerialPortList() { Clear(); }

void CSerialPortList::Enumerate()
{
    for (const std::string& device : platform::FindDevices(kSerialDeviceMask)) {
        int32_t number = 0;
        if (!PortNumberOf(device, number)) {
            platform::Log(platform::LogLevel::Warning,
                          "serial device \"" + platform::Cp1252ToUtf8(device) + "\" has no port number; not listed");
            continue;
        }
        auto record = std::make_unique<CSerialPortInfo>();
        record->PortName = CStr(std::string_view(device));
        record->DeviceName = record->PortName;
        record->Skip = 0;
        record->PortNumber = number;
        record->Present = true;
        Add(std::move(record));
    }
}

int32_t CSerialPortList::Add(std::unique_ptr<CSerialPortInfo> record)
{
    // The unique_ptr stays the owner during this call and lets go only once the list has the
    // pointer, so an exception here cannot leak the record.
    const int32_t index = m_records.Add(record.get());
    record.release();   // the list holds it now
    return index;
}

void CSerialPortList::SetCapacity(int32_t n) { m_records.SetCapacity(n); }
