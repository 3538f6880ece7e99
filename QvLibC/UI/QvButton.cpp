/*
 * Draws a button made of a face, a picture with an optional icon, and a caption, and switches it
 * between two looks by clicks. Click moves State between 1 and 2; Paint turns State, Pressed and
 * Enabled into a choice of picture, caption and colours. It draws the face first, then picture and
 * icon, then the caption, whose place depends on the picture's scaled size. The pen and click
 * handlers also run their CControl versions and ask for a repaint through Invalidate.
 */
#include "QvLibC/UI/QvButton.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvPictureDrawing.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "QvLibC/UI/QvTextDrawing.h"
#include "platform/TextDrawing.h"

using platform::PixelRect;

namespace {

// Both tables are indexed by the column and row that PaintCaption splits from CaptionAlignment.
constexpr uint32_t kHorizontal[3] = {platform::kDrawTextLeft, platform::kDrawTextCentre, platform::kDrawTextRight};
constexpr uint32_t kVertical[3] = {platform::kDrawTextTop, platform::kDrawTextVCentre, platform::kDrawTextBottom};

bool Replace(std::unique_ptr<CBmp32>& slot, const CStr& path)
{
    // The slot is overwritten before the test, so a failed load leaves it empty and the former
    // picture is gone.
    slot = LoadPicture(path);
    return slot != nullptr;
}

} // namespace

CButton::CButton(CControl* parent, const CStr& caption, CFont* font)
    : CControl(parent), Font(font), Margin(ScaleX(2)), m_caption(caption)
{
}

CButton::CButton(CControl* parent, const CStr& caption, const CStr& secondCaption, CFont* font)
    : CControl(parent), Font(font), Margin(ScaleX(2)), m_caption(caption), m_secondCaption(secondCaption)
{
}

CButton::~CButton() = default;

bool CButton::LoadBitmap(const CStr& path)
{
    return Replace(m_normal[0], path);
}

bool CButton::LoadToggledBitmap(const CStr& path)
{
    return Replace(m_normal[1], path);
}

bool CButton::LoadIcon(const CStr& path)
{
    return Replace(m_icon, path);
}

void CButton::SetCaption(const CStr& text)
{
    m_caption = text;
    Invalidate();
}

void CButton::InvalidateForPress()
{
    if (m_pressed[0] != nullptr || FillWhenPressed || !Transparent) Invalidate();
}

void CButton::PenDown(int32_t x, int32_t y)
{
    CControl::PenDown(x, y);
    InvalidateForPress();
}

void CButton::PenUp(int32_t x, int32_t y)
{
    CControl::PenUp(x, y);
    InvalidateForPress();
}

void CButton::Click(int32_t x, int32_t y)
{
    // State 2 selects the second look; 1 becomes 2 and any other value becomes 1. It changes
    // before CControl::Click, so code run from there already sees the new state.
    State = State == 1 ? 2 : 1;
    CControl::Click(x, y);
    if (m_normal[1] != nullptr || m_secondCaption.Length() > 0) Invalidate();
}

void CButton::PaintFace(CBmp32& target, bool enabled)
{
    platform::DeviceContext* dc = target.DC();
    if (dc == nullptr) return;
    // A transparent button gets a face only in the press state whose fill flag is set.
    const bool drawFace = !Transparent || (Pressed && FillWhenPressed) || (!Pressed && FillWhenNotPressed);
    if (!drawFace) return;
    // The pressed colour wins over the disabled one, and the fill below does not depend on the
    // enabled state at all.
    const platform::ColourRef frame = Pressed ? PressedFrameColour : (enabled ? FrameColour : DisabledFrameColour);
    const platform::Pen previousPen = dc->SetPen(platform::Pen{platform::PenStyle::Solid, ScaleX(1), frame});
    const platform::Brush previousBrush =
        dc->SetBrush(platform::Brush{platform::BrushStyle::Solid, Pressed ? PressedFaceColour : FaceColour});
    const int32_t p = ScaleY(1) / 2;
    if (Transparent && CornerRadius > 0) dc->DrawRoundRect(PixelRect{p, p, Width(), Height()}, CornerRadius, CornerRadius);
    else dc->DrawRectangle(PixelRect{p, p, Width() - p, Height() - p});
    dc->SetBrush(previousBrush);
    dc->SetPen(previousPen);
}

