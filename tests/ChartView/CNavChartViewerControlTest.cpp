// CNavChartViewerControlTest.cpp: the chart viewer control with the
// navigation view as its engine: one view, kept as both engine and
// navigation view, painted with its layers at the control's place.
#include "QvLibC/ChartView/QvNavChartViewerControl.h"

#include "QvLibC/UI/QvWindow.h"
#include "tests/ChartView/NavChartViewFixture.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a window with the control as its child, already initialised. The order of the
// members matters: m_library is constructed before the window and destroyed after it, so the
// control's whole life falls inside the library's.
class CNavChartViewerControlTest : public testing::Test {
protected:
    CNavChartViewerControlTest()
    {
        m_form = std::make_unique<CWindow>("charts", nullptr);
        m_control = new CNavChartViewerControl(m_form.get());
        m_control->Init(nullptr);
    }

    ScopedNavChartViewLibrary m_library;
    std::unique_ptr<CWindow> m_form;
    CNavChartViewerControl* m_control = nullptr;   // a child of the form
};

TEST_F(CNavChartViewerControlTest, MakesExactlyOneNavigationViewAsItsEngine)
{
    CNavChartView* view = m_control->NavView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(m_control->Viewer(), view);
    EXPECT_EQ(view->ViewerBit(), 1);
    // A further CreateViewer, even with another bit, and a second Init must both keep the first
    // view. Callers may therefore hold on to the pointer from NavView() across them.
    m_control->CreateViewer(2);
    m_control->Init(nullptr);
    EXPECT_EQ(m_control->NavView(), view);
    EXPECT_EQ(m_control->Viewer(), view);
}

TEST_F(CNavChartViewerControlTest, PaintsTheViewWithItsLayersAtTheControlsPlace)
{
    struct Row {
        const char* name;
        int32_t left, top, width, height;
        int32_t targetWidth, targetHeight;
    };
    const Row rows[] = {{"fills the target", 0, 0, 40, 30, 40, 30},
                        {"placed in a larger target", 10, 20, 40, 30, 100, 100},
                        {"at the corner of a larger target", 0, 0, 40, 30, 100, 100}};
    // The marking draws a black frame along the view's edge, which makes the view's exact extent
    // readable from single pixels.
    m_control->NavView()->EditAnnotations([](auto& annotations) { annotations.DrawActiveViewer = true; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_control->SetBounds(row.left, row.top, row.width, row.height);
        CBmp32 target(row.targetWidth, row.targetHeight);
        // A fill colour the view is not expected to paint, so that pixels outside the control can
        // be recognised as untouched.
        target.Fill(0xFF123456);
        m_control->Paint(&target);
        // The marking frames the view, not the target.
        const int32_t right = row.left + row.width - 1;
        // Both edges are inclusive: left 10 and width 40 give right 49, top 20 and height 30 give
        // bottom 49, so column 50 and row 50 are the first ones outside.
        const int32_t bottom = row.top + row.height - 1;
        EXPECT_EQ(target.Row(row.top)[row.left], 0xFF000000u);
        EXPECT_EQ(target.Row(bottom)[right], 0xFF000000u);
        // Five pixels in from the corner lies past the frame, on plain background.
        EXPECT_EQ(target.Row(row.top + 5)[row.left + 5], m_control->NavView()->MixedBackground());
        // In the first row the view ends at the target's edge, so there is no outside pixel to
        // read.
        if (row.targetWidth > right + 1) {
            EXPECT_EQ(target.Row(row.top)[right + 1], 0xFF123456u);
        }
        if (row.targetHeight > bottom + 1) {
            EXPECT_EQ(target.Row(bottom + 1)[row.left], 0xFF123456u);
        }
    }
}

TEST_F(CNavChartViewerControlTest, AnEmptyControlPaintsNothing)
{
    // With the marking on, a control of zero size that still painted its frame would show up in
    // the scan below.
    m_control->NavView()->EditAnnotations([](auto& annotations) { annotations.DrawActiveViewer = true; });
    m_control->SetBounds(10, 10, 0, 0);
    CBmp32 target(40, 40);
    target.Fill(0xFF123456);
    m_control->Paint(&target);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(target.Row(y)[x], 0xFF123456u) << x << "," << y;
}

} // namespace
