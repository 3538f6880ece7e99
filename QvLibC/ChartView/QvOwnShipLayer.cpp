// QvOwnShipLayer.cpp. Sections: colours and start-up; the full presentation;
// the simple marker; the vectors.
#include "QvOwnShipLayer.h"

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/ChartView/QvOverlayPoints.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/ChartView/QvOverlayVectors.h"
#include "QvLibC/ChartView/QvPointArray.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <cmath>

// Draws the own ship on a chart bitmap, either as the full presentation with circles, symbol,
// vectors and predicted path, or as a simple marker with a heading line. DrawOwnShip paints from
// the bottom up, so the order of its steps decides what covers what. The vectors take two stages:
// PlanOwnShipVectors turns them into a list of pixel offsets from the ship, then
// DrawOwnShipVectors paints that list and stores the line ends in the screen handles. The colours
// live in this one shared object, whose member addresses InitOwnShipLayer registers with the
// colour scheme and DoneOwnShipLayer takes back. The scheme must therefore exist before
// InitOwnShipLayer runs.
COwnShipColours OwnShipColours;

namespace {

// The members of COwnShipColours by number (1-based; entry 0 unused).
constexpr uint32_t COwnShipColours::*kOwnShipColourMembers[kOwnShipColourCount + 1] = {
    nullptr,
    &COwnShipColours::symbolOutline,
    &COwnShipColours::registered2,
    &COwnShipColours::registered3,
    &COwnShipColours::registered4,
    &COwnShipColours::markerOutline,
    &COwnShipColours::markerFill,
    &COwnShipColours::registered7,
    &COwnShipColours::markerOutlineNoFix,
    &COwnShipColours::markerFillNoFix,
    &COwnShipColours::registered10,
    &COwnShipColours::current,
    &COwnShipColours::tackAndWindOverWater,
    &COwnShipColours::heading,
    &COwnShipColours::throughWater,
    &COwnShipColours::waterTrack,
    &COwnShipColours::trueWind,
    &COwnShipColours::relativeWind,
    &COwnShipColours::registered18,
    &COwnShipColours::cpaDangerous,
    &COwnShipColours::cpaSafe,
    &COwnShipColours::rangeRings,
    &COwnShipColours::markerCircles,
    &COwnShipColours::groundTrack,
    &COwnShipColours::registered24,
    &COwnShipColours::markerCirclesNoFix,
    &COwnShipColours::registered26,
    &COwnShipColours::vectorHalo,
    &COwnShipColours::markerHeadingLine,
};

// ---- sizes of the full presentation
constexpr int32_t kOwnShipOuterCircleUnits = 35;     // vertical reference units, times the size factor
constexpr int32_t kOwnShipInnerCircleUnits = 20;
constexpr int32_t kOwnShipVisibilityUnits = 35;      // margin around the view for the symbols
constexpr double kOwnShipMinimumRingGapPx = 10.0;    // closer rings: none at all
constexpr double kOwnShipLargeHullPx = 5.0;          // smaller hull dimension at least this: hull drawn
constexpr int32_t kOwnShipHullPoints = 6;
constexpr double kOwnShipMarkerLinePx = 2000.0;      // the simple marker's heading line
constexpr double kOwnShipHalfPi = 1.57079632679489661923;
// Stands in for a missing local frame: the straight predicted path needs
// none, a turning one is then left out.
const CCoordinateSystem kOwnShipNoFrame{};

// ---- the vectors
constexpr float kOwnShipTackMinimumWindMps = 0.1f;   // tack vectors need this much wind over water
constexpr float kOwnShipTackCrossBarFromPx = 45.0f;  // longer tacks get a cross bar ...
constexpr float kOwnShipTackCrossBarBackPx = 25.0f;  // ... this far before the tip
constexpr float kOwnShipHeadingLineExtraPx = 20.0f;  // the heading line runs past the water track
constexpr float kOwnShipFixedRelativeWindPx = 20.0f; // times the size factor

// A circle of the full presentation; one lying wholly left of the view is
// left out (the circle primitive clips the rest).
void DrawOwnShipCircle(CBmp32& target, const CPoint2D& centre, double radius, uint32_t colour)
{
    // A centre at x = -50 with radius 40 ends at -10 and is skipped; with radius 60 it reaches x =
    // 10 and is drawn.
    if (centre.x + radius < 0.0) return;
    target.DrawCircle(centre, radius, colour);
}

// Distance from the pixel to the bitmap corner farthest from it: a circle
// about the pixel with a larger radius misses the bitmap.
double OwnShipFarthestCornerPx(const CBmp32& target, const CPoint2D& pixel)
{
    // Pixel centres are whole numbers, so the bitmap's edges lie at -0.5 and Width - 0.5. For a
    // width of 800 and x = 100 the distances are 100.5 and 699.5, and the larger one counts. The
    // absolute values keep this right for a ship outside the bitmap.
    const double dx = std::fmax(std::fabs(pixel.x + 0.5), std::fabs(target.Width() - 0.5 - pixel.x));
    const double dy = std::fmax(std::fabs(pixel.y + 0.5), std::fabs(target.Height() - 0.5 - pixel.y));
    return std::hypot(dx, dy);
}

void DrawOwnShipRangeRings(CBmp32& target, const CPoint2D& pixel, int32_t count, double gapPx)
{
    // The negated comparison also turns away a gap that is not a number. A gap of exactly 10
    // pixels still gets rings.
    if (count < 1 || !(gapPx >= kOwnShipMinimumRingGapPx)) return;
    // Rings beyond the farthest corner draw nothing; stopping there keeps a
    // huge ring count from stalling the paint.
    const double farthest = OwnShipFarthestCornerPx(target, pixel);
    for (int32_t i = 1; i <= count; ++i) {
        const double radius = i * gapPx;
        // Radii grow with i, so the first one too large ends the loop. With a gap of 100 and a
        // farthest corner at 450, rings 1 to 4 are drawn and the fifth, at 500, stops it. As the
        // gap is at least 10, the number of passes is bounded by the farthest distance / 10,
        // whatever the count.
        if (radius > farthest) break;
        DrawOwnShipCircle(target, pixel, radius, OwnShipColours.rangeRings);
    }
}

// Replaces the alpha byte and keeps the colour: 0xFF336699 with alpha 0x2F gives 0x2F336699. Alpha
// must fit in one byte, since higher bits are shifted out.
uint32_t WithAlpha(uint32_t rgb, uint32_t alpha)
{
    return (alpha << 24) | (rgb & 0x00FFFFFFu);
}

// Colour 1 with its alpha divided by 4: the outline of the true-size hull.
uint32_t OwnShipHullOutlineColour()
{
    const uint32_t symbol = OwnShipColours.symbolOutline;
    // The division is whole-numbered: alpha 0xFF becomes 0x3F, and an alpha below 4 becomes 0.
    return WithAlpha(symbol, (symbol >> 24) / 4);
}

// Gives null both for a missing and for an empty symbol, so callers need one test only. The
// pointer is borrowed from BoatSymbol and must not be kept beyond it.
const CPointArray* OwnShipSymbolPoints()
{
    return BoatSymbol != nullptr && BoatSymbol->Count() > 0 ? BoatSymbol.get() : nullptr;
}

// The boat symbol (and its hull when wanted) at a pixel, turned to a screen
// direction, then the position cross.
struct OwnShipSymbolStyle {
    uint32_t hullOutline;
    uint32_t hullFill;
    uint32_t symbolFill;
    double hullScale;            // DrawStyledPolyline scale of the hull; 0: no hull
    // Borrowed from the scene's hull outline, so the style must not outlive the scene. It may
    // point to fewer than six points, or be null, when hullScale is 0.
    const CPoint2D* hull;
    double sizeFactor;
};

// Hull, symbol and cross share one sine and cosine, so they turn together, and each is painted
// over the one before. The cross appears even when no boat symbol is loaded.
void DrawOwnShipSymbolAt(CBmp32& target, const CPoint2D& pixel, double screenAngle, const OwnShipSymbolStyle& style)
{
    const double sine = std::sin(screenAngle);
    const double cosine = std::cos(screenAngle);
    // A scale above 0 is also the promise that the outline holds the six points read here;
    // OwnShipStyle sets it only after checking the size.
    if (style.hullScale > 0.0)
        DrawStyledPolyline(target, pixel, style.hull, kOwnShipHullPoints, sine, cosine, style.hullScale,
                           style.hullOutline, style.hullFill);
    if (const CPointArray* symbol = OwnShipSymbolPoints())
        DrawStyledPolyline(target, pixel, symbol->Items(), symbol->Count(), sine, cosine, style.sizeFactor,
                           OwnShipColours.symbolOutline, style.symbolFill);
    DrawRotatedCross(target, pixel, sine, cosine, style.sizeFactor, OwnShipColours.symbolOutline);
}

// Tests the ship's pixel against the view widened by the margin on each side, so a symbol whose
// centre is just outside still shows its visible part. With a width of 800 and a scaled margin of
// 35, x may run from -35.5 up to, but not including, 834.5.
bool OwnShipNearView(const CGeodeticCalibration& calibration, const CPoint2D& pixel)
{
    const double dx = ScaleX(kOwnShipVisibilityUnits);
    const double dy = ScaleY(kOwnShipVisibilityUnits);
    return pixel.x + dx >= -0.5 && pixel.x - dx < calibration.Width() - 0.5 && pixel.y + dy >= -0.5 &&
           pixel.y - dy < calibration.Height() - 0.5;
}

OwnShipSymbolStyle OwnShipStyle(const COwnShipScene& scene, double viewScale)
{
    const uint32_t rgb = scene.positionValid ? scene.hullColour : scene.warningColour;
    // Dividing by the view scale turns the hull's size into pixels. A beam of 4, being the smaller
    // dimension, gives 8 pixels at a view scale of 0.5, enough for the hull, but only 4 at a view
    // scale of 1, where it is left out.
    const bool hullLarge = std::fmin(scene.hullLength, scene.hullBeam) / viewScale >= kOwnShipLargeHullPx;
    const bool hullDrawn = (scene.options & OwnShipOptionHull) != 0 && hullLarge &&
                           scene.hullOutline.size() >= static_cast<std::size_t>(kOwnShipHullPoints);
    // The hull's fill gets alpha 0x2F and the symbol's fill 0xBF from the same colour, so the
    // symbol stands out from the hull beneath it. Without a valid position both take the warning
    // colour.
    return {OwnShipHullOutlineColour(), WithAlpha(rgb, 0x2F), WithAlpha(rgb, 0xBF),
            hullDrawn ? TrueSizeOutlineScale(viewScale) : 0.0, scene.hullOutline.data(), scene.sizeFactor};
}

} // namespace

