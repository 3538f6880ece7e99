/*
 * Draws gridded rates, contours, currents and wind into a small test picture and checks colours,
 * positions and thinning against values worked out by hand. MakeGeometry starts a new grid file
 * whose cells fall on chosen view pixels, and AddSeries fills a series into the file started last,
 * so the two are called in that order. Most tests hand one series straight to its painter. Those
 * that need wind samples pass the files on with DataSet, build the sample cells from the data set
 * and then use them. The last test draws all parts together and compares the result with a stored
 * picture.
 */
#include "QvLibC/ChartView/QvGridOverlayLayer.h"

#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/Nav/QvGridDataSet.h"
#include "QvLibC/UI/QvFont.h"
#include "tests/ChartView/LayerTestView.h"
#include "tests/support/GoldenPicture.h"

#include <functional>
#include <memory>

namespace {

// The tests draw at this time plus 0.01 day, about 14 minutes, which lies between the first two
// steps even when they are half an hour apart.
constexpr DateTime kGridT0 = 46000.0;

// Owns the grid files until DataSet moves them into the data set. Files pile up in m_files during
// a test, so a painter that takes a single series sees only that one, while one that takes the
// data set sees all that were added.
class GridOverlayLayerTest : public LayerTestView {
protected:
    GridOverlayLayerTest() { InitGridOverlayLayer(); }

    // A grid of columns x rows whose cell (c, r) lies on view pixel
    // (left + spacing c, top + spacing r).
    CGridGeometry& MakeGeometry(int32_t columns, int32_t rows, double left, double top, double spacing)
    {
        CCoordinateSystem mercator;
        MakeMercatorCoordinateSystem(mercator, 0.0, WGS84Datum);
        CGeodeticCalibration calibration;
        // Starts at -1 so that a call that leaves it unset fails the check as well.
        int32_t error = -1;
        // The calibration is fixed by the first and the last cell, so a grid needs at least two
        // columns and two rows to keep the points apart in both directions.
        const double c = columns - 1;
        const double r = rows - 1;
        // View pixel (x, y) is grid metres (10 x, -10 y).
        calibration.SetCalibration2({0.0, 0.0}, {c, r}, {left * kLayerMetresPerPixel, -top * kLayerMetresPerPixel},
                                    {(left + spacing * c) * kLayerMetresPerPixel, -(top + spacing * r) * kLayerMetresPerPixel},
                                    columns, rows, mercator, error);
        EXPECT_EQ(error, 0);
        // The file is held by pointer, so this reference and the geometry in it stay put when
        // m_files grows.
        auto& file = *m_files.emplace_back(std::make_unique<CGridFile>());
        file.geometries.push_back(std::make_unique<CGridGeometry>(calibration, columns, rows, columns, rows));
        return *file.geometries.back();
    }

    // A series with `steps` steps `hoursApart` hours apart, each cell's value
    // (scalar) or (u, v) (vector) given by the function of column and row.
    CGridSeries& AddSeries(CGridGeometry& geometry, int32_t kind, CGridSeries::Values values,
                           const std::function<CPoint2F(int32_t, int32_t)>& cell, int32_t steps = 3,
                           double hoursApart = 2.0)
    {
        // Takes the file of the latest MakeGeometry call, so the geometry passed in should come
        // from that call. After DataSet the list is empty and MakeGeometry has to run first.
        CGridFile& file = *m_files.back();
        file.series.push_back(std::make_unique<CGridSeries>(kind, values, geometry, 1.0f));
        CGridSeries& series = *file.series.back();
        // Every step gets the same values, so the drawing time does not change what a cell shows;
        // only the distance between steps matters, and only to the rate.
        for (int32_t s = 0; s < steps; ++s) {
            auto step = std::make_unique<CGridStep>();
            step->time = kGridT0 + s * hoursApart / 24.0;
            // Counted in cells and not in floats: it is the number of columns for vector series
            // too, although they store two floats a cell.
            step->rowStride = geometry.Columns;
            for (int32_t r = 0; r < geometry.Rows; ++r)
                for (int32_t c = 0; c < geometry.Columns; ++c) {
                    const CPoint2F v = cell(c, r);
                    // Values go in row by row from the top. A scalar series keeps only x of the
                    // pair; a vector series stores u and v next to each other.
                    step->values.push_back(v.x);
                    if (values == CGridSeries::Values::Vector) step->values.push_back(v.y);
                }
            int32_t error = -1;
            series.AddStep(std::move(step), error);
            EXPECT_EQ(error, 0);
        }
        // Opaque yellow, unless the test assigns another colour to the returned series.
        series.Colour = 0xFFFFFF00;
        return series;
    }

