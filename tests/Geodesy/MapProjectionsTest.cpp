// MapProjectionsTest.cpp: the projection formulas against published worked
// examples, and the edge cases of each kind.
//
// Expected values are transcribed from
//  - IOGP Publication 373-7-2, Geomatics Guidance Note 7 part 2, "Coordinate
//    Conversions and Transformations including Formulas", the worked example
//    of each method (cited per row), and
//  - J. P. Snyder, "Map Projections: A Working Manual", USGS Professional
//    Paper 1395 (1987), Appendix A numerical examples (cited per row).
// Our projections have no false origin, so the published false easting and
// northing are subtracted; where the published method has a scale factor our
// formula lacks (Mercator variant A), the offsets are divided by it; US
// survey feet are converted to metres (1200/3937 m).
//
// Tolerances: Snyder carries about eight significant digits through his
// hand-computed steps, so his results agree with rigorous ones (PROJ's) to
// about a decimetre: kSnyderTolerance. The guidance note prints centimetres;
// its transverse Mercator figures (E 577274.99, N 69740.50) differ from the
// rigorous values (PROJ: 577274.984, 69740.492) by up to 8 mm, so the
// examples are held to a centimetre: kIogpTolerance. PROJ checks every kind
// to the millimetre over whole areas (MapProjectionsProjTest.cpp).
#include "QvLibC/Geodesy/QvMapProjections.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geodesy/QvEllipsoidSeries.h"
#include "tests/Geodesy/GeodesyTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr double kUsSurveyFoot = 1200.0 / 3937.0;   // metres
constexpr double kSnyderTolerance = 0.1;   // metres
constexpr double kIogpTolerance = 0.01;    // metres

// Ellipsoids of the examples.
constexpr double kClarke1866A = 6378206.4;
constexpr double kClarke1866SnyderE2 = 0.00676866;   // Snyder's rounded e^2
constexpr double kClarke1866Iogp = 294.97870;          // IOGP's 1/f
constexpr double kInternational1924A = 6378388.0;
constexpr double kInternational1924SnyderE2 = 0.00672267;
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84Rf = 298.257223563;

struct PublishedExample {
    const char* name;
    double a;
    double inverseFlattening;
    std::function<void(CCoordinateSystem&, const CDatum*)> build;
    double latitudeDeg;
    double longitudeDeg;
    double x;          // metres from the projection's own origin
    double y;
    double tolerance;  // metres
};

