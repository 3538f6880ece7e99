// NavigationProgram.h: the handheld program's composition root. It builds
// and owns the model objects (the settings record, the tracks shown on the
// chart, the tile manager, the waypoint manager, the device manager, the
// own ship, the scheduler and the chart collection) and the main window
// that shows them, in the fixed start order, and releases them in reverse.
//
// Start order: the settings record (loaded from the registry), the main
// window with its splash form and fonts, the tile manager (10 MB cache,
// posting to the window), the heap's and the bitmaps' low-memory callbacks
// (they give back cached tiles), the waypoint manager, the device manager,
// the own ship, the scheduler (0.1 s, devices 1 s, view 1 s; not started),
// the window's chart viewer and controls, the chart collection (the storage
// cards, then "\") and its scan, the boat symbol, then the window's last
// steps (the last "Track.trk", the fix sounds, the chart-set choice and the
// disclaimer). The own ship, the scheduler, the tile manager and the chart
// collection report to the main window.
//
// Shut-down: the window stops the communication and takes its chart viewer
// down first, then the chart collection, the scheduler, the own ship, the
// device manager and the waypoint manager go, the low-memory callbacks are
// restored, the tile manager goes, and the window last. A construction that
// throws releases what it built the same way before the exception leaves.
//
// RunApplication makes it, runs its window modally and deletes it. User-
// interface thread only.
#pragma once

#include "handheld/common/Vaerlo4Settings.h"

#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Graphics/QvBmp.h"
#include "QvLibC/Nav/QvTrackList.h"

#include <cstdint>
#include <memory>

class CChartCollection;
class CMainWindow;
class CNavBoat;
class CNavMsgDeviceManager;
class CNavScheduler;
class CTileManager;
class CWaypointManager;

class CNavigationProgram {
public:
    explicit CNavigationProgram(const CStr& programName);
    ~CNavigationProgram();
    CNavigationProgram(const CNavigationProgram&) = delete;
    CNavigationProgram& operator=(const CNavigationProgram&) = delete;

    CMainWindow& MainWindow() const { return *m_window; }
    CSettings& Settings() { return m_settings; }
    CTrackList& Tracks() { return m_tracks; }
    CTileManager& TileManager() const { return *m_tileManager; }
    CWaypointManager& WaypointManager() const { return *m_waypointManager; }
    CNavMsgDeviceManager& DeviceManager() const { return *m_deviceManager; }
    CNavBoat& Boat() const { return *m_boat; }
    CNavScheduler& Scheduler() const { return *m_scheduler; }
    CChartCollection& Collection() const { return *m_collection; }
    // False before the own ship is built and after it is released: what the
    // window does then must not reach it.
    bool HasBoat() const { return m_boat != nullptr; }

    // ---- low-memory callbacks: cached tiles are given back
    int32_t OnOutOfMemory(int32_t size);
    bool OnBitmapOutOfMemory(int32_t size);

private:
    // The constructor's steps, and the destructor's (also after a failed
    // construction, for what was built).
    void Build(const CStr& programName);
    void Release();
    void InstallLowMemoryCallbacks();
    void RestoreLowMemoryCallbacks();
    void ScanCharts();

    // First, so that it is loaded before anything that reads it.
    CSettings m_settings;
    CTrackList m_tracks;
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<CTileManager> m_tileManager;
    CBitmapLowMemoryCallback m_savedBitmapCallback;
    CHeap::OutOfMemoryCallback m_savedHeapCallback;
    bool m_callbacksInstalled = false;
    std::unique_ptr<CWaypointManager> m_waypointManager;
    std::unique_ptr<CNavMsgDeviceManager> m_deviceManager;
    std::unique_ptr<CNavBoat> m_boat;
    std::unique_ptr<CNavScheduler> m_scheduler;
    std::unique_ptr<CChartCollection> m_collection;
};
