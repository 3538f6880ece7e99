// CalibrationValidationTest.cpp: the rules for coordinate systems and for
// two and three reference pairs, their order and their exact bounds.
#include "QvLibC/Geodesy/QvCalibrationValidation.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "tests/Geodesy/GeodesyTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

class CalibrationValidationTest : public GeodesyLibraryTest {
protected:
    // The lookup error is ignored, so this is only for codes known to be in the table.
    const CDatum* Datum(const char* code) const
    {
        int32_t error = 0;
        return GeodeticDatabase->DatumTable()->FindByCode(code, 3, error);
    }
};

// Ordered comparisons with NaN are false. A range check written as "refuse if below or above"
// would let it through, so the validators have to refuse whatever is not positively inside the
// range.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST_F(CalibrationValidationTest, CoordinateSystemRulesAndTheirBounds)
{
    const CDatum* wgs84 = WGS84Datum;
    const CTestDatum unknownRecord(6378137.0, 298.257223563);
    // The pointer is captured by several rows, so unknownRecord has to outlive the loop that runs
    // them. What makes the datum invalid is that the table does not hold it, although the pointer
    // itself is good.
    const CDatum* unknown = unknownRecord.Datum();   // code "", not in the table
    using Build = std::function<void(CCoordinateSystem&)>;
    // The inner lambda copies its arguments because it runs long after this call has returned;
    // capturing them by reference would leave them dangling. The rows written out below may
    // capture by reference, as they use only locals of the test and the fixture.
    const auto tm = [](double k0, double lat0, double long0, const CDatum* d) {
        return Build([=](CCoordinateSystem& s) { MakeTransverseMercatorCoordinateSystem(s, k0, lat0, long0, d); });
    };
    // The "before" rows carry two or more faults and expect the code of the one tested first. The
    // order for transverse Mercator is datum, k0, Lat0, Long0, and for Lambert Lat1, Lat2, Lat0,
    // Long0. Bounds are inclusive: Long0 = 2 pi passes, and the next double above it is refused.
    // RD is stricter than the others, since even a datum from the table, such as WGS 84, is
    // refused for it.
    const struct { const char* name; Build build; int32_t error; } rows[] = {
        {"Mercator", [&](CCoordinateSystem& s) { MakeMercatorCoordinateSystem(s, 0.0, wgs84); }, 0},
        {"Mercator on an unknown datum", [&](CCoordinateSystem& s) { MakeMercatorCoordinateSystem(s, 0.0, unknown); },
         ErrDatumInvalid},
        {"Mercator without a datum", [&](CCoordinateSystem& s) { MakeMercatorCoordinateSystem(s, 0.0, nullptr); },
         ErrDatumInvalid},
        {"Mercator Long0 = 2 pi", [&](CCoordinateSystem& s) { MakeMercatorCoordinateSystem(s, kTwoPi, wgs84); }, 0},
        {"Mercator Long0 = -2 pi", [&](CCoordinateSystem& s) { MakeMercatorCoordinateSystem(s, -kTwoPi, wgs84); }, 0},
        {"Mercator Long0 above 2 pi",
         [&](CCoordinateSystem& s) { MakeMercatorCoordinateSystem(s, std::nextafter(kTwoPi, 7.0), wgs84); },
         ErrCalibLong0},
        {"Mercator Long0 NaN", [&](CCoordinateSystem& s) { MakeMercatorCoordinateSystem(s, kNaN, wgs84); },
         ErrCalibLong0},
        {"TM k0 = 0.001", tm(0.001, 0.0, 0.0, wgs84), 0},
        {"TM k0 = 1000", tm(1000.0, 0.0, 0.0, wgs84), 0},
        {"TM k0 = 0.0009", tm(0.0009, 0.0, 0.0, wgs84), ErrCalibK0},
        {"TM k0 above 1000", tm(1000.0001, 0.0, 0.0, wgs84), ErrCalibK0},
        {"TM Lat0 = pi", tm(1.0, kTestPi, 0.0, wgs84), 0},
        {"TM Lat0 below -pi", tm(1.0, -3.2, 0.0, wgs84), ErrCalibLat0},
        {"TM Long0 = 2 pi", tm(1.0, 0.0, kTwoPi, wgs84), 0},
        {"TM datum before k0", tm(0.0, 0.0, 0.0, unknown), ErrDatumInvalid},
        {"TM k0 before Lat0", tm(0.0, 9.0, 0.0, wgs84), ErrCalibK0},
        {"TM Lat0 before Long0", tm(1.0, 9.0, 9.0, wgs84), ErrCalibLat0},
        {"equidistant Lat1 above pi",
         [&](CCoordinateSystem& s) { MakeEquidistantCylindricalCoordinateSystem(s, 3.2, 0.0, wgs84); }, ErrCalibLat1},
        {"Lambert Lat1 before Lat2",
         [&](CCoordinateSystem& s) { MakeLambertConformalConicCoordinateSystem(s, 4.0, 4.0, 0.0, 0.0, wgs84); },
         ErrCalibLat1},
        {"Lambert Lat2 before Lat0",
         [&](CCoordinateSystem& s) { MakeLambertConformalConicCoordinateSystem(s, 0.5, 4.0, 4.0, 0.0, wgs84); },
         ErrCalibLat2},
        {"Lambert Lat0 before Long0",
         [&](CCoordinateSystem& s) { MakeLambertConformalConicCoordinateSystem(s, 0.5, 0.6, 4.0, 7.0, wgs84); },
         ErrCalibLat0},
        {"orthographic passes", [&](CCoordinateSystem& s) { MakeOrthographicCoordinateSystem(s, 0.5, 0.1, wgs84); }, 0},
        {"oblique stereographic k0 before Lat1",
         [&](CCoordinateSystem& s) { MakeObliqueStereographicCoordinateSystem(s, 0.0, 4.0, 0.0, wgs84); },
         ErrCalibK0},
        {"polar stereographic Long0",
         [&](CCoordinateSystem& s) { MakePolarStereographicCoordinateSystem(s, 1.0, 1.2, 7.0, wgs84); },
         ErrCalibLong0},
        {"RD", [&](CCoordinateSystem& s) { MakeRDCoordinateSystem(s); }, 0},
        {"RD on WGS 84",
         [&](CCoordinateSystem& s) { MakeRDCoordinateSystem(s); s.datum = wgs84; }, ErrDatumInvalid},
        {"RD on EUR-A", [&](CCoordinateSystem& s) { MakeRDCoordinateSystem(s); s.datum = Datum("EUR-A"); },
         ErrDatumInvalid},
        {"RD without a datum", [&](CCoordinateSystem& s) { MakeRDCoordinateSystem(s); s.datum = nullptr; },
         ErrDatumInvalid},
        {"projection kind 0",
         [&](CCoordinateSystem& s) { MakeMercatorCoordinateSystem(s, 0.0, wgs84); s.kind = ProjectionKind::Unknown; },
         ErrProjectionUnknown},
        {"projection kind 9",
         [&](CCoordinateSystem& s) { MakeMercatorCoordinateSystem(s, 0.0, wgs84); s.kind = static_cast<ProjectionKind>(9); },
         ErrProjectionUnknown},
        {"type Geographic", [&](CCoordinateSystem& s) { s = *DefaultCoordinateSystem; }, ErrCoordinateSystem},
        {"type Horizontal", [&](CCoordinateSystem& s) { MakeHorizontalCoordinateSystem(s, CGeoPos3{}); },
         ErrCoordinateSystem},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CCoordinateSystem system;
        row.build(system);
        // Starting from -1 means a validator that returns without setting the error cannot pass
        // for success, which is 0.
        int32_t error = -1;
        ValidateCoordinateSystem(system, error);
        EXPECT_EQ(error, row.error);
    }
}

