// QvRouteLayer.cpp. Sections: colours and start-up; the drawing context and
// text output; culling into segments; legs and chevrons; leg information;
// route points (levels, plan vectors, texts, marker); DrawRoute.
#include "QvLibC/ChartView/QvRouteLayer.h"

#include "QvLibC/Base/QvAngleTexts.h"
#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvFormatDateTime.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvPolarDiagram.h"
#include "QvLibC/Nav/QvPolarDiagramSet.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

// -- colours and start-up --

uint32_t RouteLayerColours[kRouteColourCount] = {};
// Both colour arrays hold zeros until InitRouteLayer runs. The colour scheme is given the
// addresses of their elements, so the arrays must stay where they are for as long as they are
// registered.
platform::ColourRef RouteLayerTextColours[kRouteTextColourCount] = {};

namespace {

// Copied index by index into RouteLayerColours, so the order here must match the kRouteColour
// constants that the painters use as indexes.
constexpr uint32_t kRouteColourDayValues[kRouteColourCount] = {
    0x7F7F7F7F, 0x7F7F7F7F, 0xFFFFFFFF, 0xFF7F7F7F, 0xFF00FF00, 0xFF00FF00,
    0xFFFF0000, 0xFF0000CF, 0xFF009F00, 0xFF000000, 0xFFCF0000, 0xFF000000,
};
constexpr platform::ColourRef kRouteTextDayValues[kRouteTextColourCount] = {
    0x00CF0000, 0x00009F00, 0x00000000, 0x000000CF, 0x00000000,
};

} // namespace

// Fills the colours even when there is no colour scheme, so the layer can draw without one; only
// the registration is skipped then. A variable gets its day value before it is registered, so the
// scheme is never handed an unset one.
void InitRouteLayer()
{
    RegisterExitProcedure(&DoneRouteLayer);
    for (int32_t i = 0; i < kRouteColourCount; ++i) {
        RouteLayerColours[i] = kRouteColourDayValues[i];
        if (ColourScheme != nullptr) ColourScheme->RegisterColour(&RouteLayerColours[i]);
    }
    for (int32_t i = 0; i < kRouteTextColourCount; ++i) {
        RouteLayerTextColours[i] = kRouteTextDayValues[i];
        if (ColourScheme != nullptr) ColourScheme->AddColourEntry(&RouteLayerTextColours[i]);
    }
}

// Takes back the addresses InitRouteLayer registered. Without a colour scheme there is nothing to
// undo.
void DoneRouteLayer()
{
    if (ColourScheme == nullptr) return;
    for (int32_t i = 0; i < kRouteColourCount; ++i) ColourScheme->UnregisterColour(&RouteLayerColours[i]);
    for (int32_t i = 0; i < kRouteTextColourCount; ++i)
        ColourScheme->UnregisterColourEntry(&RouteLayerTextColours[i]);
}

// -- the view's options --

namespace {

// One translation step: when viewBit is set in the view's options, bits are added to the draw
// request's options.
struct RouteOptionRow {
    uint32_t viewBit;
    uint32_t bits;
};
// Route display option bits of the text lines.
constexpr RouteOptionRow kRouteDisplayTexts[] = {{kRouteDisplayRouteName, kRoutePointRouteName},
                                                 {kRouteDisplayPointNames, kRoutePointName},
                                                 {kRouteDisplayDistances, kRoutePointDistance}};
// Route style option bits of the leg information box.
constexpr RouteOptionRow kRouteStyleLegLines[] = {{kRouteStyleOptionLegLength, kRouteStyleLegLength},
                                                  {kRouteStyleOptionLegTime, kRouteStyleLegTime},
                                                  {kRouteStyleOptionLegCourse, kRouteStyleLegCourse},
                                                  {kRouteStyleOptionLegSpeed, kRouteStyleLegSpeed}};

} // namespace

// Ors together the bits of the matching rows. Point names and distances switched on give 0x2 | 0x4
// = 0x6; display bits without a row in the table are ignored.
uint32_t ListedRoutePointOptions(uint32_t displayOptions)
{
    uint32_t bits = 0;
    for (const RouteOptionRow& row : kRouteDisplayTexts)
        if (displayOptions & row.viewBit) bits |= row.bits;
    return bits;
}

// Builds one option set for ordinary points and a superset of it for the selected point. The
// corridor and the circles are always on. A plan vector or level needs both its style option and
// the plan's own switch, and the selected point gains the labels of whatever is being dragged even
// while labels are off.
CRouteViewOptions RouteViewOptions(uint32_t displayOptions, uint32_t styleOptions, const CNavRoutePlan& plan,
                                   RoutePlanDrag drag)
{
    CRouteViewOptions o;
    o.styleBits = kRouteStyleCorridor;
    for (const RouteOptionRow& row : kRouteStyleLegLines)
        if (styleOptions & row.viewBit) o.styleBits |= row.bits;

    uint32_t common = kRoutePointCircles | ListedRoutePointOptions(displayOptions);
    if (styleOptions & kRouteStyleOptionArrival) {
        // Time from start only changes how an arrival is written, so it is looked at only when
        // arrivals are shown.
        common |= kRoutePointArrival;
        if (displayOptions & kRouteDisplayTimeFromStart) common |= kRoutePointTimeFromStart;
    }
    const bool labels = (styleOptions & kRouteStyleOptionPlanVectorLabels) != 0;
    uint32_t selected = 0;
    if (styleOptions & kRouteStyleOptionPlanVectors) {
        if (plan.CurrentSwitch != 0) {
            common |= kRoutePointCurrent | (labels ? kRoutePointCurrentLabel : 0);
            // While the current is dragged, its value must be readable at the selected point; the
            // other points keep following the label option.
            if (drag == RoutePlanDrag::Current) selected |= kRoutePointCurrentLabel;
        }
        if (plan.WindSwitch != 0) {
            common |= kRoutePointWind | (labels ? kRoutePointWindLabel : 0);
            if (drag == RoutePlanDrag::Wind) selected |= kRoutePointWindLabel;
        }
    }
    if ((styleOptions & kRouteStyleOptionLevels) && plan.OffsetSwitch != 0) {
        constexpr uint32_t kLevels = kRoutePointFirstLevel | kRoutePointSecondLevel;
        constexpr uint32_t kLevelLabels = kRoutePointFirstLevelLabel | kRoutePointSecondLevelLabel;
        common |= kLevels | ((styleOptions & kRouteStyleOptionLevelLabels) ? kLevelLabels : 0);
        // With levels on, level labels off and an offset drag, the common set gains 0x100 | 0x400
        // = 0x500 and the selected point also gets 0x200 | 0x800, so its level bits are 0xF00.
        if (drag == RoutePlanDrag::Offset) selected |= kLevelLabels;
    }
    o.pointOptions = common;
    o.selectedPointOptions = common | selected;
    return o;
}

