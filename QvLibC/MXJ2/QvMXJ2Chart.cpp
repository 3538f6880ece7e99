// Sections: construction and loading; calibration and the geometric summary;
// containment; visibility and coverage (with the triangle clipper).
#include "QvLibC/MXJ2/QvMXJ2Chart.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Geodesy/QvCalibrationPixel.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Geometry/QvIntersections.h"
#include "QvLibC/Geometry/QvPolygons.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/MXJ2/QvTileManager.h"

#include <algorithm>
#include <array>

namespace {

// The image corners (pixel edges) in the order top-left, top-right,
// bottom-right, bottom-left.
std::array<CPoint2D, 4> ImageCorners(int32_t width, int32_t height)
{
    // The fixed order matters: IsVisible takes sides 0-1 and 2-3 as top and bottom, and
    // QuadCoverage splits the shape along the diagonal 0-2. A 600 x 400 image gives x from -0.5 to
    // 599.5 and y from -0.5 to 399.5.
    return {{{-0.5, -0.5}, {width - 0.5, -0.5}, {width - 0.5, height - 0.5}, {-0.5, height - 0.5}}};
}

// -- triangle clipping for the coverage ----------------------------------------
// Two triangles clipped by four half planes give at most 2 x 2^4 pieces, so
// fixed arrays hold every list and the coverage allocates nothing.

struct ClipTriangle {
    CPoint2D vertex[3];
};
constexpr int kMaxClipTriangles = 32;

struct ClipTriangleList {
    // Add does not check the capacity. Each pass at most doubles the list, so the limit holds as
    // long as a clip starts from two triangles and uses four planes (2, 4, 8, 16, 32).
    std::array<ClipTriangle, kMaxClipTriangles> items;
    int count = 0;
    void Add(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c) { items[count++] = {{a, b, c}}; }
};

// One half plane of the view rectangle: the coordinate (0 x, 1 y), the edge
// value, and which side is inside (the edge itself counts as inside).
struct HalfPlane {
    int axis;
    double edge;
    bool insideAbove;   // inside where coordinate >= edge
};

// A NaN coordinate compares false on either side and so counts as outside.
bool Inside(const CPoint2D& p, const HalfPlane& plane)
{
    const double value = plane.axis == 0 ? p.x : p.y;
    return plane.insideAbove ? value >= plane.edge : value <= plane.edge;
}

// Points a and b span a line along the clipping edge, for example (-0.5, 0) and (-0.5, 1) for the
// left edge. Callers pass one vertex on each side of it.
CPoint2D CrossingWithEdge(const CPoint2D& from, const CPoint2D& to, const HalfPlane& plane)
{
    const CPoint2D a = plane.axis == 0 ? CPoint2D{plane.edge, 0.0} : CPoint2D{0.0, plane.edge};
    const CPoint2D b = plane.axis == 0 ? CPoint2D{plane.edge, 1.0} : CPoint2D{1.0, plane.edge};
    CPoint2D crossing;
    IntersectLines(from, to, a, b, crossing);   // the two vertices lie on different sides: it exists
    return crossing;
}

// Appends what of `t` lies inside the half plane: the triangle itself, two
// triangles (one vertex outside) or one (two outside). Vertices after the
// odd one out are taken in the triangle's cyclic order.
void ClipTriangleToHalfPlane(const ClipTriangle& t, const HalfPlane& plane, ClipTriangleList& out)
{
    const bool inside[3] = {Inside(t.vertex[0], plane), Inside(t.vertex[1], plane), Inside(t.vertex[2], plane)};
    const int insideCount = int(inside[0]) + int(inside[1]) + int(inside[2]);
    if (insideCount == 3) {
        out.items[out.count++] = t;
        return;
    }
    if (insideCount == 0) return;
    const bool oddIsInside = insideCount == 1;
    // Looks for the one vertex whose state differs from the other two. With inside = {true, false,
    // true} the count is 2, the odd vertex is 1, next1 is vertex 2 and next2 is vertex 0. The loop
    // ends because counts 0 and 3 have already returned.
    int odd = 0;
    while (inside[odd] != oddIsInside) ++odd;
    const CPoint2D& o = t.vertex[odd];
    const CPoint2D& next1 = t.vertex[(odd + 1) % 3];
    const CPoint2D& next2 = t.vertex[(odd + 2) % 3];
    // Cutting off the outside vertex leaves the four-sided shape i1, next1, next2, i2, split here
    // along i1-next2. Example for x >= -0.5: o (-1.5, 0), next1 (0.5, 0) and next2 (0.5, 2) give
    // i1 (-0.5, 0) and i2 (-0.5, 1); the pieces have areas 1 and 0.5, which is the original 2 less
    // the 0.5 cut off.
    if (insideCount == 2) {
        const CPoint2D i1 = CrossingWithEdge(o, next1, plane);
        const CPoint2D i2 = CrossingWithEdge(o, next2, plane);
        out.Add(i1, next1, next2);
        out.Add(i1, next2, i2);
    } else {
        out.Add(CrossingWithEdge(o, next2, plane), o, CrossingWithEdge(o, next1, plane));
    }
}

// Share of the view rectangle (w x h view pixels) that the quadrilateral
// covers, at most 1.
double QuadCoverage(const std::array<CPoint2D, 4>& q, int32_t width, int32_t height)
{
    // The two lists swap roles at each plane: one is read while the other is filled, so no
    // triangle is overwritten before it has been clipped.
    ClipTriangleList lists[2];
    lists[0].Add(q[0], q[1], q[2]);
    lists[0].Add(q[0], q[2], q[3]);
    const HalfPlane planes[4] = {
        {0, -0.5, true}, {1, -0.5, true}, {0, width - 0.5, false}, {1, height - 0.5, false}};
    int current = 0;
    for (const HalfPlane& plane : planes) {
        ClipTriangleList& next = lists[1 - current];
        // The target list still holds triangles from an earlier pass, which would otherwise be
        // counted again.
        next.count = 0;
        for (int i = 0; i < lists[current].count; ++i) ClipTriangleToHalfPlane(lists[current].items[i], plane, next);
        current = 1 - current;
    }
    double area = 0.0;
    for (int i = 0; i < lists[current].count; ++i) {
        const ClipTriangle& t = lists[current].items[i];
        area += TriangleArea(t.vertex[0], t.vertex[1], t.vertex[2]);
    }
    // Rounding can push the sum slightly above the view's area, hence the limit. Width and height
    // must be above 0, which IsVisible checks before calling. In an 800 x 600 view, a shape
    // covering x from -0.5 to 399.5 over the full height gives 240000 / 480000 = 0.5.
    return std::min(area / (double(width) * double(height)), 1.0);
}

} // namespace