const PublishedExample kExamples[] = {
    // Snyder p. 266-267, Mercator (ellipsoid): Clarke 1866, central meridian
    // 180 W, 35 N 75 W -> x = 11,688,673.7 m, y = 4,139,145.6 m.
    {"Snyder Mercator", kClarke1866A, CTestDatum::InverseFlatteningFromE2(kClarke1866SnyderE2),
     [](CCoordinateSystem& s, const CDatum* d) { MakeMercatorCoordinateSystem(s, Radians(-180.0), d); },
     35.0, -75.0, 11688673.7, 4139145.6, kSnyderTolerance},
    // IOGP 7-2, Mercator (variant A), EPSG 9804, Makassar / NEIEZ: Bessel
    // 1841, longitude of origin 110 E, k0 0.997, FE 3900000, FN 900000;
    // 3 S 120 E -> E 5009726.58, N 569150.82. Our Mercator has k0 = 1.
    {"IOGP Mercator variant A", 6377397.155, 299.15281,
     [](CCoordinateSystem& s, const CDatum* d) { MakeMercatorCoordinateSystem(s, Radians(110.0), d); },
     -3.0, 120.0, (5009726.58 - 3900000.0) / 0.997, (569150.82 - 900000.0) / 0.997,
     kIogpTolerance / 0.997},
    // Snyder p. 269, Transverse Mercator (ellipsoid): Clarke 1866, k0 0.9996,
    // origin 0 N 75 W; 40 30' N 73 30' W -> x = 127,106.5 m, y = 4,484,124.4 m.
    {"Snyder transverse Mercator", kClarke1866A, CTestDatum::InverseFlatteningFromE2(kClarke1866SnyderE2),
     [](CCoordinateSystem& s, const CDatum* d) {
         MakeTransverseMercatorCoordinateSystem(s, 0.9996, 0.0, Radians(-75.0), d);
     },
     40.5, -73.5, 127106.5, 4484124.4, kSnyderTolerance},
    // IOGP 7-2, Transverse Mercator, EPSG 9807, OSGB 1936 / British National
    // Grid: Airy 1830, origin 49 N 2 W, k0 0.9996012717, FE 400000,
    // FN -100000; 50 30' N 0 30' E -> E 577274.99, N 69740.50.
    {"IOGP transverse Mercator", 6377563.396, 299.3249646,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakeTransverseMercatorCoordinateSystem(s, 0.9996012717, Radians(49.0), Radians(-2.0), d);
     },
     50.5, 0.5, 577274.99 - 400000.0, 69740.50 + 100000.0, kIogpTolerance},
    // Snyder p. 296, Lambert conformal conic (ellipsoid): Clarke 1866,
    // parallels 33 N and 45 N, origin 23 N 96 W; 35 N 75 W ->
    // x = 1,894,410.9 m, y = 1,564,649.5 m.
    {"Snyder Lambert conformal conic", kClarke1866A, CTestDatum::InverseFlatteningFromE2(kClarke1866SnyderE2),
     [](CCoordinateSystem& s, const CDatum* d) {
         MakeLambertConformalConicCoordinateSystem(s, Radians(33.0), Radians(45.0), Radians(23.0),
                                                   Radians(-96.0), d);
     },
     35.0, -75.0, 1894410.9, 1564649.5, kSnyderTolerance},
    // IOGP 7-2, Lambert conic conformal (2SP), EPSG 9802, NAD27 / Texas South
    // Central: Clarke 1866, false origin 27 50' N 99 W, parallels 28 23' N and
    // 30 17' N, EF 2000000 US ft; 28 30' N 96 W -> E 2963503.91 ftUS,
    // N 254759.80 ftUS.
    {"IOGP Lambert conformal conic 2SP", kClarke1866A, kClarke1866Iogp,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakeLambertConformalConicCoordinateSystem(s, Radians(Dms(28, 23, 0)), Radians(Dms(30, 17, 0)),
                                                   Radians(Dms(27, 50, 0)), Radians(-99.0), d);
     },
     28.5, -96.0, (2963503.91 - 2000000.0) * kUsSurveyFoot, 254759.80 * kUsSurveyFoot,
     kIogpTolerance},
    // IOGP 7-2, Lambert conic conformal (1SP), EPSG 9801, JAD2001 / Jamaica
    // Metric Grid: Clarke 1866, origin 18 N 77 W, k0 1, FE 250000, FN 150000;
    // 17 55' 55.80" N 76 56' 37.26" W -> E 255966.58, N 142493.51. One
    // standard parallel at the origin with k0 = 1 is the tangent cone.
    {"IOGP Lambert conformal conic 1SP", kClarke1866A, kClarke1866Iogp,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakeLambertConformalConicCoordinateSystem(s, Radians(18.0), Radians(18.0), Radians(18.0),
                                                   Radians(-77.0), d);
     },
     Dms(17, 55, 55.80), -Dms(76, 56, 37.26), 255966.58 - 250000.0, 142493.51 - 150000.0,
     kIogpTolerance},
    // Snyder p. 315, polar stereographic (ellipsoid, south): International
    // 1924, true scale at 71 S, central meridian 100 W; 75 S 150 E ->
    // x = -1,540,033.6 m, y = -560,526.4 m.
    {"Snyder polar stereographic", kInternational1924A,
     CTestDatum::InverseFlatteningFromE2(kInternational1924SnyderE2),
     [](CCoordinateSystem& s, const CDatum* d) {
         MakePolarStereographicCoordinateSystem(s, 1.0, Radians(-71.0), Radians(-100.0), d);
     },
     -75.0, 150.0, -1540033.6, -560526.4, kSnyderTolerance},
    // IOGP 7-2, Polar Stereographic (variant A), EPSG 9810, WGS 84 / UPS
    // North: k0 0.994 at the pole, longitude of origin 0, FE = FN = 2000000;
    // 73 N 44 E -> E 3320416.75, N 632668.43.
    {"IOGP polar stereographic variant A", kWgs84A, kWgs84Rf,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakePolarStereographicCoordinateSystem(s, 0.994, Radians(90.0), 0.0, d);
     },
     73.0, 44.0, 3320416.75 - 2000000.0, 632668.43 - 2000000.0, kIogpTolerance},
    // IOGP 7-2, Polar Stereographic (variant B), EPSG 9829, WGS 84 /
    // Australian Antarctic Polar Stereographic: standard parallel 71 S,
    // longitude of origin 70 E, FE = FN = 6000000; 75 S 120 E ->
    // E 7255380.79, N 7053389.56.
    {"IOGP polar stereographic variant B", kWgs84A, kWgs84Rf,
     [](CCoordinateSystem& s, const CDatum* d) {
         MakePolarStereographicCoordinateSystem(s, 1.0, Radians(-71.0), Radians(70.0), d);
     },
     -75.0, 120.0, 7255380.79 - 6000000.0, 7053389.56 - 6000000.0, kIogpTolerance},
};

} // namespace

