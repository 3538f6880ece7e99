// CGeodeticCalibrationTest.cpp: calibrating from two and three reference
// pairs, the transforms, conversions between pixels, grid and positions, the
// north angle, pixel sizes, corners and the error description.
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvCalibrationValidation.h"
#include "QvLibC/Geodesy/QvMapProjections.h"
#include "tests/Geodesy/GeodesyTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The shear-free model written out: the grid point of a pixel for anchors
// P (pixel) and G (grid), rotation theta and scales sx, sy in pixels per
// metre. A pixel x step moves (cos, sin) / sx in the grid, a pixel y step
// (sin, -cos) / sy.
CPoint2D ModelGrid(const CPoint2D& pixel, const CPoint2D& p, const CPoint2D& g, double theta, double sx,
                   double sy)
{
    const double dx = pixel.x - p.x;
    const double dy = pixel.y - p.y;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return CPoint2D{g.x + dx * c / sx + dy * s / sy, g.y + dx * s / sx - dy * c / sy};
}

class CGeodeticCalibrationTest : public GeodesyLibraryTest {
protected:
    CCoordinateSystem Mercator() const
    {
        CCoordinateSystem system;
        MakeMercatorCoordinateSystem(system, 0.0, WGS84Datum);
        return system;
    }
    CCoordinateSystem TransverseMercator(const char* datumCode) const
    {
        int32_t error = 0;
        const CDatum* datum = GeodeticDatabase->DatumTable()->FindByCode(datumCode, 3, error);
        CCoordinateSystem system;
        MakeTransverseMercatorCoordinateSystem(system, 0.9996, 0.0, Radians(3.0), datum);
        return system;
    }
};

void ExpectAffineEqual(const CAffine2D& a, const CAffine2D& b)
{
    EXPECT_EQ(a.m00, b.m00);
    EXPECT_EQ(a.m10, b.m10);
    EXPECT_EQ(a.m01, b.m01);
    EXPECT_EQ(a.m11, b.m11);
    EXPECT_EQ(a.tx, b.tx);
    EXPECT_EQ(a.ty, b.ty);
    EXPECT_EQ(a.ox, b.ox);
    EXPECT_EQ(a.oy, b.oy);
}

} // namespace

TEST_F(CGeodeticCalibrationTest, NewAndResetCalibrationsAreEmpty)
{
    CGeodeticCalibration calibration;
    EXPECT_EQ(calibration.Error(), ErrCalibNotInitialized);
    EXPECT_EQ(calibration.Kind(), CGeodeticCalibration::KindNone);
    EXPECT_EQ(calibration.Width(), 0);
    EXPECT_EQ(calibration.Height(), 0);
    EXPECT_EQ(calibration.Weak(), 0);
    EXPECT_EQ(calibration.Rotation(), 0.0);
    ExpectAffineEqual(calibration.Forward(), CAffine2D{});
    ExpectAffineEqual(calibration.Inverse(), CAffine2D{});
    ExpectSameRecord(calibration.CoordinateSystem(), CCoordinateSystem{});

    int32_t error = -1;
    calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{100, 100}, CPoint2D{1000, 2000}, CPoint2D{1100, 1900},
                                200, 200, Mercator(), error);
    ASSERT_EQ(error, 0);
    calibration.Reset();
    EXPECT_EQ(calibration.Error(), ErrCalibNotInitialized);
    EXPECT_EQ(calibration.PixelPoint(1).x, 0.0);
    EXPECT_EQ(calibration.GridPoint(1).y, 0.0);
    EXPECT_EQ(calibration.Scale().x, 0.0);
    ExpectAffineEqual(calibration.Forward(), CAffine2D{});
    ExpectSameRecord(calibration.CoordinateSystem(), CCoordinateSystem{});

    // Converting through it is not allowed; it gives NaN, not a crash.
    CPoint2D pixel;
    calibration.GeoToPixel(pixel, CGeoPos{0.9, 0.1});
    EXPECT_TRUE(std::isnan(pixel.x) && std::isnan(pixel.y));
    CGeoPos position;
    calibration.PixelToGeo(position, CPoint2D{10, 10});
    EXPECT_TRUE(std::isnan(position.latitude));
    calibration.PixelToLocalGeo(position, CPoint2D{10, 10});
    EXPECT_TRUE(std::isnan(position.longitude));
    EXPECT_TRUE(std::isnan(calibration.GetNorthAngle(CPoint2D{10, 10})));
    EXPECT_TRUE(std::isnan(calibration.GetMaxPixelSize(CPoint2D{10, 10})));
    EXPECT_TRUE(std::isnan(calibration.GetPixelSizeInDirection(CPoint2D{10, 10}, CPoint2D{1, 0})));
}

