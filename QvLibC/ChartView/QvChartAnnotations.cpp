// QvChartAnnotations.cpp: the position circle, the cursor line, the compass
// needle, the logbook markers and the selection box. The distance
// measurement is in QvDistanceMeasurement.cpp, the scale bar in
// QvScaleBar.cpp; the info box they share with the cursor in
// QvInfoBox.h.
#include "QvLibC/ChartView/QvChartAnnotations.h"

#include "QvLibC/Base/QvAngleTexts.h"
#include "QvLibC/ChartView/QvInfoBox.h"
#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvNavLogbook.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <array>
#include <cmath>

namespace {

constexpr double kCircleMinimumRadius = 3.0;      // pixels: smaller circles are left out

// The right half of the anchor symbol, pixels from the centre (fixed size,
// not screen units), from the top of the shank down to the fluke's tip.
constexpr std::array<CPoint2D, 11> kAnchorRightHalf{{
    {0, -13}, {2, -13}, {2, -7}, {8, -7}, {8, -4}, {2, -4}, {2, 7}, {6, 7}, {10, 3}, {10, 7}, {6, 11},
}};

// One half of the compass needle in screen units: across, down.
struct NeedleHalf {
    std::array<CPoint2D, 3> corners;
};
// The halves share the edge from the tip (0, -20) to the notch (0, 10); only the tail corner is
// mirrored, so a change to a shared corner must be made in both.
constexpr NeedleHalf kNeedleLeft{{{{-6, 20}, {0, -20}, {0, 10}}}};
constexpr NeedleHalf kNeedleRight{{{{6, 20}, {0, -20}, {0, 10}}}};

// Matches the marker's half size, so a cross whose centre has just left the bitmap is still drawn
// while its edge can show.
constexpr double kLogbookCullMargin = 7.0;        // pixels beyond the bitmap still drawn
constexpr double kLogbookOuterHalo = 8.0;         // half sizes of the boxed crosses, pixels
constexpr double kLogbookInnerHalo = 6.0;
constexpr double kLogbookMarkerSize = 7.0;
constexpr double kLogbookTextGap = 7.0;           // pixels from the marker's centre to the text's top
constexpr int32_t kLogbookKindWithPosition = 1;

constexpr uint32_t kSelectionBoxFrame = 0xFF000000;

// Scales the corners along the needle's own axes first, then rotates them about the centre. With y
// down, a positive angle turns clockwise: at a scale of 1 and a quarter turn, the tip (0, -20)
// lands 20 pixels to the right of the centre. The casts drop fractions, so the table must hold
// whole numbers.
std::array<CPoint2D, 3> NeedleCorners(const NeedleHalf& half, const CPoint2D& centre, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    std::array<CPoint2D, 3> corners;
    for (size_t i = 0; i < corners.size(); ++i) {
        const double u = ScaleX(static_cast<int32_t>(half.corners[i].x));
        const double v = ScaleY(static_cast<int32_t>(half.corners[i].y));
        corners[i] = CPoint2D{centre.x + u * c - v * s, centre.y + u * s + v * c};
    }
    return corners;
}

// The outline has the dark colour for both halves; just the fill differs, and it is painted after
// the outline.
void DrawNeedleHalf(CBmp32& bitmap, const std::array<CPoint2D, 3>& corners, uint32_t fill)
{
    bitmap.DrawPolyline(corners.data(), static_cast<int32_t>(corners.size()), OverlayColours.needleDark,
                        Closed::Yes);
    bitmap.FillPolygon(corners.data(), static_cast<int32_t>(corners.size()), fill);
}

CPoint2D AnnotationPixel(const CGeodeticCalibration& calibration, const CGeoPos& position)
{
    CPoint2D pixel;
    calibration.GeoToPixel(pixel, position);
    return pixel;
}

void DrawLogbookText(CBmp32& bitmap, const CStringList& lines, platform::Font* font, const CPoint2D& marker)
{
    const auto x = static_cast<int32_t>(std::floor(marker.x + 0.5));
    auto y = static_cast<int32_t>(std::floor(marker.y + kLogbookTextGap + 0.5));
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const CStr& line = lines.String(i);
        DrawOverlayText(bitmap, line, font, x, y, OverlayColours.logbookText, OverlayTextAlign::CentreTop);
        platform::PixelSize size;
        bitmap.GetTextExtent(line, font, size);
        y += size.cy;
    }
}

} // namespace

