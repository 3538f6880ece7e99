// Moving the chart viewer's view. Every movement computes the projected
// positions the view's top-left, top-right and bottom-right corners are to
// show, builds a three-point calibration from them and installs it.
#include "QvLibC/MXJ2/QvMXJ2ChartViewer.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geodesy/QvAffine2D.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/MXJ2/QvMXJ2Chart.h"

#include <algorithm>
#include <cmath>

namespace {

// Limits are met when the scale lies within this factor of them.
constexpr double kLimitTolerance = 1.0001;

} // namespace

// Pairs the outer corners of the view with the three projected positions. Whole coordinates are
// pixel centres, so the edges lie half a pixel further out: a view of 800 x 600 uses (-0.5, -0.5),
// (799.5, -0.5) and (799.5, 599.5). The size comes from the members, so they must already hold the
// new size when it changes.
void CMXJ2ChartViewer::CreateCalibration(CGeodeticCalibration& calibration, const CCoordinateSystem& system,
                                         const CPoint2D& g1, const CPoint2D& g2, const CPoint2D& g3) const
{
    const double w = m_viewWidth;
    const double h = m_viewHeight;
    int32_t error = 0;
    calibration.SetCalibration3({-0.5, -0.5}, {w - 0.5, -0.5}, {w - 0.5, h - 0.5}, g1, g2, g3, m_viewWidth,
                                m_viewHeight, system, error);
    ThrowCalibrationError("CMXJ2ChartViewer::CreateCalibration", &calibration);
}