TEST(MapProjections, PublishedWorkedExamples)
{
    for (const PublishedExample& example : kExamples) {
        SCOPED_TRACE(example.name);
        const CTestDatum datum(example.a, example.inverseFlattening);
        CCoordinateSystem system;
        example.build(system, datum.Datum());
        const CGeoPos position{Radians(example.latitudeDeg), Radians(example.longitudeDeg)};

        CPoint2D grid;
        GeoToProjected(grid, position, system);
        EXPECT_NEAR(grid.x, example.x, example.tolerance);
        EXPECT_NEAR(grid.y, example.y, example.tolerance);

        // And back from the published grid coordinates, to the same
        // tolerance on the ground.
        CGeoPos back;
        ProjectedToGeo(back, CPoint2D{example.x, example.y}, system);
        const double angleTolerance = example.tolerance / example.a;
        EXPECT_NEAR(back.latitude, position.latitude, angleTolerance);
        EXPECT_NEAR(back.longitude * std::cos(position.latitude),
                    position.longitude * std::cos(position.latitude), angleTolerance);
    }
}

// RD: the Dutch grid's own approximation polynomials. At (52 N, 5 E) on
// Amersfoort (Bessel 1841), PROJ's EPSG:4289 -> EPSG:28992 ("Amersfoort / RD
// New", the rigorous oblique stereographic "sterea") gives x 128383.4745,
// y 445698.8043; both sides are on the Amersfoort datum, so there is no datum
// step between them.
TEST(MapProjections, RDAtItsOriginAndAtFiftyTwoNorthFiveEast)
{
    const CCoordinateSystem unused{};
    const CGeoPos origin{0.9102967269708094, 0.0940320375215393};
    CPoint2D grid;
    GeoToRD(grid, origin, unused);
    EXPECT_EQ(grid.x, 155000.0);
    EXPECT_EQ(grid.y, 463000.0);
    CGeoPos back;
    RDToGeo(back, CPoint2D{155000.0, 463000.0}, unused);
    EXPECT_EQ(back.latitude, origin.latitude);
    EXPECT_EQ(back.longitude, origin.longitude);

    const CGeoPos amersfoort{Radians(52.0), Radians(5.0)};
    GeoToRD(grid, amersfoort, unused);
    EXPECT_NEAR(grid.x, 128383.4745, kMillimetre);
    EXPECT_NEAR(grid.y, 445698.8043, kMillimetre);
    RDToGeo(back, grid, unused);
    const double bessel = 6377397.155;
    EXPECT_NEAR(back.latitude, amersfoort.latitude, kMillimetre / bessel);
    EXPECT_NEAR(back.longitude, amersfoort.longitude, kMillimetre / bessel / std::cos(amersfoort.latitude));
}

// IOGP 7-2, Oblique Stereographic, EPSG 9809, Amersfoort / RD New: 53 N 6 E
// -> E 196105.283, N 557057.739. The RD polynomials approximate that
// projection; 130 km from the origin they still agree to the published
// millimetre.
TEST(MapProjections, RDPolynomialsFollowTheRigorousGrid)
{
    const CCoordinateSystem unused{};
    CPoint2D grid;
    GeoToRD(grid, CGeoPos{Radians(53.0), Radians(6.0)}, unused);
    EXPECT_NEAR(grid.x, 196105.283, 0.0005 + kMillimetre);
    EXPECT_NEAR(grid.y, 557057.739, 0.0005 + kMillimetre);
}

