// The layers the pen leaves on the chart view: the cursor line from the own
// ship to the pen's cursor, painted while the cursor switch is on, a pen
// move placed the cursor, the boat has a position and the measurement tool
// is not in use; and the selection box, painted while the pen drags one.
// Both screens; a golden picture of both on the small one.
#include "tests/ChartView/PenToolsFixture.h"

#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/ChartView/QvInfoBox.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using PenLayer = CNavChartView::PaintLayer;

// The cursor's box formats numbers in the user's locale.
class PenLayersLocale {
public:
    PenLayersLocale() { CreateLocaleSettings(); }
    ~PenLayersLocale() { ReleaseLocaleSettings(); }
    PenLayersLocale(const PenLayersLocale&) = delete;
    PenLayersLocale& operator=(const PenLayersLocale&) = delete;
};

// Paints the view into a picture of its size and keeps which of the pen's
// layers it painted.
class PenLayersTest : public testing::TestWithParam<ScreenShape> {
protected:
    PenLayersTest()
    {
        V().OnPaintLayer = {[](void* context, PenLayer layer) {
                                static_cast<std::vector<PenLayer>*>(context)->push_back(layer);
                            },
                            &m_layers};
    }
    ~PenLayersTest() override { V().OnPaintLayer = {}; }

    CNavChartView& V() { return m_view.View(); }
    int32_t U(int32_t n) const { return GetParam().dpi == 192 ? 2 * n : n; }

    std::vector<PenLayer> Paint()
    {
        m_layers.clear();
        V().Draw(m_picture);
        std::vector<PenLayer> pen;
        std::copy_if(m_layers.begin(), m_layers.end(), std::back_inserter(pen), [](PenLayer layer) {
            return layer == PenLayer::Cursor || layer == PenLayer::SelectionBox;
        });
        return pen;
    }
    uint32_t Colour(int32_t x, int32_t y) const { return m_picture.Row(y)[x] & 0xFFFFFF; }
    uint32_t Background() const { return m_view.View().MixedBackground() & 0xFFFFFF; }

    PenToolsView m_view{GetParam()};
    PenLayersLocale m_locale;
    CBmp32 m_picture{GetParam().width, GetParam().height};
    std::vector<PenLayer> m_layers;
};

const std::vector<PenLayer> kPenNoLayers{};
const std::vector<PenLayer> kPenCursor{PenLayer::Cursor};
const std::vector<PenLayer> kPenSelectionBox{PenLayer::SelectionBox};

TEST_P(PenLayersTest, TheCursorLineNeedsTheSwitchAMovedCursorABoatAndNoMeasurementTool)
{
    const int32_t bx = U(60), by = U(260), cx = U(150), cy = U(120);
    int32_t error = -1;
    V().EditAnnotations([](auto& annotations) { annotations.DrawCursor = true; });
    EXPECT_EQ(Paint(), kPenNoLayers) << "no pen move yet, no boat";
    V().PenMove(0, cx, cy, error);   // the pen hovers: no drag
    ASSERT_EQ(error, 0);
    EXPECT_EQ(Paint(), kPenNoLayers) << "no boat position";
    m_view.PlaceBoat(bx, by);
    EXPECT_EQ(Paint(), kPenCursor);
    // The line from the boat to the cursor, halfway; the box's fill just
    // inside its bottom-left corner, 5 units right of and above the cursor.
    EXPECT_NE(Colour((bx + cx) / 2, (by + cy) / 2), Background());
    EXPECT_NE(Colour(cx + U(5) + 2, cy - U(5) - 2), Background());
    EXPECT_EQ(Colour(cx - U(5), cy - U(5) - 2), Background());

    V().EditPenTools([&](auto& penTools) { penTools.ToolMode = CNavChartView::Tool::Measurement; });
    EXPECT_EQ(Paint(), kPenNoLayers) << "the measurement tool shows its own lines";
    V().EditPenTools([&](auto& penTools) { penTools.ToolMode = CNavChartView::Tool::Pan; });
    V().EditAnnotations([](auto& annotations) { annotations.DrawCursor = false; });
    EXPECT_EQ(Paint(), kPenNoLayers);
    V().EditAnnotations([](auto& annotations) { annotations.DrawCursor = true; });
    V().ClearCursorMoved();
    EXPECT_EQ(Paint(), kPenNoLayers) << "a cleared cursor is not shown";
    EXPECT_EQ(Colour((bx + cx) / 2, (by + cy) / 2), Background());
}

