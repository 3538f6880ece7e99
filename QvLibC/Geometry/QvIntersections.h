// QvIntersections.h: intersections of lines, segments and rectangles, the
// distance from a point to a segment and the side of a line the origin is on.
//
// Double precision unless the name ends in F. No function allocates or
// reports errors: degenerate input (parallel lines, a line through two equal
// points) ends in the IEEE result and a false answer.
#pragma once

#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvPoint2F.h"
#include "QvLibC/Geometry/QvRectD.h"
#include "QvLibC/Geometry/QvRectI.h"

// The intersection of the infinite lines ab and cd, written to out in every
// case; true when both of its coordinates are finite. The line closer to
// horizontal is described by its slope, the other by a parameter, which keeps
// the division away from near-vertical slopes.
bool IntersectLines(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c, const CPoint2D& d,
                    CPoint2D& out);
bool IntersectLinesF(const CPoint2F& a, const CPoint2F& b, const CPoint2F& c, const CPoint2F& d,
                     CPoint2F& out);

// True when segments a-b and c-d cross (end points included), with the
// crossing in out. Out is written only when both segment parameters lie in
// [0, 1]; collinear segments give false.
bool IntersectSegments(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c, const CPoint2D& d,
                       CPoint2D& out);

// True when p lies in the bounding box of a and b, edges included.
bool PointInSegmentBounds(const CPoint2D& a, const CPoint2D& b, const CPoint2D& p);

// Distance from p to the segment ab; t = position of the nearest point along
// the segment, 0 at a and 1 at b. A zero-length segment is measured from a.
double DistancePointToSegment(const CPoint2D& a, const CPoint2D& b, const CPoint2D& p, double& t);

// Side of the directed line p1 -> p2 on which the origin lies: +1 right of it
// in a y-up frame (left on a y-down screen), -1 left, 0 when the line's
// intercept on the axis across its steeper direction is within the tolerance.
// Callers pass points relative to the point under test. `notRead` is a third
// point the callers pass along; it does not take part.
int OriginSideOfLineF(const CPoint2F& p1, const CPoint2F& p2, const CPoint2F& notRead,
                      float tolerance);

// out = the intersection (largest left and top, smallest right and bottom);
// when that is empty (right <= left or bottom <= top) out is all zeros and
// the result false. Touching rectangles do not intersect. out may be a or b.
bool IntersectRectI(CRectI& out, const CRectI& a, const CRectI& b);
bool IntersectRectD(CRectD& out, const CRectD& a, const CRectD& b);
