// ChartViewSdlCheck: the chart view form in a real SDL window (run under
// xvfb-run by ctest). Shows the demo chart set headless, drags the view with
// the stylus and turns the mouse wheel through the window system's input
// functions, and keeps the screen; then opens the SDL window, shows a new
// form, gives it the same drag and wheel through SDL's own event queue (as
// a user's mouse would) and compares the window's pixels with the headless
// screen. Writes the window's picture to the path given (to look at).
// Exit 0 when equal, 1 when not, 2 when no SDL window could be opened.
#include "tools/chartview/ChartViewForm.h"

#include "QvLibC/ChartView/QvMXJ2ChartViewerControl.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"
#include "platform/Display.h"
#include "platform/Png.h"
#include "platform/WindowSystem.h"
#include "platform/WindowTimers.h"
#include "tests/support/ScreenColours.h"
#include "tests/MXJ2/ChartViewFixture.h"
#include "tests/MXJ2/MXJ2TestCharts.h"

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 320;
constexpr platform::PixelPoint kDragFrom{120, 160};
constexpr platform::PixelPoint kDragTo{90, 140};
constexpr platform::PixelPoint kWheelAt{60, 220};

std::unique_ptr<CChartViewForm> OpenForm(CTileManager& tiles)
{
    auto form = std::make_unique<CChartViewForm>(tiles);
    form->Relayout(0);
    form->ScanCharts();
    form->SetVisible(true);
    return form;
}

void Push(SDL_Event event)
{
    SDL_PushEvent(&event);
}

// The drag and the wheel notch as SDL events at window pixels (VAERLO_ZOOM=1).
void PushInput()
{
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    down.button.x = kDragFrom.x;
    down.button.y = kDragFrom.y;
    Push(down);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.state = SDL_BUTTON_LMASK;
    move.motion.x = kDragTo.x;
    move.motion.y = kDragTo.y;
    Push(move);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.state = SDL_RELEASED;
    up.button.x = kDragTo.x;
    up.button.y = kDragTo.y;
    Push(up);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    wheel.wheel.mouseX = kWheelAt.x;
    wheel.wheel.mouseY = kWheelAt.y;
    Push(wheel);
}

bool SdlQueueEmpty()
{
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0;
}

// Sleeps in the backend's wait (which turns SDL events into messages) and
// runs the messages until SDL's queue is empty and every tile has been
// drawn, or 400 timer periods of 50 ms passed (a window timer bounds each
// sleep).
bool RunSdlUntilLoaded(CChartViewForm& form, CTileManager& tiles)
{
    platform::SetWindowTimer(form.GetWindowHandle(), 1, 50);
    bool done = false;
    for (int32_t period = 0; period < 400 && !done; ++period) {
        platform::Message message;
        if (platform::GetMessage(message)) platform::DispatchMessage(message);
        done = SdlQueueEmpty() && PumpUntilTilesLoaded(tiles, 1);
    }
    platform::KillWindowTimer(form.GetWindowHandle(), 1);
    return done && PumpUntilTilesLoaded(tiles);
}

} // namespace

int main(int argc, char** argv)
{
    InitBitCountTable();
    ScopedChartViewToolkit toolkit(kWidth, kHeight);
    WriteDemoChartSet();
    CTileManager tiles;
    std::vector<uint32_t> headless;
    {
        auto form = OpenForm(tiles);
        if (!PumpUntilTilesLoaded(tiles)) return 1;
        platform::InjectPen(platform::PenAction::Down, kDragFrom, 0);
        platform::InjectPen(platform::PenAction::Move, kDragTo, 10);
        platform::InjectPen(platform::PenAction::Up, kDragTo, 20);
        platform::InjectWheel(kWheelAt, platform::kWheelDelta, 30);
        if (!PumpUntilTilesLoaded(tiles)) return 1;
        headless = ScreenColours();
    }
    PumpQueuedMessages();
    if (!platform::StartDisplay(platform::DisplayKind::Sdl)) {
        std::fprintf(stderr, "no SDL window: %s\n", SDL_GetError());
        return 2;
    }
    int result = 1;
    {
        auto form = OpenForm(tiles);
        const bool started = PumpUntilTilesLoaded(tiles);
        PushInput();
        const bool loaded = started && RunSdlUntilLoaded(*form, tiles);
        SDL_Window* window = SDL_GetWindowFromID(1);
        SDL_Surface* shown = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
        SDL_Surface* pixels = shown != nullptr ? SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_RGB888, 0) : nullptr;
        if (loaded && pixels != nullptr && pixels->w == kWidth && pixels->h == kHeight) {
            int32_t differences = 0;
            std::vector<uint32_t> picture;
            for (int32_t y = 0; y < pixels->h; ++y)
                for (int32_t x = 0; x < pixels->w; ++x) {
                    const uint32_t word = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels->pixels) +
                                                                            y * pixels->pitch)[x] &
                                          0xFFFFFFu;
                    picture.push_back(word);
                    differences += word != headless[static_cast<size_t>(y) * kWidth + x];
                }
            if (argc > 1)
                platform::WritePng(argv[1], kWidth, kHeight, picture.data(), kWidth * 4, platform::PngAlpha::Drop);
            std::printf("%d pixels differ between the SDL window and the headless screen\n", differences);
            result = differences == 0 ? 0 : 1;
        } else {
            std::fprintf(stderr, "%s\n", loaded ? "cannot read the window's pixels" : "the tiles did not arrive");
        }
        if (pixels != nullptr) SDL_FreeSurface(pixels);
    }
    PumpQueuedMessages();
    platform::StopDisplay();
    return result;
}
