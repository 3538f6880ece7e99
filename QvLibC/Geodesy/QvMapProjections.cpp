// QvMapProjections.cpp: the forward and inverse formulas of each projection
// kind and the two dispatch tables.
//
// Sections: helpers; kinds 1 to 6 and 8 (the RD grid, kind 7, is in
// QvRDGrid.cpp); dispatch.
//
// Glossary: phi latitude, lam longitude, a, e, e2, ep2 (e'^2) of the datum's
// ellipsoid; chi conformal latitude; t = tan(pi/4 - chi/2), the isometric
// term; rho the radius from the cone's or plane's centre. Formulas after
// Snyder, "Map Projections: A Working Manual" (USGS PP 1395).
#include "QvLibC/Geodesy/QvMapProjections.h"
#include "QvLibC/Geometry/QvNotANumber.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvEllipsoidSeries.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Converts between geographic positions and metres on a projected grid, with a forward and an
// inverse function for each projection kind. GeoToProjected and ProjectedToGeo check the
// coordinate system record, then call the formula through a table indexed by kind. The formulas
// read the ellipsoid and the constants held in the record, such as the central meridian and scale,
// and change neither. Several go through the conformal latitude, which carries the ellipsoid onto
// a sphere where the simpler spherical formulas hold.
constexpr double kHalfPi = kPi / 2.0;

const CEllipsoid& EllipsoidOf(const CCoordinateSystem& system)
{
    // The dispatch functions refuse a record with a null datum or ellipsoid beforehand; code that
    // calls a formula directly has to make sure of both itself.
    return *system.datum->ellipsoid;
}

// Into [-pi, pi): add 2 pi while below -pi, subtract it while pi or more.
// Far-out values are first brought near by remainder, so that no loop runs
// long; infinity and NaN give NaN.
double WrapToPi(double angle)
{
    if (!std::isfinite(angle)) return kNaN;
    if (std::fabs(angle) > 64.0 * kPi) angle = std::remainder(angle, kTwoPi);
    while (angle < -kPi) angle += kTwoPi;
    while (angle >= kPi) angle -= kTwoPi;
    return angle;
}

// The longitude's difference from the central meridian, wrapped: positions
// given either side of 180 degrees (179 W or 181 E) project alike, so a chart
// whose central meridian lies near 180 degrees works for both.
double FromCentralMeridian(double longitude, const CCoordinateSystem& system)
{
    // With long0 at 179 degrees, a longitude of -179 degrees differs by -358 degrees, which wraps
    // to 2: just east of the meridian instead of almost a full turn west.
    return WrapToPi(longitude - system.long0);
}

// A longitude the inverse formulas return, wrapped into (-pi, pi]; NaN stays
// NaN.
double WrappedLongitude(double longitude)
{
    const double wrapped = NormalizeAngle(longitude);
    // Both ends of the range name the same meridian; folding -pi onto pi leaves one value for it.
    return wrapped == -kPi ? kPi : wrapped;
}

} // namespace

// ---------------------------------------------------------------------------
// Kind 1: Mercator

double MercatorY(double latitude, const CEllipsoid& ellipsoid)
{
    const double s = std::sin(latitude);
    const double es = ellipsoid.e * s;
    // The pow factor carries the ellipsoid's flattening; with e = 0 it is 1 and the sphere's
    // formula remains. At a pole the sine is 1 or -1 and the result is plus or minus infinity,
    // since Mercator has no finite place for the poles.
    return ellipsoid.a / 2.0
           * std::log((1.0 + s) / (1.0 - s) * std::pow((1.0 - es) / (1.0 + es), ellipsoid.e));
}

void GeoToMercator(CPoint2D& grid, const CGeoPos& position, const CCoordinateSystem& system)
{
    const CEllipsoid& ellipsoid = EllipsoidOf(system);
    const double y = MercatorY(position.latitude, ellipsoid);
    // No false easting is added: x is 0 on the central meridian, and y is 0 on the equator.
    grid.x = ellipsoid.a * FromCentralMeridian(position.longitude, system);
    grid.y = y;
}

