// SerialFormsFixture.h: the main-window fixture with a settings record and
// a device whose serial ports the test chooses: COM1 a pseudo-terminal (a
// port that opens, with the rates a terminal takes), others host devices
// that do not exist (present in the device list, but they cannot be opened,
// so no rate is settable). Taps at a point of a control, and the text ink
// of a control on the screen sorted into red and standard (black) pixels.
#pragma once

#include "handheld/common/Vaerlo4Settings.h"

#include "QvLibC/UI/QvControl.h"
#include "platform/DeviceProfile.h"
#include "platform/Display.h"
#include "platform/Surface.h"
#include "platform/WindowSystem.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/handheld/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class SerialFormsFixture : public MainWindowFixture {
protected:
    // The device's serial ports: COM1 is the pseudo-terminal, any other
    // number a device that cannot be opened.
    void SetSerialPorts(const std::vector<int32_t>& numbers)
    {
        ASSERT_TRUE(m_pty.Ok());
        platform::DeviceProfile profile = platform::LoadDeviceProfile();
        profile.serialPorts.clear();
        for (const int32_t n : numbers) {
            std::string name = "COM";
            name += std::to_string(n);
            name += ":";
            profile.serialPorts.push_back({name, n == 1 ? m_pty.SlavePath() : "/dev/no-such-serial-device"});
        }
        ASSERT_EQ(platform::SaveDeviceProfile(profile), platform::kErrorNone);
    }

    // A settings record holding this port and rate.
    CSettings& StoredSettings(int32_t port, int32_t baudRate)
    {
        m_settings = std::make_unique<CSettings>(*m_registry);
        m_settings->SetPort(port);
        m_settings->SetBaudrate(baudRate);
        return *m_settings;
    }

    // A tap at (dx, dy) of a control as the screen shows it; queued only.
    void QueueTapAt(const CControl& control, int32_t dx, int32_t dy)
    {
        const platform::PixelPoint o = control.GetOrigin();
        const platform::PixelRect window = platform::GetWindowRect(const_cast<CControl&>(control).GetWindowHandle());
        const platform::PixelPoint at{window.left + o.x + dx, window.top + o.y + dy};
        platform::InjectPen(platform::PenAction::Down, at, m_penTime += 1000);
        platform::InjectPen(platform::PenAction::Up, at, m_penTime += 1000);
    }

    // Text pixels inside a control on the screen: strongly red ones and
    // dark ones, with the leftmost and rightmost column of each.
    struct TextInk {
        int32_t red = 0, dark = 0;
        int32_t redLeft = 1 << 30, redRight = -1, darkLeft = 1 << 30, darkRight = -1;
    };
    static TextInk InkOf(const CControl& control)
    {
        TextInk ink;
        const platform::PixelPoint o = control.GetOrigin();
        const platform::PixelRect window = platform::GetWindowRect(const_cast<CControl&>(control).GetWindowHandle());
        const platform::Surface& screen = platform::ScreenSurface();
        for (int32_t y = 2; y < control.Height() - 2; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(screen.Row(window.top + o.y + y));
            for (int32_t x = 2; x < control.Width() - 2; ++x) {
                const uint32_t p = row[window.left + o.x + x];
                const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (r > 160 && g < 90 && b < 90) {
                    ++ink.red;
                    ink.redLeft = std::min(ink.redLeft, x);
                    ink.redRight = std::max(ink.redRight, x);
                } else if (r < 90 && g < 90 && b < 90) {
                    ++ink.dark;
                    ink.darkLeft = std::min(ink.darkLeft, x);
                    ink.darkRight = std::max(ink.darkRight, x);
                }
            }
        }
        return ink;
    }

    PseudoTerminal m_pty;
    std::unique_ptr<CSettings> m_settings;
};
