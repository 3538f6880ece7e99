// CChartBorder: stored points to vertices, the count rules of both layouts,
// repeated points, the containment test and the block writer.
#include "QvLibC/MXJ2/QvChartBorder.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Geodesy/QvMapProjections.h"
#include "QvLibC/MXJ2/QvMXJ2File.h"
#include "tests/support/ScopedLibrary.h"
#include "tests/MXJ2/MXJ2FileBytes.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The count is written as given and not taken from the list, so a test can state a count that
// disagrees with the points, such as -1 or 3 with only two points. The data is a 4-byte count
// followed by 8 bytes per point, x before y.
std::vector<uint8_t> StoredPoints(int32_t count, const std::vector<std::pair<int32_t, int32_t>>& points)
{
    std::vector<uint8_t> bytes;
    PutU32(bytes, static_cast<uint32_t>(count));
    for (const auto& [x, y] : points) {
        PutU32(bytes, static_cast<uint32_t>(x));
        PutU32(bytes, static_cast<uint32_t>(y));
    }
    return bytes;
}

// The payload framed as a layout-4 block at offset 0 of a memory "file".
void FrameAsBlock(const std::vector<uint8_t>& payload, CMemoryStream& file)
{
    // The payload goes through the real block writer, so the border reader gets the same framing
    // as in a file. ASSERT_EQ leaves only this helper on failure; the calling test carries on.
    CMemoryStream source;
    LoadStream(source, payload);
    int32_t error = 0;
    WriteMXJ2Block(file, source, error);
    ASSERT_EQ(error, ErrNone);
}

// The error starts at -1, which is not ErrNone, so a reader that never sets it fails the test.
struct ReadResult {
    int32_t error = -1;
    uint32_t warnings = 0;
};

ReadResult ReadLayout4(const std::vector<uint8_t>& payload, CChartBorder& border)
{
    CMemoryStream file;
    FrameAsBlock(payload, file);
    ReadResult r;
    // The block starts at offset 0 and is 4 bytes longer than its payload, the bytes added by the
    // framing.
    ReadMXJ2BorderBlock(file, {0, payload.size() + 4}, border, r.warnings, r.error);
    return r;
}

// Layout 3 is read straight from the payload without a block around it, so the stream only has to
// be rewound to the count.
ReadResult ReadLayout3(const std::vector<uint8_t>& payload, CChartBorder& border)
{
    CMemoryStream data;
    LoadStream(data, payload);
    ReadResult r;
    data.Seek(0, kSeekFromStart, r.error);
    ReadChartBorderPoints(data, border, BorderCountRule::Layout3, r.warnings, r.error);
    return r;
}

} // namespace

TEST(CChartBorder, StoredPointsCountPixelEdges)
{
    CChartBorder border;
    const ReadResult r = ReadLayout4(StoredPoints(3, {{0, 0}, {100, 0}, {100, 50}}), border);
    ASSERT_EQ(r.error, ErrNone);
    EXPECT_EQ(r.warnings, 0u);
    ASSERT_EQ(border.Count(), 3);
    // A stored edge e becomes the pixel coordinate e - 0.5, as pixel centres lie on whole numbers:
    // 0 gives -0.5 and 100 gives 99.5. Halves are exact in binary, so the comparison below needs
    // no tolerance.
    const CPoint2D expected[] = {{-0.5, -0.5}, {99.5, -0.5}, {99.5, 49.5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(border.Vertex(i).x, expected[i].x);
        EXPECT_EQ(border.Vertex(i).y, expected[i].y);
    }
}

TEST(CChartBorder, RepeatedPointsWarnOnceAndStay)
{
    CChartBorder border;
    // Two separate pairs repeat here, yet the result is the one warning bit. The repeated points
    // are kept, hence 6 vertices.
    const ReadResult r =
        ReadLayout4(StoredPoints(6, {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}}), border);
    ASSERT_EQ(r.error, ErrNone);
    EXPECT_EQ(r.warnings, kMXJ2WarningRepeatedBorderPoint);
    EXPECT_EQ(border.Count(), 6);
    CChartBorder apart;
    EXPECT_EQ(ReadLayout4(StoredPoints(4, {{0, 0}, {10, 0}, {0, 0}, {0, 10}}), apart).warnings, 0u)
        << "only a point equal to its predecessor repeats";
}

