// QvPixelBlends.h: the per-pixel formulas of the rasteriser's blend modes.
//
// Pixels and colours are 32-bit words 0xAARRGGBB (alpha 255 opaque). Every
// formula works on the blue, green and red bytes separately in unsigned
// integers and, unless it says otherwise, leaves the destination's alpha
// byte as it was. Blends divide by a shift, not by 255: alpha weights out of
// 255 shift by 8, weights out of 65025 (255 x 255) shift by 16. So an opaque
// white source over anything gives 254, and a colour of alpha 0 still lowers
// every non-zero channel by one. Devices showed exactly these values; keep
// the shifts.
//
// The row functions (QvRowFunctions.h) loop over these; the scaled and
// transformed blits apply them pixel by pixel. One formula, one place.
#pragma once

#include <algorithm>
#include <cstdint>

namespace PixelBlend {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;

constexpr uint32_t Alpha(uint32_t word) { return word >> 24; }

// Applies channel(dstByte, srcByte) to blue, green and red and keeps the
// alpha byte of `keepAlphaFrom`.
template <typename Channel>
constexpr uint32_t MapChannels(uint32_t dst, uint32_t src, uint32_t keepAlphaFrom, Channel channel)
{
    uint32_t out = keepAlphaFrom & kAlphaMask;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t d = (dst >> shift) & 0xFFu;
        const uint32_t s = (src >> shift) & 0xFFu;
        out |= (channel(d, s) & 0xFFu) << shift;
    }
    return out;
}

// dst x (255 - a) + src x a, shifted by 8: the alpha blend of weight a (0..255).
// Red and blue share one multiplication: each channel's sum is at most
// 255 x 255 < 2^16, so the two 16-bit lanes never carry into each other and
// the result is that of three separate channels.
constexpr uint32_t BlendByAlpha(uint32_t dst, uint32_t src, uint32_t a)
{
    const uint32_t na = 255u - a;
    const uint32_t redBlue = (((dst & 0x00FF00FFu) * na + (src & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    const uint32_t green = (((dst & 0x0000FF00u) * na + (src & 0x0000FF00u) * a) >> 8) & 0x0000FF00u;
    return (dst & kAlphaMask) | redBlue | green;
}

// dst x (65025 - w) + src x w, shifted by 16: weight w = k x alpha (0..65025).
constexpr uint32_t BlendByWeight(uint32_t dst, uint32_t src, uint32_t w)
{
    return MapChannels(dst, src, dst, [w](uint32_t d, uint32_t s) {
        return (d * (65025u - w) + s * w) >> 16;
    });
}

// Mode 0 (bmBlendNone): the source word, alpha included.
constexpr uint32_t Copy(uint32_t, uint32_t src, uint32_t) { return src; }

// Mode 1 (bmBlendMask): the source word where its alpha is not 0.
constexpr uint32_t CopyMasked(uint32_t dst, uint32_t src, uint32_t)
{
    return src > kColourMask ? src : dst;
}

// Mode 2 (bmBlendAlpha): blend by the source's alpha.
constexpr uint32_t AlphaBlend(uint32_t dst, uint32_t src, uint32_t)
{
    return BlendByAlpha(dst, src, Alpha(src));
}

// Mode 3 (bmBlendMaxAlpha): destination alpha = the larger of both, then as mode 2.
constexpr uint32_t MaxAlpha(uint32_t dst, uint32_t src, uint32_t)
{
    const uint32_t a = std::max(Alpha(dst), Alpha(src));
    return (BlendByAlpha(dst, src, Alpha(src)) & kColourMask) | (a << 24);
}

// Mode 4 (bmBlendConstAlpha): k = low byte of c; weight k x source alpha.
constexpr uint32_t ConstAlpha(uint32_t dst, uint32_t src, uint32_t c)
{
    return BlendByWeight(dst, src, (c & 0xFFu) * Alpha(src));
}

// Mode 5 (bmBlendDisabled): the source's grey at a quarter of its alpha.
// a <= 63, so g + dst x (255 - a) <= 255 x 255 and the result stays a byte.
constexpr uint32_t Disabled(uint32_t dst, uint32_t src, uint32_t)
{
    const uint32_t a = Alpha(src) >> 2;
    const uint32_t sum = ((src >> 16) & 0xFFu) + ((src >> 8) & 0xFFu) + (src & 0xFFu);
    const uint32_t g = sum * a / 3u;
    return MapChannels(dst, 0, dst, [a, g](uint32_t d, uint32_t) { return (g + d * (255u - a)) >> 8; });
}

// Mode 6 (bmBlendTint): the colour c over the source by c's alpha; the
// source's own alpha is ignored.
constexpr uint32_t Tint(uint32_t dst, uint32_t src, uint32_t c)
{
    const uint32_t a = Alpha(c);
    return MapChannels(src, c, dst, [a](uint32_t s, uint32_t k) { return (k * a + s * (255u - a)) >> 8; });
}

// Mode 7 (bmBlendTintMask): as mode 6 where the source's alpha is not 0.
constexpr uint32_t TintMasked(uint32_t dst, uint32_t src, uint32_t c)
{
    return Alpha(src) != 0 ? Tint(dst, src, c) : dst;
}

// Colour c blended onto a pixel with an extra weight k (0..255): the
// anti-aliased edge of a line or circle.
constexpr uint32_t Weighted(uint32_t dst, uint32_t c, uint32_t k)
{
    return BlendByWeight(dst, c, k * Alpha(c));
}

// Colour fill of a run or column: the colour itself (alpha included) when
// opaque, else blended by its alpha with the destination alpha kept.
constexpr uint32_t Fill(uint32_t dst, uint32_t c)
{
    return Alpha(c) == 255u ? c : BlendByAlpha(dst, c, Alpha(c));
}

} // namespace PixelBlend
