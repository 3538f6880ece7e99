// QvGridOverlayLayer.cpp. Sections: colours and start-up; grid to screen;
// currents; contours; rate cells; wind samples and wind; marker; the layer.
#include "QvLibC/ChartView/QvGridOverlayLayer.h"

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/ChartView/QvEnvironmentLabels.h"
#include "QvLibC/ChartView/QvOverlayVectors.h"
#include "QvLibC/ChartView/QvWindBarb.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Geodesy/QvContourBuilder.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geometry/QvPoint2F.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Nav/QvGridDataSet.h"
#include "QvLibC/Nav/QvTimeDifference.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// -- colours and start-up --

uint32_t GridOverlayColours[kGridOverlayColourCount] = {};

namespace {

// Indexed by GridOverlayColour, so the order must match that enum. The top byte is the weight
// GridBlend gives the block: 0x77 is 119 of 255, so the chart shows through the ramp. Entry 0 has
// weight 0, which DrawGridRateCells tests to skip a block.
constexpr uint32_t kGridColourDayValues[kGridOverlayColourCount] = {
    0x000099FF, 0x770099FF, 0x770066FF, 0x770033FF, 0x778A00FF, 0x77FF00FF, 0x77FF0066, 0x77FF0000, 0xFFFF0000,
};

} // namespace

void InitGridOverlayLayer()
{
    RegisterExitProcedure(&DoneGridOverlayLayer);
    for (int32_t i = 0; i < kGridOverlayColourCount; ++i) {
        GridOverlayColours[i] = kGridColourDayValues[i];
        // The scheme gets the address of the array element, not its value, so painters read
        // GridOverlayColours afresh at each draw. Without a scheme the day values simply stay in
        // force.
        if (ColourScheme != nullptr) ColourScheme->RegisterColour(&GridOverlayColours[i]);
    }
}

void DoneGridOverlayLayer()
{
    if (ColourScheme == nullptr) return;
    // Must pass the same addresses as InitGridOverlayLayer registered.
    for (int32_t i = 0; i < kGridOverlayColourCount; ++i) ColourScheme->UnregisterColour(&GridOverlayColours[i]);
}

// Example: options 0x31 (draw, wind, value labels) give 0x32: the wind flag 0x10 and both label
// flags 0x22. Options 0x30 give 0, because the draw bit is off. A label flag without its currents
// or wind flag has no effect.
uint8_t GridPainterFlags(uint32_t gridOptions)
{
    struct OptionRow {
        uint32_t bit;
        uint8_t flags;
    };
    // Bits 1 to 5 count only while bit 0 (the layer) is on.
    constexpr OptionRow kLayerOptions[] = {
        {kGridOptionCurrents, kGridFlagCurrents},
        {kGridOptionRateCells, kGridFlagRateCells},
        {kGridOptionContours, kGridFlagContours},
        {kGridOptionWind, kGridFlagWind},
        {kGridOptionValueLabels, kGridFlagWindLabels | kGridFlagCurrentLabels},
    };
    uint8_t flags = 0;
    if (gridOptions & kGridOptionDraw)
        for (const OptionRow& row : kLayerOptions)
            if (gridOptions & row.bit) flags |= row.flags;
    // Tested outside the table so that the marker shows even with the draw bit off: options 0x40
    // alone give 0x8.
    if (gridOptions & kGridOptionMarker) flags |= kGridFlagMarker;
    return flags;
}

