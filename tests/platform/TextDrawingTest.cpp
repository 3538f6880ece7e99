// TextDrawingTest.cpp: DrawText's flags, TextOut, extents and metrics.
//
// Expected sizes are built from GetTextExtent of the pieces a layout must
// produce, so the rows pin the layout rules, not a font's advances.
#include "platform/TextDrawing.h"

#include "platform/DeviceContext.h"
#include "platform/Surface.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::PixelRect;

// The alpha byte takes part in comparisons. Text drawing clears it, so a touched pixel differs
// from this value even where its colour stays white.
constexpr uint32_t kBackground = 0xFFFFFFFFu;     // opaque white

// A test surface with a 16-pixel font selected and a white background, plus helpers that measure
// text and find what was drawn. The canvas owns the font while the device context is handed a
// plain pointer to it, so the two belong together for as long as text is drawn.
struct TextCanvas : TestSurface {
    TextCanvas(int32_t width, int32_t height) : TestSurface(width, height)
    {
        platform::LogicalFont record;
        record.faceName = u"DejaVu Sans";
        record.height = 16;
        font = platform::CreateFontFromRecord(record);
        dc->SelectFont(font.get());
        // With a transparent background the glyphs alone change pixels, so Ink() measures letters.
        // An opaque one would fill the whole line box.
        dc->SetBackgroundMode(platform::BackgroundMode::Transparent);
        Clear();
    }
    void Clear() { FillWords(kBackground); }
    // Box of all changed pixels, empty when none changed.
    PixelRect Ink()
    {
        // Starts inside out, with left and top at the far edges and right and bottom at 0, so the
        // first changed pixel sets all four sides. Right and bottom are exclusive: a single pixel
        // at (3, 4) gives {3, 4, 4, 5}.
        PixelRect box{surface->Width(), surface->Height(), 0, 0};
        for (int32_t y = 0; y < surface->Height(); ++y)
            for (int32_t x = 0; x < surface->Width(); ++x)
                if (Pixel(x, y) != kBackground) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        // With no changed pixel the box is still inside out, so a default rectangle is returned in
        // place of those starting values.
        return box.IsEmpty() ? PixelRect{} : box;
    }
    // Measures with whatever font is selected in the device context at the time. The check is
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    int32_t Width(const std::u16string& text)
    {
        platform::PixelSize size;
        EXPECT_TRUE(platform::GetTextExtent(*dc, text, size));
        return size.cx;
    }
    // Asks the canvas's own font, not the selected one, so it stops matching the drawing once a
    // test selects another font.
    int32_t LineHeight() const { return font->Metrics().height; }

    std::unique_ptr<platform::Font> font;
};

// Flags shared by the measuring tests: calculate without drawing, wrap at words, and leave
// ampersands as they are.
constexpr uint32_t kCalcWrap = platform::kDrawTextCalcRect | platform::kDrawTextWordBreak | platform::kDrawTextNoPrefix;

