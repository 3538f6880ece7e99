// GreatCircleTest.cpp: sphere distances and the bearing.
//
// The distance model is the sphere of radius 6371007.181 m, so distances are
// checked against GeographicLib's geodesics on that sphere (flattening 0,
// where the geodesic is the great circle). The bearing is the normal-section
// azimuth on the WGS 84 ellipsoid, so it is checked against GeographicLib's
// LocalCartesian (east, north, up at the first position) on WGS 84.
#include "QvLibC/Geodesy/QvGreatCircle.h"

#include "tests/Geodesy/GeodesyTestSupport.h"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LocalCartesian.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// a - b wrapped into [-pi, pi]: bearings of pi and -pi are the same.
double AngleDifference(double a, double b) { return std::remainder(a - b, 2.0 * kTestPi); }

class GreatCircleTest : public GeodesyLibraryTest {};

} // namespace

TEST(GreatCircle, EdgeCasesOfTheDistance)
{
    const double oneDegree = 111195.0519766;   // R pi / 180
    const struct { const char* name; CGeoPos a, b; double expected, tolerance; } rows[] = {
        {"one degree along the equator", {0.0, 0.0}, {0.0, Radians(1.0)}, oneDegree, 1e-6},
        {"half way round", {0.0, 0.0}, {0.0, kTestPi}, 20015109.355797417, 0.0},
        {"equal positions", {0.7, -1.2}, {0.7, -1.2}, 0.0, 0.0},
        // The chord branch: 500 m of arc has a chord of 499.99999987 m.
        {"500 m, chord", {0.0, 0.0}, {0.0, 500.0 / kSphereRadiusM}, 499.99999987, 1e-8},
        // Exactly 1000 m: the cosine, 0.9999999876816138, is just below the
        // threshold, so the arc branch runs.
        {"1000 m, arc", {0.0, 0.0}, {0.0, 1000.0 / kSphereRadiusM}, 1000.0000025, 1e-6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(GreatCircleDistance(row.a, row.b), row.expected, row.tolerance);
    }
    CPoint3D u;
    GeoToUnitVector(u, CGeoPos{0.0, 1000.0 / kSphereRadiusM});
    EXPECT_LT((u.y * 0.0 + u.x * 1.0) + u.z * 0.0, kNearPointCosine);
}

TEST(GreatCircle, ACoordinateThatIsNotAFiniteNumberHasNoDistance)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const CGeoPos rows[] = {{nan, 0.0}, {0.0, nan}, {infinity, 0.0}, {0.0, -infinity}};
    for (const CGeoPos& bad : rows) {
        EXPECT_TRUE(std::isnan(GreatCircleDistance(bad, CGeoPos{0.5, 0.5})));
        EXPECT_TRUE(std::isnan(GreatCircleDistance(CGeoPos{0.5, 0.5}, bad)));
    }
}

