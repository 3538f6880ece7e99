// QvLabel.h: static text: one text in one font in the control's rectangle,
// in one of nine alignments (3 x column + row; column 0 left, 1 centre,
// 2 right; row 0 top, 1 middle, 2 bottom), on one line or word-wrapped,
// with an optional solid background and a text margin (pixels). The title
// of every form is one. Owners set the members directly (then Invalidate).
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/UI/QvControl.h"

#include <cstdint>

class CFont;

class CLabel : public CControl {
public:
    // The font is borrowed: it must outlive the label.
    CLabel(CControl* parent, const CStr& text, CFont* font);

    void Paint(CBmp32* target) override;
    // The text becomes a copy of `text` unless it already reads so; the
    // label is invalidated either way.
    void SetText(const CStr& text);

    CStr Text;
    CFont* Font = nullptr;
    uint8_t WordWrap = 0;
    int32_t Alignment = 1;                          // middle left
    int32_t TextMargin = 0;                         // pixels
    platform::ColourRef BackgroundColour = 0xFFFFFF;
    platform::ColourRef TextColour = 0;
    platform::ColourRef DisabledTextColour = 0xC0C0C0;
};

// Sets each label's text colour and invalidates the visible ones in a
// window; a null-terminated list of CLabel pointers.
void SetControlsTextColour(platform::ColourRef colour, ...);
