// GPSMenu.h: the main menu's submenu for the GPS receiver: start or stop
// the communication (stopping asks first), centre the chart on the own
// ship, the GPS settings and the NMEA log. Modal and short-lived like the
// main menu: the constructor reads the main window's state, builds the four
// items and runs the modal loop; every item ends it with result 1, so the
// main menu that opened it closes too. Texts Windows-1252.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/UI/QvPopupPanel.h"

#include <cstdint>
#include <memory>

class CButton;
class CFont;
class CMainWindow;

extern const CLanguageText kGPSMenuCaption;
extern const CLanguageText kGPSMenuStopQuestion;

class CGPSMenu : public CPopupPanel {
public:
    enum Item : int32_t { Communication, FindPosition, Settings, NMEALog, ItemCount };

    // Reads and drives the main window's communication. Returns when the
    // menu has closed.
    CGPSMenu(const CStr& caption, CWindow* owner, CMainWindow& window);
    // Builds the items without running the modal loop (tests).
    struct NoModalLoop {};
    CGPSMenu(const CStr& caption, CWindow* owner, CMainWindow& window, NoModalLoop);
    ~CGPSMenu() override;

    CButton* ItemButton(Item item) const;

private:
    void BuildItems();

    static void OnCommunication(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnFindPosition(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnSettings(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnNMEALog(CControl* form, CControl* control, int32_t x, int32_t y);

    CMainWindow& m_window;
    std::unique_ptr<CFont> m_itemFont;
};
