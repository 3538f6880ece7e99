/*
 * Checks how a time series of grid steps is read back by cell, by grid point and by geographic
 * position, with blending between steps in time and between cells in space. Step builds steps
 * whose values encode their own cell, so each expected number can be worked out by hand. The
 * fixture supplies a Mercator grid that the series are built on and that turns cell coordinates
 * into positions. Steps go in through AddStep in rising time, and a reader that takes a time needs
 * two of them before it answers.
 */
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvGridDataSet.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Columns and rows differ in number, so an index that exchanges the two reads another cell or
// leaves the grid, except on the diagonal.
constexpr int32_t kColumns = 4;
constexpr int32_t kRows = 3;
// Steps lie 1.0 apart from here on, so the fraction added to a step's time is directly the weight
// of the later step.
constexpr DateTime kSeriesT0 = 45000.0;

// A step whose scalar value at (c, r) is base + 10 c + r; vectors (u, v) =
// (base + c, r).
std::unique_ptr<CGridStep> Step(DateTime time, float base, CGridSeries::Values kind, int32_t stride = kColumns)
{
    auto step = std::make_unique<CGridStep>();
    step->time = time;
    // The stride counts cells, not floats, and must be at least kColumns here: with 3, the scalar
    // cell (3, 2) would be written at index 9 of an array of 9.
    step->rowStride = stride;
    // The mask is packed by the column count even when the value rows are padded by a wider
    // stride.
    step->mask.assign(kColumns * kRows, 1);
    const int perCell = kind == CGridSeries::Values::Vector ? 2 : 1;
    // Padding cells keep -99, so a reader that steps by the column count instead of the stride
    // returns a plainly wrong value.
    step->values.assign(static_cast<std::size_t>(stride * kRows * perCell), -99.0f);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // Cell (1, 2) of a vector step with stride 6 starts at (1 + 2 x 6) x 2 = 26: u is at
            // 26 and v at 27.
            const std::size_t cell = static_cast<std::size_t>(c + r * stride) * perCell;
            if (perCell == 1) {
                step->values[cell] = base + 10.0f * c + r;
            } else {
                step->values[cell] = base + c;
                step->values[cell + 1] = static_cast<float>(r);
            }
        }
    return step;
}

// The library member is declared before the geometry, so the geodetic database exists while the
// constructor body builds the projection, and it is still there when the geometry is destroyed.
class CGridSeriesTest : public ::testing::Test {
protected:
    CGridSeriesTest()
    {
        CCoordinateSystem mercator;
        MakeMercatorCoordinateSystem(mercator, 0.0, WGS84Datum);
        CGeodeticCalibration calibration;
        // Starting at -1 makes the check for 0 fail if the call never writes the error.
        int32_t error = -1;
        // 1 km cells, no rotation: pixel (0, 0) at grid (0, 2000), (3, 2) at (3000, 0).
        calibration.SetCalibration2({0.0, 0.0}, {3.0, 2.0}, {0.0, 2000.0}, {3000.0, 0.0}, kColumns, kRows, mercator,
                                    error);
        EXPECT_EQ(error, 0);
        m_geometry = std::make_unique<CGridGeometry>(calibration, kColumns, kRows, kColumns, kRows);
    }

    // Whole numbers are cell centres and fractions lie between them: (1.5, 0.5) is grid point
    // (1500, 1500). The cells reach half a cell further out on each side.
    CGeoPos AtCell(double x, double y) const
    {
        CGeoPos position;
        m_geometry->Calibration.PixelToGeo(position, {x, y});
        return position;
    }

    // The rises between steps are unequal, 100 and then 200, so a blend over the wrong span shows.
    // Cell (1, 2) holds 12, 112 and 312 before scaling.
    CGridSeries Scalars(float scale = 1.0f)
    {
        CGridSeries series(CGridSeries::Current, CGridSeries::Values::Scalar, *m_geometry, scale);
        int32_t error = -1;
        series.AddStep(Step(kSeriesT0, 0.0f, CGridSeries::Values::Scalar), error);
        series.AddStep(Step(kSeriesT0 + 1.0, 100.0f, CGridSeries::Values::Scalar), error);
        series.AddStep(Step(kSeriesT0 + 2.0, 300.0f, CGridSeries::Values::Scalar), error);
        EXPECT_EQ(error, 0);
        return series;
    }

    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}}};
    std::unique_ptr<CGridGeometry> m_geometry;
};

} // namespace