// -- construction and loading ------------------------------------------------------

CMXJ2Chart::CMXJ2Chart(const CStr& fileName, uint32_t& warnings, int32_t& error)
    : m_info(std::make_unique<CMXJ2ChartInfo>())
{
    Load(fileName, warnings, error);
}

// Takes ownership of the information, which must not be null because it is used at once.
CMXJ2Chart::CMXJ2Chart(std::unique_ptr<CMXJ2ChartInfo> info, int32_t& error) : m_info(std::move(info))
{
    if (m_info->Border().IsEmpty()) AddImageCornersAsBorder();
    CalibrateFromHeader(error);
}

CMXJ2Chart::~CMXJ2Chart()
{
    // The tile managers know a chart by its address, and a chart created later may get the same
    // one, so the address must be forgotten before the memory is released.
    DropChartFromTileManagers(this);
}

void CMXJ2Chart::Load(const CStr& fileName, uint32_t& warnings, int32_t& error)
{
    m_info->LoadFromMXJ2File(fileName, warnings, error);
    if (error != ErrNone) return;
    // Must follow the read, since the corners come from the image size. Without a border,
    // LiesWithin would have no vertex to test and would answer true once its distance checks pass.
    if (m_info->Border().IsEmpty()) AddImageCornersAsBorder();
    CalibrateFromHeader(error);
}

