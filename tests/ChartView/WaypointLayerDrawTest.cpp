/*
 * Draws waypoints into a 240 x 320 bitmap and checks pixels, placement rectangles and the order of
 * the drawn list. The fixture owns the waypoints and keeps a borrowing list of them in order of
 * creation; that order decides which ones are drawn when there are too many. Some tests call
 * DrawWaypoint for one waypoint and read its placement, others draw a whole layer and read the
 * entries it leaves in the drawn list. One view mark ties the view, the drawn list and the
 * selection together, so the three must be made with the same value. Two golden pictures cover the
 * complete look.
 */
#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Nav/QvDrawnObjectList.h"
#include "QvLibC/Nav/QvObjectSelection.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "QvLibC/Nav/QvWaypointManager.h"
#include "QvLibC/Nav/QvWaypointType.h"
#include "tests/ChartView/OverlayTestView.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A single bit, tested with a mask in the waypoint's DrawnMarks; the view, the drawn list and the
// selection share it.
constexpr uint16_t kViewMark = 0x4;
constexpr uint32_t kBackground = 0xFFE0ECF4;
constexpr uint32_t kSymbolColour = 0xFFC02020;
// In radians, as the cosines below need it.
const CGeoPos kViewCentre = OverlayTestPosition(53.3, 5.2);
constexpr double kViewScaleM = 10.0;   // ground metres per pixel at the centre

// A 9 x 9 symbol: a filled disc of radius 4 around its centre pixel (4, 4).
std::unique_ptr<CBmp32> WaypointTestSymbol(int32_t side = 9)
{
    auto symbol = std::make_unique<CBmp32>(side, side);
    const double centre = (side - 1) / 2.0;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const double dx = x - centre;
            const double dy = y - centre;
            // For a side of 9 the centre is 4 and the limit 16.5: (4, 0) from the centre gives 16
            // and is filled, (4, 1) gives 17 and is not. Pixels outside the disc get alpha 0, so
            // the background shows through there.
            symbol->Row(y)[x] = dx * dx + dy * dy <= centre * centre + 0.5 ? kSymbolColour : 0u;
        }
    return symbol;
}

// Pixel of a ground offset from the view centre (metres east and north),
// for placing waypoints on the view.
CGeoPos WaypointTestOffset(double eastM, double northM)
{
    // Metres divided by the radius give radians of latitude; for longitude the circle is smaller
    // by the cosine of the latitude. At 10 m a pixel, 300 m east is thus about 30 pixels to the
    // right.
    constexpr double kRadiusM = 6371007.181;
    return {kViewCentre.latitude + northM / kRadiusM,
            kViewCentre.longitude + eastM / (kRadiusM * std::cos(kViewCentre.latitude))};
}

// Sets up a manager with one database, one 9 x 9 symbol with its hot spot at (4, 4), and an empty
// target. The screen size can be chosen by a derived fixture, but the view and the target stay 240
// x 320.
class WaypointLayerTest : public ::testing::Test {
protected:
    explicit WaypointLayerTest(int32_t screenWidth = 240, int32_t screenHeight = 320)
        : m_screen(screenWidth, screenHeight)
    {
        m_symbol = WaypointTestSymbol();
        m_manager = std::make_unique<CWaypointManager>(*m_symbol, *m_symbol, 4.0f, 4.0f, CStr("Tahoma"));
        m_database = &m_manager->CreateDatabase();
        m_drawn = std::make_unique<CDrawnObjectList>(CDrawnObjectList::kDefaultCapacity, kViewMark, *m_manager);
        m_selection = std::make_unique<CObjectSelection>(CObjectSelection::kDefaultCapacity, kViewMark, *m_manager);
        // 10 ground metres a pixel at 53.3 N.
        m_calibration = MakeOverlayViewCalibration(240, 320, kViewCentre, kViewScaleM / std::cos(kViewCentre.latitude));
        m_target.Fill(kBackground);
    }
    ~WaypointLayerTest() override
    {
        // The order matters: drawn entries point at waypoints, so the lists go first. Each
        // waypoint then leaves the manager's proximity list while it still exists, and only after
        // that is it freed. The manager is declared before the waypoints and so outlives them.
        m_selection.reset();
        m_drawn.reset();
        for (auto& waypoint : m_waypoints) m_manager->ProximityWaypoints().Remove(waypoint.get());
        m_waypoints.clear();
    }

