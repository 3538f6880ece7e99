// DemoWaddenChart.h: the chart engine's benchmarks on the demo Wadden chart
// (tests/fixtures/demo-charts, written by the chart writer into a temporary
// device root), with the library brought up once for the process.
#pragma once

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "QvLibC/MXJ2/QvMXJ2Chart.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"
#include "platform/DeviceRoot.h"
#include "platform/Png.h"
#include "tests/support/TempFolder.h"
#include "tools/mxj2writer/QvMXJ2ChartSet.h"
#include "tools/mxj2writer/QvMXJ2ChartWriter.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Brings the library up once for the process, on a temporary device root
// holding the Wadden chart.
class DemoChart {
public:
    static DemoChart& Get()
    {
        static DemoChart chart;
        return chart;
    }
    CMXJ2Chart& Chart() { return *m_chart; }

private:
    DemoChart()
    {
        platform::SetDeviceRoot(m_root.OrAbort().Path());
        SetStartupSlot(StartupSlot::InitPixelTables, {&InitPixelTables});
        SetStartupSlot(StartupSlot::InitColourScheme, {&InitColourScheme});
        SetStartupSlot(StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase});
        SetStartupSlot(StartupSlot::InitBitCountTable, {&InitBitCountTable});
        LibraryInitialize();

        platform::PngImage png;
        std::string problem;
        if (platform::ReadPng(QV_SOURCE_DIR "/tests/fixtures/demo-charts/wadden.png", png, problem) !=
            platform::kErrorNone)
            std::abort();
        const CMXJ2SourceImage image{png.width, png.height, std::move(png.pixels)};
        CMXJ2ChartHeader header;
        header.Reset();
        header.Title = "Waddenzee west";
        header.FolderName = "Demo";
        header.SetName = "Wadden";
        SetMXJ2MercatorFrame(header, {4.55, 5.55, 52.85, 53.30}, image.width, image.height);
        CChartBorder border;
        CMXJ2NameRecord name;
        CMemoryStream bytes;
        int32_t error = 0;
        WriteMXJ2Layout4(bytes, image, {header, border, name}, {}, error);
        const CStr path = MXJ2ChartSetPath("\\Storage Card", header, "Wadden.mxj2");
        SaveMXJ2ChartToDevice(bytes, path, error);
        uint32_t warnings = 0;
        m_chart = std::make_unique<CMXJ2Chart>(path, warnings, error);
        if (error != 0) std::abort();
    }

    TempFolder m_root{"vaerlo-bench"};            // the device root, removed at exit
    std::unique_ptr<CMXJ2Chart> m_chart;
};

