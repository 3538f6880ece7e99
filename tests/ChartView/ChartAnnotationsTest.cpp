// The chart annotations on a 240 x 320 view (screen units of 1 px): nice
// lengths and the scale bar's labels and blocks, the position circle, the
// compass needle, the cursor and measurement boxes, logbook markers, the
// selection box, and a golden picture of them all.
#include "QvLibC/ChartView/QvChartAnnotations.h"
#include "QvLibC/ChartView/QvInfoBox.h"
#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Nav/QvNavLogbook.h"
#include "QvLibC/UI/QvFont.h"
#include "tests/ChartView/TrackLayerTestSupport.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The colour of untouched target pixels, without alpha. Many tests below only ask whether a pixel
// still has it, which tells drawn from not drawn without fixing the exact blend.
constexpr uint32_t kAnnotationGrey = 0x808080;
constexpr double kAnnotationPi = 3.14159265358979323846;

struct NiceRow {
    const char* name;
    double length;
    double nice;
    int32_t parts;
};

// The rounding works on the leading digits and keeps the power of ten: 450 is 4.5 x 100, which
// becomes 6 x 100 in 3 parts, and 0.0035 becomes 4 x 0.001. Lengths that are zero, negative or not
// finite give length 0 and 0 parts, so a caller can test for "nothing to draw".
constexpr NiceRow kNiceRows[] = {
    {"above_6_is_8", 7.3, 8.0, 4},           {"up_to_1_33_is_1", 1.2, 1.0, 4},
    {"above_1_33_is_2", 1.4, 2.0, 4},        {"above_4_is_6_in_3_parts", 450.0, 600.0, 3},
    {"above_8_is_10_in_5_parts", 9.0, 10.0, 5}, {"3_is_not_above_3", 3.0, 2.0, 4},
    {"above_3_is_4", 3.5, 4.0, 4},           {"small", 0.0035, 0.004, 4},
    {"zero", 0.0, 0.0, 0},                   {"negative", -5.0, 0.0, 0},
    {"not_a_number", NAN, 0.0, 0},           {"infinite", INFINITY, 0.0, 0},
};

TEST(ChooseNiceLength, RoundsToOneTwoFourSixEightOrTen)
{
    for (const NiceRow& row : kNiceRows) {
        SCOPED_TRACE(row.name);
        // Start values that no row expects, so a call that left its outputs unset would fail, also
        // in the rows that expect zero.
        double nice = -1.0;
        int32_t parts = -1;
        ChooseNiceLength(nice, parts, row.length);
        // The tolerance grows with the length: 1e-9 up to 1, and 6e-7 for 600.
        EXPECT_NEAR(nice, row.nice, 1e-9 * std::max(1.0, row.nice));
        EXPECT_EQ(parts, row.parts);
    }
}

// Shared by the drawing tests: a view at 10 m per pixel and a small font. The runtime is declared
// first so that it exists before the screen, view and font are built and is destroyed after them.
class ChartAnnotations : public testing::Test {
protected:
    AnnotationTestRuntime m_runtime;
    OverlayTestScreen m_screen{240, 320};
    AnnotationTestView m_view{10.0};
    CFont m_font{CStr("Tahoma"), 7, 0};
};

// One scale bar: the inputs are the view's scale and the free width, the results are the bar's
// length in pixels, its number of parts and the texts at its middle and end.
struct ScaleRow {
    const char* name;
    double viewScale;      // metres per pixel
    double available;      // pixels
    int32_t pixels;
    int32_t parts;
    const char* half;
    const char* end;
};

// Two thirds of the free width are rounded to a nice length. 50 m/px x 150 px x 2/3 = 5 km becomes
// 6 km in 3 parts, 120 px; 3 m/px x 225 px x 2/3 = 450 m becomes 600 m, 200 px. The remaining
// third leaves room for rounding up: from just above 4 to 6 is a factor of 1.5. Without a scale or
// room, the length and parts are 0 and both texts are empty.
const ScaleRow kScaleRows[] = {
    // 10 m/px x 150 px x 2/3 = 1.0 km: not above 1.999 km, so metres.
    {"one_kilometre_in_metres", 10.0, 150.0, 100, 4, "500", "1000 m"},
    {"kilometres", 50.0, 150.0, 120, 3, "3", "6 km"},
    {"six_hundred_metres", 3.0, 225.0, 200, 3, "300", "600 m"},
    {"one_decimal_below_two_metres", 0.01, 150.0, 100, 4, "0.5", "1.0 m"},
    {"no_scale", 0.0, 150.0, 0, 0, "", ""},
    {"no_room", 10.0, -6.0, 0, 0, "", ""},
};

