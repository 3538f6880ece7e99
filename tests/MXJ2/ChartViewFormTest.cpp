// The chart view form as the user meets it on a headless screen: storage
// cards that come and go while it runs (the watch's notification rescans;
// the charts of a card that vanished leave the view without a crash, even
// with their tiles still being loaded, and a copy on another root takes
// over), and the mouse wheel zooming the view about the pointer.
#include "tools/chartview/ChartViewForm.h"

#include "QvLibC/ChartView/QvMXJ2ChartViewerControl.h"
#include "platform/Display.h"
#include "tests/MXJ2/ChartViewFixture.h"
#include "tests/MXJ2/MXJ2TestCharts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

class ChartViewFormTest : public testing::Test {
protected:
    ~ChartViewFormTest() override
    {
        m_form.reset();
        PumpQueuedMessages();
    }

    void Open()
    {
        m_form = std::make_unique<CChartViewForm>(m_tiles);
        m_form->Relayout(0);
        m_form->ScanCharts();
        ASSERT_TRUE(m_form->WatchStorageCards());
        m_form->SetVisible(true);
    }

    CMXJ2ChartViewer& Viewer() const { return *m_form->ChartControl().Viewer(); }

    // Runs messages until `done` (the watch posts within milliseconds; the
    // bound keeps a broken watch from hanging the suite).
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int32_t i = 0; i < 400 && !done(); ++i) {
            PumpQueuedMessages();
            platform::Message message;
            if (!done() && platform::TakePostedMessage(message, 50)) platform::DispatchMessage(message);
        }
        return done();
    }

    void MoveHostFolder(const std::string& from, const std::string& to)
    {
        std::filesystem::rename(m_toolkit.Device().Host(from), m_toolkit.Device().Host(to));
    }

    ScopedChartViewToolkit m_toolkit{240, 320};
    CTileManager m_tiles;
    std::unique_ptr<CChartViewForm> m_form;
};

TEST_F(ChartViewFormTest, ChartsFollowStorageCardsThatComeAndGo)
{
    // The Marsdiep chart on the device itself, the detailed one on a card
    // that is not in the slot yet.
    const MXJ2GeographicFrame wide{4.55, 5.05, 52.85, 53.15};
    const MXJ2GeographicFrame detail{4.70, 4.86, 52.92, 53.00};
    WriteTestChart("device", 400, 360, wide, {}, {.path = "\\MXJ2 Charts\\Test\\Set\\device.mxj2"});
    WriteTestChart("card", 500, 380, detail, {}, {.path = "\\Outside\\MXJ2 Charts\\Test\\Set\\card.mxj2"});
    Open();
    ASSERT_EQ(Viewer().ChartCount(), 1);
    ASSERT_TRUE(PumpUntilTilesLoaded(m_tiles));

    MoveHostFolder("Outside", "Storage Card");                // the card goes in
    ASSERT_TRUE(RunUntil([&] { return Viewer().ChartCount() == 2; }));
    EXPECT_EQ(m_form->Collection().GetChartSetCount(), 1);
    Viewer().GotoPosition(CChartViewForm::kMarsdiep, Viewer().ViewCentrePixel());
    // The detailed chart's tiles are asked for; the card goes before they
    // have all arrived.
    PumpQueuedMessages();
    MoveHostFolder("Storage Card", "Outside");
    ASSERT_TRUE(RunUntil([&] { return Viewer().ChartCount() == 1; }));
    EXPECT_EQ(Viewer().Entry(0)->Chart, m_form->Collection().Folders()[0]->Sets[0]->Entries[0]->Chart.get());
    ASSERT_TRUE(PumpUntilTilesLoaded(m_tiles));
    EXPECT_EQ(Viewer().VisibleEntries().size(), 1u) << "the device's own chart still shows";

}

TEST_F(ChartViewFormTest, WheelZoomsAboutThePointer)
{
    WriteTestChart("wheel", 400, 360, {4.55, 5.05, 52.85, 53.15});
    Open();
    ASSERT_NE(Viewer().ViewCalibration(), nullptr);
    PumpQueuedMessages();
    const double pixelsPerMetre = Viewer().ViewCalibration()->Scale().x;
    CGeoPos under;
    Viewer().ViewCalibration()->PixelToGeo(under, CPoint2D{60, 200});
    const platform::PixelRect window = platform::GetWindowRect(m_form->GetWindowHandle());
    platform::InjectWheel({window.left + 60, window.top + 200}, 2 * platform::kWheelDelta, 0);
    PumpQueuedMessages();
    EXPECT_NEAR(Viewer().ViewCalibration()->Scale().x, 2 * pixelsPerMetre, pixelsPerMetre * 1e-9);
    CGeoPos still;
    Viewer().ViewCalibration()->PixelToGeo(still, CPoint2D{60, 200});
    EXPECT_NEAR(still.latitude, under.latitude, 1e-12);
    EXPECT_NEAR(still.longitude, under.longitude, 1e-12);
}

} // namespace