TEST_F(CGeodeticCalibrationTest, TwoPointCalibration)
{
    CGeodeticCalibration calibration;
    int32_t error = -1;
    const int32_t weak = calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{100, 100}, CPoint2D{1000, 2000},
                                                     CPoint2D{1100, 1900}, 200, 200, Mercator(), error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(calibration.Error(), 0);
    EXPECT_EQ(weak, 0);
    EXPECT_EQ(calibration.Kind(), CGeodeticCalibration::KindTwoPoints);
    EXPECT_EQ(calibration.Scale().x, 1.0);
    EXPECT_EQ(calibration.Scale().y, 1.0);
    EXPECT_EQ(calibration.Rotation(), 0.0);
    EXPECT_EQ(calibration.PixelPoint(2).x, 0.0);
    EXPECT_EQ(calibration.GridPoint(2).y, 0.0);

    CPoint2D pixel;
    ProjectedToPixel(pixel, CPoint2D{1050, 1950}, calibration.Forward());
    EXPECT_EQ(pixel.x, 50.0);
    EXPECT_EQ(pixel.y, 50.0);
    CPoint2D grid;
    PixelToProjected(grid, pixel, calibration.Inverse());
    EXPECT_EQ(grid.x, 1050.0);
    EXPECT_EQ(grid.y, 1950.0);
    // In place.
    ProjectedToPixel(grid, grid, calibration.Forward());
    EXPECT_EQ(grid.x, 50.0);
}

// A chart of Fiji across the antimeridian on a transverse Mercator about
// 177 E: its corners are 176 E and 178 W. A position east of the
// antimeridian, given as 179.5 W or as 180.5 E, falls inside the image, and
// the pixel converts back to 179.5 W.
TEST_F(CGeodeticCalibrationTest, AChartAcrossTheAntimeridian)
{
    CCoordinateSystem system;
    MakeTransverseMercatorCoordinateSystem(system, 0.9996, 0.0, Radians(177.0), WGS84Datum);
    CPoint2D topLeft;
    CPoint2D bottomRight;
    GeoToProjected(topLeft, CGeoPos{Radians(-16.0), Radians(176.0)}, system);
    GeoToProjected(bottomRight, CGeoPos{Radians(-19.0), Radians(-178.0)}, system);
    CGeodeticCalibration calibration;
    int32_t error = -1;
    calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{999, 999}, topLeft, bottomRight, 1000, 1000, system, error);
    ASSERT_EQ(error, 0);

    CPoint2D west;
    CPoint2D east;
    calibration.GeoToPixel(west, CGeoPos{Radians(-17.5), Radians(-179.5)});
    calibration.GeoToPixel(east, CGeoPos{Radians(-17.5), Radians(180.5)});
    EXPECT_NEAR(west.x, east.x, 1e-6);
    EXPECT_NEAR(west.y, east.y, 1e-6);
    EXPECT_GT(west.x, 500.0);   // 4.5 of the chart's 6 degrees from its west edge
    EXPECT_LT(west.x, 999.0);
    EXPECT_GT(west.y, 0.0);
    EXPECT_LT(west.y, 999.0);

    CGeoPos back;
    calibration.PixelToGeo(back, west);
    EXPECT_NEAR(back.longitude, Radians(-179.5), 1e-9);
    EXPECT_NEAR(back.latitude, Radians(-17.5), 1e-9);
}

