// The chart viewer control in a headless form: pen input reaches the engine
// with the pressed flag, painting copies the engine's view at the control's
// place, resizing always resizes the engine, and the parent never changes.
#include "QvLibC/ChartView/QvMXJ2ChartViewerControl.h"

#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/MXJ2/QvTileManager.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "QvLibC/UI/QvWindow.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/support/ScopedLibrary.h"
#include "platform/WindowSystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Records the flags the control hands to the engine.
class RecordingViewer : public CMXJ2ChartViewer {
public:
    using CMXJ2ChartViewer::CMXJ2ChartViewer;
    // The flags are stored before the base class handles the move, so the record shows what the
    // control passed, whatever the engine then does with it.
    void PenMove(uint32_t flags, int32_t x, int32_t y, int32_t& error) override
    {
        flags_.push_back(flags);
        CMXJ2ChartViewer::PenMove(flags, x, y, error);
    }
    // One entry per move that reached the engine, in call order; pen down and pen up add none.
    std::vector<uint32_t> flags_;
};

// Puts the recording engine in place of the plain one by overriding the control's own factory
// method, so the rest of the control runs unchanged.
class RecordingControl : public CMXJ2ChartViewerControl {
public:
    using CMXJ2ChartViewerControl::CMXJ2ChartViewerControl;
    // Recorder() casts without a check, so it relies on this override having made m_viewer.
    void CreateViewer(uint16_t viewerBit) override { m_viewer = std::make_unique<RecordingViewer>(this, viewerBit); }
    RecordingViewer& Recorder() { return static_cast<RecordingViewer&>(*m_viewer); }
};

class CMXJ2ChartViewerControlTest : public testing::Test {
protected:
    CMXJ2ChartViewerControlTest()
    {
        m_form = std::make_unique<CWindow>("charts", nullptr);
        // There is no matching delete: the control goes with its parent form.
        m_control = new RecordingControl(m_form.get());
        m_control->Init(&m_tiles);
        m_control->SetParent(m_form.get());
    }
    ~CMXJ2ChartViewerControlTest() override
    {
        // The viewer is reached through the control, which goes with the form, so the charts have
        // to be taken out before the reset.
        m_control->Viewer()->RemoveAllCharts();
        m_form.reset();
    }

    // Declared first, so these services exist before the tile manager and the form are made and
    // outlast both.
    ScopedLibrary m_library{{{StartupSlot::InitPixelTables, {&InitPixelTables}},
                             {StartupSlot::InitColourScheme, {&InitColourScheme}},
                             {StartupSlot::InitWindowRegistry, {&InitWindowRegistry}},
                             {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}}};
    CTileManager m_tiles;
    std::unique_ptr<CWindow> m_form;
    RecordingControl* m_control = nullptr;   // a child of the form
};

TEST_F(CMXJ2ChartViewerControlTest, PenMovesCarryThePressedFlag)
{
    m_control->SetBounds(0, 0, 100, 100);
    m_control->PenMove(5, 5);
    m_control->PenDown(10, 10);
    m_control->PenMove(20, 15);
    m_control->PenUp(20, 15);
    // The move at (5, 5) comes with the pen up and gives 0; the one at (20, 15) comes between down
    // and up and gives 8.
    EXPECT_EQ(m_control->Recorder().flags_, (std::vector<uint32_t>{0u, 8u}));
    EXPECT_FALSE(m_control->Pressed);
    EXPECT_EQ(m_control->PressCount, 0);
}

TEST_F(CMXJ2ChartViewerControlTest, ResizesTheEngineAndKeepsItsParent)
{
    auto chart = OpenTestChart(WriteTestChart("ctl", 600, 400, {4.6, 4.9, 52.9, 53.1}));
    m_control->SetBounds(0, 0, 120, 80);
    m_control->Viewer()->ShowChart(chart.get());
    m_control->SetBounds(0, 0, 120, 80);   // unchanged bounds: the calibration is rebuilt all the same
    EXPECT_EQ(m_control->Viewer()->ViewWidth(), 120);
    EXPECT_NE(m_control->Viewer()->ViewCalibration(), nullptr);
    CWindow other("other", nullptr);
    m_control->SetParent(&other);
    // The second SetParent call has no effect: the control stays with the form, and the engine
    // keeps the form's handle as its requester.
    EXPECT_EQ(m_control->GetParent(), m_form.get());
    EXPECT_EQ(m_control->Viewer()->RequesterWindow, m_form->GetWindowHandle());
}

TEST_F(CMXJ2ChartViewerControlTest, WheelZoomsAboutThePointer)
{
    auto chart = OpenTestChart(WriteTestChart("wheel", 600, 400, {4.6, 4.9, 52.9, 53.1}));
    m_control->SetBounds(0, 0, 120, 80);
    CMXJ2ChartViewer& viewer = *m_control->Viewer();
    viewer.ShowChart(chart.get());
    // Projected metres a pixel (the ground scale at the centre changes with
    // the latitude the zoom moves it to).
    auto scale = [&] { return 1.0 / viewer.ViewCalibration()->Scale().x; };
    const double before = scale();
    CGeoPos under;
    // Pixel (30, 20) lies away from the view's centre at (60, 40), so a zoom about the centre
    // would shift this position and fail the checks below.
    viewer.ViewCalibration()->PixelToGeo(under, CPoint2D{30, 20});
    // Each notch changes the scale by the square root of 2, so two notches halve the metres per
    // pixel.
    m_control->MouseWheel(30, 20, 2 * platform::kWheelDelta);       // two notches away: twice as close
    EXPECT_NEAR(scale(), before / 2, before * 1e-9);
    CGeoPos still;
    viewer.ViewCalibration()->PixelToGeo(still, CPoint2D{30, 20});
    EXPECT_NEAR(still.latitude, under.latitude, 1e-12);
    EXPECT_NEAR(still.longitude, under.longitude, 1e-12);
    // From before / 2, one notch back multiplies by the square root of 2, which gives before /
    // sqrt(2).
    m_control->MouseWheel(30, 20, -platform::kWheelDelta);          // one notch back
    EXPECT_NEAR(scale(), before / std::sqrt(2.0), before * 1e-9);
}

TEST_F(CMXJ2ChartViewerControlTest, PaintsTheViewAtTheControlsPlace)
{
    // The control covers columns 10 to 59 and rows 20 to 59 of the target.
    m_control->SetBounds(10, 20, 50, 40);
    CBmp32 target(100, 100);
    // A colour unlike the background, so that pixels the control leaves alone can be told from
    // painted ones.
    target.Fill(0xFF123456);
    m_control->Paint(&target);
    const uint32_t background = m_control->Viewer()->MixedBackground();
    EXPECT_EQ(target.Row(20)[10], background);
    EXPECT_EQ(target.Row(59)[59], background);
    // The pixels just above, left of and below the control keep the fill: painting is clipped to
    // its bounds.
    EXPECT_EQ(target.Row(19)[10], 0xFF123456u);
    EXPECT_EQ(target.Row(20)[9], 0xFF123456u);
    EXPECT_EQ(target.Row(60)[59], 0xFF123456u);
}

} // namespace
