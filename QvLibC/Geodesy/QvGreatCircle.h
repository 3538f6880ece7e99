// QvGreatCircle.h: distances on the navigation sphere and the bearing from
// one position to another.
//
// Distances are great-circle distances on a sphere of radius
// kSphereRadiusM (6371007.181 m, the radius of the sphere of equal area of
// WGS 84), in metres. Positions are WGS 84 latitude and longitude in
// radians. Unit vectors are in an ordinary right-handed frame (x towards
// latitude 0 longitude 0, y towards longitude 90 degrees EAST, z north):
// unlike the program geocentric frame y is not negated, since unit vectors
// serve only for distances.
#pragma once

#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint3D.h"

inline constexpr double kSphereRadiusM = 6371007.181;
// Half the sphere's circumference, pi R, as a stored constant.
inline constexpr double kHalfCircumferenceM = 20015109.355797417;
// Cosine of the angle that 1000 m subtends at kSphereRadiusM: from there in,
// the chord stands in for the arc (they differ by about 1e-6 m at 1000 m).
inline constexpr double kNearPointCosine = 0.9999999876816139;

// x = cos lam cos phi, y = sin lam cos phi, z = sin phi.
void GeoToUnitVector(CPoint3D& out, const CGeoPos& position);

// Straight-line distance between two space points.
double Distance3D(const CPoint3D& a, const CPoint3D& b);

// Great-circle distance between two unit vectors, metres; NaN when a
// coordinate is NaN or infinite.
double SphereDistance(const CPoint3D& a, const CPoint3D& b);

// Great-circle distance between two positions, metres; NaN when a
// coordinate is NaN or infinite.
double GreatCircleDistance(const CGeoPos& a, const CGeoPos& b);

// The direction from `from` to `to`, radians clockwise from true north, in
// (-pi, pi]: the azimuth of the normal section on the WGS 84 ellipsoid
// (the straight line through the earth seen in the horizon plane at
// `from`). Needs the geodetic database (WGS84Datum); without it NaN.
double GeoBearing(const CGeoPos& from, const CGeoPos& to);
