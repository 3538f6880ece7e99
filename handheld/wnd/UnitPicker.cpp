/*
 * Reads and writes the form's working unit through the row's member pointers, so one class serves
 * several unit settings.
 */
#include "handheld/wnd/UnitPicker.h"

// The row is kept by reference for the tap handler and must outlive the picker, as the header's
// constexpr rows do.
CUnitPicker::CUnitPicker(const CUnitPickerRow& row, const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited,
                         NoModalLoop)
    : CValuePicker(caption, owner, kFontPoints), m_row(row), m_edited(edited)
{
    const UnitId current = (edited.*row.unit)();
    // Unit ids fit in 20 bits, so the item's signed value holds them unchanged.
    for (const UnitId unit : row.units)
        AddValueItem(GetUnitName(unit), static_cast<int32_t>(unit), unit == current, &OnPick);
}

void CUnitPicker::OnPick(CControl* form, CControl* item, int32_t, int32_t)
{
    auto& picker = PickerOf<CUnitPicker>(form);
    (picker.m_edited.*picker.m_row.setUnit)(static_cast<UnitId>(ValueOf(item)));
    picker.EndWithPick();
}
