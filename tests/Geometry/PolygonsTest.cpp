// Prepared polygons: edge preparation, point in polygon (half-open rule per
// edge) and rectangle against polygon tests.
#include "QvLibC/Geometry/QvPolygons.h"

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Turns vertex lists into prepared edges and uses them to test point, quad and rectangle queries.
// An edge starts with just its own vertex; PreparePolygonEdges then derives bounds, inverse slope
// and flags from that vertex and the next one, with the last edge running back to the first
// vertex. Each non-empty polygon is prepared before it is queried. The query tables cover edges,
// shared vertices and shapes that cross without containing each other's corners.
std::vector<CPolygonEdge> Prepared(std::initializer_list<CPoint2D> vertices)
{
    std::vector<CPolygonEdge> edges;
    for (const CPoint2D& v : vertices) {
        CPolygonEdge e;
        e.x = v.x;
        e.y = v.y;
        edges.push_back(e);
    }
    // Preparation waits until the list is complete, because an edge needs its successor's vertex
    // and push_back may move the storage.
    PreparePolygonEdges(edges.data(), static_cast<int32_t>(edges.size()));
    return edges;
}

int32_t Count(const std::vector<CPolygonEdge>& edges)
{
    return static_cast<int32_t>(edges.size());
}

TEST(Polygons, PrepareFillsBoundsSlopeAndFlags)
{
    const auto edges = Prepared({{0, 0}, {4, 0}, {4, 4}, {1, 6}});
    // Edge 0: (0, 0) -> (4, 0), horizontal.
    EXPECT_EQ(edges[0].horizontal, 1);
    EXPECT_EQ(edges[0].vertical, 0);
    // A horizontal edge has dy = 0, so dx/dy does not exist and 0 stands in for it. For the
    // vertical edge below, 0 is the true quotient 0 / 4.
    EXPECT_EQ(edges[0].inverseSlope, 0.0);
    EXPECT_EQ(edges[0].maxX, 4.0);
    // Edge 1: (4, 0) -> (4, 4), vertical.
    EXPECT_EQ(edges[1].horizontal, 0);
    EXPECT_EQ(edges[1].vertical, 1);
    EXPECT_EQ(edges[1].inverseSlope, 0.0);
    // Edge 2: (4, 4) -> (1, 6): dx/dy = -3/2.
    EXPECT_EQ(edges[2].inverseSlope, -1.5);
    EXPECT_EQ(edges[2].minX, 1.0);
    EXPECT_EQ(edges[2].minY, 4.0);
    EXPECT_EQ(edges[2].maxX, 4.0);
    EXPECT_EQ(edges[2].maxY, 6.0);
    // Edge 3 closes the polygon: (1, 6) -> (0, 0).
    EXPECT_EQ(edges[3].inverseSlope, 1.0 / 6.0);
    // This edge runs downwards, yet its bounds stay ordered, with minY 0 and maxY 6.
    EXPECT_EQ(edges[3].minY, 0.0);
    EXPECT_EQ(edges[3].maxY, 6.0);
}

