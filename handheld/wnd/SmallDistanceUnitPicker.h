// SmallDistanceUnitPicker.h: the regional settings form's picker for the small-distance unit:
// metre, foot, yard, the form's working unit marked. A tap sets the
// form's working unit and ends the run with result 1; the close button
// changes nothing. The constructor runs it; the opener deletes it at once.
#pragma once

#include "handheld/wnd/ValuePicker.h"

#include "QvLibC/Base/QvUnitTable.h"

class CRegionalSettingsForm;

class CSmallDistanceUnitPicker : public CValuePicker {
public:
    // The units offered, in their order.
    static constexpr UnitId kUnits[] = {kUnitMetre, kUnitFoot, kUnitYard};

    // Returns when the picker has closed.
    CSmallDistanceUnitPicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited);
    // Builds the items without running the modal loop (tests).
    struct NoModalLoop {};
    CSmallDistanceUnitPicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited, NoModalLoop);

private:
    static void OnPick(CControl* form, CControl* item, int32_t x, int32_t y);

    CRegionalSettingsForm& m_edited;
};