void MercatorToGeo(CGeoPos& position, const CPoint2D& grid, const CCoordinateSystem& system)
{
    const CEllipsoid& ellipsoid = EllipsoidOf(system);
    // Undoes the logarithm as on a sphere, which yields the conformal latitude, not yet the
    // geodetic one. For grid.y = 0 the exponential is 1, its arctangent pi/4 and chi 0, the
    // equator.
    const double chi = kHalfPi - 2.0 * std::atan(std::exp(-grid.y / ellipsoid.a));
    const double longitude = grid.x / ellipsoid.a + system.long0;
    position.latitude = LatitudeFromConformal(chi, ellipsoid);
    position.longitude = WrappedLongitude(longitude);
}

// ---------------------------------------------------------------------------
// Kind 2: Transverse Mercator

void GeoToTransverseMercator(CPoint2D& grid, const CGeoPos& position, const CCoordinateSystem& system)
{
    const CEllipsoid& el = EllipsoidOf(system);
    const double phi = position.latitude;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double tanPhi = std::tan(phi);
    const double N = el.a / std::sqrt(1.0 - el.e2 * sinPhi * sinPhi);
    const double T = tanPhi * tanPhi;
    const double C = el.ep2 * cosPhi * cosPhi;
    // A, the longitude difference shrunk by the cosine of the latitude, is the variable of both
    // series below. They stop at its fifth and sixth powers, so they hold near the central
    // meridian and lose accuracy away from it.
    const double A = FromCentralMeridian(position.longitude, system) * cosPhi;
    const double M = MeridianArc(phi, el);
    const double A2 = A * A;
    const double A3 = A2 * A;
    const double A4 = A3 * A;
    const double A5 = A4 * A;
    const double A6 = A5 * A;

    const double x = system.k0 * N
                     * (A + (1.0 - T + C) * A3 / 6.0
                        + (5.0 - 18.0 * T + T * T + 72.0 * C - 58.0 * el.ep2) * A5 / 120.0);
    // On the central meridian A is 0 and only k0 (M - m0) is left, so m0 is the meridian arc at
    // which y is zero.
    const double y = system.k0
                     * (M - system.m0
                        + N * tanPhi
                              * (A2 / 2.0 + (5.0 - T + 9.0 * C + 4.0 * C * C) * A4 / 24.0
                                 + (61.0 - 58.0 * T + T * T + 600.0 * C - 330.0 * el.ep2) * A6 / 720.0));
    grid.x = x;
    grid.y = y;
}

