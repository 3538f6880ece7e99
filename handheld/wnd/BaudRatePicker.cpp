/*
 * Fills a value picker with the baud rates of the edited form's port and writes a tapped rate back
 * into that form. The first constructor delegates to the one that builds the items and enters the
 * modal loop only afterwards, so the grid is complete before it runs.
 */
#include "handheld/wnd/BaudRatePicker.h"

#include "handheld/wnd/PortSettingsForm.h"

#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/NavMsg/QvSerialPort.h"
#include "platform/Cursor.h"

#include <vector>

namespace {
constexpr int32_t kBaudRatePickerFontPoints = 15;
}

CBaudRatePicker::CBaudRatePicker(const CStr& caption, CWindow* owner, CPortSettingsForm& edited)
    : CBaudRatePicker(caption, owner, edited, NoModalLoop{})
{
    ShowModal();
}

CBaudRatePicker::CBaudRatePicker(const CStr& caption, CWindow* owner, CPortSettingsForm& edited, NoModalLoop)
    : CValuePicker(caption, owner, kBaudRatePickerFontPoints), m_edited(edited)
{
    std::vector<int32_t> rates;
    {
        // Querying the rates opens the port device.
        const platform::WaitCursor wait;
        GetSettableBaudRates(m_edited.Port(), rates);
    }
    for (const int32_t rate : rates) {
        // Rates of 2400, 4800 and 9600 leave two items, 4800 and 9600.
        if (rate < kSlowestOfferedRate) continue;
        AddValueItem(IntToStr(rate), rate, rate == m_edited.BaudRate(), &OnPick);
    }
}

void CBaudRatePicker::OnPick(CControl* form, CControl* item, int32_t, int32_t)
{
    CBaudRatePicker& picker = PickerOf<CBaudRatePicker>(form);
    picker.m_edited.SetBaudRate(ValueOf(item));
    picker.EndWithPick();
}
