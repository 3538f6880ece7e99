// LayerTestView.h: a 240 x 320 portrait view for the route, grid and
// station layer tests: the screen metrics of a QVGA handheld (one reference
// unit = one pixel), a running library with the locale, the geodetic
// database, the colour scheme, the waypoint name prefix and the GPS clock,
// and a view calibration on a Mercator projection at the equator, 10 m a
// pixel, north up.
//
// Positions are placed by the pixel they should land on (At), so a test
// states its scene in pixels and reads the drawing back at chosen pixels.
#pragma once

#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "QvLibC/Nav/QvWaypointNamePrefix.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "tests/ChartView/OverlayTestView.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>

constexpr int32_t kLayerViewWidth = 240;
constexpr int32_t kLayerViewHeight = 320;
constexpr double kLayerMetresPerPixel = 10.0;
constexpr uint32_t kLayerBackground = 0xFF303030;   // dark grey: white casings and pale fills show

// Pixel (0, 0) at grid (0, 0), that is latitude 0, longitude 0; x east, y
// south, kLayerMetresPerPixel a pixel.
inline CGeodeticCalibration MakeLayerViewCalibration(int32_t width = kLayerViewWidth, int32_t height = kLayerViewHeight)
{
    CCoordinateSystem mercator;
    MakeMercatorCoordinateSystem(mercator, 0.0, WGS84Datum);
    CGeodeticCalibration calibration;
    int32_t error = -1;
    const double w = width - 1;
    const double h = height - 1;
    calibration.SetCalibration2({0.0, 0.0}, {w, h}, {0.0, 0.0}, {w * kLayerMetresPerPixel, -h * kLayerMetresPerPixel}, width,
                                height, mercator, error);
    EXPECT_EQ(error, 0);
    return calibration;
}

class LayerTestView : public ::testing::Test {
protected:
    LayerTestView() : m_calibration(MakeLayerViewCalibration()) { m_target.Fill(kLayerBackground); }

    CGeoPos At(double x, double y) const
    {
        CGeoPos position;
        m_calibration.PixelToGeo(position, {x, y});
        return position;
    }
    uint32_t Pixel(int32_t x, int32_t y) const { return m_target.Row(y)[x] & 0x00FFFFFFu; }
    // Each channel within `tolerance` of the colour's: anti-aliased fills and
    // lines reach a colour only to a few steps.
    bool Near(int32_t x, int32_t y, uint32_t rgb, int32_t tolerance = 12) const
    {
        const uint32_t p = Pixel(x, y);
        for (const int shift : {0, 8, 16}) {
            const int32_t a = static_cast<int32_t>(p >> shift & 0xFFu);
            const int32_t b = static_cast<int32_t>(rgb >> shift & 0xFFu);
            if (std::abs(a - b) > tolerance) return false;
        }
        return true;
    }
    bool Touched(int32_t x, int32_t y) const { return Pixel(x, y) != (kLayerBackground & 0x00FFFFFFu); }
    // Pixels of the rectangle (right and bottom exclusive) that differ from
    // the background.
    int32_t TouchedIn(int32_t left, int32_t top, int32_t right, int32_t bottom) const
    {
        int32_t count = 0;
        for (int32_t y = std::max(top, 0); y < std::min(bottom, m_target.Height()); ++y)
            for (int32_t x = std::max(left, 0); x < std::min(right, m_target.Width()); ++x) count += Touched(x, y);
        return count;
    }
    std::string GoldenPath(const char* name) const
    {
        return std::string(QV_SOURCE_DIR) + "/tests/fixtures/overlays/" + name;
    }

    OverlayTestScreen m_screen{kLayerViewWidth, kLayerViewHeight};
    ScopedLibrary m_library{{{StartupSlot::InitLocaleSettings, {&InitLocaleSettings}},
                             {StartupSlot::InitPixelTables, {&InitPixelTables}},
                             {StartupSlot::InitColourScheme, {&InitColourScheme}},
                             {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}},
                             {StartupSlot::InitWaypointNamePrefix, {&InitWaypointNamePrefix, &ReleaseWaypointNamePrefix}},
                             {StartupSlot::GPSClockCreate, {&CGPSClock::Create}}}};
    CGeodeticCalibration m_calibration;
    CBmp32 m_target{kLayerViewWidth, kLayerViewHeight};
};
