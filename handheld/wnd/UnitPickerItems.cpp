#include "handheld/wnd/UnitPickerItems.h"

void AddUnitItems(CValuePicker& picker, std::span<const UnitId> units, UnitId current, CControlPointEvent onPick)
{
    // Unit ids fit in 20 bits, so the item's signed value holds them unchanged.
    for (const UnitId unit : units)
        picker.AddValueItem(GetUnitName(unit), static_cast<int32_t>(unit), unit == current, onPick);
}
