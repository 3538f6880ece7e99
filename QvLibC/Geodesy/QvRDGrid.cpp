// QvRDGrid.cpp: the Dutch RD grid (kind 7 of QvMapProjections.h) by its
// published approximation polynomials, between Amersfoort (RD-OLD, Bessel
// 1841) latitude and longitude and RD x, y in metres.
//
// Forward: offsets from the origin (52 09' 22.178", 5 23' 15.500") in units
// of 10000 arc seconds; x = 155000 + sum Xpq dphi^p dlam^q, y = 463000 +
// sum Ypq dphi^p dlam^q. Inverse: offsets from (155000, 463000) in units of
// 100 km; the sums give arc seconds. Terms are added in table order.
#include "QvLibC/Geodesy/QvMapProjections.h"

#include <iterator>

namespace {

constexpr double kOriginLatitude = 0.9102967269708094;    // 52 09' 22.178", rad
constexpr double kOriginLongitude = 0.0940320375215393;   // 5 23' 15.500", rad
constexpr double kOriginX = 155000.0;                      // m
constexpr double kOriginY = 463000.0;                      // m
// Radians to units of 10000 arc seconds: 0.36 * 180 / pi.
constexpr double kRadiansToTenThousandSeconds = 20.626480624709636;
// Metres to units of 100 km.
constexpr double kMetresToHundredKilometres = 0.00001;
// Arc seconds to radians: pi / 648000.
constexpr double kArcSecondsToRadians = 4.84813681109536e-06;

struct CTerm {
    int p;
    int q;
    double coefficient;
};

// x(dphi, dlam) and y(dphi, dlam), metres.
constexpr CTerm kXTerms[] = {
    {0, 1, 190066.98903}, {1, 1, -11830.85831}, {2, 1, -114.19754}, {3, 1, -2.34078},
    {4, 1, -0.04158},     {0, 3, -32.3836},     {1, 3, -0.60639},   {2, 3, 0.15774},
    {0, 5, -0.00661},
};
constexpr CTerm kYTerms[] = {
    {1, 0, 309020.3181}, {2, 0, 72.97141},  {3, 0, 59.79734}, {4, 0, -0.03444},
    {0, 2, 3638.36193},  {1, 2, -157.95222}, {2, 2, -6.43481}, {3, 2, -0.07379},
    {0, 4, 0.09351},     {1, 4, -0.05419},
};
// latitude(dx, dy) and longitude(dx, dy), arc seconds.
constexpr CTerm kLatitudeTerms[] = {
    {0, 1, 3236.0331637}, {0, 2, -0.2472814}, {0, 3, -0.0655238}, {0, 4, 0.0000371},
    {2, 0, -32.5915821},  {2, 1, -0.8501341}, {2, 2, -0.0171137}, {2, 3, -0.0003859},
    {2, 4, -0.000009},    {4, 0, 0.0052771},  {4, 1, 0.0003314},  {4, 2, 0.0000143},
};
constexpr CTerm kLongitudeTerms[] = {
    {1, 0, 5261.3028966}, {1, 1, 105.9780241}, {1, 2, 2.4576469},  {1, 3, 0.0560089},
    {1, 4, 0.001277},     {1, 5, 0.0000291},   {3, 0, -0.8192156}, {3, 1, -0.0560092},
    {3, 2, -0.0025614},   {3, 3, -0.0000973},  {5, 0, 0.0002574},  {5, 1, 0.0000293},
};

// Highest power in the tables is 5.
constexpr int kPowers = 6;

struct CPowers {
    double u[kPowers];
    double v[kPowers];
};

CPowers MakePowers(double u, double v)
{
    CPowers powers{};
    powers.u[0] = 1.0;
    powers.v[0] = 1.0;
    for (int i = 1; i < kPowers; ++i) {
        powers.u[i] = powers.u[i - 1] * u;
        powers.v[i] = powers.v[i - 1] * v;
    }
    return powers;
}

template <std::size_t N>
double SumTerms(const CTerm (&terms)[N], const CPowers& powers)
{
    double sum = 0.0;
    for (const CTerm& term : terms) sum += term.coefficient * powers.u[term.p] * powers.v[term.q];
    return sum;
}

} // namespace

void GeoToRD(CPoint2D& grid, const CGeoPos& position, const CCoordinateSystem&)
{
    const CPowers powers = MakePowers((position.latitude - kOriginLatitude) * kRadiansToTenThousandSeconds,
                                      (position.longitude - kOriginLongitude) * kRadiansToTenThousandSeconds);
    grid.x = kOriginX + SumTerms(kXTerms, powers);
    grid.y = kOriginY + SumTerms(kYTerms, powers);
}

void RDToGeo(CGeoPos& position, const CPoint2D& grid, const CCoordinateSystem&)
{
    const CPowers powers = MakePowers((grid.x - kOriginX) * kMetresToHundredKilometres,
                                      (grid.y - kOriginY) * kMetresToHundredKilometres);
    position.latitude = kOriginLatitude + SumTerms(kLatitudeTerms, powers) * kArcSecondsToRadians;
    position.longitude = kOriginLongitude + SumTerms(kLongitudeTerms, powers) * kArcSecondsToRadians;
}
