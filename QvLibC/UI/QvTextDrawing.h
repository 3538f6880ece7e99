// QvTextDrawing.h: captions of the toolkit's controls drawn on a bitmap's
// device context: the font selected, a colour, a transparent background and
// no prefix processing, all put back afterwards. Rectangles in the control's
// coordinates (the paint traversal set the origin).
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "platform/DrawingTypes.h"

#include <cstdint>

class CBmp32;
class CFont;

// DrawText with the flags given (kDrawTextNoPrefix is added); returns the
// text height DrawText gives. With kDrawTextCalcRect `rect` receives the
// measured rectangle and nothing is drawn.
int32_t DrawCaption(CBmp32& target, const CStr& text, CFont* font, platform::ColourRef colour,
                    platform::PixelRect& rect, uint32_t flags);

// A word-wrapped text centred vertically in `rect` (and horizontally too
// when `centreHorizontally`), drawn with the horizontal flag given.
void DrawCentredBlock(CBmp32& target, const CStr& text, CFont* font, platform::ColourRef colour,
                      const platform::PixelRect& rect, uint32_t horizontal, bool centreHorizontally);
