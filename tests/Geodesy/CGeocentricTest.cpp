// CGeocentricTest.cpp: geodetic <-> program geocentric frame (Y towards
// 90 W): the fixed cases, round trips on every built-in ellipsoid and a
// cross-check against PROJ's +proj=cart (right-handed, so its Y is negated).
#include "QvLibC/Geodesy/QvEllipsoidTable.h"
#include "tests/Geodesy/GeodesyTestSupport.h"
#include "QvLibC/Geodesy/QvGeocentric.h"

#include "tests/Geodesy/ProjOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {


// Converts fixed points, a grid of positions and a few sample sites between latitude, longitude,
// height and Cartesian metres, with angles in radians throughout. The forward and inverse
// conversions are first pinned separately to known values on WGS 84, then chained so that the
// output of one feeds the other. A round trip cannot reveal an error both directions share, such
// as a flipped Y sign; the fixed values and the PROJ comparison cover that. Each test builds or
// looks up its own ellipsoid, so the order of the tests does not matter.
CEllipsoid Wgs84()
{
    CEllipsoid r;
    r.Set(EllipsoidKind::User, 0, "", "", "", 0, 6378137.0, 298.257223563);
    return r;
}


} // namespace

TEST(Geocentric, FixedPointsOnWgs84)
{
    struct Row { const char* name; double latitude, longitude, height; double x, y, z; double tolerance; };
    // A tolerance of 0 demands exact equality: at latitude and longitude 0 the sines and cosines
    // are exact, so x is a + h, as in 6378137 + 1000 = 6379137. The other rows need 1e-9 because
    // pi/2 is rounded in a double: its cosine is about 6e-17, which times the radius leaves some
    // 4e-10 m.
    const Row rows[] = {
        {"equator_greenwich", 0.0, 0.0, 0.0, 6378137.0, 0.0, 0.0, 0.0},
        {"equator_90_east_gives_negative_y", 0.0, kTestPi / 2.0, 0.0, 0.0, -6378137.0, 0.0, 1e-9},
        {"equator_90_west_gives_positive_y", 0.0, -kTestPi / 2.0, 0.0, 0.0, 6378137.0, 0.0, 1e-9},
        {"north_pole", kTestPi / 2.0, 0.0, 0.0, 0.0, 0.0, 6356752.314245179, 1e-9},
        {"south_pole_with_height", -kTestPi / 2.0, 0.0, 100.0, 0.0, 0.0, -6356852.314245179, 1e-9},
        {"equator_greenwich_height", 0.0, 0.0, 1000.0, 6379137.0, 0.0, 0.0, 0.0},
    };
    const CEllipsoid wgs84 = Wgs84();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPoint3D p;
        Geodetic3ToGeocentric(p, CGeoPos3{row.latitude, row.longitude, row.height}, wgs84);
        EXPECT_NEAR(p.x, row.x, row.tolerance);
        EXPECT_NEAR(p.y, row.y, row.tolerance);
        EXPECT_NEAR(p.z, row.z, row.tolerance);
        // The overload without a height must give exactly the same point as height 0, so only
        // those rows can be compared.
        if (row.height == 0.0) {
            CPoint3D q;
            GeodeticToGeocentric(q, CGeoPos{row.latitude, row.longitude}, wgs84);
            EXPECT_EQ(q.x, p.x);
            EXPECT_EQ(q.y, p.y);
            EXPECT_EQ(q.z, p.z);
        }
    }
}

TEST(Geocentric, InverseFixedPointsOnWgs84)
{
    struct Row { const char* name; double x, y, z; double latitude, longitude, height; };
    // A point 0.1 mm off the axis must still count as on it: longitude 0 rather than 90 W, and
    // height 6400000 - 6356752.314... = 43247.685... The last two rows differ only in the sign of
    // zero, on which atan2 would choose between +pi and -pi; both must give +pi.
    const Row rows[] = {
        {"pole_through_axis_case", 0.0, 0.0, 6356752.314245179, kTestPi / 2.0, 0.0, 0.0},
        {"near_axis_gives_longitude_0", 0.0, 1e-4, 6400000.0, kTestPi / 2.0, 0.0, 43247.685754820704},
        {"south_axis", 0.0, 0.0, -6356852.314245179, -kTestPi / 2.0, 0.0, 100.0},
        {"equator_greenwich", 6378137.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {"negative_y_is_east", 0.0, -6378137.0, 0.0, 0.0, kTestPi / 2.0, 0.0},
        {"far_meridian_is_plus_pi", -6378137.0, 0.0, 0.0, 0.0, kTestPi, 0.0},
        {"far_meridian_negative_zero_y", -6378137.0, -0.0, 0.0, 0.0, kTestPi, 0.0},
    };
    const CEllipsoid wgs84 = Wgs84();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGeoPos3 g;
        GeocentricToGeodetic(g, CPoint3D{row.x, row.y, row.z}, wgs84);
        EXPECT_EQ(g.latitude, row.latitude);
        EXPECT_EQ(g.longitude, row.longitude);
        // Doubles near 6.4e6 are about 1e-9 apart, so the height cannot be held to exact equality
        // as the angles are.
        EXPECT_NEAR(g.height, row.height, 1e-8);
    }
}

