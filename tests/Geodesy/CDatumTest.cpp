// CDatumTest.cpp: datum records, their matrices and the transformation
// through WGS 84: the rotation-sign convention, the WGS 84-identical
// shortcut, equivalence, and a cross-check of seven-parameter datums against
// PROJ's coordinate-frame Helmert with exact rotations.
#include "QvLibC/Geodesy/QvDatum.h"
#include "tests/Geodesy/GeodesyTestSupport.h"
#include "QvLibC/Geodesy/QvEllipsoidTable.h"
#include "QvLibC/Geodesy/QvGeocentric.h"
#include "QvLibC/Geometry/QvMatrixTransforms.h"

#include "tests/Geodesy/ProjOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// One arc second is pi / (180 * 3600) radians. The expected values below are built from it, so
// they do not depend on the library's own conversion.
constexpr double kArcSecond = 4.84813681109536e-06;   // radians


// Parameters as a datum publication prints them: shifts in metres, rotations in arc seconds
// (coordinate-frame sign), scale change in parts per million. The field order is the argument
// order of FromPublished, and the tables below rely on it through positional braces. Published{}
// sets all seven to zero, meaning no shift.
struct Published { double tX, tY, tZ, rX, rY, rZ, ds; };

// A fixture with the ellipsoid table alive, so that WGS84Ellipsoid is set.
class CDatumTest : public testing::Test {
protected:
    // Looks up a built-in record by its code. EXPECT_TRUE is used because the ASSERT macros cannot
    // appear in a function that returns a value, so after a misspelt code the test is marked
    // failed but runs on with whatever index the lookup left.
    const CEllipsoid& Ellipsoid(const char* code) const
    {
        int32_t index = 0;
        EXPECT_TRUE(CEllipsoidTable::FindByCode(code, index)) << code;
        return CEllipsoidTable::BuiltIn(index);
    }
    // Builds a user datum in which only the ellipsoid and the seven parameters matter; names,
    // codes and positions stay empty. Pass the table's own record rather than a copy, because the
    // WGS 84-identical test tells the two apart.
    static CDatum Make(const CEllipsoid* ellipsoid, const Published& p)
    {
        CDatum d;
        d.Set(DatumOrigin::User, "", "", "", "", 0, ellipsoid,
              CDatumParameters::FromPublished(p.tX, p.tY, p.tZ, p.rX, p.rY, p.rZ, p.ds), CGeoPos{},
              CGeoPos{});
        return d;
    }
    // Reads the global WGS84Ellipsoid at the time of the call, so it works only while a table is
    // alive. Each call returns a separate datum object, which lets tests compare two distinct but
    // identical datums.
    CDatum Wgs84() const { return Make(WGS84Ellipsoid, Published{}); }

    // Constructing this member sets WGS84Ellipsoid. GoogleTest makes a new fixture for each test,
    // so the pointer is valid for the whole test body.
    CEllipsoidTable m_table;
};

} // namespace

TEST_F(CDatumTest, StoredFormOfPublishedParameters)
{
    const CDatumParameters p = CDatumParameters::FromPublished(1.0, 2.0, 3.0, 1.0, 1.0, 1.0, 4.0);
    EXPECT_EQ(p.dX, 1.0);
    EXPECT_EQ(p.dY, -2.0);   // program frame: Y towards 90 W
    EXPECT_EQ(p.dZ, 3.0);
    // Mirroring the Y axis reverses the sense of rotation about the two axes that stay put, X and
    // Z. About Y the mirrored axis and the mirrored sense cancel, so rY keeps its published sign
    // while rX and rZ change theirs.
    EXPECT_DOUBLE_EQ(p.rX, -kArcSecond);
    EXPECT_DOUBLE_EQ(p.rY, kArcSecond);
    EXPECT_DOUBLE_EQ(p.rZ, -kArcSecond);
    // Scale is stored as a factor, not as a change: 4 ppm becomes 1.000004. The exact comparison
    // works because the expected value is computed with the same operations in the same order.
    EXPECT_EQ(p.scale, 4.0 * 1e-6 + 1.0);
}

