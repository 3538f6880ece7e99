// QvNavChartViewerControl.h: the chart viewer control of the main window
// with the navigation chart view as its engine: the control makes exactly
// one CNavChartView and keeps it both as its viewer and as its navigation
// view, and paints it with every overlay layer.
//
// User-interface thread only.
#pragma once

#include "QvLibC/ChartView/QvMXJ2ChartViewerControl.h"
#include "QvLibC/ChartView/QvNavChartView.h"

#include <cstdint>

class CNavChartViewerControl : public CMXJ2ChartViewerControl {
public:
    explicit CNavChartViewerControl(CControl* parent);
    ~CNavChartViewerControl() override;

    // Makes the navigation view on the first call; later calls keep it, so
    // the control never holds more than one view.
    void CreateViewer(uint16_t viewerBit) override;
    // The view with its layers, placed at the control's position in the
    // window, then the paint handler.
    void Paint(CBmp32* target) override;
    // The hit tests at the held point, then the viewer's cursor and the
    // tap-and-hold handler (which opens the chart menu on them).
    void TapAndHold(int32_t x, int32_t y) override;

    CNavChartView* NavView() const { return m_navView; }

private:
    CNavChartView* m_navView = nullptr;   // = m_viewer, owned there
    // The view's picture when the control does not fill the window from its
    // corner: the layers draw in view pixels and clip to their target.
    CBmp32 m_placed{0, 0, KeepDC::Yes};
};