TEST(Polygons, PointInPolygon)
{
    const auto square = Prepared({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const auto diamond = Prepared({{1, 0}, {2, 1}, {1, 2}, {0, 1}});
    // A chart border with a notch: the vertex (2, 2) is a local extreme, the
    // vertices (0, 4) and (4, 4) lie level with the test points below.
    const auto notched = Prepared({{0, 0}, {2, 2}, {4, 0}, {4, 4}, {6, 4}, {6, 6}, {0, 6}});
    struct Row {
        const char* name;
        // The rows refer to the polygons above instead of copying them, so those must outlive the
        // table.
        const std::vector<CPolygonEdge>& polygon;
        CPoint2D p;
        bool inside;
    };
    // Boundary points are not treated alike: on the square, the right, top and bottom edges count
    // as inside and the left edge does not. Points level with vertices check that a vertex shared
    // by two edges is not counted wrongly; (-1, 1) is level with two diamond corners and must stay
    // outside. At y = 1 the notch is open from x = 1 to 3, so (2, 1) is outside, while (3, 2),
    // level with its tip, is inside.
    const Row rows[] = {
        {"square_centre", square, {2, 2}, true},
        {"square_right_of", square, {5, 2}, false},
        {"square_on_bottom_edge", square, {2, 0}, true},
        {"square_on_top_edge", square, {2, 4}, true},
        {"square_on_right_edge", square, {4, 2}, true},
        {"square_on_left_edge", square, {0, 2}, false},
        {"square_level_with_bottom_beyond", square, {5, 0}, false},
        {"square_level_with_top_left_of", square, {-1, 4}, false},
        {"diamond_centre", diamond, {1, 1}, true},
        {"diamond_right_of_level_vertices", diamond, {3, 1}, false},
        {"diamond_left_of", diamond, {-1, 1}, false},
        {"diamond_near_top", diamond, {1, 1.9}, true},
        {"notch_tip_level_inside", notched, {3, 2}, true},
        {"notch_tip_level_in_notch", notched, {2, 1}, false},
        {"notch_beside_tip", notched, {1, 2}, true},
        {"level_with_step", notched, {5, 4}, true},
        {"level_with_step_outside", notched, {7, 4}, false},
        {"below_step", notched, {5, 3}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PointInPolygon(row.p, row.polygon.data(), Count(row.polygon)), row.inside);
    }
}

TEST(Polygons, PointInPolygonOfNothingIsOutside)
{
    // With a count of 0 there are no edges to read, so a null pointer is acceptable here.
    EXPECT_FALSE(PointInPolygon(CPoint2D{0, 0}, nullptr, 0));
}

TEST(Polygons, RectIntersectsQuad)
{
    const CRectD r{0, 0, 10, 10};
    struct Row { const char* name; std::vector<CPolygonEdge> quad; bool touches; };
    // The band from y = 4 to 6 has its vertices outside the rectangle and contains none of the
    // rectangle's corners, so tests of vertices and corners alone would miss it. A vertex at x =
    // 10, exactly on the right edge, counts as touching.
    const Row rows[] = {
        {"inside", Prepared({{2, 2}, {8, 2}, {8, 8}, {2, 8}}), true},
        {"encloses", Prepared({{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}), true},
        {"crosses_one_side", Prepared({{-5, 4}, {5, 4}, {5, 6}, {-5, 6}}), true},
        {"band_across_no_vertex_or_corner_inside", Prepared({{-5, 4}, {15, 4}, {15, 6}, {-5, 6}}),
         true},
        {"vertex_on_right_edge", Prepared({{10, 5}, {20, 0}, {25, 5}, {20, 10}}), true},
        {"apart", Prepared({{20, 20}, {30, 20}, {30, 30}, {20, 30}}), false},
        {"diagonal_neighbour", Prepared({{11, 11}, {20, 11}, {20, 20}, {11, 20}}), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RectIntersectsQuad(r, 4, row.quad.data()), row.touches);
    }
}

TEST(Polygons, ClassifyRectPolygon)
{
    const CRectD r{0, 0, 10, 10};
    struct Row { const char* name; std::vector<CPolygonEdge> polygon; int32_t relation; };
    // A polygon that holds one corner of the rectangle overlaps it; RectInsidePolygon is expected
    // where the polygon surrounds the whole rectangle. An empty polygon has no vertex outside the
    // rectangle and is reported as PolygonInsideRect, so callers that need a real shape must check
    // the count themselves.
    const Row rows[] = {
        {"triangle_inside", Prepared({{2, 2}, {8, 2}, {5, 8}}), PolygonInsideRect},
        {"encloses_the_rectangle", Prepared({{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}),
         RectInsidePolygon},
        {"far_away", Prepared({{20, 20}, {30, 20}, {25, 30}}), RectPolygonApart},
        {"crosses_one_side", Prepared({{-5, 4}, {5, 4}, {5, 6}, {-5, 6}}), RectPolygonOverlap},
        {"band_across", Prepared({{-5, 4}, {15, 4}, {15, 6}, {-5, 6}}), RectPolygonOverlap},
        {"covers_one_corner", Prepared({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}), RectPolygonOverlap},
        {"empty_polygon", {}, PolygonInsideRect},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClassifyRectPolygon(r, Count(row.polygon), row.polygon.data()), row.relation);
    }
}

} // namespace
