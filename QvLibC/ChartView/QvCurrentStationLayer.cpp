// QvCurrentStationLayer.cpp. Sections: colours and start-up; stations;
// time-series points (marker, name, gauge, value).
#include "QvLibC/ChartView/QvCurrentStationLayer.h"

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/ChartView/QvEnvironmentLabels.h"
#include "QvLibC/ChartView/QvOverlayVectors.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geometry/QvRectD.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Nav/QvCurrentStationSet.h"
#include "QvLibC/Nav/QvTimeSeriesSet.h"

#include <cmath>

// -- colours and start-up --

uint32_t StationLayerColours[kStationColourCount] = {};

namespace {

constexpr uint32_t kStationColourDayValues[kStationColourCount] = {0xFF00AF00, 0xFFFF0000, 0xFFFFFFFF};

} // namespace

// The exit procedure goes in before the colours, and each colour gets its day value before its
// address is handed to the scheme. With no colour scheme the values are still set, so the painters
// have usable colours.
void InitCurrentStationLayer()
{
    RegisterExitProcedure(&DoneCurrentStationLayer);
    for (int32_t i = 0; i < kStationColourCount; ++i) {
        StationLayerColours[i] = kStationColourDayValues[i];
        if (ColourScheme != nullptr) ColourScheme->RegisterColour(&StationLayerColours[i]);
    }
}

// Unregisters by the same addresses that the start-up registered. A null scheme means there is
// nothing to take them out of.
void DoneCurrentStationLayer()
{
    if (ColourScheme == nullptr) return;
    for (int32_t i = 0; i < kStationColourCount; ++i) ColourScheme->UnregisterColour(&StationLayerColours[i]);
}

// Table-driven: each option bit adds its painter flags only if the set it depends on exists.
// Example: options 0x21 (draw and gauge) with a series set give 0x8 | 0x10 = 0x18; options 0x20
// without the draw bit give 0.
uint8_t StationPainterFlags(uint32_t stationOptions, bool hasStationSet, bool hasSeriesSet)
{
    struct OptionRow {
        uint32_t bit;
        bool forSeries;   // else for the stations
        uint8_t flags;
    };
    constexpr OptionRow kOptions[] = {
        {kStationOptionCurrents, false, kStationFlagCurrents},
        {kStationOptionCurrentLabels, false, kStationFlagCurrentLabels},
        {kStationOptionSeries, true, kStationFlagSeries},
        {kStationOptionGauge, true, kStationFlagGauge | kStationFlagValue},
        {kStationOptionSeriesNames, true, kStationFlagNames},
    };
    uint8_t flags = 0;
    if (!(stationOptions & kStationOptionDraw)) return flags;
    for (const OptionRow& row : kOptions)
        if ((stationOptions & row.bit) && (row.forSeries ? hasSeriesSet : hasStationSet)) flags |= row.flags;
    return flags;
}

namespace {

// Halves go up for negative values too: 2.5 becomes 3 and -2.5 becomes -2. The marks thus keep the
// same rounding on both sides of zero.
double StationRound(double v)
{
    return std::floor(v + 0.5);
}

// Fills `pixel` in every case, but the result is true only inside the view. The test uses the
// unrounded pixel, so x = -0.3 is rejected although it would round to column 0. A NaN coordinate
// fails the comparisons and is rejected as well.
bool StationPixel(const CGeodeticCalibration& calibration, const CGeoPos& position, CPoint2D& pixel)
{
    calibration.GeoToPixel(pixel, position);
    return pixel.x >= 0.0 && pixel.y >= 0.0 && pixel.x < calibration.Width() && pixel.y < calibration.Height();
}

// -- time-series points --

struct SeriesMark {
    double x;   // the point, rounded
    double y;
    double t;   // the level's row, rounded
};

// The side strokes go first and the centre strokes last, so the coloured cross stays unbroken
// where they meet. The stem starts at the marker's upper edge (y - 3) and ends at the level row t;
// for a level below the point t is greater than y, and the stem runs down across the marker.
void DrawSeriesGauge(CBmp32& target, const SeriesMark& m, int32_t trend)
{
    const uint32_t side = StationLayerColours[kStationColourSeriesFill];
    const uint32_t centre = StationLayerColours[kStationColourSeries];
    const double x = m.x;
    const double y = m.y;
    const double t = m.t;
    target.DrawLineAA({x - 3, t - 1}, {x + 3, t - 1}, side);
    target.DrawLineAA({x - 3, t + 1}, {x + 3, t + 1}, side);
    target.DrawLineAA({x - 1, y - 3}, {x - 1, t}, side);
    target.DrawLineAA({x + 1, y - 3}, {x + 1, t}, side);
    target.DrawLineAA({x, y - 3}, {x, t}, centre);
    target.DrawLineAA({x - 3, t}, {x + 3, t}, centre);
    // The trend mark points the way the level goes: up while rising.
    if (trend != CTimeSeries::Rising && trend != CTimeSeries::Falling) return;
    // The two strokes start beside the stem and spread outward away from the tip. With t = 100,
    // rising gives rows 101 to 104, an arrowhead pointing up; falling gives rows 99 to 96,
    // pointing down.
    const double d = trend == CTimeSeries::Rising ? 1.0 : -1.0;
    target.DrawLineAA({x - 1, t + d}, {x - 3, t + 4 * d}, centre);
    target.DrawLineAA({x + 1, t + d}, {x + 3, t + 4 * d}, centre);
}

// The value in the depth unit as the whole part and one decimal digit in
// two fonts, without sign or separator; a negative value is underlined.
void DrawSeriesValue(CBmp32& target, const SeriesMark& m, double valueM, CFont* valueFont, CFont* fractionFont,
                     UnitId depthUnit)
{
    // The sign comes back separately from the digits, so it has to be shown by the underline.
    // Example: 12.4 in the depth unit gives "12" and "4", the latter in the fraction font.
    int32_t sign = 1;
    CStr whole;
    CStr fraction;
    FloatToStrParts(sign, whole, fraction, ConvertQuantity(valueM, kUnitMetre, depthUnit), 1);
    const int32_t ww = EnvironmentTextExtent(target, valueFont, whole).cx;
    const uint32_t colour = StationLayerColours[kStationColourSeries];
    const platform::ColourRef text = EnvironmentColourRef(colour);
    const int32_t x = static_cast<int32_t>(m.x);
    const int32_t t = static_cast<int32_t>(m.t);
    DrawEnvironmentText(target, valueFont, text, x + 8, t - 8, whole);
    // The fraction starts one pixel before the measured end of the whole part and 6 pixels lower,
    // which sets it apart without a separator.
    DrawEnvironmentText(target, fractionFont, text, x + 7 + ww, t - 2, fraction);
    // The line spans the whole part only. Its alpha is forced to opaque because the text colour
    // carries no alpha, and the underline must match the digits.
    if (sign < 0)
        target.DrawLineAA({m.x + 8, m.t + 4}, {m.x + 8 + ww, m.t + 4}, colour | 0xFF000000u);
}

} // namespace

