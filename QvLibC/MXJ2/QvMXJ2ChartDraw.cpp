// Drawing a chart's tiles into the view: the pyramid level, the tiles the
// view touches, and one blit per tile (a scaled copy where the tile lands on
// an upright rectangle, the projective transform elsewhere).
#include "QvLibC/MXJ2/QvMXJ2Chart.h"

#include "QvLibC/Geodesy/QvCalibrationPixel.h"
#include "QvLibC/Geometry/QvPolygons.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/MXJ2/QvMXJ2TilePyramid.h"
#include "QvLibC/MXJ2/QvTileManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The size of the view (tiles of the lowest level span 256 x 2^31 pixels at
// level 31, so tile spans are doubles).
struct TileRange {
    // First and last are both inclusive, so the defaults 0 and -1 describe an empty range: -1 - 0
    // + 1 = 0 columns.
    int32_t firstColumn = 0;
    int32_t lastColumn = -1;
    int32_t firstRow = 0;
    int32_t lastRow = -1;
    int32_t Columns() const { return std::max(0, lastColumn - firstColumn + 1); }
    int32_t Rows() const { return std::max(0, lastRow - firstRow + 1); }
};

// trunc((edge + 0.5) / span) clamped into [0, count - 1] (a NaN edge gives
// an empty range).
int32_t TileIndexAt(double edge, double span, int32_t lowest, int32_t highest)
{
    // Half a pixel is added because the image starts at -0.5. With a span of 256, edge 600 gives
    // 600.5 / 256 = 2.35, so tile 2. The limits are applied while the value is still a double,
    // since converting one outside the int32_t range is undefined.
    const double index = std::trunc((edge + 0.5) / span);
    if (!(index >= lowest)) return lowest;
    if (index > highest) return highest;
    return int32_t(index);
}

TileRange RangeOf(const CRectD& bounds, double span, const MXJ2Level& level)
{
    TileRange range;
    if (!(bounds.left <= bounds.right) || !(bounds.top <= bounds.bottom)) return range;   // NaN corners
    // The first index is held at 0 or above, but the last may fall to -1, which makes the range
    // empty for a view well to the left of or above the image. With a span of 256, a right bound
    // of -300 gives -1. A bound of -100 truncates to 0 and keeps column 0; the exact test in Draw
    // then decides.
    range.firstColumn = TileIndexAt(bounds.left, span, 0, level.columns - 1);
    range.lastColumn = std::min<int32_t>(level.columns - 1, TileIndexAt(bounds.right, span, -1, level.columns - 1));
    range.firstRow = TileIndexAt(bounds.top, span, 0, level.rows - 1);
    range.lastRow = std::min<int32_t>(level.rows - 1, TileIndexAt(bounds.bottom, span, -1, level.rows - 1));
    return range;
}

// One tile of the range that the view quadrilateral touches.
struct WantedTile {
    CRectD rect;            // full-resolution chart pixels (edges)
    int32_t gridIndex = 0;  // (row - first row) x columns + (column - first column)
};

// A corner of the tile grid in view pixels, converted on first use.
struct GridCorner {
    // Neighbouring tiles share this one converted value, so their common edges land on identical
    // view coordinates.
    CPoint2D view;
    bool computed = false;
};

// The first matching case wins: placeholder, then opacity, then tint. Below opacity 255 neither
// the tint nor the border clipping affects the mode, and colour carries the opacity instead of a
// tint. A tint below 0x01000000 has alpha 0 and counts as none.
uint32_t BlendModeFor(bool placeholder, bool clipToBorder, uint32_t tint, int32_t opacity, uint32_t& colour)
{
    colour = 0;
    if (placeholder) return bmBlendAlpha;
    if (opacity < 255) {
        colour = uint32_t(opacity);
        return bmBlendConstAlpha;
    }
    if (tint < 0x01000000u) return clipToBorder ? bmBlendMask : bmBlendNone;
    colour = tint;
    return clipToBorder ? bmBlendTintMask : bmBlendTint;
}

} // namespace

float SnapNearZero(float value)
{
    // Draw rounds corners up, so without the snap a corner at 0.05 would become 1 and leave the
    // view's first pixel row or column unpainted.
    return std::fabs(value) <= 0.1f ? 0.0f : value;
}