namespace {

// -- grid to screen --

constexpr double kGridCurrentThinningMetresPerPixel = 600.0;
constexpr double kGridLabelSpacingPx = 50.0;
constexpr double kGridWindSpacingPx = 200.0;
constexpr int32_t kGridRateBlockPx = 15;
constexpr double kGridMarkerHalfPx = 5.0;
constexpr int32_t kGridSecondsPerHour = 3600;

// The series' colour, dimmed like the registered colours in night mode.
uint32_t GridSeriesColour(const CGridSeries& series)
{
    // A series' colour is not among those registered here, so it is dimmed on each call instead of
    // in place.
    if (ColourScheme != nullptr && ColourScheme->NightMode())
        return CColourScheme::Dim(series.Colour, ColourScheme->DimFactor());
    return series.Colour;
}

// Grid coordinates (fractional column and row) through the series' grid
// calibration to WGS 84, then onto the view.
CPoint2D GridToScreen(const CGridSeries& series, const CGeodeticCalibration& view, double x, double y)
{
    CGeoPos position;
    series.Geometry().Calibration.PixelToGeo(position, {x, y});
    CPoint2D pixel;
    view.GeoToPixel(pixel, position);
    return pixel;
}

bool GridInsideView(const CGeodeticCalibration& view, const CPoint2D& p)
{
    // Half-open on both axes, as pixel indices are. A NaN coordinate fails the comparisons and
    // counts as outside.
    return p.x >= 0.0 && p.y >= 0.0 && p.x < view.Width() && p.y < view.Height();
}

// Measured from grid point (0, 0), so the callers take the spacing at that corner for the whole
// grid. They pass (1, 0) for the width of a column and (0, 1) for the height of a row.
double GridScreenDistance(const CGridSeries& series, const CGeodeticCalibration& view, double x, double y)
{
    return Distance2D(GridToScreen(series, view, 0.0, 0.0), GridToScreen(series, view, x, y));
}

double GridKnots(const CPoint2F& vector)
{
    const double speed = std::sqrt(vector.x * vector.x + vector.y * vector.y);
    return ConvertQuantity(speed, kUnitMetrePerSecond, kUnitKnot);
}

// -- currents --

int32_t GridCurrentStep(double metresPerPixel)
{
    const double ratio = metresPerPixel / kGridCurrentThinningMetresPerPixel;
    // Written as a negated comparison so that a NaN ratio also gives 1, a step with which the
    // loops of DrawGridCurrents still advance.
    if (!(ratio >= 2.0)) return 1;
    // The cap keeps the cast within int32_t. Examples: 1100 m a pixel is a ratio of 1.83 and gives
    // 1; 1500 m gives 2; 1900 m is 3.17, cut to 3 and raised to 4.
    int32_t d = static_cast<int32_t>(std::min(ratio, 1e9));
    if (d > 1 && d % 2 != 0) ++d;
    return d;
}

// -- contours --

// The first multiple of the interval at or above v (v and the result whole
// numbers).
int64_t GridFirstLevel(int64_t v, int64_t interval)
{
    // The remainder takes the sign of v, so negative values need their own branch. With an
    // interval of 5, v = 7 leaves 2 and gives 10, while v = -7 leaves -2 and gives -5. The
    // interval must not be 0; DrawGridContours returns early below 1.
    const int64_t remainder = v % interval;
    if (remainder == 0) return v;
    return remainder > 0 ? v + (interval - remainder) : v - remainder;
}

int64_t GridTruncated(float value)
{
    constexpr double kLimit = 9.0e15;   // whole numbers of a double, far beyond any grid value
    if (!std::isfinite(value)) return 0;
    // The clamp comes before the cast because converting a double outside the range of int64_t is
    // undefined, and a float can reach about 3.4e38. The cast cuts towards zero: -7.4 becomes -7.
    return static_cast<int64_t>(std::clamp(static_cast<double>(value), -kLimit, kLimit));
}

// -- rate cells --

// Whole hours between the series' first two steps; 0 with fewer than three
// steps.
int64_t GridStepHours(const CGridSeries& series)
{
    if (series.StepCount() < 3) return 0;
    const double seconds = TimeDifferenceSeconds(series.StepTime(0), series.StepTime(1));
    // Cut to whole hours: 5400 seconds give 1 and 1800 give 0. GetGridRateColour treats 0 and
    // negative results as having no rate.
    return static_cast<int64_t>(seconds) / kGridSecondsPerHour;
}

struct RateBound {
    float below;
    int32_t colour;
};
// Must stay in ascending order, since the first bound above the rate wins. The bounds are
// exclusive: a rate of exactly 3.0 passes the row for 3 and takes kGridRateBelow5. From 10.0 up no
// row matches.
constexpr RateBound kGridRateBounds[] = {
    {1.0f, kGridRateBelow1}, {3.0f, kGridRateBelow3}, {5.0f, kGridRateBelow5},
    {7.0f, kGridRateBelow7}, {9.0f, kGridRateBelow9}, {10.0f, kGridRateBelow10},
};
constexpr float kGridRateFloor = 0.05f;   // per hour; slower shows nothing

int32_t GridRateColourIndex(float rate)
{
    if (!(rate >= kGridRateFloor)) return kGridRateNone;   // also NaN
    for (const RateBound& bound : kGridRateBounds)
        if (bound.below > rate) return bound.colour;
    return kGridRateFrom10;
}

// (c (255 - a) + block a) / 256 for each colour channel; the target's alpha
// byte stays.
uint32_t GridBlend(uint32_t pixel, uint32_t block)
{
    const uint32_t a = block >> 24;
    uint32_t out = pixel & 0xFF000000u;
    for (const int shift : {0, 8, 16}) {
        const uint32_t c = pixel >> shift & 0xFFu;
        const uint32_t b = block >> shift & 0xFFu;
        // The weights add up to 255 and the divisor is 256, so a sum is at most 65025 and never
        // carries into the next channel. Example: 0x77FF0000 over 0xFFFFFFFF gives red 65025 >> 8
        // = 254 and green and blue 34680 >> 8 = 135, that is 0xFFFE8787.
        out |= ((c * (255u - a) + b * a) >> 8) << shift;
    }
    return out;
}

void GridBlendBlock(CBmp32& target, int32_t left, int32_t top, uint32_t colour)
{
    // Clipped to the target, because DrawGridRateCells also passes blocks that cross or lie beyond
    // the right and bottom edges. For a block wholly outside, the loops do not run.
    const int32_t right = std::min(left + kGridRateBlockPx, target.Width());
    const int32_t bottom = std::min(top + kGridRateBlockPx, target.Height());
    for (int32_t y = std::max(top, 0); y < bottom; ++y) {
        uint32_t* row = target.Row(y);
        for (int32_t x = std::max(left, 0); x < right; ++x) row[x] = GridBlend(row[x], colour);
    }
}

// -- wind samples --

struct GridBounds {
    // Starts inverted, so the first corner sets both ends of each range and Empty holds until a
    // corner has been added.
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    bool Empty() const { return !(minX <= maxX && minY <= maxY); }
};

// The view's four corners in the series' grid coordinates.
GridBounds GridVisibleBounds(const CGridSeries& series, const CGeodeticCalibration& view)
{
    const double w = view.Width();
    const double h = view.Height();
    // Pixel centres lie at whole numbers, so the outer edges of the view are half a pixel out: an
    // 800 pixel wide view runs from -0.5 to 799.5.
    const CPoint2D corners[4] = {{-0.5, -0.5}, {w - 0.5, -0.5}, {w - 0.5, h - 0.5}, {-0.5, h - 0.5}};
    GridBounds bounds;
    for (const CPoint2D& corner : corners) {
        CGeoPos position;
        view.PixelToGeo(position, corner);
        double x = 0.0;
        double y = 0.0;
        // A corner without grid coordinates does not widen the bounds. If that goes for all four,
        // the bounds stay empty and AppendGridSamples adds nothing.
        if (!series.Geometry().CellCoordinates(position, x, y)) continue;
        bounds.minX = std::min(bounds.minX, x);
        bounds.minY = std::min(bounds.minY, y);
        bounds.maxX = std::max(bounds.maxX, x);
        bounds.maxY = std::max(bounds.maxY, y);
    }
    return bounds;
}

double GridRound(double v)
{
    // Halves go up for negative values too (-2.5 gives -2, where std::round gives -3), so lattice
    // positions snap the same way on both sides of zero.
    return std::floor(v + 0.5);
}

// Lattice steps a grid step is divided into so that samples lie at most
// about 200 pixels apart; at least 1.
int32_t GridSubdivisions(double screenLength)
{
    // Example: grid points 450 pixels apart give ceil(2.25) = 3 parts of 150 pixels; exactly 200
    // still gives 1. NaN gives 1 as well, and the cap of 1e6 keeps the cast in range.
    if (!(screenLength > kGridWindSpacingPx)) return 1;
    return static_cast<int32_t>(std::min(std::ceil(screenLength / kGridWindSpacingPx), 1e6));
}

void AppendGridSamples(CPtrList<CGridSampleCell>& samples, const CGridSeries& series, const CGeodeticCalibration& view)
{
    const GridBounds bounds = GridVisibleBounds(series, view);
    if (bounds.Empty()) return;
    const int32_t nx = GridSubdivisions(GridScreenDistance(series, view, 1.0, 0.0));
    const int32_t ny = GridSubdivisions(GridScreenDistance(series, view, 0.0, 1.0));
    const double sx = 1.0 / nx;
    const double sy = 1.0 / ny;
    // One finer axis is enough to mark every cell, also those that fall on a grid point, so
    // DrawGridWind uses a single glyph for the whole lattice of a series.
    const bool interpolated = nx > 1 || ny > 1;
    // With both axes subdivided, the lattice may run from -0.5 to Columns - 0.5, the outer edges
    // of the border cells, as cell centres are at whole numbers.
    const double margin = nx == 1 || ny == 1 ? 0.0 : -0.5;
    const CGridGeometry& geometry = series.Geometry();
    // Snaps the view's edge to a multiple of the lattice step, so samples keep their places on the
    // grid while the view pans. Example: with sx = 0.5, minX = 3.3 is 6.6 steps, rounded to 7, so
    // x0 = 3.5. The max and min then limit the range to the grid.
    const double x0 = std::max(GridRound(bounds.minX / sx) * sx, margin);
    const double x1 = std::min(GridRound(bounds.maxX / sx) * sx, geometry.Columns + margin);
    const double y0 = std::max(GridRound(bounds.minY / sy) * sy, margin);
    const double y1 = std::min(GridRound(bounds.maxY / sy) * sy, geometry.Rows + margin);
    // A count of steps, both ends included, so kx = 4 gives five samples. Rounding absorbs the
    // error of the division, which could otherwise lose the last sample. When the view lies well
    // off the grid the count is negative and nothing is added.
    const double kx = GridRound((x1 - x0) / sx);
    const double ky = GridRound((y1 - y0) / sy);
    for (double j = 0.0; j <= ky; j += 1.0)
        for (double i = 0.0; i <= kx; i += 1.0) {
            auto cell = std::make_unique<CGridSampleCell>();
            cell->Series = &series;
            cell->Interpolated = interpolated;
            // Computed from the index instead of adding sx each time, so rounding errors do not
            // build up along a row.
            cell->GridX = x0 + i * sx;
            cell->GridY = y0 + j * sy;
            // Holds for this calibration only; after the view changes, the samples must be built
            // again.
            cell->Screen = GridToScreen(series, view, cell->GridX, cell->GridY);
            samples.Add(cell.release());   // the list owns its cells
        }
}

} // namespace

