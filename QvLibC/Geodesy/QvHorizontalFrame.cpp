// QvHorizontalFrame.cpp: conversions through a frame's matrices and the
// program geocentric frame.
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Geometry/QvNotANumber.h"

#include "QvLibC/Geodesy/QvGeocentric.h"
#include "QvLibC/Geometry/QvMatrixTransforms.h"

#include <limits>

namespace {


// Moves points between geodetic positions and a local horizontal frame, by way of geocentric
// coordinates in both directions: the ellipsoid formulas handle the geodetic side and the frame's
// two matrices the local side. The ellipsoid comes from the frame's datum, and this lookup gives
// null when there is no datum, which the conversions turn into NaN.
const CEllipsoid* FrameEllipsoid(const CCoordinateSystem& frame)
{
    return frame.datum != nullptr ? frame.datum->ellipsoid : nullptr;
}

} // namespace

void GeodeticToHorizontal(CPoint3D& out, const CGeoPos& position, const CCoordinateSystem& frame)
{
    Geodetic3ToHorizontal(out, CGeoPos3{position.latitude, position.longitude, 0.0}, frame);
}

void Geodetic3ToHorizontal(CPoint3D& out, const CGeoPos3& position, const CCoordinateSystem& frame)
{
    const CEllipsoid* ellipsoid = FrameEllipsoid(frame);
    // Catches a frame without a datum and equally a datum whose ellipsoid is null.
    if (ellipsoid == nullptr) {
        out = CPoint3D{kNaN, kNaN, kNaN};
        return;
    }
    CPoint3D geocentric;
    Geodetic3ToGeocentric(geocentric, position, *ellipsoid);
    TransformPoint3D(out, geocentric, frame.toLocal);
}

void HorizontalToGeodetic(CGeoPos3& out, const CPoint3D& local, const CCoordinateSystem& frame)
{
    const CEllipsoid* ellipsoid = FrameEllipsoid(frame);
    if (ellipsoid == nullptr) {
        out = CGeoPos3{kNaN, kNaN, kNaN};
        return;
    }
    CPoint3D geocentric;
    TransformPoint3D(geocentric, local, frame.fromLocal);
    GeocentricToGeodetic(out, geocentric, *ellipsoid);
}
