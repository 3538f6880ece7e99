/*
 * Draws text on a bitmap's device context and puts the context's font, text colour and background
 * mode back afterwards. DrawCentredBlock goes through DrawCaption twice, first to measure the
 * wrapped text and then to draw it in a block of that size.
 */
#include "QvLibC/UI/QvTextDrawing.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvFont.h"
#include "platform/TextDrawing.h"

#include <string_view>

int32_t DrawCaption(CBmp32& target, const CStr& text, CFont* font, platform::ColourRef colour,
                    platform::PixelRect& rect, uint32_t flags)
{
    platform::DeviceContext* dc = target.DC();
    // Returns before anything is selected, and leaves `rect` as the caller passed it.
    if (dc == nullptr || text.Length() == 0) return 0;
    platform::Font* previousFont = dc->SelectFont(font != nullptr ? font->Handle() : nullptr);
    const platform::ColourRef previousColour = dc->SetTextColour(colour);
    const platform::BackgroundMode previousMode = dc->SetBackgroundMode(platform::BackgroundMode::Transparent);
    const char16_t* wide = text.WideText();
    const int32_t height = platform::DrawText(*dc, wide != nullptr ? std::u16string_view(wide) : std::u16string_view(),
                                              rect, flags | platform::kDrawTextNoPrefix);
    dc->SetBackgroundMode(previousMode);
    dc->SetTextColour(previousColour);
    dc->SelectFont(previousFont);
    return height;
}

void DrawCentredBlock(CBmp32& target, const CStr& text, CFont* font, platform::ColourRef colour,
                      const platform::PixelRect& rect, uint32_t horizontal, bool centreHorizontally)
{
    if (text.Length() == 0) return;
    // A copy, because measuring overwrites the rectangle it is given.
    platform::PixelRect measured = rect;
    DrawCaption(target, text, font, colour, measured,
                platform::kDrawTextCalcRect | platform::kDrawTextWordBreak | horizontal);
    platform::PixelRect block = rect;
    // Text 40 high in a rectangle from 10 to 110 is drawn from 40 to 80. Taller text makes the
    // difference negative and sticks out at both ends: 120 high gives 0 to 120.
    block.top = rect.top + (rect.Height() - measured.Height()) / 2;
    block.bottom = block.top + measured.Height();
    if (centreHorizontally) {
        block.left = rect.left + (rect.Width() - measured.Width()) / 2;
        block.right = block.left + measured.Width();
    }
    DrawCaption(target, text, font, colour, block, platform::kDrawTextWordBreak | horizontal);
}
