// UnitPickerItems.h: what the regional settings form's three unit pickers
// (large distance, small distance, speed) share: their caption size and
// one item per offered unit, captioned with the unit's name and holding
// the unit id as its value.
#pragma once

#include "handheld/wnd/ValuePicker.h"

#include "QvLibC/Base/QvUnitTable.h"

#include <cstdint>
#include <span>

// Caption size of the unit pickers' items (points).
constexpr int32_t kUnitPickerFontPoints = 15;

// An item per unit, in the given order; the one equal to `current` is
// marked (none when the current unit is not offered).
void AddUnitItems(CValuePicker& picker, std::span<const UnitId> units, UnitId current, CControlPointEvent onPick);

// The unit id an item of AddUnitItems holds.
inline UnitId UnitOfItem(const CControl* item)
{
    return static_cast<UnitId>(CValuePicker::ValueOf(item));
}
