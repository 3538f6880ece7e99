#include "handheld/wnd/PortPicker.h"

#include "handheld/wnd/PortSettingsForm.h"
#include "handheld/wnd/SerialPortChoice.h"

#include "QvLibC/NavMsg/QvSerialPort.h"

#include <vector>

namespace {
constexpr int32_t kPortPickerFontPoints = 15;
}

CPortPicker::CPortPicker(const CStr& caption, CWindow* owner, CPortSettingsForm& edited)
    : CValuePicker(caption, owner, kPortPickerFontPoints), m_edited(edited)
{
    std::vector<int32_t> ports;
    GetSerialPorts(ports);
    for (const int32_t port : ports)
        AddValueItem(CSerialPortChoice::PortText(port), port, port == m_edited.Port(), &OnPick);
}

void CPortPicker::OnPick(CControl* form, CControl* item, int32_t, int32_t)
{
    CPortPicker& picker = PickerOf<CPortPicker>(form);
    picker.m_edited.SetPort(ValueOf(item));
    picker.EndWithPick();
}
