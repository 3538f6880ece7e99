/*
 * Joins the chart collection, the viewer control and the tile manager in one form. Scans and card
 * changes make the collection call ChartChanged, which adds charts to the viewer or takes them
 * out. These runs sit between BeginUpdate and EndUpdate, and afterwards a default position is
 * shown if the viewer still has no view. WindowMessage brings in loaded tiles, card notifications
 * and keys, while the pen handlers turn a drag into scrolling.
 */
#include "tools/chartview/ChartViewForm.h"

#include "QvLibC/ChartView/QvMXJ2ChartViewerControl.h"
#include "QvLibC/MXJ2/QvTileManager.h"
#include "platform/Display.h"
#include "platform/StorageCards.h"
#include "platform/WindowSystem.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

} // namespace

// Latitude first, then longitude, in radians: 52.96 degrees becomes about 0.9243 and 4.78 about
// 0.0834.
const CGeoPos CChartViewForm::kMarsdiep = {52.96 * kDeg, 4.78 * kDeg};

CChartViewForm::CChartViewForm(CTileManager& tiles)
    : CWindow("Vaerlo 4R Mobile charts", nullptr), m_chart(new CMXJ2ChartViewerControl(this))
{
    m_chart->Init(&tiles);
    m_chart->SetParent(this);
    m_chart->OnPenDown = &PenDown;
    m_chart->OnPenMove = &PenMove;
    tiles.SetProgressWindow(platform::WindowHandle::None);
    // Bound before any scan can run, because the viewer learns of loaded charts only through this
    // callback.
    m_collection.OnChartChanged = CChartCollection::ChartChanged::Bind<&CChartViewForm::ChartChanged>(*this);
}

// The card watch ends first, so that it no longer posts to a form being taken down. The viewer has
// to be emptied here in the body, since m_collection is a member and is destroyed after the body
// ends.
CChartViewForm::~CChartViewForm()
{
    m_cards.reset();
    m_chart->Viewer()->RemoveAllCharts();
}

void CChartViewForm::Relayout(int32_t orientation)
{
    // The base class goes first, as the chart's bounds are read from Width() and Height() after
    // it.
    CWindow::Relayout(orientation);
    m_chart->SetBounds(0, 0, Width(), Height());
}

intptr_t CChartViewForm::WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case kMessageTilesLoaded:
        // The count lets a headless run tell "all tiles have come" from "none asked for yet", as
        // the pending count is zero in both cases.
        ++m_tileMessages;
        m_chart->Viewer()->Invalidate();
        return 0;
    case platform::kMessageFileChange:
        StorageCardChanged(lParam);
        return 0;
    case platform::kMessageKeyDown:
        // A key that HandleKey declines goes on to the base class.
        if (HandleKey(uint16_t(wParam))) return 0;
        break;
    default: break;
    }
    return CWindow::WindowMessage(message, wParam, lParam);
}

void CChartViewForm::ScanCharts()
{
    m_collection.AddChartRoot("\\");
    for (const std::string& card : platform::MountedStorageCards()) m_collection.AddChartRoot(CStr(std::string_view(card)));
    CMXJ2ChartViewer& viewer = *m_chart->Viewer();
    viewer.BeginUpdate();
    m_collection.ScanChartFolders();
    viewer.EndUpdate();
    ShowMarsdiepWithoutView();
}

bool CChartViewForm::WatchStorageCards()
{
    m_cards = platform::StorageCardWatch::Start(GetWindowHandle(), platform::kMessageFileChange);
    return m_cards != nullptr;
}

void CChartViewForm::ShowMarsdiepWithoutView()
{
    // A missing calibration means that no view has been set, so a position the user has already
    // panned or zoomed to is left alone.
    CMXJ2ChartViewer& viewer = *m_chart->Viewer();
    if (!viewer.ViewCalibration()) viewer.ShowBestChart(kMarsdiep, viewer.ViewCentrePixel());
}

// A card that came is a new root to scan; one that went takes its charts
// with it (the collection unloads them through ChartChanged, so the viewer
// lets go first) and brings back copies that another root still holds.
void CChartViewForm::StorageCardChanged(intptr_t notification)
{
    platform::FileChangeNotification change;
    if (!platform::TakeFileChangeNotification(notification, change)) return;
    const CStr card{std::string_view(change.item)};
    CMXJ2ChartViewer& viewer = *m_chart->Viewer();
    // Removing a root can both unload charts and load copies from another root, so both fall
    // within one update.
    viewer.BeginUpdate();
    if (change.event == platform::kFileChangeDriveAdded) {
        m_collection.AddChartRoot(card);
        m_collection.ScanChartFolders();
    } else if (change.event == platform::kFileChangeDriveRemoved) {
        m_collection.RemoveChartRoot(card);
    }
    viewer.EndUpdate();
    ShowMarsdiepWithoutView();
}

void CChartViewForm::ChartChanged(CChartEntry* entry, int32_t removing)
{
    CMXJ2ChartViewer& viewer = *m_chart->Viewer();
    if (!entry->Chart) return;
    if (!removing) {
        viewer.AddChart(entry->Chart.get());
        return;
    }
    // The chart is found by its pointer, as the collection's entry holds no viewer index. The loop
    // ends at once after the removal, which changes the count and the indices it runs on.
    for (int32_t i = viewer.ChartCount() - 1; i >= 0; --i) {
        if (viewer.Entry(i)->Chart != entry->Chart.get()) continue;
        viewer.RemoveChart(i);
        return;
    }
}

void CChartViewForm::PenDown(CControl* form, CControl*, int32_t x, int32_t y)
{
    auto* self = static_cast<CChartViewForm*>(form);
    self->m_lastX = x;
    self->m_lastY = y;
}

void CChartViewForm::PenMove(CControl* form, CControl* control, int32_t x, int32_t y)
{
    auto* self = static_cast<CChartViewForm*>(form);
    // Moves without the pen down leave the last point as it was; the next PenDown sets it anew.
    if (!control->Pressed) return;
    // Scrolls by the step since the last event, not since the pen went down: from (100, 80) to
    // (110, 75) scrolls by (10, -5), and going on to (112, 75) adds only (2, 0).
    self->m_chart->Viewer()->ScrollBy(x - self->m_lastX, y - self->m_lastY);
    self->m_lastX = x;
    self->m_lastY = y;
}

bool CChartViewForm::HandleKey(uint16_t key)
{
    // Handled before the view check, so that Escape closes the form even when no chart is shown.
    if (key == platform::kKeyEscape) {
        ModalResult = kModalCancel;
        return true;
    }
    CMXJ2ChartViewer& viewer = *m_chart->Viewer();
    if (!viewer.ViewCalibration()) return false;
    switch (key) {
    case platform::kKeyUp: viewer.Zoom(2.0, viewer.ViewCentrePixel()); return true;
    case platform::kKeyDown: viewer.Zoom(0.5, viewer.ViewCentrePixel()); return true;
    case platform::kKeyLeft: viewer.SetRotation(viewer.Rotation() + 15.0 * kDeg); return true;
    case platform::kKeyRight: viewer.SetRotation(viewer.Rotation() - 15.0 * kDeg); return true;
    default: return false;
    }
}