    // A waypoint of the view's database (writable), not listed anywhere.
    CWaypoint& Add(const CGeoPos& position, const char* name, CWaypointFields fields = {})
    {
        // The fields were passed by value, so the caller's copy keeps its own name and position.
        fields.name = name;
        fields.position = {position.latitude, position.longitude, 0.0};
        GUID guid{};
        // Numbered from 1, so that no two waypoints of a test share a GUID and none has the
        // all-zero one.
        guid.Data1 = static_cast<uint32_t>(m_waypoints.size() + 1);
        m_waypoints.push_back(std::make_unique<CWaypoint>(guid, fields, m_database, *m_manager));
        // The list only borrows. Its pointers stay good when the vector grows, since the vector
        // moves the owning pointers and not the waypoints.
        m_list.Add(m_waypoints.back().get());
        return *m_waypoints.back();
    }

    // 2000 m is the distance from the centre to a corner: 120 and 160 pixels give a diagonal of
    // 200 pixels at 10 m each.
    CWaypointLayerView View() const { return {m_calibration, kViewCentre, kViewMark, kViewScaleM, 2000.0, 0}; }

    // Waypoints added to m_selection are handed to the layer only with withSelection set;
    // otherwise the layer gets a null selection.
    void Draw(uint32_t options = kWaypointOptionTextLines, WaypointBox box = WaypointBox::No, bool withSelection = false)
    {
        DrawWaypointLayer(m_target, View(), m_list, withSelection ? &m_selection->Items() : nullptr, options, box,
                          m_drawn.get());
    }

    // The runtime and the screen are declared first so that they are built before, and destroyed
    // after, everything that follows.
    OverlayTestRuntime m_runtime;
    OverlayTestScreen m_screen;
    std::unique_ptr<CBmp32> m_symbol;
    std::unique_ptr<CWaypointManager> m_manager;
    // Made by the manager and not owned here.
    CWaypointDatabase* m_database = nullptr;
    std::vector<std::unique_ptr<CWaypoint>> m_waypoints;
    // Unsorted, so an index in this list is the order of the Add calls; the tests below depend on
    // that.
    CPtrList<CWaypoint> m_list{ListOrder::Unsorted, nullptr, 1, ListOwnership::Borrows, ListDuplicates::Allow};
    std::unique_ptr<CDrawnObjectList> m_drawn;
    std::unique_ptr<CObjectSelection> m_selection;
    CGeodeticCalibration m_calibration;
    CBmp32 m_target{240, 320};
};

// Compares colours without their alpha. The size is taken from the first bitmap, so the second
// must be at least as large.
bool WaypointTestSame(const CBmp32& a, const CBmp32& b)
{
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if ((a.Row(y)[x] & 0xFFFFFF) != (b.Row(y)[x] & 0xFFFFFF)) return false;
    return true;
}

} // namespace

