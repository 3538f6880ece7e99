// QvMapProjections.h: geographic positions <-> projected grid coordinates for
// the eight projection kinds of a CCoordinateSystem.
//
// Positions: latitude, longitude in radians on the coordinate system's datum
// (callers do the datum transformation). Grid: metres, x east, y north, from
// the projection's own origin: no false easting or northing, except RD,
// whose formulas carry their fixed false origin (155000, 463000).
//
// Forward functions take (out grid, in position, coordinate system), inverse
// functions (out position, in grid, coordinate system). Only latitude and
// longitude of a position are read.
// Nothing is checked and nothing is reported: input outside a projection's
// domain (a pole in Mercator) gives the IEEE results. Orthographic conversions
// throw CException ("GeoToOrthographic: not implemented").
//
// Longitudes: every forward function wraps the difference from the central
// meridian (long0) into [-pi, pi), so a position given as 179 W and as 181 E
// projects alike and a central meridian near 180 degrees works; every inverse
// function returns the longitude wrapped into (-pi, pi].
//
// GeoToProjected and ProjectedToGeo dispatch by kind. A record that is not of
// type Projection or has a kind outside 1..8 (a reset calibration's) gives NaN
// coordinates instead of a call through a table index that does not exist.
#pragma once

#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvEllipsoid.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint2D.h"

void GeoToProjected(CPoint2D& grid, const CGeoPos& position, const CCoordinateSystem& system);
void ProjectedToGeo(CGeoPos& position, const CPoint2D& grid, const CCoordinateSystem& system);

// The Mercator northing of a latitude on the ellipsoid, metres.
double MercatorY(double latitude, const CEllipsoid& ellipsoid);

// Kind 1. x = a (lambda - long0); every Mercator record the chart engine
// builds has long0 = 0, so x = a lambda.
void GeoToMercator(CPoint2D& grid, const CGeoPos& position, const CCoordinateSystem& system);
void MercatorToGeo(CGeoPos& position, const CPoint2D& grid, const CCoordinateSystem& system);

// Kind 2: series in the longitude difference (Snyder 8-9 to 8-25), which
// keeps to the millimetre within a few degrees of the central meridian.
void GeoToTransverseMercator(CPoint2D& grid, const CGeoPos& position, const CCoordinateSystem& system);
void TransverseMercatorToGeo(CGeoPos& position, const CPoint2D& grid, const CCoordinateSystem& system);

// Kind 3: on the sphere of radius a.
void GeoToEquidistantCylindrical(CPoint2D& grid, const CGeoPos& position,
                                 const CCoordinateSystem& system);
void EquidistantCylindricalToGeo(CGeoPos& position, const CPoint2D& grid,
                                 const CCoordinateSystem& system);

// Kind 4.
void GeoToLambertConformalConic(CPoint2D& grid, const CGeoPos& position,
                                const CCoordinateSystem& system);
void LambertConformalConicToGeo(CGeoPos& position, const CPoint2D& grid,
                                const CCoordinateSystem& system);

// Kind 5: always throw.
void GeoToOrthographic(CPoint2D& grid, const CGeoPos& position, const CCoordinateSystem& system);
void OrthographicToGeo(CGeoPos& position, const CPoint2D& grid, const CCoordinateSystem& system);

// Kind 6: on the conformal sphere (Snyder 21-2 ff.; PROJ's "stere" with an
// oblique origin).
void GeoToObliqueStereographic(CPoint2D& grid, const CGeoPos& position,
                               const CCoordinateSystem& system);
void ObliqueStereographicToGeo(CGeoPos& position, const CPoint2D& grid,
                               const CCoordinateSystem& system);

// Kind 7: the fixed polynomials of the Dutch RD grid on the RD-OLD datum
// (Bessel 1841); the coordinate system is not read.
void GeoToRD(CPoint2D& grid, const CGeoPos& position, const CCoordinateSystem& system);
void RDToGeo(CGeoPos& position, const CPoint2D& grid, const CCoordinateSystem& system);

// Kind 8.
void GeoToPolarStereographic(CPoint2D& grid, const CGeoPos& position,
                             const CCoordinateSystem& system);
void PolarStereographicToGeo(CGeoPos& position, const CPoint2D& grid,
                             const CCoordinateSystem& system);