uint32_t* OwnShipColour(COwnShipColours& colours, int32_t number)
{
    // Number 0 must be stopped here too: its table entry is a null member pointer, which may not
    // be applied to an object.
    if (number < 1 || number > kOwnShipColourCount) return nullptr;
    return &(colours.*kOwnShipColourMembers[number]);
}

// Holds each number from 1 to 28 once. A number left out would leave its colour unregistered, and
// std::array would fill the gap at the end with 0, for which OwnShipColour returns null.
const std::array<int32_t, kOwnShipColourCount> kOwnShipColourRegistrationOrder = {
    11, 19, 20, 21, 7, 22, 5, 6, 23, 24, 12, 1, 10, 25, 8, 9, 26, 13, 14, 4, 2, 3, 27, 15, 16, 17, 18, 28,
};

void InitOwnShipLayer()
{
    // Pairs the start-up with its clean-up, so callers need not arrange for DoneOwnShipLayer
    // themselves.
    RegisterExitProcedure(&DoneOwnShipLayer);
    for (const int32_t number : kOwnShipColourRegistrationOrder)
        ColourScheme->RegisterColour(OwnShipColour(OwnShipColours, number));
}

void DoneOwnShipLayer()
{
    // At exit the colour scheme may already be gone, and then there is nothing to unregister from.
    if (ColourScheme == nullptr) return;
    // Walks the same list as InitOwnShipLayer, so the same addresses that were registered are
    // handed back.
    for (const int32_t number : kOwnShipColourRegistrationOrder)
        ColourScheme->UnregisterColour(OwnShipColour(OwnShipColours, number));
}