TEST(GreatCircle, ExactOppositesGiveHalfTheCircumference)
{
    const CPoint3D rows[] = {{1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {0.6, 0.0, 0.8}, {0.36, 0.48, 0.8}};
    for (const CPoint3D& a : rows) {
        const CPoint3D b{-a.x, -a.y, -a.z};
        EXPECT_EQ(SphereDistance(a, b), kHalfCircumferenceM);
    }
    // Rounding that pushes the cosine below -1 is caught too.
    EXPECT_EQ(SphereDistance(CPoint3D{1.0 + 1e-15, 0.0, 0.0}, CPoint3D{-1.0, 0.0, 0.0}), kHalfCircumferenceM);
}

TEST(GreatCircle, UnitVectorsAndStraightDistance)
{
    CPoint3D u;
    GeoToUnitVector(u, CGeoPos{Radians(30.0), Radians(90.0)});
    EXPECT_NEAR(u.x, 0.0, 1e-16);
    EXPECT_NEAR(u.y, std::sqrt(3.0) / 2.0, 2e-16);   // y towards 90 E: not negated
    EXPECT_NEAR(u.z, 0.5, 1e-16);
    EXPECT_EQ(Distance3D(CPoint3D{1.0, 2.0, 3.0}, CPoint3D{4.0, 6.0, 15.0}), 13.0);
}

TEST(GreatCircle, DistancesAgreeWithGeodesicsOnTheSphere)
{
    const GeographicLib::Geodesic sphere(kSphereRadiusM, 0.0);
    const struct { const char* name; double lat1, lon1, lat2, lon2; } rows[] = {
        {"Amsterdam to New York", 52.37, 4.9, 40.71, -74.01},
        {"across the antimeridian", -36.85, 174.76, -33.87, -151.21},
        {"pole to pole, nearly", 89.9, 0.0, -89.9, 10.0},
        {"nearly antipodal", 10.0, 20.0, -10.0, -159.9},
        {"a short hop, 800 m", 51.0, 1.0, 51.005, 1.008},
        {"a harbour, 30 m", 53.5, 9.9, 53.5002, 9.9003},
        {"just over the chord threshold", 0.0, 0.0, 0.0, 0.009},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        double expected = 0.0;
        sphere.Inverse(row.lat1, row.lon1, row.lat2, row.lon2, expected);
        const double ours = GreatCircleDistance(CGeoPos{Radians(row.lat1), Radians(row.lon1)},
                                                CGeoPos{Radians(row.lat2), Radians(row.lon2)});
        // Below 1000 m the chord stands in for the arc (off by at most about
        // 1e-6 m). Just beyond, the arc formula atan2(sqrt(1 - t^2), t) loses
        // digits to the cancellation in 1 - t^2: about R^2 1e-16 / d, 5e-6 m
        // at 1000 m, less further out.
        EXPECT_NEAR(ours, expected, 1e-5 + expected * 1e-12);
    }
}

TEST_F(GreatCircleTest, BearingEdgeCases)
{
    const CGeoPos origin{0.0, 0.0};
    EXPECT_EQ(GeoBearing(origin, CGeoPos{0.001, 0.0}), 0.0);
    EXPECT_NEAR(GeoBearing(origin, CGeoPos{0.0, 0.001}), kTestPi / 2.0, 1e-15);
    EXPECT_NEAR(GeoBearing(origin, CGeoPos{0.0, -0.001}), -kTestPi / 2.0, 1e-15);
    EXPECT_NEAR(std::fabs(GeoBearing(origin, CGeoPos{-0.001, 0.0})), kTestPi, 1e-15);
}

TEST_F(GreatCircleTest, BearingIsTheNormalSectionAzimuthOnWgs84)
{
    const GeographicLib::Geodesic wgs84(6378137.0, 1.0 / 298.257223563);
    const struct { const char* name; double lat1, lon1, lat2, lon2; } rows[] = {
        {"across a harbour", 53.54, 9.97, 53.55, 9.99},
        {"the Channel", 50.95, 1.85, 51.12, 1.32},
        {"Baltic leg", 54.3, 10.2, 55.6, 12.6},
        {"southern ocean", -45.0, 170.0, -46.0, 171.5},
        {"along a meridian south", 10.0, -30.0, 9.0, -30.0},
        {"nearly east", 0.5, 20.0, 0.5, 21.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const GeographicLib::LocalCartesian frame(row.lat1, row.lon1, 0.0, GeographicLib::Geocentric::WGS84());
        double east = 0.0;
        double north = 0.0;
        double up = 0.0;
        frame.Forward(row.lat2, row.lon2, 0.0, east, north, up);
        const double ours = GeoBearing(CGeoPos{Radians(row.lat1), Radians(row.lon1)},
                                       CGeoPos{Radians(row.lat2), Radians(row.lon2)});
        EXPECT_NEAR(AngleDifference(ours, std::atan2(east, north)), 0.0, 1e-11);

        // Over these distances the normal section and the geodesic start
        // within a few microradians of each other.
        double distance = 0.0;
        double azimuth1 = 0.0;
        double azimuth2 = 0.0;
        wgs84.Inverse(row.lat1, row.lon1, row.lat2, row.lon2, distance, azimuth1, azimuth2);
        EXPECT_NEAR(AngleDifference(ours, Radians(azimuth1)), 0.0, 1e-5);
    }
}

TEST(GreatCircle, BearingWithoutTheGeodeticDatabaseIsNaN)
{
    EXPECT_TRUE(std::isnan(GeoBearing(CGeoPos{0.0, 0.0}, CGeoPos{0.001, 0.0})));
}