namespace {

// -- the drawing context and text output --

constexpr int32_t kMergeReferenceUnits = 20;     // listed routes: shorter ranges drawn straight
constexpr int32_t kChevronIntervalUnits = 100;     // reference units along the route
constexpr double kChevronMarginPx = 30.0;          // chevrons this far outside the bitmap still drawn
// Measured in view pixels and not scaled to the screen, unlike the reference units above.
constexpr double kLegInfoMinLengthPx = 100.0;
constexpr double kCircleMinRadiusPx = 2.0;
constexpr double kMarkerHalfSizePx = 3.0;
constexpr char kRouteDegreeText[] = "\xB0";            // leg course
constexpr char kOrdinalSign[] = "\xBA";            // plan vector direction (as the device shows it)
constexpr char kNoValue[] = "---";

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. Pixel positions therefore round
// the same way on both sides of 0, which std::round would not do.
double RouteRound(double v)
{
    return std::floor(v + 0.5);
}

// Swaps the red and blue bytes and makes the colour opaque: the text colour 0x000000CF, a red,
// becomes 0xFFCF0000.
uint32_t RouteArgbOfColourRef(platform::ColourRef c)
{
    return 0xFF000000u | (static_cast<uint32_t>(platform::RedOf(c)) << 16) |
           (static_cast<uint32_t>(platform::GreenOf(c)) << 8) | platform::BlueOf(c);
}

platform::Font* RouteFontHandle(const CFont* font)
{
    return font != nullptr ? font->Handle() : nullptr;
}

// One line of text with its cell's top-left corner at (x, y).
void RouteText(CBmp32& target, const CFont* font, platform::ColourRef colour, int32_t x, int32_t y, const CStr& text)
{
    DrawOverlayText(target, text, RouteFontHandle(font), x, y, colour);
}

platform::PixelSize RouteTextExtent(CBmp32& target, const CFont* font, const CStr& text)
{
    platform::PixelSize size;
    target.GetTextExtent(text, RouteFontHandle(font), size);
    return size;
}

// One leg to draw: from a lower-index point to a higher one (or a single
// point with no end).
struct RouteSegment {
    CPoint2D start;
    CPoint2D end;
    double startRadiusPx = 0.0;
    double endRadiusPx = 0.0;
    // Borrowed from the plan, which must not change while DrawRoute runs.
    const CNavRoutePoint* startPoint = nullptr;
    // Null only when the plan has a single point, since BuildRouteSegments otherwise ends on
    // ranges of two different indexes. Code that reads the end must test this first.
    const CNavRoutePoint* endPoint = nullptr;
};

// The numbers the layer reads of the vector scale.
struct RouteScale {
    double viewScale = 1.0;    // metres per pixel at the view centre
    float factor = 1.0f;       // m/s per pixel of the current vectors
    float baseFactor = 1.0f;   // m/s per pixel of the wind vectors
    double offsetScale = 25.0; // pixels per metre of a level
};

RouteScale RouteScaleOf(const CVectorScale& scale)
{
    RouteScale s;
    s.viewScale = scale.ViewScale;
    s.factor = scale.GetFactor();
    s.baseFactor = scale.GetBaseFactor();
    s.offsetScale = scale.OffsetScale;
    return s;
}

// The working state of one DrawRoute call. It refers to the caller's objects and owns only the
// segments, which run from the highest index to the lowest. DrawRoute fills it by position, so the
// member order matters.
struct RouteContext {
    CBmp32& target;
    const CGeodeticCalibration& calibration;
    const CNavRoutePlan& plan;
    const CRouteDrawRequest& request;
    RouteScale scale;
    double mergeLengthM = 0.0;
    std::vector<RouteSegment> segments;
};

CPoint2D RoutePixelOf(const RouteContext& ctx, const CNavRoutePoint& point)
{
    const CGeoPos3& p = point.RoutePoint().Position();
    CPoint2D pixel;
    ctx.calibration.GeoToPixel(pixel, CGeoPos{p.latitude, p.longitude});
    return pixel;
}

double RouteRadiusPx(const RouteContext& ctx, const CNavRoutePoint& point)
{
    // Metres divided by metres per pixel: a radius of 100 m at 5 m per pixel gives 20 pixels. The
    // scale at the view centre is used wherever the point lies.
    return point.RoutePoint().ArrivalRadius() / ctx.scale.viewScale;
}

// Great-circle distance from the view centre minus the view radius:
// negative inside the view circle.
double RouteCullingDistance(const RouteContext& ctx, const CNavRoutePoint& point)
{
    const CGeoPos3& p = point.RoutePoint().Position();
    return GreatCircleDistance(ctx.request.viewCentre, CGeoPos{p.latitude, p.longitude}) - ctx.request.viewRadiusM;
}

double RouteCumulative(const CNavRoutePoint& point)
{
    return point.RoutePoint().CumulativeDistance();
}

// -- culling into segments --

struct RouteRangeEnd {
    // Carries the pixel and the culling distance along with the index, so a middle point is
    // projected once and shared by both halves.
    int32_t index;
    CPoint2D pixel;
    double cullingM;
};

// Appends the segments of the range i..j, from its end towards its start.
// A range whose points cannot reach the view circle (the along-route
// distance is shorter than the two ends' distances outside it) is dropped;
// once a range lies wholly inside the circle its halves need no test.
void BuildRouteSegments(RouteContext& ctx, const RouteRangeEnd& i, const RouteRangeEnd& j, bool knownVisible)
{
    const CNavRoutePoint& first = ctx.plan.Point(i.index);
    const CNavRoutePoint& last = ctx.plan.Point(j.index);
    const double along = RouteCumulative(last) - RouteCumulative(first);
    // A range is split until its ends are neighbours or its length is within the merge length.
    // With a merge length of 0, a range whose points all share one cumulative distance still
    // becomes a single segment, and its inner points are not drawn. Neighbouring points are
    // appended without a culling test of their own.
    if (j.index - i.index > 1 && along > ctx.mergeLengthM) {
        // A path that touches the circle must cover both ends' distances to it. With ends 2000 m
        // and 2500 m outside and 3000 m of route between them, 3000 < 4500 and the range is
        // dropped.
        if (!knownVisible && along < i.cullingM + j.cullingM) return;
        const int32_t m = (i.index + j.index) / 2;
        const CNavRoutePoint& middle = ctx.plan.Point(m);
        const RouteRangeEnd mid{m, RoutePixelOf(ctx, middle), RouteCullingDistance(ctx, middle)};
        // A point d metres along the range is at most i.cullingM + d from the circle's edge, and
        // at most j.cullingM + along - d, so the smaller of the two is at most half this sum. Ends
        // at -3000 and -4000 with 5000 m between them give -2000: the whole range is inside.
        const bool inside = knownVisible || along + i.cullingM + j.cullingM < 0.0;
        // The later half must come first. This leaves the lowest-index segment at the back of the
        // list, where DrawRouteLegs and DrawRoutePoints look for the route's first drawn point.
        BuildRouteSegments(ctx, mid, j, inside);
        BuildRouteSegments(ctx, i, mid, inside);
        return;
    }
    RouteSegment segment;
    segment.start = i.pixel;
    segment.startRadiusPx = RouteRadiusPx(ctx, first);
    segment.startPoint = &first;
    // Equal indexes mean a plan of one point; the end then stays unset.
    if (j.index != i.index) {
        segment.end = j.pixel;
        segment.endRadiusPx = RouteRadiusPx(ctx, last);
        segment.endPoint = &last;
    }
    ctx.segments.push_back(segment);
}

// -- legs and chevrons --

// The unit normal (dy, -dx) / length of the leg; zero below half a pixel.
CPoint2D RouteLegNormal(const RouteSegment& s)
{
    const double dx = s.end.x - s.start.x;
    const double dy = s.end.y - s.start.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Avoids dividing by a length near zero. With a zero normal the offset lines fall onto the leg
    // itself. A longer leg from (0, 0) to (10, 0) gets the normal (0, -1), which points up the
    // screen.
    if (length < 0.5) return {};
    return {dy / length, -dx / length};
}

// A negative k gives the point on the other side of the leg.
CPoint2D RouteOffset(const CPoint2D& p, const CPoint2D& n, double k)
{
    return {p.x + n.x * k, p.y + n.y * k};
}

void DrawRouteCircle(RouteContext& ctx, const CPoint2D& centre, double radius)
{
    // Leaves out circles too small to see and those wholly to the left of the bitmap.
    if (radius <= kCircleMinRadiusPx || centre.x + radius < 0.0) return;
    ctx.target.DrawCircle(centre, radius, RouteLayerColours[kRouteColourProximityCircle]);
}

// Draws what lies beneath the route: corridor, circles and casing. The centre lines follow in
// DrawRoutePoints, so this must run first or the casing would cover them.
void DrawRouteLegs(RouteContext& ctx)
{
    const bool corridor = (ctx.request.styleBits & kRouteStyleCorridor) != 0;
    const bool circles = (ctx.request.otherPointOptions & kRoutePointCircles) != 0;
    for (const RouteSegment& s : ctx.segments) {
        if (s.endPoint == nullptr) continue;
        const CPoint2D n = RouteLegNormal(s);
        if (corridor && s.startRadiusPx > kCircleMinRadiusPx && s.endRadiusPx > kCircleMinRadiusPx) {
            const uint32_t c = RouteLayerColours[kRouteColourCorridor];
            // The lines start and end one radius away from the leg, so unequal radii give a
            // corridor that widens or narrows: radii of 20 and 40 pixels make it 40 pixels wide at
            // one end and 80 at the other.
            ctx.target.DrawLineAA(RouteOffset(s.start, n, s.startRadiusPx), RouteOffset(s.end, n, s.endRadiusPx), c);
            ctx.target.DrawLineAA(RouteOffset(s.start, n, -s.startRadiusPx), RouteOffset(s.end, n, -s.endRadiusPx),
                                  c);
        }
        // Only the end's circle is drawn here, since the start of this leg is usually the end of
        // another one and would get its circle twice.
        if (circles) DrawRouteCircle(ctx, s.end, s.endRadiusPx);
        const uint32_t casing = RouteLayerColours[kRouteColourCasing];
        // The two casing lines run one pixel to either side of the leg and leave the middle to the
        // route colour.
        ctx.target.DrawLineAA(RouteOffset(s.start, n, 1.0), RouteOffset(s.end, n, 1.0), casing);
        ctx.target.DrawLineAA(RouteOffset(s.start, n, -1.0), RouteOffset(s.end, n, -1.0), casing);
    }
    if (corridor && !ctx.segments.empty()) {
        // The lowest point ends no segment, so the loop above has not drawn its circle. This also
        // covers a plan with one point, whose only segment the loop skips.
        const RouteSegment& lowest = ctx.segments.back();
        DrawRouteCircle(ctx, lowest.start, lowest.startRadiusPx);
    }
}

// The range [f0, f1] of the leg's parameter (0 at the start, 1 at the end)
// inside the bitmap widened by the chevron margin; false when none.
bool RouteVisibleParameters(const RouteContext& ctx, const RouteSegment& s, double& f0, double& f1)
{
    const double lo[2] = {-kChevronMarginPx, -kChevronMarginPx};
    const double hi[2] = {ctx.target.Width() + kChevronMarginPx, ctx.target.Height() + kChevronMarginPx};
    const double p[2] = {s.start.x, s.start.y};
    const double d[2] = {s.end.x - s.start.x, s.end.y - s.start.y};
    // Starts with the whole leg and cuts the range down by the two limits of each axis. For a
    // bitmap 800 wide and a leg from x = -1000 to 1000, the x limits -30 and 830 give 0.485 and
    // 0.915.
    f0 = 0.0;
    f1 = 1.0;
    for (int axis = 0; axis < 2; ++axis) {
        // A leg parallel to this axis's limits never crosses them: it lies between them all the
        // way or not at all, and dividing by d would fail.
        if (d[axis] == 0.0) {
            if (p[axis] < lo[axis] || p[axis] > hi[axis]) return false;
            continue;
        }
        double a = (lo[axis] - p[axis]) / d[axis];
        double b = (hi[axis] - p[axis]) / d[axis];
        // A leg running towards smaller coordinates meets the upper limit first.
        if (a > b) std::swap(a, b);
        f0 = std::max(f0, a);
        f1 = std::min(f1, b);
    }
    // The range is empty when the leg leaves one pair of limits before it enters the other, as
    // when it passes a corner outside.
    return f0 <= f1;
}

// Tests the mark itself, because DrawLegChevrons widens its range of multiples outwards and can
// include a mark just beyond the margin.
bool RouteMarkNearBitmap(const RouteContext& ctx, const CPoint2D& mark)
{
    return mark.x >= -kChevronMarginPx && mark.y >= -kChevronMarginPx &&
           mark.x <= ctx.target.Width() + kChevronMarginPx && mark.y <= ctx.target.Height() + kChevronMarginPx;
}

// A chevron at every multiple of the interval (metres along the route)
// after the leg's start and up to its end, pointing in the direction of
// travel. Only the multiples whose marks can lie near the bitmap are
// visited, so a long leg at a fine scale costs no more than a short one.
void DrawLegChevrons(RouteContext& ctx, const RouteSegment& s, double intervalM)
{
    const double a = RouteCumulative(*s.startPoint);
    const double b = RouteCumulative(*s.endPoint);
    // Written as negated comparisons so that values that are not numbers are turned away too. A
    // leg without length along the route would divide by zero below.
    if (!(intervalM > 0.0) || !(b > a)) return;
    double f0 = 0.0;
    double f1 = 0.0;
    if (!RouteVisibleParameters(ctx, s, f0, f1)) return;
    // With a = 250, b = 1250, an interval of 100 and visible parameters 0.485 to 0.915, the
    // visible stretch is 735 to 1165 m. firstK is max(3, 7) = 7 and lastK is min(12, 12) = 12, so
    // the marks from 700 to 1200 m are tried.
    const double firstK = std::max(std::floor(a / intervalM) + 1.0, std::floor((a + f0 * (b - a)) / intervalM));
    const double lastK = std::min(std::floor(b / intervalM), std::floor((a + f1 * (b - a)) / intervalM) + 1.0);
    const double dx = s.end.x - s.start.x;
    const double dy = s.end.y - s.start.y;
    // Before turning, the arms hang below the mark, so the chevron points up the screen. The
    // quarter turn lines it up with the leg, and the opposite sign reverses it for a plan
    // travelled from high index to low.
    const double angle = std::atan2(dy, dx) + (ctx.plan.Forward ? kPi / 2.0 : -kPi / 2.0);
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    const double armX = ScaleX(4);
    const double armY = ScaleY(12);
    const uint32_t colour = ctx.request.routeColour;
    for (double k = firstK; k <= lastK; k += 1.0) {
        // Multiples are counted from the start of the route and not of the leg, so the spacing
        // carries on evenly across route points.
        const double along = k * intervalM;
        // The start is excluded and the end included, so a mark exactly on a shared point is drawn
        // by one of its two legs only.
        if (along <= a || along > b) continue;
        // Turns route distance into a position on the screen line: 700 m on a leg from 250 to 1250
        // m gives 0.45.
        const double f = (along - a) / (b - a);
        const CPoint2D mark{s.start.x + dx * f, s.start.y + dy * f};
        if (!RouteMarkNearBitmap(ctx, mark)) continue;
        for (const double side : {-1.0, 1.0}) {
            CPoint2D arm;
            RotatePointAround(arm, {mark.x + side * armX, mark.y + armY}, mark, sine, cosine);
            ctx.target.DrawLineAA(mark, arm, colour);
        }
    }
}

// The side of the square is twice half.
void FillRouteSquare(CBmp32& target, const CPoint2D& centre, double half, uint32_t colour)
{
    const CPoint2D corners[4] = {{centre.x - half, centre.y - half},
                                 {centre.x + half, centre.y - half},
                                 {centre.x + half, centre.y + half},
                                 {centre.x - half, centre.y + half}};
    target.FillPolygon(corners, 4, colour);
}

// -- leg information --

// The leg's ends in the order of travel.
const CNavRoutePoint& RouteEarlierInTravel(const RouteContext& ctx, const RouteSegment& s)
{
    // Segments are stored by index, not by travel. On a plan travelled backward the higher index
    // comes first, so values that belong to a direction must be fetched through this function and
    // RouteLaterInTravel.
    return ctx.plan.Forward ? *s.startPoint : *s.endPoint;
}
const CNavRoutePoint& RouteLaterInTravel(const RouteContext& ctx, const RouteSegment& s)
{
    return ctx.plan.Forward ? *s.endPoint : *s.startPoint;
}

CStr RouteDistanceText(const RouteContext& ctx, double metres)
{
    CStr value;
    CStr unit;
    FormatDistanceValue(metres, ctx.request.distanceUnit, ctx.request.smallDistanceUnit, value, unit);
    CStr text = value;
    text += " ";
    text += unit;
    return text;
}

CStr RouteLegTimeText(const RouteContext& ctx, const RouteSegment& s)
{
    const CNavRoutePoint* final = ctx.plan.LastPointOfTravel();
    // Leg times are shown only when the final point of travel has an arrival time, where 0 means
    // none; otherwise dashes stand in for the text.
    if (final == nullptr || final->Arrival() == 0.0) return CStr(kNoValue);
    // The duration is read from the point at which the leg arrives, while RouteLegCourseText reads
    // the course from the point it leaves.
    const double seconds = RouteLaterInTravel(ctx, s).LegDuration();
    return SecondsToDurationText(static_cast<int64_t>(RouteRound(seconds)));
}

CStr RouteLegCourseText(const RouteContext& ctx, const RouteSegment& s)
{
    float course = 0.0f;
    // A leg for which no course can be given is shown with dashes.
    if (!RouteEarlierInTravel(ctx, s).GetLegCourse(course)) return CStr(kNoValue);
    CStr text = FormatSignedAngle(course, 1, AngleKindCourse);
    text += kRouteDegreeText;
    return text;
}

// A polar diagram found for the point reached takes the place of the number, and its name is
// shown. Without a diagram set or a match, the speed is written in the request's unit with one
// decimal.
CStr RouteLegSpeedText(const RouteContext& ctx, const RouteSegment& s)
{
    const CNavRoutePoint& later = RouteLaterInTravel(ctx, s);
    if (ctx.request.polars != nullptr) {
        const CPolarDiagram* polar = ctx.request.polars->GetPolar(later.PolarKey);
        if (polar != nullptr) return polar->Name();
    }
    const CRoutePlanSettings& settings = ctx.plan.Settings();
    const float speed = settings.usePlanSpeed ? settings.planSpeed : s.endPoint->LegSpeed;
    CStr text = FloatToStrF(ConvertQuantity(speed, kUnitMetrePerSecond, ctx.request.speedUnit), 7, 1,
                            kLocaleKindUser);
    text += " ";
    text += GetUnitName(ctx.request.speedUnit);
    return text;
}

void DrawLegInfo(RouteContext& ctx, const RouteSegment& s)
{
    // On a leg shorter than 100 pixels the text would crowd the points, so the marker is left out
    // as well.
    if (s.endPoint == nullptr || Distance2D(s.start, s.end) < kLegInfoMinLengthPx) return;
    const CPoint2D middle{(s.start.x + s.end.x) * 0.5, (s.start.y + s.end.y) * 0.5};
    FillRouteSquare(ctx.target, middle, ScaleX(2), RouteLayerColours[kRouteColourLegInfoMarker]);

    std::vector<CStr> lines;
    const uint32_t style = ctx.request.styleBits;
    if (style & kRouteStyleLegLength)
        lines.push_back(RouteDistanceText(ctx, std::fabs(RouteCumulative(*s.endPoint) - RouteCumulative(*s.startPoint))));
    if (style & kRouteStyleLegTime) lines.push_back(RouteLegTimeText(ctx, s));
    if (style & kRouteStyleLegCourse) lines.push_back(RouteLegCourseText(ctx, s));
    if (style & kRouteStyleLegSpeed) lines.push_back(RouteLegSpeedText(ctx, s));

    const CFont* font = ctx.request.legBoxFont;
    // The height of one fixed letter serves all lines, so the spacing does not depend on what is
    // written.
    const int32_t lineHeight = RouteTextExtent(ctx.target, font, CStr("Y")).cy;
    const int32_t x = static_cast<int32_t>(RouteRound(middle.x));
    // Starts 5 pixels below the middle of the leg to keep clear of the square marker.
    int32_t top = static_cast<int32_t>(RouteRound(middle.y)) + 5;
    for (const CStr& line : lines) {
        const int32_t width = RouteTextExtent(ctx.target, font, line).cx;
        RouteText(ctx.target, font, RouteLayerTextColours[kRouteTextLegInfo], x - width / 2, top, line);
        top += lineHeight;
    }
}

// -- route points --

bool RouteHasSeries(const CNavRoutePoint& point)
{
    const GUID& g = point.Series;
    if (g.Data1 != 0 || g.Data2 != 0 || g.Data3 != 0) return true;
    return std::any_of(std::begin(g.Data4), std::end(g.Data4), [](uint8_t b) { return b != 0; });
}

// The point's options: the selected point's or the others', without the
// levels where no series feeds them, and without the route name when the
// point ends a segment.
uint32_t RoutePointOptions(const RouteContext& ctx, const CNavRoutePoint& point, bool endOfSegment)
{
    // The selected point is recognised by its address, so the request must point into the same
    // plan that is drawn.
    uint32_t options = &point == ctx.request.selectedPoint ? ctx.request.selectedPointOptions
                                                            : ctx.request.otherPointOptions;
    // Without a series both levels go, and level bits 0xF00 become 0xA00; the label bits left over
    // do nothing without their levels. With a series but no arrival time only the second level
    // goes, giving 0xB00.
    if (!RouteHasSeries(point)) options &= ~(kRoutePointFirstLevel | kRoutePointSecondLevel);
    else if (point.Arrival() == 0.0) options &= ~kRoutePointSecondLevel;
    // DrawRoutePoints passes false for the lowest point alone, so the route name appears once.
    if (endOfSegment) options &= ~kRoutePointRouteName;
    return options;
}

// The values are used as the sign of the y offset in RouteLevelY; y grows downwards, so Down must
// be 1.
enum class LevelDirection { Down = 1, Up = -1 };
enum class LevelSide { Left, Right };

double RouteLevelY(const RouteContext& ctx, const CPoint2D& pixel, double value, LevelDirection d)
{
    // At 25 pixels per metre a value of 2 ends 50 pixels below the point for Down and 50 above it
    // for Up. A negative value lands on the opposite side.
    return pixel.y + static_cast<int>(d) * value * ctx.scale.offsetScale;
}

void DrawLevelBar(RouteContext& ctx, double value, const CPoint2D& pixel, uint32_t barColour, LevelDirection d)
{
    const double endY = RouteLevelY(ctx, pixel, value, d);
    const uint32_t casing = RouteLayerColours[kRouteColourCasing];
    ctx.target.DrawLineAA({pixel.x - 1.0, pixel.y}, {pixel.x - 1.0, endY}, casing);
    ctx.target.DrawLineAA({pixel.x + 1.0, pixel.y}, {pixel.x + 1.0, endY}, casing);
    // The coloured line goes last, between its two casing lines.
    ctx.target.DrawLineAA({pixel.x, pixel.y}, {pixel.x, endY}, barColour);
}

// Position and written value are separate because the second level's mark sits at one value and
// shows another. DrawRouteLevels fills the members by position, so their order matters.
struct LevelLabel {
    double positionM;          // where the mark sits along the bar
    double labelM;             // the value written
    bool withLabel;
    uint32_t barColour;
    platform::ColourRef textColour;
    LevelDirection direction;
    bool filledMarker;         // else a tick
    LevelSide side;
};

// The value in the depth unit as its whole part and one decimal digit in
// two fonts, with no separator; a negative value is underlined instead of
// signed.
void DrawLevelValue(RouteContext& ctx, const LevelLabel& l, double x, double y)
{
    int32_t sign = 1;
    CStr whole;
    CStr digit;
    FloatToStrParts(sign, whole, digit, ConvertQuantity(l.labelM, kUnitMetre, ctx.request.depthUnit), 1);
    const int32_t ww = RouteTextExtent(ctx.target, ctx.request.levelWholeFont, whole).cx;
    const int32_t dw = RouteTextExtent(ctx.target, ctx.request.levelDecimalsFont, digit).cx;
    const int32_t xi = static_cast<int32_t>(x);
    const int32_t yi = static_cast<int32_t>(y);
    // The two parts overlap by one pixel to close the gap between the fonts. With xi = 100, ww =
    // 14 and dw = 6, the right side puts them at 108 and 121, and the left side at 73 and 86.
    const int32_t wholeX = l.side == LevelSide::Right ? xi + 8 : xi - 8 - (ww + dw - 1);
    const int32_t digitX = l.side == LevelSide::Right ? xi + 8 + ww - 1 : xi - 8 - dw;
    RouteText(ctx.target, ctx.request.levelWholeFont, l.textColour, wholeX, yi - 8, whole);
    // The digit sits 6 pixels lower than the top of the whole part; this offset and the second
    // font mark it as the decimal.
    RouteText(ctx.target, ctx.request.levelDecimalsFont, l.textColour, digitX, yi - 2, digit);
    if (sign < 0) {
        // The underline spans the whole part only. In the example above it ends at 122 on the
        // right side and at 86 on the left.
        const double underlineEnd = l.side == LevelSide::Right ? xi + 8 + ww : xi - 8 - dw;
        ctx.target.DrawLineAA({static_cast<double>(wholeX), y + 4.0}, {underlineEnd, y + 4.0},
                              RouteArgbOfColourRef(l.textColour));
    }
}

void DrawLevelLabel(RouteContext& ctx, const CPoint2D& pixel, const LevelLabel& l)
{
    // Pixel centres are whole numbers, so rounding keeps the one-pixel lines of the tick sharp.
    const double x = RouteRound(pixel.x);
    const double y = RouteRound(RouteLevelY(ctx, pixel, l.positionM, l.direction));
    if (l.filledMarker) {
        const CPoint2D diamond[4] = {{x - 5.5, y + 0.5}, {x + 0.5, y - 2.5}, {x + 6.5, y + 0.5}, {x + 0.5, y + 3.5}};
        ctx.target.FillPolygon(diamond, 4, l.barColour);
    } else {
        // The casing line lies on the side away from the point.
        double e = static_cast<int>(l.direction);
        // A negative position puts the mark on the other side of the point, so the casing must
        // switch sides too. For Up at -1 m the mark lies below the point and e becomes 1, further
        // down.
        if (l.positionM < 0.0) e = -e;
        ctx.target.DrawLineAA({x - 5.0, y + e}, {x + 5.0, y + e}, RouteLayerColours[kRouteColourCasing]);
        ctx.target.DrawLineAA({x - 5.0, y}, {x + 5.0, y}, l.barColour);
    }
    if (l.withLabel) DrawLevelValue(ctx, l, x, y);
}

// The first level is drawn down from the point and the second up from it. The second level's bars
// come first and its marks last, so no bar is drawn over them.
void DrawRouteLevels(RouteContext& ctx, const CNavRoutePoint& point, const CPoint2D& pixel, uint32_t options)
{
    const double offset = point.LevelOffset();
    const double level = point.SeriesLevel();
    const double levelLabel = point.Level();
    const double margin = ctx.plan.Settings().minimumLevel;
    const bool second = (options & kRoutePointSecondLevel) != 0;
    // A margin of zero or less would put the diamond on or beyond the level's own mark, so it gets
    // neither bar nor diamond.
    const bool marginBar = second && margin > 0.0;
    const uint32_t secondColour = RouteLayerColours[kRouteColourSecondLevel];
    if (second) {
        DrawLevelBar(ctx, level, pixel, secondColour, LevelDirection::Up);
        // Ends the margin short of the level: a level of 3 m with a margin of 1 m gives 2 m. When
        // the margin exceeds the level the value is negative and the bar runs below the point.
        if (marginBar) DrawLevelBar(ctx, level - margin, pixel, secondColour, LevelDirection::Up);
    }
    if (options & kRoutePointFirstLevel) {
        const uint32_t firstColour = RouteLayerColours[kRouteColourFirstLevel];
        DrawLevelBar(ctx, offset, pixel, firstColour, LevelDirection::Down);
        DrawLevelLabel(ctx, pixel,
                       {offset, offset, (options & kRoutePointFirstLevelLabel) != 0, firstColour,
                        RouteLayerTextColours[kRouteTextFirstLevelLabel], LevelDirection::Down, false,
                        LevelSide::Left});
    }
    if (second) {
        // The mark stands at SeriesLevel, where the bar ends, but the text gives Level.
        DrawLevelLabel(ctx, pixel,
                       {level, levelLabel, (options & kRoutePointSecondLevelLabel) != 0, secondColour,
                        RouteLayerTextColours[kRouteTextSecondLevelLabel], LevelDirection::Up, false,
                        LevelSide::Right});
        // Only the diamond is drawn here; the label value and the text colour are placeholders
        // that withLabel = false keeps unused.
        if (marginBar)
            DrawLevelLabel(ctx, pixel,
                           {level - margin, 0.0, false, secondColour, 0, LevelDirection::Up, true, LevelSide::Right});
    }
}

enum class LabelAlign { Left, Centre, Right };

// One line in the box (pixel edges, right and bottom exclusive), centred
// vertically and placed across by the alignment.
void DrawRouteTextInBox(CBmp32& target, const CFont* font, platform::ColourRef colour, const platform::PixelRect& box,
                        LabelAlign align, const CStr& text, const platform::PixelSize& size)
{
    int32_t x = box.left;
    if (align == LabelAlign::Centre) x = box.left + (box.Width() - size.cx) / 2;
    else if (align == LabelAlign::Right) x = box.right - size.cx;
    RouteText(target, font, colour, x, box.top + (box.Height() - size.cy) / 2, text);
}

// Where a plan vector's label block sits beyond the arrow's tip, by the
// magnitude of its direction (radians as stored, north up): centred ahead
// and astern, else to the side the vector points to.
struct PlanLabelPlacement {
    double upToAngle;
    bool centred;
};
// The bounds must rise, since the search takes the first row that is not exceeded, and the last
// one is large enough to stop it always. The row number also selects the case in
// DrawPlanVectorLabel, so rows and cases must be changed together.
constexpr PlanLabelPlacement kPlanLabelPlacements[] = {
    {kPi / 8.0, true},           // ahead: above the tip
    {3.0 * kPi / 8.0, false},    // above, to the side
    {5.0 * kPi / 8.0, false},    // beside the tip
    {7.0 * kPi / 8.0, false},    // below, to the side
    {1e300, true},               // astern: below the tip
};

void DrawPlanVectorLabel(RouteContext& ctx, const CPolarVector& vector, int32_t x, int32_t y,
                         platform::ColourRef colour)
{
    const CFont* font = ctx.request.legBoxFont;
    CStr direction = FormatSignedAngle(vector.Angle(), 1, AngleKindCourse);
    direction += kOrdinalSign;
    CStr speed = FloatToStrF(ConvertQuantity(vector.Length(), kUnitMetrePerSecond, ctx.request.speedUnit), 3, 1,
                             kLocaleKindUser);
    speed += " ";
    speed += GetUnitName(ctx.request.speedUnit);
    const platform::PixelSize a = RouteTextExtent(ctx.target, font, direction);
    const platform::PixelSize b = RouteTextExtent(ctx.target, font, speed);
    // Both lines get a box of the same size, taken from the larger text, so the block is w wide
    // and 2 * h high.
    const int32_t w = std::max(a.cx, b.cx) + 2;
    const int32_t h = std::max(a.cy, b.cy) + 1;

    const double angle = vector.Angle();
    const double magnitude = std::fabs(angle);
    const bool positive = angle >= 0.0;
    // An angle of 1.0 is above pi / 8 (0.393) but not above 3 * pi / 8 (1.178), so row 1 applies.
    // With the tip at (200, 100), w = 50 and h = 15, the block starts at (200, 68) and ends 2
    // pixels above the tip. For -1.0 it starts at x = 150 and the text is aligned right, towards
    // the tip.
    int row = 0;
    while (magnitude > kPlanLabelPlacements[row].upToAngle) ++row;
    int32_t x0 = 0;
    int32_t y0 = 0;
    switch (row) {
    case 0: x0 = x - w / 2; y0 = y - 2 * h - 2; break;
    case 1: x0 = positive ? x : x - w; y0 = y - 2 * h - 2; break;
    case 2: x0 = positive ? x + 2 : x - w - 2; y0 = y - h; break;
    case 3: x0 = positive ? x : x - w; y0 = y + 2; break;
    default: x0 = x - w / 2; y0 = y + 2; break;
    }
    const PlanLabelPlacement& place = kPlanLabelPlacements[row];
    const LabelAlign align = place.centred ? LabelAlign::Centre : (positive ? LabelAlign::Left : LabelAlign::Right);
    DrawRouteTextInBox(ctx.target, font, colour, {x0, y0, x0 + w, y0 + h}, align, direction, a);
    DrawRouteTextInBox(ctx.target, font, colour, {x0, y0 + h, x0 + w, y0 + 2 * h}, align, speed, b);
}

// Holds all that differs between the current and the wind, so DrawPlanVectors can treat both in
// one loop.
struct PlanVectorStyle {
    uint32_t drawBit;
    uint32_t labelBit;
    int32_t colour;             // RouteColour
    int32_t labelColour;        // RouteTextColour
    int32_t decoration;         // of DrawVectorLine
    bool baseFactor;            // wind: the base factor, unaffected by the tenfold switch
};
constexpr PlanVectorStyle kPlanVectorStyles[] = {
    {kRoutePointCurrent, kRoutePointCurrentLabel, kRouteColourPlanCurrent, kRouteTextCurrentLabel, kVectorLineArrowhead, false},
    {kRoutePointWind, kRoutePointWindLabel, kRouteColourPlanWind, kRouteTextWindLabel, kVectorLineWedge, true},
};

void DrawPlanVectors(RouteContext& ctx, const CNavRoutePoint& point, const CPoint2D& pixel, uint32_t options)
{
    // With a north angle of 0 the sine is -1 and the cosine 0, which turns (X, Y) into (Y, -X): X
    // runs up the screen and Y to the right. X = 3, Y = 4 at a factor of 0.1 gives the offset (40,
    // -30).
    const double turn = ctx.calibration.GetNorthAngle(pixel) - kPi / 2.0;
    const double sine = std::sin(turn);
    const double cosine = std::cos(turn);
    for (const PlanVectorStyle& style : kPlanVectorStyles) {
        const CPolarVector& vector = style.baseFactor ? point.Wind() : point.Current();
        // A vector without length has no direction to draw, and its label is left out with it.
        if (!(options & style.drawBit) || !(vector.Length() > 0.0f)) continue;
        const double factor = style.baseFactor ? ctx.scale.baseFactor : ctx.scale.factor;
        const CPoint2D offset{(vector.X() * cosine - vector.Y() * sine) / factor,
                              (vector.X() * sine + vector.Y() * cosine) / factor};
        DrawVectorLine(ctx.target, pixel, offset, RouteLayerColours[style.colour],
                       RouteLayerColours[kRouteColourCasing], style.decoration);
        if (options & style.labelBit)
            DrawPlanVectorLabel(ctx, vector, static_cast<int32_t>(RouteRound(pixel.x + offset.x)),
                                static_cast<int32_t>(RouteRound(pixel.y + offset.y)),
                                RouteLayerTextColours[style.labelColour]);
    }
}

CStr RoutePointName(const CNavRoutePoint& point)
{
    const CRoutePoint& routePoint = point.RoutePoint();
    // A linked waypoint's name goes before the name stored in the route point, so renaming the
    // waypoint shows on the route.
    return routePoint.Waypoint() != nullptr ? routePoint.Waypoint()->GetName() : routePoint.Name();
}

CStr RouteArrivalText(const CNavRoutePoint& point, uint32_t options)
{
    if (options & kRoutePointTimeFromStart)
        return FormatDateTime(CStr("hh:mm:ss"), point.GetTimeFromStart() / kSecondsPerDay);
    // Without a GPS clock the arrival is shown with no offset.
    const int32_t offsetMinutes = GPSClock != nullptr ? GPSClock->GetTimeOffset() : 0;
    const DateTime local = AddMinutes(point.Arrival(), offsetMinutes);
    // The date is written at the first point and wherever a new day begins; the other points show
    // the time alone.
    const bool showDay = point.GetIndex() == 0 || point.ArrivesOnNewDay();
    return FormatDateTime(CStr(showDay ? "hh:mm:ss (dd-mm)" : "hh:mm:ss"), local);
}

void DrawRoutePointTexts(RouteContext& ctx, const CNavRoutePoint& point, const CPoint2D& pixel, uint32_t options)
{
    std::vector<CStr> lines;
    CStr first;
    if ((options & kRoutePointRouteName) && ctx.plan.Route() != nullptr) first = ctx.plan.Route()->GetName();
    if ((options & kRoutePointName) && !ctx.plan.HidePointNames) {
        const CStr name = RoutePointName(point);
        if (name.Length() != 0) {
            // The separator is added only between two names, so a route name or point name
            // standing alone has no dash.
            if (first.Length() != 0) first += " - ";
            first += name;
        }
    }
    if (first.Length() != 0) lines.push_back(first);
    if (options & kRoutePointDistance) lines.push_back(RouteDistanceText(ctx, ctx.plan.GetDistanceFromStart(point)));
    const bool hasArrival = point.Arrival() > 0.0;
    if ((options & kRoutePointArrival) && hasArrival) lines.push_back(RouteArrivalText(point, options));
    if (lines.empty()) return;

    const CFont* font = ctx.request.routePointFont;
    const int32_t h = RouteTextExtent(ctx.target, font, CStr("Y")).cy;
    const int32_t n = static_cast<int32_t>(lines.size());
    // Centres the block on the point in whole pixels: three lines of 13 give 39 / 2 = 19, so a
    // point at y = 100 starts its text at 81.
    int32_t top = static_cast<int32_t>(RouteRound(pixel.y - (n * h) / 2));
    const int32_t left = static_cast<int32_t>(RouteRound(pixel.x + 10.0));
    const platform::ColourRef colour = hasArrival ? ctx.request.textWithArrival : ctx.request.textWithoutArrival;
    for (const CStr& line : lines) {
        RouteText(ctx.target, font, colour, left, top, line);
        top += h;
    }
}

// The marker is filled last so that bars, vectors and texts cannot hide the point itself.
void DrawRoutePoint(RouteContext& ctx, const CNavRoutePoint& point, const CPoint2D& pixel, uint32_t options)
{
    DrawRouteLevels(ctx, point, pixel, options);
    DrawPlanVectors(ctx, point, pixel, options);
    DrawRoutePointTexts(ctx, point, pixel, options);
    int32_t marker = kRouteColourPointMarker;
    // A point that is both selected and active gets the selected colour.
    if (&point == ctx.request.selectedPoint) marker = kRouteColourSelectedMarker;
    else if (&point == ctx.request.activePoint) marker = kRouteColourActiveMarker;
    FillRouteSquare(ctx.target, pixel, kMarkerHalfSizePx, RouteLayerColours[marker]);
}

// Draws in passes over the segments: lines and chevrons, then points, then leg information. A
// single pass would let the line of one leg cross the marker and texts of a point already drawn.
// The segment list must not be empty.
void DrawRoutePoints(RouteContext& ctx)
{
    // Reference units become pixels and then metres, so chevrons keep their distance on the screen
    // at any zoom. If 100 units are 100 pixels, a scale of 5 m per pixel gives one every 500 m.
    const double intervalM = ScaleX(kChevronIntervalUnits) * ctx.scale.viewScale;
    for (const RouteSegment& s : ctx.segments) {
        if (s.endPoint == nullptr) continue;
        ctx.target.DrawLineAA(s.start, s.end, ctx.request.routeColour);
        DrawLegChevrons(ctx, s, intervalM);
    }
    for (const RouteSegment& s : ctx.segments) {
        if (s.endPoint == nullptr) continue;
        DrawRoutePoint(ctx, *s.endPoint, s.end, RoutePointOptions(ctx, *s.endPoint, true));
    }
    // Drawn apart from the loop because this point ends no segment. It is the only one that may
    // carry the route name, and the only point at all in a plan of one.
    const RouteSegment& lowest = ctx.segments.back();
    DrawRoutePoint(ctx, *lowest.startPoint, lowest.start, RoutePointOptions(ctx, *lowest.startPoint, false));
    if (ctx.request.styleBits & kRouteStyleLegInfo)
        for (const RouteSegment& s : ctx.segments) DrawLegInfo(ctx, s);
}

// -- DrawRoute --

void DrawBoatLine(RouteContext& ctx)
{
    if (ctx.request.activePoint == nullptr || !ctx.request.boatPixel) return;
    const CPoint2D boat = *ctx.request.boatPixel;
    const CPoint2D p = RoutePixelOf(ctx, *ctx.request.activePoint);
    // A vector at right angles to the line: from (0, 0) to (30, 40) it is (-40, 30), which becomes
    // (-0.8, 0.6) once normalised.
    CPoint2D n{boat.y - p.y, p.x - boat.x};
    // With the boat practically on the point there is no direction to take a normal from, and no
    // line worth drawing.
    if (std::fabs(n.x) + std::fabs(n.y) <= 2.0) return;
    NormalizeVector(n, n);
    const uint32_t casing = RouteLayerColours[kRouteColourCasing];
    ctx.target.DrawLineAA(RouteOffset(boat, n, 1.0), RouteOffset(p, n, 1.0), casing);
    ctx.target.DrawLineAA(RouteOffset(boat, n, -1.0), RouteOffset(p, n, -1.0), casing);
    ctx.target.DrawLineAA(boat, p, RouteLayerColours[kRouteColourBoatLine]);
}

void DrawRouteBoatSymbol(RouteContext& ctx)
{
    if (!ctx.request.boatSymbolPosition || BoatSymbol == nullptr) return;
    CPoint2D pixel;
    ctx.calibration.GeoToPixel(pixel, *ctx.request.boatSymbolPosition);
    // The heading counts from true north, so the north angle at the boat's own pixel is added to
    // get the direction on the screen.
    const double angle = NormalizeAngle(ctx.request.boatHeadingRad + ctx.calibration.GetNorthAngle(pixel));
    // The fill keeps the request's colour but not its top byte: 0x123456 is drawn as 0xBF123456,
    // so the chart shows through. The outline is opaque black.
    DrawStyledPolyline(ctx.target, pixel, BoatSymbol->Items(), BoatSymbol->Count(), std::sin(angle),
                       std::cos(angle), 1.0, 0xFF000000u, 0xBF000000u | (ctx.request.boatFillRgb & 0x00FFFFFFu));
}

} // namespace