void CMXJ2Chart::AddImageCornersAsBorder()
{
    for (const CPoint2D& corner : ImageCorners(m_info->Width(), m_info->Height())) m_info->Border().AddPoint(corner);
}

void CMXJ2Chart::CalibrateFromHeader(int32_t& error)
{
    const CMXJ2ChartHeader& header = m_info->Header();
    // The header's point count serves directly as the calibration kind, so a count other than 2 or
    // 3 ends in ErrCalibPointCount.
    Calibrate(header.PointCount, header.PixelPoints, header.GridPoints, header.CoordinateSystem, error);
}

// -- calibration and the geometric summary --------------------------------------------

void CMXJ2Chart::Calibrate(int32_t kind, const CPoint2D (&pixels)[3], const CPoint2D (&grids)[3],
                           const CCoordinateSystem& system, int32_t& error)
{
    const int32_t width = m_info->Width();
    const int32_t height = m_info->Height();
    if (kind == CGeodeticCalibration::KindTwoPoints) {
        m_calibration.SetCalibration2(pixels[0], pixels[1], grids[0], grids[1], width, height, system, error);
    } else if (kind == CGeodeticCalibration::KindThreePoints) {
        m_calibration.SetCalibration3(pixels[0], pixels[1], pixels[2], grids[0], grids[1], grids[2], width, height,
                                      system, error);
    } else {
        error = ErrCalibPointCount;
        return;
    }
    if (error == ErrNone) ComputeSummary();
}

// Converts the image centre to a position and takes the largest great-circle distance from it to
// the four corners as the radius. Centre vector, radius and scale all depend on the current
// calibration and image size, so they have to be computed again after either changes; Calibrate
// does so on success.
void CMXJ2Chart::ComputeSummary()
{
    CPoint2D centrePixel;
    m_calibration.GetCentrePixel(centrePixel);
    CGeoPos centre;
    m_calibration.PixelToGeo(centre, centrePixel);
    GeoToUnitVector(m_centreVector, centre);
    double radius = 0.0;
    for (const CPoint2D& corner : ImageCorners(m_info->Width(), m_info->Height())) {
        CGeoPos position;
        m_calibration.PixelToGeo(position, corner);
        radius = std::max(radius, GreatCircleDistance(centre, position));
    }
    m_radius = radius;
    m_chartScale = m_calibration.GetMaxPixelSize({m_info->Width() - 0.5, m_info->Height() - 0.5});
}

// -- containment ----------------------------------------------------------------------

bool CMXJ2Chart::ContainsPosition(const CGeoPos& position, bool imageOnly)
{
    return ChartContainsPosition(m_info->Border(), m_calibration, position,
                                 imageOnly ? UseImageRectangle::Yes : UseImageRectangle::No);
}

bool CMXJ2Chart::LiesWithin(CMXJ2Chart& other)
{
    // The two checks on the summary come first because they need no pixel conversion. With radii
    // of 3000 m and 5000 m, centres 9000 m apart settle the answer: the circles do not meet.
    if (m_radius > other.m_radius) return false;
    if (SphereDistance(m_centreVector, other.m_centreVector) > m_radius + other.m_radius) return false;
    const CChartBorder& border = m_info->Border();
    CChartBorder& otherBorder = other.m_info->Border();
    for (int32_t i = border.Count() - 1; i >= 0; --i) {
        CPoint2D inOther;
        // Each vertex goes from this chart's pixels into the other chart's pixels, the frame in
        // which the other border is stored. The first vertex outside ends the test.
        ConvertCalibrationPixel(inOther, other.m_calibration, border.Vertex(i), m_calibration);
        if (!PointInPolygon(inOther, otherBorder.PreparedEdges(), otherBorder.Count())) return false;
    }
    return true;
}

