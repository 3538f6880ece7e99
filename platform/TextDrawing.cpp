// TextDrawing.cpp: text layout (prefixes, line breaks, word wrap) and glyph
// drawing into a device context's surface.
//
// Sections: preparing the characters; laying out lines; drawing a line;
// the public calls.
#include "platform/TextDrawing.h"

#include "platform/DeviceContext.h"
#include "platform/Surface.h"
#include "platform/SurfacePixels.h"
#include "platform/Utf16.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

using surface_pixels::WordFromColourRef;

constexpr char32_t kPrefix = u'&';
constexpr char32_t kSpace = u' ';
constexpr char32_t kCarriageReturn = u'\r';
constexpr char32_t kLineFeed = u'\n';

// ---- preparing the characters ------------------------------------------------

// Code points of the text, with the prefix marks taken out: `underlined`
// says which characters followed a single "&".
struct PreparedText {
    std::u32string chars;
    std::vector<bool> underlined;
};

// Walks the code points once. "a&bc" gives "abc" with only b marked; "&&&x" gives "&x" with x
// marked, because a pair is taken before a single mark. Both members grow together: DrawLine looks
// up underlined by the character's index.
PreparedText Prepare(std::u16string_view text, bool prefixes)
{
    PreparedText prepared;
    const std::u32string chars = DecodeUtf16(text);
    bool underlineNext = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (prefixes && chars[i] == kPrefix) {
            if (i + 1 < chars.size() && chars[i + 1] == kPrefix) {
                ++i;                                    // "&&" shows one "&"
            } else {
                underlineNext = true;                   // a last "&" shows nothing
                continue;
            }
        }
        prepared.chars += chars[i];
        prepared.underlined.push_back(std::exchange(underlineNext, false));
    }
    return prepared;
}

// ---- laying out lines ----------------------------------------------------------

struct Line {
    // Half-open index range into the prepared characters. Line breaks and the spaces dropped at a
    // wrap lie between ranges, so they are neither measured nor drawn.
    std::size_t begin = 0;
    std::size_t end = 0;
    int32_t width = 0;
};

// Layout and DrawLine both use the glyph's advance, which keeps measured widths equal to the
// distance the pen moves.
int32_t Advance(const Font& font, char32_t c)
{
    return font.Glyph(c).advance;
}

int32_t MeasureRun(const Font& font, const std::u32string& chars, std::size_t begin, std::size_t end)
{
    // Summed in 64 bits and capped at the end, so a very long run gives the largest int32_t
    // instead of a wrapped, possibly negative width.
    int64_t width = 0;
    for (std::size_t i = begin; i < end; ++i) width += Advance(font, chars[i]);
    return static_cast<int32_t>(std::min<int64_t>(width, std::numeric_limits<int32_t>::max()));
}

// Breaks one paragraph [begin, end) into lines no wider than maxWidth.
void WrapParagraph(const Font& font, const std::u32string& chars, std::size_t begin, std::size_t end,
                   int64_t maxWidth, std::vector<Line>& lines)
{
    // Fills each line greedily. With advances of 10 and maxWidth 50, "ab cd ef" reaches e with
    // width 60 and breakAt 5: the first line is [0, 5), 50 wide, and the next starts at 6.
    std::size_t lineStart = begin;
    for (;;) {
        std::size_t breakAt = std::string::npos;       // first space of the last run after a word
        int64_t width = 0;
        std::size_t i = lineStart;
        bool broken = false;
        for (; i < end; ++i) {
            const char32_t c = chars[i];
            const int32_t advance = Advance(font, c);
            if (c == kSpace) {
                // Only a space straight after a word is recorded, so a line ends at its last word
                // however many spaces follow. Spaces add to the width but never force a break
                // themselves; the next character that isn't a space does.
                if (i > lineStart && chars[i - 1] != kSpace) breakAt = i;
                width += advance;
                continue;
            }
            // The test on i lets the first character of a line through even if it is too wide.
            // Without it a zero or negative maxWidth would produce empty lines forever.
            if (width + advance > maxWidth && i > lineStart) {
                broken = true;
                break;
            }
            width += advance;
        }
        if (!broken) {
            // The paragraph's last line keeps its trailing spaces, and they count in its width;
            // centring and right alignment therefore shift the visible text to the left.
            lines.push_back(Line{lineStart, end, MeasureRun(font, chars, lineStart, end)});
            return;
        }
        // With no recorded space the line stops before the character that didn't fit, and that
        // character starts the next line: "abcd" with advances of 10 and maxWidth 25 becomes "ab"
        // and "cd".
        std::size_t lineEnd = i;                       // a word wider than the line
        std::size_t next = i;
        if (breakAt != std::string::npos) {
            lineEnd = breakAt;
            next = breakAt;
            while (next < end && chars[next] == kSpace) ++next;
        }
        lines.push_back(Line{lineStart, lineEnd, MeasureRun(font, chars, lineStart, lineEnd)});
        if (next >= end) return;
        // Both breakAt and i lie beyond the old lineStart, so every round uses up at least one
        // character and the loop ends.
        lineStart = next;
    }
}

