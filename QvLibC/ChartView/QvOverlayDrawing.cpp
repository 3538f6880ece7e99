// Sections: distance; text; labels; outlines and figures; vector lines;
// rectangles.
#include "QvLibC/ChartView/QvOverlayDrawing.h"

#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geometry/QvDoubleToInteger.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "platform/DeviceContext.h"
#include "platform/TextDrawing.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t kOverlayDrawingBlack = 0xFF000000;
// Half the side of an equilateral triangle whose corners lie at distance 1 from its centre.
constexpr double kOverlayDrawingSin60 = 0.866025403;
// DrawVectorLine: no decoration below this length (pixels).
constexpr double kOverlayDrawingShortVector = 22.5;
constexpr double kOverlayDrawingNoVector = 0.1;

// Tests the alpha byte alone: 0x00FFFFFF counts as invisible although its colour bits are set.
bool OverlayDrawingVisible(uint32_t argb) { return (argb >> 24) != 0; }

// Screen units as doubles.
double OverlayDrawingAcross(int32_t k) { return static_cast<double>(ScaleX(k)); }
double OverlayDrawingDown(int32_t k) { return static_cast<double>(ScaleY(k)); }

// Pairs DCCreate with DCRelease: the kept device context, or a temporary
// one deleted at the end.
class OverlayDrawingDCLease {
public:
    explicit OverlayDrawingDCLease(CBmp32& bitmap) : m_bitmap(bitmap), m_dc(bitmap.DCCreate()) {}
    ~OverlayDrawingDCLease() { m_bitmap.DCRelease(); }
    // A copy would release the same device context a second time.
    OverlayDrawingDCLease(const OverlayDrawingDCLease&) = delete;
    OverlayDrawingDCLease& operator=(const OverlayDrawingDCLease&) = delete;
    platform::DeviceContext& DC() const { return *m_dc; }

private:
    CBmp32& m_bitmap;
    platform::DeviceContext* m_dc;
};

} // namespace

// -- distance --

double FlatDistance(const CGeoPos& a, const CGeoPos& b)
{
    double dLon = std::fabs(a.longitude - b.longitude);
    // Assumes longitudes within +-180 degrees. From 179 to -179 degrees the plain difference is
    // 358 degrees, which becomes 2.
    if (dLon > kPi) dLon = kTwoPi - dLon;
    const double dLat = a.latitude - b.latitude;
    // Meridians converge toward the poles, so the longitude difference shrinks with latitude: at a
    // mean of 60 degrees it counts half.
    const double east = dLon * std::cos((a.latitude + b.latitude) / 2.0);
    return kFlatDistanceRadiusM * std::sqrt(dLat * dLat + east * east);
}

// -- text --

void DrawOverlayText(CBmp32& bitmap, const CStr& text, platform::Font* font, int32_t x, int32_t y,
                     platform::ColourRef colour, OverlayTextAlign align)
{
    if (text.IsEmpty() || bitmap.Handle() == nullptr) return;
    // Declared first so that it is destroyed last: the context is released only after its old
    // settings are back.
    const OverlayDrawingDCLease lease(bitmap);
    platform::DeviceContext& dc = lease.DC();
    platform::Font* previousFont = dc.SelectFont(font);
    const std::u16string_view wide(text.WideText(), static_cast<std::size_t>(text.Length()));
    if (align == OverlayTextAlign::CentreTop) {
        platform::PixelSize size;
        // A text 41 pixels wide moves 20 to the left. If measuring fails, x stays and the text
        // starts at the reference point.
        if (platform::GetTextExtent(dc, wide, size)) x -= size.cx / 2;
    }
    const platform::ColourRef previousColour = dc.SetTextColour(colour);
    const platform::BackgroundMode previousMode = dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    platform::TextOut(dc, x, y, wide);
    dc.SetBackgroundMode(previousMode);
    dc.SetTextColour(previousColour);
    dc.SelectFont(previousFont);
}

// -- labels --

void DrawTextLabel(CBmp32& bitmap, const CStr& text, platform::Font* font, const CPoint2D& anchor, int32_t dx,
                   int32_t dy, uint32_t fill, platform::ColourRef textColour)
{
    platform::PixelSize extent;
    bitmap.GetTextExtent(text, font, extent);
    // Rounds to the nearest pixel, halves upward: 10.5 gives 11 and -0.5 gives 0.
    const int32_t ax = static_cast<int32_t>(std::floor(anchor.x + 0.5));
    const int32_t ay = static_cast<int32_t>(std::floor(anchor.y + 0.5));

    const int32_t margin = ScaleX(2);
    int32_t left = 0;
    // Subtracting the whole box width puts the right edge at ax + ScaleX(dx). With ax 100, dx -10,
    // margin 2 and a text 40 wide at reference scale, left is 46, the width 44 and the right edge
    // 90.
    if (dx < 0) left = ax + ScaleX(dx) - 2 * margin - extent.cx;
    else if (dx == 0) left = ax - extent.cx / 2 - margin;
    else left = ax + ScaleX(dx);
    const int32_t width = extent.cx + 2 * margin;

    int32_t top = 0;
    if (dy < 0) top = ay + ScaleY(dy) - 2 * ScaleX(1) - 2 - extent.cy;
    else if (dy == 0) top = ay - (extent.cy + 1) / 2 - ScaleY(1);
    else top = ay + ScaleY(dy);
    const int32_t height = extent.cy + 1 + 2 * ScaleY(1);

    const CRectD box{static_cast<double>(left), static_cast<double>(top), static_cast<double>(left + width),
                     static_cast<double>(top + height)};
    bitmap.DrawRect(box, OverlayColours.labelFrame, fill, 1.0);
    // The leader line's offsets are pixels, not screen units.
    bitmap.DrawLineAA({static_cast<double>(ax), static_cast<double>(ay)},
                      {static_cast<double>(ax + dx), static_cast<double>(ay + dy)}, OverlayColours.labelFrame);
    // Drawn last so that neither the box fill nor the leader line covers the text. The extra pixel
    // on each axis keeps it off the frame.
    DrawOverlayText(bitmap, text, font, left + margin + 1, top + ScaleY(1) + 1, textColour);
}

