// SdlWindowCheck: the SDL display backend in a real window (run under
// xvfb-run by ctest). Draws the labels form headless and taps its button
// through the window system, then opens the SDL window, shows the same form,
// taps the button through SDL's own event queue (mouse down and up, as a
// user's stylus), and compares the window's pixels with the headless
// screen. Writes the window's picture to the path given (to look at).
// The window's surface is plain memory: no OpenGL library (Mesa's software
// renderer on a host without a graphics card) may be loaded for it.
// Then checks what the display does for the program's screen hold and wait
// cursor: the X server's screen saver is allowed while nothing holds it,
// held off during a hold; the wait cursor is SDL's own while a guard lives.
// Exit 0 when all holds, 1 when not, 2 when no SDL window could be opened.
#include "tests/UI/LabelsForm.h"
#include "tests/UI/ToolkitFixture.h"

#include "platform/Cursor.h"
#include "platform/Display.h"
#include "platform/IdleInhibit.h"
#include "platform/Png.h"
#include "platform/WindowSystem.h"
#include "platform/WindowTimers.h"
#include "tests/support/ScreenColours.h"

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

platform::PixelPoint ButtonCentre(const LabelsForm& form)
{
    const platform::PixelPoint o = form.Button()->GetOrigin();
    return {o.x + form.Button()->Width() / 2, o.y + form.Button()->Height() / 2};
}

void PushMouse(uint32_t type, platform::PixelPoint at)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = at.x;
    event.button.y = at.y;
    SDL_PushEvent(&event);
}

// Lets the user-interface thread sleep in the backend's wait, which turns
// the pushed SDL events into messages, and runs them, until the button was
// tapped or 40 timer periods of 50 ms passed (a window timer bounds each
// sleep).
void RunPushedInput(LabelsForm& form)
{
    platform::SetWindowTimer(form.GetWindowHandle(), 1, 50);
    for (int32_t period = 0; period < 40 && form.Button()->Text.Length() != 6; ++period) {
        platform::Message message;
        if (platform::GetMessage(message)) platform::DispatchMessage(message);
        PumpQueuedMessages();
    }
    platform::KillWindowTimer(form.GetWindowHandle(), 1);
    PumpQueuedMessages();
}

// The first OpenGL library mapped into this process, or "" when none is.
std::string MappedOpenGLLibrary()
{
    constexpr const char* kOpenGLLibraries[] = {"libGL.", "libGLX", "libEGL", "libOpenGL", "_dri.so", "libgallium"};
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        for (const char* library : kOpenGLLibraries)
            if (line.find(library) != std::string::npos) return line;
    return "";
}

// The screen saver follows the hold; the wait cursor shows while its
// guard lives and is replaced when it ends.
bool ScreenHoldAndCursorFollowTheProgram()
{
    bool ok = true;
    auto expect = [&ok](bool holds, const char* what) {
        std::printf("%s: %s\n", what, holds ? "yes" : "NO");
        ok = ok && holds;
    };
    expect(!platform::DisplayScreenSaverHeldOff(), "screen saver allowed while nothing holds the screen");
    {
        const platform::ScreenAwakeHold hold;
        expect(platform::DisplayScreenSaverHeldOff(), "screen saver held off during a hold");
    }
    expect(!platform::DisplayScreenSaverHeldOff(), "screen saver allowed again after the hold");
    SDL_Cursor* before = SDL_GetCursor();
    SDL_Cursor* waiting = nullptr;
    {
        const platform::WaitCursor wait;
        waiting = SDL_GetCursor();
        expect(waiting != nullptr && waiting != before, "the wait cursor shows");
    }
    expect(SDL_GetCursor() != waiting, "the wait cursor is gone after its guard");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    ScopedToolkit toolkit({480, 640, 192});
    std::vector<uint32_t> headless;
    {
        LabelsForm form;
        form.SetVisible(true);
        PumpQueuedMessages();
        platform::InjectPen(platform::PenAction::Down, ButtonCentre(form), 0);
        platform::InjectPen(platform::PenAction::Up, ButtonCentre(form), 10);
        PumpQueuedMessages();
        headless = ScreenColours();
    }
    if (!platform::StartDisplay(platform::DisplayKind::Sdl)) {
        std::fprintf(stderr, "no SDL window: %s\n", SDL_GetError());
        return 2;
    }
    int result = 1;
    {
        LabelsForm form;
        form.SetVisible(true);
        PumpQueuedMessages();
        PushMouse(SDL_MOUSEBUTTONDOWN, ButtonCentre(form));      // VAERLO_ZOOM=1: window = screen pixels
        PushMouse(SDL_MOUSEBUTTONUP, ButtonCentre(form));
        RunPushedInput(form);
        SDL_Window* window = SDL_GetWindowFromID(1);
        SDL_Surface* shown = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
        SDL_Surface* pixels = shown != nullptr ? SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_RGB888, 0) : nullptr;
        if (pixels != nullptr && pixels->w == 480 && pixels->h == 640) {
            int32_t differences = 0;
            std::vector<uint32_t> picture;
            for (int32_t y = 0; y < pixels->h; ++y)
                for (int32_t x = 0; x < pixels->w; ++x) {
                    const uint32_t word =
                        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels->pixels) + y * pixels->pitch)[x] &
                        0xFFFFFFu;
                    picture.push_back(word);
                    differences += word != headless[static_cast<size_t>(y) * 480 + x];
                }
            if (argc > 1) platform::WritePng(argv[1], 480, 640, picture.data(), 480 * 4, platform::PngAlpha::Drop);
            std::printf("%d pixels differ between the SDL window and the headless screen\n", differences);
            const bool tapped = form.Button()->Text.Length() == 6;   // "Tapped"
            std::printf("button %s\n", tapped ? "tapped" : "not tapped");
            const std::string openGL = MappedOpenGLLibrary();
            if (!openGL.empty()) std::printf("an OpenGL library is loaded: %s\n", openGL.c_str());
            result = differences == 0 && tapped && openGL.empty() ? 0 : 1;
        } else {
            std::fprintf(stderr, "cannot read the window's pixels\n");
        }
        if (pixels != nullptr) SDL_FreeSurface(pixels);
    }
    if (!ScreenHoldAndCursorFollowTheProgram()) result = 1;
    platform::StopDisplay();
    return result;
}
