// QvHorizontalFrame.h: positions into and out of a local horizontal frame,
// a CCoordinateSystem of type Horizontal (MakeHorizontalCoordinateSystem):
// x north, y east, z up along the ellipsoid normal, metres, about the
// frame's origin.
//
// Positions are latitude and longitude in radians (and height in metres) on
// the frame's datum, WGS 84. A frame without a datum (built before the
// geodetic database existed) gives NaN.
#pragma once

#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"
#include "QvLibC/Geometry/QvPoint3D.h"

// Local coordinates of a position at height 0.
void GeodeticToHorizontal(CPoint3D& out, const CGeoPos& position, const CCoordinateSystem& frame);

// Local coordinates of a position with height.
void Geodetic3ToHorizontal(CPoint3D& out, const CGeoPos3& position, const CCoordinateSystem& frame);

// The position of a local point.
void HorizontalToGeodetic(CGeoPos3& out, const CPoint3D& local, const CCoordinateSystem& frame);
