// ShipLayersTestSupport.h: what the own-ship and AIS layer tests share: the
// library units the painters need, a view calibration built in the test, the
// boat symbol and a screen of a chosen size.
#pragma once

#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/ChartView/QvPointArray.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

constexpr double kShipLayersDeg = 3.14159265358979323846 / 180.0;

// The units the layers read: locale (label numbers), pixel tables (drawing),
// colour scheme (registration), geodetic database (calibrations).
class ShipLayersLibrary : public ScopedLibrary {
public:
    ShipLayersLibrary()
        : ScopedLibrary({{StartupSlot::InitLocaleSettings, {&InitLocaleSettings}},
                         {StartupSlot::InitPixelTables, {&InitPixelTables}},
                         {StartupSlot::InitColourScheme, {&InitColourScheme}},
                         {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}})
    {
    }
};

// A view of width x height pixels centred on `centre` (pixel ((w - 1) / 2,
// (h - 1) / 2)), `metresPerPixel` true metres a pixel near the centre (a
// transverse Mercator frame at the centre), true north at `northAngle`
// radians clockwise from screen up.
inline CGeodeticCalibration ShipLayersView(int32_t width, int32_t height, const CGeoPos& centre,
                                           double metresPerPixel, double northAngle = 0.0)
{
    CCoordinateSystem frame;
    MakeTransverseMercatorCoordinateSystem(frame, 1.0, centre.latitude, centre.longitude, WGS84Datum);
    const CPoint2D c{(width - 1) / 2.0, (height - 1) / 2.0};
    // A screen step (dx, dy) is dx cos + dy sin metres east and dx sin - dy cos north.
    const double cosine = std::cos(northAngle) * metresPerPixel;
    const double sine = std::sin(northAngle) * metresPerPixel;
    const auto grid = [&](double dx, double dy) { return CPoint2D{dx * cosine + dy * sine, dx * sine - dy * cosine}; };
    CGeodeticCalibration calibration;
    int32_t error = -1;
    calibration.SetCalibration3(c, {c.x + 100.0, c.y}, {c.x, c.y + 100.0}, grid(0, 0), grid(100, 0), grid(0, 100),
                                width, height, frame, error);
    EXPECT_EQ(error, 0);
    return calibration;
}

// A position `north` and `east` metres from `origin`.
inline CGeoPos ShipLayersOffset(const CGeoPos& origin, double north, double east)
{
    CCoordinateSystem local;
    MakeHorizontalCoordinateSystem(local, CGeoPos3{origin.latitude, origin.longitude, 0.0});
    CGeoPos3 position;
    HorizontalToGeodetic(position, CPoint3D{north, east, 0.0}, local);
    return {position.latitude, position.longitude};
}

// The own-ship symbol as the main window fills it, in BoatSymbol while the
// object lives.
class ShipLayersBoatSymbol {
public:
    ShipLayersBoatSymbol() : m_saved(std::move(BoatSymbol))
    {
        const CPoint2D arrow[] = {{0, 0}, {-20, 20}, {-10, 20}, {-10, 40}, {10, 40}, {10, 20}, {20, 20}};
        BoatSymbol = std::make_unique<CPointArray>();
        BoatSymbol->SetCount(7);
        for (int32_t i = 0; i < 7; ++i) (*BoatSymbol)[i] = arrow[i];
    }
    ~ShipLayersBoatSymbol() { BoatSymbol = std::move(m_saved); }
    ShipLayersBoatSymbol(const ShipLayersBoatSymbol&) = delete;
    ShipLayersBoatSymbol& operator=(const ShipLayersBoatSymbol&) = delete;

private:
    std::unique_ptr<CPointArray> m_saved;
};

// A screen of the given size in GlobalScreenMetrics while the object lives
// (the layers scale reference units with it).
class ShipLayersScreen {
public:
    ShipLayersScreen(int32_t width, int32_t height) : m_saved(GlobalScreenMetrics)
    {
        m_metrics.ScreenWidth = width;
        m_metrics.ScreenHeight = height;
        const bool square = width == height;
        m_metrics.ReferenceWidth = square ? 240 : (width < height ? 240 : 320);
        m_metrics.ReferenceHeight = square ? 240 : (width < height ? 320 : 240);
        GlobalScreenMetrics = &m_metrics;
    }
    ~ShipLayersScreen() { GlobalScreenMetrics = m_saved; }
    ShipLayersScreen(const ShipLayersScreen&) = delete;
    ShipLayersScreen& operator=(const ShipLayersScreen&) = delete;

private:
    CScreenMetrics m_metrics;
    CScreenMetrics* m_saved;
};

inline std::string ShipLayersGoldenPath(const char* name)
{
    return std::string(QV_SOURCE_DIR) + "/tests/fixtures/chartview/" + name;
}