void TransverseMercatorToGeo(CGeoPos& position, const CPoint2D& grid, const CCoordinateSystem& system)
{
    const CEllipsoid& el = EllipsoidOf(system);
    const double M = system.m0 + grid.y / system.k0;
    // Along the central meridian y alone fixes the latitude: the arc length becomes an angle mu,
    // and from it comes phi1, the latitude the point would have at x = 0. The terms in D then
    // correct for the distance from that meridian.
    const double mu = M * el.rectifyingFactor;
    const double phi1 = FootpointLatitude(mu, el);
    const double sinPhi1 = std::sin(phi1);
    const double cosPhi1 = std::cos(phi1);
    const double tanPhi1 = std::tan(phi1);
    const double C1 = el.ep2 * cosPhi1 * cosPhi1;
    const double T1 = tanPhi1 * tanPhi1;
    const double w = 1.0 - el.e2 * sinPhi1 * sinPhi1;
    const double N1 = el.a / std::sqrt(w);
    const double R1 = el.a * (1.0 - el.e2) / std::pow(w, 1.5);
    const double D = grid.x / (N1 * system.k0);
    const double D2 = D * D;
    const double D3 = D2 * D;
    const double D4 = D3 * D;
    const double D5 = D4 * D;
    const double D6 = D5 * D;

    // Parallels curve towards the pole on this grid, so a point off the central meridian lies
    // nearer the equator than phi1. The subtracted term takes its sign from tanPhi1, which makes
    // this work in both hemispheres.
    const double latitude =
        phi1
        - (N1 * tanPhi1 / R1)
              * (D2 / 2.0 - (5.0 + 3.0 * T1 + 10.0 * C1 - 4.0 * C1 * C1 - 9.0 * el.ep2) * D4 / 24.0
                 + (61.0 + 90.0 * T1 + 298.0 * C1 + 45.0 * T1 * T1 - 252.0 * el.ep2 - 3.0 * C1 * C1)
                       * D6 / 720.0);
    // Dividing by cosPhi1 undoes the cosine in the forward A. Towards the poles the divisor nears
    // zero, so a small change in x moves the longitude a lot.
    const double longitude =
        system.long0
        + (D - (1.0 + 2.0 * T1 + C1) * D3 / 6.0
           + (5.0 - 2.0 * C1 + 28.0 * T1 - 3.0 * C1 * C1 + 8.0 * el.ep2 + 24.0 * T1 * T1) * D5 / 120.0)
              / cosPhi1;
    position.latitude = latitude;
    position.longitude = WrappedLongitude(longitude);
}

// ---------------------------------------------------------------------------
// Kind 3: Equidistant cylindrical

void GeoToEquidistantCylindrical(CPoint2D& grid, const CGeoPos& position,
                                 const CCoordinateSystem& system)
{
    const double a = EllipsoidOf(system).a;
    const double d = FromCentralMeridian(position.longitude, system);
    const double y = a * position.latitude;
    // Only the semi-major axis enters, not the flattening. With a parallelScale of 0.5, a degree
    // of longitude takes half the grid length of a degree of latitude.
    grid.x = a * d * system.parallelScale;
    grid.y = y;
}

void EquidistantCylindricalToGeo(CGeoPos& position, const CPoint2D& grid,
                                 const CCoordinateSystem& system)
{
    const double a = EllipsoidOf(system).a;
    const double latitude = grid.y / a;
    position.longitude = WrappedLongitude(grid.x / (system.parallelScale * a) + system.long0);
    position.latitude = latitude;
}

// ---------------------------------------------------------------------------
// Kind 4: Lambert conformal conic

void GeoToLambertConformalConic(CPoint2D& grid, const CGeoPos& position,
                                const CCoordinateSystem& system)
{
    const CEllipsoid& el = EllipsoidOf(system);
    const double t = IsometricTerm(position.latitude, el.e);
    const double rho = el.a * system.f * std::pow(t, system.n);
    // Meridians are straight lines through the cone's centre, which lies at (0, rho0) on the grid,
    // and n shrinks the angles between them: with n = 0.7, 10 degrees of longitude open to 7
    // degrees.
    const double theta = system.n * FromCentralMeridian(position.longitude, system);
    grid.x = rho * std::sin(theta);
    grid.y = system.rho0 - rho * std::cos(theta);
}

void LambertConformalConicToGeo(CGeoPos& position, const CPoint2D& grid,
                                const CCoordinateSystem& system)
{
    const CEllipsoid& el = EllipsoidOf(system);
    const double dy = system.rho0 - grid.y;
    double rho = std::sqrt(dy * dy + grid.x * grid.x);
    // When f has the same sign as n, this keeps rho / (a f) positive. A negative base with a
    // fractional exponent would make pow return NaN.
    if (system.n < 0.0) rho = -rho;
    const double t = std::pow(rho / (el.a * system.f), 1.0 / system.n);
    const double chi = kHalfPi - 2.0 * std::atan(t);
    // The quotient needs no case for negative n: reversing the signs of both grid.x and dy leaves
    // it unchanged, whereas atan2 would turn by pi.
    const double theta = std::atan(grid.x / dy);
    const double longitude = theta / system.n + system.long0;
    position.latitude = LatitudeFromConformal(chi, el);
    position.longitude = WrappedLongitude(longitude);
}

