// Contour lines through small grids whose contours are worked out by hand.
// Grids are given row after row: value (column c, row r) at c + r * columns.
#include "QvLibC/Geodesy/QvContourBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Segment = std::pair<std::pair<double, double>, std::pair<double, double>>;

std::vector<Segment> SegmentsOf(const CContourLevel& level)
{
    std::vector<Segment> segments;
    for (const CContourSegment& s : level.Segments())
        segments.push_back({{s.p1.x, s.p1.y}, {s.p2.x, s.p2.y}});
    return segments;
}

std::vector<Segment> Sorted(std::vector<Segment> segments)
{
    std::sort(segments.begin(), segments.end());
    return segments;
}

TEST(CContourBuilder, TheEdgeCasesOfTwoByTwoGrids)
{
    struct Row {
        const char* name;
        std::vector<float> values;
        float level;
        std::vector<Segment> segments;
    };
    const Row rows[] = {
        {"one_high_corner", {0, 0, 0, 10}, 5, {{{0.5, 1}, {1, 0.5}}}},
        {"one_low_corner_on_a_flat_area", {5, 5, 5, 0}, 5, {{{1, 0}, {0, 1}}}},
        {"one_low_corner_level_between", {10, 10, 10, 0}, 2.5, {{{0.75, 1}, {1, 0.75}}}},
        {"one_high_first_corner", {10, 0, 0, 0}, 5, {{{0.5, 0}, {0, 0.5}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CContourBuilder builder(row.values.data(), 2, 2);
        const CContourLevel* level = builder.AddLevel(row.level);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->Value(), row.level);
        EXPECT_EQ(level->PlateauRule(), CContourLevel::Plateau::OutlineLowerBorder);
        EXPECT_EQ(SegmentsOf(*level), row.segments);
    }
}

// Levels equal to the minimum or maximum pass the range test (the grid is
// classified for them) even where no segment results; levels beyond do not.
TEST(CContourBuilder, RangeAndSizeGiveNull)
{
    const float values[] = {1, 2, 3, 4};
    CContourBuilder builder(values, 2, 2);
    EXPECT_EQ(builder.Min(), 1.0f);
    EXPECT_EQ(builder.Max(), 4.0f);
    constexpr int32_t kUntouched = -1;
    struct Row { const char* name; float level; int32_t firstClass; };
    const Row rows[] = {
        {"min", 1.0f, CContourGrid::OnLevel},
        {"max", 4.0f, CContourGrid::BelowLevel},
        {"below_min", std::nextafter(1.0f, 0.0f), kUntouched},
        {"above_max", std::nextafter(4.0f, 5.0f), kUntouched},
        {"nan", std::numeric_limits<float>::quiet_NaN(), kUntouched},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int32_t i = 0; i < builder.Grid().Count(); ++i) builder.Grid()[i].classification = kUntouched;
        EXPECT_EQ(builder.AddLevel(row.level), nullptr);
        EXPECT_EQ(builder.Grid()[0].classification, row.firstClass);
    }

    const float line[] = {0, 5, 10, 15};
    for (const auto& [columns, rows] : {std::pair{1, 4}, std::pair{4, 1}}) {
        CContourBuilder thin(line, columns, rows);
        for (const float level : {0.0f, 5.0f, 7.5f, 15.0f}) EXPECT_EQ(thin.AddLevel(level), nullptr);
    }
    CContourBuilder empty(nullptr, -3, 5);
    EXPECT_EQ(empty.Grid().Count(), 0);
    EXPECT_EQ(empty.AddLevel(0.0f), nullptr);
}

TEST(CContourBuilder, FlatGridAtTheLevelGivesNull)
{
    const std::vector<float> values(12, 3.0f);
    CContourBuilder builder(values.data(), 4, 3);
    EXPECT_EQ(builder.AddLevel(3.0f), nullptr);
    EXPECT_EQ(builder.Levels().Count(), 0);
}

// A peak of 10 amid zeros: the level 5 is a closed hexagon (the cells are
// cut along their diagonals from upper right to lower left).
TEST(CContourBuilder, PeakGivesAClosedLine)
{
    const float values[] = {0, 0, 0, 0, 10, 0, 0, 0, 0};
    CContourBuilder builder(values, 3, 3);
    const CContourLevel* level = builder.AddLevel(5.0f);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Sorted(SegmentsOf(*level)),
              Sorted({{{0.5, 1}, {1, 0.5}},
                      {{1.5, 1}, {1.5, 0.5}},
                      {{1, 0.5}, {1.5, 0.5}},
                      {{1, 1.5}, {0.5, 1.5}},
                      {{0.5, 1}, {0.5, 1.5}},
                      {{1.5, 1}, {1, 1.5}}}));
    // Closed: every end point is shared by exactly two segments.
    std::map<std::pair<double, double>, int> uses;
    for (const Segment& s : SegmentsOf(*level)) {
        ++uses[s.first];
        ++uses[s.second];
    }
    for (const auto& [point, count] : uses) EXPECT_EQ(count, 2) << point.first << ", " << point.second;
}

