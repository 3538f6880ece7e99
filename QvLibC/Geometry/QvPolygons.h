// QvPolygons.h: prepared polygons, the point-in-polygon test and the tests
// of a rectangle against a polygon (chart borders against the view).
//
// Coordinates are doubles in the owner's frame (chart or view pixels: x
// right, y down). Polygons are arrays of CPolygonEdge that the caller owns;
// nothing here allocates.
#pragma once

#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvPolygonEdge.h"
#include "QvLibC/Geometry/QvRectD.h"

#include <cstdint>

// Fills the bounding box, inverse slope and flags of each of the `count`
// records from its vertex and the next one (record 0 after the last).
void PreparePolygonEdges(CPolygonEdge* edges, int32_t count);

// True when p lies inside the prepared polygon: an odd number of crossings
// of the ray from p towards -x, each edge counted by the half-open rule (one
// end's y above p.y, the other's at or below), so a vertex level with p is
// counted once. A point on a horizontal edge is inside; a point on another
// edge is inside when that edge bounds the polygon on its right (the edge's
// own crossing is not strictly left of p).
bool PointInPolygon(const CPoint2D& p, const CPolygonEdge* edges, int32_t count);

// True when the rectangle and the prepared four-vertex polygon overlap or
// touch. `count` is always 4 at the callers; four records are used.
bool RectIntersectsQuad(const CRectD& r, int32_t count, const CPolygonEdge* edges);

// How a rectangle lies against a prepared polygon of `count` vertices.
enum RectPolygonRelation : int32_t {
    RectPolygonApart = 0,
    RectInsidePolygon = 1,
    PolygonInsideRect = 2,      // also an empty polygon (count 0)
    RectPolygonOverlap = 3,
};
int32_t ClassifyRectPolygon(const CRectD& r, int32_t count, const CPolygonEdge* edges);
