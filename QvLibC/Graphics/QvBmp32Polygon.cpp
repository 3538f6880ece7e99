// QvBmp32Polygon.cpp: CBmp32::FillPolygon, an anti-aliased even-odd fill.
//
// The polygon is scan-converted on the sub-pixel grid of QvPolygonScan.h.
// Each sub-scanline's crossings, sorted by x and taken in pairs, are spans;
// per pixel row the eight sub-scanlines add their spans into one cell a
// pixel, where each span edge at unit x puts 7 - (x & 7) into its pixel and
// x & 7 into the next. The running sum h (0..56: 7 per sub-scanline) gives
// the coverage alpha (h x 1167) >> 8 (56 maps to 255), which weights the
// colour in one BlendRowConstAlpha call per row. So coverage is quantised to
// 57 levels, and a sub-scanline covering k units of a pixel adds k - 1 of
// them (the unit grid starts at the pixel's integer coordinate).
#include "QvLibC/Graphics/QvBmp32.h"

#include "QvLibC/Base/QvGrowableArray.h"
#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Graphics/QvPolygonScan.h"
#include "QvLibC/Graphics/QvRowFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

constexpr double kUnitsPerPixel = 8.0;
constexpr int32_t kUnitShift = 3;                 // units to pixels
constexpr int32_t kUnitMask = 7;                  // unit within its pixel
constexpr int32_t kEdgeSteps = 7;                 // coverage steps a sub-scanline adds a pixel
constexpr uint32_t kCoverageScale = 1167;         // (56 x 1167) >> 8 = 255
constexpr int32_t kSubScanlinesPerRow = 8;

template <typename T>
using CHeapArray = std::unique_ptr<T[], CMemFreeDeleter>;

template <typename T>
CHeapArray<T> AllocateArray(int64_t count)
{
    const int64_t bytes = std::max<int64_t>(count, 1) * static_cast<int64_t>(sizeof(T));
    if (bytes > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
    return CHeapArray<T>(static_cast<T*>(AllocOrThrow(static_cast<int32_t>(bytes))));
}

// floor(v x 8 + 0.5), kept within the sub-pixel range.
int32_t ToSubPixel(double v)
{
    const double units = std::floor(v * kUnitsPerPixel + 0.5);
    return static_cast<int32_t>(std::clamp(units, -double{kMaxSubPixelUnit}, double{kMaxSubPixelUnit}));
}

// A crossing as one sortable key: sub-scanline in the upper half, x (never
// negative after clamping) in the lower half.
constexpr int64_t CrossingKey(int32_t x, int32_t y)
{
    return int64_t{y} << 32 | static_cast<uint32_t>(x);
}

constexpr int32_t KeyY(int64_t key)
{
    return static_cast<int32_t>(key >> 32);
}

constexpr int32_t KeyX(int64_t key)
{
    return static_cast<int32_t>(key & 0xFFFFFFFF);
}

// At most as many crossings as the edges have visible sub-scanlines, plus
// one turn a vertex.
int32_t CrossingBound(const CSubPixelPoint* points, int32_t count, int32_t lastUnitY)
{
    int64_t bound = count;
    for (int32_t i = 0; i < count; ++i) {
        const CSubPixelPoint& a = points[i];
        const CSubPixelPoint& b = points[i + 1 < count ? i + 1 : 0];
        const int64_t top = std::max(std::min(a.y, b.y), 0);
        const int64_t bottom = std::min(std::max(a.y, b.y), lastUnitY);
        bound += std::max<int64_t>(bottom - top + 1, 0);
    }
    constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max() / static_cast<int32_t>(sizeof(int64_t));
    if (bound > kMaxCount) throw std::bad_alloc();
    return static_cast<int32_t>(bound);
}

// The crossings [begin, end) of one sub-scanline.
struct CrossingList {
    int32_t begin;
    int32_t end;
};

// Per-pixel coverage sums of one pixel row, from column `first` on.
class CCoverageRow {
public:
    CCoverageRow(int32_t* cells, int32_t first, int32_t count) : m_cells(cells), m_first(first), m_count(count)
    {
        std::fill_n(m_cells, count, 0);
    }

    // A span from unit x (entering, sign +1) or to unit x (leaving, -1).
    void AddEdge(int32_t x, int32_t sign)
    {
        const int32_t cell = (x >> kUnitShift) - m_first;
        const int32_t part = x & kUnitMask;
        m_cells[cell] += sign * (kEdgeSteps - part);
        if (cell + 1 < m_count) m_cells[cell + 1] += sign * part;
    }

    // The run of coverage-weighted colour words, alpha = coverage.
    void MakeRun(uint32_t colour, uint32_t* run) const
    {
        const uint32_t rgb = colour & 0x00FFFFFFu;
        int32_t h = 0;
        for (int32_t i = 0; i < m_count; ++i) {
            h += m_cells[i];
            const uint32_t alpha = ((static_cast<uint32_t>(h) * kCoverageScale) >> 8) & 0xFFu;
            run[i] = alpha << 24 | rgb;
        }
    }

private:
    int32_t* m_cells;
    int32_t m_first;
    int32_t m_count;
};

} // namespace

