// MXJ2TestCharts.h: charts made by the chart writer for the chart engine's
// tests, saved on the test's device (a ScopedLibrary with the geodetic
// database must be up).
#pragma once

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/MXJ2/QvMXJ2Chart.h"
#include "tools/mxj2writer/QvMXJ2ChartSet.h"
#include "tools/mxj2writer/QvMXJ2ChartWriter.h"
#include "platform/Png.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Radians per degree, for positions written in degrees.
inline constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Every pixel tells where it lies: x in bits 12..23, y in bits 0..11.
inline uint32_t TestChartPixel(int32_t x, int32_t y)
{
    return 0xFF000000u | uint32_t(x) << 12 | uint32_t(y);
}

// Where and under which names a test chart is written.
struct TestChartPlace {
    CStr folderName = "Test";
    CStr setName = "Set";
    int32_t folderNumber = 0;
    int32_t setNumber = 0;
    CStr path;                       // device path; empty: the chart set path on the storage card
};

// A chart of width x height pixels framed by the rectangle in Mercator,
// saved as "\Storage Card\MXJ2 Charts\<folder>\<set>\<name>.mxj2" (or at
// the place's path); border vertices in chart pixels when given.
inline CStr WriteTestChart(const char* name, int32_t width, int32_t height, const MXJ2GeographicFrame& frame,
                           std::initializer_list<CPoint2D> border = {}, const TestChartPlace& place = {})
{
    CMXJ2ChartHeader header;
    header.Reset();
    header.Title = name;
    header.FolderName = place.folderName;
    header.SetName = place.setName;
    header.FolderNumber = place.folderNumber;
    header.SetNumber = place.setNumber;
    SetMXJ2MercatorFrame(header, frame, width, height);
    CChartBorder chartBorder;
    for (const CPoint2D& vertex : border) chartBorder.AddPoint(vertex);
    CMXJ2NameRecord nameRecord;
    CMXJ2SourceImage image{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) image.pixels[size_t(y) * size_t(width) + size_t(x)] = TestChartPixel(x, y);
    CMemoryStream bytes;
    int32_t error = -1;
    WriteMXJ2Layout4(bytes, image, {header, chartBorder, nameRecord}, {}, error);
    EXPECT_EQ(error, ErrNone);
    const CStr path =
        place.path.IsEmpty() ? MXJ2ChartSetPath("\\Storage Card", header, CStr(name) + ".mxj2") : place.path;
    SaveMXJ2ChartToDevice(bytes, path, error);
    EXPECT_EQ(error, ErrNone);
    return path;
}

inline std::unique_ptr<CMXJ2Chart> OpenTestChart(const CStr& path)
{
    uint32_t warnings = 0;
    int32_t error = -1;
    auto chart = std::make_unique<CMXJ2Chart>(path, warnings, error);
    EXPECT_EQ(error, ErrNone);
    return chart;
}

// The demo chart set of tools/make-demo-charts.sh (the Wadden Sea and,
// inside it, the Marsdiep; tests/fixtures/demo-charts) saved below the
// device path `root` as "MXJ2 Charts\Demo\Wadden\". The charts are
// encoded once a process (a few seconds) and saved again for each test.
struct DemoChart {
    const char* png;
    const char* file;
    const char* title;
    MXJ2GeographicFrame frame;
};
inline constexpr DemoChart kDemoCharts[] = {{"wadden.png", "Wadden.mxj2", "Waddenzee west", {4.55, 5.55, 52.85, 53.30}},
                                            {"marsdiep.png", "Marsdiep.mxj2", "Marsdiep", {4.62, 4.92, 52.92, 53.04}}};

inline const std::vector<std::vector<uint8_t>>& EncodedDemoCharts()
{
    static const std::vector<std::vector<uint8_t>> encoded = [] {
        std::vector<std::vector<uint8_t>> charts;
        for (size_t i = 0; i < std::size(kDemoCharts); ++i) {
            const DemoChart& chart = kDemoCharts[i];
            platform::PngImage png;
            std::string problem;
            EXPECT_EQ(platform::ReadPng(std::string(QV_SOURCE_DIR) + "/tests/fixtures/demo-charts/" + chart.png, png,
                                        problem),
                      platform::kErrorNone)
                << problem;
            const CMXJ2SourceImage image{png.width, png.height, std::move(png.pixels)};
            CMXJ2ChartHeader header;
            header.Reset();
            header.Title = chart.title;
            header.FolderName = "Demo";
            header.FolderDisplayName = "Demo charts";
            header.SetName = "Wadden";
            header.SetDisplayName = "Waddenzee";
            SetMXJ2MercatorFrame(header, chart.frame, image.width, image.height);
            CChartBorder border;
            CMXJ2NameRecord name;
            CMemoryStream bytes;
            int32_t error = -1;
            WriteMXJ2Layout4(bytes, image, {header, border, name}, {}, error);
            EXPECT_EQ(error, ErrNone);
            charts.emplace_back(bytes.Memory(), bytes.Memory() + bytes.GetSize());
        }
        return charts;
    }();
    return encoded;
}

inline void WriteDemoChartSet(const CStr& root = "\\Storage Card")
{
    const std::vector<std::vector<uint8_t>>& charts = EncodedDemoCharts();
    for (size_t i = 0; i < charts.size(); ++i) {
        CMemoryStream bytes;
        int32_t error = -1;
        bytes.Write(charts[i].data(), int32_t(charts[i].size()), error);
        SaveMXJ2ChartToDevice(bytes, root + "\\MXJ2 Charts\\Demo\\Wadden\\" + kDemoCharts[i].file, error);
        EXPECT_EQ(error, ErrNone);
    }
}
