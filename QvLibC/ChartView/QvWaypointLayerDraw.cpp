// The waypoint layer's painters. Sections: text lines (measuring, placing,
// drawing); one waypoint; the two layer walks; drawn-entry pixels.
//
// R(n) and V(n) are n screen units across and down (ScaleX, ScaleY).
#include "QvLibC/ChartView/QvWaypointLayer.h"

#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/ChartView/QvOverlayPoints.h"
#include "QvLibC/Geometry/QvDoubleToInteger.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Graphics/QvBlendMode.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvDrawnObjectList.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointType.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "platform/DeviceContext.h"
#include "platform/TextDrawing.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr int32_t kWaypointLineCount = 3;
// Black at alpha 0x1F of 0xFF, about 12 %, so the chart under the box still shows.
constexpr uint32_t kWaypointBoxFill = 0x1F000000;   // the editable waypoint's shade in the waypoint tool
constexpr int32_t kWaypointMinHitUnits = 16;

// One text line of a waypoint: its text, font and colour, and the box it
// is drawn in (pixels, right and bottom exclusive).
struct WaypointTextLine {
    // Borrowed from the waypoint's own strings, so a line must not outlive the waypoint it was
    // collected from.
    const CStr* text = nullptr;
    platform::Font* font = nullptr;
    platform::ColourRef colour = 0;
    int32_t width = 0;    // measured text
    int32_t height = 0;
    CRectI box;
};

// Filled in three steps that must run in this order: WaypointCollectLines sets the lines and
// count, WaypointMeasureLines the sizes and wrapped, WaypointPlaceLines the boxes and horizontal.
// Entries from count on are unused, and a fresh block draws nothing.
struct WaypointTextBlock {
    WaypointTextLine lines[kWaypointLineCount];
    int32_t count = 0;
    bool wrapped = false;
    uint32_t horizontal = platform::kDrawTextLeft;
};

platform::ColourRef WaypointArgbToColourRef(uint32_t argb)
{
    // The alpha byte is dropped: 0xFF112233 gives red 0x11, green 0x22, blue 0x33.
    return platform::MakeColourRef(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                   static_cast<uint8_t>(argb));
}

// Integer rectangle (pixel edges, right and bottom exclusive) as the
// rasteriser's pixel coordinates.
CRectD WaypointEdgesToPixels(const CRectI& rect)
{
    // Pixel centres lie at whole numbers, so the edge before pixel n is n - 0.5: edges 10 to 20,
    // which cover pixels 10 to 19, become 9.5 to 19.5.
    return {rect.left - 0.5, rect.top - 0.5, rect.right - 0.5, rect.bottom - 0.5};
}

// Pairs DCCreate with DCRelease (kept or temporary device context).
class WaypointDCLease {
public:
    explicit WaypointDCLease(CBmp32& bitmap) : m_bitmap(bitmap), m_dc(bitmap.DCCreate()) {}
    ~WaypointDCLease() { m_bitmap.DCRelease(); }
    WaypointDCLease(const WaypointDCLease&) = delete;
    WaypointDCLease& operator=(const WaypointDCLease&) = delete;
    // Dereferenced without a test, so a lease may only be taken on a bitmap that has pixels;
    // WaypointDrawText checks Handle() first.
    platform::DeviceContext& DC() const { return *m_dc; }

private:
    CBmp32& m_bitmap;
    platform::DeviceContext* m_dc;
};

// DrawText on the target with the font, colour and a transparent
// background, all put back afterwards; no prefix processing.
void WaypointDrawText(CBmp32& target, const WaypointTextLine& line, platform::PixelRect& rect, uint32_t flags)
{
    // On this return rect stays as the caller set it, so a measuring call then yields the whole
    // limit as width and a height of 0.
    if (target.Handle() == nullptr) return;   // no pixels: no device context either
    const WaypointDCLease lease(target);
    platform::DeviceContext& dc = lease.DC();
    platform::Font* previousFont = dc.SelectFont(line.font);
    const platform::ColourRef previousColour = dc.SetTextColour(line.colour);
    const platform::BackgroundMode previousMode = dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    const std::u16string_view wide(line.text->WideText(), static_cast<std::size_t>(line.text->Length()));
    platform::DrawText(dc, wide, rect, flags | platform::kDrawTextNoPrefix);
    // Put back before the lease's destructor releases the device context, since a kept one would
    // carry the changed settings on to its next user.
    dc.SetBackgroundMode(previousMode);
    dc.SetTextColour(previousColour);
    dc.SelectFont(previousFont);
}

