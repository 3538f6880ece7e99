// The own ship's full presentation and simple marker, by pixels at chosen
// points, and the unit's colour registration.
#include "QvLibC/ChartView/QvOwnShipLayer.h"

#include "QvLibC/ChartView/QvAisTargetLayer.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "tests/ChartView/ShipLayersTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Draws the own ship into a small in-memory bitmap and judges by changed pixels whether each part
// appeared. The fixture's constructor prepares one scene that points at the fixture's own vector
// set; a test then changes scene, vectors or scale, draws, and probes chosen spots around the
// boat. Table tests keep one fixture for all rows, so a setting stays in force until a later row
// overwrites it. The marker tests bypass the scene and pass pixel and vectors directly. The colour
// test needs no fixture: it follows the global colour tables through registration, night mode and
// teardown.
constexpr uint32_t kOwnShipBackground = 0xFFE0E0E0;
const CGeoPos kOwnShipCentre{53.0 * kShipLayersDeg, 4.8 * kShipLayersDeg};

// Pixels within `radius` of (x, y) that differ from the background.
int32_t OwnShipChangedNear(const CBmp32& screen, int32_t x, int32_t y, int32_t radius = 1)
{
    int32_t changed = 0;
    // The square is clipped to the bitmap, so a probe may be centred outside it: x = 310 with
    // radius 120 on a 240 px wide screen reads columns 190 to 239. A square wholly outside gives
    // empty loops and the result 0.
    for (int32_t row = std::max(0, y - radius); row <= std::min(screen.Height() - 1, y + radius); ++row)
        for (int32_t column = std::max(0, x - radius); column <= std::min(screen.Width() - 1, x + radius); ++column)
            if (screen.Row(row)[column] != kOwnShipBackground) ++changed;
    return changed;
}

int32_t OwnShipChanged(const CBmp32& screen)
{
    // Centred on the top left corner, a radius of the longer side reaches every pixel once the
    // square is clipped.
    return OwnShipChangedNear(screen, 0, 0, std::max(screen.Width(), screen.Height()));
}

// A 240 x 320 view of 10 m per pixel, north up; the boat at its centre,
// heading north, nothing switched on but what a test sets.
class OwnShipLayerTest : public ::testing::Test {
protected:
    OwnShipLayerTest() : m_view(ShipLayersView(240, 320, kOwnShipCentre, 10.0))
    {
        m_screen.Fill(kOwnShipBackground);
        // Pixel and geographic position are set independently, so a test can move the boat on the
        // screen by changing the pixel alone.
        m_scene.pixel = {120.0, 160.0};
        m_scene.position = kOwnShipCentre;
        m_scene.positionValid = true;
        // The scene keeps a pointer, so changes a test makes to m_vectors later show in the next
        // draw without setting the scene again.
        m_scene.vectors = &m_vectors;
        m_scene.options = OwnShipOptionDraw;
    }

    void Draw() { DrawOwnShip(m_screen, m_view, m_scale, m_scene, m_handles); }
    // The background must be restored between rows, or pixels left by the previous row would count
    // as drawn.
    void Redraw()
    {
        m_screen.Fill(kOwnShipBackground);
        Draw();
    }

    ShipLayersLibrary m_library;
    ShipLayersBoatSymbol m_symbol;
    CGeodeticCalibration m_view;
    CVectorScale m_scale;
    CNavVectors m_vectors;
    COwnShipScene m_scene;
    COwnShipHandles m_handles{};
    CBmp32 m_screen{240, 320};
};

} // namespace

TEST_F(OwnShipLayerTest, RangeRingsAllOrNone)
{
    struct Row {
        const char* name;
        int32_t count;
        float spacingM;
        int32_t ringsDrawn;
    };
    const Row rows[] = {
        {"three_rings_20_px_apart", 3, 200.0f, 3},
        {"rings_9_px_apart_not_even_the_outer_ones", 3, 90.0f, 0},
        {"rings_exactly_10_px_apart", 2, 100.0f, 2},
        {"no_rings", 0, 200.0f, 0},
    };
    m_scene.options = OwnShipOptionRangeRings;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_scene.ringCount = row.count;
        m_scene.ringSpacing = row.spacingM;
        Redraw();
        // Straight up from the boat nothing else is drawn beyond the cross (3 px).
        const int32_t gapPx = static_cast<int32_t>(row.spacingM / 10.0f);
        // One step past the last ring is probed too, so a surplus ring fails the row. With three
        // rings at 9 px the probes sit 9, 18, 27 and 36 px up, and all must be untouched.
        for (int32_t i = 1; i <= row.count + 1; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(OwnShipChangedNear(m_screen, 120, 160 - i * gapPx) > 0, i <= row.ringsDrawn);
        }
    }
}

