// PortSettingsForm.h: the choice of the GPS link's serial port and baud
// rate among what the device offers, opened from the GPS settings form's
// port button. It starts from that form's working port and rate, changes
// them through the port and baud-rate pickers, shows in red a port that is
// not present or a rate the port cannot take, and stores nothing: after OK
// the GPS settings form copies Port() and BaudRate() out of it.
//
// The constructor builds the form without showing it; the opener runs
// ShowModal and destroys it. A baud rate can be picked only for a port that
// is present: otherwise a fixed (Dutch) refusal names the port.
// User-interface thread only.
#pragma once

#include "handheld/wnd/SerialPortChoice.h"

#include "QvLibC/UI/QvDialogForm.h"

#include <cstdint>
#include <memory>

class CButton;
class CFont;
class CGPSSettingsForm;
class CLabel;

class CPortSettingsForm : public CDialogForm {
public:
    CPortSettingsForm(const CStr& caption, CWindow* owner, CGPSSettingsForm& edited);
    ~CPortSettingsForm() override;

    int32_t Port() const { return m_choice.port; }
    int32_t BaudRate() const { return m_choice.baudRate; }
    // The pickers' results; the buttons show them once the picker has ended.
    void SetPort(int32_t port) { m_choice.port = port; }
    void SetBaudRate(int32_t baudRate) { m_choice.baudRate = baudRate; }

    // "De baudrate kan niet worden gekozen omdat de gokozen poort (COM<n>)
    // niet bestaat.", the same in every language.
    static CStr RefusalText(int32_t port);

    const CSerialPortChoice& Choice() const { return m_choice; }
    CButton* PortButton() const { return m_portButton; }
    CButton* BaudButton() const { return m_baudButton; }
    CLabel* PortLabel() const { return m_portLabel; }
    CLabel* BaudLabel() const { return m_baudLabel; }

private:
    void BuildControls();
    void ReadDeviceLists();
    // Captions from the values, red where the device does not offer them.
    void UpdateButtons();

    static void OnSelectPort(CControl* form, CControl* button, int32_t x, int32_t y);
    static void OnSelectBaudRate(CControl* form, CControl* button, int32_t x, int32_t y);

    std::unique_ptr<CFont> m_font;
    // Owned by the content panel.
    CButton* m_portButton = nullptr;
    CButton* m_baudButton = nullptr;
    CLabel* m_portLabel = nullptr;
    CLabel* m_baudLabel = nullptr;
    platform::ColourRef m_standardTextColour = 0;
    CSerialPortChoice m_choice;
};
