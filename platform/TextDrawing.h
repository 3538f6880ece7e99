// TextDrawing.h: measuring and drawing text through a device context.
//
// Texts are UTF-16 (the program converts its Windows-1252 strings with
// CStr::WideText or CodePage.h); surrogate pairs make one character, a lone
// surrogate shows as U+FFFD. Text is drawn with the context's selected font
// (the stock font when none), text colour, background mode and colour, at
// whole-pixel pen positions (advances are rounded per character, no
// kerning, as on the device).
//
// DrawText lays a text out in a rectangle (logical coordinates, right and
// bottom exclusive) under these flags:
//   alignment        left (0), kDrawTextCentre, kDrawTextRight; with
//                    kDrawTextSingleLine also top (0), kDrawTextVCentre,
//                    kDrawTextBottom (the vertical flags need a single line,
//                    as on the device)
//   kDrawTextSingleLine  one line; line breaks are not breaks
//   kDrawTextWordBreak   lines break at spaces to fit the rectangle's width;
//                    a word wider than the rectangle breaks at the last
//                    character that fits (at least one character a line);
//                    the spaces at a break are dropped
//   kDrawTextCalcRect    draws nothing: sets right to left + the widest
//                    line and bottom to top + the text's height
//   kDrawTextNoPrefix    "&" is an ordinary character; without it "&x"
//                    draws x underlined and "&&" draws "&"
//   kDrawTextNoClip      draws beyond the rectangle (still within the clip)
// Without kDrawTextSingleLine, CR LF, LF and CR break lines; a break at the
// very end adds no line. Each line is the font's cell height high.
#pragma once

#include "platform/DrawingTypes.h"
#include "platform/Fonts.h"

#include <cstdint>
#include <string_view>

namespace platform {

class DeviceContext;

constexpr uint32_t kDrawTextLeft = 0x0000;
constexpr uint32_t kDrawTextCentre = 0x0001;
constexpr uint32_t kDrawTextRight = 0x0002;
constexpr uint32_t kDrawTextTop = 0x0000;
constexpr uint32_t kDrawTextVCentre = 0x0004;
constexpr uint32_t kDrawTextBottom = 0x0008;
constexpr uint32_t kDrawTextWordBreak = 0x0010;
constexpr uint32_t kDrawTextSingleLine = 0x0020;
constexpr uint32_t kDrawTextNoClip = 0x0100;
constexpr uint32_t kDrawTextCalcRect = 0x0400;
constexpr uint32_t kDrawTextNoPrefix = 0x0800;

// The height of the laid-out text in pixels (0 for an empty text); with
// kDrawTextVCentre or kDrawTextBottom on a single line, the distance from the
// rectangle's top to the bottom of the drawn line. 0 when the context has no
// usable font (then nothing is drawn and the rectangle is unchanged).
int32_t DrawText(DeviceContext& dc, std::u16string_view text, PixelRect& rect, uint32_t format);

// One line with its cell's top-left at logical (x, y); no prefixes, no
// breaks. An opaque background fills the line's box. False without a font.
bool TextOut(DeviceContext& dc, int32_t x, int32_t y, std::u16string_view text);

// Width (sum of advances) and height (cell) of one line of text, measured
// without a maximum width; {0, cell} for an empty text. False without a font.
bool GetTextExtent(const DeviceContext& dc, std::u16string_view text, PixelSize& size);

// The metrics of the selected font. False without a font.
bool GetTextMetrics(const DeviceContext& dc, TextMetrics& metrics);

} // namespace platform
