// QvGridOverlayLayer.h: the grid overlay layer: time-varying gridded
// environment data of a grid data set drawn over the chart at one time:
// current arrows (series kind 3), contour lines of a scalar field (kind 1),
// colour-coded 15 x 15 pixel blocks of a rate field (kind 0), wind barbs
// (kind 2) on a sample lattice the view caches, and a position marker.
//
// Only shown series are drawn, each in its own colour (dimmed in night
// mode). Vectors of grid data are (east, north) in metres per second; view
// pixels have their centres at whole numbers, y down; a screen point is
// inside the view when 0 <= x < width and 0 <= y < height.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/ChartView/QvGridSampleCell.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint2D.h"

#include <cstdint>

class CBmp32;
class CFont;
class CGeodeticCalibration;
class CGridDataSet;
class CGridSeries;
class CVectorScale;

// Painter flags (built from the view's grid options by GridPainterFlags).
constexpr uint8_t kGridFlagCurrents = 0x1;        // series kind 3
constexpr uint8_t kGridFlagCurrentLabels = 0x2;
constexpr uint8_t kGridFlagContours = 0x4;        // series kind 1
constexpr uint8_t kGridFlagMarker = 0x8;
constexpr uint8_t kGridFlagWind = 0x10;           // series kind 2
constexpr uint8_t kGridFlagWindLabels = 0x20;
constexpr uint8_t kGridFlagRateCells = 0x40;      // series kind 0

// Series kinds the layer draws.
constexpr int32_t kGridKindRate = 0;
constexpr int32_t kGridKindContour = 1;
constexpr int32_t kGridKindWind = 2;
constexpr int32_t kGridKindCurrent = 3;

// The unit's colours, ARGB, in registration order: the rate ramp (index 0
// transparent: below 0.05 an hour or no value) and the marker.
enum GridOverlayColour : int32_t {
    kGridRateNone,        // 0x000099FF
    kGridRateBelow1,      // 0x770099FF
    kGridRateBelow3,      // 0x770066FF
    kGridRateBelow5,      // 0x770033FF
    kGridRateBelow7,      // 0x778A00FF
    kGridRateBelow9,      // 0x77FF00FF
    kGridRateBelow10,     // 0x77FF0066
    kGridRateFrom10,      // 0x77FF0000
    kGridMarkerColour,    // 0xFFFF0000
    kGridOverlayColourCount
};
extern uint32_t GridOverlayColours[kGridOverlayColourCount];

// Bits of the view's grid options. kGridOptionDraw switches the series
// bits on; the marker works alone.
constexpr uint32_t kGridOptionDraw = 0x1;
constexpr uint32_t kGridOptionCurrents = 0x2;
constexpr uint32_t kGridOptionRateCells = 0x4;
constexpr uint32_t kGridOptionContours = 0x8;
constexpr uint32_t kGridOptionWind = 0x10;
constexpr uint32_t kGridOptionValueLabels = 0x20;   // of the currents and the wind
constexpr uint32_t kGridOptionMarker = 0x40;        // also makes a tap report the grid marker

// The view's grid options as painter flags.
uint8_t GridPainterFlags(uint32_t gridOptions);

// The layer, in this order: currents, contours, rate cells, wind, marker.
void DrawGridOverlay(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                     const CGridDataSet& dataSet, const CPtrList<CGridSampleCell>& samples, DateTime time,
                     int32_t contourInterval, const CGeoPos& marker, CFont* font, uint8_t flags);

// Arrows at the grid points, every d-th point at coarse scales (d = view
// metres a pixel / 600, at least 1, odd values above 1 raised by one), with
// the speed in knots above each arrow when the flag asks and grid points
// lie more than 50 pixels apart.
void DrawGridCurrents(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                      const CGridSeries& series, DateTime time, CFont* font, uint8_t flags);
// Contour lines at the multiples of the interval between the grid's
// smallest and largest value. Nothing for an interval below 1; at most
// kGridMaxContourLevels levels.
void DrawGridContours(CBmp32& target, const CGeodeticCalibration& calibration, const CGridSeries& series,
                      DateTime time, int32_t contourInterval);
constexpr int32_t kGridMaxContourLevels = 1000;
// The ramp colour of the rate (value per whole hour between the series'
// first two steps) at a view pixel; transparent without a value or without
// a step of at least one hour.
uint32_t GetGridRateColour(const CGridSeries& series, const CGeodeticCalibration& calibration,
                           const CPoint2D& pixel, DateTime time);
// The view covered by 15 x 15 pixel blocks in their rate colours, blended
// over the target (its alpha bytes kept).
void DrawGridRateCells(CBmp32& target, const CGeodeticCalibration& calibration, const CGridSeries& series,
                       DateTime time);
// A wind glyph at every sample: a barb on the grid points, an arrow on a
// finer lattice, whose samples get the speed in whole knots when asked.
void DrawGridWind(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                  const CPtrList<CGridSampleCell>& samples, DateTime time, uint32_t colour, CFont* font,
                  uint8_t flags);
// A cross of +-5 pixels at the position when it lies in the view.
void DrawGridMarker(CBmp32& target, const CGeodeticCalibration& calibration, const CGeoPos& marker);

// The wind sample lattice of every shown wind series for the view: every
// grid point in view, and finer (at most about 200 pixels apart) where the
// grid points lie farther apart on the screen. Appended to `samples`, which
// owns the cells.
void BuildGridSampleCells(CPtrList<CGridSampleCell>& samples, const CGridDataSet& dataSet,
                          const CGeodeticCalibration& calibration);

// Start-up from InitChartOverlays: registers DoneGridOverlayLayer as an exit
// procedure and the nine colours (each set to its day value first).
void InitGridOverlayLayer();
void DoneGridOverlayLayer();
