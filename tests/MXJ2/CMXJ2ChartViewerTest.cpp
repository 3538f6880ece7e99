// The chart viewer on charts made by the chart writer: entries, stacking
// order, hiding below a covering chart, the update bracket, navigation
// (zoom limits, positions landing on their points, rotation kept through a
// resize) and drawing through a real tile manager.
#include "QvLibC/MXJ2/QvMXJ2ChartViewer.h"

#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "QvLibC/MXJ2/QvTileManager.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

class CMXJ2ChartViewerTest : public testing::Test {
protected:
    CMXJ2ChartViewerTest()
    {
        m_viewer.OnChange = {[](void* context, void*) { ++*static_cast<int*>(context); }, &m_changes};
        m_viewer.OnZoom = {[](void* context, void*) { ++*static_cast<int*>(context); }, &m_zooms};
        m_viewer.SetBounds(0, 0, 240, 320);
    }

    ScopedLibrary m_library{{{StartupSlot::InitPixelTables, {&InitPixelTables}},
                             {StartupSlot::InitColourScheme, {&InitColourScheme}},
                             {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}}};
    int m_changes = 0;
    int m_zooms = 0;
    CMXJ2ChartViewer m_viewer{nullptr, 1};
    // Around Texel: about 33 m a pixel for 600 pixels over 0.3 degrees.
    const MXJ2GeographicFrame m_frame{4.60, 4.90, 52.90, 53.10};
};

TEST_F(CMXJ2ChartViewerTest, AddingAChartTwiceReturnsTheFirstEntry)
{
    auto chart = OpenTestChart(WriteTestChart("twice", 600, 400, m_frame));
    CChartViewEntry* first = m_viewer.AddChart(chart.get());
    EXPECT_EQ(m_viewer.AddChart(chart.get()), first);
    EXPECT_EQ(m_viewer.ChartCount(), 1);
    m_viewer.RemoveAllCharts();
}

TEST_F(CMXJ2ChartViewerTest, StackingByFrontBackFitAndDetail)
{
    // The same area at 8, 12 and 20 m a pixel (approximately), viewed at the
    // 10 m chart's scale: fits 0.9375, 1.2 and 2.0 put the 8 m chart on top.
    auto coarse = OpenTestChart(WriteTestChart("coarse", 300, 200, m_frame));
    auto middle = OpenTestChart(WriteTestChart("middle", 500, 333, m_frame));
    auto fine = OpenTestChart(WriteTestChart("fine", 750, 500, m_frame));
    auto view = OpenTestChart(WriteTestChart("view", 600, 400, m_frame));
    m_viewer.BeginUpdate();
    for (CMXJ2Chart* chart : {coarse.get(), middle.get(), fine.get()}) m_viewer.AddChart(chart);
    m_viewer.EndUpdate();
    m_viewer.ShowChart(view.get());    // a view of the 600-pixel chart's scale, not added
    const auto order = [&] {
        std::vector<CMXJ2Chart*> charts;
        for (CChartViewEntry* entry : m_viewer.VisibleEntries()) charts.push_back(entry->Chart);
        return charts;
    };
    ASSERT_EQ(order().size(), 3u);
    EXPECT_EQ(order(), (std::vector<CMXJ2Chart*>{fine.get(), middle.get(), coarse.get()}));

    m_viewer.FrontChart = coarse.get();
    m_viewer.BackChart = fine.get();
    m_viewer.Refresh();
    EXPECT_EQ(order(), (std::vector<CMXJ2Chart*>{coarse.get(), middle.get(), fine.get()}));
    // The top chart covers the whole view: everything below is hidden.
    EXPECT_TRUE(m_viewer.VisibleEntries()[0]->Drawn);
    EXPECT_FALSE(m_viewer.VisibleEntries()[1]->Drawn);
    EXPECT_FALSE(m_viewer.VisibleEntries()[2]->Drawn);
    m_viewer.RemoveAllCharts();
}

TEST_F(CMXJ2ChartViewerTest, FrontBeforeBackAndTiesByAddress)
{
    // Two files of the same chart: equal fit, scale and title.
    auto a = OpenTestChart(WriteTestChart("twin", 600, 400, m_frame, {}, {.path = "\\Storage Card\\twin-a.mxj2"}));
    auto b = OpenTestChart(WriteTestChart("twin", 600, 400, m_frame, {}, {.path = "\\Storage Card\\twin-b.mxj2"}));
    CChartViewEntry* ea = m_viewer.AddChart(a.get());
    CChartViewEntry* eb = m_viewer.AddChart(b.get());
    m_viewer.ShowChart(a.get());
    const int32_t byAddress = ea < eb ? -1 : 1;
    EXPECT_EQ(m_viewer.CompareCharts(ea, eb), byAddress);
    EXPECT_EQ(m_viewer.CompareCharts(eb, ea), -byAddress);
    EXPECT_EQ(m_viewer.CompareCharts(ea, ea), 0);
    // The front chart sorts first even when it is the back chart as well.
    m_viewer.FrontChart = b.get();
    m_viewer.BackChart = b.get();
    EXPECT_EQ(m_viewer.CompareCharts(eb, ea), -1);
    EXPECT_EQ(m_viewer.CompareCharts(ea, eb), 1);
    m_viewer.RemoveAllCharts();
}