TEST(MapProjections, MercatorEdgeCases)
{
    const CTestDatum wgs84(kWgs84A, kWgs84Rf);
    CCoordinateSystem system;
    MakeMercatorCoordinateSystem(system, 0.0, wgs84.Datum());

    CPoint2D grid;
    GeoToMercator(grid, CGeoPos{0.0, 3.5}, system);
    EXPECT_EQ(grid.y, 0.0);
    // 3.5 rad east is 2.78 rad west: the longitude difference is wrapped.
    EXPECT_NEAR(grid.x, (3.5 - 2.0 * kTestPi) * kWgs84A, kMillimetre);
    CGeoPos back;
    MercatorToGeo(back, grid, system);
    EXPECT_NEAR(back.longitude, 3.5 - 2.0 * kTestPi, 1e-15);
    EXPECT_EQ(back.latitude, 0.0);
    EXPECT_EQ(MercatorY(0.0, wgs84.Ellipsoid()), 0.0);
    EXPECT_NEAR(MercatorY(0.3, wgs84.Ellipsoid()), -MercatorY(-0.3, wgs84.Ellipsoid()), 1e-9);
}

TEST(MapProjections, TransverseMercatorOriginIsZero)
{
    const CTestDatum wgs84(kWgs84A, kWgs84Rf);
    CCoordinateSystem system;
    MakeTransverseMercatorCoordinateSystem(system, 0.9996, Radians(49.0), Radians(-2.0), wgs84.Datum());
    CPoint2D grid;
    GeoToTransverseMercator(grid, CGeoPos{system.lat0, system.long0}, system);
    EXPECT_EQ(grid.x, 0.0);
    EXPECT_EQ(grid.y, 0.0);
}

TEST(MapProjections, EquidistantCylindricalWrapsTheLongitudeDifference)
{
    const CTestDatum wgs84(kWgs84A, kWgs84Rf);
    CCoordinateSystem system;
    MakeEquidistantCylindricalCoordinateSystem(system, Radians(30.0), 0.5, wgs84.Datum());
    const double expected = -kTestPi * kWgs84A * system.parallelScale;
    const struct { const char* name; double difference; } rows[] = {
        {"exactly pi", kTestPi}, {"exactly -pi", -kTestPi}, {"three pi", 3.0 * kTestPi},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CPoint2D grid;
        GeoToEquidistantCylindrical(grid, CGeoPos{0.2, 0.5 + row.difference}, system);
        EXPECT_NEAR(grid.x, expected, 1e-6);
        EXPECT_EQ(grid.y, 0.2 * kWgs84A);
    }
    // No endless wrapping loop for a longitude that is not a number.
    CPoint2D grid;
    GeoToEquidistantCylindrical(grid, CGeoPos{0.2, std::numeric_limits<double>::infinity()}, system);
    EXPECT_TRUE(std::isnan(grid.x));
    GeoToEquidistantCylindrical(grid, CGeoPos{0.2, 1e300}, system);
    EXPECT_TRUE(std::isfinite(grid.x));
    EXPECT_LE(std::fabs(grid.x), kTestPi * kWgs84A);
}

