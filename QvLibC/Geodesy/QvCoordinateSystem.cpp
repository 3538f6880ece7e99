// QvCoordinateSystem.cpp: builders, comparison and names of coordinate
// systems.
//
// Sections: horizontal frames; projection builders (derived values after
// Snyder, "Map Projections: A Working Manual", USGS PP 1395); comparison;
// names.
//
// Glossary: phi latitude, e and e2 the eccentricity and its square of the
// datum's ellipsoid, m = cos phi / sqrt(1 - e2 sin^2 phi) (radius of the
// parallel in units of a), t = the isometric-latitude term
// sqrt((1 - sin phi) / (1 + sin phi) ((1 + e sin phi) / (1 - e sin phi))^e).
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geometry/QvNotANumber.h"

#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvEllipsoidSeries.h"
#include "QvLibC/Geodesy/QvEllipsoidTable.h"
#include "QvLibC/Geodesy/QvGeocentric.h"
#include "QvLibC/Geometry/QvMatrixTransforms.h"

#include <cmath>
#include <limits>

namespace {


// The glossary's m. It is 1 at the equator and falls to about 0 at the poles; callers multiply by
// a to get a length.
double ParallelRadius(double phi, double e2)
{
    const double s = std::sin(phi);
    return std::cos(phi) / std::sqrt(1.0 - e2 * s * s);
}

// Every projection builder calls this first. The reset clears whatever an earlier kind left in a
// reused object, so a builder sets only its own fields, and must set them afterwards.
void StartProjection(CCoordinateSystem& out, ProjectionKind kind, const CDatum* datum)
{
    out = CCoordinateSystem{};
    out.type = CoordinateSystemType::Projection;
    out.kind = kind;
    out.datum = datum;
}

// Marks a frame that cannot be computed: coordinates calculated from it become NaN instead of
// plausible numbers.
void FillNaN(CMatrix4& matrix)
{
    for (auto& row : matrix.m)
        for (double& value : row) value = kNaN;
}

} // namespace

// ---------------------------------------------------------------------------
// Horizontal frames

void MakeHorizontalFrame(CMatrix4& out, const CGeoPos3& origin)
{
    // The origin cannot be placed without the WGS84 ellipsoid, so the whole matrix becomes NaN.
    if (WGS84Ellipsoid == nullptr) {
        FillNaN(out);
        return;
    }
    const double phi = origin.latitude;
    const double lam = origin.longitude;
    // Only the non-zero entries of the three matrices are set; the others rely on a new CMatrix4
    // starting at zero.
    CMatrix4 ry;   // about Y by phi
    ry.m[0][0] = std::cos(phi);
    ry.m[0][2] = -std::sin(phi);
    ry.m[1][1] = 1.0;
    ry.m[2][0] = std::sin(phi);
    ry.m[2][2] = std::cos(phi);
    CMatrix4 rx;   // about X by -lambda
    rx.m[0][0] = 1.0;
    rx.m[1][1] = std::cos(lam);
    rx.m[1][2] = -std::sin(lam);
    rx.m[2][1] = std::sin(lam);
    rx.m[2][2] = std::cos(lam);
    // At latitude 0, longitude 0 both rotations are the identity and q alone is the frame: local z
    // lies along geocentric x, local x along z, and local y along negative y.
    CMatrix4 q;    // local (x, y, z) -> (z, -y, x)
    q.m[0][2] = 1.0;
    q.m[1][1] = -1.0;
    q.m[2][0] = 1.0;
    CMatrix4 ryRx;
    MultiplyRotationParts(ryRx, ry, rx);
    MultiplyRotationParts(out, ryRx, q);
    // The last row holds the origin's geocentric position, so the local point (0, 0, 0) maps onto
    // the origin.
    CPoint3D translation;
    Geodetic3ToGeocentric(translation, origin, *WGS84Ellipsoid);
    out.m[3][0] = translation.x;
    out.m[3][1] = translation.y;
    out.m[3][2] = translation.z;
}

// The origin goes into lat1, long0 and height, the three values CoordinateSystemsEqual compares
// for this type. fromLocal has to be built first, because toLocal is its inverse.
void MakeHorizontalCoordinateSystem(CCoordinateSystem& out, const CGeoPos3& origin)
{
    out = CCoordinateSystem{};
    out.type = CoordinateSystemType::Horizontal;
    out.kind = ProjectionKind::Unknown;
    out.datum = WGS84Datum;
    out.lat1 = origin.latitude;
    out.long0 = origin.longitude;
    out.height = origin.height;
    MakeHorizontalFrame(out.fromLocal, origin);
    InvertAffineMatrix(out.toLocal, out.fromLocal);
}

// ---------------------------------------------------------------------------
// Projection builders

