// QvCheckBox.h: a box picture followed by a caption. A tap on the box area
// (x < box width + 2 x margin) toggles Value (1 from 0, else 0) and reports
// changed = true; a tap on the caption reports changed = false and leaves
// the value. The three pictures (unchecked, checked, third state) are
// borrowed from the form; the unchecked one sets the box width.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/UI/QvControl.h"

#include <cstdint>

class CCheckBox;
class CFont;

using CCheckBoxHandler = void (*)(CControl* form, CCheckBox* box, int32_t x, int32_t y, bool changed);

class CCheckBox : public CControl {
public:
    // Without a parent: a flow panel or the form attaches it.
    CCheckBox(const CStr& caption, CFont* font, CBmp32* unchecked, CBmp32* checked, CBmp32* thirdState);

    void PenDown(int32_t x, int32_t y) override;
    void PenUp(int32_t x, int32_t y) override;
    void Click(int32_t x, int32_t y) override;
    void Paint(CBmp32* target) override;

    // Box width (the unchecked picture's scaled width; 0 without one).
    int32_t BoxWidth() const;

    CStr Caption;
    CFont* Font = nullptr;
    CBmp32* Pictures[3] = {nullptr, nullptr, nullptr};
    int32_t Margin;
    int32_t Value = 0;
    bool MultiLineCaption = false;
    CCheckBoxHandler OnCheck = nullptr;
    platform::ColourRef BackgroundColour = 0xFFFFFF;
    platform::ColourRef PressedFrameFillColour = 0xFFFFFF;
    platform::ColourRef PressedFramePenColour = 0;
    platform::ColourRef TextColour = 0;
    platform::ColourRef DisabledTextColour = 0xC0C0C0;
    bool ShowPressedFrame = false;

private:
    bool InBox(int32_t x) const { return x < BoxWidth() + 2 * Margin; }
};
