// QvGridSeries.cpp. Sections: geometry; steps; time bracket; cell, position
// and grid-point samplers.
#include "QvLibC/Nav/QvGridSeries.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geodesy/QvPolarVector.h"

#include <algorithm>
#include <cmath>

// -- geometry --

bool CGridGeometry::CellCoordinates(const CGeoPos& position, double& x, double& y) const
{
    CPoint2D pixel;
    Calibration.GeoToPixel(pixel, position);
    x = pixel.x;
    y = pixel.y;
    return std::isfinite(x) && std::isfinite(y);
}

bool CGridGeometry::Contains(const CGeoPos& position) const
{
    double x = 0.0;
    double y = 0.0;
    if (!CellCoordinates(position, x, y)) return false;
    // The cell centres are whole numbers, so the grid reaches half a cell beyond them: with Width
    // 10, x runs from -0.5 up to but not including 9.5.
    return x >= -0.5 && y >= -0.5 && x < Width - 0.5 && y < Height - 0.5;
}

CPoint2F ScaleGridVector(const CPoint2F& vector, float scale)
{
    // Goes through length and angle, so only the length is multiplied; (3, 4) with scale 2 has
    // length 5, becomes 10 long and ends as (6, 8), within rounding.
    CPolarVector polar(vector);
    CPolarVector scaled(polar.Length() * scale, polar.Angle());
    return scaled.Cartesian();
}

// -- steps --

void CGridSeries::AddStep(std::unique_ptr<CGridStep> step, int32_t& error)
{
    // Failure is assumed until the step is stored, so each early return below reports it, and the
    // step is freed with its unique_ptr. The samplers index mask and values without further size
    // checks and rely on the tests made here.
    error = ErrFileFormat;
    const int64_t columns = m_geometry->Columns;
    const int64_t rows = m_geometry->Rows;
    if (columns < 1 || rows < 1 || step->rowStride < columns) return;
    if (!step->mask.empty() && static_cast<int64_t>(step->mask.size()) < columns * rows) return;
    const int64_t perCell = m_values == Values::Vector ? 2 : 1;
    // The last row needs no padding after its final column. With 3 rows, 8 columns and a stride of
    // 10 this is 2 * 10 + 8 = 28 cells, so 28 floats for scalars and 56 for vectors. The sums are
    // in 64 bits so that large dimensions do not overflow an int32_t.
    const int64_t needed = ((rows - 1) * step->rowStride + columns) * perCell;
    if (static_cast<int64_t>(step->values.size()) < needed) return;
    // Equal times would divide by zero in the time interpolation.
    if (!std::isfinite(step->time) || (!m_steps.empty() && !(step->time > m_steps.back()->time))) return;
    m_steps.push_back(std::move(step));
    error = ErrNone;
}

bool CGridSeries::ValidCell(const CGridStep& step, int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= m_geometry->Columns || row >= m_geometry->Rows) return false;
    if (step.mask.empty()) return true;
    // The mask is packed by Columns, while the values use rowStride; the two indices differ as
    // soon as rows are padded.
    return step.mask[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_geometry->Columns) +
                     static_cast<std::size_t>(column)] != 0;
}

std::size_t CGridSeries::ValueIndex(const CGridStep& step, int32_t column, int32_t row) const
{
    const std::size_t cell = static_cast<std::size_t>(column) +
                             static_cast<std::size_t>(row) * static_cast<std::size_t>(step.rowStride);
    // Vector cells take two floats, and the result points at the first of them: column 2, row 1
    // with a stride of 10 is cell 12, so the pair lies at 24 and 25.
    return m_values == Values::Vector ? 2 * cell : cell;
}

// -- time bracket --

bool CGridSeries::Bracket(DateTime t, int32_t& first, float& weight) const
{
    const int32_t count = StepCount();
    if (count < 2) return false;
    int32_t k = -1;
    // The time of the last step has no step after it, so it is served by the last pair with weight
    // 1 instead of being rejected.
    if (m_steps.back()->time == t) {
        k = count - 2;
    } else {
        // Steps are in increasing time, so k ends as the last step not later than t. It stays -1
        // when t is before the first step and becomes count - 1 when t is past the last; the test
        // below refuses both.
        for (int32_t i = 0; i < count && m_steps[static_cast<std::size_t>(i)]->time <= t; ++i) k = i;
    }
    if (k < 0 || k + 1 >= count) return false;
    const DateTime ta = m_steps[static_cast<std::size_t>(k)]->time;
    const DateTime tb = m_steps[static_cast<std::size_t>(k + 1)]->time;
    first = k;
    // Subtracting before the cast to float keeps the precision: near day 45000 neighbouring floats
    // lie more than five minutes apart. For steps at 10.0 and 10.5, t = 10.125 gives weight 0.25.
    // AddStep's strict time order keeps the divisor above zero.
    weight = static_cast<float>(t - ta) / static_cast<float>(tb - ta);
    return true;
}