TEST_F(CDatumTest, Wgs84IdenticalOnlyOnTheWgs84RecordWithoutShift)
{
    const CDatum wgs84 = Wgs84();
    EXPECT_TRUE(wgs84.wgs84Identical);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // Exact comparison, because the matrices of an identical datum must be a true
            // identity, without rounding residue.
            EXPECT_EQ(wgs84.toWgs84.m[row][column], row == column ? 1.0 : 0.0);
            EXPECT_EQ(wgs84.fromWgs84.m[row][column], row == column ? 1.0 : 0.0);
        }

    // The same values on a copy of the WGS 84 ellipsoid are not the record.
    CEllipsoid copy;
    copy.Set(EllipsoidKind::User, 0, "", "", "", 0, 6378137.0, 298.257223563);
    EXPECT_FALSE(Make(&copy, Published{}).wgs84Identical);
    EXPECT_FALSE(Make(&Ellipsoid("RF"), Published{}).wgs84Identical);
    // A scale change of 1e-9 ppm is stored as 1 + 1e-15. That is still several representable steps
    // above 1.0 in a double, so it must count as a shift.
    EXPECT_FALSE(Make(WGS84Ellipsoid, Published{0, 0, 0, 0, 0, 0, 1e-9}).wgs84Identical);
}

TEST_F(CDatumTest, RotationSignConvention)
{
    // Coordinate-frame rotations of +1 arc second, each alone, on WGS 84.
    struct Row {
        const char* name;
        Published published;
        double latitude, longitude;             // input, rad
        double expectLatitude, expectLongitude;  // WGS 84, rad
        double expectHeight;                    // m
    };
    // Worked case for ry: the equator point (a, 0, 0) gets z = a * 4.848e-6, about 30.9 m.
    // Geodetic latitude there is z / (a * (1 - e2)), and 4.84814e-6 / 0.9933056 gives 4.8808e-6,
    // slightly more than one arc second. The rz case moves the point along the equator, which is a
    // circle, so longitude changes by exactly one arc second.
    const Row rows[] = {
        {"rz_turns_greenwich_west", {0, 0, 0, 0, 0, 1, 0}, 0.0, 0.0, 0.0, -kArcSecond, 0.0},
        {"ry_turns_greenwich_north", {0, 0, 0, 0, 1, 0, 0}, 0.0, 0.0, 4.8808e-06, 0.0, 0.0},
        {"rx_turns_90_east_south", {0, 0, 0, 1, 0, 0, 0}, 0.0, kTestPi / 2.0, -4.8808e-06, kTestPi / 2.0, 0.0},
        {"ty_raises_90_east", {0, 10, 0, 0, 0, 0, 0}, 0.0, kTestPi / 2.0, 0.0, kTestPi / 2.0, 10.0},
        {"tx_raises_greenwich", {10, 0, 0, 0, 0, 0, 0}, 0.0, 0.0, 0.0, 0.0, 10.0},
    };
    const CDatum wgs84 = Wgs84();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CDatum source = Make(WGS84Ellipsoid, row.published);
        CGeoPos3 out;
        // Argument order is output, target datum, input, source datum. The input has no height and
        // is taken to lie on the source ellipsoid.
        DatumTransform(out, wgs84, CGeoPos{row.latitude, row.longitude}, source);
        EXPECT_NEAR(out.latitude, row.expectLatitude, 1e-10);    // 1e-10 rad ~ 0.6 mm
        EXPECT_NEAR(out.longitude, row.expectLongitude, 1e-14);
        // This limit also tells an exact rotation from a first-order one. Without the cosine term
        // x would stay at a, and the 30.9 m sideways move would lift the point by 30.9 * 30.9 / (2
        // * 6378137), about 7.5e-5 m.
        EXPECT_NEAR(out.height, row.expectHeight, 1e-6);
    }
}