std::vector<Line> LayOut(const Font& font, const std::u32string& chars, int64_t maxWidth, uint32_t format)
{
    std::vector<Line> lines;
    if (chars.empty()) return lines;
    // Carriage returns and line feeds stay in the run here, so they are measured and later drawn
    // through their glyphs like other characters.
    if ((format & kDrawTextSingleLine) != 0) {
        lines.push_back(Line{0, chars.size(), MeasureRun(font, chars, 0, chars.size())});
        return lines;
    }
    std::size_t start = 0;
    // A break that ends the text leaves start at the size, so "a\n" gives one line. "a\n\nb" gives
    // three, the middle one an empty range of width 0 that still takes up a line's height.
    while (start < chars.size()) {
        std::size_t stop = start;
        while (stop < chars.size() && chars[stop] != kCarriageReturn && chars[stop] != kLineFeed) ++stop;
        if ((format & kDrawTextWordBreak) != 0 && stop > start)
            WrapParagraph(font, chars, start, stop, maxWidth, lines);
        else
            lines.push_back(Line{start, stop, MeasureRun(font, chars, start, stop)});
        if (stop >= chars.size()) break;
        // CR LF is one break.
        start = stop + ((chars[stop] == kCarriageReturn && stop + 1 < chars.size() && chars[stop + 1] == kLineFeed) ? 2 : 1);
    }
    return lines;
}

// ---- drawing a line ---------------------------------------------------------------

void BlendGlyph(Surface& surface, const PixelRect& clip, const GlyphImage& glyph, int64_t left, int64_t top,
                uint32_t colourWord)
{
    // Intersects the glyph's box with the clip in 64 bits. A glyph 8 wide at left -3 with the clip
    // starting at 0 gives columns 0 to 4.
    const int64_t x0 = std::max<int64_t>(left, clip.left);
    const int64_t y0 = std::max<int64_t>(top, clip.top);
    const int64_t x1 = std::min<int64_t>(left + glyph.width, clip.right);
    const int64_t y1 = std::min<int64_t>(top + glyph.height, clip.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    // The format is chosen once per glyph, not per pixel; a depth that WithPixelFormat doesn't
    // list draws nothing.
    surface_pixels::WithPixelFormat(surface.BitsPerPixel(), [&](auto format) {
        using Format = decltype(format);
        for (int64_t y = y0; y < y1; ++y) {
            // Coverage has one byte per pixel and glyph.width bytes per row. This skips the rows
            // and columns cut off by the clip: in the case of left -3, reading starts at column 3.
            const uint8_t* coverage = glyph.coverage.data() + (y - top) * glyph.width + (x0 - left);
            uint8_t* p = surface.Row(static_cast<int32_t>(y)) + x0 * Format::kBytes;
            for (int64_t x = x0; x < x1; ++x, ++coverage, p += Format::kBytes) {
                // An uncovered pixel stays exactly as it is; blending it would still clear the
                // fourth byte of a 32-bit pixel.
                if (*coverage == 0) continue;
                Format::Store(p, surface_pixels::BlendCoverage(Format::Load(p), colourWord, *coverage));
            }
        }
    });
}

void FillBar(Surface& surface, const PixelRect& clip, int64_t left, int64_t top, int64_t right, int64_t bottom,
             uint32_t word)
{
    // Clamping before narrowing keeps a coordinate beyond the int32_t range on its own side of the
    // clip; a plain cast could wrap it into view.
    const auto clamp = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    };
    const PixelRect bar = IntersectPixelRects(PixelRect{clamp(left), clamp(top), clamp(right), clamp(bottom)}, clip);
    surface_pixels::FillDeviceRect(surface, bar, word);
}

