// The viewer's geography against an outside oracle: a chart written by the
// chart writer over the Marsdiep's Mercator frame, every pixel coding its
// own place, is shown centred on the harbour mouth (52.96 N, 4.78 E). PROJ's
// ellipsoidal Mercator says which chart pixel holds that position and where
// the view's corners must lie; the view must agree within half a pixel.
#include "QvLibC/MXJ2/QvMXJ2ChartViewer.h"

#include "tests/Geodesy/ProjOracle.h"
#include "tests/MXJ2/ChartViewFixture.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 762 x 505 pixels fit the frame's Mercator aspect to 0.0001 pixel.
constexpr int32_t kWidth = 762;
constexpr int32_t kHeight = 505;
const MXJ2GeographicFrame kMarsdiepFrame{4.62, 4.92, 52.92, 53.04};

// Chart pixel of a position (radians) by PROJ: the frame's outer edges are
// the pixel grid's (-0.5 and width - 0.5).
CPoint2D ChartPixelByProj(const ProjOracle& mercator, const CGeoPos& position)
{
    const auto p = mercator.Forward(position.longitude, position.latitude, 0);
    const auto northWest = mercator.Forward(kMarsdiepFrame.westDeg * kDeg, kMarsdiepFrame.northDeg * kDeg, 0);
    const auto southEast = mercator.Forward(kMarsdiepFrame.eastDeg * kDeg, kMarsdiepFrame.southDeg * kDeg, 0);
    return {(p[0] - northWest[0]) / (southEast[0] - northWest[0]) * kWidth - 0.5,
            (northWest[1] - p[1]) / (northWest[1] - southEast[1]) * kHeight - 0.5};
}

TEST(ChartViewerGeography, ViewCentredOnTheMarsdiepAgreesWithMercator)
{
    ScopedLibrary library{{{StartupSlot::InitPixelTables, {&InitPixelTables}},
                           {StartupSlot::InitColourScheme, {&InitColourScheme}},
                           {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}}};
    auto chart = OpenTestChart(WriteTestChart("geography", kWidth, kHeight, kMarsdiepFrame));
    CTileManager tiles;
    CMXJ2ChartViewer viewer(nullptr, 1);
    viewer.TileManager = &tiles;
    viewer.SetBounds(0, 0, 241, 321);                     // odd: the centre is pixel (120, 160)
    viewer.AddChart(chart.get());
    const CGeoPos mouth{52.96 * kDeg, 4.78 * kDeg};
    ASSERT_TRUE(viewer.ShowBestChart(mouth, viewer.ViewCentrePixel()));
    CBmp32 screen(241, 321);
    ASSERT_TRUE(DrawUntilTilesLoaded(viewer, tiles, screen));

    const ProjOracle mercator("+proj=merc +ellps=WGS84");
    const CPoint2D expected = ChartPixelByProj(mercator, mouth);
    const uint32_t centre = screen.Row(160)[120];
    EXPECT_LE(std::abs(double((centre >> 12) & 0xFFF) - expected.x), 0.5) << "drawn chart column";
    EXPECT_LE(std::abs(double(centre & 0xFFF) - expected.y), 0.5) << "drawn chart row";

    // The view shows the chart upright at its own scale: a view corner lies
    // where the centre's chart pixel plus the corner's offset does.
    const CPoint2D corners[] = {{-0.5, -0.5}, {240.5, -0.5}, {240.5, 320.5}, {-0.5, 320.5}};
    for (const CPoint2D& corner : corners) {
        SCOPED_TRACE(testing::Message() << "corner " << corner.x << ", " << corner.y);
        CGeoPos position;
        viewer.ViewCalibration()->PixelToGeo(position, corner);
        const CPoint2D byProj = ChartPixelByProj(mercator, position);
        EXPECT_NEAR(byProj.x, expected.x + corner.x - 120.0, 0.5);
        EXPECT_NEAR(byProj.y, expected.y + corner.y - 160.0, 0.5);
    }
    viewer.RemoveAllCharts();
}

} // namespace