TEST_F(CMXJ2ChartViewerTest, DetailInsideAnOpaqueChartShowsOnlyWhenItSortsAbove)
{
    auto general = OpenTestChart(WriteTestChart("general", 600, 400, m_frame));
    auto detail = OpenTestChart(WriteTestChart("detail", 600, 400, {4.70, 4.76, 52.98, 53.02}));
    m_viewer.AddChart(general.get());
    m_viewer.AddChart(detail.get());
    m_viewer.ShowChart(general.get());
    m_viewer.Zoom(0.5, m_viewer.ViewCentrePixel());     // the general chart no longer fills the view
    const auto drawn = [&] {
        std::vector<std::pair<CMXJ2Chart*, bool>> result;
        for (CChartViewEntry* entry : m_viewer.VisibleEntries()) result.emplace_back(entry->Chart, entry->Drawn);
        return result;
    };
    using Drawn = std::vector<std::pair<CMXJ2Chart*, bool>>;
    EXPECT_EQ(drawn(), (Drawn{{general.get(), true}, {detail.get(), false}})) << "the better fit on top hides it";
    m_viewer.FrontChart = detail.get();
    m_viewer.Refresh();
    EXPECT_EQ(drawn(), (Drawn{{detail.get(), true}, {general.get(), true}}));
    m_viewer.RemoveAllCharts();
}

TEST_F(CMXJ2ChartViewerTest, UpdateBracketFiresOneChange)
{
    auto a = OpenTestChart(WriteTestChart("a", 600, 400, m_frame));
    auto b = OpenTestChart(WriteTestChart("b", 300, 200, m_frame));
    m_viewer.ShowChart(a.get());
    m_changes = 0;
    m_viewer.BeginUpdate();
    m_viewer.AddChart(a.get());
    m_viewer.AddChart(b.get());
    m_viewer.RemoveChart(1);
    m_viewer.NotifyChange();           // held back like the others
    EXPECT_EQ(m_changes, 0);
    EXPECT_TRUE(m_viewer.VisibleEntries().empty());
    m_viewer.EndUpdate();
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(m_viewer.VisibleEntries().size(), 1u);
    m_viewer.RemoveAllCharts();
}

TEST_F(CMXJ2ChartViewerTest, ZoomHalvesTheScaleAndStopsAtTheLimits)
{
    auto chart = OpenTestChart(WriteTestChart("zoom", 600, 400, m_frame));
    m_viewer.ShowChart(chart.get());
    const double scale = m_viewer.ViewScale();
    const CGeoPos centre = m_viewer.ViewCentrePosition();
    m_viewer.Zoom(2.0, m_viewer.ViewCentrePixel());
    EXPECT_NEAR(m_viewer.ViewScale(), scale / 2.0, scale * 1e-9);
    EXPECT_NEAR(m_viewer.ViewCentrePosition().latitude, centre.latitude, 1e-12);
    EXPECT_NEAR(m_viewer.ViewCentrePosition().longitude, centre.longitude, 1e-12);
    m_viewer.Zoom(0.5, m_viewer.ViewCentrePixel());
    EXPECT_NEAR(m_viewer.ViewScale(), scale, scale * 1e-9);

    // From 0.3 m a pixel, a zoom by 2 stops at 0.2; the next changes nothing.
    m_viewer.Zoom(m_viewer.ViewScale() / 0.3, m_viewer.ViewCentrePixel());
    EXPECT_NEAR(m_viewer.ViewScale(), 0.3, 1e-8);
    m_viewer.Zoom(2.0, m_viewer.ViewCentrePixel());
    EXPECT_NEAR(m_viewer.ViewScale(), 0.2, 1e-8);
    m_zooms = 0;
    m_viewer.Zoom(2.0, m_viewer.ViewCentrePixel());
    EXPECT_NEAR(m_viewer.ViewScale(), 0.2, 1e-8);
    EXPECT_EQ(m_zooms, 1) << "the zoom callback still comes";
    m_viewer.Zoom(1.0e9, m_viewer.ViewCentrePixel());
    EXPECT_NEAR(m_viewer.ViewScale(), 0.2, 1e-8);
    // The scale is measured at the view's centre, so zoom about it.
    m_viewer.Zoom(1.0e-9, m_viewer.ViewCentrePixel());
    EXPECT_NEAR(m_viewer.ViewScale(), CMXJ2ChartViewer::kLargestViewScale, 4000.0 * 1e-6);
}