// Draws an arrow at each visible station from the current sampled at `time`. Of `flags` only the
// label bit is read here; kStationFlagCurrents has no effect inside this function.
void DrawCurrentStations(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                         DateTime time, const CCurrentStationSet& stations, CFont* font, uint8_t flags)
{
    const float factor = vectorScale.GetFactor();
    const uint32_t colour = StationLayerColours[kStationColourCurrent];
    for (int32_t i = 0; i < stations.StationCount(); ++i) {
        const CCurrentStation& station = stations.Station(i);
        CPoint2D p;
        if (!StationPixel(calibration, station.Position, p)) continue;
        const CCurrentVector current = CurrentStationSampleAt(station, time);
        // A station for which no arrow was drawn gets no label either, so a speed never stands
        // alone.
        if (!DrawVectorArrow(target, calibration, p, current.east, current.north, colour, factor, vectorScale))
            continue;
        if (!(flags & kStationFlagCurrentLabels)) continue;
        // The speed is the length of the (east, north) vector. Example: 0.3 and 0.4 m/s give 0.5
        // m/s, about 0.97 knots, shown with one decimal as 1.0.
        const double speed = std::sqrt(current.east * current.east + current.north * current.north);
        DrawEnvironmentValueAbove(target, font, EnvironmentColourRef(colour), p,
                                  FloatToStrF(ConvertQuantity(speed, kUnitMetrePerSecond, kUnitKnot), 7, 1,
                                              kLocaleKindUser));
    }
}

// Draws marker, name, gauge and value for each visible point, in that order, so later parts lie
// over earlier ones. The marker needs no flag here; names and gauge are switched independently.
void DrawTimeSeriesStations(CBmp32& target, const CGeodeticCalibration& calibration,
                            const CVectorScale& vectorScale, DateTime time, CTimeSeriesSet& series,
                            CFont* nameFont, CFont* valueFont, CFont* fractionFont, UnitId depthUnit,
                            uint8_t flags)
{
    const uint32_t frame = StationLayerColours[kStationColourSeries];
    const uint32_t fill = StationLayerColours[kStationColourSeriesFill];
    for (int32_t i = 0; i < series.Count(); ++i) {
        CTimeSeries& point = series.Series(i);
        CPoint2D p;
        if (!StationPixel(calibration, point.Fields().position, p)) continue;
        // ValueAt takes the trend by reference and gives the level in metres; Steady is the
        // starting value, for which no trend mark is drawn.
        int32_t trend = CTimeSeries::Steady;
        const double value = point.ValueAt(time, trend);
        // The level row is computed from the unrounded pixel and rounded once, so rounding errors
        // do not add up. Example: p.y = 200.2, level 1.5 m and 20 pixels per metre give marker row
        // 200 and level row 170. A negative level lands below the point.
        const SeriesMark m{StationRound(p.x), StationRound(p.y), StationRound(p.y - value * vectorScale.OffsetScale)};
        target.DrawRect(CRectD{m.x - 3, m.y - 3, m.x + 3, m.y + 3}, frame, fill, 1.0);
        const CStr& name = point.Fields().name;
        if ((flags & kStationFlagNames) && name.Length() != 0) {
            const int32_t width = EnvironmentTextExtent(target, nameFont, name).cx;
            // Centres the name under the marker, its cell starting at the marker's lower edge.
            DrawEnvironmentText(target, nameFont, EnvironmentColourRef(frame), static_cast<int32_t>(m.x) - width / 2,
                                static_cast<int32_t>(m.y) + 3, name);
        }
        // The value is tied to the gauge: kStationFlagValue without kStationFlagGauge draws
        // nothing.
        if (!(flags & kStationFlagGauge)) continue;
        DrawSeriesGauge(target, m, trend);
        if (flags & kStationFlagValue) DrawSeriesValue(target, m, value, valueFont, fractionFont, depthUnit);
    }
}