TEST_F(ChartAnnotations, ScaleBarLabelsSwitchToTheSmallUnitBelowTwo)
{
    for (const ScaleRow& row : kScaleRows) {
        SCOPED_TRACE(row.name);
        const ScaleBarLabels labels = ChooseScaleBarLabels(row.viewScale, row.available, kUnitKilometre, kUnitMetre);
        EXPECT_EQ(labels.pixels, row.pixels);
        EXPECT_EQ(labels.parts, row.parts);
        EXPECT_EQ(labels.halfText.View(), row.half);
        EXPECT_EQ(labels.endText.View(), row.end);
    }
}

TEST_F(ChartAnnotations, ScaleBarFirstHalfInBlocks)
{
    // The first case above: 100 px from x = 8, four blocks in the first
    // half (white, black, white, black), the second half white.
    auto bitmap = AnnotationTarget();
    // Of the 156 px maximum width, 6 go to the margins, which leaves the 150 px of the first row
    // above.
    DrawScaleBar(*bitmap, 5, 5, 156, 10.0, kUnitKilometre, kUnitMetre, m_font.Handle());
    // The box starts at 5 and has a margin of 3 px, so the bar starts at 8, and its middle row is
    // 2 px below its top.
    const int32_t s = 5 + 3;
    const int32_t barMiddleY = 5 + 3 + 2;
    const uint32_t expected[] = {0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    for (int32_t eighth = 0; eighth < 8; ++eighth) {
        SCOPED_TRACE(eighth);
        // An eighth of 100 px is 12.5 px, so the integer division gives block starts 0, 12, 25, 37
        // and so on; 6 px further is well inside the block, away from its borders.
        EXPECT_EQ(OverlayTestColour(*bitmap, s + eighth * 100 / 8 + 6, barMiddleY), expected[eighth]);
    }
    // Frame ends at s and s + 100; the box reaches s + 100 + 3.
    EXPECT_EQ(OverlayTestColour(*bitmap, s, barMiddleY), 0x000000u);
    EXPECT_EQ(OverlayTestColour(*bitmap, s + 100, barMiddleY), 0x000000u);
    // Column 113 lies beyond the box's right edge at 111, so the box must not use up the full 156
    // px it was allowed.
    EXPECT_EQ(OverlayTestColour(*bitmap, s + 100 + 5, barMiddleY), kAnnotationGrey);
}

TEST_F(ChartAnnotations, ScaleBarHalfLabelAndMiddleTickNeedRoom)
{
    // 200 m in 20 px: the end text "200 m" leaves no room for "100" at the
    // middle, so neither it nor the middle tick is drawn; 1000 m in 100 px
    // has both. The tick shows between the bar and the label row.
    struct Case {
        int32_t maximumWidth;
        int32_t barPixels;
        bool middleTick;
    };
    // A width of 36 leaves 30 px, or 300 m; two thirds of that are 200 m, a 20 px bar with its
    // middle at x = 18. A width of 156 gives the 100 px bar with its middle at x = 58.
    for (const Case c : {Case{36, 20, false}, Case{156, 100, true}}) {
        SCOPED_TRACE(c.maximumWidth);
        auto bitmap = AnnotationTarget();
        DrawScaleBar(*bitmap, 5, 5, c.maximumWidth, 10.0, kUnitKilometre, kUnitMetre, m_font.Handle());
        const int32_t middle = 5 + 3 + c.barPixels / 2;
        const int32_t belowBar = 5 + 3 + 5 + 2;
        // Compares both ways: the tick must be missing in the narrow case as well as present in
        // the wide one.
        EXPECT_EQ(OverlayTestColour(*bitmap, middle, belowBar) == 0x000000u, c.middleTick);
        EXPECT_EQ(OverlayTestColour(*bitmap, 5 + 3, belowBar), 0x000000u);   // the start tick always
    }
}

TEST_F(ChartAnnotations, PositionCircleOnlyAboveThreePixels)
{
    // 2 m: 2 px at 1 m/px (anchor and dot only), 4 px at 0.5 m/px. The
    // circle passes (cx + 4, cy), right of the anchor's shank.
    const CPoint2D centre{120.0, 160.0};
    // The pixel radius is the radius in metres divided by the scale: 2 / 1.0 = 2 stays below the
    // limit, 2 / 0.5 = 4 passes it.
    for (const double scale : {1.0, 0.5}) {
        SCOPED_TRACE(scale);
        auto bitmap = AnnotationTarget();
        DrawPositionCircle(*bitmap, centre, 2.0, scale);
        // The circle's line may colour either of two neighbouring columns, so one drawn pixel is
        // enough. Without the circle both must stay grey.
        const bool circle = OverlayTestColour(*bitmap, 124, 160) != kAnnotationGrey ||
                            OverlayTestColour(*bitmap, 125, 160) != kAnnotationGrey;
        EXPECT_EQ(circle, scale == 0.5);
        // The anchor's stock (x + 2 .. x + 8 at y - 7 .. y - 4) is filled.
        EXPECT_NE(OverlayTestColour(*bitmap, 125, 154), kAnnotationGrey);
    }
}

// The angle is in radians and turns the needle clockwise from the top of the screen. At a quarter
// turn the tip moves from 17 px above the centre to 17 px right of it. The dark half stays on the
// left as seen looking along the needle, which is then the upper side: y = 157 against 163.
TEST_F(ChartAnnotations, CompassNeedlePointsNorthWithTheDarkHalfOnItsLeft)
{
    struct Case {
        const char* name;
        double northAngle;
        CPoint2D tipSide;      // just inside the tip
        CPoint2D dark;
        CPoint2D light;
    };
    const Case cases[] = {
        {"north_up", 0.0, {120, 143}, {117, 170}, {123, 170}},
        {"north_right", kAnnotationPi / 2, {137, 160}, {110, 157}, {110, 163}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = AnnotationTarget();
        DrawCompassNeedle(*bitmap, {120.0, 160.0}, c.northAngle);
        const auto at = [&](const CPoint2D& p) {
            return OverlayTestColour(*bitmap, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
        };
        EXPECT_NE(at(c.tipSide), kAnnotationGrey);
        // 0xC0000000 and 0xC0FFFFFF over grey.
        EXPECT_TRUE(OverlayTestNearColour(*bitmap, static_cast<int32_t>(c.dark.x), static_cast<int32_t>(c.dark.y),
                                          0x202020));
        // Alpha 0xC0 is 192 of 255, so about a quarter of the grey remains: 128 x 63 / 255 is
        // about 32, or 0x20, under black. White adds 192 to that, which comes near 0xDF.
        EXPECT_TRUE(OverlayTestNearColour(*bitmap, static_cast<int32_t>(c.light.x), static_cast<int32_t>(c.light.y),
                                          0xDFDFDF));
    }
}

TEST(InfoBoxTexts, DistancesAndBearingsInTheUsersUnits)
{
    AnnotationTestRuntime runtime;
    struct BearingRow {
        double degrees;
        const char* text;
    };
    // Bearings go in as radians and come out as degrees from 0 up to, but not including, 360. A
    // negative one wraps, -90 to 270. Rounding to one decimal can reach the full circle: 359.96
    // would read 360.0 and must show as 0.0.
    for (const BearingRow& row : {BearingRow{0.0, "0.0\xB0"}, BearingRow{90.0, "90.0\xB0"},
                                  BearingRow{-90.0, "270.0\xB0"}, BearingRow{123.44, "123.4\xB0"},
                                  BearingRow{359.96, "0.0\xB0"}}) {
        SCOPED_TRACE(row.degrees);
        EXPECT_EQ(BearingText(row.degrees * kAnnotationPi / 180.0).View(), row.text);
    }
    CStr value;
    CStr unit;
    FormatDistanceValue(12345.0, kUnitKilometre, kUnitMetre, value, unit);
    // DistanceText must be the formatted value, one space and the unit, so its expected text is
    // built from the same formatter and does not depend on how that rounds.
    CStr expected = value;
    expected += " ";
    expected += unit;
    EXPECT_EQ(DistanceText(12345.0, kUnitKilometre, kUnitMetre).View(), expected.View());
    // 12345 m / 1852 m = 6.666, shown as 6.67. Only the first four characters are compared, which
    // leaves the unit's text open.
    EXPECT_EQ(DistanceText(12345.0, kUnitNauticalMile, kUnitMetre).View().substr(0, 4), "6.67");
}

TEST_F(ChartAnnotations, CursorBoxSitsAboveRightOfTheCursor)
{
    auto bitmap = AnnotationTarget();
    // Pixels are turned into positions here and back into pixels by the drawing, so the
    // expectations can be stated in pixels. The line from (60, 250) to (120, 160) has its midpoint
    // at (90, 205).
    const CGeoPos from = m_view.Position({60.0, 250.0});
    const CGeoPos to = m_view.Position({120.0, 160.0});
    DrawCursor(*bitmap, m_view.Calibration(), from, to, kUnitMetre, kUnitKilometre, m_font.Handle());
    // Bottom-left corner 5 px right of and above (120, 160); just inside it
    // the fill, 0x9FFFFFFF over grey.
    EXPECT_TRUE(OverlayTestNearColour(*bitmap, 126, 154, 0xCFCFCF));
    // The box's lower left corner is at (125, 155), so row 157 lies in the gap between box and
    // cursor and must stay clear.
    EXPECT_EQ(OverlayTestColour(*bitmap, 126, 157), kAnnotationGrey);
    // The cursor line, measure colour, halfway.
    EXPECT_NE(OverlayTestColour(*bitmap, 90, 205), kAnnotationGrey);
}

// Non-fill pixels in the box's column just inside its left frame, between
// its top and bottom frame rows: separator lines (text is right-aligned and
// never reaches it).
int32_t SeparatorRows(const CBmp32& bitmap, const CInfoBox& box)
{
    int32_t rows = 0;
    // Starts below the top frame row and stops before the bottom one, since a frame row would
    // count as a separator. Box must therefore match the drawn box's height exactly.
    for (int32_t y = box.Top() + 2; y < box.Top() + box.Height() - 1; ++y)
        rows += OverlayTestNearColour(bitmap, box.Left() + 1, y, 0xCFCFCF) ? 0 : 1;
    return rows;
}

// Adds the measured points and the four label fonts to the annotation fixture. Tests add points in
// pixels, then draw them in one of the label modes.
class MeasurementLabels : public ChartAnnotations {
protected:
    // The list owns its points and deletes them, so AddPoint may hand over a bare new. It is
    // unsorted because the order of the points defines the legs.
    CPtrList<CGeoPos> m_points{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow};
    CFont m_largeBold{CStr("Tahoma"), 10, kFontBold};
    CFont m_largeRegular{CStr("Tahoma"), 10, 0};
    CFont m_smallBold{CStr("Tahoma"), 7, kFontBold};
    CFont m_smallRegular{CStr("Tahoma"), 7, 0};

    void AddPoint(const CPoint2D& pixel) { m_points.Add(new CGeoPos(m_view.Position(pixel))); }
    void Draw(CBmp32& bitmap, MeasurementLabelMode mode)
    {
        DrawDistanceMeasurement(bitmap, m_view.Calibration(), m_points, kUnitMetre, kUnitKilometre,
                                m_largeBold.Handle(), m_largeRegular.Handle(), m_smallBold.Handle(),
                                m_smallRegular.Handle(), mode);
    }
    // Whether a box sits with its bottom-left corner at the point.
    static bool BoxAt(const CBmp32& bitmap, const CPoint2D& p)
    {
        // The box's corner is 5 px right of and above the point, as for the cursor box, so an
        // offset of 6 lands just inside the frame, on the fill: 0x9F white over grey is 159 + 128
        // x 96 / 255, about 207, or 0xCF.
        return OverlayTestNearColour(bitmap, static_cast<int32_t>(p.x) + 6, static_cast<int32_t>(p.y) - 6, 0xCFCFCF);
    }
};

TEST_F(MeasurementLabels, OnePointHasMarkersAndNoLabel)
{
    AddPoint({100.0, 200.0});
    // A single point has no leg and so no distance or bearing to show, whatever the mode.
    for (const MeasurementLabelMode mode :
         {MeasurementLabelMode::TotalOnly, MeasurementLabelMode::Bearings, MeasurementLabelMode::Full}) {
        SCOPED_TRACE(int32_t(mode));
        auto bitmap = AnnotationTarget();
        Draw(*bitmap, mode);
        EXPECT_FALSE(BoxAt(*bitmap, {100.0, 200.0}));
        // The middle triangle's bottom corner, 6 px below, measure colour.
        EXPECT_NE(OverlayTestColour(*bitmap, 100, 206), kAnnotationGrey);
    }
}

TEST_F(MeasurementLabels, ModesChooseWhichPointsGetABox)
{
    const CPoint2D points[] = {{40.0, 250.0}, {100.0, 200.0}, {160.0, 220.0}};
    for (const CPoint2D& p : points) AddPoint(p);
    struct Case {
        MeasurementLabelMode mode;
        bool boxes[3];
    };
    using Mode = MeasurementLabelMode;
    // TotalOnly labels the last point alone; the other two modes label each point that ends a leg,
    // which leaves out the first. A value outside the enumeration draws no box instead of falling
    // back to one of the modes.
    for (const Case c : {Case{Mode::TotalOnly, {false, false, true}}, Case{Mode::Bearings, {false, true, true}},
                         Case{Mode::Full, {false, true, true}},
                         Case{Mode(3), {false, false, false}}}) {   // a mode that does not exist
        SCOPED_TRACE(int32_t(c.mode));
        auto bitmap = AnnotationTarget();
        Draw(*bitmap, c.mode);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(BoxAt(*bitmap, points[i]), c.boxes[i]) << i;
    }
}

TEST_F(MeasurementLabels, TwoPointsInFullModeHaveNoSeparator)
{
    struct Case {
        int32_t points;
        int32_t separatorRows;
    };
    // With two points the total is also the only leg, so the box holds just total and bearing.
    // With three it holds total, last leg and bearing, and one line sets the total apart.
    for (const Case c : {Case{2, 0}, Case{3, 1}}) {
        SCOPED_TRACE(c.points);
        // The list lives as long as the test, so the points of the previous case must go first.
        m_points.SetCount(0);
        const CPoint2D pixels[] = {{40.0, 280.0}, {60.0, 200.0}, {100.0, 210.0}};
        for (int32_t i = 0; i < c.points; ++i) AddPoint(pixels[i]);
        auto bitmap = AnnotationTarget();
        Draw(*bitmap, MeasurementLabelMode::Full);
        // Rebuild the last box's frame from its texts to find its column.
        double total = 0.0;
        for (int32_t i = 1; i < c.points; ++i) total += FlatDistance(*m_points[i - 1], *m_points[i]);
        const CGeoPos& a = *m_points[c.points - 2];
        const CGeoPos& b = *m_points[c.points - 1];
        std::vector<InfoLine> lines{MeasureInfoLine(*bitmap, DistanceText(total, kUnitKilometre, kUnitMetre),
                                                    m_largeBold.Handle())};
        // The font follows the same rule as the drawing: the last leg's lines are regular below a
        // bold total, but bold when there is only one leg. The wrong font would give other text
        // sizes and so another box.
        platform::Font* other = c.points > 2 ? m_largeRegular.Handle() : m_largeBold.Handle();
        if (c.points > 2)
            lines.push_back(MeasureInfoLine(*bitmap, DistanceText(FlatDistance(a, b), kUnitKilometre, kUnitMetre), other));
        lines.push_back(MeasureInfoLine(*bitmap, BearingText(GeoBearing(a, b)), other));
        // The box is 3 px higher than its lines of text together. Because it is anchored at its
        // bottom, an error here would shift Top() and make SeparatorRows scan the wrong rows.
        int32_t height = 3;
        for (const InfoLine& line : lines) height += line.size.cy;
        const CInfoBox box(pixels[c.points - 1], WidestInfoLine(lines), height);
        EXPECT_EQ(SeparatorRows(*bitmap, box), c.separatorRows);
    }
}

TEST_F(MeasurementLabels, ABoxIsLeftOutWhenItsPointIsLeftOfTheView)
{
    AddPoint({100.0, 200.0});
    // A box for this point would have its corner at (2, 195), inside the view, so it would be
    // visible if drawn. The grey pixels below thus show that it was left out, not cut off at the
    // edge.
    AddPoint({-3.0, 200.0});
    auto bitmap = AnnotationTarget();
    Draw(*bitmap, MeasurementLabelMode::TotalOnly);
    EXPECT_FALSE(BoxAt(*bitmap, {-3.0, 200.0}));
    EXPECT_EQ(OverlayTestColour(*bitmap, 5, 190), kAnnotationGrey);
}

// An entry is drawn only if the logbook has the right kind and the position lies in the view or a
// few pixels outside. The margin is needed because a marker is wider than its point: at x = -6 its
// halo still reaches column 2.
TEST_F(ChartAnnotations, LogbookShowsEntriesWithAPositionNearTheView)
{
    struct Case {
        const char* name;
        double x;             // pixels
        int32_t kind;
        bool drawn;
    };
    const Case cases[] = {
        {"inside", 60.0, 1, true},
        {"another_kind", 60.0, 0, false},
        {"six_px_outside", -6.0, 1, true},
        {"eight_px_outside", -8.0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNavLogbook logbook;
        logbook.EntryValue = c.kind;
        CNavSnapshot snapshot;
        // The position goes into the snapshot before AddEntry, since the snapshot is what gives
        // the entry its place.
        const CGeoPos position = m_view.Position({c.x, 100.0});
        snapshot.SetPosition(position.latitude, position.longitude);
        logbook.AddEntry("Entry", "Anchored", snapshot);
        auto bitmap = AnnotationTarget();
        DrawLogbookLayer(*bitmap, m_view.Calibration(), logbook, m_font.Handle());
        // The outer halo square's right side lies 8 px right of the entry.
        const auto right = static_cast<int32_t>(c.x) + 8;
        // For x = -8 the column read is 0, still inside the view, so grey there means that the
        // entry was skipped and not merely clipped.
        EXPECT_EQ(OverlayTestColour(*bitmap, right, 100) != kAnnotationGrey, c.drawn);
    }
}

TEST_F(ChartAnnotations, SelectionBoxIsTheSameFromAnyCorner)
{
    auto first = AnnotationTarget();
    auto second = AnnotationTarget();
    DrawSelectionBox(*first, 40, 60, 140, 200);
    // The same box with its two x values exchanged: left and right must be put in order by the
    // drawing.
    DrawSelectionBox(*second, 140, 60, 40, 200);
    for (int32_t y = 0; y < 320; ++y)
        for (int32_t x = 0; x < 240; ++x) ASSERT_EQ(first->Row(y)[x], second->Row(y)[x]) << x << ", " << y;
    // Two blank pictures would also be equal, so the black edge and the tinted inside are checked
    // as well.
    EXPECT_EQ(OverlayTestColour(*first, 40, 100), 0x000000u);
    EXPECT_NE(OverlayTestColour(*first, 90, 100), kAnnotationGrey);
}

// Every annotation once: scale bar and compass needle where the view puts
// them, a position circle, a logbook entry, a selection box, a measurement
// of two legs... of one leg in the full label mode and the cursor line. The
// texts are FreeType's and compared by their ink.
TEST_F(MeasurementLabels, OverlayGoldenAnnotations)
{
    // Each step draws an annotation and, where it has text, works out the text's area from the
    // same measurements as the drawing. A change to a layout therefore needs the matching area
    // changed here too, or glyphs fall outside it.
    auto bitmap = AnnotationTarget();
    std::vector<GoldenTextArea> text;
    platform::Font* font = m_font.Handle();
    platform::PixelSize extent;

    DrawScaleBar(*bitmap, 5, 5, 210, m_view.Scale(), kUnitKilometre, kUnitMetre, font);
    // The width less its 6 px of margins, as the drawing uses it: 204 px x 10 m x 2/3 = 1360 m,
    // which rounds up to 2 km, a bar of 200 px.
    const ScaleBarLabels scale = ChooseScaleBarLabels(m_view.Scale(), 210 - 6, kUnitKilometre, kUnitMetre);
    bitmap->GetTextExtent("0", font, extent);
    text.push_back({CRectI{5 + 3 + 1, 16, 5 + 3 + scale.pixels, 16 + extent.cy + 1}});
    DrawCompassNeedle(*bitmap, {25.0, 60.0}, 0.3);

    // 300 m at 10 m per pixel is a radius of 30 px, well above the 3 px limit, so the circle is
    // part of the picture.
    DrawPositionCircle(*bitmap, {180.0, 80.0}, 300.0, m_view.Scale());

    CNavLogbook logbook;
    logbook.EntryValue = 1;
    CNavSnapshot snapshot;
    const CGeoPos entry = m_view.Position({60.0, 130.0});
    snapshot.SetPosition(entry.latitude, entry.longitude);
    logbook.AddEntry("Entry", "Anchored", snapshot);
    DrawLogbookLayer(*bitmap, m_view.Calibration(), logbook, font);
    bitmap->GetTextExtent("Anchored", font, extent);
    // The text is centred below the entry, so its area reaches half the text's width to each side,
    // with a few pixels to spare.
    text.push_back({CRectI{60 - extent.cx / 2 - 2, 130 + 9, 60 + extent.cx / 2 + 3, 130 + 7 + extent.cy + 1}});

    DrawSelectionBox(*bitmap, 130, 130, 220, 175);

    AddPoint({30.0, 300.0});
    AddPoint({90.0, 250.0});
    Draw(*bitmap, MeasurementLabelMode::Full);
    const CGeoPos& a = *m_points[0];
    const CGeoPos& b = *m_points[1];
    // One leg in full mode: total and bearing, both in the large bold font, as in the two-point
    // case above.
    const InfoLine measured[] = {
        MeasureInfoLine(*bitmap, DistanceText(FlatDistance(a, b), kUnitKilometre, kUnitMetre), m_largeBold.Handle()),
        MeasureInfoLine(*bitmap, BearingText(GeoBearing(a, b)), m_largeBold.Handle())};
    const CInfoBox measureBox({90.0, 250.0}, WidestInfoLine(measured),
                              3 + measured[0].size.cy + measured[1].size.cy);
    text.push_back({CRectI{measureBox.Left() + 1, measureBox.Top() + 1, measureBox.Left() + measureBox.Width(),
                           measureBox.Top() + measureBox.Height()}});

    const CGeoPos ship = m_view.Position({200.0, 300.0});
    const CGeoPos cursor = m_view.Position({150.0, 215.0});
    DrawCursor(*bitmap, m_view.Calibration(), ship, cursor, kUnitMetre, kUnitKilometre, font);
    const InfoLine cursorLines[] = {MeasureInfoLine(*bitmap, DistanceText(FlatDistance(ship, cursor), kUnitKilometre, kUnitMetre), font),
                                    MeasureInfoLine(*bitmap, BearingText(GeoBearing(ship, cursor)), font)};
    // The cursor box adds 2 px to its lines of text where the measurement box adds 3; both lines
    // use the small regular font.
    const CInfoBox cursorBox({150.0, 215.0}, WidestInfoLine(cursorLines),
                             2 + cursorLines[0].size.cy + cursorLines[1].size.cy);
    text.push_back({CRectI{cursorBox.Left() + 1, cursorBox.Top() + 1, cursorBox.Left() + cursorBox.Width(),
                           cursorBox.Top() + cursorBox.Height()}});

    EXPECT_TRUE(MatchesGoldenPicture(*bitmap, OverlayGoldenPath("annotations.png"), text, "annotations.actual.png"));
}

} // namespace
