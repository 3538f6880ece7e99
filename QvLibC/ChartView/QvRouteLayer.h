// QvRouteLayer.h: the route layer: one route plan drawn over the chart with
// its legs (white casing, optional corridor lines and proximity circles),
// direction chevrons every 100 reference units, a leg information box at the
// middle of long legs, a marker and up to three text lines at every route
// point, the planned current and wind vectors and the two level bars; also
// the line from the boat to the active point and the boat symbol.
//
// Pixels: view pixels, centres at whole numbers, y down. Levels are metres
// drawn at the vector scale's offset scale (pixels per metre). Plan vectors
// are x north, y east in metres per second, turned onto the screen by the
// north angle at the point.
//
// Long plans are culled against the view circle by halving the range of
// points; a range that lies wholly outside the circle is dropped, and with
// merging (the listed routes) a range shorter along the route than 20
// reference units on the screen is drawn as one straight leg.
#pragma once

#include "QvLibC/ChartView/QvRouteDrawRequest.h"
#include "platform/DrawingTypes.h"

#include <cstdint>

class CBmp32;
class CGeodeticCalibration;
class CNavRoutePlan;
class CVectorScale;

// The unit's colours, ARGB, in registration order (index into
// RouteLayerColours).
enum RouteColour : int32_t {
    kRouteColourCorridor,          // 0x7F7F7F7F
    kRouteColourProximityCircle,   // 0x7F7F7F7F
    kRouteColourCasing,            // 0xFFFFFFFF: legs, boat line, plan vector halo, level bar casing
    kRouteColourPointMarker,       // 0xFF7F7F7F
    kRouteColourActiveMarker,      // 0xFF00FF00
    kRouteColourBoatLine,          // 0xFF00FF00
    kRouteColourSelectedMarker,    // 0xFFFF0000
    kRouteColourPlanWind,          // 0xFF0000CF
    kRouteColourPlanCurrent,       // 0xFF009F00
    kRouteColourFirstLevel,        // 0xFF000000
    kRouteColourSecondLevel,       // 0xFFCF0000 (and the margin bar)
    kRouteColourLegInfoMarker,     // 0xFF000000
    kRouteColourCount
};
extern uint32_t RouteLayerColours[kRouteColourCount];

// Text colours, 0x00BBGGRR, held as colour entries of the colour scheme.
enum RouteTextColour : int32_t {
    kRouteTextWindLabel,           // 0x00CF0000
    kRouteTextCurrentLabel,        // 0x00009F00
    kRouteTextFirstLevelLabel,     // 0
    kRouteTextSecondLevelLabel,    // 0x000000CF
    kRouteTextLegInfo,             // 0
    kRouteTextColourCount
};
extern platform::ColourRef RouteLayerTextColours[kRouteTextColourCount];

// Draws the plan. Nothing is drawn for a plan without points except the boat
// line and the boat symbol.
void DrawRoute(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
               const CNavRoutePlan& plan, const CRouteDrawRequest& request);

// Bits of the view's route display options.
constexpr uint32_t kRouteDisplayListed = 0x1;          // draws the listed routes (tested by the view)
constexpr uint32_t kRouteDisplayRouteName = 0x2;
constexpr uint32_t kRouteDisplayPointNames = 0x4;
constexpr uint32_t kRouteDisplayDistances = 0x8;
constexpr uint32_t kRouteDisplayTimeFromStart = 0x10;  // arrival times as time from the start

// Bits of the view's route style options (the active and the edited route).
constexpr uint32_t kRouteStyleOptionArrival = 0x1;
constexpr uint32_t kRouteStyleOptionPlanVectors = 0x2;       // the plan's currents and winds
constexpr uint32_t kRouteStyleOptionPlanVectorLabels = 0x4;
constexpr uint32_t kRouteStyleOptionLegLength = 0x8;         // lines of the leg information box
constexpr uint32_t kRouteStyleOptionLegTime = 0x10;
constexpr uint32_t kRouteStyleOptionLegCourse = 0x20;
constexpr uint32_t kRouteStyleOptionLegSpeed = 0x40;
constexpr uint32_t kRouteStyleOptionLevels = 0x80;
constexpr uint32_t kRouteStyleOptionLevelLabels = 0x100;

// What the chart view hands DrawRoute, from its route display and style
// options.
struct CRouteViewOptions {
    uint32_t styleBits = 0;
    uint32_t pointOptions = 0;           // the other points
    uint32_t selectedPointOptions = 0;
};
// The plan value whose handle the pen drags; the selected point labels it
// meanwhile.
enum class RoutePlanDrag : int32_t { None, Current, Wind, Offset };
// The listed routes: names and distances only.
uint32_t ListedRoutePointOptions(uint32_t displayOptions);
// The active route (no drag) and the edited route.
CRouteViewOptions RouteViewOptions(uint32_t displayOptions, uint32_t styleOptions, const CNavRoutePlan& plan,
                                   RoutePlanDrag drag);

// Start-up from InitChartOverlays: registers DoneRouteLayer as an exit
// procedure, the twelve colours and the five text colour entries with the
// colour scheme (each set to its day value first).
void InitRouteLayer();
// Unregisters them (the scheme restores their day values).
void DoneRouteLayer();
