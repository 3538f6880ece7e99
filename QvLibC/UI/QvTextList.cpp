// Sections: the list's life; measuring; scroll bars; painting.
#include "QvLibC/UI/QvTextList.h"

#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "QvLibC/UI/QvScrollBar.h"
#include "QvLibC/UI/QvTextDrawing.h"
#include "platform/TextDrawing.h"

#include <algorithm>

using platform::PixelRect;

namespace {

// Lines are measured on the screen's back buffer, where they are drawn.
CBmp32* TextListMeasuringBuffer()
{
    CBmp32* back = GlobalScreenMetrics != nullptr ? GlobalScreenMetrics->BackBuffer : nullptr;
    // Null also when the buffer has no device context, so callers can use the context of a
    // returned buffer without a further check.
    return back != nullptr && back->DC() != nullptr ? back : nullptr;
}

int32_t TextListFontHeight(CFont* font)
{
    CBmp32* back = TextListMeasuringBuffer();
    // Without a buffer the font's own cell height stands in, or 0 when there is no font either.
    if (back == nullptr) return font != nullptr ? font->CellHeight() : 0;
    platform::DeviceContext& dc = *back->DC();
    platform::Font* previous = dc.SelectFont(font != nullptr ? font->Handle() : nullptr);
    platform::TextMetrics metrics{};
    const bool known = platform::GetTextMetrics(dc, metrics);
    dc.SelectFont(previous);
    return known ? metrics.height : 0;
}

} // namespace

// ---- the list's life ------------------------------------------------------------------------

CTextList::CTextList(CControl* parent, CFont* font)
    : CControl(parent), m_font(font), m_thickness(ScaleX(25)), m_lineHeight(TextListFontHeight(font))
{
    m_horizontalBar = new CScrollBar(this);
    m_horizontalBar->SetHorizontal(true);
    m_verticalBar = new CScrollBar(this);
    for (CScrollBar* bar : {m_horizontalBar, m_verticalBar}) {
        bar->SetArrowSize(m_thickness);
        bar->SetMinThumbLength(m_thickness / 2);
    }
    m_horizontalBar->OnChange = &HorizontalChanged;
    m_verticalBar->OnChange = &VerticalChanged;
}

CTextList::~CTextList() = default;             // the bars go with the children

// m_lines and m_heights run in parallel, one height for each line, and m_totalHeight is the sum of
// the heights. Code that adds, removes or measures lines has to keep all three in step before it
// calls UpdateScrollRanges.
void CTextList::AddLine(const CStr& line)
{
    m_lines.push_back(line);
    const int32_t height = Measure(m_lines.back());
    m_heights.push_back(height);
    m_totalHeight += height;
    UpdateScrollRanges();
    Invalidate();
}

void CTextList::DeleteFirstLine()
{
    if (m_lines.empty()) return;
    m_totalHeight -= m_heights.front();
    m_lines.erase(m_lines.begin());
    m_heights.erase(m_heights.begin());
    if (!WordWrap) {
        // The removed line may have been the widest, and Measure can only raise m_textWidth, so
        // the width is built up again from 0. With word wrap the width does not depend on the
        // lines.
        m_textWidth = 0;
        for (const CStr& line : m_lines) Measure(line);
    }
    UpdateScrollRanges();
    Invalidate();
}

void CTextList::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    CControl::SetBounds(left, top, width, height);
    // The order matters: UpdateScrollBars sets the client width that Measure wraps the lines to,
    // and RecalcLines then sets the scroll ranges from the new heights.
    UpdateScrollBars();
    RecalcLines();
}

// ---- measuring --------------------------------------------------------------------------------

int32_t CTextList::Measure(const CStr& line)
{
    CBmp32* back = TextListMeasuringBuffer();
    // With word wrap the result is the height of the wrapped text, 0 for an empty line, and
    // m_textWidth stays untouched. Otherwise each line has the fixed line height, and measuring
    // widens m_textWidth as a side effect.
    if (WordWrap) {
        if (line.Length() == 0 || back == nullptr) return 0;
        // A client narrower than one character still breaks after every
        // character, so the rectangle is kept at least one pixel wide.
        PixelRect r{TextMargin, 0, TextMargin + std::max(m_clientWidth, 1), 0};
        DrawCaption(*back, line, m_font, TextColour, r, platform::kDrawTextCalcRect | platform::kDrawTextWordBreak);
        return r.Height();
    }
    if (back != nullptr && line.Length() > 0) {
        PixelRect r{0, 0, 0, 0};
        DrawCaption(*back, line, m_font, TextColour, r, platform::kDrawTextCalcRect | platform::kDrawTextSingleLine);
        m_textWidth = std::max(m_textWidth, r.Width());
    }
    return m_lineHeight;
}

void CTextList::RecalcLines()
{
    // With word wrap the text width stays at the client width that UpdateScrollBars stored.
    if (!WordWrap) m_textWidth = 0;
    m_totalHeight = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        m_heights[i] = Measure(m_lines[i]);
        m_totalHeight += m_heights[i];
    }
    UpdateScrollRanges();
    Invalidate();
}

// ---- scroll bars ------------------------------------------------------------------------------