TEST_F(CalibrationValidationTest, UserAndShiftDatumsAreKnown)
{
    CDatumTable& table = *GeodeticDatabase->DatumTable();
    // User and shift datums are added to the table at run time. Validation has to look at those
    // records too, not only at the ones found by code.
    const CDatum* user = table.FindOrAddUserDatum(WGS84Ellipsoid, CDatumParameters{1, 2, 3, 0, 0, 0, 1});
    const CDatum* shift = table.FindOrAddShiftDatum(CGeoPos{0.9, 0.1}, CGeoPos{1e-6, 2e-6});
    for (const CDatum* datum : {user, shift}) {
        CCoordinateSystem system;
        MakeMercatorCoordinateSystem(system, 0.0, datum);
        int32_t error = -1;
        ValidateCoordinateSystem(system, error);
        EXPECT_EQ(error, 0);
    }
}

// This is a plain TEST without the library fixture, so GeodeticDatabase is null. The validator
// must cope with that and report an invalid datum rather than follow the pointer.
TEST(CalibrationValidation, WithoutTheGeodeticDatabaseNoDatumIsKnown)
{
    const CTestDatum datum(6378137.0, 298.257223563);
    CCoordinateSystem system;
    MakeMercatorCoordinateSystem(system, 0.0, datum.Datum());
    // The error starts at 0, the success value, so the test passes only if the validator writes
    // the failure itself.
    int32_t error = 0;
    ValidateCoordinateSystem(system, error);
    EXPECT_EQ(error, ErrDatumInvalid);
}

