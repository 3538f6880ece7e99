// chartview: the device's chart collection in a chart viewer control that
// fills the screen, starting on the Marsdiep (ChartViewForm.h).
//
// SDL display: drag with the stylus (left mouse button) to pan, turn the
// mouse wheel to zoom about the pointer; the rocker up and down (arrow keys)
// zoom in and out by 2 about the view's centre, left and right turn the view
// by 15 degrees; a storage card folder moved into or out of the device root
// adds or takes away its charts; Escape or closing the window ends.
// Headless (no display): the view is drawn once every tile it needs has
// arrived, saved as a PNG (the path given with --png, else chartview.png in
// the temporary folder) and the program ends.
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/ChartView/QvMXJ2ChartViewerControl.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/MXJ2/QvMXJ2Startup.h"
#include "QvLibC/MXJ2/QvTileManager.h"
#include "QvLibC/UI/QvUIStartup.h"
#include "platform/Display.h"
#include "platform/MessageQueue.h"
#include "tools/chartview/ChartViewForm.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// Headless: lets the tile manager load what the view needs, then saves the
// composed screen.
int DrawOnceAndSave(CChartViewForm& form, CTileManager& tiles, const std::string& png)
{
    form.SetVisible(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        platform::Message message;
        while (platform::PeekMessage(message, platform::PeekRemove::Yes)) platform::DispatchMessage(message);
        bool idle = false;
        {
            CCriticalSectionLock lock(tiles.Lock());
            idle = tiles.PendingCount() == 0;
        }
        if ((idle && form.TileMessages() > 0) || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    platform::Message message;
    while (platform::PeekMessage(message, platform::PeekRemove::Yes)) platform::DispatchMessage(message);
    if (platform::SaveScreenPng(png) != platform::kErrorNone) {
        std::fprintf(stderr, "chartview: cannot write %s\n", png.c_str());
        return 1;
    }
    std::printf("chartview: no display; the view is in %s\n", png.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string png = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/chartview.png";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0) png = argv[i + 1];
    }
    RegisterUIStartup();
    RegisterGeodesyStartup();
    RegisterMXJ2Startup();
    LibraryInitialize();
    int status = 0;
    {
        const bool sdl = platform::ChooseDisplayKind() == platform::DisplayKind::Sdl &&
                         platform::StartDisplay(platform::DisplayKind::Sdl);
        CTileManager tiles;
        {
            auto form = std::make_unique<CChartViewForm>(tiles);
            form->Relayout(0);
            form->ScanCharts();
            std::printf("chartview: %d charts\n", form->ChartControl().Viewer()->ChartCount());
            if (sdl) {
                if (!form->WatchStorageCards()) std::fprintf(stderr, "chartview: storage cards are not watched\n");
                form->ShowModal();
            } else {
                status = DrawOnceAndSave(*form, tiles, png);
            }
        }
        if (sdl) platform::StopDisplay();
    }
    LibraryFinalize();
    return status;
}