// ---------------------------------------------------------------------------
// Kind 5: Orthographic

void GeoToOrthographic(CPoint2D&, const CGeoPos&, const CCoordinateSystem&)
{
    throw CException(CStr("GeoToOrthographic: not implemented"));
}

void OrthographicToGeo(CGeoPos&, const CPoint2D&, const CCoordinateSystem&)
{
    throw CException(CStr("OrthographicToGeo: not implemented"));
}

// ---------------------------------------------------------------------------
// Kind 6: Oblique stereographic

namespace {

// Below this distance from the origin (metres) the inverse's direction is
// undefined; the origin itself is returned.
constexpr double kStereographicOriginRadius = 1e-6;

} // namespace

void GeoToObliqueStereographic(CPoint2D& grid, const CGeoPos& position,
                               const CCoordinateSystem& system)
{
    const CEllipsoid& el = EllipsoidOf(system);
    const double chi = ConformalLatitude(position.latitude, el);
    const double delta = FromCentralMeridian(position.longitude, system);
    const double sinChi = std::sin(chi);
    const double cosChi = std::cos(chi);
    const double cosDelta = std::cos(delta);
    // The bracket is 1 plus the cosine of the angular distance from the origin: 2 at the origin,
    // falling to 0 at the opposite point of the sphere, where A grows without bound. The division
    // by cosChi1 rules out an origin at a pole.
    const double A = 2.0 * el.a * system.k0 * system.m1
                     / (system.cosChi1 * (1.0 + system.sinChi1 * sinChi + system.cosChi1 * cosChi * cosDelta));
    grid.x = A * cosChi * std::sin(delta);
    grid.y = A * (system.cosChi1 * sinChi - system.sinChi1 * cosChi * cosDelta);
}

void ObliqueStereographicToGeo(CGeoPos& position, const CPoint2D& grid,
                               const CCoordinateSystem& system)
{
    const CEllipsoid& el = EllipsoidOf(system);
    const double x = grid.x;
    const double y = grid.y;
    const double rho = std::sqrt(x * x + y * y);
    double chi = system.chi1;
    double longitude = system.long0;
    // The formulas inside divide by rho and would give 0 / 0 at the origin, so there the starting
    // values chi1 and long0 stand.
    if (rho > kStereographicOriginRadius) {
        // c is the angular distance from the origin, solved from rho = 2 a k0 m1 / cosChi1 * tan(c
        // / 2), which is what the forward formulas amount to.
        const double c = 2.0 * std::atan(rho * system.cosChi1 / (2.0 * el.a * system.k0 * system.m1));
        const double sinC = std::sin(c);
        const double cosC = std::cos(c);
        const double s = cosC * system.sinChi1 + y * sinC * system.cosChi1 / rho;
        chi = std::atan2(s, std::sqrt(1.0 - s * s));
        longitude = WrappedLongitude(
            system.long0
            + std::atan(x * sinC / (rho * system.cosChi1 * cosC - y * system.sinChi1 * sinC)));
    }
    position.latitude = LatitudeFromConformal(chi, el);
    position.longitude = longitude;
}

// ---------------------------------------------------------------------------
// Kind 8: Polar stereographic (s = pole sign)

void GeoToPolarStereographic(CPoint2D& grid, const CGeoPos& position,
                             const CCoordinateSystem& system)
{
    const CEllipsoid& el = EllipsoidOf(system);
    const double s = system.poleSign;
    // A poleSign of -1 mirrors the southern case onto the northern one: latitude -80 degrees
    // becomes 80, so a single set of formulas serves both poles.
    const double phi = s * position.latitude;
    const double lam = s * position.longitude;
    const double rho = system.p * IsometricTerm(phi, el.e);
    // Left unwrapped, because theta only goes into a sine and a cosine, which repeat every full
    // turn.
    const double theta = lam - s * system.long0;
    grid.x = s * rho * std::sin(theta);
    // The factor s undoes the mirroring. The meridian long0 thus runs from the pole towards
    // negative y in the north and positive y in the south, while x grows eastward from it in both.
    grid.y = -s * rho * std::cos(theta);
}