TEST_F(CGeodeticCalibrationTest, TwoPointCalibrationWithDifferentScales)
{
    CGeodeticCalibration calibration;
    int32_t error = -1;
    const int32_t weak = calibration.SetCalibration2(CPoint2D{10, 20}, CPoint2D{30, 170}, CPoint2D{5000, 8000},
                                                     CPoint2D{5040, 7700}, 100, 200, Mercator(), error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(weak, 1);   // 20 of 100 pixels apart in x
    EXPECT_EQ(calibration.Scale().x, 0.5);
    EXPECT_EQ(calibration.Scale().y, 0.5);
    CPoint2D pixel;
    ProjectedToPixel(pixel, CPoint2D{5040, 7700}, calibration.Forward());
    EXPECT_EQ(pixel.x, 30.0);
    EXPECT_EQ(pixel.y, 170.0);
}

TEST_F(CGeodeticCalibrationTest, ThreePointCalibrationUsesAReflectedTriangleNearTheAxes)
{
    // Centroid (10, 0) and T = 5: too near the pixel x axis. Reflected
    // through its first vertex the triangle has the centroid (-30, -20),
    // which becomes the pixel anchor.
    const CPoint2D pixels[3] = {{-10, -10}, {50, -10}, {-10, 20}};
    const CPoint2D p{7.0, 3.0};
    const CPoint2D g{250000.0, 6000000.0};
    CPoint2D grids[3];
    for (int i = 0; i < 3; ++i) grids[i] = ModelGrid(pixels[i], p, g, 0.0, 1.0, 1.0);
    CGeodeticCalibration calibration;
    int32_t error = -1;
    calibration.SetCalibration3(pixels[0], pixels[1], pixels[2], grids[0], grids[1], grids[2], 100, 100,
                                Mercator(), error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(calibration.Kind(), CGeodeticCalibration::KindThreePoints);
    EXPECT_EQ(calibration.Forward().tx, -30.0);
    EXPECT_EQ(calibration.Forward().ty, -20.0);
    EXPECT_DOUBLE_EQ(calibration.Inverse().ox, 30.0);
}

TEST_F(CGeodeticCalibrationTest, ThreePointCalibrationRecoversRotationAndScale)
{
    const struct {
        const char* name;
        CPoint2D pixels[3];
        int32_t imageSize;
        double theta, sx, sy;
    } rows[] = {
        {"plain triangle, pi/6, 2", {{100, 120}, {400, 150}, {180, 390}}, 1000, kTestPi / 6.0, 2.0, 2.0},
        {"reflected triangle, pi/6, 2", {{-10, -10}, {50, -10}, {-10, 20}}, 100, kTestPi / 6.0, 2.0, 2.0},
        {"reflected through the second vertex", {{60, 60}, {2, 3}, {-40, -70}}, 100, kTestPi / 6.0, 2.0, 2.0},
        {"north to the right, unequal scales", {{30, 40}, {250, 60}, {90, 280}}, 300, kTestPi / 2.0, 0.5, 0.25},
        {"turned past a half turn", {{500, 20}, {900, 600}, {40, 700}}, 1000, -2.5, 3.0, 3.5},
    };
    const CPoint2D p{321.0, -45.0};
    const CPoint2D g{434000.0, 5760000.0};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CPoint2D grids[3];
        for (int i = 0; i < 3; ++i) grids[i] = ModelGrid(row.pixels[i], p, g, row.theta, row.sx, row.sy);
        CGeodeticCalibration calibration;
        int32_t error = -1;
        calibration.SetCalibration3(row.pixels[0], row.pixels[1], row.pixels[2], grids[0], grids[1], grids[2],
                                    row.imageSize, row.imageSize, Mercator(), error);
        ASSERT_EQ(error, 0);
        // Grid coordinates of millions of metres carry about 1e-9 m of
        // rounding over pixel distances of hundreds.
        EXPECT_NEAR(calibration.Rotation(), row.theta, 1e-9);
        EXPECT_NEAR(calibration.Scale().x, row.sx, 1e-9 * row.sx);
        EXPECT_NEAR(calibration.Scale().y, row.sy, 1e-9 * row.sy);
        for (int i = 0; i < 3; ++i) {
            CPoint2D pixel;
            ProjectedToPixel(pixel, grids[i], calibration.Forward());
            EXPECT_NEAR(pixel.x, row.pixels[i].x, 1e-6);
            EXPECT_NEAR(pixel.y, row.pixels[i].y, 1e-6);
            CPoint2D grid;
            PixelToProjected(grid, row.pixels[i], calibration.Inverse());
            EXPECT_NEAR(grid.x, grids[i].x, 1e-6);
            EXPECT_NEAR(grid.y, grids[i].y, 1e-6);
        }
    }
}

// A triangle for which neither it nor any reflection through a vertex has
// its centroid clear of both pixel axes: centroid (100, 0), and reflections
// with centroids (300, 0), (0, 200) and (0, -200). Validation passes it (its
// area is 1.5 times the image's). It used to throw out of the calibration
// with the error left at 0.
TEST_F(CGeodeticCalibrationTest, NoSuitableTriangleIsACalibrationError)
{
    const CPoint2D pixels[3] = {{200, 0}, {50, 100}, {50, -100}};
    CPoint2D grids[3];
    for (int i = 0; i < 3; ++i) grids[i] = ModelGrid(pixels[i], CPoint2D{}, CPoint2D{1000, 1000}, 0.0, 1.0, 1.0);
    int32_t error = -1;
    EXPECT_FALSE(ValidateCalibrationPoints3(pixels[0], pixels[1], pixels[2], grids[0], grids[1], grids[2], 100,
                                            100, error));
    EXPECT_EQ(error, 0);

    // After a good calibration, to see that its transforms stay.
    CGeodeticCalibration calibration;
    calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{100, 100}, CPoint2D{1000, 2000}, CPoint2D{1100, 1900},
                                200, 200, Mercator(), error);
    ASSERT_EQ(error, 0);
    const CAffine2D forward = calibration.Forward();
    const CAffine2D inverse = calibration.Inverse();

    int32_t weak = -1;
    EXPECT_NO_THROW(weak = calibration.SetCalibration3(pixels[0], pixels[1], pixels[2], grids[0], grids[1],
                                                       grids[2], 100, 100, Mercator(), error));
    EXPECT_EQ(error, ErrCalibPointsTooClose);
    EXPECT_EQ(calibration.Error(), ErrCalibPointsTooClose);
    EXPECT_EQ(weak, 0);
    EXPECT_EQ(calibration.Weak(), 0);
    EXPECT_EQ(calibration.Kind(), CGeodeticCalibration::KindThreePoints);
    EXPECT_EQ(calibration.PixelPoint(2).y, -100.0);
    ExpectAffineEqual(calibration.Forward(), forward);
    ExpectAffineEqual(calibration.Inverse(), inverse);
}

