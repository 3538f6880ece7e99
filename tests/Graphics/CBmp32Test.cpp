// CBmp32Test.cpp: sizes and row table, the bitmap section and its retries,
// alpha regions, fill and copy, device contexts, copies to a device context
// and text measuring.
#include "QvLibC/Graphics/QvBmp32.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Graphics/QvPixelFormat.h"
#include "platform/TextDrawing.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ScopedHeapRefusal.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Installs a low-memory callback for the test's lifetime and counts calls.
class ScopedLowMemoryCallback {
public:
    // The installed callback is bound to this very object, so the object has to outlive every
    // bitmap allocation it is meant to observe and must not move.
    explicit ScopedLowMemoryCallback(bool answer) : m_answer(answer)
    {
        using Callback = CBitmapLowMemoryCallback;
        // Installing returns the callback that was there before, which is kept for the destructor.
        // Instances therefore nest correctly only when they are destroyed in reverse order of
        // creation, as scoped locals are.
        m_previous = SetBitmapLowMemoryCallback(Callback::Bind<&ScopedLowMemoryCallback::OnLowMemory>(*this));
    }
    ~ScopedLowMemoryCallback() { SetBitmapLowMemoryCallback(m_previous); }
    // A copy would restore the previous callback a second time, while the installed one stayed
    // bound to the original object.
    ScopedLowMemoryCallback(const ScopedLowMemoryCallback&) = delete;
    ScopedLowMemoryCallback& operator=(const ScopedLowMemoryCallback&) = delete;

    int calls = 0;
    // Size in bytes passed to the latest call; stays 0 until the first one.
    int32_t lastBytes = 0;

private:
    // Answering true asks for another attempt at the allocation and false gives up: the tests
    // below see three calls and a success for true, one call and an exception for false.
    bool OnLowMemory(int32_t bytes)
    {
        ++calls;
        lastBytes = bytes;
        return m_answer;
    }
    bool m_answer;
    CBitmapLowMemoryCallback m_previous;
};

TEST(CBmp32, ZeroByZeroHasNothing)
{
    CBmp32 bmp(0, 0);
    EXPECT_EQ(bmp.Handle(), nullptr);
    EXPECT_EQ(bmp.Bits(), nullptr);
    EXPECT_FALSE(bmp.HasRowTable());
    EXPECT_EQ(bmp.Centre().x, 0.0);                 // unchanged size: nothing computed
    EXPECT_EQ(bmp.Centre().y, 0.0);
    EXPECT_EQ(bmp.GetPixelFormat(), pfARGB8888);
}

TEST(CBmp32, ZeroWidthHasNullRows)
{
    // Begins at 0 x 0 so that SetSize(0, 5) is a real change of size. The height alone is enough
    // to get a row table, although there are no pixels for it to point to.
    CBmp32 bmp(0, 0);
    bmp.SetSize(0, 5);
    EXPECT_EQ(bmp.Handle(), nullptr);
    EXPECT_EQ(bmp.Bits(), nullptr);
    ASSERT_TRUE(bmp.HasRowTable());
    for (int32_t i = 0; i <= 5; ++i) EXPECT_EQ(bmp.Row(i), nullptr) << i;
    // The centre is ((width - 1) / 2, (height - 1) / 2), here (-0.5, 2), because pixel centres lie
    // on whole coordinates. The half diagonal uses the full sides instead: sqrt(0 + 2.5 * 2.5) =
    // 2.5.
    EXPECT_EQ(bmp.Centre().x, -0.5);
    EXPECT_EQ(bmp.Centre().y, 2.0);
    EXPECT_EQ(bmp.HalfDiagonal(), 2.5);
    // Nothing draws into it.
    bmp.Fill(0xFFFFFFFFu);
    EXPECT_FALSE(bmp.DrawLineAA({0, 0}, {3, 3}, 0xFFFFFFFFu));
}

