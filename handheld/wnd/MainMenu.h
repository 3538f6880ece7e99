// MainMenu.h: the program's main menu, opened by the menu button on the
// chart: eight items (view settings, the GPS menu, regional settings, the
// sound switch, the chart set choice, chart find, exit, about), two pages
// of a popup panel. Like every form of the shell it is modal and
// short-lived: the constructor builds the items from the state of the main
// window (its owner, whose operations the items call) and runs the modal loop; the opener deletes it when it returns.
// An item that opens a form or submenu sets the menu's result to 1 once
// that has closed, so the main menu closes with it. Exit posts the quit
// message, which ends every modal loop. Texts Windows-1252.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/UI/QvPopupPanel.h"

#include <cstdint>
#include <memory>

class CButton;
class CFont;
class CMainWindow;

extern const CLanguageText kMainMenuCaption;

class CMainMenu : public CPopupPanel {
public:
    enum Item : int32_t { View, GPS, Regional, Sound, ChartSet, FindChart, Exit, About, ItemCount };

    // Returns when the menu has closed.
    CMainMenu(const CStr& caption, CMainWindow& window);
    // Builds the items without running the modal loop (tests).
    struct NoModalLoop {};
    CMainMenu(const CStr& caption, CMainWindow& window, NoModalLoop);
    ~CMainMenu() override;

    CButton* ItemButton(Item item) const;

private:
    void BuildItems();

    static void OnViewSettings(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnGPSMenu(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnRegionalSettings(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnSound(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnChartSet(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnFindChart(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnExit(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnAbout(CControl* form, CControl* control, int32_t x, int32_t y);

    CMainWindow& m_window;
    std::unique_ptr<CFont> m_itemFont;
};
