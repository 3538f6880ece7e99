// QvContourGrid.h: the contour builder's copy of a value grid, on the
// private heap. Cell (column c, row r) is at index c + r * columns.
#pragma once

#include <cstdint>

class CContourGrid {
public:
    // Where a grid point lies against the level being traced. Rewritten for
    // every level. A point without a value (NaN) never takes part.
    enum Classification : int32_t {
        BelowLevel = 0,
        OnLevel = 1,
        AboveLevel = 2,
        NoValue = 3,    // also every point outside the grid
    };
    struct Cell {
        int32_t classification = BelowLevel;
        float value = 0.0f;
    };

    CContourGrid() = default;
    CContourGrid(const CContourGrid&) = delete;
    CContourGrid& operator=(const CContourGrid&) = delete;
    ~CContourGrid() { Free(); }

    // Replaces the cells by `count` new ones (no storage for 0). A count the
    // heap cannot hold throws std::bad_alloc.
    void Allocate(int32_t count);
    // Releases the cells; the grid is then empty.
    void Free();

    int32_t Count() const { return m_count; }
    Cell& operator[](int32_t index) { return m_cells[index]; }
    const Cell& operator[](int32_t index) const { return m_cells[index]; }

private:
    int32_t m_count = 0;
    Cell* m_cells = nullptr;
};
