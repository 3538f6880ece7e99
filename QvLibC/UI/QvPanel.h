// QvPanel.h: a control that shows its content one page at a time: a page
// count, a 1-based current page (0 until the first paging), a background,
// and two hooks: the page-changed callback (the owner form updates its page
// indicator) and the page handler (places a page's content). Derived panels
// (flow panel, check list, popup panel) place their pages themselves.
#pragma once

#include "QvLibC/UI/QvControl.h"

#include <cstdint>

class CPanel;

using CPanelChanged = void (*)(CControl* form, CPanel* panel);
using CPanelPageHandler = void (*)(CControl* form, CPanel* panel, int32_t page);

class CPanel : public CControl {
public:
    explicit CPanel(CControl* parent) : CControl(parent) {}

    // Fills the panel with its background colour (no Paint handler).
    void Paint(CBmp32* target) override;
    // Calls the page handler.
    virtual void ShowPage();
    // Calls the page-changed callback.
    virtual void Arrange();

    // Current page clamped into 1 .. n (1 when n < 1); then ShowPage, the
    // page-changed callback and Invalidate.
    void SetPageCount(int32_t count);
    // p clamped into 1 .. page count; then as SetPageCount.
    void SetPage(int32_t page);

    int32_t PageCount() const { return m_pageCount; }
    int32_t CurrentPage() const { return m_page; }

    platform::ColourRef BackgroundColour = 0xFFFFFF;
    CPanelChanged OnPageChanged = nullptr;
    CPanelPageHandler OnShowPage = nullptr;

protected:
    // The page clamped as SetPageCount does, without showing anything.
    void ClampPage();
    void StorePageCount(int32_t count) { m_pageCount = count; }
    void PageChanged();

private:
    int32_t m_pageCount = 0;
    int32_t m_page = 0;
};
