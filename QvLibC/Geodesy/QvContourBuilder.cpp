#include "QvLibC/Geodesy/QvContourBuilder.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

// Glossary for one triangle: corner P0 = (a, b) has the right angle, P1 =
// (a + s, b) is its neighbour along the row, P2 = (a, b + s) its neighbour
// along the column, P3 = (a + s, b + s) the cell's fourth corner, outside the
// triangle; s = +1 or -1. z0, z1, z2 are the values and k0, k1, k2 the
// classes of P0, P1, P2. L is the level.

namespace {

// What a triangle contributes, by case 9 k2 + 3 k1 + k0.
enum class TriangleAction {
    None,           // no crossing, or a single vertex on the level
    CrossAtP0,      // P0 alone on one side of the level
    CrossAtP1,
    CrossAtP2,
    EdgeP0P1,       // that edge lies on the level
    EdgeP0P2,
    EdgeP1P2,
    Flat,           // the whole triangle lies on the level
};

// (k0, k1, k2) of each case in the comment of its row.
constexpr TriangleAction kTriangleActions[27] = {
    TriangleAction::None,       // 0  (0, 0, 0)
    TriangleAction::None,       // 1  (1, 0, 0)
    TriangleAction::CrossAtP0,  // 2  (2, 0, 0)
    TriangleAction::None,       // 3  (0, 1, 0)
    TriangleAction::EdgeP0P1,   // 4  (1, 1, 0)
    TriangleAction::CrossAtP0,  // 5  (2, 1, 0)
    TriangleAction::CrossAtP1,  // 6  (0, 2, 0)
    TriangleAction::CrossAtP2,  // 7  (1, 2, 0)
    TriangleAction::CrossAtP2,  // 8  (2, 2, 0)
    TriangleAction::None,       // 9  (0, 0, 1)
    TriangleAction::EdgeP0P2,   // 10 (1, 0, 1)
    TriangleAction::CrossAtP0,  // 11 (2, 0, 1)
    TriangleAction::EdgeP1P2,   // 12 (0, 1, 1)
    TriangleAction::Flat,       // 13 (1, 1, 1)
    TriangleAction::EdgeP1P2,   // 14 (2, 1, 1)
    TriangleAction::CrossAtP0,  // 15 (0, 2, 1)
    TriangleAction::EdgeP0P2,   // 16 (1, 2, 1)
    TriangleAction::None,       // 17 (2, 2, 1)
    TriangleAction::CrossAtP2,  // 18 (0, 0, 2)
    TriangleAction::CrossAtP2,  // 19 (1, 0, 2)
    TriangleAction::CrossAtP1,  // 20 (2, 0, 2)
    TriangleAction::CrossAtP0,  // 21 (0, 1, 2)
    TriangleAction::EdgeP0P1,   // 22 (1, 1, 2)
    TriangleAction::None,       // 23 (2, 1, 2)
    TriangleAction::CrossAtP0,  // 24 (0, 2, 2)
    TriangleAction::None,       // 25 (1, 2, 2)
    TriangleAction::None,       // 26 (2, 2, 2)
};

// The quotient d / (z - zLone) of a crossing: d and the difference of values
// in float, the division in double.
double Fraction(float d, float z, float zLone)
{
    return static_cast<double>(d) / static_cast<double>(z - zLone);
}

// When an edge on the level is drawn, by the classes of this triangle's third
// vertex and of the vertex across the edge. Combinations not listed (among
// them every vertex across outside the grid) are not drawn.
enum class EdgeDrawn { Always, WhenOutliningLowerBorder, WhenOutliningHigherBorder };
struct EdgeRule {
    int32_t thirdClass;
    int32_t acrossClass;
    EdgeDrawn drawn;
};
constexpr EdgeRule kEdgeRules[] = {
    // Between higher and lower values: once, from the triangle on the higher side.
    {CContourGrid::AboveLevel, CContourGrid::BelowLevel, EdgeDrawn::Always},
    // A flat area's border with lower values.
    {CContourGrid::OnLevel, CContourGrid::BelowLevel, EdgeDrawn::WhenOutliningLowerBorder},
    // A flat area's border with higher values.
    {CContourGrid::AboveLevel, CContourGrid::OnLevel, EdgeDrawn::WhenOutliningHigherBorder},
};

CPoint2D At(int32_t column, int32_t row)
{
    return CPoint2D{static_cast<double>(column), static_cast<double>(row)};
}

} // namespace

