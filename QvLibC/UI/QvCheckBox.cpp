/*
 * Draws a box picture with a caption beside it and turns taps into changes of a value. The
 * unchecked picture's scaled width plus a margin on each side divides box from caption, and the
 * pen, click and paint code all work from that sum. Pen events go through the CControl base first,
 * which updates Pressed. Paint then builds the picture, colours and frame from Value, Enabled and
 * Pressed.
 */
#include "QvLibC/UI/QvCheckBox.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvPictureDrawing.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "QvLibC/UI/QvTextDrawing.h"
#include "platform/TextDrawing.h"

using platform::PixelRect;

CCheckBox::CCheckBox(const CStr& caption, CFont* font, CBmp32* unchecked, CBmp32* checked, CBmp32* thirdState)
    : CControl(nullptr), Caption(caption), Font(font), Pictures{unchecked, checked, thirdState}, Margin(ScaleX(2))
{
}

int32_t CCheckBox::BoxWidth() const
{
    return Pictures[0] != nullptr ? ScaledPictureWidth(*Pictures[0]) : 0;
}

void CCheckBox::PenDown(int32_t x, int32_t y)
{
    CControl::PenDown(x, y);
    if (!InBox(x)) Invalidate();
}

void CCheckBox::PenUp(int32_t x, int32_t y)
{
    CControl::PenUp(x, y);
    if (!(x <= BoxWidth() + 2 * Margin)) Invalidate();
}

void CCheckBox::Click(int32_t x, int32_t y)
{
    bool changed = false;
    if (InBox(x)) {
        // A Value of 2 also becomes 0, so a tap leaves the third state and cannot bring it back.
        Value = Value == 0 ? 1 : 0;
        changed = true;
    }
    // The handler runs after Value has changed and before OnClick. It must leave the box alive,
    // because Click and Invalidate still use it.
    if (OnCheck != nullptr) OnCheck(GetOwnerForm(), this, x, y, changed);
    CControl::Click(x, y);
    Invalidate();
}

void CCheckBox::Paint(CBmp32* target)
{
    // A Value outside 0 to 2 draws no picture, but the caption keeps its place, since its offset
    // depends on Pictures[0] alone.
    CBmp32* picture = Value >= 0 && Value <= 2 ? Pictures[Value] : nullptr;
    const platform::ColourRef colour = Enabled ? TextColour : DisabledTextColour;
    const uint32_t blend = Enabled ? bmBlendAlpha : bmBlendDisabled;
    platform::DeviceContext* dc = target->DC();
    if (dc != nullptr && !Transparent) dc->FillRect(PixelRect{0, 0, Width(), Height()}, BackgroundColour);
    // With a scaled box width of 20 and a Margin of 2, the pressed frame starts at 24 and the
    // caption at 26; without an unchecked picture both start at 0.
    int32_t t = Pictures[0] != nullptr ? BoxWidth() + 2 * Margin : 0;
    if (dc != nullptr && Pressed && ShowPressedFrame) {
        const int32_t p = ScaleY(1) / 2;
        const platform::Pen pen = dc->SetPen(platform::Pen{platform::PenStyle::Solid, ScaleX(1), PressedFramePenColour});
        const platform::Brush brush = dc->SetBrush(platform::Brush{platform::BrushStyle::Solid, PressedFrameFillColour});
        dc->DrawRectangle(PixelRect{t + p, p, Width() - p, Height() - p});
        dc->SetBrush(brush);
        dc->SetPen(pen);
    }
    if (picture != nullptr) {
        const platform::PixelPoint o = GetOrigin();
        DrawScaledPicture(*picture, *target, o.x + Margin, o.y + (Height() - ScaledPictureHeight(*picture)) / 2, blend);
    }
    if (Pictures[0] != nullptr) t += Margin;
    if (Font != nullptr) {
        PixelRect r{t, 0, Width(), Height()};
        if (MultiLineCaption) DrawCentredBlock(*target, Caption, Font, colour, r, platform::kDrawTextLeft, false);
        else DrawCaption(*target, Caption, Font, colour, r, platform::kDrawTextSingleLine | platform::kDrawTextVCentre);
    }
    CControl::Paint(target);
}