TEST_F(CDatumTest, BetweenWgs84IdenticalDatumsNothingChanges)
{
    const CDatum a = Wgs84();
    const CDatum b = Wgs84();
    const CGeoPos in{0.9075712110370514, 0.08726646259971647};
    // Starts with non-zero values so that the zero height checked below must have been written by
    // the call.
    CGeoPos3 out{1.0, 2.0, 3.0};
    DatumTransform(out, b, in, a);
    // Equality to the last bit holds because the coordinates are passed through; a detour over
    // geocentric coordinates could change the final digits.
    EXPECT_EQ(out.latitude, in.latitude);
    EXPECT_EQ(out.longitude, in.longitude);
    EXPECT_EQ(out.height, 0.0);

    const CGeoPos3 in3{-0.5, 3.0, 1234.5};
    CGeoPos3 out3;
    DatumTransform3D(out3, b, in3, a);
    EXPECT_EQ(out3.latitude, in3.latitude);
    EXPECT_EQ(out3.longitude, in3.longitude);
    EXPECT_EQ(out3.height, in3.height);
}

TEST_F(CDatumTest, ZeroShiftOnAnotherEllipsoidStillConverts)
{
    // International 1924 without shift: same geocentric point, different
    // ellipsoid, so latitude and height change.
    const CDatum international = Make(&Ellipsoid("IN"), Published{});
    CGeoPos3 out;
    DatumTransform(out, Wgs84(), CGeoPos{Radians(52.0), Radians(5.0)}, international);
    EXPECT_GT(std::fabs(out.latitude - Radians(52.0)), 1e-7);
    // The International axes are about 251 m (equatorial) and 160 m (polar) longer than those of
    // WGS 84, so a point on its surface lies between those two heights above WGS 84.
    EXPECT_GT(std::fabs(out.height), 100.0);
    // Both ellipsoids are surfaces of revolution about the same axis, so longitude depends only on
    // x and y and survives the change of ellipsoid.
    EXPECT_NEAR(out.longitude, Radians(5.0), 1e-15);
}

TEST_F(CDatumTest, TransformWithSharedStorage)
{
    const CDatum source = Make(&Ellipsoid("BR"), Published{565.04, 49.91, 465.84, 0.4094, -0.3597,
                                                           1.8685, 4.0772});
    const CDatum target = Make(&Ellipsoid("IN"), Published{-87, -96, -120, 0, 0, 0, 0});
    const CGeoPos3 in{Radians(52.155), Radians(5.387), 12.0};
    CGeoPos3 separate;
    DatumTransform3D(separate, target, in, source);
    CGeoPos3 shared = in;
    // Input and output are the same object, so the function must finish reading the position
    // before it writes any part of the result. The arithmetic is the same as in the separate call,
    // hence the exact comparisons.
    DatumTransform3D(shared, target, shared, source);
    EXPECT_EQ(shared.latitude, separate.latitude);
    EXPECT_EQ(shared.longitude, separate.longitude);
    EXPECT_EQ(shared.height, separate.height);
}

TEST_F(CDatumTest, ToItselfReturnsTheInput)
{
    const CDatum datum = Make(&Ellipsoid("CG"), Published{-465.05, 440.83, 41.4, 3.88771, 11.3482,
                                                          27.4139, 15.289});
    const CGeoPos3 in{Radians(33.9), Radians(35.5), 250.0};
    CGeoPos3 out;
    DatumTransform3D(out, datum, in, datum);
    // The tolerances, about 6 micrometres on the ground and 10 in height, leave room for a real
    // trip through both matrices; the test does not demand a shortcut for equal datums.
    EXPECT_NEAR(out.latitude, in.latitude, 1e-12);
    EXPECT_NEAR(out.longitude, in.longitude, 1e-12);
    EXPECT_NEAR(out.height, in.height, 1e-5);
}

TEST_F(CDatumTest, FromWgs84InvertsToWgs84ForTheLargestParameters)
{
    // Rotations near 30 arc seconds and a scale change near 15 ppm.
    const CDatum datum = Make(&Ellipsoid("CG"), Published{-465.05, 440.83, 41.4, 3.88771, 11.3482,
                                                          27.4139, 15.289});
    // One point on each axis isolates single matrix columns, and two general points mix them.
    const CPoint3D points[] = {{6378137.0, 0.0, 0.0}, {0.0, -6378137.0, 0.0}, {0.0, 0.0, 6356752.0},
                               {4e6, -3e6, 4e6}, {-2e6, 5e6, -3.5e6}};
    for (const CPoint3D& p : points) {
        CPoint3D q;
        TransformPoint3D(q, p, datum.toWgs84);
        // Transforms q in place, so TransformPoint3D must also cope with its output being its
        // input.
        TransformPoint3D(q, q, datum.fromWgs84);
        // Merely negating the parameters would not pass: 15.289 ppm up and then down again leaves
        // a factor of 1 - 2.3e-10, about 1.5 mm at the Earth's radius.
        EXPECT_NEAR(q.x, p.x, 1e-6);
        EXPECT_NEAR(q.y, p.y, 1e-6);
        EXPECT_NEAR(q.z, p.z, 1e-6);
    }
}

