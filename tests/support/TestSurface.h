// TestSurface.h: a top-down surface with a memory device context selected,
// for tests of device-context drawing and copies.
#pragma once

#include "platform/DeviceContext.h"
#include "platform/Surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

// Builds a top-down bitmap and a memory context that draws into it, so a test can draw through dc
// and check the result with Pixel. A failed creation or selection is recorded as a test failure
// without stopping the constructor, so either pointer may still be null afterwards.
struct TestSurface {
    TestSurface(int32_t width, int32_t height, uint16_t bitCount = 32)
    {
        platform::BitmapInfo info;
        info.header.width = width;
        info.header.height = -height;
        info.header.bitCount = bitCount;
        surface = platform::CreateDibSection(info);
        dc = platform::CreateMemoryDeviceContext();
        platform::Surface* previous = nullptr;
        EXPECT_TRUE(surface != nullptr && dc != nullptr && dc->SelectSurface(surface.get(), previous));
    }
    // 32-bit surfaces only.
    uint32_t& Pixel(int32_t x, int32_t y) { return reinterpret_cast<uint32_t*>(surface->Row(y))[x]; }
    // Goes through Pixel, so it too needs a 32-bit surface.
    void FillWords(uint32_t word)
    {
        for (int32_t y = 0; y < surface->Height(); ++y)
            for (int32_t x = 0; x < surface->Width(); ++x) Pixel(x, y) = word;
    }

    // Declared before dc, so it is destroyed after the context it is selected into.
    std::unique_ptr<platform::Surface> surface;
    std::unique_ptr<platform::DeviceContext> dc;
};
