// QvButton.h: the push button: a face, an optional picture (a BMP file,
// designed for the reference screen and scaled), an optional icon on the
// picture's bottom-right corner, and a caption. Every button is a two-state
// toggle: each click moves State 1 -> 2 -> 1; a second caption or a second
// picture shows the state. A picture that cannot be loaded leaves its slot
// empty and the caption shows in its place.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/UI/QvControl.h"

#include <cstdint>
#include <memory>

class CFont;

class CButton : public CControl {
public:
    CButton(CControl* parent, const CStr& caption, CFont* font);
    // The two-caption form: state 2 shows the second caption.
    CButton(CControl* parent, const CStr& caption, const CStr& secondCaption, CFont* font);
    ~CButton() override;

    // Each replaces its picture; false (slot empty) when the file cannot be read.
    bool LoadBitmap(const CStr& path);
    bool LoadToggledBitmap(const CStr& path);
    bool LoadIcon(const CStr& path);
    void SetCaption(const CStr& text);

    void PenDown(int32_t x, int32_t y) override;
    void PenUp(int32_t x, int32_t y) override;
    void Click(int32_t x, int32_t y) override;
    void Paint(CBmp32* target) override;

    const CStr& Caption() const { return m_caption; }
    const CStr& SecondCaption() const { return m_secondCaption; }
    CBmp32* Picture() const { return m_normal[0].get(); }

    int32_t PicturePlacement = 0;              // 0 above the caption, else left of it
    int32_t CaptionAlignment = 4;
    CFont* Font = nullptr;                     // borrowed
    int32_t Margin;
    int32_t State = 1;
    int32_t CornerRadius = 0;
    bool FillWhenPressed = true;
    bool FillWhenNotPressed = false;
    bool MultiLineCaption = true;
    platform::ColourRef FaceColour = 0xEBEBEB;
    platform::ColourRef PressedFaceColour = 0xFDC8B7;
    platform::ColourRef FrameColour = 0;
    platform::ColourRef PressedFrameColour = 0;
    platform::ColourRef DisabledFrameColour = 0xC0C0C0;
    platform::ColourRef TextColour = 0;
    platform::ColourRef DisabledTextColour = 0xC0C0C0;

private:
    // Invalidates when pressing changes what is drawn.
    void InvalidateForPress();
    void PaintFace(CBmp32& target, bool enabled);
    void PaintCaption(CBmp32& target, const CStr& text, platform::ColourRef colour, bool hasPicture,
                      int32_t pictureWidth, int32_t pictureHeight);

    CStr m_caption;
    CStr m_secondCaption;
    // Index 0: state 1, index 1: state 2. Only the normal pictures and the
    // icon have loaders; the pressed and disabled slots stay empty here.
    std::unique_ptr<CBmp32> m_disabled[2];
    std::unique_ptr<CBmp32> m_pressed[2];
    std::unique_ptr<CBmp32> m_normal[2];
    std::unique_ptr<CBmp32> m_icon;
};
