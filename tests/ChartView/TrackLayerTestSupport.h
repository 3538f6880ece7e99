// TrackLayerTestSupport.h: what the track layer and annotation tests add to
// OverlayTestView.h: the runtime with the locale records as well (time,
// distance and bearing texts), the overlay unit started with the boat
// symbol filled as the main window fills it, a 240 x 320 view at 10 m a
// pixel around 53 N 4.8 E, and tracks made from screen points.
#pragma once

#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "tests/ChartView/OverlayTestView.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

struct AnnotationTestRuntime {
    ScopedLibrary library{{{StartupSlot::InitLocaleSettings, {&InitLocaleSettings}},
                           {StartupSlot::InitPixelTables, {&InitPixelTables}},
                           {StartupSlot::InitColourScheme, {&InitColourScheme}},
                           {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}},
                           {StartupSlot::InitWaypointNamePrefix, {&InitWaypointNamePrefix, &ReleaseWaypointNamePrefix}}}};
    AnnotationTestRuntime()
    {
        InitWaypointLayer();
        // The own-ship arrow: tip on the position, bow up, 40 wide and deep.
        constexpr CPoint2D kBoatSymbolPoints[] = {{0, 0},    {-20, 20}, {-10, 20}, {-10, 40},
                                                  {10, 40}, {10, 20},  {20, 20}};
        BoatSymbol->SetCount(7);
        for (int32_t i = 0; i < 7; ++i) (*BoatSymbol)[i] = kBoatSymbolPoints[i];
    }
};

// A north-up 240 x 320 view at `metresPerPixel` ground metres a pixel at
// its centre, 53 N 4.8 E.
class AnnotationTestView {
public:
    explicit AnnotationTestView(double metresPerPixel = 10.0)
        : m_centre(OverlayTestPosition(53.0, 4.8)),
          m_calibration(MakeOverlayViewCalibration(240, 320, m_centre,
                                                   metresPerPixel / std::cos(m_centre.latitude))),
          m_scale(metresPerPixel)
    {
    }

    const CGeodeticCalibration& Calibration() const { return m_calibration; }
    const CGeoPos& Centre() const { return m_centre; }
    double Scale() const { return m_scale; }                              // metres per pixel
    double Radius() const { return std::hypot(120.0, 160.0) * m_scale; }  // metres to a corner

    CGeoPos Position(const CPoint2D& pixel) const
    {
        CGeoPos position;
        m_calibration.PixelToGeo(position, pixel);
        return position;
    }
    CPoint2D Pixel(const CGeoPos& position) const
    {
        CPoint2D pixel;
        m_calibration.GeoToPixel(pixel, position);
        return pixel;
    }

    // A point of `track` at the screen point, at `time` (UTC).
    void AppendTrackPoint(CNavTrack& track, const CPoint2D& pixel, double time) const
    {
        const CGeoPos position = Position(pixel);
        track.AppendPoint(
            CTrackPoint{time, RadiansToTrackUnits(position.latitude), RadiansToTrackUnits(position.longitude), 0});
    }
    // A timed track through the screen points, `stepSeconds` apart from
    // `start` (UTC), with its distances run.
    std::unique_ptr<CNavTrack> Track(std::initializer_list<CPoint2D> pixels, double start, double stepSeconds) const
    {
        auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
        int32_t i = 0;
        for (const CPoint2D& pixel : pixels) AppendTrackPoint(*track, pixel, start + i++ * stepSeconds / 86400.0);
        track->RecomputeDistances();
        return track;
    }

private:
    CGeoPos m_centre;
    CGeodeticCalibration m_calibration;
    double m_scale;
};

// A grey target of the screen's size.
inline std::unique_ptr<CBmp32> AnnotationTarget(int32_t width = 240, int32_t height = 320)
{
    auto bitmap = std::make_unique<CBmp32>(width, height);
    bitmap->Fill(0xFF808080);
    return bitmap;
}

inline int32_t CountColour(const CBmp32& bitmap, uint32_t colour)
{
    int32_t count = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) count += OverlayTestColour(bitmap, x, y) == colour ? 1 : 0;
    return count;
}

// The inside of the frame of DrawTextLabel's box for `text` at the anchor
// pixel (ax, ay) with offsets (dx, dy), on a screen of 1 px units: the fill
// and the glyphs, for a golden picture's text area.
inline CRectI TextLabelInside(CBmp32& bitmap, const CStr& text, platform::Font* font, int32_t ax, int32_t ay,
                              int32_t dx, int32_t dy)
{
    platform::PixelSize extent;
    bitmap.GetTextExtent(text, font, extent);
    const int32_t margin = 2;
    const int32_t width = extent.cx + 2 * margin;
    const int32_t height = extent.cy + 1 + 2;
    const int32_t left = dx < 0 ? ax + dx - width : dx == 0 ? ax - extent.cx / 2 - margin : ax + dx;
    const int32_t top = dy < 0 ? ay + dy - 2 - 2 - extent.cy : dy == 0 ? ay - (extent.cy + 1) / 2 - 1 : ay + dy;
    return CRectI{left + 1, top + 1, left + width, top + height};
}
