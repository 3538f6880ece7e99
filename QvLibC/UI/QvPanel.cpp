/*
 * A page change runs in a fixed order: the page number is clamped, the page handler places the
 * content, the page-changed callback runs and the panel is invalidated, so both hooks already read
 * the new page.
 */
#include "QvLibC/UI/QvPanel.h"

#include "QvLibC/Graphics/QvBmp32.h"

void CPanel::Paint(CBmp32* target)
{
    if (platform::DeviceContext* dc = target->DC()) dc->FillRect(platform::PixelRect{0, 0, Width(), Height()}, BackgroundColour);
}

void CPanel::ShowPage()
{
    if (OnShowPage != nullptr) OnShowPage(GetOwnerForm(), this, m_page);
}

void CPanel::Arrange()
{
    if (OnPageChanged != nullptr) OnPageChanged(GetOwnerForm(), this);
}

void CPanel::ClampPage()
{
    if (m_page <= 1) m_page = 1;
    else if (m_page >= m_pageCount) m_page = m_pageCount;
    // With a page count of 0, page 3 is first cut to 0 and lifted back to 1 here.
    if (m_page < 1) m_page = 1;
}

void CPanel::PageChanged()
{
    ShowPage();
    if (OnPageChanged != nullptr) OnPageChanged(GetOwnerForm(), this);
    Invalidate();
}

void CPanel::SetPageCount(int32_t count)
{
    m_pageCount = count;
    ClampPage();
    PageChanged();
}

void CPanel::SetPage(int32_t page)
{
    if (page <= 1) m_page = 1;
    else if (page >= m_pageCount) m_page = m_pageCount;
    else m_page = page;
    if (m_page < 1) m_page = 1;
    PageChanged();
}