int32_t CMXJ2Chart::GetPyramidLevel(double magnification) const
{
    // The factor 0.95 moves to the next coarser level slightly early, accepting a stretch of about
    // 5%. At magnification 0.52, s is 0.494 and log2(1 / s) is 1.02, giving level 1, whose pixels
    // then appear 1.04 view pixels wide. At 0.25 the result is level 2.
    const double s = magnification * 0.95;
    if (!(s < 1.0)) return 0;   // also NaN
    const int32_t last = std::max(0, Info().LevelCount() - 1);
    const double level = std::floor(std::log(1.0 / s) / std::log(2.0));
    if (!(level < last)) return last;   // also an infinite level for m = 0
    return int32_t(level);
}

void CMXJ2Chart::GetViewQuad(const CGeodeticCalibration& view, CMXJ2ViewQuad& quad) const
{
    const double w = view.Width();
    const double h = view.Height();
    const CPoint2D viewCorners[4] = {{-0.5, -0.5}, {w - 0.5, -0.5}, {w - 0.5, h - 0.5}, {-0.5, h - 0.5}};
    for (int i = 0; i < 4; ++i) {
        CPoint2D chartPixel;
        ConvertCalibrationPixel(chartPixel, m_calibration, viewCorners[i], view);
        quad.corners[i] = {};
        quad.corners[i].x = chartPixel.x;
        quad.corners[i].y = chartPixel.y;
    }
    // The preparation needs all four corners set; Draw passes these edges to RectIntersectsQuad
    // for every tile in the range.
    PreparePolygonEdges(quad.corners, 4);
    quad.bounds = {quad.corners[0].x, quad.corners[0].y, quad.corners[0].x, quad.corners[0].y};
    for (int i = 1; i < 4; ++i) {
        quad.bounds.left = std::min(quad.bounds.left, quad.corners[i].x);
        quad.bounds.top = std::min(quad.bounds.top, quad.corners[i].y);
        quad.bounds.right = std::max(quad.bounds.right, quad.corners[i].x);
        quad.bounds.bottom = std::max(quad.bounds.bottom, quad.corners[i].y);
    }
}

