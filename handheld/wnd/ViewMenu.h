// ViewMenu.h: the chart menu, opened by a tap-and-hold on the chart (the
// chart cursor has moved to the held point first). Seven items act on the
// chart at the cursor, the first of the viewer's charts under it: its
// border, the chart order (front, back, reset), putting it upright, 100%
// zoom, and placing the own ship at the cursor. Modal and short-lived like
// the main menu; every item ends the run with result 1. Texts Windows-1252.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/UI/QvPopupPanel.h"

#include <cstdint>
#include <memory>

class CButton;
class CFont;
class CMXJ2Chart;
class CChartViewEntry;
class CMainWindow;
class CNavChartView;

extern const CLanguageText kViewMenuCaption;

class CViewMenu : public CPopupPanel {
public:
    enum Item : int32_t { Border, BringToFront, SendToBack, ResetOrder, Upright, Zoom100, SetGPSPosition, ItemCount };

    // Acts on the main window (its owner) and its view. Returns when the
    // menu has closed.
    CViewMenu(const CStr& caption, CMainWindow& window);
    // Builds the items without running the modal loop (tests).
    struct NoModalLoop {};
    CViewMenu(const CStr& caption, CMainWindow& window, NoModalLoop);
    ~CViewMenu() override;

    CButton* ItemButton(Item item) const;
    // The first chart under the view's chart cursor, or null.
    static CChartViewEntry* EntryAtCursor(const CNavChartView& view);

private:
    void BuildItems();

    static void OnBorder(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnBringToFront(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnSendToBack(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnResetOrder(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnUpright(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnZoom100(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnSetGPSPosition(CControl* form, CControl* control, int32_t x, int32_t y);

    CMainWindow& m_window;
    std::unique_ptr<CFont> m_itemFont;
};