// Grid points on one line pass validation (only equal points are refused)
// but give no transform: they used to leave error 0 with a scale that is
// not finite.
TEST_F(CGeodeticCalibrationTest, CollinearGridPointsAreACalibrationError)
{
    const struct { const char* name; CPoint2D g0, g1, g2; } rows[] = {
        {"on a diagonal", {1000, 2000}, {1100, 1900}, {1300, 1700}},
        {"on a parallel", {1000, 2000}, {1100, 2000}, {1050, 2000}},
        {"nearly on a line", {1000, 2000}, {1100, 1900}, {1300, 1700.0000000001}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CGeodeticCalibration calibration;
        int32_t error = -1;
        const int32_t weak = calibration.SetCalibration3(CPoint2D{10, 10}, CPoint2D{90, 20}, CPoint2D{30, 80}, row.g0,
                                                         row.g1, row.g2, 100, 100, Mercator(), error);
        EXPECT_EQ(error, ErrCalibPointsTooClose);
        EXPECT_EQ(calibration.Error(), ErrCalibPointsTooClose);
        EXPECT_EQ(weak, 0);
        EXPECT_EQ(calibration.Scale().x, 0.0);   // never derived
        CPoint2D pixel;
        calibration.GeoToPixel(pixel, CGeoPos{0.1, 0.1});
        EXPECT_TRUE(std::isnan(pixel.x));
    }
}

TEST_F(CGeodeticCalibrationTest, NonFiniteReferencePointsAreRefused)
{
    const double infinity = std::numeric_limits<double>::infinity();
    CGeodeticCalibration calibration;
    int32_t error = -1;
    calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{100, 100}, CPoint2D{1000, 2000},
                                CPoint2D{infinity, 1900}, 200, 200, Mercator(), error);
    EXPECT_EQ(error, ErrCalibPointsTooClose);
    calibration.SetCalibration3(CPoint2D{10, 10}, CPoint2D{90, 20}, CPoint2D{30, 80}, CPoint2D{1000, 2000},
                                CPoint2D{1100, infinity}, CPoint2D{1000, 1900}, 100, 100, Mercator(), error);
    EXPECT_EQ(error, ErrCalibPointsTooClose);
    EXPECT_EQ(calibration.Scale().x, 0.0);
}

