// DeviceProfileFuzz.cpp: any text read as a device profile, then the round
// trip of the writer: the profile read, written and read again is the same
// profile without a problem (SaveDeviceProfile keeps only such profiles), and
// so is every later round. Needs no library start-up.
#include "platform/DeviceProfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const platform::DeviceProfile read = platform::ParseDeviceProfile(text, problems);
    std::vector<std::string> again;
    const platform::DeviceProfile written = platform::ParseDeviceProfile(platform::FormatDeviceProfile(read), again);
    if (!again.empty() || !(written == read)) std::abort();
    std::vector<std::string> third;
    const platform::DeviceProfile rewritten =
        platform::ParseDeviceProfile(platform::FormatDeviceProfile(written), third);
    if (!third.empty() || !(rewritten == written)) std::abort();
    return 0;
}