// -- the painters --

void DrawGridCurrents(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                      const CGridSeries& series, DateTime time, CFont* font, uint8_t flags)
{
    const int32_t d = GridCurrentStep(vectorScale.ViewScale);
    // Spacing of neighbouring grid points, not of the thinned arrows. One axis above 50 pixels is
    // enough.
    const bool spacious = GridScreenDistance(series, calibration, 1.0, 0.0) > kGridLabelSpacingPx ||
                          GridScreenDistance(series, calibration, 0.0, 1.0) > kGridLabelSpacingPx;
    const bool labels = (flags & kGridFlagCurrentLabels) != 0 && spacious;
    const uint32_t colour = GridSeriesColour(series);
    const float factor = vectorScale.GetFactor();
    const CGridGeometry& geometry = series.Geometry();
    // Thinning counts from column 0 and row 0, not from the view's edge, so the same grid points
    // carry arrows while the view pans.
    for (int32_t column = 0; column < geometry.Columns; column += d)
        for (int32_t row = 0; row < geometry.Rows; row += d) {
            const CPoint2D p = GridToScreen(series, calibration, column, row);
            if (!GridInsideView(calibration, p)) continue;
            CPoint2F current;
            if (!series.GetVectorAtCell(current, column, row, time)) continue;
            // A point whose arrow is not drawn gets no label either.
            if (!DrawVectorArrow(target, calibration, p, current.x, current.y, colour, factor, vectorScale)) continue;
            if (labels)
                DrawEnvironmentValueAbove(target, font, EnvironmentColourRef(colour), p,
                                          FloatToStrF(GridKnots(current), 7, 1, kLocaleKindUser));
        }
}