void MakeMercatorCoordinateSystem(CCoordinateSystem& out, double long0, const CDatum* datum)
{
    // Nothing is derived from the ellipsoid here, so a null datum is just stored.
    StartProjection(out, ProjectionKind::Mercator, datum);
    out.long0 = long0;
}

void MakeTransverseMercatorCoordinateSystem(CCoordinateSystem& out, double k0, double lat0,
                                            double long0, const CDatum* datum)
{
    StartProjection(out, ProjectionKind::TransverseMercator, datum);
    out.k0 = k0;
    out.lat0 = lat0;
    out.long0 = long0;
    // Meridian arc from the equator to lat0. Without an ellipsoid it is NaN and not 0, because 0
    // is the valid result for lat0 = 0.
    out.m0 = (datum != nullptr && datum->ellipsoid != nullptr) ? MeridianArc(lat0, *datum->ellipsoid)
                                                               : kNaN;
}

void MakeEquidistantCylindricalCoordinateSystem(CCoordinateSystem& out, double lat1, double long0,
                                                const CDatum* datum)
{
    StartProjection(out, ProjectionKind::EquidistantCylindrical, datum);
    out.lat1 = lat1;
    out.long0 = long0;
    // Length of the parallel lat1 relative to the equator on a sphere, so no ellipsoid is needed:
    // lat1 = pi / 3 gives 0.5.
    out.parallelScale = std::cos(lat1);
}

void MakeLambertConformalConicCoordinateSystem(CCoordinateSystem& out, double lat1, double lat2,
                                               double lat0, double long0, const CDatum* datum)
{
    StartProjection(out, ProjectionKind::LambertConformalConic, datum);
    out.lat1 = lat1;
    out.lat2 = lat2;
    out.lat0 = lat0;
    out.long0 = long0;
    // The parameters are already stored at this point, so a system without an ellipsoid can still
    // be compared; only the derived values are NaN.
    if (datum == nullptr || datum->ellipsoid == nullptr) {
        out.n = out.f = out.rho0 = kNaN;
        return;
    }
    const CEllipsoid& ellipsoid = *datum->ellipsoid;
    const double m1 = ParallelRadius(lat1, ellipsoid.e2);
    const double t1 = IsometricTerm(lat1, ellipsoid.e);
    // One standard parallel (the tangent cone) would make the general
    // formula 0 / 0.
    if (lat1 == lat2) {
        // The limit of the general formula as the parallels meet: both at pi / 6 give n = 0.5.
        out.n = std::sin(lat1);
    } else {
        const double m2 = ParallelRadius(lat2, ellipsoid.e2);
        const double t2 = IsometricTerm(lat2, ellipsoid.e);
        out.n = (std::log(m1) - std::log(m2)) / (std::log(t1) - std::log(t2));
    }
    // Needs the final n. This f makes the radius of parallel lat1 on the map, a f t1^n, equal to a
    // m1 / n, which keeps that parallel true to scale.
    out.f = m1 / (out.n * std::pow(t1, out.n));
    // Map radius of the parallel through the origin latitude lat0, by the same a f t^n.
    out.rho0 = ellipsoid.a * out.f * std::pow(IsometricTerm(lat0, ellipsoid.e), out.n);
}

void MakeOrthographicCoordinateSystem(CCoordinateSystem& out, double lat1, double long0,
                                      const CDatum* datum)
{
    StartProjection(out, ProjectionKind::Orthographic, datum);
    out.lat1 = lat1;
    out.long0 = long0;
}

void MakeObliqueStereographicCoordinateSystem(CCoordinateSystem& out, double k0, double lat1,
                                              double long0, const CDatum* datum)
{
    StartProjection(out, ProjectionKind::ObliqueStereographic, datum);
    out.k0 = k0;
    out.lat1 = lat1;
    out.long0 = long0;
    if (datum == nullptr || datum->ellipsoid == nullptr) {
        out.chi1 = out.sinChi1 = out.cosChi1 = out.m1 = kNaN;
        return;
    }
    // The conformal latitude replaces lat1 on the sphere; its sine and cosine are kept for reuse.
    // With e = 0 it equals lat1. m1 below still takes the geodetic lat1, and k0 is not multiplied
    // in.
    out.chi1 = ConformalLatitude(lat1, *datum->ellipsoid);
    out.sinChi1 = std::sin(out.chi1);
    out.cosChi1 = std::cos(out.chi1);
    out.m1 = ParallelRadius(lat1, datum->ellipsoid->e2);
}

