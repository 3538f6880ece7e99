// FrontChartMenu.h: the chart menu's "Bring to front" list: one row per
// chart under the chart cursor, in the viewer's order, the present front
// chart's row in light green. A tap on a row makes that chart the front
// chart and closes the list with result 1; the close button changes
// nothing. Modal inside its constructor; the opener deletes it.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/UI/QvDialogForm.h"

#include <cstdint>
#include <memory>

class CCheckList;
class CCheckListRow;
class CFont;
class CMainWindow;

extern const CLanguageText kFrontChartMenuCaption;

// The background of the present front chart's row (0x00BBGGRR).
constexpr platform::ColourRef kFrontChartRowColour = 0xB7FDC8;

class CFrontChartMenu : public CDialogForm {
public:
    // Lists the charts under the cursor of the main window's view; the
    // chosen one becomes its front chart. Returns when the list has closed.
    CFrontChartMenu(const CStr& caption, CWindow* owner, CMainWindow& window);
    // Builds the list without running the modal loop (tests).
    struct NoModalLoop {};
    CFrontChartMenu(const CStr& caption, CWindow* owner, CMainWindow& window, NoModalLoop);
    ~CFrontChartMenu() override;

    CCheckList* List() const { return m_list; }

private:
    static void OnRowClick(CControl* form, CCheckList* list, CCheckListRow* row, int32_t unused);

    CMainWindow& m_window;
    std::unique_ptr<CFont> m_font;
    CCheckList* m_list = nullptr;   // the dialog's content panel
};