// -- outlines and figures --

void DrawStyledPolyline(CBmp32& bitmap, const CPoint2D& origin, const CPoint2D* points, int32_t count, double sine,
                        double cosine, double scale, uint32_t outline, uint32_t fill)
{
    if (points == nullptr || count <= 0) return;
    std::vector<CPoint2D> turned(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Snapped to whole reference pixels before the screen scaling; a
        // hull drawn at true size when zoomed far in may lie far outside
        // any screen, so the truncation saturates.
        const double x = static_cast<double>(ScaleX(SaturatingDoubleToInt32(scale * points[i].x)));
        // Each axis has its own screen scale, so scaling must come before the turn; afterwards the
        // shape would be stretched along the wrong axes.
        const double y = static_cast<double>(ScaleY(SaturatingDoubleToInt32(scale * points[i].y)));
        // With y down this turns clockwise: for sine 1 and cosine 0, the point (0, -10) above the
        // origin goes to (10, 0) on its right.
        turned[static_cast<std::size_t>(i)] = {x * cosine - y * sine + origin.x, x * sine + y * cosine + origin.y};
    }
    // Fewer than three points enclose no area. The fill goes first so that it does not cover the
    // outline.
    if (OverlayDrawingVisible(fill) && count >= 3) bitmap.FillPolygon(turned.data(), count, fill);
    if (OverlayDrawingVisible(outline)) bitmap.DrawPolyline(turned.data(), count, outline, Closed::Yes);
}

void DrawRotatedCross(CBmp32& bitmap, const CPoint2D& centre, double sine, double cosine, double size,
                      uint32_t colour)
{
    const CPoint2D origin{};
    CPoint2D arm1;
    CPoint2D arm2;
    // The arms are turned about zero, then added to and subtracted from the centre, which keeps
    // both halves equal. Size 2 on the reference screen gives 6 pixels each way.
    RotatePointAround(arm1, {OverlayDrawingAcross(1) * 3.0 * size, 0.0}, origin, sine, cosine);
    RotatePointAround(arm2, {0.0, OverlayDrawingDown(1) * 3.0 * size}, origin, sine, cosine);
    bitmap.DrawLineAA({centre.x + arm1.x, centre.y + arm1.y}, {centre.x - arm1.x, centre.y - arm1.y}, colour);
    bitmap.DrawLineAA({centre.x + arm2.x, centre.y + arm2.y}, {centre.x - arm2.x, centre.y - arm2.y}, colour);
}

void DrawBoxedCross(CBmp32& bitmap, double x, double y, double halfSize, uint32_t colour)
{
    const CPoint2D topLeft{x - halfSize, y - halfSize};
    const CPoint2D topRight{x + halfSize, y - halfSize};
    const CPoint2D bottomLeft{x - halfSize, y + halfSize};
    const CPoint2D bottomRight{x + halfSize, y + halfSize};
    bitmap.DrawLineAA(topLeft, topRight, colour);
    bitmap.DrawLineAA(topLeft, bottomLeft, colour);
    bitmap.DrawLineAA(topRight, bottomRight, colour);
    bitmap.DrawLineAA(bottomLeft, bottomRight, colour);
    bitmap.DrawLineAA(topLeft, bottomRight, colour);
    bitmap.DrawLineAA(topRight, bottomLeft, colour);
}

void DrawTriangleMarker(CBmp32& bitmap, const CPoint2D& centre, uint32_t colour, double radius)
{
    const CPoint2D bottom{centre.x, centre.y + radius};
    // For radius 10 the upper corners lie 8.66 to the side and 5 above the centre, which is again
    // 10 away and makes each side 17.32 long.
    const CPoint2D right{centre.x + radius * kOverlayDrawingSin60, centre.y - radius / 2.0};
    const CPoint2D left{centre.x - radius * kOverlayDrawingSin60, centre.y - radius / 2.0};
    bitmap.DrawLineAA(bottom, right, colour);
    bitmap.DrawLineAA(right, left, colour);
    bitmap.DrawLineAA(bottom, left, colour);
}

