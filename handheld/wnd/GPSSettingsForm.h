// GPSSettingsForm.h: the GPS receiver's serial link and position filter:
// "Default" (4800 baud and the WGS 1984 datum, the port kept),
// "Autodetect" (the autodetect dialog finds port and rate), the port and
// rate on one button that opens the port settings form, and the filter
// switch. The form works on copies of COM "Port" and "Baudrate" and GPS
// "GPS datum" and "GPS filter"; only OK hands all four to the settings
// record's setters (each writes the registry at once), the close button
// drops them. The stored port and rate take effect at the next start of
// the communication.
//
// The port button's text is painted by the form: "COMn, " in red when the
// port is not present, "<rate>bps" in red when the rate is not settable on
// it. The device's lists are read at construction and after the autodetect
// dialog or the port settings form ended with OK, never while painting.
// User-interface thread only.
#pragma once

#include "handheld/wnd/SerialPortChoice.h"

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/UI/QvDialogForm.h"

#include <cstdint>
#include <memory>

class CBmp32;
class CButton;
class CCheckBox;
struct CDatum;
class CFont;
class CLabel;
class CMainWindow;
class CSettings;

extern const CLanguageText kGPSSettingsCaption;
extern const CLanguageText kGPSSettingsPortSettings;

class CGPSSettingsForm : public CDialogForm {
public:
    // Edits the main window's settings record; returns when the form has
    // closed, the values stored when it closed with OK (a failed write told
    // by the window at once). The autodetect sees the window's own ship.
    CGPSSettingsForm(const CStr& caption, CWindow* owner, CMainWindow& window);
    // The same on a given settings record, without a main window.
    CGPSSettingsForm(const CStr& caption, CWindow* owner, CSettings& settings);
    // Builds the form without running the modal loop; stores nothing (tests).
    struct NoModalLoop {};
    CGPSSettingsForm(const CStr& caption, CWindow* owner, CSettings& settings, NoModalLoop);
    ~CGPSSettingsForm() override;

    // The working copies.
    int32_t Port() const { return m_choice.port; }
    int32_t BaudRate() const { return m_choice.baudRate; }
    const CDatum* Datum() const { return m_datum; }
    bool Filter() const { return m_filter; }
    const CSerialPortChoice& Choice() const { return m_choice; }

    CButton* DefaultButton() const { return m_defaultButton; }
    CButton* AutodetectButton() const { return m_autodetectButton; }
    CButton* PortButton() const { return m_portButton; }
    CCheckBox* FilterBox() const { return m_filterBox; }
    CLabel* PortLabel() const { return m_portLabel; }

private:
    void LoadCheckImages();
    void BuildControls();
    void ReadDeviceLists();
    // Runs the form; on OK hands the copies to the settings record. Done
    // here rather than in the destructor so that a failed registry write
    // reaches the caller as an exception instead of ending the program.
    void RunAndStore();
    void Store();

    static void OnDefault(CControl* form, CControl* button, int32_t x, int32_t y);
    static void OnAutodetect(CControl* form, CControl* button, int32_t x, int32_t y);
    static void OnPortSettings(CControl* form, CControl* button, int32_t x, int32_t y);
    static void OnFilter(CControl* form, CCheckBox* box, int32_t x, int32_t y, bool changed);
    static void PaintPortText(CControl* form, CControl* button, CBmp32* target);

    CSettings& m_settings;
    // Null when the form edits a settings record of its own.
    CMainWindow* m_window = nullptr;
    std::unique_ptr<CFont> m_font;
    std::unique_ptr<CBmp32> m_checkedImage;
    std::unique_ptr<CBmp32> m_uncheckedImage;
    std::unique_ptr<CBmp32> m_mixedImage;
    // Owned by the content panel.
    CButton* m_defaultButton = nullptr;
    CButton* m_autodetectButton = nullptr;
    CButton* m_portButton = nullptr;
    CCheckBox* m_filterBox = nullptr;
    CLabel* m_portLabel = nullptr;
    bool m_filter = false;
    const CDatum* m_datum = nullptr;           // built-in record of the geodetic database
    CSerialPortChoice m_choice;
};
