// QvGeocentric.h: conversion between geodetic coordinates on an ellipsoid and
// the program's geocentric frame.
//
// Program geocentric frame (metres): X towards latitude 0, longitude 0; Y
// towards latitude 0, longitude 90 degrees WEST; Z towards the north pole.
// Compared with the usual earth-centred frame Y has the opposite sign, so the
// frame is left-handed. Every geocentric CPoint3D of the program is in it.
// Latitudes and longitudes in radians (north, east positive), heights in
// metres above the ellipsoid. Inputs are not checked; degenerate input gives
// the IEEE results.
#pragma once

#include "QvLibC/Geodesy/QvEllipsoid.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"
#include "QvLibC/Geometry/QvPoint3D.h"

// The geocentric point of a position at height 0.
void GeodeticToGeocentric(CPoint3D& out, const CGeoPos& position, const CEllipsoid& ellipsoid);

// The geocentric point of a position with ellipsoidal height.
void Geodetic3ToGeocentric(CPoint3D& out, const CGeoPos3& position, const CEllipsoid& ellipsoid);

// Latitude, longitude in (-pi, pi] and ellipsoidal height of a geocentric
// point (Bowring's closed form, no iteration). Within 1e-10 of the polar
// axis the result is the pole with longitude 0. The earth's centre gives NaN.
// The input is read completely before out is written.
void GeocentricToGeodetic(CGeoPos3& out, const CPoint3D& point, const CEllipsoid& ellipsoid);