// ---- the full presentation

void DrawOwnShip(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                 const COwnShipScene& scene, const COwnShipHandles& handles)
{
    // Divides ground lengths into pixels below and must not be 0: a ring spacing of 500 at a view
    // scale of 5 gives rings 100 pixels apart.
    const double viewScale = vectorScale.ViewScale;
    const CPoint2D& pixel = scene.pixel;
    if (scene.options & OwnShipOptionMarkerCircles) {
        const uint32_t colour = scene.positionValid ? OwnShipColours.markerCircles : OwnShipColours.markerCirclesNoFix;
        // The size factor enlarges the circles together with the symbol: at factor 2, a scaled
        // radius of 35 pixels becomes 70. The rings and the CPA circle below show ground distances
        // and so do not take it.
        DrawOwnShipCircle(target, pixel, ScaleY(kOwnShipOuterCircleUnits) * double{scene.sizeFactor}, colour);
        DrawOwnShipCircle(target, pixel, ScaleY(kOwnShipInnerCircleUnits) * double{scene.sizeFactor}, colour);
    }
    if (scene.options & OwnShipOptionRangeRings)
        DrawOwnShipRangeRings(target, pixel, scene.ringCount, scene.ringSpacing / viewScale);
    if (scene.options & OwnShipOptionCpaCircle)
        DrawOwnShipCircle(target, pixel, scene.cpaLimit / viewScale,
                          scene.anyDangerous ? OwnShipColours.cpaDangerous : OwnShipColours.cpaSafe);

    // Taken once at the ship's pixel and used for the symbols and the vectors alike. The reference
    // symbol uses it too, although it stands at another pixel.
    const float northAngle = static_cast<float>(calibration.GetNorthAngle(pixel));
    if (OwnShipNearView(calibration, pixel)) {
        const OwnShipSymbolStyle style = OwnShipStyle(scene, viewScale);
        // The reference symbol needs all three conditions, and is also left out when the ship
        // itself is away from the view. It is painted first so that the ship's own symbol lies on
        // top where they overlap.
        if (scene.noRouteActive && (scene.options & OwnShipOptionPredictedPath) && scene.reference.shown) {
            CPoint2D referencePixel;
            calibration.GeoToPixel(referencePixel, scene.reference.position);
            DrawOwnShipSymbolAt(target, referencePixel, double{scene.reference.heading} + northAngle, style);
        }
        // Without vectors there is no heading to turn the symbol to, so it is left out; the
        // circles, rings and predicted path do not depend on them.
        if (scene.vectors != nullptr)
            DrawOwnShipSymbolAt(target, pixel, double{scene.vectors->Heading()} + northAngle, style);
    }
    // Stands outside the test for nearness to the view, as does the predicted path, because a long
    // line from a ship off the view can still cross it.
    if ((scene.options & OwnShipOptionVectors) && scene.vectors != nullptr)
        DrawOwnShipVectors(target, northAngle, vectorScale, pixel, *scene.vectors, scene.sizeFactor, scene.options,
                           handles);
    if (scene.options & OwnShipOptionPredictedPath)
        DrawPredictedPath(target, calibration, vectorScale, pixel, scene.frame ? *scene.frame : kOwnShipNoFrame,
                          scene.motion, OwnShipColours.groundTrack);
}

