/*
 * Lists the device's serial ports as items to tap, with the edited form's current port marked. The
 * constructor only fills the grid and leaves the modal loop to its caller; a tap writes the port
 * into the form and ends the picker.
 */
#include "handheld/wnd/PortPicker.h"

#include "handheld/wnd/PortSettingsForm.h"
#include "handheld/wnd/SerialPortChoice.h"

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/NavMsg/QvSerialPort.h"

#include <vector>

namespace {
constexpr int32_t kPortPickerFontPoints = 15;
const CLanguageText kPortPickerNoPorts = {
    {"No serial ports", "Geen seri\xEBle poorten", "Keine seriellen Ports", "", "", "", "", ""}};
}

CPortPicker::CPortPicker(const CStr& caption, CWindow* owner, CPortSettingsForm& edited)
    : CValuePicker(caption, owner, kPortPickerFontPoints), m_edited(edited)
{
    std::vector<int32_t> ports;
    GetSerialPorts(ports);
    for (const int32_t port : ports)
        AddValueItem(CSerialPortChoice::PortText(port), port, port == m_edited.Port(), &OnPick);
    // A device without serial ports says so rather than showing an empty grid.
    if (ports.empty()) AddValueItem(GetLanguageString(kPortPickerNoPorts), 0, false, nullptr)->Enabled = false;
}

void CPortPicker::OnPick(CControl* form, CControl* item, int32_t, int32_t)
{
    CPortPicker& picker = PickerOf<CPortPicker>(form);
    // Set before the picker ends, because the opener re-reads its device lists for the form's port
    // once ShowModal returns.
    picker.m_edited.SetPort(ValueOf(item));
    picker.EndWithPick();
}
