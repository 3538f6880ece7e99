/*
 * Builds a panel of buttons from a table of captions, pictures and handlers and runs it modally
 * over the main window. The table follows the order of the Item enum, so an enum value is also the
 * index of its button. A tap calls a static handler, which casts the form it receives back to the
 * menu and reaches the main window through m_window. Handlers for forms leave the run and the
 * closing to RunMenuForm; the sound and about handlers set the result themselves.
 */
#include "handheld/wnd/MainMenu.h"

#include "handheld/wnd/AboutForm.h"
#include "handheld/wnd/ChartFindForm.h"
#include "handheld/wnd/ChartSetForm.h"
#include "handheld/wnd/GPSMenu.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/MenuItem.h"
#include "handheld/wnd/RegionalSettingsForm.h"
#include "handheld/wnd/ViewSettingsForm.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"
#include "platform/MessageQueue.h"

const CLanguageText kMainMenuCaption = {{"Main menu", "Hoofd menu", "Hauptmen\xFC", "", "", "", "", ""}};

namespace {

const CLanguageText kMainMenuView = {{"View", "Beeld", "Ansicht", "", "", "", "", ""}};
const CLanguageText kMainMenuGPS = {{"GPS", "GPS", "GPS", "", "", "", "", ""}};
const CLanguageText kMainMenuRegional = {
    {"Regional settings", "Land instellingen", "L\xE4ndereinstellungen", "", "", "", "", ""}};
const CLanguageText kMainMenuSoundOn = {{"Enable sound", "Zet geluid aan", "Ton einschalten", "", "", "", "", ""}};
const CLanguageText kMainMenuSoundOff = {{"Disable sound", "Zet geluid uit", "Ton ausschalten", "", "", "", "", ""}};
const CLanguageText kMainMenuChartSet = {
    {"Select chartset", "Selecteer kaart set", "Kartenset selektieren", "", "", "", "", ""}};
const CLanguageText kMainMenuFindChart = {{"Find chart", "Zoek kaart", "Karte suchen", "", "", "", "", ""}};
const CLanguageText kMainMenuExit = {{"Exit application", "Sluit programma", "Programm beenden", "", "", "", "", ""}};
// The literal is split because a hex escape takes in every hex digit that follows: "\xDCber" would
// be read as the escape \xDCbe and an "r". "L\xE4nder" needs no split, as "n" is not a hex digit.
const CLanguageText kMainMenuAbout = {{"About", "Over", "\xDC" "ber", "", "", "", "", ""}};

// The cast is not checked at run time, so a handler that uses it may only be attached to items of
// a CMainMenu, as BuildItems does.
CMainMenu& MainMenuOf(CControl* form)
{
    return *static_cast<CMainMenu*>(form);
}

}  // namespace

// The delegated constructor has finished before ShowModal starts, so the loop finds all items in
// place. From then on the object counts as constructed: if the loop throws, the destructor still
// runs.
CMainMenu::CMainMenu(const CStr& caption, CMainWindow& window) : CMainMenu(caption, window, NoModalLoop{})
{
    ShowModal();
}

// The font is made in the initialiser list because BuildItems passes its raw pointer to each item.
CMainMenu::CMainMenu(const CStr& caption, CMainWindow& window, NoModalLoop)
    : CPopupPanel(caption, &window), m_window(window), m_itemFont(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold))
{
    BuildItems();
}

// Members are destroyed before the base class, so without this body m_itemFont would be gone while
// the panel still held its buttons.
CMainMenu::~CMainMenu()
{
    // The items use the font while they live: they go first.
    Items().SetCapacity(0);
}

