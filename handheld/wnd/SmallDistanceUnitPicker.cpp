/*
 * Offers the small-distance units and writes the tapped one straight into the regional settings
 * form, which is held by reference and must outlive the picker. The picker itself returns no
 * value.
 */
#include "handheld/wnd/SmallDistanceUnitPicker.h"

#include "handheld/wnd/RegionalSettingsForm.h"
#include "handheld/wnd/UnitPickerItems.h"

CSmallDistanceUnitPicker::CSmallDistanceUnitPicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited)
    : CSmallDistanceUnitPicker(caption, owner, edited, NoModalLoop{})
{
    ShowModal();
}

CSmallDistanceUnitPicker::CSmallDistanceUnitPicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited,
                                                   NoModalLoop)
    : CValuePicker(caption, owner, kUnitPickerFontPoints), m_edited(edited)
{
    AddUnitItems(*this, kUnits, edited.SmallDistanceUnit(), &OnPick);
}

void CSmallDistanceUnitPicker::OnPick(CControl* form, CControl* item, int32_t, int32_t)
{
    auto& picker = PickerOf<CSmallDistanceUnitPicker>(form);
    // Set before the run ends, so the form already holds the new unit when ShowModal returns.
    picker.m_edited.SetSmallDistanceUnit(UnitOfItem(item));
    picker.EndWithPick();
}