TEST_F(CDatumTest, Equivalence)
{
    const Published shift{-87, -96, -120, 0, 0, 0, 0};
    const CDatum onInternational = Make(&Ellipsoid("IN"), shift);
    const CDatum onInternationalAgain = Make(&Ellipsoid("IN"), shift);
    const CDatum onHayford = Make(&Ellipsoid("HA"), shift);   // same a and 1/f, another record
    const CDatum onBessel = Make(&Ellipsoid("BR"), shift);
    const CDatum wgs84 = Wgs84();
    const CDatum wgs84Again = Wgs84();

    // Holds references, so rows compare the very objects named. The last row binds one to a
    // temporary datum, which braced aggregate initialisation keeps alive as long as the array; a
    // constructor taking references would not.
    struct Row { const char* name; const CDatum& a; const CDatum& b; bool equivalent; };
    const Row rows[] = {
        {"same_record", onBessel, onBessel, true},
        {"both_wgs84_identical", wgs84, wgs84Again, true},
        {"equal_parameters_same_ellipsoid", onInternational, onInternationalAgain, true},
        {"equal_parameters_equal_ellipsoid_shape", onInternational, onHayford, true},
        // Equal shifts on different ellipsoids would move a chart position
        // by hundreds of metres unconverted.
        {"equal_parameters_other_ellipsoid", onInternational, onBessel, false},
        {"wgs84_and_zero_shift_on_grs80", wgs84, Make(&Ellipsoid("RF"), Published{}), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DatumsEquivalent(row.a, row.b), row.equivalent);
        // Checked both ways round, since equivalence must not depend on argument order.
        EXPECT_EQ(DatumsEquivalent(row.b, row.a), row.equivalent);
    }

    // Any single parameter differing, however close to WGS 84.
    const double tiny = 1e-9;
    const Published variants[] = {{tiny, 0, 0, 0, 0, 0, 0}, {0, tiny, 0, 0, 0, 0, 0},
                                  {0, 0, tiny, 0, 0, 0, 0}, {0, 0, 0, tiny, 0, 0, 0},
                                  {0, 0, 0, 0, tiny, 0, 0}, {0, 0, 0, 0, 0, tiny, 0},
                                  {0, 0, 0, 0, 0, 0, tiny}};
    // Both sides use the same ellipsoid record, so the one changed parameter is all that can make
    // the datums differ.
    const CDatum zeroOnGrs80 = Make(&Ellipsoid("RF"), Published{});
    for (const Published& variant : variants)
        EXPECT_FALSE(DatumsEquivalent(zeroOnGrs80, Make(&Ellipsoid("RF"), variant)));
}

