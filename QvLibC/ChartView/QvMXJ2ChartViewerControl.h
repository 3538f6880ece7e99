// QvMXJ2ChartViewerControl.h: the chart viewer engine as a control of the
// owner-drawn toolkit: pen input, painting and resizing go to the engine,
// the engine's changes repaint the control, and the tile manager posts its
// messages to the control's window.
//
// It lives in the chart view's library, above both the engine and the
// toolkit, so that the engine itself links no toolkit. User-interface thread
// only.
#pragma once

#include "QvLibC/MXJ2/QvMXJ2ChartViewer.h"
#include "QvLibC/UI/QvControl.h"

#include <cstdint>
#include <memory>

class CTileManager;

class CMXJ2ChartViewerControl : public CControl {
public:
    explicit CMXJ2ChartViewerControl(CControl* parent);
    ~CMXJ2ChartViewerControl() override;

    // Makes the engine (viewer bit 1) on the tile manager and repaints on
    // its change and scroll callbacks.
    void Init(CTileManager* tiles);
    // The engine; a derived control makes a derived engine.
    virtual void CreateViewer(uint16_t viewerBit);

    void PenDown(int32_t x, int32_t y) override;
    void PenMove(int32_t x, int32_t y) override;
    void PenUp(int32_t x, int32_t y) override;
    void Paint(CBmp32* target) override;
    // The tap-and-hold slot: the engine's cursor, then the handler.
    void TapAndHold(int32_t x, int32_t y) override;
    // A desktop's mouse wheel zooms about the pointer: a factor of
    // kWheelZoomPerNotch a notch away from the user, its inverse towards.
    void MouseWheel(int32_t x, int32_t y, int32_t delta) override;
    static constexpr double kWheelZoomPerNotch = 1.4142135623730951;   // two notches: one zoom key
    // Resizes the engine in every case (its calibration is rebuilt).
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
    // Gives the engine the window the tile manager posts to; the parent
    // stays as it was set at construction.
    void SetParent(CControl* parent) override;

    CMXJ2ChartViewer* Viewer() const { return m_viewer.get(); }

protected:
    std::unique_ptr<CMXJ2ChartViewer> m_viewer;

private:
    static void OnViewerChanged(void* context, void* owner);
    static void OnViewerScrolled(void* context, void* owner);
    void ThrowIfError(int32_t error, int32_t line) const;
};
