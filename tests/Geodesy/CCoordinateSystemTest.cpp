// CCoordinateSystemTest.cpp: builders, the local horizontal frame, equality
// and names of coordinate systems.
#include "QvLibC/Geodesy/QvCoordinateSystem.h"

#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvEllipsoidTable.h"
#include "QvLibC/Geometry/QvMatrixTransforms.h"
#include "tests/Geodesy/GeodesyTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fixture for the tests that need the geodetic database. The base class supplies GeodeticDatabase,
// which Datum() searches, and the tests use the published WGS84Datum, WGS84Ellipsoid and
// RDOldDatum. Tests that need no database, or need it to be absent, use plain TEST instead.
class CCoordinateSystemTest : public GeodesyLibraryTest {
protected:
    const CDatum* Datum(const char* code) const
    {
        // The error code is not looked at, since a null result already tells of failure.
        int32_t error = 0;
        // Level 3 admits datums of classes 1 to 3, so the lookup does not fail because of a
        // datum's class.
        const CDatum* datum = GeodeticDatabase->DatumTable()->FindByCode(code, 3, error);
        // EXPECT rather than ASSERT, because ASSERT_NE can only be used in a function returning
        // void. After a failure the caller therefore goes on with a null pointer.
        EXPECT_NE(datum, nullptr) << code;
        return datum;
    }
};

} // namespace

// At this origin the sines are 0 and the cosines 1, so the expected matrix can be written down by
// hand. The origin itself lies at (a, 0, 0) in geocentric axes.
TEST_F(CCoordinateSystemTest, HorizontalFrameAtLatitudeZeroLongitudeZero)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, CGeoPos3{0.0, 0.0, 0.0});
    EXPECT_EQ(frame.type, CoordinateSystemType::Horizontal);
    EXPECT_EQ(frame.kind, ProjectionKind::Unknown);
    EXPECT_EQ(frame.datum, WGS84Datum);
    // Rotation rows: x (north) -> (0, 0, 1), y (east) -> (0, -1, 0), z (up) -> (1, 0, 0).
    const double rotation[3][3] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_DOUBLE_EQ(frame.fromLocal.m[row][column], rotation[row][column]) << row << column;
    // Row 3 holds the translation, because points are row vectors here: the frame's origin in
    // geocentric metres, which at height 0 on the equator is the semi-major axis along X.
    EXPECT_EQ(frame.fromLocal.m[3][0], WGS84Ellipsoid->a);
    EXPECT_EQ(frame.fromLocal.m[3][1], 0.0);
    EXPECT_EQ(frame.fromLocal.m[3][2], 0.0);

    CPoint3D local;
    // The opposite direction: the geocentric position of the origin must come back as local (0, 0,
    // 0), to within a nanometre.
    TransformPoint3D(local, CPoint3D{WGS84Ellipsoid->a, 0.0, 0.0}, frame.toLocal);
    EXPECT_NEAR(local.x, 0.0, 1e-9);
    EXPECT_NEAR(local.y, 0.0, 1e-9);
    EXPECT_NEAR(local.z, 0.0, 1e-9);
}

TEST_F(CCoordinateSystemTest, HorizontalFrameAxesInTheProgramGeocentricFrame)
{
    // North, east and up of the frame, in program geocentric axes (Y towards
    // 90 degrees west), at a few origins.
    const struct { const char* name; double latitude, longitude, height; } origins[] = {
        {"Amsterdam", 52.37, 4.9, 10.0}, {"Sydney", -33.87, 151.21, 0.0}, {"Lima", -12.05, -77.04, 150.0},
    };
    for (const auto& o : origins) {
        SCOPED_TRACE(o.name);
        const double phi = Radians(o.latitude);
        const double lam = Radians(o.longitude);
        CCoordinateSystem frame;
        MakeHorizontalCoordinateSystem(frame, CGeoPos3{phi, lam, o.height});
        // The origin is stored in lat1, long0 and height as given, in radians and metres, so exact
        // comparison is right.
        EXPECT_EQ(frame.lat1, phi);
        EXPECT_EQ(frame.long0, lam);
        EXPECT_EQ(frame.height, o.height);
        // The usual north, east and up vectors with the sign of Y reversed. East is normally (-sin
        // lam, cos lam, 0), for instance, and becomes (-sin lam, -cos lam, 0). With phi = lam = 0
        // the rows are those of the test above.
        const double axes[3][3] = {
            {-std::sin(phi) * std::cos(lam), std::sin(phi) * std::sin(lam), std::cos(phi)},
            {-std::sin(lam), -std::cos(lam), 0.0},
            {std::cos(phi) * std::cos(lam), -std::cos(phi) * std::sin(lam), std::sin(phi)},
        };
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(frame.fromLocal.m[row][column], axes[row][column], 1e-15) << row << column;
        CMatrix4 product;
        // fromLocal followed by toLocal must give the identity. Only columns 0 to 2 are compared,
        // as column 3 of an affine matrix is constant. The tolerance is wider than for the axes
        // because row 3 is in metres, where terms of about 6.4e6 cancel and leave rounding errors
        // near 1e-9.
        MultiplyAffineMatrices(product, frame.fromLocal, frame.toLocal);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(product.m[row][column], row == column ? 1.0 : 0.0, 1e-8) << row << column;
    }
}

