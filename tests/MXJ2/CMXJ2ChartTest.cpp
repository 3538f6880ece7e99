// The chart object on charts made by the chart writer: loading, the border
// of a chart without one, calibration kinds, visibility and coverage in
// views of the same projection, containment, the pyramid level, and drawing
// its tiles through a real tile manager into a view.
#include "QvLibC/MXJ2/QvMXJ2Chart.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "QvLibC/MXJ2/QvTileManager.h"
#include "platform/DeviceRoot.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedFileFaults.h"
#include "tests/support/ScopedLibrary.h"
#include "tests/MXJ2/MXJ2TestCharts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>

namespace {

class CMXJ2ChartTest : public testing::Test {
protected:
    static CStr WriteChart(const char* name, int32_t width, int32_t height, const MXJ2GeographicFrame& frame,
                           std::initializer_list<CPoint2D> border = {})
    {
        return WriteTestChart(name, width, height, frame, border);
    }
    static std::unique_ptr<CMXJ2Chart> OpenChart(const CStr& path) { return OpenTestChart(path); }

    // A view in the chart's own projection, `scale` view pixels per chart
    // pixel, whose pixel (0, 0) centre is the chart pixel `origin`.
    static CGeodeticCalibration ViewOf(const CMXJ2Chart& chart, CPoint2D origin, double scale, int32_t width,
                                       int32_t height)
    {
        const CGeodeticCalibration& c = chart.Calibration();
        CGeodeticCalibration view;
        int32_t error = -1;
        auto toView = [&](const CPoint2D& p) { return CPoint2D{(p.x - origin.x) * scale, (p.y - origin.y) * scale}; };
        view.SetCalibration2(toView(c.PixelPoint(0)), toView(c.PixelPoint(1)), c.GridPoint(0), c.GridPoint(1), width,
                             height, c.CoordinateSystem(), error);
        EXPECT_EQ(error, ErrNone);
        return view;
    }

    static CPoint3D CentreVectorOf(const CGeodeticCalibration& view)
    {
        CPoint2D centre;
        view.GetCentrePixel(centre);
        CGeoPos position;
        view.PixelToGeo(position, centre);
        CPoint3D vector;
        GeoToUnitVector(vector, position);
        return vector;
    }

