/*
 * Lets the user edit port, baud rate, datum and position filter on working copies, and hands them
 * to the settings record only when the dialog ends with OK. Both public constructors delegate to
 * the one that copies the settings, builds the controls and reads the device lists, then run the
 * modal loop. PaintPortText draws the port button from the lists read earlier, so a handler that
 * changes the port must read the rates again before the next paint.
 */
#include "handheld/wnd/GPSSettingsForm.h"

#include "handheld/common/Vaerlo4Settings.h"
#include "handheld/wnd/GPSAutodetectForm.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/PortSettingsForm.h"

#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvCheckBox.h"
#include "QvLibC/UI/QvFlowPanel.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvPictureDrawing.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "QvLibC/UI/QvTextDrawing.h"
#include "platform/TextDrawing.h"

const CLanguageText kGPSSettingsCaption = {{"GPS settings", "GPS instellingen", "GPS Einstellungen", "", "", "", "", ""}};
const CLanguageText kGPSSettingsPortSettings = {
    {"Port settings", "Poort instellingen", "Porteinstellungen", "", "", "", "", ""}};

namespace {

const CLanguageText kGPSSettingsDefault = {{"Default", "Standaard", "Standard", "", "", "", "", ""}};
const CLanguageText kGPSSettingsAutodetect = {{"Autodetect", "Detecteren", "Ermitteln", "", "", "", "", ""}};
// No German text: German shows the English one.
const CLanguageText kGPSSettingsFilter = {
    {"Filter position, SOG and COG", "Filter positie, SOG en COG", "", "", "", "", "", ""}};

constexpr int32_t kGPSSettingsDefaultBaudRate = 4800;  // bits per second

// The cast is unchecked, so the handlers using it may be installed only on controls of a
// CGPSSettingsForm.
CGPSSettingsForm& GPSSettingsFormOf(CControl* form)
{
    return *static_cast<CGPSSettingsForm*>(form);
}

}  // namespace

// m_window is set after the controls are built but before the loop, since the autodetect handler
// and Store look at it.
CGPSSettingsForm::CGPSSettingsForm(const CStr& caption, CWindow* owner, CMainWindow& window)
    : CGPSSettingsForm(caption, owner, window.Settings(), NoModalLoop{})
{
    m_window = &window;
    RunAndStore();
}

// m_window stays null here: autodetection then gets no boat, and Store has no window to report a
// failed write.
CGPSSettingsForm::CGPSSettingsForm(const CStr& caption, CWindow* owner, CSettings& settings)
    : CGPSSettingsForm(caption, owner, settings, NoModalLoop{})
{
    RunAndStore();
}

// The order matters: the check box takes raw pointers to the pictures and its first value from
// m_filter, so both must be there before BuildControls.
CGPSSettingsForm::CGPSSettingsForm(const CStr& caption, CWindow* owner, CSettings& settings, NoModalLoop)
    : CDialogForm(caption, DialogKind::CloseOK, owner), m_settings(settings),
      m_font(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold))
{
    LoadCheckImages();
    m_choice.baudRate = m_settings.Baudrate;
    m_choice.port = m_settings.Port;
    m_datum = m_settings.GPSDatum;
    m_filter = m_settings.GPSFilter;
    BuildControls();
    ReadDeviceLists();
}

// Defined here, where CFont and CBmp32 are complete types, because the unique_ptr members cannot
// delete types that the header only forward-declares.
CGPSSettingsForm::~CGPSSettingsForm() = default;

void CGPSSettingsForm::LoadCheckImages()
{
    // A picture that cannot be read leaves its state drawn without one.
    m_checkedImage = LoadPicture(GUIPicturePath("btn_check_checked.bmp"));
    m_uncheckedImage = LoadPicture(GUIPicturePath("btn_check_unchecked.bmp"));
    m_mixedImage = LoadPicture(GUIPicturePath("btn_check_mixed.bmp"));
}

void CGPSSettingsForm::BuildControls()
{
    m_defaultButton = new CButton(nullptr, GetLanguageString(kGPSSettingsDefault), m_font.get());
    m_defaultButton->OnClick = &OnDefault;
    m_autodetectButton = new CButton(nullptr, GetLanguageString(kGPSSettingsAutodetect), m_font.get());
    m_autodetectButton->OnClick = &OnAutodetect;
    m_portLabel = new CLabel(nullptr, GetLanguageString(kGPSSettingsPortSettings), m_font.get());
    // The caption is empty because PaintPortText draws the text, whose parts can differ in colour.
    m_portButton = new CButton(nullptr, CStr(), m_font.get());
    m_portButton->OnClick = &OnPortSettings;
    m_portButton->OnPaint = &PaintPortText;
    m_filterBox = new CCheckBox(GetLanguageString(kGPSSettingsFilter), m_font.get(), m_uncheckedImage.get(),
                                m_checkedImage.get(), m_mixedImage.get());
    m_filterBox->Value = m_filter ? 1 : 0;
    m_filterBox->OnCheck = &OnFilter;
    SetControlsHeight(ScaleY(30), m_defaultButton, m_autodetectButton, m_portButton, m_filterBox, nullptr);
    SetControlsHeight(ScaleY(16), m_portLabel, nullptr);

    auto* panel = new CFlowPanel(this);
    panel->AddGroup(0, m_defaultButton, m_autodetectButton, nullptr);
    panel->AddItem(0, ScaleY(5), false);
    panel->AddGroup(1, m_portLabel, nullptr);
    panel->AddGroup(1, m_portButton, nullptr);
    panel->AddItem(1, ScaleY(5), false);
    panel->AddGroup(1, m_filterBox, nullptr);
    SetContentPanel(panel);
}

