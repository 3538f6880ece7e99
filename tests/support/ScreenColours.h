// ScreenColours.h: the composed screen's colours, for comparing a real
// window's pixels with the headless screen.
#pragma once

#include "platform/WindowSystem.h"

#include <cstdint>
#include <vector>

// 0x00RRGGBB words, row by row from the top.
inline std::vector<uint32_t> ScreenColours()
{
    const platform::Surface& screen = platform::ScreenSurface();
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < screen.Height(); ++y)
        for (int32_t x = 0; x < screen.Width(); ++x)
            pixels.push_back(reinterpret_cast<const uint32_t*>(screen.Row(y))[x] & 0xFFFFFFu);
    return pixels;
}