// Draws chars [line.begin, line.end) with the cell's top-left at device
// (x, y), clipped to `clip` (device).
void DrawLine(const DeviceContext& dc, Surface& surface, const PixelRect& clip, const Font& font,
              const PreparedText& text, const Line& line, int64_t x, int64_t y)
{
    const TextMetrics& metrics = font.Metrics();
    const int64_t baseline = y + metrics.ascent;
    const uint32_t textWord = WordFromColourRef(dc.TextColour());
    // The background goes first, because it would otherwise cover the glyphs. It spans the line's
    // measured width and the full cell height.
    if (dc.GetBackgroundMode() == BackgroundMode::Opaque)
        FillBar(surface, clip, x, y, x + line.width, y + metrics.height, WordFromColourRef(dc.BackgroundColour()));
    int64_t pen = x;
    for (std::size_t i = line.begin; i < line.end; ++i) {
        const GlyphImage& glyph = font.Glyph(text.chars[i]);
        // glyph.top counts upwards from the baseline: with y 10, ascent 12 and glyph.top 9, the
        // baseline is 22 and the image starts at row 13.
        BlendGlyph(surface, clip, glyph, pen + glyph.left, baseline - glyph.top, textWord);
        if (text.underlined[i]) {
            const int64_t top = baseline + font.UnderlineOffset();
            FillBar(surface, clip, pen, top, pen + glyph.advance, top + font.UnderlineThickness(), textWord);
        }
        pen += glyph.advance;
    }
    // The font's own underline and strike-out wait until the loop is done, when pen marks the end
    // of the line; one bar then runs across all characters, spaces included.
    if (metrics.underlined) {
        const int64_t top = baseline + font.UnderlineOffset();
        FillBar(surface, clip, x, top, pen, top + font.UnderlineThickness(), textWord);
    }
    if (metrics.struckOut) {
        const int64_t top = baseline + font.StrikeOutOffset();
        FillBar(surface, clip, x, top, pen, top + font.StrikeOutThickness(), textWord);
    }
}

const Font* FontOf(const DeviceContext& dc)
{
    // The result can still be null if there is no stock font, so each caller tests it before use.
    return dc.SelectedFont() != nullptr ? dc.SelectedFont() : StockFont();
}

} // namespace

// ---- the public calls ---------------------------------------------------------------

