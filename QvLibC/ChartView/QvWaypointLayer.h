// QvWaypointLayer.h: the waypoint layer: its painters, and the start-up and
// teardown of its unit, which also owns what several overlay layers share:
// the overlay colour variables (QvOverlayColours.h) and the process-wide
// boat symbol.
//
// InitChartOverlays runs InitWaypointLayer first of the overlay units; it
// registers DoneWaypointLayer with the exit procedures, so LibraryFinalize
// takes everything down again. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/ChartView/QvPointArray.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvPoint2I.h"
#include "QvLibC/Geometry/QvRectI.h"

#include <array>
#include <cstdint>
#include <memory>

class CBmp32;
class CDrawnObjectList;
class CGeodeticCalibration;
class CWaypoint;
struct CDrawnObjectEntry;

// The own-ship symbol in reference pixels (y down, the ship's position at
// the origin, bow up), drawn by the own-ship, track and route layers. Made
// empty by InitWaypointLayer, filled by the main window, released by
// DoneWaypointLayer; null outside that time.
extern std::unique_ptr<CPointArray> BoatSymbol;

// Registers DoneWaypointLayer as an exit procedure, makes the empty
// BoatSymbol, registers the 24 ARGB overlay colours with the colour scheme
// and adds the 4 text colours as colour entries (without a colour scheme
// the colours stay unregistered). Needs the library initialised.
void InitWaypointLayer();
// Unregisters the colours (which puts back their day values) and the
// entries, then releases BoatSymbol. Harmless when run twice.
void DoneWaypointLayer();

// -- painters --
//
// Waypoints are drawn with their type's symbol in the size step that suits
// the view scale, the proximity circle, up to three text lines around the
// symbol (name, label text, subname, in the type's font families 1 to 3),
// a shaded box for editable waypoints in the waypoint tool and a selection
// frame for selected ones. Each waypoint drawn goes into the drawn-object
// list with its hit rectangle (entry rect1), its full rectangle with the
// text (rect2; pixels, right and bottom exclusive) and its pixel (the 8
// flag bytes: x then y, int32 little-endian), for the label hit test.

// What the view tells every waypoint painter.
struct CWaypointLayerView {
    const CGeodeticCalibration& calibration;   // the view's; its Width and Height are the view's size
    CGeoPos centre;                            // view centre, radians
    uint16_t markBit = 0;                      // the view's bit in the waypoints' selection marks
    double viewScale = 1.0;                    // metres per pixel at the centre
    double viewRadius = 0.0;                   // metres from the centre to the farthest corner
    int32_t maxLabelWidth = 0;                 // pixels; below 1: no limit
};

// Bits of the view's waypoint options, handed to DrawWaypointLayer whole
// (the painter reads only the text lines).
constexpr uint32_t kWaypointOptionDraw = 0x1;        // tested by the view
constexpr uint32_t kWaypointOptionTextLines = 0x2;
// At most this many waypoints in one paint, selected ones included.
constexpr int32_t kMaxDrawnWaypoints = 50;
// The edit variant draws at most this many besides its two special ones.
constexpr int32_t kMaxDrawnEditWaypoints = 48;

enum class WaypointBox { No, Yes };

// How one waypoint is to look.
struct CWaypointLook {
    bool textLines = false;
    bool selected = false;          // selection frame (writable waypoints only)
    WaypointBox box = WaypointBox::No;   // shaded box (writable waypoints only)
    uint32_t frameColour = 0;       // ARGB fill of the selection frame
};

// Where a drawn waypoint landed (pixels).
struct CWaypointPlacement {
    CRectI hit;     // at least 16 x 16 units around the symbol
    CRectI full;    // symbol and text lines
    CPoint2I pixel;
};

// One waypoint; false (placement unspecified) when it is not drawn:
// beyond the type's smallest symbol and not selected, too far from the
// view centre, or off the view.
bool DrawWaypoint(CBmp32& target, const CWaypointLayerView& view, const CWaypoint& waypoint, const CWaypointLook& look,
                  CWaypointPlacement& placement);

// The waypoint list from last to first, up to kMaxDrawnWaypoints less the
// selected count; selected waypoints (those with the view's bit, when a
// selection is given) then in selection order, framed in
// OverlayColours.selectionFill and without the box. `options` bit 0x2 shows
// the text lines. The drawn-object list (may be null) is cleared first.
void DrawWaypointLayer(CBmp32& target, const CWaypointLayerView& view, const CPtrList<CWaypoint>& waypoints,
                       const CPtrList<CWaypoint>* selection, uint32_t options, WaypointBox box,
                       CDrawnObjectList* drawn);

// The pan tool's variant: the list from last to first without the two
// special waypoints (either may be null), up to kMaxDrawnEditWaypoints, with
// their text lines; then the first special one framed in
// OverlayColours.firstSpecialWaypoint and the second in
// OverlayColours.secondSpecialWaypoint. The drawn-object list (may be null)
// is cleared first.
void DrawWaypointLayerEdit(CBmp32& target, const CWaypointLayerView& view, const CPtrList<CWaypoint>& waypoints,
                           CWaypoint* firstSpecial, CWaypoint* secondSpecial, CDrawnObjectList* drawn);

// The pixel as a drawn-object entry keeps it, and back.
std::array<uint8_t, 8> PackWaypointPixel(const CPoint2I& pixel);
CPoint2I WaypointPixelOf(const CDrawnObjectEntry& entry);
