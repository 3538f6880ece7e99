// QvPopupPanel.h: the form behind every menu and picker: a full-screen
// dialog form with only a close button (kind Close) whose content is a
// grid of large item buttons, 6 a page (2 columns, 3 rows) on portrait and
// landscape screens and 4 a page (2 x 2) on square ones, paged when there
// are more. The owner creates each item without a parent, appends it with
// AddItem (the popup owns it from then on), runs ShowModal and deletes the
// popup; an item's Click handler does its work and usually ends the run.
// Items are attached to the content panel only while their page shows;
// every layout (each show and rotation) pages them again for the screen.
#pragma once

#include "QvLibC/UI/QvControl.h"
#include "QvLibC/UI/QvDialogForm.h"

#include <cstdint>

class CButton;
class CPanel;

class CPopupPanel : public CDialogForm {
public:
    CPopupPanel(const CStr& caption, CWindow* owner);
    // Deletes the items, then the dialog form.
    ~CPopupPanel() override;

    // Appends an item (created without a parent) to the last page.
    void AddItem(CButton* item);
    // The dialog form's layout, then RefreshPages.
    void Relayout(int32_t orientation) override;
    // Page count for the item count and screen; the current page clamped,
    // placed, and the page indicator updated.
    void RefreshPages();

    // Owning and unsorted: dropping items from it deletes them, last first.
    CControlList& Items() { return m_items; }
    const CControlList& Items() const { return m_items; }
    // 6, or 4 on a square screen.
    static int32_t ItemsPerPage();

private:
    static void PlaceGrid(CControl* form, CPanel* panel, int32_t page);

    CControlList m_items{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow};
};