void PolarStereographicToGeo(CGeoPos& position, const CPoint2D& grid,
                             const CCoordinateSystem& system)
{
    const CEllipsoid& el = EllipsoidOf(system);
    const double s = system.poleSign;
    const double x = s * grid.x;
    const double y = s * grid.y;
    const double rho = std::sqrt(x * x + y * y);
    const double t = rho / system.p;
    const double chi = kHalfPi - 2.0 * std::atan(t);
    position.latitude = s * LatitudeFromConformal(chi, el);
    // atan2 resolves the full circle of longitudes around the pole and still returns a finite
    // angle at the pole itself, so rho = 0 needs no case of its own.
    position.longitude = WrappedLongitude(s * std::atan2(x, -y) + system.long0);
}

// ---------------------------------------------------------------------------
// Dispatch

namespace {

using ForwardFunction = void (*)(CPoint2D&, const CGeoPos&, const CCoordinateSystem&);
using InverseFunction = void (*)(CGeoPos&, const CPoint2D&, const CCoordinateSystem&);

// Entry k - 1 serves kind k.
constexpr ForwardFunction kForward[] = {
    &GeoToMercator,           &GeoToTransverseMercator, &GeoToEquidistantCylindrical,
    &GeoToLambertConformalConic, &GeoToOrthographic,    &GeoToObliqueStereographic,
    &GeoToRD,                 &GeoToPolarStereographic,
};
constexpr InverseFunction kInverse[] = {
    &MercatorToGeo,           &TransverseMercatorToGeo, &EquidistantCylindricalToGeo,
    &LambertConformalConicToGeo, &OrthographicToGeo,    &ObliqueStereographicToGeo,
    &RDToGeo,                 &PolarStereographicToGeo,
};
// Checks the lengths only. The order must be kept by hand: one index serves both tables, so a
// swapped entry would pair a forward formula with another kind's inverse.
static_assert(std::size(kForward) == 8 && std::size(kInverse) == 8);

// The table index of a record's kind, or -1 when the record cannot be
// converted: not a projection, a kind outside 1..8, or no ellipsoid to work
// on (RD needs none).
int DispatchIndex(const CCoordinateSystem& system)
{
    if (system.type != CoordinateSystemType::Projection) return -1;
    // As unsigned, a negative kind turns into a huge number and fails the upper bound below.
    const uint32_t kind = static_cast<uint32_t>(system.kind);
    if (kind < 1 || kind > std::size(kForward)) return -1;
    if (system.kind != ProjectionKind::RD && (system.datum == nullptr || system.datum->ellipsoid == nullptr))
        return -1;
    // Kind 2, Transverse Mercator, gives 1, the second entry of each table.
    return static_cast<int>(kind) - 1;
}

} // namespace

void GeoToProjected(CPoint2D& grid, const CGeoPos& position, const CCoordinateSystem& system)
{
    const int index = DispatchIndex(system);
    if (index < 0) {
        grid = CPoint2D{kNaN, kNaN};
        return;
    }
    kForward[index](grid, position, system);
}

void ProjectedToGeo(CGeoPos& position, const CPoint2D& grid, const CCoordinateSystem& system)
{
    const int index = DispatchIndex(system);
    if (index < 0) {
        position = CGeoPos{kNaN, kNaN};
        return;
    }
    // Only the record has been checked by now. A grid point far outside the projection's useful
    // area goes through the formula as it is.
    kInverse[index](position, grid, system);
}