    // Adds to what the data set already holds, so a test that wants only its new grids must empty
    // m_dataSet first.
    CGridDataSet& DataSet()
    {
        for (auto& file : m_files) m_dataSet.AddFile(std::move(file));
        // Moving leaves null pointers behind, which a second call would otherwise add as files.
        m_files.clear();
        return m_dataSet;
    }

    std::vector<std::unique_ptr<CGridFile>> m_files;
    CGridDataSet m_dataSet;
    CVectorScale m_scale;
    CFont m_font{CStr("Tahoma"), 8, 0};
};

} // namespace

TEST(GridPainterFlags, FromTheViewsGridOptions)
{
    struct Row {
        const char* name;
        uint32_t options;
        uint8_t flags;
    };
    constexpr uint32_t kSeriesBits =
        kGridOptionCurrents | kGridOptionRateCells | kGridOptionContours | kGridOptionWind | kGridOptionValueLabels;
    // The marker does not depend on the draw option, unlike the series bits. The one option for
    // value labels sets the label flags of both wind and currents, even when only wind is drawn.
    const Row rows[] = {
        {"layer_off_ignores_the_series_bits", kSeriesBits, 0},
        {"currents", kGridOptionDraw | kGridOptionCurrents, kGridFlagCurrents},
        {"rate_cells", kGridOptionDraw | kGridOptionRateCells, kGridFlagRateCells},
        {"contours", kGridOptionDraw | kGridOptionContours, kGridFlagContours},
        {"wind_with_labels", kGridOptionDraw | kGridOptionWind | kGridOptionValueLabels, kGridFlagWind | kGridFlagWindLabels | kGridFlagCurrentLabels},
        {"marker_alone", kGridOptionMarker, kGridFlagMarker},
        {"everything", kGridOptionDraw | kSeriesBits | kGridOptionMarker, 0x7F},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GridPainterFlags(row.options), row.flags);
    }
}

// The rate is the value per whole hour between the first two steps; the
// ramp colour is the first whose bound exceeds it.
TEST_F(GridOverlayLayerTest, RateColours)
{
    struct Row {
        const char* name;
        float value;
        int32_t steps;
        double hoursApart;
        int32_t colour;
    };
    // With steps two hours apart the rate is half the value: 0.08 gives 0.04 and no colour, 0.1
    // gives 0.05 and the first colour. A rate equal to a bound moves on to the next colour, so
    // 2.0, rate 1, is already in the group below 3.
    const Row rows[] = {
        {"rate_0.04_none", 0.08f, 3, 2.0, kGridRateNone},
        {"rate_0.05", 0.1f, 3, 2.0, kGridRateBelow1},
        {"rate_exactly_1", 2.0f, 3, 2.0, kGridRateBelow3},
        {"rate_9.9", 19.8f, 3, 2.0, kGridRateBelow10},
        {"rate_exactly_10", 20.0f, 3, 2.0, kGridRateFrom10},
        {"negative_rate", -8.0f, 3, 2.0, kGridRateNone},
        {"two_steps_have_no_rate", 2.0f, 2, 2.0, kGridRateNone},
        {"steps_under_an_hour_apart", 2.0f, 3, 0.5, kGridRateNone},
        {"whole_hours_only", 5.0f, 3, 2.9, kGridRateBelow3},   // 5 / 2 h
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGridGeometry& geometry = MakeGeometry(4, 4, 40, 40, 40);
        const CGridSeries& series = AddSeries(
            geometry, kGridKindRate, CGridSeries::Values::Scalar, [&](int32_t, int32_t) { return CPoint2F{row.value, 0}; },
            row.steps, row.hoursApart);
        // Pixel (100, 100) is at column and row 1.5, amid four cells of equal value, so
        // interpolation returns that value unchanged.
        EXPECT_EQ(GetGridRateColour(series, m_calibration, {100.0, 100.0}, kGridT0 + 0.01),
                  GridOverlayColours[row.colour]);
    }
    // MakeGeometry is an argument here and so has finished before AddSeries looks up the latest
    // file.
    const CGridSeries& series = AddSeries(MakeGeometry(4, 4, 40, 40, 40), kGridKindRate, CGridSeries::Values::Scalar,
                                          [](int32_t, int32_t) { return CPoint2F{2.0f, 0}; });
    // The first cell lies at pixel (40, 40), so this point is 20 pixels outside the grid both
    // ways.
    EXPECT_EQ(GetGridRateColour(series, m_calibration, {20.0, 20.0}, kGridT0 + 0.01),
              GridOverlayColours[kGridRateNone])
        << "outside the grid";
}

