// Fuzz target InstallerRecord: the reader of the record the device's
// installer keeps beside the device root, which the desktop's installer
// wizard reads while it waits (any bytes may lie there). A record read is
// written back to the same bytes: only what the writer writes is taken.
#include "platform/installer/InstallerRecord.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::InstallerRecord record;
    if (!platform::ParseInstallerRecord(text, record)) return 0;
    Check(platform::FormatInstallerRecord(record) == text);
    platform::InstallerRecord again;
    Check(platform::ParseInstallerRecord(platform::FormatInstallerRecord(record), again));
    Check(again.reason == record.reason && again.registryKey == record.registryKey && again.state == record.state);
    return 0;
}