TEST_F(WaypointLayerTest, SymbolSitsWithItsHotSpotOnThePosition)
{
    CWaypoint& waypoint = Add(WaypointTestOffset(300.0, -200.0), "A");
    CWaypointPlacement placement;
    ASSERT_TRUE(DrawWaypoint(m_target, View(), waypoint, {}, placement));
    // 30 px east and 20 px south of the centre pixel (119.5, 159.5).
    EXPECT_NEAR(placement.pixel.x, 150, 1);
    // Screen rows grow downwards, so 200 m south adds 20 to y.
    EXPECT_NEAR(placement.pixel.y, 180, 1);
    // Blended by its alpha of 255 (the blend leaves a level or two).
    EXPECT_TRUE(OverlayTestNearColour(m_target, placement.pixel.x, placement.pixel.y, kSymbolColour));
    EXPECT_TRUE(OverlayTestNearColour(m_target, placement.pixel.x + 4, placement.pixel.y, kSymbolColour));
    // The disc's radius is 4, so the fifth pixel to the right is the first one outside it.
    EXPECT_EQ(OverlayTestColour(m_target, placement.pixel.x + 5, placement.pixel.y), kBackground & 0xFFFFFF);
    // Symbol 9 x 9 from pixel - 4: full rectangle 2 px out on the left and
    // top, 1 px on the right and bottom (right and bottom exclusive).
    EXPECT_EQ(placement.full.left, placement.pixel.x - 6);
    // The symbol ends at pixel + 5 (exclusive) and the margin adds 1, which makes the full
    // rectangle 12 wide.
    EXPECT_EQ(placement.full.right, placement.pixel.x + 6);
    EXPECT_EQ(placement.full.top, placement.pixel.y - 6);
    EXPECT_EQ(placement.full.bottom, placement.pixel.y + 6);
}

// A unit is one pixel on this screen. The full rectangle of 12 pixels is below the minimum, so the
// 4 missing pixels are shared out, 2 to a side.
TEST_F(WaypointLayerTest, HitRectangleIsAtLeast16UnitsSquare)
{
    CWaypoint& waypoint = Add(kViewCentre, "A");
    CWaypointPlacement placement;
    ASSERT_TRUE(DrawWaypoint(m_target, View(), waypoint, {}, placement));
    EXPECT_EQ(placement.hit.right - placement.hit.left, 16);
    EXPECT_EQ(placement.hit.bottom - placement.hit.top, 16);
    // Widened symmetrically around the 12 x 12 full rectangle.
    EXPECT_EQ(placement.hit.left, placement.full.left - 2);
    EXPECT_EQ(placement.hit.top, placement.full.top - 2);
}

TEST_F(WaypointLayerTest, OnlyTheLast50AreDrawnWithSelectedOnesCountedFirst)
{
    // Ten to a row, 2 pixels apart, with the rows 15 pixels apart: all 60 lie inside the view, so
    // only the limit can leave one out.
    for (int32_t i = 0; i < 60; ++i) Add(WaypointTestOffset(-500.0 + 20.0 * (i % 10), -500.0 + 150.0 * (i / 10)), "");
    Draw(0);
    ASSERT_EQ(m_drawn->Count(), 50);
    // Drawing runs from the end of the list to the front: entry 0 is waypoint 59 and entry 49 is
    // waypoint 10.
    for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(m_drawn->Entry(i).waypoint, m_list[59 - i]);
    // Waypoint 9 is the first one past the limit and must not carry the view's mark; waypoint 10
    // is the last one drawn and must.
    EXPECT_EQ(m_list[9]->DrawnMarks() & kViewMark, 0);
    EXPECT_NE(m_list[10]->DrawnMarks() & kViewMark, 0);

    // Waypoints 0 to 8 were left out of the first draw, so finding them now shows that the
    // selection takes its 10 of the 50 places before the others are counted.
    for (int32_t i = 0; i < 10; ++i) m_selection->Add(*m_list[2 * i]);   // 0, 2, ..., 18
    Draw(0, WaypointBox::No, true);
    ASSERT_EQ(m_drawn->Count(), 50);
    // 40 unselected from the end of the list (59 down to 20), then the
    // selection in its order.
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(m_drawn->Entry(i).waypoint, m_list[59 - i]);
    // The selection comes last in the drawn list although its places were counted first.
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(m_drawn->Entry(40 + i).waypoint, m_list[2 * i]);
}

