/*
 * Pages a list of owned item buttons through a two-column grid. RefreshPages sets the content
 * panel's page count, and the panel then calls PlaceGrid back as its page handler. That detaches
 * the items shown so far and attaches those of the current page.
 */
#include "QvLibC/UI/QvPopupPanel.h"

#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvPanel.h"
#include "QvLibC/UI/QvScreenScale.h"

namespace {

// Cells of one page in the order the items fill them: (column, row).
struct PopupCell {
    int32_t column, row;
};
// Row by row, so the first four entries alone form the 2 x 2 grid.
constexpr PopupCell kPopupCells[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};

int32_t PopupOrientation()
{
    return GlobalScreenMetrics != nullptr ? GlobalScreenMetrics->Orientation : kOrientationPortrait;
}

} // namespace

CPopupPanel::CPopupPanel(const CStr& caption, CWindow* owner) : CDialogForm(caption, DialogKind::Close, owner)
{
    auto* panel = new CPanel(this);
    panel->BackgroundColour = 0xFFFFFF;
    panel->OnShowPage = &PlaceGrid;
    SetContentPanel(panel);
}

CPopupPanel::~CPopupPanel()
{
    m_items.SetCapacity(0);                    // each item leaves the panel as it is deleted
}

void CPopupPanel::AddItem(CButton* item)
{
    // The page count does not change here; it follows at the next RefreshPages, which Relayout
    // also calls.
    m_items.Add(item);
}

int32_t CPopupPanel::ItemsPerPage()
{
    return PopupOrientation() == kOrientationSquare ? 4 : 6;
}

void CPopupPanel::Relayout(int32_t orientation)
{
    CDialogForm::Relayout(orientation);
    RefreshPages();
}

void CPopupPanel::RefreshPages()
{
    if (ContentPanel() == nullptr) return;
    // Rounds up: 7 items at 6 a page give 6 / 6 + 1 = 2 pages. An empty list gives -1 / 6 + 1 = 1,
    // as the division truncates toward zero.
    ContentPanel()->SetPageCount((m_items.Count() - 1) / ItemsPerPage() + 1);
}

void CPopupPanel::PlaceGrid(CControl* form, CPanel* panel, int32_t page)
{
    auto* popup = dynamic_cast<CPopupPanel*>(form);
    panel->RemoveAllChildren();                // the items are only detached
    if (popup == nullptr) return;
    const int32_t n = ItemsPerPage();
    const int32_t w = panel->Width() / 2;
    const int32_t h = panel->Height() / (n / 2);
    const int32_t first = (page - 1) * n;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t index = first + k;
        // The last page may be part full: with 7 items, page 2 starts at index 6 and indexes 7 to
        // 11 are skipped.
        if (index < 0 || index >= popup->m_items.Count()) continue;
        CControl* item = popup->m_items[index];
        item->SetParent(panel);
        item->SetBounds(kPopupCells[k].column * w, kPopupCells[k].row * h, w, h);
        if (auto* button = dynamic_cast<CButton*>(item)) button->CornerRadius = ScaleX(8);
        item->Invalidate();
    }
}
