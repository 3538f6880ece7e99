// QvEllipsoidSeries.cpp: evaluation of the latitude series of an ellipsoid
// and of the isometric term.
#include "QvLibC/Geodesy/QvEllipsoidSeries.h"

#include <cmath>

namespace {

// x + k2 sin 2x + k4 sin 4x + k6 sin 6x + k8 sin 8x, summed in that order.
double SineSeries(double x, double k2, double k4, double k6, double k8)
{
    return x + k2 * std::sin(2.0 * x) + k4 * std::sin(4.0 * x) + k6 * std::sin(6.0 * x)
           + k8 * std::sin(8.0 * x);
}

} // namespace

double ConformalLatitude(double latitude, const CEllipsoid& r)
{
    return SineSeries(latitude, r.C2, r.C4, r.C6, r.C8);
}

double LatitudeFromConformal(double conformalLatitude, const CEllipsoid& r)
{
    return SineSeries(conformalLatitude, r.D2, r.D4, r.D6, r.D8);
}

double FootpointLatitude(double rectifyingLatitude, const CEllipsoid& r)
{
    return SineSeries(rectifyingLatitude, r.F2, r.F4, r.F6, r.F8);
}

double MeridianArc(double latitude, const CEllipsoid& r)
{
    const double phi = latitude;
    return r.a * (r.M0 * phi - r.M2 * std::sin(2.0 * phi) + r.M4 * std::sin(4.0 * phi)
                  - r.M6 * std::sin(6.0 * phi));
}

double IsometricTerm(double latitude, double e)
{
    const double s = std::sin(latitude);
    return std::sqrt((1.0 - s) / (1.0 + s) * std::pow((1.0 + e * s) / (1.0 - e * s), e));
}