// Every movement in this file ends here. The calibration is copied, so callers may pass a local,
// and everything derived from it is computed anew. Null clears the view, and the movements that
// start from the current view then return without effect.
void CMXJ2ChartViewer::SetCalibration(const CGeodeticCalibration* calibration)
{
    if (!calibration) {
        m_viewCalibration.reset();
        m_rotation = 0.0;
        m_viewCentrePosition = {};
        m_viewRadius = 0.0;
        m_viewScale = 0.0;
        m_viewCentreVector = {};
    } else {
        if (!m_viewCalibration) m_viewCalibration = std::make_unique<CGeodeticCalibration>();
        *m_viewCalibration = *calibration;
        m_rotation = m_viewCalibration->Rotation();
        // Uses m_viewCentrePixel, which must already fit the current size. The radius and the
        // centre vector below are both computed from this position.
        m_viewCalibration->PixelToGeo(m_viewCentrePosition, m_viewCentrePixel);
        CRectD rect;
        m_viewCalibration->GetPixelRect(rect);
        const CPoint2D corners[4] = {
            {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
        // The corners need not be equally far from the centre once projected, so all four are
        // measured and the largest distance is kept.
        double radius = 0.0;
        for (const CPoint2D& corner : corners) {
            CGeoPos position;
            m_viewCalibration->PixelToGeo(position, corner);
            radius = std::max(radius, GreatCircleDistance(m_viewCentrePosition, position));
        }
        m_viewRadius = radius;
        GeoToUnitVector(m_viewCentreVector, m_viewCentrePosition);
        m_viewScale = m_viewCalibration->GetMaxPixelSize(m_viewCentrePixel);
    }
    // Comes after all derived fields are set, for the cleared view as well. The cursor keeps its
    // pixel but is set again, because the chart beneath that pixel may have moved.
    Rebuild();
    SetCursorPos(m_cursorX, m_cursorY);
    Invalidate();
    OnCalibrationChanged();
    Call(OnCalibration);
}

// Reads through the current calibration, which must exist; callers check that first. The pixels
// may lie outside the view, as they do after a scroll or when zooming out.
void CMXJ2ChartViewer::MapPixels(const CPoint2D (&pixels)[3], CPoint2D (&projected)[3]) const
{
    for (int i = 0; i < 3; ++i) PixelToProjected(projected[i], pixels[i], m_viewCalibration->Inverse());
}

// A new calibration whose corners show what the current one shows at
// `pixels` (in current view pixels), installed.
void CMXJ2ChartViewer::InstallFromPixels(const CPoint2D (&pixels)[3])
{
    CPoint2D projected[3];
    MapPixels(pixels, projected);
    CGeodeticCalibration next;
    CreateCalibration(next, m_viewCalibration->CoordinateSystem(), projected[0], projected[1], projected[2]);
    SetCalibration(&next);
}

// Resizing keeps the scale and the top-left corner. The corners of the new size are read through
// the calibration still in force, so going from 800 to 1000 pixels wide shows 200 more columns on
// the right instead of stretching the chart.
void CMXJ2ChartViewer::SetBounds(int32_t, int32_t, int32_t width, int32_t height)
{
    // The corners of the old size, mapped before the size changes.
    CPoint2D projected[3];
    if (m_viewCalibration) {
        const double w = width;
        const double h = height;
        const CPoint2D pixels[3] = {{-0.5, -0.5}, {w - 0.5, -0.5}, {w - 0.5, h - 0.5}};
        MapPixels(pixels, projected);
    }
    // These members must change before the calls below: CreateCalibration reads the size and
    // SetCalibration reads the centre pixel. For a width of 800 the centre is 399.5, midway
    // between the edges -0.5 and 799.5.
    m_viewWidth = width;
    m_viewHeight = height;
    m_backBuffer.SetSize(width, height);
    m_viewCentrePixel = {width * 0.5 - 0.5, height * 0.5 - 0.5};
    m_redrawNeeded = true;
    if (!m_viewCalibration) {
        Invalidate();
        return;
    }
    CGeodeticCalibration next;
    CreateCalibration(next, m_viewCalibration->CoordinateSystem(), projected[0], projected[1], projected[2]);
    SetCalibration(&next);
}

// A positive offset moves the chart right and down: with (10, 0) the top-left corner shows what
// was at x = -10.5. The calibration's reference points are taken to be the three view corners, in
// the order CreateCalibration sets them.
void CMXJ2ChartViewer::Scroll(const CPoint2D& offset)
{
    if (!m_viewCalibration) return;
    CPoint2D pixels[3];
    for (int i = 0; i < 3; ++i) {
        const CPoint2D& reference = m_viewCalibration->PixelPoint(i);
        pixels[i] = {reference.x - offset.x, reference.y - offset.y};
    }
    InstallFromPixels(pixels);
}

// Scroll itself does not call OnScroll, so moves made through SetPositionAt raise only the
// calibration events.
void CMXJ2ChartViewer::ScrollBy(int32_t dx, int32_t dy)
{
    if (!m_viewCalibration) return;
    Scroll({double(dx), double(dy)});
    Call(OnScroll);
}

void CMXJ2ChartViewer::SetPositionAt(const CGeoPos& position, const CPoint2D& point, double rotation)
{
    if (!m_viewCalibration) return;
    // Rotation must come first. It turns the view around its centre and so moves the position to
    // another pixel; only then is the remaining distance to the wanted point known and scrolled
    // away.
    SetRotation(rotation);
    CPoint2D pixel;
    m_viewCalibration->GeoToPixel(pixel, position);
    Scroll({point.x - pixel.x, point.y - pixel.y});
}

void CMXJ2ChartViewer::SetRotation(double rotation)
{
    if (!m_viewCalibration || rotation == m_rotation) return;
    // Turning the three corners around the centre pixel by old minus new angle leaves the centre
    // of the view where it was.
    const double d = m_rotation - rotation;
    const double sine = std::sin(d);
    const double cosine = std::cos(d);
    CPoint2D pixels[3];
    for (int i = 0; i < 3; ++i) RotatePointAround(pixels[i], m_viewCalibration->PixelPoint(i), m_viewCentrePixel, sine, cosine);
    InstallFromPixels(pixels);
    // SetCalibration has stored the angle computed from the new calibration. The requested value
    // replaces it, so that asking for the same angle again meets the equality test above.
    m_rotation = rotation;
}

// Zooms in for a factor above 1 and out below 1, keeping what is shown at the given point in
// place. The negated test also turns away a NaN factor.
void CMXJ2ChartViewer::Zoom(double factor, const CPoint2D& point)
{
    if (!m_viewCalibration || !(factor > 0.0)) return;
    bool change = true;
    const double scale = m_viewScale / factor;
    // A limit acts only on a step that leads further beyond it, so a view already outside can
    // still return. With half the largest scale and factor 0.25 the target would be twice the
    // limit; the factor becomes 0.5 and the view stops exactly there. Within the tolerance nothing
    // changes, which avoids tiny steps from rounding.
    if (scale > kLargestViewScale && scale > m_viewScale) {
        if (m_viewScale >= kLargestViewScale / kLimitTolerance) change = false;
        else factor = m_viewScale / kLargestViewScale;
    } else if (scale < kSmallestViewScale && scale < m_viewScale) {
        if (m_viewScale <= kSmallestViewScale * kLimitTolerance) change = false;
        else factor = m_viewScale / kSmallestViewScale;
    }
    if (change && factor != 1.0) {
        // Example for x with width 800, point 100 and factor 2: the centre is 100 + 299.5 / 2 =
        // 249.75 and half the width 200, so the view spans 49.75 to 449.75 and pixel 100 still
        // shows the same place.
        const CPoint2D centre = {point.x + (m_viewCentrePixel.x - point.x) / factor,
                                 point.y + (m_viewCentrePixel.y - point.y) / factor};
        const double halfWidth = (m_viewWidth / factor) * 0.5;
        const double halfHeight = (m_viewHeight / factor) * 0.5;
        const CPoint2D pixels[3] = {{centre.x - halfWidth, centre.y - halfHeight},
                                    {centre.x + halfWidth, centre.y - halfHeight},
                                    {centre.x + halfWidth, centre.y + halfHeight}};
        InstallFromPixels(pixels);
    }
    // Also called when a limit or a factor of 1 left the view unchanged.
    Call(OnZoom);
}

// Shows the chart at one chart pixel per view pixel, centred. The corners are mapped through the
// chart's own calibration, so this works before the view has one, and the view takes over the
// chart's coordinate system.
void CMXJ2ChartViewer::ShowChart(CMXJ2Chart* chart)
{
    if (!chart) return;
    const double cx = chart->Info().Width() * 0.5 - 0.5;
    const double cy = chart->Info().Height() * 0.5 - 0.5;
    const double hw = m_viewWidth * 0.5;
    const double hh = m_viewHeight * 0.5;
    const CPoint2D pixels[3] = {{cx - hw, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy + hh}};
    const CGeodeticCalibration& own = chart->Calibration();
    CPoint2D projected[3];
    for (int i = 0; i < 3; ++i) PixelToProjected(projected[i], pixels[i], own.Inverse());
    CGeodeticCalibration next;
    CreateCalibration(next, own.CoordinateSystem(), projected[0], projected[1], projected[2]);
    SetCalibration(&next);
}

bool CMXJ2ChartViewer::ShowBestChart(const CGeoPos& position, const CPoint2D& point)
{
    CMXJ2Chart* chart = FindBestChart(position);
    if (!chart) return false;
    BeginUpdate();
    ShowChart(chart);
    // ShowChart has just replaced m_rotation, so this passes the angle of the newly shown chart,
    // not the one the view had before the call.
    SetPositionAt(position, point, m_rotation);
    EndUpdate();
    return true;
}

bool CMXJ2ChartViewer::ShowBestChartRotated(const CGeoPos& position, const CPoint2D& point, double rotation)
{
    CMXJ2Chart* chart = FindBestChart(position);
    if (!chart) return false;
    BeginUpdate();
    ShowChart(chart);
    // The given angle replaces the one ShowChart left behind.
    SetPositionAt(position, point, rotation);
    EndUpdate();
    return true;
}

void CMXJ2ChartViewer::GotoPosition(const CGeoPos& position, const CPoint2D& point)
{
    // Three cases: the front chart is shown at its own scale, another visible chart leads to the
    // choice of FindBestChart, and without a chart at the position the view only moves, keeping
    // its scale.
    CChartViewEntry* entry = GetVisibleChartAt(position);
    CMXJ2Chart* chart = entry ? entry->Chart : nullptr;
    BeginUpdate();
    if (chart && chart == FrontChart) {
        ShowChart(FrontChart);
        SetPositionAt(position, point, m_rotation);
    } else if (chart) {
        ShowBestChart(position, point);
    } else {
        SetPositionAt(position, point, m_rotation);
    }
    EndUpdate();
}

void CMXJ2ChartViewer::GotoPositionRotated(const CGeoPos& position, const CPoint2D& point, double rotation)
{
    CChartViewEntry* entry = GetVisibleChartAt(position);
    CMXJ2Chart* chart = entry ? entry->Chart : nullptr;
    // ShowBestChartRotated opens its own update inside this one, so the calls must nest and stay
    // paired.
    BeginUpdate();
    if (chart && chart == FrontChart) {
        ShowChart(FrontChart);
        SetPositionAt(position, point, rotation);
    } else if (chart) {
        ShowBestChartRotated(position, point, rotation);
    } else {
        SetPositionAt(position, point, rotation);
    }
    EndUpdate();
}