void CMXJ2Chart::Draw(CTileManager& tiles, CBmp32& target, const CGeodeticCalibration& view, double magnification,
                      uint16_t viewerBit, platform::WindowHandle requester, bool clipToBorder, uint32_t tint,
                      int32_t opacity)
{
    if (opacity == 0) return;
    const CMXJ2ChartInfo& info = Info();
    if (info.Levels().Count() == 0) return;
    const int32_t levelCount = int32_t(info.Levels().Count());

    CMXJ2ViewQuad quad;
    GetViewQuad(view, quad);
    // Limited again to the levels really present, so the index into Levels() is valid.
    const int32_t levelIndex = std::min(GetPyramidLevel(magnification), levelCount - 1);
    const MXJ2Level& level = info.Levels()[uint32_t(levelIndex)];
    // Width of one tile in full-resolution chart pixels: 256 at level 0, 2048 at level 3.
    const double span = 256.0 * std::ldexp(1.0, levelIndex);
    const TileRange range = RangeOf(quad.bounds, span, level);
    const int32_t nc = range.Columns();
    const int32_t nr = range.Rows();
    // Besides ending early, this keeps nc from being 0 where it is used as a divisor below.
    if (nc == 0 || nr == 0) return;

    std::vector<CTileSlot> slots;
    std::vector<WantedTile> wanted;
    // Tiles are gathered from the bottom right to the top left, and the paint loop runs through
    // them backwards, so painting starts at the top left. Slots and wanted grow together; the same
    // index must name the same tile in both.
    for (int32_t r = range.lastRow; r >= range.firstRow; --r) {
        for (int32_t c = range.lastColumn; c >= range.firstColumn; --c) {
            // Tiles in the last column and row end at the image edge. For a width of 600 at level
            // 0, column 2 runs from 511.5 to 599.5.
            const CRectD rect = {c * span - 0.5, r * span - 0.5, std::min((c + 1) * span, double(info.Width())) - 0.5,
                                 std::min((r + 1) * span, double(info.Height())) - 0.5};
            if (!RectIntersectsQuad(rect, 4, quad.corners)) continue;
            CTileSlot slot;
            // Tiles are numbered row by row from the level's first tile: with firstTile 20 and 5
            // columns, row 2, column 3 is tile 20 + 10 + 3 = 33.
            slot.Key = GetMXJ2TileKey(info.TileIndex(), level.firstTile + uint32_t(r) * level.columns + uint32_t(c));
            slots.push_back(slot);
            wanted.push_back({rect, (r - range.firstRow) * nc + (c - range.firstColumn)});
        }
    }
    // A grid of nc x nr tiles has one more corner than tiles in each direction.
    std::vector<GridCorner> grid(size_t(nc + 1) * size_t(nr + 1));

    tiles.RequestTiles(this, info.FileName(), slots.data(), int32_t(slots.size()), viewerBit, requester);
    m_viewerBits |= viewerBit;
    // The destructor runs at every exit from here on, so the bitmaps the slots point to are used
    // before Unlock and not after it.
    struct UnlockAtEnd {
        CTileManager& tiles;
        ~UnlockAtEnd() { tiles.Unlock(); }
    } unlockAtEnd{tiles};

    // The first tile to ask for a corner converts it and the others reuse it. This relies on index
    // and chart coordinates always naming the same grid point. The returned reference stays valid
    // because the grid is not resized.
    auto corner = [&](int32_t index, double chartX, double chartY) -> const CPoint2D& {
        GridCorner& point = grid[size_t(index)];
        if (!point.computed) {
            CPoint2D converted;
            ConvertCalibrationPixel(converted, view, {chartX, chartY}, m_calibration);
            point.view = {SnapNearZero(float(converted.x)), SnapNearZero(float(converted.y))};
            point.computed = true;
        }
        return point.view;
    };

    for (size_t k = slots.size(); k-- > 0;) {
        const CTileSlot& slot = slots[k];
        const bool placeholder = slot.Bitmap == nullptr;
        if (placeholder && !slot.NotLoaded) continue;   // queued; drawn when it has arrived
        if (clipToBorder && slot.AllTransparent) continue;
        CBmp32& bitmap = placeholder ? tiles.Placeholder() : *slot.Bitmap;

        const WantedTile& tile = wanted[k];
        // A corner row has nc + 1 entries against nc tiles, so the index shifts by one for each
        // row above. With nc = 3, the tile in row 1, column 2 has gridIndex 5 and top-left corner
        // 5 + 5 / 3 = 6; its bottom-left corner is 6 + 4 = 10.
        const int32_t p = tile.gridIndex + tile.gridIndex / nc;
        const CPoint2D topLeft = corner(p, tile.rect.left, tile.rect.top);
        const CPoint2D topRight = corner(p + 1, tile.rect.right, tile.rect.top);
        const CPoint2D bottomLeft = corner(p + nc + 1, tile.rect.left, tile.rect.bottom);
        const CPoint2D bottomRight = corner(p + nc + 2, tile.rect.right, tile.rect.bottom);

        uint32_t colour = 0;
        const uint32_t mode = BlendModeFor(placeholder, clipToBorder, tint, opacity, colour);

        // Whole-pixel corners decide whether the tile lands upright.
        const double xtl = std::ceil(topLeft.x), ytl = std::ceil(topLeft.y);
        const double xtr = std::ceil(topRight.x), ytr = std::ceil(topRight.y);
        const double xbl = std::ceil(bottomLeft.x), ybl = std::ceil(bottomLeft.y);
        const double xbr = std::ceil(bottomRight.x), ybr = std::ceil(bottomRight.y);
        // The last two conditions send mirrored tiles, and those rounded to no width or height, to
        // the transform. NaN corners fail the comparisons and go there too.
        const bool upright = ytl == ytr && ybl == ybr && xtl == xbl && xtr == xbr && xtl < xbr && ytl < ybr;
        if (upright) {
            const CRectD source = {-0.5, -0.5, bitmap.Width() - 0.5, bitmap.Height() - 0.5};
            // Rounding up selects the pixels whose centres lie from the left edge up to the right
            // one. A tile from 10.3 to 20.3 fills pixels 11 to 20, and its right neighbour starts
            // at 21, so there is neither gap nor overlap.
            bitmap.Draw(target, {xtl - 0.5, ytl - 0.5, xbr - 0.5, ybr - 0.5}, source, mode, colour);
        } else {
            const CRectI source = {0, 0, bitmap.Width(), bitmap.Height()};
            // Takes the unrounded corners, in order around the tile: bottom right comes before
            // bottom left.
            bitmap.DrawTransform(target, source, topLeft, topRight, bottomRight, bottomLeft, mode, colour);
        }
    }
}
