// QvCheckList.h: a paged list of text rows. Rows per page n = c / row
// height with c the list's height (plus y(1) without the divider line); the
// pitch p = c / (n + 1); the rest r = c - n x p (at least one pitch) holds a
// horizontal scroll bar for rows wider than the list. A tap highlights a row
// while the pen is down; lifting the pen on the same row calls OnRowClick.
// An update bracket (BeginUpdate / EndUpdate) lays the list out once at its
// end. A list shorter than one row still gets one row a page.
#pragma once

#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/UI/QvPanel.h"

#include <cstdint>

class CCheckList;
class CCheckListRow;
class CFont;
class CScrollBar;

using CCheckListRowClick = void (*)(CControl* form, CCheckList* list, CCheckListRow* row, int32_t unused);
using CCheckListFocusChanged = void (*)(CControl* form, CCheckList* list);

class CCheckList : public CPanel {
public:
    CCheckList(CControl* parent, int32_t rowHeight, CFont* font);
    ~CCheckList() override;

    // The list owns the row; the owner then calls Arrange.
    void AddRow(CCheckListRow* row);
    void BeginUpdate() { ++m_updateCount; }
    // Arrange when the last bracket closes.
    void EndUpdate();

    void PenDown(int32_t x, int32_t y) override;
    void PenMove(int32_t x, int32_t y) override;
    void PenUp(int32_t x, int32_t y) override;
    void Click(int32_t x, int32_t y) override;
    void Paint(CBmp32* target) override;
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
    void ShowPage() override;
    void Arrange() override;

    // The row index under a point (list coordinates); -1 for none.
    int32_t RowAt(int32_t x, int32_t y) const;
    // Called by a row that is deleted.
    void ForgetRow(CCheckListRow* row);

    int32_t RowCount() const { return m_rows.Count(); }
    CCheckListRow* Row(int32_t index) const { return m_rows[index]; }
    int32_t RowsPerPage() const { return m_rowsPerPage; }
    int32_t RowPitch() const { return m_pitch; }
    int32_t ScrollStrip() const { return m_strip; }
    int32_t PressedRow() const { return m_pressedRow; }
    int32_t WidestRow() const { return m_widest; }
    int32_t Layouts() const { return m_layouts; }
    CScrollBar* ScrollBar() const { return m_scrollBar; }
    CFont* Font() const { return m_font; }

    int32_t TextMargin;
    platform::ColourRef FrameColour = 0;
    platform::ColourRef TextColour = 0;
    platform::ColourRef HighlightColour = 0xFDC8B7;
    platform::ColourRef DisabledTextColour = 0xC0C0C0;
    bool DividerLine = true;
    bool FocusFrame = true;
    CCheckListRowClick OnRowClick = nullptr;
    CCheckListFocusChanged OnFocusChanged = nullptr;
    CCheckListRow* FocusedRow = nullptr;

private:
    void PressRow(int32_t index);
    void MoveFocus(CCheckListRow* row);

    CScrollBar* m_scrollBar = nullptr;      // a child
    CFont* m_font = nullptr;
    int32_t m_gesture = 0;                  // 0 nothing, 2 a row
    int32_t m_pressedRow = -1;
    int32_t m_rowHeight = 0;
    int32_t m_pitch = 0;
    int32_t m_strip = 0;
    CPtrList<CCheckListRow> m_rows{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow};
    int32_t m_widest = 0;
    int32_t m_rowsPerPage = 0;
    int32_t m_updateCount = 0;
    int32_t m_layouts = 0;                  // Arranges that laid the list out (tests)
};
