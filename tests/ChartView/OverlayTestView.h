// OverlayTestView.h: what an overlay painter test needs around it: the
// runtime with the pixel tables, the colour scheme, the geodetic database
// and the waypoint name prefix; a screen record of a chosen size (the painters' screen units
// follow it); a view calibration built in the test; small pixel helpers.
//
//     OverlayTestRuntime runtime;                    // per test or fixture
//     OverlayTestScreen screen(240, 320);            // units of 1 px
//     const CGeodeticCalibration view = MakeOverlayViewCalibration(240, 320, centre, 10.0);
#pragma once

#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Geodesy/QvMapProjections.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "QvLibC/Nav/QvWaypointNamePrefix.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>

struct OverlayTestRuntime {
    ScopedLibrary library{{{StartupSlot::InitPixelTables, {&InitPixelTables}},
                           {StartupSlot::InitColourScheme, {&InitColourScheme}},
                           {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}},
                           {StartupSlot::InitWaypointNamePrefix, {&InitWaypointNamePrefix, &ReleaseWaypointNamePrefix}}}};
};

// GlobalScreenMetrics points at a record of this size (reference size and
// orientation as the screen metrics derive them) while the object lives.
class OverlayTestScreen {
public:
    OverlayTestScreen(int32_t width, int32_t height, int32_t dpi = 96) : m_saved(GlobalScreenMetrics)
    {
        m_metrics.ScreenWidth = width;
        m_metrics.ScreenHeight = height;
        m_metrics.DpiY = dpi;
        if (width < height) SetReference(240, 320, kOrientationPortrait);
        else if (width > height) SetReference(320, 240, kOrientationLandscape);
        else SetReference(240, 240, kOrientationSquare);
        GlobalScreenMetrics = &m_metrics;
    }
    ~OverlayTestScreen() { GlobalScreenMetrics = m_saved; }
    OverlayTestScreen(const OverlayTestScreen&) = delete;
    OverlayTestScreen& operator=(const OverlayTestScreen&) = delete;

private:
    void SetReference(int32_t width, int32_t height, int32_t orientation)
    {
        m_metrics.ReferenceWidth = width;
        m_metrics.ReferenceHeight = height;
        m_metrics.Orientation = orientation;
    }

    CScreenMetrics m_metrics;
    CScreenMetrics* m_saved;
};

// A north-up Mercator view of width x height pixels whose centre pixel
// ((width - 1) / 2, (height - 1) / 2) shows `centre`, at `gridMetresPerPixel`
// Mercator metres a pixel (ground metres = grid metres x cos latitude).
inline CGeodeticCalibration MakeOverlayViewCalibration(int32_t width, int32_t height, const CGeoPos& centre,
                                                       double gridMetresPerPixel)
{
    CCoordinateSystem mercator;
    MakeMercatorCoordinateSystem(mercator, centre.longitude, WGS84Datum);
    CPoint2D grid;
    GeoToProjected(grid, centre, mercator);
    const CPoint2D pixel{(width - 1) / 2.0, (height - 1) / 2.0};
    const double step = 100.0;   // pixels between the two reference points
    CGeodeticCalibration calibration;
    int32_t error = -1;
    calibration.SetCalibration2(pixel, {pixel.x + step, pixel.y + step}, grid,
                                {grid.x + step * gridMetresPerPixel, grid.y - step * gridMetresPerPixel}, width,
                                height, mercator, error);
    EXPECT_EQ(error, 0);
    return calibration;
}

inline constexpr double kOverlayTestDegree = 3.14159265358979323846 / 180.0;

inline CGeoPos OverlayTestPosition(double latitudeDeg, double longitudeDeg)
{
    return {latitudeDeg * kOverlayTestDegree, longitudeDeg * kOverlayTestDegree};
}

// The colour of a pixel without its alpha byte (device-context text clears
// alpha, so tests compare colours only).
inline uint32_t OverlayTestColour(const CBmp32& bitmap, int32_t x, int32_t y)
{
    return bitmap.Row(y)[x] & 0x00FFFFFFu;
}

// Within 16 of the colour in each of red, green and blue: blends and the
// inside of anti-aliased fills may be a level or two off the pure colour.
inline bool OverlayTestNearColour(const CBmp32& bitmap, int32_t x, int32_t y, uint32_t colour)
{
    const uint32_t pixel = bitmap.Row(y)[x];
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(a - b) > 16) return false;
    }
    return true;
}

// Golden pictures of the overlay tests live in tests/fixtures/overlays/.
inline std::string OverlayGoldenPath(const char* name)
{
    std::string path(QV_SOURCE_DIR);
    path.append("/tests/fixtures/overlays/").append(name);
    return path;
}