// Blocks of 15 x 15 pixels blended in their ramp colour; transparent blocks
// leave the chart as it was.
TEST_F(GridOverlayLayerTest, RateCellsBlendOverTheChart)
{
    // Rate 1.0 in columns 0 and 1 (view x 40..80), none beyond.
    CGridGeometry& geometry = MakeGeometry(4, 4, 40, 40, 40);
    // A value of 2.0 over two hours is rate 1.0, which takes the colour of the group below 3.
    const CGridSeries& series = AddSeries(geometry, kGridKindRate, CGridSeries::Values::Scalar,
                                          [](int32_t c, int32_t) { return CPoint2F{c < 2 ? 2.0f : 0.0f, 0}; });
    DrawGridRateCells(m_target, m_calibration, series, kGridT0 + 0.01);
    // Block (3, 4) covers x 45..59, y 60..74; its centre (52.5, 67.5) rates 1.0.
    const uint32_t blended = m_target.Row(67)[52];
    // The shift binds tighter than the mask, so this moves the channel down first and then keeps
    // its 8 bits.
    const auto channel = [](uint32_t c, int shift) { return static_cast<int32_t>(c >> shift & 0xFF); };
    // (0x30 (255 - 0x77) + ramp channel 0x77) / 256 with ramp 0x0066FF.
    EXPECT_EQ(channel(blended, 16), (0x30 * (255 - 0x77) + 0x00 * 0x77) >> 8);
    // 48 x 136 + 102 x 119 = 18666, and shifted down by 8 bits that is 72. The weights add up to
    // 255 but the shift divides by 256, so the result is rounded down: red, with nothing added,
    // goes from 48 to 25.
    EXPECT_EQ(channel(blended, 8), (0x30 * (255 - 0x77) + 0x66 * 0x77) >> 8);
    EXPECT_EQ(channel(blended, 0), (0x30 * (255 - 0x77) + 0xFF * 0x77) >> 8);
    EXPECT_EQ(blended >> 24, kLayerBackground >> 24) << "alpha byte kept";
    EXPECT_FALSE(Touched(200, 200)) << "no value there";
    EXPECT_FALSE(Touched(5, 5)) << "outside the grid";
}

// A contour interval of 500 over values from 99,800 to 102,300 draws the
// levels 100,000 to 102,000.
TEST_F(GridOverlayLayerTest, ContourLevelsAtMultiplesOfTheInterval)
{
    // Values grow by 625 a column: the levels cross at columns 0.32, 1.12,
    // 1.92, 2.72 and 3.52, view x = 40 + 40 c.
    CGridGeometry& geometry = MakeGeometry(5, 4, 40, 40, 40);
    const CGridSeries& series =
        AddSeries(geometry, kGridKindContour, CGridSeries::Values::Scalar,
                  [](int32_t c, int32_t) { return CPoint2F{99800.0f + 625.0f * static_cast<float>(c), 0}; });
    DrawGridContours(m_target, m_calibration, series, kGridT0 + 0.01, 500);
    // Lines lie 32 pixels apart, since 500 is 0.8 of a column's growth and a column is 40 pixels
    // wide. The cast cuts 52.8 to 52, and the window starts one pixel to the left of that.
    for (const double x : {52.8, 84.8, 116.8, 148.8, 180.8}) {
        SCOPED_TRACE(x);
        EXPECT_GT(TouchedIn(static_cast<int32_t>(x) - 1, 100, static_cast<int32_t>(x) + 2, 101), 0);
    }
    EXPECT_EQ(TouchedIn(60, 60, 80, 140), 0) << "no level between 100,000 and 100,500";
    // 102,500 would need column 4.32, x = 212.8, but the grid ends at column 4, x = 200.
    EXPECT_EQ(TouchedIn(186, 60, 220, 140), 0) << "102,500 lies above the maximum";

    m_target.Fill(kLayerBackground);
    DrawGridContours(m_target, m_calibration, series, kGridT0 + 0.01, 0);
    EXPECT_EQ(TouchedIn(0, 0, kLayerViewWidth, kLayerViewHeight), 0) << "an interval of 0 draws nothing";
}

