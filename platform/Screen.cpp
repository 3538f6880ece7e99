#include "platform/Screen.h"

#include "platform/DeviceProfile.h"

namespace platform {

ScreenMetrics GetScreenMetrics()
{
    const DeviceProfile profile = LoadDeviceProfile();
    return ScreenMetrics{profile.screenWidth, profile.screenHeight, profile.dotsPerInch};
}

} // namespace platform