TEST(CBmp32, RowTablePointsIntoThePixels)
{
    CBmp32 bmp(5, 3);
    ASSERT_NE(bmp.Bits(), nullptr);
    EXPECT_EQ(bmp.Stride(), 20);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(bmp.PixelBase()), bmp.Bits());
    // The loop runs to i = height on purpose: the table has one more entry than there are rows,
    // pointing just past the last pixel. Here Row(3) is PixelBase() + 15.
    for (int32_t i = 0; i <= 3; ++i) EXPECT_EQ(bmp.Row(i), bmp.PixelBase() + 5 * i) << i;
    EXPECT_EQ(bmp.Centre().x, 2.0);
    EXPECT_EQ(bmp.Centre().y, 1.0);
    EXPECT_DOUBLE_EQ(bmp.HalfDiagonal(), std::sqrt(2.5 * 2.5 + 1.5 * 1.5));
    // With pixel centres on whole coordinates, the bitmap's area reaches half a pixel beyond the
    // first and last centres: -0.5 to 5 - 0.5 across and -0.5 to 3 - 0.5 down.
    const CRectD r = bmp.GetPixelRect();
    EXPECT_EQ(r.left, -0.5);
    EXPECT_EQ(r.top, -0.5);
    EXPECT_EQ(r.right, 4.5);
    EXPECT_EQ(r.bottom, 2.5);
}

TEST(CBmp32, SameSizeKeepsPixelsAndContext)
{
    CBmp32 bmp(4, 3, KeepDC::Yes);
    bmp.Fill(0x12345678u);
    platform::DeviceContext* dc = bmp.DC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(bmp.DCCount(), 1);
    // Comparing addresses as well as contents shows that the section was kept, not replaced by
    // another one holding the same pixels.
    uint32_t* pixels = bmp.PixelBase();
    bmp.SetSize(4, 3);
    EXPECT_EQ(bmp.DC(), dc);
    EXPECT_EQ(bmp.DCCount(), 1);
    EXPECT_EQ(bmp.PixelBase(), pixels);
    EXPECT_EQ(bmp.Row(2)[3], 0x12345678u);
}

TEST(CBmp32, KeptContextFollowsEveryResize)
{
    CBmp32 bmp(4, 3, KeepDC::Yes);
    bmp.SetSize(6, 2);
    ASSERT_NE(bmp.DC(), nullptr);
    EXPECT_EQ(bmp.DCCount(), 1);
    // A resize makes a new section, so the kept context must have the new one selected; a count of
    // 1 alone would not reveal a stale selection.
    EXPECT_EQ(bmp.DC()->SelectedSurface(), bmp.Handle());
    bmp.SetSize(0, 2);                               // no pixels: no context
    EXPECT_EQ(bmp.DC(), nullptr);
    EXPECT_EQ(bmp.DCCount(), 0);
    // The wish to keep a context survives a size without pixels: the context returns as soon as
    // there is something to select.
    bmp.SetSize(3, 3);
    EXPECT_EQ(bmp.DCCount(), 1);
}

TEST(CBmp32, SectionRetriedWhileTheCallbackFreesMemory)
{
    ScopedLowMemoryCallback callback(true);
    // Each refusal leads to one callback call, and the answer true to one more attempt, so the
    // fourth attempt succeeds. The refusal is set up before the constructor runs because the
    // constructor allocates the section.
    ScopedHeapRefusal refusal(3);                    // the section is refused three times
    CBmp32 bmp(8, 4);
    EXPECT_EQ(callback.calls, 3);
    EXPECT_EQ(callback.lastBytes, 8 * 4 * 4);
    EXPECT_NE(bmp.Bits(), nullptr);
    EXPECT_EQ(bmp.Width(), 8);
}