// Vertices are appended, so the caller passes an empty array, as IsVisible does.
void CMXJ2Chart::BorderInto(const CGeodeticCalibration& target, CGrowableArray<CPolygonEdge>& edges) const
{
    const CChartBorder& border = m_info->Border();
    edges.SetCapacity(border.Count());
    for (int32_t i = 0; i < border.Count(); ++i) {
        CPoint2D converted;
        ConvertCalibrationPixel(converted, target, border.Vertex(i), m_calibration);
        CPolygonEdge edge;
        edge.x = converted.x;
        edge.y = converted.y;
        edges.Add(edge);
    }
    // Has to wait until all vertices are in place, because the preparation works on the finished
    // polygon.
    PreparePolygonEdges(edges.begin(), edges.Count());
}

// -- visibility and coverage ---------------------------------------------------------------

bool CMXJ2Chart::IsVisible(const CPoint3D& viewCentre, double viewRadiusM, const CGeodeticCalibration& view,
                           int32_t opacity, CMXJ2ChartVisibility& visibility)
{
    // Clears the report first, so that every return of false leaves zeros and not values from an
    // earlier call.
    visibility = {};
    if (opacity == 0) return false;
    // Compares bounding circles before any corner is converted. Circles that just touch count as
    // not visible.
    if (SphereDistance(viewCentre, m_centreVector) >= m_radius + viewRadiusM) return false;

    std::array<CPoint2D, 4> q = ImageCorners(m_info->Width(), m_info->Height());
    CPolygonEdge quad[4];
    for (int i = 0; i < 4; ++i) {
        ConvertCalibrationPixel(q[i], view, q[i], m_calibration);
        quad[i].x = q[i].x;
        quad[i].y = q[i].y;
    }
    PreparePolygonEdges(quad, 4);

    // The sides are top, right, bottom and left in the view. A chart is dropped when both sides of
    // an opposite pair are shorter than half a view pixel: a top of 0.3 and a bottom of 0.4 are
    // too small, however tall the chart is.
    const double d01 = Distance2D(q[0], q[1]);
    const double d12 = Distance2D(q[1], q[2]);
    const double d23 = Distance2D(q[2], q[3]);
    const double d30 = Distance2D(q[3], q[0]);
    // Written so that NaN corners (a calibration that cannot convert) are
    // not visible either.
    if (!(std::max(d01, d23) >= 0.5) || !(std::max(d12, d30) >= 0.5)) return false;

    const int32_t w = view.Width();
    const int32_t h = view.Height();
    const CRectD viewRect = {-0.5, -0.5, w - 0.5, h - 0.5};
    if (!RectIntersectsQuad(viewRect, 4, quad)) return false;

    const double width = m_info->Width();
    const double height = m_info->Height();
    // Takes the largest of the four ratios, so the level Draw derives from it suits the most
    // enlarged side. For a 1000 x 800 image with top and bottom 500 and sides 480 view pixels
    // long, the ratios are 0.5 and 0.6, and the result is 0.6.
    visibility.magnification = std::max({d01 / width, d12 / height, d23 / width, d30 / height});

    // A translucent chart keeps coverage 0. The size test also keeps QuadCoverage from dividing by
    // zero.
    if (opacity == 255 && w > 0 && h > 0) {
        visibility.coverage = QuadCoverage(q, w, h);
        // The margin absorbs rounding in the clipped areas; in a 1000 x 1000 view it amounts to a
        // tenth of a pixel. Below it borderCutsView stays false without the border having been
        // examined, so that flag means something only together with full coverage.
        if (visibility.coverage > 0.9999999) {
            CGrowableArray<CPolygonEdge> border;
            BorderInto(view, border);
            visibility.borderCutsView = ClassifyRectPolygon(viewRect, border.Count(), border.begin()) != RectInsidePolygon;
        }
    }
    return true;
}