void DrawGridContours(CBmp32& target, const CGeodeticCalibration& calibration, const CGridSeries& series,
                      DateTime time, int32_t contourInterval)
{
    if (contourInterval < 1) return;
    const CGridGeometry& geometry = series.Geometry();
    if (geometry.Columns < 1 || geometry.Rows < 1) return;
    // Both factors are widened before the product, which could overflow int32_t for a large grid.
    // Stored row by row, with the column running fastest.
    std::vector<float> values(static_cast<std::size_t>(geometry.Columns) * static_cast<std::size_t>(geometry.Rows));
    for (int32_t row = 0; row < geometry.Rows; ++row)
        for (int32_t column = 0; column < geometry.Columns; ++column)
            series.GetScalarAtCell(values[static_cast<std::size_t>(row) * geometry.Columns + column], column, row,
                                   time);   // 0 where there is no value
    CContourBuilder builder(values.data(), geometry.Columns, geometry.Rows);
    const int64_t top = GridTruncated(builder.Max());
    const uint32_t colour = GridSeriesColour(series);
    int32_t levels = 0;
    // Example: values from -7.4 to 12.9 at an interval of 5 start at GridFirstLevel(-7, 5) = -5
    // and give the levels -5, 0, 5 and 10. Levels without a contour also count towards the limit,
    // which therefore bounds the work for a small interval over a wide range of values.
    for (int64_t level = GridFirstLevel(GridTruncated(builder.Min()), contourInterval);
         level < top && levels < kGridMaxContourLevels; level += contourInterval, ++levels) {
        const CContourLevel* contour = builder.AddLevel(static_cast<float>(level));
        if (contour == nullptr) continue;
        const CContourSegmentArray& segments = contour->Segments();
        for (int32_t i = 0; i < segments.Count(); ++i) {
            const CContourSegment& s = segments[i];
            // Segment ends are in grid coordinates and each is projected by itself, so a segment
            // is a straight line on the screen.
            target.DrawLineAA(GridToScreen(series, calibration, s.p1.x, s.p1.y),
                              GridToScreen(series, calibration, s.p2.x, s.p2.y), colour);
        }
    }
}