void CBmp32::FillPolygon(const CPoint2D* vertices, int32_t count, uint32_t colour)
{
    const uint32_t colourAlpha = colour >> 24;
    const int32_t width = Width();
    const int32_t height = Height();
    if (colourAlpha == 0 || count < 3 || vertices == nullptr || width <= 0 || height <= 0) return;

    CHeapArray<CSubPixelPoint> points = AllocateArray<CSubPixelPoint>(count);
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y)) return;
        points[i] = CSubPixelPoint{ToSubPixel(vertices[i].x), ToSubPixel(vertices[i].y)};
    }
    const int32_t lastUnitY = static_cast<int32_t>(
        std::min<int64_t>(int64_t{height} * kSubScanlinesPerRow - 1, std::numeric_limits<int32_t>::max()));
    const int32_t lastUnitX = static_cast<int32_t>(
        std::min<int64_t>(int64_t{width} * kSubScanlinesPerRow - 1, std::numeric_limits<int32_t>::max()));
    const auto [low, high] = std::minmax_element(points.get(), points.get() + count,
                                                 [](const CSubPixelPoint& a, const CSubPixelPoint& b) {
                                                     return a.y < b.y;
                                                 });
    const int32_t minY = std::clamp(low->y, 0, lastUnitY);
    const int32_t maxY = std::clamp(high->y, 0, lastUnitY);
    if (minY >= maxY) return;

    // Crossings of every sub-scanline, sorted by sub-scanline, then x; room
    // for all of them is made before the walk.
    CGrowableArray<int64_t> crossings;
    crossings.SetCapacity(CrossingBound(points.get(), count, lastUnitY));
    AddPolygonEdges(points.get(), count, 0, lastUnitY, [&crossings, lastUnitX](int32_t x, int32_t y) {
        crossings.Add(CrossingKey(std::clamp(x, 0, lastUnitX), y));
    });
    std::sort(crossings.begin(), crossings.end());

    CHeapArray<int32_t> cells = AllocateArray<int32_t>(width);
    CHeapArray<uint32_t> run = AllocateArray<uint32_t>(width);
    const int32_t total = crossings.Count();
    int32_t cursor = 0;
    for (int32_t pixelRow = minY >> kUnitShift; pixelRow <= maxY >> kUnitShift; ++pixelRow) {
        const int32_t firstY = std::max(pixelRow * kSubScanlinesPerRow, minY);
        const int32_t lastY = std::min(pixelRow * kSubScanlinesPerRow + kSubScanlinesPerRow - 1, maxY);
        CrossingList lists[kSubScanlinesPerRow];
        int32_t listCount = 0;
        int32_t left = std::numeric_limits<int32_t>::max();
        int32_t right = std::numeric_limits<int32_t>::min();
        for (int32_t y = firstY; y <= lastY; ++y) {
            const int32_t begin = cursor;
            while (cursor < total && KeyY(crossings[cursor]) == y) ++cursor;
            lists[listCount++] = CrossingList{begin, cursor};
            if (cursor - begin >= 2) {
                left = std::min(left, KeyX(crossings[begin]));
                right = std::max(right, KeyX(crossings[cursor - 1]) + kUnitMask);
            }
        }
        if (left > right) continue;            // no sub-scanline with a span

        const int32_t first = left >> kUnitShift;
        const int32_t cellCount = std::min((right >> kUnitShift) - first + 2, width - first);
        CCoverageRow coverage(cells.get(), first, cellCount);
        for (int32_t l = 0; l < listCount; ++l)
            for (int32_t j = lists[l].begin; j + 1 < lists[l].end; j += 2) {
                coverage.AddEdge(KeyX(crossings[j]), 1);
                coverage.AddEdge(KeyX(crossings[j + 1]), -1);
            }
        coverage.MakeRun(colour, run.get());
        RowFunctions.BlendRowConstAlpha(Row(pixelRow) + first, run.get(), cellCount, colourAlpha);
    }
}
