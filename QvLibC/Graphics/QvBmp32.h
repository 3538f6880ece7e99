// QvBmp32.h: the 32-bit bitmap with alpha that every picture of the program
// lives in, and the rasteriser that draws into it.
//
// Pixels are words 0xAARRGGBB stored little-endian (bytes B, G, R, A); alpha
// 255 is opaque. Row y is Row(y), a pointer into the pixel memory through a
// table of height + 1 row pointers (the last points just past the last row).
// Pixel (x, y) is centred on the integer point (x, y), y down; the bitmap
// covers (-0.5, -0.5) to (width - 0.5, height - 0.5) (GetPixelRect).
//
// The rasteriser (Draw, DrawTransform, lines, points, circles) ignores the
// device context's origin and clip: it clips to the bitmap only. Colours
// handed to it are pixel words, not the device context's 0x00BBGGRR.
// The drawing calls need the pixel tables (InitPixelTables) to be filled.
#pragma once

#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvRectD.h"
#include "QvLibC/Geometry/QvRectI.h"
#include "QvLibC/Graphics/QvBlendMode.h"
#include "QvLibC/Graphics/QvBmp.h"

#include <cstdint>

enum class Closed { No, Yes };

class CBmp32 : public CBmp {
public:
    // Width or height 0 gives a bitmap without pixels (and, at 0 x 0, no
    // row table).
    CBmp32(int32_t width, int32_t height, KeepDC keepDC = KeepDC::No);
    // The same with its pixels unset rather than zeroed: only for a creator
    // that writes every pixel before anything reads one (a decoded tile).
    struct UnsetPixels {};
    CBmp32(int32_t width, int32_t height, KeepDC keepDC, UnsetPixels);
    ~CBmp32() override;

    // Row y (0 <= y <= height; row `height` is the end of the pixels). Null
    // rows when the width is 0.
    uint32_t* Row(int32_t y) const { return m_rowTable[y]; }
    uint32_t* PixelBase() const { return m_pixelBase; }
    bool HasRowTable() const { return m_rowTable != nullptr; }
    // (-0.5, -0.5, width - 0.5, height - 0.5).
    CRectD GetPixelRect() const;

    CAlphaBytes GetAlpha(const CRectI& rect) const override;
    void SetAlpha(const CRectI& rect, CAlphaBytes alpha) override;
    // height x (stride + 4): the pixels and one row pointer a row.
    int64_t GetMemorySize(IncludeObject include) const override;
    int32_t GetPixelFormat() const override;
    // As CBmp::SetSize, then a new row table. After a failure the bitmap is
    // 0 x 0 without a row table.
    void SetSize(int32_t width, int32_t height) override;

    // Every pixel set to the word.
    void Fill(uint32_t pixel);
    // Same size as the source, then its pixels.
    void Assign(const CBmp32& source);

    // -- blits (QvBmp32Draw.cpp) --
    // Draws the source rectangle of this bitmap into the destination
    // rectangle of `destination` (pixel coordinates: pixel x covers x - 0.5
    // to x + 0.5), one to one when the rounded sizes agree, else scaled by
    // nearest neighbour; each pixel combined by the blend mode, `colour`
    // being the constant alpha (mode 4) or the tint (modes 6, 7). Nothing is
    // drawn outside either bitmap or for a mode above 7. Any failure while
    // drawing becomes a CException that names both sizes and rectangles.
    void Draw(CBmp32& destination, const CRectD& destinationRect, const CRectD& sourceRect, uint32_t mode,
              uint32_t colour) const;
    // Maps the source rectangle (whole pixels, right and bottom exclusive)
    // onto the quadrilateral p0 (its top-left corner), p1 (top-right), p2
    // (bottom-right), p3 (bottom-left) of `destination` through a projective
    // transform, nearest neighbour. Modes 3 and 5 throw CException before
    // any pixel changes (unless clipping ended the call first).
    void DrawTransform(CBmp32& destination, const CRectI& sourceRect, const CPoint2D& p0, const CPoint2D& p1,
                       const CPoint2D& p2, const CPoint2D& p3, uint32_t mode, uint32_t colour) const;

    // -- lines, points and circles (QvBmp32Lines.cpp) --
    // Anti-aliased line in 16.16 fixed point, clipped to the bitmap inset by
    // one pixel. True when something was drawn.
    bool DrawLineAA(const CPoint2D& p0, const CPoint2D& p1, uint32_t colour);
    // Lines from each point to the next, and back to the first when closed.
    // One point draws a single pixel only when closed.
    void DrawPolyline(const CPoint2D* points, int32_t count, uint32_t colour, Closed closed);
    // A soft 2 x 2 point, only well inside the bitmap (1 < x < width - 2,
    // 1 < y < height - 2).
    void PlotAA(double x, double y, uint32_t colour);
    // Circle outline of radius r pixels (up to 32768) by the midpoint rule
    // in 16.16 steps, each point a soft 2 x 2 point.
    void DrawCircle(const CPoint2D& centre, double radius, uint32_t colour);

    // -- filled shapes (QvBmp32Polygon.cpp, QvBmp32Rect.cpp) --
    // Fills the closed polygon (pixel coordinates) by the even-odd rule with
    // anti-aliased edges: coverage on a grid eight times finer than the
    // pixels (QvPolygonScan.h), quantised to 57 levels, weights the colour
    // (BlendRowConstAlpha). Nothing for fewer than 3 vertices, a colour of
    // alpha 0 or a non-finite vertex. Pixels inside a row's span that the
    // polygon misses still pass the blend with weight 0.
    void FillPolygon(const CPoint2D* vertices, int32_t count, uint32_t colour);
    // Fills `rect` (pixel coordinates) with `fillColour` and draws a frame
    // `frameWidth` pixels wide centred on its outline in `frameColour`;
    // partly covered pixels are blended by their covered fraction through
    // CoverageCurve. Nothing at all when the inside shrunk by half the frame
    // misses the bitmap, or for non-finite arguments.
    void DrawRect(const CRectD& rect, uint32_t frameColour, uint32_t fillColour, double frameWidth);

private:
    void FreeRowTable();
    // Row path of Draw: rows of the mode's row function.
    void DrawRows(CBmp32& destination, const CRectI& source, const CRectI& target, uint32_t mode,
                  uint32_t colour) const;
    void DrawUnguarded(CBmp32& destination, const CRectD& destinationRect, const CRectD& sourceRect,
                       uint32_t mode, uint32_t colour) const;

    uint32_t* m_pixelBase = nullptr;     // = Bits() after every size change
    uint32_t** m_rowTable = nullptr;     // private heap, height + 1 entries
};

// The 2 x 2 soft point of PlotAA and DrawCircle at 16.16 fixed point (X, Y):
// pixel (X >> 16, Y >> 16) and its right, lower and diagonal neighbours get
// the colour with weights from the fractions. A point whose four pixels are
// not all inside the bitmap draws nothing.
void PlotAA16(CBmp32& bitmap, int32_t x, int32_t y, uint32_t colour);
