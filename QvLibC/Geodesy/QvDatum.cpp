// QvDatum.cpp: datum records, their matrices and the transformation through
// WGS 84.
//
// The to-WGS 84 matrix realises, in the ordinary right-handed frame, the
// coordinate-frame rotation method (EPSG 9607) with exact rotation matrices:
// X84 = T + (1 + ds) Rz(rZ) Ry(rY) Rx(rX) X, the rotation about X acting
// first. In the program frame (Y negated) and with row vectors this is
// [x y z 1] x Rx(-rX) x Ry(-rY) x Rz(-rZ) x scale + translation row, built
// from the stored parameters. The reverse uses the exact inverse matrix.
#include "QvLibC/Geodesy/QvDatum.h"

#include "QvLibC/Geodesy/QvEllipsoidTable.h"
#include "QvLibC/Geodesy/QvGeocentric.h"
#include "QvLibC/Geometry/QvMatrixTransforms.h"

#include <cmath>
#include <numbers>

namespace {

// Radians per arc second: pi / 648000.
constexpr double kRadiansPerArcSecond = std::numbers::pi / 648000.0;

constexpr double kPartsPerMillion = 1e-6;

bool HasNoShift(const CDatumParameters& p)
{
    return p.dX == 0.0 && p.dY == 0.0 && p.dZ == 0.0 && p.rX == 0.0 && p.rY == 0.0 && p.rZ == 0.0
           && p.scale == 1.0;
}

void BuildToWgs84(CMatrix4& out, const CDatumParameters& p)
{
    const double az = -p.rZ;
    const double ay = -p.rY;
    const double ax = -p.rX;
    CMatrix4 rotationZ;
    CMatrix4 rotationY;
    CMatrix4 rotationX;
    CMatrix4 rotationYZ;
    SetRotationZ(rotationZ, std::sin(az), std::cos(az));
    SetRotationY(rotationY, std::sin(ay), std::cos(ay));
    MultiplyAffineMatrices(rotationYZ, rotationY, rotationZ);
    SetRotationX(rotationX, std::sin(ax), std::cos(ax));
    MultiplyAffineMatrices(out, rotationX, rotationYZ);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) out.m[row][column] *= p.scale;
    out.m[3][0] = p.dX;
    out.m[3][1] = p.dY;
    out.m[3][2] = p.dZ;
}

bool SameEllipsoidShape(const CEllipsoid* a, const CEllipsoid* b)
{
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return a->a == b->a && a->f == b->f;
}

} // namespace

CDatumParameters CDatumParameters::FromPublished(double tX, double tY, double tZ, double rXSeconds,
                                                 double rYSeconds, double rZSeconds, double dsPpm)
{
    CDatumParameters p;
    p.dX = tX;
    p.dY = -tY;
    p.dZ = tZ;
    p.rX = rXSeconds * -kRadiansPerArcSecond;
    p.rY = rYSeconds * kRadiansPerArcSecond;
    p.rZ = rZSeconds * -kRadiansPerArcSecond;
    p.scale = dsPpm * kPartsPerMillion + 1.0;
    return p;
}

void CDatum::Set(DatumOrigin originKind, const char* codeText, const char* nameText,
                 const char* regionText, const char* citationText, uint8_t classValue,
                 const CEllipsoid* ellipsoidRecord, const CDatumParameters& stored,
                 const CGeoPos& shiftPositionValue, const CGeoPos& shiftOffsetValue)
{
    code = codeText;
    name = nameText;
    region = regionText;
    citation = citationText;
    ellipsoid = ellipsoidRecord;
    origin = originKind;
    classLevel = classValue;
    parameters = stored;
    shiftPosition = shiftPositionValue;
    shiftOffset = shiftOffsetValue;

    wgs84Identical = ellipsoid != nullptr && ellipsoid == WGS84Ellipsoid && HasNoShift(parameters);
    if (wgs84Identical) {
        SetIdentityMatrix(toWgs84);
        SetIdentityMatrix(fromWgs84);
        return;
    }
    BuildToWgs84(toWgs84, parameters);
    InvertAffineMatrix(fromWgs84, toWgs84);
}

void DatumTransform3D(CGeoPos3& out, const CDatum& target, const CGeoPos3& in, const CDatum& source)
{
    if (source.wgs84Identical && target.wgs84Identical) {
        out = in;
        return;
    }
    CPoint3D g;
    Geodetic3ToGeocentric(g, in, *source.ellipsoid);
    if (!source.wgs84Identical) TransformPoint3D(g, g, source.toWgs84);
    if (!target.wgs84Identical) TransformPoint3D(g, g, target.fromWgs84);
    GeocentricToGeodetic(out, g, *target.ellipsoid);
}

void DatumTransform(CGeoPos3& out, const CDatum& target, const CGeoPos& in, const CDatum& source)
{
    // The position is copied first, so out may be the same storage as in.
    DatumTransform3D(out, target, CGeoPos3{in.latitude, in.longitude, 0.0}, source);
}

bool DatumsEquivalent(const CDatum& a, const CDatum& b)
{
    if (&a == &b) return true;
    if (a.wgs84Identical && b.wgs84Identical) return true;
    // Equal shifts on different ellipsoids still move a position by up to
    // hundreds of metres, so the ellipsoids' shapes must agree too.
    return a.parameters == b.parameters && SameEllipsoidShape(a.ellipsoid, b.ellipsoid);
}
