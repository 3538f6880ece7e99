// QvEllipsoidSeries.h: the four latitude series that the map projections
// evaluate on an ellipsoid, with the record's precomputed coefficients, and
// the closed-form isometric term of the conformal projections.
//
// Angles in radians, lengths in metres. Each series is truncated: accurate
// to far below a millimetre on earth ellipsoids, not an exact inverse of the
// others.
#pragma once

#include "QvLibC/Geodesy/QvEllipsoid.h"

// chi = phi + C2 sin 2phi + C4 sin 4phi + C6 sin 6phi + C8 sin 8phi.
double ConformalLatitude(double latitude, const CEllipsoid& ellipsoid);

// phi = chi + D2 sin 2chi + D4 sin 4chi + D6 sin 6chi + D8 sin 8chi.
double LatitudeFromConformal(double conformalLatitude, const CEllipsoid& ellipsoid);

// phi1 = mu + F2 sin 2mu + F4 sin 4mu + F6 sin 6mu + F8 sin 8mu, where mu is
// the rectifying latitude (a meridian length times rectifyingFactor).
double FootpointLatitude(double rectifyingLatitude, const CEllipsoid& ellipsoid);

// Length of the meridian from the equator to the latitude, negative south of
// it: a (M0 phi - M2 sin 2phi + M4 sin 4phi - M6 sin 6phi).
double MeridianArc(double latitude, const CEllipsoid& ellipsoid);

// t = tan(pi/4 - chi/2) of the conformal latitude chi, in closed form:
// sqrt((1 - sin phi) / (1 + sin phi) ((1 + e sin phi) / (1 - e sin phi))^e),
// with e the first eccentricity. 0 at the north pole.
double IsometricTerm(double latitude, double e);