// A central meridian at 177 degrees east (Fiji): a position 2 degrees east
// of the antimeridian, given as 179 W or as 181 E, projects to the same grid
// point near the origin, and the inverse gives 179 W back, in (-180, 180].
TEST(MapProjections, PositionsAcrossTheAntimeridianProjectAlikeInEveryKind)
{
    const CTestDatum wgs84(kWgs84A, kWgs84Rf);
    const double long0 = Radians(177.0);
    const struct {
        const char* name;
        std::function<void(CCoordinateSystem&)> build;
        double latitude;   // degrees
    } rows[] = {
        {"Mercator", [&](CCoordinateSystem& s) { MakeMercatorCoordinateSystem(s, long0, wgs84.Datum()); }, -17.0},
        {"transverse Mercator",
         [&](CCoordinateSystem& s) { MakeTransverseMercatorCoordinateSystem(s, 0.9996, 0.0, long0, wgs84.Datum()); },
         -17.0},
        {"equidistant cylindrical",
         [&](CCoordinateSystem& s) { MakeEquidistantCylindricalCoordinateSystem(s, Radians(-17.0), long0, wgs84.Datum()); },
         -17.0},
        {"Lambert conformal conic",
         [&](CCoordinateSystem& s) {
             MakeLambertConformalConicCoordinateSystem(s, Radians(-35.0), Radians(-45.0), Radians(-40.0), long0,
                                                       wgs84.Datum());
         },
         -40.0},
        {"oblique stereographic",
         [&](CCoordinateSystem& s) {
             MakeObliqueStereographicCoordinateSystem(s, 0.9999, Radians(-17.0), long0, wgs84.Datum());
         },
         -17.0},
        {"polar stereographic south",
         [&](CCoordinateSystem& s) { MakePolarStereographicCoordinateSystem(s, 1.0, Radians(-71.0), long0, wgs84.Datum()); },
         -75.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CCoordinateSystem system;
        row.build(system);
        CPoint2D west;
        CPoint2D east;
        GeoToProjected(west, CGeoPos{Radians(row.latitude), Radians(-179.0)}, system);
        GeoToProjected(east, CGeoPos{Radians(row.latitude), Radians(181.0)}, system);
        EXPECT_NEAR(west.x, east.x, kMillimetre);
        EXPECT_NEAR(west.y, east.y, kMillimetre);
        EXPECT_GT(west.x, 0.0);                  // east of the central meridian
        EXPECT_LT(std::fabs(west.x), 1.0e6);     // 4 degrees of longitude, not round the world

        CGeoPos back;
        ProjectedToGeo(back, west, system);
        EXPECT_NEAR(back.longitude, Radians(-179.0), 1e-9);
        EXPECT_NEAR(back.latitude, Radians(row.latitude), 1e-9);
    }
    // West of the central meridian the inverse stays east of the antimeridian.
    CCoordinateSystem tm;
    MakeTransverseMercatorCoordinateSystem(tm, 0.9996, 0.0, long0, wgs84.Datum());
    CPoint2D grid;
    GeoToProjected(grid, CGeoPos{Radians(-17.0), Radians(175.0)}, tm);
    CGeoPos back;
    ProjectedToGeo(back, grid, tm);
    EXPECT_NEAR(back.longitude, Radians(175.0), 1e-9);
}

TEST(MapProjections, ObliqueStereographicNearItsOrigin)
{
    const CTestDatum bessel(6377397.155, 299.1528128);
    CCoordinateSystem system;
    MakeObliqueStereographicCoordinateSystem(system, 0.9999079, Radians(52.156160556), Radians(5.387638889),
                                             bessel.Datum());
    CGeoPos position;
    ObliqueStereographicToGeo(position, CPoint2D{5e-7, -5e-7}, system);
    EXPECT_EQ(position.longitude, system.long0);
    EXPECT_EQ(position.latitude, LatitudeFromConformal(system.chi1, bessel.Ellipsoid()));
    EXPECT_NEAR(position.latitude, system.lat1, 1e-12);
}

TEST(MapProjections, OrthographicIsNotImplemented)
{
    const CTestDatum wgs84(kWgs84A, kWgs84Rf);
    CCoordinateSystem system;
    MakeOrthographicCoordinateSystem(system, 0.5, 0.1, wgs84.Datum());
    CPoint2D grid;
    CGeoPos position;
    try {
        GeoToProjected(grid, CGeoPos{0.5, 0.1}, system);
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_STREQ(e.Message().Text(), "GeoToOrthographic: not implemented");
    }
    try {
        ProjectedToGeo(position, CPoint2D{}, system);
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_STREQ(e.Message().Text(), "OrthographicToGeo: not implemented");
    }
}

TEST(MapProjections, DispatchRefusesRecordsWithoutAProjection)
{
    const CTestDatum wgs84(kWgs84A, kWgs84Rf);
    CCoordinateSystem mercator;
    MakeMercatorCoordinateSystem(mercator, 0.0, wgs84.Datum());
    CCoordinateSystem noDatum = mercator;
    noDatum.datum = nullptr;
    CCoordinateSystem kindNine = mercator;
    kindNine.kind = static_cast<ProjectionKind>(9);
    CCoordinateSystem geographic = mercator;
    geographic.type = CoordinateSystemType::Geographic;
    const struct { const char* name; const CCoordinateSystem& system; } rows[] = {
        {"all-zero record (a reset calibration's)", CCoordinateSystem{}},
        {"kind 9", kindNine},
        {"type Geographic", geographic},
        {"no datum", noDatum},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CPoint2D grid;
        GeoToProjected(grid, CGeoPos{0.5, 0.1}, row.system);
        EXPECT_TRUE(std::isnan(grid.x) && std::isnan(grid.y));
        CGeoPos position;
        ProjectedToGeo(position, CPoint2D{1000.0, 1000.0}, row.system);
        EXPECT_TRUE(std::isnan(position.latitude) && std::isnan(position.longitude));
    }
    // RD needs no datum of its own.
    CCoordinateSystem rd{};
    rd.type = CoordinateSystemType::Projection;
    rd.kind = ProjectionKind::RD;
    CPoint2D grid;
    GeoToProjected(grid, CGeoPos{0.9102967269708094, 0.0940320375215393}, rd);
    EXPECT_EQ(grid.x, 155000.0);
}