TEST(CalibrationValidation, TwoPairs)
{
    // A 100 x 100 image; pixel y down, grid y north.
    const struct {
        const char* name;
        CPoint2D p0, p1, g0, g1;
        int32_t width, height;
        int32_t error;
        bool weak;
    } rows[] = {
        {"well spread", {0, 0}, {60, 70}, {1000, 2000}, {1060, 1930}, 100, 100, 0, false},
        {"width 0", {0, 0}, {60, 70}, {1000, 2000}, {1060, 1930}, 0, 100, ErrCalibWidth, false},
        {"height negative", {0, 0}, {60, 70}, {1000, 2000}, {1060, 1930}, 100, -1, ErrCalibHeight, false},
        {"width before height", {0, 0}, {60, 70}, {1000, 2000}, {1060, 1930}, -1, 0, ErrCalibWidth, false},
        {"same pixel x", {10, 0}, {10, 70}, {1000, 2000}, {1060, 1930}, 100, 100, ErrCalibSamePixel, false},
        {"same pixel y", {0, 5}, {60, 5}, {1000, 2000}, {1060, 1930}, 100, 100, ErrCalibSamePixel, false},
        {"same grid y", {0, 0}, {60, 70}, {1000, 2000}, {1060, 2000}, 100, 100, ErrCalibSameProjected, false},
        {"same grid x", {0, 0}, {60, 70}, {1000, 2000}, {1000, 1930}, 100, 100, ErrCalibSameProjected, false},
        {"pixel before grid", {0, 0}, {0, 70}, {1000, 2000}, {1000, 1930}, 100, 100, ErrCalibSamePixel, false},
        {"upside-down, y grow together", {0, 0}, {60, 70}, {1000, 2000}, {1060, 2070}, 100, 100, ErrCalibUpsideDown,
         false},
        {"upside-down, y fall together", {60, 70}, {0, 0}, {1060, 2070}, {1000, 2000}, 100, 100, ErrCalibUpsideDown,
         false},
        {"mirrored", {0, 0}, {60, 70}, {1060, 2000}, {1000, 1930}, 100, 100, ErrCalibMirrored, false},
        {"mirrored the other way", {60, 70}, {0, 0}, {1000, 1930}, {1060, 2000}, 100, 100, ErrCalibMirrored, false},
        {"upside-down wins over mirrored", {0, 0}, {60, 70}, {1060, 2000}, {1000, 2070}, 100, 100,
         ErrCalibUpsideDown, false},
        {"1 pixel apart in x", {0, 0}, {1, 70}, {1000, 2000}, {1060, 1930}, 100, 100, ErrCalibPointsTooClose, false},
        {"exactly 2 pixels apart in x", {0, 0}, {2, 70}, {1000, 2000}, {1060, 1930}, 100, 100, 0, true},
        {"1.9 pixels apart in y", {0, 0}, {60, 1.9}, {1000, 2000}, {1060, 1930}, 100, 100, ErrCalibPointsTooClose,
         false},
        {"20 pixels apart in x: weak", {0, 0}, {20, 70}, {1000, 2000}, {1060, 1930}, 100, 100, 0, true},
        {"exactly 25 pixels apart in x", {0, 0}, {25, 70}, {1000, 2000}, {1060, 1930}, 100, 100, 0, false},
        {"exactly 25 pixels apart in y", {0, 0}, {60, 25}, {1000, 2000}, {1060, 1930}, 100, 100, 0, false},
        {"24 pixels apart in y: weak", {0, 0}, {60, 24}, {1000, 2000}, {1060, 1930}, 100, 100, 0, true},
        {"NaN pixel", {0, 0}, {kNaN, 70}, {1000, 2000}, {1060, 1930}, 100, 100, ErrCalibPointsTooClose, false},
        {"infinite grid point", {0, 0}, {60, 70}, {1000, 2000}, {kInf, 1930}, 100, 100, ErrCalibPointsTooClose,
         false},
        {"NaN grid point", {0, 0}, {60, 70}, {1000, kNaN}, {1060, 1930}, 100, 100, ErrCalibPointsTooClose, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t error = -1;
        // The return value is only the weak flag and the verdict is in error. Every refused row
        // expects false, so a caller must look at error first: false alone does not mean a good
        // calibration.
        const bool weak = ValidateCalibrationPoints2(row.p0, row.p1, row.g0, row.g1, row.width, row.height, error);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(weak, row.weak);
    }
}

TEST(CalibrationValidation, ThreePairs)
{
    // The grid points form an upright right triangle: g1 lies 100 east of g0 and g2 100 south. It
    // fits pixels that run right and down.
    const CPoint2D g0{1000, 2000};
    const CPoint2D g1{1100, 2000};
    const CPoint2D g2{1000, 1900};
    // On a 100 x 100 image, 1/512 of the area is 19.53125 square pixels (a
    // right triangle of legs 5 and 7.8125) and 1/16 is 625 (legs 25 and 50).
    const struct {
        const char* name;
        CPoint2D p0, p1, p2, g0, g1, g2;
        int32_t width, height;
        int32_t error;
        bool weak;
    } rows[] = {
        {"large triangle", {0, 0}, {90, 0}, {0, 90}, g0, g1, g2, 100, 100, 0, false},
        {"width", {0, 0}, {90, 0}, {0, 90}, g0, g1, g2, 0, 100, ErrCalibWidth, false},
        {"height", {0, 0}, {90, 0}, {0, 90}, g0, g1, g2, 100, 0, ErrCalibHeight, false},
        {"pixels 0 and 1 equal", {5, 5}, {5, 5}, {0, 90}, g0, g1, g2, 100, 100, ErrCalibSamePixel, false},
        {"pixels 1 and 2 equal", {0, 0}, {5, 5}, {5, 5}, g0, g1, g2, 100, 100, ErrCalibSamePixel, false},
        {"pixels 0 and 2 equal", {5, 5}, {90, 0}, {5, 5}, g0, g1, g2, 100, 100, ErrCalibSamePixel, false},
        {"two equal grid points", {0, 0}, {90, 0}, {0, 90}, g0, g1, g0, 100, 100, ErrCalibSameProjected, false},
        {"collinear pixels", {0, 0}, {50, 50}, {90, 90}, g0, g1, g2, 100, 100, ErrCalibPointsTooClose, false},
        {"exactly 1/512: weak", {10, 10}, {15, 10}, {10, 17.8125}, g0, g1, g2, 100, 100, 0, true},
        {"just under 1/512", {10, 10}, {15, 10}, {10, 17.8}, g0, g1, g2, 100, 100, ErrCalibPointsTooClose, false},
        {"exactly 1/16", {10, 10}, {35, 10}, {10, 60}, g0, g1, g2, 100, 100, 0, false},
        {"just under 1/16: weak", {10, 10}, {35, 10}, {10, 59.9}, g0, g1, g2, 100, 100, 0, true},
        // Three pairs are not tested for upside-down or mirrored placement.
        {"mirrored grid passes", {0, 0}, {90, 0}, {0, 90}, g0, {900, 2000}, g2, 100, 100, 0, false},
        {"NaN pixel", {0, 0}, {kNaN, 0}, {0, 90}, g0, g1, g2, 100, 100, ErrCalibPointsTooClose, false},
        {"infinite grid point", {0, 0}, {90, 0}, {0, 90}, g0, {-kInf, 2000}, g2, 100, 100, ErrCalibPointsTooClose,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t error = -1;
        // The pixels go in first, then the grid points in the same order, so that p0 pairs with
        // g0, p1 with g1 and p2 with g2.
        const bool weak = ValidateCalibrationPoints3(row.p0, row.p1, row.p2, row.g0, row.g1, row.g2, row.width,
                                                     row.height, error);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(weak, row.weak);
    }
}

TEST(CalibrationValidation, ImageAreaDoesNotOverflow)
{
    // 50000 x 50000 pixels: the product passes 2^31. A triangle of half the
    // image passes without the weak flag.
    int32_t error = -1;
    // The image area is 2,500,000,000, above the 32-bit signed limit of 2,147,483,647, so it has
    // to be computed in a wider type. The triangle covers 1,250,000,000 square pixels, well over
    // the 1/16 bound of 156,250,000. The grid triangle measures only 0.5 and still passes, so the
    // area bounds apply to the pixels and not to the grid.
    const bool weak = ValidateCalibrationPoints3(CPoint2D{0, 0}, CPoint2D{50000, 0}, CPoint2D{0, 50000},
                                                 CPoint2D{0, 0}, CPoint2D{1, 0}, CPoint2D{0, -1}, 50000, 50000,
                                                 error);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(weak);
}

TEST(CalibrationValidation, PointsEqualIsExact)
{
    EXPECT_TRUE(PointsEqual(CPoint2D{1.5, -2.0}, CPoint2D{1.5, -2.0}));
    // The second y differs by a single representable step, which is enough to make the points
    // unequal: there is no tolerance.
    EXPECT_FALSE(PointsEqual(CPoint2D{1.5, -2.0}, CPoint2D{1.5, std::nextafter(-2.0, 0.0)}));
    // NaN is not equal to itself, so two identical NaN points do not count as duplicates. An
    // equality check therefore cannot catch them, and the validators need a separate test for
    // values that are not finite.
    EXPECT_FALSE(PointsEqual(CPoint2D{kNaN, 0.0}, CPoint2D{kNaN, 0.0}));
}
