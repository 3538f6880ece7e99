// ChartViewFixture.h: the library brought up with the window toolkit, the
// geodetic database and the chart engine on a headless screen of a chosen
// size, for the chart viewer's whole-screen tests; and loops that run the
// user-interface thread's messages until the tile manager has delivered
// every tile the view asked for.
#pragma once

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/MXJ2/QvMXJ2ChartViewer.h"
#include "QvLibC/MXJ2/QvTileManager.h"
#include "platform/MessageQueue.h"
#include "platform/WindowSystem.h"
#include "tests/UI/ToolkitFixture.h"
#include "tests/support/MessagePump.h"

#include <cstdint>
#include <memory>
#include <thread>

// The toolkit on a headless screen of width x height at 96 dpi, with the
// geodetic database.
class ScopedChartViewToolkit : public ScopedToolkit {
public:
    ScopedChartViewToolkit(int32_t width, int32_t height)
        : ScopedToolkit({width, height, 96}, {{StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}})
    {
    }
};

inline bool TileManagerBusy(CTileManager& tiles)
{
    CCriticalSectionLock lock(tiles.Lock());
    return tiles.Busy();
}

// Runs the messages (0x2700, the paints it causes, input) until the tile
// manager is idle and running what is queued asks for nothing more. Each
// wait for a post lasts at most 50 ms; false after `waits` of them.
inline bool PumpUntilTilesLoaded(CTileManager& tiles, int32_t waits = 2000)
{
    for (int32_t i = 0; i < waits; ++i) {
        const int32_t ran = PumpQueuedMessages();
        if (!TileManagerBusy(tiles) && ran == 0 && PumpQueuedMessages() == 0) return true;
        platform::Message message;
        if (platform::TakePostedMessage(message, 50)) platform::DispatchMessage(message);
    }
    return false;
}

// A viewer without a window: draws until a draw finds every tile it needs
// (the manager idle before and after it). Bounded by `draws`.
inline bool DrawUntilTilesLoaded(CMXJ2ChartViewer& viewer, CTileManager& tiles, CBmp32& target,
                                 int32_t draws = 20000)
{
    for (int32_t i = 0; i < draws; ++i) {
        const bool idleBefore = !TileManagerBusy(tiles);
        viewer.Invalidate();
        viewer.Draw(target);
        if (idleBefore && !TileManagerBusy(tiles)) return true;
        std::this_thread::yield();
    }
    return false;
}

// The composed screen as a bitmap (for golden pictures).
inline std::unique_ptr<CBmp32> ScreenPicture()
{
    const platform::Surface& screen = platform::ScreenSurface();
    auto picture = std::make_unique<CBmp32>(screen.Width(), screen.Height());
    for (int32_t y = 0; y < screen.Height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(screen.Row(y));
        for (int32_t x = 0; x < screen.Width(); ++x) picture->Row(y)[x] = row[x] | 0xFF000000u;
    }
    return picture;
}
