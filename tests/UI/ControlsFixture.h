// ControlsFixture.h: a toolkit on a 240 x 320 screen at 96 dpi (x(n) = n),
// a visible full-screen form to put controls on, input through the headless
// display's injection, and small BMP files made on the spot.
#pragma once

#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "platform/Display.h"
#include "platform/WindowSystem.h"
#include "tests/UI/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest()
    {
        m_form.TitleLabel()->SetVisible(false);
        m_form.SetVisible(true);
        PumpQueuedMessages();
    }

    // A tap (down and up) at a screen point; time steps keep taps apart.
    void Tap(platform::PixelPoint at)
    {
        platform::InjectPen(platform::PenAction::Down, at, NextTime());
        platform::InjectPen(platform::PenAction::Up, at, NextTime());
        PumpQueuedMessages();
    }
    void Drag(platform::PixelPoint from, platform::PixelPoint to)
    {
        platform::InjectPen(platform::PenAction::Down, from, NextTime());
        platform::InjectPen(platform::PenAction::Move, to, NextTime());
        platform::InjectPen(platform::PenAction::Up, to, NextTime());
        PumpQueuedMessages();
    }
    uint32_t NextTime() { return m_time += 1000; }
    // The composed screen's pixel, 0x00RRGGBB.
    static uint32_t ScreenPixel(int32_t x, int32_t y)
    {
        return reinterpret_cast<const uint32_t*>(platform::ScreenSurface().Row(y))[x] & 0xFFFFFFu;
    }
    // A w x h 32-bit BMP of one colour (0xAARRGGBB) at the device path.
    void MakeBmp(const std::string& name, int32_t w, int32_t h, uint32_t argb)
    {
        std::string bytes;
        auto put16 = [&](uint32_t v) { bytes += static_cast<char>(v & 0xFF); bytes += static_cast<char>((v >> 8) & 0xFF); };
        auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
        const uint32_t pixels = static_cast<uint32_t>(w * h * 4);
        bytes += "BM";
        put32(14 + 40 + pixels); put32(0); put32(14 + 40);              // file header
        put32(40); put32(static_cast<uint32_t>(w)); put32(static_cast<uint32_t>(-h));  // top-down rows
        put16(1); put16(32); put32(0); put32(pixels); put32(3780); put32(3780); put32(0); put32(0);
        for (int32_t i = 0; i < w * h; ++i) put32(argb);
        m_toolkit.Device().MakeFile(name, bytes);
    }

    ScopedToolkit m_toolkit{ScreenShape{240, 320, 96}};
    CWindow m_form{CStr("Controls"), nullptr};
    CFont m_font{CStr("DejaVu Sans"), 9, 0};
    uint32_t m_time = 0;
};