TEST_F(CCoordinateSystemTest, MercatorAndTransverseMercatorBuilders)
{
    CCoordinateSystem mercator;
    mercator.k0 = 5.0;   // the builder starts from a zero record
    MakeMercatorCoordinateSystem(mercator, 0.0, WGS84Datum);
    EXPECT_EQ(mercator.type, CoordinateSystemType::Projection);
    EXPECT_EQ(mercator.kind, ProjectionKind::Mercator);
    EXPECT_EQ(mercator.datum, WGS84Datum);
    EXPECT_EQ(mercator.k0, 0.0);

    CCoordinateSystem tm;
    MakeTransverseMercatorCoordinateSystem(tm, 0.9996, 0.0, Radians(3.0), WGS84Datum);
    EXPECT_EQ(tm.kind, ProjectionKind::TransverseMercator);
    EXPECT_EQ(tm.k0, 0.9996);
    EXPECT_EQ(tm.long0, Radians(3.0));
    // The meridian arc from the equator to latitude 0 has no length.
    EXPECT_EQ(tm.m0, 0.0);   // Lat0 = 0

    // M0 of a non-zero Lat0: the meridian arc from the equator to 49 N on
    // Airy 1830, 5429228.602 m (IOGP Guidance Note 7-2, Transverse Mercator
    // example: M0 = 5429228.60 m).
    const CTestDatum airy(6377563.396, 299.3249646);
    MakeTransverseMercatorCoordinateSystem(tm, 0.9996012717, Radians(49.0), Radians(-2.0), airy.Datum());
    // The reference value is rounded to centimetres, so half a centimetre is the closest agreement
    // that can be asked.
    EXPECT_NEAR(tm.m0, 5429228.60, 0.005);
}

TEST_F(CCoordinateSystemTest, RDRecordHasOnlyItsKindAndDatum)
{
    CCoordinateSystem rd;
    MakeRDCoordinateSystem(rd);
    // Value-initialised, then given just three fields, so a parameter that the builder sets
    // besides these makes the records differ.
    CCoordinateSystem expected{};
    expected.type = CoordinateSystemType::Projection;
    expected.kind = ProjectionKind::RD;
    expected.datum = RDOldDatum;
    ExpectSameRecord(rd, expected);
    EXPECT_STREQ(rd.datum->code, "RD-OLD");
}