TEST(DrawText, CalculateRectangleTable)
{
    TextCanvas canvas(200, 100);
    const int32_t h = canvas.LineHeight();
    struct Row {
        const char* name;
        std::u16string text;
        int32_t rectWidth;
        uint32_t flags;
        int32_t lines;                  // expected height = lines x h
        std::u16string widest;          // the line that sets the width
    };
    // Two pixels of slack let "alpha beta" fit on a line while a third word must wrap.
    const int32_t fitsTwoWords = canvas.Width(u"alpha beta") + 2;
    // In the four-line row "\r\n", "\n" and "\r" each count as one break. A break at the very end
    // starts no further line, but two in a row leave an empty one, and empty text has no lines and
    // so a height of 0. The first row's rectangle is far narrower than its text, which shows that
    // a single line widens it.
    const Row rows[] = {
        {"single_line", u"Hello world", 10, platform::kDrawTextCalcRect | platform::kDrawTextSingleLine, 1,
         u"Hello world"},
        {"word_break_at_spaces", u"alpha beta gamma", fitsTwoWords, kCalcWrap, 2, u"alpha beta"},
        {"spaces_at_the_break_dropped", u"alpha beta    gamma", fitsTwoWords, kCalcWrap, 2, u"alpha beta"},
        {"everything_fits", u"alpha beta", 200, kCalcWrap, 1, u"alpha beta"},
        {"line_breaks_without_word_break", u"one\r\ntwo\nthree\rfour",
         200, platform::kDrawTextCalcRect | platform::kDrawTextNoPrefix, 4, u"three"},
        {"break_at_the_end_adds_no_line", u"one\n", 200, kCalcWrap, 1, u"one"},
        {"empty_line_between_breaks", u"one\n\non", 200, kCalcWrap, 3, u"one"},
        {"single_line_ignores_breaks", u"one\ntwo", 200,
         platform::kDrawTextCalcRect | platform::kDrawTextSingleLine | platform::kDrawTextNoPrefix, 1, u"one\ntwo"},
        {"empty_text", u"", 200, kCalcWrap, 0, u""},
        {"prefix_hides_ampersand", u"&File", 200, platform::kDrawTextCalcRect | platform::kDrawTextSingleLine, 1,
         u"File"},
        {"double_ampersand_shows_one", u"A&&B", 200, platform::kDrawTextCalcRect | platform::kDrawTextSingleLine, 1,
         u"A&B"},
        {"no_prefix_keeps_ampersand", u"&File", 200,
         platform::kDrawTextCalcRect | platform::kDrawTextSingleLine | platform::kDrawTextNoPrefix, 1, u"&File"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        canvas.Clear();
        // The rectangle starts away from the origin, so a result that forgot to add left or top
        // would show. Its bottom of 90 has to be replaced too: two lines of 16 pixels give 20 + 32
        // = 52.
        PixelRect rect{10, 20, 10 + row.rectWidth, 90};
        const int32_t height = platform::DrawText(*canvas.dc, row.text, rect, row.flags);
        EXPECT_EQ(height, row.lines * h);
        EXPECT_EQ(rect.left, 10);
        EXPECT_EQ(rect.top, 20);
        // The right edge follows the widest line and not the width passed in: it shrinks when the
        // text is narrower and grows when a single line is wider.
        EXPECT_EQ(rect.right, 10 + canvas.Width(row.widest));
        EXPECT_EQ(rect.bottom, 20 + row.lines * h);
        EXPECT_TRUE(canvas.Ink().IsEmpty());                 // calculate-only draws nothing
    }
}

TEST(DrawText, LongWordBreaksAtTheWidth)
{
    TextCanvas canvas(200, 100);
    // Exactly the width of four letters, so this also pins that a line as wide as the rectangle
    // still fits.
    const int32_t width = canvas.Width(u"abcd");
    PixelRect rect{0, 0, width, 100};
    const int32_t height = platform::DrawText(*canvas.dc, u"abcdefghij", rect, kCalcWrap);
    EXPECT_EQ(height, 3 * canvas.LineHeight());             // "abcd", "efgh", "ij"
    EXPECT_EQ(rect.right, width);
    // Even a rectangle narrower than one letter takes one letter a line.
    PixelRect narrow{0, 0, 1, 100};
    // Taking at least one letter per line is what keeps the layout moving forward when nothing
    // fits.
    EXPECT_EQ(platform::DrawText(*canvas.dc, u"abc", narrow, kCalcWrap), 3 * canvas.LineHeight());
}

TEST(DrawText, PlacementTable)
{
    TextCanvas canvas(200, 100);
    const int32_t h = canvas.LineHeight();
    const std::u16string text = u"Mix";
    const int32_t w = canvas.Width(text);
    // 160 pixels wide and 80 high; the expected positions in the rows are worked out from these
    // two sizes.
    const PixelRect box{20, 10, 180, 90};
    struct Row {
        const char* name;
        uint32_t flags;
        int32_t lineLeft;          // where the line's pen starts
        int32_t lineTop;           // where its cell starts
        // The return value runs from the top of the rectangle to the bottom of the text, not just
        // over the text. With 16-pixel lines, vertical centring gives (80 - 16) / 2 + 16 = 48, and
        // bottom alignment gives the full 80.
        int32_t result;
    };
    const uint32_t single = platform::kDrawTextSingleLine | platform::kDrawTextNoPrefix;
    const Row rows[] = {
        {"left_top", single, 20, 10, h},
        {"right", single | platform::kDrawTextRight, 180 - w, 10, h},
        {"centre", single | platform::kDrawTextCentre, 20 + (160 - w) / 2, 10, h},
        {"vertical_centre", single | platform::kDrawTextVCentre, 20, 10 + (80 - h) / 2, (80 - h) / 2 + h},
        {"bottom", single | platform::kDrawTextBottom, 20, 90 - h, 80},
        {"vertical_flags_need_single_line", platform::kDrawTextVCentre | platform::kDrawTextNoPrefix, 20, 10, h},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        canvas.Clear();
        // A fresh copy for each row, because DrawText takes the rectangle by reference and the
        // checks below compare it with the original.
        PixelRect rect = box;
        EXPECT_EQ(platform::DrawText(*canvas.dc, text, rect, row.flags), row.result);
        const PixelRect ink = canvas.Ink();
        ASSERT_FALSE(ink.IsEmpty());
        // Ink lies within the line's cell and starts near its pen position.
        EXPECT_GE(ink.left, row.lineLeft);
        // A glyph may begin slightly right of its pen position, so the checks allow two pixels
        // here and one past the measured width on the right.
        EXPECT_LE(ink.left, row.lineLeft + 2);
        EXPECT_LE(ink.right, row.lineLeft + w + 1);
        EXPECT_GE(ink.top, row.lineTop);
        EXPECT_LE(ink.bottom, row.lineTop + h);
        EXPECT_EQ(rect.left, box.left);                       // drawing leaves the rectangle
        EXPECT_EQ(rect.bottom, box.bottom);
    }
}

TEST(DrawText, ClipsToTheRectangleUnlessNoClip)
{
    TextCanvas canvas(200, 60);
    const uint32_t flags = platform::kDrawTextSingleLine | platform::kDrawTextNoPrefix;
    PixelRect rect{10, 10, 20, 40};                           // far narrower than the text
    platform::DrawText(*canvas.dc, u"Wide text here", rect, flags);
    PixelRect ink = canvas.Ink();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 20);
    canvas.Clear();
    // Same text and rectangle as before; the extra flag is the one difference, so ink well past
    // the right edge of 20 comes from it.
    platform::DrawText(*canvas.dc, u"Wide text here", rect, flags | platform::kDrawTextNoClip);
    ink = canvas.Ink();
    EXPECT_GT(ink.right, 40);
}

