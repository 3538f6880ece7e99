/*
 * Draws one picture in one of three ways: centred at its scaled size, fitted with its proportions
 * kept, or filling the control. LoadFromFile replaces the picture and asks for a repaint; Paint
 * then draws frame and background first, the picture over them and the base control last. Stretch
 * and KeepAspect are read at each paint, so a change to them shows only after the next one.
 */
#include "QvLibC/UI/QvImage.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvPictureDrawing.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <algorithm>
#include <cmath>

CImage::CImage(CControl* parent) : CControl(parent) {}

CImage::CImage(CControl* parent, const CStr& path) : CControl(parent)
{
    LoadFromFile(path);
}

CImage::~CImage() = default;

bool CImage::LoadFromFile(const CStr& path)
{
    m_picture = LoadPicture(path);
    if (m_picture == nullptr) return false;
    Invalidate();
    return true;
}

void CImage::Paint(CBmp32* target)
{
    // A picture stretched over the whole control takes the place of the frame and background,
    // which are then not drawn.
    const bool covered = m_picture != nullptr && Stretch && !KeepAspect;
    platform::DeviceContext* dc = target->DC();
    if (dc != nullptr && !Transparent && !covered) {
        const platform::Pen pen = dc->SetPen(
            platform::Pen{platform::PenStyle::Solid, ScaleX(1), Enabled ? FrameColour : DisabledFrameColour});
        const platform::Brush brush = dc->SetBrush(
            platform::Brush{platform::BrushStyle::Solid, Enabled ? BackgroundColour : DisabledBackgroundColour});
        const int32_t p = ScaleY(1) / 2;
        dc->DrawRectangle(platform::PixelRect{p, p, Width() - p, Height() - p});
        dc->SetBrush(brush);
        dc->SetPen(pen);
    }
    if (m_picture != nullptr) {
        const uint32_t blend = Enabled ? bmBlendAlpha : bmBlendDisabled;
        const platform::PixelPoint o = GetOrigin();
        if (!Stretch) {
            const int32_t pw = ScaledPictureWidth(*m_picture), ph = ScaledPictureHeight(*m_picture);
            // A picture larger than the control gets a negative offset and overhangs both sides
            // equally.
            DrawScaledPicture(*m_picture, *target, o.x + (Width() - pw) / 2, o.y + (Height() - ph) / 2, blend);
        } else if (KeepAspect) {
            // The smaller ratio fits both sides: a 40 x 30 picture in a 100 x 60 control gives
            // min(2.5, 2) = 2, so 80 x 60 with 10 pixels free at left and right.
            const double s = std::min(static_cast<double>(Width()) / m_picture->Width(),
                                      static_cast<double>(Height()) / m_picture->Height());
            const auto dw = static_cast<int32_t>(std::floor(m_picture->Width() * s + 0.5));
            const auto dh = static_cast<int32_t>(std::floor(m_picture->Height() * s + 0.5));
            const int32_t x = o.x + (Width() - dw) / 2, y = o.y + (Height() - dh) / 2;
            DrawPictureInto(*m_picture, *target, x, y, x + dw, y + dh, blend);
        } else {
            DrawPictureInto(*m_picture, *target, o.x, o.y, o.x + Width(), o.y + Height(), blend);
        }
    }
    CControl::Paint(target);
}
