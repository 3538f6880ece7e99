// QvScrollBar.h: a bar with two arrow pictures and a draggable thumb. The
// thumb's share of the track is PageSize / (PageSize + Range) (at least
// MinThumbLength pixels); its offset is Position x (track - thumb) / Range +
// ArrowSize, and dragging inverts that, so the ends of the track give
// exactly Minimum and Maximum. Arrows step by LineStep, a tap on the track
// by PageStep. With Range 0 the thumb is hidden and the bar disabled. A bar
// too short for its arrows and the smallest thumb cannot be dragged.
//
// GetOwnerForm returns the bar itself, so the handlers of its parts (arrows,
// thumb) receive the bar. Arrow pictures: "btn_arrow_scrollbar_up.bmp",
// "..._down.bmp" (vertical) or "..._left.bmp", "..._right.bmp" from the GUI
// folder; a missing one leaves its arrow a plain frame.
#pragma once

#include "QvLibC/UI/QvImage.h"

#include <cstdint>

class CScrollBar;

using CScrollBarChanged = void (*)(CControl* form, CScrollBar* bar);

class CScrollBar : public CImage {
public:
    explicit CScrollBar(CControl* parent);

    void Click(int32_t x, int32_t y) override;
    CControl* GetOwnerForm() override { return this; }
    // As CControl when changed; then always Layout.
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

    void SetHorizontal(bool horizontal);
    void Layout();
    void UpdateThumb();
    // Clamped into Minimum .. Maximum; the change handler when it changed.
    void SetPosition(int32_t position);
    void SetArrowSize(int32_t pixels);
    void SetMinThumbLength(int32_t pixels);
    void SetLineStep(int32_t step) { m_lineStep = step; }
    void SetPageStep(int32_t step) { m_pageStep = step; }
    void SetPageSize(int32_t size);
    void SetMaximum(int32_t maximum);

    int32_t Position() const { return m_position; }
    int32_t Maximum() const { return m_maximum; }
    int32_t Minimum() const { return m_minimum; }
    int32_t Range() const { return m_range; }
    bool Horizontal() const { return m_horizontal; }
    int32_t ThumbLength() const { return m_thumbLength; }
    int32_t TrackLength() const { return m_trackLength; }
    CImage* FirstArrow() const { return m_firstArrow; }
    CImage* SecondArrow() const { return m_secondArrow; }
    CImage* Thumb() const { return m_thumb; }

    CScrollBarChanged OnChange = nullptr;
    platform::ColourRef PartColour = 0xEBEBEB;
    platform::ColourRef PartFrameColour = 0;

private:
    static void StepBack(CControl* bar, CControl* arrow, int32_t x, int32_t y);
    static void StepForward(CControl* bar, CControl* arrow, int32_t x, int32_t y);
    static void DragThumb(CControl* bar, CControl* thumb, int32_t x, int32_t y);
    static void PaintGrip(CControl* bar, CControl* thumb, CBmp32* target);
    void Changed();
    void ColourParts();

    int32_t m_arrowSize = 25;
    int32_t m_pageStep = 10;
    int32_t m_maximum = 90;
    int32_t m_minimum = 0;
    int32_t m_minThumbLength = 15;
    int32_t m_pageSize = 10;
    int32_t m_position = 0;
    int32_t m_range = 90;
    bool m_horizontal = false;
    int32_t m_lineStep = 1;
    int32_t m_thumbLength = 0;
    int32_t m_trackLength = 0;
    CImage* m_firstArrow = nullptr;      // children: deleted with the bar
    CImage* m_secondArrow = nullptr;
    CImage* m_thumb = nullptr;
};
