/*
 * Fills a version record from the platform's numbers or from given ones, and builds the display
 * name from the same numbers.
 */
#include "QvLibC/Base/QvOSVersionInfo.h"

#include "QvLibC/Base/QvFormat.h"
#include "platform/SystemInfo.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kPlatformWindowsCE = 3;

} // namespace

void MakeOSVersionInfo(uint32_t platformId, uint32_t major, uint32_t minor, uint32_t build, COSVersionInfo& info)
{
    // Clearing the whole record first leaves no bytes of an earlier, longer name after the new
    // terminator.
    info = COSVersionInfo{};
    info.PlatformId = platformId;
    info.MajorVersion = major;
    info.MinorVersion = minor;
    info.BuildNumber = build;
    const CStr system = platformId == kPlatformWindowsCE ? CStr("CE") : Format("(PlatformID = %1u)", platformId);
    const CStr name = Format("Microsoft Windows %s %u.%u Build %u", system.Text(), major, minor, build);
    // The last byte is kept for the terminator: a 130-character name is copied as 127, and
    // Name[127] becomes zero.
    const std::size_t length = std::min<std::size_t>(name.View().size(), kOSNameCapacity - 1);
    std::memcpy(info.Name, name.View().data(), length);
    info.Name[length] = '\0';
}

void GetOSVersionInfo(COSVersionInfo& info)
{
    const platform::OSVersion version = platform::GetOSVersion();
    MakeOSVersionInfo(version.platformId, version.majorVersion, version.minorVersion, version.buildNumber, info);
}
