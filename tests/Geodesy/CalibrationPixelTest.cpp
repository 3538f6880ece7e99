// CalibrationPixelTest.cpp: pixels carried from one calibration to another:
// the affine-only path, the projection path with and without a datum step,
// and conversion in place.
#include "QvLibC/Geodesy/QvCalibrationPixel.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvMapProjections.h"
#include "tests/Geodesy/GeodesyTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tests read GeodeticDatabase and WGS84Datum directly, so the base fixture must have the
// geodetic database up before a test body runs.
class CalibrationPixelTest : public GeodesyLibraryTest {
protected:
    // The lookup error is dropped here, so callers must pass only codes that the table holds.
    const CDatum* Datum(const char* code) const
    {
        int32_t error = 0;
        return GeodeticDatabase->DatumTable()->FindByCode(code, 3, error);
    }

    // A two-point calibration of a 2000 x 1500 image whose corners are the
    // grid points of the two positions (degrees), so that the charts of
    // different systems cover about the same area.
    static CGeodeticCalibration Calibrate(const CCoordinateSystem& system, double north, double west,
                                          double south, double east)
    {
        CPoint2D g0;
        CPoint2D g1;
        // The first corner is the north-west one and the second the south-east one. That matches
        // an image whose pixel y runs down while grid y runs north, so the pair is neither
        // upside-down nor mirrored.
        GeoToProjected(g0, CGeoPos{Radians(north), Radians(west)}, system);
        GeoToProjected(g1, CGeoPos{Radians(south), Radians(east)}, system);
        CGeodeticCalibration calibration;
        int32_t error = -1;
        // The reference pixels are the first and last pixel of the image, 0 to 1999 and 0 to 1499,
        // so the width and height passed are one more than the largest index.
        calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{1999, 1499}, g0, g1, 2000, 1500, system, error);
        // This is EXPECT and not ASSERT because a fatal assertion returns without a value and so
        // cannot be used in a function that returns one.
        EXPECT_EQ(error, 0);
        return calibration;
    }

    // The steps written out: inverse affine, inverse projection, datum step
    // when asked, forward projection, forward affine.
    static CPoint2D ThroughProjections(const CPoint2D& pixel, const CGeodeticCalibration& target,
                                       const CGeodeticCalibration& source, bool datumStep)
    {
        // This is the reference result for the projection path. The callers compare with it
        // exactly, so the calls and their order here must stay the same as the steps that
        // ConvertCalibrationPixel performs.
        CPoint2D grid;
        PixelToProjected(grid, pixel, source.Inverse());
        CGeoPos position;
        ProjectedToGeo(position, grid, source.CoordinateSystem());
        if (datumStep) {
            CGeoPos3 shifted;
            // The target datum comes before the position and the source datum after it. The step
            // works on latitude and longitude, so it has to stand between the inverse and the
            // forward projection.
            DatumTransform(shifted, *target.CoordinateSystem().datum, position, *source.CoordinateSystem().datum);
            // The transform also yields a third component. Only latitude and longitude go on to
            // the forward projection.
            position = CGeoPos{shifted.latitude, shifted.longitude};
        }
        // From here on grid holds a point of the target system, no longer one of the source
        // system.
        GeoToProjected(grid, position, target.CoordinateSystem());
        CPoint2D out;
        ProjectedToPixel(out, grid, target.Forward());
        return out;
    }

    // Going straight from the source grid to the target pixel is right only when both calibrations
    // share one grid, that is, the same projection on the same datum.
    static CPoint2D AffineOnly(const CPoint2D& pixel, const CGeodeticCalibration& target,
                               const CGeodeticCalibration& source)
    {
        CPoint2D grid;
        PixelToProjected(grid, pixel, source.Inverse());
        CPoint2D out;
        ProjectedToPixel(out, grid, target.Forward());
        return out;
    }
};

// Both image corners, a fractional pixel inside, and one outside the image at (-300, 1800), which
// must be converted like the others and not clipped or refused.
const CPoint2D kPixels[] = {{0, 0}, {1999, 1499}, {1000.25, 750.75}, {-300, 1800}};

} // namespace

