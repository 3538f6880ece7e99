// BaudRatePicker.h: the port settings form's choice of baud rate: one item
// per rate settable on the form's port from 4800 up, ascending (the slower
// rates no GPS receiver uses are left out), the form's rate marked; a tap
// sets the form's rate. Runs itself modally in its constructor; the opener
// destroys it at once. A port that cannot be queried: an empty grid.
#pragma once

#include "handheld/wnd/ValuePicker.h"

class CPortSettingsForm;

class CBaudRatePicker : public CValuePicker {
public:
    // Returns when the picker has closed.
    CBaudRatePicker(const CStr& caption, CWindow* owner, CPortSettingsForm& edited);
    // Builds the items without running the modal loop (tests).
    struct NoModalLoop {};
    CBaudRatePicker(const CStr& caption, CWindow* owner, CPortSettingsForm& edited, NoModalLoop);

    // The lowest rate offered, bits per second.
    static constexpr int32_t kSlowestOfferedRate = 4800;

private:
    static void OnPick(CControl* form, CControl* item, int32_t x, int32_t y);

    CPortSettingsForm& m_edited;
};
