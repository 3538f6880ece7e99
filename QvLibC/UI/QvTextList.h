// QvTextList.h: a growing list of text lines in a framed box with scroll
// bars: the help text of the text dialog (word wrap) and the shell's NMEA
// log (single line, one row per line, the oldest deleted as new ones come).
//
// Word wrap: each line is broken to the text width and only the vertical
// bar shows. Single line: every line is one row of the font's height and
// both bars show; the horizontal one scrolls lines wider than the list.
// Lines are measured when added and again after a change of size, margin
// or mode (the owner calls UpdateScrollBars, then RecalcLines). A view
// scrolled to the end stays at the end as lines are added.
//
// Pixels: TextMargin is kept free left and right of the text; the scroll
// bars are x(25) thick. Texts are Windows-1252. Text never leaves the
// list's client area (the list less its scroll bars).
// User-interface thread only.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/UI/QvControl.h"

#include <cstdint>
#include <vector>

class CFont;
class CScrollBar;

class CTextList : public CControl {
public:
    // The font is borrowed: it must outlive the list. `parent` may be null
    // (the owner attaches the list later with SetParent).
    CTextList(CControl* parent, CFont* font);
    ~CTextList() override;

    // Appends a copy of the line, measures it and updates the scroll ranges.
    void AddLine(const CStr& line);
    // Removes the oldest line (nothing when empty).
    void DeleteFirstLine();
    // Places the scroll bars and computes the client area for the current
    // size, margin and mode.
    void UpdateScrollBars();
    // Measures every line again.
    void RecalcLines();

    void Paint(CBmp32* target) override;
    // The list itself: its scroll bars' change handlers receive the list.
    CControl* GetOwnerForm() override { return this; }
    // As CControl, then UpdateScrollBars and RecalcLines.
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

    int32_t LineCount() const { return static_cast<int32_t>(m_lines.size()); }
    const CStr& Line(int32_t index) const { return m_lines[static_cast<size_t>(index)]; }
    int32_t LineHeightOf(int32_t index) const { return m_heights[static_cast<size_t>(index)]; }
    int32_t TotalHeight() const { return m_totalHeight; }
    int32_t TextWidth() const { return m_textWidth; }
    int32_t ClientWidth() const { return m_clientWidth; }
    int32_t ClientBottom() const { return m_clientBottom; }
    int32_t HorizontalOffset() const { return m_horizontalOffset; }
    int32_t VerticalOffset() const { return m_verticalOffset; }
    CScrollBar* HorizontalBar() const { return m_horizontalBar; }
    CScrollBar* VerticalBar() const { return m_verticalBar; }
    CFont* Font() const { return m_font; }

    // Set by the owner, then UpdateScrollBars and RecalcLines.
    bool WordWrap = false;
    int32_t TextMargin = 0;                    // pixels
    platform::ColourRef BackgroundColour = 0xFFFFFF;
    platform::ColourRef FrameColour = 0;
    platform::ColourRef TextColour = 0;
    platform::ColourRef DisabledTextColour = 0xC0C0C0;

private:
    // The line's height; in single-line mode also widens the text width.
    int32_t Measure(const CStr& line);
    void UpdateScrollRanges();
    static void HorizontalChanged(CControl* list, CScrollBar* bar);
    static void VerticalChanged(CControl* list, CScrollBar* bar);

    CFont* m_font = nullptr;
    std::vector<CStr> m_lines;
    std::vector<int32_t> m_heights;            // pixels, one per line
    int32_t m_textWidth = 0;
    int32_t m_thickness;                       // of the scroll bars, pixels
    int32_t m_clientBottom = 0;
    int32_t m_clientWidth = 0;
    int32_t m_horizontalOffset = 0;
    int32_t m_verticalOffset = 0;
    int32_t m_totalHeight = 0;
    int32_t m_lineHeight = 0;
    CScrollBar* m_horizontalBar = nullptr;     // children: deleted with the list
    CScrollBar* m_verticalBar = nullptr;
};
