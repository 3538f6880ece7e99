/*
 * Builds the buttons of a value picker, remembers the index of the current value's button, and
 * turns to its page at the first layout that can show it.
 */
#include "handheld/wnd/ValuePicker.h"

#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvPanel.h"

CValuePicker::CValuePicker(const CStr& caption, CWindow* owner, int32_t fontPoints)
    : CPopupPanel(caption, owner), m_font(std::make_unique<CFont>(CStr("Arial"), fontPoints, kFontBold))
{
}

CValuePicker::~CValuePicker()
{
    // m_font is a member and dies before the base class part, so items left to the base would
    // outlive their font.
    Items().SetCapacity(0);
}

CButton* CValuePicker::AddValueItem(const CStr& caption, int32_t value, bool current, CControlPointEvent onTap)
{
    auto item = std::make_unique<CButton>(nullptr, caption, m_font.get());
    const platform::ColourRef background = ContentPanel()->BackgroundColour;
    item->UserValue = value;
    item->OnClick = onTap;
    item->Transparent = true;
    item->FaceColour = background;
    item->DisabledFrameColour = background;
    // One filled rectangle while pressed: the frame in the face's colour.
    item->PressedFrameColour = item->PressedFaceColour;
    item->Margin = 1;
    item->PicturePlacement = 0;
    if (current) {
        // Drawn filled although transparent: the selected look.
        item->FillWhenNotPressed = true;
        item->FaceColour = kCurrentItemColour;
        item->FrameColour = kCurrentItemColour;
    }
    CButton* added = item.get();
    // Taken before AddItem, the count is the index the new item gets.
    if (current) m_currentItem = Items().Count();
    AddItem(item.release());
    return added;
}

void CValuePicker::Relayout(int32_t orientation)
{
    CPopupPanel::Relayout(orientation);
    // Later layouts, as after a change of orientation, leave the page alone.
    if (m_currentPageShown || m_currentItem < 0 || ContentPanel() == nullptr) return;
    m_currentPageShown = true;
    // Pages count from 1: with 6 items a page, item 13 is on page 13 / 6 + 1 = 3.
    ContentPanel()->SetPage(m_currentItem / ItemsPerPage() + 1);
}
