// QvChartAnnotations.h: the painters of the chart view that belong to no
// navigation object: the position circle with its anchor, the cursor line,
// the compass needle, the distance measurement, the logbook markers, the
// scale bar and the box-selection rectangle. The chart view decides when
// each is drawn and what it is handed; these say what is drawn from that.
//
// Units and frames: pixels are doubles, centres at whole numbers, y down;
// view scales in metres per pixel; distances in metres; angles in radians
// clockwise (from true north for bearings, from screen up for the needle);
// positions in radians in the view calibration's datum. Sizes in screen
// units (ScaleX / ScaleY, QvScreenScale.h). Distance units are unit ids of
// the unit table (QvUnitTable.h): the view's distance unit for long
// distances and its small distance unit for short ones.
//
// Colours: the overlay colours (QvOverlayColours.h), so night mode dims
// them. Texts are Windows-1252 in the user's locale. Formatting and text
// measuring throw their CException to the view's paint handler. No state is
// kept; user-interface thread only.
#pragma once

#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "platform/Fonts.h"

#include <cstdint>

class CBmp32;
class CGeodeticCalibration;
class CNavLogbook;

// The circle of `radius` metres around `centre` (only when more than 3
// pixels and not wholly left of the bitmap), an anchor symbol of fixed pixel
// size and a dot at the centre.
void DrawPositionCircle(CBmp32& bitmap, const CPoint2D& centre, double radius, double viewScale);

// The line from the own ship to the cursor, and a box above and right of the
// cursor with the distance and the bearing (true, degrees with 1 decimal).
void DrawCursor(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CGeoPos& from, const CGeoPos& to,
                UnitId smallDistanceUnit, UnitId distanceUnit, platform::Font* font);

// A needle of two triangles, its tip toward true north (`northAngle`
// clockwise from screen up), centred on `centre`.
void DrawCompassNeedle(CBmp32& bitmap, const CPoint2D& centre, double northAngle);

// Label modes of DrawDistanceMeasurement.
enum class MeasurementLabelMode : int32_t {
    TotalOnly,       // one box at the last point: the total
    Bearings,        // bearings at every point; total and bearing at the last
    Full,            // every point: total (, leg) and bearing
};

// Triangle markers at the points, legs between them and, by `labelMode`,
// boxes with totals, legs and bearings beside the points after the first.
// Each mode picks its fonts among the four (the large ones only for the
// last point's box in MeasurementLabelMode::Full). Another mode draws no labels.
void DrawDistanceMeasurement(CBmp32& bitmap, const CGeodeticCalibration& calibration,
                             const CPtrList<CGeoPos>& points, UnitId smallDistanceUnit, UnitId distanceUnit,
                             platform::Font* largeBold, platform::Font* largeRegular, platform::Font* smallBold,
                             platform::Font* smallRegular, MeasurementLabelMode labelMode);

// A boxed cross at each entry that carries a position (entry value 1) and
// lies within 7 pixels of the bitmap, and its text below it, centred.
void DrawLogbookLayer(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CNavLogbook& logbook,
                      platform::Font* font);

// A length of 1, 2, 4, 6, 8 or 10 times a power of ten near `length` (> 0)
// and the number of blocks the first half of a scale bar of that length is
// divided into. Not a positive finite length: 0 and 0 parts.
void ChooseNiceLength(double& nice, int32_t& parts, double length);

// What the scale bar shows for a view scale (metres per pixel) and the
// pixels available to it: a nice length in the distance unit, or in the
// small unit when it would be under 2 there; the bar's length in pixels;
// the blocks of its first half; the texts at its middle and end ("500",
// "1000 m"; with one decimal when even the small unit's length is under 2:
// "0.5", "1.0 m"). Pixels 0 when there is nothing to show.
struct ScaleBarLabels {
    int32_t pixels = 0;
    int32_t parts = 0;
    CStr halfText;
    CStr endText;
};
ScaleBarLabels ChooseScaleBarLabels(double viewScale, double availablePixels, UnitId distanceUnit,
                                    UnitId smallDistanceUnit);

// The scale bar in a box whose top-left corner is (left, top) pixels: a bar
// of a nice length up to two thirds of `maximumWidth` reference pixels
// (minus margins), its first half in black and white blocks, labelled "0",
// the half length and the length with the unit's name; in the small unit
// when the length in the distance unit would be under 2.
void DrawScaleBar(CBmp32& bitmap, int32_t left, int32_t top, int32_t maximumWidth, double viewScale,
                  UnitId distanceUnit, UnitId smallDistanceUnit, platform::Font* font);

// The shaded selection rectangle between two corners (pixels, any order).
void DrawSelectionBox(CBmp32& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
