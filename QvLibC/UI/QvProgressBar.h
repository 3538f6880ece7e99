// QvProgressBar.h: a horizontal bar filled in proportion to Position between
// Minimum and Maximum: (position - minimum) x width / (maximum - minimum),
// truncated; full when minimum = maximum. The owner sets the members and
// invalidates.
#pragma once

#include "QvLibC/UI/QvControl.h"

#include <cstdint>

class CProgressBar : public CControl {
public:
    explicit CProgressBar(CControl* parent) : CControl(parent) {}
    void Paint(CBmp32* target) override;
    // Pixels filled for the current values.
    int32_t FilledWidth() const;

    int32_t Minimum = 0;
    int32_t Maximum = 100;
    int32_t Position = 0;
    platform::ColourRef BackgroundColour = 0xEBEBEB;
    platform::ColourRef BarColour = 0xC56A31;
};
