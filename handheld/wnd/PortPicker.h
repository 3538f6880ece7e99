// PortPicker.h: the port settings form's choice of serial port: one item
// "COM<n>" per serial port present, ascending, the form's port marked; a
// tap sets the form's port. Unlike the other pickers it returns unshown:
// the form runs ShowModal and re-reads the device's lists after a pick.
// No port present: an empty grid that only the close button ends.
#pragma once

#include "handheld/wnd/ValuePicker.h"

class CPortSettingsForm;

class CPortPicker : public CValuePicker {
public:
    CPortPicker(const CStr& caption, CWindow* owner, CPortSettingsForm& edited);

private:
    static void OnPick(CControl* form, CControl* item, int32_t x, int32_t y);

    CPortSettingsForm& m_edited;
};