// -- text lines --

// The lines the waypoint shows at size step `step`: name, label text and
// subname, each with its family's step font; a line needs its font and a
// text.
WaypointTextBlock WaypointCollectLines(const CWaypoint& waypoint, int32_t step)
{
    const CWaypointType& type = waypoint.Type();
    const CStr* texts[kWaypointLineCount] = {&waypoint.GetName(), &waypoint.GetLabelText(), &waypoint.GetSubName()};
    WaypointTextBlock block;
    // The line number doubles as the family number. Lines left out leave no gap: with a name and a
    // subname but no label text, they fill entries 0 and 1 and count is 2.
    for (int32_t k = 0; k < kWaypointLineCount; ++k) {
        const CWaypointFontFamily& family = type.FontFamily(static_cast<CWaypointType::Family>(k));
        if (step >= family.fontCount || family.fonts[static_cast<std::size_t>(step)] == nullptr) continue;
        if (texts[k]->IsEmpty()) continue;
        WaypointTextLine& line = block.lines[block.count++];
        line.text = texts[k];
        line.font = family.fonts[static_cast<std::size_t>(step)]->Handle();
        line.colour = WaypointArgbToColourRef(family.colour);
    }
    return block;
}

bool WaypointStepHasFont(const CWaypointType& type, int32_t step)
{
    // Looks at the fonts only, not at the texts, so a true result can still be followed by an
    // empty block.
    for (int32_t k = 0; k < kWaypointLineCount; ++k) {
        const CWaypointFontFamily& family = type.FontFamily(static_cast<CWaypointType::Family>(k));
        if (step < family.fontCount && family.fonts[static_cast<std::size_t>(step)] != nullptr) return true;
    }
    return false;
}

// Single-line extents; when a line is wider than the limit, every line is
// measured again word-wrapped within the limit.
void WaypointMeasureLines(CBmp32& target, WaypointTextBlock& block, int32_t maxWidth)
{
    bool tooWide = false;
    for (int32_t i = 0; i < block.count; ++i) {
        WaypointTextLine& line = block.lines[i];
        platform::PixelSize size;
        target.GetTextExtent(*line.text, line.font, size);
        line.width = size.cx;
        line.height = size.cy;
        // A limit below 1 never sets the flag, so the single-line sizes stand.
        if (maxWidth >= 1 && size.cx > maxWidth) tooWide = true;
    }
    if (!tooWide) return;
    // One flag governs the layout of the whole block, so short lines are measured again too: with
    // a limit of 80, widths 60 and 120 both get wrapped sizes.
    block.wrapped = true;
    for (int32_t i = 0; i < block.count; ++i) {
        WaypointTextLine& line = block.lines[i];
        platform::PixelRect rect{0, 0, maxWidth, 0};
        WaypointDrawText(target, line, rect, platform::kDrawTextCalcRect | platform::kDrawTextWordBreak);
        line.width = rect.right - rect.left;
        line.height = rect.bottom - rect.top;
    }
}