TEST_F(CMXJ2ChartViewerTest, PositionsLandOnTheirPointsAndResizingKeepsTheTopLeft)
{
    // Square pixels (53.0604 N makes 400 pixels of Mercator northing as
    // long as 600 of easting), so a turn of the view in pixels is the same
    // turn on the ground.
    auto chart = OpenTestChart(WriteTestChart("nav", 600, 400, {4.60, 4.90, 52.94, 53.06036239940469}));
    m_viewer.ShowChart(chart.get());
    const CGeoPos harbour = {52.96 * kDeg, 4.78 * kDeg};
    for (double rotation : {0.0, 0.5, -2.0}) {
        m_viewer.SetPositionAt(harbour, {60.0, 250.0}, rotation);
        CPoint2D pixel;
        m_viewer.ViewCalibration()->GeoToPixel(pixel, harbour);
        EXPECT_NEAR(pixel.x, 60.0, 1e-6) << rotation;
        EXPECT_NEAR(pixel.y, 250.0, 1e-6) << rotation;
        EXPECT_NEAR(m_viewer.Rotation(), rotation, 2e-3) << "pixels square to a few parts in 10,000";
    }

    CGeoPos topLeft;
    m_viewer.ViewCalibration()->PixelToGeo(topLeft, {-0.5, -0.5});
    const double pixelsPerMetre = m_viewer.ViewCalibration()->Scale().x;
    const double rotation = m_viewer.Rotation();
    m_viewer.SetBounds(0, 0, 320, 240);
    CGeoPos after;
    m_viewer.ViewCalibration()->PixelToGeo(after, {-0.5, -0.5});
    EXPECT_NEAR(after.latitude, topLeft.latitude, 1e-10);
    EXPECT_NEAR(after.longitude, topLeft.longitude, 1e-10);
    EXPECT_NEAR(m_viewer.Rotation(), rotation, 1e-9);
    EXPECT_NEAR(m_viewer.ViewCalibration()->Scale().x, pixelsPerMetre, pixelsPerMetre * 1e-9);
    EXPECT_EQ(m_viewer.BackBuffer().Width(), 320);
}

TEST_F(CMXJ2ChartViewerTest, GotoPositionWithoutChartsKeepsTheScale)
{
    auto chart = OpenTestChart(WriteTestChart("goto", 600, 400, m_frame));
    m_viewer.ShowChart(chart.get());
    // The projection's metres a pixel stay (the ground scale changes with
    // latitude in Mercator).
    const double pixelsPerMetre = m_viewer.ViewCalibration()->Scale().x;
    const CGeoPos far = {54.5 * kDeg, 6.0 * kDeg};
    m_viewer.GotoPosition(far, m_viewer.ViewCentrePixel());
    EXPECT_NEAR(m_viewer.ViewCalibration()->Scale().x, pixelsPerMetre, pixelsPerMetre * 1e-9);
    EXPECT_NEAR(m_viewer.ViewCentrePosition().latitude, far.latitude, 1e-9);
}

TEST_F(CMXJ2ChartViewerTest, DrawsTheChartIntoTheBackBuffer)
{
    auto chart = OpenTestChart(WriteTestChart("draw", 600, 400, m_frame));
    CTileManager tiles;
    m_viewer.TileManager = &tiles;
    m_viewer.AddChart(chart.get());
    m_viewer.ShowChart(chart.get());
    CBmp32 screen(240, 320);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        m_viewer.Invalidate();
        m_viewer.Draw(screen);
        CCriticalSectionLock lock(tiles.Lock());
        if ((tiles.PendingCount() == 0 && tiles.InUseCount() == 4) || std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_viewer.Invalidate();
    m_viewer.Draw(screen);
    // The view shows the chart's middle at its own scale: view pixel (x, y)
    // is chart pixel (x + 180, y + 40).
    EXPECT_EQ(screen.Row(0)[0], TestChartPixel(180, 40));
    EXPECT_EQ(screen.Row(160)[120], TestChartPixel(300, 200));
    EXPECT_EQ(screen.Row(319)[239], TestChartPixel(419, 359));
    m_viewer.RemoveAllCharts();
    CCriticalSectionLock lock(tiles.Lock());
    EXPECT_EQ(tiles.InUseCount(), 0) << "the viewer gave its tiles back";
}

} // namespace