TEST(CChartBorder, CountRulesOfBothLayouts)
{
    struct Row {
        const char* name;
        int32_t count;
        int32_t layout4Error;
        int32_t layout3Error;
        int32_t points;       // vertices after a layout-3 read
    };
    // Layout 4 accepts 0 or at least 3 points and rejects the rest. Layout 3 takes 1 and 2 as they
    // are and treats a negative count as an empty border.
    const Row rows[] = {
        {"none", 0, ErrNone, ErrNone, 0},
        {"negative", -1, ErrChartBoundsCount, ErrNone, 0},
        {"one", 1, ErrChartBoundsCount, ErrNone, 1},
        {"two", 2, ErrChartBoundsCount, ErrNone, 2},
        {"three", 3, ErrNone, ErrNone, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The payload always holds three points, so a failure comes from the count rule and not
        // from missing data; with a count of 1 the other two are simply left unread.
        const std::vector<uint8_t> payload = StoredPoints(row.count, {{1, 1}, {5, 1}, {5, 5}});
        CChartBorder border4;
        EXPECT_EQ(ReadLayout4(payload, border4).error, row.layout4Error);
        CChartBorder border3;
        EXPECT_EQ(ReadLayout3(payload, border3).error, row.layout3Error);
        EXPECT_EQ(border3.Count(), row.points);
    }
}

TEST(CChartBorder, ShortDataKeepsThePointsRead)
{
    CChartBorder border;
    // The count promises three points and the data ends after two. The read reports the shortage
    // but does not undo the vertices already added.
    const ReadResult r = ReadLayout4(StoredPoints(3, {{0, 0}, {100, 0}}), border);
    EXPECT_EQ(r.error, ErrReadShort);
    EXPECT_EQ(border.Count(), 2);
}

TEST(CChartBorder, ReadEmptiesTheBorderFirst)
{
    CChartBorder border;
    border.AddPoint({7, 7});
    ASSERT_EQ(ReadLayout4(StoredPoints(0, {}), border).error, ErrNone);
    EXPECT_TRUE(border.IsEmpty());
    // Emptying gives the memory back as well; a border that only reset its count would keep the
    // capacity from the earlier AddPoint.
    EXPECT_EQ(border.Capacity(), 0) << "storage released";
}

TEST(CChartBorder, GrowsByTheLibraryRule)
{
    CChartBorder border;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 30; ++i) {
        border.AddPoint({static_cast<double>(i), 0});
        // Notes the capacity only when it changes, so the list shows the growth steps and not one
        // entry per point.
        if (capacities.empty() || capacities.back() != border.Capacity()) capacities.push_back(border.Capacity());
    }
    // Steps of 4 up to 12, then of 16. The 30 points are enough to pass 28 and show 44.
    EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 12, 28, 44}));
}

TEST(CChartBorder, ImageRectangleEdges)
{
    // The border stays empty throughout, so both modes must fall back to the image rectangle and
    // agree.
    CChartBorder border;
    struct Row {
        const char* name;
        CPoint2D pixel;
        bool inside;
    };
    // The 100 x 50 image covers -0.5 up to 99.5 and -0.5 up to 49.5, with the left and top edges
    // belonging to it and the right and bottom ones not.
    const Row rows[] = {
        {"left_edge_inside", {-0.5, 10}, true},
        {"top_edge_inside", {10, -0.5}, true},
        {"right_edge_outside", {99.5, 10}, false},
        {"bottom_edge_outside", {10, 49.5}, false},
        {"just_inside_right", {99.49, 49.49}, true},
        {"left_of_image", {-0.51, 10}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(border.ContainsPixel(row.pixel, 100, 50, UseImageRectangle::No), row.inside) << "empty border";
        EXPECT_EQ(border.ContainsPixel(row.pixel, 100, 50, UseImageRectangle::Yes), row.inside);
    }
}

TEST(CChartBorder, PolygonTestRebuildsEdgesAfterAPointIsAdded)
{
    CChartBorder border;
    for (CPoint2D p : {CPoint2D{0, 0}, CPoint2D{10, 0}, CPoint2D{10, 10}}) border.AddPoint(p);
    EXPECT_FALSE(border.EdgesPrepared());
    const CPoint2D probe = {2, 8};                                   // left of the diagonal (0,0)-(10,10)
    // The triangle covers the points with x >= y, so (2, 8) is outside. This first polygon test is
    // also what builds the edges, as the next line checks.
    EXPECT_FALSE(border.ContainsPixel(probe, 100, 100, UseImageRectangle::No));
    EXPECT_TRUE(border.EdgesPrepared());
    EXPECT_TRUE(border.ContainsPixel(probe, 100, 100, UseImageRectangle::Yes)) << "image rectangle";
    // Adding a vertex must drop the prepared edges; the old ones would still describe the triangle
    // and leave the probe outside.
    border.AddPoint({0, 10});
    EXPECT_FALSE(border.EdgesPrepared());
    EXPECT_TRUE(border.ContainsPixel(probe, 100, 100, UseImageRectangle::No)) << "now a square";
    // The point (50, 50) lies in the 100 x 100 image but beyond the 10 x 10 square, so it is the
    // border that decides.
    EXPECT_FALSE(border.ContainsPixel({50, 50}, 100, 100, UseImageRectangle::No));
}

TEST(CChartBorder, WriterGivesTheStoredIntegersBack)
{
    CChartBorder border;
    for (CPoint2D p : {CPoint2D{-0.5, -0.5}, CPoint2D{99.5, -0.5}, CPoint2D{99.5, 49.5}, CPoint2D{-0.5, 49.5}})
        border.AddPoint(p);
    CMemoryStream file;
    int32_t error = -1;
    WriteMXJ2BorderBlock(file, border, error);
    ASSERT_EQ(error, ErrNone);
    // The count takes 4 bytes, the four points 8 each and the framing 4, which makes the 40 bytes
    // passed as the block length below.
    ASSERT_EQ(file.GetSize(), 4 + 4 * 8 + 4);
    CChartBorder back;
    uint32_t warnings = 0;
    ReadMXJ2BorderBlock(file, {0, 40}, back, warnings, error);
    ASSERT_EQ(error, ErrNone);
    ASSERT_EQ(back.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.Vertex(i).x, border.Vertex(i).x);
        EXPECT_EQ(back.Vertex(i).y, border.Vertex(i).y);
    }
}

