// Fuzz target ShortcutFile: the shell's reader of shortcut files (the setup
// library reads every ".lnk" of the start menu). Any bytes give a target of
// at most kMaxShortcutTarget characters, without a line end, or no target.
#include "fuzz/FuzzDevice.h"
#include "platform/DeviceRoot.h"
#include "platform/ShellFolders.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {


void Check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzDevice("vaerlo-fuzz-shortcut");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream file(FuzzDeviceFolder() + "/x.lnk", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string target;
    if (platform::ReadShortcutTarget("\\x.lnk", target)) {
        Check(target.size() <= platform::kMaxShortcutTarget);
        Check(target.find_first_of("\r\n") == std::string::npos);
    }
    return 0;
}
