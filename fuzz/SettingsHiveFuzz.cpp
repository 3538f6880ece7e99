// Fuzz target SettingsHive: the settings record loaded from a per-user hive
// file made of the input bytes. Whatever the file holds (damage, values of
// every type and size, codes no datum has), loading ends without a crash or a
// hang and every member holds a value the program can use.
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "handheld/common/Vaerlo4Settings.h"
#include "platform/DeviceRoot.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string DeviceFolder;

void Check(bool condition)
{
    if (!condition) std::abort();
}

// Leaves nothing of an input for the next: the hive in memory, the list of
// damaged files set aside and every file the load wrote (the hive saved
// again, the damaged copy set aside, the lock). What an input allocated is
// freed before it ends, so libFuzzer does not take what the registry would
// otherwise keep until the next input for a leak and check the whole heap
// after each input.
void ForgetInput()
{
    platform::RegistryForgetCache();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(DeviceFolder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Made before the exit handler below is registered, so it goes after it.
    static const TempFolder folder("vaerlo-fuzz-settings");
    DeviceFolder = folder.OrAbort().Path();
    platform::SetDeviceRoot(DeviceFolder);
    // A damaged hive is logged at error level: thousands of lines otherwise.
    platform::SetLogSink([](void*, platform::LogLevel, std::string_view) {}, nullptr);
    SetStartupSlot(StartupSlot::HighResolutionClockInitialize, {});
    RegisterGeodesyStartup();
    LibraryInitialize();
    ForgetInput();                         // what bringing the library up read or wrote
    std::atexit([] {
        LibraryFinalize();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream hive(DeviceFolder + "/" + std::string(platform::kUserHiveFileName), std::ios::binary);
        hive.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        const CRegistryApp registry(CStr("Vaerlo\\4R Mobile"));
        const CSettings settings(registry);
        Check(settings.GPSDatum != nullptr);
        Check(settings.TrackingMode >= 0 && settings.TrackingMode <= 7);
        Check(settings.DistanceCalcMode >= 0 && settings.DistanceCalcMode <= 2);
        Check(IsValidUnitId(settings.UnitDepth) && IsValidUnitId(settings.UnitDistanceSmall) &&
              IsValidUnitId(settings.UnitDistance) && IsValidUnitId(settings.UnitSpeed));
    }
    ForgetInput();
    return 0;
}
