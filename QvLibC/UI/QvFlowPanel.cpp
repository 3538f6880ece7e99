/*
 * Keeps rows of controls in a list of its own, splits them into pages by height and attaches only
 * the current page's controls to the panel. Arrange turns the rows into index ranges, and ShowPage
 * places one range and notes the separator heights that Paint then draws. Adding a row or changing
 * its widths places nothing by itself; a call to SetBounds or Arrange has to follow.
 */
#include "QvLibC/UI/QvFlowPanel.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <algorithm>
#include <cstdarg>

CFlowPanel::CFlowPanel(CControl* parent) : CPanel(parent), Margin(ScaleX(2)), RowGap(ScaleY(2)) {}

CFlowPanel::~CFlowPanel()
{
    // Detached first, then deleted through the rows, which also reach the controls of pages not on
    // show.
    RemoveAllChildren();
    for (const auto& row : m_rows)
        for (CControl* control : row->controls) delete control;
}

std::vector<int32_t>& CFlowPanel::AddGroup(int32_t priority, ...)
{
    auto row = std::make_unique<Row>();
    row->priority = priority;
    va_list list;
    va_start(list, priority);
    // Variable arguments carry no type: each has to be passed as a CControl pointer and the list
    // has to end in a null one, or the loop reads past the arguments.
    while (CControl* control = va_arg(list, CControl*)) {
        row->controls.push_back(control);
        row->widths.push_back(-1);
        row->height = std::max(row->height, control->Height());
    }
    va_end(list);
    m_rows.push_back(std::move(row));
    // The reference survives later additions, since m_rows holds pointers and the rows themselves
    // do not move. Change only the values: ShowPage expects one width per control.
    return m_rows.back()->widths;
}

void CFlowPanel::AddItem(int32_t priority, int32_t height, bool separatorLine)
{
    auto row = std::make_unique<Row>();
    row->priority = priority;
    row->height = height;
    row->spacer = true;
    row->separatorLine = separatorLine;
    m_rows.push_back(std::move(row));
}

void CFlowPanel::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    CControl::SetBounds(left, top, width, height);
    Arrange();
}

void CFlowPanel::Paint(CBmp32* target)
{
    CPanel::Paint(target);
    platform::DeviceContext* dc = target->DC();
    if (dc == nullptr || m_separators.empty()) return;
    const int32_t pen = ScaleY(1);
    const platform::Pen previous = dc->SetPen(platform::Pen{platform::PenStyle::Solid, pen, SeparatorColour});
    for (auto it = m_separators.rbegin(); it != m_separators.rend(); ++it) {
        dc->MoveTo(platform::PixelPoint{Margin, *it + pen / 2});
        dc->LineTo(platform::PixelPoint{Width() - Margin, *it + pen / 2});
    }
    dc->SetPen(previous);
}

void CFlowPanel::Arrange()
{
    m_pages.clear();
    const int32_t rowCount = static_cast<int32_t>(m_rows.size());
    const int32_t g = RowGap;
    // y is the height used since the page began, yb the height counted from row best. While they
    // are equal, no better break than the current row is known.
    int32_t y = g, yb = g, bestPriority = 0, best = 0, start = 0;
    auto isSpacer = [&](int32_t i) { return m_rows[static_cast<size_t>(i)]->spacer; };
    for (int32_t i = 0; i < rowCount; ++i) {
        const Row& row = *m_rows[static_cast<size_t>(i)];
        if (row.priority > bestPriority) {
            yb = g;
            bestPriority = row.priority;
            best = i;
        }
        y += row.height + g;
        yb += row.height + g;
        // With a height of 100, a gap of 2 and rows of 20, the fifth row brings y to 112. The page
        // then ends before that row, or, if the third row alone has priority 1, before the third,
        // and the new page starts with yb = 68 already used.
        if (y <= Height()) continue;
        int32_t end = 0, next = 0;
        if (y == yb) {
            // A spacer on either side of the break is left out of both pages.
            end = i > 0 && isSpacer(i - 1) ? i - 1 : i;
            next = isSpacer(i) ? i + 1 : i;
            y = yb = g + (row.spacer ? 0 : row.height + g);
        } else {
            end = best > 0 && isSpacer(best - 1) ? best - 1 : best;
            next = isSpacer(best) ? best + 1 : best;
            y = yb;
        }
        // A row taller than a page by itself would give an empty page here:
        // the page keeps that row instead (the break moves after it).
        if (end <= start) {
            end = std::max(i + 1, start + 1);
            next = end;
            y = yb = g;
        }
        m_pages.push_back(Page{start, end});
        start = next;
    }
    if (start < rowCount) m_pages.push_back(Page{start, rowCount});
    // The count has to be stored before the current page is clamped to it, and both before the new
    // page is shown.
    StorePageCount(static_cast<int32_t>(m_pages.size()));
    ClampPage();
    PageChanged();
}

void CFlowPanel::ShowPage()
{
    RemoveAllChildren();
    m_separators.clear();
    if (m_pages.empty()) return;
    const Page& page = m_pages[static_cast<size_t>(std::clamp<int32_t>(CurrentPage(), 1, PageCount()) - 1)];
    const int64_t m = Margin;
    int32_t y = RowGap;
    for (int32_t i = page.first; i < page.end; ++i) {
        const Row& row = *m_rows[static_cast<size_t>(i)];
        const int64_t n = static_cast<int64_t>(row.controls.size());
        if (n > 0) {
            int64_t fixedSum = 0, fixedCount = 0;
            for (const int32_t width : row.widths)
                if (width >= 0) {
                    fixedSum += n * width;
                    ++fixedCount;
                }
            // In units of 1/n pixel. Three controls in 240 pixels with m = 2 and widths 60, -1, -1
            // give (696 - 180) / 2 = 258 each for the flexible two, placed at 64 and 152 with 86
            // pixels each. With every width fixed there is nothing to share.
            const int64_t flexible = fixedCount < n ? (n * (Width() - m * (n + 1)) - fixedSum) / (n - fixedCount) : 0;
            int64_t x = 0;
            for (size_t j = 0; j < row.controls.size(); ++j) {
                CControl* control = row.controls[j];
                const int64_t left = x + n * m;
                const int64_t right = left + (row.widths[j] >= 0 ? n * row.widths[j] : flexible);
                control->SetParent(this);
                // Controls lower than the row are centred in it. The width is the difference of
                // the two rounded edges, so rounding errors do not add up along the row.
                control->SetBounds(static_cast<int32_t>(left / n), y + (row.height - control->Height()) / 2,
                                   static_cast<int32_t>(right / n - left / n), control->Height());
                x = right;
            }
        } else if (row.separatorLine) {
            m_separators.push_back(y + row.height / 2);
        }
        y += row.height + RowGap;
    }
}