// Every grid point below 1200 m a pixel; every fourth at 1800 m a pixel
// (3 raised to 4). Labels only where grid points lie over 50 pixels apart.
TEST_F(GridOverlayLayerTest, CurrentArrowsThinOutWithTheScale)
{
    struct Row {
        const char* name;
        float viewScale;
        bool everyPoint;
    };
    // The two scales lie on either side of the 1200 limit. Only the view scale changes: the
    // calibration stays the same, so the grid points keep their pixels in both rows.
    const Row rows[] = {{"1199_m_a_pixel", 1199.0f, true}, {"1800_m_a_pixel", 1800.0f, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_target.Fill(kLayerBackground);
        CGridGeometry& geometry = MakeGeometry(5, 5, 30, 30, 45);
        // All arrows point north at the same speed, so a missing arrow can only come from the
        // thinning.
        const CGridSeries& series = AddSeries(geometry, kGridKindCurrent, CGridSeries::Values::Vector,
                                              [](int32_t, int32_t) { return CPoint2F{0.0f, 0.3f}; });
        m_scale.ViewScale = row.viewScale;
        DrawGridCurrents(m_target, m_calibration, m_scale, series, kGridT0 + 0.01, &m_font, kGridFlagCurrentLabels);
        EXPECT_GT(TouchedIn(28, 20, 33, 41), 0);                  // column 0, row 0
        // Column 4 lies at 30 + 4 x 45 = 210. Columns and rows 0 and 4 remain when every fourth
        // point is drawn, so these two arrows are expected at both scales.
        EXPECT_GT(TouchedIn(208, 200, 213, 221), 0);              // column 4, row 4
        EXPECT_EQ(TouchedIn(73, 65, 78, 86) > 0, row.everyPoint); // column 1, row 1
        // The label flag is set, yet 45 pixels is under the limit of 50. The strip checked lies
        // above the arrows of the top row.
        EXPECT_EQ(TouchedIn(0, 0, kLayerViewWidth, 18), 0) << "45 pixels apart: no labels";
    }
}

// Samples at least at every grid point and never more than about 200
// pixels apart; the finer lattice counts as interpolated.
TEST_F(GridOverlayLayerTest, WindSampleLattice)
{
    struct Row {
        const char* name;
        double spacing;
        double left;
        bool interpolated;
        double sampleSpacing;
    };
    // 150 pixels is within the limit, so the grid points themselves are the samples. 600 is split
    // into three steps of 200, which adds samples between the points.
    const Row rows[] = {
        {"150_px_apart_one_per_point", 150.0, 20.0, false, 150.0},
        {"600_px_apart_three_per_step", 600.0, -400.0, true, 200.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The data set outlives a row of the table; without this the samples of the first grid
        // would be built again along with those of the second.
        m_dataSet = CGridDataSet();
        CGridGeometry& geometry = MakeGeometry(3, 3, row.left, row.left, row.spacing);
        AddSeries(geometry, kGridKindWind, CGridSeries::Values::Vector,
                  [](int32_t, int32_t) { return CPoint2F{5.0f, 5.0f}; });
        // The list owns its cells and is made anew for each row, so they are freed at the end of
        // the pass.
        CPtrList<CGridSampleCell> samples{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns,
                                          ListDuplicates::Allow};
        BuildGridSampleCells(samples, DataSet(), m_calibration);
        // Stops the test here if there are fewer than two samples, as the distance below reads the
        // first two.
        ASSERT_GT(samples.Count(), 1);
        for (const CGridSampleCell* cell : samples) EXPECT_EQ(cell->Interpolated, row.interpolated);
        EXPECT_NEAR(Distance2D(samples[0]->Screen, samples[1]->Screen), row.sampleSpacing, 0.5);
        // The lattice covers the view: some sample lies inside it.
        EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](const CGridSampleCell* c) {
            return c->Screen.x >= 0 && c->Screen.x < kLayerViewWidth && c->Screen.y >= 0 && c->Screen.y < kLayerViewHeight;
        }));
    }
}