// The circle is optional but the anchor and centre dot are always drawn, so the position stays
// marked at scales where the circle is too small.
void DrawPositionCircle(CBmp32& bitmap, const CPoint2D& centre, double radius, double viewScale)
{
    // Dividing by the view scale gives pixels: 50 at scale 10 is 5 pixels and is drawn, while 30
    // gives exactly 3 and is left out. A circle lying wholly left of the bitmap is skipped too.
    const double r = radius / viewScale;
    if (r > kCircleMinimumRadius && centre.x + r >= 0.0)
        bitmap.DrawCircle(centre, r, OverlayColours.positionCircle);

    // Holds 22 points: the right half fills indices 0 to 10 going down, the mirrored left half 21
    // to 11, so the array walks once round the outline.
    std::array<CPoint2D, 2 * kAnchorRightHalf.size()> anchor;
    for (size_t i = 0; i < kAnchorRightHalf.size(); ++i) {
        const CPoint2D& p = kAnchorRightHalf[i];
        anchor[i] = CPoint2D{centre.x + p.x, centre.y + p.y};
        // The left half runs back up, mirrored about the centre's vertical.
        anchor[anchor.size() - 1 - i] = CPoint2D{centre.x - p.x, centre.y + p.y};
    }
    const auto count = static_cast<int32_t>(anchor.size());
    // The first and last points coincide at the top of the shank, so the outline meets itself
    // without a closing segment.
    bitmap.DrawPolyline(anchor.data(), count, OverlayColours.positionCircle, Closed::No);
    bitmap.FillPolygon(anchor.data(), count, OverlayColours.anchorFill);
    bitmap.PlotAA(centre.x, centre.y, OverlayColours.centreDot);
}

void DrawCursor(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CGeoPos& from, const CGeoPos& to,
                UnitId smallDistanceUnit, UnitId distanceUnit, platform::Font* font)
{
    // Both texts are measured before anything is drawn, because the box needs the wider one and
    // both heights.
    const InfoLine lines[] = {
        MeasureInfoLine(bitmap, DistanceText(FlatDistance(from, to), distanceUnit, smallDistanceUnit), font),
        MeasureInfoLine(bitmap, BearingText(GeoBearing(from, to)), font),
    };
    const CPoint2D fromPixel = AnnotationPixel(calibration, from);
    const CPoint2D toPixel = AnnotationPixel(calibration, to);
    const int32_t v = ScaleY(1);
    if (CanAnchorTextAt(toPixel)) {
        // The height leaves one scaled unit above and below the text: with v = 1 and two lines of
        // 14 pixels it is 30, and the lines start 1 and 15 pixels below the top.
        const CInfoBox box(toPixel, WidestInfoLine(lines), 2 * v + lines[0].size.cy + lines[1].size.cy);
        box.DrawFrame(bitmap);
        box.DrawLine(bitmap, lines[0], box.Top() + v);
        box.DrawLine(bitmap, lines[1], box.Top() + v + lines[0].size.cy);
        bitmap.DrawLineAA(box.BottomLeft(), toPixel, OverlayColours.infoBoxFrame);
    }
    // Outside the condition, so the line between the positions appears even when no box can be
    // anchored. Being last, it is painted over the box.
    bitmap.DrawLineAA(fromPixel, toPixel, OverlayColours.measureLine);
}

void DrawCompassNeedle(CBmp32& bitmap, const CPoint2D& centre, double northAngle)
{
    // Both halves take the same centre and angle, which keeps their shared edge together.
    DrawNeedleHalf(bitmap, NeedleCorners(kNeedleLeft, centre, northAngle), OverlayColours.needleDark);
    DrawNeedleHalf(bitmap, NeedleCorners(kNeedleRight, centre, northAngle), OverlayColours.needleLight);
}

void DrawLogbookLayer(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CNavLogbook& logbook,
                      platform::Font* font)
{
    for (int32_t i = 0; i < logbook.Count(); ++i) {
        const CLogbookEntry& entry = logbook.Entry(i);
        if (entry.EntryValue != kLogbookKindWithPosition) continue;
        const CNavSnapshot& snapshot = entry.Snapshot;
        const CPoint2D p = AnnotationPixel(calibration, CGeoPos{snapshot.Latitude(), snapshot.Longitude()});
        // Written as a negated range test so that a NaN coordinate is skipped as well. For a
        // bitmap 800 wide, x is accepted from -7 up to but not including 807. An entry skipped
        // here loses its text along with its marker.
        if (!(p.x >= -kLogbookCullMargin && p.x < bitmap.Width() + kLogbookCullMargin &&
              p.y >= -kLogbookCullMargin && p.y < bitmap.Height() + kLogbookCullMargin))
            continue;
        // The halo crosses, at half sizes 8 and 6, lie on either side of the marker's 7. The
        // marker must come after them to stay on top.
        DrawBoxedCross(bitmap, p.x, p.y, kLogbookOuterHalo, OverlayColours.logbookHalo);
        DrawBoxedCross(bitmap, p.x, p.y, kLogbookInnerHalo, OverlayColours.logbookHalo);
        DrawBoxedCross(bitmap, p.x, p.y, kLogbookMarkerSize, OverlayColours.logbookMarker);
        DrawLogbookText(bitmap, entry.Text, font, p);
    }
}

void DrawSelectionBox(CBmp32& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Sorting the coordinates lets the box be given by any two opposite corners: (50, 40) and (10,
    // 90) become left 10, top 40, right 50, bottom 90.
    const CRectD rect{static_cast<double>(std::min(x1, x2)), static_cast<double>(std::min(y1, y2)),
                      static_cast<double>(std::max(x1, x2)), static_cast<double>(std::max(y1, y2))};
    bitmap.DrawRect(rect, kSelectionBoxFrame, OverlayColours.selectionFill, ScaleX(1));
}