void MakePolarStereographicCoordinateSystem(CCoordinateSystem& out, double k0, double lat1,
                                            double long0, const CDatum* datum)
{
    StartProjection(out, ProjectionKind::PolarStereographic, datum);
    out.k0 = k0;
    out.lat1 = lat1;
    out.long0 = long0;
    // Latitude 0 counts as north. The sign keeps the hemisphere, so the formulas below can work on
    // the absolute latitude for either pole.
    out.poleSign = lat1 >= 0.0 ? 1 : -1;
    if (datum == nullptr || datum->ellipsoid == nullptr) {
        out.p = kNaN;
        return;
    }
    const CEllipsoid& ellipsoid = *datum->ellipsoid;
    const double latitude = std::fabs(lat1);
    const double t1 = IsometricTerm(latitude, ellipsoid.e);
    // At the pole m and t are both 0; their ratio tends to
    // 2 / sqrt((1 + e)^(1 + e) (1 - e)^(1 - e)) (Snyder 21-33).
    const double ratio = t1 > 0.0 ? ParallelRadius(latitude, ellipsoid.e2) / t1
                                  : 2.0 / std::sqrt(std::pow(1.0 + ellipsoid.e, 1.0 + ellipsoid.e)
                                                    * std::pow(1.0 - ellipsoid.e, 1.0 - ellipsoid.e));
    // The factor that turns t into a map radius, with k0 already included, so it must not be
    // applied again. On a sphere with lat1 at the pole the ratio is 2 and p = 2 k0 a.
    out.p = k0 * ellipsoid.a * ratio;
}

void MakeRDCoordinateSystem(CCoordinateSystem& out)
{
    // RD takes no parameters: its datum is fixed, and the kind alone identifies it.
    StartProjection(out, ProjectionKind::RD, RDOldDatum);
}

// ---------------------------------------------------------------------------
// Comparison

namespace {

// Expects both systems to be of the same kind, as the caller has checked. Only builder inputs are
// compared, not derived values, which may be NaN and would then never match. Comparison is exact:
// longitudes a full turn apart differ, and a NaN parameter makes a system unequal even to itself.
bool ProjectionParametersEqual(const CCoordinateSystem& a, const CCoordinateSystem& b)
{
    switch (a.kind) {
    case ProjectionKind::Mercator:
        return a.long0 == b.long0;
    case ProjectionKind::TransverseMercator:
        return a.k0 == b.k0 && a.lat0 == b.lat0 && a.long0 == b.long0;
    case ProjectionKind::EquidistantCylindrical:
    case ProjectionKind::Orthographic:
        return a.lat1 == b.lat1 && a.long0 == b.long0;
    case ProjectionKind::LambertConformalConic:
        return a.lat1 == b.lat1 && a.lat2 == b.lat2 && a.lat0 == b.lat0 && a.long0 == b.long0;
    case ProjectionKind::ObliqueStereographic:
    case ProjectionKind::PolarStereographic:
        return a.k0 == b.k0 && a.lat1 == b.lat1 && a.long0 == b.long0;
    default:
        return true;   // RD has no parameters; other kinds carry none we know
    }
}

} // namespace

// Type and kind must match before any parameter is looked at, since the same field has different
// meanings by type: lat1 is the origin's latitude in a horizontal system but a projection
// parameter elsewhere. The datum takes no part.
bool CoordinateSystemsEqual(const CCoordinateSystem& a, const CCoordinateSystem& b)
{
    if (a.type != b.type || a.kind != b.kind) return false;
    switch (a.type) {
    case CoordinateSystemType::Horizontal:
        return a.lat1 == b.lat1 && a.long0 == b.long0 && a.height == b.height;
    case CoordinateSystemType::Projection:
        return ProjectionParametersEqual(a, b);
    default:
        // The other types have no parameters to compare, so equal type and kind are enough.
        return true;
    }
}

// ---------------------------------------------------------------------------
// Names

namespace {

// Indexed by the numeric value of CoordinateSystemType, so the order must follow the enumeration.
constexpr const char* kTypeNames[] = {"Geographic", "Global", "Horizontal", "Projection"};

// Indexed by the numeric value of ProjectionKind; a new kind needs its name at the matching
// position.
constexpr const char* kKindNames[] = {
    "Unknown", "Mercator", "Transverse mercator", "Equidistant cylindrical",
    "Lambert conformal conic", "Orthographic", "Oblique Stereographic", "RD",
    "Polar Stereographic",
};

constexpr const char* kInvalidName = "Invalid";

// N comes from the table itself, so the bound follows when names are added. Values are unsigned,
// so one comparison covers both ends: -1 arrives as 4294967295 and gives the invalid name, as does
// 4 for the four type names.
template <std::size_t N>
const char* NameFromTable(const char* const (&table)[N], uint32_t value)
{
    return value < N ? table[value] : kInvalidName;
}

} // namespace

CStr CoordinateSystemTypeName(CoordinateSystemType type)
{
    return CStr(NameFromTable(kTypeNames, static_cast<uint32_t>(type)));
}

// The result points to a string literal, so it stays valid and must not be freed.
const char* ProjectionKindName(ProjectionKind kind)
{
    return NameFromTable(kKindNames, static_cast<uint32_t>(kind));
}
