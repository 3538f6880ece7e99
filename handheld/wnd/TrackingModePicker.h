// TrackingModePicker.h: the view settings form's picker for the tracking
// mode: "No tracking" (0) and "Chart Up tracking" (2), each with its
// picture, the mode handed in marked (none for any other mode). A tap picks
// the mode and ends the run with result 1; when the run has ended the
// picked mode is copied into the caller's variable, which a close leaves
// as it was. The constructor runs it; the opener deletes it at once.
#pragma once

#include "handheld/wnd/ValuePicker.h"

#include <cstdint>

class CTrackingModePicker : public CValuePicker {
public:
    // Returns when the picker has closed; `mode` then holds the picked mode.
    CTrackingModePicker(const CStr& caption, CWindow* owner, int32_t& mode);
    // Builds the items without running the modal loop; `mode` is not
    // written (tests).
    struct NoModalLoop {};
    CTrackingModePicker(const CStr& caption, CWindow* owner, int32_t& mode, NoModalLoop);

    int32_t Value() const { return m_value; }

private:
    static void OnPick(CControl* form, CControl* item, int32_t x, int32_t y);

    int32_t m_value;
};