void CTextList::UpdateScrollBars()
{
    const int32_t t = m_thickness;
    // A list 240 wide with margin 4 and bars of 25 leaves 240 - 8 - 25 = 207 pixels for text. A
    // very narrow list makes this negative, hence the lower bounds of 0 where it is passed to the
    // bars.
    m_clientWidth = Width() - 2 * TextMargin - t;
    m_clientBottom = Height();
    if (WordWrap) {
        m_horizontalBar->SetVisible(false);
        m_verticalBar->SetVisible(true);
        m_verticalBar->SetBounds(Width() - t, 0, t, Height());
    } else {
        m_horizontalBar->SetVisible(true);
        // Each bar runs one scaled pixel into the corner between them: unscaled, at width 240 and
        // thickness 25, the horizontal bar ends at 216 while the vertical one starts at 215.
        m_horizontalBar->SetBounds(0, Height() - t, Width() - t + ScaleX(1), t);
        m_verticalBar->SetVisible(true);
        m_verticalBar->SetBounds(Width() - t, 0, t, Height() - t + ScaleY(1));
        m_clientBottom = Height() - t;
    }
    // Paint uses this as the width of wrapped lines. Without word wrap it is just a starting value
    // that RecalcLines replaces.
    m_textWidth = m_clientWidth;
    m_horizontalBar->SetPageSize(std::max(m_clientWidth, 0));
    m_verticalBar->SetPageSize(std::max(m_clientBottom, 0));
}

void CTextList::UpdateScrollRanges()
{
    m_horizontalBar->SetPageStep(std::max(m_clientWidth, 0));
    m_horizontalBar->SetLineStep(std::max(m_lineHeight, 0));
    m_horizontalBar->SetMaximum(std::max(m_textWidth - m_clientWidth, 0));
    // Read before the new maximum goes in, since afterwards a list at its end could not be told
    // from one scrolled up. With 300 pixels of text in a client of 200, position 100 is the end; a
    // new line of 20 raises the maximum to 120 and the position follows, while position 50 would
    // stay.
    const bool atEnd = m_verticalBar->Position() == m_verticalBar->Maximum();
    m_verticalBar->SetPageStep(std::max(m_clientBottom, 0));
    m_verticalBar->SetLineStep(std::max(m_lineHeight, 0));
    m_verticalBar->SetMaximum(std::max(m_totalHeight - m_clientBottom, 0));
    if (atEnd) m_verticalBar->SetPosition(m_verticalBar->Maximum());
    // A shrunken range clamps a bar's position without a change call.
    m_horizontalOffset = m_horizontalBar->Position();
    m_verticalOffset = m_verticalBar->Position();
}

void CTextList::HorizontalChanged(CControl* list, CScrollBar* bar)
{
    auto* self = dynamic_cast<CTextList*>(list);
    // The bar passes on the owner form of its parent; if that is not a text list, the call is
    // ignored and the offset waits for the next UpdateScrollRanges.
    if (self == nullptr) return;
    self->m_horizontalOffset = bar->Position();
    self->Invalidate();
}

void CTextList::VerticalChanged(CControl* list, CScrollBar* bar)
{
    auto* self = dynamic_cast<CTextList*>(list);
    if (self == nullptr) return;
    self->m_verticalOffset = bar->Position();
    self->Invalidate();
}

// ---- painting ----------------------------------------------------------------------------------

void CTextList::Paint(CBmp32* target)
{
    platform::DeviceContext* dc = target->DC();
    if (dc != nullptr && !Transparent) {
        // Insetting by half the pen width keeps the outline within the list's bounds: a pen of 2
        // is inset by 1.
        const int32_t p = ScaleX(1) / 2;
        const platform::Pen pen = dc->SetPen(platform::Pen{platform::PenStyle::Solid, ScaleX(1), FrameColour});
        const platform::Brush brush = dc->SetBrush(platform::Brush{platform::BrushStyle::Solid, BackgroundColour});
        dc->DrawRectangle(PixelRect{p, p, Width() - p, Height() - p});
        dc->SetBrush(brush);
        dc->SetPen(pen);
    }
    const platform::ColourRef colour = Enabled ? TextColour : DisabledTextColour;
    const uint32_t flags = WordWrap ? platform::kDrawTextWordBreak : platform::kDrawTextSingleLine;
    // Wrapped lines fit the client width, so they are not shifted sideways.
    const int32_t shift = WordWrap ? 0 : m_horizontalOffset;
    // Word wrap: the text width is the client width, left of the vertical
    // bar. Single line: the widest line, scrolled by the horizontal bar
    // (the bars cover what passes under them; the paint clip ends at the
    // list's edges).
    const int32_t left = TextMargin - shift;
    const int32_t right = TextMargin + m_textWidth - shift;
    // Lines are stacked from above the visible area. At offset 30 with lines of 20, the first
    // spans -30 to -10 and is skipped, and the second spans -10 to 10 and is drawn.
    int32_t top = -m_verticalOffset;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // The line that reaches the client bottom is cut there, and the loop ends with it, so
        // lines further down cost nothing.
        const int32_t bottom = std::min(top + m_heights[i], m_clientBottom);
        if (bottom >= 1) {
            PixelRect r{left, top, right, bottom};
            DrawCaption(*target, m_lines[i], m_font, colour, r, flags);
        }
        top = bottom;
        if (bottom >= m_clientBottom) break;
    }
    CControl::Paint(target);
}