TEST_F(OwnShipLayerTest, ManyRingsStopBeyondTheScreen)
{
    m_scene.options = OwnShipOptionRangeRings;
    // With a count this large the test ends in reasonable time only if drawing stops by distance
    // instead of running through every ring.
    m_scene.ringCount = 2000000000;
    m_scene.ringSpacing = 100.0f;   // 10 px: the corners lie within 20 rings
    Draw();
    EXPECT_GT(OwnShipChangedNear(m_screen, 120 + 190, 160, 120), 0);
}

TEST_F(OwnShipLayerTest, CpaCircleTurnsRedWhileATargetIsDangerous)
{
    m_scene.options = OwnShipOptionCpaCircle;
    m_scene.cpaLimit = 300.0f;   // 30 px
    for (const bool dangerous : {false, true}) {
        SCOPED_TRACE(dangerous);
        m_scene.anyDangerous = dangerous;
        Redraw();
        // The pixel of the circle's rightmost point that changed most.
        uint32_t strongest = kOwnShipBackground;
        int32_t largestChange = 0;
        // The circle of 30 px around (120, 160) has its rightmost point at (150, 160), the middle
        // of this 5 x 5 window.
        for (int32_t y = 158; y <= 162; ++y)
            for (int32_t x = 148; x <= 152; ++x) {
                const uint32_t pixel = m_screen.Row(y)[x];
                // Only red and green are compared with the grey background, as the verdict below
                // rests on these two. The largest change is taken because a pixel that is partly
                // background has its red and green pulled together.
                const int32_t change = std::abs(int32_t((pixel >> 16) & 0xFF) - 0xE0) +
                                       std::abs(int32_t((pixel >> 8) & 0xFF) - 0xE0);
                if (change > largestChange) {
                    largestChange = change;
                    strongest = pixel;
                }
            }
        // Without this, a missing circle would pass the harmless case: strongest would still be
        // the background, whose red does not exceed its green.
        ASSERT_GT(largestChange, 0);
        const uint32_t red = (strongest >> 16) & 0xFF;
        const uint32_t green = (strongest >> 8) & 0xFF;
        EXPECT_EQ(red > green, dangerous) << std::hex << strongest;
    }
}