uint32_t GetGridRateColour(const CGridSeries& series, const CGeodeticCalibration& calibration,
                           const CPoint2D& pixel, DateTime time)
{
    CGeoPos position;
    calibration.PixelToGeo(position, pixel);
    float value = 0.0f;
    if (!series.GetScalarAtPosition(value, position, time)) return GridOverlayColours[kGridRateNone];
    // A series without a step of a whole hour has no rate to show.
    const int64_t hours = GridStepHours(series);
    // Also guards the division below.
    if (hours <= 0) return GridOverlayColours[kGridRateNone];
    // The value is spread evenly over the step: 6 in a step of 3 hours is a rate of 2, which takes
    // kGridRateBelow3.
    return GridOverlayColours[GridRateColourIndex(value / static_cast<float>(hours))];
}

void DrawGridRateCells(CBmp32& target, const CGeodeticCalibration& calibration, const CGridSeries& series,
                       DateTime time)
{
    // The quotient drops a partial block, and the added 2 more than makes up for it: 800 pixels
    // give 53 + 2 = 55 blocks, or 825 pixels. GridBlendBlock cuts off the excess.
    const int32_t across = target.Width() / kGridRateBlockPx + 2;
    const int32_t down = target.Height() / kGridRateBlockPx + 2;
    std::vector<uint32_t> colours(static_cast<std::size_t>(across) * static_cast<std::size_t>(down));
    // One rate lookup, near the middle of the block, serves all of its 225 pixels.
    for (int32_t j = 0; j < down; ++j)
        for (int32_t i = 0; i < across; ++i)
            colours[static_cast<std::size_t>(j) * across + i] = GetGridRateColour(
                series, calibration, {kGridRateBlockPx * i + 7.5, kGridRateBlockPx * j + 7.5}, time);
    for (int32_t j = 0; j < down; ++j)
        for (int32_t i = 0; i < across; ++i) {
            const uint32_t colour = colours[static_cast<std::size_t>(j) * across + i];
            // Alpha 0 draws nothing (the blend would still darken by 1/256).
            if ((colour >> 24) == 0) continue;
            GridBlendBlock(target, kGridRateBlockPx * i, kGridRateBlockPx * j, colour);
        }
}

