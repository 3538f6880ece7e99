// DeviceContext.h: the handheld's device contexts: drawing state over a
// surface, and the plain and stretching copies between them.
//
// A memory device context draws into the surface (Surface.h) selected into
// it; without one it draws nothing. Drawing calls take logical coordinates:
// the origin is added first (so a control can draw in its own coordinates),
// then everything is clipped to the clip rectangle (device coordinates) and
// the surface. Rectangles are edges, right and bottom exclusive
// (DrawingTypes.h); colours are 0x00BBGGRR.
//
// As on the device, drawing through a device context writes 0 into the
// fourth byte of every 32-bit pixel it changes: that byte is the
// rasteriser's alpha, which the graphics interface does not know. Code that
// needs the alpha of a region saves and restores it around such drawing.
// The copies (BitBlt, StretchBlt) move whole pixels, fourth byte included.
//
// Device contexts are used on the user-interface thread only.
#pragma once

#include "platform/DrawingTypes.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

class Font;
class Surface;

enum class PenStyle { Solid, Null };
struct Pen {
    PenStyle style = PenStyle::Solid;
    int32_t width = 1;                   // pixels; below 1 counts as 1
    ColourRef colour = 0;                // black
};

enum class BrushStyle { Solid, Null };   // Null: outlines are not filled
struct Brush {
    BrushStyle style = BrushStyle::Solid;
    ColourRef colour = 0x00FFFFFF;       // white
};

// Text background: Opaque fills each text line's box with the background
// colour first; Transparent leaves it.
enum class BackgroundMode { Opaque, Transparent };

class DeviceContext {
public:
    DeviceContext() = default;
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Selects `surface` (null: none) and gives the one selected before in
    // `previous`. Fails, changing nothing, when the surface is selected into
    // another device context.
    bool SelectSurface(Surface* surface, Surface*& previous);
    Surface* SelectedSurface() const { return m_surface; }

    // Logical (0, 0) lands on device `origin`. Returns the previous origin.
    PixelPoint SetOrigin(PixelPoint origin);
    PixelPoint Origin() const { return m_origin; }

    // Clip rectangle in device coordinates; nullopt: the whole surface.
    void SetClipRect(std::optional<PixelRect> deviceRect) { m_clip = deviceRect; }
    std::optional<PixelRect> ClipRect() const { return m_clip; }
    // Narrows the clip to a logical rectangle.
    void IntersectClipRect(const PixelRect& logical);
    // The drawable part of the surface in logical coordinates (empty without
    // a surface).
    PixelRect ClipBox() const;

    // The font of text calls; null selects the stock font (Fonts.h).
    // Returns the previous font. The caller keeps the font alive while it
    // is selected.
    Font* SelectFont(Font* font);
    Font* SelectedFont() const { return m_font; }
    ColourRef SetTextColour(ColourRef colour);
    ColourRef TextColour() const { return m_textColour; }
    ColourRef SetBackgroundColour(ColourRef colour);
    ColourRef BackgroundColour() const { return m_backgroundColour; }
    BackgroundMode SetBackgroundMode(BackgroundMode mode);
    BackgroundMode GetBackgroundMode() const { return m_backgroundMode; }
    Pen SetPen(const Pen& pen);
    const Pen& GetPen() const { return m_pen; }
    Brush SetBrush(const Brush& brush);
    const Brush& GetBrush() const { return m_brush; }

    // Fills the rectangle with one colour (no pen, no brush).
    void FillRect(const PixelRect& rect, ColourRef colour);
    // A rectangle outlined with the pen and filled with the brush. The pen
    // is centred on the outline through the rectangle's outer pixels (a
    // width-1 pen draws exactly those), the brush fills inside the pen.
    void DrawRectangle(const PixelRect& rect);
    // The same with corners that are quarter ellipses of `ellipseWidth` x
    // `ellipseHeight` pixels (clamped to the rectangle's size).
    void DrawRoundRect(const PixelRect& rect, int32_t ellipseWidth, int32_t ellipseHeight);
    // Lines with the pen from the current position; the end pixel is not
    // drawn, so a polyline draws every joint once.
    void MoveTo(PixelPoint point);
    void LineTo(PixelPoint point);
    PixelPoint CurrentPosition() const { return m_position; }
    void SetPixel(PixelPoint point, ColourRef colour);
    // The colour of a pixel; nullopt outside the clip or the surface.
    std::optional<ColourRef> GetPixel(PixelPoint point) const;

    // For the text and copy functions of the platform layer: the logical
    // rectangle in device coordinates, clipped to clip and surface.
    PixelRect ToClippedDevice(const PixelRect& logical) const;

private:
    friend class Surface;
    void ForgetSurface() { m_surface = nullptr; }
    // Surface bounds and clip in device coordinates.
    PixelRect DeviceClip() const;

    Surface* m_surface = nullptr;
    PixelPoint m_origin;
    std::optional<PixelRect> m_clip;
    Font* m_font = nullptr;
    ColourRef m_textColour = 0;                  // black
    ColourRef m_backgroundColour = 0x00FFFFFF;   // white
    BackgroundMode m_backgroundMode = BackgroundMode::Opaque;
    Pen m_pen;
    Brush m_brush;
    PixelPoint m_position;
};

// A memory device context compatible with the screen (32-bit), no surface
// selected. Null when the system has no memory for it.
std::unique_ptr<DeviceContext> CreateMemoryDeviceContext();

// Copies a width x height block from `source` (logical x, y there) to
// `target` (logical x, y there), whole pixels. The target is clipped; pixels
// whose source lies outside the source surface are left unchanged. Source
// and target may be the same surface; overlapping blocks copy as if through
// a buffer. False when either context has no surface or the size is
// negative.
bool BitBlt(DeviceContext& target, int32_t x, int32_t y, int32_t width, int32_t height,
            const DeviceContext& source, int32_t sourceX, int32_t sourceY);

// Copies the source rectangle onto the target rectangle, scaled by nearest
// neighbour: target pixel k of n samples source pixel floor((k + 0.5) x m / n)
// of m (centres mapped onto centres). Equal sizes copy as BitBlt. False when
// a context has no surface or a rectangle has negative width or height.
bool StretchBlt(DeviceContext& target, const PixelRect& targetRect, const DeviceContext& source,
                const PixelRect& sourceRect);

} // namespace platform
