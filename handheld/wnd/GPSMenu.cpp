/*
 * Shows a popup of four buttons that start or stop the GPS communication, centre the chart on the
 * boat, and open the settings and log forms. The public constructor builds the items and then
 * blocks in the modal loop until the menu closes. Button states are set once, from the main
 * window's state while building. A tap reaches a static handler, which gets the menu back from the
 * form pointer and acts through its main window reference.
 */
#include "handheld/wnd/GPSMenu.h"

#include "handheld/wnd/GPSSettingsForm.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/MenuItem.h"
#include "handheld/wnd/NMEALogForm.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvMessageDialog.h"

const CLanguageText kGPSMenuCaption = {{"GPS menu", "GPS menu", "GPS Men\xFC", "", "", "", "", ""}};
const CLanguageText kGPSMenuStopQuestion = {{
    "Do you want to stop the GPS communication?\n\nNOTE: When the communication is ended the current track will "
    "also be stopped.",
    "Wilt u de communicatie met de GPS verbreken?\n\nLET OP: Als de communicatie stopt, zal ook het bijhouden van "
    "het traject worden gestopt.",
    "Wollen Sie die Kommunikation mit dem GPS beenden?\r\n\r\nACHTUNG: Wenn die Kommunikation beendet wird, wird "
    "Vaerlo 4 die heutige Spur auch beenden.",
    "", "", "", "", ""}};

namespace {

const CLanguageText kGPSMenuStart = {
    {"Start communication", "Start communicatie", "Kommunikation starten", "", "", "", "", ""}};
const CLanguageText kGPSMenuStop = {
    {"Stop communication", "Stop communicatie", "Kommunikation beenden", "", "", "", "", ""}};
const CLanguageText kGPSMenuFind = {{"Find GPS position", "Zoek GPS-positie", "GPS position suchen", "", "", "", "", ""}};
const CLanguageText kGPSMenuSettings = {{"GPS settings", "GPS instellingen", "GPS Einstellungen", "", "", "", "", ""}};
const CLanguageText kGPSMenuLog = {{"NMEA log", "NMEA log", "NMEA Log", "", "", "", "", ""}};

CGPSMenu& GPSMenuOf(CControl* form)
{
    return *static_cast<CGPSMenu*>(form);
}

}  // namespace

// The delegated constructor has finished before the loop starts, so the object counts as
// constructed: if ShowModal throws, the destructor still runs and clears the items.
CGPSMenu::CGPSMenu(const CStr& caption, CWindow* owner, CMainWindow& window)
    : CGPSMenu(caption, owner, window, NoModalLoop{})
{
    ShowModal();
}

CGPSMenu::CGPSMenu(const CStr& caption, CWindow* owner, CMainWindow& window, NoModalLoop)
    : CPopupPanel(caption, owner), m_window(window), m_itemFont(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold))
{
    BuildItems();
}

// Members are destroyed before the base class, so without this step m_itemFont would be gone while
// the base still held the buttons.
CGPSMenu::~CGPSMenu()
{
    // The items use the font while they live: they go first.
    Items().SetCapacity(0);
}

// The entries must stay in the order of the Item enum, because ItemButton uses the enum value as
// index into Items(): NMEALog is 3 and the log entry is the fourth added.
void CGPSMenu::BuildItems()
{
    static constexpr const char* kDialog = "img_overlay_dialog.bmp";
    const MenuItemSpec items[ItemCount] = {
        {&kGPSMenuStart, &kGPSMenuStop, "btn_gps_com_start.bmp", "btn_gps_com_stop.bmp", nullptr, &OnCommunication},
        {&kGPSMenuFind, nullptr, "btn_gps_find.bmp", nullptr, nullptr, &OnFindPosition},
        {&kGPSMenuSettings, nullptr, "btn_gps_settings.bmp", nullptr, kDialog, &OnSettings},
        {&kGPSMenuLog, nullptr, "btn_gps_log.bmp", nullptr, kDialog, &OnNMEALog},
    };
    for (const MenuItemSpec& item : items) AddMenuItem(*this, m_itemFont.get(), item);

    CMainWindow& window = m_window;
    const CSettings& settings = window.Settings();
    // State 2 ("Stop communication") while the GPS is open.
    ItemButton(Communication)->State = settings.Open ? 2 : 1;
    ItemButton(Communication)->Enabled = !settings.SimulatorOn;
    ItemButton(FindPosition)->Enabled = window.Boat().PositionValid();
    ItemButton(NMEALog)->Enabled = window.Boat().GetState() == CNavBoat::Running;
}

CButton* CGPSMenu::ItemButton(Item item) const
{
    return static_cast<CButton*>(Items()[item]);
}

// A menu built with the GPS closed shows state 1; the tap makes it 2 and the communication starts.
// Built with it open, the tap turns 2 into 1 and the question comes.
void CGPSMenu::OnCommunication(CControl* form, CControl* control, int32_t, int32_t)
{
    CGPSMenu& menu = GPSMenuOf(form);
    // The tap has already switched the state: 2 asks for the communication.
    if (static_cast<CButton*>(control)->State == 2) {
        menu.m_window.StartCommunication();
    } else {
        CMessageDialog question(ActiveWindow, CStr("Stop communication"), GetLanguageString(kGPSMenuStopQuestion),
                                kMessageIconConfirmation, kMessageButtonYes | kMessageButtonNo, CStr());
        // One message at a time: what comes up while it is open waits.
        int32_t answer = kModalNo;
        // The answer starts as No and is filled through the captured reference, so the
        // communication is stopped only after an explicit Yes.
        menu.m_window.Messages().ShowNow(CMessageOrder::Message::StopQuestion,
                                         [&question, &answer] { answer = question.ShowModal(); });
        if (answer == kModalYes) menu.m_window.StopCommunication(true);
    }
    // Reached after No as well: the menu closes whatever the answer.
    menu.ModalResult = kModalOK;
}

void CGPSMenu::OnFindPosition(CControl* form, CControl*, int32_t, int32_t)
{
    CGPSMenu& menu = GPSMenuOf(form);
    CMainWindow& window = menu.m_window;
    CNavChartView& view = window.View();
    // Tested again because the button was enabled from the state at build time, and the position
    // may have become invalid while the menu was open.
    if (window.Boat().PositionValid())
        view.GotoPosition(window.Boat().Position(), view.ViewCentrePixel());
    menu.ModalResult = kModalOK;
}

void CGPSMenu::OnSettings(CControl* form, CControl*, int32_t, int32_t)
{
    CGPSMenu& menu = GPSMenuOf(form);
    RunMenuForm<CGPSSettingsForm>(menu, kGPSSettingsCaption, menu.m_window);
}

void CGPSMenu::OnNMEALog(CControl* form, CControl*, int32_t, int32_t)
{
    CGPSMenu& menu = GPSMenuOf(form);
    const CNavBoat* boat = &menu.m_window.Boat();
    RunMenuForm<CNMEALogForm>(menu, kNMEALogCaption, boat);
}
