// QvBmp.h: the abstract bitmap: pixel memory that the program addresses
// directly and on which the platform draws text and lines through a device
// context (a bitmap section, platform/Surface.h).
//
// Pixel coordinates: pixel (x, y) is centred on the integer point (x, y), y
// down; the whole bitmap covers (-0.5, -0.5) to (width - 0.5, height - 0.5).
// Rows are stored top-down, each padded to 32 bits.
//
// When a bitmap section cannot be had, the process-wide low-memory callback
// may free memory (the chart engine drops tiles) and ask for another try. It
// may run on the user-interface thread or on the tile loader's worker.
//
// A bitmap has no lock: one thread uses it at a time. Its device-context and
// text calls belong to the user-interface thread.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvRectI.h"
#include "platform/DeviceContext.h"
#include "platform/Fonts.h"
#include "platform/Surface.h"

#include <cstdint>
#include <memory>

class CStream;

// Called with the bytes needed -> true when it released memory and the
// allocation should be tried again. Empty: no callback (no retry).
using CBitmapLowMemoryCallback = CCallback<bool(int32_t bytesNeeded)>;

// The record in force; the caller that installs one restores the previous
// record (the main window does, when it is destroyed). Thread-safe.
CBitmapLowMemoryCallback GetBitmapLowMemoryCallback();
CBitmapLowMemoryCallback SetBitmapLowMemoryCallback(CBitmapLowMemoryCallback callback);

// Alpha bytes of a region, on the private heap (CBmp::GetAlpha).
using CAlphaBytes = std::unique_ptr<uint8_t, CMemFreeDeleter>;

enum class KeepDC { No, Yes };
enum class IncludeObject { No, Yes };

class CBmp : public CObject {
public:
    ~CBmp() override;
    CBmp(const CBmp&) = delete;
    CBmp& operator=(const CBmp&) = delete;

    // Size and memory. Width and height in pixels, stride in bytes.
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t Stride() const { return m_stride; }
    // The pixel memory of the bitmap section; null while the bitmap has none.
    uint8_t* Bits() const { return m_bits; }
    // (width x 0.5 - 0.5, height x 0.5 - 0.5): (0, 0) until a size is set.
    const CPoint2D& Centre() const { return m_centre; }
    // sqrt((width / 2)^2 + (height / 2)^2): drawing skips shapes farther
    // than this from the centre.
    double HalfDiagonal() const { return m_halfDiagonal; }
    // The bitmap section (the platform's handle); null without pixels.
    platform::Surface* Handle() const { return m_handle.get(); }
    bool KeepsDC() const { return m_keepDC; }
    int32_t DCCount() const { return m_dcCount; }
    // The memory device context while one exists (DCCreate), else null.
    platform::DeviceContext* DC() const { return m_dc.get(); }

    // Alpha bytes of a rectangle (right and bottom exclusive) clipped to the
    // bitmap, row by row without padding; SetAlpha writes such bytes back
    // into the same clipped rectangle. Used in pairs to keep the alpha of a
    // region across device-context drawing, which clears it.
    virtual CAlphaBytes GetAlpha(const CRectI& rect) const = 0;
    virtual void SetAlpha(const CRectI& rect, CAlphaBytes alpha) = 0;
    // Bytes of pixels (stride x height), plus the object when asked.
    virtual int64_t GetMemorySize(IncludeObject include) const;
    // TPixelFormat number.
    virtual int32_t GetPixelFormat() const = 0;
    // Discards the pixels and makes a new bitmap section of that size;
    // nothing happens when the size is unchanged. A side of 0 gives no
    // pixels. Throws CException "CBmp::SetSize: can't allocate DIB handle"
    // when memory cannot be had even after the low-memory callback gave up;
    // the bitmap is then 0 x 0. A negative side throws without changing
    // anything.
    virtual void SetSize(int32_t width, int32_t height);

