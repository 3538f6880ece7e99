// QvContourSegment.h: one straight piece of a contour line, from p1 to p2,
// in grid index coordinates (x a fractional column, y a fractional row).
// Levels keep their segments in a CContourSegmentArray, which grows by the
// library's growth rule.
#pragma once

#include "QvLibC/Base/QvGrowableArray.h"
#include "QvLibC/Geometry/QvPoint2D.h"

struct CContourSegment {
    CPoint2D p1;
    CPoint2D p2;
};

using CContourSegmentArray = CGrowableArray<CContourSegment>;
