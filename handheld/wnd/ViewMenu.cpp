/*
 * Builds the chart menu from a table of item specifications and carries out the tapped item on the
 * main window, its chart view or the boat. Which items are enabled is decided once, while the menu
 * is built, from the state of the view and the boat at that moment. The handlers are static: they
 * get the menu back from the form pointer, look up the chart under the cursor anew where they need
 * one, and set the modal result last, which ends the run.
 */
#include "handheld/wnd/ViewMenu.h"

#include "handheld/wnd/FrontChartMenu.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/MenuItem.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvNavChartViewerControl.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/MXJ2/QvMXJ2Chart.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"

#include <cmath>

// The texts are Windows-1252 bytes, \xFC being the u with umlaut. A hex escape swallows any hex
// digits that follow it, so a letter from a to f after it would need a split string.
const CLanguageText kViewMenuCaption = {{"Chart menu", "Kaart menu", "Kartenmen\xFC", "", "", "", "", ""}};

namespace {

const CLanguageText kViewMenuShowBorder = {
    {"Show chart border", "Toon kaartrand", "Kartenrand anzeigen", "", "", "", "", ""}};
const CLanguageText kViewMenuHideBorder = {
    {"Hide chart border", "Verberg kaartrand", "Kartenrand verbergen", "", "", "", "", ""}};
const CLanguageText kViewMenuFront = {{"Bring to front", "Naar voorgrond", "In den Vordergrund", "", "", "", "", ""}};
const CLanguageText kViewMenuBack = {{"Send to back", "Naar achtergrond", "In den Hintergrund", "", "", "", "", ""}};
const CLanguageText kViewMenuReset = {
    {"Reset chart order", "Herstel kaartvolgorde", "Reihenfolge Karten wiederherstellen", "", "", "", "", ""}};
const CLanguageText kViewMenuUpright = {{"Put chart upright", "Zet kaart recht", "Karte ausrichten", "", "", "", "", ""}};
const CLanguageText kViewMenuZoom100 = {{"Zoom to 100%", "Zoom naar 100%", "Zoom nach 100%", "", "", "", "", ""}};
const CLanguageText kViewMenuGPSPosition = {
    {"Set GPS position", "Zet GPS-positie", "GPS Position festlegen", "", "", "", "", ""}};

CViewMenu& ViewMenuOf(CControl* form)
{
    return *static_cast<CViewMenu*>(form);
}

// Zooming needs a chart under the cursor and a calibration to find the cursor's pixel. It is
// refused while a selection box is being dragged, and while tracking runs with its own zoom flag
// set; tracking without that flag does not prevent it.
bool ViewMenuCanZoom100(const CNavChartView& view)
{
    return CViewMenu::EntryAtCursor(view) != nullptr && view.ViewCalibration() != nullptr &&
           view.PenDrag().DragState != CNavChartView::Drag::SelectionBox &&
           !(view.IsTracking() && view.TrackingSettings().ZoomFlag);
}

}  // namespace

CViewMenu::CViewMenu(const CStr& caption, CMainWindow& window) : CViewMenu(caption, window, NoModalLoop{})
{
    ShowModal();
}

CViewMenu::CViewMenu(const CStr& caption, CMainWindow& window, NoModalLoop)
    : CPopupPanel(caption, &window), m_window(window), m_itemFont(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold))
{
    // m_itemFont is ready by now, as the initialiser list made it; the items borrow it.
    BuildItems();
}

CViewMenu::~CViewMenu()
{
    // The items use the font while they live: they go first.
    Items().SetCapacity(0);
}

CChartViewEntry* CViewMenu::EntryAtCursor(const CNavChartView& view)
{
    // The list's first entry is the one the menu acts on, even when several charts overlap at the
    // cursor.
    const auto& under = view.EntriesUnderCursor();
    return under.empty() ? nullptr : under.front();
}

void CViewMenu::BuildItems()
{
    CMainWindow& window = m_window;
    CNavChartView& view = window.View();
    CChartViewEntry* entry = EntryAtCursor(view);
    const bool borderFlag = entry != nullptr && entry->ClipToBorder;
    // The rows must stand in the order of enum Item, because ItemButton finds a button by using
    // the enum value as its index. A new item needs its enum value and its row at the same place.
    const MenuItemSpec items[ItemCount] = {
        {&kViewMenuShowBorder, &kViewMenuHideBorder,
         borderFlag ? "btn_chart_border_on.bmp" : "btn_chart_border_off.bmp", nullptr, nullptr, &OnBorder},
        {&kViewMenuFront, nullptr, "btn_chart_order_front.bmp", nullptr, "img_overlay_menu.bmp", &OnBringToFront},
        {&kViewMenuBack, nullptr, "btn_chart_order_back.bmp", nullptr, nullptr, &OnSendToBack},
        {&kViewMenuReset, nullptr, "btn_chart_order_reset.bmp", nullptr, nullptr, &OnResetOrder},
        {&kViewMenuUpright, nullptr, "btn_chart_upright.bmp", nullptr, nullptr, &OnUpright},
        {&kViewMenuZoom100, nullptr, "btn_chart_zoom100.bmp", nullptr, nullptr, &OnZoom100},
        {&kViewMenuGPSPosition, nullptr, "btn_gps_position.bmp", nullptr, nullptr, &OnSetGPSPosition},
    };
    for (const MenuItemSpec& item : items) AddMenuItem(*this, m_itemFont.get(), item);

    // The border item starts in state 1 when the chart is clipped to its border and in state 2
    // when it is not, or when no chart is under the cursor.
    ItemButton(Border)->State = borderFlag ? 1 : 2;
    for (const Item item : {Border, BringToFront, SendToBack, Upright}) ItemButton(item)->Enabled = entry != nullptr;
    // Resetting depends on the view as a whole and not on the cursor: it is offered as soon as a
    // front or a back chart is set.
    ItemButton(ResetOrder)->Enabled = view.FrontChart != nullptr || view.BackChart != nullptr;
    ItemButton(Zoom100)->Enabled = ViewMenuCanZoom100(view);
    // The position can be set by hand only while the boat is not in its Running state. The
    // calibration is required as well, since the position comes from the chart cursor.
    ItemButton(SetGPSPosition)->Enabled =
        window.Boat().GetState() != CNavBoat::Running && view.ViewCalibration() != nullptr;
}

