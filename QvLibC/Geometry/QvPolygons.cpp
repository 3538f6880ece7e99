#include "QvLibC/Geometry/QvPolygons.h"

#include "QvLibC/Geometry/QvIntersections.h"
#include "QvLibC/Geometry/QvVectorMath.h"

#include <algorithm>
#include <array>

namespace {

CPoint2D Vertex(const CPolygonEdge& edge)
{
    return CPoint2D{edge.x, edge.y};
}

// Corners in the order (left, top), (right, top), (right, bottom),
// (left, bottom).
using RectCorners = std::array<CPoint2D, 4>;

RectCorners CornersOf(const CRectD& r)
{
    return {CPoint2D{r.left, r.top}, CPoint2D{r.right, r.top}, CPoint2D{r.right, r.bottom},
            CPoint2D{r.left, r.bottom}};
}

// The rectangle's sides as corner index pairs, in the order they are tried:
// corner 0 - corner 3, 3 - 2, 2 - 1, 1 - 0.
struct CornerPair {
    int from;
    int to;
};
constexpr CornerPair kRectSides[] = {{0, 3}, {3, 2}, {2, 1}, {1, 0}};

// True when an edge of the polygon, from the last (vertex (j + 1) mod n to
// vertex j) to the first, crosses a side of the rectangle.
bool AnyEdgeCrossesRect(const RectCorners& corners, const CPolygonEdge* edges, int32_t count)
{
    for (int32_t j = count - 1; j >= 0; --j) {
        const CPoint2D from = Vertex(edges[(j + 1) % count]);
        const CPoint2D to = Vertex(edges[j]);
        for (const CornerPair& side : kRectSides) {
            CPoint2D crossing;
            if (IntersectSegments(from, to, corners[side.from], corners[side.to], crossing))
                return true;
        }
    }
    return false;
}

int32_t CountVerticesInRect(const CRectD& r, const CPolygonEdge* edges, int32_t count)
{
    int32_t inside = 0;
    for (int32_t i = count - 1; i >= 0; --i)
        if (PointInRectD(r, Vertex(edges[i]))) ++inside;
    return inside;
}

int32_t CountCornersInPolygon(const RectCorners& corners, const CPolygonEdge* edges,
                              int32_t count)
{
    int32_t inside = 0;
    for (auto corner = corners.rbegin(); corner != corners.rend(); ++corner)
        if (PointInPolygon(*corner, edges, count)) ++inside;
    return inside;
}

// The crossing test of one non-horizontal edge against the ray from p
// towards -x, half-open in y: the edge counts when one end lies above p.y
// (greater y) and the other at or below it. A vertex at p's height is thus
// counted once where the polygon crosses the ray there, and twice or not at
// all where the polygon only touches it (the diamond (1, 0), (2, 1), (1, 2),
// (0, 1) has its centre inside; counting both ends of every edge would count
// the vertex (0, 1) twice and put the centre outside).
bool EdgeCrossesRayLeftOf(const CPolygonEdge& edge, const CPoint2D& p)
{
    if (!(edge.minY <= p.y && p.y < edge.maxY)) return false;
    const double xc = edge.vertical ? edge.x : (p.y - edge.y) * edge.inverseSlope + edge.x;
    return edge.minX <= xc && xc <= edge.maxX && xc < p.x;
}

} // namespace

void PreparePolygonEdges(CPolygonEdge* edges, int32_t count)
{
    for (int32_t i = count - 1; i >= 0; --i) {
        CPolygonEdge& e = edges[i];
        const CPolygonEdge& next = edges[(i + 1) % count];
        e.minX = std::min(e.x, next.x);
        e.minY = std::min(e.y, next.y);
        e.maxX = std::max(e.x, next.x);
        e.maxY = std::max(e.y, next.y);
        e.horizontal = e.y == next.y ? 1 : 0;
        e.inverseSlope = e.horizontal ? 0.0 : (next.x - e.x) / (next.y - e.y);
        e.vertical = e.x == next.x ? 1 : 0;
    }
}

bool PointInPolygon(const CPoint2D& p, const CPolygonEdge* edges, int32_t count)
{
    int32_t crossings = 0;
    for (int32_t i = count - 1; i >= 0; --i) {
        const CPolygonEdge& e = edges[i];
        if (e.horizontal) {
            if (p.y == e.y && e.minX <= p.x && p.x <= e.maxX) return true;
            continue;
        }
        if (EdgeCrossesRayLeftOf(e, p)) ++crossings;
    }
    return crossings % 2 == 1;
}

bool RectIntersectsQuad(const CRectD& r, int32_t /*count*/, const CPolygonEdge* edges)
{
    constexpr int32_t kQuadVertices = 4;
    if (CountVerticesInRect(r, edges, kQuadVertices) > 0) return true;
    const RectCorners corners = CornersOf(r);
    for (const CPoint2D& corner : corners)
        if (PointInPolygon(corner, edges, kQuadVertices)) return true;
    return AnyEdgeCrossesRect(corners, edges, kQuadVertices);
}

int32_t ClassifyRectPolygon(const CRectD& r, int32_t count, const CPolygonEdge* edges)
{
    const int32_t verticesInside = CountVerticesInRect(r, edges, count);
    if (verticesInside == count) return PolygonInsideRect;
    if (verticesInside > 0) return RectPolygonOverlap;

    const RectCorners corners = CornersOf(r);
    const int32_t cornersInside = CountCornersInPolygon(corners, edges, count);
    if (cornersInside > 0 && cornersInside < 4) return RectPolygonOverlap;
    if (AnyEdgeCrossesRect(corners, edges, count)) return RectPolygonOverlap;
    return cornersInside == 4 ? RectInsidePolygon : RectPolygonApart;
}