    ScopedLibrary m_library{{{StartupSlot::InitPixelTables, {&InitPixelTables}},
                             {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}}};
    const MXJ2GeographicFrame m_frame{4.60, 4.90, 52.90, 53.10};
};

TEST_F(CMXJ2ChartTest, ChartWithoutBorderGetsTheImageCornersAndItsSummary)
{
    auto chart = OpenChart(WriteChart("plain", 600, 400, m_frame));
    const CChartBorder& border = chart->Info().Border();
    ASSERT_EQ(border.Count(), 4);
    EXPECT_DOUBLE_EQ(border.Vertex(0).x, -0.5);
    EXPECT_DOUBLE_EQ(border.Vertex(2).x, 599.5);
    EXPECT_DOUBLE_EQ(border.Vertex(2).y, 399.5);

    // The radius reaches the frame's corners from the centre.
    const CGeoPos centre = {53.0 * kDeg, 4.75 * kDeg};
    const double toCorner = GreatCircleDistance(centre, {53.10 * kDeg, 4.60 * kDeg});
    EXPECT_NEAR(chart->Radius(), toCorner, toCorner * 0.01);
    // 0.3 degrees of longitude over 600 pixels at 53 N is about 33.5 m a pixel
    // east-west; diagonally somewhat more.
    EXPECT_GT(chart->ChartScale(), 30.0);
    EXPECT_LT(chart->ChartScale(), 60.0);

    EXPECT_TRUE(chart->ContainsPosition({53.0 * kDeg, 4.75 * kDeg}, false));
    EXPECT_FALSE(chart->ContainsPosition({53.2 * kDeg, 4.75 * kDeg}, false));
    EXPECT_FALSE(chart->ContainsPosition({53.0 * kDeg, 4.95 * kDeg}, true));
}

TEST_F(CMXJ2ChartTest, CalibrationKindsOtherThanTwoOrThreeAndNonFinitePointsAreRefused)
{
    auto chart = OpenChart(WriteChart("kinds", 600, 400, m_frame));
    const CMXJ2ChartHeader& header = chart->Info().Header();
    const double radius = chart->Radius();
    for (int32_t kind : {1, 4}) {
        int32_t error = -1;
        chart->Calibrate(kind, header.PixelPoints, header.GridPoints, header.CoordinateSystem, error);
        EXPECT_EQ(error, ErrCalibPointCount) << kind;
    }
    EXPECT_EQ(chart->Radius(), radius) << "the summary is kept";

    CPoint2D grids[3] = {header.GridPoints[0], header.GridPoints[1], header.GridPoints[2]};
    grids[1].x = std::numeric_limits<double>::infinity();
    int32_t error = -1;
    chart->Calibrate(2, header.PixelPoints, grids, header.CoordinateSystem, error);
    EXPECT_EQ(error, ErrCalibPointsTooClose);
    EXPECT_EQ(chart->Radius(), radius);
}

TEST_F(CMXJ2ChartTest, VisibilityMagnificationAndCoverage)
{
    auto chart = OpenChart(WriteChart("visible", 600, 400, m_frame));
    struct Row {
        const char* name;
        CPoint2D origin;
        double scale;
        int32_t opacity;
        bool visible;
        double magnification;
        double coverage;
    } rows[] = {
        {"view inside the chart", {100, 100}, 1.0, 255, true, 1.0, 1.0},
        // The image's left edge (chart x -0.5) at view x 99.5, the view's middle.
        {"half the view off the left edge", {-100, 100}, 1.0, 255, true, 1.0, 0.5},
        // Image edges at view x 74.875 .. 224.875 (cut at 199.5), y 49.875 .. 149.875.
        {"zoomed out, chart smaller than the view", {-300, -200}, 0.25, 255, true, 0.25,
         (199.5 - 74.875) * 100.0 / 40000.0},
        {"translucent: no coverage", {100, 100}, 1.0, 128, true, 1.0, 0.0},
        {"opacity 0", {100, 100}, 1.0, 0, false, 0.0, 0.0},
        {"beside the chart", {700, 100}, 1.0, 255, false, 0.0, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CGeodeticCalibration view = ViewOf(*chart, row.origin, row.scale, 200, 200);
        CMXJ2ChartVisibility visibility;
        const double viewRadius = 200.0 * 1.5 * chart->ChartScale() / row.scale;
        EXPECT_EQ(chart->IsVisible(CentreVectorOf(view), viewRadius, view, row.opacity, visibility), row.visible);
        EXPECT_NEAR(visibility.magnification, row.magnification, 1e-6);
        EXPECT_NEAR(visibility.coverage, row.coverage, 1e-6);
        EXPECT_FALSE(visibility.borderCutsView);
    }
}

TEST_F(CMXJ2ChartTest, ChartUnderHalfAViewPixelIsNotVisible)
{
    // 20 x 10 pixels over 0.0001 degrees: the whole chart is a few metres
    // wide, a fifth of one pixel of a view at the large chart's scale.
    auto large = OpenChart(WriteChart("large", 600, 400, m_frame));
    auto tiny = OpenChart(WriteChart("tiny", 20, 10, {4.75, 4.7501, 53.0, 53.00005}));
    const CGeodeticCalibration view = ViewOf(*large, {200, 150}, 1.0, 200, 200);
    CMXJ2ChartVisibility visibility;
    EXPECT_TRUE(tiny->ContainsPosition({53.00002 * kDeg, 4.75005 * kDeg}, false));
    EXPECT_FALSE(tiny->IsVisible(CentreVectorOf(view), 1e5, view, 255, visibility));
    EXPECT_TRUE(large->IsVisible(CentreVectorOf(view), 1e5, view, 255, visibility));
}

TEST_F(CMXJ2ChartTest, BorderCuttingACornerOfACoveredView)
{
    // The border leaves out the chart's top-left triangle.
    auto chart = OpenChart(WriteChart("cut", 600, 400, m_frame,
                                      {{100, -0.5}, {599.5, -0.5}, {599.5, 399.5}, {-0.5, 399.5}, {-0.5, 100}}));
    const CGeodeticCalibration atCorner = ViewOf(*chart, {0, 0}, 1.0, 200, 200);
    CMXJ2ChartVisibility visibility;
    ASSERT_TRUE(chart->IsVisible(CentreVectorOf(atCorner), 1e5, atCorner, 255, visibility));
    EXPECT_DOUBLE_EQ(visibility.coverage, 1.0);
    EXPECT_TRUE(visibility.borderCutsView);

    const CGeodeticCalibration inside = ViewOf(*chart, {300, 150}, 1.0, 200, 200);
    ASSERT_TRUE(chart->IsVisible(CentreVectorOf(inside), 1e5, inside, 255, visibility));
    EXPECT_FALSE(visibility.borderCutsView);
}

TEST_F(CMXJ2ChartTest, LiesWithin)
{
    auto large = OpenChart(WriteChart("large", 600, 400, m_frame));
    auto small = OpenChart(WriteChart("small", 300, 200, {4.70, 4.80, 52.95, 53.05}));
    auto outside = OpenChart(WriteChart("outside", 300, 200, {4.85, 4.95, 52.95, 53.05}));
    EXPECT_TRUE(small->LiesWithin(*large));
    EXPECT_FALSE(large->LiesWithin(*small)) << "larger radius";
    EXPECT_FALSE(outside->LiesWithin(*large)) << "its east edge lies beyond the large chart's";
}

TEST_F(CMXJ2ChartTest, PyramidLevelForMagnification)
{
    auto chart = OpenChart(WriteChart("levels", 1000, 600, m_frame));
    ASSERT_EQ(chart->Info().LevelCount(), 3);
    const struct {
        double magnification;
        int32_t level;
    } rows[] = {{2.0, 0}, {1.0, 0}, {0.53, 0}, {0.5, 1}, {0.27, 1}, {0.26, 2}, {0.25, 2}, {0.01, 2}, {0.0, 2}};
    for (const auto& row : rows) EXPECT_EQ(chart->GetPyramidLevel(row.magnification), row.level) << row.magnification;
    EXPECT_EQ(SnapNearZero(0.1f), 0.0f);
    EXPECT_EQ(SnapNearZero(-0.05f), 0.0f);
    EXPECT_EQ(SnapNearZero(0.11f), 0.11f);
}

// Draws the chart into a view until every tile it needs has arrived.
void DrawUntilLoaded(CMXJ2Chart& chart, CTileManager& tiles, CBmp32& target, const CGeodeticCalibration& view,
                     double magnification, int32_t tilesWanted)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        target.Fill(0);
        chart.Draw(tiles, target, view, magnification, 1, platform::WindowHandle::None, false, 0, 255);
        CCriticalSectionLock lock(tiles.Lock());
        if ((tiles.PendingCount() == 0 && tiles.InUseCount() == tilesWanted) || std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    target.Fill(0);
    chart.Draw(tiles, target, view, magnification, 1, platform::WindowHandle::None, false, 0, 255);
}

TEST_F(CMXJ2ChartTest, DrawsTheTilesTheViewTouchesPixelForPixel)
{
    auto chart = OpenChart(WriteChart("draw", 600, 400, m_frame));
    CTileManager tiles;

    // A 100 x 80 view inside tile (1, 0) requests that tile alone.
    const CGeodeticCalibration inOneTile = ViewOf(*chart, {300, 50}, 1.0, 100, 80);
    CBmp32 small(100, 80);
    DrawUntilLoaded(*chart, tiles, small, inOneTile, 1.0, 1);
    EXPECT_EQ(tiles.InUseCount(), 1);
    for (int32_t y : {0, 40, 79})
        for (int32_t x : {0, 50, 99}) EXPECT_EQ(small.Row(y)[x], TestChartPixel(300 + x, 50 + y)) << x << "," << y;

    // A view across the four tiles of the image's middle.
    const CGeodeticCalibration across = ViewOf(*chart, {200, 200}, 1.0, 120, 120);
    CBmp32 target(120, 120);
    DrawUntilLoaded(*chart, tiles, target, across, 1.0, 4);
    EXPECT_EQ(tiles.InUseCount(), 4);
    EXPECT_EQ(chart->ViewerBits(), 1);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 120; ++x) wrong += target.Row(y)[x] != TestChartPixel(200 + x, 200 + y);
    EXPECT_EQ(wrong, 0);

    // Zoomed out by 2: level 1, each view pixel from one level-1 pixel.
    const CGeodeticCalibration halved = ViewOf(*chart, {0, 0}, 0.5, 300, 200);
    CBmp32 zoomed(300, 200);
    DrawUntilLoaded(*chart, tiles, zoomed, halved, 0.5, 2);
    EXPECT_NE(zoomed.Row(100)[150], 0u);
    EXPECT_EQ(zoomed.Row(100)[150] >> 24, 0xFFu);

    // Releasing the chart's tiles and deleting it leaves the manager clean.
    tiles.RequestTiles(chart.get(), chart->Info().FileName(), nullptr, 0, 1, platform::WindowHandle::None);
    tiles.Unlock();
    chart.reset();
    CCriticalSectionLock lock(tiles.Lock());
    EXPECT_EQ(tiles.InUseCount(), 0);
    EXPECT_EQ(tiles.KeptCount(), 0);
}

// The loader reads each tile with one read at its offset: every tile of the
// full-size level holds the chart's pixels at its place; a failed read, or a
// file cut short before a tile's end, gives no tile.
TEST_F(CMXJ2ChartTest, TileLoaderReadsEachTileAtItsOffset)
{
    const CStr path = WriteChart("loader", 600, 400, m_frame);
    auto chart = OpenChart(path);
    const CMXJ2ChartInfo& info = chart->Info();
    const auto full = std::find_if(info.Levels().begin(), info.Levels().end(),
                                   [](const MXJ2Level& level) { return level.width == 600; });
    ASSERT_NE(full, info.Levels().end());
    const uint32_t count = uint32_t(full->columns) * full->rows;
    ASSERT_GT(count, 1u);
    uint8_t transparent = 0, opaque = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const MXJ2TileKey key = GetMXJ2TileKey(info.TileIndex(), full->firstTile + i);
        const auto tile = LoadMXJ2Tile(path, key, transparent, opaque);
        ASSERT_NE(tile, nullptr) << i;
        const int32_t left = int32_t(i % full->columns) * 256, top = int32_t(i / full->columns) * 256;
        EXPECT_EQ(tile->Row(0)[0], TestChartPixel(left, top)) << i;
        EXPECT_EQ(tile->Row(key.height - 1)[key.width - 1], TestChartPixel(left + key.width - 1, top + key.height - 1))
            << i;
    }
    const MXJ2TileKey last = GetMXJ2TileKey(info.TileIndex(), full->firstTile + count - 1);
    {
        ScopedFileFaults faults([](platform::FileOperation operation, uint32_t, int, platform::FileFault& fault) {
            if (operation != platform::FileOperation::Read) return false;
            fault.error = platform::kErrorReadFault;
            return true;
        });
        EXPECT_EQ(LoadMXJ2Tile(path, last, transparent, opaque), nullptr);
    }
    std::string hostPath;
    ASSERT_EQ(platform::ResolveDevicePath(path.View(), hostPath), platform::kErrorNone);
    std::filesystem::resize_file(hostPath, last.offset + last.storedLength - 1);
    EXPECT_EQ(LoadMXJ2Tile(path, last, transparent, opaque), nullptr);
}

TEST_F(CMXJ2ChartTest, ChartFileThatVanishesLeavesPlaceholdersAndNoCrash)
{
    const CStr path = WriteChart("vanish", 600, 400, m_frame);
    auto chart = OpenChart(path);
    CTileManager tiles;
    int32_t error = -1;
    FileDelete(path, error);
    ASSERT_EQ(error, ErrNone);
    const CGeodeticCalibration view = ViewOf(*chart, {100, 100}, 1.0, 100, 100);
    CBmp32 target(100, 100);
    DrawUntilLoaded(*chart, tiles, target, view, 1.0, 1);
    // The tile could not be read: in use without bitmap, drawn as the
    // translucent checkerboard over the black view.
    EXPECT_EQ(tiles.InUseCount(), 1);
    EXPECT_NE(target.Row(50)[50], 0u);
    EXPECT_NE(target.Row(50)[50], TestChartPixel(150, 150));
}

} // namespace
