/*
 * Lets the user choose a serial port and baud rate on a working copy taken from the GPS settings
 * form, which is not written to here. Each button opens a picker that sets the copy through this
 * form; the device's lists are then read again as needed, and the captions and colours are derived
 * afresh from the copy. The rate picker opens only once the port has been found present.
 */
#include "handheld/wnd/PortSettingsForm.h"

#include "handheld/wnd/BaudRatePicker.h"
#include "handheld/wnd/GPSSettingsForm.h"
#include "handheld/wnd/PortPicker.h"

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvDialogTexts.h"
#include "QvLibC/UI/QvFlowPanel.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "QvLibC/UI/QvScreenScale.h"

namespace {

const CLanguageText kPortSettingsPortLabel = {{"COM port", "COM-poort", "COM-Port", "", "", "", "", ""}};
const CLanguageText kPortSettingsBaudLabel = {{"Baudrate", "Baudrate", "Baudrate", "", "", "", "", ""}};
// The pickers' captions are one text in every language.
constexpr const char* kPortSettingsPortPickerCaption = "Select port";
constexpr const char* kPortSettingsBaudPickerCaption = "Select baudrate";

CPortSettingsForm& PortSettingsFormOf(CControl* form)
{
    return *static_cast<CPortSettingsForm*>(form);
}

}  // namespace

CPortSettingsForm::CPortSettingsForm(const CStr& caption, CWindow* owner, CGPSSettingsForm& edited)
    : CDialogForm(caption, DialogKind::CloseOK, owner), m_font(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold))
{
    m_choice.baudRate = edited.BaudRate();
    m_choice.port = edited.Port();
    // The controls must exist, and the lists be read, before UpdateButtons sets captions and tests
    // what the device offers.
    BuildControls();
    ReadDeviceLists();
    UpdateButtons();
}

// Defined here, where CFont is complete: the header only declares it, and the unique_ptr needs the
// full type to delete the font.
CPortSettingsForm::~CPortSettingsForm() = default;

CStr CPortSettingsForm::RefusalText(int32_t port)
{
    CStr text("De baudrate kan niet worden gekozen omdat de gokozen poort (COM");
    // Port 7, for example, gives "(COM7)" inside the sentence.
    text += IntToStr(port);
    text += ") niet bestaat.";
    return text;
}

void CPortSettingsForm::BuildControls()
{
    m_portLabel = new CLabel(nullptr, GetLanguageString(kPortSettingsPortLabel), m_font.get());
    m_portButton = new CButton(nullptr, CStr(), m_font.get());
    m_portButton->OnClick = &OnSelectPort;
    m_baudLabel = new CLabel(nullptr, GetLanguageString(kPortSettingsBaudLabel), m_font.get());
    m_baudButton = new CButton(nullptr, CStr(), m_font.get());
    m_baudButton->OnClick = &OnSelectBaudRate;
    // Kept from a fresh button, so that UpdateButtons can go back to it after a value was shown as
    // not offered.
    m_standardTextColour = m_portButton->TextColour;
    // The null pointer ends the variable argument list, here and in AddGroup.
    SetControlsHeight(ScaleY(30), m_portLabel, m_portButton, m_baudLabel, m_baudButton, nullptr);

    auto* panel = new CFlowPanel(this);
    panel->AddGroup(0, m_portLabel, m_portButton, nullptr);
    panel->AddGroup(0, m_baudLabel, m_baudButton, nullptr);
    SetContentPanel(panel);
}

void CPortSettingsForm::ReadDeviceLists()
{
    m_choice.ReadPortsPresent();
    m_choice.ReadBaudRates();
}

void CPortSettingsForm::UpdateButtons()
{
    m_portButton->SetCaption(CSerialPortChoice::PortText(m_choice.port));
    m_portButton->TextColour = m_choice.PortPresent() ? m_standardTextColour : kUnofferedSerialValueColour;
    m_baudButton->SetCaption(CSerialPortChoice::BaudRateText(m_choice.baudRate));
    m_baudButton->TextColour = m_choice.BaudRateSettable() ? m_standardTextColour : kUnofferedSerialValueColour;
}

void CPortSettingsForm::OnSelectPort(CControl* form, CControl*, int32_t, int32_t)
{
    CPortSettingsForm& self = PortSettingsFormOf(form);
    {
        CPortPicker picker(CStr(kPortSettingsPortPickerCaption), &self, self);
        // Only a pick can have changed the port, so a cancelled picker leaves the lists as they
        // were.
        if (picker.ShowModal() == kModalOK) self.ReadDeviceLists();
    }
    self.UpdateButtons();
}

void CPortSettingsForm::OnSelectBaudRate(CControl* form, CControl*, int32_t, int32_t)
{
    CPortSettingsForm& self = PortSettingsFormOf(form);
    // Read again at every tap: a port may have come or gone since the form opened.
    self.m_choice.ReadPortsPresent();
    if (!self.m_choice.PortPresent()) {
        CMessageDialog refusal(ActiveWindow, GetLanguageString(DialogTextWarning), RefusalText(self.m_choice.port),
                               kMessageIconWarning, kMessageButtonOK, CStr());
        refusal.ShowModal();
        return;
    }
    self.m_choice.ReadBaudRates();
    {
        // This picker runs its modal loop inside its constructor, so the block ends with the
        // choice made and the picker destroyed before the buttons are updated.
        CBaudRatePicker picker(CStr(kPortSettingsBaudPickerCaption), &self, self);
    }
    self.UpdateButtons();
}
