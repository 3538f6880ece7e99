// RegistryHiveFuzz.cpp: any text read as a registry hive file; a hive that
// reads is written again and must read back to the same text.
#include "platform/RegistryHive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::RegistryNode root;
    std::string problem;
    if (!platform::ParseRegistryHive(text, root, problem)) return 0;
    const std::string written = platform::FormatRegistryHive(root, "fuzz");
    platform::RegistryNode back;
    if (!platform::ParseRegistryHive(written, back, problem)) std::abort();
    if (platform::FormatRegistryHive(back, "fuzz") != written) std::abort();
    return 0;
}