TEST(Geocentric, EarthCentreGivesNotANumber)
{
    CGeoPos3 g;
    GeocentricToGeodetic(g, CPoint3D{0.0, 0.0, 0.0}, Wgs84());
    EXPECT_TRUE(std::isnan(g.latitude));
    EXPECT_TRUE(std::isnan(g.height));
}

TEST(Geocentric, RoundTripOnEveryBuiltInEllipsoid)
{
    const CEllipsoidTable table;
    const double latitudes[] = {-89.999, -60.0, -12.5, 0.0, 0.001, 33.0, 52.155, 75.0, 89.9};
    // At 180 degrees Y is under a nanometre from zero, where a wrong sign would return -pi, a full
    // turn off.
    const double longitudes[] = {-179.999, -90.0, -3.0, 0.0, 5.387, 90.0, 135.0, 180.0};
    const double heights[] = {-1000.0, 0.0, 43.35, 10000.0};
    for (int32_t i = 0; i < kBuiltInEllipsoidCount; ++i) {
        const CEllipsoid& r = CEllipsoidTable::BuiltIn(i);
        for (double lat : latitudes)
            for (double lon : longitudes)
                for (double h : heights) {
                    SCOPED_TRACE(testing::Message() << kBuiltInEllipsoidRows[i].code << " " << lat
                                                    << " " << lon << " " << h);
                    CPoint3D p;
                    Geodetic3ToGeocentric(p, CGeoPos3{Radians(lat), Radians(lon), h}, r);
                    CGeoPos3 g;
                    GeocentricToGeodetic(g, p, r);
                    // 1e-12 rad is about 6 micrometres on the ground, comparable to the 10 allowed
                    // in height.
                    EXPECT_NEAR(g.latitude, Radians(lat), 1e-12);
                    EXPECT_NEAR(g.longitude, Radians(lon), 1e-12);
                    EXPECT_NEAR(g.height, h, 1e-5);
                }
    }
}

TEST(Geocentric, AgreesWithProjCartesian)
{
    struct Row { const char* name; double a, inverseFlattening; };
    const Row rows[] = {
        {"WGS 84", 6378137.0, 298.257223563},
        {"International 1924", 6378388.0, 297.0},
        {"Bessel 1841", 6377397.155, 299.1528128},
    };
    const double points[][3] = {{52.0, 5.0, 0.0}, {-33.9, 18.4, 1500.0}, {64.1, -21.9, -50.0},
                                {0.5, 179.5, 8000.0}, {-77.8, 166.7, 20.0}};
    for (const Row& row : rows) {
        CEllipsoid r;
        r.Set(EllipsoidKind::User, 0, "", "", "", 0, row.a, row.inverseFlattening);
        // PROJ gets the same axis and flattening as the ellipsoid under test, so differing
        // constants cannot cause a mismatch.
        const ProjOracle cart("+proj=cart " + ProjOracle::Ellipsoid(row.a, row.inverseFlattening));
        for (const auto& point : points) {
            SCOPED_TRACE(testing::Message() << row.name << " " << point[0] << " " << point[1]);
            const double lat = Radians(point[0]);
            const double lon = Radians(point[1]);
            CPoint3D p;
            Geodetic3ToGeocentric(p, CGeoPos3{lat, lon, point[2]}, r);
            // Longitude comes first here, but latitude first in CGeoPos3. For 52 N 5 E PROJ's Y is
            // about +343 km, the program's -343 km.
            const auto expected = cart.Forward(lon, lat, point[2]);
            EXPECT_NEAR(p.x, expected[0], 1e-6);    // metres
            EXPECT_NEAR(p.y, -expected[1], 1e-6);   // program frame: Y towards 90 W
            EXPECT_NEAR(p.z, expected[2], 1e-6);
        }
    }
}