TEST(CBmp32, FailedSectionLeavesAnEmptyBitmap)
{
    struct Row { const char* name; bool installCallback; int expectedCalls; };
    constexpr Row kRows[] = {
        {"no_callback", false, 0},
        {"callback_gives_up", true, 1},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Optional, so that the first row runs with no callback installed by this test; the
        // object's destructor puts the previous one back at the end of each row.
        std::optional<ScopedLowMemoryCallback> callback;
        if (row.installCallback) callback.emplace(false);
        // Built before the refusal begins, so the failing resize starts from a working bitmap with
        // pixels and a kept context.
        CBmp32 bmp(4, 4, KeepDC::Yes);
        bmp.Fill(0xFFFFFFFFu);
        {
            // The inner scope ends the refusal before the bitmap is used again; only the 16 x 16
            // section is meant to fail.
            ScopedHeapRefusal refusal(1);
            EXPECT_EQ(ExceptionMessageOf([&] { bmp.SetSize(16, 16); }), "CBmp::SetSize: can't allocate DIB handle");
        }
        if (callback) {
            EXPECT_EQ(callback->calls, row.expectedCalls);
        }
        // The old 4 x 4 picture is not kept after a failure: size, section, row table and context
        // are all gone, and drawing calls have to cope with that state.
        EXPECT_EQ(bmp.Width(), 0);
        EXPECT_EQ(bmp.Height(), 0);
        EXPECT_EQ(bmp.Bits(), nullptr);
        EXPECT_EQ(bmp.Handle(), nullptr);
        EXPECT_FALSE(bmp.HasRowTable());
        EXPECT_EQ(bmp.DC(), nullptr);
        EXPECT_FALSE(bmp.DrawLineAA({1, 1}, {3, 3}, 0xFFFFFFFFu));
        bmp.Fill(0);
        bmp.SetSize(2, 2);                           // usable again
        // The failure dropped the context but not the setting, so the next successful resize
        // creates one again.
        EXPECT_EQ(bmp.DCCount(), 1);
        bmp.Fill(0xFF00FF00u);
        EXPECT_EQ(bmp.Row(1)[1], 0xFF00FF00u);
    }
}

TEST(CBmp32, NegativeSizeThrowsAndChangesNothing)
{
    CBmp32 bmp(3, 3);
    // The size is checked before anything is released, so unlike a failed allocation this
    // exception leaves the bitmap as it was.
    EXPECT_EQ(ExceptionMessageOf([&] { bmp.SetSize(-1, 3); }), "CBmp::SetSize: negative size");
    EXPECT_EQ(bmp.Width(), 3);
    EXPECT_TRUE(bmp.HasRowTable());
}

TEST(CBmp32, AlphaOfAPartlyOutsideRectangleRoundTrips)
{
    CBmp32 bmp(5, 4);
    // Each alpha value names its pixel as 10 * y + x, so column 2 of row 3 holds 32 and a
    // misplaced byte can be recognised.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) bmp.Row(y)[x] = (static_cast<uint32_t>(10 * y + x) << 24) | 0x00ABCDEFu;
    const CRectI rect{-2, 1, 3, 10};                 // overlaps columns 0..2, rows 1..3
    // The result holds only the overlap with the bitmap, packed row by row with no gaps: 3 columns
    // by 3 rows give 9 bytes, the first from pixel (0, 1).
    CAlphaBytes alpha = bmp.GetAlpha(rect);
    const uint8_t expected[] = {10, 11, 12, 20, 21, 22, 30, 31, 32};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(alpha.get()[i], expected[i]) << i;

    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) bmp.Row(y)[x] = 0x00ABCDEFu;        // alpha lost
    // The bytes carry no position, so SetAlpha must get the same rectangle and a bitmap of the
    // same size to clip to the same 3 x 3 pixels. The buffer is handed over and must not be used
    // afterwards.
    bmp.SetAlpha(rect, std::move(alpha));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const bool inside = x <= 2 && y >= 1;
            const uint32_t a = inside ? static_cast<uint32_t>(10 * y + x) : 0u;
            EXPECT_EQ(bmp.Row(y)[x], (a << 24) | 0x00ABCDEFu);
        }
}

TEST(CBmp32, AlphaOfARectangleOutsideIsEmpty)
{
    CBmp32 bmp(3, 3);
    bmp.Fill(0x80000000u);
    CAlphaBytes alpha = bmp.GetAlpha(CRectI{5, 5, 9, 9});
    // No overlap still gives a non-null buffer, so the usual save and restore pair needs no
    // special case.
    ASSERT_NE(alpha, nullptr);
    bmp.SetAlpha(CRectI{5, 5, 9, 9}, std::move(alpha));
    EXPECT_EQ(bmp.Row(2)[2], 0x80000000u);
}