// ---- the simple marker

bool OwnShipPositionValid(const CNavBoat& boat)
{
    // A stopped, silent or closed GPS's last position is drawn as no position.
    return boat.GPSValuesCurrent();
}

void DrawOwnShipMarker(CBmp32& target, const CGeodeticCalibration& calibration, const CPoint2D& pixel,
                       const CNavBoat& boat)
{
    DrawOwnShipMarkerWith(target, calibration, pixel, boat.Vectors(), OwnShipPositionValid(boat));
}

void DrawOwnShipMarkerWith(CBmp32& target, const CGeodeticCalibration& calibration, const CPoint2D& pixel,
                           const CNavVectors& vectors, bool positionValid)
{
    // The range is half open and has no margin, unlike OwnShipNearView: at a width of 800, x =
    // 799.5 is already outside. Once the ship's pixel leaves the view, the heading line goes as
    // well.
    const bool inside = pixel.x >= -0.5 && pixel.x < calibration.Width() - 0.5 && pixel.y >= -0.5 &&
                        pixel.y < calibration.Height() - 0.5;
    if (!inside) return;
    // Heading and north angle add up to a clockwise angle from screen up. At 0 the line below runs
    // to y - 2000, which is upwards, as y grows downwards; at a quarter turn it runs to x + 2000.
    const double angle = calibration.GetNorthAngle(pixel) + vectors.Heading();
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    // Drawn before the symbol so that the symbol covers its start, and before the symbol test so
    // that it shows even when none is loaded.
    target.DrawLineAA(pixel, {pixel.x + kOwnShipMarkerLinePx * sine, pixel.y - kOwnShipMarkerLinePx * cosine},
                      OwnShipColours.markerHeadingLine);
    const CPointArray* symbol = OwnShipSymbolPoints();
    if (symbol == nullptr) return;
    const uint32_t outline = positionValid ? OwnShipColours.markerOutline : OwnShipColours.markerOutlineNoFix;
    const uint32_t fill = positionValid ? OwnShipColours.markerFill : OwnShipColours.markerFillNoFix;
    // The scale is fixed at 1.0; the size factor of the full presentation plays no part in the
    // marker.
    DrawStyledPolyline(target, pixel, symbol->Items(), symbol->Count(), sine, cosine, 1.0, outline, fill);
}

