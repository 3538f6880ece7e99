// QvPixelFormat.h: the pixel formats of bitmaps and image files.
//
// A format is a number 0 to 9 into PixelFormatTable. Formats 0 to 3 are
// palette formats (their colour bits are those of the palette entries). Only
// 4, 5, 7, 8 and 9 can back a bitmap (CBmp::InitBitmapInfo); CBmp32 is 9.
// The image readers and the row conversions use the same numbers.
#pragma once

#include <cstdint>

enum TPixelFormat : int32_t {
    pfIndexed1 = 0,
    pfIndexed2 = 1,
    pfIndexed4 = 2,
    pfIndexed8 = 3,
    pfRGB555 = 4,
    pfARGB1555 = 5,
    pfRGB565 = 6,
    pfRGB888 = 7,
    pfXRGB8888 = 8,
    pfARGB8888 = 9,
};

constexpr int32_t kPixelFormatCount = 10;

// Bit counts of one format.
struct CPixelFormatInfo {
    uint8_t alphaBits;
    uint8_t redBits;
    uint8_t greenBits;
    uint8_t blueBits;
    uint8_t bitsPerPixel;
};

// Indexed by TPixelFormat.
constexpr CPixelFormatInfo PixelFormatTable[kPixelFormatCount] = {
    {0, 8, 8, 8, 1},     // pfIndexed1
    {0, 8, 8, 8, 2},     // pfIndexed2
    {0, 8, 8, 8, 4},     // pfIndexed4
    {0, 8, 8, 8, 8},     // pfIndexed8
    {0, 5, 5, 5, 16},    // pfRGB555
    {1, 5, 5, 5, 16},    // pfARGB1555
    {0, 5, 6, 5, 16},    // pfRGB565
    {0, 8, 8, 8, 24},    // pfRGB888
    {0, 8, 8, 8, 32},    // pfXRGB8888
    {8, 8, 8, 8, 32},    // pfARGB8888
};

constexpr bool IsValidPixelFormat(int32_t format)
{
    return format >= 0 && format < kPixelFormatCount;
}

// Bytes of one stored row: width x bits per pixel rounded up to whole 32-bit
// words, in 64 bits so that no width overflows. Negative widths give 0.
constexpr int64_t RowStrideBytes(int32_t width, int32_t bitsPerPixel)
{
    if (width <= 0) return 0;
    return ((static_cast<int64_t>(width) * bitsPerPixel + 31) / 8) & ~int64_t{3};
}
