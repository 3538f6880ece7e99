/*
 * Fills a value picker with an item per entry of kOffsetHours and writes the tapped entry's
 * offset, in whole minutes, into the form being edited. An item holds its table index, so building
 * and tapping both convert through OffsetMinutes and agree on the minutes.
 */
#include "handheld/wnd/UTCOffsetPicker.h"

#include "handheld/wnd/RegionalSettingsForm.h"

#include <cmath>
#include <iterator>

namespace {

// Caption size of the items (points).
constexpr int32_t kUTCOffsetPickerFontPoints = 15;

}  // namespace

CUTCOffsetPicker::CUTCOffsetPicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited)
    : CUTCOffsetPicker(caption, owner, edited, NoModalLoop{})
{
    ShowModal();
}

CUTCOffsetPicker::CUTCOffsetPicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited, NoModalLoop)
    : CValuePicker(caption, owner, kUTCOffsetPickerFontPoints), m_edited(edited)
{
    const int32_t count = static_cast<int32_t>(std::size(kOffsetHours));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t minutes = OffsetMinutes(kOffsetHours[i]);
        // A stored offset between two entries (-200) marks none.
        AddValueItem(FormatUTCOffset(minutes), i, minutes == edited.UTCOffset(), &OnPick);
    }
}

int32_t CUTCOffsetPicker::OffsetMinutes(double hours)
{
    // A bare cast would cut towards zero: -3.5 h gives -210 + 0.5 = -209.5, which floor takes to
    // -210 but a cast to -209.
    return static_cast<int32_t>(std::floor(hours * 60.0 + 0.5));
}

void CUTCOffsetPicker::OnPick(CControl* form, CControl* item, int32_t, int32_t)
{
    auto& picker = PickerOf<CUTCOffsetPicker>(form);
    picker.m_edited.SetUTCOffset(OffsetMinutes(kOffsetHours[ValueOf(item)]));
    picker.EndWithPick();
}
