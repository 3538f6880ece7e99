// DeviceProfileFuzz.cpp: any text read as a device profile, then the round
// trip of the writer: a profile that has been written and read once (what
// SaveDeviceProfile keeps: the profiles that read back unchanged) reads back
// the same every time it is written again. Needs no library start-up.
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
    std::vector<std::string> third;
    const platform::DeviceProfile rewritten =
        platform::ParseDeviceProfile(platform::FormatDeviceProfile(written), third);
    if (!third.empty() || !(rewritten == written)) std::abort();
    return 0;
}