// ---- the vectors

namespace {

// Turns vectors of the vector set (x north, y east) into screen pixels
// (x right, y down): rotation by (north angle - pi/2), then divided by a
// factor (m/s per pixel, or metres per pixel for the tack vectors).
class OwnShipScreenTurn {
public:
    // The quarter turn takes x north to screen up. With a north angle of 0 the sine is -1 and the
    // cosine about 0, so screen x is the east part and screen y the negated north part: 5 north
    // and 2 east, divided by 0.1, give (20, -50).
    explicit OwnShipScreenTurn(float northAngle)
        : m_sine(std::sin(northAngle - static_cast<float>(kOwnShipHalfPi))),
          m_cosine(std::cos(northAngle - static_cast<float>(kOwnShipHalfPi)))
    {
    }
    CPoint2D operator()(const CPolarVector& v, float divisor) const
    {
        const float x = v.X() * m_cosine - v.Y() * m_sine;
        const float y = v.X() * m_sine + v.Y() * m_cosine;
        return {double{x / divisor}, double{y / divisor}};
    }

private:
    float m_sine;
    float m_cosine;
};

CPoint2D OwnShipScaled(const CPoint2D& v, double factor)
{
    return {v.x * factor, v.y * factor};
}

CPoint2D OwnShipReversed(const CPoint2D& v)
{
    return {-v.x, -v.y};
}

void AddOwnShipLine(COwnShipVectorLines& out, const CPoint2D& offset, uint32_t colour, int32_t decoration,
                    OwnShipHandle handle)
{
    // Lines beyond the capacity are dropped without notice. The order of the calls is also the
    // painting order, so a line added later covers earlier ones.
    if (out.count >= kOwnShipMaxVectorLines) return;
    out.lines[static_cast<std::size_t>(out.count++)] = {offset, colour, decoration, handle};
}

// The vector factor (m/s per pixel) of every vector but the tacks; false
// when the vector scale gives none (fixed factor not above 0, or segment
// count or time below 1), and then only the tack vectors are drawn.
bool OwnShipVectorFactor(const CVectorScale& scale, float& factor)
{
    // Checked before the factor is asked for. Fixed mode looks only at the fixed factor; otherwise
    // both the segment count and the segment time must be at least 1.
    const bool usable =
        scale.FixedMode ? scale.FixedFactor > 0.0f : (scale.SegmentCount >= 1 && scale.SegmentTime >= 1);
    if (!usable) return false;
    factor = scale.GetBaseFactor();
    // Callers divide by the factor, so zero, negative, infinite and not-a-number results are
    // refused as well.
    return factor > 0.0f && std::isfinite(factor);
}

void PlanOwnShipTacks(COwnShipVectorLines& out, const CNavVectors& vectors, const OwnShipScreenTurn& turn,
                      float viewScale)
{
    if (!(vectors.WindOverWater().Length() > kOwnShipTackMinimumWindMps)) return;
    struct Tack {
        uint32_t maskBit;
        const CPolarVector& vector;
        OwnShipHandle handle;
    };
    const Tack tacks[] = {{CNavVectors::kMaskFirstTack, vectors.Tack1(), OwnShipHandle::FirstTackEnd},
                          {CNavVectors::kMaskSecondTack, vectors.Tack2(), OwnShipHandle::SecondTackEnd}};
    for (const Tack& tack : tacks) {
        if (!(vectors.VectorMask() & tack.maskBit)) continue;
        // Tacks are divided by the view scale, not by the speed factor, so they keep to the
        // chart's scale and can be drawn when the vector scale gives no factor.
        const CPoint2D offset = turn(tack.vector, viewScale);
        const uint32_t colour = OwnShipColours.tackAndWindOverWater;
        AddOwnShipLine(out, offset, colour, kVectorLineArrowhead, tack.handle);
        const double length = std::hypot(offset.x, offset.y);
        // The bar is the tip decoration of a second, shorter line over the first. A tack of 60
        // pixels is scaled by 1 - 25/60, which puts the bar 35 pixels from the ship. The limit
        // also keeps the division away from a zero length. The second line has no handle, so the
        // handle stays at the real tip.
        if (length > kOwnShipTackCrossBarFromPx)
            AddOwnShipLine(out, OwnShipScaled(offset, 1.0 - kOwnShipTackCrossBarBackPx / length), colour,
                           kVectorLineCrossBar, OwnShipHandle::None);
    }
}

void PlanOwnShipHeadingGroup(COwnShipVectorLines& out, const CNavVectors& vectors, const OwnShipScreenTurn& turn,
                             float northAngle, float factor, float currentFactor)
{
    const uint32_t mask = vectors.VectorMask();
    const int32_t vectorCase = vectors.Case();
    // Bit 0 of the case stands for the heading and bit 1 for the run, so case 3 has both.
    const bool headingMeasured = (vectorCase & 1) != 0;
    const bool runMeasured = (vectorCase & 2) != 0;
    const bool firstFlag = vectors.CurrentOff();
    const bool secondFlag = vectors.LeewayOff();
    const bool started = firstFlag && secondFlag;
    // Both mask bits are needed. When both off flags are set, the heading bit of the case is
    // needed too: cases 1 and 3 show the group, case 2 does not, because the second condition asks
    // for the heading itself.
    const bool headingShown = (mask & CNavVectors::kMaskThroughWater) && (!started || headingMeasured || runMeasured) &&
                              (mask & CNavVectors::kMaskHeading) && (!started || headingMeasured);
    if (headingShown) {
        const double h = double{vectors.Heading()} + northAngle;
        // A unit vector on the screen, built straight from the heading; the cosine is negated
        // because y grows downwards.
        const CPoint2D direction{std::sin(h), -std::cos(h)};
        const double waterTrackPx = vectors.WaterTrack().Length() / factor;
        // The heading line runs both ways from the ship. A water track of 3 m/s at a factor of
        // 0.05 is 60 pixels, so the line reaches 80 pixels ahead, and the plain line that follows
        // reaches 60 astern.
        AddOwnShipLine(out, OwnShipScaled(direction, waterTrackPx + kOwnShipHeadingLineExtraPx),
                       OwnShipColours.heading, kVectorLineCrossBar, OwnShipHandle::HeadingEnd);
        AddOwnShipLine(out, OwnShipScaled(direction, -waterTrackPx), OwnShipColours.heading, kVectorLinePlain,
                       OwnShipHandle::None);
        // Lies along the heading line and is added after it, so that its arrow stays visible on
        // top.
        AddOwnShipLine(out, OwnShipScaled(direction, vectors.Run() / factor), OwnShipColours.throughWater,
                       kVectorLineArrowhead, OwnShipHandle::ThroughWaterEnd);
    }
    // With the heading measured, the track is hidden only when leeway is off and current is not;
    // without it, leeway being off is enough to hide it.
    const bool waterTrackShown =
        (mask & CNavVectors::kMaskWaterTrack) && (headingMeasured ? (!secondFlag || firstFlag) : !secondFlag);
    if (waterTrackShown)
        AddOwnShipLine(out, OwnShipReversed(turn(vectors.WaterTrack(), factor)), OwnShipColours.waterTrack,
                       kVectorLineCrossBar, OwnShipHandle::WaterTrackEnd);
    // Depends on the current flag alone, not on the case, and is the one line here scaled by
    // currentFactor.
    if ((mask & CNavVectors::kMaskCurrent) && !firstFlag)
        AddOwnShipLine(out, turn(vectors.Current(), currentFactor), OwnShipColours.current, kVectorLineArrowhead,
                       OwnShipHandle::CurrentEnd);
}

void PlanOwnShipWindGroup(COwnShipVectorLines& out, const CNavVectors& vectors, const OwnShipScreenTurn& turn,
                          float factor, float sizeFactor, uint32_t options)
{
    const uint32_t mask = vectors.VectorMask();
    if ((mask & CNavVectors::kMaskWindOverWater) && !vectors.CurrentOff())
        AddOwnShipLine(out, OwnShipReversed(turn(vectors.WindOverWater(), factor)),
                       OwnShipColours.tackAndWindOverWater, kVectorLineWedge, OwnShipHandle::None);
    // A zero vector has no direction, and the fixed form below divides by its length.
    if ((mask & CNavVectors::kMaskRelativeWind) && vectors.WindRel().Length() > 0.0f) {
        if (options & OwnShipOptionFixedRelativeWind) {
            // Dividing the vector by its own length leaves only the direction. The next step
            // divides by the remaining length, close to 1, so the line comes out at 20 x size
            // factor pixels: 30 at a factor of 1.5, whatever the wind speed.
            const CPoint2D direction = turn(vectors.WindRel(), vectors.WindRel().Length());
            const double length = kOwnShipFixedRelativeWindPx * sizeFactor;
            AddOwnShipLine(out, OwnShipScaled(direction, length / std::hypot(direction.x, direction.y)),
                           OwnShipColours.relativeWind, kVectorLinePlain, OwnShipHandle::RelativeWindEnd);
        } else {
            AddOwnShipLine(out, turn(vectors.WindRel(), factor), OwnShipColours.relativeWind, kVectorLineArrowhead,
                           OwnShipHandle::RelativeWindEnd);
        }
    }
    // Reversed like the wind over water, so the line lies on the side of the ship opposite to the
    // vector's direction.
    if (mask & CNavVectors::kMaskTrueWind)
        AddOwnShipLine(out, OwnShipReversed(turn(vectors.WindAbs(), factor)), OwnShipColours.trueWind, kVectorLineWedge,
                       OwnShipHandle::TrueWindEnd);
}

} // namespace