void DrawRoute(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
               const CNavRoutePlan& plan, const CRouteDrawRequest& request)
{
    RouteContext ctx{target, calibration, plan, request, RouteScaleOf(vectorScale), 0.0, {}};
    // At 5 m per pixel, with 20 units as 20 pixels, ranges of up to 100 m are drawn as one
    // straight line. Without merging the length stays 0.
    if (request.merge) ctx.mergeLengthM = ScaleX(kMergeReferenceUnits) * ctx.scale.viewScale;
    ctx.segments.reserve(static_cast<std::size_t>(plan.PointCount()));
    // Drawn first, so the route and its points lie over the line from the boat.
    DrawBoatLine(ctx);
    if (plan.PointCount() > 0) {
        const int32_t last = plan.PointCount() - 1;
        const CNavRoutePoint& first = plan.Point(0);
        const CNavRoutePoint& end = plan.Point(last);
        BuildRouteSegments(ctx, {0, RoutePixelOf(ctx, first), RouteCullingDistance(ctx, first)},
                           {last, RoutePixelOf(ctx, end), RouteCullingDistance(ctx, end)}, false);
    }
    // Culling can drop the whole route, and both painters read segments.back(), which needs at
    // least one element.
    if (!ctx.segments.empty()) {
        DrawRouteLegs(ctx);
        DrawRoutePoints(ctx);
    }
    // Comes last to lie over the route, and is drawn even when no part of the route is visible.
    DrawRouteBoatSymbol(ctx);
}