// The selection box needs modifier keys, which only an owner passes: the
// view's pen operations called directly.
TEST_P(PenLayersTest, TheSelectionBoxSpansThePenDownPointAndThePenWhileItIsDragged)
{
    int32_t error = -1;
    V().EditPenTools([&](auto& penTools) {
        penTools.ToolMode = CNavChartView::Tool::Waypoints;
        penTools.MultiSelect = true;
    });
    V().PenDown(0, 1, U(150), U(200), error);
    ASSERT_EQ(V().PenDrag().DragState, CNavChartView::Drag::SelectionBox);
    EXPECT_EQ(Paint(), kPenSelectionBox);
    V().PenMove(8 | 1, U(40), U(60), error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(Paint(), kPenSelectionBox);
    // Inside: the shade; on the left edge: the black frame; outside: nothing.
    EXPECT_NE(Colour(U(95), U(130)), Background());
    EXPECT_EQ(Colour(U(40), U(130)), 0x000000u);
    EXPECT_EQ(Colour(U(150) + U(3), U(130)), Background());
    EXPECT_EQ(Colour(U(95), U(60) - U(3)), Background());
    V().PenUp(0, 1, U(40), U(60), error);
    EXPECT_EQ(Paint(), kPenNoLayers);
    EXPECT_EQ(Colour(U(95), U(130)), Background());
}

INSTANTIATE_TEST_SUITE_P(Screens, PenLayersTest, testing::Values(kScreen96, kScreen192),
                         [](const testing::TestParamInfo<ScreenShape>& info) {
                             return std::to_string(info.param.dpi) + "dpi";
                         });

// The cursor line from the boat (200, 280) to the pen at (120, 150) with its
// box above right of the pen, and the selection box the pen drags there from
// (40, 60). The box's texts are FreeType's and compared by their ink.
TEST(PenLayersGolden, CursorAndSelectionBox)
{
    PenToolsView view(kScreen96);
    PenLayersLocale locale;
    CNavChartView& v = view.View();
    view.PlaceBoat(200, 280);
    v.EditAnnotations([](auto& annotations) { annotations.DrawCursor = true; });
    v.EditPenTools([&](auto& penTools) {
        penTools.ToolMode = CNavChartView::Tool::Waypoints;
        penTools.MultiSelect = true;
    });
    int32_t error = -1;
    v.PenDown(0, 1, 40, 60, error);
    v.PenMove(8 | 1, 120, 150, error);
    ASSERT_EQ(error, 0);
    CBmp32 picture(240, 320);
    v.Draw(picture);

    const CGeoPos ship = view.GeoAt(200, 280);
    const CGeoPos cursor = view.GeoAt(120, 150);
    platform::Font* font = v.Font(CNavChartView::ViewFont::Cursor).Handle();
    const InfoLine lines[] = {
        MeasureInfoLine(picture,
                        DistanceText(FlatDistance(ship, cursor), v.Units().DistanceUnit, v.Units().SmallDistanceUnit),
                        font),
        MeasureInfoLine(picture, BearingText(GeoBearing(ship, cursor)), font)};
    const CInfoBox box({120.0, 150.0}, WidestInfoLine(lines), 2 + lines[0].size.cy + lines[1].size.cy);
    const GoldenTextArea text[] = {
        {CRectI{box.Left() + 1, box.Top() + 1, box.Left() + box.Width(), box.Top() + box.Height()}}};
    EXPECT_TRUE(MatchesGoldenPicture(picture, std::string(QV_SOURCE_DIR) + "/tests/fixtures/chartview/pen-layers.png",
                                     text, "pen-layers.actual.png"));
    v.PenUp(0, 1, 120, 150, error);
}

} // namespace