// -- samplers --

bool CGridSeries::GetScalarAtCell(float& value, int32_t column, int32_t row, DateTime t) const
{
    value = 0.0f;
    int32_t k = 0;
    float weight = 0.0f;
    if (!Bracket(t, k, weight)) return false;
    const CGridStep& a = *m_steps[static_cast<std::size_t>(k)];
    const CGridStep& b = *m_steps[static_cast<std::size_t>(k + 1)];
    // Both steps must hold the cell; there is no fallback to the one that does. The indices are
    // worked out per step because each has its own rowStride.
    if (!ValidCell(a, column, row) || !ValidCell(b, column, row)) return false;
    const float va = a.values[ValueIndex(a, column, row)];
    const float vb = b.values[ValueIndex(b, column, row)];
    value = (va + (vb - va) * weight) * m_scale;
    return true;
}

bool CGridSeries::GetVectorAtCell(CPoint2F& vector, int32_t column, int32_t row, DateTime t) const
{
    vector = {};
    int32_t k = 0;
    float weight = 0.0f;
    if (!Bracket(t, k, weight) || m_values != Values::Vector) return false;
    const CGridStep& a = *m_steps[static_cast<std::size_t>(k)];
    const CGridStep& b = *m_steps[static_cast<std::size_t>(k + 1)];
    if (!ValidCell(a, column, row) || !ValidCell(b, column, row)) return false;
    const std::size_t ia = ValueIndex(a, column, row);
    const std::size_t ib = ValueIndex(b, column, row);
    // The components are mixed separately and scaled afterwards: u going from 2 to 4 at weight
    // 0.25 gives 2.5 before the scale.
    const CPoint2F mixed{a.values[ia] + (b.values[ib] - a.values[ia]) * weight,
                         a.values[ia + 1] + (b.values[ib + 1] - a.values[ia + 1]) * weight};
    vector = ScaleGridVector(mixed, m_scale);
    return true;
}

bool CGridSeries::ScalarStepAt(float& value, double x, double y, int32_t stepIndex) const
{
    value = 0.0f;
    if (stepIndex < 0 || stepIndex >= StepCount() || m_values != Values::Scalar) return false;
    // Written as a negated range so that NaN coordinates fail too, before they are floored and
    // cast to integers.
    if (!(x >= -0.5 && y >= -0.5 && x < m_geometry->Width - 0.5 && y <= m_geometry->Height - 0.5)) return false;
    const CGridStep& step = *m_steps[static_cast<std::size_t>(stepIndex)];
    const double i = std::floor(x);
    const double j = std::floor(y);
    const double fx = x - i;
    const double fy = y - j;
    const int32_t maxColumn = m_geometry->Columns - 1;
    const int32_t maxRow = m_geometry->Rows - 1;
    // Clamping lets the outer half cell repeat the edge value. At x = -0.3 the floor is -1 and fx
    // is 0.7, but c0 and c1 both become 0, so the two weights add up on the same column.
    const int32_t c0 = std::clamp(static_cast<int32_t>(i), 0, maxColumn);
    const int32_t c1 = std::clamp(static_cast<int32_t>(i) + 1, 0, maxColumn);
    const int32_t r0 = std::clamp(static_cast<int32_t>(j), 0, maxRow);
    const int32_t r1 = std::clamp(static_cast<int32_t>(j) + 1, 0, maxRow);
    // One masked cell among the four refuses the whole sample, even if its weight is zero: x = 2.0
    // still needs column 3 when the grid has one.
    if (!ValidCell(step, c0, r0) || !ValidCell(step, c1, r0) || !ValidCell(step, c0, r1) || !ValidCell(step, c1, r1))
        return false;
    const auto v = [&](int32_t col, int32_t row) { return static_cast<double>(step.values[ValueIndex(step, col, row)]); };
    // The four weights add up to 1. For x = 2.25 and y = 4.5, fx is 0.25 and fy 0.5, which gives
    // 0.375, 0.125, 0.375 and 0.125 in the order of the terms.
    value = static_cast<float>(v(c0, r0) * (1 - fx) * (1 - fy) + v(c1, r0) * fx * (1 - fy) + v(c0, r1) * (1 - fx) * fy +
                               v(c1, r1) * fx * fy);
    return true;
}

bool CGridSeries::SampleScalarStep(float& value, const CGeoPos& position, int32_t step) const
{
    value = 0.0f;
    double x = 0.0;
    double y = 0.0;
    if (!m_geometry->CellCoordinates(position, x, y)) return false;
    return ScalarStepAt(value, x, y, step);
}