TEST_F(WaypointLayerTest, BeyondTheSmallestStepOnlySelectedWaypointsShow)
{
    CWaypointFields small;
    small.fullSizeScale = 0.001f;   // the view scale is far beyond the last step
    CWaypoint& hidden = Add(WaypointTestOffset(-300.0, 0.0), "hidden", small);
    CWaypoint& selected = Add(WaypointTestOffset(300.0, 0.0), "selected", small);
    m_selection->Add(selected);
    CWaypointPlacement placement;
    // DrawWaypoint gets no selection list, so it can tell the two waypoints apart only by what
    // m_selection->Add left behind.
    EXPECT_FALSE(DrawWaypoint(m_target, View(), hidden, {}, placement));
    ASSERT_TRUE(DrawWaypoint(m_target, View(), selected, {}, placement));
    const CWaypointType& type = selected.Type();
    // Symbols run from large to small, so the last index is the smallest step.
    const CBmp32& smallest = type.Symbol(type.SymbolCount() - 1);
    // Makes sure the type has a step smaller than the 9 pixel original; without one the width
    // check below would prove little.
    EXPECT_LT(smallest.Width(), 9);
    // The margins are 2 pixels on the left and 1 on the right.
    EXPECT_EQ(placement.full.right - placement.full.left, smallest.Width() + 3);
}

