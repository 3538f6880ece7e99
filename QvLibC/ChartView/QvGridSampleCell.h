// QvGridSampleCell.h: one sample of the lattice on which the grid layer
// draws wind barbs, as the chart view caches it in screen coordinates
// between calibration changes.
//
// Screen position: view pixels, centres at whole numbers, y down. Grid
// coordinates: fractional column and row of the series' grid, cell centres
// at whole numbers.
#pragma once

#include "QvLibC/Geometry/QvPoint2D.h"

class CGridSeries;

struct CGridSampleCell {
    const CGridSeries* Series = nullptr;   // borrowed from the grid data set
    bool Interpolated = false;             // the lattice is finer than the grid
    CPoint2D Screen;
    double GridX = 0.0;
    double GridY = 0.0;
};