void CMainMenu::BuildItems()
{
    static constexpr const char* kSubmenu = "img_overlay_menu.bmp";
    static constexpr const char* kDialog = "img_overlay_dialog.bmp";
    // Rows must stay in the order of Item: row 3 is Sound, and the State set below would reach
    // another button if a row moved alone. Only the sound row has a second caption and picture,
    // for its second state.
    const MenuItemSpec items[ItemCount] = {
        {&kMainMenuView, nullptr, "btn_main_view.bmp", nullptr, kSubmenu, &OnViewSettings},
        {&kMainMenuGPS, nullptr, "btn_main_gps.bmp", nullptr, kSubmenu, &OnGPSMenu},
        {&kMainMenuRegional, nullptr, "btn_main_regional.bmp", nullptr, kDialog, &OnRegionalSettings},
        {&kMainMenuSoundOn, &kMainMenuSoundOff, "btn_main_sound_on.bmp", "btn_main_sound_off.bmp", nullptr, &OnSound},
        {&kMainMenuChartSet, nullptr, "btn_main_chartset.bmp", nullptr, kSubmenu, &OnChartSet},
        {&kMainMenuFindChart, nullptr, "btn_main_chartfind.bmp", nullptr, kSubmenu, &OnFindChart},
        {&kMainMenuExit, nullptr, "btn_main_close.bmp", nullptr, nullptr, &OnExit},
        {&kMainMenuAbout, nullptr, "btn_main_about.bmp", nullptr, nullptr, &OnAbout},
    };
    for (const MenuItemSpec& item : items) AddMenuItem(*this, m_itemFont.get(), item);

    CMainWindow& window = m_window;
    // State 2 ("Disable sound") while the sound is on: the caption names what a tap does.
    ItemButton(Sound)->State = window.Settings().SoundEnabled ? 2 : 1;
    // Find chart needs a view that can pan and at least one enabled chart set. This is decided
    // once, here; the menu does not follow later changes.
    ItemButton(FindChart)->Enabled = window.View().CanPan() && window.Collection().GetEnabledChartSetCount() > 0;
}

// The index is not checked: ItemCount is no valid argument, and the items exist only once
// BuildItems has run.
CButton* CMainMenu::ItemButton(Item item) const
{
    return static_cast<CButton*>(Items()[item]);
}

void CMainMenu::OnChartSet(CControl* form, CControl*, int32_t, int32_t)
{
    CMainMenu& menu = MainMenuOf(form);
    RunMenuForm<CChartSetForm>(menu, kMainMenuChartSet, menu.m_window);
}

void CMainMenu::OnFindChart(CControl* form, CControl*, int32_t, int32_t)
{
    CMainMenu& menu = MainMenuOf(form);
    RunMenuForm<CChartFindForm>(menu, kMainMenuFindChart, menu.m_window.Collection(), menu.m_window.View());
}

void CMainMenu::OnGPSMenu(CControl* form, CControl*, int32_t, int32_t)
{
    CMainMenu& menu = MainMenuOf(form);
    RunMenuForm<CGPSMenu>(menu, kGPSMenuCaption, menu.m_window);
}

void CMainMenu::OnViewSettings(CControl* form, CControl*, int32_t, int32_t)
{
    CMainMenu& menu = MainMenuOf(form);
    RunMenuForm<CViewSettingsForm>(menu, kViewSettingsCaption, menu.m_window);
}

void CMainMenu::OnRegionalSettings(CControl* form, CControl*, int32_t, int32_t)
{
    CMainMenu& menu = MainMenuOf(form);
    RunMenuForm<CRegionalSettingsForm>(menu, kRegionalSettingsCaption, menu.m_window);
}

// With the sound on, the button starts in state 2; the tap makes it 1, so on is false and the
// window switches the sound off.
void CMainMenu::OnSound(CControl* form, CControl* control, int32_t, int32_t)
{
    // The tap has already switched the state: 2 is sound on.
    const bool on = static_cast<CButton*>(control)->State == 2;
    CMainMenu& menu = MainMenuOf(form);
    menu.m_window.SetSoundEnabled(on);
    menu.ModalResult = kModalOK;
}

// No modal result is set here, unlike in the other handlers.
void CMainMenu::OnExit(CControl*, CControl*, int32_t, int32_t)
{
    // The quit message ends this modal loop and the main window's.
    platform::PostQuitMessage(0);
}

void CMainMenu::OnAbout(CControl* form, CControl*, int32_t, int32_t)
{
    CMainMenu& menu = MainMenuOf(form);
    {
        // The inner block destroys the form before the menu's own result is set.
        CAboutForm about(&menu);
    }
    menu.ModalResult = kModalOK;
}
