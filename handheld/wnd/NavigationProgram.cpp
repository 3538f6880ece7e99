// The composition root's start and end: the model objects and the main
// window in the fixed order, released in reverse.
#include "handheld/wnd/NavigationProgram.h"

#include "handheld/wnd/AppStart.h"
#include "handheld/wnd/MainWindow.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvPointArray.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"
#include "QvLibC/MXJ2/QvTileManager.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavScheduler.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvWaypointManager.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The tile cache: 10 MB.
constexpr uint32_t kProgramTileCache = 0xA00000;

// The boat symbol: an arrow whose tip is the origin, pointing towards
// negative y (reference pixels).
constexpr std::array<CPoint2D, 7> kProgramBoatOutline = {{
    {0, 0}, {-20, 20}, {-10, 20}, {-10, 40}, {10, 40}, {10, 20}, {20, 20},
}};

}  // namespace

CNavigationProgram::CNavigationProgram(const CStr& programName) : m_settings(*GlobalRegistry)
{
    // A constructor that throws runs no destructor: what is built so far is
    // released here in the destructor's order (the low-memory callbacks
    // must not be left pointing at the tile manager).
    try {
        Build(programName);
    } catch (...) {
        Release();
        throw;
    }
}

CNavigationProgram::~CNavigationProgram() { Release(); }

void CNavigationProgram::Build(const CStr& programName)
{
    m_window = std::make_unique<CMainWindow>(programName, *this);

    m_tileManager = std::make_unique<CTileManager>(m_window->TileManagerCallback());
    m_tileManager->SetCacheLimit(kProgramTileCache);
    m_tileManager->SetProgressWindow(m_window->GetWindowHandle());
    InstallLowMemoryCallbacks();

    const CBmp32 defaultSymbol(1, 1);
    m_waypointManager = std::make_unique<CWaypointManager>(defaultSymbol, defaultSymbol, 0.0F, 0.0F, CStr("Tahoma"));
    m_deviceManager = std::make_unique<CNavMsgDeviceManager>();
    m_boat = std::make_unique<CNavBoat>(m_waypointManager.get(), m_deviceManager.get(), m_window->OwnShipCallbacks());
    using Channel = CNavScheduler::ChannelCallback;
    CMainWindow& window = *m_window;
    m_scheduler = std::make_unique<CNavScheduler>(0.1F, Channel::Bind<&CMainWindow::OnTick100ms>(window), 1.0F,
                                                  Channel::Bind<&CMainWindow::OnTickDevices>(window), 1.0F,
                                                  Channel::Bind<&CMainWindow::OnTickView>(window));

    m_window->BuildChartViewer();

    m_collection = std::make_unique<CChartCollection>(CStr("DeSelectedCharts"), GlobalRegistry);
    m_window->WatchChartCollection();
    ScanCharts();

    // The process-wide boat symbol the overlay layers draw, count first.
    BoatSymbol->SetCount(static_cast<int32_t>(kProgramBoatOutline.size()));
    std::copy(kProgramBoatOutline.begin(), kProgramBoatOutline.end(), BoatSymbol->Items());

    m_window->FinishStart();
}

// The storage cards first, the device root "\" last; the viewer loads the
// charts switched on inside one update bracket.
void CNavigationProgram::ScanCharts()
{
    const std::vector<CStr> roots = GetStorageCardFolders();
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) m_collection->AddChartRoot(*root);
    CNavChartView& view = m_window->View();
    view.BeginUpdate();
    m_collection->ScanChartFolders();
    view.EndUpdate();
}

void CNavigationProgram::Release()
{
    if (m_scheduler != nullptr) {
        if (m_scheduler->Timer().Enabled) {
            m_scheduler->Timer().Enabled = false;
            m_scheduler->Timer().UpdateTimer();
        }
        m_scheduler->ResetChannels();
    }
    // The communication stops before any model object goes, on every way
    // out (also after a failed construction or an exception out of the
    // first show), so that no device reports to what is half released.
    if (m_boat != nullptr && m_window != nullptr && m_window->ShowsModel()) {
        m_window->StopCommunication(false);
    } else if (m_boat != nullptr) {
        std::unique_ptr<CNavTrack> recorded(m_boat->RecordingTrack);
        m_boat->RecordingTrack = nullptr;
        m_boat->Stop();
    }
    if (m_window != nullptr) m_window->TakeDown();
    m_collection.reset();
    m_scheduler.reset();
    m_boat.reset();
    m_deviceManager.reset();
    m_waypointManager.reset();
    RestoreLowMemoryCallbacks();
    m_tileManager.reset();
    m_window.reset();
    m_tracks.DeleteAll();
}

void CNavigationProgram::InstallLowMemoryCallbacks()
{
    m_savedHeapCallback = GlobalHeap->GetOutOfMemoryCallback();
    GlobalHeap->SetOutOfMemoryCallback(CHeap::OutOfMemoryCallback::Bind<&CNavigationProgram::OnOutOfMemory>(*this));
    m_savedBitmapCallback =
        SetBitmapLowMemoryCallback(CBitmapLowMemoryCallback::Bind<&CNavigationProgram::OnBitmapOutOfMemory>(*this));
    m_callbacksInstalled = true;
}

void CNavigationProgram::RestoreLowMemoryCallbacks()
{
    if (!m_callbacksInstalled) return;
    SetBitmapLowMemoryCallback(m_savedBitmapCallback);
    GlobalHeap->SetOutOfMemoryCallback(m_savedHeapCallback);
    m_callbacksInstalled = false;
}

int32_t CNavigationProgram::OnOutOfMemory(int32_t size)
{
    return OnBitmapOutOfMemory(size) ? 1 : 0;
}

bool CNavigationProgram::OnBitmapOutOfMemory(int32_t size)
{
    return m_tileManager->FreeMemory(static_cast<uint32_t>(size));
}
