// QvOverlayDrawing.h: the drawing primitives that every overlay painter of
// the chart view uses: the flat-earth distance, text output and framed text
// labels, a turned and screen-scaled outline, small line figures, vector
// lines with end decorations and a rectangle union.
//
// Frames and units:
//  - pixels: doubles, x right, y down, pixel centres at whole numbers;
//  - screen units: sizes are designed for the reference screen (240 x 320
//    portrait, 320 x 240 landscape, 240 x 240 square) and scaled with
//    ScaleX / ScaleY (QvScreenScale.h): k units across = k x W / RW, k units
//    down = k x H / RH, integer quotients truncated toward zero;
//  - colours: ARGB 0xAARRGGBB for the rasteriser (alpha 0 draws nothing),
//    0x00BBGGRR (platform::ColourRef) for text;
//  - positions: latitude, longitude in radians (WGS 84).
// Every line is the rasteriser's anti-aliased line one pixel wide
// (CBmp32::DrawLineAA); lines do not grow with the screen, positions and
// lengths do. The primitives keep no state; user-interface thread only.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvRectD.h"
#include "QvLibC/Geometry/QvRectI.h"
#include "platform/DrawingTypes.h"
#include "platform/Fonts.h"

#include <cstdint>

class CBmp32;

// Radius of the sphere of the overlays' distances, metres.
constexpr double kFlatDistanceRadiusM = 6371007.181;

// Ground distance in metres from A to B on the sphere above, flat-earth
// (equirectangular) approximation at the mean latitude; the longitude
// difference is taken the short way round across +-180 degrees.
double FlatDistance(const CGeoPos& a, const CGeoPos& b);

// Where the text's reference point (x, y) sits on the text: its top-left
// corner (every overlay text), or the middle of its top edge (logbook text).
enum class OverlayTextAlign { LeftTop, CentreTop };

// One line of Windows-1252 text at the whole pixel (x, y) in the font (null:
// the stock font) and text colour, transparent background, no clipping but
// the bitmap's. Drawn through the bitmap's kept device context or a
// temporary one; the context's font, colour and background mode are put
// back afterwards. An empty text, or a bitmap without pixels, draws nothing.
// Device-context text writes alpha 0 into the pixels it changes.
void DrawOverlayText(CBmp32& bitmap, const CStr& text, platform::Font* font, int32_t x, int32_t y,
                     platform::ColourRef colour, OverlayTextAlign align = OverlayTextAlign::LeftTop);

// A framed text box beside the anchor pixel, with a leader line from the
// anchor to (anchor + (dx, dy)) pixels. The offsets in screen units place
// the box: dx < 0 ends it dx units left of the anchor, 0 centres it, > 0
// starts it dx units to the right; dy likewise above, centred, below. Frame
// and leader line in OverlayColours.labelFrame, the box filled with `fill`,
// the text in `textColour`. Throws what CBmp::GetTextExtent throws.
void DrawTextLabel(CBmp32& bitmap, const CStr& text, platform::Font* font, const CPoint2D& anchor, int32_t dx,
                   int32_t dy, uint32_t fill, platform::ColourRef textColour);

// A closed outline given in reference pixels: each point scaled by `scale`,
// truncated to whole reference pixels, converted to screen units, turned by
// the angle of (sine, cosine) (clockwise on the screen) and moved to
// `origin`. Filled first (3 points or more, fill alpha not 0), then outlined
// (outline alpha not 0).
void DrawStyledPolyline(CBmp32& bitmap, const CPoint2D& origin, const CPoint2D* points, int32_t count, double sine,
                        double cosine, double scale, uint32_t outline, uint32_t fill);

// A cross of arms 3 x size units long each side of the centre, turned by
// the angle of (sine, cosine).
void DrawRotatedCross(CBmp32& bitmap, const CPoint2D& centre, double sine, double cosine, double size,
                      uint32_t colour);

// The square of half side `halfSize` pixels around (x, y) and its diagonals.
void DrawBoxedCross(CBmp32& bitmap, double x, double y, double halfSize, uint32_t colour);

// The outline of an equilateral triangle pointing down, its corners
// `radius` pixels from the centre.
void DrawTriangleMarker(CBmp32& bitmap, const CPoint2D& centre, uint32_t colour, double radius);

// The rectangle (pixels) filled with `fill`, and black corner marks a
// quarter of its width and height long.
void DrawSelectionFrame(CBmp32& bitmap, const CRectD& rect, uint32_t fill);

// End decorations of DrawVectorLine.
enum VectorLineDecoration : int32_t {
    kVectorLinePlain = 0,
    kVectorLineCrossBar = 1,   // a bar across the end
    kVectorLineArrowhead = 2,  // a filled head, the point at the tip
    kVectorLineWedge = 3,      // a filled wedge, the point at the line's end, wide at the tip
};

// The line from `start` to start + offset (pixels) in `colour`, with halo
// lines one pixel to either side in `halo` (0: none) and a decoration at
// the tip. Nothing at 0.1 px or less; under 22.5 px always plain. Heads and
// wedges take the last 14 units of the line and are drawn only when the
// shaft showed and its end lies within 15 units of the bitmap.
void DrawVectorLine(CBmp32& bitmap, const CPoint2D& start, const CPoint2D& offset, uint32_t colour,
                    uint32_t halo, int32_t decoration);

// Grows `rect` to include `other` (minimum of the lefts and tops, maximum of
// the rights and bottoms).
void UnionRect(CRectI& rect, const CRectI& other);