TEST(DrawText, WordBreakDrawsEachLineBelowTheLast)
{
    TextCanvas canvas(200, 100);
    const int32_t h = canvas.LineHeight();
    // The same width as in the measuring table, so the break falls before "gamma" here too, this
    // time with real drawing.
    PixelRect rect{0, 0, canvas.Width(u"alpha beta") + 2, 100};
    EXPECT_EQ(platform::DrawText(*canvas.dc, u"alpha beta gamma", rect, platform::kDrawTextWordBreak), 2 * h);
    const PixelRect ink = canvas.Ink();
    // The bottom of the ink is exclusive, so a value above h means that at least one pixel in row
    // h or lower was drawn.
    EXPECT_GT(ink.bottom, h);                                  // a second line
    EXPECT_LE(ink.bottom, 2 * h);
    // "gamma" starts at the left edge again: no leading space drawn.
    bool inkOnSecondLineStart = false;
    // Looks at the first four columns of the second line's rows. If the space at the break were
    // drawn, "gamma" would be pushed right by that space's advance.
    for (int32_t y = h; y < 2 * h; ++y)
        for (int32_t x = 0; x < 4; ++x) inkOnSecondLineStart = inkOnSecondLineStart || canvas.Pixel(x, y) != kBackground;
    EXPECT_TRUE(inkOnSecondLineStart);
}

TEST(DrawText, AmpersandShownWithNoPrefix)
{
    TextCanvas canvas(100, 40);
    PixelRect rect{0, 0, 100, 40};
    platform::DrawText(*canvas.dc, u"&", rect, platform::kDrawTextSingleLine | platform::kDrawTextNoPrefix);
    EXPECT_FALSE(canvas.Ink().IsEmpty());
    canvas.Clear();
    // Set again because DrawText may write to the rectangle it is given.
    rect = PixelRect{0, 0, 100, 40};
    platform::DrawText(*canvas.dc, u"&", rect, platform::kDrawTextSingleLine);
    EXPECT_TRUE(canvas.Ink().IsEmpty());                       // a lone prefix shows nothing
}

TEST(DrawText, PrefixUnderlinesTheNextLetter)
{
    TextCanvas canvas(100, 40);
    PixelRect rect{0, 0, 100, 40};
    // "i" has nothing below the baseline, so any lower ink must be the bar. The equal tops show
    // that the letter itself did not move.
    platform::DrawText(*canvas.dc, u"&i", rect, platform::kDrawTextSingleLine);
    const PixelRect withLine = canvas.Ink();
    canvas.Clear();
    rect = PixelRect{0, 0, 100, 40};
    platform::DrawText(*canvas.dc, u"i", rect, platform::kDrawTextSingleLine);
    const PixelRect plain = canvas.Ink();
    EXPECT_GT(withLine.bottom, plain.bottom);                  // the bar below the baseline
    EXPECT_EQ(withLine.top, plain.top);
}