// Places the line boxes around the symbol by the label position (0 to 8:
// column k / 3 left, centre, right; row k mod 3 above, middle, below) and
// sets the block's horizontal alignment.
void WaypointPlaceLines(WaypointTextBlock& block, const CRectI& symbol, int32_t labelPosition)
{
    // Example with unscaled units: a symbol at 100..116 by 200..216 and position 7 give column 2,
    // row 1. The centre is 108, 208, so boxes start at x = 108 + 8 + 2 = 118; two lines of height
    // 12 start at y = 208 - 12 = 196 and 208.
    const int32_t halfWidth = (symbol.right - symbol.left) / 2;
    const int32_t halfHeight = (symbol.bottom - symbol.top) / 2;
    const int32_t cx = symbol.left + halfWidth;
    const int32_t cy = symbol.top + halfHeight;
    const int32_t gap = ScaleX(2);
    // Keeps column within 0..2, which the alignment table below relies on: -1 is treated as 0
    // (left, above) and 9 as 8 (right, below).
    const int32_t position = std::clamp(labelPosition, 0, 8);
    const int32_t column = position / 3;
    const int32_t row = position % 3;

    int32_t blockHeight = 0;
    for (int32_t i = 0; i < block.count; ++i) blockHeight += block.lines[i].height;
    int32_t top = 0;
    if (row == 0) top = cy - halfHeight - gap - blockHeight;
    else if (row == 1) top = cy - blockHeight / 2;
    else top = cy + halfHeight + gap;

    static constexpr uint32_t kAlignByColumn[] = {platform::kDrawTextRight, platform::kDrawTextCentre,
                                                  platform::kDrawTextLeft};
    // Text is aligned towards the symbol: a block to its left is right-aligned, one to its right
    // left-aligned.
    block.horizontal = kAlignByColumn[column];
    for (int32_t i = 0; i < block.count; ++i) {
        WaypointTextLine& line = block.lines[i];
        // The box is a little wider than the text. In the side columns the alignment leaves that
        // slack on the side away from the symbol.
        const int32_t width = line.width + ScaleX(4);
        int32_t left = 0;
        if (column == 0) left = cx - halfWidth - gap - width;
        else if (column == 1) left = cx - width / 2;
        else left = cx + halfWidth + gap;
        line.box = {left, top, left + width, top + line.height};
        top += line.height;
    }
}

void WaypointDrawLines(CBmp32& target, const WaypointTextBlock& block)
{
    // Has to agree with how the lines were measured, or the text would not fit its box. Vertical
    // centring works only together with the single-line flag.
    const uint32_t layout = block.wrapped ? platform::kDrawTextWordBreak
                                          : platform::kDrawTextSingleLine | platform::kDrawTextVCentre;
    for (int32_t i = 0; i < block.count; ++i) {
        const WaypointTextLine& line = block.lines[i];
        platform::PixelRect rect{line.box.left, line.box.top, line.box.right, line.box.bottom};
        WaypointDrawText(target, line, rect, layout | block.horizontal);
    }
}

// -- one waypoint --

// The size step for the view scale, or -1 when the waypoint is not to be
// drawn (beyond the smallest step and not selected in this view).
int32_t WaypointSizeStep(const CWaypointLayerView& view, const CWaypoint& waypoint)
{
    const CWaypointType& type = waypoint.Type();
    const int32_t step = type.GetSymbolSizeIndex(static_cast<float>(view.viewScale), waypoint.FullSizeScale());
    if (step >= 0) return step;
    // The waypoint's own mark decides here, not the look's selected flag, so a waypoint that is
    // merely to be framed still disappears beyond the smallest size.
    if ((waypoint.SelectionMarks() & view.markBit) == 0) return -1;
    // Selected waypoints keep the last symbol, step 3 of 4. A type without symbols gives step 0,
    // for which WaypointSymbolAt returns the type's symbol image.
    return std::max(type.SymbolCount() - 1, 0);
}

const CBmp32& WaypointSymbolAt(const CWaypointType& type, int32_t step)
{
    // Only the upper bound is tested, so step must not be negative; DrawWaypoint returns before
    // this for -1. The reference belongs to the type.
    if (step < type.SymbolCount()) {
        const CBmp32& symbol = type.Symbol(step);
        if (symbol.Width() > 0 && symbol.Height() > 0) return symbol;
    }
    return type.SymbolImage();
}

// Widens the rectangle symmetrically to at least `size` across.
void WaypointWidenTo(int32_t& low, int32_t& high, int32_t size)
{
    // An odd remainder goes to the high side: 100..111 widened to 16 lacks 5 and becomes 98..114.
    // A range already wide enough is untouched.
    const int32_t missing = size - (high - low);
    if (missing <= 0) return;
    low -= missing / 2;
    high += missing - missing / 2;
}

// -- walks --

bool WaypointDrawAndList(CBmp32& target, const CWaypointLayerView& view, CWaypoint& waypoint,
                         const CWaypointLook& look, CDrawnObjectList* drawn)
{
    CWaypointPlacement placement;
    // The placement is unspecified after a false result, so it is read only after this test.
    if (!DrawWaypoint(target, view, waypoint, look, placement)) return false;
    // The list sets its bit in the waypoint's drawn marks.
    if (drawn != nullptr) drawn->Add(waypoint, placement.hit, placement.full, PackWaypointPixel(placement.pixel));
    // True also without a list, because the walks count what was drawn towards their limits.
    return true;
}

} // namespace