int32_t DrawText(DeviceContext& dc, std::u16string_view text, PixelRect& rect, uint32_t format)
{
    const Font* font = FontOf(dc);
    if (font == nullptr) return 0;
    const PreparedText prepared = Prepare(text, (format & kDrawTextNoPrefix) == 0);
    // Widened before subtracting, since the distance between two int32_t edges may not fit in 32
    // bits. It is negative for a reversed rectangle.
    const int64_t maxWidth = int64_t{rect.right} - rect.left;
    const std::vector<Line> lines = LayOut(*font, prepared.chars, maxWidth, format);
    const int32_t lineHeight = font->Metrics().height;
    const int64_t total = static_cast<int64_t>(lines.size()) * lineHeight;
    const auto totalHeight = static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));

    if ((format & kDrawTextCalcRect) != 0) {
        int32_t widest = 0;
        for (const Line& line : lines) widest = std::max(widest, line.width);
        rect.right = static_cast<int32_t>(std::min<int64_t>(int64_t{rect.left} + widest, std::numeric_limits<int32_t>::max()));
        rect.bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{rect.top} + totalHeight, std::numeric_limits<int32_t>::max()));
        return totalHeight;
    }

    int64_t top = rect.top;
    const bool singleLine = (format & kDrawTextSingleLine) != 0;
    const bool placedVertically = singleLine && (format & (kDrawTextVCentre | kDrawTextBottom)) != 0;
    // Bottom wins if both vertical flags are set. Centring a 16-pixel line in a height of 40 gives
    // an offset of 12 and a return value of 28; a line taller than the rectangle starts above it.
    if (singleLine && (format & kDrawTextBottom) != 0) top = int64_t{rect.bottom} - lineHeight;
    else if (singleLine && (format & kDrawTextVCentre) != 0) top = rect.top + (int64_t{rect.bottom} - rect.top - lineHeight) / 2;

    Surface* surface = dc.SelectedSurface();
    if (surface != nullptr) {
        const PixelRect clip = (format & kDrawTextNoClip) != 0 ? dc.ClipBox() : rect;
        // The clip is converted to device coordinates here, while line positions stay logical
        // until the origin is added in the DrawLine call. Both must be in device space there.
        const PixelRect deviceClip = dc.ToClippedDevice(clip);
        const PixelPoint origin = dc.Origin();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            int64_t x = rect.left;
            // Centre wins over right. A line wider than the rectangle gets a negative offset and
            // sticks out on both sides, where the clip cuts it.
            if ((format & kDrawTextCentre) != 0) x = rect.left + (maxWidth - line.width) / 2;
            else if ((format & kDrawTextRight) != 0) x = int64_t{rect.right} - line.width;
            const int64_t y = top + static_cast<int64_t>(i) * lineHeight;
            if (!deviceClip.IsEmpty())
                DrawLine(dc, *surface, deviceClip, *font, prepared, line, x + origin.x, y + origin.y);
        }
    }
    // The clamp gives 0 when the line ends above the rectangle's top. An empty text skips this and
    // returns its total height, 0.
    if (placedVertically && !lines.empty())
        return static_cast<int32_t>(std::clamp<int64_t>(top + lineHeight - rect.top, 0, std::numeric_limits<int32_t>::max()));
    return totalHeight;
}

bool TextOut(DeviceContext& dc, int32_t x, int32_t y, std::u16string_view text)
{
    const Font* font = FontOf(dc);
    if (font == nullptr) return false;
    const PreparedText prepared = Prepare(text, false);
    Surface* surface = dc.SelectedSurface();
    // Having no surface or no characters still counts as success; only a missing font makes the
    // call fail.
    if (surface == nullptr || prepared.chars.empty()) return true;
    const Line line{0, prepared.chars.size(), MeasureRun(*font, prepared.chars, 0, prepared.chars.size())};
    const PixelRect deviceClip = dc.ToClippedDevice(dc.ClipBox());
    if (!deviceClip.IsEmpty())
        DrawLine(dc, *surface, deviceClip, *font, prepared, line, int64_t{x} + dc.Origin().x,
                 int64_t{y} + dc.Origin().y);
    return true;
}

bool GetTextExtent(const DeviceContext& dc, std::u16string_view text, PixelSize& size)
{
    const Font* font = FontOf(dc);
    if (font == nullptr) return false;
    // Prefixes are not processed, so "&" adds its own advance: "&x" measures wider here than
    // DrawText shows it by default, if the font gives "&" a positive advance.
    const std::u32string chars = DecodeUtf16(text);
    size = PixelSize{MeasureRun(*font, chars, 0, chars.size()), font->Metrics().height};
    return true;
}

bool GetTextMetrics(const DeviceContext& dc, TextMetrics& metrics)
{
    const Font* font = FontOf(dc);
    if (font == nullptr) return false;
    // Copied only once a font is found; on failure the caller's metrics keep their old values.
    metrics = font->Metrics();
    return true;
}

} // namespace platform
