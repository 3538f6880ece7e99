// MapProjectionsProjTest.cpp: every projection kind against PROJ on a grid
// of points over a chart-sized area, and round trips through our own
// forward and inverse formulas.
//
// PROJ is given the same ellipsoid and parameters with no false origin. Its
// "tmerc" is the exact (Poder/Engsager) algorithm, "stere" with an oblique
// origin is Snyder's stereographic on the conformal sphere (our kind 6),
// "eqc" works on the sphere of radius a (as our kind 3 does), and
// EPSG:28992 is the rigorous oblique stereographic of the RD grid. Agreement
// and round trips are held to 1 mm on the ground.
#include "QvLibC/Geodesy/QvMapProjections.h"

#include "tests/Geodesy/GeodesyTestSupport.h"
#include "tests/Geodesy/ProjOracle.h"

#include <gtest/gtest.h>

#include <proj.h>

#include <functional>
#include <string>

namespace {

constexpr int kSteps = 6;   // grid points per axis

struct ProjCase {
    const char* name;
    double a;
    double inverseFlattening;
    std::function<void(CCoordinateSystem&, const CDatum*)> build;
    std::string proj;   // without the ellipsoid
    double south, north, west, east;   // area, degrees
};

const ProjCase kCases[] = {
    {"Mercator, North Sea and Baltic", 6378137.0, 298.257223563,
     [](CCoordinateSystem& s, const CDatum* d) { MakeMercatorCoordinateSystem(s, 0.0, d); },
     "+proj=merc +lon_0=0", 40.0, 62.0, -10.0, 12.0},
    // Areas across the antimeridian: the points east of it are given as
    // 181 to 185 degrees east; PROJ wraps the difference from lon_0 as ours do.
    {"Mercator, across the antimeridian", 6378137.0, 298.257223563,
     [](CCoordinateSystem& s, const CDatum* d) { MakeMercatorCoordinateSystem(s, Radians(177.0), d); },
     "+proj=merc +lon_0=177", -45.0, -30.0, 170.0, 185.0},
    {"transverse Mercator, Fiji across the antimeridian", 6378137.0, 298.257223563,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakeTransverseMercatorCoordinateSystem(s, 0.9996, 0.0, Radians(179.0), d);
     },
     "+proj=tmerc +lat_0=0 +lon_0=179 +k_0=0.9996", -21.0, -15.0, 176.0, 182.0},
    {"transverse Mercator, UTM 31", 6378137.0, 298.257223563,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakeTransverseMercatorCoordinateSystem(s, 0.9996, 0.0, Radians(3.0), d);
     },
     "+proj=tmerc +lat_0=0 +lon_0=3 +k_0=0.9996", 50.0, 56.0, 1.0, 5.0},
    {"transverse Mercator, British grid", 6377563.396, 299.3249646,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakeTransverseMercatorCoordinateSystem(s, 0.9996012717, Radians(49.0), Radians(-2.0), d);
     },
     "+proj=tmerc +lat_0=49 +lon_0=-2 +k_0=0.9996012717", 49.5, 58.5, -4.0, 0.0},
    {"equidistant cylindrical", 6378137.0, 298.257223563,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakeEquidistantCylindricalCoordinateSystem(s, Radians(45.0), Radians(10.0), d);
     },
     "+proj=eqc +lat_ts=45 +lon_0=10", 40.0, 50.0, 5.0, 15.0},
    {"Lambert conformal conic, Texas", 6378206.4, 294.9786982,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakeLambertConformalConicCoordinateSystem(s, Radians(Dms(28, 23, 0)), Radians(Dms(30, 17, 0)),
                                                   Radians(Dms(27, 50, 0)), Radians(-99.0), d);
     },
     "+proj=lcc +lat_1=28.383333333333333 +lat_2=30.283333333333333 +lat_0=27.833333333333333 +lon_0=-99",
     27.0, 31.0, -101.0, -95.0},
    {"Lambert conformal conic, southern cone", 6378137.0, 298.257223563,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakeLambertConformalConicCoordinateSystem(s, Radians(-35.0), Radians(-45.0), Radians(-40.0),
                                                   Radians(172.0), d);
     },
     "+proj=lcc +lat_1=-35 +lat_2=-45 +lat_0=-40 +lon_0=172", -46.0, -34.0, 166.0, 178.0},
    {"oblique stereographic about Amersfoort", 6377397.155, 299.1528128,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakeObliqueStereographicCoordinateSystem(s, 0.9999079, Radians(52.15616055555555),
                                                  Radians(5.38763888888889), d);
     },
     "+proj=stere +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k_0=0.9999079", 50.5, 53.5, 3.0, 7.5},
    {"polar stereographic north, k0 at the pole", 6378137.0, 298.257223563,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakePolarStereographicCoordinateSystem(s, 0.994, Radians(90.0), 0.0, d);
     },
     "+proj=stere +lat_0=90 +lon_0=0 +k_0=0.994", 76.0, 81.0, 10.0, 30.0},
    {"polar stereographic south, true scale at 71 S", 6378137.0, 298.257223563,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakePolarStereographicCoordinateSystem(s, 1.0, Radians(-71.0), Radians(70.0), d);
     },
     "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=70", -72.0, -66.0, 60.0, 80.0},
};

