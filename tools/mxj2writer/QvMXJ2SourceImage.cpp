/*
 * Averages blocks of 2 x 2 pixels, opaque and transparent ones apart, to shrink an image, and cuts
 * tiles of fixed size out of one.
 */
#include "tools/mxj2writer/QvMXJ2SourceImage.h"

#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "tools/mxj2writer/QvMXJ2TileEncoder.h"

#include <algorithm>
#include <cstddef>

CMXJ2SourceImage HalveMXJ2Image(const CMXJ2SourceImage& image)
{
    CMXJ2SourceImage half;
    half.width = (image.width + 1) / 2;
    half.height = (image.height + 1) / 2;
    half.pixels.resize(static_cast<size_t>(half.width) * half.height);
    for (int32_t y = 0; y < half.height; ++y) {
        for (int32_t x = 0; x < half.width; ++x) {
            uint32_t sums[2][3] = {};          // [opaque?][blue, green, red]
            uint32_t counts[2] = {};
            for (int32_t dy = 0; dy < 2; ++dy) {
                for (int32_t dx = 0; dx < 2; ++dx) {
                    const int32_t sx = 2 * x + dx, sy = 2 * y + dy;
                    // Past an odd edge there is no pixel to add; the one at dx = dy = 0 exists in
                    // every case, so total is at least 1.
                    if (sx >= image.width || sy >= image.height) continue;
                    const uint32_t p = image.At(sx, sy);
                    const int opaque = IsStoredOpaque(p) ? 1 : 0;
                    for (int32_t c = 0; c < 3; ++c) sums[opaque][c] += (p >> (8 * c)) & 0xFF;
                    ++counts[opaque];
                }
            }
            const uint32_t total = counts[0] + counts[1];
            const int from = counts[1] > 0 ? 1 : 0;
            // One opaque pixel of four gives 2 < 4: the result is transparent but keeps that
            // pixel's colour.
            uint32_t pixel = counts[1] * 2 >= total ? 0xFF000000u : 0u;
            // The group picked by from is not empty, so the division is defined; adding half
            // rounds, as in (3 + 1) / 2 = 2.
            for (int32_t c = 0; c < 3; ++c)
                pixel |= ((sums[from][c] + counts[from] / 2) / counts[from]) << (8 * c);
            half.pixels[static_cast<size_t>(y) * half.width + x] = pixel;
        }
    }
    return half;
}

std::vector<uint32_t> ExtractMXJ2Tile(const CMXJ2SourceImage& image, int32_t left, int32_t top)
{
    std::vector<uint32_t> tile(kMXJ2TilePixels, 0);
    // Needs left and top inside the image; at image width 600 and left 512, 88 columns are copied.
    const int32_t width = std::min(kMXJ2TileSize, image.width - left);
    const int32_t height = std::min(kMXJ2TileSize, image.height - top);
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(image.pixels.begin() + static_cast<ptrdiff_t>(top + y) * image.width + left, width,
                    tile.begin() + static_cast<ptrdiff_t>(y) * kMXJ2TileSize);
    return tile;
}
