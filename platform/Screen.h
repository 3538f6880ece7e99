// Screen.h: the handheld's primary screen as the system reports it: its size
// in pixels (GetSystemMetrics with the screen width and height) and its
// vertical dots per inch (GetDeviceCaps of the screen's device context with
// the vertical-resolution index).
//
// On Linux the device profile's [Screen] section says (DeviceProfile.h,
// 480 x 640 at 192 dpi by default), read anew on every call: a rotation is a
// new profile, after which the window toolkit asks again.
#pragma once

#include <cstdint>

namespace platform {

struct ScreenMetrics {
    int32_t width = 0;            // pixels
    int32_t height = 0;           // pixels
    int32_t dotsPerInchY = 0;
};

ScreenMetrics GetScreenMetrics();

} // namespace platform