CButton* CViewMenu::ItemButton(Item item) const
{
    return static_cast<CButton*>(Items()[item]);
}

void CViewMenu::OnBorder(CControl* form, CControl*, int32_t, int32_t)
{
    CViewMenu& menu = ViewMenuOf(form);
    CNavChartView& view = menu.m_window.View();
    // With no chart under the cursor nothing changes, but the menu still closes with result 1.
    if (CChartViewEntry* entry = EntryAtCursor(view)) {
        entry->ClipToBorder = !entry->ClipToBorder;
        // Rebuilt and reported unless an update bracket is open.
        view.Invalidate();
    }
    menu.ModalResult = kModalOK;
}

void CViewMenu::OnBringToFront(CControl* form, CControl*, int32_t, int32_t)
{
    CViewMenu& menu = ViewMenuOf(form);
    {
        // The inner block destroys the front chart menu, whose owner is this menu, before this
        // menu gets its own result. That result is set whatever happened in the front chart menu.
        CFrontChartMenu frontMenu(GetLanguageString(kFrontChartMenuCaption), &menu, menu.m_window);
    }
    menu.ModalResult = kModalOK;
}

void CViewMenu::OnSendToBack(CControl* form, CControl*, int32_t, int32_t)
{
    CViewMenu& menu = ViewMenuOf(form);
    if (CChartViewEntry* entry = EntryAtCursor(menu.m_window.View())) menu.m_window.SelectBackchart(entry->Chart);
    menu.ModalResult = kModalOK;
}

void CViewMenu::OnResetOrder(CControl* form, CControl*, int32_t, int32_t)
{
    CViewMenu& menu = ViewMenuOf(form);
    menu.m_window.ResetChartOrder();
    menu.ModalResult = kModalOK;
}

void CViewMenu::OnUpright(CControl* form, CControl*, int32_t, int32_t)
{
    CViewMenu& menu = ViewMenuOf(form);
    CNavChartView& view = menu.m_window.View();
    // Upright means the sheet itself stands straight: the view takes the rotation from the chart's
    // calibration, so a chart calibrated at an angle is not shown north up.
    if (CChartViewEntry* entry = EntryAtCursor(view)) view.SetRotation(entry->Chart->Calibration().Rotation());
    menu.ModalResult = kModalOK;
}

void CViewMenu::OnZoom100(CControl* form, CControl*, int32_t, int32_t)
{
    CViewMenu& menu = ViewMenuOf(form);
    CNavChartView& view = menu.m_window.View();
    if (EntryAtCursor(view) != nullptr && view.ViewCalibration() != nullptr) {
        CPoint2D cursorPixel;
        // Finds where the cursor's position lies on the screen now, so that position and pixel can
        // be passed to GotoPosition as a pair.
        view.ViewCalibration()->GeoToPixel(cursorPixel, view.CursorPosition());
        // The cursor's pixel as the viewer placed it: whole pixels.
        cursorPixel = {std::floor(cursorPixel.x + 0.5), std::floor(cursorPixel.y + 0.5)};
        // The rounding goes to the nearest whole pixel, halves up: 120.4 becomes 120 and 120.5
        // becomes 121.
        view.GotoPosition(view.CursorPosition(), cursorPixel);
    }
    menu.ModalResult = kModalOK;
}

void CViewMenu::OnSetGPSPosition(CControl* form, CControl*, int32_t, int32_t)
{
    CViewMenu& menu = ViewMenuOf(form);
    CMainWindow& window = menu.m_window;
    CNavBoat& boat = window.Boat();
    // Sets the position, rebuilds the local frame when it moved, and marks it valid.
    boat.SetPosition(window.View().CursorPosition());
    // Asked for by the user: written at once, and a failure told at once.
    const uint32_t failedBefore = window.Settings().FailedWrites();
    // The stored values are read back from the boat after SetPosition, so the settings record what
    // the boat holds, together with the angle of its ground track.
    window.Settings().SetLastPosition(boat.Vectors().GroundTrack().Angle(), boat.Position(), true);
    window.Settings().SaveLastPosition();
    // Gets the failure count from before the save, so that earlier failures are not taken for one
    // of this save.
    window.TellIfSettingsNotSaved(failedBefore);
    window.ChartControl().Invalidate();
    menu.ModalResult = kModalOK;
}
