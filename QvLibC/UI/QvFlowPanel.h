// QvFlowPanel.h: the settings forms' panel: rows of controls added top to
// bottom (a group is one row of controls side by side, a spacer an empty row,
// optionally with a separator line), broken into pages that fit the panel's
// height, preferring to break where a higher break priority (a new section)
// begins. The current page's rows are placed whenever the size or the page
// changes. The panel owns every control given to it.
//
// Margin m (x(2)) frames and separates the controls of a row; the row gap g
// (y(2)) lies above the first row and between rows. Flexible widths (-1)
// share what the fixed widths leave, computed in 1/n pixels so the row fills
// exactly: three flexible controls in 240 pixels lie at 2, 81 and 160 with
// widths 77, 77 and 78.
#pragma once

#include "QvLibC/UI/QvPanel.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFlowPanel : public CPanel {
public:
    explicit CFlowPanel(CControl* parent);
    ~CFlowPanel() override;

    // One row of the given controls (null-terminated), height = the tallest;
    // returns the row's widths (all -1: flexible) for the caller to fix.
    std::vector<int32_t>& AddGroup(int32_t priority, ...);
    // A spacer row of `height` pixels, with a separator line through its
    // middle when asked.
    void AddItem(int32_t priority, int32_t height, bool separatorLine);

    // As CControl, then always Arrange.
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
    void Paint(CBmp32* target) override;
    // Places the current page's rows.
    void ShowPage() override;
    // Paginates, then ShowPage, the page-changed callback, Invalidate.
    void Arrange() override;

    struct Page {
        int32_t first;
        int32_t end;                  // exclusive
    };
    const std::vector<Page>& Pages() const { return m_pages; }
    const std::vector<int32_t>& SeparatorPositions() const { return m_separators; }

    int32_t Margin;
    int32_t RowGap;
    platform::ColourRef SeparatorColour = 0;

private:
    struct Row {
        int32_t height = 0;
        int32_t priority = 0;
        bool spacer = false;
        bool separatorLine = false;
        std::vector<CControl*> controls;     // owned by the panel
        std::vector<int32_t> widths;
    };

    std::vector<std::unique_ptr<Row>> m_rows;
    std::vector<Page> m_pages;
    std::vector<int32_t> m_separators;
};