void CGPSSettingsForm::ReadDeviceLists()
{
    m_choice.ReadPortsPresent();
    m_choice.ReadBaudRates();
}

void CGPSSettingsForm::RunAndStore()
{
    if (ShowModal() == kModalOK) Store();
}

void CGPSSettingsForm::Store()
{
    // All four, also when unchanged, in this order.
    const uint32_t failedBefore = m_settings.FailedWrites();
    m_settings.SetPort(m_choice.port);
    m_settings.SetBaudrate(m_choice.baudRate);
    if (m_datum != nullptr) m_settings.SetGPSDatum(*m_datum);
    m_settings.SetGPSFilter(m_filter);
    // The count taken before the setters lets the window tell failures of these writes from
    // earlier ones.
    if (m_window != nullptr) m_window->TellIfSettingsNotSaved(failedBefore);
}

// Changes the working copies only, so closing without OK drops it. The port is untouched, which
// keeps the lists already read valid: COM3 at 38400 becomes COM3 at 4800.
void CGPSSettingsForm::OnDefault(CControl* form, CControl*, int32_t, int32_t)
{
    CGPSSettingsForm& self = GPSSettingsFormOf(form);
    self.m_choice.baudRate = kGPSSettingsDefaultBaudRate;
    if (WGS84Datum != nullptr) self.m_datum = WGS84Datum;
    self.m_portButton->Invalidate();
}

void CGPSSettingsForm::OnAutodetect(CControl* form, CControl*, int32_t, int32_t)
{
    CGPSSettingsForm& self = GPSSettingsFormOf(form);
    CGPSAutodetectForm detect(GetLanguageString(kGPSAutodetectCaption), &self,
                              self.m_window != nullptr ? &self.m_window->Boat() : nullptr);
    if (detect.ShowModal() != kModalOK) return;
    self.m_choice.ReadPortsPresent();
    self.m_choice.port = detect.Result().PortNumber;
    self.m_choice.baudRate = static_cast<int32_t>(detect.Result().BaudRate);
    // Read after the new port is in place, because which rates can be set depends on the port.
    self.m_choice.ReadBaudRates();
    self.Invalidate();
}

void CGPSSettingsForm::OnPortSettings(CControl* form, CControl*, int32_t, int32_t)
{
    CGPSSettingsForm& self = GPSSettingsFormOf(form);
    CPortSettingsForm portSettings(GetLanguageString(kGPSSettingsPortSettings), &self, self);
    if (portSettings.ShowModal() != kModalOK) return;
    self.m_choice.port = portSettings.Port();
    self.m_choice.baudRate = portSettings.BaudRate();
    // Without a new read the button would be coloured by the lists of the port chosen before.
    self.ReadDeviceLists();
    self.m_portButton->Invalidate();
}

void CGPSSettingsForm::OnFilter(CControl* form, CCheckBox* box, int32_t, int32_t, bool)
{
    // Only the value 1 counts as on; any other value turns the filter off.
    GPSSettingsFormOf(form).m_filter = box->Value == 1;
}

// Measures the three parts singly and as a whole, centres the whole, and draws the parts side by
// side, each in its own colour.
void CGPSSettingsForm::PaintPortText(CControl* form, CControl* button, CBmp32* target)
{
    CGPSSettingsForm& self = GPSSettingsFormOf(form);
    const CSerialPortChoice& choice = self.m_choice;
    const bool portMissing = !choice.PortPresent();
    // A missing port marks the rate too, without asking whether it is settable: with COM7 absent,
    // the whole text takes the colour for unoffered values.
    const bool baudUnsupported = portMissing || !choice.BaudRateSettable();
    const platform::ColourRef standard = self.m_defaultButton->TextColour;
    struct Part {
        CStr text;
        platform::ColourRef colour;
        int32_t width = 0;
    };
    Part parts[] = {
        {CSerialPortChoice::PortText(choice.port), portMissing ? kUnofferedSerialValueColour : standard},
        {CStr(", "), portMissing ? kUnofferedSerialValueColour : standard},
        {CSerialPortChoice::BaudRateText(choice.baudRate), baudUnsupported ? kUnofferedSerialValueColour : standard},
    };
    CStr whole;
    for (Part& part : parts) {
        platform::PixelSize size{};
        target->GetTextExtent(part.text, self.m_font->Handle(), size);
        part.width = size.cx;
        whole += part.text;
    }
    platform::PixelSize wholeSize{};
    target->GetTextExtent(whole, self.m_font->Handle(), wholeSize);
    // On a button 200 wide, a text of 120 starts at 40 and ends at 160.
    const int32_t x0 = (button->Width() - wholeSize.cx) / 2;
    int32_t x = x0;
    for (Part& part : parts) {
        // The widths of the parts need not add up to the width of the whole. With parts of 50, 10
        // and 58 in a whole of 120 starting at 40, the last rectangle runs from 100 to 160 instead
        // of 158, so the text ends where the centring put it.
        const bool last = &part == &parts[2];
        platform::PixelRect rect{x, 0, last ? x0 + wholeSize.cx : x + part.width, button->Height()};
        DrawCaption(*target, part.text, self.m_font.get(), part.colour, rect,
                    platform::kDrawTextSingleLine | platform::kDrawTextVCentre);
        x += part.width;
    }
}
