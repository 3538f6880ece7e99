// UTCOffsetPicker.h: the regional settings form's picker for the UTC offset
// of displayed times: 30 offsets from -12:00 to +12:00 (with the half hours
// -3:30, +3:30, +4:30, +5:30 and +9:30), the stored one marked. A tap sets
// the form's working offset (minutes) and ends the run with result 1; the
// close button changes nothing. The constructor runs it; the opener deletes
// it at once.
#pragma once

#include "handheld/wnd/ValuePicker.h"

#include <cstdint>

class CRegionalSettingsForm;

class CUTCOffsetPicker : public CValuePicker {
public:
    // The offsets offered, in hours, in their order.
    static constexpr double kOffsetHours[] = {-12, -11, -10, -9, -8, -7, -6, -5, -4, -3.5, -3, -2, -1, 0, 1,
                                              2,   3,   3.5, 4,  4.5, 5, 5.5, 6, 7, 8,  9,    9.5, 10, 11, 12};

    // Returns when the picker has closed.
    CUTCOffsetPicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited);
    // Builds the items without running the modal loop (tests).
    struct NoModalLoop {};
    CUTCOffsetPicker(const CStr& caption, CWindow* owner, CRegionalSettingsForm& edited, NoModalLoop);

    // The table's offset in whole minutes, halves rounded up: -3.5 h is -210.
    static int32_t OffsetMinutes(double hours);

private:
    static void OnPick(CControl* form, CControl* item, int32_t x, int32_t y);

    CRegionalSettingsForm& m_edited;
};
