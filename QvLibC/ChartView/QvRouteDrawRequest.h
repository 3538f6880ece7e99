// QvRouteDrawRequest.h: what the chart view hands the route painter for one
// route plan: the points to mark, the option bits, the view's centre and
// radius, the fonts, colours and units, and the optional boat line and boat
// symbol.
//
// Pixels: view pixels, doubles, centres at whole numbers, y down. Positions:
// WGS 84, radians. Distances metres. Text colours 0x00BBGGRR; the route
// colour ARGB; the boat fill colour 24-bit RGB (0x00RRGGBB, alpha ignored).
#pragma once

#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "platform/DrawingTypes.h"

#include <cstdint>
#include <optional>

class CFont;
class CNavRoutePoint;
class CPolarDiagramSet;

// Style bits: the lines of the leg information box and the corridor.
constexpr uint32_t kRouteStyleLegLength = 0x1;
constexpr uint32_t kRouteStyleLegTime = 0x2;
constexpr uint32_t kRouteStyleLegCourse = 0x4;
constexpr uint32_t kRouteStyleLegSpeed = 0x8;          // or the leg's polar diagram name
constexpr uint32_t kRouteStyleCorridor = 0x10;         // lines tangent to the proximity circles
constexpr uint32_t kRouteStyleLegInfo = 0xF;

// Route point options (the same bits for the selected point and the others).
constexpr uint32_t kRoutePointRouteName = 0x1;         // kept only by the lowest-index point drawn
constexpr uint32_t kRoutePointName = 0x2;
constexpr uint32_t kRoutePointDistance = 0x4;          // from the start of travel
constexpr uint32_t kRoutePointArrival = 0x8;           // only for a point with an arrival time
constexpr uint32_t kRoutePointTimeFromStart = 0x10;    // instead of the clock time
constexpr uint32_t kRoutePointCircles = 0x20;          // read from the other points' options only
constexpr uint32_t kRoutePointCurrent = 0x40;
constexpr uint32_t kRoutePointCurrentLabel = 0x80;
constexpr uint32_t kRoutePointFirstLevel = 0x100;
constexpr uint32_t kRoutePointFirstLevelLabel = 0x200;
constexpr uint32_t kRoutePointSecondLevel = 0x400;     // and the margin bar
constexpr uint32_t kRoutePointSecondLevelLabel = 0x800;
constexpr uint32_t kRoutePointWind = 0x1000;
constexpr uint32_t kRoutePointWindLabel = 0x2000;

struct CRouteDrawRequest {
    const CNavRoutePoint* activePoint = nullptr;     // the point the boat heads for
    const CNavRoutePoint* selectedPoint = nullptr;
    uint32_t styleBits = 0;
    uint32_t selectedPointOptions = 0;
    uint32_t otherPointOptions = 0;
    bool merge = false;                              // legs shorter than 20 reference units drawn straight
    CGeoPos viewCentre;
    double viewRadiusM = 0.0;                        // centre to the farthest view corner
    std::optional<CPoint2D> boatPixel;               // draws the line from the boat to the active point
    CFont* legBoxFont = nullptr;
    CFont* routePointFont = nullptr;
    CFont* levelWholeFont = nullptr;
    CFont* levelDecimalsFont = nullptr;
    uint32_t routeColour = 0;                        // ARGB: leg centre lines and chevrons
    platform::ColourRef textWithArrival = 0;
    platform::ColourRef textWithoutArrival = 0;
    UnitId depthUnit = kUnitMetre;
    UnitId distanceUnit = kUnitKilometre;
    UnitId smallDistanceUnit = kUnitMetre;
    UnitId speedUnit = kUnitMetrePerSecond;
    std::optional<CGeoPos> boatSymbolPosition;       // draws the boat symbol there
    float boatHeadingRad = 0.0f;                     // true, clockwise from north
    uint32_t boatFillRgb = 0;
    CPolarDiagramSet* polars = nullptr;              // names a leg's polar diagram
};