TEST_F(GridOverlayLayerTest, MarkerOnlyInsideTheView)
{
    DrawGridMarker(m_target, m_calibration, At(100, 100));
    EXPECT_TRUE(Near(95, 100, 0xFF0000));
    EXPECT_TRUE(Near(100, 105, 0xFF0000));
    m_target.Fill(kLayerBackground);
    // The marker reaches 5 pixels from its centre, so at x = -3 its right part would still show at
    // the edge. Nothing may appear: the centre decides, not the clipped outline.
    DrawGridMarker(m_target, m_calibration, At(-3, 100));
    EXPECT_EQ(TouchedIn(0, 0, kLayerViewWidth, kLayerViewHeight), 0);
}

// Every part of the layer at once: rate cells, contour lines, current
// arrows with their speeds, wind barbs on grid points and arrows with their
// speeds on a finer lattice, and the marker.
TEST_F(GridOverlayLayerTest, GridOverlayGolden)
{
    // Values of 3 (c + r) over two hours give rates from 0 in the top left corner to 9 in the
    // bottom right, so several ramp colours appear.
    AddSeries(MakeGeometry(4, 4, 20, 20, 40), kGridKindRate, CGridSeries::Values::Scalar,
              [](int32_t c, int32_t r) { return CPoint2F{3.0f * static_cast<float>(c + r), 0}; });
    AddSeries(MakeGeometry(5, 5, 20, 170, 30), kGridKindContour, CGridSeries::Values::Scalar,
              [](int32_t c, int32_t r) { return CPoint2F{100000.0f + 250.0f * static_cast<float>(c * c + r), 0}; })
        .Colour = 0xFFFFA040;
    // Points 60 pixels apart are over the limit of 50, so these arrows do get their speeds.
    AddSeries(MakeGeometry(2, 3, 160, 40, 60), kGridKindCurrent, CGridSeries::Values::Vector,
              [](int32_t c, int32_t r) { return CPoint2F{0.3f * static_cast<float>(c + 1), 0.2f * static_cast<float>(r - 1)}; })
        .Colour = 0xFF40FF40;
    // 150 pixels apart gives barbs on the grid points; the next grid, 600 apart, gives the arrows
    // on the finer lattice.
    AddSeries(MakeGeometry(2, 2, 60, 120, 150), kGridKindWind, CGridSeries::Values::Vector,
              [](int32_t c, int32_t r) { return CPoint2F{c == 0 ? 5.0f : 25.0f, r == 0 ? 5.0f : -8.0f}; })
        .Colour = 0xFFFFFFFF;
    AddSeries(MakeGeometry(2, 2, -200, -200, 600), kGridKindWind, CGridSeries::Values::Vector,
              [](int32_t, int32_t) { return CPoint2F{-6.0f, 3.0f}; });
    CGridDataSet& dataSet = DataSet();
    CPtrList<CGridSampleCell> samples{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow};
    // Has to follow DataSet, which hands the files over, and come before the drawing, which takes
    // the finished samples.
    BuildGridSampleCells(samples, dataSet, m_calibration);
    m_scale.FixedMode = 0;
    // 10 m a pixel, as in the calibration, is far below 1200, so no current arrows are thinned
    // out.
    m_scale.ViewScale = static_cast<float>(kLayerMetresPerPixel);
    // 0x7F sets all seven painter flags, and the contour interval is 500.
    DrawGridOverlay(m_target, m_calibration, m_scale, dataSet, samples, kGridT0 + 0.01, 500, At(120, 160), &m_font,
                    0x7F);
    EXPECT_TRUE(MatchesGoldenPicture(m_target, GoldenPath("grid.png"), {}, "grid.actual.png"));
}
