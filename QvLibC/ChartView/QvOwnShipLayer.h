// QvOwnShipLayer.h: the overlay unit that draws the own ship on the chart.
//
// Two presentations:
//  - the simple marker (DrawOwnShipMarker): the boat symbol and a heading
//    line that runs 2000 pixels, beyond any screen edge; the program draws
//    this one;
//  - the full presentation (DrawOwnShip): marker circles, range rings, the
//    CPA circle, the boat symbol with its true-size hull, the symbol at the
//    reference (look-ahead) position, the navigation vectors
//    (DrawOwnShipVectors) and the predicted path, each switched by a bit of
//    the own-ship options (OwnShipOption*).
//
// Frames and units: screen points are doubles with pixel centres at whole
// numbers, y down; the view covers -0.5 .. width - 0.5 and -0.5 .. height -
// 0.5 of the view calibration. Directions are radians clockwise from true
// north and become screen directions by adding the north angle at the boat's
// pixel: a direction a points along (sin a, -cos a). Vectors of the vector
// set are x north, y east, m/s; the vector scale turns them into pixels.
// Distances (ring spacing, CPA limit, hull) are metres; the view scale is
// metres per pixel. Fixed sizes (marker circles, visibility margin) are
// reference units scaled to the screen (QvScreenScale.h).
//
// The painters keep no state; the unit's only state is its colour variables
// (OwnShipColours), which InitOwnShipLayer registers with the colour scheme
// so that night mode dims them in place. User-interface thread only.
#pragma once

#include "QvLibC/ChartView/QvScreenHandle.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"

#include <array>
#include <cstdint>
#include <span>

class CBmp32;
class CGeodeticCalibration;
class CNavBoat;
class CNavVectors;
class CPointArray;
class CVectorScale;

// ---- colours

// The unit's 28 ARGB colour variables (0xAARRGGBB, alpha 0 draws nothing),
// in storage order; the start values are the day values. Members marked
// "registered only" are dimmed with the others but drawn by nothing here.
struct COwnShipColours {
    uint32_t symbolOutline = 0xFF000000;        // 1: boat symbol and cross; alpha / 4: true-size hull outline
    uint32_t registered2 = 0xFF0000BF;          // 2: registered only
    uint32_t registered3 = 0x804040BF;          // 3: registered only
    uint32_t registered4 = 0xFF000000;          // 4: registered only
    uint32_t markerOutline = 0xFF000000;        // 5: simple marker outline, valid position
    uint32_t markerFill = 0x80808080;           // 6: simple marker fill, valid position
    uint32_t registered7 = 0xFF000000;          // 7: registered only
    uint32_t markerOutlineNoFix = 0xFFFF0000;   // 8: simple marker outline, no valid position
    uint32_t markerFillNoFix = 0x80FF4040;      // 9: simple marker fill, no valid position
    uint32_t registered10 = 0xFF000000;         // 10: registered only
    uint32_t current = 0xFF00AF00;              // 11: current vector
    uint32_t tackAndWindOverWater = 0xFF7F7F7F; // 12: tack vectors, wind over water
    uint32_t heading = 0xFFC97200;              // 13: heading line and stern line
    uint32_t throughWater = 0xFFC97200;         // 14: speed through water along the heading
    uint32_t waterTrack = 0xFFAF00AF;           // 15: water track
    uint32_t trueWind = 0xFF0000FF;             // 16: true wind
    uint32_t relativeWind = 0xFFFF0000;         // 17: relative wind
    uint32_t registered18 = 0xFF7F7F7F;         // 18: registered only
    uint32_t cpaDangerous = 0xFFFF0000;         // 19: CPA circle while a target is dangerous
    uint32_t cpaSafe = 0xFF00FF00;              // 20: CPA circle otherwise
    uint32_t rangeRings = 0x8F000000;           // 21: range rings
    uint32_t markerCircles = 0xFF0000FF;        // 22: marker circles, valid position
    uint32_t groundTrack = 0xFF000000;          // 23: ground track and predicted path
    uint32_t registered24 = 0x5F000000;         // 24: registered only
    uint32_t markerCirclesNoFix = 0xFFFF0000;   // 25: marker circles, no valid position
    uint32_t registered26 = 0xFFFF0000;         // 26: registered only
    uint32_t vectorHalo = 0x7FFFFFFF;           // 27: halo of every vector line
    uint32_t markerHeadingLine = 0xFF0000FF;    // 28: heading line of the simple marker
};

// The one set of own-ship colours; lives as long as the program.
extern COwnShipColours OwnShipColours;

// The colour variable of number n (1 to 28, the numbers of the members'
// comments); null for any other n.
uint32_t* OwnShipColour(COwnShipColours& colours, int32_t number);

// The numbers of the colour variables in the order InitOwnShipLayer
// registers them (and DoneOwnShipLayer unregisters them).
constexpr int32_t kOwnShipColourCount = 28;
extern const std::array<int32_t, kOwnShipColourCount> kOwnShipColourRegistrationOrder;

// ---- start-up

// Start-up of the unit (from InitChartOverlays): appends DoneOwnShipLayer to
// the exit procedures and registers the 28 colour variables with the colour
// scheme in kOwnShipColourRegistrationOrder.
void InitOwnShipLayer();
// Exit procedure: unregisters the 28 variables, which restores their day
// values.
void DoneOwnShipLayer();

// ---- options and inputs

