// NavChartViewFixture.h: what the chart view's tests stand on: the library
// with the window toolkit on a headless screen (240 x 320 at 96 dpi unless
// asked otherwise), the locale, the geodetic database, the GPS clock and the
// overlay units; an own ship on fake ports that starts at once; a waypoint
// manager; and a navigation chart view of the screen's size, optionally
// showing a test chart or the demo charts.
#pragma once

#include "QvLibC/ChartView/QvChartViewStartup.h"
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvWaypointManager.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "tests/MXJ2/ChartViewFixture.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/Nav/support/FakeSimulatorPort.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"

#include <cstdint>
#include <memory>

// The library as the program brings it up, on a headless screen.
class ScopedNavChartViewLibrary : public ScopedToolkit {
public:
    explicit ScopedNavChartViewLibrary(int32_t width = 240, int32_t height = 320)
        : ScopedToolkit({width, height, 96}, {{StartupSlot::InitLocaleSettings, {&InitLocaleSettings}},
                                              {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}},
                                              {StartupSlot::GPSClockCreate, {[] { CGPSClock::Create(); }}},
                                              {StartupSlot::InitChartOverlays, {&InitChartOverlays}}})
    {
    }
};

// Switches the program's language for one scope (all eight available
// meanwhile).
class ScopedChartViewLanguage {
public:
    explicit ScopedChartViewLanguage(int32_t language)
        : m_language(CurrentLanguage()), m_available(AvailableLanguages())
    {
        SetAvailableLanguages(0xFF);
        SetLanguage(language);
    }
    ~ScopedChartViewLanguage()
    {
        SetAvailableLanguages(0xFF);
        SetLanguage(m_language);
        SetAvailableLanguages(m_available);
    }
    ScopedChartViewLanguage(const ScopedChartViewLanguage&) = delete;
    ScopedChartViewLanguage& operator=(const ScopedChartViewLanguage&) = delete;

private:
    int32_t m_language;
    uint32_t m_available;
};

// An own ship whose devices are all switched off, so Start runs at once.
class NavChartViewBoatRig {
public:
    NavChartViewBoatRig() : m_boat(std::make_unique<CNavBoat>(nullptr, &m_devices, CNavBoat::Callbacks{})) {}
    CNavBoat& Boat() { return *m_boat; }

private:
    ScopedFakeProtocols m_protocols;
    ScopedFakeSimulatorPorts m_simulator;
    CNavMsgDeviceManager m_devices;
    std::unique_ptr<CNavBoat> m_boat;
};

// A waypoint manager with 1 x 1 symbols and "Tahoma" labels, as the main
// window makes it.
class NavChartViewWaypoints {
public:
    NavChartViewWaypoints() : m_manager(m_symbol, m_symbol, 0.0f, 0.0f, CStr("Tahoma")) {}
    CWaypointManager& Manager() { return m_manager; }

private:
    CBmp32 m_symbol{1, 1};
    CWaypointManager m_manager;
};

// A chart of 600 x 400 pixels over the Marsdiep (4.62 .. 4.92 E, 52.92 ..
// 53.0407 N) whose pixels tell their place (TestChartPixel), written to the
// device and open. The northern edge makes its pixels square in Mercator
// metres (0.2 degree of equatorial Mercator northing over 400 rows), so a
// view of it can turn without shearing.
inline std::unique_ptr<CMXJ2Chart> OpenNavChartViewTestChart()
{
    const CStr path = WriteTestChart("NavView", 600, 400, {4.62, 4.92, 52.92, 53.040711857034005});
    return OpenTestChart(path);
}
