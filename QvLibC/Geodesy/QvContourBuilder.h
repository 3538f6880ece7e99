// QvContourBuilder.h: traces contour lines through a rectangular grid of
// float values.
//
// The builder copies the grid. For each level asked for it builds a
// CContourLevel: the segments along which the linearly interpolated surface
// equals the level. Each grid cell is split along its diagonal from
// (c + 1, r) to (c, r + 1) into two triangles; a triangle contributes one
// crossing segment, or its edges that lie exactly on the level (an edge
// between higher and lower values once, from the triangle on the higher
// side; an area exactly on the level along one of its borders; never an edge
// of the grid's outer border).
//
// Coordinates of segment ends are grid indices: x a fractional column, y a
// fractional row. Grid points whose value is NaN (no data) take part in no
// triangle.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geodesy/QvContourGrid.h"
#include "QvLibC/Geodesy/QvContourLevel.h"
#include "QvLibC/Geodesy/QvContourLevelList.h"

#include <cstdint>

class CContourBuilder : public CObject {
public:
    // values: columns x rows floats, row after row. Negative sizes count as
    // 0; a grid too large for the heap throws std::bad_alloc.
    CContourBuilder(const float* values, int32_t columns, int32_t rows);
    CContourBuilder(const CContourBuilder&) = delete;
    CContourBuilder& operator=(const CContourBuilder&) = delete;
    ~CContourBuilder() override = default;

    int32_t Columns() const { return m_columns; }
    int32_t Rows() const { return m_rows; }
    // The smallest and largest values of the grid (NaN values are skipped;
    // both NaN when the grid has no value).
    float Min() const { return m_min; }
    float Max() const { return m_max; }
    const CContourLevelList& Levels() const { return m_levels; }
    CContourLevelList& Levels() { return m_levels; }
    CContourGrid& Grid() { return m_grid; }

    // Builds the level and appends it to Levels(), which keeps ownership.
    // Null when the grid is smaller than 2 x 2, when the value is not within
    // [Min(), Max()] (NaN never is), or when no segment results.
    CContourLevel* AddLevel(float value);

private:
    struct GridPoint {
        int32_t column;
        int32_t row;
    };

    void ClassifyPoints(float level);
    int32_t ClassAt(GridPoint p) const;
    float ValueAt(GridPoint p) const { return m_grid[p.column + p.row * m_columns].value; }
    void ContourTriangle(CContourLevel& level, int32_t a, int32_t b, int32_t s) const;
    void AddEdgeOnLevel(CContourLevel& level, GridPoint from, GridPoint to, int32_t thirdClass,
                        int32_t acrossClass) const;

    int32_t m_columns = 0;
    CContourGrid m_grid;
    CContourLevelList m_levels;
    int32_t m_rows = 0;
    float m_max = 0.0f;
    float m_min = 0.0f;
};