COwnShipVectorLines PlanOwnShipVectors(const CNavVectors& vectors, float northAngle, const CVectorScale& vectorScale,
                                       float sizeFactor, uint32_t options)
{
    COwnShipVectorLines out;
    const OwnShipScreenTurn turn(northAngle);
    // Must come before the factor test, which returns early; the tacks need only the view scale.
    if (options & OwnShipOptionTackVectors) PlanOwnShipTacks(out, vectors, turn, vectorScale.ViewScale);
    float factor = 0.0f;
    if (!OwnShipVectorFactor(vectorScale, factor)) return out;
    // The current alone follows the tenfold switch.
    const float currentFactor = vectorScale.GetFactor();
    if (options & OwnShipOptionHeadingGroup)
        PlanOwnShipHeadingGroup(out, vectors, turn, northAngle, factor, currentFactor);
    if (options & OwnShipOptionWindVectors) PlanOwnShipWindGroup(out, vectors, turn, factor, sizeFactor, options);
    // Needs just its mask bit and no option. Being added last, it is painted over the other
    // vectors, and it moves no handle.
    if (vectors.VectorMask() & CNavVectors::kMaskGroundTrack)
        AddOwnShipLine(out, turn(vectors.GroundTrack(), factor), OwnShipColours.groundTrack, kVectorLineArrowhead,
                       OwnShipHandle::None);
    return out;
}

