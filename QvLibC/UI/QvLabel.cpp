/*
 * Paints a text in one of nine alignments, over a solid background unless the label is
 * transparent. Paint splits the alignment into a column and a row, which pick the drawing flags,
 * narrows the rectangle by the margin and then chooses between a single line, a centred block and
 * plain word wrapping. The members are read afresh at each paint, so setting one directly needs an
 * Invalidate to show.
 */
#include "QvLibC/UI/QvLabel.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvTextDrawing.h"
#include "platform/TextDrawing.h"

#include <cstdarg>

using platform::PixelRect;

namespace {

// Which sides the margin narrows, by alignment.
struct MarginRow {
    bool left, top, right, bottom;
};
// The margin applies only to the edges the text leans on, so the whole centre column ignores it,
// even at top and bottom.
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
    // The alignment indexes the table unchecked; Paint has already limited it to 0 to 8.
    const MarginRow& row = kMargins[alignment];
    if (row.left) r.left += margin;
    if (row.top) r.top += margin;
    if (row.right) r.right -= margin;
    if (row.bottom) r.bottom -= margin;
    return r;
}

} // namespace

CLabel::CLabel(CControl* parent, const CStr& text, CFont* font) : CControl(parent), Text(text), Font(font) {}

void CLabel::SetText(const CStr& text)
{
    if (!(Text == text)) Text = text;
    Invalidate();
}

void CLabel::Paint(CBmp32* target)
{
    // Any value out of range becomes 1, middle left, before it reaches the tables.
    const int32_t alignment = Alignment >= 0 && Alignment <= 8 ? Alignment : 1;
    PixelRect r{0, 0, Width(), Height()};
    // Filled before the margin is taken off, so the background covers the margin too.
    if (platform::DeviceContext* dc = target->DC(); dc != nullptr && !Transparent) dc->FillRect(r, BackgroundColour);
    const platform::ColourRef colour = Enabled ? TextColour : DisabledTextColour;
    // Alignment 7, for example, is column 7 / 3 = 2 and row 7 % 3 = 1: right and middle.
    const uint32_t horizontal = kHorizontalFlags[alignment / 3];
    const uint32_t vertical = kVerticalFlags[alignment % 3];
    r = Narrowed(r, alignment, TextMargin);
    if (WordWrap == 0) {
        DrawCaption(*target, Text, Font, colour, r, platform::kDrawTextSingleLine | horizontal | vertical);
    } else if (alignment % 3 == 1) {
        // Vertically centred as a block (alignment 4 also horizontally),
        // each line placed by the column's flag.
        DrawCentredBlock(*target, Text, Font, colour, r, horizontal, alignment == 4);
    } else {
        DrawCaption(*target, Text, Font, colour, r, platform::kDrawTextWordBreak | horizontal | vertical);
    }
    CControl::Paint(target);
}

void SetControlsTextColour(platform::ColourRef colour, ...)
{
    va_list list;
    va_start(list, colour);
    // The first null pointer ends the loop, so a null label in mid-list hides those after it, and
    // a list without one is read past its end.
    while (CLabel* label = va_arg(list, CLabel*)) {
        label->TextColour = colour;
        label->Invalidate();                          // visible labels in a window only
    }
    va_end(list);
}
