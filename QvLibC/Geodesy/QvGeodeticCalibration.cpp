// QvGeodeticCalibration.cpp: calibrating from reference pairs and converting
// between pixels, grid coordinates and positions.
//
// Sections: construction; the transform model; two- and three-point
// parameters (with the pixel-axis mapping); conversions; corners; reporting.
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geometry/QvNotANumber.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvCalibrationValidation.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvGeocentric.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Geometry/QvIntersections.h"
#include "QvLibC/Geodesy/QvMapProjections.h"
#include "QvLibC/Geometry/QvMatrixTransforms.h"
#include "QvLibC/Geometry/QvVectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {


// A third of the shortest side of the pixel triangle, halved: the least
// distance of the triangle's centroid from each pixel axis. The single-
// precision value of 1/6 is kept so that the choice of triangle does not
// change.
constexpr double kCentroidMarginFactor = 0.1666666716337204;

// Grid points are treated as lying on one line when twice their triangle's
// area is below this fraction of the longest side squared (the sine of the
// triangle's widest angle, roughly). Real reference points have fractions
// far above it, since their pixel triangle covers at least 1/512 of the
// image and the model has no shear.
constexpr double kCollinearFraction = 1e-9;

// How far north GetNorthAngle looks, metres.
constexpr double kNorthProbeM = 10000.0;

// Directions of GetMaxPixelSize: n pi / 6 for n = 5 down to 0.
constexpr int kPixelSizeDirections = 6;