TEST_F(CalibrationPixelTest, SameCalibrationTakesNoProjection)
{
    // Orthographic conversions throw, so any call of a projection would show.
    CCoordinateSystem orthographic;
    MakeOrthographicCoordinateSystem(orthographic, Radians(52.0), Radians(4.0), WGS84Datum);
    CGeodeticCalibration calibration;
    int32_t error = -1;
    // The grid corners are written out because Calibrate would call GeoToProjected, which throws
    // for this system. They give 10 grid units a pixel on both axes: 19990 / 1999 and 14990 /
    // 1499.
    calibration.SetCalibration2(CPoint2D{0, 0}, CPoint2D{1999, 1499}, CPoint2D{-10000, 8000},
                                CPoint2D{9990, -6990}, 2000, 1500, orthographic, error);
    ASSERT_EQ(error, 0);
    for (const CPoint2D& pixel : kPixels) {
        SCOPED_TRACE(testing::Message() << pixel.x << " " << pixel.y);
        CPoint2D out;
        EXPECT_NO_THROW(ConvertCalibrationPixel(out, calibration, pixel, calibration));
        // Going through the inverse affine and back through the forward one may lose the last
        // bits, so this compares with a tolerance.
        EXPECT_NEAR(out.x, pixel.x, 1e-9);
        EXPECT_NEAR(out.y, pixel.y, 1e-9);
    }
}

TEST_F(CalibrationPixelTest, EqualSystemsOnOneDatumTakeTheAffineStepsAlone)
{
    // Two Mercator charts (Long0 0, WGS 84) of different scales.
    CCoordinateSystem mercator;
    MakeMercatorCoordinateSystem(mercator, 0.0, WGS84Datum);
    // The first chart spans 2 degrees of longitude and the second 6 over the same pixel width, so
    // the affine steps must really change the pixel and cannot pass by returning it.
    const CGeodeticCalibration large = Calibrate(mercator, 53.0, 4.0, 52.0, 6.0);
    const CGeodeticCalibration small = Calibrate(mercator, 55.0, 2.0, 51.0, 8.0);
    for (const CPoint2D& pixel : kPixels) {
        SCOPED_TRACE(testing::Message() << pixel.x << " " << pixel.y);
        CPoint2D out;
        ConvertCalibrationPixel(out, small, pixel, large);
        // Exact equality tells the paths apart: a detour through the inverse and forward
        // projection would give nearly the same pixel, but rounding would normally show in the
        // last bits.
        const CPoint2D expected = AffineOnly(pixel, small, large);
        EXPECT_EQ(out.x, expected.x);
        EXPECT_EQ(out.y, expected.y);
    }

    // The same with orthographic charts: no projection runs (it would throw).
    CCoordinateSystem orthographic;
    MakeOrthographicCoordinateSystem(orthographic, Radians(52.0), Radians(4.0), WGS84Datum);
    CGeodeticCalibration a;
    CGeodeticCalibration b;
    int32_t error = -1;
    a.SetCalibration2(CPoint2D{0, 0}, CPoint2D{1999, 1499}, CPoint2D{-10000, 8000}, CPoint2D{9990, -6990}, 2000,
                      1500, orthographic, error);
    // This chart has 30 grid units a pixel in x where the other has 10. The short path must
    // therefore depend on equal systems and datums, not on both arguments being the same
    // calibration.
    b.SetCalibration2(CPoint2D{0, 0}, CPoint2D{1999, 1499}, CPoint2D{-30000, 20000}, CPoint2D{29970, -20000}, 2000,
                      1500, orthographic, error);
    CPoint2D out;
    EXPECT_NO_THROW(ConvertCalibrationPixel(out, b, CPoint2D{10, 20}, a));
}

TEST_F(CalibrationPixelTest, DifferentSystemsOnOneDatumProjectWithoutADatumStep)
{
    CCoordinateSystem tm;
    // Both systems lie on one datum that is not WGS 84. The expected value is built without a
    // datum step, so a detour by way of WGS 84 would show as a difference.
    MakeTransverseMercatorCoordinateSystem(tm, 0.9996, 0.0, Radians(3.0), Datum("EUR-A"));
    CCoordinateSystem mercator;
    MakeMercatorCoordinateSystem(mercator, 0.0, Datum("EUR-A"));
    const CGeodeticCalibration source = Calibrate(tm, 53.0, 2.0, 52.0, 4.0);
    const CGeodeticCalibration target = Calibrate(mercator, 53.5, 1.5, 51.5, 4.5);
    for (const CPoint2D& pixel : kPixels) {
        SCOPED_TRACE(testing::Message() << pixel.x << " " << pixel.y);
        CPoint2D out;
        ConvertCalibrationPixel(out, target, pixel, source);
        const CPoint2D expected = ThroughProjections(pixel, target, source, false);
        EXPECT_EQ(out.x, expected.x);
        EXPECT_EQ(out.y, expected.y);
    }
}