TEST(CBmp32, FillReachesEveryPixel)
{
    // The sizes include 1 and the neighbours of 8 in both directions, where a fill working in
    // blocks or by doubling would leave out a remainder.
    for (int32_t height : {1, 2, 3, 5, 8, 9, 17}) {
        for (int32_t width : {1, 7, 8, 9, 17}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            CBmp32 bmp(width, height);
            bmp.Fill(0xC0FFEE11u);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) ASSERT_EQ(bmp.Row(y)[x], 0xC0FFEE11u) << x << "," << y;
        }
    }
}

TEST(CBmp32, AssignCopiesSizeAndPixels)
{
    CBmp32 source(3, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) source.Row(y)[x] = static_cast<uint32_t>(y * 3 + x);
    // Starts larger than the source, so Assign has to shrink it, not merely overwrite the pixels.
    CBmp32 copy(7, 7);
    copy.Assign(source);
    ASSERT_EQ(copy.Width(), 3);
    ASSERT_EQ(copy.Height(), 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(copy.Row(y)[x], static_cast<uint32_t>(y * 3 + x));
}

TEST(CBmp32, MemorySizeCountsRowPointers)
{
    CBmp32 bmp(3, 2);
    // Each of the 2 rows counts 3 * 4 = 12 bytes of pixels and a fixed 4 for its row pointer, 32
    // in total. The 4 does not follow the pointer size of the build, and the table's extra end
    // entry is not counted.
    EXPECT_EQ(bmp.GetMemorySize(IncludeObject::No), 2 * (12 + 4));
    EXPECT_EQ(bmp.GetMemorySize(IncludeObject::Yes), 2 * (12 + 4) + static_cast<int64_t>(sizeof(CBmp32)));
}

// A bitmap of another format, to see the header table and its refusal.
class CFormatBmp : public CBmp {
public:
    // The base is constructed without a size because the format is known only through the virtual
    // GetPixelFormat, which cannot reach this class until the base constructor has finished.
    explicit CFormatBmp(int32_t format) : CBmp(KeepDC::No), m_format(format) {}
    CAlphaBytes GetAlpha(const CRectI&) const override { return nullptr; }
    void SetAlpha(const CRectI&, CAlphaBytes) override {}
    int32_t GetPixelFormat() const override { return m_format; }

private:
    int32_t m_format;
};

TEST(CBmp, InitBitmapInfoByFormat)
{
    struct Row { int32_t format; uint16_t bitCount; uint32_t imageSize; };
    constexpr Row kRows[] = {
        {pfRGB555, 16, 3 * 2 * 2}, {pfARGB1555, 16, 3 * 2 * 2}, {pfRGB888, 24, 3 * 2 * 3},
        {pfXRGB8888, 32, 3 * 2 * 4}, {pfARGB8888, 32, 3 * 2 * 4},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.format);
        CFormatBmp bmp(row.format);
        platform::BitmapInfo info;
        // Set to a non-zero value first, so that the 0 expected below proves InitBitmapInfo wrote
        // the field.
        info.firstColour = 0xFFFFFFFFu;
        bmp.InitBitmapInfo(info, 3, 2);
        EXPECT_EQ(info.header.size, 40u);
        EXPECT_EQ(info.header.width, 3);
        // A negative height means a top-down bitmap: row 0 comes first in memory, which is the
        // order the row table relies on.
        EXPECT_EQ(info.header.height, -2);
        EXPECT_EQ(info.header.planes, 1);
        EXPECT_EQ(info.header.bitCount, row.bitCount);
        EXPECT_EQ(info.header.compression, 0u);
        // The image size is the plain product without row padding: at 24 bits, 3 * 2 * 3 = 18,
        // though a row of 9 bytes would be padded to 12 in a section.
        EXPECT_EQ(info.header.imageSize, row.imageSize);
        // 3780 pixels a metre is 96 dots an inch: 96 / 0.0254 = 3779.5, rounded up.
        EXPECT_EQ(info.header.xPixelsPerMetre, 3780);
        EXPECT_EQ(info.header.yPixelsPerMetre, 3780);
        EXPECT_EQ(info.header.coloursUsed, 0u);
        EXPECT_EQ(info.header.coloursImportant, 0u);
        EXPECT_EQ(info.firstColour, 0u);
        // A bitmap of a section format gets a section of that depth.
        bmp.SetSize(3, 2);
        ASSERT_NE(bmp.Handle(), nullptr);
        EXPECT_EQ(bmp.Handle()->BitsPerPixel(), row.bitCount);
    }
    for (int32_t format : {int32_t{pfIndexed1}, int32_t{pfIndexed2}, int32_t{pfIndexed4}, int32_t{pfIndexed8},
                           int32_t{pfRGB565}, 10, -1}) {
        SCOPED_TRACE(format);
        CFormatBmp bmp(format);
        platform::BitmapInfo info;
        EXPECT_EQ(ExceptionMessageOf([&] { bmp.InitBitmapInfo(info, 3, 2); }),
                  "CBmp::InitBitmapInfo: unsupported pixel format");
        // SetSize builds its header through InitBitmapInfo, so an unsupported format surfaces
        // there with the same message and the bitmap stays empty.
        EXPECT_EQ(ExceptionMessageOf([&] { bmp.SetSize(3, 2); }), "CBmp::InitBitmapInfo: unsupported pixel format");
        EXPECT_EQ(bmp.Width(), 0);
    }
}

