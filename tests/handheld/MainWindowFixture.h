// MainWindowFixture.h: a toolkit on a headless 240 x 320 screen with a
// device root holding the program folder (the interface pictures of
// resources/GUI, two sound files), the registry object and the program
// information, so that a test can build the whole main window; pen taps
// injected through the display for the forms it opens.
#pragma once

#include "handheld/wnd/AppStart.h"

#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvProgramInfo.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/ChartView/QvChartViewStartup.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"
#include "QvLibC/Nav/QvWaypointNamePrefix.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/UI/QvControl.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "platform/Display.h"
#include "platform/WindowSystem.h"
#include "tests/UI/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class MainWindowFixture : public ::testing::Test {
protected:
    static constexpr const char* kFixtureProgramFolder = "Program Files/Vaerlo 4R Mobile/";

    explicit MainWindowFixture(ScreenShape shape = {240, 320, 96})
        : m_toolkit(shape, {{StartupSlot::InitLocaleSettings, {&InitLocaleSettings}},
                            {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}},
                            {StartupSlot::InitWaypointNamePrefix, {&InitWaypointNamePrefix, &ReleaseWaypointNamePrefix}},
                            {StartupSlot::InitBitCountTable, {&InitBitCountTable}},
                            {StartupSlot::GPSClockCreate, {[] { CGPSClock::Create(); }}},
                            {StartupSlot::InitChartOverlays, {&InitChartOverlays}}})
    {
        RegisterNMEASimulator();
        RegisterNMEAProtocol();
        const TempDeviceRoot& device = m_toolkit.Device();
        std::filesystem::create_directories(device.Host(kFixtureProgramFolder));
        std::filesystem::create_directory_symlink(std::string(QV_SOURCE_DIR) + "/resources/GUI",
                                                  device.Host(std::string(kFixtureProgramFolder) + "GUI"));
        GUIFolder = CStr("\\Program Files\\Vaerlo 4R Mobile\\GUI\\");
        // Any bytes do for the sounds: nobody plays them here.
        device.MakeFile(std::string(kFixtureProgramFolder) + "Sounds/GPS lost.wav", "RIFF lost");
        device.MakeFile(std::string(kFixtureProgramFolder) + "Sounds/GPS restored.wav", "RIFF restored");
        m_registry = std::make_unique<CRegistryApp>(CStr(kRegistrySubKey));
        GlobalRegistry = m_registry.get();
        m_info = std::make_unique<CProgramInfo>("", CStr("Vaerlo 4R Mobile"), 0x04000700u,
                                                CStr("\\Program Files\\Vaerlo 4R Mobile\\"), CStr(kProgramName), 0.0);
        GlobalProgramInfo = m_info.get();
    }
    ~MainWindowFixture() override
    {
        SetLanguage(LanguageEnglish);
        SetAvailableLanguages(1);
        GlobalProgramInfo = nullptr;
        GlobalRegistry = nullptr;
        GUIFolder = CStr();
    }

    // A tap on the centre of a control as the screen shows it; queued only,
    // the next message loop plays it.
    void QueueTap(const CControl& control)
    {
        const platform::PixelPoint o = control.GetOrigin();
        const platform::PixelRect window = platform::GetWindowRect(const_cast<CControl&>(control).GetWindowHandle());
        const platform::PixelPoint at{window.left + o.x + control.Width() / 2,
                                      window.top + o.y + control.Height() / 2};
        // A second apart: never a double tap.
        platform::InjectPen(platform::PenAction::Down, at, m_penTime += 1000);
        platform::InjectPen(platform::PenAction::Up, at, m_penTime += 1000);
    }

    ScopedToolkit m_toolkit;
    std::unique_ptr<CRegistryApp> m_registry;
    std::unique_ptr<CProgramInfo> m_info;
    uint32_t m_penTime = 0;
};
