#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/UI/QvFont.h"
#include "tests/ChartView/OverlayTestView.h"
#include "tests/support/GoldenPicture.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGreen = 0xFF00C000;
constexpr uint32_t kBlue = 0xFF0000FF;

// Distance on the sphere of the overlays' radius from GeographicLib's
// geodesic solver (an ellipsoid of flattening 0).
double SphereDistanceM(const CGeoPos& a, const CGeoPos& b)
{
    const GeographicLib::Geodesic sphere(kFlatDistanceRadiusM, 0.0);
    double distance = 0.0;
    sphere.Inverse(a.latitude / kOverlayTestDegree, a.longitude / kOverlayTestDegree, b.latitude / kOverlayTestDegree,
                   b.longitude / kOverlayTestDegree, distance);
    return distance;
}

struct FlatDistanceRow {
    const char* name;
    double lat1, lon1, lat2, lon2;   // degrees
    double relativeTolerance;        // of the flat-earth approximation against the geodesic
};

// The flat-earth rule is meant for the short distances of a chart view;
// its error grows with the square of the distance (about 1e-6 relative at
// a few kilometres, 1e-4 at a few hundred kilometres at mid latitudes).
constexpr FlatDistanceRow kFlatDistanceRows[] = {
    {"equator_east", 0.0, 0.0, 0.0, 0.1, 1e-6},
    {"wadden_2km", 53.3, 5.2, 53.31, 5.22, 1e-5},
    {"wadden_20km_diagonal", 53.3, 5.2, 53.45, 5.4, 1e-4},
    {"south_north_only", -33.9, 18.4, -33.8, 18.4, 1e-6},
    {"across_180_equator", 0.0, 179.9, 0.0, -179.9, 1e-6},
    {"across_180_south", -45.0, -179.95, -45.02, 179.97, 1e-4},
    {"same_point", 12.0, 34.0, 12.0, 34.0, 0.0},
};

} // namespace

TEST(FlatDistance, AgreesWithTheGeodesicOnTheSphereForChartDistances)
{
    for (const FlatDistanceRow& row : kFlatDistanceRows) {
        SCOPED_TRACE(row.name);
        const CGeoPos a = OverlayTestPosition(row.lat1, row.lon1);
        const CGeoPos b = OverlayTestPosition(row.lat2, row.lon2);
        const double expected = SphereDistanceM(a, b);
        EXPECT_NEAR(FlatDistance(a, b), expected, row.relativeTolerance * expected + 1e-9);
        EXPECT_DOUBLE_EQ(FlatDistance(a, b), FlatDistance(b, a));
    }
}

TEST(FlatDistance, TakesTheShortWayAcrossTheDateLine)
{
    // 0.2 degrees of the equator: 0.2 x pi / 180 x 6371007.181 m.
    EXPECT_NEAR(FlatDistance(OverlayTestPosition(0.0, 179.9), OverlayTestPosition(0.0, -179.9)), 22239.01, 0.01);
}

namespace {

class OverlayDrawingTest : public ::testing::Test {
protected:
    OverlayTestRuntime m_runtime;
};

struct LabelRow {
    const char* name;
    int32_t screenWidth, screenHeight;
    int32_t dx, dy;   // screen units
};

// The label box (frame included; right and bottom on the frame) that the
// offsets ask for, from the text's measured extent and the screen units.
CRectI ExpectedLabelBox(const platform::PixelSize& extent, int32_t ax, int32_t ay, int32_t dx, int32_t dy,
                        int32_t unitX, int32_t unitY)
{
    const int32_t margin = 2 * unitX;
    const int32_t width = extent.cx + 2 * margin;
    const int32_t height = extent.cy + 1 + 2 * unitY;
    const int32_t left = dx < 0 ? ax + dx * unitX - width : dx == 0 ? ax - extent.cx / 2 - margin : ax + dx * unitX;
    const int32_t top = dy < 0    ? ay + dy * unitY - 2 * unitX - 2 - extent.cy
                        : dy == 0 ? ay - (extent.cy + 1) / 2 - unitY
                                  : ay + dy * unitY;
    return {left, top, left + width, top + height};
}

} // namespace

