/*
 * Keeps the position, the value range and the pixel geometry of track and thumb in step. Layout
 * places the arrows and computes the track length, from which UpdateThumb derives the thumb's size
 * and offset. Arrow clicks and track taps go through SetPosition, while a drag converts pen
 * movement into a position and stores it itself. Both ways move the thumb first and then call the
 * change handler.
 */
#include "QvLibC/UI/QvScrollBar.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <algorithm>

CScrollBar::CScrollBar(CControl* parent) : CImage(parent)
{
    m_thumb = new CImage(this);
    m_thumb->OnPenMove = &DragThumb;
    m_thumb->OnPaint = &PaintGrip;
    m_firstArrow = new CImage(this);
    m_firstArrow->OnClick = &StepBack;
    m_secondArrow = new CImage(this);
    m_secondArrow->OnClick = &StepForward;
    BackgroundColour = 0x808080;
    DisabledBackgroundColour = 0xC0C0C0;
    FrameColour = 0;
    DisabledFrameColour = 0x404040;
    ColourParts();
    // The bar is vertical already, so this skips Layout and just loads the two arrow pictures.
    SetHorizontal(false);
}

void CScrollBar::ColourParts()
{
    for (CImage* part : {m_firstArrow, m_secondArrow, m_thumb}) {
        part->BackgroundColour = PartColour;
        part->DisabledBackgroundColour = PartColour;
        part->FrameColour = PartFrameColour;
        part->DisabledFrameColour = 0x404040;
    }
}

void CScrollBar::SetHorizontal(bool horizontal)
{
    if (horizontal != m_horizontal) {
        m_horizontal = horizontal;
        Layout();
    }
    m_firstArrow->LoadFromFile(
        GUIPicturePath(m_horizontal ? "btn_arrow_scrollbar_left.bmp" : "btn_arrow_scrollbar_up.bmp"));
    m_secondArrow->LoadFromFile(
        GUIPicturePath(m_horizontal ? "btn_arrow_scrollbar_right.bmp" : "btn_arrow_scrollbar_down.bmp"));
}

void CScrollBar::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    CControl::SetBounds(left, top, width, height);
    // Layout reads the bar's own width and height, so the base class has to store the new bounds
    // first.
    Layout();
}

void CScrollBar::Layout()
{
    if (m_horizontal) {
        m_firstArrow->SetBounds(0, 0, m_arrowSize, Height());
        m_secondArrow->SetBounds(Width() - m_arrowSize, 0, m_arrowSize, Height());
        m_trackLength = ScaleX(2) + Width() - 2 * m_arrowSize;
    } else {
        m_firstArrow->SetBounds(0, 0, Width(), m_arrowSize);
        m_secondArrow->SetBounds(0, Height() - m_arrowSize, Width(), m_arrowSize);
        // The extra length lets the thumb overlap each arrow by about one scaled pixel at the ends
        // of the track. Unscaled, a bar 200 high with arrows of 25 has a track of 2 + 200 - 50 =
        // 152.
        m_trackLength = ScaleY(2) + Height() - 2 * m_arrowSize;
    }
    UpdateThumb();
}

void CScrollBar::UpdateThumb()
{
    // With an empty range the thumb keeps its last bounds, and the division by the range below is
    // not reached.
    if (!m_thumb->Visible() || m_range <= 0) return;
    m_thumbLength = std::max<int32_t>(
        m_minThumbLength, static_cast<int32_t>(int64_t{m_trackLength} * m_pageSize / (int64_t{m_pageSize} + m_range)));
    // With track 152, page size 10 and range 90 the thumb is 152 x 10 / 100 = 15 long. At position
    // 90 the offset is 137 + 25 = 162, so the thumb spans 161 to 176, one pixel into the second
    // arrow, which starts at 175.
    const int32_t offset =
        static_cast<int32_t>(int64_t{m_position} * (m_trackLength - m_thumbLength) / m_range) + m_arrowSize;
    if (m_horizontal) m_thumb->SetBounds(offset - ScaleX(1), 0, m_thumbLength, Height());
    else m_thumb->SetBounds(0, offset - ScaleY(1), Width(), m_thumbLength);
}

void CScrollBar::Changed()
{
    // The bar's own GetOwnerForm returns the bar, so the form has to be asked from the parent.
    if (OnChange != nullptr) OnChange(GetParent() != nullptr ? GetParent()->GetOwnerForm() : nullptr, this);
}