// Settles all geometry before painting, because the box and frame need the full rectangle
// including the text. Painting then runs from back to front: box, frame, symbol, proximity circle,
// text.
bool DrawWaypoint(CBmp32& target, const CWaypointLayerView& view, const CWaypoint& waypoint, const CWaypointLook& look,
                  CWaypointPlacement& placement)
{
    const CWaypointType& type = waypoint.Type();
    const int32_t step = WaypointSizeStep(view, waypoint);
    if (step < 0) return false;
    const CBmp32& symbol = WaypointSymbolAt(type, step);
    const CGeoPos position{waypoint.Position().latitude, waypoint.Position().longitude};

    // Culling by distance, with the symbol's size on the ground as margin.
    const int32_t symbolSide = std::max(symbol.Width(), symbol.Height());
    // A 32-pixel symbol at 10 m per pixel adds a margin of 320 m. The negated comparison also
    // rejects a distance that is NaN.
    if (!(FlatDistance(view.centre, position) < symbolSide * view.viewScale + view.viewRadius)) return false;

    CPoint2D exact;
    view.calibration.GeoToPixel(exact, position);
    placement.pixel = RoundPoint(exact);
    // A step without a symbol of its own uses the type's image at full size, hence factor 1.
    const float stepScale = step < type.SymbolCount() ? type.SizeFactor(step) : 1.0f;
    // The hot spot shrinks with the symbol: 16 at factor 0.5 anchors at 8. The screen scale is
    // applied afterwards, as it is to the symbol's width and height.
    const int32_t anchorX = SaturatingDoubleToInt32(type.HotSpotX() * stepScale);
    const int32_t anchorY = SaturatingDoubleToInt32(type.HotSpotY() * stepScale);
    CRectI symbolRect;
    symbolRect.left = placement.pixel.x - ScaleX(anchorX);
    symbolRect.top = placement.pixel.y - ScaleY(anchorY);
    symbolRect.right = symbolRect.left + ScaleX(symbol.Width());
    symbolRect.bottom = symbolRect.top + ScaleY(symbol.Height());
    // Tests the symbol alone, so a waypoint whose label would still reach into the view is left
    // out with it.
    if (symbolRect.right < 0 || symbolRect.left >= view.calibration.Width() || symbolRect.bottom < 0 ||
        symbolRect.top >= view.calibration.Height())
        return false;

    placement.full = {symbolRect.left - 2, symbolRect.top - 2, symbolRect.right + 1, symbolRect.bottom + 1};
    // Copied before the text boxes are joined to full, so a long label does not enlarge the hit
    // area.
    placement.hit = placement.full;
    WaypointWidenTo(placement.hit.left, placement.hit.right, ScaleX(kWaypointMinHitUnits));
    WaypointWidenTo(placement.hit.top, placement.hit.bottom, ScaleY(kWaypointMinHitUnits));

    WaypointTextBlock block;
    if (look.textLines && WaypointStepHasFont(type, step)) {
        block = WaypointCollectLines(waypoint, step);
        WaypointMeasureLines(target, block, view.maxLabelWidth);
        WaypointPlaceLines(block, symbolRect, waypoint.LabelPosition());
        for (int32_t i = 0; i < block.count; ++i) UnionRect(placement.full, block.lines[i].box);
    }

    // Read-only waypoints are drawn without box or frame, whatever the look asks for.
    const bool writable = !waypoint.IsReadOnly();
    if (look.box == WaypointBox::Yes && writable)
        target.DrawRect(WaypointEdgesToPixels(placement.full), 0, kWaypointBoxFill, 0.0);
    if (look.selected && writable) DrawSelectionFrame(target, WaypointEdgesToPixels(placement.full), look.frameColour);

    symbol.Draw(target, WaypointEdgesToPixels(symbolRect), symbol.GetPixelRect(), bmBlendAlpha, 0);

    // Metres to pixels: 500 m at 10 m per pixel is a radius of 50. Circles of one pixel or less,
    // including a distance of 0, are skipped.
    const double radius = waypoint.ProximityDistance() / view.viewScale;
    if (radius > 1.0 && placement.pixel.x + radius >= 0.0)
        target.DrawCircle({static_cast<double>(placement.pixel.x), static_cast<double>(placement.pixel.y)}, radius,
                          type.FontFamily(CWaypointType::Family::Name).colour);

    WaypointDrawLines(target, block);
    return true;
}