// Bits of the own-ship options as this layer reads them.
enum : uint32_t {
    OwnShipOptionDraw = 0x1,             // tested by the view
    OwnShipOptionMarkerCircles = 0x2,
    OwnShipOptionRangeRings = 0x4,
    OwnShipOptionCpaCircle = 0x8,
    OwnShipOptionHull = 0x10,
    OwnShipOptionVectors = 0x20,
    OwnShipOptionWindVectors = 0x40,
    OwnShipOptionTackVectors = 0x80,
    OwnShipOptionFixedRelativeWind = 0x100,
    OwnShipOptionHeadingGroup = 0x200,
    OwnShipOptionPredictedPath = 0x400,
};

// The vector handles that DrawOwnShipVectors writes: the screen end of each
// draggable vector, rounded to the nearest pixel. A handle is written only
// when its vector is drawn and keeps its value otherwise.
enum class OwnShipHandle : int32_t {
    CurrentEnd,
    WaterTrackEnd,
    ThroughWaterEnd,
    HeadingEnd,
    TrueWindEnd,
    RelativeWindEnd,
    FirstTackEnd,
    SecondTackEnd,
    None,
};
constexpr int32_t kOwnShipHandleCount = 8;
// Borrowed handle records of the view, indexed by OwnShipHandle; a null entry
// is not written.
using COwnShipHandles = std::array<CScreenHandle*, kOwnShipHandleCount>;

// The boat's reference position: where it is dead-reckoned ahead, drawn as a
// second symbol when shown (CNavBoat::LookAhead).
struct COwnShipReference {
    CGeoPos position;
    float heading = 0.0f;    // radians true
    bool shown = false;
};

// What DrawOwnShip draws, apart from the target, the calibration and the
// vector scale. The vector set, the frame and the hull outline are borrowed.
struct COwnShipScene {
    CPoint2D pixel;                          // the boat's screen point
    CGeoPos position;                        // WGS 84
    const CCoordinateSystem* frame = nullptr;// local horizontal frame at the boat (predicted path)
    bool positionValid = false;              // running, and the GPS holds a position and a fix
    const CNavVectors* vectors = nullptr;    // the boat's vector set
    CNavMsgMotion motion;                    // course, speed and turn for the predicted path
    uint32_t options = OwnShipOptionDraw;
    int32_t ringCount = 0;
    float ringSpacing = 0.0f;                // metres
    float cpaLimit = 0.0f;                   // metres, of the active AIS list
    bool anyDangerous = false;               // the active AIS list reports a dangerous target
    float sizeFactor = 1.0f;                 // of the symbols
    std::span<const CPoint2D> hullOutline;   // metres from the antenna, x to starboard, y astern; 6 points drawn
    float hullLength = 0.0f;                 // metres, the two sums of the view's hull distances
    float hullBeam = 0.0f;
    uint32_t hullColour = 0x7F7F7F;          // 0xRRGGBB, valid position
    uint32_t warningColour = 0xFF3F3F;       // 0xRRGGBB, no valid position
    COwnShipReference reference;
    bool noRouteActive = true;
};

// ---- painters

// The full presentation, in this order: marker circles, range rings, CPA
// circle; when the boat lies within 35 reference units of the view, the
// reference position's symbol and the boat's own symbol (with the hull when
// large enough); the vectors (also for a boat outside the view); the
// predicted path.
void DrawOwnShip(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                 const COwnShipScene& scene, const COwnShipHandles& handles);

// The boat symbol is the process-wide BoatSymbol (reference pixels, bow up);
// while it is absent or empty no symbol is drawn.

// The simple marker, only when the boat's pixel lies inside the view: a
// heading line 2000 pixels long in colour 28, then the boat symbol at size 1
// in colours 5 and 6 (valid position) or 8 and 9.
void DrawOwnShipMarker(CBmp32& target, const CGeodeticCalibration& calibration, const CPoint2D& pixel,
                       const CNavBoat& boat);
// The same with the position state and the vector set given.
void DrawOwnShipMarkerWith(CBmp32& target, const CGeodeticCalibration& calibration, const CPoint2D& pixel,
                           const CNavVectors& vectors, bool positionValid);

// Whether the own ship's position counts as valid for drawing: its values
// are current (CNavBoat::GPSValuesCurrent: running, the GPS sends and holds a
// position and a fix).
bool OwnShipPositionValid(const CNavBoat& boat);

// ---- the vectors

// One vector line as DrawOwnShipVectors draws it (DrawVectorLine): from the
// boat's pixel along `offset` (pixels), with its end decoration (0 none,
// 1 cross bar, 2 arrowhead, 3 wedge) and the handle its end goes to.
struct COwnShipVectorLine {
    CPoint2D offset;
    uint32_t colour = 0;
    int32_t decoration = 0;
    OwnShipHandle handle = OwnShipHandle::None;
};

// The vector lines in drawing order (at most kOwnShipMaxVectorLines).
constexpr int32_t kOwnShipMaxVectorLines = 16;
struct COwnShipVectorLines {
    std::array<COwnShipVectorLine, kOwnShipMaxVectorLines> lines{};
    int32_t count = 0;
};

// What DrawOwnShipVectors draws for the vector set, the north angle at the
// boat (radians), the vector scale, the symbol size factor and the options:
// the tack vectors (option 0x80), then, when the vector scale gives a factor,
// the heading group (0x200), the wind group (0x40) and the ground track.
COwnShipVectorLines PlanOwnShipVectors(const CNavVectors& vectors, float northAngle,
                                       const CVectorScale& vectorScale, float sizeFactor, uint32_t options);

// Draws PlanOwnShipVectors from the boat's pixel, with the halo colour 27,
// and writes each drawn vector's rounded end into its handle.
void DrawOwnShipVectors(CBmp32& target, float northAngle, const CVectorScale& vectorScale, const CPoint2D& pixel,
                        const CNavVectors& vectors, float sizeFactor, uint32_t options,
                        const COwnShipHandles& handles);
