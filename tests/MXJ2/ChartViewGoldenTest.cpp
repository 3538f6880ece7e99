// The chart view form on a headless 240 x 320 screen, compared pixel for
// pixel with golden pictures (tests/fixtures/mxj2/, rewritten only by
// tools/update-golden.sh chartview; everything in them is drawn by our own
// code, no text): two overlapping charts made by the chart writer with
// their borders drawn, and the demo chart set at three zooms, each first
// without tiles, then with the tiles the 0x2700 messages brought, and once
// with the placeholders of tiles whose bitmaps were given back.
#include "tools/chartview/ChartViewForm.h"

#include "QvLibC/ChartView/QvMXJ2ChartViewerControl.h"
#include "tests/MXJ2/ChartViewFixture.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace {

std::string Golden(const std::string& name)
{
    return std::string(QV_SOURCE_DIR) + "/tests/fixtures/mxj2/" + name + ".png";
}

class ChartViewGolden : public testing::Test {
protected:
    void Open()
    {
        m_form = std::make_unique<CChartViewForm>(m_tiles);
        m_form->Relayout(0);
        m_form->ScanCharts();
        m_form->SetVisible(true);
    }
    ~ChartViewGolden() override
    {
        m_form.reset();
        PumpQueuedMessages();
    }

    CMXJ2ChartViewer& Viewer() const { return *m_form->ChartControl().Viewer(); }

    // Paints the form now, whatever else waits in the queue (a tile that
    // arrives meanwhile is not drawn until the next paint).
    std::unique_ptr<CBmp32> PaintNow()
    {
        Viewer().Invalidate();                 // the back buffer is drawn again, the control repainted
        platform::SendMessage(m_form->GetWindowHandle(), platform::kMessagePaint, 0, 0);
        return ScreenPicture();
    }

    std::unique_ptr<CBmp32> Loaded()
    {
        EXPECT_TRUE(PumpUntilTilesLoaded(m_tiles));
        return ScreenPicture();
    }

    static bool AllBackground(const CBmp32& picture, uint32_t background)
    {
        for (int32_t y = 0; y < picture.Height(); ++y)
            for (int32_t x = 0; x < picture.Width(); ++x)
                if ((picture.Row(y)[x] & 0xFFFFFFu) != (background & 0xFFFFFFu)) return false;
        return true;
    }

    ScopedChartViewToolkit m_toolkit{240, 320};
    CTileManager m_tiles;
    std::unique_ptr<CChartViewForm> m_form;
};

TEST_F(ChartViewGolden, TwoOverlappingChartsWithTheirBorders)
{
    // A plain chart around Texel and, over its south-east, a more detailed
    // one clipped to a five-cornered border.
    WriteTestChart("plain", 400, 300, {4.60, 4.90, 52.90, 53.10});
    WriteTestChart("bordered", 360, 360, {4.74, 4.98, 52.88, 53.02},
                   {{20, 40}, {330, 10}, {350, 300}, {160, 350}, {10, 250}});
    Open();
    Viewer().DrawBorders = true;
    Viewer().Zoom(0.5, Viewer().ViewCentrePixel());
    EXPECT_EQ(Viewer().VisibleEntries().size(), 2u);
    EXPECT_TRUE(MatchesGoldenPicture(*Loaded(), Golden("two-charts"), {}, "two-charts.actual.png"));
}

TEST_F(ChartViewGolden, DemoSetAtThreeZoomsFirstWithoutTilesThenLoaded)
{
    WriteDemoChartSet();
    Open();
    ASSERT_EQ(Viewer().ChartCount(), 2);
    // The Marsdiep chart at its own scale, then a quarter and a sixteenth
    // of it (the Wadden chart's lower pyramid levels).
    const struct {
        double zoom;
        const char* name;
    } steps[] = {{1.0, "demo-zoom-1"}, {0.25, "demo-zoom-4"}, {0.25, "demo-zoom-16"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Viewer().Zoom(step.zoom, Viewer().ViewCentrePixel());
        if (step.zoom == 1.0) {
            EXPECT_TRUE(AllBackground(*PaintNow(), Viewer().MixedBackground()))
                << "no tile has arrived: the view shows its background";
        }
        EXPECT_TRUE(MatchesGoldenPicture(*Loaded(), Golden(step.name), {}, std::string(step.name) + ".actual.png"));
    }

    // Memory pressure takes every bitmap back: the tiles in use are drawn
    // as placeholders until they have been loaded again.
    {
        CCriticalSectionLock lock(m_tiles.Lock());
        m_tiles.FreeMemory(std::numeric_limits<uint32_t>::max());
    }
    EXPECT_TRUE(MatchesGoldenPicture(*PaintNow(), Golden("demo-placeholders"), {}, "demo-placeholders.actual.png"));
    EXPECT_TRUE(MatchesGoldenPicture(*Loaded(), Golden("demo-zoom-16"), {}, "demo-reloaded.actual.png"));
}

} // namespace
