// QvGeocentric.cpp: geodetic <-> program geocentric frame (Y towards 90 W).
//
// Glossary: phi latitude, lam longitude, h height, N prime-vertical radius of
// curvature, p distance from the polar axis, theta Bowring's parametric
// latitude; a, b, e2, ep2 of the ellipsoid (QvEllipsoid.h).
#include "QvLibC/Geodesy/QvGeocentric.h"

#include <cmath>
#include <numbers>

namespace {

// Closer to the polar axis than this (p / |Z|) the point counts as on it.
constexpr double kAxisRatio = 1e-10;

double PrimeVerticalRadius(double sinPhi, const CEllipsoid& r)
{
    return r.a / std::sqrt(1.0 - (r.e2 * sinPhi) * sinPhi);
}

} // namespace

// Height 0 through the general formula: adding h = +0 leaves N + h and
// (1 - e2) N + h bit for bit unchanged (both are positive).
void GeodeticToGeocentric(CPoint3D& out, const CGeoPos& position, const CEllipsoid& r)
{
    Geodetic3ToGeocentric(out, CGeoPos3{position.latitude, position.longitude, 0.0}, r);
}

void Geodetic3ToGeocentric(CPoint3D& out, const CGeoPos3& position, const CEllipsoid& r)
{
    const double sinPhi = std::sin(position.latitude);
    const double cosPhi = std::cos(position.latitude);
    const double sinLam = std::sin(position.longitude);
    const double cosLam = std::cos(position.longitude);
    const double h = position.height;
    const double n = PrimeVerticalRadius(sinPhi, r);
    out.x = ((n + h) * cosPhi) * cosLam;
    out.y = -(((n + h) * cosPhi) * sinLam);
    out.z = ((1.0 - r.e2) * n + h) * sinPhi;
}

void GeocentricToGeodetic(CGeoPos3& out, const CPoint3D& point, const CEllipsoid& r)
{
    const double x = point.x;
    const double y = point.y;
    const double z = point.z;
    const double p = std::sqrt(x * x + y * y);
    if (z != 0.0 && std::fabs(p / z) < kAxisRatio) {
        out.latitude = z > 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
        out.longitude = 0.0;
        out.height = std::fabs(z) - r.b;
        return;
    }
    const double theta = std::atan((r.a * z) / (r.b * p));
    const double sinTheta = std::sin(theta);
    const double cosTheta = std::cos(theta);
    const double phi = std::atan((z + (sinTheta * sinTheta * sinTheta) * (r.b * r.ep2))
                                 / (p - (cosTheta * cosTheta * cosTheta) * (r.a * r.e2)));
    const double n = PrimeVerticalRadius(std::sin(phi), r);
    out.latitude = phi;
    // 0 - y, not -y: a point on the far meridian with Y = +0 gives +pi, not -pi.
    out.longitude = std::atan2(0.0 - y, x);
    out.height = p / std::cos(phi) - n;
}