void DrawSelectionFrame(CBmp32& bitmap, const CRectD& rect, uint32_t fill)
{
    // Frame colour 0 has alpha 0, so only the fill shows; the corner marks stand in for a frame.
    bitmap.DrawRect(rect, 0, fill, OverlayDrawingAcross(1));
    const double dx = (rect.right - rect.left) * 0.25;
    const double dy = (rect.bottom - rect.top) * 0.25;
    struct Corner {
        double x, y, across, down;   // the corner and the signs toward the other sides
    };
    // The signs make both marks run inward. With the right edge at 100 and a width of 40, the top
    // right mark goes from 100 to 90.
    const Corner corners[] = {
        {rect.left, rect.top, 1.0, 1.0},
        {rect.right, rect.top, -1.0, 1.0},
        {rect.left, rect.bottom, 1.0, -1.0},
        {rect.right, rect.bottom, -1.0, -1.0},
    };
    for (const Corner& c : corners) {
        bitmap.DrawLineAA({c.x, c.y}, {c.x + c.across * dx, c.y}, kOverlayDrawingBlack);
        bitmap.DrawLineAA({c.x, c.y}, {c.x, c.y + c.down * dy}, kOverlayDrawingBlack);
    }
}

// -- vector lines --

void DrawVectorLine(CBmp32& bitmap, const CPoint2D& start, const CPoint2D& offset, uint32_t colour,
                    uint32_t halo, int32_t decoration)
{
    const double length = VectorLength(offset);
    // Written as a negation so that a NaN length also returns; past this point the divisions by
    // length cannot meet zero.
    if (!(length > kOverlayDrawingNoVector)) return;
    if (length < kOverlayDrawingShortVector) decoration = kVectorLinePlain;

    const CPoint2D tip{start.x + offset.x, start.y + offset.y};
    CPoint2D end = tip;
    if (decoration == kVectorLineArrowhead || decoration == kVectorLineWedge) {
        // The head takes the last 14 units. (On a 480 x 640 screen 14 units
        // are 28 px, more than a line of 22.5 px: the shaft then ends a few
        // pixels behind the start and the head reaches back to there.)
        const double share = (length - OverlayDrawingDown(14)) / length;
        // For a 50 pixel line on the reference screen the share is (50 - 14) / 50 = 0.72, so the
        // shaft stops 14 pixels short of the tip.
        end = {start.x + offset.x * share, start.y + offset.y * share};
    }
    if (halo != 0) {
        // The offset turned by a right angle and cut to length 1: (30, 40) gives (0.8, -0.6). The
        // halo lines are drawn before the shaft so that the shaft stays on top.
        const CPoint2D normal{offset.y / length, -offset.x / length};
        bitmap.DrawLineAA({start.x + normal.x, start.y + normal.y}, {end.x + normal.x, end.y + normal.y}, halo);
        bitmap.DrawLineAA({start.x - normal.x, start.y - normal.y}, {end.x - normal.x, end.y - normal.y}, halo);
    }
    const bool shown = bitmap.DrawLineAA(start, end, colour);
    if (!shown || decoration == kVectorLinePlain) return;

    const double margin = OverlayDrawingDown(15);
    // The margin is one unit more than the head's length, so a head that starts just outside the
    // bitmap but reaches into it is still drawn. A NaN coordinate fails the test and returns.
    if (!(end.x + margin > 0.0 && end.y + margin > 0.0 && end.x - margin < bitmap.Width() &&
          end.y - margin < bitmap.Height()))
        return;

    const double k = OverlayDrawingAcross(4) / length;
    // Half the width of the decoration, 4 units at right angles to the line: offset (30, 40) at
    // reference scale gives (3.2, -2.4).
    const CPoint2D w{k * offset.y, -k * offset.x};
    if (decoration == kVectorLineCrossBar) {
        // The shaft was not shortened for this decoration, so its end is the tip itself.
        bitmap.DrawLineAA({end.x + w.x, end.y + w.y}, {end.x - w.x, end.y - w.y}, colour);
    } else if (decoration == kVectorLineArrowhead) {
        const CPoint2D head[] = {tip, {end.x + w.x, end.y + w.y}, {end.x - w.x, end.y - w.y}};
        bitmap.FillPolygon(head, 3, colour);
    } else if (decoration == kVectorLineWedge) {
        // The reverse of the arrowhead: the point sits on the shortened shaft's end and the wide
        // side crosses the tip.
        const CPoint2D wedge[] = {end, {tip.x + w.x, tip.y + w.y}, {tip.x - w.x, tip.y - w.y}};
        bitmap.FillPolygon(wedge, 3, colour);
    }
}

// -- rectangles --

void UnionRect(CRectI& rect, const CRectI& other)
{
    // An empty rectangle gets no special treatment: starting from all zeros and adding (10, 10,
    // 20, 20) gives (0, 0, 20, 20). Start from a real rectangle instead.
    rect.left = std::min(rect.left, other.left);
    rect.top = std::min(rect.top, other.top);
    rect.right = std::max(rect.right, other.right);
    rect.bottom = std::max(rect.bottom, other.bottom);
}