TEST_F(OwnShipLayerTest, SymbolOnlyWithin35UnitsOfTheViewCirclesAndVectorsAlways)
{
    // The 35 px limit for the symbol does not grow with the size factor: at 1.5 it would be 52.5
    // px, and the row at 36 px would still show the arrow.
    m_scene.options = OwnShipOptionMarkerCircles | OwnShipOptionVectors;
    m_scene.sizeFactor = 1.5f;   // marker circles of 52.5 and 30 px
    m_vectors.SetVectorMask(CNavBoat::kRunningVectorMask);
    m_vectors.SetGroundTrack(CPolarVector(3.0f, 3.0f * 3.14159265f / 4));   // 150 px to the south-east
    struct Row {
        const char* name;
        double y;
        bool symbol;
    };
    // The arrow's shaft reaches 40 px below its tip: rows 0 to 4 of the view.
    const Row rows[] = {{"35_px_above", -35.0, true}, {"36_px_above", -36.0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_scene.pixel = {120.0, row.y};
        Redraw();
        // Only the arrow can reach rows 0 to 4 here. With the boat at -35 the circles cross this
        // column at rows -5 and 17.5, and the ground track enters the view near column 155.
        EXPECT_EQ(OwnShipChangedNear(m_screen, 120, 2, 2) > 0, row.symbol);
        EXPECT_GT(OwnShipChangedNear(m_screen, 120, static_cast<int32_t>(row.y) + 52), 0) << "outer marker circle";
        // 53 px right and 53 px down is 75 px from the boat: halfway along the 150 px track and
        // beyond the outer circle.
        EXPECT_GT(OwnShipChangedNear(m_screen, 173, static_cast<int32_t>(row.y) + 53), 0) << "ground track";
    }
}

TEST_F(OwnShipLayerTest, HullNeedsTheOptionAndBothDimensionsFivePixels)
{
    // At 2 m per pixel the hull reaches 60 px ahead of the antenna, well
    // ahead of the arrow, which begins at the antenna.
    m_scale.ViewScale = 2.0f;
    // Metres from the antenna, negative y ahead: 120 m ahead and 60 m behind make the 180 m
    // length, 30 m to each side the 60 m beam. The outline stays the same in every row, so the
    // size limit is tested through hullLength and hullBeam alone: 9.9 m is 4.95 px and fails.
    const CPoint2D outline[] = {{-20, -120}, {20, -120}, {30, -60}, {30, 60}, {-30, 60}, {-30, -60}};
    m_scene.hullOutline = outline;
    struct Row {
        const char* name;
        uint32_t options;
        float lengthM, beamM;
        bool drawn;
    };
    const Row rows[] = {
        {"large_hull", OwnShipOptionHull, 180.0f, 60.0f, true},
        {"beam_exactly_5_px", OwnShipOptionHull, 180.0f, 10.0f, true},
        {"beam_under_5_px", OwnShipOptionHull, 180.0f, 9.9f, false},
        {"the_views_default_distances", OwnShipOptionHull, 0.0f, 0.0f, false},
        {"option_off", 0, 180.0f, 60.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_scene.options = OwnShipOptionDraw | row.options;
        m_scene.hullLength = row.lengthM;
        m_scene.hullBeam = row.beamM;
        Redraw();
        // 45 px ahead the hull's sides are 12.5 px off the centre line and its front edge is 15 px
        // further on, so only a filled hull changes this spot.
        EXPECT_EQ(OwnShipChangedNear(m_screen, 120, 160 - 45) > 0, row.drawn);
        EXPECT_GT(OwnShipChangedNear(m_screen, 120, 160 + 30), 0) << "the arrow's shaft";
    }
    m_scene.hullOutline = std::span<const CPoint2D>(outline, 5);
    // The last row left the hull option off. It is set again with a sufficient size, so that the
    // missing sixth point is the only reason left for drawing no hull.
    m_scene.options = OwnShipOptionDraw | OwnShipOptionHull;
    m_scene.hullLength = 180.0f;
    m_scene.hullBeam = 60.0f;
    Redraw();
    EXPECT_EQ(OwnShipChangedNear(m_screen, 120, 160 - 45), 0) << "an outline of five points";
}

TEST_F(OwnShipLayerTest, ReferencePositionSymbolOnlyWithoutRouteWhenShown)
{
    // 500 m north: 50 px above the boat; its shaft 20 px below that.
    m_scene.reference.position = ShipLayersOffset(kOwnShipCentre, 500.0, 0.0);
    struct Row {
        const char* name;
        uint32_t options;
        bool shown, noRoute, drawn;
    };
    // The first row meets all three conditions and each later row drops exactly one.
    const Row rows[] = {
        {"shown", OwnShipOptionPredictedPath, true, true, true},
        {"route_active", OwnShipOptionPredictedPath, true, false, false},
        {"not_shown", OwnShipOptionPredictedPath, false, true, false},
        {"option_off", 0, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_scene.options = OwnShipOptionDraw | row.options;
        m_scene.reference.shown = row.shown;
        m_scene.noRouteActive = row.noRoute;
        Redraw();
        // Row 140 is 20 px above the boat, out of reach of the boat's own arrow, which runs
        // downwards from it.
        EXPECT_EQ(OwnShipChangedNear(m_screen, 120, 160 - 50 + 30) > 0, row.drawn);
    }
}

TEST_F(OwnShipLayerTest, MarkerOnlyInsideTheViewWithAHeadingLineToTheEdge)
{
    m_vectors.SetHeadingValue(3.14159265f / 2);   // east
    struct Row {
        const char* name;
        CPoint2D pixel;
        bool drawn;
    };
    // Pixel centres lie at whole numbers, so the view spans -0.5 to size - 0.5, with the lower
    // limit inside and the upper one outside.
    const Row rows[] = {
        {"inside", {120.0, 160.0}, true},
        {"left_edge", {-0.5, 160.0}, true},
        {"just_left_of_the_view", {-0.51, 160.0}, false},
        {"last_row", {120.0, 319.49}, true},
        {"below_the_view", {120.0, 319.5}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_screen.Fill(kOwnShipBackground);
        DrawOwnShipMarkerWith(m_screen, m_view, row.pixel, m_vectors, true);
        EXPECT_EQ(OwnShipChanged(m_screen) > 0, row.drawn);
    }
    // The heading line runs east to the bitmap's last inner column.
    m_screen.Fill(kOwnShipBackground);
    DrawOwnShipMarkerWith(m_screen, m_view, {120.0, 160.0}, m_vectors, true);
    // Radius 0 reads the single pixel in column 238, so a line ending one pixel short fails.
    EXPECT_GT(OwnShipChangedNear(m_screen, 238, 160, 0), 0);
}

TEST_F(OwnShipLayerTest, MarkerColoursFollowThePositionState)
{
    for (const bool valid : {true, false}) {
        SCOPED_TRACE(valid);
        m_screen.Fill(kOwnShipBackground);
        DrawOwnShipMarkerWith(m_screen, m_view, {120.0, 160.0}, m_vectors, valid);
        const uint32_t shaft = m_screen.Row(160 + 30)[120];   // inside the arrow's shaft
        const uint32_t line = m_screen.Row(40)[120];          // the heading line, straight up
        // An invalid position must make the shaft's red exceed its green by more than 40; a valid
        // one must not.
        EXPECT_EQ(((shaft >> 16) & 0xFF) > ((shaft >> 8) & 0xFF) + 40, !valid) << std::hex << shaft;
        EXPECT_GT(line & 0xFF, (line >> 16) & 0xFF) << "blue heading line " << std::hex << line;
    }
}

TEST(OwnShipLayerColours, RegisteredForNightModeAndRestoredByTheTeardown)
{
    ShipLayersLibrary library;
    // The day values are copied before registration, because the mode change below overwrites the
    // global tables in place.
    const COwnShipColours ownShipDay = OwnShipColours;
    const CAisLayerColours aisDay = AisLayerColours;
    // Counts are compared with this starting value, so colours already registered do not matter.
    const int32_t before = ColourScheme->ColourCount();
    InitOwnShipLayer();
    InitAisTargetLayer();
    EXPECT_EQ(ColourScheme->ColourCount(), before + kOwnShipColourCount + 4);

    ColourScheme->SetNightMode(true);
    ColourScheme->SetMode(CColourScheme::kModeNight);
    const uint32_t factor = ColourScheme->DimFactor();
    COwnShipColours dayCopy = ownShipDay;
    // Colour numbers run from 1 up to and including the count.
    for (int32_t n = 1; n <= kOwnShipColourCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(*OwnShipColour(OwnShipColours, n), CColourScheme::Dim(*OwnShipColour(dayCopy, n), factor));
    }
    EXPECT_EQ(AisLayerColours.outline, CColourScheme::Dim(aisDay.outline, factor));
    EXPECT_EQ(AisLayerColours.nameLabelFill, CColourScheme::Dim(aisDay.nameLabelFill, factor));
    // This colour is expected with its top byte cleared after dimming, while the two above keep
    // the full dimmed value.
    EXPECT_EQ(AisLayerColours.dangerLabelText, CColourScheme::Dim(aisDay.dangerLabelText, factor) & 0x00FFFFFFu);

    // Teardown runs in reverse order of registration and while night mode is still on. The day
    // colours found below must therefore come from the teardown, not from switching the mode back.
    DoneAisTargetLayer();
    DoneOwnShipLayer();
    EXPECT_EQ(ColourScheme->ColourCount(), before);
    for (int32_t n = 1; n <= kOwnShipColourCount; ++n)
        EXPECT_EQ(*OwnShipColour(OwnShipColours, n), *OwnShipColour(dayCopy, n));
    EXPECT_EQ(AisLayerColours.dangerLabelText, aisDay.dangerLabelText);
    EXPECT_EQ(AisLayerColours.staleFill, aisDay.staleFill);
    ColourScheme->SetNightMode(false);
}