void CScrollBar::SetPosition(int32_t position)
{
    if (position <= m_minimum) position = m_minimum;
    else if (position > m_maximum) position = m_maximum;
    // Returning before the change handler also ends the recursion when a handler sets the same
    // position again.
    if (position == m_position) return;
    m_position = position;
    UpdateThumb();
    Changed();
}

void CScrollBar::SetArrowSize(int32_t pixels)
{
    m_arrowSize = pixels;
    Layout();
}

void CScrollBar::SetMinThumbLength(int32_t pixels)
{
    m_minThumbLength = pixels;
    UpdateThumb();
}

void CScrollBar::SetPageSize(int32_t size)
{
    m_pageSize = size;
    UpdateThumb();
}

void CScrollBar::SetMaximum(int32_t maximum)
{
    if (maximum == m_maximum || maximum < m_minimum) return;
    m_range = maximum - m_minimum;
    m_maximum = maximum;
    const bool usable = m_range > 0;
    m_thumb->SetVisible(usable);
    if (Enabled != usable) {
        Enabled = usable;
        Invalidate();
    }
    // A position beyond the new maximum is pulled back through SetPosition, which also calls the
    // change handler; otherwise just the thumb changes.
    if (m_position > m_maximum) SetPosition(m_maximum);
    else UpdateThumb();
}

void CScrollBar::Click(int32_t x, int32_t y)
{
    const bool before = m_horizontal ? x < m_thumb->Left() : y < m_thumb->Top();
    // The step may overshoot either end, as SetPosition clamps it.
    SetPosition(before ? m_position - m_pageStep : m_position + m_pageStep);
}

void CScrollBar::StepBack(CControl* bar, CControl*, int32_t, int32_t)
{
    auto* self = static_cast<CScrollBar*>(bar);
    self->SetPosition(self->m_position - self->m_lineStep);
}

void CScrollBar::StepForward(CControl* bar, CControl*, int32_t, int32_t)
{
    auto* self = static_cast<CScrollBar*>(bar);
    self->SetPosition(self->m_position + self->m_lineStep);
}

void CScrollBar::DragThumb(CControl* bar, CControl* thumb, int32_t x, int32_t y)
{
    auto* self = static_cast<CScrollBar*>(bar);
    const int64_t travel = int64_t{self->m_trackLength} - self->m_thumbLength;
    // A bar too short for its arrows and the smallest thumb has no travel.
    if (travel <= 0 || self->m_range <= 0 || !thumb->Pressed) return;
    const int32_t s = self->m_horizontal ? ScaleX(1) : ScaleY(1);
    const int64_t moved = self->m_horizontal ? x - thumb->PenDownX : y - thumb->PenDownY;
    // The pen's movement is added to the thumb offset of the current position, and the next line
    // inverts UpdateThumb's formula. With travel 137, range 90, arrows of 25 and s = 1, a move of
    // 68 from position 0 gives start 92 and position 68 x 90 / 137 = 44.
    const int64_t start = self->m_arrowSize + int64_t{self->m_position} * travel / self->m_range - s + moved;
    int64_t position = (start + s - self->m_arrowSize) * self->m_range / travel;
    // Clamped while still 64 bits wide, so the narrowing cast below gets a value within the bar's
    // limits.
    position = position <= self->m_minimum ? self->m_minimum : std::min<int64_t>(position, self->m_maximum);
    if (position == self->m_position) return;
    self->m_position = static_cast<int32_t>(position);
    self->UpdateThumb();
    self->Changed();
}

void CScrollBar::PaintGrip(CControl* bar, CControl* thumb, CBmp32* target)
{
    platform::DeviceContext* dc = target->DC();
    if (dc == nullptr) return;
    const auto* self = static_cast<CScrollBar*>(bar);
    const int32_t w = thumb->Width(), h = thumb->Height();
    const platform::Pen pen = dc->SetPen(platform::Pen{platform::PenStyle::Solid, ScaleY(1), 0});
    // Three strokes about the middle of the thumb, each leaving a quarter free at both ends: on a
    // vertical bar a thumb 20 wide gets strokes from 5 to 15.
    for (const int32_t step : {-ScaleX(2), 0, ScaleX(2)}) {
        if (self->m_horizontal) {
            const int32_t x = w / 2 + ScaleX(1) / 2 + step;
            dc->MoveTo({x, h / 4});
            dc->LineTo({x, h - h / 4});
        } else {
            const int32_t y = h / 2 + ScaleX(1) / 2 + step;
            dc->MoveTo({w / 4, y});
            dc->LineTo({w - w / 4, y});
        }
    }
    dc->SetPen(pen);
}