TEST_F(CGeodeticCalibrationTest, FailedCalibrationKeepsTheOldTransformsAndDescribesItsError)
{
    CGeodeticCalibration calibration;
    int32_t error = -1;
    calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{100, 100}, CPoint2D{1000, 2000}, CPoint2D{1100, 1900},
                                200, 200, Mercator(), error);
    ASSERT_EQ(error, 0);
    EXPECT_STREQ(calibration.GetErrorDescription().Text(), "");
    const CAffine2D forward = calibration.Forward();

    // 1 pixel apart in x on a 200-pixel image.
    calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{1, 100}, CPoint2D{1000, 2000}, CPoint2D{1100, 1900}, 200,
                                200, Mercator(), error);
    EXPECT_EQ(error, ErrCalibPointsTooClose);
    EXPECT_EQ(calibration.Error(), ErrCalibPointsTooClose);
    EXPECT_EQ(calibration.PixelPoint(1).x, 1.0);
    ExpectAffineEqual(calibration.Forward(), forward);
    EXPECT_EQ(calibration.Scale().x, 1.0);
    EXPECT_STREQ(calibration.GetErrorDescription().Text(),
                 "The calibration points are too close\r\n\r\nCoordinate system: Projection\r\nProjection: Mercator");

    // A coordinate system that fails: its own texts name it; the weak flag
    // is 0 although the points would be weak.
    CCoordinateSystem geographic = *DefaultCoordinateSystem;
    const int32_t weak = calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{20, 100}, CPoint2D{1000, 2000},
                                                     CPoint2D{1100, 1900}, 200, 200, geographic, error);
    EXPECT_EQ(error, ErrCoordinateSystem);
    EXPECT_EQ(weak, 0);
    EXPECT_STREQ(calibration.GetErrorDescription().Text(),
                 "Invalid coordinate system\r\n\r\nCoordinate system: Geographic\r\nProjection: Unknown");
}

TEST_F(CGeodeticCalibrationTest, ThrowCalibrationError)
{
    EXPECT_NO_THROW(ThrowCalibrationError("CMXJ2ChartViewer::CreateCalibration", nullptr));
    CGeodeticCalibration calibration;
    int32_t error = -1;
    calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{100, 100}, CPoint2D{1000, 2000}, CPoint2D{1100, 1900},
                                200, 200, Mercator(), error);
    EXPECT_NO_THROW(ThrowCalibrationError("CMXJ2ChartViewer::CreateCalibration", &calibration));
    calibration.Reset();
    try {
        ThrowCalibrationError("CMXJ2ChartViewer::CreateCalibration", &calibration);
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_STREQ(e.Message().Text(),
                     "CMXJ2ChartViewer::CreateCalibration\n\nThe calibration hasn't been initialized"
                     "\r\n\r\nCoordinate system: Geographic\r\nProjection: Unknown");
    }
}

TEST_F(CGeodeticCalibrationTest, AssignmentCopiesEveryField)
{
    CGeodeticCalibration a;
    int32_t error = -1;
    a.SetCalibration3(CPoint2D{100, 120}, CPoint2D{400, 150}, CPoint2D{180, 390}, CPoint2D{1000, 2000},
                      CPoint2D{1150, 2015}, CPoint2D{1040, 1865}, 640, 480, TransverseMercator("EUR-A"), error);
    ASSERT_EQ(error, 0);
    CGeodeticCalibration b;
    b = a;
    EXPECT_EQ(b.Kind(), a.Kind());
    EXPECT_EQ(b.Error(), a.Error());
    EXPECT_EQ(b.Weak(), a.Weak());
    EXPECT_EQ(b.Width(), 640);
    EXPECT_EQ(b.Height(), 480);
    EXPECT_EQ(b.Rotation(), a.Rotation());
    EXPECT_EQ(b.Scale().y, a.Scale().y);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.PixelPoint(i).x, a.PixelPoint(i).x);
        EXPECT_EQ(b.GridPoint(i).y, a.GridPoint(i).y);
    }
    ExpectAffineEqual(b.Forward(), a.Forward());
    ExpectAffineEqual(b.Inverse(), a.Inverse());
    ExpectSameRecord(b.CoordinateSystem(), a.CoordinateSystem());
}