void DrawGridWind(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                  const CPtrList<CGridSampleCell>& samples, DateTime time, uint32_t colour, CFont* font,
                  uint8_t flags)
{
    const float factor = vectorScale.GetBaseFactor();
    const bool labels = (flags & kGridFlagWindLabels) != 0;
    for (const CGridSampleCell* cell : samples) {
        if (cell == nullptr || cell->Series == nullptr) continue;
        CPoint2F wind;
        // The wind is looked up here for the given time, while the screen position comes from the
        // cell, so another time can be drawn with the same samples.
        if (!cell->Series->GetVectorAtGridPoint(wind, static_cast<float>(cell->GridX), static_cast<float>(cell->GridY),
                                                time))
            continue;
        const bool drawn = DrawWindBarb(target, calibration, cell->Screen, wind, colour, factor, vectorScale,
                                        cell->Interpolated ? WindGlyph::Arrow : WindGlyph::Barb);
        // Only arrows are labelled; a barb shows the speed by its own strokes.
        if (drawn && cell->Interpolated && labels)
            DrawEnvironmentValueAbove(target, font, EnvironmentColourRef(colour), cell->Screen,
                                      FloatToStrF(GridKnots(wind), 7, 0, kLocaleKindUser));
    }
}

void DrawGridMarker(CBmp32& target, const CGeodeticCalibration& calibration, const CGeoPos& marker)
{
    CPoint2D p;
    calibration.GeoToPixel(p, marker);
    // Only the centre is tested, so near an edge the arms can reach up to 5 pixels outside the
    // view.
    if (!GridInsideView(calibration, p)) return;
    const uint32_t colour = GridOverlayColours[kGridMarkerColour];
    target.DrawLineAA({p.x - kGridMarkerHalfPx, p.y}, {p.x + kGridMarkerHalfPx, p.y}, colour);
    target.DrawLineAA({p.x, p.y - kGridMarkerHalfPx}, {p.x, p.y + kGridMarkerHalfPx}, colour);
}

// Appends without clearing, so the caller empties the list before a rebuild or the samples are
// doubled. The cells point into the data set and must not be used after its series are gone.
void BuildGridSampleCells(CPtrList<CGridSampleCell>& samples, const CGridDataSet& dataSet,
                          const CGeodeticCalibration& calibration)
{
    const int32_t count = dataSet.CountSeries(kGridKindWind);
    for (int32_t i = 0; i < count; ++i) {
        const CGridSeries* series = dataSet.FindSeries(kGridKindWind, i);
        if (series != nullptr && series->Shown) AppendGridSamples(samples, *series, calibration);
    }
}

void DrawGridOverlay(CBmp32& target, const CGeodeticCalibration& calibration, const CVectorScale& vectorScale,
                     const CGridDataSet& dataSet, const CPtrList<CGridSampleCell>& samples, DateTime time,
                     int32_t contourInterval, const CGeoPos& marker, CFont* font, uint8_t flags)
{
    // Passes the shown series of one kind to the painter, in the order of their index within that
    // kind.
    const auto eachShown = [&](int32_t kind, auto draw) {
        const int32_t count = dataSet.CountSeries(kind);
        for (int32_t i = 0; i < count; ++i) {
            const CGridSeries* series = dataSet.FindSeries(kind, i);
            if (series != nullptr && series->Shown) draw(*series);
        }
    };
    if (flags & kGridFlagCurrents)
        eachShown(kGridKindCurrent, [&](const CGridSeries& s) {
            DrawGridCurrents(target, calibration, vectorScale, s, time, font, flags);
        });
    if (flags & kGridFlagContours)
        eachShown(kGridKindContour,
                  [&](const CGridSeries& s) { DrawGridContours(target, calibration, s, time, contourInterval); });
    // Comes after the currents and contours, so the translucent blocks tint them, while the wind
    // and the marker stay on top.
    if (flags & kGridFlagRateCells)
        eachShown(kGridKindRate, [&](const CGridSeries& s) { DrawGridRateCells(target, calibration, s, time); });
    // The wind does not go through eachShown: BuildGridSampleCells has already tested Shown, so
    // the samples need rebuilding when a wind series is shown or hidden.
    if ((flags & kGridFlagWind) && samples.Count() > 0) {
        const CGridSeries* first = dataSet.FindSeries(kGridKindWind, 0);
        if (first != nullptr)
            DrawGridWind(target, calibration, vectorScale, samples, time, GridSeriesColour(*first), font, flags);
    }
    if (flags & kGridFlagMarker) DrawGridMarker(target, calibration, marker);
}