// Ground distance in metres between two nearby positions on an ellipsoid of
// semi-major axis a (good to far better than a millimetre at these offsets).
double GroundOffset(const CGeoPos& a, const CGeoPos& b, double semiMajorAxis)
{
    const double north = (a.latitude - b.latitude) * semiMajorAxis;
    const double east = (a.longitude - b.longitude) * semiMajorAxis * std::cos(b.latitude);
    return std::hypot(north, east);
}

} // namespace

TEST(MapProjectionsProj, EveryKindAgreesWithProjOverAChartArea)
{
    for (const ProjCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const CTestDatum datum(c.a, c.inverseFlattening);
        CCoordinateSystem system;
        c.build(system, datum.Datum());
        const ProjOracle proj(c.proj + " " + ProjOracle::Ellipsoid(c.a, c.inverseFlattening));
        for (int i = 0; i <= kSteps; ++i) {
            for (int j = 0; j <= kSteps; ++j) {
                const double latitude = c.south + (c.north - c.south) * i / kSteps;
                const double longitude = c.west + (c.east - c.west) * j / kSteps;
                SCOPED_TRACE(testing::Message() << latitude << " " << longitude);
                const CGeoPos position{Radians(latitude), Radians(longitude)};

                CPoint2D ours;
                GeoToProjected(ours, position, system);
                const auto expected = proj.Forward(position.longitude, position.latitude, 0.0);
                EXPECT_NEAR(ours.x, expected[0], kMillimetre);
                EXPECT_NEAR(ours.y, expected[1], kMillimetre);

                CGeoPos fromProjGrid;
                ProjectedToGeo(fromProjGrid, CPoint2D{expected[0], expected[1]}, system);
                CGeoPos wrapped = fromProjGrid;
                // Both return longitudes in (-180, 180]; the position may
                // have been given beyond 180 degrees east.
                if (wrapped.longitude - position.longitude > kTestPi) wrapped.longitude -= 2.0 * kTestPi;
                if (wrapped.longitude - position.longitude < -kTestPi) wrapped.longitude += 2.0 * kTestPi;
                EXPECT_LT(GroundOffset(wrapped, position, c.a), kMillimetre);

                CGeoPos roundTrip;
                ProjectedToGeo(roundTrip, ours, system);
                EXPECT_GT(roundTrip.longitude, -kTestPi);
                EXPECT_LE(roundTrip.longitude, kTestPi);
                if (roundTrip.longitude - position.longitude < -kTestPi) roundTrip.longitude += 2.0 * kTestPi;
                EXPECT_LT(GroundOffset(roundTrip, position, c.a), kMillimetre);
            }
        }
    }
}

// The RD polynomials against the rigorous grid (EPSG:4289 Amersfoort ->
// EPSG:28992 Amersfoort / RD New): both sides are on the Amersfoort datum
// (RD-OLD, Bessel 1841), so no datum step lies between them. At the origin
// and at (52 N, 5 E) they agree to the millimetre.
TEST(MapProjectionsProj, RDAgreesWithProjAtItsOriginAndAtFiftyTwoNorthFiveEast)
{
    PJ_CONTEXT* context = proj_context_create();
    PJ* rd = proj_create_crs_to_crs(context, "EPSG:4289", "EPSG:28992", nullptr);
    ASSERT_NE(rd, nullptr);
    const struct { const char* name; double latitude, longitude; } rows[] = {
        {"origin", Dms(52, 9, 22.178), Dms(5, 23, 15.5)},
        {"52 N 5 E", 52.0, 5.0},
    };
    const CCoordinateSystem unused{};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // EPSG:4289 takes latitude, longitude in degrees.
        const PJ_COORD expected = proj_trans(rd, PJ_FWD, proj_coord(row.latitude, row.longitude, 0.0, 0.0));
        CPoint2D ours;
        GeoToRD(ours, CGeoPos{Radians(row.latitude), Radians(row.longitude)}, unused);
        EXPECT_NEAR(ours.x, expected.xy.x, kMillimetre);
        EXPECT_NEAR(ours.y, expected.xy.y, kMillimetre);
    }
    proj_destroy(rd);
    proj_context_destroy(context);
}

// The two RD polynomial sets are separate approximations, not exact
// inverses of each other; over the Netherlands a round trip still comes back
// within a millimetre.
TEST(MapProjectionsProj, RDRoundTripsOverTheNetherlands)
{
    const CCoordinateSystem unused{};
    const double bessel = 6377397.155;
    for (double latitude = 50.75; latitude <= 53.5; latitude += 0.25) {
        for (double longitude = 3.5; longitude <= 7.25; longitude += 0.25) {
            SCOPED_TRACE(testing::Message() << latitude << " " << longitude);
            const CGeoPos position{Radians(latitude), Radians(longitude)};
            CPoint2D grid;
            GeoToRD(grid, position, unused);
            CGeoPos back;
            RDToGeo(back, grid, unused);
            EXPECT_LT(GroundOffset(back, position, bessel), kMillimetre);
        }
    }
}
