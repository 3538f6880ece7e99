// ChartViewForm.h: the device's chart collection in a chart viewer control
// that fills a form, until the program's main window stands in its place.
//
// The form scans every chart root (the device's "\" and each storage card
// present), hands the charts the collection loads to the viewer and takes
// back those it deletes, redraws when the tile manager reports loaded tiles
// (0x2700), follows storage cards as they come and go (the shell's 0x8101
// notification) and shows the best chart at the Marsdiep when it has no
// view yet. The control pans with a drag and zooms with the mouse wheel;
// the rocker up and down zoom by 2 about the centre, left and right turn by
// 15 degrees, Escape ends the form's modal loop.
//
// User-interface thread only.
#pragma once

#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"
#include "QvLibC/UI/QvWindow.h"

#include <cstdint>
#include <memory>

class CMXJ2ChartViewerControl;
class CTileManager;
namespace platform {
class StorageCardWatch;
}

class CChartViewForm : public CWindow {
public:
    // The harbour mouth between Den Helder and Texel (WGS 84, radians).
    static const CGeoPos kMarsdiep;

    explicit CChartViewForm(CTileManager& tiles);
    // The viewer lets go of the charts (and their tiles) before the
    // collection deletes them.
    ~CChartViewForm() override;

    void Relayout(int32_t orientation) override;
    intptr_t WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // Adds every chart root present, scans, and shows the Marsdiep.
    void ScanCharts();
    // Posts the storage-card notifications to this form from now on; false
    // when the host refuses a watch.
    bool WatchStorageCards();

    CMXJ2ChartViewerControl& ChartControl() const { return *m_chart; }
    const CChartCollection& Collection() const { return m_collection; }
    int32_t TileMessages() const { return m_tileMessages; }

private:
    void ChartChanged(CChartEntry* entry, int32_t removing);
    static void PenDown(CControl* form, CControl* control, int32_t x, int32_t y);
    static void PenMove(CControl* form, CControl* control, int32_t x, int32_t y);
    bool HandleKey(uint16_t key);
    void StorageCardChanged(intptr_t notification);
    void ShowMarsdiepWithoutView();

    CMXJ2ChartViewerControl* m_chart;   // a child: deleted with the form's tree
    CChartCollection m_collection{"DeSelectedCharts", nullptr};
    std::unique_ptr<platform::StorageCardWatch> m_cards;
    int32_t m_tileMessages = 0;
    int32_t m_lastX = 0;
    int32_t m_lastY = 0;
};