TEST_F(CGridSeriesTest, TimeInterpolationAtACell)
{
    CGridSeries series = Scalars(2.0f);
    struct Row {
        const char* name;
        DateTime t;
        bool ok;
        float value;   // cell (1, 2), scaled by 2
    };
    // At a quarter of the first span the blend is 12 + 0.25 x (112 - 12) = 37, and the scale makes
    // it 74. Both end times still count as inside, and beyond them nothing is extrapolated.
    const Row rows[] = {
        {"first_step", kSeriesT0, true, 2.0f * 12.0f},
        {"quarter_into_the_first_span", kSeriesT0 + 0.25, true, 2.0f * (12.0f + 25.0f)},
        {"last_step_full_weight", kSeriesT0 + 2.0, true, 2.0f * 312.0f},
        {"before_the_first", kSeriesT0 - 0.001, false, 0.0f},
        {"after_the_last", kSeriesT0 + 2.001, false, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Preset to -1, so the 0 expected for a time out of range shows that the reader clears the
        // value when it fails.
        float value = -1.0f;
        EXPECT_EQ(series.GetScalarAtCell(value, 1, 2, row.t), row.ok);
        EXPECT_NEAR(value, row.value, 1e-3f);
    }
}

TEST_F(CGridSeriesTest, CellsOutsideTheArraysOrMaskedGiveNoValue)
{
    CGridSeries series = Scalars();
    float value = -1.0f;
    // Each side is passed by one cell. The INT32_MAX pair would overflow an index computed before
    // the range check.
    const int32_t cells[][2] = {{-1, 0}, {0, -1}, {kColumns, 0}, {0, kRows}, {INT32_MAX, INT32_MAX}};
    for (const auto& cell : cells) {
        EXPECT_FALSE(series.GetScalarAtCell(value, cell[0], cell[1], kSeriesT0 + 0.5));
        EXPECT_EQ(value, 0.0f);
    }
    CGridSeries masked(CGridSeries::Current, CGridSeries::Values::Scalar, *m_geometry, 1.0f);
    int32_t error = -1;
    auto first = Step(kSeriesT0, 0.0f, CGridSeries::Values::Scalar);
    first->mask[1 * kColumns + 2] = 0;   // cell (2, 1)
    masked.AddStep(std::move(first), error);
    masked.AddStep(Step(kSeriesT0 + 1.0, 0.0f, CGridSeries::Values::Scalar), error);
    // A cell masked in just one of the two surrounding steps gives no value, although the other
    // step has one. There is no fallback to the unmasked step.
    EXPECT_FALSE(masked.GetScalarAtCell(value, 2, 1, kSeriesT0 + 0.5));
    EXPECT_TRUE(masked.GetScalarAtCell(value, 1, 1, kSeriesT0 + 0.5));
}

// A refused step leaves the series as it was, so each bad step below is tried against the same
// single good one.
TEST_F(CGridSeriesTest, StepsMustFitAndMoveForwardInTime)
{
    CGridSeries series(CGridSeries::Wind, CGridSeries::Values::Vector, *m_geometry, 1.0f);
    int32_t error = -1;
    series.AddStep(Step(kSeriesT0, 0.0f, CGridSeries::Values::Vector), error);
    EXPECT_EQ(error, 0);
    float value = 0.0f;
    CPoint2F vector;
    EXPECT_FALSE(series.GetVectorAtCell(vector, 0, 0, kSeriesT0)) << "one step never gives a value";
    series.AddStep(Step(kSeriesT0, 0.0f, CGridSeries::Values::Vector), error);
    EXPECT_EQ(error, ErrFileFormat) << "equal step times";
    auto narrow = Step(kSeriesT0 + 1.0, 0.0f, CGridSeries::Values::Vector);
    // With a stride of 3, the fourth column of a row would be the first cell of the next row.
    narrow->rowStride = kColumns - 1;
    series.AddStep(std::move(narrow), error);
    EXPECT_EQ(error, ErrFileFormat) << "stride below the column count";
    auto shortValues = Step(kSeriesT0 + 1.0, 0.0f, CGridSeries::Values::Vector);
    // A vector step of this size needs 4 x 3 x 2 = 24 floats.
    shortValues->values.resize(5);
    series.AddStep(std::move(shortValues), error);
    EXPECT_EQ(error, ErrFileFormat);
    auto shortMask = Step(kSeriesT0 + 1.0, 0.0f, CGridSeries::Values::Vector);
    // The mask needs one entry for each of the 12 cells.
    shortMask->mask.resize(3);
    series.AddStep(std::move(shortMask), error);
    EXPECT_EQ(error, ErrFileFormat);
    EXPECT_EQ(series.StepCount(), 1);
    (void)value;
}

TEST_F(CGridSeriesTest, PositionSamplersAndEdges)
{
    CGridSeries series = Scalars(2.0f);
    float value = -1.0f;
    // The point lies midway between columns 1 and 2 and rows 0 and 1: (10 + 20 + 11 + 21) / 4 =
    // 15.5. The series' factor of 2 is not applied by this reader.
    ASSERT_TRUE(series.GetScalarAtPosition(value, AtCell(1.5, 0.5), kSeriesT0));
    EXPECT_NEAR(value, 15.5f, 1e-3f) << "bilinear, and not scaled";
    ASSERT_TRUE(series.SampleScalarStep(value, AtCell(-0.4, -0.4), 0));
    EXPECT_NEAR(value, 0.0f, 1e-3f) << "outer half of the corner cell: its value";
    // Just past the right edge at x = 3.5. The small offset keeps the point outside in spite of
    // rounding in the projection.
    EXPECT_FALSE(series.SampleScalarStep(value, AtCell(kColumns - 0.5 + 1e-6, 1.0), 0));
    EXPECT_FALSE(m_geometry->Contains(AtCell(1.0, kRows - 0.5 + 1e-6)));
    EXPECT_TRUE(m_geometry->Contains(AtCell(0.0, 0.0)));
    // The exact edges, in cell coordinates (a position does not hit them
    // exactly through the projection): x = W - 0.5 is outside for the
    // samplers, y = H - 0.5 is still sampled (the edge cell's value).
    CGridSeries vectors(CGridSeries::Wind, CGridSeries::Values::Vector, *m_geometry, 1.0f);
    int32_t error = -1;
    // One step is enough here, because the step samplers take a step index instead of a time.
    vectors.AddStep(Step(kSeriesT0, 0.0f, CGridSeries::Values::Vector), error);
    CPoint2F vector;
    EXPECT_FALSE(vectors.InterpolateVectorStep(vector, kColumns - 0.5f, 1.0f, 0));
    ASSERT_TRUE(vectors.InterpolateVectorStep(vector, 1.0f, kRows - 0.5f, 0));
    EXPECT_NEAR(vector.y, kRows - 1.0f, 1e-5f);
}

TEST_F(CGridSeriesTest, VectorsAreBilinearAndScaledByLength)
{
    CGridSeries series(CGridSeries::Wind, CGridSeries::Values::Vector, *m_geometry, 2.0f);
    int32_t error = -1;
    // The stride of 6 leaves two padding cells after each row, so these reads also check that rows
    // are found by the stride.
    series.AddStep(Step(kSeriesT0, 0.0f, CGridSeries::Values::Vector, kColumns + 2), error);
    series.AddStep(Step(kSeriesT0 + 1.0, 4.0f, CGridSeries::Values::Vector, kColumns + 2), error);
    ASSERT_EQ(error, 0);
    CPoint2F vector;
    // u is the mean of columns 1 and 2, v that of rows 0 and 1. The step sampler leaves out the
    // scale of 2.
    ASSERT_TRUE(series.InterpolateVectorStep(vector, 1.5f, 0.5f, 0));
    EXPECT_NEAR(vector.x, 1.5f, 1e-5f);
    EXPECT_NEAR(vector.y, 0.5f, 1e-5f);
    // Halfway in time, u at column 2 is the mean of 2 and 6, and the scale is applied after the
    // blend.
    ASSERT_TRUE(series.GetVectorAtGridPoint(vector, 2.0f, 0.0f, kSeriesT0 + 0.5));
    EXPECT_NEAR(vector.x, 8.0f, 1e-4f) << "(2 + 2) x 2";
    EXPECT_NEAR(vector.y, 0.0f, 1e-4f);
    ASSERT_TRUE(series.GetVectorAtCell(vector, 1, 2, kSeriesT0));
    const float length = std::hypot(1.0f, 2.0f);
    // Scaling stretches the vector and keeps its direction: (1, 2) grows from about 2.236 to 4.472
    // in length.
    EXPECT_NEAR(std::hypot(vector.x, vector.y), 2.0f * length, 1e-4f);
    EXPECT_NEAR(std::atan2(vector.y, vector.x), std::atan2(2.0f, 1.0f), 1e-5f);
    ASSERT_TRUE(series.GetVectorAtPosition(vector, AtCell(3.0, 2.0), kSeriesT0 + 1.0));
    EXPECT_NEAR(vector.x, 2.0f * 7.0f, 1e-3f);
}

// Both files carry a current series over the same area, so the order in which the files were added
// decides which one is found.
TEST_F(CGridSeriesTest, SetFindsTheFirstFileOfAKind)
{
    CGridDataSet set;
    for (int f = 0; f < 2; ++f) {
        auto file = std::make_unique<CGridFile>();
        auto series = std::make_unique<CGridSeries>(CGridSeries::Current, CGridSeries::Values::Vector, *m_geometry, 1.0f);
        int32_t error = -1;
        series->AddStep(Step(kSeriesT0, 0.0f, CGridSeries::Values::Vector), error);
        // The last argument is true just for the second file. Its wind series is counted although
        // it holds no steps.
        file->series.push_back(std::make_unique<CGridSeries>(CGridSeries::Wind, CGridSeries::Values::Vector,
                                                             *m_geometry, 1.0f, f == 1));
        file->series.push_back(std::move(series));
        set.AddFile(std::move(file));
    }
    CGridSeries* first = set.FindSeriesAt(CGridSeries::Current, AtCell(1.0, 1.0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, set.FindSeries(CGridSeries::Current, 0));
    EXPECT_EQ(set.CountSeries(CGridSeries::Current), 2);
    EXPECT_EQ(set.CountSeries(CGridSeries::Wind), 1) << "the first file's wind series has no data";
    // Column 10 lies outside the four columns, so no current series covers the position and the
    // result is null.
    EXPECT_EQ(set.FindSeriesAt(CGridSeries::Current, AtCell(10.0, 1.0)), nullptr);
    // The index counts from 0 within the kind, so 2 is one past the second current series.
    EXPECT_EQ(set.FindSeries(CGridSeries::Current, 2), nullptr);
}