CContourBuilder::CContourBuilder(const float* values, int32_t columns, int32_t rows)
    : m_columns(columns), m_rows(rows), m_max(std::numeric_limits<float>::quiet_NaN()),
      m_min(std::numeric_limits<float>::quiet_NaN())
{
    const int64_t count =
        columns > 0 && rows > 0 ? static_cast<int64_t>(columns) * static_cast<int64_t>(rows) : 0;
    if (count > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
    m_grid.Allocate(static_cast<int32_t>(count));
    for (int32_t i = 0; i < m_grid.Count(); ++i) {
        const float v = values[i];
        m_grid[i].value = v;
        if (std::isnan(v)) continue;
        if (std::isnan(m_min)) m_min = m_max = v;
        else if (v < m_min) m_min = v;
        else if (v > m_max) m_max = v;
    }
}

CContourLevel* CContourBuilder::AddLevel(float value)
{
    if (m_columns < 2 || m_rows < 2) return nullptr;
    if (!(value >= m_min && value <= m_max)) return nullptr;

    auto level = std::make_unique<CContourLevel>(value, CContourLevel::Plateau::OutlineLowerBorder);
    ClassifyPoints(value);
    // Cells from the last row to the first, each row from the last column;
    // in each cell the triangle at its far corner first.
    for (int32_t r = m_rows - 2; r >= 0; --r) {
        for (int32_t c = m_columns - 2; c >= 0; --c) {
            ContourTriangle(*level, c + 1, r + 1, -1);
            ContourTriangle(*level, c, r, +1);
        }
    }
    if (level->Segments().Count() == 0) return nullptr;
    m_levels.Add(level.get());
    return level.release();
}

void CContourBuilder::ClassifyPoints(float level)
{
    for (int32_t i = 0; i < m_grid.Count(); ++i) {
        CContourGrid::Cell& cell = m_grid[i];
        if (std::isnan(cell.value)) cell.classification = CContourGrid::NoValue;
        else if (cell.value < level) cell.classification = CContourGrid::BelowLevel;
        else if (cell.value > level) cell.classification = CContourGrid::AboveLevel;
        else cell.classification = CContourGrid::OnLevel;
    }
}

int32_t CContourBuilder::ClassAt(GridPoint p) const
{
    if (p.column < 0 || p.column >= m_columns || p.row < 0 || p.row >= m_rows)
        return CContourGrid::NoValue;
    return m_grid[p.column + p.row * m_columns].classification;
}

void CContourBuilder::ContourTriangle(CContourLevel& level, int32_t a, int32_t b, int32_t s) const
{
    const GridPoint p0{a, b};
    const GridPoint p1{a + s, b};
    const GridPoint p2{a, b + s};
    const int32_t k0 = ClassAt(p0);
    const int32_t k1 = ClassAt(p1);
    const int32_t k2 = ClassAt(p2);
    if (k0 == CContourGrid::NoValue || k1 == CContourGrid::NoValue || k2 == CContourGrid::NoValue)
        return;

    // The third vertices of the neighbouring triangles across the row edge
    // P0-P1, across the column edge P0-P2, and across the diagonal (P3).
    const int32_t acrossRow = ClassAt(GridPoint{a + s, b - s});
    const int32_t acrossColumn = ClassAt(GridPoint{a - s, b + s});
    const int32_t acrossDiagonal = ClassAt(GridPoint{a + s, b + s});

    const float l = level.Value();
    const float fs = static_cast<float>(s);
    const double da = a;
    const double db = b;
    const double ds = s;
    switch (kTriangleActions[9 * k2 + 3 * k1 + k0]) {
    case TriangleAction::None: return;
    case TriangleAction::CrossAtP0: {
        const float z0 = ValueAt(p0);
        const float d = (l - z0) * fs;
        level.AddSegment(CPoint2D{da + Fraction(d, ValueAt(p1), z0), db},
                         CPoint2D{da, db + Fraction(d, ValueAt(p2), z0)});
        return;
    }
    case TriangleAction::CrossAtP1: {
        const float z1 = ValueAt(p1);
        const float d = (l - z1) * fs;
        const double towardsP2 = Fraction(d, ValueAt(p2), z1);
        level.AddSegment(CPoint2D{da + ds - Fraction(d, ValueAt(p0), z1), db},
                         CPoint2D{da + ds - towardsP2, db + towardsP2});
        return;
    }
    case TriangleAction::CrossAtP2: {
        const float z2 = ValueAt(p2);
        const float d = (l - z2) * fs;
        const double towardsP1 = Fraction(d, ValueAt(p1), z2);
        level.AddSegment(CPoint2D{da, db + ds - Fraction(d, ValueAt(p0), z2)},
                         CPoint2D{da + towardsP1, db + ds - towardsP1});
        return;
    }
    case TriangleAction::EdgeP0P1: AddEdgeOnLevel(level, p0, p1, k2, acrossRow); return;
    case TriangleAction::EdgeP0P2: AddEdgeOnLevel(level, p2, p0, k1, acrossColumn); return;
    case TriangleAction::EdgeP1P2: AddEdgeOnLevel(level, p1, p2, k0, acrossDiagonal); return;
    case TriangleAction::Flat:
        AddEdgeOnLevel(level, p0, p1, CContourGrid::OnLevel, acrossRow);
        AddEdgeOnLevel(level, p1, p2, CContourGrid::OnLevel, acrossDiagonal);
        AddEdgeOnLevel(level, p2, p0, CContourGrid::OnLevel, acrossColumn);
        return;
    }
}

// An edge on the level between this triangle (third vertex) and its
// neighbour (vertex across), drawn by the rules of kEdgeRules.
void CContourBuilder::AddEdgeOnLevel(CContourLevel& level, GridPoint from, GridPoint to,
                                     int32_t thirdClass, int32_t acrossClass) const
{
    const bool outlinesLower = level.PlateauRule() == CContourLevel::Plateau::OutlineLowerBorder;
    for (const EdgeRule& rule : kEdgeRules) {
        if (rule.thirdClass != thirdClass || rule.acrossClass != acrossClass) continue;
        const bool drawn = rule.drawn == EdgeDrawn::Always ||
                           (rule.drawn == EdgeDrawn::WhenOutliningLowerBorder) == outlinesLower;
        if (drawn) level.AddSegment(At(from.column, from.row), At(to.column, to.row));
        return;
    }
}
