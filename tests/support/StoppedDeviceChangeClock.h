// StoppedDeviceChangeClock.h: the clock by which kept device path
// resolutions look for changes made from outside the program (DeviceRoot.h),
// standing still for as long as the object lives until a test moves it, so
// that what a test sees does not hang on how fast the machine runs it.
#pragma once

#include "platform/DeviceRoot.h"

#include <atomic>
#include <cstdint>

class StoppedDeviceChangeClock {
public:
    StoppedDeviceChangeClock() { platform::SetDeviceChangeClock(&Now); }
    ~StoppedDeviceChangeClock() { platform::SetDeviceChangeClock(nullptr); }
    StoppedDeviceChangeClock(const StoppedDeviceChangeClock&) = delete;
    StoppedDeviceChangeClock& operator=(const StoppedDeviceChangeClock&) = delete;

    // Moves the clock on by as long as an outside change may go unnoticed.
    static void LetOutsideChangesShow() { s_now.fetch_add(platform::kOutsideChangeCheckMs); }

private:
    static int64_t Now() { return s_now.load(); }
    static inline std::atomic<int64_t> s_now{0};
};