TEST(CChartBorder, WriterRefusesWhatTheReaderWouldRefuse)
{
    CChartBorder two;
    two.AddPoint({0, 0});
    two.AddPoint({1, 1});
    CMemoryStream file;
    int32_t error = -1;
    WriteMXJ2BorderBlock(file, two, error);
    EXPECT_EQ(error, ErrChartBoundsCount);
    CChartBorder far;
    // Three points satisfy the count rule, so the refusal comes from 3e9, which is above the int32
    // maximum of 2147483647.
    for (CPoint2D p : {CPoint2D{0, 0}, CPoint2D{3e9, 0}, CPoint2D{0, 5}}) far.AddPoint(p);
    WriteMXJ2BorderBlock(file, far, error);
    EXPECT_EQ(error, ErrConversion);
}

TEST(CChartBorder, ContainsPositionThroughTheCalibration)
{
    // Declared first, so it is destroyed last and the geodetic database outlives the coordinate
    // system and calibration built below.
    ScopedLibrary library({{StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}});
    // A 1000 x 600 chart in Mercator on WGS 84 whose outer pixel edges are
    // 4.6 .. 4.9 E and 52.9 .. 53.1 N.
    constexpr double kDegree = std::numbers::pi / 180.0;
    CCoordinateSystem mercator;
    MakeMercatorCoordinateSystem(mercator, 0.0, WGS84Datum);
    CPoint2D northWest, southEast;
    GeoToProjected(northWest, {53.1 * kDegree, 4.6 * kDegree}, mercator);
    GeoToProjected(southEast, {52.9 * kDegree, 4.9 * kDegree}, mercator);
    CGeodeticCalibration calibration;
    int32_t error = -1;
    // The corners are tied to the outer pixel edges and not to pixel centres: 1000 pixels span
    // -0.5 to 999.5. Using 0 and 999 here would shift the edge cases below.
    calibration.SetCalibration2({-0.5, -0.5}, {999.5, 599.5}, northWest, southEast, 1000, 600, mercator, error);
    ASSERT_EQ(error, ErrNone);

    CChartBorder border;                  // the left half of the image
    for (CPoint2D p : {CPoint2D{-0.5, -0.5}, CPoint2D{499.5, -0.5}, CPoint2D{499.5, 599.5}, CPoint2D{-0.5, 599.5}})
        border.AddPoint(p);
    struct Row {
        const char* name;
        double latDeg, lonDeg;
        bool inBorder, inImage;
    };
    // Mercator is linear in longitude, so 4.65 E is a sixth of the way across, near pixel 166 and
    // left of the border's edge at 499.5, while 4.85 E is near pixel 833. The corner rows follow
    // the edge rule of the rectangle: north-west belongs to the chart, south-east does not.
    const Row rows[] = {
        {"west_part", 53.0, 4.65, true, true},
        {"east_part", 53.0, 4.85, false, true},
        {"north_west_corner", 53.1, 4.6, true, true},
        {"south_east_corner_is_outside", 52.9, 4.9, false, false},
        {"beyond_the_chart", 53.2, 4.65, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CGeoPos position{row.latDeg * kDegree, row.lonDeg * kDegree};
        EXPECT_EQ(ChartContainsPosition(border, calibration, position, UseImageRectangle::No), row.inBorder);
        EXPECT_EQ(ChartContainsPosition(border, calibration, position, UseImageRectangle::Yes), row.inImage);
    }
    // A calibration that was never set contains no position, not even one that lay inside the
    // image above.
    CGeodeticCalibration invalid;
    EXPECT_FALSE(ChartContainsPosition(border, invalid, {53.0 * kDegree, 4.65 * kDegree}, UseImageRectangle::Yes));
}