TEST_F(WaypointLayerTest, ProximityCircleOnlyFromOnePixel)
{
    struct Row {
        const char* name;
        float proximityM;
        bool circle;
    };
    // At 10 m a pixel, 9 m is 0.9 pixel and draws no circle, while 200 m gives a radius of 20
    // pixels.
    const Row rows[] = {{"none", -1.0f, false}, {"zero", 0.0f, false}, {"under_a_pixel", 9.0f, false},
                        {"twenty_pixels", 200.0f, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one target, so a circle left from an earlier row would be counted again.
        m_target.Fill(kBackground);
        CWaypointFields fields;
        fields.proximityDistance = row.proximityM;
        CWaypoint& waypoint = Add(kViewCentre, "", fields);
        CWaypointPlacement placement;
        ASSERT_TRUE(DrawWaypoint(m_target, View(), waypoint, {}, placement));
        // Columns within 6 pixels of the position are skipped to leave out the symbol, which
        // reaches 4. A circle of 20 pixels extends well beyond them.
        int32_t changed = 0;
        for (int32_t y = 0; y < 320; ++y)
            for (int32_t x = 0; x < 240; ++x)
                if (OverlayTestColour(m_target, x, y) != (kBackground & 0xFFFFFF) &&
                    std::abs(x - placement.pixel.x) > 5 + 1)
                    ++changed;
        EXPECT_EQ(changed > 0, row.circle);
    }
}

TEST_F(WaypointLayerTest, LabelPositionPlacesTheTextAroundTheSymbol)
{
    struct Row {
        int32_t position;
        int32_t column;   // -1 left of, 0 over, 1 right of the symbol
        int32_t row;      // -1 above, 0 middle, 1 below
    };
    // The position number counts down each column in turn: column is position / 3 - 1 and row is
    // position % 3 - 1. Position 5 gives column 0 and row 1, centred below the symbol.
    const Row rows[] = {{0, -1, -1}, {1, -1, 0}, {2, -1, 1}, {3, 0, -1}, {4, 0, 0},
                        {5, 0, 1},   {6, 1, -1}, {7, 1, 0},  {8, 1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        CWaypointFields fields;
        fields.labelPosition = row.position;
        fields.labelText = "second line";
        CWaypoint& waypoint = Add(kViewCentre, "Harbour mouth", fields);
        CWaypointPlacement placement;
        CWaypointLook look;
        // Without the text lines the full rectangle would be that of the symbol alone, and the
        // side checks below would fail.
        look.textLines = true;
        ASSERT_TRUE(DrawWaypoint(m_target, View(), waypoint, look, placement));
        const int32_t x = placement.pixel.x;
        const int32_t y = placement.pixel.y;
        // The symbol's own rectangle is x - 4 .. x + 5 (exclusive).
        const CRectI& full = placement.full;
        // Text on one side stretches the rectangle on that side only; the opposite edge stays at
        // the symbol's own margin, x + 6 or x - 6. Centred text widens both sides equally.
        switch (row.column) {
        case -1: EXPECT_TRUE(full.left < x - 30 && full.right == x + 6); break;
        case 1: EXPECT_TRUE(full.right > x + 30 && full.left == x - 6); break;
        default: EXPECT_NEAR((full.left + full.right) / 2.0, x + 0.5, 1.0); break;
        }
        switch (row.row) {
        case -1: EXPECT_TRUE(full.top < y - 15 && full.bottom == y + 6); break;
        case 1: EXPECT_TRUE(full.bottom > y + 15 && full.top == y - 6); break;
        default: EXPECT_NEAR((full.top + full.bottom) / 2.0, y, 2.0); break;
        }
    }
}

TEST_F(WaypointLayerTest, ReadOnlyWaypointsGetNeitherBoxNorFrame)
{
    CWaypoint& waypoint = Add(kViewCentre, "fixed");
    // Set after the waypoint was made, so the state of the database at the time of drawing counts.
    m_database->SetReadOnly(true);
    CWaypointPlacement placement;
    ASSERT_TRUE(DrawWaypoint(m_target, View(), waypoint, {true, false, WaypointBox::No, 0}, placement));
    CBmp32 marked(240, 320);
    marked.Fill(kBackground);
    ASSERT_TRUE(DrawWaypoint(marked, View(), waypoint,
                             {true, true, WaypointBox::Yes, OverlayColours.selectionFill}, placement));
    EXPECT_TRUE(WaypointTestSame(m_target, marked));

    // The same look on a writable waypoint must change the picture; otherwise the equality above
    // would also hold if box and frame were never drawn.
    m_database->SetReadOnly(false);
    CBmp32 writable(240, 320);
    writable.Fill(kBackground);
    ASSERT_TRUE(DrawWaypoint(writable, View(), waypoint,
                             {true, true, WaypointBox::Yes, OverlayColours.selectionFill}, placement));
    EXPECT_FALSE(WaypointTestSame(m_target, writable));
}

TEST_F(WaypointLayerTest, FarOrOffTheViewIsNotDrawn)
{
    CWaypointPlacement placement;
    // 2100 m is past the view radius of 2000 m.
    EXPECT_FALSE(DrawWaypoint(m_target, View(), Add(WaypointTestOffset(2100.0, 0.0), "far"), {}, placement));
    // Within the view radius but left of the view (the view is 240 px wide).
    EXPECT_FALSE(DrawWaypoint(m_target, View(), Add(WaypointTestOffset(-1260.0, 0.0), "left"), {}, placement));
    // 122 pixels left of the centre puts the hot spot at about -2.5, so the right part of the
    // symbol still shows. At 126 pixels the symbol ends before column 0.
    EXPECT_TRUE(DrawWaypoint(m_target, View(), Add(WaypointTestOffset(-1220.0, 0.0), "edge"), {}, placement));
}

TEST_F(WaypointLayerTest, EditVariantDrawsTheSpecialWaypointsLastInTheirColours)
{
    for (int32_t i = 0; i < 52; ++i) Add(WaypointTestOffset(-500.0 + 20.0 * (i % 10), -500.0 + 150.0 * (i / 10)), "");
    CWaypoint* first = m_list[51];
    CWaypoint* second = m_list[3];
    // The edit variant must start the list afresh, or this entry would still be at the front.
    m_drawn->Add(*m_list[0], {}, {}, {});   // left over from an earlier paint
    DrawWaypointLayerEdit(m_target, View(), m_list, first, second, m_drawn.get());
    ASSERT_EQ(m_drawn->Count(), 50);
    EXPECT_EQ(m_drawn->Entry(0).waypoint, m_list[50]);
    // The two special waypoints take 2 of the 50 places, leaving 48. Counting down from 50 and
    // passing over 3, entry 46 is waypoint 4 and entry 47 is waypoint 2; waypoints 0 and 1 are
    // left out.
    EXPECT_EQ(m_drawn->Entry(47).waypoint, m_list[2]);
    EXPECT_EQ(m_drawn->Entry(48).waypoint, first);
    EXPECT_EQ(m_drawn->Entry(49).waypoint, second);
}

TEST(WaypointPixelPacking, RoundTripsNegativeAndLargeValues)
{
    // The extremes of int32_t show that all 32 bits and the sign survive.
    const CPoint2I pixels[] = {{0, 0}, {-5, 7}, {123456, -987654}, {INT32_MIN, INT32_MAX}};
    for (const CPoint2I& pixel : pixels) {
        CDrawnObjectEntry entry;
        // The packed pixel is kept in the entry's flags, so packing and unpacking must change
        // together.
        entry.flags = PackWaypointPixel(pixel);
        EXPECT_EQ(WaypointPixelOf(entry), pixel);
    }
    // x first, little-endian.
    EXPECT_EQ(PackWaypointPixel({0x01020304, 0})[0], 0x04);
}

// A small scene: label positions around their symbols, a selected
// waypoint, the box of the waypoint tool, a proximity circle.
TEST_F(WaypointLayerTest, OverlayGoldenWaypoints)
{
    struct Spot {
        double eastM, northM;
        const char* name;
        const char* label;
        int32_t position;
        float proximityM;
    };
    // Nine spots form a grid 60 pixels apart across and 80 down, with each label pointing away
    // from the middle one; the tenth is for the selection. The circle of 250 m has a radius of 25
    // pixels.
    const Spot spots[] = {
        {-600.0, 1100.0, "NW", "left above", 0, 0.0f},     {0.0, 1100.0, "North", "", 3, 0.0f},
        {600.0, 1100.0, "NE", "right above", 6, 0.0f},     {-600.0, 300.0, "W", "left", 1, 0.0f},
        {0.0, 300.0, "Mid", "over", 4, 250.0f},            {600.0, 300.0, "E", "right", 7, 0.0f},
        {-600.0, -500.0, "SW", "below left", 2, 0.0f},     {0.0, -500.0, "South", "below", 5, 0.0f},
        {600.0, -500.0, "SE", "below right", 8, 0.0f},     {0.0, -1200.0, "Selected", "frame", 5, 0.0f},
    };
    for (const Spot& spot : spots) {
        CWaypointFields fields;
        fields.labelPosition = spot.position;
        fields.labelText = spot.label;
        fields.proximityDistance = spot.proximityM;
        Add(WaypointTestOffset(spot.eastM, spot.northM), spot.name, fields);
    }
    // Index 9 is the last spot, so a spot inserted before it moves the selection.
    m_selection->Add(*m_list[9]);
    Draw(kWaypointOptionTextLines, WaypointBox::Yes, true);
    EXPECT_EQ(m_drawn->Count(), 10);

    // The text lines lie in the full rectangles; compared by their ink.
    std::vector<GoldenTextArea> text;
    // Taken before the second draw, which fills the drawn list again.
    for (int32_t i = 0; i < m_drawn->Count(); ++i) text.push_back({m_drawn->Entry(i).rect2});
    EXPECT_TRUE(MatchesGoldenPicture(m_target, OverlayGoldenPath("waypoints-labels.png"), text,
                                     "waypoints-labels.actual.png"));

    // Without text every pixel is ours: symbols, box shades, the selection
    // frame and the proximity circle, compared exactly.
    m_target.Fill(kBackground);
    Draw(0, WaypointBox::Yes, true);
    EXPECT_TRUE(MatchesGoldenPicture(m_target, OverlayGoldenPath("waypoints-symbols.png"), {},
                                     "waypoints-symbols.actual.png"));
}
