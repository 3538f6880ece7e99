// Sections: rows; the list's life; layout and paging; pen input; painting.
#include "QvLibC/UI/QvCheckList.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvCheckListRow.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "QvLibC/UI/QvScrollBar.h"
#include "QvLibC/UI/QvTextDrawing.h"
#include "platform/TextDrawing.h"

#include <algorithm>

using platform::PixelRect;

// ---- rows ------------------------------------------------------------------------------

CCheckListRow::CCheckListRow(CCheckList* list) : CControl(nullptr), List(list)
{
    // With rows out of hit testing, CControl::HitTest stops at the list, so pen events arrive in
    // the list coordinates that RowAt expects.
    HitTestable = false;
    // The colours are copied once, so a later change to the list's colours does not reach rows
    // that already exist.
    if (list != nullptr) {
        TextColour = list->TextColour;
        DisabledTextColour = list->DisabledTextColour;
    }
}

CCheckListRow::~CCheckListRow()
{
    if (List != nullptr) List->ForgetRow(this);
}

void CCheckListRow::Paint(CBmp32* target)
{
    platform::DeviceContext* dc = target->DC();
    if (dc != nullptr && List != nullptr) {
        const int32_t s = List->ScrollBar()->Position();
        // The row is as wide as the widest text on the page and slides left under the clip. With a
        // widest row of 300 and a scroll position of 50, it is drawn from -50 to 250.
        const PixelRect r{-s, 0, List->WidestRow() - s, Height()};
        const bool pressed = List->PressedRow() >= 0 && List->PressedRow() < List->RowCount() &&
                             List->Row(List->PressedRow()) == this;
        dc->FillRect(r, pressed ? List->HighlightColour : BackgroundColour);
        if (List->FocusFrame && RowFocused) {
            const int32_t p = ScaleY(1) / 2;
            const platform::Pen pen = dc->SetPen(platform::Pen{platform::PenStyle::Solid, ScaleY(1), List->FrameColour});
            const platform::Brush brush = dc->SetBrush(platform::Brush{platform::BrushStyle::Null, 0});
            // The inset of half a pen width keeps the whole stroke inside the row: a pen 2 thick
            // is drawn 1 pixel in.
            dc->DrawRectangle(PixelRect{r.left + p, r.top + p, r.right - p, r.bottom - p});
            dc->SetBrush(brush);
            dc->SetPen(pen);
        }
        PixelRect text = r;
        text.left += List->TextMargin;
        DrawCaption(*target, Text, List->Font(), RowEnabled ? TextColour : DisabledTextColour, text,
                    platform::kDrawTextSingleLine | platform::kDrawTextVCentre);
    }
    CControl::Paint(target);
}

// ---- the list's life -----------------------------------------------------------------------

namespace {

void InvalidateList(CControl*, CScrollBar* bar)
{
    // Rows read the scroll position while painting, so a repaint is enough and no new layout is
    // needed.
    if (bar->GetParent() != nullptr) bar->GetParent()->Invalidate();
}

} // namespace

CCheckList::CCheckList(CControl* parent, int32_t rowHeight, CFont* font)
    : CPanel(parent), TextMargin(ScaleX(2)), m_font(font), m_rowHeight(rowHeight)
{
    m_scrollBar = new CScrollBar(this);
    m_scrollBar->SetHorizontal(true);
    // The bar has no useful size until SetBounds gives the list one, and is shown there.
    m_scrollBar->SetVisible(false);
    m_scrollBar->OnChange = &InvalidateList;
}

CCheckList::~CCheckList()
{
    // Detaching comes first so that ~CControl does not find the bar and the visible rows as
    // children and delete them a second time. The bar is then deleted by hand, while the rows
    // belong to m_rows.
    RemoveAllChildren();
    delete m_scrollBar;
    for (CCheckListRow* row : m_rows) row->List = nullptr;   // the list goes first: no callbacks
    FocusedRow = nullptr;
    m_rows.SetCapacity(0);
}

void CCheckList::AddRow(CCheckListRow* row)
{
    // This replaces the list given to the row's constructor, so the row reports its deletion to
    // the list that now holds it.
    row->List = this;
    m_rows.Add(row);
}