// Values rising left to right through the level along the column x = 1: the
// grid edge on the level is drawn once, from the triangle on the higher side.
TEST(CContourBuilder, EdgeOnTheLevelIsDrawnOnce)
{
    const float values[] = {0, 5, 10, 0, 5, 10};
    CContourBuilder builder(values, 3, 2);
    const CContourLevel* level = builder.AddLevel(5.0f);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(SegmentsOf(*level), (std::vector<Segment>{{{1, 1}, {1, 0}}}));
}

// A 2 x 2 block exactly on the level amid lower values: outlined along its
// border with the lower values, once per edge.
TEST(CContourBuilder, FlatAreaIsOutlinedAlongItsLowerBorder)
{
    // clang-format off
    const float values[] = {
        0, 0, 0, 0,
        0, 5, 5, 0,
        0, 5, 5, 0,
        0, 0, 0, 0,
    };
    // clang-format on
    CContourBuilder builder(values, 4, 4);
    const CContourLevel* level = builder.AddLevel(5.0f);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Sorted(SegmentsOf(*level)),
              Sorted({{{1, 1}, {2, 1}}, {{1, 2}, {1, 1}}, {{2, 2}, {1, 2}}, {{2, 1}, {2, 2}}}));
}

// Grid points without a value (NaN) take part in no triangle and do not
// count for the minimum and maximum.
TEST(CContourBuilder, PointsWithoutValueAreLeftOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {nan, 1, 2, 0, 1, 2, 0, 1, nan};
    CContourBuilder builder(values, 3, 3);
    EXPECT_EQ(builder.Min(), 0.0f);
    EXPECT_EQ(builder.Max(), 2.0f);
    const CContourLevel* level = builder.AddLevel(1.5f);
    ASSERT_NE(level, nullptr);
    // Column of cells 1: rows 0 and 1 give two segments each, but the
    // triangle at the NaN corner (2, 2) gives none.
    EXPECT_EQ(level->Segments().Count(), 3);
    for (const CContourSegment& s : level->Segments()) {
        EXPECT_EQ(s.p1.x, 1.5);
        EXPECT_EQ(s.p2.x, 1.5);
        EXPECT_TRUE(std::isfinite(s.p1.y) && std::isfinite(s.p2.y));
    }

    const float allNaN[] = {nan, nan, nan, nan};
    CContourBuilder nothing(allNaN, 2, 2);
    EXPECT_TRUE(std::isnan(nothing.Min()));
    EXPECT_EQ(nothing.AddLevel(0.0f), nullptr);
}

TEST(CContourBuilder, CrossingsUseFloatDifferencesAndDoubleQuotients)
{
    // P0 = (0, 0) alone above: d = (L - z0) * 1 in float, then d / (z1 - z0)
    // in double.
    const float values[] = {1.0f, 0.1f, 0.3f, 0.2f};
    CContourBuilder builder(values, 2, 2);
    const float l = 0.7f;
    const CContourLevel* level = builder.AddLevel(l);
    ASSERT_NE(level, nullptr);
    const float d = (l - 1.0f) * 1.0f;
    const CContourSegment& s = level->Segments()[0];
    EXPECT_EQ(s.p1.x, 0.0 + static_cast<double>(d) / static_cast<double>(0.1f - 1.0f));
    EXPECT_EQ(s.p2.y, 0.0 + static_cast<double>(d) / static_cast<double>(0.3f - 1.0f));
}

TEST(CContourBuilder, LevelsAreKeptInOrder)
{
    const float values[] = {0, 4, 8, 12};
    CContourBuilder builder(values, 2, 2);
    EXPECT_NE(builder.AddLevel(6.0f), nullptr);
    EXPECT_EQ(builder.AddLevel(20.0f), nullptr);
    EXPECT_NE(builder.AddLevel(2.0f), nullptr);
    EXPECT_NE(builder.AddLevel(10.0f), nullptr);
    ASSERT_EQ(builder.Levels().Count(), 3);
    EXPECT_EQ(builder.Levels()[0]->Value(), 6.0f);
    EXPECT_EQ(builder.Levels()[1]->Value(), 2.0f);
    EXPECT_EQ(builder.Levels()[2]->Value(), 10.0f);

    builder.Levels().SetCapacity(1);
    EXPECT_EQ(builder.Levels().Count(), 1);
    builder.Levels().Free();
    EXPECT_EQ(builder.Levels().Count(), 0);
    builder.Grid().Free();
    EXPECT_EQ(builder.Grid().Count(), 0);
}

TEST(CContourBuilder, SegmentArrayGrowsByTheLibraryRule)
{
    // A ramp down each row crossing the level in every cell: two segments
    // per cell, 2 x 9 x 1 = 18 in all.
    std::vector<float> values;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 10; ++c) values.push_back(static_cast<float>(r));
    CContourBuilder builder(values.data(), 10, 2);
    const CContourLevel* level = builder.AddLevel(0.5f);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Segments().Count(), 18);
    EXPECT_EQ(level->Segments().Capacity(), 28);    // 4, 8, 12, 28
}

TEST(CContourBuilder, GridTooLargeForTheHeapThrows)
{
    EXPECT_THROW(CContourBuilder(nullptr, 100000, 100000), std::bad_alloc);
}

} // namespace