TEST_F(CDatumTest, SevenParameterShiftsAgreeWithProj)
{
    // PROJ: cart, coordinate-frame Helmert with exact rotation matrices,
    // inverse cart on WGS 84 (the ordinary right-handed frame).
    struct Row { const char* name; const char* ellipsoid; Published p; double lat, lon, h; };
    const Row rows[] = {
        {"RD", "BR", {565.04, 49.91, 465.84, 0.4094, -0.3597, 1.8685, 4.0772}, 52.155, 5.387, 0.0},
        {"BEK", "CG", {-465.05, 440.83, 41.4, 3.88771, 11.3482, 27.4139, 15.289}, 33.9, 35.5, 900.0},
        {"MGI", "BR", {577.3, 90.1, 463.9, -5.137, -1.474, -5.297, 2.42}, 47.5, 14.0, 300.0},
        {"KKJ", "IN", {-96.1, -82.4, -121.8, -4.8, -0.35, 1.38, 1.5}, 63.0, 26.0, 0.0},
        {"TIN", "EB", {-541.8, 667.65, -63.42, -0.478, -0.24, -4.019, 9.139}, 4.9, 114.9, 50.0},
    };
    const CDatum wgs84 = Wgs84();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CEllipsoid& ellipsoid = Ellipsoid(row.ellipsoid);
        const CDatum datum = Make(&ellipsoid, row.p);
        // The published numbers go in unchanged, because PROJ also takes metres, arc seconds and
        // ppm. The exact option is needed: a linearised matrix is off by half the squared angle,
        // and for 27.4 arc seconds that is about 6 cm at the Earth's radius, far beyond the 1 mm
        // height limit.
        const ProjOracle proj(
            "+proj=pipeline +step +proj=cart " + ProjOracle::Ellipsoid(ellipsoid.a, ellipsoid.inverseFlattening)
            + " +step +proj=helmert +x=" + ProjOracle::Number(row.p.tX) + " +y=" + ProjOracle::Number(row.p.tY)
            + " +z=" + ProjOracle::Number(row.p.tZ) + " +rx=" + ProjOracle::Number(row.p.rX)
            + " +ry=" + ProjOracle::Number(row.p.rY) + " +rz=" + ProjOracle::Number(row.p.rZ)
            + " +s=" + ProjOracle::Number(row.p.ds)
            + " +convention=coordinate_frame +exact +step +inv +proj=cart +ellps=WGS84");
        const CGeoPos3 in{Radians(row.lat), Radians(row.lon), row.h};
        CGeoPos3 out;
        DatumTransform3D(out, wgs84, in, datum);
        // PROJ takes and returns longitude before latitude, the reverse of CGeoPos3.
        const auto expected = proj.Forward(in.longitude, in.latitude, in.height);
        EXPECT_NEAR(out.longitude, expected[0], 1e-10);   // 1e-10 rad ~ 0.6 mm
        EXPECT_NEAR(out.latitude, expected[1], 1e-10);
        EXPECT_NEAR(out.height, expected[2], 1e-3);

        // And back: our inverse matrix against PROJ's inverse Helmert.
        CGeoPos3 back;
        // Both inverses start from our forward result rather than from the original input, so this
        // half compares the inverses alone.
        DatumTransform3D(back, datum, out, wgs84);
        const auto expectedBack = proj.Inverse(out.longitude, out.latitude, out.height);
        EXPECT_NEAR(back.longitude, expectedBack[0], 1e-10);
        EXPECT_NEAR(back.latitude, expectedBack[1], 1e-10);
        EXPECT_NEAR(back.height, expectedBack[2], 1e-3);
    }
}

TEST_F(CDatumTest, ReversedRotationSignsWouldMoveRdByTensOfMetres)
{
    // RD with its published rotations and with them reversed (the position-
    // vector reading of the same numbers), against the three-parameter
    // RD-OLD: only the right convention agrees within a metre.
    const CEllipsoid& bessel = Ellipsoid("BR");
    const CDatum rd = Make(&bessel, Published{565.04, 49.91, 465.84, 0.4094, -0.3597, 1.8685, 4.0772});
    const CDatum reversed = Make(&bessel, Published{565.04, 49.91, 465.84, -0.4094, 0.3597, -1.8685, 4.0772});
    const CDatum rdOld = Make(&bessel, Published{593.16, 26.15, 478.54, 0, 0, 0, 0});
    const CDatum wgs84 = Wgs84();
    const CGeoPos in{Radians(52.155), Radians(5.387)};
    // Turns each result into WGS 84 Cartesian coordinates, so that distances come out in metres
    // and include the height difference.
    auto geocentric = [&](const CDatum& d) {
        CGeoPos3 g;
        DatumTransform(g, wgs84, in, d);
        CPoint3D p;
        Geodetic3ToGeocentric(p, g, *WGS84Ellipsoid);
        return p;
    };
    auto distance = [](const CPoint3D& a, const CPoint3D& b) {
        return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
    };
    EXPECT_LT(distance(geocentric(rd), geocentric(rdOld)), 0.3);
    // Reversing rZ alone changes the angle by 2 * 1.8685 arc seconds, or 1.81e-5 rad. At this
    // latitude the point is about 3920 km from the axis, which makes roughly 71 m.
    EXPECT_GT(distance(geocentric(reversed), geocentric(rdOld)), 50.0);
}
