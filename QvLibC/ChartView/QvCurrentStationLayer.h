// QvCurrentStationLayer.h: the current-station and time-series layers:
// point-based environment data at the view time. Tidal-stream stations are
// drawn as current arrows with optional speed labels; the points of a
// time-series set (level gauges) as small markers with a level gauge, a
// trend mark, the value and the point's name.
//
// Positions are WGS 84; a point is drawn only when its view pixel lies in
// the view (0 <= x < width, 0 <= y < height). Currents are (east, north) in
// metres per second; levels are metres, drawn at the vector scale's offset
// scale (pixels per metre) above the point.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvUnitTable.h"

#include <cstdint>

class CBmp32;
class CCurrentStationSet;
class CFont;
class CGeodeticCalibration;
class CTimeSeriesSet;
class CVectorScale;

// Painter flags (built from the view's station options by
// StationPainterFlags).
constexpr uint8_t kStationFlagCurrents = 0x1;
constexpr uint8_t kStationFlagCurrentLabels = 0x2;
constexpr uint8_t kStationFlagSeries = 0x4;
constexpr uint8_t kStationFlagGauge = 0x8;          // level gauge and trend mark
constexpr uint8_t kStationFlagValue = 0x10;         // with the gauge: the value
constexpr uint8_t kStationFlagNames = 0x20;

// The unit's colours, ARGB, in registration order.
enum StationColour : int32_t {
    kStationColourCurrent,       // 0xFF00AF00: arrows and their labels
    kStationColourSeries,        // 0xFFFF0000: marker frame, gauge centre and level, trend, texts
    kStationColourSeriesFill,    // 0xFFFFFFFF: marker fill, gauge sides
    kStationColourCount
};
extern uint32_t StationLayerColours[kStationColourCount];

// Bits of the view's station options. Nothing is drawn without
// kStationOptionDraw; the currents need a station set, the series bits a
// series set.
constexpr uint32_t kStationOptionDraw = 0x1;
constexpr uint32_t kStationOptionCurrents = 0x2;
constexpr uint32_t kStationOptionCurrentLabels = 0x4;
constexpr uint32_t kStationOptionSeries = 0x8;        // also lets the hit test find series points
constexpr uint32_t kStationOptionSeriesNames = 0x10;
constexpr uint32_t kStationOptionGauge = 0x20;        // level gauge, trend mark and value

// The view's station options as painter flags.
uint8_t StationPainterFlags(uint32_t stationOptions, bool hasStationSet, bool hasSeriesSet);

void DrawCurrentStations(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                         DateTime time, const CCurrentStationSet& stations, CFont* font, uint8_t flags);
// The series are read at the time (their sample windows load as needed).
void DrawTimeSeriesStations(CBmp32& target, const CGeodeticCalibration& calibration,
                            const CVectorScale& vectorScale, DateTime time, CTimeSeriesSet& series,
                            CFont* nameFont, CFont* valueFont, CFont* fractionFont, UnitId depthUnit,
                            uint8_t flags);

// Start-up from InitChartOverlays: registers DoneCurrentStationLayer as an
// exit procedure and the three colours (each set to its day value first).
void InitCurrentStationLayer();
void DoneCurrentStationLayer();