// The box's frame columns and rows where the offsets put them, and the
// leader line as long as the offsets in pixels.
TEST_F(OverlayDrawingTest, TextLabelPlacesItsBoxByTheOffsets)
{
    const LabelRow rows[] = {
        {"left_qvga", 240, 320, -5, 0},
        {"centred_qvga", 240, 320, 0, 0},
        {"right_below_qvga", 240, 320, 5, 6},
        {"above_qvga", 240, 320, 0, -4},
        {"left_vga_units_are_2px", 480, 640, -5, 0},
        {"right_landscape", 320, 240, 5, 0},
    };
    for (const LabelRow& row : rows) {
        SCOPED_TRACE(row.name);
        OverlayTestScreen screen(row.screenWidth, row.screenHeight);
        const int32_t unitX = row.screenWidth / (row.screenWidth < row.screenHeight ? 240 : 320);
        const int32_t unitY = row.screenHeight / (row.screenWidth < row.screenHeight ? 320 : 240);
        CFont font(CStr("Tahoma"), 8, 0);
        CBmp32 bitmap(240, 240);
        bitmap.Fill(kWhite);
        platform::PixelSize extent;
        const CStr text("Harbour 12");
        bitmap.GetTextExtent(text, font.Handle(), extent);
        const int32_t ax = 120;
        const int32_t ay = 120;
        DrawTextLabel(bitmap, text, font.Handle(), {ax + 0.3, ay - 0.4}, row.dx, row.dy, kGreen, 0x00000000);

        const CRectI box = ExpectedLabelBox(extent, ax, ay, row.dx, row.dy, unitX, unitY);
        const int32_t left = box.left;
        const int32_t top = box.top;
        const int32_t width = box.right - box.left;
        const int32_t height = box.bottom - box.top;
        // A row inside the box above the text: frame, fill, frame.
        const int32_t probeY = top + 1;
        EXPECT_EQ(OverlayTestColour(bitmap, left, probeY), 0x000000u);
        EXPECT_EQ(OverlayTestColour(bitmap, left + 1, probeY), kGreen & 0xFFFFFF);
        EXPECT_EQ(OverlayTestColour(bitmap, left + width - 1, probeY), kGreen & 0xFFFFFF);
        EXPECT_EQ(OverlayTestColour(bitmap, left + width, probeY), 0x000000u);
        EXPECT_EQ(OverlayTestColour(bitmap, left - 1, probeY), kWhite & 0xFFFFFF);
        EXPECT_EQ(OverlayTestColour(bitmap, left + width + 1, probeY), kWhite & 0xFFFFFF);
        EXPECT_EQ(OverlayTestColour(bitmap, left + 1, top), 0x000000u);
        EXPECT_EQ(OverlayTestColour(bitmap, left + 1, top + height), 0x000000u);
        EXPECT_EQ(OverlayTestColour(bitmap, left + 1, top + height + 1), kWhite & 0xFFFFFF);
    }
}

TEST_F(OverlayDrawingTest, TextLabelLeaderLineIsTheOffsetInPixels)
{
    OverlayTestScreen screen(480, 640);   // units of 2 px do not stretch the leader line
    CFont font(CStr("Tahoma"), 8, 0);
    CBmp32 bitmap(240, 240);
    bitmap.Fill(kWhite);
    DrawTextLabel(bitmap, CStr("A"), font.Handle(), {120.0, 120.0}, -5, 0, kGreen, 0x00000000);
    // The box ends 10 px left of the anchor; the leader line runs 5 px.
    for (int32_t x = 116; x <= 119; ++x) EXPECT_EQ(OverlayTestColour(bitmap, x, 120), 0x000000u) << x;
    EXPECT_EQ(OverlayTestColour(bitmap, 112, 120), kWhite & 0xFFFFFF);
    EXPECT_EQ(OverlayTestColour(bitmap, 122, 120), kWhite & 0xFFFFFF);
}

TEST_F(OverlayDrawingTest, EmptyTextDrawsNothing)
{
    OverlayTestScreen screen(240, 320);
    CFont font(CStr("Tahoma"), 8, 0);
    CBmp32 bitmap(20, 20);
    bitmap.Fill(kWhite);
    DrawOverlayText(bitmap, CStr(""), font.Handle(), 2, 2, 0x00000000);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(bitmap.Row(y)[x], kWhite);
}

namespace {

// A triangle in reference pixels: apex up 10, base 20 wide.
const CPoint2D kOverlayTestTriangle[] = {{0.0, -10.0}, {10.0, 10.0}, {-10.0, 10.0}};

bool SameBitmaps(const CBmp32& a, const CBmp32& b)
{
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (a.Row(y)[x] != b.Row(y)[x]) return false;
    return true;
}

} // namespace

