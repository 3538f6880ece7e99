// GeoOffset.h: a position given as metres north and east of another, on
// the horizontal frame centred there (height 0).
#pragma once

#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Geometry/QvPoint3D.h"

inline CGeoPos GeoOffset(const CGeoPos& origin, double northM, double eastM)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, {origin.latitude, origin.longitude, 0.0});
    CGeoPos3 out;
    HorizontalToGeodetic(out, {northM, eastM, 0.0}, frame);
    return {out.latitude, out.longitude};
}