void CCheckList::EndUpdate()
{
    // Brackets nest, and only the outermost one lays the list out. A call without an open bracket
    // does nothing, so the count cannot fall below 0.
    if (m_updateCount > 0 && --m_updateCount == 0) Arrange();
}

void CCheckList::ForgetRow(CCheckListRow* row)
{
    // m_pressedRow is an index, so it has to follow the shift: with row 5 pressed, removing row 3
    // makes it 4. Pages are not laid out again here; that waits for the next Arrange.
    const int32_t index = m_rows.IndexOf(row);
    if (index >= 0) {
        m_rows.Extract(index);
        if (m_pressedRow == index) m_pressedRow = -1;
        else if (m_pressedRow > index) --m_pressedRow;
    }
    // FocusedRow is cleared before the handler runs, so the handler does not find the row that is
    // being destroyed.
    if (FocusedRow == row) {
        FocusedRow = nullptr;
        if (OnFocusChanged != nullptr) OnFocusChanged(GetOwnerForm(), this);
    }
}

// ---- layout and paging ------------------------------------------------------------------------

void CCheckList::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    CControl::SetBounds(left, top, width, height);
    m_scrollBar->SetPageSize(std::max(width, 0));
    m_scrollBar->SetVisible(true);
    // Runs even when the base finds the bounds unchanged and returns early.
    Arrange();
}

void CCheckList::Arrange()
{
    if (m_updateCount > 0 || Height() < 1) return;
    ++m_layouts;
    // With the divider line, a height of 200 and a row height of 30: 200 / 30 gives 6 rows, the
    // pitch is 200 / 7 = 28, and 200 - 6 x 28 leaves a strip of 32.
    const int32_t c = DividerLine ? Height() : Height() + ScaleY(1);
    // At least one row a page: a list shorter than a row would divide by 0.
    m_rowsPerPage = std::max(m_rowHeight > 0 ? c / m_rowHeight : 1, 1);
    m_pitch = c / (m_rowsPerPage + 1);
    m_strip = c - m_rowsPerPage * m_pitch;
    // The bar reaches about one scaled pixel past the left, right and bottom edges, where the
    // list's clip cuts it off.
    m_scrollBar->SetBounds(-ScaleX(1), Height() + ScaleY(1) - m_strip, Width() + ScaleX(2), m_strip);
    m_scrollBar->SetPageStep(std::max(Width(), 0));
    m_scrollBar->SetLineStep(std::max(Width() / 10, 0));
    m_scrollBar->SetArrowSize(m_strip);
    m_scrollBar->SetMinThumbLength(std::max(m_strip / 2, 0));
    // At 6 rows a page, 12 rows make 11 / 6 + 1 = 2 pages and 13 rows make 3. As -1 / 6 truncates
    // to 0, an empty list still gets one page.
    SetPageCount((RowCount() - 1) / m_rowsPerPage + 1);
    // Keeps the focused row in view when rows per page change: index 13 at 6 a page is on page 3,
    // counted from 1.
    if (FocusedRow != nullptr) {
        const int32_t index = m_rows.IndexOf(FocusedRow);
        if (index >= 0) SetPage(index / m_rowsPerPage + 1);
    }
}

void CCheckList::ShowPage()
{
    // Rows per page stay 0 until Arrange has laid the list out once.
    if (m_rowsPerPage < 1) return;
    const int32_t first = (CurrentPage() - 1) * m_rowsPerPage;
    const int32_t end = std::min(first + m_rowsPerPage, RowCount());
    m_widest = Width();
    if (m_font != nullptr && GlobalScreenMetrics != nullptr && GlobalScreenMetrics->BackBuffer != nullptr) {
        // Only this page's rows are measured, so the scroll range can differ from page to page.
        for (int32_t i = first; i < end; ++i) {
            platform::PixelSize size;
            if (m_rows[i]->Text.Length() == 0) continue;
            GlobalScreenMetrics->BackBuffer->GetTextExtent(m_rows[i]->Text, m_font->Handle(), size);
            m_widest = std::max(m_widest, size.cx + 2 * TextMargin);
        }
    }
    m_scrollBar->SetMaximum(std::max(m_widest - Width(), 0));
    m_scrollBar->SetPosition(m_scrollBar->Minimum());
    // Only the rows of the current page are children, so the old page is detached first. That also
    // drops the scroll bar, which must be attached again; it goes in before the rows and so is
    // painted before them.
    RemoveAllChildren();
    m_scrollBar->SetParent(this);
    const int32_t top = DividerLine ? ScaleY(1) : 0;
    for (int32_t i = first; i < end; ++i) {
        m_rows[i]->SetParent(this);
        m_rows[i]->SetBounds(0, top + (i - first) * m_pitch, m_widest, m_pitch);
    }
}

