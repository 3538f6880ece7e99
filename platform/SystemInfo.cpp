/*
 * Answers each query by loading the device profile and copying fields of its system description
 * into the result; nothing is kept here between calls.
 */
#include "platform/SystemInfo.h"

#include "platform/DeviceProfile.h"

namespace platform {

ProcessorInfo GetProcessorInfo()
{
    // The casts below keep only the low 16 bits of level and revision: 65537 would give 1.
    const SystemDescription system = LoadDeviceProfile().system;
    return ProcessorInfo{system.processorArchitecture, system.processorName,
                         static_cast<uint16_t>(system.processorLevel), static_cast<uint16_t>(system.processorRevision),
                         system.processorCount};
}

uint32_t GetTotalPhysicalMemory()
{
    return LoadDeviceProfile().system.totalPhysicalMemory;
}

OSVersion GetOSVersion()
{
    const SystemDescription system = LoadDeviceProfile().system;
    return OSVersion{system.platformId, system.majorVersion, system.minorVersion, system.buildNumber};
}

} // namespace platform