TEST_F(CGeodeticCalibrationTest, PixelsAndPositionsThroughADatumShift)
{
    // A transverse Mercator chart on European 1950 (EUR-A) near 52 N 3 E,
    // 10 m per pixel.
    const CCoordinateSystem system = TransverseMercator("EUR-A");
    CPoint2D g0;
    CPoint2D g1;
    GeoToProjected(g0, CGeoPos{Radians(52.5), Radians(2.0)}, system);
    GeoToProjected(g1, CGeoPos{Radians(51.5), Radians(4.0)}, system);
    const CPoint2D p0{0.0, 0.0};
    const CPoint2D p1{(g1.x - g0.x) / 10.0, (g0.y - g1.y) / 10.0};
    CGeodeticCalibration calibration;
    int32_t error = -1;
    calibration.SetCalibration2(p0, p1, g0, g1, 14000, 11200, system, error);
    ASSERT_EQ(error, 0);

    const CGeoPos wgs84{Radians(52.1), Radians(3.3)};
    CPoint2D pixel;
    calibration.GeoToPixel(pixel, wgs84);
    CGeoPos back;
    calibration.PixelToGeo(back, pixel);
    // The way there leaves the position at its height on EUR-A (not 0);
    // the way back starts from height 0. With the datum's translation that
    // moves the position by about a millimetre.
    EXPECT_NEAR(back.latitude, wgs84.latitude, 3e-10);
    EXPECT_NEAR(back.longitude, wgs84.longitude, 3e-10);

    // The local position is on EUR-A: about 100 m from the WGS 84 one.
    CGeoPos local;
    calibration.PixelToLocalGeo(local, pixel);
    CGeoPos3 expected;
    DatumTransform(expected, *system.datum, wgs84, *WGS84Datum);
    // Within the inverse transverse Mercator series' accuracy (0.2 mm).
    EXPECT_NEAR(local.latitude, expected.latitude, 1e-10);
    EXPECT_NEAR(local.longitude, expected.longitude, 1e-10);
    EXPECT_GT(std::fabs(local.latitude - wgs84.latitude) + std::fabs(local.longitude - wgs84.longitude), 5e-6);
}

TEST_F(CGeodeticCalibrationTest, NorthAngle)
{
    // Two points on Mercator: north is straight up everywhere.
    CGeodeticCalibration twoPoints;
    int32_t error = -1;
    CPoint2D g0;
    CPoint2D g1;
    GeoToProjected(g0, CGeoPos{Radians(55.0), Radians(5.0)}, Mercator());
    GeoToProjected(g1, CGeoPos{Radians(53.0), Radians(9.0)}, Mercator());
    twoPoints.SetCalibration2(CPoint2D{0, 0}, CPoint2D{1000, 800}, g0, g1, 1000, 800, Mercator(), error);
    ASSERT_EQ(error, 0);
    for (const CPoint2D& pixel : {CPoint2D{0, 0}, CPoint2D{500, 400}, CPoint2D{999, 10}, CPoint2D{-300, 900}}) {
        SCOPED_TRACE(testing::Message() << pixel.x << " " << pixel.y);
        EXPECT_NEAR(twoPoints.GetNorthAngle(pixel), 0.0, 1e-12);
    }

    // Three points whose pixel x axis points to grid north: north is to the
    // right, pi/2.
    const CPoint2D pixels[3] = {{100, 100}, {900, 150}, {300, 700}};
    CPoint2D grids[3];
    for (int i = 0; i < 3; ++i) grids[i] = ModelGrid(pixels[i], CPoint2D{500, 400}, g0, kTestPi / 2.0, 0.001, 0.001);
    CGeodeticCalibration rotated;
    rotated.SetCalibration3(pixels[0], pixels[1], pixels[2], grids[0], grids[1], grids[2], 1000, 800, Mercator(),
                            error);
    ASSERT_EQ(error, 0);
    for (const CPoint2D& pixel : {CPoint2D{0, 0}, CPoint2D{500, 400}, CPoint2D{999, 10}}) {
        SCOPED_TRACE(testing::Message() << pixel.x << " " << pixel.y);
        EXPECT_NEAR(rotated.GetNorthAngle(pixel), kTestPi / 2.0, 1e-9);
    }
}

