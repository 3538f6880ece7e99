// QvGridGeometry.h: where the cells of a grid lie: a calibration whose
// pixels are the cells (image W x H), and the column and row counts C x R of
// the masks and value arrays.
//
// Cell coordinates are continuous: the centre of cell (column c, row r) is
// at (c, r), and a cell covers +-0.5 around it; y grows with the row.
#pragma once

#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"

#include <cstdint>

class CGridGeometry {
public:
    CGridGeometry(const CGeodeticCalibration& calibration, int32_t width, int32_t height, int32_t columns,
                  int32_t rows)
        : Calibration(calibration), Width(width), Height(height), Columns(columns), Rows(rows)
    {
    }

    // Through the calibration (datum, projection, affine); false when the
    // result is not finite (a calibration that failed).
    bool CellCoordinates(const CGeoPos& position, double& x, double& y) const;
    // x >= -0.5, y >= -0.5, x < W - 0.5 and y < H - 0.5.
    bool Contains(const CGeoPos& position) const;

    CGeodeticCalibration Calibration;
    int32_t Width;     // W, pixels of the calibration's image
    int32_t Height;    // H
    int32_t Columns;   // C, of masks and value arrays
    int32_t Rows;      // R
};
