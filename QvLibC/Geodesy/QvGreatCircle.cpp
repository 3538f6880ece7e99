// QvGreatCircle.cpp: sphere distances and the bearing.
#include "QvLibC/Geodesy/QvGreatCircle.h"

#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"

#include <cmath>
#include <limits>

// Measures distances on a sphere by turning positions into unit vectors and working from their dot
// product, the cosine of the angle between them. The bearing takes another path: it builds a
// horizontal frame at the start point and reads the target's direction from its local x and y.
void GeoToUnitVector(CPoint3D& out, const CGeoPos& position)
{
    const double sinPhi = std::sin(position.latitude);
    const double cosPhi = std::cos(position.latitude);
    const double sinLam = std::sin(position.longitude);
    const double cosLam = std::cos(position.longitude);
    out = CPoint3D{cosLam * cosPhi, sinLam * cosPhi, sinPhi};
}

double Distance3D(const CPoint3D& a, const CPoint3D& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return std::sqrt((dy * dy + dx * dx) + dz * dz);
}

double SphereDistance(const CPoint3D& a, const CPoint3D& b)
{
    const double t = (a.y * b.y + a.x * b.x) + a.z * b.z;
    // A coordinate that is not a finite number has no distance.
    if (std::isnan(t)) return std::numeric_limits<double>::quiet_NaN();
    // Near 1 the cosine hardly changes with the angle: for points 1 m apart 1 - t is only about
    // 1.2e-14, so the arc formula would lose most digits, which the chord keeps.
    if (t >= kNearPointCosine) return Distance3D(a, b) * kSphereRadiusM;
    // Antipodal points, or rounding that pushed the cosine below -1.
    if (!(t > -1.0)) return kHalfCircumferenceM;
    return std::atan2(std::sqrt(1.0 - t * t), t) * kSphereRadiusM;
}

double GreatCircleDistance(const CGeoPos& a, const CGeoPos& b)
{
    CPoint3D ua;
    CPoint3D ub;
    GeoToUnitVector(ua, a);
    GeoToUnitVector(ub, b);
    return SphereDistance(ua, ub);
}

double GeoBearing(const CGeoPos& from, const CGeoPos& to)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, CGeoPos3{from.latitude, from.longitude, 0.0});
    CPoint3D local;
    GeodeticToHorizontal(local, to, frame);
    return std::atan2(local.y, local.x);
}
