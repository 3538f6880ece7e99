#include "QvLibC/UI/QvLabel.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvFont.h"
#include "platform/TextDrawing.h"

#include <cstdarg>
#include <string_view>

using platform::PixelRect;

namespace {

// Which sides the margin narrows, by alignment.
struct MarginRow {
    bool left, top, right, bottom;
};
constexpr MarginRow kMargins[9] = {
    {true, true, false, false},   // 0 top left
    {true, false, false, false},  // 1 middle left
    {true, false, false, true},   // 2 bottom left
    {false, false, false, false}, // 3 top centre
    {false, false, false, false}, // 4 middle centre
    {false, false, false, false}, // 5 bottom centre
    {false, true, true, false},   // 6 top right
    {false, false, true, false},  // 7 middle right
    {false, false, true, true},   // 8 bottom right
};
constexpr uint32_t kHorizontalFlags[3] = {platform::kDrawTextLeft, platform::kDrawTextCentre,
                                          platform::kDrawTextRight};
constexpr uint32_t kVerticalFlags[3] = {platform::kDrawTextTop, platform::kDrawTextVCentre,
                                        platform::kDrawTextBottom};

PixelRect Narrowed(PixelRect r, int32_t alignment, int32_t margin)
{
    const MarginRow& row = kMargins[alignment];
    if (row.left) r.left += margin;
    if (row.top) r.top += margin;
    if (row.right) r.right -= margin;
    if (row.bottom) r.bottom -= margin;
    return r;
}

} // namespace

CLabel::CLabel(CControl* parent, const CStr& text, CFont* font) : CControl(parent), Text(text), Font(font) {}

void CLabel::Paint(CBmp32* target)
{
    platform::DeviceContext* dc = target->DC();
    if (dc != nullptr) {
        const int32_t alignment = Alignment >= 0 && Alignment <= 8 ? Alignment : 1;
        PixelRect r{0, 0, Width(), Height()};
        if (!Transparent) dc->FillRect(r, BackgroundColour);
        platform::Font* previousFont = dc->SelectFont(Font != nullptr ? Font->Handle() : nullptr);
        const platform::ColourRef previousColour = dc->SetTextColour(Enabled ? TextColour : DisabledTextColour);
        const platform::BackgroundMode previousMode = dc->SetBackgroundMode(platform::BackgroundMode::Transparent);
        const char16_t* wide = Text.WideText();
        const std::u16string_view text = wide != nullptr ? std::u16string_view(wide) : std::u16string_view();
        const uint32_t horizontal = kHorizontalFlags[alignment / 3];
        const uint32_t vertical = kVerticalFlags[alignment % 3];
        r = Narrowed(r, alignment, TextMargin);
        if (WordWrap == 0) {
            platform::DrawText(*dc, text, r,
                               platform::kDrawTextSingleLine | platform::kDrawTextNoPrefix | horizontal | vertical);
        } else if (alignment % 3 == 1) {
            // Vertically centred block: measure, then centre the measured
            // rectangle (and for alignment 4 also horizontally).
            if (!text.empty()) {
                PixelRect measured = r;
                platform::DrawText(*dc, text, measured,
                                   platform::kDrawTextCalcRect | platform::kDrawTextWordBreak |
                                       platform::kDrawTextNoPrefix | horizontal);
                const int32_t top = r.top + (r.Height() + r.top - measured.bottom) / 2;
                PixelRect block{r.left, top, r.right, measured.bottom + top};
                if (alignment == 4) {
                    const int32_t left = r.left + (r.Width() + r.left - measured.right) / 2;
                    block.left = left;
                    block.right = measured.right + left;
                }
                platform::DrawText(*dc, text, block,
                                   platform::kDrawTextWordBreak | platform::kDrawTextNoPrefix | horizontal);
            }
        } else {
            platform::DrawText(*dc, text, r,
                               platform::kDrawTextWordBreak | platform::kDrawTextNoPrefix | horizontal | vertical);
        }
        dc->SetBackgroundMode(previousMode);
        dc->SetTextColour(previousColour);
        dc->SelectFont(previousFont);
    }
    CControl::Paint(target);
}

void SetControlsTextColour(platform::ColourRef colour, ...)
{
    va_list list;
    va_start(list, colour);
    while (CLabel* label = va_arg(list, CLabel*)) {
        label->TextColour = colour;
        label->Invalidate();                          // visible labels in a window only
    }
    va_end(list);
}
