// QvCalibrationValidation.h: whether a coordinate system and two or three
// reference pairs (a pixel and the projected grid coordinates of the same
// place) can calibrate an image of a given size.
//
// Pixels: x right, y down, pixel centres at whole numbers. Grid: metres,
// x east, y north. Comparisons are exact. Each function reports the first
// failed rule as an error code of group 0x8 (QvErrors.h), 0 when all pass;
// the point rules also return a weak flag: the reference points lie close
// together for the image size (a warning only; false whenever the error is
// not 0).
#pragma once

#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geometry/QvPoint2D.h"

#include <cstdint>

// Type Projection (else ErrCoordinateSystem), then per kind: the datum is
// known to the geodetic database's datum table (RD: is RDOldDatum), k0 in
// [0.001, 1000], latitudes in [-pi, pi], long0 in [-2 pi, 2 pi], bounds
// included; an unknown kind gives ErrProjectionUnknown. Without a geodetic
// database no datum is known.
void ValidateCoordinateSystem(const CCoordinateSystem& system, int32_t& error);

// Size, distinct pixel and grid coordinates, pixel y and grid y running
// opposite ways (else upside-down), pixel x and grid x the same way (else
// mirrored), at least 0.02 of the image size apart on each axis; weak below
// 0.25.
bool ValidateCalibrationPoints2(const CPoint2D& pixel0, const CPoint2D& pixel1, const CPoint2D& grid0,
                                const CPoint2D& grid1, int32_t width, int32_t height, int32_t& error);

// Size, pairwise distinct pixel and grid points, and a pixel triangle of at
// least 1/512 of the image area; weak below 1/16.
bool ValidateCalibrationPoints3(const CPoint2D& pixel0, const CPoint2D& pixel1, const CPoint2D& pixel2,
                                const CPoint2D& grid0, const CPoint2D& grid1, const CPoint2D& grid2,
                                int32_t width, int32_t height, int32_t& error);

// Both coordinates exactly equal.
bool PointsEqual(const CPoint2D& a, const CPoint2D& b);