TEST_F(OverlayDrawingTest, StyledPolylineFillsOnlyWithAVisibleFillAndThreePoints)
{
    OverlayTestScreen screen(240, 320);
    CBmp32 filled(60, 60);
    filled.Fill(kWhite);
    DrawStyledPolyline(filled, {30.0, 30.0}, kOverlayTestTriangle, 3, 0.0, 1.0, 1.0, 0xFF000000, kBlue);
    EXPECT_TRUE(OverlayTestNearColour(filled, 30, 32, kBlue));

    CBmp32 outlineOnly(60, 60);
    outlineOnly.Fill(kWhite);
    DrawStyledPolyline(outlineOnly, {30.0, 30.0}, kOverlayTestTriangle, 3, 0.0, 1.0, 1.0, 0xFF000000, 0x00FF0000);
    EXPECT_EQ(OverlayTestColour(outlineOnly, 30, 32), kWhite & 0xFFFFFF);
    EXPECT_EQ(OverlayTestColour(outlineOnly, 25, 40), 0x000000u);   // on the base

    CBmp32 twoPoints(60, 60);
    twoPoints.Fill(kWhite);
    DrawStyledPolyline(twoPoints, {30.0, 30.0}, kOverlayTestTriangle, 2, 0.0, 1.0, 1.0, 0x00000000, kBlue);
    CBmp32 blank(60, 60);
    blank.Fill(kWhite);
    EXPECT_TRUE(SameBitmaps(twoPoints, blank));
}

TEST_F(OverlayDrawingTest, StyledPolylineScalesToTheScreenAndTurnsClockwise)
{
    // On 480 x 640 a reference pixel is 2 px; turned by 90 degrees the apex
    // (0, -10) points to the right: (20, 0) from the origin.
    OverlayTestScreen screen(480, 640);
    CBmp32 bitmap(80, 80);
    bitmap.Fill(kWhite);
    DrawStyledPolyline(bitmap, {40.0, 40.0}, kOverlayTestTriangle, 3, 1.0, 0.0, 1.0, 0x00000000, kBlue);
    EXPECT_TRUE(OverlayTestNearColour(bitmap, 55, 40, kBlue));    // towards the apex
    EXPECT_EQ(OverlayTestColour(bitmap, 62, 40), kWhite & 0xFFFFFF);   // beyond it
    EXPECT_TRUE(OverlayTestNearColour(bitmap, 26, 55, kBlue));    // near the base corner (-20, 20) turned
    EXPECT_EQ(OverlayTestColour(bitmap, 40, 25), kWhite & 0xFFFFFF);
}

namespace {

struct VectorLineRow {
    const char* name;
    int32_t screenWidth, screenHeight;
    CPoint2D start, offset;
    int32_t decoration;
    bool drawnAsPlain;   // the same pixels as decoration 0
};

} // namespace

TEST_F(OverlayDrawingTest, VectorLineDecorationsOnlyWhereTheyFit)
{
    const VectorLineRow rows[] = {
        {"short_20px_always_plain", 240, 320, {50.0, 100.0}, {20.0, 0.0}, kVectorLineArrowhead, true},
        {"short_20px_bar_plain", 240, 320, {50.0, 100.0}, {0.0, -20.0}, kVectorLineCrossBar, true},
        {"end_far_outside_no_head", 240, 320, {100.0, 100.0}, {200.0, 0.0}, kVectorLineArrowhead, true},
        {"end_just_inside_margin_head", 240, 320, {100.0, 100.0}, {160.0, 0.0}, kVectorLineArrowhead, false},
        {"long_wedge", 240, 320, {20.0, 150.0}, {100.0, 30.0}, kVectorLineWedge, false},
        {"long_bar", 240, 320, {20.0, 150.0}, {100.0, 30.0}, kVectorLineCrossBar, false},
    };
    for (const VectorLineRow& row : rows) {
        SCOPED_TRACE(row.name);
        OverlayTestScreen screen(row.screenWidth, row.screenHeight);
        CBmp32 decorated(240, 240);
        decorated.Fill(kWhite);
        DrawVectorLine(decorated, row.start, row.offset, 0xFF000000, 0, row.decoration);
        CBmp32 plain(240, 240);
        plain.Fill(kWhite);
        DrawVectorLine(plain, row.start, row.offset, 0xFF000000, 0, kVectorLinePlain);
        EXPECT_EQ(SameBitmaps(decorated, plain), row.drawnAsPlain);
    }
}