void DrawWaypointLayer(CBmp32& target, const CWaypointLayerView& view, const CPtrList<CWaypoint>& waypoints,
                       const CPtrList<CWaypoint>* selection, uint32_t options, WaypointBox box,
                       CDrawnObjectList* drawn)
{
    if (drawn != nullptr) drawn->Clear();
    const bool textLines = (options & kWaypointOptionTextLines) != 0;
    // The selection takes its share of the limit beforehand: with 3 selected, at most 47 others
    // are drawn, and 50 or more selected leave room for none.
    int32_t count = selection != nullptr ? selection->Count() : 0;
    const CWaypointLook plain{textLines, false, box, 0};
    for (int32_t i = waypoints.Count() - 1; i >= 0 && count < kMaxDrawnWaypoints; --i) {
        CWaypoint& waypoint = *waypoints[i];
        // Selected waypoints come last, over the others.
        if (selection != nullptr && (waypoint.SelectionMarks() & view.markBit) != 0) continue;
        // Only waypoints really drawn count, so culled ones do not use up the limit.
        if (WaypointDrawAndList(target, view, waypoint, plain, drawn)) ++count;
    }
    if (selection == nullptr) return;
    const CWaypointLook selected{textLines, true, WaypointBox::No, OverlayColours.selectionFill};
    for (int32_t i = 0; i < selection->Count(); ++i) WaypointDrawAndList(target, view, *(*selection)[i], selected, drawn);
}

void DrawWaypointLayerEdit(CBmp32& target, const CWaypointLayerView& view, const CPtrList<CWaypoint>& waypoints,
                           CWaypoint* firstSpecial, CWaypoint* secondSpecial, CDrawnObjectList* drawn)
{
    // Cleared as in DrawWaypointLayer: the list holds what this paint drew.
    if (drawn != nullptr) drawn->Clear();
    const CWaypointLook plain{true, false, WaypointBox::No, 0};
    int32_t count = 0;
    for (int32_t i = waypoints.Count() - 1; i >= 0 && count < kMaxDrawnEditWaypoints; --i) {
        CWaypoint* waypoint = waypoints[i];
        // Left out here so that they are not drawn twice; a null special matches no list entry.
        if (waypoint == firstSpecial || waypoint == secondSpecial) continue;
        if (WaypointDrawAndList(target, view, *waypoint, plain, drawn)) ++count;
    }
    // The special ones are drawn after the walk and outside its limit, so they lie over the
    // others, the second over the first.
    if (firstSpecial != nullptr)
        WaypointDrawAndList(target, view, *firstSpecial,
                            {true, true, WaypointBox::No, OverlayColours.firstSpecialWaypoint}, drawn);
    if (secondSpecial != nullptr)
        WaypointDrawAndList(target, view, *secondSpecial,
                            {true, true, WaypointBox::No, OverlayColours.secondSpecialWaypoint}, drawn);
}

// -- drawn-entry pixels --

std::array<uint8_t, 8> PackWaypointPixel(const CPoint2I& pixel)
{
    std::array<uint8_t, 8> bytes{};
    for (int32_t i = 0; i < 4; ++i) {
        // Going through uint32_t makes the shift well defined for negative pixels: x = 300 is
        // stored as 2C 01 00 00, y = -2 as FE FF FF FF.
        bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(pixel.x) >> (8 * i));
        bytes[static_cast<std::size_t>(4 + i)] = static_cast<uint8_t>(static_cast<uint32_t>(pixel.y) >> (8 * i));
    }
    return bytes;
}

CPoint2I WaypointPixelOf(const CDrawnObjectEntry& entry)
{
    // Must mirror the byte order of PackWaypointPixel; the bits are gathered unsigned and cast
    // last, so FE FF FF FF comes back as -2.
    uint32_t x = 0;
    uint32_t y = 0;
    for (int32_t i = 0; i < 4; ++i) {
        x |= static_cast<uint32_t>(entry.flags[static_cast<std::size_t>(i)]) << (8 * i);
        y |= static_cast<uint32_t>(entry.flags[static_cast<std::size_t>(4 + i)]) << (8 * i);
    }
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}
