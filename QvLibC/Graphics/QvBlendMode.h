// QvBlendMode.h: how CBmp32::Draw and CBmp32::DrawTransform combine a source
// pixel with the destination pixel (formulas in QvPixelBlends.h).
//
// The mode travels as a 32-bit unsigned argument; any value above
// bmBlendTintMask draws nothing.
#pragma once

#include <cstdint>

enum TBlendMode : uint32_t {
    bmBlendNone = 0,         // copy the whole word
    bmBlendMask = 1,         // copy where the source alpha is not 0
    bmBlendAlpha = 2,        // blend by the source alpha
    bmBlendMaxAlpha = 3,     // as 2, destination alpha = max of both (not in DrawTransform)
    bmBlendConstAlpha = 4,   // blend by source alpha x the low byte of the colour argument
    bmBlendDisabled = 5,     // grey at a quarter of the source alpha (not in DrawTransform)
    bmBlendTint = 6,         // the colour argument over the source by its alpha
    bmBlendTintMask = 7,     // as 6 where the source alpha is not 0
};

constexpr uint32_t kBlendModeCount = 8;
