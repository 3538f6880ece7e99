// QvEnvironmentLabels.h: the value and name texts of the grid and station
// layers: one line of Windows-1252 text in a font and a 0x00BBGGRR colour
// with a transparent background (the overlays' text output). An empty text
// draws nothing.
//
// Positions are view pixels; a double position is rounded (floor(v + 0.5)).
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "platform/DrawingTypes.h"

#include <cstdint>

class CBmp32;
class CFont;

// Width and cell height of the text in the font.
platform::PixelSize EnvironmentTextExtent(CBmp32& target, const CFont* font, const CStr& text);
// The text's cell with its top-left corner at (x, y).
void DrawEnvironmentText(CBmp32& target, const CFont* font, platform::ColourRef colour, int32_t x, int32_t y,
                         const CStr& text);
// Centred horizontally on the point, its baseline 10 pixels above it.
void DrawEnvironmentValueAbove(CBmp32& target, const CFont* font, platform::ColourRef colour,
                               const CPoint2D& point, const CStr& text);
// The RGB of an ARGB colour as 0x00BBGGRR (alpha ignored).
platform::ColourRef EnvironmentColourRef(uint32_t argb);
