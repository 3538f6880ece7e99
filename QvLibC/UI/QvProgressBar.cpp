/*
 * Paints the background over the whole control, then the filled part over it, then whatever the
 * base class paints.
 */
#include "QvLibC/UI/QvProgressBar.h"

#include "QvLibC/Graphics/QvBmp32.h"

int32_t CProgressBar::FilledWidth() const
{
    if (Maximum == Minimum) return Width();
    // Position 25 of 0 .. 100 on a 200-pixel bar fills 50 pixels.
    return static_cast<int32_t>((int64_t{Position} - Minimum) * Width() / (int64_t{Maximum} - Minimum));
}

void CProgressBar::Paint(CBmp32* target)
{
    if (platform::DeviceContext* dc = target->DC()) {
        dc->FillRect(platform::PixelRect{0, 0, Width(), Height()}, BackgroundColour);
        dc->FillRect(platform::PixelRect{0, 0, FilledWidth(), Height()}, BarColour);   // clipped to the control
    }
    CControl::Paint(target);
}