TEST(CBmp, ContextsArePairedAndCounted)
{
    CBmp32 bmp(4, 4);
    EXPECT_EQ(bmp.DC(), nullptr);
    platform::DeviceContext* first = bmp.DCCreate();
    platform::DeviceContext* second = bmp.DCCreate();
    // A second DCCreate shares the existing context and only raises the count; the context goes
    // away with the release that brings the count back to 0.
    EXPECT_EQ(first, second);
    EXPECT_EQ(bmp.DCCount(), 2);
    EXPECT_EQ(first->SelectedSurface(), bmp.Handle());
    bmp.DCRelease();
    EXPECT_EQ(bmp.DC(), first);
    bmp.DCRelease();
    EXPECT_EQ(bmp.DC(), nullptr);
    bmp.DCRelease();                                 // unpaired: nothing
    EXPECT_EQ(bmp.DCCount(), 0);

    CBmp32 empty(0, 0);
    EXPECT_EQ(ExceptionMessageOf([&] { empty.DCCreate(); }), "CBmp::DCCreate: can't select HBITMAP into DC");
    // A failed DCCreate is not counted, so the caller owes no DCRelease for it.
    EXPECT_EQ(empty.DCCount(), 0);
}

TEST(CBmp, ContextDrawingClearsAlphaThatGetAlphaRestores)
{
    CBmp32 bmp(6, 4);
    bmp.Fill(0xFF202020u);
    const CRectI region{0, 0, 6, 4};
    // The alpha has to be saved before drawing, since drawing through the context overwrites it.
    CAlphaBytes saved = bmp.GetAlpha(region);
    platform::DeviceContext* dc = bmp.DCCreate();
    dc->FillRect(platform::PixelRect{1, 1, 3, 3}, platform::MakeColourRef(255, 0, 0));
    bmp.DCRelease();
    EXPECT_EQ(bmp.Row(1)[1], 0x00FF0000u);           // the graphics interface wrote alpha 0
    bmp.SetAlpha(region, std::move(saved));
    // SetAlpha replaces only the top byte, so the newly drawn red 00FF0000 becomes FFFF0000 and
    // keeps its colour.
    EXPECT_EQ(bmp.Row(1)[1], 0xFFFF0000u);
    EXPECT_EQ(bmp.Row(0)[0], 0xFF202020u);
}

