// ToolkitFixture.h: the library brought up with the window toolkit on a
// headless screen of a chosen size and dpi, for one test; down again after.
#pragma once

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvUIStartup.h"
#include "QvLibC/UI/QvWindow.h"
#include "platform/DeviceProfile.h"
#include "platform/Screen.h"
#include "platform/SystemColours.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedStartupSlots.h"
#include "tests/support/TempDeviceRoot.h"


#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

struct ScreenShape {
    int32_t width = 480;
    int32_t height = 640;
    int32_t dpi = 192;
};

class ScopedToolkit {
public:
    // `more`: start-up slots of higher libraries to fill as well (the
    // geodetic database for the chart engine's forms).
    explicit ScopedToolkit(ScreenShape shape = {},
                           std::initializer_list<std::pair<StartupSlot, StartupEntry>> more = {})
        : m_profile(Profile(shape, m_device)), m_slots(Slots())
    {
        for (const auto& [slot, entry] : more) SetStartupSlot(slot, entry);
        LibraryInitialize();
    }
    ~ScopedToolkit()
    {
        PumpQueuedMessages();              // deferred deletes
        LibraryFinalize();
        platform::SetScreenRotated(false);
        platform::ResetSystemColours();
    }
    ScopedToolkit(const ScopedToolkit&) = delete;
    ScopedToolkit& operator=(const ScopedToolkit&) = delete;

    const TempDeviceRoot& Device() const { return m_device; }

private:
    static bool Profile(ScreenShape shape, const TempDeviceRoot&)
    {
        platform::DeviceProfile profile;
        profile.screenWidth = shape.width;
        profile.screenHeight = shape.height;
        profile.dotsPerInch = shape.dpi;
        return platform::SaveDeviceProfile(profile) == platform::kErrorNone;
    }
    static ScopedStartupSlots Slots()
    {
        RegisterUIStartup();               // the back buffer's factory
        return ScopedStartupSlots({{StartupSlot::InitPixelTables, {&InitPixelTables}},
                                   {StartupSlot::InitScreenMetrics, {&InitScreenMetrics}},
                                   {StartupSlot::InitColourScheme, {&InitColourScheme}},
                                   {StartupSlot::InitWindowRegistry, {&InitWindowRegistry}}});
    }

    TempDeviceRoot m_device;
    bool m_profile;
    ScopedStartupSlots m_slots;
};
