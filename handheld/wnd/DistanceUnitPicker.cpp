/*
 * Offers the distance units in a value picker, given the edited form's present unit, and stores
 * the tapped one in that form before ending the pick. The delegated constructor adds the items, so
 * they exist before the modal loop starts.
 */
#include "handheld/wnd/DistanceUnitPicker.h"

#include "handheld/wnd/RegionalSettingsForm.h"
#include "handheld/wnd/UnitPickerItems.h"

CDistanceUnitPicker::CDistanceUnitPicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited)
    : CDistanceUnitPicker(caption, owner, edited, NoModalLoop{})
{
    ShowModal();
}

CDistanceUnitPicker::CDistanceUnitPicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited,
                                         NoModalLoop)
    : CValuePicker(caption, owner, kUnitPickerFontPoints), m_edited(edited)
{
    AddUnitItems(*this, kUnits, edited.DistanceUnit(), &OnPick);
}

void CDistanceUnitPicker::OnPick(CControl* form, CControl* item, int32_t, int32_t)
{
    auto& picker = PickerOf<CDistanceUnitPicker>(form);
    picker.m_edited.SetDistanceUnit(UnitOfItem(item));
    picker.EndWithPick();
}
