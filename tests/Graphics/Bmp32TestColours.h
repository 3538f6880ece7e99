// Bmp32TestColours.h: opaque pixel words (0xAARRGGBB) the drawing tests share.
#pragma once

#include <cstdint>

inline constexpr uint32_t kGrey = 0xFF808080u;
inline constexpr uint32_t kRed = 0xFFFF0000u;
inline constexpr uint32_t kBlue = 0xFF0000FFu;
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
