// HorizontalFrameTest.cpp: positions into and out of local horizontal
// frames, against GeographicLib's LocalCartesian on WGS 84 (east, north,
// up; ours are north, east, up).
#include "QvLibC/Geodesy/QvHorizontalFrame.h"

#include "tests/Geodesy/GeodesyTestSupport.h"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/LocalCartesian.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks local horizontal frames in both directions. At each of four origins, a frame and an
// independent oracle are built from the same position, nearby targets are converted by both, and
// the oracle's result is then fed to the inverse. Further tests cover the origin itself and a
// frame that has no datum. The base fixture creates the geodetic database for each test that uses
// this class.
class HorizontalFrameTest : public GeodesyLibraryTest {};

// Angles stay in degrees because the oracle takes degrees; our own calls convert them with
// Radians.
struct FrameCase {
    const char* name;
    double latitude, longitude, height;   // origin, degrees and metres
};

// The origins cover both signs of latitude and longitude, and heights on, above and below the
// ellipsoid. With offsets of at most half a degree no target crosses 180 degrees (the furthest
// west is -169.4), so longitudes are compared without wrapping.
const FrameCase kOrigins[] = {
    {"Rotterdam, at sea level", 51.9, 4.1, 0.0},
    {"Cape Horn, 120 m up", -55.98, -67.27, 120.0},
    {"Bering Strait", 65.8, -168.9, 15.0},
    {"Singapore Strait, below the ellipsoid", 1.2, 103.8, -8.0},
};

} // namespace

TEST_F(HorizontalFrameTest, LocalCoordinatesAgreeWithGeographicLib)
{
    for (const FrameCase& o : kOrigins) {
        SCOPED_TRACE(o.name);
        CCoordinateSystem frame;
        MakeHorizontalCoordinateSystem(frame, CGeoPos3{Radians(o.latitude), Radians(o.longitude), o.height});
        const GeographicLib::LocalCartesian oracle(o.latitude, o.longitude, o.height,
                                                   GeographicLib::Geocentric::WGS84());
        // Latitude and longitude are offsets from the origin, but height is absolute. From the
        // Cape Horn origin at 120 m, the first target at height 0 therefore lies about 120.1 m
        // down, the last 0.1 m being curvature over 1.1 km.
        const struct { double dLat, dLon, height; } targets[] = {
            {0.01, 0.0, 0.0}, {0.0, 0.02, 30.0}, {-0.3, 0.4, -5.0}, {0.5, -0.5, 2000.0},
        };
        for (const auto& t : targets) {
            const double latitude = o.latitude + t.dLat;
            const double longitude = o.longitude + t.dLon;
            SCOPED_TRACE(testing::Message() << latitude << " " << longitude << " " << t.height);
            double east = 0.0;
            double north = 0.0;
            double up = 0.0;
            oracle.Forward(latitude, longitude, t.height, east, north, up);
            CPoint3D local;
            Geodetic3ToHorizontal(local, CGeoPos3{Radians(latitude), Radians(longitude), t.height}, frame);
            EXPECT_NEAR(local.x, north, 1e-6);
            EXPECT_NEAR(local.y, east, 1e-6);
            EXPECT_NEAR(local.z, up, 1e-6);

            // GeodeticToHorizontal takes no height, so only a target at height 0 has the same
            // expected result.
            if (t.height == 0.0) {
                CPoint3D atZero;
                GeodeticToHorizontal(atZero, CGeoPos{Radians(latitude), Radians(longitude)}, frame);
                EXPECT_NEAR(atZero.x, north, 1e-6);
                EXPECT_NEAR(atZero.y, east, 1e-6);
                EXPECT_NEAR(atZero.z, up, 1e-6);
            }

            CGeoPos3 back;
            // The input is the oracle's point rather than local, so matching errors in our two
            // directions cannot cancel out.
            HorizontalToGeodetic(back, CPoint3D{north, east, up}, frame);
            // 1e-12 radians is about 6 micrometres on the ground.
            EXPECT_NEAR(back.latitude, Radians(latitude), 1e-12);
            EXPECT_NEAR(back.longitude, Radians(longitude), 1e-12);
            EXPECT_NEAR(back.height, t.height, 1e-5);
        }
    }
}

TEST_F(HorizontalFrameTest, OriginMapsToZeroAndBack)
{
    for (const FrameCase& o : kOrigins) {
        SCOPED_TRACE(o.name);
        const CGeoPos3 origin{Radians(o.latitude), Radians(o.longitude), o.height};
        CCoordinateSystem frame;
        MakeHorizontalCoordinateSystem(frame, origin);
        CGeoPos3 back;
        HorizontalToGeodetic(back, CPoint3D{0.0, 0.0, 0.0}, frame);
        EXPECT_NEAR(back.latitude, origin.latitude, 1e-12);
        EXPECT_NEAR(back.longitude, origin.longitude, 1e-12);
        EXPECT_NEAR(back.height, origin.height, 1e-5);
        CPoint3D local;
        Geodetic3ToHorizontal(local, origin, frame);
        EXPECT_NEAR(local.x, 0.0, 1e-6);
        EXPECT_NEAR(local.y, 0.0, 1e-6);
        EXPECT_NEAR(local.z, 0.0, 1e-6);
    }
}

// Needs no fixture, as the value-initialised frame refers to no datum.
TEST(HorizontalFrame, AFrameWithoutADatumGivesNaN)
{
    const CCoordinateSystem frame{};
    CPoint3D local;
    GeodeticToHorizontal(local, CGeoPos{0.5, 0.5}, frame);
    EXPECT_TRUE(std::isnan(local.x));
    Geodetic3ToHorizontal(local, CGeoPos3{0.5, 0.5, 1.0}, frame);
    EXPECT_TRUE(std::isnan(local.z));
    CGeoPos3 position;
    HorizontalToGeodetic(position, CPoint3D{}, frame);
    EXPECT_TRUE(std::isnan(position.latitude));
}