void CButton::PaintCaption(CBmp32& target, const CStr& text, platform::ColourRef colour, bool hasPicture,
                           int32_t pictureWidth, int32_t pictureHeight)
{
    if (Font == nullptr || text.Length() == 0) return;
    const uint32_t wrap = MultiLineCaption ? platform::kDrawTextWordBreak : platform::kDrawTextSingleLine;
    if (hasPicture && PicturePlacement == 0) {
        // The caption starts where the picture ends: with a margin of 4 and a picture 32 high, at
        // 36.
        PixelRect r{0, Margin + pictureHeight, Width(), Height()};
        DrawCaption(target, text, Font, colour, r, platform::kDrawTextCentre | wrap);
        return;
    }
    if (hasPicture) {
        // One margin lies left of the picture and one between it and the text: 32 wide with a
        // margin of 4 starts the text at 40.
        const PixelRect r{pictureWidth + 2 * Margin, 0, Width(), Height()};
        if (MultiLineCaption) {
            DrawCentredBlock(target, text, Font, colour, r, platform::kDrawTextLeft, false);
        } else {
            PixelRect line = r;
            DrawCaption(target, text, Font, colour, line, platform::kDrawTextSingleLine | platform::kDrawTextVCentre);
        }
        return;
    }
    // Codes 0 to 8 run down the columns: 5 is column 1, row 2, the bottom centre. Anything outside
    // the range becomes 4, the middle.
    const int32_t alignment = CaptionAlignment >= 0 && CaptionAlignment <= 8 ? CaptionAlignment : 4;
    const int32_t column = alignment / 3, row = alignment % 3;
    PixelRect r{0, 0, Width(), Height()};
    if (column == 0) r.left += Margin;
    if (column == 2) r.right -= Margin;
    if (column != 1 && row == 0) r.top += Margin;
    if (column != 1 && row == 2) r.bottom -= Margin;
    if (!MultiLineCaption) {
        DrawCaption(target, text, Font, colour, r, platform::kDrawTextSingleLine | kHorizontal[column] | kVertical[row]);
    } else if (row == 1) {
        DrawCentredBlock(target, text, Font, colour, r, kHorizontal[column], column == 1);
    } else {
        DrawCaption(target, text, Font, colour, r, platform::kDrawTextWordBreak | kHorizontal[column]);
    }
}

void CButton::Paint(CBmp32* target)
{
    const int32_t state = State == 2 ? 1 : 0;
    // Falls back to the first slot when the second look has no picture of its own; null when both
    // are empty.
    auto pick = [&](const std::unique_ptr<CBmp32>(&slots)[2]) {
        return slots[state] != nullptr ? slots[state].get() : slots[0].get();
    };
    const CStr& text = state == 1 && m_secondCaption.Length() > 0 ? m_secondCaption : m_caption;
    CBmp32* picture = Pressed && pick(m_pressed) != nullptr ? pick(m_pressed) : pick(m_normal);
    // Tested last, so a disabled picture wins over a pressed one.
    if (!Enabled && pick(m_disabled) != nullptr) picture = pick(m_disabled);
    const uint32_t blend = Enabled ? bmBlendAlpha : bmBlendDisabled;
    PaintFace(*target, Enabled);
    // Both stay 0 without a picture, and PaintCaption then does not use them.
    int32_t pw = 0, ph = 0;
    if (picture != nullptr) {
        const platform::PixelPoint o = GetOrigin();
        pw = ScaledPictureWidth(*picture);
        ph = ScaledPictureHeight(*picture);
        // Starts with the picture at the left, centred in height. Without text it is centred both
        // ways: 40 wide in a width of 100 begins at 30.
        int32_t x = o.x + Margin, y = o.y + (Height() - ph) / 2;
        if (text.Length() == 0) {
            x = o.x + (Width() - pw) / 2;
        } else if (PicturePlacement == 0) {
            x = o.x + (Width() - pw) / 2;
            y = o.y + Margin;
        }
        DrawScaledPicture(*picture, *target, x, y, blend);
        if (m_icon != nullptr) {
            const int32_t iw = ScaledPictureWidth(*m_icon), ih = ScaledPictureHeight(*m_icon);
            // The icon straddles the picture's right edge and shares its bottom: a picture from 30
            // to 70 and an icon 16 wide give 62 to 78.
            const int32_t left = x + pw - iw / 2, bottom = y + ph;
            DrawPictureInto(*m_icon, *target, left, bottom - ih, left + iw, bottom, blend);
        }
    }
    PaintCaption(*target, text, Enabled ? TextColour : DisabledTextColour, picture != nullptr, pw, ph);
    CControl::Paint(target);
}