TEST(CBmp, BlitsWithOwnOrTemporaryContext)
{
    for (KeepDC keep : {KeepDC::No, KeepDC::Yes}) {
        SCOPED_TRACE(keep == KeepDC::Yes ? "own context" : "temporary context");
        CBmp32 bmp(3, 2, keep);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) bmp.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(16 * y + x);
        TestSurface target(8, 8);
        // Target position (4, 5), source position (1, 0), size 2 x 2. Target pixel (5, 6)
        // therefore comes from source (2, 1), value 0x12.
        EXPECT_TRUE(bmp.BlitToDC(*target.dc, 4, 5, 1, 0, 2, 2));
        EXPECT_EQ(target.Pixel(4, 5), 0xFF000001u);
        EXPECT_EQ(target.Pixel(5, 6), 0xFF000012u);
        EXPECT_EQ(target.Pixel(3, 5), 0u);
        // One check serves both cases: with a kept context the bitmap stays selected in it,
        // otherwise both sides are null.
        EXPECT_EQ(bmp.Handle()->SelectedInto(), bmp.DC());   // a temporary context let go

        // 3 x 2 stretched onto 6 x 4: each pixel a 2 x 2 block.
        EXPECT_TRUE(bmp.BlitRectToDC(*target.dc, CRectI{0, 0, 6, 4}, CRectI{0, 0, 3, 2}));
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(target.Pixel(x, y), bmp.Row(y / 2)[x / 2]) << x << "," << y;
        // Rectangles of one size copy one to one.
        EXPECT_TRUE(bmp.BlitRectToDC(*target.dc, CRectI{6, 0, 8, 2}, CRectI{1, 0, 3, 2}));
        EXPECT_EQ(target.Pixel(6, 0), 0xFF000001u);
        EXPECT_EQ(target.Pixel(7, 1), 0xFF000012u);
        EXPECT_EQ(bmp.Handle()->SelectedInto(), bmp.DC());
    }
    CBmp32 empty(0, 0);
    TestSurface target(2, 2);
    EXPECT_FALSE(empty.BlitToDC(*target.dc, 0, 0, 0, 0, 1, 1));
    EXPECT_FALSE(empty.BlitRectToDC(*target.dc, CRectI{0, 0, 2, 2}, CRectI{0, 0, 1, 1}));
    // Equal sizes take the one-to-one copy and unequal ones the stretch, so both ways are tried
    // without a bitmap.
    EXPECT_FALSE(empty.BlitRectToDC(*target.dc, CRectI{0, 0, 1, 1}, CRectI{0, 0, 1, 1}));
}

TEST(CBmp, TextExtentOfProgramTexts)
{
    platform::LogicalFont record;
    record.faceName = u"DejaVu Sans";
    record.height = 27;
    const auto font = platform::CreateFontFromRecord(record);
    ASSERT_NE(font, nullptr);
    for (KeepDC keep : {KeepDC::No, KeepDC::Yes}) {
        // Without a kept context the width is 0, so there is no section either: measuring text
        // must not depend on the bitmap having pixels.
        CBmp32 bmp(keep == KeepDC::Yes ? 4 : 0, 4, keep);
        // Non-zero at the start, so a call that left the size untouched would fail the checks.
        platform::PixelSize size{7, 7};
        bmp.GetTextExtent(CStr(""), font.get(), size);
        EXPECT_EQ(size.cx, 0);
        EXPECT_EQ(size.cy, 0);
        // "45°N" in the program's bytes: the degree sign is one character.
        bmp.GetTextExtent(CStr("45\xB0N"), font.get(), size);
        // The width is the plain sum of the glyph advances, with no kerning. Looking up 0xB0 as
        // one glyph shows that the byte was converted to a single character.
        EXPECT_EQ(size.cx, font->Glyph(U'4').advance + font->Glyph(U'5').advance + font->Glyph(0xB0).advance +
                               font->Glyph(U'N').advance);
        EXPECT_EQ(size.cy, 27);
        platform::TextMetrics metrics;
        bmp.GetTextMetrics(font.get(), metrics);
        EXPECT_EQ(metrics.height, 27);
        if (bmp.DC() != nullptr) {
            EXPECT_EQ(bmp.DC()->SelectedFont(), nullptr);   // previous font back
        }
    }
}

} // namespace