    // The 40-byte header (top-down rows, 3780 pixels a metre) of this
    // bitmap's format for a section of width x height. Throws CException
    // "CBmp::InitBitmapInfo: unsupported pixel format" for formats other
    // than 4, 5, 7, 8, 9.
    void InitBitmapInfo(platform::BitmapInfo& info, int32_t width, int32_t height) const;

    // The memory device context with this bitmap selected, made on the first
    // call; each call is paired with one DCRelease, which deletes it with the
    // last pairing. Throws "CBmp::DCCreate: can't create compatible DC" or
    // "CBmp::DCCreate: can't select HBITMAP into DC" (also when the bitmap
    // has no pixels).
    platform::DeviceContext* DCCreate();
    // A release without a DCCreate to pair with does nothing.
    void DCRelease();

    // Copies part of the bitmap unchanged onto `target` at (x, y), through
    // the bitmap's own device context or a temporary one. False when nothing
    // could be copied (no pixels, no context).
    bool BlitToDC(platform::DeviceContext& target, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                  int32_t width, int32_t height);
    // Copies the source rectangle onto the target rectangle (right and
    // bottom exclusive), stretched by nearest neighbour when their sizes
    // differ.
    bool BlitRectToDC(platform::DeviceContext& target, const CRectI& targetRect, const CRectI& sourceRect);

    // Width and cell height of the text (Windows-1252, one character a byte)
    // in `font` (null: the stock font); {0, 0} for an empty text. Throws
    // "CBmp::GetTextExtent: can't get size of text".
    void GetTextExtent(const CStr& text, platform::Font* font, platform::PixelSize& size);
    // Throws "CBmp::GetTextMetrics: can't get text metrics".
    void GetTextMetrics(platform::Font* font, platform::TextMetrics& metrics);

    // -- BMP pictures (QvBmpLoad.cpp; the reader is QvBmpReader.h) --
    // Reads a BMP picture from the stream's position: the bitmap takes the
    // picture's size and its rows, converted into this bitmap's format.
    // Everything a file can be refused for is checked before the bitmap is
    // resized; a refused file leaves the bitmap as it was. A failure while
    // reading rows leaves the new size with the rows read so far. Errors as
    // QvBmpReader.h says, and ErrOutOfMemory when the pixels cannot be had.
    void LoadBmp(CStream& stream, int32_t& error);
    // Opens the file (a device path) read-only, others may read, through a
    // 16,384-byte buffer, and reads it with LoadBmp; the open's error
    // otherwise. The file is closed in every case.
    void LoadBmpFile(const CStr& fileName, int32_t& error);

protected:
    explicit CBmp(KeepDC keepDC) : m_keepDC(keepDC == KeepDC::Yes) {}
    // Throws for a negative side, before a resize changes anything.
    static void CheckSize(int32_t width, int32_t height);
    // SetSize whose new pixels are left unset (not zeroed), for a caller
    // that writes every pixel before anything reads one.
    void SetSizeUnset(int32_t width, int32_t height);

private:
    // Runs `copy(dc)` on the bitmap's own device context while the section
    // is selected there, else on a temporary one; false without pixels or
    // a context.
    template <typename Copy>
    bool WithSectionSelected(Copy copy);
    // Runs `measure(dc)` on the bitmap's device context or on a temporary
    // one, with `font` selected meanwhile; false when no context can be had.
    template <typename Measure>
    bool WithFontSelected(platform::Font* font, Measure measure);
    // The section of SetSize, with the low-memory retries; throws.
    void CreateSection(int32_t width, int32_t height, int64_t bytes);
    void UpdateCentre();

    std::unique_ptr<platform::Surface> m_handle;
    CPoint2D m_centre;
    bool m_keepDC = false;
    platform::SurfaceContent m_newContent = platform::SurfaceContent::Zero;   // of the next section
    int32_t m_dcCount = 0;
    std::unique_ptr<platform::DeviceContext> m_dc;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    double m_halfDiagonal = 0.0;
    uint8_t* m_bits = nullptr;       // owned by m_handle
    int32_t m_width = 0;
};