bool CGridSeries::GetScalarAtPosition(float& value, const CGeoPos& position, DateTime t) const
{
    value = 0.0f;
    int32_t k = 0;
    float weight = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
    // The order matters: Bracket sets k, which the two samplers then use, and the first failure
    // stops the chain with value still 0.
    if (!Bracket(t, k, weight) || !SampleScalarStep(a, position, k) || !SampleScalarStep(b, position, k + 1)) return false;
    value = a + (b - a) * weight;   // unscaled
    return true;
}

bool CGridSeries::InterpolateVectorStep(CPoint2F& vector, float x, float y, int32_t stepIndex) const
{
    vector = {};
    if (stepIndex < 0 || stepIndex >= StepCount() || m_values != Values::Vector) return false;
    if (!(x >= -0.5f && y >= -0.5f && x < m_geometry->Width - 0.5f && y <= m_geometry->Height - 0.5f)) return false;
    const CGridStep& step = *m_steps[static_cast<std::size_t>(stepIndex)];
    const float m = std::floor(x);
    const float o = std::floor(y);
    // Clamped to the cells the arrays hold (the calibration's image may be
    // larger than the value grid).
    const int32_t maxColumn = m_geometry->Columns - 1;
    const int32_t maxRow = m_geometry->Rows - 1;
    const int32_t c0 = std::clamp(static_cast<int32_t>(m), 0, maxColumn);
    const int32_t c1 = std::clamp(static_cast<int32_t>(m) + 1, 0, maxColumn);
    const int32_t r0 = std::clamp(static_cast<int32_t>(o), 0, maxRow);
    const int32_t r1 = std::clamp(static_cast<int32_t>(o) + 1, 0, maxRow);
    if (!ValidCell(step, c0, r0) || !ValidCell(step, c1, r0) || !ValidCell(step, c0, r1) || !ValidCell(step, c1, r1))
        return false;
    // Weights come from the unclamped floors, not from c0 and r0; otherwise they would no longer
    // add up to 1 in the outer half cell.
    const float w00 = (m + 1 - x) * (o + 1 - y);
    const float w10 = (x - m) * (o + 1 - y);
    const float w01 = (m + 1 - x) * (y - o);
    const float w11 = (x - m) * (y - o);
    const struct {
        int32_t column, row;
        float weight;
    } cells[] = {{c0, r0, w00}, {c1, r0, w10}, {c0, r1, w01}, {c1, r1, w11}};
    for (const auto& cell : cells) {
        // ValueIndex gives the place of u, and v follows directly. The sum is left unscaled;
        // GetVectorAtGridPoint and GetVectorAtPosition apply the scale.
        const std::size_t index = ValueIndex(step, cell.column, cell.row);
        vector.x += step.values[index] * cell.weight;
        vector.y += step.values[index + 1] * cell.weight;
    }
    return true;
}

bool CGridSeries::SampleVectorStep(CPoint2F& vector, const CGeoPos& position, int32_t step) const
{
    vector = {};
    double x = 0.0;
    double y = 0.0;
    if (!m_geometry->CellCoordinates(position, x, y)) return false;
    return InterpolateVectorStep(vector, static_cast<float>(x), static_cast<float>(y), step);
}

bool CGridSeries::GetVectorAtGridPoint(CPoint2F& vector, float x, float y, DateTime t) const
{
    vector = {};
    int32_t k = 0;
    float weight = 0.0f;
    CPoint2F a;
    CPoint2F b;
    if (!Bracket(t, k, weight) || !InterpolateVectorStep(a, x, y, k) || !InterpolateVectorStep(b, x, y, k + 1))
        return false;
    // Scaled once, after both space and time interpolation, so the steps are mixed in the file's
    // own units.
    vector = ScaleGridVector({a.x + (b.x - a.x) * weight, a.y + (b.y - a.y) * weight}, m_scale);
    return true;
}

bool CGridSeries::GetVectorAtPosition(CPoint2F& vector, const CGeoPos& position, DateTime t) const
{
    vector = {};
    int32_t k = 0;
    float weight = 0.0f;
    CPoint2F a;
    CPoint2F b;
    // Does the same as GetVectorAtGridPoint, but each step sample first converts the position to
    // cell coordinates and fails if these are not finite.
    if (!Bracket(t, k, weight) || !SampleVectorStep(a, position, k) || !SampleVectorStep(b, position, k + 1))
        return false;
    vector = ScaleGridVector({a.x + (b.x - a.x) * weight, a.y + (b.y - a.y) * weight}, m_scale);
    return true;
}