void DrawOwnShipVectors(CBmp32& target, float northAngle, const CVectorScale& vectorScale, const CPoint2D& pixel,
                        const CNavVectors& vectors, float sizeFactor, uint32_t options, const COwnShipHandles& handles)
{
    const COwnShipVectorLines plan = PlanOwnShipVectors(vectors, northAngle, vectorScale, sizeFactor, options);
    for (int32_t i = 0; i < plan.count; ++i) {
        const COwnShipVectorLine& line = plan.lines[static_cast<std::size_t>(i)];
        DrawVectorLine(target, pixel, line.offset, line.colour, OwnShipColours.vectorHalo, line.decoration);
        // Checked before the handle is used as an index, so None never reaches the array.
        if (line.handle == OwnShipHandle::None) continue;
        CScreenHandle* handle = handles[static_cast<std::size_t>(line.handle)];
        // A null entry means that nobody wants this end point; the line itself has already been
        // drawn.
        if (handle == nullptr) continue;
        // Offsets are relative to the ship, so its pixel is added before rounding: (100.2, 50)
        // plus (60, -20.4) is (160.2, 29.6). Handles of lines that were not planned keep their
        // earlier coordinates, as nothing here resets them.
        const CPoint2I end = RoundPoint(AddPoints(pixel, line.offset));
        handle->x = end.x;
        handle->y = end.y;
    }
}