TEST(DrawText, TextColourAndAlphaByte)
{
    TextCanvas canvas(60, 50);
    platform::LogicalFont record;
    record.faceName = u"DejaVu Sans";
    // Large enough for the stems of "H" to cover whole pixels; at small sizes there might be just
    // blended edges and no pure text colour to count.
    record.height = 40;
    const auto large = platform::CreateFontFromRecord(record);
    // Takes the place of the canvas's font, so the new font has to live until the drawing is done.
    canvas.dc->SelectFont(large.get());
    canvas.dc->SetTextColour(platform::MakeColourRef(255, 0, 0));
    PixelRect rect{0, 0, 60, 50};
    platform::DrawText(*canvas.dc, u"H", rect, platform::kDrawTextSingleLine);
    int32_t solid = 0;
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            const uint32_t p = canvas.Pixel(x, y);
            if (p == kBackground) continue;
            EXPECT_EQ(p >> 24, 0u);                            // drawing clears the alpha byte
            // Blending red over white leaves red at 255 at any coverage, while green and blue go
            // from 255 down to 0. A fully covered pixel is therefore 0x00FF0000.
            EXPECT_EQ((p >> 16) & 0xFF, 0xFFu);                // red stays full, green and blue fall
            if (p == 0x00FF0000u) ++solid;
        }
    EXPECT_GT(solid, 10);                                      // the stems are fully covered
}

TEST(DrawText, OpaqueBackgroundFillsTheLineBox)
{
    TextCanvas canvas(100, 40);
    canvas.dc->SetBackgroundMode(platform::BackgroundMode::Opaque);
    canvas.dc->SetBackgroundColour(platform::MakeColourRef(0, 0, 255));
    // The fill covers the measured width and the full line height, so the box can be checked
    // exactly: 16-pixel lines run from row 6 up to row 22.
    platform::TextOut(*canvas.dc, 5, 6, u"ab");
    const PixelRect ink = canvas.Ink();
    EXPECT_EQ(ink.left, 5);
    EXPECT_EQ(ink.top, 6);
    EXPECT_EQ(ink.right, 5 + canvas.Width(u"ab"));
    EXPECT_EQ(ink.bottom, 6 + canvas.LineHeight());
}

TEST(TextExtent, SumsAdvancesAndReportsTheCell)
{
    // A tiny surface is enough, since measuring draws nothing.
    TextCanvas canvas(10, 10);
    platform::PixelSize size;
    ASSERT_TRUE(platform::GetTextExtent(*canvas.dc, u"", size));
    EXPECT_EQ(size.cx, 0);
    ASSERT_TRUE(platform::GetTextExtent(*canvas.dc, u"ab", size));
    // The width is the plain sum of the two advances, with no adjustment between the pair of
    // letters.
    EXPECT_EQ(size.cx, canvas.font->Glyph(U'a').advance + canvas.font->Glyph(U'b').advance);
    EXPECT_EQ(size.cy, 16);
    platform::TextMetrics metrics;
    ASSERT_TRUE(platform::GetTextMetrics(*canvas.dc, metrics));
    EXPECT_EQ(metrics.height, 16);
    // Without a selected font the stock font answers.
    canvas.dc->SelectFont(nullptr);
    ASSERT_TRUE(platform::GetTextMetrics(*canvas.dc, metrics));
    EXPECT_EQ(metrics.height, 16);
}

TEST(TextExtent, SurrogatePairIsOneCharacter)
{
    TextCanvas canvas(10, 10);
    platform::PixelSize pair;
    platform::PixelSize lone;
    // In UTF-16 this character is the two units D835 DC00. Measured unit by unit it would come out
    // as two replacement characters.
    ASSERT_TRUE(platform::GetTextExtent(*canvas.dc, u"\U0001D400", pair));      // one character
    ASSERT_TRUE(platform::GetTextExtent(*canvas.dc, std::u16string(1, char16_t{0xD835}), lone));
    EXPECT_EQ(lone.cx, canvas.font->Glyph(0xFFFD).advance);
    EXPECT_EQ(pair.cx, canvas.font->Glyph(0x1D400).advance);
}

} // namespace