// ---- pen input ------------------------------------------------------------------------------

int32_t CCheckList::RowAt(int32_t, int32_t y) const
{
    // Points in the scroll strip count as no row. With a pitch of 28 and 6 rows a page, y = 60 on
    // page 2 gives 2 + 6 = index 8. A disabled row also gives -1, which keeps it from being
    // pressed, focused or clicked.
    if (m_pitch <= 0 || y < 0 || y >= m_rowsPerPage * m_pitch) return -1;
    const int32_t index = y / m_pitch + (CurrentPage() - 1) * m_rowsPerPage;
    if (index >= RowCount() || !m_rows[index]->RowEnabled) return -1;
    return index;
}

void CCheckList::MoveFocus(CCheckListRow* row)
{
    // Without FocusFrame no focus is tracked at all, and OnFocusChanged is not called from here.
    if (!FocusFrame || row == FocusedRow) return;
    if (FocusedRow != nullptr) {
        FocusedRow->RowFocused = false;
        FocusedRow->Invalidate();
    }
    FocusedRow = row;
    row->RowFocused = true;
    row->Invalidate();
    if (OnFocusChanged != nullptr) OnFocusChanged(GetOwnerForm(), this);
}

void CCheckList::PressRow(int32_t index)
{
    m_gesture = 2;
    MoveFocus(m_rows[index]);
    m_pressedRow = index;
    m_rows[index]->Invalidate();
}

void CCheckList::PenDown(int32_t x, int32_t y)
{
    m_pressedRow = -1;
    const int32_t index = RowAt(x, y);
    if (index >= 0) PressRow(index);
    else m_gesture = 0;
    CControl::PenDown(x, y);
}

void CCheckList::PenMove(int32_t x, int32_t y)
{
    if (Pressed) {
        const int32_t index = RowAt(x, y);
        // A pen that went down off the rows can still press a row it slides onto. Once a row is
        // pressed, further moves shift only the focus and m_pressedRow stays, so Click can compare
        // the two ends of the gesture.
        if (index >= 0 && m_rows[index] != FocusedRow) {
            if (m_gesture == 0) PressRow(index);
            else if (m_gesture == 2) MoveFocus(m_rows[index]);
        }
    }
    CControl::PenMove(x, y);
}

void CCheckList::PenUp(int32_t x, int32_t y)
{
    CControl::PenUp(x, y);
}

void CCheckList::Click(int32_t x, int32_t y)
{
    const int32_t index = RowAt(x, y);
    // Pressing row 8 and lifting on row 9 calls no handler.
    if (index >= 0 && index == m_pressedRow && m_gesture == 2 && OnRowClick != nullptr)
        OnRowClick(GetOwnerForm(), this, m_rows[index], 0);
    // The range is checked again because the handler may have deleted rows. The row is marked
    // before the index is cleared, as the index is what finds it.
    if (m_pressedRow >= 0 && m_pressedRow < RowCount()) m_rows[m_pressedRow]->Invalidate();
    m_pressedRow = -1;
    CControl::Click(x, y);
}

// ---- painting -------------------------------------------------------------------------------

void CCheckList::Paint(CBmp32* target)
{
    platform::DeviceContext* dc = target->DC();
    if (dc == nullptr) return;
    dc->FillRect(PixelRect{0, 0, Width(), Height()}, BackgroundColour);
    if (!DividerLine) return;
    const int32_t pen = ScaleY(1);
    const platform::Pen previous = dc->SetPen(platform::Pen{platform::PenStyle::Solid, pen, FrameColour});
    // Centred on half its width, the line fills the top ScaleY(1) pixels that ShowPage leaves free
    // above the first row.
    dc->MoveTo({0, pen / 2});
    dc->LineTo({Width(), pen / 2});
    dc->SetPen(previous);
}
