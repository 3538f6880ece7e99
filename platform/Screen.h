// Screen.h: the handheld's primary screen as the system reports it: its size
// in pixels (GetSystemMetrics with the screen width and height) and its
// vertical dots per inch (GetDeviceCaps of the screen's device context with
// the vertical-resolution index).
//
// On Linux the device profile's [Screen] section says (DeviceProfile.h,
// 480 x 640 at 192 dpi by default). The profile is read once and again only
// when its file changes (another size, time or file, or another device
// root), so the metrics cost no file reading and its bad lines are logged
// once. A rotated screen (SetScreenRotated, from the display backend)
// reports width and height swapped.
#pragma once

#include <cstdint>

namespace platform {

struct ScreenMetrics {
    int32_t width = 0;            // pixels
    int32_t height = 0;           // pixels
    int32_t dotsPerInchY = 0;
};

ScreenMetrics GetScreenMetrics();

// True: the screen is turned a quarter from the profile's size (width and
// height swap). The display backend sets it when it rotates the screen and
// then sends the rotation messages. Any thread.
void SetScreenRotated(bool rotated);
bool IsScreenRotated();

} // namespace platform