CPoint2D Mean(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c)
{
    return CPoint2D{(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0};
}

// q = 2 k - p: the reflection of p through k.
CPoint2D ReflectThrough(const CPoint2D& p, const CPoint2D& k)
{
    return CPoint2D{2.0 * k.x - p.x, 2.0 * k.y - p.y};
}

bool FarFromAxes(const CPoint2D& centroid, double margin)
{
    return std::fabs(centroid.x) >= margin && std::fabs(centroid.y) >= margin;
}

// The angle whose cosine is w, with w outside [-1, 1] clamped.
double AngleFromCosine(double w)
{
    if (w >= 1.0) return 0.0;
    if (w <= -1.0) return kPi;
    return std::atan2(std::sqrt(1.0 - w * w), w);
}

double Dot(const CPoint2D& a, const CPoint2D& b) { return a.x * b.x + a.y * b.y; }

// The point that divides a -> b as c divides d -> e, measured along the
// longer coordinate of d -> e.
CPoint2D TransferPointOnLine(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c, const CPoint2D& d,
                             const CPoint2D& e)
{
    const double t = std::fabs(e.x - d.x) > std::fabs(e.y - d.y) ? (c.x - d.x) / (e.x - d.x)
                                                                   : (c.y - d.y) / (e.y - d.y);
    return CPoint2D{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The triangles in use and their centroids.
struct CTriangles {
    CPoint2D pixel[3];
    CPoint2D grid[3];
    CPoint2D pixelCentroid;
    CPoint2D gridCentroid;
};

// The images of one pixel axis: O, the grid image of the pixel origin; P, a
// pixel point on the axis, and G, its grid image.
struct CAxisImage {
    CPoint2D origin;
    CPoint2D pixel;
    CPoint2D grid;
};

// Maps the pixel axis through (0, 0) along `direction` into the grid, using
// only points on the medians of the triangles (from the centroid through a
// vertex), whose images an affine map preserves. False when fewer than two
// medians meet the axis.
bool MapPixelAxis(CAxisImage& out, const CPoint2D& direction, const CTriangles& t)
{
    const CPoint2D origin{0.0, 0.0};
    CPoint2D meet[3];
    CPoint2D towards[3];
    bool meets[3] = {false, false, false};
    for (int i = 2; i >= 0; --i) {
        if (!IntersectLines(origin, direction, t.pixelCentroid, t.pixel[i], meet[i])) continue;
        meets[i] = true;
        CPoint2D offset;
        NormalizeVector(towards[i], SubtractPoints(offset, meet[i], t.pixelCentroid));
    }

    // The pair of medians whose triangle with the centroid has the largest
    // smallest angle gives the best-conditioned transfer.
    constexpr int kPairs[3][2] = {{2, 0}, {1, 2}, {0, 1}};
    double best = -1.0;
    int winner = -1;
    for (int pair = 0; pair < 3; ++pair) {
        const int i = kPairs[pair][0];
        const int j = kPairs[pair][1];
        if (!meets[i] || !meets[j]) continue;
        CPoint2D side;
        NormalizeVector(side, SubtractPoints(side, meet[i], meet[j]));
        const double a1 = AngleFromCosine(Dot(towards[i], towards[j]));
        const double a2 = AngleFromCosine(Dot(towards[i], side));
        const double a3 = kPi - a1 - a2;
        const double smallest = std::min({a1, a2, a3});
        if (smallest > best) {
            best = smallest;
            winner = pair;
        }
    }
    if (winner < 0) return false;

    const int i = kPairs[winner][0];
    const int j = kPairs[winner][1];
    const CPoint2D gi = TransferPointOnLine(t.gridCentroid, t.grid[i], meet[i], t.pixelCentroid, t.pixel[i]);
    const CPoint2D gj = TransferPointOnLine(t.gridCentroid, t.grid[j], meet[j], t.pixelCentroid, t.pixel[j]);
    out.origin = TransferPointOnLine(gi, gj, origin, meet[i], meet[j]);
    if (VectorLengthSquared(meet[i]) > VectorLengthSquared(meet[j])) {
        out.pixel = meet[i];
        out.grid = gi;
    } else {
        out.pixel = meet[j];
        out.grid = gj;
    }
    return true;
}

// Picks the pixel triangle, or one of its reflections through a vertex,
// whose centroid lies far enough from both pixel axes for the medians to
// meet them well; the grid triangle is reflected alike. False when none does.
bool ChooseTriangles(CTriangles& t, const CPoint2D (&pixels)[3], const CPoint2D (&grids)[3])
{
    const double shortestSquared = std::min({DistanceSquared(pixels[0], pixels[1]),
                                             DistanceSquared(pixels[1], pixels[2]),
                                             DistanceSquared(pixels[2], pixels[0])});
    const double margin = std::sqrt(shortestSquared) * kCentroidMarginFactor;
    for (int i = 0; i < 3; ++i) {
        t.pixel[i] = pixels[i];
        t.grid[i] = grids[i];
    }
    t.pixelCentroid = Mean(pixels[0], pixels[1], pixels[2]);
    if (!FarFromAxes(t.pixelCentroid, margin)) {
        int chosen = -1;
        for (int k = 0; k < 3 && chosen < 0; ++k) {
            const CPoint2D centroid = ReflectThrough(t.pixelCentroid, pixels[k]);
            if (FarFromAxes(centroid, margin)) {
                chosen = k;
                t.pixelCentroid = centroid;
            }
        }
        if (chosen < 0) return false;
        for (int i = 0; i < 3; ++i) {
            t.pixel[i] = ReflectThrough(pixels[i], pixels[chosen]);
            t.grid[i] = ReflectThrough(grids[i], grids[chosen]);
        }
    }
    t.gridCentroid = Mean(t.grid[0], t.grid[1], t.grid[2]);
    return true;
}

bool GridPointsCollinear(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c)
{
    const double longestSquared = std::max({DistanceSquared(a, b), DistanceSquared(b, c),
                                            DistanceSquared(c, a)});
    return !(2.0 * TriangleArea(a, b, c) >= kCollinearFraction * longestSquared);
}

bool UsableParameters(const CPoint2D& scale, double sine, double cosine)
{
    return std::isfinite(scale.x) && std::isfinite(scale.y) && scale.x > 0.0 && scale.y > 0.0
           && std::isfinite(sine) && std::isfinite(cosine);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CGeodeticCalibration::CGeodeticCalibration()
{
    Reset();
}

void CGeodeticCalibration::Reset()
{
    for (int i = 0; i < 3; ++i) {
        m_pixelPoints[i] = CPoint2D{};
        m_gridPoints[i] = CPoint2D{};
    }
    m_kind = KindNone;
    m_rotation = 0.0;
    m_scale = CPoint2D{};
    m_error = ErrCalibNotInitialized;
    m_height = 0;
    m_weak = 0;
    m_forward = CAffine2D{};
    m_inverse = CAffine2D{};
    m_coordinateSystem = CCoordinateSystem{};
    m_width = 0;
}

// ---------------------------------------------------------------------------
// The transform model

void CGeodeticCalibration::SetAffineParams(const CPoint2D& pixelAnchor, const CPoint2D& gridAnchor,
                                           const CPoint2D& scale, double sine, double cosine)
{
    m_scale = scale;
    m_rotation = std::atan2(sine, cosine);
    const double sx = scale.x;
    const double sy = scale.y;
    m_forward.m00 = sx * cosine;
    m_forward.m10 = sy * sine;
    m_forward.m01 = sx * sine;
    m_forward.m11 = -(sy * cosine);
    m_forward.tx = pixelAnchor.x;
    m_forward.ty = pixelAnchor.y;
    m_forward.ox = -gridAnchor.x;
    m_forward.oy = -gridAnchor.y;
    m_inverse.m00 = cosine / sx;
    m_inverse.m10 = sine / sx;
    m_inverse.m01 = sine / sy;
    m_inverse.m11 = -(cosine / sy);
    m_inverse.tx = gridAnchor.x;
    m_inverse.ty = gridAnchor.y;
    m_inverse.ox = -pixelAnchor.x;
    m_inverse.oy = -pixelAnchor.y;
}

// ---------------------------------------------------------------------------
// Calibrating

void CGeodeticCalibration::StoreCall(int32_t kind, const CPoint2D (&pixels)[3], const CPoint2D (&grids)[3],
                                     int32_t width, int32_t height, const CCoordinateSystem& system)
{
    m_kind = kind;
    for (int i = 0; i < 3; ++i) {
        m_pixelPoints[i] = pixels[i];
        m_gridPoints[i] = grids[i];
    }
    m_width = width;
    m_height = height;
    m_coordinateSystem = system;
}

int32_t CGeodeticCalibration::SetCalibration2(const CPoint2D& pixel0, const CPoint2D& pixel1,
                                              const CPoint2D& grid0, const CPoint2D& grid1, int32_t width,
                                              int32_t height, const CCoordinateSystem& system,
                                              int32_t& error)
{
    StoreCall(KindTwoPoints, {pixel0, pixel1, CPoint2D{}}, {grid0, grid1, CPoint2D{}}, width, height, system);
    bool weak = false;
    ValidateCoordinateSystem(m_coordinateSystem, error);
    if (error == 0) weak = ValidateCalibrationPoints2(pixel0, pixel1, grid0, grid1, width, height, error);
    // Validation passes points with a non-finite coordinate (an infinite
    // grid x is not equal to any other); they would give a transform of NaN.
    if (error == 0 && !(std::isfinite(pixel0.x) && std::isfinite(pixel0.y) && std::isfinite(pixel1.x)
                        && std::isfinite(pixel1.y) && std::isfinite(grid0.x) && std::isfinite(grid0.y)
                        && std::isfinite(grid1.x) && std::isfinite(grid1.y))) {
        error = ErrCalibPointsTooClose;
        weak = false;
    }
    m_weak = weak ? 1 : 0;
    m_error = error;
    if (error == 0) CalcParams2();
    return m_weak;
}

void CGeodeticCalibration::CalcParams2()
{
    const CPoint2D& p0 = m_pixelPoints[0];
    const CPoint2D& p1 = m_pixelPoints[1];
    const CPoint2D& g0 = m_gridPoints[0];
    const CPoint2D& g1 = m_gridPoints[1];
    const double sx = (p1.x - p0.x) / (g1.x - g0.x);
    const double sy = (p1.y - p0.y) / (g0.y - g1.y);   // pixel y grows southwards
    SetAffineParams(p0, g0, CPoint2D{sx, sy}, 0.0, 1.0);
}

int32_t CGeodeticCalibration::SetCalibration3(const CPoint2D& pixel0, const CPoint2D& pixel1,
                                              const CPoint2D& pixel2, const CPoint2D& grid0,
                                              const CPoint2D& grid1, const CPoint2D& grid2, int32_t width,
                                              int32_t height, const CCoordinateSystem& system,
                                              int32_t& error)
{
    StoreCall(KindThreePoints, {pixel0, pixel1, pixel2}, {grid0, grid1, grid2}, width, height, system);
    bool weak = false;
    ValidateCoordinateSystem(m_coordinateSystem, error);
    if (error == 0)
        weak = ValidateCalibrationPoints3(pixel0, pixel1, pixel2, grid0, grid1, grid2, width, height, error);

    CPoint2D pixelAnchor;
    CPoint2D gridAnchor;
    CPoint2D scale;
    double sine = 0.0;
    double cosine = 0.0;
    // Grid points on one line, or pixel points for which no triangle meets
    // the pixel axes well, cannot give a transform: they are refused like
    // points too close together, instead of leaving error 0 with a transform
    // of infinities or of an earlier calibration.
    if (error == 0
        && (GridPointsCollinear(grid0, grid1, grid2)
            || !CalcParams3(pixelAnchor, gridAnchor, scale, sine, cosine)
            || !UsableParameters(scale, sine, cosine))) {
        error = ErrCalibPointsTooClose;
        weak = false;
    }
    m_weak = weak ? 1 : 0;
    m_error = error;
    if (error == 0) SetAffineParams(pixelAnchor, gridAnchor, scale, sine, cosine);
    return m_weak;
}

bool CGeodeticCalibration::CalcParams3(CPoint2D& pixelAnchor, CPoint2D& gridAnchor, CPoint2D& scale,
                                       double& sine, double& cosine) const
{
    CTriangles triangles;
    if (!ChooseTriangles(triangles, m_pixelPoints, m_gridPoints)) return false;
    CAxisImage xAxis;
    CAxisImage yAxis;
    if (!MapPixelAxis(xAxis, CPoint2D{1.0, 0.0}, triangles)) return false;
    if (!MapPixelAxis(yAxis, CPoint2D{0.0, 1.0}, triangles)) return false;

    const CPoint2D originImage{(xAxis.origin.x + yAxis.origin.x) / 2.0,
                               (xAxis.origin.y + yAxis.origin.y) / 2.0};
    scale.x = std::fabs(xAxis.pixel.x) / Distance2D(xAxis.grid, originImage);
    scale.y = std::fabs(yAxis.pixel.y) / Distance2D(yAxis.grid, originImage);
    CPoint2D direction;
    SubtractPoints(direction, xAxis.grid, originImage);
    if (xAxis.pixel.x < 0.0) direction = CPoint2D{-direction.x, -direction.y};
    NormalizeVector(direction, direction);
    cosine = direction.x;
    sine = direction.y;
    pixelAnchor = triangles.pixelCentroid;
    gridAnchor = triangles.gridCentroid;
    return true;
}

// ---------------------------------------------------------------------------
// Conversions

bool CGeodeticCalibration::Converts() const
{
    return m_error == 0 && m_coordinateSystem.datum != nullptr && WGS84Datum != nullptr;
}

void CGeodeticCalibration::ProjectToPixel(CPoint2D& pixel, const CGeoPos& localPosition) const
{
    CPoint2D grid;
    GeoToProjected(grid, localPosition, m_coordinateSystem);
    ProjectedToPixel(pixel, grid, m_forward);
}

void CGeodeticCalibration::GeoToPixel(CPoint2D& pixel, const CGeoPos& position) const
{
    if (!Converts()) {
        pixel = CPoint2D{kNaN, kNaN};
        return;
    }
    CGeoPos3 local;
    DatumTransform(local, *m_coordinateSystem.datum, position, *WGS84Datum);
    ProjectToPixel(pixel, CGeoPos{local.latitude, local.longitude});
}

void CGeodeticCalibration::PixelToLocalGeo(CGeoPos& position, const CPoint2D& pixel) const
{
    if (!Converts()) {
        position = CGeoPos{kNaN, kNaN};
        return;
    }
    CPoint2D grid;
    PixelToProjected(grid, pixel, m_inverse);
    ProjectedToGeo(position, grid, m_coordinateSystem);
}

void CGeodeticCalibration::PixelToGeo(CGeoPos& position, const CPoint2D& pixel) const
{
    CGeoPos local;
    PixelToLocalGeo(local, pixel);
    if (!Converts()) {
        position = local;
        return;
    }
    CGeoPos3 wgs84;
    DatumTransform3D(wgs84, *WGS84Datum, CGeoPos3{local.latitude, local.longitude, 0.0},
                     *m_coordinateSystem.datum);
    position = CGeoPos{wgs84.latitude, wgs84.longitude};
}

double CGeodeticCalibration::GetNorthAngle(const CPoint2D& pixel) const
{
    if (!Converts()) return kNaN;
    CGeoPos here;
    PixelToGeo(here, pixel);
    // Only the local -> geocentric direction is needed, so the frame's
    // matrix alone, not a whole horizontal coordinate system with its inverse.
    CMatrix4 fromLocal;
    MakeHorizontalFrame(fromLocal, CGeoPos3{here.latitude, here.longitude, 0.0});
    CPoint3D geocentric;
    TransformPoint3D(geocentric, CPoint3D{kNorthProbeM, 0.0, 0.0}, fromLocal);
    CGeoPos3 north;
    GeocentricToGeodetic(north, geocentric, *WGS84Ellipsoid);
    CPoint2D northPixel;
    GeoToPixel(northPixel, CGeoPos{north.latitude, north.longitude});
    return std::atan2(northPixel.x - pixel.x, -(northPixel.y - pixel.y));
}

double CGeodeticCalibration::GetPixelSizeInDirection(const CPoint2D& pixel, const CPoint2D& direction) const
{
    // Without this, NaN end points would reach SphereDistance, which answers
    // half the earth's circumference for them.
    if (!Converts() || !(VectorLengthSquared(direction) > 0.0)) return kNaN;
    CPoint2D unit;
    NormalizeVector(unit, direction);
    CGeoPos start;
    CGeoPos end;
    PixelToLocalGeo(start, CPoint2D{pixel.x - unit.x / 2.0, pixel.y - unit.y / 2.0});
    PixelToLocalGeo(end, CPoint2D{pixel.x + unit.x / 2.0, pixel.y + unit.y / 2.0});
    return GreatCircleDistance(start, end);
}

double CGeodeticCalibration::GetMaxPixelSize(const CPoint2D& pixel) const
{
    if (!Converts()) return kNaN;
    double largest = 0.0;
    for (int n = kPixelSizeDirections - 1; n >= 0; --n) {
        const double angle = n * kPi / 6.0;
        const double size = GetPixelSizeInDirection(pixel, CPoint2D{std::cos(angle), std::sin(angle)});
        if (size > largest) largest = size;
    }
    return largest;
}

// ---------------------------------------------------------------------------
// Corners

void CGeodeticCalibration::GetBottomLeftPixel(CPoint2D& out) const
{
    out = CPoint2D{-0.5, m_height - 0.5};
}

void CGeodeticCalibration::GetBottomRightPixel(CPoint2D& out) const
{
    out = CPoint2D{m_width - 0.5, m_height - 0.5};
}

void CGeodeticCalibration::GetTopRightPixel(CPoint2D& out) const
{
    out = CPoint2D{m_width - 0.5, -0.5};
}

void CGeodeticCalibration::GetCentrePixel(CPoint2D& out) const
{
    out = CPoint2D{m_width * 0.5 - 0.5, m_height * 0.5 - 0.5};
}

void CGeodeticCalibration::GetPixelRect(CRectD& out) const
{
    out = CRectD{-0.5, -0.5, m_width - 0.5, m_height - 0.5};
}

// ---------------------------------------------------------------------------
// Reporting

CStr CGeodeticCalibration::GetErrorDescription() const
{
    if (m_error == 0) return CStr();
    CStr text(GetErrorText(m_error));
    text += "\r\n\r\nCoordinate system: ";
    text += CoordinateSystemTypeName(m_coordinateSystem.type);
    text += "\r\nProjection: ";
    text += ProjectionKindName(m_coordinateSystem.kind);
    return text;
}

void ThrowCalibrationError(const CStr& prefix, const CGeodeticCalibration* calibration)
{
    if (calibration == nullptr || calibration->Error() == 0) return;
    CStr message(prefix);
    message += "\n\n";
    message += calibration->GetErrorDescription();
    throw CException(message);
}