TEST_F(CalibrationPixelTest, DifferentDatumsProjectAndShift)
{
    // Transverse Mercator charts that differ only in their datums: the same
    // system by CoordinateSystemsEqual, but the datum step is needed.
    CCoordinateSystem onWgs84;
    CCoordinateSystem onEuropean;
    MakeTransverseMercatorCoordinateSystem(onWgs84, 0.9996, 0.0, Radians(3.0), WGS84Datum);
    MakeTransverseMercatorCoordinateSystem(onEuropean, 0.9996, 0.0, Radians(3.0), Datum("EUR-A"));
    // This guards the premise of the test. If the comparison took the datum into account, the case
    // of equal systems on different datums would no longer be exercised.
    ASSERT_TRUE(CoordinateSystemsEqual(onWgs84, onEuropean));
    const CGeodeticCalibration source = Calibrate(onEuropean, 53.0, 2.0, 52.0, 4.0);
    const CGeodeticCalibration target = Calibrate(onWgs84, 53.0, 2.0, 52.0, 4.0);
    for (const CPoint2D& pixel : kPixels) {
        SCOPED_TRACE(testing::Message() << pixel.x << " " << pixel.y);
        CPoint2D out;
        ConvertCalibrationPixel(out, target, pixel, source);
        const CPoint2D expected = ThroughProjections(pixel, target, source, true);
        EXPECT_EQ(out.x, expected.x);
        EXPECT_EQ(out.y, expected.y);

        // The same place: the target pixel holds the source pixel's WGS 84
        // position (to a hundredth of a pixel of some 70 m).
        CGeoPos wgs84;
        // PixelToGeo and GeoToPixel form a second route that does not use ThroughProjections. It
        // would expose a mistake shared by the conversion and the written-out steps, such as a
        // datum shift applied in the wrong direction.
        source.PixelToGeo(wgs84, pixel);
        CPoint2D direct;
        target.GeoToPixel(direct, wgs84);
        EXPECT_NEAR(out.x, direct.x, 0.01);
        EXPECT_NEAR(out.y, direct.y, 0.01);
    }
}

TEST_F(CalibrationPixelTest, ConvertingInPlaceGivesTheSameResult)
{
    CCoordinateSystem tm;
    MakeTransverseMercatorCoordinateSystem(tm, 0.9996, 0.0, Radians(3.0), Datum("EUR-A"));
    CCoordinateSystem mercator;
    MakeMercatorCoordinateSystem(mercator, 0.0, WGS84Datum);
    // Source and target differ in projection and in datum, so the in-place conversion goes through
    // the whole chain of steps.
    const CGeodeticCalibration source = Calibrate(tm, 53.0, 2.0, 52.0, 4.0);
    const CGeodeticCalibration target = Calibrate(mercator, 53.5, 1.5, 51.5, 4.5);
    for (const CPoint2D& pixel : kPixels) {
        SCOPED_TRACE(testing::Message() << pixel.x << " " << pixel.y);
        CPoint2D separate;
        ConvertCalibrationPixel(separate, target, pixel, source);
        CPoint2D inPlace = pixel;
        // The same object is input and output. The conversion must have read both coordinates
        // before it writes either; storing x first and then reading y from a half-written point
        // would break this.
        ConvertCalibrationPixel(inPlace, target, inPlace, source);
        EXPECT_EQ(inPlace.x, separate.x);
        EXPECT_EQ(inPlace.y, separate.y);
    }
}

TEST_F(CalibrationPixelTest, AnInvalidCalibrationGivesNaN)
{
    CCoordinateSystem mercator;
    MakeMercatorCoordinateSystem(mercator, 0.0, WGS84Datum);
    const CGeodeticCalibration valid = Calibrate(mercator, 53.0, 4.0, 52.0, 6.0);
    // A calibration that was never set has no usable affine. It is tried first as the source and
    // then as the target, and either way the result is NaN in both coordinates and not an
    // exception.
    const CGeodeticCalibration reset;
    CPoint2D out;
    ConvertCalibrationPixel(out, valid, CPoint2D{10, 10}, reset);
    EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y));
    ConvertCalibrationPixel(out, reset, CPoint2D{10, 10}, valid);
    EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y));
}
