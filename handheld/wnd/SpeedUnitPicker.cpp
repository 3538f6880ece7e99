/*
 * Lists the speed units with the form's present one marked, and puts a tapped unit directly into
 * that form, which must outlive the picker.
 */
#include "handheld/wnd/SpeedUnitPicker.h"

#include "handheld/wnd/RegionalSettingsForm.h"
#include "handheld/wnd/UnitPickerItems.h"

CSpeedUnitPicker::CSpeedUnitPicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited)
    : CSpeedUnitPicker(caption, owner, edited, NoModalLoop{})
{
    ShowModal();
}

CSpeedUnitPicker::CSpeedUnitPicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited,
                                   NoModalLoop)
    : CValuePicker(caption, owner, kUnitPickerFontPoints), m_edited(edited)
{
    AddUnitItems(*this, kUnits, edited.SpeedUnit(), &OnPick);
}

// Static, as a click handler; the picker is recovered from the form argument.
void CSpeedUnitPicker::OnPick(CControl* form, CControl* item, int32_t, int32_t)
{
    auto& picker = PickerOf<CSpeedUnitPicker>(form);
    picker.m_edited.SetSpeedUnit(UnitOfItem(item));
    picker.EndWithPick();
}
