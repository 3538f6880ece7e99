// QvMXJ2SourceImage.h: the image a chart is written from, its mipmap
// levels and its tiles.
//
// Pixels are 0xAARRGGBB words, rows top-down without padding. Level i + 1
// is level i halved in both directions, a remaining half pixel counting as a
// whole one (ceil(w / 2) x ceil(h / 2)), as the chart format's levels are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CMXJ2SourceImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The next mipmap level. Each pixel covers up to 2 x 2 source pixels (fewer
// at an odd right or bottom edge). It is opaque when at least half of them
// are stored opaque (QvMXJ2TileEncoder.h), and its colour is the rounded
// mean of the opaque ones, or of all of them when none is opaque, so that
// transparent margins do not darken the chart's edge.
CMXJ2SourceImage HalveMXJ2Image(const CMXJ2SourceImage& image);

// The 256 x 256 tile whose top-left pixel is (left, top); pixels outside
// the image are transparent black.
std::vector<uint32_t> ExtractMXJ2Tile(const CMXJ2SourceImage& image, int32_t left, int32_t top);
