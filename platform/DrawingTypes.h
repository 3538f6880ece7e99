// DrawingTypes.h: the plain values of the handheld's drawing interface.
//
// Coordinates are whole pixels, x to the right, y down. Rectangles are edges:
// left and top inclusive, right and bottom exclusive, so (0, 0, 4, 3) covers
// 4 x 3 pixels; a rectangle with right <= left or bottom <= top is empty.
//
// Colours of device-context drawing are the device's colour values
// 0x00BBGGRR (red in the low byte). The rasteriser's 0xAARRGGBB pixel words
// are a different form; MakeColourRef and the accessors convert by name.
#pragma once

#include <algorithm>
#include <cstdint>

namespace platform {

struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct PixelSize {
    int32_t cx = 0;
    int32_t cy = 0;
};

struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// The overlap of two rectangles; an empty rectangle when they do not overlap.
inline PixelRect IntersectPixelRects(const PixelRect& a, const PixelRect& b)
{
    PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    if (r.IsEmpty()) r = PixelRect{};
    return r;
}

// 0x00BBGGRR.
using ColourRef = uint32_t;

constexpr ColourRef MakeColourRef(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<ColourRef>(red) | (static_cast<ColourRef>(green) << 8) |
           (static_cast<ColourRef>(blue) << 16);
}
constexpr uint8_t RedOf(ColourRef c) { return static_cast<uint8_t>(c); }
constexpr uint8_t GreenOf(ColourRef c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t BlueOf(ColourRef c) { return static_cast<uint8_t>(c >> 16); }

} // namespace platform