// Equality looks at the type, the kind and the parameters which that kind uses. The datum is not
// part of it, as the first row shows with two different datums.
TEST_F(CCoordinateSystemTest, EqualityByTypeKindAndParameters)
{
    CCoordinateSystem tmWgs;
    CCoordinateSystem tmEuropean;
    MakeTransverseMercatorCoordinateSystem(tmWgs, 0.9996, 0.0, Radians(3.0), WGS84Datum);
    MakeTransverseMercatorCoordinateSystem(tmEuropean, 0.9996, 0.0, Radians(3.0), Datum("EUR-A"));
    CCoordinateSystem mercator0;
    CCoordinateSystem mercatorHalf;
    MakeMercatorCoordinateSystem(mercator0, 0.0, WGS84Datum);
    MakeMercatorCoordinateSystem(mercatorHalf, 0.5, WGS84Datum);
    CCoordinateSystem rdA;
    CCoordinateSystem rdB;
    MakeRDCoordinateSystem(rdA);
    MakeRDCoordinateSystem(rdB);
    rdB.k0 = 7.0;   // fields RD does not use are not compared
    CCoordinateSystem horizontalA;
    CCoordinateSystem horizontalB;
    MakeHorizontalCoordinateSystem(horizontalA, CGeoPos3{0.9, 0.1, 5.0});
    // One metre of height is the sole difference from horizontalA, and it is enough to make the
    // two unequal.
    MakeHorizontalCoordinateSystem(horizontalB, CGeoPos3{0.9, 0.1, 6.0});
    CCoordinateSystem lccA;
    CCoordinateSystem lccB;
    MakeLambertConformalConicCoordinateSystem(lccA, 0.5, 0.6, 0.4, 0.1, WGS84Datum);
    // Lat0 is 0.45 rad against 0.4; the standard parallels, Long0 and datum are the same.
    MakeLambertConformalConicCoordinateSystem(lccB, 0.5, 0.6, 0.45, 0.1, WGS84Datum);
    CCoordinateSystem geographicA{};
    CCoordinateSystem geographicB{};
    // A value-initialised record has type 0, which is Geographic. Such a record has no projection
    // parameters, so this longitude must not count.
    geographicB.long0 = 1.0;

    // The rows hold references, so the records above must stay alive and unchanged until the loop
    // has ended.
    const struct {
        const char* name;
        const CCoordinateSystem& a;
        const CCoordinateSystem& b;
        bool equal;
    } rows[] = {
        {"transverse Mercator, datums differ", tmWgs, tmEuropean, true},
        {"Mercator against transverse Mercator", mercator0, tmWgs, false},
        {"two RD records", rdA, rdB, true},
        {"Mercator Long0 0 and 0.5", mercator0, mercatorHalf, false},
        {"Mercator with itself", mercator0, mercator0, true},
        {"horizontal, heights differ", horizontalA, horizontalB, false},
        {"Lambert, Lat0 differs", lccA, lccB, false},
        {"geographic records ignore parameters", geographicA, geographicB, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CoordinateSystemsEqual(row.a, row.b), row.equal);
        // The same pair the other way round: equality must be symmetric.
        EXPECT_EQ(CoordinateSystemsEqual(row.b, row.a), row.equal);
    }
}

// The numbers are written out instead of the enumerators, so renumbering an enum shows up here.
// Values past the last enumerator must give "Invalid" and not read beyond a table.
TEST(CCoordinateSystem, TypeAndKindNames)
{
    const struct { uint32_t type; const char* name; } types[] = {
        {0, "Geographic"}, {1, "Global"}, {2, "Horizontal"}, {3, "Projection"}, {4, "Invalid"},
        {0xFFFFFFFF, "Invalid"},
    };
    for (const auto& row : types) {
        SCOPED_TRACE(row.type);
        EXPECT_STREQ(CoordinateSystemTypeName(static_cast<CoordinateSystemType>(row.type)).Text(), row.name);
    }
    // 9 is the first value past the last kind. 0x80000000 would be negative as a signed 32-bit
    // number, so it catches a range test that checks only the upper bound on a signed value.
    const struct { uint32_t kind; const char* name; } kinds[] = {
        {0, "Unknown"}, {1, "Mercator"}, {2, "Transverse mercator"}, {3, "Equidistant cylindrical"},
        {4, "Lambert conformal conic"}, {5, "Orthographic"}, {6, "Oblique Stereographic"}, {7, "RD"},
        {8, "Polar Stereographic"}, {9, "Invalid"}, {0x80000000, "Invalid"},
    };
    for (const auto& row : kinds) {
        SCOPED_TRACE(row.kind);
        EXPECT_STREQ(ProjectionKindName(static_cast<ProjectionKind>(row.kind)), row.name);
    }
}

// Plain TEST, because the last part depends on the fixture's database not being there.
TEST(CCoordinateSystem, BuildersWithoutAnEllipsoidGiveNaNNotACrash)
{
    CCoordinateSystem system;
    // Lat0 is not zero, so M0 is a real meridian arc and needs the ellipsoid that the null datum
    // cannot give.
    MakeTransverseMercatorCoordinateSystem(system, 1.0, 0.5, 0.0, nullptr);
    EXPECT_TRUE(std::isnan(system.m0));
    MakeLambertConformalConicCoordinateSystem(system, 0.5, 0.6, 0.4, 0.0, nullptr);
    EXPECT_TRUE(std::isnan(system.rho0));
    // Without the geodetic database there is no WGS 84 datum to build on.
    MakeHorizontalCoordinateSystem(system, CGeoPos3{});
    EXPECT_EQ(system.datum, nullptr);
    // The X of the origin depends on the ellipsoid's size, so the missing datum shows up as NaN in
    // the translation row.
    EXPECT_TRUE(std::isnan(system.fromLocal.m[3][0]));
}
