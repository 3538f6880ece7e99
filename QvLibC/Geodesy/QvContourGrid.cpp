/*
 * Owns the grid's cell array; pointer and count change together, and a throwing allocation leaves
 * the grid empty.
 */
#include "QvLibC/Geodesy/QvContourGrid.h"

#include "QvLibC/Base/QvGrowableArray.h"
#include "QvLibC/Base/QvHeap.h"

void CContourGrid::Allocate(int32_t count)
{
    Free();
    if (count <= 0) return;
    m_cells = ResizeHeapArray<Cell>(nullptr, count);
    m_count = count;
}

void CContourGrid::Free()
{
    MemFree(m_cells);
    m_cells = nullptr;
    m_count = 0;
}