TEST_F(OverlayDrawingTest, ArrowheadTakesTheLast14Units)
{
    OverlayTestScreen screen(240, 320);
    CBmp32 bitmap(240, 240);
    bitmap.Fill(kWhite);
    // 100 px to the right: the shaft ends at x = 106, the head spans 106..120
    // and is 4 units wide each side at its base.
    DrawVectorLine(bitmap, {20.0, 100.0}, {100.0, 0.0}, 0xFF000000, 0, kVectorLineArrowhead);
    EXPECT_EQ(OverlayTestColour(bitmap, 100, 100), 0x000000u);   // shaft
    EXPECT_EQ(OverlayTestColour(bitmap, 100, 98), kWhite & 0xFFFFFF);
    EXPECT_EQ(OverlayTestColour(bitmap, 108, 98), 0x000000u);    // head, off the shaft's row
    EXPECT_EQ(OverlayTestColour(bitmap, 108, 102), 0x000000u);
    EXPECT_EQ(OverlayTestColour(bitmap, 117, 96), kWhite & 0xFFFFFF);
    EXPECT_EQ(OverlayTestColour(bitmap, 123, 100), kWhite & 0xFFFFFF);
}

TEST(OverlayUnionRect, GrowsToIncludeBoth)
{
    CRectI rect{10, 20, 30, 40};
    UnionRect(rect, {-5, 25, 20, 60});
    EXPECT_EQ(rect.left, -5);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 30);
    EXPECT_EQ(rect.bottom, 60);
}

// Every primitive once on a QVGA screen. The text inside the labels is
// FreeType's and compared by its ink only.
TEST_F(OverlayDrawingTest, OverlayGoldenPrimitives)
{
    OverlayTestScreen screen(240, 320);
    CFont font(CStr("Tahoma"), 8, 0);
    CBmp32 bitmap(240, 320);
    bitmap.Fill(0xFFD8E8F0);

    struct GoldenLabel {
        const char* text;
        int32_t ax, ay, dx, dy;
        uint32_t fill;
    };
    const GoldenLabel labels[] = {
        {"left", 60, 40, -5, 0, OverlayColours.nameLabelFill},
        {"centre", 120, 40, 0, -8, OverlayColours.timeLabelFill},
        {"right", 170, 30, 5, 5, OverlayColours.infoBoxFill},
    };
    std::vector<GoldenTextArea> text;
    for (const GoldenLabel& label : labels) {
        DrawTextLabel(bitmap, CStr(label.text), font.Handle(), {double(label.ax), double(label.ay)}, label.dx,
                      label.dy, label.fill, OverlayColours.labelText);
        platform::PixelSize extent;
        bitmap.GetTextExtent(CStr(label.text), font.Handle(), extent);
        const CRectI box = ExpectedLabelBox(extent, label.ax, label.ay, label.dx, label.dy, 1, 1);
        // Inside the frame: the fill and the glyphs.
        text.push_back({CRectI{box.left + 1, box.top + 1, box.right, box.bottom}});
    }

    const CPoint2D boat[] = {{0, 0}, {-20, 20}, {-10, 20}, {-10, 40}, {10, 40}, {10, 20}, {20, 20}};
    const double angle = 30.0 * kOverlayTestDegree;
    DrawStyledPolyline(bitmap, {60.0, 90.0}, boat, 7, std::sin(angle), std::cos(angle), 1.0, 0xFF000000, 0xBFFF3F3F);
    DrawRotatedCross(bitmap, {60.0, 90.0}, std::sin(angle), std::cos(angle), 1.0, 0xFF000000);
    DrawBoxedCross(bitmap, 130.0, 100.0, 8.0, 0xFFFFFFFF);
    DrawBoxedCross(bitmap, 130.0, 100.0, 7.0, 0xFF00007F);
    DrawTriangleMarker(bitmap, {190.0, 100.0}, 0xFFFFFFFF, 7.0);
    DrawTriangleMarker(bitmap, {190.0, 100.0}, 0xAF0000A0, 6.0);
    DrawSelectionFrame(bitmap, {20.5, 150.5, 100.5, 190.5}, OverlayColours.selectionFill);

    for (int32_t decoration = 0; decoration < 4; ++decoration) {
        const double y = 215.0 + 25.0 * decoration;
        DrawVectorLine(bitmap, {130.0, y}, {90.0, -12.0}, 0xFF0000C0, 0xC0FFFFFF, decoration);
    }
    DrawVectorLine(bitmap, {20.0, 300.0}, {60.0, -80.0}, 0xFFC00000, 0, kVectorLineArrowhead);

    EXPECT_TRUE(MatchesGoldenPicture(bitmap, OverlayGoldenPath("primitives.png"), text, "primitives.actual.png"));
}