TEST_F(CGeodeticCalibrationTest, NorthAngleOffTheCentralMeridianIsTheGridConvergence)
{
    // On transverse Mercator grid north and true north differ by the
    // meridian convergence, about (lambda - long0) sin phi: east of the
    // central meridian true north lies to the left of grid north.
    const CCoordinateSystem system = TransverseMercator("WGE");
    CPoint2D g0;
    CPoint2D g1;
    GeoToProjected(g0, CGeoPos{Radians(55.0), Radians(4.0)}, system);
    GeoToProjected(g1, CGeoPos{Radians(54.0), Radians(6.0)}, system);
    // 100 m per pixel on both axes: unequal scales would bend the angles.
    const CPoint2D p1{(g1.x - g0.x) / 100.0, (g0.y - g1.y) / 100.0};
    CGeodeticCalibration calibration;
    int32_t error = -1;
    calibration.SetCalibration2(CPoint2D{0, 0}, p1, g0, g1, 2000, 2000, system, error);
    ASSERT_EQ(error, 0);
    CPoint2D pixel;
    calibration.GeoToPixel(pixel, CGeoPos{Radians(54.5), Radians(5.0)});
    EXPECT_NEAR(calibration.GetNorthAngle(pixel), -Radians(2.0) * std::sin(Radians(54.5)), 2e-5);
}

TEST_F(CGeodeticCalibrationTest, PixelSizes)
{
    // Mercator at about 60 N, 2 pixels per grid metre across and 1 down: a
    // pixel covers about cos 60 / 2 = 0.25 m east-west and 0.5 m north-south.
    CPoint2D g0;
    GeoToProjected(g0, CGeoPos{Radians(60.0), Radians(5.0)}, Mercator());
    const CPoint2D g1{g0.x + 500.0, g0.y - 1000.0};
    CGeodeticCalibration calibration;
    int32_t error = -1;
    calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{1000, 1000}, g0, g1, 1000, 1000, Mercator(), error);
    ASSERT_EQ(error, 0);
    const CPoint2D centre{500, 500};
    const double across = calibration.GetPixelSizeInDirection(centre, CPoint2D{3.0, 0.0});
    const double down = calibration.GetPixelSizeInDirection(centre, CPoint2D{0.0, -0.1});
    // Sphere of 6371007.181 m against the WGS 84 Mercator grid: within 0.5 %.
    EXPECT_NEAR(across, 0.25, 0.25 * 0.005);
    EXPECT_NEAR(down, 0.5, 0.5 * 0.005);
    const double largest = calibration.GetMaxPixelSize(centre);
    EXPECT_NEAR(largest, down, 1e-12);
    EXPECT_GE(largest, across);
    EXPECT_GE(largest, calibration.GetPixelSizeInDirection(centre, CPoint2D{1.0, 1.0}));
    // A direction of no length has no pixel step.
    EXPECT_TRUE(std::isnan(calibration.GetPixelSizeInDirection(centre, CPoint2D{0.0, 0.0})));
}

TEST_F(CGeodeticCalibrationTest, CornersAndCentre)
{
    CGeodeticCalibration calibration;
    int32_t error = -1;
    calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{50, 40}, CPoint2D{1000, 2000}, CPoint2D{1100, 1900}, 100,
                                50, Mercator(), error);
    CPoint2D point;
    calibration.GetCentrePixel(point);
    EXPECT_EQ(point.x, 49.5);
    EXPECT_EQ(point.y, 24.5);
    calibration.GetBottomLeftPixel(point);
    EXPECT_EQ(point.x, -0.5);
    EXPECT_EQ(point.y, 49.5);
    calibration.GetBottomRightPixel(point);
    EXPECT_EQ(point.x, 99.5);
    EXPECT_EQ(point.y, 49.5);
    calibration.GetTopRightPixel(point);
    EXPECT_EQ(point.x, 99.5);
    EXPECT_EQ(point.y, -0.5);
    CRectD rect;
    calibration.GetPixelRect(rect);
    EXPECT_EQ(rect.left, -0.5);
    EXPECT_EQ(rect.top, -0.5);
    EXPECT_EQ(rect.right, 99.5);
    EXPECT_EQ(rect.bottom, 49.5);
}
