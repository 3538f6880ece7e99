// UnitPicker.h: the regional settings form's three unit pickers (large
// distance, small distance, speed) as one picker over a row: the units it
// offers, in their order, and the working unit of the form it edits. It
// shows an item per unit, captioned with the unit's name, the form's working
// unit marked (none when that unit is not offered). A tap sets the form's
// working unit and ends the run with result 1; the close button changes
// nothing. The constructor runs it; the opener deletes it at once.
#pragma once

#include "handheld/wnd/RegionalSettingsForm.h"
#include "handheld/wnd/ValuePicker.h"

#include "QvLibC/Base/QvUnitTable.h"

#include <cstdint>
#include <span>

// What one unit picker offers and which working unit it edits.
struct CUnitPickerRow {
    std::span<const UnitId> units;
    UnitId (CRegionalSettingsForm::*unit)() const;
    void (CRegionalSettingsForm::*setUnit)(UnitId);
};

class CUnitPicker : public CValuePicker {
public:
    // Caption size of the items (points).
    static constexpr int32_t kFontPoints = 15;

    // Builds the items without running the modal loop (tests).
    struct NoModalLoop {};
    CUnitPicker(const CUnitPickerRow& row, const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited,
                NoModalLoop);

private:
    static void OnPick(CControl* form, CControl* item, int32_t x, int32_t y);

    const CUnitPickerRow& m_row;
    CRegionalSettingsForm& m_edited;
};

// A unit picker of a fixed row, run by its constructor; returns when it has closed.
template <const CUnitPickerRow& Row>
class CUnitPickerOf : public CUnitPicker {
public:
    CUnitPickerOf(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited)
        : CUnitPicker(Row, caption, owner, edited, NoModalLoop{})
    {
        ShowModal();
    }
    CUnitPickerOf(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited, NoModalLoop)
        : CUnitPicker(Row, caption, owner, edited, NoModalLoop{})
    {
    }
};

inline constexpr UnitId kDistanceUnits[] = {kUnitKilometre, kUnitStatuteMile, kUnitNauticalMile};
inline constexpr UnitId kSmallDistanceUnits[] = {kUnitMetre, kUnitFoot, kUnitYard};
inline constexpr UnitId kSpeedUnits[] = {kUnitKilometrePerHour, kUnitKnot, kUnitMilePerHour, kUnitMetrePerSecond};

inline constexpr CUnitPickerRow kDistanceUnitRow{kDistanceUnits, &CRegionalSettingsForm::DistanceUnit,
                                                 &CRegionalSettingsForm::SetDistanceUnit};
inline constexpr CUnitPickerRow kSmallDistanceUnitRow{kSmallDistanceUnits, &CRegionalSettingsForm::SmallDistanceUnit,
                                                      &CRegionalSettingsForm::SetSmallDistanceUnit};
inline constexpr CUnitPickerRow kSpeedUnitRow{kSpeedUnits, &CRegionalSettingsForm::SpeedUnit,
                                              &CRegionalSettingsForm::SetSpeedUnit};

using CDistanceUnitPicker = CUnitPickerOf<kDistanceUnitRow>;
using CSmallDistanceUnitPicker = CUnitPickerOf<kSmallDistanceUnitRow>;
using CSpeedUnitPicker = CUnitPickerOf<kSpeedUnitRow>;
